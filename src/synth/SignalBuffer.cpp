#include "synth/SignalBuffer.h"

#include <cmath>
#include <cstring>

#include "synth/BufferPool.h"

namespace {

// Every buffer draws its noise seed from this one sequence, in creation order.
constexpr uint32_t kFirstBufferSeed = 1693469782u;
uint32_t gBufferSeed = kFirstBufferSeed;
thread_local BufferSeeds* tBufferSeeds = nullptr;

uint32_t nextBufferSeed() {
  uint32_t& seed = tBufferSeeds != nullptr ? tBufferSeeds->last : gBufferSeed;
  seed = seed * 1234567u + 890123u;
  return seed;
}

constexpr int kNoiseLanes = 8;

// Step k + 1 of the generator from a seed s is multiplier[k] * s + increment[k].
struct NoiseSteps {
  uint32_t multiplier[kNoiseLanes];
  uint32_t increment[kNoiseLanes];
};

constexpr NoiseSteps makeNoiseSteps() {
  NoiseSteps steps{};
  uint32_t multiplier = 1u, increment = 0u;
  for (int k = 0; k < kNoiseLanes; ++k) {
    // One more step turns m * s + i into a * m * s + (a * i + c), a and c being the generator's
    // constants. Unsigned wrap-around keeps this exact.
    multiplier *= kNoiseMultiplier;
    increment = increment * kNoiseMultiplier + kNoiseIncrement;
    steps.multiplier[k] = multiplier;
    steps.increment[k] = increment;
  }
  return steps;
}

constexpr NoiseSteps kNoiseSteps = makeNoiseSteps();

// One channel's noise, one step per sample from `seed` on.
[[gnu::always_inline]] inline void addNoise(float* samples, int frames, uint32_t& seed) {
  int j = 0;
  // Eight steps at once, each taken straight from the seed before them, so that the
  // compiler can run them in vector lanes; the seeds are the ones step after step gives.
  for (; j + kNoiseLanes <= frames; j += kNoiseLanes) {
    for (int k = 0; k < kNoiseLanes; ++k)
      samples[j + k] += denormalNoise(kNoiseSteps.multiplier[k] * seed + kNoiseSteps.increment[k]);
    seed = kNoiseSteps.multiplier[kNoiseLanes - 1] * seed + kNoiseSteps.increment[kNoiseLanes - 1];
  }
  for (; j < frames; ++j) {
    seed = nextNoiseSeed(seed);
    samples[j] += denormalNoise(seed);
  }
}

void addNoiseNarrow(float* samples, int frames, uint32_t& seed) { addNoise(samples, frames, seed); }

// The same steps with eight 32-bit multiplies in one instruction, where the processor has AVX2.
__attribute__((target("avx2"))) void addNoiseWide(float* samples, int frames, uint32_t& seed) {
  addNoise(samples, frames, seed);
}

// Asked once, while the program starts (hence the explicit detection).
const bool kWideNoise = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();

}  // namespace

void restartBufferSeeds() { gBufferSeed = kFirstBufferSeed; }

namespace {
typedef float Lanes __attribute__((vector_size(16)));
}  // namespace

void scaleSamples(float* samples, float gain, int n) {
  int j = 0;
  for (; j + 4 <= n; j += 4) {
    Lanes v;
    std::memcpy(&v, samples + j, sizeof v);
    v *= gain;
    std::memcpy(samples + j, &v, sizeof v);
  }
  for (; j < n; ++j) samples[j] *= gain;
}

void addScaledSamples(float* to, const float* from, float gain, int n) {
  int j = 0;
  for (; j + 4 <= n; j += 4) {
    Lanes a, b;
    std::memcpy(&a, to + j, sizeof a);
    std::memcpy(&b, from + j, sizeof b);
    a += b * gain;
    std::memcpy(to + j, &a, sizeof a);
  }
  for (; j < n; ++j) to[j] += from[j] * gain;
}

uint32_t advanceNoiseSeed(uint32_t seed, uint64_t steps) {
  // The step s -> m s + a applied 2^k times, squared k by k, for each bit of `steps`.
  uint32_t multiplier = kNoiseMultiplier, increment = kNoiseIncrement;
  for (; steps > 0; steps >>= 1) {
    if (steps & 1) seed = multiplier * seed + increment;
    increment = multiplier * increment + increment;
    multiplier *= multiplier;
  }
  return seed;
}

BufferSeeds::BufferSeeds() : last(kFirstBufferSeed) {}

BufferSeedScope::BufferSeedScope(BufferSeeds* seeds) : previous_(tBufferSeeds) { tBufferSeeds = seeds; }

BufferSeedScope::~BufferSeedScope() { tBufferSeeds = previous_; }

