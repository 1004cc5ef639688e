/*
 * Compiles and links GL programs and feeds them their uniforms. linkProgram sorts the active
 * uniforms into the record's tables, where a location of -1 means the program does not use that
 * one; the feeding functions go by these tables. To draw, makeProgramCurrent comes first, since
 * glUniform calls reach only the program in use, and bindNoiseTextures then tells the caller which
 * unit bindProgramInput can start from. Matrices are only noted here and sent later by the code in
 * MatrixUniforms.
 */
#include "gpu/Programs.h"

#include <cstdio>
#include <cstring>

#include "gpu/MatrixUniforms.h"
#include "gpu/RenderState.h"
#include "gpu/RenderTarget.h"
#include "gpu/ZRenderContext.h"
#include "platform/GlEntryPoints.h"

namespace {

void logToStderr(const char* log) { std::fprintf(stderr, "%s\n", log); }

// GL supplies these fixed-function matrices itself; skipping them keeps them from taking custom
// slots.
constexpr const char* kIgnoredNames[] = {"gl_ModelViewProjectionMatrix", "gl_ModelViewMatrix", "gl_NormalMatrix"};


// Input index 0 to 3 when name is "input<k>" followed by suffix, else -1.
int inputIndex(const char* name, const char* suffix) {
  if (std::strncmp(name, "input", 5) != 0) return -1;
  char k = name[5];
  if (k < '0' || k > '3') return -1;
  // The whole rest must match: "input2active" with suffix "active" gives 2, but "input12" gives -1
  // and ends up as a custom int.
  return std::strcmp(name + 6, suffix) == 0 ? k - '0' : -1;
}

// Files one active uniform under the first class its name matches.
void classifyUniform(ProgramRecord& record, const char* name, int location) {
  for (const char* ignored : kIgnoredNames)
    if (std::strcmp(name, ignored) == 0) return;
  if (int k = inputIndex(name, ""); k >= 0) {
    record.inputLocations[k] = location;
    return;
  }
  if (int k = inputIndex(name, "active"); k >= 0) {
    record.inputActiveLocations[k] = location;
    return;
  }
  for (int b = 0; b < kBuiltinUniformCount; ++b) {
    if (std::strcmp(name, kBuiltinUniformNames[b]) == 0) {
      record.builtinLocations[b] = location;
      return;
    }
  }
  if (record.uniformCount >= ProgramRecord::kMaxCustomUniforms) return;  // the table is full
  UniformEntry& entry = record.customUniforms[record.uniformCount++];
  // Names are cut to 49 characters and a terminator.
  std::snprintf(entry.name, sizeof(entry.name), "%s", name);
  entry.location = location;
  entry.kind = customUniformKind(name);
}

}  // namespace

int customUniformKind(const char* name) {
  switch (name[0]) {
    case 'f': return kUniformFloat;
    case 'i': return kUniformInt;
    case 'v': return kUniformVec3;
    case 'c': return kUniformColor;
  }
  return kUniformOther;
}

// May be null; a failed compilation then drops its log unless the caller passed a string.
void (*gShaderLogMessage)(const char* log) = logToStderr;

const char* builtinUniformName(int b) { return kBuiltinUniformNames[b]; }

bool compileShaderTexts(unsigned& shader, unsigned glType, const std::vector<const char*>& texts, std::string* log) {
  // A shader still attached to a program is only marked here; GL frees it once it is detached.
  if (shader) glDeleteShader(shader);
  shader = glCreateShader(glType);
  glShaderSource(shader, static_cast<GLsizei>(texts.size()), texts.data(), nullptr);
  glCompileShader(shader);

  GLint status = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
  if (status) return true;
  char text[2048] = {};
  glGetShaderInfoLog(shader, sizeof(text), nullptr, text);
  if (log) {
    *log = text;
  } else if (gShaderLogMessage) {
    gShaderLogMessage(text);
  }
  return false;
}

