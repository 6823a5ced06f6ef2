/*
 * Lists the fields of curves, keys and gradients for a visitor, with the same code for writing and
 * reading. An End call follows only a Begin that returned true.
 */
#include "engine/core/FieldVisitor.h"

namespace corvel::fields {

void Visit(FieldVisitor& v, std::string_view name, Keyframe& key) {
  if (!v.BeginRecord(name)) return;
  v("time", key.time);
  v("value", key.value);
  v("inTangent", key.inTangent);
  v("outTangent", key.outTangent);
  v.EndRecord();
}

void Visit(FieldVisitor& v, std::string_view name, AnimationCurve& curve) {
  if (!v.BeginRecord(name)) return;
  v("keys", curve.keys);
  v.EndRecord();
  // Only a read can bring in unsorted keys; a write leaves the curve untouched.
  if (v.IsReading()) curve.SortKeys();
}

void Visit(FieldVisitor& v, std::string_view name, Gradient& gradient) {
  if (!v.BeginRecord(name)) return;
  size_t size = gradient.colorKeys.size();
  if (v.BeginArray("colorKeys", size)) {
    // A reader has set size to the stored count: with 2 keys here and 5 stored, the vector grows
    // to 5 before the loop fills them.
    if (v.IsReading()) gradient.colorKeys.resize(size);
    for (auto& key : gradient.colorKeys) {
      if (!v.BeginRecord("")) continue;
      v("color", key.color);
      v("time", key.time);
      v.EndRecord();
    }
    v.EndArray();
  }
  size = gradient.alphaKeys.size();
  if (v.BeginArray("alphaKeys", size)) {
    if (v.IsReading()) gradient.alphaKeys.resize(size);
    for (auto& key : gradient.alphaKeys) {
      if (!v.BeginRecord("")) continue;
      v("alpha", key.alpha);
      v("time", key.time);
      v.EndRecord();
    }
    v.EndArray();
  }
  v.EndRecord();
}

}  // namespace corvel::fields
