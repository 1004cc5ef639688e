#pragma once
// Parameter slots of the mesh and spawn nodes, and the sizes they are built for. Every
// mesh stays within one vertex budget, so that no content can make a display list the
// driver cannot hold; the content compilers refuse larger sizes and the nodes build no
// more than these if a larger value reaches them anyway.

// Vertices of one mesh's display list: 2^22, about 130 MB of normals, positions and
// texture coordinates in the driver.
constexpr long kMeshVertexBudget = 1L << 22;

struct PlaneParameters {
  enum Slot : int { kColumns, kRows };
  static constexpr int kMaxDivisions = 1024;  // four vertices per quad
};
static_assert(4L * PlaneParameters::kMaxDivisions * PlaneParameters::kMaxDivisions <= kMeshVertexBudget);

struct SphereParameters {
  enum Slot : int { kLevel };
  static constexpr int kMaxLevel = 8;  // 8 * 4^level triangles of three vertices
};
static_assert(3L * 8 * (1L << 2 * SphereParameters::kMaxLevel) <= kMeshVertexBudget);

// Rings and segments of the latitude-longitude grids: quads between the caps' rings and
// two fans of triangles.
constexpr int kMaxGridSteps = 1024;
static_assert(4L * (kMaxGridSteps - 2) * kMaxGridSteps + 6L * kMaxGridSteps <= kMeshVertexBudget);

struct SuperEllipsoidParameters {
  enum Slot : int { kRadiusX, kRadiusY, kRadiusZ, kLatitudeExponent, kLongitudeExponent, kRings, kSegments };
};

struct SupershapeParameters {
  // Each profile's n1, n2, n3, a, b, whole m and its fraction; latitude first.
  enum Slot : int { kLatitude = 0, kLongitude = 7, kRings = 14, kSegments = 15 };
  static constexpr int kProfileParams = 7;
};

struct SpawnParameters {
  enum Slot : int {
    kSeed, kCopies, kOffsetX, kOffsetY, kOffsetZ, kScaleX, kScaleY, kScaleZ, kRotateX, kRotateY, kRotateZ
  };
  // Every copy evaluates the subtree once per frame.
  static constexpr int kMaxCopies = 10000;
};
