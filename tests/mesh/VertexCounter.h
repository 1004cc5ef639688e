#pragma once
// An emitter that only counts the vertices a mesh emits, for sizes too large to record.

#include "mesh/MeshEmitter.h"

class VertexCounter : public MeshEmitter {
 public:
  long vertices = 0;
  void begin(MeshPrimitive) override {}
  void end() override {}
  void color(float, float, float, float) override {}
  void normal(float, float, float) override {}
  void texCoord(float, float) override {}
  void vertex(float, float, float) override { ++vertices; }
};
