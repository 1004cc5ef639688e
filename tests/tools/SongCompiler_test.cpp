/*
 * Compiles song texts, given inline or read from disk, with compileSong and checks the packed
 * arrays, errors and warnings that come back. Tests of good input go through compileOrFail and
 * then compare arrays, often after a second trip through dumpSong, so that the text form and the
 * packed form are held to each other. Tests of bad input build a source from a shared header whose
 * length is known, which is why each expected message can name an exact line of the song. The last
 * test runs compileSongFile on real paths and looks at its result, its stderr text and whether an
 * output file appeared.
 */
#include "contentc/SongCompiler.h"
#include "contentc/TextFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

// The result of the read is not checked here, and `text` starts out empty, so a caller learns of a
// failed read only from what compiling the returned text gives.
std::string readFile(const std::string& path) {
  std::string text;
  readTextFile(path, &text);
  return text;
}

// The directory macro has to expand to a string literal, because the path is joined to it by
// literal concatenation at compile time.
std::string fixtureText() { return readFile(SILLOW_TEST_DATA_DIR "/songs/two-channels.song"); }

// Uses EXPECT and not ASSERT because gtest's ASSERT macros return without a value and so cannot
// stand in a function that returns a song. After a failed compile the test therefore goes on with
// whatever `song` holds. The check for an empty list guards errors.front(), which is undefined on
// an empty vector.
CompiledSong compileOrFail(const std::string& text) {
  CompiledSong song;
  std::vector<std::string> errors;
  bool ok = compileSong(text, "test.song", song, errors);
  EXPECT_TRUE(ok) << (errors.empty() ? std::string() : errors.front());
  return song;
}

// One channel with one position of 16 rows that plays pattern 1. The count `patterns 2` includes
// the empty pattern 0, so a test that appends to this header can write pattern 1 and no other. The
// channel has no nodes, and such a channel compiles without a VoiceMix.
const std::string kRawHeader = "tempo 138\nmaster-gain 1\npositions 16\npatterns 2\nchannel 0\norder 1\nend\n";

// Compares floats exactly, so a dump that drops digits of a gain or a parameter fails here. The
// ASSERT inside ends only this function; the calling test carries on after it.
void expectSameArrays(const CompiledSong& a, const CompiledSong& b) {
  EXPECT_EQ(a.tempo, b.tempo);
  EXPECT_EQ(a.channelCount, b.channelCount);
  EXPECT_EQ(a.positionCount, b.positionCount);
  EXPECT_EQ(a.patternCount, b.patternCount);
  EXPECT_EQ(a.masterGain, b.masterGain);
  EXPECT_EQ(a.sectionCounts, b.sectionCounts);
  EXPECT_EQ(a.nodeRecords, b.nodeRecords);
  EXPECT_EQ(a.connectionRecords, b.connectionRecords);
  EXPECT_EQ(a.parameterValues, b.parameterValues);
  // The sizes must match before the loop, which uses one index for both lists and would otherwise
  // read past the end of a shorter `b`.
  ASSERT_EQ(a.modulationRoutes.size(), b.modulationRoutes.size());
  for (size_t i = 0; i < a.modulationRoutes.size(); ++i) {
    EXPECT_EQ(a.modulationRoutes[i].targetId, b.modulationRoutes[i].targetId);
    EXPECT_EQ(a.modulationRoutes[i].amount, b.modulationRoutes[i].amount);
  }
  EXPECT_EQ(a.rowsPerPosition, b.rowsPerPosition);
  EXPECT_EQ(a.patternLengths, b.patternLengths);
  EXPECT_EQ(a.eventWords, b.eventWords);
  EXPECT_EQ(a.eventRows, b.eventRows);
  EXPECT_EQ(a.orderData, b.orderData);
}

