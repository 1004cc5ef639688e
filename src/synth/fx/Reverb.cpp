#include "synth/fx/Reverb.h"

#include <algorithm>
#include <cmath>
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
  uint32_t length = nextPowerOfTwo(static_cast<uint32_t>(6.0f * rate));
  for (std::vector<float>& line : lines) line.assign(length, 0.0f);
  mask = length - 1;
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
  clearPending = true;
}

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
    offsetIncrement[i] = (target - (static_cast<float>(offsetWhole[i]) + offsetFraction[i])) * 0.0625f;
    // While a read position moves, the high/low ratio rises by up to 70%.
    float v = offsetIncrement[i] * offsetIncrement[i];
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

  float* data[kLines] = {lines[0].data(), lines[1].data(), lines[2].data(), lines[3].data()};
  float* outLeft = outputs[0]->channel[0];
  float* outRight = outputs[0]->channel[1];
  for (int n = 0; n < 256; ++n) {
    if (n % 16 == 0) updateModulation();
    float y[kLines];
    for (int i = 0; i < kLines; ++i) {
      float& fraction = offsetFraction[i];
      fraction += offsetIncrement[i];
      if (fraction < 0.0f) {
        offsetWhole[i] -= 1;
        fraction += 1.0f;
      } else if (fraction > 1.0f) {
        offsetWhole[i] += 1;
        fraction -= 1.0f;
      }
      uint32_t at = readBase[i] + static_cast<uint32_t>(offsetWhole[i]);
      y[i] = data[i][at & mask] * (1.0f - fraction) + data[i][(at + 1) & mask] * fraction;
    }
    float inL = in->channel[0][n], inR = in->channel[1][n];
    for (int i = 0; i < kLines; ++i) {
      // The matrix is applied transposed: column i collects what line i receives.
      float fed = matrix[0][i] * y[0] + matrix[1][i] * y[1] + matrix[2][i] * y[2] + matrix[3][i] * y[3];
      float x = inL * inputGain[i][0] + inR * inputGain[i][1] + fed;
      dampingState[i] += dampingCoefficient[i] * (x - dampingState[i]);
      data[i][writePosition] = feedbackGain[i] * dampingState[i];
      readBase[i] = (readBase[i] + 1) & mask;
    }
    writePosition = (writePosition + 1) & mask;
    float wetLeft = outputGain[0][0] * y[0] + outputGain[1][0] * y[1] + outputGain[2][0] * y[2] + outputGain[3][0] * y[3];
    float wetRight = outputGain[0][1] * y[0] + outputGain[1][1] * y[1] + outputGain[2][1] * y[2] + outputGain[3][1] * y[3];
    outLeft[n] = inL * dry + wet * wetLeft;
    outRight[n] = inR * dry + wet * wetRight;
    modulationPhase += phaseIncrement;
    if (modulationPhase > kTwoPi) modulationPhase -= kTwoPi;
  }
}
