#include "mesh/MeshEmitter.h"

#include "platform/GlEntryPoints.h"

void GlMeshEmitter::begin(MeshPrimitive primitive) { glBegin(primitive == kMeshQuads ? GL_QUADS : GL_TRIANGLES); }

void GlMeshEmitter::end() { glEnd(); }

void GlMeshEmitter::color(float r, float g, float b, float a) { glColor4f(r, g, b, a); }

void GlMeshEmitter::normal(float x, float y, float z) { glNormal3f(x, y, z); }

void GlMeshEmitter::texCoord(float u, float v) { glTexCoord2f(u, v); }

void GlMeshEmitter::vertex(float x, float y, float z) { glVertex3f(x, y, z); }
