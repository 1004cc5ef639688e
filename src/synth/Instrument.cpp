#include "synth/Instrument.h"

#include <algorithm>
#include <cmath>

#include "base/SaturatingInt.h"
#include "synth/MinBlepTable.h"
#include "synth/Node.h"
#include "synth/ParameterId.h"
#include "synth/SincTable.h"
#include "synth/SynthNodeFactory.h"
#include "synth/Voice.h"
#include "synth/VoiceNodes.h"
#include "synth/VoiceTeam.h"

namespace {

// The instrument is silent below this output level (the float nearest 5e-5).
constexpr float kSilenceLevel = 4.999999873689376e-05f;

}  // namespace

// The buffers draw their noise seeds in this order: the pool's first block, each voice's
// pitch signal, the tail block.
Instrument::Instrument()
    : pool(std::make_unique<BufferPool>()),
      audioGraph(kAudioSlots, true, pool.get()),
      modulationGraph(kModulationSlots, false, nullptr) {
  pool->init(2, 256);
  audioGraph.outputIndex = kAudioOutput;
  audioGraph.tracksSounding = true;
  modulationGraph.processOnlyUsed = false;
  for (auto& voice : voices) voice = std::make_unique<Voice>(this);
  voices[0]->primary = true;
  buildMinBlepTable();  // once per program
  buildSincTable();
  tailBuffer = std::make_unique<SignalBuffer>();
  tailBuffer->init(2, 256);
}

Instrument::~Instrument() = default;

void Instrument::setSampleRate(float rate) {
  sampleRate = rate;
  for (const auto& voice : voices) voice->setSampleRate(rate);
  audioGraph.setSampleRate(rate);
  modulationGraph.setSampleRate(rate);
}

void Instrument::setBlockSize(int frames) {
  blockSize = frames;
  for (const auto& voice : voices) voice->setBlockSize(frames);
}

void Instrument::queueNoteOn(int note, int velocity) {
  CommandRecord record;
  record.type = kCommandNoteOn;
  record.note = note;
  record.velocity = velocity;
  commands.push(record);
}

void Instrument::queueNoteOff(int note) {
  CommandRecord record;
  record.type = kCommandNoteOff;
  record.note = note;
  commands.push(record);
}

void Instrument::queueAllNotesOff() {
  CommandRecord record;
  record.type = kCommandAllNotesOff;
  commands.push(record);
}

void Instrument::queueParameter(int id, float value) {
  CommandRecord record;
  record.type = kCommandSetParameter;
  record.parameterId = id;
  record.value = value;
  commands.push(record);
}

void Instrument::queueNodeCommand(const NodeCommand& command) {
  CommandRecord record;
  record.type = kCommandNode;
  record.node = command;
  commands.push(record);
}

void Instrument::queueModulation(const ModulationCommand& command) {
  CommandRecord record;
  record.type = kCommandModulation;
  record.modulation = command;
  commands.push(record);
}

void Instrument::queueClearGraphs() {
  CommandRecord record;
  record.type = kCommandClearGraphs;
  commands.push(record);
}

void Instrument::queuePitchBend(float value) {
  CommandRecord record;
  record.type = kCommandPitchBend;
  record.value = value;
  commands.push(record);
}

void Instrument::queueModWheel(float value) {
  CommandRecord record;
  record.type = kCommandModWheel;
  record.value = value;
  commands.push(record);
}

void Instrument::drainCommands() {
  // The mutex is held while the commands run, so nothing reached from execute may drain again on
  // this thread.
  std::lock_guard<std::mutex> lock(commands.mutex);
  for (size_t i = 0; i < commands.records.size(); ++i) execute(commands.records[i]);
  commands.records.clear();
}