// Node records hold only counts; the values and connections lie in flat arrays shared by all
// nodes, in node order, so a reader keeps running sums to find a node's part. The first node
// counts three parameters, hence the first three parameterValues are its own. A connection takes
// three bytes with the source slot in the middle: {0, 1, 0} reads slot 1.
TEST(SongCompiler, PacksTheFixtureIntoTheRecordLayout) {
  CompiledSong song = compileOrFail(fixtureText());
  EXPECT_EQ(song.tempo, 138);
  EXPECT_EQ(song.masterGain, 0.7178580164909363f);
  EXPECT_EQ(song.channelCount, 2);
  EXPECT_EQ(song.patternCount, 4);
  // Two channels with two positions each give the four order entries below; pattern 0 counts among
  // the four patterns although nothing is written for it.
  EXPECT_EQ(song.rowsPerPosition, (std::vector<uint16_t>{16, 16}));
  EXPECT_EQ(song.orderData, (std::vector<uint8_t>{1, 2, 3, 3}));
  // Channel 0: four voice nodes, two instrument nodes, one modulator, the settings.
  // Channel 1: three, four (one carrying parameters only), none, the settings.
  EXPECT_EQ(song.sectionCounts, (std::vector<uint8_t>{4, 2, 1, 1, 3, 4, 0, 1}));

  // Records: index, type code, parameter count, connection count (+ route count in section 2).
  const std::vector<uint8_t>& r = song.nodeRecords;
  // A record is four bytes long, five in the modulation section because of its route count. Four
  // voice and two instrument nodes come first, 6 * 4 = 24 bytes, so the modulator starts at byte
  // 24 and the settings of channel 0 at 24 + 5 = 29. A change to the record size shifts these
  // offsets.
  EXPECT_EQ(std::vector<uint8_t>(r.begin(), r.begin() + 8), (std::vector<uint8_t>{0, 0, 3, 0, 1, 1, 4, 1}));
  // The voice envelope: slot 16, Envelope code 1, 13 parameters, no input, one route.
  EXPECT_EQ(std::vector<uint8_t>(r.begin() + 24, r.begin() + 29), (std::vector<uint8_t>{16, 1, 13, 0, 1}));
  // Settings: index 0, type 255, parameters 1 and 5.
  EXPECT_EQ(std::vector<uint8_t>(r.begin() + 29, r.begin() + 33), (std::vector<uint8_t>{0, 255, 5, 0}));
  ASSERT_EQ(song.modulationRoutes.size(), 1u);
  EXPECT_EQ(song.modulationRoutes[0].targetId, 1001);
  EXPECT_EQ(song.modulationRoutes[0].amount, 24.0f);
  // Oscillator parameters come first; unnamed parameters below the last named one are 0.
  EXPECT_EQ(std::vector<float>(song.parameterValues.begin(), song.parameterValues.begin() + 3),
            (std::vector<float>{0.0f, 0.0f, 0.1f}));
  // Connections: Filter input 0 <- slot 0 output 0, ASDRGain input 0 <- slot 1.
  EXPECT_EQ(std::vector<uint8_t>(song.connectionRecords.begin(), song.connectionRecords.begin() + 6),
            (std::vector<uint8_t>{0, 0, 0, 0, 1, 0}));
}

// The patterns lie end to end in eventWords and eventRows, and patternLengths counts words, not
// events: a parameter change takes two. With lengths 0, 8, 4 and 5, pattern 1 has words 0-7,
// pattern 2 words 8-11 and pattern 3 words 12-16.
TEST(SongCompiler, EncodesEventsWithRowDifferences) {
  CompiledSong song = compileOrFail(fixtureText());
  EXPECT_EQ(song.patternLengths, (std::vector<int32_t>{0, 8, 4, 5}));
  std::vector<uint32_t> pattern1(song.eventWords.begin(), song.eventWords.begin() + 8);
  uint32_t value03;
  float v = 0.3f;
  // The value of a parameter change is stored as the bit pattern of its float, so 0.3f is copied
  // into an integer to be compared as a word.
  std::memcpy(&value03, &v, 4);
  // A note word is the kind, the note and the velocity, one byte each: 0x903C64 is note-on 0x90,
  // note 0x3C = 60 (C-4), velocity 0x64 = 100, and 0x803C00 is its note-off. A set top bit marks a
  // parameter change, whose value is the word after it.
  EXPECT_EQ(pattern1, (std::vector<uint32_t>{0x903C64, 0x90405A, 0x803C00, 0x804000, 0x90437F,
                                             0x80000000u | 1029010, value03, 0x804300}));
  // The value word of a parameter change has row difference 0.
  EXPECT_EQ(std::vector<uint8_t>(song.eventRows.begin(), song.eventRows.begin() + 8),
            (std::vector<uint8_t>{0, 0, 4, 0, 4, 0, 0, 4}));
  // Pattern 2 starts its own running sum; events within a row keep their written order.
  EXPECT_EQ(song.eventWords[8], 0x903950u);
  // The differences add up to rows 0, 6, 6 and 6: a note-on at row 0, then the parameter change
  // with its value word, then the note-off in the same row.
  EXPECT_EQ(std::vector<uint8_t>(song.eventRows.begin() + 8, song.eventRows.begin() + 12),
            (std::vector<uint8_t>{0, 6, 0, 0}));
  EXPECT_EQ(song.eventWords[9], 0x80000000u | 1030u);
  // The sign bit of a float is the same bit 31 that marks a parameter change. A reader must
  // therefore take the value together with the word before it; testing the top bit of each word
  // alone would read this value as another change.
  EXPECT_EQ(song.eventWords[10] >> 31, 1u);  // a negative value word
  EXPECT_EQ(song.eventWords[11], 0x803900u);
  // The last of pattern 3's five words. Its kind byte is 0x01, neither note-on nor note-off, and
  // it is still kept as it stands.
  EXPECT_EQ(song.eventWords[16], 0x00010203u);
}

