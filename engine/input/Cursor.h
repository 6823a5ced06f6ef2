#pragma once
// The pointer's visibility and lock state for the current world; the window backend applies it.

namespace corvel {

enum class CursorLockMode { None, Locked, Confined };

struct Cursor {
  bool visible = true;
  CursorLockMode lockState = CursorLockMode::None;

  static Cursor& Get();
};

}  // namespace corvel
