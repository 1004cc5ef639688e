#pragma once
// Where mesh geometry goes: the immediate-mode calls the meshes make, behind one small
// interface, so the same code fills a display list in the show and a vertex array in tests.

#include <vector>

enum MeshPrimitive : int { kMeshQuads = 0, kMeshTriangles = 1 };

class MeshEmitter {
 public:
  virtual ~MeshEmitter() = default;
  virtual void begin(MeshPrimitive primitive) = 0;
  virtual void end() = 0;
  // The current colour, normal and texture coordinate; each vertex takes the current ones.
  virtual void color(float r, float g, float b, float a) = 0;
  virtual void normal(float x, float y, float z) = 0;
  virtual void texCoord(float u, float v) = 0;
  virtual void vertex(float x, float y, float z) = 0;
  // Hands what has been drawn so far on to be rasterized (GL: glFlush); nothing elsewhere.
  virtual void flush() {}
};

// Passes every call on to GL: drawn at once, or compiled into the display list being built.
// The calls from begin to end are kept and handed to GL together at end, under one switch to
// round-to-nearest instead of one per vertex; calls outside a primitive go at once.
class GlMeshEmitter : public MeshEmitter {
 public:
  void begin(MeshPrimitive primitive) override;
  void end() override;
  void color(float r, float g, float b, float a) override;
  void normal(float x, float y, float z) override;
  void texCoord(float u, float v) override;
  void vertex(float x, float y, float z) override;
  void flush() override;

  enum Op : int { kColor, kNormal, kTexCoord, kVertex };
  struct Call {
    Op op;
    float v[4];
  };

 private:
  std::vector<Call> primitive_;
  bool open_ = false;
  unsigned mode_ = 0;
};
