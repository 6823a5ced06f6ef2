/*
 * Creates, blends, compares and converts rotations held as quaternions. Building from directions
 * or angles runs in double and narrows to float at the end, while blending and composition stay in
 * float. Since q and -q are the same rotation, the blends flip a sign to take the shorter arc, and
 * the comparisons accept either sign. Degenerate input to the direction and axis builders falls
 * back to a defined rotation instead of dividing by zero. Euler and EulerAngles rely on the same
 * axis order and must change together.
 */
#include "engine/math/Quaternion.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace corvel {

namespace {

// Direction and basis work is done in double: the products of float inputs are then exact, which
// keeps nearly parallel cases (forward close to up, from close to -to) well conditioned.
struct D3 {
  double x, y, z;
};

D3 ToD3(const Vector3& v) { return {v.x, v.y, v.z}; }
double DDot(const D3& a, const D3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3 DCross(const D3& a, const D3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length(const D3& v) { return std::sqrt(DDot(v, v)); }
D3 Scaled(const D3& v, double s) { return {v.x * s, v.y * s, v.z * s}; }

Quaternion FromDoubles(double x, double y, double z, double w) {
  // There is no zero check here; callers must pass at least one component clearly different from
  // zero.
  const double n = std::sqrt(x * x + y * y + z * z + w * w);
  return {static_cast<float>(x / n), static_cast<float>(y / n), static_cast<float>(z / n),
          static_cast<float>(w / n)};
}

// Rotation taking Right, Up, Forward to the orthonormal columns r, u, f.
Quaternion FromBasis(const D3& r, const D3& u, const D3& f) {
  // mRC is row R, column C, so each basis vector fills one column.
  const double m00 = r.x, m10 = r.y, m20 = r.z;
  const double m01 = u.x, m11 = u.y, m21 = u.z;
  const double m02 = f.x, m12 = f.y, m22 = f.z;
  const double trace = m00 + m11 + m22;
  // In each branch s is four times the size of one component, which is then recovered as 0.25 * s.
  // Choosing w when the trace is positive, and otherwise the largest diagonal entry, keeps that
  // divisor away from zero. A half turn about y has diagonal (-1, 1, -1): the trace is -1, the m11
  // branch gives s = 4 and y = 1, and the rest are 0.
  if (trace > 0.0) {
    const double s = std::sqrt(trace + 1.0) * 2.0;
    return FromDoubles((m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25 * s);
  }
  if (m00 > m11 && m00 > m22) {
    const double s = std::sqrt(1.0 + m00 - m11 - m22) * 2.0;
    return FromDoubles(0.25 * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s);
  }
  if (m11 > m22) {
    const double s = std::sqrt(1.0 + m11 - m00 - m22) * 2.0;
    return FromDoubles((m01 + m10) / s, 0.25 * s, (m12 + m21) / s, (m02 - m20) / s);
  }
  const double s = std::sqrt(1.0 + m22 - m00 - m11) * 2.0;
  return FromDoubles((m02 + m20) / s, (m12 + m21) / s, 0.25 * s, (m10 - m01) / s);
}

// Degrees wrapped into [0, 360); rounding to float can land on 360, which is folded to 0.
float WrapDegrees(double degrees) {
  // fmod keeps the sign of its input, so -30 stays -30 and needs one full turn added to become
  // 330.
  double r = std::fmod(degrees, 360.0);
  if (r < 0.0) r += 360.0;
  const float f = static_cast<float>(r);
  return f >= 360.0f ? 0.0f : f + 0.0f;  // + 0 turns -0 into 0
}

constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

}  // namespace

Quaternion Quaternion::Euler(float x, float y, float z) {
  // Expanded AngleAxis(y, Up) * AngleAxis(x, Right) * AngleAxis(z, Forward).
  const double hx = x * 0.5 * kDegToRad, hy = y * 0.5 * kDegToRad, hz = z * 0.5 * kDegToRad;
  // A product of three unit quaternions is itself unit apart from rounding, so nothing is
  // normalised here.
  const double sx = std::sin(hx), cx = std::cos(hx);
  const double sy = std::sin(hy), cy = std::cos(hy);
  const double sz = std::sin(hz), cz = std::cos(hz);
  return {static_cast<float>(cy * sx * cz + sy * cx * sz),
          static_cast<float>(sy * cx * cz - cy * sx * sz),
          static_cast<float>(cy * cx * sz - sy * sx * cz),
          static_cast<float>(cy * cx * cz + sy * sx * sz)};
}

Quaternion Quaternion::AngleAxis(float angle, const Vector3& axis) {
  const D3 a = ToD3(axis);
  const double len = Length(a);
  if (!(len > 1e-12)) return Identity();
  const double half = angle * 0.5 * kDegToRad;
  // Dividing by the axis length here normalises the axis: 90 degrees about (0, 2, 0) gives y =
  // 0.7071 and w = 0.7071.
  const double s = std::sin(half) / len;
  return {static_cast<float>(a.x * s), static_cast<float>(a.y * s), static_cast<float>(a.z * s),
          static_cast<float>(std::cos(half))};
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& up) {
  const D3 f0 = ToD3(forward);
  const double fl = Length(f0);
  // The negated comparison rejects NaN as well as zero, and the finite check rejects infinite
  // components.
  if (!(fl > 1e-12) || !std::isfinite(fl)) return Identity();
  const D3 f = Scaled(f0, 1.0 / fl);
  // up x forward points to the right in this left-handed space; swapping the operands would mirror
  // the basis.
  const D3 r0 = DCross(ToD3(up), f);
  const double rl = Length(r0);
  const double ul = Length(ToD3(up));
  // The cross product's length grows with up, so the limit is scaled by up's length and only the
  // angle between the two matters. A zero up also lands here, because 0 > 0 is false.
  if (!(rl > 1e-9 * ul) || !std::isfinite(rl)) return FromToRotation(Vector3::Forward(), forward);
  const D3 r = Scaled(r0, 1.0 / rl);
  // Up is rebuilt from f and r, because the given up need not be perpendicular to forward. It
  // needs no normalising, as f and r are unit and perpendicular.
  return FromBasis(r, DCross(f, r), f);
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
  const D3 a0 = ToD3(from);
  const D3 b0 = ToD3(to);
  const double la = Length(a0), lb = Length(b0);
  if (!(la > 1e-12) || !(lb > 1e-12)) return Identity();
  const D3 a = Scaled(a0, 1.0 / la);
  const D3 b = Scaled(b0, 1.0 / lb);
  const double d = DDot(a, b);
  const D3 c = DCross(a, b);
  // Here both the cross product and 1 + d vanish, so the half-way formula below would have nothing
  // to normalise.
  if (d < 0.0 && Length(c) < 1e-9) {
    // Opposite directions: half a turn about any perpendicular axis.
    D3 axis = DCross(a, D3{1.0, 0.0, 0.0});
    // The first cross product vanishes when a lies along x, so y is tried instead. Turning Forward
    // to its opposite does not need this: (0, 0, 1) x (1, 0, 0) is already (0, 1, 0).
    if (Length(axis) < 1e-6) axis = DCross(a, D3{0.0, 1.0, 0.0});
    axis = Scaled(axis, 1.0 / Length(axis));
    return {static_cast<float>(axis.x), static_cast<float>(axis.y), static_cast<float>(axis.z), 0.0f};
  }
  // Half-way quaternion: (a x b, 1 + a.b) normalised is the rotation by the angle between them.
  return FromDoubles(c.x, c.y, c.z, 1.0 + d);
}

Quaternion Quaternion::Inverse(const Quaternion& q) {
  const float n = Dot(q, q);
  if (!(n > 0.0f)) return Identity();
  // Conjugate over squared length, which is the true inverse even when q is not unit.
  return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
  return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& bIn, float t) {
  Quaternion b = bIn;
  float cosTheta = Dot(a, b);
  // A negative dot means b is on the far side; -b is the same rotation reached by the shorter arc.
  if (cosTheta < 0.0f) {
    b = {-b.x, -b.y, -b.z, -b.w};
    cosTheta = -cosTheta;
  }
  float wa, wb;
  if (cosTheta > 0.9995f) {
    // sin(theta) is too small to divide by; the arc is straight enough to blend linearly.
    wa = 1.0f - t;
    wb = t;
  } else {
    // cosTheta is between 0 and 0.9995 for unit inputs, so sinTheta is at least about 0.03. At
    // theta = 90 degrees and t = 0.5 both weights are 0.7071.
    const float theta = std::acos(cosTheta);
    const float sinTheta = std::sin(theta);
    wa = std::sin((1.0f - t) * theta) / sinTheta;
    wb = std::sin(t * theta) / sinTheta;
  }
  return Quaternion(a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb,
                    a.w * wa + b.w * wb)
      .Normalized();
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b, float t) {
  return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
  // Only b's weight changes sign; wa must still come from t. With a negative dot and t = 0.25 the
  // weights are 0.75 and -0.25.
  const float wb = Dot(a, b) < 0.0f ? -t : t;
  const float wa = 1.0f - t;
  return Quaternion(a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb,
                    a.w * wa + b.w * wb)
      .Normalized();
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to,
                                     float maxDegreesDelta) {
  const float angle = Angle(from, to);
  // The zero test also protects the division below. For a 90 degree gap and a limit of 30, t is
  // 1/3; a negative limit gives a negative t and turns away from to.
  if (angle == 0.0f || maxDegreesDelta >= angle) return to;
  return SlerpUnclamped(from, to, maxDegreesDelta / angle);
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
  // From the relative rotation rather than acos(dot), which loses small angles to rounding.
  const Quaternion r = Inverse(a) * b;
  const float s = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
  // fabs treats r and -r alike and keeps the result within 180 degrees. atan2 depends only on the
  // ratio, so the length of r does not matter.
  return 2.0f * std::atan2(s, std::fabs(r.w)) * Mathf::Rad2Deg;
}

Vector3 Quaternion::EulerAngles() const {
  const double n = std::sqrt(double(x) * x + double(y) * y + double(z) * z + double(w) * w);
  if (!(n > 0.0)) return Vector3::Zero();
  const double qx = x / n, qy = y / n, qz = z / n, qw = w / n;
  // Entries of the rotation matrix Ry * Rx * Rz, where m12 = -sin(pitch).
  const double m12 = 2.0 * (qy * qz - qw * qx);
  const double m10 = 2.0 * (qx * qy + qw * qz);
  const double m11 = 1.0 - 2.0 * (qx * qx + qz * qz);
  // Never negative, which confines pitch to -90 to 90 degrees before wrapping. m10 and m11 are
  // this value times the sine and cosine of roll.
  const double cosPitch = std::sqrt(m10 * m10 + m11 * m11);
  double pitch, yaw, roll;
  // Below this the float quaternion cannot tell yaw from roll; put it all into yaw.
  if (cosPitch > 1e-5) {
    const double m02 = 2.0 * (qx * qz + qw * qy);
    const double m22 = 1.0 - 2.0 * (qx * qx + qy * qy);
    // atan2 stays accurate near 90 degrees, where asin of m12 would lose precision.
    pitch = std::atan2(-m12, cosPitch);
    yaw = std::atan2(m02, m22);
    roll = std::atan2(m10, m11);
  } else {
    const double m00 = 1.0 - 2.0 * (qy * qy + qz * qz);
    const double m20 = 2.0 * (qx * qz - qw * qy);
    pitch = std::copysign(90.0 * kDegToRad, -m12);
    // With pitch at 90 only yaw minus roll is determined, so Euler(90, 30, 10) comes back as (90,
    // 20, 0). At -90 it is their sum.
    yaw = std::atan2(-m20, m00);
    roll = 0.0;
  }
  return {WrapDegrees(pitch * kRadToDeg), WrapDegrees(yaw * kRadToDeg), WrapDegrees(roll * kRadToDeg)};
}

Quaternion Quaternion::Normalized() const {
  const float n = std::sqrt(Dot(*this, *this));
  // A NaN length fails this test too and yields Identity.
  if (!(n > 1e-10f)) return Identity();
  return {x / n, y / n, z / n, w / n};
}

void Quaternion::ToAngleAxis(float& angle, Vector3& axis) const {
  const Quaternion q = Normalized();
  const float s = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
  // With almost no rotation the vector part is too short to give an axis.
  if (s < 1e-7f) {
    angle = 0.0f;
    axis = Vector3::Right();
    return;
  }
  // w keeps its sign here, so a negative w reports more than 180 degrees: (0, 0.7071, 0, -0.7071)
  // is 270 about y.
  angle = 2.0f * std::atan2(s, q.w) * Mathf::Rad2Deg;
  axis = Vector3(q.x / s, q.y / s, q.z / s);
}

Quaternion operator*(const Quaternion& a, const Quaternion& b) {
  // The result is not normalised, so rounding can build up over a long chain of products.
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
          a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
          a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Vector3 operator*(const Quaternion& q, const Vector3& v) {
  // v + 2w(u x v) + 2u x (u x v), u the vector part: q v q* without building a matrix.
  const Vector3 u(q.x, q.y, q.z);
  // Assumes a unit q, as nothing divides by its length. For a quarter turn about y and v = (0, 0,
  // 1), t is (1.414, 0, 0) and the sum below is (1, 0, 0).
  const Vector3 t = Vector3::Cross(u, v) * 2.0f;
  return v + t * q.w + Vector3::Cross(u, t);
}

bool operator==(const Quaternion& a, const Quaternion& b) {
  // For unit inputs the dot is the cosine of half the angle between the rotations; fabs makes q
  // and -q match.
  return std::fabs(Quaternion::Dot(a, b)) > 1.0f - 1e-6f;
}

bool ApproxEqual(const Quaternion& a, const Quaternion& b, float eps) {
  // The sign must agree across all four components, so the two cases are tested whole rather than
  // per component.
  const bool same = std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps &&
                    std::fabs(a.z - b.z) <= eps && std::fabs(a.w - b.w) <= eps;
  const bool negated = std::fabs(a.x + b.x) <= eps && std::fabs(a.y + b.y) <= eps &&
                       std::fabs(a.z + b.z) <= eps && std::fabs(a.w + b.w) <= eps;
  return same || negated;
}

std::ostream& operator<<(std::ostream& os, const Quaternion& q) {
  return os << '(' << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ')';
}

}  // namespace corvel
