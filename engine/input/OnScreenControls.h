#pragma once
// The on-screen controls of one world (the touch kit): virtual sticks feeding named axes and
// virtual buttons pressing named buttons. The canvas draws them and drives them from pointer
// events; here they are only input. A stick feeds the same named axes as the keyboard, and the
// larger of the two in magnitude wins (see Input).

#include <memory>
#include <string>
#include <vector>

#include "engine/input/InputSource.h"
#include "engine/input/OnScreenButton.h"
#include "engine/input/OnScreenStick.h"

namespace corvel {

class OnScreenControls final : public InputSource {
public:
  // The references stay valid until the control is removed.
  OnScreenStick& AddStick(std::string horizontalAxis = "Horizontal", std::string verticalAxis = "Vertical",
                          float scale = 1);
  OnScreenButton& AddButton(std::string button);
  // A removed button that was held is released at the next poll.
  void Remove(const OnScreenStick& stick);
  void Remove(const OnScreenButton& button);

  void Poll(Input& input) override;
  void Detach(Input& input) override;

private:
  std::vector<std::unique_ptr<OnScreenStick>> sticks_;
  std::vector<std::unique_ptr<OnScreenButton>> buttons_;
  std::vector<std::unique_ptr<OnScreenButton>> removed_;  // until their last release is fed
};

}  // namespace corvel
