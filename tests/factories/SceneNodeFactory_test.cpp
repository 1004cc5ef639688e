/*
 * Builds a node for every type id from 0 to 255 with createNode and compares it with a table of id
 * ranges. The table is first spread into an array indexed by id, where a null entry means the
 * factory must build nothing. Parameter lists are compared as short strings, so one check covers
 * their number, order, kinds and linkable marks.
 */
#include <memory>
#include <string>
#include <gtest/gtest.h>

#include "factories/SceneNodeFactory.h"
#include "scene/ZNode.h"

namespace {

// What every type id builds: palette group, output kind at construction and the declared
// parameters (one letter per kind, '*' after a linkable one).
struct TypeCase {
  // Both ends belong to the range.
  int first, last;
  int group, outputKind;
  const char* params;
};

// Ranges must not overlap, as a later row would replace an earlier one. Ids in the gaps, such as 6
// to 9, must give null.
const TypeCase kTypes[] = {
    {0, 0, 0, 0, ""},
    {1, 1, 0, 0, "t"},
    {2, 2, 0, 0, "L"},
    {3, 4, 0, 0, ""},
    {5, 5, 0, 0, ""},
    {10, 10, 2, 0, "f*f*f*"},
    {11, 13, 2, 0, "f*"},
    {14, 14, 2, 0, "f*f*f*"},
    {15, 17, 2, 0, "f*"},
    {18, 18, 2, 0, "f*"},
    {19, 19, 2, 0, "f*f*f*"},
    {20, 22, 2, 0, "f*"},
    {31, 32, 3, 0, "xLLLLL"},
    {33, 33, 3, 0, "x"},
    {34, 34, 3, 0, ""},
    {35, 35, 3, 0, "eee"},
    {40, 40, 5, 0, "f*f*f*e"},
    {41, 41, 5, 1, "eeeee"},
    {42, 42, 5, 2, "eee"},
    {43, 43, 5, 2, "e"},
    {50, 50, 7, 0, "v*v*v*"},
    {75, 75, 8, 4, ""},
    {76, 76, 8, 3, "v"},
    {77, 77, 9, 3, ""},
    {80, 80, 9, 5, ""},
    {81, 81, 9, 3, "c"},
    {82, 82, 9, 3, ""},
    {90, 90, 6, 3, "f"},
    {91, 96, 6, 3, ""},
    {97, 97, 6, 3, "f"},
    {98, 103, 6, 3, ""},
    {104, 108, 6, 3, "f"},
    {109, 110, 6, 3, ""},
    {111, 112, 6, 3, "f"},
    {113, 113, 6, 3, ""},
    {114, 114, 6, 3, "ff"},
    {115, 115, 6, 3, "if"},
    {116, 116, 6, 3, "ififf"},
    {117, 118, 6, 3, "f"},
    {119, 120, 6, 3, ""},
    {121, 121, 6, 3, "ff"},
    {130, 130, 1, 0, "f*f*f*f*f*f*"},
    {131, 131, 1, 0, "fffffii"},
    {132, 132, 1, 0, "i"},
    {133, 133, 1, 0, "f*f*f*"},
    {135, 135, 1, 0, "ii"},
    {136, 136, 1, 0, "seifief"},
    {137, 137, 1, 0, "fffffiffffffifii"},
    {138, 138, 1, 0, "i*i*f*f*f*f*f*f*f*f*f*"},
    {170, 170, 10, 3, "ie"},
    {171, 173, 10, 3, "ii"},
    {180, 180, 4, 0, "s"},
    {181, 255, 4, 2, ""},
};

// The kind's number picks the letter: 0 gives f, 8 gives v. Three linkable parameters of kind 0
// become "f*f*f*". The letters must follow the order of the kinds, so a new or moved kind needs
// this string changed too.
std::string declaration(const ZNode& node) {
  std::string s;
  for (int k = 0; k < node.paramCount; ++k) {
    s += "fietLxscv"[node.params[k]->kind];
    if (node.params[k]->linkable) s += '*';
  }
  return s;
}

TEST(NodeFactoryTest, EveryTypeIdBuildsItsDeclaredNodeOrNothing) {
  // Declared before the nodes, which keep a pointer to it, so it outlives them.
  ZPage page(nullptr);
  const TypeCase* expected[256] = {};
  for (const TypeCase& t : kTypes)
    for (int id = t.first; id <= t.last; ++id) expected[id] = &t;
  for (int id = 0; id < 256; ++id) {
    std::unique_ptr<ZNode> node(createNode(id, &page));
    if (!expected[id]) {
      EXPECT_EQ(node.get(), nullptr) << id;
      continue;
    }
    // Ends the test on null, since the checks below dereference the node.
    ASSERT_NE(node.get(), nullptr) << id;
    EXPECT_EQ(node->typeId, id);
    EXPECT_EQ(node->group, expected[id]->group) << id;
    EXPECT_EQ(node->out.kind, expected[id]->outputKind) << id;
    EXPECT_EQ(declaration(*node), expected[id]->params) << id;
    EXPECT_EQ(node->page, &page) << id;
    EXPECT_EQ(node->span, 1) << id;
    EXPECT_EQ(node->inputCount, 0) << id;
    for (int k = 0; k < node->paramCount; ++k) {
      const ZParam& p = *node->params[k];
      // A fresh parameter is empty except for its driver scale, which starts at 1.
      EXPECT_TRUE(p.floatValue == 0.0f && p.intValue == 0 && p.text[0] == '\0' && !p.function && !p.driver &&
                  p.driverScale == 1.0f)
          << id << "." << k;
    }
  }
}

}  // namespace
