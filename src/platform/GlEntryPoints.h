/*
 * Routes GL and GLU calls through two templates. A call such as glBlendEquation(mode) is a macro
 * that hands a function pointer and the arguments to callGl; functions beyond 1.1 take that
 * pointer from gGl, while the older ones and GLU name the linked function. Calls that depend on
 * the current program's uniforms go through callGlUsingProgram, which first runs the hook in
 * gBeforeProgramUse if one is set. With a context current, loadGlEntryPoints has to fill gGl
 * before the first call that uses the table, and missingGlEntryPoint can judge the pointers only
 * after that.
 */
#pragma once
// OpenGL entry points beyond 1.1, fetched at run time into one table, and every GL and GLU
// function the program calls, each called under its OpenGL name through callGl (below).
// Include this header (not GL/gl.h) wherever GL is used; scripts/check-gl-calls finds a
// call that bypasses callGl.

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <string>
#include <type_traits>

#include "base/RoundingMode.h"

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

// One pointer for each row of the list above, null until loadGlEntryPoints runs. Fields, loading
// and checking are generated from the same rows, so a new function needs one row there and one
// wrapper macro below. The third column matters only to missingGlEntryPoint: a pointer marked
// false may stay null unreported, so its row must say true before the program starts to call it.
struct GlEntryPoints {
// The row for glUseProgram becomes the field PFNGLUSEPROGRAMPROC glUseProgram_ = nullptr. The
// trailing underscore keeps the field apart from the macro glUseProgram, which would replace the
// plain name wherever a parenthesis follows it.
#define SILLOW_GL_FIELD(type, name, used) type name##_ = nullptr;
  SILLOW_GL_ENTRY_POINTS(SILLOW_GL_FIELD)
#undef SILLOW_GL_FIELD
};

// The wrappers read this table at each call and do not test for null, so calling one before its
// pointer is loaded jumps through a null pointer.
extern GlEntryPoints gGl;

// Fills the table in order through the platform's GL loader. Needs a current context.
void loadGlEntryPoints();

// What the program needs but the current context lacks: "OpenGL 2.0", an extension name or
// the name of an entry point; empty when everything is there. Mesa hands out a stub for any
// name, so the version and extension strings decide first.
std::string missingGlEntryPoint();
// The same decision from a GL_VERSION and a GL_EXTENSIONS string.
std::string missingGlFeature(const std::string& version, const std::string& extensions);

// Every GL and GLU call of the program runs rounding to nearest, whatever the mode of the
// thread that makes it: the show's start-up leaves the main thread rounding toward zero for
// its own arithmetic, and a GPU never sees the CPU's mode, but a software driver computes on
// the calling thread (softpipe vertex processing, rasterization, shading and format
// conversions; llvmpipe vertex processing and triangle set-up). Mesa also runs queued draws
// inside whichever call comes next, so every call switches, not only the draws. The caller
// converts the arguments to the parameter types under its own mode before the switch, and
// noinline keeps that arithmetic out of the switched scope.
template <typename Result, typename... Params>
[[gnu::noinline]] Result callGl(Result (*function)(Params...), std::type_identity_t<Params>... args) {
  // The parameter types come from the function pointer alone, since std::type_identity_t keeps the
  // arguments out of the deduction; an int can therefore be passed where a GLfloat is expected. By
  // this line the conversion is over: a double variable holding 0.1 has become about 0.099999994
  // if the caller rounds toward zero, or 0.100000001 if it rounds to nearest, and the switch no
  // longer changes it.
  ScopedRounding nearest(FE_TONEAREST);
  // For a void Result this returns a void call, which C++ allows, so one template serves functions
  // with and without a result.
  return function(args...);
}

// Set while the render state holds uniforms it has taken but not sent yet (the matrices of
// gpu/MatrixUniforms); called, and so cleared, before every call that reads the current
// program's uniforms or leaves that program: draws, display-list compiles (a uniform sent
// during one would be compiled instead of sent), program switches, links and deletes.
extern void (*gBeforeProgramUse)();

