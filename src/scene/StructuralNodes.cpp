/*
 * Evaluates nodes that route the results of others: they run an input or a linked function, and
 * pass, cache and conditional also copy the output record of what they ran.
 */
#include "scene/StructuralNodes.h"

#include "gpu/RenderTarget.h"
#include "scene/NodeTypes.h"
#include "scene/SceneClock.h"

namespace {

bool holdsTexture(const ZOutput& out) {
  return (out.kind == kOutputTargetSet || out.kind == kOutputTexture) && out.texture;
}

}  // namespace

void ZPass::evaluate() {
  ZNode* n = input(0);
  if (!n) {
    clearOutput();
    return;
  }
  n->evaluate();
  copyOutput(*n);
}

void ZFunction::evaluate() {
  for (int i = 0; i < inputCount; ++i) inputs[i]->evaluate();
}

void ZCall::evaluate() {
  if (ZNode* function = params[0]->function) function->evaluate();
}

void ZCache::evaluate() {
  if (typeId == kCachePerFrame && gSceneClock->frameNumber() > lastFrame) dirty = true;
  if (!dirty) return;
  // The old pin goes before the input runs, and the new one is taken after the copy, so each
  // acquire is matched by one release.
  if (holdsTexture(out)) releaseTextureSet(out.texture);
  if (ZNode* n = input(0)) {
    n->evaluate();
    copyOutput(*n);
    if (holdsTexture(out)) acquireTextureSet(out.texture);
  } else {
    clearOutput();
  }
  // For type 4, a second evaluate in frame 7 then returns early, and frame 8 sets dirty again.
  lastFrame = gSceneClock->frameNumber();
  dirty = false;
}

void ZCache::precalc() {
  if (typeId == kCacheOnce) evaluate();
}

void ZIf::evaluate() {
  ZNode* condition = input(0);
  ZNode* thenBranch = input(1);
  ZNode* elseBranch = input(2);
  // The kinds are compared before anything is evaluated, so they are those already standing in the
  // records.
  if (!condition || !thenBranch || !elseBranch || condition->out.kind != kOutputScalar ||
      thenBranch->out.kind != elseBranch->out.kind) {
    clearOutput();
    return;
  }
  condition->evaluate();
  // NaN compares unequal to zero and so picks the then-branch.
  ZNode* chosen = condition->out.scalar == 0.0f ? elseBranch : thenBranch;
  if (renderMode)
    chosen->render();
  else
    chosen->evaluate();
  copyOutput(*chosen);
}

void ZIf::render() {
  renderMode = true;
  evaluate();
  renderMode = false;
}