// The sort has to be stable. Rows 8, 2, 8, 2 with C, D, E, F become D, F (row 2), C, E (row 8),
// and the rows 2, 2, 8, 8 are stored as the differences 2, 0, 6, 0, the first one counted from row
// 0.
TEST(SongCompiler, SortsEventsOfAPatternByRow) {
  // Row `08` is read as decimal and means the same row as `8`; read as octal it would be no number
  // at all.
  std::string text =
      "tempo 120\nmaster-gain 1\npositions 16\npatterns 2\nchannel 0\norder 1\nend\n"
      "pattern 1\n08 C-4:1\n02 D-4:2\n8 E-4:3\n2 F-4:4\nend\n";  // rows may be zero-padded
  CompiledSong song = compileOrFail(text);
  std::vector<uint32_t> notes;
  // The shift binds tighter than the mask, so this takes bits 8-15, the note number. That works
  // for this song because it has only note words; a parameter change or its value would give a
  // meaningless number.
  for (uint32_t w : song.eventWords) notes.push_back(w >> 8 & 0xFF);
  EXPECT_EQ(notes, (std::vector<uint32_t>{62, 65, 60, 64}));
  EXPECT_EQ(song.eventRows, (std::vector<uint8_t>{2, 0, 6, 0}));
}

// Comparing the arrays shows that the dump loses nothing the packed song holds. Comparing the two
// dumps shows that the text itself is settled: dumping the recompiled song gives the same
// characters again.
TEST(SongCompiler, DumpCompilesBackToTheSameArrays) {
  for (const std::string& path : {std::string(SILLOW_TEST_DATA_DIR "/songs/two-channels.song"),
                                  std::string(SILLOW_SOURCE_DIR "/content/show.song")}) {
    SCOPED_TRACE(path);
    CompiledSong song = compileOrFail(readFile(path));
    std::string dump = dumpSong(song.packed());
    CompiledSong again = compileOrFail(dump);
    expectSameArrays(song, again);
    EXPECT_EQ(dumpSong(again.packed()), dump);
  }
}

// A word that fits no note form has to be dumped as `word:0x...`, or its odd bits would be lost on
// the way back. All the words here keep bit 31 clear, since a set one would mark a parameter
// change and call for a second word.
TEST(SongCompiler, DumpKeepsEveryBitOfRawEventWords) {
  // Words the sequencer plays as notes or skips, but that the note forms cannot spell.
  const uint32_t words[] = {
      0x01903C64u,  // note-on kind with bits 24-30 set
      0x7F803C00u,  // note-off kind with bits 24-30 set
      0x00803C05u,  // note off with a velocity
      0x00908064u,  // note number above 127
      0x00AA0000u,  // neither kind: skipped
      0x00000000u,
  };
  for (uint32_t word : words) {
    // The token needs 16 characters with its terminator: `word:0x` is 7, the hex digits are 8.
    char token[24];
    std::snprintf(token, sizeof token, "word:0x%08X", word);
    SCOPED_TRACE(token);
    CompiledSong song = compileOrFail(kRawHeader + "pattern 1\n3 " + token + "\nend\n");
    // Checks the reading of the raw form by itself first. Without this, a compiler that altered
    // the word the same way on both passes would still satisfy the comparison of the two songs
    // below.
    ASSERT_EQ(song.eventWords, std::vector<uint32_t>{word});
    CompiledSong again = compileOrFail(dumpSong(song.packed()));
    expectSameArrays(song, again);
  }
}

// The channel has no nodes, so these changes name empty slots; the compiler accepts them and has
// no range to hold them to. The text searches pin how two of them are spelled, and the array
// comparison covers all three, the negative value included.
TEST(SongCompiler, DumpKeepsParameterNumbersOfTwoDigits) {
  CompiledSong song =
      compileOrFail(kRawHeader + "pattern 1\n0 set:1.22.10=0.5\n1 set:0.3.12=-1\n2 set:2.17.99=3\nend\n");
  std::string dump = dumpSong(song.packed());
  EXPECT_NE(dump.find("set:1.22.10=0.5"), std::string::npos) << dump;
  EXPECT_NE(dump.find("set:2.17.99=3"), std::string::npos) << dump;
  expectSameArrays(song, compileOrFail(dump));
}

