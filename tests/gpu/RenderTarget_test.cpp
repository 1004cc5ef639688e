// Texture-set pool bookkeeping, target keys and size codes (no GL: the sets are built by hand).
#include <gtest/gtest.h>
#include <algorithm>
#include <climits>
#include <vector>

#include "gpu/RenderTarget.h"

namespace {

// A pool of four sets as a fresh target has them: free stack s0 … s3, s3 on top.
class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (TextureSet& s : sets) {
      s.pool = &pool;
      pool.freeStack.push_back(&s);
    }
    pool.capacity = 4;
  }
  TextureSet* top() { return pool.freeStack.back(); }
  std::vector<TextureSet*> freeStack(std::initializer_list<int> indices) {
    std::vector<TextureSet*> v;
    for (int i : indices) v.push_back(&sets[i]);
    return v;
  }
  int occurrences(const TextureSet* s) {
    return static_cast<int>(std::count(pool.freeStack.begin(), pool.freeStack.end(), s) +
                            std::count(pool.used.begin(), pool.used.end(), s));
  }

  TextureSetPool pool;
  TextureSet sets[4];
};

TEST_F(PoolTest, ChainedOperatorsUseDifferentSetsAndReleasedInputGoesBelowTheTop) {
  TextureSet* a = top();  // producer A's output, left unpinned
  acquireTextureSet(a);   // consumer B pins its input
  EXPECT_EQ(pool.freeStack, freeStack({0, 1, 2}));
  ASSERT_EQ(pool.used.size(), 1u);
  EXPECT_EQ(a->usedIndex, 0);

  TextureSet* b = top();  // B's own output
  EXPECT_NE(a, b);
  releaseTextureSet(a);
  EXPECT_EQ(pool.freeStack, freeStack({0, 1, 3, 2}));
  EXPECT_EQ(top(), b) << "B's fresh output stays on top for its consumer";
  EXPECT_TRUE(pool.used.empty());
  EXPECT_EQ(a->usedIndex, -1);
  EXPECT_EQ(a->count, 0);
}

TEST_F(PoolTest, TwoInputsFromOnePoolGetTwoSets) {
  TextureSet* first = top();
  acquireTextureSet(first);
  TextureSet* second = top();
  acquireTextureSet(second);
  EXPECT_NE(first, second);
  EXPECT_EQ(pool.freeStack, freeStack({0, 1}));
  EXPECT_EQ(pool.used, (std::vector<TextureSet*>{first, second}));
}

TEST_F(PoolTest, ReleaseIntoEmptyFreeStackMakesTheOnlyEntry) {
  std::vector<TextureSet*> taken;
  while (!pool.freeStack.empty()) {
    taken.push_back(top());
    acquireTextureSet(top());
  }
  releaseTextureSet(taken[2]);
  EXPECT_EQ(pool.freeStack, freeStack({1}));
  releaseTextureSet(taken[0]);
  EXPECT_EQ(pool.freeStack, freeStack({3, 1}));
}

TEST_F(PoolTest, UsedListStaysConsistentWhenAMiddleEntryLeaves) {
  TextureSet* pinned[3];
  for (TextureSet*& p : pinned) {
    p = top();
    acquireTextureSet(p);
  }
  releaseTextureSet(pinned[0]);  // the last entry moves into its place
  EXPECT_EQ(pool.used, (std::vector<TextureSet*>{pinned[2], pinned[1]}));
  for (size_t i = 0; i < pool.used.size(); ++i) EXPECT_EQ(pool.used[i]->usedIndex, static_cast<int>(i));
}

TEST_F(PoolTest, SetStaysPinnedUntilItsLastRelease) {
  TextureSet* s = top();
  acquireTextureSet(s);
  acquireTextureSet(s);
  EXPECT_EQ(s->count, 2);
  releaseTextureSet(s);
  EXPECT_EQ(s->count, 1);
  EXPECT_EQ(occurrences(s), 1);
  EXPECT_EQ(pool.used.size(), 1u);
  releaseTextureSet(s);
  EXPECT_EQ(pool.freeStack, freeStack({0, 1, 3, 2}));
}

// A display releases an output that nothing pinned; the set must not be freed twice or
// left on the free stack while a later consumer pins it.
TEST_F(PoolTest, ReleaseOfAnUnpinnedSetNeverHandsItOutTwice) {
  TextureSet* s = top();
  releaseTextureSet(s);
  releaseTextureSet(s);
  EXPECT_EQ(s->count, 0);
  EXPECT_EQ(pool.freeStack, freeStack({0, 1, 2, 3}));

  acquireTextureSet(s);  // a later consumer pins it
  EXPECT_EQ(occurrences(s), 1);
  EXPECT_NE(top(), s) << "a pinned set is never handed out by the next take";
  releaseTextureSet(s);
  EXPECT_EQ(occurrences(s), 1);
  EXPECT_EQ(s->count, 0);
}

TEST(RenderTargetKey, CombinesTheConfiguration) {
  struct Case { int w, h, depth, color, count; unsigned int key; };
  const Case cases[] = {
      {1024, 1024, 3, 0, 1, 268451907u},  // 0x10000000 ^ 0x4000 ^ 3 ^ 0x40
      {512, 256, 0, 1, 4, 134222088u},    // 0x8000000 ^ 0x1000 ^ 0 ^ 0x8 ^ 0x100
      {1, 1, 2, 2, 2, 262274u},           // 0x40000 ^ 0x10 ^ 2 ^ 0x10 ^ 0x80 (the 0x10 cancel)
  };
  for (const Case& c : cases)
    EXPECT_EQ(renderTargetKey(c.w, c.h, c.depth, c.color, c.count), c.key) << c.w << "x" << c.h;
}

TEST(SizeCode, ScalesViewportFixesPixelsOrScalesScreen) {
  struct Case { int code, viewport, screen, size; };
  const Case cases[] = {
      {64, 512, 1920, 512},   // size of the surrounding target
      {63, 512, 1920, 256},
      {65, 300, 1920, 600},
      {0, 512, 1920, 0},      // truncated
      {96, 512, 1920, 0},     // 2^-32 pixels truncates to 0
      {128, 512, 1920, 1},
      {138, 512, 1920, 1024},
      {150, 512, 1920, 4194304},
      {191, 512, 1920, 960},  // half the screen
      {192, 512, 1080, 1080},
      {193, 512, 1080, 2160},
      {190, 7, 1081, 270},    // 270.25 truncated
      {158, 512, 1920, 1073741824},
      {159, 512, 1920, INT_MAX},  // 2^31 and beyond do not fit an int
      {95, 512, 1920, INT_MAX},
      {255, 512, 1920, INT_MAX},
  };
  for (const Case& c : cases) EXPECT_EQ(sizeFromCode(c.code, c.viewport, c.screen), c.size) << "code " << c.code;
}

}  // namespace
