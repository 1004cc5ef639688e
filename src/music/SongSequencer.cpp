#include "music/SongSequencer.h"

void writeProgressDigits(char* text, int at, int value) {
  text[at] = static_cast<char>('0' + value / 10 % 10);
  text[at + 1] = static_cast<char>('0' + value % 10);
}

bool stepSongRow(Song* song) {
  if (!(song->samplesPerRow < song->rowSamples)) return false;
  song->rowSamples -= song->samplesPerRow;
  song->currentRow += 1;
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