TEST(SongCompiler, ShowSongHasTheShowConstants) {
  CompiledSong song = compileOrFail(readFile(SILLOW_SOURCE_DIR "/content/show.song"));
  EXPECT_EQ(song.tempo, 138);
  EXPECT_EQ(song.channelCount, 13);
  // The sections are numbered voice 0, instrument 1, modulation 2 and settings 3, the numbers that
  // `set:` and `route=` use. Each channel has one entry per section in sectionCounts.
  EXPECT_EQ(song.sectionCount, 4);
  EXPECT_EQ(song.positionCount, 6);
  EXPECT_EQ(song.patternCount, 56);
  EXPECT_EQ(song.masterGain, 0.7178580164909363f);
  // At four rows to the beat, 256 rows are 64 beats, and 64 * 60 / 138 = 27.826 s. The show's
  // scene times count on this spacing of the positions, so a change of tempo or rows moves the
  // music against the picture.
  EXPECT_EQ(song.rowsPerPosition, std::vector<uint16_t>(6, 256));
}

// One source that must be refused. `what` only labels the case in the failure output.
struct ErrorCase {
  const char* what;
  std::string source;
  std::string expected;  // "test.song:LINE: message" prefix
};

// Each source fails to compile, its first error starting with the expected text.
template <size_t N>
void expectFirstErrors(const ErrorCase (&cases)[N]) {
  // Only the first error is compared, so a source may be incomplete in other ways as long as those
  // errors come later in the list.
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.what);
    CompiledSong song;
    std::vector<std::string> errors;
    EXPECT_FALSE(compileSong(c.source, "test.song", song, errors));
    // front() on an empty list is undefined, so a source that gave no error is reported here, and
    // the loop moves on so that the remaining cases still run.
    if (errors.empty()) {
      ADD_FAILURE() << "no error";
      continue;
    }
    // Comparing only as many characters as the case gives lets it leave off a long tail such as a
    // list of names. substr stops at the end of a shorter message, which then simply compares
    // unequal.
    EXPECT_EQ(errors.front().substr(0, c.expected.size()), c.expected) << errors.front();
  }
}

const std::string kHeader = "tempo 138\nmaster-gain 0.5\npositions 16 16\npatterns 3\n";  // lines 1-4

std::string channel(const std::string& body) { return kHeader + "channel 0\norder 1 0\n" + body + "end\n"; }

