/*
 * Queues press and release edges between frames and replays them in order on Feed; a repeated
 * Press or Release adds no edge, so presses and releases strictly alternate.
 */
#include "engine/input/OnScreenButton.h"

#include "engine/input/Input.h"

namespace corvel {

OnScreenButton::OnScreenButton(std::string button) : button_(std::move(button)) {}

void OnScreenButton::Press() {
  if (pressed_) return;
  pressed_ = true;
  edges_.push_back(true);
}

void OnScreenButton::Release() {
  if (!pressed_) return;
  pressed_ = false;
  edges_.push_back(false);
}

void OnScreenButton::Feed(Input& input) {
  for (bool press : edges_) {
    if (press) input.PressButton(button_);
    else input.ReleaseButton(button_);
  }
  edges_.clear();
}

}  // namespace corvel
