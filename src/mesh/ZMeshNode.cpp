/*
 * Compiles the geometry from a subclass's emit into a GL display list and replays it at each
 * evaluation that has a material.
 */
#include "mesh/ZMeshNode.h"

#include "platform/GlEntryPoints.h"
#include "render/ZMaterial.h"

void ZMeshNode::evaluate() {
  // A dirty mesh is built even when no material resolves below.
  if (dirty) build();
  ZMaterial* material = resolveMaterial(input(0));
  if (!material) return;
  material->evaluate();
  glCallList(list);
}

void ZMeshNode::precalc() {
  invalidate(0);
  build();
}

void ZMeshNode::invalidate(int /*parameterIndex*/) { dirty = true; }

void ZMeshNode::build() {
  if (list != -1) glDeleteLists(list, 1);
  list = static_cast<int>(glGenLists(1));
  glNewList(list, GL_COMPILE);
  GlMeshEmitter gl;
  emit(gl);
  glEndList();
  dirty = false;
}
