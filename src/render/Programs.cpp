/*
 * Compiles shader nodes, links pairs of them into program records, sorts the active uniforms into
 * the record's tables, and later reads those tables to feed a draw. Compiling comes before
 * linking, because the link picks up the GL shader names stored in the nodes. useProgramRecord
 * comes before bindInputTextures, whose sampler uploads go to whichever program is current. The
 * order of the custom table matters: entry i takes its value from parameter first + i.
 */
#include "render/Programs.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "render/GlEntryPoints.h"
#include "render/MatrixUniforms.h"
#include "render/RenderState.h"
#include "render/RenderTarget.h"
#include "render/Shaders.h"
#include "render/ZRenderContext.h"

namespace {

void logToStderr(const char* log) { std::fprintf(stderr, "%s\n", log); }

constexpr const char* kBuiltinNames[kBuiltinUniformCount] = {
    "permTexture",      "gradTexture",     "rtWidth",          "rtHeight",
    "modelMatrix",      "viewMatrix",      "projectionMatrix", "normalMatrix",
    "modelViewMatrix",  "modelViewProjectionMatrix",            "inverseModelViewMatrix",
    "inverseViewMatrix", "inverseModelMatrix"};

constexpr const char* kIgnoredNames[] = {"gl_ModelViewProjectionMatrix", "gl_ModelViewMatrix", "gl_NormalMatrix"};

// The first letter alone picks the kind, whatever type GL reports: "fade" is a float and "count" a
// colour. Other letters and an empty name give kUniformOther, for which useProgramRecord uploads
// nothing.
int kindOfName(const char* name) {
  switch (name[0]) {
    case 'f': return kUniformFloat;
    case 'i': return kUniformInt;
    case 'v': return kUniformVec3;
    case 'c': return kUniformColor;
  }
  return kUniformOther;
}

// Input index 0 to 3 when name is "input<k>" followed by suffix, else -1.
int inputIndex(const char* name, const char* suffix) {
  if (std::strncmp(name, "input", 5) != 0) return -1;
  // After the five-character match, name[5] is at worst the terminator, which fails the range
  // test, so name + 6 is read only behind a digit. "input2active" with suffix "active" gives 2;
  // "input2x" gives -1 for both suffixes in use.
  char k = name[5];
  if (k < '0' || k > '3') return -1;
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
  // The built-in names are tried before the custom table because their first letters would pass
  // for kinds: "viewMatrix" would be filed as a vector and "inverseViewMatrix" as an integer.
  // "input4" matches neither an input nor a built-in, so it does become a custom integer.
  for (int b = 0; b < kBuiltinUniformCount; ++b) {
    if (std::strcmp(name, kBuiltinNames[b]) == 0) {
      record.builtinLocations[b] = location;
      return;
    }
  }
  if (record.uniformCount >= ProgramRecord::kMaxCustomUniforms) return;  // the table is full
  UniformEntry& entry = record.customUniforms[record.uniformCount++];
  std::snprintf(entry.name, sizeof(entry.name), "%s", name);
  entry.location = location;
  entry.kind = kindOfName(name);
}

// The library text that a shader's function-link parameter reaches, or null.
const char* librarySource(ZParam* link) {
  if (!link || !link->function) return nullptr;
  ZNode* library = resolve(link->function->input(0));
  if (!library || library->typeId != ZShader::kLibraryType) return nullptr;
  const char* source = static_cast<ZShader*>(library)->source;
  // A library node without text yields "", so null means only that no library node was reached.
  return source ? source : "";
}

// The GL shader of a resolved shader node, or 0 when the node is not a shader.
unsigned shaderOf(ZNode* node, int requiredType = 0) {
  if (!node || node->typeId < 31 || node->typeId > 33) return 0;
  if (requiredType && node->typeId != requiredType) return 0;
  return static_cast<ZShader*>(node)->shader;
}

}  // namespace

void (*gShaderLogMessage)(const char* log) = logToStderr;

void compileShader(ZShader* node) {
  node->error = nullptr;
  if (node->typeId == ZShader::kLibraryType) return;
  // GL keeps a deleted shader alive while it is attached to a program, so programs linked from the
  // old one keep working.
  if (node->shader) glDeleteShader(node->shader);
  node->shader = glCreateShader(node->glType);

  // The node's own text is the first entry, with "" for null, so the list handed to GL is never
  // empty. GL joins the strings in order, and the null length array marks them as zero-terminated.
  std::vector<const char*> sources{node->source ? node->source : ""};
  for (int i = 1; i <= ZShader::kLibraryLinks && i < node->paramCount; ++i)
    if (const char* text = librarySource(node->params[i])) sources.push_back(text);
  glShaderSource(node->shader, static_cast<GLsizei>(sources.size()), sources.data(), nullptr);
  glCompileShader(node->shader);

  GLint status = 0;
  glGetShaderiv(node->shader, GL_COMPILE_STATUS, &status);
  if (status) return;
  node->error = "Compile error.";
  char log[2048] = {};
  glGetShaderInfoLog(node->shader, sizeof(log), nullptr, log);
  if (gShaderLogMessage) gShaderLogMessage(log);
}

