/*
 * Keeps a direction of at most unit length and feeds its two components, times the scale, to the
 * named axes; an empty axis name skips that component.
 */
#include "engine/input/OnScreenStick.h"

#include <cmath>

#include "engine/input/Input.h"

namespace corvel {

OnScreenStick::OnScreenStick(std::string horizontalAxis, std::string verticalAxis, float scale)
    : horizontal_(std::move(horizontalAxis)), vertical_(std::move(verticalAxis)), scale_(scale) {}

void OnScreenStick::SetDirection(Vector2 direction) {
  // NaN or infinity would survive the division below, so such input centres the stick.
  if (!std::isfinite(direction.x) || !std::isfinite(direction.y)) direction = Vector2{};
  const float length = direction.Magnitude();
  direction_ = length > 1 ? direction / length : direction;
}

void OnScreenStick::Feed(Input& input) const {
  if (!horizontal_.empty()) input.AddAxisValue(horizontal_, direction_.x * scale_);
  if (!vertical_.empty()) input.AddAxisValue(vertical_, direction_.y * scale_);
}

}  // namespace corvel
