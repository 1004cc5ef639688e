/*
 * Compares snapshots of file times and sizes, and reports a change only when two looks in a row
 * agree on it.
 */
#include "FileStamps.h"

#include <sys/stat.h>

FileStamps::FileStamps(std::vector<std::string> files) : files_(std::move(files)) { accepted_ = pending_ = look(); }

FileStamps::Snapshot FileStamps::look() const {
  Snapshot snapshot;
  for (const std::string& path : files_) {
    struct stat info;
    Stamp stamp;
    if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
      stamp.modified = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
      stamp.size = static_cast<int64_t>(info.st_size);
    }
    snapshot[path] = stamp;
  }
  return snapshot;
}

bool FileStamps::changed() {
  const Snapshot now = look();
  const bool settled = now == pending_;
  pending_ = now;
  // From accepted A, looks B and B give false, then true; looks B and A report nothing.
  if (now == accepted_ || !settled) return false;
  accepted_ = now;
  return true;
}
