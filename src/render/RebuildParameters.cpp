/*
 * Rebuilds the tail of a node's parameter list from a record's custom uniforms, so that
 * useProgramRecord can read them by position.
 */
#include "gpu/ProgramRecord.h"
#include "render/ProgramNodes.h"
#include "scene/ZNode.h"

void rebuildParameters(ZNode* node, const ProgramRecord& record, int kept) {
  node->resizeParams(kept, kept + record.uniformCount);
  for (int i = 0; i < record.uniformCount; ++i) {
    int kind;
    switch (record.customUniforms[i].kind) {
      case kUniformFloat: kind = kParamFloat; break;
      case kUniformInt: kind = kParamInt; break;
      case kUniformVec3: kind = kParamVector; break;
      case kUniformColor: kind = kParamColor; break;
      // Continues the for loop, not the switch. The slot is kept so that uniform i stays at kept +
      // i: with kept 1, uniform 2 is parameter 3.
      default: continue;  // empty slot
    }
    ZParam* p = new ZParam();
    p->kind = kind;
    p->linkable = true;
    node->params[kept + i] = p;
  }
}
