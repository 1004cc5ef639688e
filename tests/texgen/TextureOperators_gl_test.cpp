// Each operator run through ZPPEffect on the GPU, read back and compared texel by texel with
// the CPU reference of its formula.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "OperatorHarness.h"
#include "OperatorReference.h"
#include "support/GlTestContext.h"

namespace {

constexpr int kSize = 32;
// Colour formats handed to runOperator. A byte target stores steps of 1/255, about 0.0039, which
// is why its rows in the table allow 0.004 while float rows go far lower.
constexpr int kFloat = 1, kByte = 0;

// Three smooth, distinct input images with varying alpha.
ref::Image inputImage(int which) {
  ref::Image im{kSize, kSize, std::vector<float>(kSize * kSize * 4)};
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // Taken at texel centres, so u runs from 0.5 / 32 = 0.0156 to 0.984 and never reaches 0 or
      // 1. The reference is evaluated at centres too.
      float u = (x + 0.5f) / kSize, v = (y + 0.5f) / kSize;
      float* t = &im.rgba[(y * kSize + x) * 4];
      switch (which) {
        // Red follows the column and green the row, so an operator that swaps or flips an axis
        // gives a visibly different result.
        case 0: t[0] = u; t[1] = v; t[2] = 0.5f * (u + v); t[3] = 0.25f + 0.75f * u; break;
        case 1:
          t[0] = 0.5f + 0.5f * std::sin(9 * u);
          t[1] = 0.5f + 0.5f * std::cos(7 * v);
          t[2] = u * v;
          t[3] = 1 - 0.8f * v;
          break;
        default: t[0] = t[1] = t[2] = 0.5f + 0.5f * std::sin(6 * (u - v)); t[3] = 1; break;
      }
    }
  return im;
}

struct Case {
  const char* label;
  const char* op;
  // Names must be uniforms the linked program reports; makeOperator fails the test for one it
  // cannot find.
  harness::Params params;
  std::vector<int> inputs;  // image per operator input, -1 for none
  int colorFormat;
  // Largest difference allowed in any one channel of any texel.
  float tolerance;
  // These stay last with defaults so that a row may end at its tolerance. A target that is not
  // square shows whether an operator mixes up width and height.
  int width = kSize, height = kSize;  // of the target the operator draws into
};

