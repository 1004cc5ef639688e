/*
 * Keeps a parameter's modulation routes and combines them into one value per sample time. Commands
 * fill, change or empty the slots, and the readers skip empty ones because a removal leaves a gap.
 * Sources are held by plain pointer and read anew on each call.
 */
#include "synth/ParameterModulation.h"

#include "synth/Node.h"
#include "synth/NodeGraph.h"
#include "synth/SignalBuffer.h"

float ParameterModulation::modulationAt(int t) const {
  float sum = 0.0f;
  for (const ModulationInput& input : inputs)
    if (input.source) sum += input.source->outputs[0]->sampleAt(t) * input.amount;
  return sum;
}

void ParameterModulation::resolution(int& points, int& step) const {
  points = 1;
  step = 256;
  for (const ModulationInput& input : inputs) {
    if (!input.source) continue;
    const SignalBuffer* signal = input.source->outputs[0];
    // Without a source of more than one point, the parameter is read once per 256 samples.
    if (signal->frameCount > points) {
      points = signal->frameCount;
      step = signal->step;
    }
  }
}

void ParameterModulation::apply(const ModulationCommand& command, NodeGraph* graph) {
  if (command.operation == kModulationAdd) {
    Node* source = graph ? graph->lookup(command.sourceId) : nullptr;
    // A route needs a source that publishes an output 0.
    if (!source || source->outputCount < 1 || !source->outputs[0]) return;
    // The first free slot is taken, and with all ten full the command does nothing. Adding a
    // source twice gives two routes that sum.
    for (ModulationInput& input : inputs) {
      if (input.source) continue;
      input.source = source;
      input.sourceId = command.sourceId;
      input.amount = command.amount;
      return;
    }
    return;
  }
  for (ModulationInput& input : inputs) {
    if (!input.source || input.sourceId != command.sourceId) continue;
    switch (command.operation) {
      case kModulationSetAmount:
        input.amount = command.amount;
        break;
      case kModulationRemove:
        input = ModulationInput();
        break;
      case kModulationReplaceId:
        // The source pointer stays, so the signal is unchanged, but later commands must use the
        // new id.
        input.sourceId = command.replacementId;
        break;
      default:
        break;
    }
    return;
  }
}