// callGl for the calls above: what is pending goes first, under the caller's rounding.
template <typename Result, typename... Params>
Result callGlUsingProgram(Result (*function)(Params...), std::type_identity_t<Params>... args) {
  // The arguments are evaluated before the hook runs, so a uniform that an argument expression
  // leaves pending is still sent in time. Nothing here resets the pointer: the hook has to do it,
  // or it would run again before each of these calls.
  if (gBeforeProgramUse) gBeforeProgramUse();
  return callGl(function, args...);
}

// __VA_OPT__ adds the comma only when there are arguments: glCreateProgram() becomes
// callGl(gGl.glCreateProgram_), and glAttachShader(p, s) becomes callGl(gGl.glAttachShader_, p,
// s). The macros are function-like, so a bare name without a parenthesis after it, as in the rows
// above, is left alone.
#define glCreateProgram(...) callGl(gGl.glCreateProgram_ __VA_OPT__(, ) __VA_ARGS__)
#define glDeleteProgram(...) callGlUsingProgram(gGl.glDeleteProgram_ __VA_OPT__(, ) __VA_ARGS__)
// glUniform calls write to the program that is current, so pending values must go out before the
// switch; sent afterwards, they would land in the new program or fail there.
#define glUseProgram(...) callGlUsingProgram(gGl.glUseProgram_ __VA_OPT__(, ) __VA_ARGS__)
#define glAttachShader(...) callGl(gGl.glAttachShader_ __VA_OPT__(, ) __VA_ARGS__)
#define glDetachShader(...) callGl(gGl.glDetachShader_ __VA_OPT__(, ) __VA_ARGS__)
// A successful link sets the program's uniforms back to zero and may give them new locations, so
// values pending from before must not be sent after it.
#define glLinkProgram(...) callGlUsingProgram(gGl.glLinkProgram_ __VA_OPT__(, ) __VA_ARGS__)
#define glGetProgramiv(...) callGl(gGl.glGetProgramiv_ __VA_OPT__(, ) __VA_ARGS__)
#define glGetShaderInfoLog(...) callGl(gGl.glGetShaderInfoLog_ __VA_OPT__(, ) __VA_ARGS__)
#define glGetUniformLocation(...) callGl(gGl.glGetUniformLocation_ __VA_OPT__(, ) __VA_ARGS__)
// The uniform setters use plain callGl, so a hook that sends its values through them does not call
// itself again. A direct set therefore flushes nothing: if a value for the same location is still
// pending, it goes out later and overwrites the direct one.
#define glUniform1i(...) callGl(gGl.glUniform1i_ __VA_OPT__(, ) __VA_ARGS__)
#define glUniform2i(...) callGl(gGl.glUniform2i_ __VA_OPT__(, ) __VA_ARGS__)
#define glUniform3i(...) callGl(gGl.glUniform3i_ __VA_OPT__(, ) __VA_ARGS__)
#define glUniform4i(...) callGl(gGl.glUniform4i_ __VA_OPT__(, ) __VA_ARGS__)
#define glUniform1iv(...) callGl(gGl.glUniform1iv_ __VA_OPT__(, ) __VA_ARGS__)
#define glUniform2iv(...) callGl(gGl.glUniform2iv_ __VA_OPT__(, ) __VA_ARGS__)
#define glUniform3iv(...) callGl(gGl.glUniform3iv_ __VA_OPT__(, ) __VA_ARGS__)
#define glUniform4iv(...) callGl(gGl.glUniform4iv_ __VA_OPT__(, ) __VA_ARGS__)
#define glUniform1f(...) callGl(gGl.glUniform1f_ __VA_OPT__(, ) __VA_ARGS__)
#define glUniform2f(...) callGl(gGl.glUniform2f_ __VA_OPT__(, ) __VA_ARGS__)
#define glUniform3f(...) callGl(gGl.glUniform3f_ __VA_OPT__(, ) __VA_ARGS__)
#define glUniform4f(...) callGl(gGl.glUniform4f_ __VA_OPT__(, ) __VA_ARGS__)
#define glUniform1fv(...) callGl(gGl.glUniform1fv_ __VA_OPT__(, ) __VA_ARGS__)
#define glUniform2fv(...) callGl(gGl.glUniform2fv_ __VA_OPT__(, ) __VA_ARGS__)
#define glUniform3fv(...) callGl(gGl.glUniform3fv_ __VA_OPT__(, ) __VA_ARGS__)
#define glUniform4fv(...) callGl(gGl.glUniform4fv_ __VA_OPT__(, ) __VA_ARGS__)
#define glUniformMatrix4fv(...) callGl(gGl.glUniformMatrix4fv_ __VA_OPT__(, ) __VA_ARGS__)
#define glUniformMatrix3fv(...) callGl(gGl.glUniformMatrix3fv_ __VA_OPT__(, ) __VA_ARGS__)
#define glGetAttribLocation(...) callGl(gGl.glGetAttribLocation_ __VA_OPT__(, ) __VA_ARGS__)
#define glVertexAttrib1f(...) callGl(gGl.glVertexAttrib1f_ __VA_OPT__(, ) __VA_ARGS__)
#define glVertexAttrib1fv(...) callGl(gGl.glVertexAttrib1fv_ __VA_OPT__(, ) __VA_ARGS__)
#define glVertexAttrib2fv(...) callGl(gGl.glVertexAttrib2fv_ __VA_OPT__(, ) __VA_ARGS__)
#define glVertexAttrib3fv(...) callGl(gGl.glVertexAttrib3fv_ __VA_OPT__(, ) __VA_ARGS__)
#define glVertexAttrib4fv(...) callGl(gGl.glVertexAttrib4fv_ __VA_OPT__(, ) __VA_ARGS__)
#define glEnableVertexAttribArray(...) callGl(gGl.glEnableVertexAttribArray_ __VA_OPT__(, ) __VA_ARGS__)
#define glBindAttribLocation(...) callGl(gGl.glBindAttribLocation_ __VA_OPT__(, ) __VA_ARGS__)
#define glCreateShader(...) callGl(gGl.glCreateShader_ __VA_OPT__(, ) __VA_ARGS__)
#define glDeleteShader(...) callGl(gGl.glDeleteShader_ __VA_OPT__(, ) __VA_ARGS__)
#define glShaderSource(...) callGl(gGl.glShaderSource_ __VA_OPT__(, ) __VA_ARGS__)
#define glCompileShader(...) callGl(gGl.glCompileShader_ __VA_OPT__(, ) __VA_ARGS__)
#define glGetShaderiv(...) callGl(gGl.glGetShaderiv_ __VA_OPT__(, ) __VA_ARGS__)
#define glGetActiveUniform(...) callGl(gGl.glGetActiveUniform_ __VA_OPT__(, ) __VA_ARGS__)
#define glGenBuffers(...) callGl(gGl.glGenBuffers_ __VA_OPT__(, ) __VA_ARGS__)
#define glBindBuffer(...) callGl(gGl.glBindBuffer_ __VA_OPT__(, ) __VA_ARGS__)
#define glBufferData(...) callGl(gGl.glBufferData_ __VA_OPT__(, ) __VA_ARGS__)
#define glVertexAttribPointer(...) callGl(gGl.glVertexAttribPointer_ __VA_OPT__(, ) __VA_ARGS__)
#define glGenFramebuffersEXT(...) callGl(gGl.glGenFramebuffersEXT_ __VA_OPT__(, ) __VA_ARGS__)
#define glBindFramebufferEXT(...) callGl(gGl.glBindFramebufferEXT_ __VA_OPT__(, ) __VA_ARGS__)
#define glCheckFramebufferStatusEXT(...) callGl(gGl.glCheckFramebufferStatusEXT_ __VA_OPT__(, ) __VA_ARGS__)
#define glFramebufferTexture2DEXT(...) callGl(gGl.glFramebufferTexture2DEXT_ __VA_OPT__(, ) __VA_ARGS__)
#define glDrawBuffers(...) callGl(gGl.glDrawBuffers_ __VA_OPT__(, ) __VA_ARGS__)
#define glActiveTexture(...) callGl(gGl.glActiveTexture_ __VA_OPT__(, ) __VA_ARGS__)
#define glGetProgramInfoLog(...) callGl(gGl.glGetProgramInfoLog_ __VA_OPT__(, ) __VA_ARGS__)
#define glGenerateMipmapEXT(...) callGl(gGl.glGenerateMipmapEXT_ __VA_OPT__(, ) __VA_ARGS__)
#define glClampColorARB(...) callGl(gGl.glClampColorARB_ __VA_OPT__(, ) __VA_ARGS__)
#define glWindowPos2i(...) callGl(gGl.glWindowPos2i_ __VA_OPT__(, ) __VA_ARGS__)
#define glBlendEquation(...) callGl(gGl.glBlendEquation_ __VA_OPT__(, ) __VA_ARGS__)

