#pragma once
// A virtual stick of the on-screen controls: the canvas's joystick handle sets its direction
// (the handle's offset over its radius) and the stick feeds two named axes with it, times its
// scale, on every frame, as raw values (no smoothing).

#include <string>

#include "engine/math/Vector2.h"

namespace corvel {

class Input;

class OnScreenStick {
public:
  OnScreenStick(std::string horizontalAxis, std::string verticalAxis, float scale);

  // Longer directions are cut to unit length.
  void SetDirection(Vector2 direction);
  // The handle is let go: back to the centre.
  void Release() { direction_ = Vector2{}; }
  Vector2 Direction() const { return direction_; }

  float Scale() const { return scale_; }
  void SetScale(float scale) { scale_ = scale; }
  const std::string& HorizontalAxis() const { return horizontal_; }
  const std::string& VerticalAxis() const { return vertical_; }

  void Feed(Input& input) const;

private:
  std::string horizontal_;
  std::string vertical_;
  float scale_;
  Vector2 direction_;
};

}  // namespace corvel