TEST(SongCompiler, ReportsErrorsWithFileAndLine) {
  const ErrorCase cases[] = {
      {"unknown node", channel("voice\n0 Oscilator\n"),
       "test.song:8: unknown node type 'Oscilator' for slot 0 of the voice section (did you mean 'Oscillator'?)"},
      {"node of another section", channel("instrument\n0 Oscillator\n"), "test.song:8: unknown node type 'Oscillator'"},
      {"voice modulator below 16", channel("modulation\n3 Envelope\n"), "test.song:8: unknown node type 'Envelope'"},
      {"unknown parameter", channel("voice\n0 Oscillator cutof=3\n"), "test.song:8: unknown parameter 'cutof'"},
      {"parameter number too high", channel("voice\n0 Oscillator p100=3\n"), "test.song:8: unknown parameter 'p100'"},
      {"connection to a higher slot", channel("voice\n0 Oscillator in0=1\n1 Oscillator\n"),
       "test.song:8: slot 0 reads slot 1: inputs come from lower slots"},
      {"connection to an empty slot", channel("voice\n0 Oscillator\n2 Filter in0=1\n"),
       "test.song:9: slot 2 reads empty slot 1"},
      {"slot outside the section", channel("instrument\n30 Filter\n"),
       "test.song:8: slot 30 outside the instrument section (0-29)"},
      {"negative slot", channel("voice\n-1 Filter\n"), "test.song:8: slot -1 outside the voice section (0-32)"},
      {"slot taken twice", channel("voice\n0 Oscillator\n0 Filter\n"), "test.song:9: slot 0 already holds a node"},
      {"route outside modulation", channel("voice\n0 Oscillator route=0.1.1:2\n"),
       "test.song:8: only modulation nodes have routes"},
      {"row outside 0-255", kHeader + "pattern 1\n256 C-4:10\nend\n", "test.song:6: row '256' outside 0-255"},
      {"velocity outside 0-127", kHeader + "pattern 1\n0 C-4:128\nend\n", "test.song:6: velocity '128' outside 0-127"},
      {"note outside 0-127", kHeader + "pattern 1\n0 200:1\nend\n", "test.song:6: note 200 outside 0-127"},
      {"unknown event", kHeader + "pattern 1\n0 X-4:1\nend\n", "test.song:6: unknown event 'X-4:1'"},
      {"pattern 0 written", kHeader + "pattern 0\nend\n", "test.song:5: pattern numbers are 1-2"},
      {"order names a missing pattern", kHeader + "channel 0\norder 1 3\nend\n",
       "test.song:6: order entry '3' names a missing pattern (patterns 0-2)"},
      {"order of the wrong length", kHeader + "channel 0\norder 1\nend\n",
       "test.song:6: the order list has 1 entries for 2 positions"},
      {"constant given twice", kHeader + "positions 4\n", "test.song:5: 'positions' given twice"},
      {"block left open", kHeader + "pattern 1\n0 C-4:1\npattern 2\nend\n", "test.song:5: pattern without 'end'"},
      {"channel left open", kHeader + "channel 0\norder 1 1\nchannel 1\norder 1 1\nend\n",
       "test.song:5: channel without 'end'"},
      {"order given twice", kHeader + "channel 0\norder 1 1\norder 1 1\nend\n", "test.song:7: 'order' given twice"},
      {"input given twice", channel("voice\n0 Oscillator\n1 Filter in0=0 in0=0\n"),
       "test.song:9: 'in0' given twice"},
      {"parameters for an empty slot", channel("voice\n0 Oscillator\n3 params waveform=1\n"),
       "test.song:9: slot 3 is empty"},
      {"route into the modulation section", channel("modulation\n16 Envelope route=2.16.1:1\n"),
       "test.song:8: a route is route=SECTION.NODE.SLOT:AMOUNT into section 0 or 1"},
      {"route into the settings", channel("modulation\n16 Envelope route=3.0.1:1\n"),
       "test.song:8: a route is route=SECTION.NODE.SLOT:AMOUNT into section 0 or 1"},
      {"set: id past 32 bits", kHeader + "pattern 1\n0 set:99999999999999.0.1=1\nend\n",
       "test.song:6: a parameter change is set:SECTION.NODE.PARAMETER=VALUE"},
      {"no VoiceMix", channel("voice\n0 Oscillator\n32 Mixer1 in0=0\ninstrument\n29 Mixer1\n"),
       "test.song:12: channel 0 needs VoiceMix in slot 0 of its instrument section"},
      // Connection errors come in line order, also before the errors of later lines.
      {"connection before a later error", channel("voice\n0 Oscillator in0=1\n1 Oscillator cutof=1\n"),
       "test.song:8: slot 0 reads slot 1: inputs come from lower slots"},
      {"frames past 32 bits", "tempo 138\nmaster-gain 1\npatterns 2\npositions" + [] {
         // Eight positions of 65535 rows, the most a 16-bit row count holds, give 524280 rows. At
         // tempo 138 and 44100 frames a second a row is about 4793.478 frames, together
         // 2513124660, and the 10 s tail adds 441000, which makes the 2513565660 of the message.
         // Each position is allowed by itself; only the sum passes the limit.
         std::string rows;
         for (int i = 0; i < 8; ++i) rows += " 65535";
         return rows;
       }() + "\nchannel 0\norder 0 0 0 0 0 0 0 0\nend\n",
       "test.song:4: the song lasts 2513565660 frames at tempo 138; the frame counter holds at most 2147483647"},
      {"channel without end", kHeader + "channel 0\norder 1 1\n", "test.song:5: channel without 'end'"},
      {"missing constants", "# nothing\n", "test.song:1: missing 'tempo'"},
      {"channel without order", kHeader + "channel 0\nend\n", "test.song:5: channel 0 has no order list"},
  };
  expectFirstErrors(cases);
}

// The progress text holds the position total in two digits: 99 positions compile, 100 do not.
TEST(SongCompiler, TakesAtMost99Positions) {
  // Each position is one row long and plays the empty pattern 0, so nothing but the number of
  // positions can decide whether the song compiles.
  auto song = [](int positions) {
    std::string rows, order;
    for (int p = 0; p < positions; ++p) {
      rows += " 1";
      order += " 0";
    }
    return "tempo 138\nmaster-gain 1\npatterns 1\npositions" + rows + "\nchannel 0\norder" + order + "\nend\n";
  };
  CompiledSong compiled = compileOrFail(song(99));
  EXPECT_EQ(compiled.positionCount, 99);
  CompiledSong refused;
  std::vector<std::string> errors;
  EXPECT_FALSE(compileSong(song(100), "test.song", refused, errors));
  // Stops the test here if there is no error, because the next line reads the first one.
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.front(), "test.song:4: 'positions' needs the rows of 1-99 positions");
}

