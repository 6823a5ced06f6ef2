#pragma once
// Keyboard and mouse to the first-person controller of this device's own character, every
// frame. Pointer motion and the fire buttons count only while the pointer is locked, so that
// clicks on the menus never shoot.

#include "engine/core/Component.h"

namespace corvel {

class FPSController;

class PlayerInputController : public Component {
public:
  void Update() override;

private:
  // The controller of the player manager's playing character when that is the local player.
  static FPSController* LocalController();
};

}  // namespace corvel