void Instrument::execute(const CommandRecord& record) {
  switch (record.type) {
    case kCommandNoteOn:
      noteOn(record.note, record.velocity);
      break;
    case kCommandNoteOff:
      noteOff(record.note);
      break;
    case kCommandAllNotesOff:
      allNotesOff();
      break;
    case kCommandSetParameter:
      executeParameter(record.parameterId, record.value);
      break;
    case kCommandNode:
      executeNodeCommand(record.node);
      break;
    case kCommandModulation:
      executeModulation(record.modulation);
      break;
    case kCommandClearGraphs:
      clearGraphs();
      break;
    case kCommandPitchBend:
      // Only the target changes here; renderBlock moves the actual bend towards it, and treats the
      // mod wheel likewise.
      pitchBendTarget = record.value;
      break;
    case kCommandModWheel:
      modWheelTarget = record.value;
      break;
    default:
      break;
  }
}

void Instrument::executeNodeCommand(const NodeCommand& command) {
  graphsChanged_ = true;
  const int section = command.section;
  const bool create = command.action == kActionCreate;
  if (section == 2 && command.action == kActionConnect && command.index < 16 && command.targetIndex >= 16) {
    for (const auto& voice : voices) voice->applyNodeCommand(command, &modulationGraph);
  } else if (section == 0 || (section == 2 && command.index >= 16)) {
    for (const auto& voice : voices) voice->applyNodeCommand(command, nullptr);
  } else if (section == 1 || section == 2) {
    NodeGraph& graph = section == 1 ? audioGraph : modulationGraph;
    if (create) {
      NodeColumn column = section == 1 ? kColumnInstrumentAudio : kColumnInstrumentModulator;
      Node* node = createSynthNode(column, this, nullptr, command.index, section, command.typeCode);
      if (!node || !graph.place(node, command.index)) return;
      node->setSampleRate(sampleRate);
      node->setBlockSize(blockSize);
      graph.applyNodeCommand(command, nullptr);
      graph.markUsed();
      graph.planBuffers();
    } else {
      graph.applyNodeCommand(command, nullptr);
    }
  }
}

void Instrument::executeParameter(int id, float value) {
  const int section = sectionOf(id);
  const int rest = withinSection(id);
  switch (section) {
    case 0:
      for (const auto& voice : voices) voice->setParameter(0, rest, value);
      break;
    case 1:
      audioGraph.setParameter(rest, value);
      break;
    case 2:
      if (nodeOf(rest) < 16) {
        modulationGraph.setParameter(rest, value);
      } else {
        for (const auto& voice : voices) voice->setParameter(2, rest, value);
      }
      break;
    case 3:
      if (nodeOf(rest) == 0) executeSetting(parameterOf(rest), value);
      break;
    default:
      break;
  }
}

void Instrument::executeSetting(int number, float value) {
  switch (number) {
    case kPlayMode:
      playMode = saturatingInt(value);
      if (playMode == 1) {
        for (const auto& voice : voices) {
          if (voice.get() == lastVoice || !voice->held) continue;
          removeHeld(voice->note);
          voice->noteOff();
        }
      }
      break;
    case kGlideTime:
      glideTime = value;
      break;
    case kGlideCurve:
      glideCurve = value;
      break;
    case kLegatoThreshold:
      legatoThreshold = saturatingInt(value);
      break;
    case kVelocityMode:
      velocityMode = saturatingInt(value);
      break;
    default:
      break;
  }
}

void Instrument::executeModulation(const ModulationCommand& command) {
  graphsChanged_ = true;
  const int section = sectionOf(command.targetId);
  ModulationCommand reduced = command;
  reduced.targetId = withinSection(command.targetId);
  const int sourceSlot = nodeOf(command.sourceId);
  if (section == 0) {
    NodeGraph* graph = sourceSlot < 16 ? &modulationGraph : nullptr;
    for (const auto& voice : voices) voice->addModulation(reduced, graph);
  } else if (section == 1) {
    if (Node* target = audioGraph.lookup(reduced.targetId)) target->modulate(reduced, &modulationGraph);
  }
}

void Instrument::clearGraphs() {
  graphsChanged_ = true;
  audioGraph.clear();
  modulationGraph.clear();
  for (const auto& voice : voices) voice->clear();
}

void Instrument::prepareNodes() {
  modulationGraph.updateAll();
  for (const auto& voice : voices) voice->update();
  audioGraph.updateAll();
}

