#include "music/ParallelSongRender.h"

#include <algorithm>
#include <cfenv>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "music/Song.h"
#include "music/SongSequencer.h"
#include "platform/Processors.h"
#include "synth/Instrument.h"
#include "synth/SignalBuffer.h"
#include "synth/VoiceTeam.h"

namespace {

// An instrument renders a chunk of blocks per turn into a ring of chunks; the ring lets a
// fast instrument run ahead of the mix by that many chunks.
constexpr int kChunkBlocks = 64;
constexpr int kRingChunks = 24;
constexpr int kBlockFloats = 2 * kSongBlockFrames;
constexpr auto kLongestWait = std::chrono::milliseconds(50);
// Beyond one thread per instrument the others help with voices; more than this many per
// instrument would find none to take.
constexpr int kThreadsPerChannel = 4;

// One channel's events over the whole song, in dispatch order, each with its block.
struct ChannelEvents {
  enum Kind : int32_t { kNoteOn, kNoteOff, kParameter };
  struct Event {
    int32_t block;
    Kind kind;
    int32_t a;  // note or parameter id
    int32_t velocity;
    float value;
  };

  void queueNoteOn(int note, int velocity) { events.push_back({block, kNoteOn, note, velocity, 0.0f}); }
  void queueNoteOff(int note) { events.push_back({block, kNoteOff, note, 0, 0.0f}); }
  void queueParameter(int id, float value) { events.push_back({block, kParameter, id, 0, value}); }

  // Queues the events of block k on the instrument, from `next` on; returns the index after them.
  size_t replay(Instrument& instrument, int32_t k, size_t next) const {
    for (; next < events.size() && events[next].block == k; ++next) {
      const Event& e = events[next];
      if (e.kind == kNoteOn)
        instrument.queueNoteOn(e.a, e.velocity);
      else if (e.kind == kNoteOff)
        instrument.queueNoteOff(e.a);
      else
        instrument.queueParameter(e.a, e.value);
    }
    return next;
  }

  std::vector<Event> events;
  int32_t block = 0;  // the block being sequenced
};

class BlockRender {
 public:
  BlockRender(Song* song, Instrument* const* instruments, int threads)
      : song_(song),
        instruments_(instruments),
        channels_(song->channelCount),
        threads_(std::clamp(threads, 1, std::max(1, kThreadsPerChannel * song->channelCount))),
        rounding_(std::fegetround()),
        events_(channels_),
        nextEvent_(channels_, 0),
        ring_(channels_),
        teams_(new VoiceTeam[channels_]),
        nextChunk_(channels_, 0),
        busy_(channels_, false) {
    // Not cleared: every block is cleared before its instrument renders into it, so each page
    // is first touched by a rendering thread, not all of them here.
    for (auto& ring : ring_) ring.reset(new float[static_cast<size_t>(kRingChunks) * kChunkBlocks * kBlockFloats]);
  }

  void run() {
    blocks_ = startSongBlocks(song_);
    if (gSongProgress) gSongProgress(song_->progressText);
    sequence();
    chunks_ = (blocks_ + kChunkBlocks - 1) / kChunkBlocks;
    rendered_.assign(chunks_, 0);

    for (int c = 0; c < channels_; ++c) instruments_[c]->voiceTeam = &teams_[c];
    std::vector<std::thread> pool;
    for (int t = 0; t < threads_; ++t) pool.emplace_back(&BlockRender::work, this);
    wait();
    for (std::thread& thread : pool) thread.join();
    for (int c = 0; c < channels_; ++c) instruments_[c]->voiceTeam = nullptr;
  }

 private:
  // The sequencer's whole walk, as the sequential loop makes it, with the events recorded.
  void sequence() {
    std::vector<ChannelEvents*> players(channels_);
    for (int c = 0; c < channels_; ++c) players[c] = &events_[c];
    for (int k = 0; k < blocks_; ++k) {
      for (ChannelEvents& channel : events_) channel.block = k;
      if (sequenceSongBlock(song_, players.data())) positionStarts_.push_back({k, song_->currentPosition});
      song_->rowSamples += 256.0f;
    }
  }

  // The calling thread: shows each order position once the mix has reached its block.
  void wait() {
    size_t shown = 0;
    for (;;) {
      int mixed;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        mixedChanged_.wait_for(lock, kLongestWait, [&] { return mixedChunks_ != mixedSeen_; });
        mixedSeen_ = mixedChunks_;
        mixed = mixedChunks_;
      }
      const int mixedBlocks = std::min(blocks_, mixed * kChunkBlocks);
      for (; shown < positionStarts_.size() && positionStarts_[shown].block < mixedBlocks; ++shown) {
        writeProgressDigits(song_->progressText, 18, positionStarts_[shown].position);
        if (gSongProgress) gSongProgress(song_->progressText);
      }
      if (mixed == chunks_) return;
      if (gSongStop && gSongStop()) {
        // The threads finish the chunk they hold and end; the rest stays silent.
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
        workChanged_.notify_all();
        return;
      }
      if (gSongKeepAlive) gSongKeepAlive();
    }
  }

