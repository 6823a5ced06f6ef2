#pragma once
// A virtual button of the on-screen controls: the canvas's button presses and releases it and
// it presses the named button ("Jump", "Touch Fire1") by name. Every press and release reaches
// the input in order, so a tap quicker than a frame still reads Down and Up.

#include <string>
#include <vector>

namespace corvel {

class Input;

class OnScreenButton {
public:
  explicit OnScreenButton(std::string button);

  void Press();
  void Release();
  bool IsPressed() const { return pressed_; }
  const std::string& ButtonName() const { return button_; }

  // Hands the presses and releases since the last call to the input.
  void Feed(Input& input);

private:
  std::string button_;
  bool pressed_ = false;
  std::vector<bool> edges_;  // true = press
};

}  // namespace corvel
