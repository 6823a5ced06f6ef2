/*
 * Implements the heavier vector operations, together with the tolerance comparison and printing.
 * The functions that turn a direction share one scheme: split each input into length and unit
 * direction, get the angle from atan2, build a unit vector perpendicular to the start in the plane
 * of both, and mix the two by cosine and sine. Inputs too short to have a direction fall back to
 * straight-line interpolation or movement. SmoothDamp alone carries state between calls, in the
 * caller's velocity.
 */
#include "engine/math/Vector3.h"

#include <algorithm>
#include <ostream>

namespace corvel {

namespace {

constexpr float kNormalizeEpsilon = 1e-5f;

// A unit vector perpendicular to the unit vector d, horizontal where possible so that turning
// through it from a horizontal direction stays a yaw.
Vector3 AnyPerpendicular(const Vector3& d) {
  // For d = Forward this gives Right. The product shrinks to zero as d nears vertical, and there
  // the next line crosses with Right instead, which is then far from parallel to d.
  Vector3 p = Vector3::Cross(Vector3::Up(), d);
  if (p.SqrMagnitude() < 1e-6f) p = Vector3::Cross(Vector3::Right(), d);
  return p.Normalized();
}

// Unit vector in the plane of the unit vectors a and b, perpendicular to a and on b's side.
Vector3 PerpendicularTowards(const Vector3& a, const Vector3& b, float cosAngle) {
  // cosAngle must be the dot product of a and b; subtracting that share of a leaves the part of b
  // perpendicular to a, whose length is the sine of the angle.
  const Vector3 p = b - a * cosAngle;
  const float len = p.Magnitude();
  // Parallel or opposite inputs span no plane, so a half turn may go through whichever
  // perpendicular is picked.
  if (len < 1e-6f) return AnyPerpendicular(a);
  return p / len;
}

}  // namespace

Vector3 Vector3::Normalized() const {
  const float mag = Magnitude();
  return mag > kNormalizeEpsilon ? *this / mag : Vector3();
}

float Vector3::Distance(const Vector3& a, const Vector3& b) { return (a - b).Magnitude(); }

float Vector3::Angle(const Vector3& from, const Vector3& to) {
  if (from.SqrMagnitude() * to.SqrMagnitude() < 1e-30f) return 0.0f;
  // atan2 of |cross| and dot stays accurate for nearly parallel vectors, where acos does not.
  return std::atan2(Cross(from, to).Magnitude(), Dot(from, to)) * Mathf::Rad2Deg;
}

// Only the side that axis points to matters, not its length.
float Vector3::SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
  return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
}

Vector3 Vector3::Slerp(const Vector3& a, const Vector3& b, float t) {
  return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

// From (2, 0, 0) to (0, 0, 4) at t = 0.5 the direction turns 45 of 90 degrees and the length is 3,
// giving about (2.12, 0, 2.12).
Vector3 Vector3::SlerpUnclamped(const Vector3& a, const Vector3& b, float t) {
  const float la = a.Magnitude();
  const float lb = b.Magnitude();
  if (la <= kNormalizeEpsilon || lb <= kNormalizeEpsilon) return LerpUnclamped(a, b, t);
  const Vector3 da = a / la;
  const Vector3 db = b / lb;
  const float cosAngle = Mathf::Clamp(Dot(da, db), -1.0f, 1.0f);
  const float angle = std::atan2(Cross(da, db).Magnitude(), Dot(da, db));
  // At so small an angle the arc and the straight line practically coincide, and no usable
  // perpendicular can be derived.
  if (angle < 1e-5f) return LerpUnclamped(a, b, t);
  const Vector3 perp = PerpendicularTowards(da, db, cosAngle);
  const float turned = angle * t;
  return (da * std::cos(turned) + perp * std::sin(turned)) * Mathf::LerpUnclamped(la, lb, t);
}

Vector3 Vector3::MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
  const Vector3 d = target - current;
  const float sq = d.SqrMagnitude();
  // The sign test keeps a negative delta, whose square could look large enough, from counting as
  // arrival.
  if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta))
    return target;
  return current + d * (maxDistanceDelta / std::sqrt(sq));
}

Vector3 Vector3::RotateTowards(const Vector3& current, const Vector3& target, float maxRadiansDelta,
                               float maxMagnitudeDelta) {
  const float lc = current.Magnitude();
  const float lt = target.Magnitude();
  if (lc <= kNormalizeEpsilon || lt <= kNormalizeEpsilon)
    return MoveTowards(current, target, maxMagnitudeDelta);
  const Vector3 dc = current / lc;
  const Vector3 dt = target / lt;
  const float angle = std::atan2(Cross(dc, dt).Magnitude(), Dot(dc, dt));
  const float length = Mathf::MoveTowards(lc, lt, maxMagnitudeDelta);
  // When the length has arrived too, target itself is returned, since dt * length could differ
  // from it by rounding.
  if (angle <= maxRadiansDelta) return length == lt ? target : dt * length;
  // A negative delta turns away, but never past the opposite direction.
  const float step = std::max(maxRadiansDelta, angle - Mathf::PI);
  // For directions 90 degrees apart and a delta of -PI, step is limited to -PI/2, which ends
  // exactly opposite target.
  const Vector3 perp = PerpendicularTowards(dc, dt, Mathf::Clamp(Dot(dc, dt), -1.0f, 1.0f));
  return (dc * std::cos(step) + perp * std::sin(step)) * length;
}

Vector3 Vector3::ClampMagnitude(const Vector3& v, float maxLength) {
  const float sq = v.SqrMagnitude();
  if (sq <= maxLength * maxLength) return v;
  return v * (maxLength / std::sqrt(sq));
}

Vector3 Vector3::Project(const Vector3& v, const Vector3& onNormal) {
  // Dividing by the squared length means onNormal need not be a unit vector: (3, 4, 0) on (2, 0,
  // 0) gives 6 / 4 = 1.5 and so (3, 0, 0).
  const float sq = Dot(onNormal, onNormal);
  if (sq < Mathf::Epsilon) return Zero();
  return onNormal * (Dot(v, onNormal) / sq);
}

// With a zero normal, Project returns zero and v comes back unchanged.
Vector3 Vector3::ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) {
  return v - Project(v, planeNormal);
}

Vector3 Vector3::SmoothDamp(const Vector3& current, const Vector3& targetIn, Vector3& velocity,
                            float smoothTime, float maxSpeed, float deltaTime) {
  // Written as a negation so that a NaN step, like a zero or negative one, leaves position and
  // velocity untouched.
  if (!(deltaTime > 0.0f)) return current;
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  // Approximates exp(-x) for a critically damped spring; it stays between 0 and 1 for positive x,
  // so long steps do not blow up.
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const Vector3 change = ClampMagnitude(current - targetIn, maxSpeed * smoothTime);
  const Vector3 target = current - change;
  const Vector3 temp = (velocity + change * omega) * deltaTime;
  velocity = (velocity - temp * omega) * decay;
  Vector3 output = target + (change + temp) * decay;
  // Arriving past the real target means the spring overshot: stop there.
  if (Dot(targetIn - current, output - targetIn) > 0.0f) {
    output = targetIn;
    velocity = Zero();
  }
  return output;
}

bool ApproxEqual(const Vector3& a, const Vector3& b, float eps) {
  return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
}

std::ostream& operator<<(std::ostream& os, const Vector3& v) {
  return os << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}

}  // namespace corvel
