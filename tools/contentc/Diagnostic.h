#pragma once
// A message about a line of a source file, kept as data until it is shown.

#include <algorithm>
#include <string>
#include <vector>

struct Diagnostic {
  int line;
  std::string message;
};

// "file:line: message".
inline std::string formatDiagnostic(const std::string& fileName, const Diagnostic& d) {
  return fileName + ":" + std::to_string(d.line) + ": " + d.message;
}

// The diagnostics in line order (those of one line in the order they were found), formatted.
inline std::vector<std::string> formatDiagnostics(const std::string& fileName, std::vector<Diagnostic> diagnostics) {
  std::stable_sort(diagnostics.begin(), diagnostics.end(),
                   [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
  std::vector<std::string> lines;
  for (const Diagnostic& d : diagnostics) lines.push_back(formatDiagnostic(fileName, d));
  return lines;
}
