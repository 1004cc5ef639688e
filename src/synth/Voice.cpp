#include "synth/Voice.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "synth/Instrument.h"
#include "synth/Node.h"
#include "synth/SynthNodeFactory.h"

Voice::Voice(Instrument* instrument)
    : instrument(instrument),
      audioGraph(kAudioSlots, true, instrument->pool.get()),
      modulationGraph(kModulationSlots, false, nullptr) {
  // With a step as long as its 256 frames the signal holds one point per block, which
  // preparePitch() writes together with endValue.
  pitchSignal.init(1, 256);
  pitchSignal.setStep(256);
  audioGraph.outputIndex = kAudioOutput;
  audioGraph.receivesNotes = true;
  audioGraph.tracksSounding = true;
  audioGraph.tracksGating = true;
  modulationGraph.receivesNotes = true;
  modulationGraph.processOnlyUsed = false;
}

Voice::~Voice() { unbindStandIns(); }

// Left samples fill the first half and right ones the second. The block points into samples, so
// samples must be initialised before it.
Voice::StandIn::StandIn(SignalBuffer* pooled, int frames)
    : pooled(pooled),
      samples(new float[2 * static_cast<size_t>(frames)]()),
      block(samples.get(), samples.get() + frames, frames) {}

void Voice::bindStandIns() {
  if (bound_) return;
  bindings_.clear();
  for (Node* node : audioGraph.slots) {
    if (!node) continue;
    for (int j = 0; j < node->outputCount; ++j) {
      SignalBuffer* pooled = node->outputs[j];
      if (!pooled || pooled->pool != audioGraph.pool) continue;
      StandIn* standIn = nullptr;
      for (const auto& made : standIns_)
        if (made->pooled == pooled) standIn = made.get();
      if (!standIn) {
        standIns_.push_back(std::make_unique<StandIn>(pooled, pooled->frameCount));
        standIn = standIns_.back().get();
      }
      bindings_.push_back({node, j, standIn});
      node->outputs[j] = &standIn->block;
    }
  }
  bound_ = true;
}

void Voice::unbindStandIns() {
  if (!bound_) return;
  for (const Binding& binding : bindings_) binding.node->outputs[binding.output] = binding.standIn->pooled;
  bound_ = false;
  // A changed graph may draw a different amount of noise, so the count has to be measured by
  // render() again.
  noiseDrawsKnown_ = false;
}

// Reserves this voice's share of the noise before it renders, so the next voice can start from the
// seed that follows. It relies on drawsPerBlock from an earlier render(): 3 draws of 2 channels by
// 256 frames move the pooled seed on by 1536 values.
void Voice::takeNoiseAhead() {
  bindStandIns();
  for (const auto& standIn : standIns_) {
    SignalBuffer& pooled = *standIn->pooled;
    standIn->block.noiseSeed = pooled.noiseSeed;
    const uint64_t valuesPerDraw = static_cast<uint64_t>(pooled.channelCount) * pooled.frameCount;
    pooled.noiseSeed = advanceNoiseSeed(pooled.noiseSeed, standIn->drawsPerBlock * valuesPerDraw);
  }
}

void Voice::setSampleRate(float rate) {
  sampleRate = rate;
  audioGraph.setSampleRate(rate);
  modulationGraph.setSampleRate(rate);
  // One-pole coefficient 2 pi fc / rate; a cutoff of 10 Hz at 48 kHz would give about 0.0013.
  dcCoefficient = dcCutoff / rate * 2.0f * std::numbers::pi_v<float>;
}

void Voice::setBlockSize(int frames) {
  blockSize = frames;
  audioGraph.setBlockSize(frames);
  modulationGraph.setBlockSize(frames);
}