void Instrument::pushHeld(int note) {
  // A full stack forgets its oldest note so the newest ones keep their priority.
  if (heldCount == kMaxHeldNotes) {
    // Copying forward is valid for this overlap because the destination starts before the source.
    std::copy(heldNotes + 1, heldNotes + kMaxHeldNotes, heldNotes);
    --heldCount;
  }
  heldNotes[heldCount++] = note;
}

void Instrument::removeHeld(int note) {
  // The search runs from the oldest entry, and one call removes one entry, so a note pushed twice
  // needs two removals.
  for (int i = 0; i < heldCount; ++i) {
    if (heldNotes[i] != note) continue;
    std::copy(heldNotes + i + 1, heldNotes + heldCount, heldNotes + i);
    --heldCount;
    return;
  }
}

Voice* Instrument::findVoice(int note) {
  for (const auto& voice : voices)
    if (voice->note == note && voice->isActive()) return voice.get();
  for (const auto& voice : voices)
    if (!voice->isActive()) return voice.get();
  // Every voice is busy with another note: take the one that started longest ago.
  Voice* oldest = voices[0].get();
  for (const auto& voice : voices)
    if (voice->startedAt < oldest->startedAt) oldest = voice.get();
  return oldest;
}

void Instrument::renderTail(Voice* voice) {
  // Runs while commands are being drained, ahead of the block's own modulation pass, so the
  // modulators are processed here for the voice to use.
  modulationGraph.process();
  // Only the first tail since the last mix clears the buffer; further voices taken before the next
  // block add to it.
  if (!tailPending) {
    tailBuffer->clear();
    tailPending = true;
  }
  voice->render(*tailBuffer, true);
}

void Instrument::startVoice(Voice* voice, int note, int velocity, bool glide) {
  // The last block of the old note has to be rendered before noteOn restarts the voice. It waits
  // in tailBuffer until renderBlock adds it to the mix.
  if (voice->isActive()) renderTail(voice);
  voice->startedAt = ++noteStarts;
  voice->noteOn(note, velocity, glide);
}

void Instrument::noteOn(int note, int velocity) {
  pushHeld(note);
  if (playMode == 0) {
    outputLevel = 0.0f;
    active = true;
    silenceTime = 0.0f;
    Voice* voice = findVoice(note);
    startVoice(voice, note, velocity, false);
    lastVoice = voice;
  } else if (playMode == 1) {
    // With a threshold of 100, a velocity of 80 glides the current voice to the new note and 100
    // starts it afresh. The default of 0 retriggers for any velocity from 0 up.
    const bool retrigger = velocity >= legatoThreshold;
    if (lastVoice && !retrigger) {
      lastVoice->glideTo(note, glideTime, glideCurve);
      return;
    }
    if (!lastVoice) {
      outputLevel = 0.0f;
      active = true;
      silenceTime = 0.0f;
    }
    Voice* voice = findVoice(note);
    if (retrigger) {
      // When findVoice returns lastVoice itself there is nothing to release, as startVoice
      // restarts it.
      if (lastVoice && voice != lastVoice) lastVoice->noteOff();
      // A retrigger forgets the earlier keys, so releasing the new note ends the voice instead of
      // gliding back to one of them.
      heldCount = 0;
      pushHeld(note);
    }
    lastVoice = voice;
    startVoice(voice, note, velocity, true);
  }
}

void Instrument::noteOff(int note) {
  removeHeld(note);
  if (playMode == 0) {
    for (const auto& voice : voices)
      if (voice->note == note && voice->held) voice->noteOff();
    lastVoice = nullptr;
    if (heldCount > 0) {
      const int top = heldNotes[heldCount - 1];
      for (const auto& voice : voices)
        if (voice->note == top && voice->isActive()) lastVoice = voice.get();
    }
    return;
  }
  if (heldCount == 0) {
    if (lastVoice) lastVoice->noteOff();
    lastVoice = nullptr;
  } else if (lastVoice) {
    lastVoice->glideTo(heldNotes[heldCount - 1], glideTime, glideCurve);
  }
}

void Instrument::allNotesOff() {
  heldCount = 0;
  lastVoice = nullptr;
  for (const auto& voice : voices)
    if (voice->held) voice->noteOff();
}

