/*
 * Turns a node's column and numeric type code into a newly allocated synth node. createSynthNode
 * picks one of four tables by column, and the table's switch picks the class, passing the same
 * instrument, voice, index, section and code on to its constructor. A code has meaning only
 * together with its column: 0 is an Oscillator among the voice audio nodes but an LFO among the
 * modulators. The two kinds of table also differ on codes they do not list, since the audio tables
 * end the process while the modulator tables return null. The factory itself keeps no pointer to
 * what it creates.
 */
#include "synth/SynthNodeFactory.h"

#include <cstdlib>

#include "synth/Envelopes.h"
#include "synth/Oscillator.h"
#include "synth/VoiceNodes.h"
#include "synth/WavetableOscillator.h"
#include "synth/fx/AmplitudeModulation.h"
#include "synth/fx/ArithmeticNodes.h"
#include "synth/fx/Chorus.h"
#include "synth/fx/ControllerNodes.h"
#include "synth/fx/Delay.h"
#include "synth/fx/Distortion.h"
#include "synth/fx/Equalizer.h"
#include "synth/fx/Filter.h"
#include "synth/fx/LFO.h"
#include "synth/fx/Mixer.h"
#include "synth/fx/Reverb.h"
#include "synth/fx/SampleAndHold.h"
#include "synth/fx/StereoNodes.h"

namespace {

// Ends the whole process, with no exception for a caller to catch; a POSIX parent sees status 248,
// the low eight bits of -8. Because it is marked noreturn, the default branches that call it need
// no return value.
[[noreturn]] void unknownNodeType() { std::exit(-8); }

// Shares codes 1, 3, 5 to 10 and 13 to 15 with the instrument table, with the same class for each.
// Codes 0, 2 and 16 exist only here, so a node using one of them cannot be moved to the instrument
// column without ending the process.
Node* createVoiceAudio(Instrument* instrument, Voice* voice, int index, int section, int code) {
  switch (code) {
    case 0:
      return new Oscillator(instrument, voice, index, section, code);
    case 1:
      return new Filter(instrument, voice, index, section, code, true);
    case 2:
      return new ASDRGain(instrument, voice, index, section, code);
    case 3:  // four inputs
    case 5:  // one input
      // Both codes build the same class, and the code passed to the constructor is what tells the
      // two forms apart.
      return new Mixer(instrument, voice, index, section, code);
    case 6:
      return new Pan(instrument, voice, index, section, code);
    case 7:
      return new StereoSplit(instrument, voice, index, section, code);
    case 8:
      return new StereoWidth(instrument, voice, index, section, code);
    case 9:
      return new CrossFade(instrument, voice, index, section, code);
    case 10:
      return new Delay(instrument, voice, index, section, code);
    case 13:
      return new Equalizer(instrument, voice, index, section, code);
    case 14:
      return new AmplitudeModulation(instrument, voice, index, section, code);
    case 15:
      return new Distortion(instrument, voice, index, section, code);
    case 16:
      return new WavetableOscillator(instrument, voice, index, section, code);
    default:  // 4, 11, 12 and above 16
      unknownNodeType();
  }
}

// Adds 4, 11 and 12 to the codes it shares with the voice table. A class meant for both audio
// columns needs a case in each switch, as neither falls back on the other.
Node* createInstrumentAudio(Instrument* instrument, Voice* voice, int index, int section, int code) {
  switch (code) {
    case 1:
      return new Filter(instrument, voice, index, section, code, true);
    case 3:  // four inputs
    case 5:  // one input
      return new Mixer(instrument, voice, index, section, code);
    case 4:
      return new VoiceMix(instrument, voice, index, section, code);
    case 6:
      return new Pan(instrument, voice, index, section, code);
    case 7:
      return new StereoSplit(instrument, voice, index, section, code);
    case 8:
      return new StereoWidth(instrument, voice, index, section, code);
    case 9:
      return new CrossFade(instrument, voice, index, section, code);
    case 10:
      return new Delay(instrument, voice, index, section, code);
    case 11:
      return new Chorus(instrument, voice, index, section, code);
    case 12:
      return new Reverb(instrument, voice, index, section, code);
    case 13:
      return new Equalizer(instrument, voice, index, section, code);
    case 14:
      return new AmplitudeModulation(instrument, voice, index, section, code);
    case 15:
      return new Distortion(instrument, voice, index, section, code);
    default:  // 0, 2, 16 and above
      unknownNodeType();
  }
}

// Codes 0, 2 and 7 to 11 give the same classes as in the voice modulator table, while 3 and 4 are
// found only here. Codes 1, 5 and 6 belong to the voice table and give null in this one.
Node* createInstrumentModulator(Instrument* instrument, Voice* voice, int index, int section, int code) {
  switch (code) {
    case 0:
      return new LFO(instrument, voice, index, section, code);
    case 2:
      return new SampleAndHold(instrument, voice, index, section, code);
    case 3:
      return new PitchBend(instrument, voice, index, section, code);
    case 4:
      return new ModWheel(instrument, voice, index, section, code);
    case 7:
      return new Mix(instrument, voice, index, section, code);
    case 8:
      return new Mul(instrument, voice, index, section, code);
    case 9:
      return new Shape(instrument, voice, index, section, code);
    case 10:
      return new Gain(instrument, voice, index, section, code);
    case 11:
      return new Offset(instrument, voice, index, section, code);
    default:  // ignored
      // Null means that no node was made, so a caller has to test the result before using it.
      return nullptr;
  }
}

// Here 1, 5 and 6 are valid and 3 and 4 give null, the reverse of the instrument modulators. For
// example, code 5 makes a KeyFollow for a voice but nothing for an instrument.
Node* createVoiceModulator(Instrument* instrument, Voice* voice, int index, int section, int code) {
  switch (code) {
    case 0:
      return new LFO(instrument, voice, index, section, code);
    case 1:
      return new Envelope(instrument, voice, index, section, code);
    case 2:
      return new SampleAndHold(instrument, voice, index, section, code);
    case 5:
      return new KeyFollow(instrument, voice, index, section, code);
    case 6:
      return new Velocity(instrument, voice, index, section, code);
    case 7:
      return new Mix(instrument, voice, index, section, code);
    case 8:
      return new Mul(instrument, voice, index, section, code);
    case 9:
      return new Shape(instrument, voice, index, section, code);
    case 10:
      return new Gain(instrument, voice, index, section, code);
    case 11:
      return new Offset(instrument, voice, index, section, code);
    default:  // ignored
      return nullptr;
  }
}

}  // namespace

Node* createSynthNode(NodeColumn column, Instrument* instrument, Voice* voice, int index, int section,
                      int typeCode) {
  switch (column) {
    case kColumnVoiceAudio:
      return createVoiceAudio(instrument, voice, index, section, typeCode);
    case kColumnInstrumentAudio:
      return createInstrumentAudio(instrument, voice, index, section, typeCode);
    case kColumnInstrumentModulator:
      return createInstrumentModulator(instrument, voice, index, section, typeCode);
    case kColumnVoiceModulator:
      return createVoiceModulator(instrument, voice, index, section, typeCode);
  }
  // Reached only when the column is none of the four cases, so a bad column yields null even where
  // a bad audio code would have ended the process.
  return nullptr;
}
