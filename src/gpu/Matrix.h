#pragma once
// Single-precision 4x4 matrices, column-major as GL expects: element (row r, column c)
// is m[c * 4 + r], the translation of an affine matrix is in m[12], m[13], m[14].
// Vectors have four components; vector parameters arrive with w = 0.

#include "gpu/ZRenderContext.h"

struct Vec4 {
  float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
};

// Single-precision pi used by the angle conversions and the perspective builder.
inline constexpr float kPi = 3.1415927f;

// Degrees to radians as the scene nodes convert them: degrees * pi / 180.
inline float degreesToRadians(float degrees) { return degrees * kPi / 180.0f; }

Vec4 vecFromArray(const float v[4]);
Vec4 vecAdd(const Vec4& a, const Vec4& b);
Vec4 vecSub(const Vec4& a, const Vec4& b);  // a - b
Vec4 vecScale(const Vec4& v, float s);
Vec4 vecNegate(const Vec4& v);
// Divides all four components by sqrt(x² + y² + z² + w²).
Vec4 vecNormalize(const Vec4& v);
// Cross product of x, y, z; w = 0.
Vec4 vecCross(const Vec4& a, const Vec4& b);

Matrix4 matIdentity();
Matrix4 matTranslation(float x, float y, float z);
Matrix4 matScale(float x, float y, float z);
// Counter-clockwise rotations, angles in radians.
Matrix4 matRotationX(float a);
Matrix4 matRotationY(float a);
Matrix4 matRotationZ(float a);
// Transpose of the glRotate matrix about the normalized axis: a rotation by -a.
Matrix4 matAxisRotation(const Vec4& axis, float a);
// fovy in degrees.
Matrix4 matPerspective(float fovyDegrees, float aspect, float zNear, float zFar);
// The rotation part of the look-at view matrix (rows s, u, -f); the eye translation is not included.
Matrix4 matLookAt(const Vec4& eye, const Vec4& center, const Vec4& up);

// a × b, each element summed over k = 0..3 from 0 in single precision.
Matrix4 matProduct(const Matrix4& a, const Matrix4& b);
Matrix4 matTranspose(const Matrix4& m);
// Inverse of rotation × uniform scale × translation matrices (upper 3x3 with orthogonal rows).
Matrix4 matAffineInverse(const Matrix4& m);
// Component i = sum over k of v[k] * m[i * 4 + k].
Vec4 matTransform(const Matrix4& m, const Vec4& v);
