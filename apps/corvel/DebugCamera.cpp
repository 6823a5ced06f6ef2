#include "apps/corvel/DebugCamera.h"

#include "engine/core/World.h"
#include "engine/math/Quaternion.h"

namespace corvel {

void DebugCamera::Place() {
  Vector3 at = offset;
  if (!followTag.empty()) {
    if (const GameObject* target = world().FindWithTag(followTag)) at = target->transform().Position() + offset;
  }
  transform().SetPositionAndRotation(at, Quaternion::Euler(pitch, yaw, 0));
}

}  // namespace corvel