// Values that once crashed, hung or overflowed the synthesizer are refused with the range
// the node is built for.
TEST(SongCompiler, RefusesParameterValuesOutsideTheirRange) {
  // A change inside a pattern is checked against the node it addresses, although the channel comes
  // later in the text: `set:0.1.3` is section 0, slot 1, parameter 3, which the Filter in slot 1
  // calls `cutoff`, and the error still carries the line of the event. Settings changes are
  // checked even when the channel writes no settings line, as in the last case.
  const ErrorCase cases[] = {
      {"spectrum shift far below the partials", channel("voice\n0 WavetableOscillator stage0Op=21 stage0X=-300\n"),
       "test.song:8: parameter 'stage0X' of WavetableOscillator must be between -256 and 256"},
      {"band operation at 1e30", channel("voice\n0 WavetableOscillator stage0Op=17 stage0X=1e30\n"),
       "test.song:8: parameter 'stage0X' of WavetableOscillator must be between -256 and 256"},
      {"band operation at -2e9", channel("voice\n0 WavetableOscillator stage6Op=18 stage6X=-2e9\n"),
       "test.song:8: parameter 'stage6X' of WavetableOscillator must be between -256 and 256"},
      {"operation past the last", channel("voice\n0 WavetableOscillator stage1Op=27\n"),
       "test.song:8: parameter 'stage1Op' of WavetableOscillator must be between 0 and 26"},
      {"width base at -1", channel("voice\n0 WavetableOscillator keyWidthBase=-1\n"),
       "test.song:8: parameter 'keyWidthBase' of WavetableOscillator must be between -0.99 and 10"},
      {"shift exponent 1e30", channel("voice\n0 WavetableOscillator shiftExponent=1e30\n"),
       "test.song:8: parameter 'shiftExponent' of WavetableOscillator must be between -8 and 8"},
      {"LFO rate 1e9", channel("modulation\n16 LFO rate=1e9\n"),
       "test.song:8: parameter 'rate' of LFO must be between 0 and 1000"},
      {"LFO phase 1e12", channel("modulation\n0 LFO phase=1e12\n"),
       "test.song:8: parameter 'phase' of LFO must be between -360 and 360"},
      {"waveform 1e30", channel("voice\n0 Oscillator waveform=1e30\n"),
       "test.song:8: parameter 'waveform' of Oscillator must be between 0 and 3"},
      {"coarse tuning -1e30", channel("voice\n0 Oscillator coarse=-1e30\n"),
       "test.song:8: parameter 'coarse' of Oscillator must be between -64 and 64"},
      {"envelope mode 1e9", channel("voice\n0 ASDRGain releaseMode=1e9\n"),
       "test.song:8: parameter 'releaseMode' of ASDRGain must be between 0 and 2"},
      {"legato threshold 1e30", channel("settings legatoThreshold=1e30\n"),
       "test.song:7: parameter 'legatoThreshold' of settings must be between 0 and 128"},
      {"key follow 1e9", channel("modulation\n16 KeyFollow reference=1e9\n"),
       "test.song:8: parameter 'reference' of KeyFollow must be between 0 and 127"},
      {"pan law 1e30", channel("voice\n0 Pan law=1e30\n"), "test.song:8: parameter 'law' of Pan must be between -60 and 4"},
      {"unison mode 1e9", channel("voice\n0 WavetableOscillator unisonMode=1e9\n"),
       "test.song:8: parameter 'unisonMode' of WavetableOscillator must be between 0 and 4"},
      {"shift seed 1e30", channel("voice\n0 WavetableOscillator shiftSeed=1e30\n"),
       "test.song:8: parameter 'shiftSeed' of WavetableOscillator must be between 0 and 16777216"},
      {"delay time 1e9", channel("instrument\n1 Delay time=1e9\n"),
       "test.song:8: parameter 'time' of Delay must be between 0 and 5.9"},
      {"reverb size 1e9", channel("instrument\n1 Reverb size=1e9\n"),
       "test.song:8: parameter 'size' of Reverb must be between 0 and 600"},
      {"chorus rate 1e9", channel("instrument\n1 Chorus noiseFrequency=1e9\n"),
       "test.song:8: parameter 'noiseFrequency' of Chorus must be between 0 and 1000"},
      {"not a number", channel("voice\n0 Filter cutoff=nan\n"),
       "test.song:8: parameter 'cutoff' needs a number, not 'nan'"},
      {"by number", channel("voice\n0 Filter p1=3\n"), "test.song:8: parameter 'p1' of Filter must be between 0 and 2"},
      {"through a params record", channel("voice\n0 Filter\n0 params slope=-1\n"),
       "test.song:9: parameter 'slope' of Filter must be between 0 and 2"},
      {"a parameter change in a pattern",
       kHeader + "pattern 1\n0 set:0.1.3=1e9\nend\nchannel 0\norder 1 0\nvoice\n1 Filter\nend\n",
       "test.song:6: parameter 'cutoff' of Filter (slot 1 of channel 0) must be between -100 and 200"},
      {"a settings change in a pattern",
       kHeader + "pattern 2\n4 set:3.0.4=1e30\nend\nchannel 0\norder 0 2\nend\n",
       "test.song:6: parameter 'legatoThreshold' of settings (slot 0 of channel 0) must be between 0 and 128"},
  };
  expectFirstErrors(cases);
}

