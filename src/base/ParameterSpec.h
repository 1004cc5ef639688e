#pragma once
// What content may write into one node parameter: its name, its kind and the values the
// node's arithmetic is built for. Both content compilers refuse values outside the range,
// and the author's reference is generated from the same rows (unit, default, meaning).

#include <cmath>
#include <cstdio>
#include <string>

struct ParameterSpec {
  // Parameter number as the node addresses it: from 1 for synthesizer nodes, from 0 for
  // scene nodes.
  int slot;
  std::string name;
  // f number, i integer (truncated), e enumeration (truncated), and for scene nodes only:
  // t placeholder, L function link, x shader text, s string, c colour, v vector.
  char kind;
  // Valid values, inclusive; a value outside them (or no number at all) is refused.
  double low = -HUGE_VAL;
  double high = HUGE_VAL;
  const char* unit = "";
  double defaultValue = 0.0;
  const char* meaning = "";
  bool linkable = false;  // scene parameters that an animation may drive
};

// Whether the parameter holds one number that a range applies to.
inline bool isNumericKind(char kind) { return kind == 'f' || kind == 'i' || kind == 'e'; }

// NaN is outside every range.
inline bool inRange(const ParameterSpec& spec, double value) { return value >= spec.low && value <= spec.high; }

// "between A and B", "at least A" or "at most B": what a refusal says the value must be.
inline std::string rangeText(const ParameterSpec& spec) {
  auto number = [](double x) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", x);
    return std::string(text);
  };
  if (std::isinf(spec.high)) return "at least " + number(spec.low);
  if (std::isinf(spec.low)) return "at most " + number(spec.high);
  return "between " + number(spec.low) + " and " + number(spec.high);
}
