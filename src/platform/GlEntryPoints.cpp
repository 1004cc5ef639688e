/*
 * Fills the function table from one list of rows and names the first thing the current context
 * lacks, testing version, then extension, then the loaded pointers.
 */
#include "platform/GlEntryPoints.h"

#include <cstdio>

#include "platform/GlContext.h"

GlEntryPoints gGl;
void (*gBeforeProgramUse)() = nullptr;

void loadGlEntryPoints() {
#define SILLOW_GL_LOAD(type, name, used) gGl.name##_ = reinterpret_cast<type>(platform::glProcAddress(#name));
  SILLOW_GL_ENTRY_POINTS(SILLOW_GL_LOAD)
#undef SILLOW_GL_LOAD
}

// Programs, uniforms, glDrawBuffers, glActiveTexture and glBlendEquation are core in
// OpenGL 2.0; the framebuffer functions come from EXT_framebuffer_object.
std::string missingGlFeature(const std::string& version, const std::string& extensions) {
  int major = 0, minor = 0;
  // "2.1 Mesa" gives major 2 and passes; an empty string, as for a null glGetString result, reads
  // no numbers and counts as too old.
  if (std::sscanf(version.c_str(), "%d.%d", &major, &minor) != 2 || major < 2) return "OpenGL 2.0";
  // The added spaces let the first and last names match too, while a longer name that merely
  // contains this one does not.
  if ((" " + extensions + " ").find(" GL_EXT_framebuffer_object ") == std::string::npos)
    return "GL_EXT_framebuffer_object";
  return {};
}

std::string missingGlEntryPoint() {
  const auto text = [](GLenum name) {
    const GLubyte* s = glGetString(name);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
  };
  std::string feature = missingGlFeature(text(GL_VERSION), text(GL_EXTENSIONS));
  if (!feature.empty()) return feature;
#define SILLOW_GL_CHECK(type, name, used) \
  if (used && !gGl.name##_) return #name;
  SILLOW_GL_ENTRY_POINTS(SILLOW_GL_CHECK)
#undef SILLOW_GL_CHECK
  return {};
}
