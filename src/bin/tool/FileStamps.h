#pragma once
// Notices saved changes to a set of files by their modification times and sizes.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class FileStamps {
 public:
  // Watches the files named (a missing file counts as a state of its own).
  explicit FileStamps(std::vector<std::string> files);

  // True once the files differ from the last accepted look and have stayed the same since
  // the look before (an editor may be halfway through saving); that look is then accepted.
  bool changed();

 private:
  struct Stamp {
    int64_t modified = -1;  // nanoseconds; -1 for a missing file
    int64_t size = -1;
    bool operator==(const Stamp&) const = default;
  };
  using Snapshot = std::map<std::string, Stamp>;
  Snapshot look() const;

  std::vector<std::string> files_;
  Snapshot accepted_, pending_;
};
