/*
 * Owns the virtual sticks and buttons of one world and feeds them to the input at each poll. Each
 * control sits behind its own unique_ptr, so references handed out survive growth of the vectors.
 * A removed stick simply stops feeding its axes, while a removed button waits in removed_ until
 * its last edges are delivered.
 */
#include "engine/input/OnScreenControls.h"

#include <algorithm>

namespace corvel {

OnScreenStick& OnScreenControls::AddStick(std::string horizontalAxis, std::string verticalAxis, float scale) {
  sticks_.push_back(std::make_unique<OnScreenStick>(std::move(horizontalAxis), std::move(verticalAxis), scale));
  return *sticks_.back();
}

OnScreenButton& OnScreenControls::AddButton(std::string button) {
  buttons_.push_back(std::make_unique<OnScreenButton>(std::move(button)));
  return *buttons_.back();
}

void OnScreenControls::Remove(const OnScreenStick& stick) {
  std::erase_if(sticks_, [&](const auto& s) { return s.get() == &stick; });
}

void OnScreenControls::Remove(const OnScreenButton& button) {
  auto it = std::find_if(buttons_.begin(), buttons_.end(), [&](const auto& b) { return b.get() == &button; });
  if (it == buttons_.end()) return;
  (*it)->Release();
  removed_.push_back(std::move(*it));
  buttons_.erase(it);
}

void OnScreenControls::Poll(Input& input) {
  // Goes first, so an old button's release precedes a press from a new button of the same name.
  for (const auto& button : removed_) button->Feed(input);
  removed_.clear();
  for (const auto& button : buttons_) button->Feed(input);
  for (const auto& stick : sticks_) stick->Feed(input);
}

void OnScreenControls::Detach(Input& input) {
  for (const auto& button : buttons_) {
    button->Release();
    button->Feed(input);
  }
  for (const auto& button : removed_) button->Feed(input);
  removed_.clear();
}

}  // namespace corvel