void Voice::noteOn(int newNote, int newVelocity, bool glide) {
  modulationGraph.noteOnAll(newNote, newVelocity);
  audioGraph.noteOnAll(newNote, newVelocity);
  note = newNote;
  velocity = newVelocity;
  held = true;
  sounding = audioGraph.sounding;
  dcState[0] = dcState[1] = 0.0f;
  glideEnabled = glide;
  // Start and target are equal, so even with glide enabled the pitch stays put until glideTo()
  // sets another note.
  glideStart = glidePitch = static_cast<float>(newNote);
  glideProgress = 0.0f;
  voiceGlideTime = 1.0f;
  voiceGlideCurve = 0.5f;
}

void Voice::noteOff() {
  if (!held) return;
  modulationGraph.noteOffAll();
  audioGraph.noteOffAll();
  held = false;
  sounding = audioGraph.sounding;
}

// Changes the pitch without a new noteOn, so the nodes are not retriggered. It starts from
// glidePitch, the pitch reached at the end of the last block, so a glide interrupted halfway
// continues without a jump.
void Voice::glideTo(int newNote, float time, float curve) {
  voiceGlideTime = time;
  glideEnabled = true;
  note = newNote;
  voiceGlideCurve = curve;
  glideStart = glidePitch;
  glideProgress = 0.0f;
}

// A gated graph keeps the voice alive through its release; without gating the voice ends as soon
// as the note does.
bool Voice::isActive() const { return gated ? sounding : held; }

namespace {

// One channel's noise, DC blocker and sum, its generator, state and output in registers.
struct DcChannel {
  float* samples;
  float* sum;
  uint32_t seed;
  float state;

  // The state follows the input as a low-pass and is subtracted from it: for a constant input of 1
  // and k = 0.001 the state climbs 0.001, 0.001999 and so on, and the output sinks towards 0.
  [[gnu::always_inline]] float step(int j, float k) {
    seed = nextNoiseSeed(seed);
    const float y = (samples[j] + denormalNoise(seed)) - state;
    state += k * y;
    samples[j] = y;
    return y;
  }
};

// The channels side by side in one loop; kSum adds each into its sum.
template <int kChannels, bool kSum>
void blockDcChannels(DcChannel* channels, int frames, float k) {
  // Local copies let the compiler keep the values in registers. For mono, right is an unused copy
  // of left.
  DcChannel left = channels[0], right = kChannels == 2 ? channels[1] : channels[0];
  for (int j = 0; j < frames; ++j) {
    const float yLeft = left.step(j, k);
    if constexpr (kSum) left.sum[j] += yLeft;
    if constexpr (kChannels == 2) {
      const float yRight = right.step(j, k);
      if constexpr (kSum) right.sum[j] += yRight;
    }
  }
  channels[0] = left;
  if (kChannels == 2) channels[1] = right;
}

}  // namespace

void Voice::blockDc(SignalBuffer& out, float coefficient, float* state, SignalBuffer* sum) {
  const int frames = out.frameCount;
  uint32_t seed = out.takeDenormalNoise();
  DcChannel channels[2] = {};
  for (int c = 0; c < out.channelCount; ++c) {
    channels[c] = {out.channel[c], sum && c < sum->channelCount ? sum->channel[c] : nullptr, seed, state[c]};
    // Channel c starts frames steps further on, so the interleaved loop draws the same noise as
    // one channel after the other would.
    seed = advanceNoiseSeed(seed, frames);
  }
  const bool summed = sum && sum->channelCount >= out.channelCount;
  if (out.channelCount == 2) {
    if (summed)
      blockDcChannels<2, true>(channels, frames, coefficient);
    else
      blockDcChannels<2, false>(channels, frames, coefficient);
  } else {
    if (summed)
      blockDcChannels<1, true>(channels, frames, coefficient);
    else
      blockDcChannels<1, false>(channels, frames, coefficient);
  }
  for (int c = 0; c < out.channelCount; ++c) state[c] = channels[c].state;
  // A stereo block over a one-channel sum: the left channel goes in, as addTo has it.
  if (sum && !summed)
    for (int j = 0; j < frames; ++j) sum->channel[0][j] += out.channel[0][j];
}

