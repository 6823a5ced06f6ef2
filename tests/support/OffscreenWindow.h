#pragma once
// Test support: a window with an OpenGL 3.3 context current, from SDL's offscreen driver (EGL
// and Mesa's software rasteriser, no display needed). An explicit choice of driver (x11 under
// Xvfb) stays.

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/app/Window.h"

namespace corvel::test {

// Null, with `error` saying why, when this machine cannot make the context.
inline std::unique_ptr<Window> OpenOffscreenWindow(int width, int height, std::string& error) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  WindowSettings settings;
  settings.width = width;
  settings.height = height;
  settings.vsync = false;
  return Window::Open(settings, error);
}

}  // namespace corvel::test
