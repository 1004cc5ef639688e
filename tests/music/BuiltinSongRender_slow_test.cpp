#include <gtest/gtest.h>

#include "music/ParallelSongRender.h"
#include "music/SongTestSupport.h"

namespace {

// The show's own song renders to the same bytes on every thread count.
TEST(BuiltinSongRender, ParallelRendersMatchTheSequentialRender) {
  const SongRenderResult sequential = renderedSong(kBuiltinSong, 1);
  ASSERT_FALSE(sequential.samples.empty());
  for (int threads : {2, 4, songRenderThreads()}) {
    SCOPED_TRACE(threads);
    const SongRenderResult parallel = renderedSong(kBuiltinSong, threads);
    EXPECT_TRUE(parallel.samples == sequential.samples);
    EXPECT_EQ(parallel.messages, sequential.messages);
  }
}

}  // namespace