SignalBuffer::SignalBuffer(float* left, float* right, int frames)
    : channel{left, right},
      channelCount(2),
      frameCount(frames),
      ownsMemory(false),
      step(1),
      stepShift(0),
      endValue(0.0f),
      refCount(-1),
      pool(nullptr),
      noiseSeed(0) {}

SignalBuffer::SignalBuffer() : SignalBuffer(nullptr, nullptr, 0) {
  channelCount = 0;
  // Wrappers around outside memory draw no seed, so creating them does not shift the sequence for
  // other buffers.
  noiseSeed = nextBufferSeed();
}

SignalBuffer::~SignalBuffer() {
  if (ownsMemory) {
    delete[] channel[0];
    delete[] channel[1];
  }
}

void SignalBuffer::init(int channels, int frames) {
  if (ownsMemory) {
    delete[] channel[0];
    delete[] channel[1];
  }
  channelCount = channels < 2 ? 1 : 2;
  frameCount = frames;
  channel[0] = new float[frames]();
  channel[1] = channelCount == 2 ? new float[frames]() : nullptr;
  ownsMemory = true;
  // This makes the buffer private again, so a pool has to be assigned after init.
  refCount = -1;
  pool = nullptr;
}

// Rounds down to a power of two so that sampleAt can shift and mask: 44 becomes 32, with 8 points.
// Nothing is allocated, so the channels must already have room for the points.
void SignalBuffer::setStep(int n) {
  if (n < 1) n = 1;
  int shift = 8;
  if (n < 256) {
    shift = 0;
    while ((2 << shift) <= n) ++shift;
  }
  stepShift = shift;
  step = 1 << shift;
  frameCount = 1 << (8 - shift);
}

void SignalBuffer::setStep(float n) {
  // Quotients beyond the integer range (a very slow rate) still mean one point per block.
  setStep(n < 256.0f ? static_cast<int>(std::floor(n)) : 256);
}

float SignalBuffer::sampleAt(int t) const {
  if (t >= 256) return endValue;
  int i = t >> stepShift;
  float a = channel[0][i];
  // The last point has no successor and glides to endValue. With step 32, t = 40 lies a quarter of
  // the way from point 1 to point 2.
  float b = i + 1 < frameCount ? channel[0][i + 1] : endValue;
  return a + (b - a) * static_cast<float>(t & (step - 1)) / static_cast<float>(step);
}

void SignalBuffer::clear() {
  for (int c = 0; c < channelCount; ++c) std::memset(channel[c], 0, sizeof(float) * frameCount);
}

void SignalBuffer::clearFirst() {
  std::memset(channel[0], 0, sizeof(float) * frameCount);
  // sampleAt glides towards endValue, so a silent control signal needs it zeroed too; clear()
  // leaves it alone.
  endValue = 0.0f;
}

void SignalBuffer::addTo(SignalBuffer& dest) const {
  // Only channels that both buffers have are mixed, and dest must hold at least frameCount frames.
  for (int c = 0; c < channelCount && c < dest.channelCount; ++c) {
    const float* from = channel[c];
    float* to = dest.channel[c];
    for (int j = 0; j < frameCount; ++j) to[j] += from[j];
  }
}

void SignalBuffer::copyTo(SignalBuffer& dest) const {
  for (int c = 0; c < channelCount && c < dest.channelCount; ++c)
    std::memcpy(dest.channel[c], channel[c], sizeof(float) * frameCount);
}

void SignalBuffer::fadeOut() {
  // A single frame would make the divisor below zero.
  if (frameCount < 2) {
    clear();
    return;
  }
  // The gain falls from 1 to exactly 0: five frames get 1, 0.75, 0.5, 0.25 and 0.
  float last = static_cast<float>(frameCount - 1);
  for (int c = 0; c < channelCount; ++c)
    for (int j = 0; j < frameCount; ++j) channel[c][j] *= static_cast<float>(frameCount - 1 - j) / last;
}

void SignalBuffer::addDenormalNoise() {
  ++noiseDraws;
  for (int c = 0; c < channelCount; ++c) (kWideNoise ? addNoiseWide : addNoiseNarrow)(channel[c], frameCount, noiseSeed);
}

uint32_t SignalBuffer::takeDenormalNoise() {
  ++noiseDraws;
  const uint32_t start = noiseSeed;
  noiseSeed = advanceNoiseSeed(noiseSeed, static_cast<uint64_t>(channelCount) * frameCount);
  return start;
}

void SignalBuffer::release() {
  refCount -= 1;
  // A private buffer has no pool, so for it only the count changes.
  if (refCount <= 0 && pool) pool->giveBack(this);
}