// OpenGL 1.1 and GLU, linked directly.
#define glBegin(...) callGlUsingProgram(::glBegin __VA_OPT__(, ) __VA_ARGS__)
// The preprocessor does not expand a macro's name again inside its own expansion, so
// ::glBindTexture here stays the linked function. The leading :: finds it in the global namespace
// from whatever namespace the call stands in.
#define glBindTexture(...) callGl(::glBindTexture __VA_OPT__(, ) __VA_ARGS__)
#define glBlendFunc(...) callGl(::glBlendFunc __VA_OPT__(, ) __VA_ARGS__)
// A list may contain draws, and these read the uniforms when the list is run, so running one
// counts as a draw.
#define glCallList(...) callGlUsingProgram(::glCallList __VA_OPT__(, ) __VA_ARGS__)
#define glCallLists(...) callGlUsingProgram(::glCallLists __VA_OPT__(, ) __VA_ARGS__)
// Clearing fills the buffers without running the current program, so pending uniforms can wait for
// the next draw.
#define glClear(...) callGl(::glClear __VA_OPT__(, ) __VA_ARGS__)
#define glClearColor(...) callGl(::glClearColor __VA_OPT__(, ) __VA_ARGS__)
#define glClearDepth(...) callGl(::glClearDepth __VA_OPT__(, ) __VA_ARGS__)
#define glColor4f(...) callGl(::glColor4f __VA_OPT__(, ) __VA_ARGS__)
#define glColor4fv(...) callGl(::glColor4fv __VA_OPT__(, ) __VA_ARGS__)
#define glColorMask(...) callGl(::glColorMask __VA_OPT__(, ) __VA_ARGS__)
#define glCullFace(...) callGl(::glCullFace __VA_OPT__(, ) __VA_ARGS__)
#define glDeleteLists(...) callGl(::glDeleteLists __VA_OPT__(, ) __VA_ARGS__)
#define glDepthMask(...) callGl(::glDepthMask __VA_OPT__(, ) __VA_ARGS__)
#define glDisable(...) callGl(::glDisable __VA_OPT__(, ) __VA_ARGS__)
#define glEnable(...) callGl(::glEnable __VA_OPT__(, ) __VA_ARGS__)
// A primitive's flush happens at glBegin, because GL rejects glUniform calls between glBegin and
// glEnd. For the same reason the per-vertex calls (color, normal, texture coordinate, vertex) must
// not run the hook.
#define glEnd(...) callGl(::glEnd __VA_OPT__(, ) __VA_ARGS__)
#define glEndList(...) callGl(::glEndList __VA_OPT__(, ) __VA_ARGS__)
// GL keeps the pointer and writes through it during later draws, so the array must outlive
// feedback mode. Call this before glRenderMode(GL_FEEDBACK), which fails without a buffer.
#define glFeedbackBuffer(...) callGl(::glFeedbackBuffer __VA_OPT__(, ) __VA_ARGS__)
#define glFinish(...) callGl(::glFinish __VA_OPT__(, ) __VA_ARGS__)
#define glFlush(...) callGl(::glFlush __VA_OPT__(, ) __VA_ARGS__)
#define glFrontFace(...) callGl(::glFrontFace __VA_OPT__(, ) __VA_ARGS__)
#define glGenLists(...) callGl(::glGenLists __VA_OPT__(, ) __VA_ARGS__)
#define glGenTextures(...) callGl(::glGenTextures __VA_OPT__(, ) __VA_ARGS__)
#define glGetBooleanv(...) callGl(::glGetBooleanv __VA_OPT__(, ) __VA_ARGS__)
#define glGetFloatv(...) callGl(::glGetFloatv __VA_OPT__(, ) __VA_ARGS__)
#define glGetIntegerv(...) callGl(::glGetIntegerv __VA_OPT__(, ) __VA_ARGS__)
#define glGetString(...) callGl(::glGetString __VA_OPT__(, ) __VA_ARGS__)
#define glGetTexImage(...) callGl(::glGetTexImage __VA_OPT__(, ) __VA_ARGS__)
#define glGetTexLevelParameteriv(...) callGl(::glGetTexLevelParameteriv __VA_OPT__(, ) __VA_ARGS__)
#define glGetTexParameteriv(...) callGl(::glGetTexParameteriv __VA_OPT__(, ) __VA_ARGS__)
#define glIsEnabled(...) callGl(::glIsEnabled __VA_OPT__(, ) __VA_ARGS__)
#define glIsList(...) callGl(::glIsList __VA_OPT__(, ) __VA_ARGS__)
#define glLightfv(...) callGl(::glLightfv __VA_OPT__(, ) __VA_ARGS__)
#define glListBase(...) callGl(::glListBase __VA_OPT__(, ) __VA_ARGS__)
// The matrix calls change GL's own matrix stacks and not the uniforms of a program, so they leave
// pending values alone.
#define glLoadIdentity(...) callGl(::glLoadIdentity __VA_OPT__(, ) __VA_ARGS__)
#define glLoadMatrixf(...) callGl(::glLoadMatrixf __VA_OPT__(, ) __VA_ARGS__)
#define glMatrixMode(...) callGl(::glMatrixMode __VA_OPT__(, ) __VA_ARGS__)
#define glMultMatrixf(...) callGl(::glMultMatrixf __VA_OPT__(, ) __VA_ARGS__)
// The flush comes before the list opens, so the glBegin calls inside it find nothing pending as
// long as no uniform is taken while the list is open. One taken in between would be sent by the
// next glBegin and recorded in the list.
#define glNewList(...) callGlUsingProgram(::glNewList __VA_OPT__(, ) __VA_ARGS__)
#define glNormal3f(...) callGl(::glNormal3f __VA_OPT__(, ) __VA_ARGS__)
#define glNormal3fv(...) callGl(::glNormal3fv __VA_OPT__(, ) __VA_ARGS__)
#define glOrtho(...) callGl(::glOrtho __VA_OPT__(, ) __VA_ARGS__)
#define glPixelStorei(...) callGl(::glPixelStorei __VA_OPT__(, ) __VA_ARGS__)
#define glPopAttrib(...) callGl(::glPopAttrib __VA_OPT__(, ) __VA_ARGS__)
#define glPopMatrix(...) callGl(::glPopMatrix __VA_OPT__(, ) __VA_ARGS__)
#define glPushAttrib(...) callGl(::glPushAttrib __VA_OPT__(, ) __VA_ARGS__)
#define glPushMatrix(...) callGl(::glPushMatrix __VA_OPT__(, ) __VA_ARGS__)
#define glReadBuffer(...) callGl(::glReadBuffer __VA_OPT__(, ) __VA_ARGS__)
// The rounding mode can show in the bytes read back: a channel of 0.25 scaled to 0..255 is 63.75,
// which gives 64 to nearest but 63 toward zero in a driver that follows the thread's mode.
#define glReadPixels(...) callGl(::glReadPixels __VA_OPT__(, ) __VA_ARGS__)
// Draws a whole rectangle in one call with no glBegin from the caller, so it has to flush by
// itself.
#define glRectf(...) callGlUsingProgram(::glRectf __VA_OPT__(, ) __VA_ARGS__)
#define glRenderMode(...) callGl(::glRenderMode __VA_OPT__(, ) __VA_ARGS__)
#define glRotatef(...) callGl(::glRotatef __VA_OPT__(, ) __VA_ARGS__)
#define glScalef(...) callGl(::glScalef __VA_OPT__(, ) __VA_ARGS__)
#define glScissor(...) callGl(::glScissor __VA_OPT__(, ) __VA_ARGS__)
#define glTexCoord2f(...) callGl(::glTexCoord2f __VA_OPT__(, ) __VA_ARGS__)
#define glTexCoord2fv(...) callGl(::glTexCoord2fv __VA_OPT__(, ) __VA_ARGS__)
#define glTexCoord4f(...) callGl(::glTexCoord4f __VA_OPT__(, ) __VA_ARGS__)
#define glTexEnvf(...) callGl(::glTexEnvf __VA_OPT__(, ) __VA_ARGS__)
#define glTexImage2D(...) callGl(::glTexImage2D __VA_OPT__(, ) __VA_ARGS__)
#define glTexParameteri(...) callGl(::glTexParameteri __VA_OPT__(, ) __VA_ARGS__)
#define glTranslatef(...) callGl(::glTranslatef __VA_OPT__(, ) __VA_ARGS__)
#define glVertex2f(...) callGl(::glVertex2f __VA_OPT__(, ) __VA_ARGS__)
#define glVertex3f(...) callGl(::glVertex3f __VA_OPT__(, ) __VA_ARGS__)
#define glVertex3fv(...) callGl(::glVertex3fv __VA_OPT__(, ) __VA_ARGS__)
#define glVertex4fv(...) callGl(::glVertex4fv __VA_OPT__(, ) __VA_ARGS__)
#define glViewport(...) callGl(::glViewport __VA_OPT__(, ) __VA_ARGS__)
#define gluDeleteTess(...) callGl(::gluDeleteTess __VA_OPT__(, ) __VA_ARGS__)
// GLU computes this matrix on the CPU, as it does for gluPerspective, so the thread's rounding
// mode can reach the result even when a GPU does the drawing.
#define gluLookAt(...) callGl(::gluLookAt __VA_OPT__(, ) __VA_ARGS__)
#define gluNewTess(...) callGl(::gluNewTess __VA_OPT__(, ) __VA_ARGS__)
#define gluPerspective(...) callGl(::gluPerspective __VA_OPT__(, ) __VA_ARGS__)
#define gluTessBeginContour(...) callGl(::gluTessBeginContour __VA_OPT__(, ) __VA_ARGS__)
#define gluTessBeginPolygon(...) callGl(::gluTessBeginPolygon __VA_OPT__(, ) __VA_ARGS__)
#define gluTessCallback(...) callGl(::gluTessCallback __VA_OPT__(, ) __VA_ARGS__)
#define gluTessEndContour(...) callGl(::gluTessEndContour __VA_OPT__(, ) __VA_ARGS__)
// The tessellator delivers its result by running the registered callbacks inside this call. Their
// code therefore computes rounding to nearest too, whatever mode the caller of gluTessEndPolygon
// had, and arithmetic that needs the caller's mode belongs outside them.
#define gluTessEndPolygon(...) callGl(::gluTessEndPolygon __VA_OPT__(, ) __VA_ARGS__)
#define gluTessNormal(...) callGl(::gluTessNormal __VA_OPT__(, ) __VA_ARGS__)
#define gluTessProperty(...) callGl(::gluTessProperty __VA_OPT__(, ) __VA_ARGS__)
// The last argument is an opaque pointer that GLU hands back to the vertex callback, so what it
// points to must stay in place until gluTessEndPolygon returns; a vector that grows between two
// calls would move it.
#define gluTessVertex(...) callGl(::gluTessVertex __VA_OPT__(, ) __VA_ARGS__)
