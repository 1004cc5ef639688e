#pragma once
// OpenGL entry points beyond 1.1, fetched at run time into one table and called under
// their OpenGL names. Include this header (not GL/gl.h) wherever GL is used.

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <string>

// X(pointer type, name, called by the program)
#define SILLOW_GL_ENTRY_POINTS(X)                                   \
  X(PFNGLCREATEPROGRAMPROC, glCreateProgram, true)                  \
  X(PFNGLDELETEPROGRAMPROC, glDeleteProgram, true)                  \
  X(PFNGLUSEPROGRAMPROC, glUseProgram, true)                        \
  X(PFNGLATTACHSHADERPROC, glAttachShader, true)                    \
  X(PFNGLDETACHSHADERPROC, glDetachShader, false)                   \
  X(PFNGLLINKPROGRAMPROC, glLinkProgram, true)                      \
  X(PFNGLGETPROGRAMIVPROC, glGetProgramiv, true)                    \
  X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog, true)            \
  X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation, true)        \
  X(PFNGLUNIFORM1IPROC, glUniform1i, true)                          \
  X(PFNGLUNIFORM2IPROC, glUniform2i, false)                         \
  X(PFNGLUNIFORM3IPROC, glUniform3i, false)                         \
  X(PFNGLUNIFORM4IPROC, glUniform4i, false)                         \
  X(PFNGLUNIFORM1IVPROC, glUniform1iv, false)                       \
  X(PFNGLUNIFORM2IVPROC, glUniform2iv, false)                       \
  X(PFNGLUNIFORM3IVPROC, glUniform3iv, false)                       \
  X(PFNGLUNIFORM4IVPROC, glUniform4iv, false)                       \
  X(PFNGLUNIFORM1FPROC, glUniform1f, true)                          \
  X(PFNGLUNIFORM2FPROC, glUniform2f, false)                         \
  X(PFNGLUNIFORM3FPROC, glUniform3f, false)                         \
  X(PFNGLUNIFORM4FPROC, glUniform4f, false)                         \
  X(PFNGLUNIFORM1FVPROC, glUniform1fv, false)                       \
  X(PFNGLUNIFORM2FVPROC, glUniform2fv, false)                       \
  X(PFNGLUNIFORM3FVPROC, glUniform3fv, true)                        \
  X(PFNGLUNIFORM4FVPROC, glUniform4fv, true)                        \
  X(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv, true)            \
  X(PFNGLUNIFORMMATRIX3FVPROC, glUniformMatrix3fv, true)            \
  X(PFNGLGETATTRIBLOCATIONPROC, glGetAttribLocation, false)         \
  X(PFNGLVERTEXATTRIB1FPROC, glVertexAttrib1f, false)               \
  X(PFNGLVERTEXATTRIB1FVPROC, glVertexAttrib1fv, false)             \
  X(PFNGLVERTEXATTRIB2FVPROC, glVertexAttrib2fv, false)             \
  X(PFNGLVERTEXATTRIB3FVPROC, glVertexAttrib3fv, false)             \
  X(PFNGLVERTEXATTRIB4FVPROC, glVertexAttrib4fv, false)             \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray, false) \
  X(PFNGLBINDATTRIBLOCATIONPROC, glBindAttribLocation, false)       \
  X(PFNGLCREATESHADERPROC, glCreateShader, true)                    \
  X(PFNGLDELETESHADERPROC, glDeleteShader, true)                    \
  X(PFNGLSHADERSOURCEPROC, glShaderSource, true)                    \
  X(PFNGLCOMPILESHADERPROC, glCompileShader, true)                  \
  X(PFNGLGETSHADERIVPROC, glGetShaderiv, true)                      \
  X(PFNGLGETACTIVEUNIFORMPROC, glGetActiveUniform, true)            \
  X(PFNGLGENBUFFERSPROC, glGenBuffers, false)                       \
  X(PFNGLBINDBUFFERPROC, glBindBuffer, false)                       \
  X(PFNGLBUFFERDATAPROC, glBufferData, false)                       \
  X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer, false)     \
  X(PFNGLGENFRAMEBUFFERSEXTPROC, glGenFramebuffersEXT, true)        \
  X(PFNGLBINDFRAMEBUFFEREXTPROC, glBindFramebufferEXT, true)        \
  X(PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC, glCheckFramebufferStatusEXT, true) \
  X(PFNGLFRAMEBUFFERTEXTURE2DEXTPROC, glFramebufferTexture2DEXT, true) \
  X(PFNGLDRAWBUFFERSPROC, glDrawBuffers, true)                      \
  X(PFNGLACTIVETEXTUREPROC, glActiveTexture, true)                  \
  X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog, true)          \
  X(PFNGLGENERATEMIPMAPEXTPROC, glGenerateMipmapEXT, false)         \
  X(PFNGLCLAMPCOLORARBPROC, glClampColorARB, false)                 \
  X(PFNGLWINDOWPOS2IPROC, glWindowPos2i, false)                     \
  X(PFNGLBLENDEQUATIONPROC, glBlendEquation, true)

