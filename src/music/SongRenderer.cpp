// renderSong: one Instrument per channel, built from the song's instrument definitions,
// then the whole soundtrack in blocks of 256 frames.

#include "music/SongRenderer.h"

#include "music/SongSequencer.h"
#include "synth/Instrument.h"

Instrument** buildSongInstruments(Song* song) {
  if (gSongProgress) gSongProgress("init instruments");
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

void renderSong(Song* song) {
  Instrument** instruments = buildSongInstruments(song);
  SignalBuffer mix;
  mix.init(2, kSongBlockFrames);
  renderSongBlocks(song, instruments, mix);
  song->instruments = instruments;  // nothing plays them again
}
