#pragma once
// The song: its counts and arrays, the rendered soundtrack and the live cursor that
// follows the playback clock row by row.

#include <cstdint>
#include <memory>

#include "music/PackedSong.h"

class Instrument;

struct Song {
  int32_t tempo = 0;
  int32_t channelCount = 0;
  int32_t sectionCount = 0;
  const uint8_t* sectionCounts = nullptr;
  const uint8_t* nodeRecords = nullptr;
  const uint8_t* connectionRecords = nullptr;
  const float* parameterValues = nullptr;
  const SongModulationRoute* modulationRoutes = nullptr;
  int32_t positionCount = 0;
  int32_t patternCount = 0;
  const uint16_t* rowsPerPosition = nullptr;
  const int32_t* patternLengths = nullptr;
  const uint32_t* eventWords = nullptr;
  uint8_t* eventRows = nullptr;  // a private copy: unpacking turns differences into rows
  const uint8_t** orderLists = nullptr;
  int16_t* samples = nullptr;  // from std::calloc or std::malloc
  int32_t frameCount = 0;
  int64_t nonFiniteSamples = 0;  // mix samples written as 0 because they were no number or infinite
  int32_t* channelCursor = nullptr;
  int32_t* patternStarts = nullptr;
  float tempoValue = 0.0f;
  float masterGain = 0.0f;
  float samplesPerRow = 0.0f;
  int32_t currentRow = 0;
  int32_t currentPosition = 0;
  float rowSamples = 0.0f;
  char progressText[100] = {};
  float lastCursorTime = 0.0f;
  // One per channel once rendered. They stay until the process ends, reachable from here,
  // because their wavetable workers may still be making tables when it does.
  Instrument** instruments = nullptr;
};

constexpr int kSongSampleRate = 44100;
constexpr int kSongBlockFrames = 256;
constexpr int kSongTailFrames = 441000;

// Samples of one row (four rows a beat) at a tempo, in single precision as the song keeps it.
inline float songSamplesPerRow(int tempo) { return static_cast<float>(44100.0 / (tempo * 4 / 60.0)); }

extern Song* gSong;

// Loading-screen hook for the renderer's messages; null shows nothing.
extern void (*gSongProgress)(const char* message);
// Called on the thread that asked for the render, a few times a second while the blocks
// render, so that a window keeps answering the window system; null does nothing.
extern void (*gSongKeepAlive)();
// Asked before every block; when it answers true the render stops there (the rest stays
// silent) and no cache is written. Null never stops.
extern bool (*gSongStop)();

Song* createSong(const PackedSong& packed);
// Deletes a song with what unpacking and rendering allocated. The show keeps its song until
// the process ends; tests and the fuzz targets release theirs.
void destroySong(Song* song);
// A song owned by its holder, destroyed with destroySong.
struct SongDeleter {
  void operator()(Song* song) const { destroySong(song); }
};
using SongPtr = std::unique_ptr<Song, SongDeleter>;
void unpackSong(Song* song);
// Builds one instrument per channel and renders the whole soundtrack into samples. The
// blocks render on `threads` threads (0: one per processor); 1 renders them one
// instrument after another on the calling thread. The samples are the same for every count.
void renderSong(Song* song, int threads = 0);
// Says on stderr how many mix samples were written as silence for being no number, if any.
void reportNonFiniteSamples(int64_t count);
// Reads the soundtrack from the cache file when it exists, else renders and writes it.
void renderSongCached(Song* song, const char* path = "music.dat", int threads = 0);
void rewindSong(Song* song);
void advanceSongCursor(Song* song, float seconds);
// Moves the live cursor to `seconds`, earlier or later, leaving it as a playback that
// started there finds it on its first frame: rewound, then advanced in one step.
void seekSong(Song* song, float seconds);
void reseekChannels(Song* song);

// The pattern that channel c plays at order position p (pattern 0 past the last position).
int songPatternAt(const Song* song, int channel, int position);
// Seconds from the song start to row r of order position p.
float songSeconds(const Song* song, int position, int row);
// The mix value scaled by the master gain, clipped and converted to a sample. A mix value
// that is no number or infinite (a node that ran away) gives 0, not full scale, which
// would pass for clipping, and is counted in *nonFinite when that is given.
int16_t songOutputSample(float mix, float masterGain, int64_t* nonFinite = nullptr);
