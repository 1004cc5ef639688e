/*
 * Builds, multiplies and inverts column-major 4x4 matrices, with the vector arithmetic they need;
 * results are returned by value and no state is kept. The matrix builders start from the identity
 * and overwrite the elements that differ. matProduct composes for column vectors, whereas
 * matTransform takes its vector as a row, so it applies the transpose of what the same matrix does
 * to vertices in GL.
 */
#include "gpu/Matrix.h"

#include <cmath>

namespace {

float& at(Vec4& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : i == 2 ? v.z : v.w; }
float at(const Vec4& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : i == 2 ? v.z : v.w; }

}  // namespace

Vec4 vecFromArray(const float v[4]) { return {v[0], v[1], v[2], v[3]}; }

Vec4 vecAdd(const Vec4& a, const Vec4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }

Vec4 vecSub(const Vec4& a, const Vec4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }

Vec4 vecScale(const Vec4& v, float s) { return {v.x * s, v.y * s, v.z * s, v.w * s}; }

Vec4 vecNegate(const Vec4& v) { return vecScale(v, -1.0f); }

Vec4 vecNormalize(const Vec4& v) {
  // w counts towards the length, so directions need w = 0. A zero vector gives NaN components.
  float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z + v.w * v.w);
  return {v.x / length, v.y / length, v.z / length, v.w / length};
}

Vec4 vecCross(const Vec4& a, const Vec4& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

Matrix4 matIdentity() { return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}; }

Matrix4 matTranslation(float x, float y, float z) {
  Matrix4 r = matIdentity();
  r.m[12] = x;
  r.m[13] = y;
  r.m[14] = z;
  return r;
}

Matrix4 matScale(float x, float y, float z) {
  Matrix4 r = matIdentity();
  r.m[0] = x;
  r.m[5] = y;
  r.m[10] = z;
  return r;
}

Matrix4 matRotationX(float a) {
  float c = std::cos(a), s = std::sin(a);
  Matrix4 r = matIdentity();
  r.m[5] = c;
  r.m[6] = s;
  r.m[9] = -s;
  r.m[10] = c;
  return r;
}

Matrix4 matRotationY(float a) {
  float c = std::cos(a), s = std::sin(a);
  Matrix4 r = matIdentity();
  r.m[0] = c;
  // The minus sits in the earlier column here, unlike in the x and z rotations, because a positive
  // quarter turn about y takes z onto x: column 2 becomes (1, 0, 0).
  r.m[2] = -s;
  r.m[8] = s;
  r.m[10] = c;
  return r;
}

Matrix4 matRotationZ(float a) {
  float c = std::cos(a), s = std::sin(a);
  Matrix4 r = matIdentity();
  r.m[0] = c;
  r.m[1] = s;
  r.m[4] = -s;
  r.m[5] = c;
  return r;
}

Matrix4 matAxisRotation(const Vec4& axis, float a) {
  Vec4 n = vecNormalize(axis);
  float x = n.x, y = n.y, z = n.z;
  float c = std::cos(a), s = std::sin(a);
  float t = 1.0f - c;
  Matrix4 r = matIdentity();
  r.m[0] = c + x * x * t;
  r.m[1] = x * y * t - z * s;
  r.m[2] = x * z * t + y * s;
  r.m[4] = x * y * t + z * s;
  r.m[5] = c + y * y * t;
  r.m[6] = y * z * t - x * s;
  r.m[8] = x * z * t - y * s;
  r.m[9] = y * z * t + x * s;
  r.m[10] = c + z * z * t;
  return r;
}

Matrix4 matPerspective(float fovyDegrees, float aspect, float zNear, float zFar) {
  float f = 1.0f / std::tan(fovyDegrees * kPi / 180.0f / 2.0f);
  Matrix4 r = matIdentity();
  r.m[0] = f / aspect;
  r.m[5] = f;
  r.m[10] = (zNear + zFar) / (zNear - zFar);
  // Makes clip w equal to -z, so that after the divide zNear lands on -1 and zFar on 1. With 1 and
  // 3, m[10] = -2 and m[14] = -3: z = -3 gives 3 over w = 3.
  r.m[11] = -1.0f;
  r.m[14] = 2.0f * zNear * zFar / (zNear - zFar);
  r.m[15] = 0.0f;
  return r;
}

Matrix4 matLookAt(const Vec4& eye, const Vec4& center, const Vec4& up) {
  Vec4 f = vecNormalize(vecSub(center, eye));
  // up must not be parallel to f, or this axis is zero and cannot be normalized.
  Vec4 axis = vecCross(f, up);
  Matrix4 quarterTurn = matAxisRotation(axis, 1.5707964f);
  // matTransform cancels the transpose in matAxisRotation, so f turns by +90 degrees, towards up:
  // f = (0, 0, -1) with up = (0, 1, 0) gives axis (1, 0, 0) and u = (0, 1, 0).
  Vec4 u = vecNormalize(matTransform(quarterTurn, f));
  Vec4 s = vecCross(f, u);
  u = vecCross(s, f);
  Matrix4 r = matIdentity();
  for (int i = 0; i < 3; ++i) {
    r.m[i * 4 + 0] = at(s, i);
    r.m[i * 4 + 1] = at(u, i);
    r.m[i * 4 + 2] = -at(f, i);
  }
  return r;
}

Matrix4 matProduct(const Matrix4& a, const Matrix4& b) {
  Matrix4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a.m[k * 4 + row] * b.m[c * 4 + k];
      r.m[c * 4 + row] = sum;
    }
  return r;
}

Matrix4 matTranspose(const Matrix4& m) {
  Matrix4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) r.m[c * 4 + row] = m.m[row * 4 + c];
  return r;
}

Matrix4 matAffineInverse(const Matrix4& m) {
  Matrix4 inverseLinear = matIdentity();
  for (int i = 0; i < 3; ++i) {
    // Row i of the linear part becomes column i of the inverse, divided by its squared length.
    float r0 = m.m[0 * 4 + i], r1 = m.m[1 * 4 + i], r2 = m.m[2 * 4 + i];
    float lengthSquared = r0 * r0 + r1 * r1 + r2 * r2;
    inverseLinear.m[i * 4 + 0] = r0 / lengthSquared;
    inverseLinear.m[i * 4 + 1] = r1 / lengthSquared;
    inverseLinear.m[i * 4 + 2] = r2 / lengthSquared;
  }
  // The translation is the right-hand factor because it must be undone first, before the linear
  // part.
  return matProduct(inverseLinear, matTranslation(-m.m[12], -m.m[13], -m.m[14]));
}

Vec4 matTransform(const Matrix4& m, const Vec4& v) {
  Vec4 r;
  for (int i = 0; i < 4; ++i) {
    float sum = 0.0f;
    for (int k = 0; k < 4; ++k) sum += at(v, k) * m.m[i * 4 + k];
    at(r, i) = sum;
  }
  return r;
}
