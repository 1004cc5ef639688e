/*
 * Builds nodes with their parameter arrays, wires them by grid position and reads parameters with
 * animation added. link takes a node's inputs from the row above, passing them through resolve,
 * which follows passes and calls. The parameter readers use resolve too, to find a driver's
 * source, evaluate it and add its scaled output to the stored value. Nodes own their parameters,
 * and clearing a scene deletes the nodes found in the page cells.
 */
#include "scene/ZNode.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "scene/NodeTypes.h"

ZScene* gScene = nullptr;

namespace {

int kindOfLetter(char c) {
  switch (c) {
    case 'f': return kParamFloat;
    case 'i': return kParamInt;
    case 'e': return kParamEnum;
    case 't': return kParamPlaceholder;
    case 'L': return kParamFunction;
    case 'x': return kParamShaderText;
    case 's': return kParamString;
    case 'c': return kParamColor;
    case 'v': return kParamVector;
  }
  return kParamPlaceholder;
}

}  // namespace

ZNode::ZNode(int group_, int typeId_, const char* paramSpec, int outputKind) : group(group_), typeId(typeId_) {
  out.kind = outputKind;
  // A '*' is no parameter of its own: "if*f" declares three, the second of them linkable.
  for (const char* p = paramSpec; *p; ++p)
    if (*p != '*') ++paramCount;
  params = new ZParam*[paramCount > 0 ? paramCount : 1]();
  int i = 0;
  for (const char* p = paramSpec; *p; ++p) {
    if (*p == '*') continue;
    ZParam* param = new ZParam();
    param->kind = kindOfLetter(*p);
    // Reading p[1] stays in range at the last letter, where it is the terminating zero.
    param->linkable = p[1] == '*';
    params[i++] = param;
  }
}

ZNode::~ZNode() {
  for (int i = 0; i < paramCount; ++i) delete params[i];
  delete[] params;
}

void ZNode::resizeParams(int kept, int total) {
  ZParam** grown = new ZParam*[total > 0 ? total : 1]();
  // With 5 parameters, kept 2 and total 4, slots 0 and 1 move over, the old 2 to 4 are deleted and
  // the new 2 and 3 are null.
  for (int i = 0; i < paramCount; ++i) {
    if (i < kept && i < total)
      grown[i] = params[i];
    else
      delete params[i];
  }
  delete[] params;
  params = grown;
  paramCount = total;
}

void ZNode::link(ZPage* pg, int x, int y) {
  inputCount = 0;
  if (y == 0) return;
  ZNode* previous = nullptr;
  // Each column under the node looks left for the nearest node above, which counts only if its
  // span reaches that column: one at column 2 with span 3 covers 2 to 4, not 5.
  for (int c = x; c < x + span; ++c) {
    ZNode* candidate = nullptr;
    for (int cc = c; cc >= 0; --cc) {
      if (cc >= pg->width) continue;
      ZNode* above = pg->cell(cc, y - 1);
      if (above) {
        if (cc + above->span > c) candidate = above;
        break;
      }
    }
    ZNode* resolved = candidate ? resolve(candidate) : nullptr;
    if (!resolved) {
      // A gap forgets the previous node, so the same node found again after it becomes a second
      // input; over adjoining columns it is added once.
      previous = nullptr;
    } else if (resolved != previous) {
      if (inputCount < kMaxInputs) inputs[inputCount++] = resolved;
      previous = resolved;
    }
  }
}

void clearScene(ZScene* scene) {
  for (ZPage*& page : scene->pages) {
    if (!page) continue;
    // A node must stand in one cell only, or it would be deleted twice.
    for (ZNode* node : page->cells) delete node;
    delete page;
    page = nullptr;
  }
  scene->pageCount = 0;
}

void destroyScene(ZScene* scene) {
  if (!scene) return;
  clearScene(scene);
  delete scene;
}

ZNode* resolve(ZNode* node) {
  while (node) {
    if (node->typeId == kPass) {
      node = node->input(0);
    } else if (node->typeId == kCall) {
      ZNode* function = node->paramCount > 0 && node->params[0] ? node->params[0]->function : nullptr;
      if (!function) return nullptr;
      node = function->input(0);
    } else {
      return node;
    }
  }
  return nullptr;
}

namespace {

// The node that drives parameter p, evaluated; null when p is not animated.
ZNode* evaluatedDriver(ZParam* p) {
  if (!p->linkable || !p->driver) return nullptr;
  // The value comes from the driver's first input, not from the driver node itself.
  ZNode* n = resolve(p->driver->input(0));
  if (n) n->evaluate();
  return n;
}

}  // namespace

float paramFloat(ZNode* node, int index) {
  ZParam* p = node->params[index];
  float result = p->floatValue;
  // A stored 2 with driverScale 0.5 and a driver output of 3 gives 3.5.
  if (ZNode* n = evaluatedDriver(p)) result += p->driverScale * n->out.scalar;
  return result;
}

int paramInt(ZNode* node, int index) {
  ZParam* p = node->params[index];
  float result = static_cast<float>(p->intValue);
  if (ZNode* n = evaluatedDriver(p)) result += p->driverScale * n->out.scalar;
  // A sum past the int range (the largest int itself becomes 2^31 as a float) stops at its
  // end; a sum that is no number reads as 0.
  if (std::isnan(result)) return 0;
  if (result >= 2147483648.0f) return INT_MAX;
  if (result < -2147483648.0f) return INT_MIN;
  // The cast drops the fraction toward zero: 2.9 becomes 2 and -2.9 becomes -2.
  return static_cast<int>(result);
}

void paramVector(ZNode* node, int index, float result[4]) {
  ZParam* p = node->params[index];
  std::memcpy(result, p->vectorValue, sizeof(p->vectorValue));
  if (ZNode* n = evaluatedDriver(p))
    for (int k = 0; k < 4; ++k) result[k] += p->driverScale * n->out.vector[k];
}

ZNode* SceneIterator::next() {
  while (pageSlot_ < ZScene::kMaxPages) {
    ZPage* pg = scene_->pages[pageSlot_];
    // The first empty slot ends the walk, even if later slots hold pages.
    if (!pg) return nullptr;
    if (++column_ >= pg->width) {
      column_ = 0;
      if (++row_ >= pg->height) {
        row_ = 0;
        ++pageSlot_;
        // The next round increments before it reads, so -1 makes it start at column 0.
        column_ = -1;
        continue;
      }
    }
    if (ZNode* n = pg->cell(column_, row_)) return n;
  }
  return nullptr;
}