  // A pool thread: renders the next chunk of the instrument furthest behind, otherwise
  // mixes the oldest chunk once every instrument has rendered it, otherwise helps with the
  // voices of the instrument furthest behind of those being rendered, until its chunk ends;
  // until the song is mixed. Rendering comes first, so that the thread of the slowest
  // instrument, which completes every chunk, goes on with it and leaves the mix to a thread
  // that has nothing to render.
  void work() {
    std::fesetround(rounding_);
    std::unique_lock<std::mutex> lock(mutex_);
    while (mixedChunks_ < chunks_ && !stopped_) {
      const int oldest = mixedChunks_;
      int c = -1;
      for (int i = 0; i < channels_; ++i)
        if (!busy_[i] && nextChunk_[i] < std::min(chunks_, oldest + kRingChunks) &&
            (c < 0 || nextChunk_[i] < nextChunk_[c]))
          c = i;
      if (c < 0 && !mixing_ && rendered_[oldest] == channels_) {
        mixing_ = true;
        lock.unlock();
        mixChunk(oldest);
        lock.lock();
        mixing_ = false;
        ++mixedChunks_;
        workChanged_.notify_all();
        mixedChanged_.notify_one();
        continue;
      }
      if (c < 0) {
        int helped = -1;
        for (int i = 0; i < channels_; ++i)
          if (busy_[i] && teams_[i].wantsHelp() && (helped < 0 || nextChunk_[i] < nextChunk_[helped])) helped = i;
        if (helped >= 0) {
          lock.unlock();
          teams_[helped].help();
          lock.lock();
          continue;
        }
        ++idle_;
        workChanged_.wait(lock);
        --idle_;
        continue;
      }
      busy_[c] = true;
      const int chunk = nextChunk_[c];
      lock.unlock();
      teams_[c].open();
      renderChunk(c, chunk);
      teams_[c].close();
      lock.lock();
      busy_[c] = false;
      ++nextChunk_[c];
      // This thread looks for its next task itself; one waiting thread may take another.
      if (++rendered_[chunk] == channels_ || idle_ > 0) workChanged_.notify_one();
    }
  }

  float* chunkBlocks(int c, int chunk) {
    return ring_[c].get() + static_cast<size_t>(chunk % kRingChunks) * kChunkBlocks * kBlockFloats;
  }

  int blocksIn(int chunk) const { return std::min(kChunkBlocks, blocks_ - chunk * kChunkBlocks); }

  // Instrument c's blocks of the chunk, each into a cleared block of its own, as the
  // sequential loop renders them: its events queued, the block, then the song beat. The
  // instrument may leave a block's last part to the next block, so each block's destination
  // lives until the next one is rendered; the chunk's last part is completed here.
  void renderChunk(int c, int chunk) {
    Instrument& instrument = *instruments_[c];
    float* block = chunkBlocks(c, chunk);
    std::optional<SignalBuffer> dests[2];
    for (int b = 0; b < blocksIn(chunk); ++b, block += kBlockFloats) {
      const int k = chunk * kChunkBlocks + b;
      nextEvent_[c] = events_[c].replay(instrument, k, nextEvent_[c]);
      std::fill(block, block + kBlockFloats, 0.0f);
      instrument.renderBlockPipelined(dests[b % 2].emplace(block, block + kSongBlockFrames, kSongBlockFrames));
      instrument.songBeat =
          static_cast<float>(instrument.songBeat + instrument.beatsPerSecond * kSongBlockSeconds);
    }
    instrument.completeBlock();
  }

  // The chunk's blocks summed in channel order into the mix, then scaled, clipped and stored.
  void mixChunk(int chunk) {
    float mix[kBlockFloats];
    for (int b = 0; b < blocksIn(chunk); ++b) {
      std::fill(mix, mix + kBlockFloats, 0.0f);
      for (int c = 0; c < channels_; ++c) {
        const float* block = chunkBlocks(c, chunk) + b * kBlockFloats;
        for (int j = 0; j < kBlockFloats; ++j) mix[j] += block[j];
      }
      int16_t* out = song_->samples + 2 * static_cast<size_t>(chunk * kChunkBlocks + b) * kSongBlockFrames;
      for (int j = 0; j < kSongBlockFrames; ++j) {
        *out++ = songOutputSample(mix[j], song_->masterGain, &song_->nonFiniteSamples);
        *out++ = songOutputSample(mix[kSongBlockFrames + j], song_->masterGain, &song_->nonFiniteSamples);
      }
    }
  }

  struct PositionStart {
    int block;
    int position;
  };

  Song* song_;
  Instrument* const* instruments_;
  const int channels_;
  const int threads_;
  const int rounding_;
  int blocks_ = 0;
  int chunks_ = 0;
  std::vector<ChannelEvents> events_;
  std::vector<PositionStart> positionStarts_;
  std::vector<size_t> nextEvent_;           // per channel; touched only by the thread rendering it
  std::vector<std::unique_ptr<float[]>> ring_;  // per channel: kRingChunks chunks of stereo blocks
  std::unique_ptr<VoiceTeam[]> teams_;      // per channel: the helpers of its voices

  // Scheduling, under mutex_.
  std::mutex mutex_;
  std::condition_variable workChanged_;   // a chunk was rendered or mixed
  std::condition_variable mixedChanged_;  // the calling thread's wake-up
  std::vector<int> nextChunk_;
  std::vector<bool> busy_;
  std::vector<int> rendered_;  // per chunk: instruments that have rendered it
  int mixedChunks_ = 0;
  int mixedSeen_ = 0;
  int idle_ = 0;  // threads waiting for work
  bool mixing_ = false;
  bool stopped_ = false;  // gSongStop asked the render to end
};

}  // namespace

int songRenderThreads() { return platform::usableProcessors(); }

void renderSongBlocksParallel(Song* song, Instrument* const* instruments, int threads) {
  BlockRender render(song, instruments, threads);
  render.run();
}
