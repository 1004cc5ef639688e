#include "render/ZMaterial.h"

#include "render/RenderState.h"
#include "render/RenderTarget.h"

void ZMaterial::evaluate() {
  ZNode* program = resolve(input(0));
  if (!program || program->typeId != 34) return;
  // The sets pinned for the inputs, each released once after all inputs have drawn: a node
  // standing twice among the inputs draws into two sets, and its output record names only
  // the second by then.
  TextureSet* pinned[kMaxInputs] = {};
  int pinnedCount = 0;
  for (int i = 1; i < inputCount; ++i) {
    ZNode* n = resolve(inputs[i]);
    if (!n || n->out.kind != kOutputTexture) continue;
    n->evaluate();
    if (n->out.texture) {
      acquireTextureSet(n->out.texture);
      pinned[pinnedCount++] = n->out.texture;
    }
  }
  for (int i = 0; i < pinnedCount; ++i) releaseTextureSet(pinned[i]);
  applyMaterial(this);
}

ZMaterial* resolveMaterial(ZNode* reference) {
  ZNode* node = resolve(reference);
  return node && node->typeId == 35 ? static_cast<ZMaterial*>(node) : nullptr;
}
