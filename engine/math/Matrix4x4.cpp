/*
 * Builds, combines, inverts and applies transforms held as sixteen floats in column order, which
 * puts a translation in m[12] to m[14]. The rotation builders share one routine that writes the
 * 3x3 block, and the general inverse and the determinant share one elimination. The builders and
 * operators return new matrices; only the row and column setters change one in place.
 */
#include "engine/math/Matrix4x4.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <utility>

namespace corvel {

namespace {

// Rotation part of q (need not be unit: scaled by 2 / |q|^2) as the 3x3 block of a matrix.
void WriteRotation(Matrix4x4& r, const Quaternion& q) {
  // Dividing by the squared length cancels any scale in q: (0, 2, 0, 2) has n = 8 and s = 0.25, so
  // yy and wy are both 1 and the block is a quarter turn about y. A zero q gives s = 0 and an
  // identity block. Only these nine entries are written, so the caller must set up the rest.
  const float n = Quaternion::Dot(q, q);
  const float s = n > 0.0f ? 2.0f / n : 0.0f;
  const float xx = q.x * q.x * s, yy = q.y * q.y * s, zz = q.z * q.z * s;
  const float xy = q.x * q.y * s, xz = q.x * q.z * s, yz = q.y * q.z * s;
  const float wx = q.w * q.x * s, wy = q.w * q.y * s, wz = q.w * q.z * s;
  r(0, 0) = 1.0f - (yy + zz);
  r(0, 1) = xy - wz;
  r(0, 2) = xz + wy;
  r(1, 0) = xy + wz;
  r(1, 1) = 1.0f - (xx + zz);
  r(1, 2) = yz - wx;
  r(2, 0) = xz - wy;
  r(2, 1) = yz + wx;
  r(2, 2) = 1.0f - (xx + yy);
}

// Gauss-Jordan elimination with partial pivoting. Returns false when singular; fills the
// inverse when inverse is not null and the determinant always.
bool Eliminate(const Matrix4x4& src, Matrix4x4* inverse, double& determinant) {
  // Left half is src, right half starts as the identity. The row operations that reduce the left
  // half to the identity turn the right half into the inverse.
  double a[4][8];
  double maxAbs = 0.0;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      a[r][c] = src(r, c);
      a[r][c + 4] = r == c ? 1.0 : 0.0;
      maxAbs = std::max(maxAbs, std::fabs(a[r][c]));
    }
  }
  determinant = 1.0;
  // Pivots below this, relative to the largest entry, are rounding noise of a singular matrix.
  const double tiny = maxAbs * 1e-14;
  for (int c = 0; c < 4; ++c) {
    int pivot = c;
    // Rows above c already hold finished pivots, so the search starts below them.
    for (int r = c + 1; r < 4; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
    // Written as a negated test so that a NaN pivot also counts as singular. A zero matrix has
    // tiny = 0 and fails here too, since 0 > 0 is false.
    if (!(std::fabs(a[pivot][c]) > tiny)) {
      determinant = 0.0;
      return false;
    }
    // Each row swap flips the sign of the determinant.
    if (pivot != c) {
      for (int k = 0; k < 8; ++k) std::swap(a[pivot][k], a[c][k]);
      determinant = -determinant;
    }
    // Copied before the division, because the loop overwrites a[c][c] itself when k reaches c.
    const double p = a[c][c];
    determinant *= p;
    for (int k = 0; k < 8; ++k) a[c][k] /= p;
    // Clears the column both above and below the pivot, so no back substitution is needed.
    // Subtracting a multiple of another row leaves the determinant unchanged.
    for (int r = 0; r < 4; ++r) {
      if (r == c || a[r][c] == 0.0) continue;
      const double f = a[r][c];
      for (int k = 0; k < 8; ++k) a[r][k] -= f * a[c][k];
    }
  }
  if (inverse)
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) (*inverse)(r, c) = static_cast<float>(a[r][c + 4]);
  return true;
}

}  // namespace

Matrix4x4 Matrix4x4::Translate(const Vector3& t) {
  Matrix4x4 r = Identity();
  r.m[12] = t.x;
  r.m[13] = t.y;
  r.m[14] = t.z;
  return r;
}

Matrix4x4 Matrix4x4::Rotate(const Quaternion& q) {
  Matrix4x4 r = Identity();
  WriteRotation(r, q);
  return r;
}

Matrix4x4 Matrix4x4::Scale(const Vector3& s) {
  // Starts from all zeros, so the bottom-right 1 has to be set as well.
  Matrix4x4 r;
  r.m[0] = s.x;
  r.m[5] = s.y;
  r.m[10] = s.z;
  r.m[15] = 1.0f;
  return r;
}

Matrix4x4 Matrix4x4::TRS(const Vector3& pos, const Quaternion& rot, const Vector3& scale) {
  Matrix4x4 r = Identity();
  WriteRotation(r, rot);
  // Scaling columns gives R * S; scaling rows would give S * R and apply the scale after the
  // rotation.
  for (int row = 0; row < 3; ++row) {
    r(row, 0) *= scale.x;
    r(row, 1) *= scale.y;
    r(row, 2) *= scale.z;
  }
  r.m[12] = pos.x;
  r.m[13] = pos.y;
  r.m[14] = pos.z;
  return r;
}

