#include "render/ZMaterial.h"

#include "render/RenderState.h"
#include "render/RenderTarget.h"

void ZMaterial::evaluate() {
  ZNode* program = resolve(input(0));
  if (!program || program->typeId != 34) return;
  for (int i = 1; i < inputCount; ++i) {
    ZNode* n = resolve(inputs[i]);
    if (!n || n->out.kind != kOutputTexture) continue;
    n->evaluate();
    if (n->out.texture) acquireTextureSet(n->out.texture);
  }
  for (int i = 1; i < inputCount; ++i) {
    ZNode* n = resolve(inputs[i]);
    if (n && n->out.kind == kOutputTexture && n->out.texture) releaseTextureSet(n->out.texture);
  }
  applyMaterial(this);
}
