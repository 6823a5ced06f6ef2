#pragma once
// Key taps from the command line (--press KEY@SECONDS,...): a scripted run presses what a player
// would, at given times on the game's unscaled clock, through the same input every key goes
// through. For screenshots and checks of what a few keys lead to, without hands on a keyboard.

#include <vector>

#include "engine/core/Component.h"
#include "engine/input/KeyCode.h"

namespace corvel {

class ScriptedInputSource;

struct KeyPress {
  KeyCode key = KeyCode::None;
  double seconds = 0;
};

class KeyPresses : public Component {
public:
  // Each is tapped (down and up in one frame) once its time has come; ties keep their order.
  std::vector<KeyPress> presses;

  void Start() override;
  void Update() override;

private:
  ScriptedInputSource* script_ = nullptr;
  size_t next_ = 0;
};

}  // namespace corvel
