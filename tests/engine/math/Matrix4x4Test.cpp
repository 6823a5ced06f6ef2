/*
 * Checks 4x4 matrices against results worked out by other means: quaternion rotation, separate
 * translate, rotate and scale factors, and hand-computed elements. A shared table of transforms
 * feeds both the composition and the inversion tests. The conventions pinned down are column
 * vectors, so the right factor acts first, and column-major storage with translation in the last
 * column.
 */
#include <gtest/gtest.h>

#include "engine/math/Matrix4x4.h"
#include "tests/engine/math/MathAssertions.h"

namespace corvel {
namespace {

using testing::Near;

// The parts stay separate so that a test can compute the expected point without going through a
// matrix.
struct Trs {
  Vector3 pos;
  Quaternion rot;
  Vector3 scale;
};

// The uneven scales matter: with a uniform scale, swapping scale and rotation would give the same
// matrix and go unnoticed.
const Trs kTransforms[] = {
    {Vector3(0, 0, 0), Quaternion::Identity(), Vector3(1, 1, 1)},
    {Vector3(1, 2, 3), Quaternion::Identity(), Vector3(1, 1, 1)},
    {Vector3(0, 0, 0), Quaternion::Euler(0, 90, 0), Vector3(1, 1, 1)},
    {Vector3(-4, 0.5f, 10), Quaternion::Euler(30, -60, 15), Vector3(2, 3, 0.5f)},
    {Vector3(7, -1, 2), Quaternion::Euler(-80, 170, -100), Vector3(-1, 1, 4)},  // mirrored
};

TEST(Matrix4x4Test, TrsMatchesScaleThenRotateThenTranslateByHand) {
  const Vector3 points[] = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0.5f, -2, 3)};
  for (const Trs& t : kTransforms) {
    SCOPED_TRACE(::testing::Message() << "pos " << t.pos << " rot " << t.rot << " scale " << t.scale);
    const Matrix4x4 m = Matrix4x4::TRS(t.pos, t.rot, t.scale);
    EXPECT_TRUE(Near(m, Matrix4x4::Translate(t.pos) * Matrix4x4::Rotate(t.rot) * Matrix4x4::Scale(t.scale), 1e-5f));
    for (const Vector3& p : points) {
      const Vector3 expected = t.pos + t.rot * Vector3::Scale(t.scale, p);
      EXPECT_TRUE(Near(m.MultiplyPoint(p), expected, 1e-4f));
      EXPECT_TRUE(Near(m.MultiplyPoint3x4(p), expected, 1e-4f));
      // A direction ignores translation, so t.pos is absent from this expected value.
      EXPECT_TRUE(Near(m.MultiplyVector(p), t.rot * Vector3::Scale(t.scale, p), 1e-4f));
    }
  }
}

TEST(Matrix4x4Test, InverseRoundTripsAndMatchesInverseTrs) {
  for (const Trs& t : kTransforms) {
    SCOPED_TRACE(::testing::Message() << "pos " << t.pos << " rot " << t.rot << " scale " << t.scale);
    const Matrix4x4 m = Matrix4x4::TRS(t.pos, t.rot, t.scale);
    const Matrix4x4 inv = m.Inverse();
    EXPECT_TRUE(Near(m * inv, Matrix4x4::Identity(), 1e-5f));
    EXPECT_TRUE(Near(inv * m, Matrix4x4::Identity(), 1e-5f));
    // The inverse built from the parts must agree with the general inverse of the composed matrix.
    EXPECT_TRUE(Near(Matrix4x4::InverseTRS(t.pos, t.rot, t.scale), inv, 1e-5f));
    const Vector3 p(3, -1, 2);
    EXPECT_TRUE(Near(inv.MultiplyPoint(m.MultiplyPoint(p)), p, 1e-4f));
  }
}