void Instrument::renderBlock(SignalBuffer& dest) {
  completeBlock();
  renderBlockStep(dest, false);
}

void Instrument::renderBlockPipelined(SignalBuffer& dest) { renderBlockStep(dest, true); }

void Instrument::completeBlock() {
  if (!pending_.dest) return;
  renderGraphPart(pending_, false);
  pending_.dest = nullptr;
}

void Instrument::renderBlockStep(SignalBuffer& dest, bool pipelined) {
  // The pending part may run beside this block's voices only when nothing that comes before
  // them reaches it: no command (a parameter may be the instrument graph's, a note may make
  // a retrigger tail, which runs the modulators) and no controller on its way (the
  // modulators read the controllers).
  bool overlap = pending_.dest && pitchBend == pitchBendTarget && modWheel == modWheelTarget;
  if (overlap) {
    std::lock_guard<std::mutex> lock(commands.mutex);
    overlap = commands.records.empty();
  }
  if (!overlap) completeBlock();
  drainCommands();
  if (graphsChanged_) {
    modulatorSplit_.survey(modulationGraph, *voices[0], audioGraph);
    graphDrawsKnown_ = false;
    graphsChanged_ = false;
  }
  if (!active) return;

  const float dt = static_cast<float>(dest.frameCount) / sampleRate;
  const float m = 9.0f * dt;
  pitchBend += std::clamp((pitchBendTarget - pitchBend) * m * 2.5f, -m, m);
  modWheel += std::clamp((modWheelTarget - modWheel) * m * 2.5f, -m, m);

  const bool split = pipelined && voiceTeam && modulatorSplit_.separable();
  processModulators(split ? Modulators::kVoiceSide : Modulators::kAll);

  // Only a VoiceMix owns a private block; any other node in slot 0 holds a pooled
  // buffer that the voice graphs reuse, so it cannot collect them.
  auto* voiceMix = dynamic_cast<VoiceMix*>(audioGraph.slots[0]);
  SignalBuffer* mix = voiceMix ? voiceMix->outputs[0] : nullptr;
  Voice* playing[kVoiceCount];
  int playingIndices[kVoiceCount];
  int activeVoices = 0;
  for (int v = 0; v < kVoiceCount; ++v) {
    if (!voices[v]->isActive()) continue;
    playing[activeVoices] = voices[v].get();
    playingIndices[activeVoices++] = v;
  }
  // On the team a voice draws its noise ahead (see Voice), which needs its draws known. A
  // lone voice goes to the team only when a helper can take it while this thread runs the
  // previous block's part.
  const bool drawsKnown =
      std::all_of(playing, playing + activeVoices, [](Voice* v) { return v->knowsNoiseDraws(); });
  const bool together = voiceTeam && mix && activeVoices > (pipelined ? 0 : 1) && drawsKnown;
  // Here, in lock-step: the voices draw their noise ahead, as on the team.
  const bool lockStep = !voiceTeam && voicesInLockStep && mix && activeVoices > 1 && drawsKnown;
  if (!together && overlap) {
    completeBlock();  // voices one by one draw on the pool blocks' own seeds
    overlap = false;
  }
  if (together) {
    // A voice regenerates the primary's dirty tables when it meets them; do it first, here.
    voices[0]->update();
    if (overlap) reserveGraphNoise();
    for (int i = 0; i < activeVoices; ++i) playing[i]->takeNoiseAhead();
    // The team sums the voices in voice order, as they render one after another, after the
    // tail; not on the mix block, which the part beside them may still read.
    SignalBuffer sum(teamSum_.data(), teamSum_.data() + kBlockFrames, mix->frameCount);
    sum.channelCount = mix->channelCount;
    sum.clear();
    if (tailPending) {
      tailBuffer->addTo(sum);
      tailPending = false;
    }
    voiceTeam->handOut(playing, playingIndices, activeVoices, mix->frameCount, overlap, &sum);
    if (overlap) {
      renderGraphPart(pending_, true);
      pending_.dest = nullptr;
    }
    voiceTeam->finish();
    sum.copyTo(*mix);
  } else if (lockStep) {
    for (int i = 0; i < activeVoices; ++i) playing[i]->takeNoiseAhead();
    mix->clear();
    if (tailPending) {
      tailBuffer->addTo(*mix);
      tailPending = false;
    }
    SignalBuffer* outputs[kVoiceCount];
    Voice::renderTogether(playing, activeVoices, mix->frameCount, outputs, mix);
  } else if (mix) {
    mix->clear();
    if (tailPending) {
      tailBuffer->addTo(*mix);
      tailPending = false;
    }
    for (int i = 0; i < activeVoices; ++i) playing[i]->render(*mix, false);
  }

  const GraphPart part{&dest, songBeat, activeVoices, split};
  // Left pending only while voices play: a block without them may end the instrument.
  if (split && graphDrawsKnown_ && activeVoices > 0)
    pending_ = part;
  else
    renderGraphPart(part, false);
}

