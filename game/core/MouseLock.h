#pragma once
// The pointer-lock switch of the current world. While touch controls are in use the pointer
// always stays shown and free.

namespace corvel {

class MouseLock {
public:
  // Per-world state behind the static API.
  struct State {
    bool mouseLocked = false;
    bool IsMobileControl = false;
  };

  static bool MouseLocked();
  // Locks and hides the pointer, or frees and shows it; with touch controls active, frees and
  // shows it whatever value is.
  static void SetMouseLocked(bool value);
  static bool IsMobileControl();
  // Set by the touch controller while touch controls are in use.
  static void SetIsMobileControl(bool value);

private:
  static State& Current();
};

}  // namespace corvel
