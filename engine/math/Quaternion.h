#pragma once
// Unit quaternion rotation in the engine's left-handed space (+x right, +y up, +z forward).
//
// Euler angles are degrees applied roll (z), then pitch (x), then yaw (y):
// Euler(x, y, z) == AngleAxis(y, Up) * AngleAxis(x, Right) * AngleAxis(z, Forward).
// A positive yaw turns Forward towards +x; a positive pitch turns Forward down towards -y.

#include <cassert>
#include <iosfwd>

#include "engine/math/Vector3.h"

namespace corvel {

struct Quaternion {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  constexpr float& operator[](int i) {
    assert(i >= 0 && i < 4);
    return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
  }
  constexpr float operator[](int i) const {
    assert(i >= 0 && i < 4);
    return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
  }

  static constexpr Quaternion Identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
  static Quaternion Euler(float x, float y, float z);
  static Quaternion Euler(const Vector3& euler) { return Euler(euler.x, euler.y, euler.z); }
  // Rotation of angle degrees about axis (need not be unit); Identity for a zero axis.
  static Quaternion AngleAxis(float angle, const Vector3& axis);
  // Rotation whose Forward is forward and whose Up is as close to up as possible. Identity for a
  // zero forward; when forward is parallel to up, the shortest rotation from Forward to forward.
  static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::Up());
  // Shortest rotation taking the direction from to the direction to; Identity for zero input.
  static Quaternion FromToRotation(const Vector3& from, const Vector3& to);
  static Quaternion Inverse(const Quaternion& q);
  // Spherical interpolation along the shorter arc; t clamped to [0, 1].
  static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
  static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
  // Normalised linear blend along the shorter arc; cheaper than Slerp, non-uniform speed.
  static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
  static Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
  // Turns from towards to by at most maxDegreesDelta; returns to itself once within reach.
  static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);
  // Angle in degrees, [0, 180], of the rotation taking a to b.
  static float Angle(const Quaternion& a, const Quaternion& b);
  static constexpr float Dot(const Quaternion& a, const Quaternion& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }

  // Euler angles (x pitch, y yaw, z roll) that rebuild this rotation, each in [0, 360). Pitch
  // comes back in [0, 90] or [270, 360); at +-90 pitch the roll is reported as 0.
  Vector3 EulerAngles() const;
  void SetEulerAngles(const Vector3& euler) { *this = Euler(euler); }
  void SetLookRotation(const Vector3& forward, const Vector3& up = Vector3::Up()) {
    *this = LookRotation(forward, up);
  }
  void SetFromToRotation(const Vector3& from, const Vector3& to) { *this = FromToRotation(from, to); }
  // Identity for a (nearly) zero quaternion.
  Quaternion Normalized() const;
  void Normalize() { *this = Normalized(); }
  // angle in degrees [0, 360] about the unit axis; (0, Right) for the identity.
  void ToAngleAxis(float& angle, Vector3& axis) const;
};

// Composition: (a * b) * v == a * (b * v), i.e. b is applied first.
Quaternion operator*(const Quaternion& a, const Quaternion& b);
// Rotates v.
Vector3 operator*(const Quaternion& q, const Vector3& v);
// Same rotation within a small tolerance (|dot| > 1 - 1e-6, about 0.16 degrees); q and -q are equal.
bool operator==(const Quaternion& a, const Quaternion& b);
inline bool operator!=(const Quaternion& a, const Quaternion& b) { return !(a == b); }
// Component-wise exact equality.
constexpr bool ExactlyEqual(const Quaternion& a, const Quaternion& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
// Same rotation with every component within eps (of q or of -q).
bool ApproxEqual(const Quaternion& a, const Quaternion& b, float eps = 1e-4f);

// Prints "(x, y, z, w)".
std::ostream& operator<<(std::ostream& os, const Quaternion& q);

}  // namespace corvel
