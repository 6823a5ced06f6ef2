#include "engine/math/Gradient.h"

#include <algorithm>
#include <utility>

#include "engine/math/Mathf.h"

namespace corvel {

namespace {

// Finds the keys on either side of t by a scan, so unsorted key lists still work (gradients have
// a handful of keys). Returns the blend weight of hi; lo and hi are equal at or beyond the ends.
template <typename Key>
float Bracket(const std::vector<Key>& keys, float t, const Key*& lo, const Key*& hi) {
  lo = nullptr;
  hi = nullptr;
  for (const Key& k : keys) {
    if (k.time <= t) {
      if (!lo || k.time >= lo->time) lo = &k;
    } else if (!hi || k.time < hi->time) {
      hi = &k;
    }
  }
  if (!lo) lo = hi;
  if (!hi) hi = lo;
  if (lo == hi || hi->time == lo->time) return 0.0f;
  return (t - lo->time) / (hi->time - lo->time);
}

}  // namespace

Gradient::Gradient(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas) {
  SetKeys(std::move(colors), std::move(alphas));
}

Gradient Gradient::Between(const Color& a, const Color& b) {
  return Gradient({{a, 0.0f}, {b, 1.0f}}, {{a.a, 0.0f}, {b.a, 1.0f}});
}

void Gradient::SetKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas) {
  colorKeys = std::move(colors);
  alphaKeys = std::move(alphas);
  std::stable_sort(colorKeys.begin(), colorKeys.end(),
                   [](const GradientColorKey& a, const GradientColorKey& b) { return a.time < b.time; });
  std::stable_sort(alphaKeys.begin(), alphaKeys.end(),
                   [](const GradientAlphaKey& a, const GradientAlphaKey& b) { return a.time < b.time; });
}

Color Gradient::Evaluate(float t) const {
  t = Mathf::Clamp01(t);
  Color out = Color::White();
  if (!colorKeys.empty()) {
    const GradientColorKey* lo;
    const GradientColorKey* hi;
    const float f = Bracket(colorKeys, t, lo, hi);
    out = Color::LerpUnclamped(lo->color, hi->color, f);
  }
  if (!alphaKeys.empty()) {
    const GradientAlphaKey* lo;
    const GradientAlphaKey* hi;
    const float f = Bracket(alphaKeys, t, lo, hi);
    out.a = Mathf::LerpUnclamped(lo->alpha, hi->alpha, f);
  } else {
    out.a = 1.0f;
  }
  return out;
}

}  // namespace corvel
