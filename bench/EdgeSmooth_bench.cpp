// A scene's finish at 1920 x 1080, drawn and finished by GL (offscreen), as every scene runs
// it once a frame: the edge-smoothing pass that also adds the glow, fades and flashes, beside
// the two passes it took the place of (Mix adding the glow, then TransformColor). Pictures: 0
// a frame like the show's (a gradient with a few dozen discs, edges on a few per cent of the
// pixels), 1 edges everywhere (blocks of 7 x 5 pixels, the worst case).

#include <benchmark/benchmark.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "gpu/Programs.h"
#include "gpu/RenderState.h"
#include "gpu/RenderTarget.h"
#include "gpu/ZRenderContext.h"
#include "platform/GlContext.h"
#include "platform/GlEntryPoints.h"
#include "render/ProgramNodes.h"
#include "render/Shaders.h"
#include "scene/PackedScene.h"
#include "texgen/ZPPEffect.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

// A node whose output is a fixed texture.
class Picture : public ZNode {
 public:
  explicit Picture(unsigned int texture) : ZNode(5, 43, "", kOutputTexture) { out.textureName = texture; }
};

// The built-in scene's text that contains the given line.
const char* builtinText(const char* line) {
  for (int i = 0; i < kBuiltinScene.shaderSourceCount; ++i)
    if (std::strstr(kBuiltinScene.shaderSources[i], line)) return kBuiltinScene.shaderSources[i];
  return nullptr;
}

// An operator linked from the built-in text containing `line`, its float uniforms set.
struct Operator {
  ZShader vertex{31}, fragment{32};
  ZCreatePPEffect definition;
  ZPPEffect effect{181};
  bool build(const char* line, std::initializer_list<std::pair<const char*, float>> values) {
    vertex.source = kBuiltinScene.shaderSources[0];
    fragment.source = builtinText(line);
    if (!fragment.source) return false;
    compileShader(&vertex);
    compileShader(&fragment);
    linkProgram(definition.record, vertex.shader, fragment.shader);
    effect.record = &definition.record;
    rebuildParameters(&effect, definition.record, 0);
    for (const auto& [name, value] : values)
      for (int i = 0; i < definition.record.uniformCount; ++i)
        if (std::strcmp(definition.record.customUniforms[i].name, name) == 0) {
          effect.params[i]->floatValue = value;
          effect.params[i]->intValue = static_cast<int>(value);
        }
    return definition.record.error == nullptr;
  }
};

unsigned int uploadPicture(int kind) {
  std::vector<unsigned char> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      unsigned char v;
      if (kind == 1) {
        v = static_cast<unsigned char>(((x / 7 + y / 5) % 3) * 120);
      } else {
        int dx = x % 240 - 120, dy = y % 240 - 120;
        v = dx * dx + dy * dy < 1600 ? 230 : static_cast<unsigned char>(40 + x * 100 / kWidth + y * 60 / kHeight);
      }
      unsigned char* p = &rgba[(static_cast<size_t>(y) * kWidth + x) * 4];
      p[0] = p[1] = p[2] = v;
      p[3] = 255;
    }
  GLuint texture = 0;
  glGenTextures(1, &texture);
  bindTextureSampled(texture, 0, kWrapRepeat, kFilterLinear);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return texture;
}

// Times the passes drawn one after the other into full-screen targets, the first reading the
// glow and the picture, each later one the pass before it.
void finish(benchmark::State& state, bool edgeSmoothing) {
  std::string error;
  if (!platform::createOffscreenContext(kWidth, kHeight, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  loadGlEntryPoints();
  gRenderContext = new ZRenderContext();
  resetRenderState();
  Picture picture(uploadPicture(static_cast<int>(state.range(0))));
  Picture glow(uploadPicture(0));

  std::vector<std::unique_ptr<Operator>> passes;
  auto add = [&](const char* line, std::initializer_list<std::pair<const char*, float>> values) {
    passes.push_back(std::make_unique<Operator>());
    return passes.back()->build(line, values);
  };
  bool built = edgeSmoothing ? add("uniform float fVignette;", {{"fScale", 1}, {"fVignette", 0.5f}})
                             : add("uniform int iColorOp;", {{"iAlphaOp", 3}, {"iColorOp", 0}}) &&
                                   add("fOffset + fScale * input0", {{"fScale", 1}});
  if (!built) {
    state.SkipWithError("an operator text is missing from the built-in scene or does not link");
    return;
  }
  passes[0]->effect.inputs[0] = &glow;
  passes[0]->effect.inputs[1] = &picture;
  passes[0]->effect.inputCount = 2;
  for (size_t k = 1; k < passes.size(); ++k) {
    passes[k]->effect.inputs[0] = &passes[k - 1]->effect;
    passes[k]->effect.inputCount = 1;
  }
  const unsigned int key = renderTargetKey(kWidth, kHeight, 3, 0, 1);
  for (auto _ : state) {
    pushRenderTarget(kWidth, kHeight, 3, 0, 1, key);
    passes.back()->effect.evaluate();
    popRenderTarget();
    glFinish();
  }
  platform::destroyOffscreenContext();
}

void edgeSmoothFinish1080(benchmark::State& state) { finish(state, true); }
void mixTransformFinish1080(benchmark::State& state) { finish(state, false); }
BENCHMARK(edgeSmoothFinish1080)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(mixTransformFinish1080)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
