#include "platform/FontFaceResolver.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <vector>

namespace platform {

namespace {

// The show asks for variable-pitch faces of the Roman family: a face that cannot be found
// gives way to a serif one.
constexpr const char* kDefaultFamily = "serif";
constexpr const char* kGenericFamilies[] = {"sans-serif", "serif", "monospace", "fantasy", "cursive"};

// The family list of a pattern after fontconfig's substitutions: the name, its aliases
// and the generic families with their preferred faces.
std::vector<std::string> families(FcPattern* pattern) {
  std::vector<std::string> names;
  FcChar8* value = nullptr;
  for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &value) == FcResultMatch; ++i) {
    names.emplace_back(reinterpret_cast<const char*>(value));
  }
  return names;
}

bool sameFamily(const std::string& a, const std::string& b) {
  return FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(a.c_str()),
                            reinterpret_cast<const FcChar8*>(b.c_str())) == 0;
}

// The names at which a substituted family list stops naming the face and its aliases and
// starts the generic fallbacks: the generic names and the first face each generic prefers.
const std::vector<std::string>& genericFamilyStarts() {
  static const std::vector<std::string> starts = [] {
    std::vector<std::string> result;
    for (const char* generic : kGenericFamilies) {
      result.emplace_back(generic);
      FcPattern* pattern = FcPatternCreate();
      FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(generic));
      FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
      std::vector<std::string> expanded = families(pattern);
      if (!expanded.empty()) result.push_back(expanded.front());
      FcPatternDestroy(pattern);
    }
    return result;
  }();
  return starts;
}

// True when the matched family is the requested name or one of its aliases rather than a
// generic fallback.
bool namesTheFace(const std::vector<std::string>& substituted, const std::string& matched) {
  const std::vector<std::string>& starts = genericFamilyStarts();
  for (const std::string& family : substituted) {
    if (sameFamily(family, matched)) return true;
    bool generic = std::any_of(starts.begin(), starts.end(),
                               [&](const std::string& start) { return sameFamily(family, start); });
    if (generic) return false;
  }
  return false;
}

int fontconfigWeight(int weight) {
  if (weight <= 0) weight = 400;
  return FcWeightFromOpenType(std::min(weight, 1000));
}

// Matches one family name; on success fills the face and returns the substituted family list.
bool match(const char* family, int weight, bool italic, ResolvedFace* face,
           std::vector<std::string>* substituted) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(pattern, FC_WEIGHT, fontconfigWeight(weight));
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  *substituted = families(pattern);

  FcResult result = FcResultNoMatch;
  FcPattern* matched = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!matched) return false;

  FcChar8* path = nullptr;
  FcChar8* name = nullptr;
  bool ok = FcPatternGetString(matched, FC_FILE, 0, &path) == FcResultMatch &&
            FcPatternGetString(matched, FC_FAMILY, 0, &name) == FcResultMatch;
  if (ok) {
    face->path = reinterpret_cast<const char*>(path);
    face->family = reinterpret_cast<const char*>(name);
    face->index = 0;
    FcPatternGetInteger(matched, FC_INDEX, 0, &face->index);
    FcBool embolden = FcFalse;
    FcPatternGetBool(matched, FC_EMBOLDEN, 0, &embolden);
    face->embolden = embolden == FcTrue;
    FcMatrix* matrix = nullptr;
    face->shear = FcPatternGetMatrix(matched, FC_MATRIX, 0, &matrix) == FcResultMatch ? matrix->xy : 0.0;
  }
  FcPatternDestroy(matched);
  return ok;
}

}  // namespace

bool resolveFontFace(const char* name, int weight, bool italic, ResolvedFace* face) {
  if (!FcInit()) return false;
  std::vector<std::string> substituted;
  *face = ResolvedFace();
  if (name && *name) {
    if (match(name, weight, italic, face, &substituted) && namesTheFace(substituted, face->family)) {
      return true;
    }
    face->substituted = true;
  }
  return match(kDefaultFamily, weight, italic, face, &substituted);
}

}  // namespace platform
