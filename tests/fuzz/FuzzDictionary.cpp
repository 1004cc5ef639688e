// Prints a libFuzzer dictionary for one fuzz target: the node and parameter names of the
// parameter table and values at and past its ranges' ends, so that mutations reach the
// values that once crashed or hung the engine.
// usage: fuzz_dictionary song|scene|mesh

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "factories/SceneNodeTable.h"
#include "synth/SynthParameters.h"

namespace {

// Number texts for both text formats. -2e9 still fits an int32 where 1e30 does not, and 2147483647
// and -2147483648 are the int32 ends.
const char* const kExtremes[] = {"1e30", "-1e30", "1e9", "-2e9", "-300", "2147483647", "-2147483648",
                                 "100000", "nan", "inf", "-inf", "-1", "0", "1e-30"};

// Prints one quoted dictionary entry, with quotes, backslashes and bytes outside printable ASCII
// as hex escapes: a newline becomes \x0A. Taking the bytes as unsigned keeps values from 128 up at
// two hex digits, which is what the five-byte buffer has room for.
void entry(const std::string& text) {
  std::string escaped;
  for (unsigned char c : text) {
    char hex[5];
    std::snprintf(hex, sizeof hex, "\\x%02X", c);
    escaped += c == '"' || c == '\\' || c < 32 || c > 126 ? std::string(hex) : std::string(1, static_cast<char>(c));
  }
  std::printf("\"%s\"\n", escaped.c_str());
}

// Nine significant digits identify a float: 0.1f widened to double prints as 0.100000001.
std::string number(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", x);
  return text;
}

// A range of 0 to 1 adds 0, 1 and 2. If either end is infinite or NaN, neither is added.
void rangeEnds(std::set<std::string>& values, const ParameterSpec& p) {
  if (!std::isfinite(p.low) || !std::isfinite(p.high)) return;
  values.insert(number(p.low));
  values.insert(number(p.high));
  values.insert(number(p.high + 1));
}

// The sets drop duplicates, so a parameter name shared by several node types is printed once.
void song() {
  std::set<std::string> words = {"voice\n", "instrument\n", "modulation\n", "settings ", "params", "in0=", "in1=",
                                 "in2=", "in3=", "route=2.16.1:", "set:", "channel 0\n", "order ", "end\n", "pattern "};
  std::set<std::string> values(std::begin(kExtremes), std::end(kExtremes));
  for (const SynthNodeSpec& type : synthNodeSpecs()) {
    words.insert(" " + type.name + " ");
    for (const ParameterSpec& p : type.params) {
      words.insert(p.name + "=");
      rangeEnds(values, p);
    }
  }
  // Settings add their names only, not their range ends.
  for (const ParameterSpec& p : instrumentSettingsSpec().params) words.insert(p.name + "=");
  for (const std::string& w : words) entry(w);
  for (const std::string& v : values) entry(v);
}

void scene() {
  std::set<std::string> words = {"node ", " at ", " span ", "page ", "root ", "input ", "drive "};
  std::set<std::string> values(std::begin(kExtremes), std::end(kExtremes));
  for (const SceneNodeType& type : sceneNodeTypes()) {
    words.insert(type.name + " ");
    for (const ParameterSpec& p : type.params) {
      words.insert("  " + p.name + " ");
      rangeEnds(values, p);
    }
  }
  for (const std::string& w : words) entry(w);
  for (const std::string& v : values) entry(v);
}

// Raw little-endian int32 and float values for the mesh target.
void mesh() {
  // The explicit length of 4 keeps zero bytes, which would end a C string: on a little-endian
  // machine 1025 gives \x01\x04\x00\x00.
  auto bytes = [](const void* value) { entry(std::string(static_cast<const char*>(value), 4)); };
  for (int32_t v : {INT32_MAX, INT32_MIN, 100000, 1025, 1024, 20, 12, 9, 8, 2, 1, 0, -1}) bytes(&v);
  for (float v : {1e30f, -1e30f, 0.0f, 1.0f, -1.0f, 1e-30f, NAN, INFINITY}) bytes(&v);
}

}  // namespace

int main(int argc, char** argv) {
  // Without an argument the kind is empty, matches no target and ends in the usage message.
  const std::string kind = argc > 1 ? argv[1] : "";
  if (kind == "song") {
    song();
  } else if (kind == "scene") {
    scene();
  } else if (kind == "mesh") {
    mesh();
  } else {
    std::fprintf(stderr, "usage: fuzz_dictionary song|scene|mesh\n");
    return 2;
  }
  return 0;
}
