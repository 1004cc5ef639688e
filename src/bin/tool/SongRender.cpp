#include "SongRender.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "base/RoundingMode.h"

namespace {

// A one-line progress bar on a terminal: the order position reached, then the message.
// The position is read from the message ("rendering pattern 03 / 06"): a parallel render
// has sequenced the whole song before its blocks render.
void drawProgress(const char* message) {
  int done = 0, total = 1;
  if (std::sscanf(message, "rendering pattern %d / %d", &done, &total) != 2 || total <= 0) {
    done = 0;
    total = 1;
  }
  char bar[31];
  int filled = done * 30 / total;
  for (int i = 0; i < 30; ++i) bar[i] = i < filled ? '#' : '.';
  bar[30] = '\0';
  std::fprintf(stderr, "\r[%s] %-40s", bar, message);
  std::fflush(stderr);
}

}  // namespace

ToolSong renderToolSong(const PackedSong& source, int channel, int threads) {
  PackedSong packed = source;
  ToolSong result;
  std::vector<uint8_t>& order = result.order;
  order.assign(packed.orderData, packed.orderData + packed.channelCount * packed.positionCount);
  if (channel >= 0) {
    for (int c = 0; c < packed.channelCount; ++c)
      if (c != channel)
        std::fill(order.begin() + c * packed.positionCount, order.begin() + (c + 1) * packed.positionCount, 0);
  }
  packed.orderData = order.data();
  result.song.reset(createSong(packed));
  Song* song = result.song.get();
  if (isatty(STDERR_FILENO)) gSongProgress = drawProgress;
  {
    ScopedRounding truncating(FE_TOWARDZERO);  // the show renders with truncating float rounding
    unpackSong(song);
    renderSong(song, threads);
  }
  if (gSongProgress) std::fputc('\n', stderr);
  gSongProgress = nullptr;
  return result;
}

std::vector<int32_t> positionStartFrames(const Song& song) {
  std::vector<int32_t> starts;
  int rows = 0;
  for (int p = 0; p < song.positionCount; ++p) {
    starts.push_back(static_cast<int32_t>(static_cast<float>(rows) * song.samplesPerRow));
    rows += song.rowsPerPosition[p];
  }
  starts.push_back(song.frameCount);
  return starts;
}
