#pragma once
// The offscreen window of the GL benchmarks, opened once per process and shared by every bench
// file (one GL context for all of them); null, with the reason, when this machine has no OpenGL.

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/app/Window.h"

namespace corvel::bench {

inline constexpr int kWindowWidth = 1280;
inline constexpr int kWindowHeight = 720;

inline Window* GlWindow(std::string& error) {
  static std::string reason;
  static std::unique_ptr<Window> window = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WindowSettings settings;
    settings.width = kWindowWidth;
    settings.height = kWindowHeight;
    settings.vsync = false;
    return Window::Open(settings, reason);
  }();
  error = reason;
  return window.get();
}

}  // namespace corvel::bench
