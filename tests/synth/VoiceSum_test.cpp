#include "synth/VoiceSum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <atomic>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "synth/SignalBuffer.h"

namespace {

constexpr int kFrames = 256;

// A stereo block over its own memory, which draws no noise seed.
struct Block {
  explicit Block(float value = 0.0f) : buffer(samples.data(), samples.data() + kFrames, kFrames) {
    samples.fill(value);
  }
  std::array<float, 2 * kFrames> samples;
  SignalBuffer buffer;
};

// What adding the voices one after another to `first` gives.
std::array<float, 2 * kFrames> inOrder(float first, const std::vector<float>& voices) {
  Block sum(first);
  for (float v : voices) Block(v).buffer.addTo(sum.buffer);
  return sum.samples;
}

// Voice values whose float sum depends on the order of the additions.
const std::vector<float> kVoices = {1e8f, 1.0f, -1e8f, 0.5f, 3.0f};

// Voices reported rendered in any order on one thread give the sum in voice order, and the
// sum is complete only once the last one is in.
TEST(VoiceSum, AddsInVoiceOrderWhateverOrderTheVoicesFinish) {
  const std::vector<std::vector<int>> orders = {{0, 1, 2, 3, 4}, {4, 3, 2, 1, 0}, {1, 3, 0, 4, 2}, {2, 0, 4, 1, 3}};
  const auto expected = inOrder(2.0f, kVoices);
  ASSERT_NE(std::memcmp(expected.data(), inOrder(2.0f, {3.0f, 0.5f, -1e8f, 1.0f, 1e8f}).data(), sizeof expected), 0);
  uint32_t number = 0;
  for (const std::vector<int>& order : orders) {
    std::vector<Block> voices(kVoices.begin(), kVoices.end());
    Block sum(2.0f);
    VoiceSum voiceSum;
    voiceSum.start(++number, static_cast<int>(voices.size()), &sum.buffer);
    for (size_t i = 0; i < order.size(); ++i) {
      EXPECT_FALSE(voiceSum.complete()) << "before voice " << order[i];
      SignalBuffer* output = &voices[order[i]].buffer;
      voiceSum.rendered(number, order[i], 1, &output);
    }
    EXPECT_TRUE(voiceSum.complete());
    EXPECT_EQ(std::memcmp(sum.samples.data(), expected.data(), sizeof expected), 0) << "order " << order[0] << "...";
  }
}

// A voice without output adds nothing, voices reported together count each, and a block of
// no voices is complete at its start.
TEST(VoiceSum, SkipsVoicesWithoutOutputAndEmptyBlocks) {
  Block sum(2.0f);
  VoiceSum voiceSum;
  voiceSum.start(1, 0, &sum.buffer);
  EXPECT_TRUE(voiceSum.complete());
  std::vector<Block> voices(kVoices.begin(), kVoices.begin() + 3);
  voiceSum.start(2, 3, &sum.buffer);
  SignalBuffer* outputs[] = {nullptr, &voices[2].buffer};
  voiceSum.rendered(2, 1, 2, outputs);  // voices 1 (no output) and 2, as a pair
  EXPECT_FALSE(voiceSum.complete());
  SignalBuffer* first = &voices[0].buffer;
  voiceSum.rendered(2, 0, 1, &first);
  ASSERT_TRUE(voiceSum.complete());
  const auto expected = inOrder(2.0f, {kVoices[0], kVoices[2]});
  EXPECT_EQ(std::memcmp(sum.samples.data(), expected.data(), sizeof expected), 0);
}

// Blocks of 1 to 32 voices rendered by four threads that take voices as they come (with
// uneven delays, so that they finish out of order and meet while adding): every block's sum
// is the one in voice order, and none is left waiting for a voice.
TEST(VoiceSum, ThreadsThatFinishVoicesAtOnceAddEachOnceInOrder) {
  constexpr int kThreads = 4;
  constexpr int kBlocks = 400;
  std::mt19937 random(7);
  std::vector<std::vector<float>> values(kBlocks);
  for (auto& block : values) {
    block.resize(1 + random() % VoiceSum::kMaxVoices);
    for (float& v : block) v = std::ldexp(static_cast<float>(random() % 2000) - 1000.0f, static_cast<int>(random() % 40));
  }

  VoiceSum voiceSum;
  std::vector<Block> voices(VoiceSum::kMaxVoices);
  Block sum;
  // The block being handed out (number k + 1, high 32 bits) and its next voice, taken in one
  // step so that a voice taken always belongs to its block, as on a team. Odd blocks hand
  // out pairs of voices (the last one alone when their count is odd).
  std::atomic<uint64_t> handOut{0};
  auto takeOne = [&](uint64_t word) {
    const int k = static_cast<int>(word >> 32) - 1;
    const std::vector<float>& block = values[k];
    const int v = static_cast<int>(word & 0xFFFFFFFFu);
    const int n = std::min(1 + k % 2, static_cast<int>(block.size()) - v);
    if (!handOut.compare_exchange_weak(word, word + n, std::memory_order_acq_rel)) return;
    SignalBuffer* outputs[2];
    for (int i = 0; i < n; ++i) {
      std::fill(voices[v + i].samples.begin(), voices[v + i].samples.end(), block[v + i]);
      outputs[i] = &voices[v + i].buffer;
    }
    for (int spin = (v * 37 + k) % 200; spin > 0; --spin) asm volatile("" ::: "memory");
    voiceSum.rendered(static_cast<uint32_t>(k + 1), v, n, outputs);
  };
  // Whether the word leaves a voice to take.
  auto open = [&](uint64_t word) {
    const int k = static_cast<int>(word >> 32) - 1;
    return k >= 0 && k < kBlocks && (word & 0xFFFFFFFFu) < values[k].size();
  };
  std::vector<std::thread> threads;
  for (int t = 1; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (uint64_t word; ((word = handOut.load(std::memory_order_acquire)) >> 32) <= kBlocks;)
        if (open(word))
          takeOne(word);
        else
          std::this_thread::yield();
    });
  for (int k = 0; k < kBlocks; ++k) {
    sum.samples.fill(0.5f);
    voiceSum.start(static_cast<uint32_t>(k + 1), static_cast<int>(values[k].size()), &sum.buffer);
    handOut.store(uint64_t(k + 1) << 32, std::memory_order_release);
    for (uint64_t word; open(word = handOut.load(std::memory_order_acquire));) takeOne(word);
    while (!voiceSum.complete()) voiceSum.wait();
    const auto expected = inOrder(0.5f, values[k]);
    const bool same = std::memcmp(sum.samples.data(), expected.data(), sizeof expected) == 0;
    EXPECT_TRUE(same) << "block " << k;
    if (!same) break;
  }
  handOut.store(uint64_t(kBlocks + 1) << 32, std::memory_order_release);
  for (std::thread& thread : threads) thread.join();
}

}  // namespace
