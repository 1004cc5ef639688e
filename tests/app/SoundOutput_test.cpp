#include "app/SoundOutput.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cfenv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Runs under SDL_AUDIODRIVER=dummy, a device that consumes samples in real time.
class SoundOutputTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running.
  void SetUp() override { ASSERT_TRUE(sound.hasDevice()) << "no dummy audio device"; }

  // Waits (up to two seconds) until the device has taken at least `frames` frames.
  bool waitForPlayed(size_t frames) {
    for (int i = 0; i < 200 && sound.playedFrames() < frames; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Asked again, since the loop also ends when the time is up.
    return sound.playedFrames() >= frames;
  }

  SoundOutput sound;
};

// Two samples a frame, each 37 above the last and wrapping at 16 bits. As 37 is odd, a value
// returns only after 65536 samples, so a shifted copy does not match.
std::vector<int16_t> ramp(size_t frames) {
  std::vector<int16_t> samples(frames * 2);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(i * 37 - 20000);
  return samples;
}

TEST_F(SoundOutputTest, FillCopiesEveryByteOfTheSamples) {
  const std::vector<int16_t> samples = ramp(1000);
  sound.fill(1000, samples.data());
  ASSERT_TRUE(sound.hasBuffer());
  ASSERT_EQ(sound.buffer().size() * sizeof(int16_t), 4u * 1000);
  EXPECT_EQ(std::memcmp(sound.buffer().data(), samples.data(), 4 * 1000), 0);
}

TEST_F(SoundOutputTest, ZeroFramesCreateNoBufferAndPlayAndStopDoNothing) {
  sound.fill(0, nullptr);
  EXPECT_FALSE(sound.hasBuffer());
  sound.play();
  sound.stop();
  // Gives a wrongly started playback time to show in the count.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(sound.playedFrames(), 0u);
}

TEST_F(SoundOutputTest, PlaysTheBufferOnceFromItsStartAndThenStaysAtItsEnd) {
  const std::vector<int16_t> samples = ramp(441);  // 10 ms
  sound.fill(441, samples.data());
  EXPECT_EQ(sound.playedFrames(), 0u);
  sound.play();
  ASSERT_TRUE(waitForPlayed(441));
  // Five times the length of the buffer, so a second pass would have begun by now.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(sound.playedFrames(), 441u);  // no looping
}

TEST_F(SoundOutputTest, StopHaltsThePlayback) {
  // Five seconds of sound outlast the two-second wait below, so the stop falls in the middle of
  // playback.
  const std::vector<int16_t> samples = ramp(44100 * 5);
  sound.fill(44100 * 5, samples.data());
  sound.play();
  ASSERT_TRUE(waitForPlayed(1));
  sound.stop();
  const size_t stoppedAt = sound.playedFrames();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(sound.playedFrames(), stoppedAt);
  EXPECT_LT(stoppedAt, 44100u * 5);
}

}  // namespace

namespace {

TEST(SoundOutputWithoutDevice, WarnsOnceAndPlaysSilently) {
  const char* previous = std::getenv("SDL_AUDIODRIVER");
  // Copied, because the pointer from getenv may not survive the setenv below.
  const std::string saved = previous ? previous : "";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  testing::internal::CaptureStderr();
  {
    // The inner scope ends the object's life while stderr is still captured, so output from its
    // destructor counts too.
    SoundOutput sound;
    EXPECT_FALSE(sound.hasDevice());
    const std::vector<int16_t> samples = ramp(100);
    sound.fill(100, samples.data());
    EXPECT_TRUE(sound.hasBuffer());
    sound.play();
    sound.stop();
    EXPECT_EQ(sound.playedFrames(), 0u);
  }
  const std::string err = testing::internal::GetCapturedStderr();
  if (previous)
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else
    unsetenv("SDL_AUDIODRIVER");
  // Searching backward from position 0 can match only there, which makes this a prefix test.
  EXPECT_EQ(err.rfind("sillow: no audio device (", 0), 0u) << err;
  EXPECT_NE(err.find("); playing silently\n"), std::string::npos) << err;
  // The search starts at 1 to pass over the prefix of the first warning.
  EXPECT_EQ(err.find("sillow:", 1), std::string::npos) << "more than one warning: " << err;
}

// The disk driver writes what the device is handed to a file: after playFrom the samples
// start at the frame asked for (after whatever silence the paused device wrote first).
TEST(SoundOutputOnDisk, PlayFromHandsTheDeviceTheSamplesFromThatFrame) {
  // One file per process: other checkouts may run this test at the same time.
  const std::string path = testing::TempDir() + "sillow-sound-output-" + std::to_string(getpid()) + ".raw";
  const char* previous = std::getenv("SDL_AUDIODRIVER");
  const std::string saved = previous ? previous : "";
  // Both variables must be set before the object opens its device.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
  const std::vector<int16_t> samples = ramp(44100);
  // Counted in frames; the comparison at the end doubles them to get samples.
  constexpr size_t kFrom = 30000, kCompared = 4096;
  {
    SoundOutput sound;
    ASSERT_TRUE(sound.hasDevice());
    sound.fill(44100, samples.data());
    sound.playFrom(kFrom);
    // Waits at most three seconds; the check after the stop fails if too little was played.
    for (int i = 0; i < 300 && sound.playedFrames() < kFrom + kCompared; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    sound.stop();
    EXPECT_GE(sound.playedFrames(), kFrom + kCompared);
  }
  if (previous)
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else
    unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");

  FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  std::vector<int16_t> written(2 * 44100 * 4);
  // Cuts the vector to what was read, so the unused tail is not taken for silence.
  written.resize(std::fread(written.data(), sizeof(int16_t), written.size(), file));
  std::fclose(file);
  std::remove(path.c_str());
  // Skipping zeros cannot eat into the sound: the first sample wanted, number 60000 of the ramp,
  // is 60000 * 37 - 20000 wrapped to 16 bits, which is -28224.
  size_t first = 0;
  while (first < written.size() && written[first] == 0) ++first;
  ASSERT_GE(written.size(), first + 2 * kCompared);
  EXPECT_TRUE(std::equal(written.begin() + first, written.begin() + first + 2 * kCompared, samples.begin() + 2 * kFrom));
}

TEST(SoundFrameAt, IsTheNearestFrameInAnyRoundingMode) {
  std::fesetround(FE_TOWARDZERO);
  EXPECT_EQ(soundFrameAt(2.5), 110250u);
  EXPECT_EQ(soundFrameAt(0.1), 4410u);
  // The double nearest 1/3 lies below it, so the product rounded toward zero is just under 14700
  // and plain truncation would give 14699.
  EXPECT_EQ(soundFrameAt(1.0 / 3.0), 14700u);
  EXPECT_EQ(soundFrameAt(-1.0), 0u);
  EXPECT_EQ(soundFrameAt(std::nan("")), 0u);
  EXPECT_EQ(std::fegetround(), FE_TOWARDZERO);
  // The rounding mode belongs to the thread, so it is put back for the tests that follow.
  std::fesetround(FE_TONEAREST);
}

}  // namespace
