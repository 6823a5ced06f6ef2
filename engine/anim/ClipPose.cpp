/*
 * Mixes clip offsets into a working pose and writes it to the transforms below a root. Channel
 * hands out slot indices beforehand; each frame then runs Begin, the Blend calls and End. Blend
 * builds on what earlier calls left, so their order matters, and no transform changes before End.
 */
#include "engine/anim/ClipPose.h"

#include <algorithm>

#include "engine/core/Transform.h"

namespace corvel {

namespace {

// Exactly, unlike the quaternion's own comparison: a clip's last small step home must be written.
bool Same(const Quaternion& a, const Quaternion& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

}  // namespace

// Slots are only appended, so an index holds until Clear. Clips that share a path and property
// share a slot.
int ClipPose::Channel(std::string_view path, AnimatedProperty property) {
  for (size_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].path == path && slots_[i].property == property) return static_cast<int>(i);
  Slot slot;
  slot.path = std::string(path);
  slot.property = property;
  slots_.push_back(std::move(slot));
  return static_cast<int>(slots_.size()) - 1;
}

void ClipPose::Begin(Transform& root, const std::function<void(const std::string& path)>& missing) {
  for (Slot& s : slots_) {
    if (!s.bound) {
      // Set before the search, so a failed path is not tried again. Rest is taken before End first
      // writes this slot.
      s.bound = true;
      Transform* found = s.path.empty() ? &root : root.Find(s.path);
      if (!found) {
        missing(s.path);
      } else {
        s.target = found;
        s.restPosition = found->LocalPosition();
        s.restRotation = found->LocalRotation();
      }
    }
    s.position = s.restPosition;
    s.rotation = s.restRotation;
  }
}

void ClipPose::Blend(int channel, const AnimationTrack& track, double time, float weight) {
  Slot& s = slots_[static_cast<size_t>(channel)];
  // Without the empty-keys test, Sample's zero would pull the channel back towards rest.
  if (!s.target || track.keys.empty() || weight <= 0) return;
  const Vector3 value = Sample(track.keys, time);
  // With rest x 1, offset 0.4 at weight 0.5 gives 1.2; a second track at offset 0 and weight 0.5
  // then gives 1.1.
  if (s.property == AnimatedProperty::LocalPosition) s.position = Vector3::Lerp(s.position, s.restPosition + value, weight);
  else s.rotation = Quaternion::Slerp(s.rotation, s.restRotation * Quaternion::Euler(value), weight);
}

void ClipPose::End() {
  for (Slot& s : slots_) {
    Transform* t = s.target.Get();
    if (!t) continue;
    if (s.property == AnimatedProperty::LocalPosition) {
      if (t->LocalPosition() != s.position) t->SetLocalPosition(s.position);
    } else if (!Same(t->LocalRotation(), s.rotation)) {
      t->SetLocalRotation(s.rotation);
    }
  }
}

Vector3 ClipPose::Sample(const std::vector<AnimationKey>& keys, double time) {
  if (keys.empty()) return Vector3::Zero();
  const float t = static_cast<float>(time);
  if (t <= keys.front().time) return keys.front().value;
  for (size_t i = 1; i < keys.size(); ++i) {
    const AnimationKey& a = keys[i - 1];
    const AnimationKey& b = keys[i];
    // Past this test a.time < t <= b.time. Keys at 0.05 (z -0.04) and 0.4 (z 0) give -0.02 at
    // 0.225.
    if (t > b.time) continue;
    const float span = b.time - a.time;
    return span > 0 ? Vector3::Lerp(a.value, b.value, (t - a.time) / span) : b.value;
  }
  return keys.back().value;
}

}  // namespace corvel
