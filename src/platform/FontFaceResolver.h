#pragma once
// Face names to font files through fontconfig.

#include <string>

namespace platform {

struct ResolvedFace {
  std::string path;      // font file
  int index = 0;         // face index inside the file
  std::string family;    // family name of the face
  bool substituted = false;  // neither the name nor a metric-compatible clone was found
  bool embolden = false; // the weight asks for a bolder face than the file has
  double shear = 0.0;    // x shear (x += shear * y) for a slanted face the file lacks
};

// Resolves a face name with a GDI-style weight (1..1000, 0 meaning 400) and italic flag.
// When neither the name nor one of its aliases is installed, the result is the default
// face for that weight and slant, marked substituted. An empty or null name asks for the
// default face. Returns false when fontconfig finds no face at all.
bool resolveFontFace(const char* name, int weight, bool italic, ResolvedFace* face);

}  // namespace platform
