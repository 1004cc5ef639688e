#include "platform/AudioStream.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Sets an environment variable for the life of the object and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* previous = std::getenv(name);
    had_ = previous != nullptr;
    if (had_) saved_ = previous;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (had_)
      setenv(name_, saved_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  bool had_ = false;
  std::string saved_;
};

// A device that cannot be had leaves SDL as it found it: the event subsystem, which the
// window shares with audio, stays up however the opening failed.
TEST(AudioStreamOpen, FailureReportsTheReasonAndReleasesTheAudioSubsystemOnce) {
  struct Case {
    const char* what;
    const char* driver;
    const char* diskFile;
  };
  const Case cases[] = {
      {"the audio driver cannot start", "no-such-driver", ""},
      {"the driver starts but its device cannot open", "disk", "/nonexistent-dir/sillow-audio.raw"},
  };
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedEnv driver("SDL_AUDIODRIVER", c.driver);
    ScopedEnv file("SDL_DISKAUDIOFILE", c.diskFile);
    std::string error;
    EXPECT_EQ(platform::AudioStream::open(&error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    EXPECT_NE(SDL_WasInit(SDL_INIT_EVENTS), 0u) << "the event subsystem was shut down under its user";
  }
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

}  // namespace
