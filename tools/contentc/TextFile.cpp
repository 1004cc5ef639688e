#include "contentc/TextFile.h"

#include <filesystem>
#include <fstream>
#include <sstream>

bool readTextFile(const std::string& path, std::string* text) {
  // A folder opens as a stream that reads as empty.
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  *text = content.str();
  return true;
}
