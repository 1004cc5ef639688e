/*
 * Turns a numeric type id into a heap-allocated scene node of the matching class and ties it to
 * its page. The id-to-class choice sits in one switch, with two id ranges handled after it, and
 * the public function adds only the page pointer.
 */
#include "factories/SceneNodeFactory.h"

#include "mesh/ZDrawCube.h"
#include "mesh/ZPlane.h"
#include "mesh/ZSpawn.h"
#include "mesh/ZSubDivSphere.h"
#include "mesh/ZSuperEllipsoid.h"
#include "mesh/ZSupershape3D.h"
#include "render/Cameras.h"
#include "render/RenderTargetNodes.h"
#include "render/Shaders.h"
#include "render/Transforms.h"
#include "render/ZMaterial.h"
#include "render/ZText.h"
#include "scene/StructuralNodes.h"
#include "scene/anim/ZScalar.h"
#include "scene/anim/ZSync.h"
#include "scene/anim/ZTuple.h"
#include "texgen/ZPPEffect.h"

namespace {

// Classes that serve several ids receive t so that the object knows which variant it is; the
// others serve one id and need no argument.
ZNode* construct(int t) {
  switch (t) {
    case 0: return new ZPass();
    case 1: return new ZFunction();
    case 2: return new ZCall();
    case 3: case 4: return new ZCache(t);
    case 5: return new ZIf();
    case 10: case 11: case 12: case 13: return new ZTranslate(t);
    case 14: case 15: case 16: case 17: return new ZRotate(t);
    case 18: case 19: case 20: case 21: case 22: return new ZScale(t);
    case 31: case 32: case 33: return new ZShader(t);
    case 34: return new ZProgramNode();
    case 35: return new ZMaterial();
    case 40: return new ZCamera();
    case 41: case 42: return new ZRenderTargetNode(t);
    case 43: return new ZGetTexture();
    case 50: return new ZCameraLookAt();
    case 75: case 80: return new ZTuple(t);
    case 76: case 77: case 81: case 82: return new ZVectorNode(t);
    case 130: return new ZDrawCube();
    case 131: return new ZSuperEllipsoid();
    case 132: return new ZSubDivSphere();
    case 133: return new ZFullscreenQuad();
    case 135: return new ZPlane();
    case 136: return new ZText();
    case 137: return new ZSupershape3D();
    case 138: return new ZSpawn();
    case 170: return new ZSyncEvent();
    case 171: case 172: case 173: return new ZSyncTime(t);
    case 180: return new ZCreatePPEffect();
  }
  // Whole ranges share one class here: 97 gives ZScalar(97) and 200 gives ZPPEffect(200).
  if (t >= 90 && t <= 121) return new ZScalar(t);
  if (t >= 181 && t <= 255) return new ZPPEffect(t);
  // Ids in the gaps, such as 6, 134 or 256, end here.
  return nullptr;
}

}  // namespace

ZNode* createNode(int typeId, ZPage* page) {
  ZNode* node = construct(typeId);
  // Only the node's own pointer is set; adding the node to the page is left to the caller.
  if (node) node->page = page;
  return node;
}