// The input list gives images by operator input: {1, 0, 2} puts image 1 on input 0. Some numbers
// are picked for the 32-texel target. A blur length of 0.01 is 0.32 pixel, below one step. An
// offset of 1/64 is half a texel, so the last column's centre at 63/64 is moved to exactly 1.0 and
// the first row's centre at 1/64 to exactly 0.
const Case kCases[] = {
    {"CircleGen radius 0.5, no input", "CircleGen", {{"fRadius", 0.5}}, {}, kByte, 0.004f},
    {"CircleGen over input", "CircleGen", {{"fRadius", 0.3}}, {0}, kFloat, 1e-5f},
    {"CircleWaver", "CircleWaver",
     {{"fExponent", 1.5}, {"fFrequency", 20}, {"fOffset", 0.5}, {"fPhase", 0.3}, {"fScale", 0.7},
      {"fXCenter", 0.3}, {"fYCenter", 0.6}},
     {1}, kFloat, 1e-4f},
    {"DirectionalBlur modulated", "DirectionalBlur",
     {{"fLength", 0.2}, {"fLengthModulation", 0.1}, {"fPhase", 0.5}, {"fPhaseModulation", 2}},
     {1, 0, 2}, kFloat, 1e-4f},
    {"DirectionalBlur in a wide target steps by its own width and height", "DirectionalBlur",
     {{"fLength", 0.15}, {"fLengthModulation", 0.05}, {"fPhase", 0.9}, {"fPhaseModulation", 1}},
     {1, 0, 2}, kFloat, 1e-4f, 48, 16},
    {"DirectionalBlur below one pixel passes the input", "DirectionalBlur",
     {{"fLength", 0.01}, {"fLengthModulation", 0}, {"fPhase", 0}, {"fPhaseModulation", 0}}, {1, 0, 2}, kFloat,
     1e-6f},
    {"Invert is opaque", "Invert", {}, {1}, kByte, 0.004f},
    {"LinearColor unclamped", "LinearColor", {{"cColor0", {-0.5f, 0.2f, 1, 0}}, {"cColor1", {2, 0.4f, 0, 1.5f}}},
     {0}, kFloat, 1e-5f},
    {"Mix add, alpha sum", "Mix", {{"iColorOp", 0}, {"iAlphaOp", 0}}, {0, 1}, kFloat, 1e-5f},
    {"Mix product, alpha product", "Mix", {{"iColorOp", 1}, {"iAlphaOp", 1}}, {0, 1}, kFloat, 1e-5f},
    {"Mix op 7 is the product", "Mix", {{"iColorOp", 7}, {"iAlphaOp", 2}}, {0, 1}, kFloat, 1e-5f},
    {"Mix abs difference", "Mix", {{"iColorOp", 2}, {"iAlphaOp", 3}}, {0, 1}, kFloat, 1e-5f},
    {"Mix L - R", "Mix", {{"iColorOp", 3}, {"iAlphaOp", 0}}, {0, 1}, kFloat, 1e-5f},
    {"Mix R - L", "Mix", {{"iColorOp", 4}, {"iAlphaOp", 0}}, {0, 1}, kFloat, 1e-5f},
    {"Mix max", "Mix", {{"iColorOp", 5}, {"iAlphaOp", 0}}, {0, 1}, kFloat, 1e-5f},
    {"Mix min", "Mix", {{"iColorOp", 6}, {"iAlphaOp", 0}}, {0, 1}, kFloat, 1e-5f},
    {"Offset wraps both ways", "Offset", {{"fXOffset", 0.25}, {"fYOffset", -0.125}, {"iXWrap", 1}, {"iYWrap", 1}},
     {1}, kFloat, 1e-5f},
    {"Offset without wrapping", "Offset", {{"fXOffset", 0.25}, {"fYOffset", -0.125}, {"iXWrap", 0}, {"iYWrap", 0}},
     {1}, kFloat, 1e-5f},
    {"Offset to the right edge: 1.0 is outside", "Offset",
     {{"fXOffset", -1.0 / 64}, {"fYOffset", 1.0 / 64}, {"iXWrap", 0}, {"iYWrap", 0}}, {1}, kFloat, 1e-5f},
    {"Overlay input0 on top", "Overlay", {{"iTopLayer", 0}}, {0, 1}, kFloat, 1e-5f},
    {"Overlay input1 on top", "Overlay", {{"iTopLayer", 1}}, {0, 1}, kFloat, 1e-5f},
    {"PerlinNoise four octaves", "PerlinNoise",
     {{"fHeight", 0.5}, {"fRandomness", 0.6}, {"fRoughness", 0.5}, {"iNumOctaves", 4}, {"iSeed", 17},
      {"iStartOctave", 2}, {"iType", 0}},
     {}, kFloat, 1e-4f},
    {"PerlinNoise start octave 8 adds one octave", "PerlinNoise",
     {{"fHeight", 0.1}, {"fRandomness", 1}, {"fRoughness", 0.7}, {"iNumOctaves", 4}, {"iSeed", 300},
      {"iStartOctave", 8}, {"iType", 1}},
     {}, kFloat, 1e-4f},
    {"Supershape circle over input", "Supershape",
     {{"fA", 1}, {"fB", 1}, {"fN1", 2}, {"fN2", 2}, {"fN3", 2}, {"fScale", 0.3}, {"fTransition", 10}, {"iM", 4}},
     {1}, kFloat, 1e-4f},
    {"Supershape star", "Supershape",
     {{"fA", 1}, {"fB", 1.2}, {"fN1", 0.7}, {"fN2", 1.5}, {"fN3", 1.8}, {"fScale", 0.35}, {"fTransition", 20},
      {"iM", 5}},
     {}, kByte, 0.004f},
    {"Threshold smoothness 0 is a hard step", "Threshold", {{"fSmoothness", 0}, {"fThreshold", 0.4321}, {"iOp", 0}},
     {0}, kByte, 0.004f},
    {"Threshold soft, alpha", "Threshold", {{"fSmoothness", 0.2}, {"fThreshold", 0.5}, {"iOp", 1}}, {0}, kFloat,
     1e-5f},
    {"Threshold soft, colour keeps", "Threshold", {{"fSmoothness", 0.2}, {"fThreshold", 0.5}, {"iOp", 2}}, {0},
     kFloat, 1e-5f},
    {"Threshold soft, colour scaled", "Threshold", {{"fSmoothness", 0.1}, {"fThreshold", 0.3}, {"iOp", 3}}, {1},
     kFloat, 1e-5f},
    {"TransformColor alpha op 0 keeps alpha", "TransformColor", {{"fOffset", -0.2}, {"fScale", 1.7}, {"iAlphaOp", 0}},
     {1}, kFloat, 1e-5f},
    {"TransformColor on all components", "TransformColor", {{"fOffset", 0.1}, {"fScale", -2}, {"iAlphaOp", 1}}, {1},
     kFloat, 1e-5f},
};