// Mistakes a new author makes: each gets the one message that names it, and nothing false.
TEST(SongCompiler, NamesTheRealProblemOnlyOnce) {
  // `expected` is the complete list of errors, not a prefix of the first, so a follow-on message
  // caused by the same mistake makes the case fail.
  const struct {
    const char* what;
    std::string source;
    std::vector<std::string> expected;
  } cases[] = {
      {"patterns counts pattern 0", "tempo 138\nmaster-gain 1\npositions 4\npatterns 1\npattern 1\nend\nchannel 0\norder 0\nend\n",
       {"test.song:5: pattern 1 needs 'patterns 2' or more: line 4 says 'patterns 1', which counts the empty "
        "pattern 0 and allows none"}},
      {"pattern past the count", kHeader + "pattern 3\nend\nchannel 0\norder 0 0\nend\n",
       {"test.song:5: pattern 3 needs 'patterns 4' or more: line 4 says 'patterns 3', which counts the empty "
        "pattern 0 and allows patterns 1-2"}},
      {"two gains", "tempo 138\nmaster-gain 0.5 0.3\npositions 4\npatterns 2\nchannel 0\norder 1\nend\n",
       {"test.song:2: 'master-gain' takes one number, not 2"}},
      {"gain no number", "tempo 138\nmaster-gain loud\npositions 4\npatterns 2\nchannel 0\norder 1\nend\n",
       {"test.song:2: 'master-gain' needs a number, not 'loud'"}},
      {"tempo out of range", "tempo 0\nmaster-gain 1\npositions 4\npatterns 2\nchannel 0\norder 1\nend\n",
       {"test.song:1: 'tempo' needs beats per minute (1-1000)"}},
      // A mistyped parameter gets the name meant; the node still holds its slot for the
      // nodes that read it.
      {"mistyped parameter",
       channel("voice\n0 Oscillator\n1 Filter in0=0 cutof=24\n2 ASDRGain in0=1\ninstrument\n0 VoiceMix\n"),
       {"test.song:9: unknown parameter 'cutof' of Filter (did you mean 'cutoff'?)"}},
      {"parameter too far to guess", channel("voice\n0 Oscillator sharpness=1\ninstrument\n0 VoiceMix\n"),
       {"test.song:8: unknown parameter 'sharpness' of Oscillator (Oscillator takes waveform coarse fine "
        "pulseWidth noiseType noiseColor phaseNoise)"}},
      {"mistyped setting", channel("instrument\n0 VoiceMix\nsettings velocitymode=1\n"),
       {"test.song:9: unknown parameter 'velocitymode' of settings (did you mean 'velocityMode'?)"}},
      {"note without its dash", kHeader + "pattern 1\n0 A4:100\nend\nchannel 0\norder 1 0\nend\n",
       {"test.song:6: note 'A4' is written 'A-4' (a letter A-G, then '-' or '#', then the octave 0-9: C-4 is note "
        "60, C#4 61)"}},
      {"note-off mistyped", kHeader + "pattern 1\n0 A-4:of\nend\nchannel 0\norder 1 0\nend\n",
       {"test.song:6: note-off 'A-4:of' is written 'A-4:off'"}},
      {"flat note", kHeader + "pattern 1\n0 Bb3:off\nend\nchannel 0\norder 1 0\nend\n",
       {"test.song:6: note 'Bb3' is written 'A#3' (a letter A-G, then '-' or '#', then the octave 0-9: C-4 is note "
        "60, C#4 61)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CompiledSong song;
    std::vector<std::string> errors;
    EXPECT_FALSE(compileSong(c.source, "test.song", song, errors));
    // Both the number of messages and their full wording are compared; a changed suggestion or
    // hint in the compiler has to be changed here as well.
    EXPECT_EQ(errors, c.expected);
  }
}

// Notes are held as the instrument holds them: what the song still holds at its end rings
// through the tail, and a note-off past its position's 16 rows is never played.
TEST(SongCompiler, WarnsAboutNotesThatNeverEnd) {
  // Patterns 1 and 2 at lines 6-..., then a channel playing them in `order` with `settings`.
  auto song = [](const std::string& pattern1, const std::string& pattern2, const std::string& order,
                 const std::string& settings = "") {
    return kHeader + "pattern 1\n" + pattern1 + "end\npattern 2\n" + pattern2 + "end\nchannel 0\norder " + order +
           "\ninstrument\n0 VoiceMix\n" + settings + "end\n";
  };
  // With these settings E-4 glides from C-4, and its release at row 4 falls back to C-4, which is
  // still held and gets the warning. The retrigger case leaves out the threshold, so E-4 lets go
  // of C-4 and nothing is left to release.
  const std::string mono = "settings playMode=1 legatoThreshold=128\n";  // one voice, gliding
  // Held notes are followed through the order list, not within one pattern: a C-4 from pattern 1
  // may be released by pattern 2 in the next position. A note-off on row 20 of a 16-row position
  // is not played, so it gives two warnings, one for the note that stays held and one for the lost
  // event.
  const struct {
    const char* what;
    std::string source;
    std::vector<std::string> expected;
  } cases[] = {
      {"released", song("0 C-4:100\n4 C-4:off\n", "", "1 0"), {}},
      {"released in the next position", song("0 C-4:100\n", "2 C-4:off\n", "1 2"), {}},
      {"one note-off ends both voices of a note", song("0 C-4:100\n2 C-4:100\n4 C-4:off\n", "", "1 0"), {}},
      {"a silent note holds nothing", song("0 C-4:0\n", "", "1 0"), {}},
      {"never released", song("0 C-4:100\n4 C-4:off\n8 E-4:90\n", "", "1 0"),
       {"test.song:8: warning: E-4 on channel 0 is never released: no E-4:off follows it before the song ends, so "
        "it holds through the 10 s tail (as long as its envelope sustains)"}},
      {"note-off past the position", song("0 C-4:100\n20 C-4:off\n", "", "1 0"),
       {"test.song:6: warning: C-4 on channel 0 is never released: no C-4:off follows it before the song ends, so "
        "it holds through the 10 s tail (as long as its envelope sustains)",
        "test.song:7: warning: C-4:off on row 20 lies past the end of order position 0 (16 rows, rows 0-15) of "
        "channel 0: the song never plays it"}},
      // With one voice a glide keeps the notes before it held; a retrigger lets go of them.
      {"glide back to a held note", song("0 C-4:100\n2 E-4:100\n4 E-4:off\n", "", "1 0", mono),
       {"test.song:6: warning: C-4 on channel 0 is never released: no C-4:off follows it before the song ends, so "
        "it holds through the 10 s tail (as long as its envelope sustains)"}},
      {"retrigger", song("0 C-4:100\n2 E-4:100\n4 E-4:off\n", "", "1 0", "settings playMode=1\n"), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Warnings do not make a compile fail: compileOrFail still demands success for each of these
    // songs. An empty expected list means that the song must give no warning whatsoever.
    EXPECT_EQ(compileOrFail(c.source).warnings, c.expected);
  }
}

// A channel that the next one interrupts is still checked, and every message keeps its line.
TEST(SongCompiler, ChannelWithoutEndIsCheckedLikeAClosedOne) {
  CompiledSong song;
  std::vector<std::string> errors;
  EXPECT_FALSE(compileSong(kHeader + "channel 0\norder 1 1\nvoice\n0 Oscillator in0=3\nchannel 1\norder 0 0\nend\n",
                           "test.song", song, errors));
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "test.song:5: channel without 'end'",
                        "test.song:8: slot 0 reads slot 3: inputs come from lower slots",
                        "test.song:9: channel 0 needs VoiceMix in slot 0 of its instrument section",
                    }));
}

