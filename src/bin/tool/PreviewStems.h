#pragma once
// The preview's per-channel stems: each channel of the song rendered alone by a
// `sillow-tool audio --channel N` child in the background, and the mix of the channels
// that are heard, for muting and soloing while the show plays.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ProgramPipe.h"

class PreviewStems {
 public:
  // songFile "" renders the built-in song.
  PreviewStems(std::string songFile, int channelCount);
  ~PreviewStems();  // ends the children, removes their files
  PreviewStems(const PreviewStems&) = delete;
  PreviewStems& operator=(const PreviewStems&) = delete;

  // Collects finished stems and starts the next renders (a few at a time); call between
  // frames. True once every stem is in; "" or what failed in error().
  bool poll();
  const std::string& error() const { return error_; }

  // The sum of the audible channels' stems, clipped, as interleaved stereo frames.
  std::vector<int16_t> mix(const std::vector<bool>& audible) const;

 private:
  struct Render {
    int channel;
    std::string path;
    std::unique_ptr<ProgramPipe> child;
  };
  std::string songFile_;
  std::vector<std::vector<int16_t>> stems_;
  std::vector<bool> done_;
  std::vector<Render> running_;
  int next_ = 0;
  std::string error_;
};
