/*
 * Supplies a two-float value type whose arithmetic is mostly constexpr; the parts that need a
 * square root, std::fabs or a stream are ordinary functions. The static helpers return new values
 * and leave their arguments alone, while the compound operators and Normalize change the object in
 * place. Lengths build on SqrMagnitude, so code that merely compares lengths can skip the root.
 */
#pragma once
// 2D vector for screen, UI and texture coordinates.

#include <cassert>
#include <cmath>
#include <ostream>

#include "engine/math/Mathf.h"

namespace corvel {

struct Vector2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

  // The index is checked by assert alone, so with NDEBUG defined an index other than 0 reaches y.
  constexpr float& operator[](int i) {
    assert(i >= 0 && i < 2);
    return i == 0 ? x : y;
  }
  constexpr float operator[](int i) const {
    assert(i >= 0 && i < 2);
    return i == 0 ? x : y;
  }

  constexpr float SqrMagnitude() const { return x * x + y * y; }
  float Magnitude() const { return std::sqrt(SqrMagnitude()); }
  // Zero for vectors too short to give a meaningful direction.
  Vector2 Normalized() const {
    // The threshold also guards the division: a NaN magnitude fails the comparison and gives (0,
    // 0).
    const float mag = Magnitude();
    return mag > 1e-5f ? Vector2(x / mag, y / mag) : Vector2();
  }
  void Normalize() { *this = Normalized(); }

  constexpr Vector2& operator+=(const Vector2& o) { x += o.x; y += o.y; return *this; }
  constexpr Vector2& operator-=(const Vector2& o) { x -= o.x; y -= o.y; return *this; }
  // s is a copy, so v *= v.x still scales both components by the old x.
  constexpr Vector2& operator*=(float s) { x *= s; y *= s; return *this; }
  constexpr Vector2& operator/=(float s) { x /= s; y /= s; return *this; }

  static constexpr Vector2 Zero() { return {0.0f, 0.0f}; }
  static constexpr Vector2 One() { return {1.0f, 1.0f}; }
  static constexpr Vector2 Up() { return {0.0f, 1.0f}; }
  static constexpr Vector2 Down() { return {0.0f, -1.0f}; }
  static constexpr Vector2 Right() { return {1.0f, 0.0f}; }
  static constexpr Vector2 Left() { return {-1.0f, 0.0f}; }

  static constexpr float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
  static float Distance(const Vector2& a, const Vector2& b) {
    return Vector2(a.x - b.x, a.y - b.y).Magnitude();
  }
  // A t outside [0, 1] extrapolates along the line: from (0, 0) to (10, 0), t = 1.5 gives (15, 0).
  static constexpr Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  }
  static constexpr Vector2 Lerp(const Vector2& a, const Vector2& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
  }
  // From (0, 0) to (3, 4) with a delta of 1, sq is 25, s is 0.2 and the result is (0.6, 0.8). A
  // negative delta makes s negative and moves away from target.
  static Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta) {
    const Vector2 d(target.x - current.x, target.y - current.y);
    const float sq = d.SqrMagnitude();
    // Squaring loses the sign, so a negative delta is kept from counting as arrival. The zero test
    // prevents a division by zero below.
    if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta))
      return target;
    const float s = maxDistanceDelta / std::sqrt(sq);
    return {current.x + d.x * s, current.y + d.y * s};
  }
  // For (3, 4) and a limit of 2, 25 exceeds 4, so s is 0.4 and the result is (1.2, 1.6).
  static Vector2 ClampMagnitude(const Vector2& v, float maxLength) {
    const float sq = v.SqrMagnitude();
    if (sq <= maxLength * maxLength) return v;
    const float s = maxLength / std::sqrt(sq);
    return {v.x * s, v.y * s};
  }
  static constexpr Vector2 Scale(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }
  // Chosen per component, so the result may equal neither input: (1, 5) and (3, 2) give (1, 2).
  static constexpr Vector2 Min(const Vector2& a, const Vector2& b) {
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y};
  }
  static constexpr Vector2 Max(const Vector2& a, const Vector2& b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y};
  }
};

constexpr Vector2 operator+(const Vector2& a, const Vector2& b) { return {a.x + b.x, a.y + b.y}; }
constexpr Vector2 operator-(const Vector2& a, const Vector2& b) { return {a.x - b.x, a.y - b.y}; }
constexpr Vector2 operator-(const Vector2& v) { return {-v.x, -v.y}; }
constexpr Vector2 operator*(const Vector2& v, float s) { return {v.x * s, v.y * s}; }
constexpr Vector2 operator*(float s, const Vector2& v) { return {v.x * s, v.y * s}; }
constexpr Vector2 operator/(const Vector2& v, float s) { return {v.x / s, v.y / s}; }
// Exact comparison: a NaN component makes a vector unequal even to itself.
constexpr bool operator==(const Vector2& a, const Vector2& b) { return a.x == b.x && a.y == b.y; }
constexpr bool operator!=(const Vector2& a, const Vector2& b) { return !(a == b); }

// Per-component absolute tolerance.
inline bool ApproxEqual(const Vector2& a, const Vector2& b, float eps = 1e-4f) {
  return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps;
}

inline std::ostream& operator<<(std::ostream& os, const Vector2& v) {
  return os << '(' << v.x << ", " << v.y << ')';
}

}  // namespace corvel
