#pragma once
// A block of float samples: a stereo audio block (2 x 256) or a control signal
// (a few points per block plus the value that starts the next block).

#include <cstdint>

class BufferPool;

// Restarts the program-wide sequence that new buffers draw their noise seeds from, as at
// program start. Under truncating rounding the denormal noise moves samples by an ulp, so
// a second render in one process matches the first only from the same start.
void restartBufferSeeds();

// The denormal noise generator's seed after `steps` more steps from `seed`: what a buffer
// holds after addDenormalNoise has drawn that many values.
uint32_t advanceNoiseSeed(uint32_t seed, uint64_t steps);

// One step of the denormal noise generator, and the tiny value a seed gives: addDenormalNoise
// steps the seed before each sample and adds that value.
constexpr uint32_t kNoiseMultiplier = 1234567u;
constexpr uint32_t kNoiseIncrement = 890123u;
inline uint32_t nextNoiseSeed(uint32_t seed) { return seed * kNoiseMultiplier + kNoiseIncrement; }
// The seed's bits a noise value keeps, and those it sets.
constexpr uint32_t kNoiseKeptBits = 0x9E7F0000u;
constexpr uint32_t kNoiseSetBits = 0x1E000000u;
inline float denormalNoise(uint32_t seed) {
  const uint32_t bits = (seed & kNoiseKeptBits) | kNoiseSetBits;
  float noise;
  __builtin_memcpy(&noise, &bits, sizeof noise);
  return noise;
}

// For a gain that steps along a ramp: whether adding `step` gives `value` again bit for bit
// (a step of 0, on anything but -0), so that each sample takes the same gain.
inline bool rampStandsStill(float value, float step) {
  return step == 0.0f && !(value == 0.0f && __builtin_signbit(value));
}
// samples[j] *= gain, and to[j] += from[j] * gain, for j < n, four samples at a time.
void scaleSamples(float* samples, float gain, int n);
void addScaledSamples(float* to, const float* from, float gain, int n);

// A sequence of buffer seeds of its own, from the program's first seed: what is built and
// rendered with it draws the seeds a fresh process draws, whatever else the process builds
// (each instance of the LV2 instrument has one).
struct BufferSeeds {
  BufferSeeds();
  uint32_t last;
};

// While one lives, buffers made on its thread draw from `seeds` (null: the program-wide
// sequence); the sequence before it comes back with its end.
class BufferSeedScope {
 public:
  explicit BufferSeedScope(BufferSeeds* seeds);
  ~BufferSeedScope();
  BufferSeedScope(const BufferSeedScope&) = delete;
  BufferSeedScope& operator=(const BufferSeedScope&) = delete;

 private:
  BufferSeeds* previous_;
};

class SignalBuffer {
 public:
  SignalBuffer();
  // A stereo block over memory owned elsewhere. It takes no noise seed, so the program-wide
  // sequence goes on as if the block did not exist (the parallel render's mix blocks).
  SignalBuffer(float* left, float* right, int frames);
  ~SignalBuffer();
  SignalBuffer(const SignalBuffer&) = delete;
  SignalBuffer& operator=(const SignalBuffer&) = delete;

  // Allocates `frames` zeroed floats per channel; not pooled, not planned.
  void init(int channels, int frames);

  // Control use: points are `step` samples apart, step = largest power of two <= n (at most 256).
  void setStep(int n);
  void setStep(float n);  // floor first

  // Linear interpolation between points; t = 256 is the start of the next block.
  float sampleAt(int t) const;

  void clear();
  void clearFirst();
  void addTo(SignalBuffer& dest) const;
  void copyTo(SignalBuffer& dest) const;
  void fadeOut();
  void addDenormalNoise();
  // The draw addDenormalNoise would make, for a loop that adds the same values itself:
  // counted, the buffer's seed moved past it, the seed it starts from returned (channel 0
  // takes the first frameCount steps, channel 1 the next).
  uint32_t takeDenormalNoise();
  void release();

  float* channel[2];
  int32_t channelCount;
  int32_t frameCount;
  bool ownsMemory;
  int32_t step;
  int32_t stepShift;
  float endValue;
  int32_t refCount;
  BufferPool* pool;
  uint32_t noiseSeed;
  // addDenormalNoise calls so far; each draws channelCount x frameCount values.
  uint32_t noiseDraws = 0;
};
