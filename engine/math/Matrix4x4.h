#pragma once
// 4x4 float matrix, column-major (m[col * 4 + row]) as the GPU takes it, acting on column vectors:
// (A * B) applied to a point is A applied to (B applied to it).

#include <cassert>
#include <iosfwd>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace corvel {

struct Matrix4x4 {
  float m[16] = {};  // zero until set; use Identity() for a neutral transform

  constexpr float& operator()(int row, int col) {
    assert(row >= 0 && row < 4 && col >= 0 && col < 4);
    return m[col * 4 + row];
  }
  constexpr float operator()(int row, int col) const {
    assert(row >= 0 && row < 4 && col >= 0 && col < 4);
    return m[col * 4 + row];
  }

  static constexpr Matrix4x4 Zero() { return {}; }
  static constexpr Matrix4x4 Identity() {
    Matrix4x4 r;
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
    return r;
  }
  static Matrix4x4 Translate(const Vector3& t);
  static Matrix4x4 Rotate(const Quaternion& q);
  static Matrix4x4 Scale(const Vector3& s);
  // Translate(pos) * Rotate(rot) * Scale(scale): scale first, then rotate, then move.
  static Matrix4x4 TRS(const Vector3& pos, const Quaternion& rot, const Vector3& scale);
  // Inverse of TRS(pos, rot, scale) built directly, without a general inversion; a zero scale
  // component gives a zero row instead of infinities.
  static Matrix4x4 InverseTRS(const Vector3& pos, const Quaternion& rot, const Vector3& scale);

  // General inverse (Gauss-Jordan in double); the zero matrix if this one is singular.
  Matrix4x4 Inverse() const;
  Matrix4x4 Transpose() const;
  float Determinant() const;
  bool IsIdentity() const;

  Vector4 GetColumn(int col) const;
  void SetColumn(int col, const Vector4& v);
  Vector4 GetRow(int row) const;
  void SetRow(int row, const Vector4& v);
  // The translation part (column 3).
  Vector3 GetPosition() const { return {m[12], m[13], m[14]}; }

  // Full transform with the projective divide (skipped when w is 0).
  Vector3 MultiplyPoint(const Vector3& p) const;
  // Affine transform: ignores the bottom row; faster for TRS matrices.
  Vector3 MultiplyPoint3x4(const Vector3& p) const;
  // Direction transform: ignores translation.
  Vector3 MultiplyVector(const Vector3& v) const;
};

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
Vector4 operator*(const Matrix4x4& a, const Vector4& v);
// Exact comparison.
bool operator==(const Matrix4x4& a, const Matrix4x4& b);
inline bool operator!=(const Matrix4x4& a, const Matrix4x4& b) { return !(a == b); }
// Per-element absolute tolerance.
bool ApproxEqual(const Matrix4x4& a, const Matrix4x4& b, float eps = 1e-4f);

// Prints the four rows, "[a, b, c, d; ...]".
std::ostream& operator<<(std::ostream& os, const Matrix4x4& mat);

}  // namespace corvel
