/*
 * Finds programs on PATH and runs one as a child process fed through a pipe. After start(), the
 * object owns the pipe's write end and the child's process id; finish(), exited() and kill()
 * release both and set them to -1. That makes a further finish(), such as the destructor's,
 * harmless.
 */
#include "ProgramPipe.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

extern char** environ;

std::string findProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  size_t start = 0;
  // The <= lets an empty last entry count too: an empty entry means the current directory, and an
  // unset PATH is searched as one such entry.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = end > start ? dirs.substr(start, end - start) : ".";
    const std::string candidate = dir + "/" + name;
    struct stat info;
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
      return candidate;
    start = end + 1;
  }
  return "";
}

ProgramPipe::~ProgramPipe() { finish(); }

bool ProgramPipe::start(const std::string& path, const std::vector<std::string>& argv, std::string* error) {
  int fds[2];
  if (pipe(fds) != 0) {
    *error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
  // A program that stops reading makes write() fail instead of ending this process.
  std::signal(SIGPIPE, SIG_IGN);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  // If the child kept its own copy of the write end, it would never see the end of its input.
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const int result = posix_spawn(&pid_, path.c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[0]);
  if (result != 0) {
    close(fds[1]);
    pid_ = -1;
    *error = "cannot run " + path + ": " + std::strerror(result);
    return false;
  }
  input_ = fds[1];
  return true;
}

bool ProgramPipe::write(const void* data, size_t bytes) {
  const char* p = static_cast<const char*>(data);
  while (bytes > 0) {
    const ssize_t n = ::write(input_, p, bytes);
    // A signal may interrupt the call before anything is written, so it is retried; a partial
    // write just advances p.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    bytes -= static_cast<size_t>(n);
  }
  return true;
}

namespace {

int exitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

}  // namespace

int ProgramPipe::finish() {
  // Closing comes before waiting, since a child that reads to the end of its input would otherwise
  // never exit.
  if (input_ >= 0) close(input_);
  input_ = -1;
  if (pid_ <= 0) return -1;
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  return exitCode(status);
}

bool ProgramPipe::exited(int* code) {
  int status = 0;
  // With WNOHANG, waitpid returns 0 while the child still runs. The exit code is delivered once:
  // pid_ is then cleared, and later calls return false.
  if (pid_ <= 0 || waitpid(pid_, &status, WNOHANG) != pid_) return false;
  pid_ = -1;
  if (input_ >= 0) close(input_);
  input_ = -1;
  *code = exitCode(status);
  return true;
}

void ProgramPipe::kill() {
  if (pid_ > 0) ::kill(pid_, SIGTERM);
  finish();
}
