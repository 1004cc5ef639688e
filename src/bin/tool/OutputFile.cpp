/*
 * Writes an output under a temporary name and renames it into place on commit. The constructor
 * settles the destination, creates the temporary and registers it for the signal handler, and the
 * destructor removes it if commit did not succeed. The handler's state is shared by the whole
 * process and holds one name, so one output can be guarded at a time. Callers check error(), write
 * and close path(), then commit.
 */
#include "OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/StaleTemporaries.h"

namespace {

const char* const kTemporaryPrefix = ".sillow-";  // then the process id, "-" and the name

// The temporary of the one output being written, removed when Ctrl+C or SIGTERM ends the
// process before it is moved into place.
char gTemporary[PATH_MAX];
volatile std::sig_atomic_t gHasTemporary = 0;
volatile pid_t gWriter = -1;

// Calls only functions that POSIX allows in a signal handler, so nothing here may allocate or use
// stdio. Restoring the default action and raising the signal again lets the parent process see
// that the signal ended this one.
void removeTemporaryAndStop(int number) {
  if (gWriter > 0) {
    kill(gWriter, SIGKILL);
    while (waitpid(gWriter, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  if (gHasTemporary) unlink(gTemporary);
  std::signal(number, SIG_DFL);
  std::raise(number);
}

void removeOnStop(const std::string& path) {
  // A name too long for the buffer goes without removal on a signal; the destructor still removes
  // the file.
  if (path.size() >= sizeof gTemporary) return;
  std::memcpy(gTemporary, path.c_str(), path.size() + 1);
  // Set after the copy, so the handler cannot unlink a half-written name.
  gHasTemporary = 1;
  for (int number : {SIGINT, SIGTERM}) {
    struct sigaction before;
    // A signal that is ignored or has a handler already keeps that setting.
    if (sigaction(number, nullptr, &before) == 0 && before.sa_handler == SIG_DFL) std::signal(number, removeTemporaryAndStop);
  }
}

}  // namespace

OutputFile::OutputFile(const std::string& destination) : destination_(destination), path_(destination) {
  struct stat info;
  if (lstat(destination.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    char target[PATH_MAX];
    if (realpath(destination.c_str(), target)) destination_ = path_ = target;
  }
  if (stat(destination_.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) {
      error_ = destination + " is a directory";
      return;
    }
    // With temporary_ still false, path() stays the destination and commit has nothing to move.
    if (!S_ISREG(info.st_mode)) return;
  }
  // Same folder, so that the move is a rename; the name keeps the extension that tells
  // writers such as ffmpeg the format.
  const size_t slash = destination_.rfind('/');
  // "out/a.png" splits into "out/" and "a.png"; a bare name has an empty folder.
  const std::string folder = slash == std::string::npos ? "" : destination_.substr(0, slash + 1);
  const std::string name = destination_.substr(folder.size());
  removeStaleTemporaries(folder, kTemporaryPrefix, "-" + name);
  path_ = folder + temporaryName(kTemporaryPrefix, "-" + name);
  // O_EXCL refuses a file that already exists, and creating it here reveals an unwritable folder
  // before any work is done.
  const int file = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (file < 0) {
    error_ = "cannot write " + destination + ": " + std::strerror(errno);
    path_ = destination_;
    return;
  }
  close(file);
  temporary_ = true;
  removeOnStop(path_);
}

OutputFile::~OutputFile() {
  gWriter = -1;
  if (!temporary_) return;
  gHasTemporary = 0;
  std::remove(path_.c_str());
}

std::string OutputFile::named(std::string message) const {
  // The search resumes after the inserted name, so a destination that contains path_ is not
  // replaced again.
  for (size_t at = message.find(path_); at != std::string::npos; at = message.find(path_, at + destination_.size()))
    message.replace(at, path_.size(), destination_);
  return message;
}

void OutputFile::writtenBy(pid_t process) { gWriter = process; }

bool OutputFile::commit(std::string* error) {
  if (!temporary_) return true;
  // If the rename fails, temporary_ stays true and the destructor removes the file.
  if (std::rename(path_.c_str(), destination_.c_str()) != 0) {
    *error = "cannot write " + destination_ + ": " + std::strerror(errno);
    return false;
  }
  temporary_ = false;
  gHasTemporary = 0;
  return true;
}
