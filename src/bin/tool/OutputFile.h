#pragma once
// A command's output file, written under a temporary name beside it and moved over it only
// once complete, so that a run that fails leaves whatever the file held before. An output
// that exists and is not a regular file (a device such as /dev/stdout, a pipe) is written
// in place; a symbolic link is followed to the file it names. Ctrl+C or SIGTERM while the
// temporary exists removes it before the process ends.

#include <sys/types.h>

#include <string>

class OutputFile {
 public:
  // Creates the temporary file; error() says what stands in the way.
  explicit OutputFile(const std::string& destination);
  ~OutputFile();  // removes the temporary unless committed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // "" when path() can be written; else "cannot write DESTINATION: reason" or
  // "DESTINATION is a directory".
  const std::string& error() const { return error_; }

  // The file to write: the temporary, or the destination itself.
  const std::string& path() const { return path_; }

  // A writer's message about path() with the destination named instead.
  std::string named(std::string message) const;

  // The child process that writes path() (-1 for none): Ctrl+C or SIGTERM ends it and waits
  // for it before the temporary goes, or it would finish the file again under that name.
  void writtenBy(pid_t process);

  // Moves the finished temporary onto the destination; false with the reason in *error.
  bool commit(std::string* error);

 private:
  std::string destination_, path_, error_;
  bool temporary_ = false;
};
