/*
 * Cuts one channel out of a packed song. The records hold no offsets, so the walk starts at the
 * first channel: earlier records only move the cursors, and those of the wanted channel are copied
 * with their connections, parameter values and routes. The rest of the song shrinks to one
 * position of one row that plays an empty pattern.
 */
#include "contentc/SongChannelAlone.h"

CompiledSong songChannelAlone(const PackedSong& song, int channel) {
  CompiledSong alone;
  alone.tempo = song.tempo;
  alone.channelCount = 1;
  alone.sectionCount = song.sectionCount;
  alone.positionCount = 1;
  alone.patternCount = 1;
  alone.masterGain = song.masterGain;
  alone.rowsPerPosition = {1};
  alone.patternLengths = {0};
  alone.orderData = {0};

  // Walk the records of the channels before this one to find where its records and streams start.
  int record = 0, connection = 0, parameter = 0, route = 0;
  for (int c = 0; c <= channel; ++c) {
    for (int s = 0; s < song.sectionCount; ++s) {
      int count = song.sectionCounts[c * song.sectionCount + s];
      if (c == channel) alone.sectionCounts.push_back(static_cast<uint8_t>(count));
      for (int r = 0; r < count; ++r) {
        const uint8_t* bytes = song.nodeRecords + record;
        // Bytes 2 and 3 count the values and connections; section 2 adds a fifth byte for its
        // routes.
        int size = s == 2 ? 5 : 4;
        if (c == channel) {
          alone.nodeRecords.insert(alone.nodeRecords.end(), bytes, bytes + size);
          alone.connectionRecords.insert(alone.connectionRecords.end(), song.connectionRecords + connection,
                                         song.connectionRecords + connection + 3 * bytes[3]);
          alone.parameterValues.insert(alone.parameterValues.end(), song.parameterValues + parameter,
                                       song.parameterValues + parameter + bytes[2]);
          if (s == 2)
            alone.modulationRoutes.insert(alone.modulationRoutes.end(), song.modulationRoutes + route,
                                          song.modulationRoutes + route + bytes[4]);
        }
        // Copied and skipped records alike move the cursors: two connections and five values add 6
        // and 5.
        record += size;
        connection += 3 * bytes[3];
        parameter += bytes[2];
        if (s == 2) route += bytes[4];
      }
    }
  }
  return alone;
}