void linkProgram(ProgramRecord& record, unsigned first, unsigned second) {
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
    char scratch[500];
    glGetProgramInfoLog(record.program, sizeof(scratch), nullptr, scratch);
    return;
  }

  // Stored only after a successful link. A pair that failed in linkEffectDefinition therefore
  // still differs from the stored one and is tried again on the next call.
  record.vertexShader = first;
  record.fragmentShader = second;
  // classifyUniform writes only the names it meets, so without this reset a uniform absent from
  // the new program would keep a location from the old one.
  for (int k = 0; k < 4; ++k) record.inputLocations[k] = record.inputActiveLocations[k] = -1;
  for (int& location : record.builtinLocations) location = -1;
  record.uniformCount = 0;

  GLint active = 0;
  glGetProgramiv(record.program, GL_ACTIVE_UNIFORMS, &active);
  for (GLint i = 0; i < active; ++i) {
    char name[sizeof(UniformEntry::name)] = {};
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(record.program, i, sizeof(name), nullptr, &size, &type, name);
    classifyUniform(record, name, glGetUniformLocation(record.program, name));
  }
}

void linkProgramNode(ZProgramNode* node) {
  linkProgram(node->record, shaderOf(resolve(node->input(0))), shaderOf(resolve(node->input(1))));
}

void linkEffectDefinition(ZCreatePPEffect* node, ZNode* vertexSource) {
  ZNode* vertex = vertexSource ? resolve(vertexSource->input(0)) : nullptr;
  ZNode* fragment = resolve(node->input(0));
  if (!vertex || vertex->typeId != 31 || !fragment || fragment->typeId != 32) return;
  unsigned vs = shaderOf(vertex), fs = shaderOf(fragment);
  // Equal shader names mean the program is up to date, which makes repeated calls cheap. A fresh
  // record holds 0 and 0, so nothing is linked while both shaders are still 0.
  if (vs == node->record.vertexShader && fs == node->record.fragmentShader) return;
  linkProgram(node->record, vs, fs);
}

void useProgramRecord(ProgramRecord* record, ZNode* node, int first) {
  ZRenderContext* rc = gRenderContext;
  // Only the program switch is skipped when it is already current; the uniforms below are uploaded
  // on each call, as the node or the matrices may differ from the last one.
  if (record->program != rc->currentProgram) {
    glUseProgram(record->program);
    rc->currentProgram = record->program;
    rc->currentRecord = record;
  }
  for (int i = 0; i < record->uniformCount; ++i) {
    const UniformEntry& u = record->customUniforms[i];
    int p = first + i;
    // With first = 3, uniform 2 reads parameter 5. When that parameter does not exist, the uniform
    // keeps the value the program last received, because GL stores uniform values per program.
    if (p >= node->paramCount || !node->params[p]) continue;
    switch (u.kind) {
      case kUniformFloat: glUniform1f(u.location, paramFloat(node, p)); break;
      case kUniformInt: glUniform1i(u.location, paramInt(node, p)); break;
      case kUniformVec3:
      case kUniformColor: {
        // One four-float buffer serves both kinds; glUniform3fv reads just v[0] to v[2].
        float v[4];
        paramVector(node, p, v);
        if (u.kind == kUniformVec3)
          glUniform3fv(u.location, 1, v);
        else
          glUniform4fv(u.location, 1, v);
        break;
      }
    }
  }
  if (record->builtinLocations[kRtWidth] != -1 || record->builtinLocations[kRtHeight] != -1) {
    int width = 0, height = 0;
    currentViewportSize(&width, &height);
    if (record->builtinLocations[kRtWidth] != -1)
      glUniform1f(record->builtinLocations[kRtWidth], static_cast<float>(width));
    if (record->builtinLocations[kRtHeight] != -1)
      glUniform1f(record->builtinLocations[kRtHeight], static_cast<float>(height));
  }
  // Relies on currentRecord and the program in use, so it has to follow the switch above.
  feedMatrixUniforms();
  // The program may now hold another node's values, so no material can count as applied.
  // applyMaterial sets the pointer again once it has finished.
  rc->currentMaterial = nullptr;
}

void bindInputTextures(ProgramRecord* record, ZNode* node, int firstLink) {
  ZRenderContext* rc = gRenderContext;
  // The noise textures take the lowest units when the program uses them. With both present they
  // hold units 0 and 1, input i goes to unit i + 2, and inputs that would reach kTextureUnits get
  // no unit.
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
  // The unit advances even for an input the program does not use, so an input's unit depends only
  // on its index and the noise textures.
  for (int i = 0; i < 4 && unit < ZRenderContext::kTextureUnits; ++i, ++unit) {
    if (record->inputLocations[i] == -1) {
      disableTextureUnit(unit);
      continue;
    }
    ZNode* input = resolve(node->input(firstLink + i));
    int active = 0;
    if (input && input->out.kind == kOutputTexture) {
      bindTextureSampled(input->out.textureName, unit, kWrapRepeat, kFilterLinear);
      active = 1;
    } else {
      // An absent or non-texture input still gets a texture to sample, and the active flag of 0
      // lets the shader tell the difference.
      bindTexture(rc->blankTexture, unit);
    }
    glUniform1i(record->inputLocations[i], unit);
    if (record->inputActiveLocations[i] != -1) glUniform1i(record->inputActiveLocations[i], active);
  }
}
