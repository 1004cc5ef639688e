#pragma once
// GL helpers for tests that read uniforms back from a program.

#include "platform/GlContext.h"
#include "platform/GlEntryPoints.h"

// Compiles one shader text; a failed compile shows up as a failed link.
inline GLuint compileShaderText(GLenum type, const char* source) {
  GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  return shader;
}

// glGetUniformfv is not in the show's entry-point table; tests fetch it themselves.
inline PFNGLGETUNIFORMFVPROC uniformReader() {
  return reinterpret_cast<PFNGLGETUNIFORMFVPROC>(platform::glProcAddress("glGetUniformfv"));
}
