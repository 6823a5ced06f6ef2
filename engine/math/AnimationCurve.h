#pragma once
// Scalar curve over time: cubic Hermite segments between keys, flat beyond the first and last key.

#include <initializer_list>
#include <utility>
#include <vector>

namespace corvel {

struct Keyframe {
  float time = 0.0f;
  float value = 0.0f;
  // Slopes (value per unit time) arriving at and leaving the key. An infinite tangent on either
  // side of a segment makes it a step: it holds the left key's value.
  float inTangent = 0.0f;
  float outTangent = 0.0f;
};

class AnimationCurve {
public:
  // Sorted by time. AddKey keeps them sorted; after editing keys directly, call SortKeys().
  std::vector<Keyframe> keys;

  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> k);
  AnimationCurve(std::initializer_list<Keyframe> k) : AnimationCurve(std::vector<Keyframe>(k)) {}

  // Straight line from (t0, v0) to (t1, v1): both tangents are the slope.
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  // value over [t0, t1].
  static AnimationCurve Constant(float t0, float t1, float value);
  // S-curve from (t0, v0) to (t1, v1) with flat ends.
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
  // Keys from (time, value) pairs in any order. linear: tangents follow the neighbouring segments,
  // so the curve is piecewise linear through the points; otherwise SmoothTangents().
  static AnimationCurve FromKeys(std::initializer_list<std::pair<float, float>> points,
                                 bool linear = true);

  // 0 without keys; the end values outside the key range.
  float Evaluate(float t) const;

  // Inserts keeping the keys sorted and returns the new index, or -1 (and changes nothing) if a
  // key already sits at that time. The (time, value) form gets flat tangents.
  int AddKey(const Keyframe& key);
  int AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0.0f, 0.0f}); }
  void RemoveKey(int index);
  int Length() const { return static_cast<int>(keys.size()); }
  void SortKeys();

  // Sets both tangents of every key to the slope between its neighbours (Catmull-Rom style);
  // the end keys take the slope of their only segment.
  void SmoothTangents();
  void SmoothTangents(int index);
  // Sets every key's in/out tangent to the slope of the segment on that side (piecewise linear).
  void LinearTangents();
};

}  // namespace corvel