TEST(TextureOperators, GpuOutputMatchesTheFormula) {
  requireGl();
  // Must come before anything that uses gRenderContext, since this call creates the context if
  // there is none.
  harness::resetContext();
  ref::Image images[3] = {inputImage(0), inputImage(1), inputImage(2)};
  unsigned int textures[3];
  for (int k = 0; k < 3; ++k) textures[k] = harness::uploadFloatTexture(kSize, kSize, images[k].rgba);
  // The reference looks up the same permutation values as the shader because they are read back
  // from the GPU texture itself, not generated a second time.
  ref::Image perm{256, 256, harness::readTexture(gRenderContext->permTexture)};

  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    std::unique_ptr<ZPPEffect> effect = harness::makeOperator(c.op, c.params);
    // ASSERT leaves the whole test, so rows after a program with an error are not run.
    ASSERT_EQ(effect->record->error, nullptr);
    // Owns the input nodes. The effect holds plain pointers to them, so this vector has to live
    // until the operator has run.
    std::vector<std::unique_ptr<harness::TextureSource>> sources;
    ref::Inputs inputs;
    inputs.perm = &perm;
    inputs.width = c.width;
    inputs.height = c.height;
    for (size_t k = 0; k < c.inputs.size(); ++k) {
      if (c.inputs[k] < 0) continue;
      sources.push_back(std::make_unique<harness::TextureSource>(textures[c.inputs[k]]));
      effect->inputs[k] = sources.back().get();
      // The count is the highest connected index plus one, so an input skipped with -1 below a
      // connected one is still counted. A row with no inputs leaves the count as the node was
      // made.
      effect->inputCount = static_cast<int>(k) + 1;
      inputs.image[k] = &images[c.inputs[k]];
    }
    ref::Params params;
    // Scalars travel as four floats as well, with the value first and zeros after it.
    for (const auto& [name, v] : c.params) params[name] = {v.value[0], v.value[1], v.value[2], v.value[3]};

    std::vector<float> gpu = harness::runOperator(*effect, c.width, c.height, c.colorFormat);
    // runOperator returns an empty vector when the effect has no output texture, so the size is
    // settled before texels are indexed. The 48 x 16 row expects 3072 floats.
    ASSERT_EQ(gpu.size(), static_cast<size_t>(c.width * c.height * 4));
    ref::Operator reference(params, inputs);
    float worst = 0;
    int worstTexel = 0;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        // Both coordinates are divided by the target's own size, not by kSize, so wide targets are
        // compared at their real texel centres.
        ref::Vec4 want = reference.at(c.op, (x + 0.5f) / c.width, (y + 0.5f) / c.height);
        for (int k = 0; k < 4; ++k) {
          // A byte target clamps on storing, so a reference value of 1.5 has to be compared as 1.
          // Float targets keep values outside 0 to 1, and there the reference stays unclamped.
          float w = c.colorFormat == kByte ? std::clamp(want[k], 0.0f, 1.0f) : want[k];
          float diff = std::abs(gpu[(y * c.width + x) * 4 + k] - w);
          if (!(diff <= worst)) {
            worst = diff;
            worstTexel = y * c.width + x;
          }
        }
      }
    // One check per row reports the largest difference instead of thousands of failures; the index
    // is split back into column and row, counted from the bottom.
    EXPECT_LE(worst, c.tolerance) << "worst at column " << worstTexel % c.width << ", row " << worstTexel / c.width;
  }
}

