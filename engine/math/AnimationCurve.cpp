/*
 * Builds, edits and samples a cubic Hermite curve held as a key list in time order. The
 * constructor and FromKeys sort the keys before anything reads them, and the tangent passes derive
 * slopes from neighbouring keys. Evaluate finds its segment by binary search, so keys edited
 * directly must go through SortKeys first. Adding or removing a key leaves the tangents of its
 * neighbours as they were.
 */
#include "engine/math/AnimationCurve.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace corvel {

namespace {

float Slope(const Keyframe& a, const Keyframe& b) {
  const float dt = b.time - a.time;
  // Keys sharing a time give a flat slope instead of a division by zero.
  return dt != 0.0f ? (b.value - a.value) / dt : 0.0f;
}

bool KeyTimeLess(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> k) : keys(std::move(k)) { SortKeys(); }

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
  return AnimationCurve({Keyframe{t0, v0, slope, slope}, Keyframe{t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
  return AnimationCurve({Keyframe{t0, value, 0.0f, 0.0f}, Keyframe{t1, value, 0.0f, 0.0f}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  return AnimationCurve({Keyframe{t0, v0, 0.0f, 0.0f}, Keyframe{t1, v1, 0.0f, 0.0f}});
}

AnimationCurve AnimationCurve::FromKeys(std::initializer_list<std::pair<float, float>> points,
                                        bool linear) {
  AnimationCurve curve;
  curve.keys.reserve(points.size());
  for (const auto& [time, value] : points) curve.keys.push_back(Keyframe{time, value, 0.0f, 0.0f});
  // Tangents are taken from neighbours in the list, so the points must be in time order first.
  curve.SortKeys();
  if (linear)
    curve.LinearTangents();
  else
    curve.SmoothTangents();
  return curve;
}

float AnimationCurve::Evaluate(float t) const {
  if (keys.empty()) return 0.0f;
  if (!(t > keys.front().time)) return keys.front().value;  // also NaN
  if (t >= keys.back().time) return keys.back().value;
  // First key strictly after t; its predecessor is at or before t, so the segment has length > 0.
  const auto right = std::upper_bound(keys.begin(), keys.end(), t,
                                      [](float time, const Keyframe& k) { return time < k.time; });
  const Keyframe& k1 = *right;
  const Keyframe& k0 = *(right - 1);
  const float m0 = k0.outTangent;
  const float m1 = k1.inTangent;
  // Returning early also keeps infinities and NaN out of the polynomial below.
  if (!std::isfinite(m0) || !std::isfinite(m1)) return k0.value;
  const float dt = k1.time - k0.time;
  const float s = (t - k0.time) / dt;
  const float s2 = s * s;
  const float s3 = s2 * s;
  // Tangents are per unit time while s runs from 0 to 1, hence the factor dt on m0 and m1. With
  // keys (0, 0) and (2, 4), flat tangents and t = 1, s is 0.5, h00 and h01 are both 0.5, and the
  // result is 2.
  const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
  const float h10 = s3 - 2.0f * s2 + s;
  const float h01 = -2.0f * s3 + 3.0f * s2;
  const float h11 = s3 - s2;
  return h00 * k0.value + h10 * dt * m0 + h01 * k1.value + h11 * dt * m1;
}

int AnimationCurve::AddKey(const Keyframe& key) {
  // Lands on the first key not earlier than the new one, so a key with the same time can only be
  // here.
  const auto at = std::lower_bound(keys.begin(), keys.end(), key, KeyTimeLess);
  if (at != keys.end() && at->time == key.time) return -1;
  // Take begin() only after the insert, which may reallocate.
  const auto inserted = keys.insert(at, key);
  return static_cast<int>(inserted - keys.begin());
}

void AnimationCurve::RemoveKey(int index) {
  assert(index >= 0 && index < Length());
  keys.erase(keys.begin() + index);
}

// Stable, so keys sharing a time keep their relative order, which decides the value on either side
// of the jump.
void AnimationCurve::SortKeys() { std::stable_sort(keys.begin(), keys.end(), KeyTimeLess); }

void AnimationCurve::SmoothTangents() {
  for (int i = 0; i < Length(); ++i) SmoothTangents(i);
}

void AnimationCurve::SmoothTangents(int index) {
  assert(index >= 0 && index < Length());
  const int n = Length();
  if (n < 2) {
    keys[index].inTangent = keys[index].outTangent = 0.0f;
    return;
  }
  // At either end the clamped index picks the key itself, leaving the slope of the one adjoining
  // segment. For keys (0, 0), (1, 2), (3, 3) the middle slope is 3 / 3 = 1.
  const Keyframe& prev = keys[std::max(index - 1, 0)];
  const Keyframe& next = keys[std::min(index + 1, n - 1)];
  const float slope = Slope(prev, next);
  keys[index].inTangent = keys[index].outTangent = slope;
}

void AnimationCurve::LinearTangents() {
  const int n = Length();
  for (int i = 0; i < n; ++i) {
    // An end key has no segment on its outer side and borrows the adjoining one; a lone key gets
    // 0.
    const float left = i > 0 ? Slope(keys[i - 1], keys[i]) : (n > 1 ? Slope(keys[0], keys[1]) : 0.0f);
    const float right =
        i + 1 < n ? Slope(keys[i], keys[i + 1]) : (n > 1 ? Slope(keys[n - 2], keys[n - 1]) : 0.0f);
    keys[i].inTangent = left;
    keys[i].outTangent = right;
  }
}

}  // namespace corvel