void linkProgram(ProgramRecord& record, unsigned first, unsigned second, std::string* log) {
  record.error = nullptr;
  if (record.program) glDeleteProgram(record.program);
  record.program = glCreateProgram();
  glAttachShader(record.program, first);
  glAttachShader(record.program, second);
  glLinkProgram(record.program);

  GLint status = 0;
  glGetProgramiv(record.program, GL_LINK_STATUS, &status);
  if (!status) {
    record.error = "Linking error.";
    char text[2048] = {};
    glGetProgramInfoLog(record.program, sizeof(text), nullptr, text);
    if (log) *log = text;
    return;
  }

  record.vertexShader = first;
  record.fragmentShader = second;
  // The scan below writes only what it finds, so locations from an earlier link must be cleared
  // first.
  for (int k = 0; k < 4; ++k) record.inputLocations[k] = record.inputActiveLocations[k] = -1;
  for (int& location : record.builtinLocations) location = -1;
  // A newly linked program starts with its own uniform values, so a matrix equal to the last one
  // sent must still be sent again.
  for (bool& sent : record.matrixSent) sent = false;
  record.uniformCount = 0;

  GLint active = 0;
  glGetProgramiv(record.program, GL_ACTIVE_UNIFORMS, &active);
  for (GLint i = 0; i < active; ++i) {
    char name[sizeof(UniformEntry::name)] = {};
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(record.program, i, sizeof(name), nullptr, &size, &type, name);
    // The index i is not a location, so the location is looked up by name.
    classifyUniform(record, name, glGetUniformLocation(record.program, name));
  }
}

void makeProgramCurrent(ProgramRecord* record) {
  ZRenderContext* rc = gRenderContext;
  if (record->program == rc->currentProgram) return;
  // Must come before currentRecord changes: matrices still pending are sent on leaving the old
  // program, and sendPendingMatrixUniforms drops them if their record is no longer current.
  glUseProgram(record->program);
  rc->currentProgram = record->program;
  rc->currentRecord = record;
}

void feedBuiltinUniforms(ProgramRecord* record) {
  if (record->builtinLocations[kRtWidth] != -1 || record->builtinLocations[kRtHeight] != -1) {
    int width = 0, height = 0;
    currentViewportSize(&width, &height);
    if (record->builtinLocations[kRtWidth] != -1)
      glUniform1f(record->builtinLocations[kRtWidth], static_cast<float>(width));
    if (record->builtinLocations[kRtHeight] != -1)
      glUniform1f(record->builtinLocations[kRtHeight], static_cast<float>(height));
  }
  // Reads the context's current record, not the argument, so the two must be the same.
  feedMatrixUniforms();
  gRenderContext->currentMaterial = nullptr;
}

int bindNoiseTextures(ProgramRecord* record) {
  ZRenderContext* rc = gRenderContext;
  // Units are handed out without gaps: a program reading only gradTexture gets it on unit 0, and
  // the result is 1.
  int unit = 0;
  if (record->builtinLocations[kPermTexture] != -1) {
    bindTexture(rc->permTexture, unit);
    glUniform1i(record->builtinLocations[kPermTexture], unit);
    ++unit;
  }
  if (record->builtinLocations[kGradTexture] != -1) {
    bindTexture(rc->gradTexture, unit);
    glUniform1i(record->builtinLocations[kGradTexture], unit);
    ++unit;
  }
  return unit;
}

void bindProgramInput(ProgramRecord* record, int i, int unit, bool active, unsigned name) {
  if (active)
    bindTextureSampled(name, unit, kWrapRepeat, kFilterLinear);
  else
    bindTexture(gRenderContext->blankTexture, unit);
  // No check for -1 is needed, as GL ignores a uniform call with that location.
  glUniform1i(record->inputLocations[i], unit);
  if (record->inputActiveLocations[i] != -1) glUniform1i(record->inputActiveLocations[i], active ? 1 : 0);
}
