#pragma once
// Records that drive an instrument: node creation and wiring, modulation routes,
// parameters, notes and controllers.

#include <cstdint>

enum CommandType : int32_t {
  kCommandNoteOn = 0,
  kCommandNoteOff = 1,
  kCommandAllNotesOff = 2,
  kCommandSetParameter = 6,
  kCommandNode = 9,
  kCommandModulation = 10,
  kCommandClearGraphs = 11,
  kCommandPitchBend = 12,
  kCommandModWheel = 13,
};

enum NodeAction : int32_t {
  kActionCreate = 4,
  kActionConnect = 8,
};

struct NodeCommand {
  int32_t section = 0;
  int32_t action = 0;
  int32_t typeCode = 0;      // create
  int32_t index = 0;         // create: node index; connect: source index
  int32_t sourceOutput = 0;  // connect
  int32_t targetIndex = 0;   // connect
  int32_t targetInput = 0;   // connect
};

enum ModulationOperation : int32_t {
  kModulationSetAmount = 0,
  kModulationAdd = 1,
  kModulationRemove = 2,
  kModulationReplaceId = 3,
};

struct ModulationCommand {
  int32_t operation = 0;
  int32_t targetId = 0;  // section * 1000000 + node index * 1000 + slot (from 1)
  int32_t sourceId = 0;  // 2000000 + modulator index * 1000
  int32_t replacementId = 0;
  float amount = 0.0f;
};

struct CommandRecord {
  int32_t type = 0;
  int32_t note = 0;
  int32_t velocity = 0;
  int32_t parameterId = 0;
  float value = 0.0f;  // parameter value, pitch bend, mod wheel
  NodeCommand node;
  ModulationCommand modulation;
};
