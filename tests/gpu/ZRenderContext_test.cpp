/*
 * Checks that the wrap and filter caches, indexed by texture name, start at -1 and grow together
 * without losing entries.
 */
#include <gtest/gtest.h>
#include <memory>

#include "gpu/ZRenderContext.h"

TEST(ZRenderContextCaches, TextureCachesStartUnknownAndGrowForLargeNames) {
  auto rc = std::make_unique<ZRenderContext>(ZRenderContext::NoTextures{});
  ASSERT_EQ(rc->wrapCache.size(), 4096u);
  ASSERT_EQ(rc->filterCache.size(), 4096u);
  for (size_t i = 0; i < rc->wrapCache.size(); ++i) {
    ASSERT_EQ(rc->wrapCache[i], -1) << i;
    ASSERT_EQ(rc->filterCache[i], -1) << i;
  }

  // Markers in both caches, one in the last initial slot, must survive each later growth.
  rc->wrapCache[4095] = 1;
  rc->filterCache[7] = 0;
  rc->coverTextureName(4095);
  EXPECT_EQ(rc->wrapCache.size(), 4096u) << "a name that fits needs no growth";

  // 4096 is the first name past the initial slots 0 to 4095.
  for (unsigned name : {4096u, 9000u, 1000000u}) {
    rc->coverTextureName(name);
    // Asserted, not expected, because the reads below index by name.
    ASSERT_GT(rc->wrapCache.size(), name);
    ASSERT_EQ(rc->filterCache.size(), rc->wrapCache.size());
    EXPECT_EQ(rc->wrapCache[name], -1);
    EXPECT_EQ(rc->filterCache[name], -1);
    EXPECT_EQ(rc->wrapCache[4095], 1) << "growth keeps what was cached";
    EXPECT_EQ(rc->filterCache[7], 0);
  }
}
