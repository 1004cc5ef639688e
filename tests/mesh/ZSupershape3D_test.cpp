/*
 * Feeds a latitude and a longitude profile to the supershape, emits it into a recorder and checks
 * the resulting geometry: the round case against a sphere, the equator against known curves, and
 * the seam where the longitudes wrap round. The first batch holds the quads between the rings and
 * the second the two cap fans.
 */
#include "mesh/ZSupershape3D.h"

#include <gtest/gtest.h>

#include "mesh/VertexRecorder.h"

namespace {

class SupershapeTest : public MeshTest {};

// Fields follow the node's parameter order, seven per profile: latitude fills parameters 0 to 6,
// longitude 7 to 13, and the ring and segment counts come after them.
struct Profile {
  float n1, n2, n3, a, b;
  int m;
  float mFraction;
};

// With m at 0 the radius is expected to be the same at every angle and equal to a: 1 here, 2 in
// the "radius a" case below.
constexpr Profile kRound{1, 1, 1, 1, 1, 0, 0};

VertexRecorder emitShape(const Profile& latitude, const Profile& longitude, int rings, int segments) {
  ZSupershape3D mesh;
  for (const auto& [first, p] : {std::pair{0, latitude}, {7, longitude}}) {
    mesh.params[first]->floatValue = p.n1;
    mesh.params[first + 1]->floatValue = p.n2;
    mesh.params[first + 2]->floatValue = p.n3;
    mesh.params[first + 3]->floatValue = p.a;
    mesh.params[first + 4]->floatValue = p.b;
    mesh.params[first + 5]->intValue = p.m;
    mesh.params[first + 6]->floatValue = p.mFraction;
  }
  mesh.params[14]->intValue = rings;
  mesh.params[15]->intValue = segments;
  mesh.invalidate(0);
  VertexRecorder out;
  mesh.emit(out);
  // EXPECT lets the helper carry on, so callers assert the count again before they index the
  // batches.
  EXPECT_EQ(out.batches.size(), 2u);
  return out;
}

TEST_F(SupershapeTest, RoundProfilesGiveTheUnitSphereWithOutwardNormals) {
  const VertexRecorder out = emitShape(kRound, kRound, 10, 16);
  ASSERT_EQ(out.batches.size(), 2u);
  const auto quads = polygons(out.batches[0]);
  const auto triangles = polygons(out.batches[1]);
  EXPECT_EQ(quads.size(), 8u * 16u);
  EXPECT_EQ(triangles.size(), 2u * 16u);
  for (const auto* list : {&quads, &triangles}) {
    for (const auto& polygon : *list) {
      // Cap triangles skip corner 0, the apex, whose normal is fixed along z and checked
      // separately below.
      for (size_t k = polygon.size() == 4 ? 0 : 1; k < polygon.size(); ++k) {
        const RecordedVertex& v = polygon[k];
        EXPECT_NEAR(length(v.position), 1.0f, 3e-7f) << v.position;
        // Finite differences over 0.001 radians: the normal leans by about that much.
        const Vec3 n = v.normal;
        // The normal need not have unit length, so the dot is divided by it; the position already
        // has length 1. A cosine above 0.999 allows a lean of about 0.045 radians.
        EXPECT_GT(dot(n, v.position) / length(n), 0.999f) << v.position;
      }
      const Vec3 n = cross(sub(polygon[1].position, polygon[0].position), sub(polygon[2].position, polygon[0].position));
      EXPECT_GT(dot(n, polygon[1].position), 0.0f) << "wound clockwise seen from outside";
    }
  }
  // The apexes are the surface at the pole rows, longitude -π.
  EXPECT_NEAR(triangles.front()[0].position.z, -1.0f, 1e-7f);
  EXPECT_NEAR(triangles.back()[0].position.z, 1.0f, 1e-7f);
  EXPECT_EQ(triangles.front()[0].normal, (Vec3{0, 0, -1}));
  EXPECT_EQ(triangles.back()[0].normal, (Vec3{0, 0, 1}));
}

TEST_F(SupershapeTest, LongitudeProfileShapesTheEquator) {
  struct Case {
    const char* name;
    Profile longitude;
    float (*reach)(float x, float y);  // 1 on the expected cross-section
  };
  // On the turned square the point at 45 degrees is (0.5, 0.5), and 0.5 + 0.5 = 1; on the circle
  // of radius 2, (2, 0) gives 2 / 2 = 1.
  const Case cases[] = {
      {"circle", {2, 2, 2, 1, 1, 4, 0}, [](float x, float y) { return std::sqrt(x * x + y * y); }},
      {"square turned by 45 degrees", {1, 1, 1, 1, 1, 4, 0}, [](float x, float y) { return std::fabs(x) + std::fabs(y); }},
      {"radius a", {2, 2, 2, 2, 1, 0, 0}, [](float x, float y) { return std::sqrt(x * x + y * y) / 2.0f; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two rings: the caps meet at the equator, where every grid vertex lies.
    const VertexRecorder out = emitShape(kRound, c.longitude, 2, 24);
    ASSERT_EQ(out.batches.size(), 2u);
    EXPECT_TRUE(out.batches[0].vertices.empty());
    for (const auto& t : polygons(out.batches[1])) {
      for (int k = 1; k < 3; ++k) {
        EXPECT_NEAR(t[k].position.z, 0.0f, 1e-7f);
        EXPECT_NEAR(c.reach(t[k].position.x, t[k].position.y), 1.0f, 2e-6f) << t[k].position;
      }
    }
  }
}

TEST_F(SupershapeTest, SeamClosesForAFractionalSymmetry) {
  // Both profiles have a non-zero mFraction, unlike those in the other tests.
  const Profile latitude{0.8f, 1.3f, 0.9f, 1, 1, 5, 0.25f};
  const Profile longitude{1.1f, 1.7f, 0.6f, 1, 1.2f, 3, 0.5f};
  const int rings = 9, segments = 13;
  const VertexRecorder out = emitShape(latitude, longitude, rings, segments);
  ASSERT_EQ(out.batches.size(), 2u);
  const auto quads = polygons(out.batches[0]);
  ASSERT_EQ(quads.size(), static_cast<size_t>((rings - 2) * segments));
  for (int i = 0; i < rings - 2; ++i) {
    const auto& first = quads[i * segments];                 // (i, 0) (i, 1) (i+1, 1) (i+1, 0)
    const auto& last = quads[i * segments + segments - 1];  // (i, s-1) (i, s) (i+1, s) (i+1, s-1)
    // Corner 1 of the last quad must meet corner 0 of the first on the lower row, and corner 2
    // must meet corner 3 on the upper. With 13 segments, row 2 compares quads 26 and 38.
    for (auto [atSeam, atStart] : {std::pair{1, 0}, {2, 3}}) {
      const Vec3 gap = sub(last[atSeam].position, first[atStart].position);
      EXPECT_LT(length(gap), 1e-6f) << "row " << i << ": " << last[atSeam].position << " vs " << first[atStart].position;
    }
  }
  // Not a trivially round shape: the radius varies along the rows.
  float nearest = 1e9f, farthest = 0.0f;
  for (const auto& q : quads) {
    nearest = std::min(nearest, length(q[0].position));
    farthest = std::max(farthest, length(q[0].position));
  }
  // A plain sphere would close its seam as well, so the radii must differ by more than 20 percent
  // for the check to mean anything.
  EXPECT_GT(farthest, 1.2f * nearest);
}

}  // namespace
