#include "synth/fx/Reverb.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "synth/Conversions.h"
#include "synth/SignalBuffer.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2.0f * kPi;
constexpr float kSpeedOfSound = 330.0f;  // metres per second
constexpr float kDegrees = 0.01745329f;  // radians per degree

// Line length per metre of room size, relative to line 0, for each room shape.
constexpr float kLengthRatios[Reverb::kLastRoomShape + 1][Reverb::kLines] = {
    {1.0f, 1.5811f, 2.2177f, 2.7207f},
    {1.0f, 1.4194f, 2.6223f, 2.2401f},
};

// Feedback matrices: element [row][column] is the sign in the row's pattern times the scale.
struct FeedbackMatrix {
  float scale;
  const char* rows[Reverb::kLines];
};

constexpr float kHalfRoot2 = 0.70710677f;
// In every pattern the rows are orthogonal, and the scale gives them unit length: four entries of
// 0.5, two of 0.7071 or one of 1 have squares that add up to 1. The mixing thus keeps the energy,
// and the decay is left to the gain and damping of the lines. A new entry must keep this property,
// or the loop can grow.
constexpr FeedbackMatrix kMatrices[Reverb::kLastMatrix + 1] = {
    {0.5f, {"+---", "-+--", "--+-", "---+"}},
    {0.5f, {"-+--", "--+-", "---+", "+---"}},
    {0.5f, {"--+-", "---+", "+---", "-+--"}},
    {0.5f, {"---+", "+---", "-+--", "--+-"}},
    {0.5f, {"-+--", "+---", "---+", "--+-"}},
    {0.5f, {"+---", "--+-", "-+--", "---+"}},
    {0.5f, {"--+-", "+---", "---+", "-+--"}},
    {0.5f, {"++-+", "-+++", "+++-", "+-++"}},
    {kHalfRoot2, {"0++0", "-00-", "+00-", "0+-0"}},
    {kHalfRoot2, {"0++0", "-00-", "0+-0", "+00-"}},
    {kHalfRoot2, {"+0+0", "0-0-", "+0-0", "0+0-"}},
    {kHalfRoot2, {"+0+0", "0-0-", "0+0-", "+0-0"}},
    {0.5f, {"++++", "-+-+", "--++", "+--+"}},
    {0.5f, {"++++", "+-+-", "++--", "+--+"}},
    {0.5f, {"+--+", "++--", "+-+-", "++++"}},
    {0.5f, {"+--+", "--++", "-+-+", "++++"}},
    {1.0f, {"+000", "0+00", "00+0", "000+"}},
    {1.0f, {"-000", "0-00", "00-0", "000-"}},
};

float sign(char c) { return c == '+' ? 1.0f : c == '-' ? -1.0f : 0.0f; }

// The four lines side by side, line i in lane i.
typedef float Lanes __attribute__((vector_size(16)));
typedef int32_t Ints __attribute__((vector_size(16)));
typedef uint32_t Positions __attribute__((vector_size(16)));

template <typename V, typename T>
V load(const T* from) {
  V v;
  std::memcpy(&v, from, sizeof v);
  return v;
}

template <typename V, typename T>
void store(T* to, V v) {
  std::memcpy(to, &v, sizeof v);
}

// Lane by lane, a where `mask` is set, else b: the very bits of one or the other.
Lanes select(Ints mask, Lanes a, Lanes b) { return (Lanes)((mask & (Ints)a) | (~mask & (Ints)b)); }

Lanes broadcast(float v) { return Lanes{v, v, v, v}; }

}  // namespace

Reverb::Reverb(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode)
    : Node(instrument, voice, nodeIndex, section, typeCode, 1, 1, 1) {
  updateAngles();
}

void Reverb::setParameter(int index, float value) {
  switch (index) {
    case kRoomShape:
      roomShape = settingIndex(value, 0, kLastRoomShape);
      lengthsDirty = decayDirty = true;
      break;
    case kMatrix:
      matrixNumber = settingIndex(value, 0, kLastMatrix);
      matrixDirty = true;
      break;
    case kSize:
      // Larger rooms would outgrow the lines.
      size = clampNumber(value, 0.0f, kMaxSize);
      lengthsDirty = decayDirty = true;
      break;
    case kLowDecay:
      lowDecay = value;
      decayDirty = true;
      break;
    case kHighDecay:
      highDecay = value;
      decayDirty = true;
      break;
    case kModulationRate:
      modulationRate = value;
      break;
    case kModulationDepth:
      modulationDepth = value;
      break;
    case kInputAngle:
      inputAngle = value;
      anglesDirty = true;
      break;
    case kOutputAngle:
      outputAngle = value;
      anglesDirty = true;
      break;
    case kDry:
      dryLevel = value;
      break;
    case kWet:
      wetLevel = value;
      break;
    default:
      break;
  }
}

