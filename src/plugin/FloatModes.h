#pragma once
// The floating-point environment the synthesizer renders in, set on the calling thread for
// one scope and the caller's put back after it. A host's audio thread may run with
// flush-to-zero, denormals-are-zero or another rounding; the engine renders as the show does:
// the default environment (denormals kept) with rounding toward zero.

#include <cfenv>

class EngineFloatModes {
 public:
  EngineFloatModes() {
    std::fegetenv(&saved_);
    std::fesetenv(FE_DFL_ENV);  // also clears the SSE flush-to-zero and denormals-are-zero bits
    std::fesetround(FE_TOWARDZERO);
  }
  ~EngineFloatModes() { std::fesetenv(&saved_); }
  EngineFloatModes(const EngineFloatModes&) = delete;
  EngineFloatModes& operator=(const EngineFloatModes&) = delete;

 private:
  std::fenv_t saved_;
};