// At a texel's centre linear filtering returns that texel, so PerlinNoise, which reads the
// permutation texel its corner falls in at the texel's centre, gives the same noise with
// the permutation texture filtered linearly as with its own nearest filtering. A read
// anywhere else in the texel would blend in a neighbour, and near the texel's edge which
// texel nearest filtering picks depends on the driver's texel addressing.
TEST(TextureOperators, PerlinNoiseReadsThePermutationTextureAtTexelCentres) {
  requireGl();
  harness::resetContext();
  // The show's haze and embers, and seeds whose row offset (seed / 256) is no whole texel.
  const harness::Params settings[] = {
      {{"fHeight", 0.5}, {"fRandomness", 0.6}, {"fRoughness", 0.45}, {"iNumOctaves", 3}, {"iSeed", 3},
       {"iStartOctave", 1}},
      {{"fHeight", 0.5}, {"fRandomness", 0.8}, {"fRoughness", 0.6}, {"iNumOctaves", 4}, {"iSeed", 11},
       {"iStartOctave", 3}},
      {{"fHeight", 0.5}, {"fRandomness", 1}, {"fRoughness", 0.7}, {"iNumOctaves", 9}, {"iSeed", 1000},
       {"iStartOctave", 0}},
      {{"fHeight", 0.5}, {"fRandomness", 1}, {"fRoughness", 0.7}, {"iNumOctaves", 3}, {"iSeed", 65535},
       {"iStartOctave", 6}, {"iType", 1}},
  };
  const unsigned perm = gRenderContext->permTexture;
  for (const harness::Params& params : settings) {
    // The seed is read by position, so iSeed has to remain the fifth entry of each settings row.
    SCOPED_TRACE("seed " + std::to_string(static_cast<int>(params[4].second.value[0])));
    std::unique_ptr<ZPPEffect> effect = harness::makeOperator("PerlinNoise", params);
    // The same effect is run twice with nothing changed but the permutation texture's filter, so a
    // difference between the results can come only from where in the texel the shader reads.
    bindTextureSampled(perm, 0, kWrapRepeat, kFilterLinear);
    const std::vector<float> linear = harness::runOperator(*effect, 96, 80, kFloat);
    // Coming second, this also leaves the shared texture on nearest filtering when the loop moves
    // on or ends.
    bindTextureSampled(perm, 0, kWrapRepeat, kFilterNearest);
    const std::vector<float> nearest = harness::runOperator(*effect, 96, 80, kFloat);
    ASSERT_EQ(linear.size(), nearest.size());
    // The starting values are reversed on purpose of the range check: with no texels at all,
    // highest - lowest stays at -1 and the test fails, although two empty results agree with each
    // other.
    float worst = 0, lowest = 1, highest = 0;
    // Steps over whole RGBA texels, so just the red channel is compared.
    for (size_t i = 0; i < nearest.size(); i += 4) {
      worst = std::max(worst, std::abs(linear[i] - nearest[i]));
      lowest = std::min(lowest, nearest[i]);
      highest = std::max(highest, nearest[i]);
    }
    EXPECT_LE(worst, 1e-5f);
    // Needed beside the comparison above, because a constant picture would match itself under
    // either filter.
    EXPECT_GT(highest - lowest, 0.2f) << "the noise is not flat";
  }
}

}  // namespace
