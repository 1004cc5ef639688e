#pragma once
// How a fuzz target reports a broken property: the message and the text that broke it,
// then an abort, which libFuzzer records as a crash with its input.

#include <cstdio>
#include <cstdlib>
#include <string>

[[noreturn]] inline void fuzzFailure(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s\n%s\n", what, detail.c_str());
  std::abort();
}