struct GlEntryPoints {
#define SILLOW_GL_FIELD(type, name, used) type name##_ = nullptr;
  SILLOW_GL_ENTRY_POINTS(SILLOW_GL_FIELD)
#undef SILLOW_GL_FIELD
};

extern GlEntryPoints gGl;

// Fills the table in order through the platform's GL loader. Needs a current context.
void loadGlEntryPoints();

// What the program needs but the current context lacks: "OpenGL 2.0", an extension name or
// the name of an entry point; empty when everything is there. Mesa hands out a stub for any
// name, so the version and extension strings decide first.
std::string missingGlEntryPoint();
// The same decision from a GL_VERSION and a GL_EXTENSIONS string.
std::string missingGlFeature(const std::string& version, const std::string& extensions);

#define glCreateProgram (gGl.glCreateProgram_)
#define glDeleteProgram (gGl.glDeleteProgram_)
#define glUseProgram (gGl.glUseProgram_)
#define glAttachShader (gGl.glAttachShader_)
#define glDetachShader (gGl.glDetachShader_)
#define glLinkProgram (gGl.glLinkProgram_)
#define glGetProgramiv (gGl.glGetProgramiv_)
#define glGetShaderInfoLog (gGl.glGetShaderInfoLog_)
#define glGetUniformLocation (gGl.glGetUniformLocation_)
#define glUniform1i (gGl.glUniform1i_)
#define glUniform2i (gGl.glUniform2i_)
#define glUniform3i (gGl.glUniform3i_)
#define glUniform4i (gGl.glUniform4i_)
#define glUniform1iv (gGl.glUniform1iv_)
#define glUniform2iv (gGl.glUniform2iv_)
#define glUniform3iv (gGl.glUniform3iv_)
#define glUniform4iv (gGl.glUniform4iv_)
#define glUniform1f (gGl.glUniform1f_)
#define glUniform2f (gGl.glUniform2f_)
#define glUniform3f (gGl.glUniform3f_)
#define glUniform4f (gGl.glUniform4f_)
#define glUniform1fv (gGl.glUniform1fv_)
#define glUniform2fv (gGl.glUniform2fv_)
#define glUniform3fv (gGl.glUniform3fv_)
#define glUniform4fv (gGl.glUniform4fv_)
#define glUniformMatrix4fv (gGl.glUniformMatrix4fv_)
#define glUniformMatrix3fv (gGl.glUniformMatrix3fv_)
#define glGetAttribLocation (gGl.glGetAttribLocation_)
#define glVertexAttrib1f (gGl.glVertexAttrib1f_)
#define glVertexAttrib1fv (gGl.glVertexAttrib1fv_)
#define glVertexAttrib2fv (gGl.glVertexAttrib2fv_)
#define glVertexAttrib3fv (gGl.glVertexAttrib3fv_)
#define glVertexAttrib4fv (gGl.glVertexAttrib4fv_)
#define glEnableVertexAttribArray (gGl.glEnableVertexAttribArray_)
#define glBindAttribLocation (gGl.glBindAttribLocation_)
#define glCreateShader (gGl.glCreateShader_)
#define glDeleteShader (gGl.glDeleteShader_)
#define glShaderSource (gGl.glShaderSource_)
#define glCompileShader (gGl.glCompileShader_)
#define glGetShaderiv (gGl.glGetShaderiv_)
#define glGetActiveUniform (gGl.glGetActiveUniform_)
#define glGenBuffers (gGl.glGenBuffers_)
#define glBindBuffer (gGl.glBindBuffer_)
#define glBufferData (gGl.glBufferData_)
#define glVertexAttribPointer (gGl.glVertexAttribPointer_)
#define glGenFramebuffersEXT (gGl.glGenFramebuffersEXT_)
#define glBindFramebufferEXT (gGl.glBindFramebufferEXT_)
#define glCheckFramebufferStatusEXT (gGl.glCheckFramebufferStatusEXT_)
#define glFramebufferTexture2DEXT (gGl.glFramebufferTexture2DEXT_)
#define glDrawBuffers (gGl.glDrawBuffers_)
#define glActiveTexture (gGl.glActiveTexture_)
#define glGetProgramInfoLog (gGl.glGetProgramInfoLog_)
#define glGenerateMipmapEXT (gGl.glGenerateMipmapEXT_)
#define glClampColorARB (gGl.glClampColorARB_)
#define glWindowPos2i (gGl.glWindowPos2i_)
#define glBlendEquation (gGl.glBlendEquation_)
