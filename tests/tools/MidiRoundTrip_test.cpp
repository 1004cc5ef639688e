/*
 * Takes the show's song through export and import and compares what comes back with the original.
 * The shared helper makes the trip and returns both songs with their reports; the test then
 * compares the song-wide settings and instrument arrays directly, and the music as a list of
 * events per channel.
 */
#include "MidiRoundTrip.h"

#include "contentc/SongChannelEvents.h"

namespace {

// Pattern layout may differ; what every channel plays, and the instruments, may not.
TEST(MidiRoundTrip, TheShowSongComesBackWithTheSameEvents) {
  MidiRoundTrip trip = showSongRoundTrip();
  EXPECT_TRUE(trip.exportReport.empty()) << trip.exportReport.front();
  ASSERT_EQ(trip.importReport.size(), 1u);  // the count of parameter changes, all exact
  EXPECT_NE(trip.importReport[0].find("with the exact values this program exported, 0 from controller steps"),
            std::string::npos)
      << trip.importReport[0];

  const CompiledSong &a = trip.original, &b = trip.back;
  EXPECT_EQ(b.tempo, a.tempo);
  EXPECT_EQ(b.masterGain, a.masterGain);
  EXPECT_EQ(b.rowsPerPosition, a.rowsPerPosition);
  EXPECT_EQ(b.sectionCounts, a.sectionCounts);
  EXPECT_EQ(b.nodeRecords, a.nodeRecords);
  EXPECT_EQ(b.connectionRecords, a.connectionRecords);
  EXPECT_EQ(b.parameterValues, a.parameterValues);
  ASSERT_EQ(b.channelCount, a.channelCount);
  size_t events = 0;
  for (int c = 0; c < a.channelCount; ++c) {
    std::vector<SongChannelEvent> played = songChannelEvents(a.packed(), c);
    EXPECT_EQ(songChannelEvents(b.packed(), c), played) << "channel " << c;
    events += played.size();
  }
  // Two silent songs would also compare equal, so the total shows that real material was compared.
  EXPECT_GT(events, 1000u);
}

}  // namespace
