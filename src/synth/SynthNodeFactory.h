#pragma once
// Chooses the node class for a create command by graph column and type code.
// Declared here for the instrument and its voices; defined in src/factories/, above
// the node folders, since it is the one place that knows every node class.

class Instrument;
class Node;
class Voice;

enum NodeColumn {
  kColumnVoiceAudio,          // section 0
  kColumnInstrumentAudio,     // section 1
  kColumnInstrumentModulator, // section 2, index < 16
  kColumnVoiceModulator,      // section 2, index >= 16
};

// Null for codes that create nothing. A code marked fatal for its column ends the
// process with exit code -8.
Node* createSynthNode(NodeColumn column, Instrument* instrument, Voice* voice, int index, int section,
                      int typeCode);
