/*
 * Expands one list of GL functions twice: to fill gGl by name lookup, and to find a needed pointer
 * that is null.
 */
#include "render/GlEntryPoints.h"

#include "platform/GlContext.h"

GlEntryPoints gGl;

void loadGlEntryPoints() {
#define SILLOW_GL_LOAD(type, name, used) gGl.name##_ = reinterpret_cast<type>(platform::glProcAddress(#name));
  SILLOW_GL_ENTRY_POINTS(SILLOW_GL_LOAD)
#undef SILLOW_GL_LOAD
}

// Call after loadGlEntryPoints. Returns the first gap in list order, or an empty string; entries
// not marked used are passed over.
std::string missingGlEntryPoint() {
#define SILLOW_GL_CHECK(type, name, used) \
  if (used && !gGl.name##_) return #name;
  SILLOW_GL_ENTRY_POINTS(SILLOW_GL_CHECK)
#undef SILLOW_GL_CHECK
  return {};
}
