#pragma once
// The one render-state object: screen rectangle, matrix stacks, state caches,
// render-target stack and table, bound textures and the noise lookup textures.

#include <cstdint>
#include <vector>

struct Matrix4 {
  float m[16];
};

class RenderTarget;
class ZMaterial;
struct ProgramRecord;

class ZRenderContext {
 public:
  static constexpr int kStackSize = 20;
  static constexpr int kTargetStackSize = 80;
  static constexpr int kTargetBuckets = 13591;
  static constexpr int kTargetBucketSize = 5;
  static constexpr int kTextureUnits = 4;
  static constexpr int kTextureCacheSize = 4096;

  // Full construction: zeroed state plus the blank, permutation and gradient textures.
  // Needs a current GL context with the entry points loaded. The new context becomes
  // gRenderContext, since binding its textures goes through the cached switches.
  ZRenderContext();

  // Starts building the noise tables and the noise textures' texels on a worker thread,
  // under this thread's rounding mode, so that a full construction to come finds them made:
  // called before the GL context is created. Does nothing when they are being made.
  static void prepareNoiseTextures();

  // State only, no GL objects: for code and tests that never touch textures.
  struct NoTextures {};
  explicit ZRenderContext(NoTextures);

  // Screen viewport rectangle.
  int32_t viewLeft = 0, viewTop = 0, viewBottom = 0, viewRight = 0;

  // Matrix stacks: 0 projection, 1 view, 2 model.
  int32_t matrixMode = 0;
  int32_t depth[3] = {0, 0, 0};
  Matrix4 stacks[3][kStackSize] = {};

  ZMaterial* currentMaterial = nullptr;
  unsigned int currentProgram = 0;
  ProgramRecord* currentRecord = nullptr;
  // The stacks' matrices the last feedMatrixUniforms took for this record, to be sent before
  // the next draw (gpu/MatrixUniforms).
  struct PendingMatrices {
    ProgramRecord* record = nullptr;
    Matrix4 projection{}, view{}, model{};
  } pendingMatrices;

  int32_t blendMode = 0, depthMode = 0, cullMode = 0;

  int32_t targetDepth = 0;
  RenderTarget* targetStack[kTargetStackSize] = {};
  RenderTarget* targetTable[kTargetBuckets][kTargetBucketSize] = {};

  unsigned int boundTexture[kTextureUnits] = {};
  // Per-texture-name wrap and filter caches (-1 unknown); start with 4096 entries each.
  std::vector<int32_t> wrapCache;
  std::vector<int32_t> filterCache;
  // Grows both caches (new entries -1) so that they hold an entry for this texture name.
  void coverTextureName(unsigned int name);

  unsigned int blankTexture = 0;
  unsigned int permTexture = 0;
  unsigned int gradTexture = 0;

 private:
  void resetState();
  void createNoiseTextures();
};

extern ZRenderContext* gRenderContext;