void Reverb::setSampleRate(float rate) {
  Node::setSampleRate(rate);
  // Masking positions works only for a power of two. At 48000 Hz, 288000 samples are needed and
  // 524288 are allocated.
  uint32_t length = nextPowerOfTwo(static_cast<uint32_t>(6.0f * rate));
  for (std::vector<float>& line : lines) line.assign(length, 0.0f);
  mask = length - 1;
  // Keeps the position inside the lines when they have become shorter.
  writePosition &= mask;
}

bool Reverb::isSounding(bool query) { return isInputSounding(query); }

float Reverb::tailTime() { return static_cast<float>(longest) / sampleRate; }

void Reverb::updateLengths() {
  float most = 0.0f;
  for (int i = 0; i < kLines; ++i) {
    lineLength[i] = kLengthRatios[roomShape][i] * sampleRate * (size / kSpeedOfSound);
    most = std::max(most, lineLength[i]);
  }
  longest = static_cast<int32_t>(most);
  lengthsDirty = false;
  // The stored samples were written for the old lengths and would come back at the wrong distance.
  clearPending = true;
}

// Turns the decays, negative decibels per second, into a gain for one pass through each line. At
// -60 dB/s the level halves about every 0.1 s, so a line of 0.05 s gets 2^-0.5, about 0.71. Needs
// current line lengths.
void Reverb::updateDecay() {
  // Seconds per halving of the level; the 0.01 keeps a decay of 0 finite.
  float lowHalving = -6.0f / (lowDecay + 0.01f);
  float highHalving = -6.0f / (highDecay + 0.01f);
  for (int i = 0; i < kLines; ++i) {
    float seconds = lineLength[i] / sampleRate;
    float low = std::exp2(-seconds / lowHalving);
    float high = std::exp2(-seconds / highHalving);
    // The one-pole low-pass s += c (x - s) passes 0 Hz unchanged and the Nyquist
    // frequency by c / (2 - c), which the coefficient makes the high/low ratio.
    feedbackGain[i] = low;
    highLowRatio[i] = high / low;
    // A ratio of 0.5 gives c = 1 / 1.5 = 0.667, and c / (2 - c) is 0.5 again.
    dampingCoefficient[i] = 2.0f * highLowRatio[i] / (highLowRatio[i] + 1.0f);
  }
  decayDirty = false;
}

void Reverb::updateMatrix() {
  const FeedbackMatrix& chosen = kMatrices[matrixNumber];
  for (int row = 0; row < kLines; ++row)
    for (int column = 0; column < kLines; ++column) matrix[row][column] = sign(chosen.rows[row][column]) * chosen.scale;
  matrixDirty = false;
  clearPending = true;
}

void Reverb::updateAngles() {
  for (int i = 0; i < kLines; ++i) {
    float in = (90.0f * static_cast<float>(i) + inputAngle) * kDegrees;
    float out = (90.0f * static_cast<float>(i) + outputAngle) * kDegrees;
    inputGain[i][0] = std::sin(in);
    inputGain[i][1] = std::cos(in);
    outputGain[i][0] = 0.5f * std::sin(out);
    outputGain[i][1] = 0.5f * std::cos(out);
  }
  anglesDirty = false;
}

void Reverb::clearLines() {
  // For lengths that fit the lines, the first unmodulated read of the longest one falls on sample
  // 1. With longest at 3957, writing starts at 3958 and samples 0 to 3959 are silenced, which
  // spares clearing six seconds per line.
  writePosition = static_cast<uint32_t>(longest + 1) & mask;
  // Samples 0 ... longest + 2, within the lines even for sizes beyond them.
  size_t end = std::clamp<int64_t>(int64_t{longest} + 3, 0, int64_t{mask} + 1);
  for (std::vector<float>& line : lines) std::fill(line.begin(), line.begin() + end, 0.0f);
  for (float& state : dampingState) state = 0.0f;
  clearPending = false;
}

void Reverb::updateModulation() {
  for (int i = 0; i < kLines; ++i) {
    float target = std::sin(static_cast<float>(i) * kPi / 2.0f + modulationPhase) * modulationDepth * lineLength[0];
    // The factor is 1/16, matching the 16 samples between calls in process(); the two must change
    // together. Starting from the offset actually reached makes each call correct the drift of the
    // last.
    offsetIncrement[i] = (target - (static_cast<float>(offsetWhole[i]) + offsetFraction[i])) * 0.0625f;
    // While a read position moves, the high/low ratio rises by up to 70%.
    float v = offsetIncrement[i] * offsetIncrement[i];
    // Linear interpolation dulls high frequencies, which the higher ratio offsets. The factor is 1
    // at rest and already about 1.7 for a step of 0.001 samples. A ratio above 1 is allowed: the
    // coefficient stays below 2, where the filter is stable.
    float r = (0.7f * v / (v + 0.000000001f) + 1.0f) * highLowRatio[i];
    dampingCoefficient[i] = 2.0f * r / (r + 1.0f);
  }
}

