#include <cfenv>
#include <future>
#include <vector>

#include "base/Noise.h"
#include "gpu/RenderState.h"
#include "gpu/ZRenderContext.h"
#include "platform/GlEntryPoints.h"

namespace {

constexpr int kSize = 256;
constexpr uint32_t kGradientSeed = 0xA6C33A6Cu;

// Cube edge directions, the last four repeating earlier ones.
constexpr float kGradients[16][3] = {
    {0, 1, 1},  {0, 1, -1}, {0, -1, 1}, {0, -1, -1}, {1, 0, 1},  {1, 0, -1}, {-1, 0, 1},  {-1, 0, -1},
    {1, 1, 0},  {1, -1, 0}, {-1, 1, 0}, {-1, -1, 0}, {1, 0, -1}, {-1, 0, -1}, {0, -1, 1}, {0, 1, 1}};

// The two float textures' texels, built with the noise tables.
struct NoiseTexels {
  std::vector<float> permutation, gradients;
};

NoiseTexels buildNoiseTexels() {
  buildNoiseTables();
  NoiseTexels texels;

  // Permutation: alpha is the permuted value, colour its gradient mapped to 0..1.
  texels.permutation.resize(kSize * kSize * 4);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      int v = noisePermutation[(x + noisePermutation[y]) % kSize];
      float* t = &texels.permutation[(y * kSize + x) * 4];
      for (int c = 0; c < 3; ++c) t[c] = kGradients[v % 16][c] * 0.5f + 0.5f;
      t[3] = static_cast<float>(v) / 255.0f;
    }
  }

  // Gradients: random 4-vectors in [0, 1) inside the unit ball, by rejection.
  texels.gradients.resize(kSize * kSize * 4);
  uint32_t state = kGradientSeed;
  for (int i = 0; i < kSize * kSize; ++i) {
    float* t = &texels.gradients[i * 4];
    float lengthSquared;
    do {
      lengthSquared = 0.0f;
      for (int c = 0; c < 4; ++c) {
        t[c] = noiseRandom(state);
        lengthSquared += t[c] * t[c];
      }
    } while (lengthSquared > 1.0f);
  }
  return texels;
}

// The texels being built on a worker thread, until a construction takes them.
std::future<NoiseTexels>& preparedTexels() {
  static std::future<NoiseTexels> texels;
  return texels;
}

// A new texture on unit 0, repeating and unfiltered.
unsigned newLookupTexture() {
  GLuint name = 0;
  glGenTextures(1, &name);
  bindTextureSampled(name, 0, kWrapRepeat, kFilterNearest);
  return name;
}

void uploadFloatTexture(const std::vector<float>& texels) {
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F_ARB, kSize, kSize, 0, GL_RGBA, GL_FLOAT, texels.data());
}

}  // namespace

void ZRenderContext::prepareNoiseTextures() {
  std::future<NoiseTexels>& texels = preparedTexels();
  if (texels.valid()) return;
  texels = std::async(std::launch::async, [rounding = std::fegetround()] {
    std::fesetround(rounding);  // on whichever thread builds them
    return buildNoiseTexels();
  });
}

void ZRenderContext::createNoiseTextures() {
  std::future<NoiseTexels>& prepared = preparedTexels();
  const NoiseTexels texels = prepared.valid() ? prepared.get() : buildNoiseTexels();

  blankTexture = newLookupTexture();
  const unsigned char transparent[4] = {0, 0, 0, 0};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, transparent);

  permTexture = newLookupTexture();
  uploadFloatTexture(texels.permutation);
  gradTexture = newLookupTexture();
  uploadFloatTexture(texels.gradients);
}
