#pragma once
// Mesh test helpers: an emitter that keeps what a mesh emits as plain vertex arrays, one
// batch per begin … end, and a fixture that runs in the start-up's round-toward-zero mode.

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <vector>

#include "mesh/MeshEmitter.h"

struct Vec3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  bool operator==(const Vec3&) const = default;
};

inline Vec3 sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float length(const Vec3& v) { return std::sqrt(dot(v, v)); }

inline std::ostream& operator<<(std::ostream& os, const Vec3& v) {
  return os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

struct RecordedVertex {
  Vec3 position;
  Vec3 normal;
  float u = 0.0f, v = 0.0f;
  float color[4] = {1, 1, 1, 1};
};

struct RecordedBatch {
  MeshPrimitive primitive;
  std::vector<RecordedVertex> vertices;
};

class VertexRecorder : public MeshEmitter {
 public:
  void begin(MeshPrimitive primitive) override {
    EXPECT_FALSE(open_) << "begin inside a batch";
    open_ = true;
    batches.push_back({primitive, {}});
  }
  void end() override {
    EXPECT_TRUE(open_) << "end outside a batch";
    open_ = false;
  }
  void color(float r, float g, float b, float a) override {
    current_.color[0] = r;
    current_.color[1] = g;
    current_.color[2] = b;
    current_.color[3] = a;
    ++colorCalls;
  }
  void normal(float x, float y, float z) override { current_.normal = {x, y, z}; }
  void texCoord(float u, float v) override {
    current_.u = u;
    current_.v = v;
  }
  void vertex(float x, float y, float z) override {
    EXPECT_TRUE(open_) << "vertex outside a batch";
    current_.position = {x, y, z};
    if (!batches.empty()) batches.back().vertices.push_back(current_);
  }

  const float* currentColor() const { return current_.color; }

  std::vector<RecordedBatch> batches;
  int colorCalls = 0;

 private:
  RecordedVertex current_;
  bool open_ = false;
};

// The polygons of a batch, each as its run of vertices (4 for quads, 3 for triangles).
inline std::vector<std::vector<RecordedVertex>> polygons(const RecordedBatch& batch) {
  const size_t n = batch.primitive == kMeshQuads ? 4 : 3;
  EXPECT_EQ(batch.vertices.size() % n, 0u);
  std::vector<std::vector<RecordedVertex>> out;
  for (size_t i = 0; i + n <= batch.vertices.size(); i += n)
    out.emplace_back(batch.vertices.begin() + i, batch.vertices.begin() + i + n);
  return out;
}

// Mesh generation runs at precalculation, in the main thread's round-toward-zero mode.
class MeshTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedRounding_ = std::fegetround();
    std::fesetround(FE_TOWARDZERO);
  }
  void TearDown() override { std::fesetround(savedRounding_); }

 private:
  int savedRounding_ = FE_TONEAREST;
};
