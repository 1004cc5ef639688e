#pragma once
// The sequencer steps shared by the block renderer: queueing the instrument definitions,
// the per-block row step and event dispatch, and the block loop into the sample buffer.
// The channel players are templates so that the renderer drives Instrument objects and
// tests drive recording players through the same steps.

#include <cstdint>
#include <cstring>

#include "music/Song.h"
#include "synth/ParameterId.h"
#include "synth/SignalBuffer.h"
#include "synth/SynthCommands.h"

// Seconds per block, 256 / 44100 in single precision, added to songBeat as a double.
constexpr double kSongBlockSeconds = 0.00580498855561018;

// The sequential render calls gSongKeepAlive once every this many blocks.
constexpr int kSongKeepAliveBlocks = 64;

// Writes value as two decimal digits at text[at], text[at + 1].
void writeProgressDigits(char* text, int at, int value);

// The row step at the start of a block. Returns true when an order position ended
// (the cursors then point at the patterns of the new position).
bool stepSongRow(Song* song);

// Queues the creation pass and then the wiring pass of every channel's instrument.
template <class Player>
void queueSongInstruments(const Song* song, Player* const* players) {
  const uint8_t* record = song->nodeRecords;
  for (int c = 0; c < song->channelCount; ++c)
    for (int s = 0; s < song->sectionCount; ++s)
      for (int r = 0; r < song->sectionCounts[c * song->sectionCount + s]; ++r, record += s == 2 ? 5 : 4) {
        if (record[1] == 255) continue;
        NodeCommand create;
        create.section = s;
        create.action = kActionCreate;
        create.typeCode = record[1];
        create.index = record[0];
        players[c]->queueNodeCommand(create);
      }

  record = song->nodeRecords;
  const uint8_t* connection = song->connectionRecords;
  const float* value = song->parameterValues;
  const SongModulationRoute* route = song->modulationRoutes;
  for (int c = 0; c < song->channelCount; ++c)
    for (int s = 0; s < song->sectionCount; ++s)
      for (int r = 0; r < song->sectionCounts[c * song->sectionCount + s]; ++r, record += s == 2 ? 5 : 4) {
        int index = record[0];
        for (int k = 0; k < record[3]; ++k, connection += 3) {
          NodeCommand connect;
          connect.section = s;
          connect.action = kActionConnect;
          connect.index = connection[1];
          connect.sourceOutput = connection[2];
          connect.targetIndex = index;
          connect.targetInput = connection[0];
          players[c]->queueNodeCommand(connect);
        }
        for (int m = 1; m <= record[2]; ++m) players[c]->queueParameter(parameterId(s, index, m), *value++);
        if (s != 2) continue;
        for (int k = 0; k < record[4]; ++k, ++route) {
          ModulationCommand add;
          add.operation = kModulationAdd;
          add.targetId = route->targetId;
          add.sourceId = 2000000 + index * 1000;
          add.amount = route->amount;
          players[c]->queueModulation(add);
        }
      }
}

// Sends channel c's events up to the current row to its player, in stored order.
template <class Player>
void dispatchSongEvents(Song* song, int c, Player& player) {
  while (song->currentPosition < song->positionCount) {
    int pattern = song->orderLists[c][song->currentPosition];
    int i = song->channelCursor[c];
    if (i >= song->patternStarts[pattern] + song->patternLengths[pattern]) return;
    if (song->eventRows[i] > song->currentRow) return;
    uint32_t word = song->eventWords[i];
    if (word & 0x80000000u) {
      i = ++song->channelCursor[c];
      float value;
      std::memcpy(&value, &song->eventWords[i], sizeof value);
      player.queueParameter(static_cast<int>(word & 0x7FFFFFFFu), value);
    } else if ((word >> 16 & 0xFF) == 0x90) {
      player.queueNoteOn(static_cast<int>(word >> 8 & 0xFF), static_cast<int>(word & 0xFF));
    } else if ((word >> 16 & 0xFF) == 0x80) {
      player.queueNoteOff(static_cast<int>(word >> 8 & 0xFF));
    }
    ++song->channelCursor[c];
  }
}

// Mixes one block of the players into mix, writes it to out as 16-bit stereo frames and
// advances each player's song beat; returns the end of what it wrote. Samples that were
// no number are counted in *nonFinite when that is given.
template <class Player>
int16_t* renderMixedBlock(Player* const* players, int count, SignalBuffer& mix, float masterGain, int16_t* out,
                          int64_t* nonFinite = nullptr) {
  mix.clear();
  for (int c = 0; c < count; ++c) players[c]->renderBlock(mix);
  for (int j = 0; j < kSongBlockFrames; ++j) {
    *out++ = songOutputSample(mix.channel[0][j], masterGain, nonFinite);
    *out++ = songOutputSample(mix.channel[1][j], masterGain, nonFinite);
  }
  for (int c = 0; c < count; ++c)
    players[c]->songBeat = static_cast<float>(players[c]->songBeat + players[c]->beatsPerSecond * kSongBlockSeconds);
  return out;
}

// Frames of the rendered soundtrack: every row of every position, then the tail.
int32_t songFrameCount(const Song* song);

// Sizes and clears the sample buffer, writes the position total into progressText and
// returns the number of whole blocks the song renders (the last, partial block stays zero).
int startSongBlocks(Song* song);

// The sequencer's part of one block: the row step, then every channel's events up to the
// current row to its player. Returns true when an order position ended.
template <class Player>
bool sequenceSongBlock(Song* song, Player* const* players) {
  const bool positionEnded = stepSongRow(song);
  for (int c = 0; c < song->channelCount; ++c) dispatchSongEvents(song, c, *players[c]);
  return positionEnded;
}

// Renders every whole block of the song on the calling thread, one player after another.
template <class Player>
void renderSongBlocks(Song* song, Player* const* players, SignalBuffer& mix) {
  const int blocks = startSongBlocks(song);
  if (gSongProgress) gSongProgress(song->progressText);

  int16_t* out = song->samples;
  for (int k = 0; k < blocks; ++k) {
    if (gSongStop && gSongStop()) return;
    if (sequenceSongBlock(song, players) && gSongProgress) gSongProgress(song->progressText);
    out = renderMixedBlock(players, song->channelCount, mix, song->masterGain, out, &song->nonFiniteSamples);
    song->rowSamples += 256.0f;
    if (gSongKeepAlive && k % kSongKeepAliveBlocks == 0) gSongKeepAlive();
  }
}
