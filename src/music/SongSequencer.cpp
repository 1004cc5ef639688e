#include "music/SongSequencer.h"

#include <cstdlib>
#include <new>

void writeProgressDigits(char* text, int at, int value) {
  text[at] = static_cast<char>('0' + value / 10 % 10);
  text[at + 1] = static_cast<char>('0' + value % 10);
}

bool stepSongRow(Song* song) {
  if (!(song->samplesPerRow < song->rowSamples)) return false;
  song->rowSamples -= song->samplesPerRow;
  song->currentRow += 1;
  // Past the last position rows keep counting through the tail without reading rowsPerPosition.
  if (song->currentPosition >= song->positionCount ||
      song->currentRow != song->rowsPerPosition[song->currentPosition])
    return false;
  song->currentPosition += 1;
  song->currentRow = 0;
  writeProgressDigits(song->progressText, 18, song->currentPosition);
  for (int c = 0; c < song->channelCount; ++c)
    song->channelCursor[c] = song->patternStarts[songPatternAt(song, c, song->currentPosition)];
  return true;
}

int32_t songFrameCount(const Song* song) {
  int rows = 0;
  for (int p = 0; p < song->positionCount; ++p) rows += song->rowsPerPosition[p];
  return static_cast<int32_t>(rows * static_cast<double>(song->samplesPerRow) + kSongTailFrames);
}

int startSongBlocks(Song* song) {
  song->frameCount = songFrameCount(song);
  // Zeroed by the allocator, which gives a buffer this large fresh zero pages without
  // clearing them: each page is first touched where its blocks are mixed, not all here.
  song->samples = static_cast<int16_t*>(std::calloc(2 * static_cast<size_t>(song->frameCount), sizeof(int16_t)));
  if (!song->samples) throw std::bad_alloc();  // as new would: the tools say so and end
  song->rowSamples = 256.0f;
  writeProgressDigits(song->progressText, 23, song->positionCount);

  // A block is rendered while its end, counted in single precision, lies below the length.
  int blocks = 0;
  for (float blockEnd = 256.0f; static_cast<float>(song->frameCount) > blockEnd; blockEnd += 256.0f) ++blocks;
  return blocks;
}
