/*
 * Finds out whether an input can be used by trying it: stat tells a missing path or a directory,
 * and opening the file and reading one byte tells the rest. The PNG check runs the general one
 * first, so its own message is left for files that can be read but start with other bytes.
 */
#include "InputFiles.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

std::string inputFileProblem(const std::string& path, bool emptyIsValid) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return "cannot read " + path + ": " + std::strerror(errno);
  if (S_ISDIR(info.st_mode)) return path + " is a directory";
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return "cannot read " + path + ": " + std::strerror(errno);
  const bool empty = std::fgetc(file) == EOF;
  std::fclose(file);
  return empty && !emptyIsValid ? path + " is empty" : "";
}

std::string pngFileProblem(const std::string& path) {
  if (std::string problem = inputFileProblem(path); !problem.empty()) return problem;
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  unsigned char start[8] = {};
  FILE* file = std::fopen(path.c_str(), "rb");
  // A file shorter than 8 bytes gives a smaller count and is reported as not a PNG, as is one that
  // no longer opens.
  const size_t got = file ? std::fread(start, 1, sizeof start, file) : 0;
  if (file) std::fclose(file);
  return got == sizeof start && std::memcmp(start, kSignature, sizeof start) == 0 ? "" : path + " is not a PNG file";
}
