#pragma once
// Scene data model: the scene container, pages of a 64 x 64 grid, the node base
// class with its output record, and typed, optionally animated parameters.

#include <cstdint>

class ZNode;
class ZPage;
class TextureSet;

enum ZParamKind : int {
  kParamFloat = 0,
  kParamInt = 1,
  kParamEnum = 2,
  kParamPlaceholder = 3,
  kParamFunction = 4,
  kParamShaderText = 5,
  kParamString = 6,
  kParamColor = 7,
  kParamVector = 8,
};

struct ZParam {
  int kind = 0;
  float floatValue = 0.0f;
  int intValue = 0;
  char text[256] = {};
  ZNode* function = nullptr;
  float vectorValue[4] = {0, 0, 0, 0};
  bool linkable = false;
  ZNode* driver = nullptr;
  float driverScale = 1.0f;
};

// Output kinds of the node output record.
enum ZOutputKind : int {
  kOutputNone = 0,
  kOutputTargetSet = 1,
  kOutputTexture = 2,
  kOutputScalar = 3,
  kOutputTupleVector = 4,
  kOutputTupleColor = 5,
};

struct ZOutput {
  int kind = 0;
  float scalar = 0.0f;
  float vector[4] = {0, 0, 0, 0};
  TextureSet* texture = nullptr;
  unsigned int textureName = 0;
};

class ZNode {
 public:
  static constexpr int kMaxInputs = 16;

  // group, type id and the parameter declaration: one letter per parameter
  // (f float, i integer, e enumeration, t placeholder, L function link,
  // x shader text, s string, c colour, v vector), '*' after a letter marks it linkable.
  ZNode(int group, int typeId, const char* paramSpec, int outputKind = kOutputNone);
  // Deletes the parameters with their array.
  virtual ~ZNode();

  virtual void evaluate() {}
  virtual void render() { evaluate(); }
  // Draws the node's output straight onto the screen (the current drawing area), as a
  // texture target of the screen's size would draw it and then show it, and says whether it
  // could: a texture operator can, other nodes cannot.
  virtual bool drawOnScreen() { return false; }
  virtual void precalc() {}
  virtual void invalidate(int /*parameterIndex*/) {}
  virtual void link(ZPage* page, int x, int y);

  // Output record.
  ZOutput out;

  int group = 0;
  int typeId = 0;
  int paramCount = 0;
  int span = 1;
  ZPage* page = nullptr;
  ZParam** params = nullptr;
  ZNode* inputs[kMaxInputs] = {};
  int inputCount = 0;

  ZNode* input(int i) const { return i < inputCount ? inputs[i] : nullptr; }
  void clearOutput() { out = ZOutput(); }
  void copyOutput(const ZNode& from) { out = from.out; }

  // Replaces the parameter array: keeps the first `kept` parameters and leaves
  // room for `total` in all (new slots null). Used when programs expand nodes.
  void resizeParams(int kept, int total);
};

class ZScene;

class ZPage {
 public:
  static constexpr int kWidth = 64;
  static constexpr int kHeight = 64;

  explicit ZPage(ZScene* owner) : scene(owner) {}

  int width = kWidth;
  int height = kHeight;
  ZScene* scene = nullptr;
  ZNode* cells[kWidth * kHeight] = {};

  ZNode* cell(int x, int y) const { return cells[y * width + x]; }
  void setCell(int x, int y, ZNode* n) { cells[y * width + x] = n; }
};

class ZScene {
 public:
  static constexpr int kMaxPages = 50;
  ZPage* pages[kMaxPages] = {};
  int pageCount = 0;
  ZNode* operatorVertexSource = nullptr;
};

extern ZScene* gScene;

// Deletes the pages of a scene with their nodes, then (destroyScene) the scene itself. The
// show keeps its scene until the process ends; the tests and the fuzz targets release theirs.
void clearScene(ZScene* scene);
void destroyScene(ZScene* scene);

// The node that stands for a reference: pass and call nodes are followed to what they stand for.
ZNode* resolve(ZNode* node);

float paramFloat(ZNode* node, int index);
int paramInt(ZNode* node, int index);
// Writes the four components of the parameter (plus its driver) into result.
void paramVector(ZNode* node, int index, float result[4]);

// Visits every node of a scene: pages in slot order, rows upward, cells left to right.
class SceneIterator {
 public:
  explicit SceneIterator(ZScene* scene) : scene_(scene) {}
  // The next node, or null at the end.
  ZNode* next();

 private:
  ZScene* scene_;
  int pageSlot_ = 0;
  int column_ = -1;
  int row_ = 0;
};
