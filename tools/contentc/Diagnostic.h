#pragma once
// A message about a line of a source file, kept as data until it is shown.

#include <algorithm>
#include <string>
#include <vector>

struct Diagnostic {
  int line;
  std::string message;
  std::string file = "";  // "" (or the source's own name): the source being compiled; else a shader file
};

// "file:line: message".
inline std::string formatDiagnostic(const std::string& fileName, const Diagnostic& d) {
  return (d.file.empty() ? fileName : d.file) + ":" + std::to_string(d.line) + ": " + d.message;
}

// The diagnostics in line order, the source's own first, then each other file's (those of one
// line in the order they were found), formatted.
inline std::vector<std::string> formatDiagnostics(const std::string& fileName, std::vector<Diagnostic> diagnostics) {
  auto file = [&](const Diagnostic& d) { return d.file == fileName ? std::string() : d.file; };
  std::stable_sort(diagnostics.begin(), diagnostics.end(), [&](const Diagnostic& a, const Diagnostic& b) {
    return file(a) != file(b) ? file(a) < file(b) : a.line < b.line;
  });
  std::vector<std::string> lines;
  for (const Diagnostic& d : diagnostics) lines.push_back(formatDiagnostic(fileName, d));
  return lines;
}
