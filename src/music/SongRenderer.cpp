// renderSong: one Instrument per channel, built from the song's instrument definitions on
// the calling thread, then the whole soundtrack in blocks of 256 frames, one instrument
// per thread or all on the calling thread.

#include "music/SongRenderer.h"

#include <cstdio>
#include <thread>

#include "music/ParallelSongRender.h"
#include "music/SongSequencer.h"
#include "synth/Instrument.h"
#include "synth/MinBlepTable.h"
#include "synth/SincTable.h"

Instrument** buildSongInstruments(Song* song) {
  if (gSongProgress) gSongProgress("init instruments");
  // The program's two tables, which the first instrument would make one after the other,
  // are made side by side (a new thread starts in its creator's rounding mode).
  std::thread sinc(buildSincTable);
  buildMinBlepTable();
  sinc.join();
  Instrument** instruments = new Instrument*[song->channelCount > 0 ? song->channelCount : 1];
  for (int c = 0; c < song->channelCount; ++c) {
    Instrument* instrument = new Instrument();
    instrument->setSampleRate(static_cast<float>(kSongSampleRate));
    instrument->setBlockSize(kSongBlockFrames);
    instrument->tempoBpm = song->tempoValue;
    instrument->beatsPerSecond = song->tempoValue / 60.0f;
    instrument->songBeat = 0.0f;
    instruments[c] = instrument;
  }
  queueSongInstruments(song, instruments);

  if (gSongProgress) gSongProgress("generating wavetables");
  for (int c = 0; c < song->channelCount; ++c) {
    instruments[c]->drainCommands();
    instruments[c]->prepareNodes();
  }
  return instruments;
}

void renderSong(Song* song, int threads) {
  Instrument** instruments = buildSongInstruments(song);
  // Both loops take this block's noise seed, so the buffers made later draw the same seeds.
  SignalBuffer mix;
  mix.init(2, kSongBlockFrames);
  if (threads == 0) threads = songRenderThreads();
  if (threads == 1)
    renderSongBlocks(song, instruments, mix);
  else
    renderSongBlocksParallel(song, instruments, threads);
  song->instruments = instruments;  // nothing plays them again
  reportNonFiniteSamples(song->nonFiniteSamples);
}

void reportNonFiniteSamples(int64_t count) {
  if (count > 0)
    std::fprintf(stderr, "sillow: %lld samples of the mix were no number or infinite; they are written as silence\n",
                 static_cast<long long>(count));
}