namespace {

// The four channels of two stereo voices, lane by lane: left and right of the first, then of
// the second.
typedef float Quad __attribute__((vector_size(16)));
typedef uint32_t QuadSeeds __attribute__((vector_size(16)));

// The group's loop: voices 2q and 2q + 1 in quad q (a lone last voice with a spare block
// beside it); kSum adds the voices' outputs into the sum's channels in voice order.
template <int kVoices, bool kSum>
void blockDcQuads(float* const* channels, float* const* sum, QuadSeeds* seeds, Quad* state, const Quad* k, int frames) {
  // Two voices need one quad, three or four need two.
  constexpr int kQuads = (kVoices + 1) / 2;
  float* to[4 * kQuads];
  for (int c = 0; c < 4 * kQuads; ++c) to[c] = channels[c];
  QuadSeeds s[kQuads];
  Quad z[kQuads];
  for (int q = 0; q < kQuads; ++q) s[q] = seeds[q], z[q] = state[q];
  for (int j = 0; j < frames; ++j) {
    Quad y[kQuads];
#pragma GCC unroll 2
    for (int q = 0; q < kQuads; ++q) {
      s[q] = s[q] * kNoiseMultiplier + kNoiseIncrement;
      // Builds the noise as a bit pattern, part random and part fixed, which memcpy then reads as
      // floats without a conversion.
      const QuadSeeds bits = (s[q] & kNoiseKeptBits) | kNoiseSetBits;
      Quad noise;
      __builtin_memcpy(&noise, &bits, sizeof noise);
      y[q] = (Quad{to[4 * q][j], to[4 * q + 1][j], to[4 * q + 2][j], to[4 * q + 3][j]} + noise) - z[q];
      z[q] += k[q] * y[q];
#pragma GCC unroll 4
      for (int c = 0; c < 4; ++c) to[4 * q + c][j] = y[q][c];
    }
    if constexpr (kSum) {
      // Adding in voice order keeps the rounding of voices summed one after another, since float
      // addition depends on order.
      float left = sum[0][j], right = sum[1][j];
#pragma GCC unroll 4
      for (int v = 0; v < kVoices; ++v) {
        left += y[v / 2][2 * (v % 2)];
        right += y[v / 2][2 * (v % 2) + 1];
      }
      sum[0][j] = left;
      sum[1][j] = right;
    }
  }
  for (int q = 0; q < kQuads; ++q) seeds[q] = s[q], state[q] = z[q];
}

}  // namespace

// Takes two to four voices. Returns false before touching a seed or sample if sizes or channels do
// not fit, so the caller can still run blockDc() on each.
bool Voice::blockDcGroup(SignalBuffer* const* outs, const float* coefficients, float* const* states, int count,
                         SignalBuffer* sum) {
  constexpr int kMaxFrames = 256;
  const int frames = outs[0]->frameCount;
  bool fits = frames <= kMaxFrames && (!sum || (sum->channelCount == 2 && sum->frameCount == frames));
  for (int v = 0; v < count; ++v) fits = fits && outs[v]->channelCount == 2 && outs[v]->frameCount == frames;
  if (!fits) return false;
  // A group of three fills the second quad's upper lanes with a spare block, thrown away.
  float spare[kMaxFrames] = {};
  float* channels[8];
  QuadSeeds seeds[2] = {};
  Quad state[2] = {}, k[2] = {};
  for (int v = 0; v < 4; ++v) {
    const int q = v / 2, lane = 2 * (v % 2);
    if (v < count) {
      SignalBuffer& out = *outs[v];
      const uint32_t seed = out.takeDenormalNoise();
      seeds[q][lane] = seed;
      seeds[q][lane + 1] = advanceNoiseSeed(seed, frames);
      state[q][lane] = states[v][0];
      state[q][lane + 1] = states[v][1];
      k[q][lane] = k[q][lane + 1] = coefficients[v];
      channels[2 * v] = out.channel[0];
      channels[2 * v + 1] = out.channel[1];
    } else {
      // The coefficient stays 0 in these lanes, so their state stays 0 too.
      channels[2 * v] = channels[2 * v + 1] = spare;
    }
  }
  float* const sums[2] = {sum ? sum->channel[0] : nullptr, sum ? sum->channel[1] : nullptr};
  auto run = [&]<int kVoices>() {
    if (sum)
      blockDcQuads<kVoices, true>(channels, sums, seeds, state, k, frames);
    else
      blockDcQuads<kVoices, false>(channels, sums, seeds, state, k, frames);
  };
  if (count == 2)
    run.template operator()<2>();
  else if (count == 3)
    run.template operator()<3>();
  else
    run.template operator()<4>();
  for (int v = 0; v < count; ++v) {
    states[v][0] = state[v / 2][2 * (v % 2)];
    states[v][1] = state[v / 2][2 * (v % 2) + 1];
  }
  return true;
}

