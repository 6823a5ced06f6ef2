#pragma once
// The look angle clamp shared by the cameras and the first-person controller: one turn either
// way is folded back once, then the angle is held to its limits.

#include "engine/math/Mathf.h"

namespace corvel {

inline float ClampAngle(float angle, float min, float max) {
  if (angle < -360) angle += 360;
  if (angle > 360) angle -= 360;
  return Mathf::Clamp(angle, min, max);
}

}  // namespace corvel
