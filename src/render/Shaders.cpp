/*
 * Chooses a shader node's parameter layout and GL shader type from its type number; a library text
 * gets no link parameters.
 */
#include "render/Shaders.h"

#include "platform/GlEntryPoints.h"
#include "scene/NodeTypes.h"

ZShader::ZShader(int type) : ZNode(3, type, type == kLibraryType ? "x" : "xLLLLL") {
  if (type == kVertexShader) glType = GL_VERTEX_SHADER;
  if (type == kFragmentShader) glType = GL_FRAGMENT_SHADER;
}
