#include "render/ZMaterial.h"

#include "gpu/RenderState.h"
#include "gpu/RenderTarget.h"
#include "gpu/ZRenderContext.h"
#include "render/ProgramNodes.h"
#include "render/Shaders.h"
#include "scene/NodeTypes.h"

void ZMaterial::evaluate() {
  ZNode* program = resolve(input(0));
  if (!program || program->typeId != kProgram) return;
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

void applyMaterial(ZMaterial* material) {
  ZRenderContext* rc = gRenderContext;
  if (rc->currentMaterial == material) return;
  ZNode* program = resolve(material->input(0));
  if (program && program->typeId == kProgram) {
    ProgramRecord* record = &static_cast<ZProgramNode*>(program)->record;
    useProgramRecord(record, material, 3);
    bindInputTextures(record, material, 1);
  } else {
    clearProgram();
  }
  setBlendMode(material->params[0]->intValue);
  setDepthMode(material->params[1]->intValue);
  setCullMode(material->params[2]->intValue);
  rc->currentMaterial = material;
}

ZMaterial* resolveMaterial(ZNode* reference) {
  ZNode* node = resolve(reference);
  return node && node->typeId == kMaterial ? static_cast<ZMaterial*>(node) : nullptr;
}