void Reverb::process() {
  SignalBuffer* in = passedInput();
  if (!in) return;
  in->addDenormalNoise();
  if (lengthsDirty) updateLengths();
  if (decayDirty) updateDecay();
  if (matrixDirty) updateMatrix();
  if (anglesDirty) updateAngles();
  if (clearPending) clearLines();
  for (int i = 0; i < kLines; ++i) {
    uint32_t whole = static_cast<uint32_t>(static_cast<int32_t>(lineLength[i]));  // the fraction is dropped here
    readBase[i] = (writePosition - whole) & mask;
  }
  float dry = decibelsToGain(dryLevel);
  float wet = decibelsToGain(wetLevel);
  phaseIncrement = modulationRate * kTwoPi / sampleRate;
  const float phaseStep = phaseIncrement;

  float* data[kLines] = {lines[0].data(), lines[1].data(), lines[2].data(), lines[3].data()};
  float* outLeft = outputs[0]->channel[0];
  float* outRight = outputs[0]->channel[1];
  // Each lane does what one line's own loop does, in the same order: the read position's
  // fraction moved and wrapped, the interpolated read, the matrix's column (transposed, so
  // column i collects what line i receives) summed row by row, the inputs, the damping.
  Lanes column[kLines], inputLeft, inputRight, wetLeftGain, wetRightGain;
  for (int i = 0; i < kLines; ++i) {
    for (int row = 0; row < kLines; ++row) column[row][i] = matrix[row][i];
    inputLeft[i] = inputGain[i][0], inputRight[i] = inputGain[i][1];
    wetLeftGain[i] = outputGain[i][0], wetRightGain[i] = outputGain[i][1];
  }
  const Lanes feedback = load<Lanes>(feedbackGain);
  Lanes state = load<Lanes>(dampingState);
  Positions base = load<Positions>(readBase);
  for (int first = 0; first < 256; first += 16) {
    updateModulation();
    const Lanes increment = load<Lanes>(offsetIncrement), damping = load<Lanes>(dampingCoefficient);
    Lanes fraction = load<Lanes>(offsetFraction);
    Ints whole = load<Ints>(offsetWhole);
    // In locals: the lines' stores could otherwise reach any float of this node.
    float phase = modulationPhase;
    uint32_t write = writePosition;
    for (int n = first; n < first + 16; ++n) {
      fraction += increment;
      const Ints below = fraction < 0.0f, above = fraction > 1.0f;  // never both
      whole += below - above;
      fraction = select(below, fraction + 1.0f, select(above, fraction - 1.0f, fraction));
      const Positions at = (base + (Positions)whole) & mask, next = (base + (Positions)whole + 1u) & mask;
      // Built from the four values in registers (lane by lane stores would keep the vector
      // load waiting).
      const Lanes before = {data[0][at[0]], data[1][at[1]], data[2][at[2]], data[3][at[3]]};
      const Lanes after = {data[0][next[0]], data[1][next[1]], data[2][next[2]], data[3][next[3]]};
      const Lanes y = before * (1.0f - fraction) + after * fraction;
      const float inL = in->channel[0][n], inR = in->channel[1][n];
      const Lanes fed = column[0] * broadcast(y[0]) + column[1] * broadcast(y[1]) + column[2] * broadcast(y[2]) +
                        column[3] * broadcast(y[3]);
      const Lanes x = broadcast(inL) * inputLeft + broadcast(inR) * inputRight + fed;
      state += damping * (x - state);
      const Lanes written = feedback * state;
      data[0][write] = written[0], data[1][write] = written[1], data[2][write] = written[2];
      data[3][write] = written[3];
      base = (base + 1u) & mask;
      write = (write + 1) & mask;
      const Lanes heardLeft = wetLeftGain * y, heardRight = wetRightGain * y;
      const float wetL = heardLeft[0] + heardLeft[1] + heardLeft[2] + heardLeft[3];
      const float wetR = heardRight[0] + heardRight[1] + heardRight[2] + heardRight[3];
      outLeft[n] = inL * dry + wet * wetL;
      outRight[n] = inR * dry + wet * wetR;
      phase += phaseStep;
      if (phase > kTwoPi) phase -= kTwoPi;
    }
    store(offsetFraction, fraction);
    store(offsetWhole, whole);
    modulationPhase = phase;
    writePosition = write;
  }
  store(dampingState, state);
  store(readBase, base);
}
