#pragma once
// Another program run with a pipe to its standard input (the tool's exports feed ffmpeg).

#include <sys/types.h>

#include <string>
#include <vector>

// The path of an executable named `name` on PATH, or "" when there is none.
std::string findProgram(const std::string& name);

class ProgramPipe {
 public:
  ProgramPipe() = default;
  ~ProgramPipe();
  ProgramPipe(const ProgramPipe&) = delete;
  ProgramPipe& operator=(const ProgramPipe&) = delete;

  // Starts the program at `path` with the arguments (argv[0] included); false with the
  // reason in *error.
  bool start(const std::string& path, const std::vector<std::string>& argv, std::string* error);
  // Writes all bytes to the program's standard input; false when it has stopped reading.
  bool write(const void* data, size_t bytes);
  // Closes its standard input and waits for it; returns its exit code (-1 when a signal ended it).
  int finish();
  // Without waiting: true once the program has ended, with its exit code in *code.
  bool exited(int* code);
  // Ends the program and waits for it.
  void kill();
  // Its process id while it runs, else -1.
  pid_t pid() const { return pid_; }

 private:
  int input_ = -1;
  pid_t pid_ = -1;
};
