#include "mesh/ZSuperEllipsoid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "mesh/LatitudeGrid.h"
#include "mesh/VertexRecorder.h"

namespace {

class SuperEllipsoidTest : public MeshTest {};

struct Shape {
  float sx, sy, sz, e1, e2;
  int rings, segments;
};

// The quads and the cap triangles of a superellipsoid whose parameters are loaded, then invalidated.
VertexRecorder emitShape(const Shape& shape) {
  ZSuperEllipsoid mesh;
  const float floats[5] = {shape.sx, shape.sy, shape.sz, shape.e1, shape.e2};
  for (int i = 0; i < 5; ++i) mesh.params[i]->floatValue = floats[i];
  mesh.params[5]->intValue = shape.rings;
  mesh.params[6]->intValue = shape.segments;
  mesh.invalidate(0);
  VertexRecorder out;
  mesh.emit(out);
  EXPECT_EQ(out.batches.size(), 2u);
  if (out.batches.size() == 2) {
    EXPECT_EQ(out.batches[0].primitive, kMeshQuads);
    EXPECT_EQ(out.batches[1].primitive, kMeshTriangles);
  }
  return out;
}

TEST_F(SuperEllipsoidTest, ExponentsOneGiveAnEllipsoidWithGradientNormalsWoundOutward) {
  for (const Shape& shape : {Shape{1, 1, 1, 1, 1, 8, 12}, Shape{2, 3, 0.5f, 1, 1, 5, 7}}) {
    SCOPED_TRACE(testing::Message() << "radii " << shape.sx << " " << shape.sy << " " << shape.sz);
    const VertexRecorder out = emitShape(shape);
    ASSERT_EQ(out.batches.size(), 2u);
    const auto quads = polygons(out.batches[0]);
    const auto triangles = polygons(out.batches[1]);
    EXPECT_EQ(quads.size(), static_cast<size_t>((shape.rings - 2) * shape.segments));
    EXPECT_EQ(triangles.size(), static_cast<size_t>(2 * shape.segments));
    for (const auto* list : {&quads, &triangles}) {
      for (const auto& polygon : *list) {
        // Cap triangles start with their apex; the other corners are grid vertices.
        for (size_t k = polygon.size() == 4 ? 0 : 1; k < polygon.size(); ++k) {
          const Vec3 p = polygon[k].position;
          const Vec3 q{p.x / shape.sx, p.y / shape.sy, p.z / shape.sz};
          EXPECT_NEAR(length(q), 1.0f, 1e-6f) << p;
          // The normal is the ellipsoid's gradient (x / sx², y / sy², z / sz²); on the unit sphere, the position.
          const Vec3 gradient{q.x / shape.sx, q.y / shape.sy, q.z / shape.sz};
          EXPECT_NEAR(length(sub(polygon[k].normal, gradient)), 0.0f, 2e-6f) << p;
          if (shape.sx == 1 && shape.sy == 1 && shape.sz == 1) {
            EXPECT_EQ(polygon[k].normal, p);
          }
        }
        const Vec3 n = cross(sub(polygon[1].position, polygon[0].position), sub(polygon[2].position, polygon[0].position));
        EXPECT_GT(dot(n, polygon[1].position), 0.0f) << "wound clockwise seen from outside";
      }
    }
    // The caps start at the poles.
    EXPECT_EQ(triangles.front()[0].position, (Vec3{0, 0, -shape.sz}));
    EXPECT_EQ(triangles.front()[0].normal, (Vec3{0, 0, -1}));
    EXPECT_EQ(triangles.back()[0].position, (Vec3{0, 0, shape.sz}));
    EXPECT_EQ(triangles.back()[0].normal, (Vec3{0, 0, 1}));
  }
}

TEST_F(SuperEllipsoidTest, TwoRingsDrawNoQuadsAndTheCapsMeetAtTheEquator) {
  const VertexRecorder out = emitShape({1, 1, 1, 1, 1, 2, 6});
  ASSERT_EQ(out.batches.size(), 2u);
  EXPECT_TRUE(out.batches[0].vertices.empty());
  const auto triangles = polygons(out.batches[1]);
  ASSERT_EQ(triangles.size(), 12u);
  for (size_t t = 0; t < triangles.size(); ++t) {
    EXPECT_EQ(triangles[t][0].position.z, t < 6 ? -1.0f : 1.0f);
    EXPECT_EQ(triangles[t][1].position.z, 0.0f);
    EXPECT_EQ(triangles[t][2].position.z, 0.0f);
  }
  // The south cap's fan turns back through the longitudes, the north cap's forward; both
  // end on the seam, where θ = π repeats the position of θ = -π.
  EXPECT_EQ(triangles[0][2].position, triangles[6][1].position);
  EXPECT_EQ(triangles[5][1].position.x, triangles[0][2].position.x);
  EXPECT_NEAR(triangles[5][1].position.y, triangles[0][2].position.y, 1e-6f);
}

// sign(t) · |t|^p, in double precision.
double signedPowerD(double t, double p) { return t == 0 ? 0 : std::copysign(std::pow(std::fabs(t), p), t); }

// The surface point at latitude phi and longitude theta, in double precision.
std::array<double, 3> surfaceD(const Shape& s, double phi, double theta) {
  const double c = signedPowerD(std::cos(phi), s.e1);
  return {s.sx * c * signedPowerD(std::cos(theta), s.e2), s.sy * c * signedPowerD(std::sin(theta), s.e2),
          s.sz * signedPowerD(std::sin(phi), s.e1)};
}

TEST_F(SuperEllipsoidTest, NormalsStandSquareToTheSurfaceForAnyExponents) {
  // Exponents away from 1, where the normal's exponent 2 - e differs from the position's e.
  // Odd ring and segment counts keep the grid off the angles where a power below 1 has no slope.
  for (const Shape& shape : {Shape{1, 2, 3, 0.7f, 1.4f, 7, 9}, Shape{2, 1, 0.5f, 1.6f, 0.6f, 9, 11}}) {
    SCOPED_TRACE(testing::Message() << "exponents " << shape.e1 << " " << shape.e2);
    const VertexRecorder out = emitShape(shape);
    ASSERT_EQ(out.batches.size(), 2u);
    const auto quads = polygons(out.batches[0]);
    ASSERT_EQ(quads.size(), static_cast<size_t>((shape.rings - 2) * shape.segments));
    float worst = 0.0f;
    for (int i = 1; i <= shape.rings - 2; ++i) {
      for (int j = 0; j < shape.segments; ++j) {
        const RecordedVertex& v = quads[(i - 1) * shape.segments + j][0];  // grid vertex (i, j)
        const double phi = static_cast<double>(gridLatitude(i, shape.rings));
        const double theta = static_cast<double>(gridLongitude(j, shape.segments));
        // Tangents along the latitude and the longitude, by central differences.
        const double h = 1e-5;
        for (auto [dPhi, dTheta] : {std::pair{h, 0.0}, {0.0, h}}) {
          const auto ahead = surfaceD(shape, phi + dPhi, theta + dTheta);
          const auto behind = surfaceD(shape, phi - dPhi, theta - dTheta);
          const Vec3 tangent{static_cast<float>(ahead[0] - behind[0]), static_cast<float>(ahead[1] - behind[1]),
                             static_cast<float>(ahead[2] - behind[2])};
          worst = std::max(worst, std::fabs(dot(v.normal, tangent)) / (length(v.normal) * length(tangent)));
        }
      }
    }
    EXPECT_LT(worst, 1e-4f);
  }
}

TEST_F(SuperEllipsoidTest, SmallExponentsSquareTheShapeTowardsItsBox) {
  const VertexRecorder out = emitShape({1, 2, 3, 0.1f, 0.1f, 16, 16});
  ASSERT_EQ(out.batches.size(), 2u);
  // Rounded box: every vertex lies within the box of the radii, most of them near its faces.
  int nearFace = 0, all = 0;
  for (const RecordedVertex& v : out.batches[0].vertices) {
    const float reach = std::max({std::fabs(v.position.x), std::fabs(v.position.y) / 2, std::fabs(v.position.z) / 3});
    EXPECT_LE(reach, 1.0f);
    nearFace += reach > 0.9f;
    ++all;
  }
  EXPECT_GT(nearFace, all * 9 / 10);
}

}  // namespace
