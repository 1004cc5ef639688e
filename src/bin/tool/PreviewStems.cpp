/*
 * Renders one stem per channel in child processes of the running executable and sums the audible
 * ones on demand. Repeated calls of poll() move a channel from next_ to running_ when its child
 * starts, and from there into stems_ and done_ when the child has ended. A failure sets error_,
 * which stops new starts and keeps poll() from returning true, while children already running are
 * still collected.
 */
#include "PreviewStems.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

constexpr int kParallelRenders = 4;  // each on one thread, beside the preview's own work

// The frames of a WAV file written by `sillow-tool audio`; false when it holds none.
bool readWav(const std::string& path, std::vector<int16_t>* samples) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  constexpr size_t kHeader = 44;
  if (bytes.size() < kHeader || bytes.compare(0, 4, "RIFF") != 0) return false;
  // The division drops an odd last byte. A file of exactly 44 bytes gives no samples and counts as
  // a failure.
  samples->resize((bytes.size() - kHeader) / sizeof(int16_t));
  std::memcpy(samples->data(), bytes.data() + kHeader, samples->size() * sizeof(int16_t));
  return !samples->empty();
}

}  // namespace

PreviewStems::PreviewStems(std::string songFile, int channelCount)
    : songFile_(std::move(songFile)), stems_(channelCount), done_(channelCount, false) {}

PreviewStems::~PreviewStems() {
  for (Render& r : running_) {
    // kill() waits for the child's end, so the child cannot write to the file after it is removed.
    r.child->kill();
    std::remove(r.path.c_str());
  }
}

bool PreviewStems::poll() {
  for (auto it = running_.begin(); it != running_.end();) {
    int code = 0;
    if (!it->child->exited(&code)) {
      ++it;
      continue;
    }
    if (code != 0 || !readWav(it->path, &stems_[it->channel]))
      error_ = "the stem of channel " + std::to_string(it->channel) + " did not render";
    // Set for a failed stem too, so the final test needs error_ as well as done_.
    done_[it->channel] = true;
    std::remove(it->path.c_str());
    it = running_.erase(it);
  }
  while (error_.empty() && static_cast<int>(running_.size()) < kParallelRenders &&
         next_ < static_cast<int>(stems_.size())) {
    char path[] = "/tmp/sillow-stem-XXXXXX";
    // mkstemp creates the file and so reserves the name; the child then opens it by path.
    const int file = mkstemp(path);
    if (file < 0) {
      error_ = "cannot make a temporary file for a stem";
      break;
    }
    close(file);
    Render r{next_, path, std::make_unique<ProgramPipe>()};
    std::vector<std::string> args = {"sillow-tool", "audio", "--threads", "1", "--channel", std::to_string(next_)};
    if (!songFile_.empty()) args.insert(args.end(), {"--song", songFile_});
    args.push_back(r.path);
    if (!r.child->start("/proc/self/exe", args, &error_)) {
      std::remove(r.path.c_str());
      break;
    }
    running_.push_back(std::move(r));
    ++next_;
  }
  return std::all_of(done_.begin(), done_.end(), [](bool d) { return d; }) && error_.empty();
}

std::vector<int16_t> PreviewStems::mix(const std::vector<bool>& audible) const {
  size_t length = 0;
  // Muted stems count towards the length as well, so muting a channel never shortens the mix.
  for (const std::vector<int16_t>& stem : stems_) length = std::max(length, stem.size());
  // Sums are 32 bits wide so that loud channels add up before clipping: 30000 + 10000 gives 40000,
  // then 32767.
  std::vector<int32_t> sum(length, 0);
  for (size_t c = 0; c < stems_.size(); ++c)
    if (c < audible.size() && audible[c])
      for (size_t i = 0; i < stems_[c].size(); ++i) sum[i] += stems_[c][i];
  std::vector<int16_t> out(length);
  for (size_t i = 0; i < length; ++i) out[i] = static_cast<int16_t>(std::clamp(sum[i], -32767, 32767));
  return out;
}