// Copies the pooled seeds in and the advanced ones back, so voices rendered in turn continue one
// sequence, and counts the draws for takeNoiseAhead().
void Voice::render(SignalBuffer& dest, bool fade) {
  bindStandIns();
  for (const auto& standIn : standIns_) {
    standIn->block.noiseSeed = standIn->pooled->noiseSeed;
    standIn->drawsAtStart = standIn->block.noiseDraws;
  }
  renderOwn(dest.frameCount, fade, &dest);
  for (const auto& standIn : standIns_) {
    standIn->pooled->noiseSeed = standIn->block.noiseSeed;
    standIn->drawsPerBlock = standIn->block.noiseDraws - standIn->drawsAtStart;
  }
  noiseDrawsKnown_ = true;
}

void Voice::preparePitch(int frames) {
  float blockEndPitch = static_cast<float>(note);
  if (!glideEnabled) {
    pitchSignal.channel[0][0] = static_cast<float>(note);
  } else {
    pitchSignal.channel[0][0] = glidePitch;
    // The fraction of the glide done: 256 frames at 48 kHz with a time of 0.1 s add 0.053, so it
    // takes 19 blocks. A time of 0 gives infinity, clamped to 1.
    glideProgress = std::clamp(glideProgress + static_cast<float>(frames) / sampleRate / voiceGlideTime, 0.0f, 1.0f);
    float p = glideProgress;
    float k = 1.0f - 1.0f / voiceGlideCurve;
    // Curve 0.5 makes k = -1 and shaped = p. Curve 0.8 makes k = -0.25, so halfway p = 0.5 gives
    // 0.5 / 0.625 = 0.8. Curve 0 makes k minus infinity and shaped 0 until the end, where the
    // first test avoids infinity times 0.
    float shaped = p >= 1.0f ? 1.0f : p / (p + k * (p - 1.0f));
    glidePitch = glideStart + (static_cast<float>(note) - glideStart) * shaped;
    blockEndPitch = glidePitch;
  }
  pitchSignal.endValue = blockEndPitch;
}

// Scales the graph's buffer in place, so call it once per processed block. Null means the voice
// has no output.
SignalBuffer* Voice::scaledOutput() {
  Node* output = audioGraph.outputNode();
  if (!output || !output->outputs[0]) return nullptr;
  SignalBuffer& out = *output->outputs[0];
  if (instrument->velocityMode == 1) {
    // Velocity 127 gives 0 dB, 64 about -19.8 dB and 0 gives -40 dB, a factor of 0.01.
    float gain = std::pow(10.0f, (static_cast<float>(velocity) * 40.0f / 127.0f - 40.0f) / 20.0f);
    for (int c = 0; c < out.channelCount; ++c)
      for (int j = 0; j < 256; ++j) out.channel[c][j] *= gain;
  }
  return &out;
}

SignalBuffer* Voice::renderOwn(int frames, bool fade, SignalBuffer* sum) {
  preparePitch(frames);
  modulationGraph.process();
  audioGraph.process();
  SignalBuffer* out = scaledOutput();
  if (out) {
    // A fading voice must not be summed here, since the fade comes after the DC blocker.
    blockDc(*out, dcCoefficient, dcState, fade ? nullptr : sum);
    if (fade) {
      out->fadeOut();
      if (sum) out->addTo(*sum);
    }
  }
  sounding = audioGraph.sounding;
  return out;
}