// Checks the file-level call twice, with a song that does not compile and with an input that
// cannot be read. Both must return 1, say why on stderr and leave no output behind.
TEST(SongCompiler, FailedCompileWritesNothing) {
  std::string dir = SILLOW_BINARY_DIR "/song-compiler-test";
  std::string input = dir + "/bad.song";
  std::string output = dir + "/bad.cpp";
  // Removes the output of an earlier run, because the test tells whether something was written
  // only by whether the file exists. The quotes keep a directory with spaces in one piece for the
  // shell.
  std::system(("mkdir -p '" + dir + "' && rm -f '" + output + "'").c_str());
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the compiler opens it.
  std::ofstream(input) << kHeader << "pattern 1\n300 C-4:1\nend\n";
  // Capturing has to start before the call, and reading the captured text ends it, so the second
  // half of the test starts a capture of its own.
  testing::internal::CaptureStderr();
  EXPECT_EQ(compileSongFile(input, output), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("bad.song:6: row '300' outside 0-255"), std::string::npos);
  EXPECT_FALSE(std::ifstream(output).good());

  // A folder is no empty song.
  testing::internal::CaptureStderr();
  EXPECT_EQ(compileSongFile(dir, output), 1);
  // The whole text is compared, newline included, so the unreadable input may print this one
  // message and nothing more, such as complaints about missing constants in an empty song.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), dir + ":1: cannot read the song\n");
  EXPECT_FALSE(std::ifstream(output).good());
}

}  // namespace