void Instrument::processModulators(Modulators which) {
  if (which == Modulators::kAll) return modulationGraph.process();
  // As the graph's process (the instrument's modulators all run, used or not), in slot order.
  const bool voiceSide = which == Modulators::kVoiceSide;
  for (int i = 0; i < kModulationSlots; ++i)
    if (Node* node = modulationGraph.slots[i]; node && modulatorSplit_.voicesRead(i) == voiceSide) node->process();
}

void Instrument::reserveGraphNoise() {
  const std::vector<SignalBuffer*>& blocks = pool->madeBuffers;
  for (size_t i = 0; i < blocks.size(); ++i) {
    SignalBuffer& block = *blocks[i];
    graphSeeds_[i] = block.noiseSeed;
    block.noiseSeed = advanceNoiseSeed(block.noiseSeed, uint64_t{graphDraws_[i]} * block.channelCount * block.frameCount);
  }
}

void Instrument::renderGraphPart(const GraphPart& part, bool overlapped) {
  // The part runs at its own block's song position. Only instrument-level nodes read it
  // (voice modulators run free), so voices rendering beside an overlapped part never do.
  const float beat = songBeat;
  songBeat = part.songBeat;
  if (part.split) processModulators(Modulators::kGraphSide);

  // Overlapped, the graph draws from the seeds reserved for it; the pool blocks keep those
  // the voices beside it left. In place, it learns what it draws.
  const std::vector<SignalBuffer*>& blocks = pool->madeBuffers;
  const bool learn = !overlapped && !graphDrawsKnown_;
  if (learn) {
    graphDraws_.resize(blocks.size());
    graphSeeds_.resize(blocks.size());
    for (size_t i = 0; i < blocks.size(); ++i) graphDraws_[i] = blocks[i]->noiseDraws;
  }
  if (overlapped)
    for (size_t i = 0; i < blocks.size(); ++i) std::swap(blocks[i]->noiseSeed, graphSeeds_[i]);

  audioGraph.process();

  if (overlapped)
    for (size_t i = 0; i < blocks.size(); ++i) std::swap(blocks[i]->noiseSeed, graphSeeds_[i]);
  if (learn) {
    for (size_t i = 0; i < blocks.size(); ++i) graphDraws_[i] = blocks[i]->noiseDraws - graphDraws_[i];
    graphDrawsKnown_ = true;
  }

  const float dt = static_cast<float>(part.dest->frameCount) / sampleRate;
  Node* output = audioGraph.outputNode();
  if (output && output->outputs[0]) {
    const SignalBuffer& out = *output->outputs[0];
    out.addTo(*part.dest);
    for (int j = 0; j < out.frameCount; ++j) {
      float x = std::fabs(0.7071059942245483f * (out.channel[0][j] + out.channel[1][j]));
      outputLevel += (x - outputLevel) * 0.025f;
    }
  }

  if (outputLevel > kSilenceLevel) {
    silenceTime = 0.0f;
  } else {
    silenceTime += dt;
  }
  // The tails are asked only when no voice played: asking touches voice 0's nodes, which a
  // helper may be rendering beside an overlapped part.
  if (part.activeVoices == 0 && silenceTime > voices[0]->audioGraph.tailTime() + audioGraph.tailTime())
    active = false;
  songBeat = beat;
}