void Voice::renderTogether(Voice* const* voices, int count, int frames, SignalBuffer** outputs, SignalBuffer* sum) {
  for (int first = 0; first < count; first += kLockStep) {
    const int n = std::min(kLockStep, count - first);
    if (n == 1) {
      outputs[first] = voices[first]->renderOwn(frames, false, sum);
      continue;
    }
    NodeGraph* graphs[kLockStep];
    for (int v = 0; v < n; ++v) {
      Voice& voice = *voices[first + v];
      voice.preparePitch(frames);
      voice.modulationGraph.process();
      graphs[v] = &voice.audioGraph;
    }
    NodeGraph::processTogether(graphs, n);
    SignalBuffer* outs[kLockStep];
    float coefficients[kLockStep];
    float* states[kLockStep];
    bool all = true;
    for (int v = 0; v < n; ++v) {
      Voice& voice = *voices[first + v];
      outs[v] = outputs[first + v] = voice.scaledOutput();
      coefficients[v] = voice.dcCoefficient;
      states[v] = voice.dcState;
      all = all && outs[v];
    }
    // Testing all first keeps null outputs away from blockDcGroup(), which dereferences them.
    if (!all || !blockDcGroup(outs, coefficients, states, n, sum))
      for (int v = 0; v < n; ++v)
        if (outs[v]) blockDc(*outs[v], coefficients[v], states[v], sum);
    for (int v = 0; v < n; ++v) voices[first + v]->sounding = voices[first + v]->audioGraph.sounding;
  }
}

void Voice::update() {
  modulationGraph.updateAll();
  audioGraph.updateAll();
}

// Section 1 belongs to the instrument and is ignored here.
void Voice::setParameter(int section, int id, float value) {
  if (section == 2) modulationGraph.setParameter(id, value);
  if (section == 0) audioGraph.setParameter(id, value);
}

// A null graph means the voice's own modulators; an unknown target is ignored.
void Voice::addModulation(const ModulationCommand& command, NodeGraph* graph) {
  Node* target = audioGraph.lookup(command.targetId);
  if (target) target->modulate(command, graph ? graph : &modulationGraph);
}

void Voice::applyNodeCommand(const NodeCommand& command, NodeGraph* sourceGraph) {
  bool create = command.action == kActionCreate;
  if (command.section == 0) unbindStandIns();  // the graph may plan its blocks anew
  if (command.section == 2) {
    if (create) {
      Node* node = createSynthNode(kColumnVoiceModulator, instrument, this, command.index, 2, command.typeCode);
      if (!node || !modulationGraph.place(node, command.index)) return;
      // setSampleRate() and setBlockSize() reached only the nodes present at the time, so a new
      // one gets the current values here.
      node->setSampleRate(sampleRate);
      node->setBlockSize(blockSize);
    }
    modulationGraph.applyNodeCommand(command, sourceGraph);
  } else if (command.section == 0) {
    if (create) {
      Node* node = createSynthNode(kColumnVoiceAudio, instrument, this, command.index, 0, command.typeCode);
      if (node && audioGraph.place(node, command.index)) {
        node->setSampleRate(sampleRate);
        node->setBlockSize(blockSize);
        audioGraph.applyNodeCommand(command, sourceGraph);
        // The new node changes which buffers the graph needs, so the plan is remade once it is in
        // place.
        audioGraph.markUsed();
        audioGraph.planBuffers();
      }
    } else {
      audioGraph.applyNodeCommand(command, sourceGraph);
    }
    sounding = audioGraph.sounding;
    gated = audioGraph.gated;
  }
}

void Voice::clear() {
  // The bindings hold raw node pointers, so the outputs are restored while the nodes still exist.
  unbindStandIns();
  audioGraph.clear();
  modulationGraph.clear();
}