TEST(Matrix4x4Test, InverseOfAProjectiveMatrixAndOfASingularOne) {
  Matrix4x4 m = Matrix4x4::Identity();
  // This bottom row is not (0, 0, 0, 1), so an inverse that assumed an affine matrix would fail.
  // The determinant is 2, so an inverse exists.
  m.SetRow(3, Vector4(0, 0.5f, 1, 2));
  m(0, 1) = 3.0f;
  EXPECT_TRUE(Near(m * m.Inverse(), Matrix4x4::Identity(), 1e-5f));

  // Scaling y by 0 flattens space and cannot be undone. Inverse signals that with the zero matrix.
  EXPECT_EQ(Matrix4x4::Scale(Vector3(1, 0, 1)).Inverse(), Matrix4x4::Zero());
  // The determinant of a scale is the product of its factors, 2 * 3 * 4 = 24, and a pure rotation
  // has 1.
  EXPECT_FLOAT_EQ(Matrix4x4::Scale(Vector3(2, 3, 4)).Determinant(), 24.0f);
  EXPECT_FLOAT_EQ(Matrix4x4::Scale(Vector3(1, 0, 1)).Determinant(), 0.0f);
  EXPECT_FLOAT_EQ(Matrix4x4::Rotate(Quaternion::Euler(10, 20, 30)).Determinant(), 1.0f);
}

TEST(Matrix4x4Test, StorageIsColumnMajor) {
  Matrix4x4 m = Matrix4x4::Translate(Vector3(1, 2, 3));
  // Element (row, column) is stored at column * 4 + row, so translation, in column 3, starts at
  // index 12.
  EXPECT_EQ(m.m[12], 1.0f);
  EXPECT_EQ(m.m[13], 2.0f);
  EXPECT_EQ(m.m[14], 3.0f);
  EXPECT_EQ(m(1, 3), 2.0f);
  EXPECT_EQ(m.GetColumn(3), Vector4(1, 2, 3, 1));
  EXPECT_EQ(m.GetRow(0), Vector4(1, 0, 0, 1));
  EXPECT_EQ(m.GetPosition(), Vector3(1, 2, 3));
  m.SetColumn(1, Vector4(5, 6, 7, 8));
  EXPECT_EQ(m.m[4], 5.0f);
  EXPECT_EQ(m(3, 1), 8.0f);
  // Transposing moves the 8 from row 3, column 1 to row 1, column 3.
  EXPECT_EQ(m.Transpose()(1, 3), 8.0f);
  // A default-constructed matrix is all zeros, not the identity, so it cannot serve as a neutral
  // starting transform.
  EXPECT_EQ(Matrix4x4(), Matrix4x4::Zero());
}

TEST(Matrix4x4Test, ProductAppliesTheRightFactorFirst) {
  // Both factors rotate, about different axes, so multiplying in the wrong order would move the
  // point elsewhere.
  const Matrix4x4 a = Matrix4x4::TRS(Vector3(1, 0, 0), Quaternion::Euler(0, 90, 0), Vector3(1, 1, 1));
  const Matrix4x4 b = Matrix4x4::TRS(Vector3(0, 0, 5), Quaternion::Euler(20, 0, 0), Vector3(2, 2, 2));
  const Vector3 p(1, 2, 3);
  EXPECT_TRUE(Near((a * b).MultiplyPoint(p), a.MultiplyPoint(b.MultiplyPoint(p)), 1e-4f));
  // Moving forward 5 then yawing right: the point ends up on +x, shifted by a's translation.
  EXPECT_TRUE(Near((a * Matrix4x4::Translate(Vector3(0, 0, 5))).MultiplyPoint(Vector3()), Vector3(6, 0, 0), 1e-5f));
}

TEST(Matrix4x4Test, MultiplyPointDividesByWButMultiplyPoint3x4DoesNot) {
  Matrix4x4 m = Matrix4x4::Identity();
  m.SetRow(3, Vector4(0, 0, 1, 0));  // w = z
  // Here w = z = 2, so (2, 4, 2) is divided down to (1, 2, 1).
  EXPECT_TRUE(Near(m.MultiplyPoint(Vector3(2, 4, 2)), Vector3(1, 2, 1), 1e-6f));
  EXPECT_EQ(m.MultiplyPoint3x4(Vector3(2, 4, 2)), Vector3(2, 4, 2));
}

TEST(Matrix4x4Test, RotateAgreesWithQuaternionRotation) {
  const Quaternion rotations[] = {Quaternion::Euler(90, 0, 0), Quaternion::Euler(0, 90, 0),
                                  Quaternion::Euler(33, -71, 150)};
  // A transposed rotation matrix would turn this vector the opposite way and fail.
  const Vector3 v(0.5f, 2, -1);
  for (const Quaternion& q : rotations)
    EXPECT_TRUE(Near(Matrix4x4::Rotate(q).MultiplyVector(v), q * v, 1e-5f)) << q;
}

}  // namespace
}  // namespace corvel
