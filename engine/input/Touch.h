#pragma once
// One finger on the screen as a frame sees it. Positions are pixels with the origin at the
// bottom left, like the canvas.

#include <cstdint>

#include "engine/math/Vector2.h"

namespace corvel {

// Every touch shows Began in exactly one frame and Ended (or Canceled) in exactly one later
// frame, also when the finger went down and up between two frames.
enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = -1;
  Vector2 position;
  Vector2 deltaPosition;  // since the previous frame
  TouchPhase phase = TouchPhase::Ended;
};

}  // namespace corvel
