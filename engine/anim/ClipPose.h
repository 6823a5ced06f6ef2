#pragma once
// The transforms an animator's clips move. Each transform and property that some state's clip
// animates is a channel, bound below the animator's object when it first plays and remembered at
// its rest value: the pose it goes back to whenever no playing clip moves it.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace corvel {

class Transform;

class ClipPose {
public:
  // The channel of `property` on the transform at `path`, added when new.
  int Channel(std::string_view path, AnimatedProperty property);
  bool Empty() const { return slots_.empty(); }
  void Clear() { slots_.clear(); }

  // Starts a frame's pose with every channel at rest, binding the channels not yet bound below
  // `root`; one whose path finds nothing is named once through `missing` and left out.
  void Begin(Transform& root, const std::function<void(const std::string& path)>& missing);
  // Moves a channel from where the pose has it towards the track's value at `time` by `weight`.
  void Blend(int channel, const AnimationTrack& track, double time, float weight);
  // Puts the pose on the transforms, touching only those it changes.
  void End();

  static Vector3 Sample(const std::vector<AnimationKey>& keys, double time);

private:
  struct Slot {
    std::string path;
    AnimatedProperty property = AnimatedProperty::LocalPosition;
    Ref<Transform> target;
    bool bound = false;  // tried, found or not
    Vector3 restPosition;
    Quaternion restRotation;
    Vector3 position;
    Quaternion rotation;
  };
  std::vector<Slot> slots_;
};

}  // namespace corvel
