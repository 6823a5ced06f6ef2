#pragma once
// The pointer's visibility and lock state for the current world; the window backend applies it
// (relative mouse mode while Locked). While Locked, Input reports the pointer at the screen centre
// and delivers only its motion ("Mouse X"/"Mouse Y"); the lock is read at each frame's input pass.

namespace corvel {

enum class CursorLockMode { None, Locked, Confined };

struct Cursor {
  bool visible = true;
  CursorLockMode lockState = CursorLockMode::None;

  static Cursor& Get();
};

}  // namespace corvel
