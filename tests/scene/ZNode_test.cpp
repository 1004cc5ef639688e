#include <climits>
#include <cmath>
#include <vector>

#include "scene/SceneFixtures.h"
#include "scene/StructuralNodes.h"
#include "scene/ZNode.h"

namespace {

class GridTest : public ::testing::Test {
 protected:
  template <typename T>
  T* place(T* node, int x, int y, int span = 1, int pageIndex = 0) {
    node->span = span;
    node->page = scene.pages[pageIndex];
    scene.pages[pageIndex]->setCell(x, y, node);
    return node;
  }
  ProbeNode* probe(int x, int y, int span = 1) { return place(new ProbeNode(), x, y, span); }
  void link(ZNode* node, int x, int y) { node->link(scene.pages[0], x, y); }
  std::vector<ZNode*> inputsOf(ZNode* node) { return {node->inputs, node->inputs + node->inputCount}; }

  void SetUp() override {
    scene.pages[0] = new ZPage(&scene);
    scene.pages[1] = new ZPage(&scene);
    scene.pageCount = 2;
  }
  void TearDown() override { clearScene(&scene); }

  ZScene scene;
};

TEST_F(GridTest, NodeInRowZeroHasNoInputs) {
  ProbeNode* n = probe(3, 0, 2);
  n->inputCount = 5;
  link(n, 3, 0);
  EXPECT_EQ(n->inputCount, 0);
}

TEST_F(GridTest, WideNodeAboveIsOneInputNarrowNodesAreOneEach) {
  ProbeNode* wide = probe(0, 0, 3);
  ProbeNode* under = probe(0, 1, 3);
  link(under, 0, 1);
  EXPECT_EQ(inputsOf(under), std::vector<ZNode*>{wide});

  ProbeNode* a = probe(10, 0);
  ProbeNode* b = probe(11, 0);
  ProbeNode* c = probe(12, 0);
  ProbeNode* below = probe(10, 1, 3);
  link(below, 10, 1);
  EXPECT_EQ(inputsOf(below), (std::vector<ZNode*>{a, b, c}));

  // A node above that starts left of the consumer and reaches into it counts from its covered column on.
  ProbeNode* offset = probe(20, 0, 2);
  ProbeNode* shifted = probe(21, 1, 2);
  link(shifted, 21, 1);
  EXPECT_EQ(inputsOf(shifted), std::vector<ZNode*>{offset});
}

TEST_F(GridTest, SameNodeReappearsOnlyAfterAGap) {
  ProbeNode* target = probe(0, 0);
  ZPass* p1 = place(new ZPass(), 0, 1);
  ZPass* p2 = place(new ZPass(), 1, 1);
  ZPass* p3 = place(new ZPass(), 3, 1);
  for (ZPass* p : {p1, p2, p3}) p->inputs[p->inputCount++] = target;
  ProbeNode* below = probe(0, 2, 4);
  link(below, 0, 2);
  // Columns 0 and 1 both resolve to target (one input), column 2 is empty, column 3 adds it again.
  EXPECT_EQ(inputsOf(below), (std::vector<ZNode*>{target, target}));

  // A column whose node resolves to nothing also ends the run: the same node counts again after it.
  ZPass* toTarget = place(new ZPass(), 10, 1);
  place(new ZPass(), 11, 1);  // no input
  ZPass* again = place(new ZPass(), 12, 1);
  for (ZPass* p : {toTarget, again}) p->inputs[p->inputCount++] = target;
  ProbeNode* under = probe(10, 2, 3);
  link(under, 10, 2);
  EXPECT_EQ(inputsOf(under), (std::vector<ZNode*>{target, target}));
}

TEST_F(GridTest, ResolveFollowsPassAndCallChains) {
  ProbeNode valueNode;
  ProbeNode* value = &valueNode;
  ZPass inner;
  inner.inputs[inner.inputCount++] = value;
  ZPass outer;
  outer.inputs[outer.inputCount++] = &inner;
  EXPECT_EQ(resolve(&outer), value);

  ZFunction function;
  function.inputs[function.inputCount++] = &outer;
  ZCall call;
  call.params[0]->function = &function;
  EXPECT_EQ(resolve(&call), value);

  ZFunction empty;
  ZCall callOfEmpty;
  callOfEmpty.params[0]->function = &empty;
  ZCall unlinked;
  ZPass noInput;
  EXPECT_EQ(resolve(&callOfEmpty), nullptr);
  EXPECT_EQ(resolve(&unlinked), nullptr);
  EXPECT_EQ(resolve(&noInput), nullptr);
  EXPECT_EQ(resolve(nullptr), nullptr);
  EXPECT_EQ(resolve(value), value);
}

TEST_F(GridTest, IteratorIsRowMajorAcrossPagesAndSkipsWideCells) {
  ProbeNode* p1a = place(new ProbeNode(), 5, 0, 1, 1);
  ProbeNode* wide = probe(0, 2, 6);
  ProbeNode* afterWide = probe(6, 2);
  ProbeNode* first = probe(63, 0);
  ProbeNode* last = probe(0, 63);
  // Iteration ends at the first empty page slot.
  scene.pages[3] = new ZPage(&scene);
  place(new ProbeNode(), 0, 0, 1, 3);
  std::vector<ZNode*> seen;
  SceneIterator it(&scene);
  while (ZNode* n = it.next()) seen.push_back(n);
  EXPECT_EQ(seen, (std::vector<ZNode*>{first, wide, afterWide, last, p1a}));
}

TEST(ParamReaders, IntegerDriverSumTruncatesTowardZero) {
  struct Case {
    int stored;
    float scale;
    float driven;
    int expected;
  };
  // The fifth case holds to single precision: 16777217 becomes 16777216.0f, and adding 1 stays
  // there. Sums past the int range stop at its ends (the largest int is 2^31 as a float); a sum
  // that is no number reads as 0.
  const Case cases[] = {{3, 0.5f, 3.0f, 4},  {-3, 0.5f, 3.0f, -1},
                        {0, -1.0f, 2.75f, -2}, {7, 2.0f, 0.0f, 7},
                        {16777217, 1.0f, 1.0f, 16777216}, {INT_MAX, 1.0f, 0.0f, INT_MAX},
                        {0, 1.0f, 1e10f, INT_MAX}, {INT_MIN, 1.0f, -1e10f, INT_MIN},
                        {0, 1.0f, -2147483648.0f, INT_MIN}, {0, 1.0f, NAN, 0}};
  for (const Case& c : cases) {
    ProbeNode driven(kOutputScalar, c.driven);
    ZFunction function;
    function.inputs[function.inputCount++] = &driven;
    ZNode node(6, 90, "i*");
    node.params[0]->intValue = c.stored;
    node.params[0]->driver = &function;
    node.params[0]->driverScale = c.scale;
    EXPECT_EQ(paramInt(&node, 0), c.expected) << c.stored << " + " << c.scale << " x " << c.driven;
    EXPECT_EQ(driven.evaluations, 1);
  }
}

TEST(ParamReaders, FloatAndVectorAddScaledDriverOutput) {
  ProbeNode driven(kOutputScalar, 3.0f);
  driven.preset.vector[0] = 1.0f;
  driven.preset.vector[1] = -2.0f;
  driven.preset.vector[3] = 4.0f;
  ZFunction function;
  function.inputs[function.inputCount++] = &driven;
  ZNode node(6, 90, "f*c*f");
  node.params[0]->floatValue = 1.5f;
  node.params[1]->vectorValue[0] = 0.25f;
  node.params[1]->vectorValue[2] = 5.0f;
  for (int i = 0; i < 3; ++i) {
    node.params[i]->driver = &function;
    node.params[i]->driverScale = 0.5f;
  }
  node.params[2]->floatValue = 2.0f;  // not linkable: its driver is ignored

  EXPECT_EQ(paramFloat(&node, 0), 3.0f);
  float v[4];
  paramVector(&node, 1, v);
  EXPECT_EQ(v[0], 0.75f);
  EXPECT_EQ(v[1], -1.0f);
  EXPECT_EQ(v[2], 5.0f);
  EXPECT_EQ(v[3], 2.0f);
  EXPECT_EQ(paramFloat(&node, 2), 2.0f);
  EXPECT_EQ(driven.evaluations, 2);
}

// Scale times driver value is rounded to float before it is added: here the product rounds to
// exactly 1, and 2^24 + 1 rounds to the even 2^24 (in double it would come out as 2^24 + 2).
TEST(ParamReaders, FloatSumIsRoundedInSinglePrecision) {
  ProbeNode driven(kOutputScalar, 1.0f - 0x1p-24f);
  driven.preset.vector[0] = 1.0f - 0x1p-24f;
  ZFunction function;
  function.inputs[function.inputCount++] = &driven;
  ZNode node(6, 90, "f*v*");
  node.params[0]->floatValue = 0x1p24f;
  node.params[1]->vectorValue[0] = 0x1p24f;
  for (int i = 0; i < 2; ++i) {
    node.params[i]->driver = &function;
    node.params[i]->driverScale = 1.0f + 0x1p-23f;
  }
  EXPECT_EQ(paramFloat(&node, 0), 0x1p24f);
  float v[4];
  paramVector(&node, 1, v);
  EXPECT_EQ(v[0], 0x1p24f);
}

TEST(ParamReaders, DriverWithoutInputOrThroughEmptyCallReadsStoredValue) {
  ZFunction noInput;
  ZCall emptyCall;
  ZFunction throughCall;
  throughCall.inputs[throughCall.inputCount++] = &emptyCall;
  for (ZFunction* driver : {&noInput, &throughCall}) {
    ZNode node(6, 90, "f*i*");
    node.params[0]->floatValue = 1.25f;
    node.params[1]->intValue = -9;
    node.params[0]->driver = node.params[1]->driver = driver;
    node.params[0]->driverScale = node.params[1]->driverScale = 10.0f;
    EXPECT_EQ(paramFloat(&node, 0), 1.25f);
    EXPECT_EQ(paramInt(&node, 1), -9);
  }
}

}  // namespace
