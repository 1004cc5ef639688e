#include "render/Shaders.h"

#include "platform/GlEntryPoints.h"

ZShader::ZShader(int type) : ZNode(3, type, type == kLibraryType ? "x" : "xLLLLL") {
  if (type == 31) glType = GL_VERTEX_SHADER;
  if (type == 32) glType = GL_FRAGMENT_SHADER;
}