Matrix4x4 Matrix4x4::InverseTRS(const Vector3& pos, const Quaternion& rot, const Vector3& scale) {
  // (T R S)^-1 = S^-1 R^T T^-1: row i of the 3x3 block is column i of R divided by scale i.
  Matrix4x4 rotation;
  WriteRotation(rotation, rot);
  const float inv[3] = {scale.x != 0.0f ? 1.0f / scale.x : 0.0f,
                        scale.y != 0.0f ? 1.0f / scale.y : 0.0f,
                        scale.z != 0.0f ? 1.0f / scale.z : 0.0f};
  Matrix4x4 r = Identity();
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r(i, j) = rotation(j, i) * inv[i];
  // Needs the finished 3x3 block, since the new translation is minus that block times pos. With no
  // rotation, scale 2 and pos.x = 3, the block entry is 0.5 and the translation -1.5, so x = 3
  // maps back to 0.
  for (int i = 0; i < 3; ++i) r(i, 3) = -(r(i, 0) * pos.x + r(i, 1) * pos.y + r(i, 2) * pos.z);
  return r;
}

Matrix4x4 Matrix4x4::Inverse() const {
  Matrix4x4 r;
  double det = 0.0;
  if (!Eliminate(*this, &r, det)) return Zero();
  return r;
}

Matrix4x4 Matrix4x4::Transpose() const {
  Matrix4x4 r;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) r(row, col) = (*this)(col, row);
  return r;
}

float Matrix4x4::Determinant() const {
  double det = 0.0;
  // The result can be ignored: a singular matrix has already set det to 0.
  Eliminate(*this, nullptr, det);
  return static_cast<float>(det);
}

bool Matrix4x4::IsIdentity() const { return *this == Identity(); }

Vector4 Matrix4x4::GetColumn(int col) const {
  assert(col >= 0 && col < 4);
  return {m[col * 4], m[col * 4 + 1], m[col * 4 + 2], m[col * 4 + 3]};
}

void Matrix4x4::SetColumn(int col, const Vector4& v) {
  assert(col >= 0 && col < 4);
  for (int row = 0; row < 4; ++row) (*this)(row, col) = v[row];
}

Vector4 Matrix4x4::GetRow(int row) const {
  assert(row >= 0 && row < 4);
  return {(*this)(row, 0), (*this)(row, 1), (*this)(row, 2), (*this)(row, 3)};
}

void Matrix4x4::SetRow(int row, const Vector4& v) {
  assert(row >= 0 && row < 4);
  for (int col = 0; col < 4; ++col) (*this)(row, col) = v[col];
}

Vector3 Matrix4x4::MultiplyPoint(const Vector3& p) const {
  const Vector4 r = *this * Vector4(p, 1.0f);
  // For an affine matrix w is 1 and the divide changes nothing.
  if (r.w == 0.0f) return r.XYZ();
  return r.XYZ() / r.w;
}

Vector3 Matrix4x4::MultiplyPoint3x4(const Vector3& p) const {
  return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
          m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
          m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Vector3 Matrix4x4::MultiplyVector(const Vector3& v) const {
  // Equivalent to w = 0. Scale still applies, so a unit direction may not stay unit length.
  return {m[0] * v.x + m[4] * v.y + m[8] * v.z,
          m[1] * v.x + m[5] * v.y + m[9] * v.z,
          m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
  Matrix4x4 r;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col)
      r(row, col) = a(row, 0) * b(0, col) + a(row, 1) * b(1, col) + a(row, 2) * b(2, col) +
                    a(row, 3) * b(3, col);
  return r;
}

Vector4 operator*(const Matrix4x4& a, const Vector4& v) {
  return {a.m[0] * v.x + a.m[4] * v.y + a.m[8] * v.z + a.m[12] * v.w,
          a.m[1] * v.x + a.m[5] * v.y + a.m[9] * v.z + a.m[13] * v.w,
          a.m[2] * v.x + a.m[6] * v.y + a.m[10] * v.z + a.m[14] * v.w,
          a.m[3] * v.x + a.m[7] * v.y + a.m[11] * v.z + a.m[15] * v.w};
}

bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
  for (int i = 0; i < 16; ++i)
    if (a.m[i] != b.m[i]) return false;
  return true;
}

bool ApproxEqual(const Matrix4x4& a, const Matrix4x4& b, float eps) {
  // The negated test makes a NaN element compare as different.
  for (int i = 0; i < 16; ++i)
    if (!(std::fabs(a.m[i] - b.m[i]) <= eps)) return false;
  return true;
}

std::ostream& operator<<(std::ostream& os, const Matrix4x4& mat) {
  os << '[';
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) os << mat(row, col) << (col < 3 ? ", " : "");
    if (row < 3) os << "; ";
  }
  return os << ']';
}

}  // namespace corvel
