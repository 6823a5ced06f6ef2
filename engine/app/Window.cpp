/*
 * Opens an SDL window and its OpenGL context in stages, where a failed stage fills the error text
 * and returns null. The Window object is made as soon as video is up, so on a later failure its
 * destructor undoes the stages already reached. Once open, the methods ask SDL about the stored
 * handle or change it, and the v-sync result is kept for the loop that paces the frames.
 */
#include "engine/app/Window.h"

#include <cstdlib>
#include <cstring>

#include <SDL.h>

#include "engine/core/Log.h"

namespace corvel {

namespace {

bool DriverWithoutDisplay(const char* driver) {
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowSettings& settings, std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = Str("no display to open a window on (", SDL_GetError(),
                "); run with --headless, or set SDL_VIDEODRIVER=offscreen to render without a display");
    return nullptr;
  }
  std::unique_ptr<Window> window(new Window());
  const char* driver = SDL_GetCurrentVideoDriver();
  // An offscreen or dummy driver is accepted only when this variable is set and not empty;
  // otherwise SDL chose it by itself, for want of a display.
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  window->headlessDriver_ = DriverWithoutDisplay(driver);
  if (window->headlessDriver_ && !(asked && *asked)) {
    error = Str("no display to open a window on (SDL found only its '", driver,
                "' video driver; is DISPLAY or WAYLAND_DISPLAY set?); run with --headless, or set "
                "SDL_VIDEODRIVER=offscreen to render without a display");
    return nullptr;
  }
  // Controllers are optional: without them the window still opens, with a warning.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    LogWarning(Str("Game controllers are not available: ", SDL_GetError()));

  // SDL reads these attributes while creating the window and the context, so they must be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
  if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window->window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     settings.width, settings.height, flags);
  if (!window->window_) {
    error = Str("cannot create the window: ", SDL_GetError());
    return nullptr;
  }
  window->context_ = SDL_GL_CreateContext(window->window_);
  if (!window->context_) {
    error = Str("cannot create an OpenGL 3.3 core context: ", SDL_GetError());
    return nullptr;
  }
  // The swap interval applies to the current context, so this has to follow the context's
  // creation, which also makes it current.
  window->SetVSync(settings.vsync);
  LogInfo(Str("Window ", settings.width, "x", settings.height, " on the '", driver, "' video driver"));
  return window;
}

Window::~Window() {
  // The context goes before the window it draws to, and video last. Either handle is null when
  // opening failed before reaching it.
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
  // Subsystems by name: audio may still use SDL.
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::DrawableSize(int& width, int& height) const { SDL_GL_GetDrawableSize(window_, &width, &height); }

// The desktop fullscreen flag includes this bit, so the test is true for both kinds of fullscreen.
bool Window::Fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }

void Window::SetFullscreen(bool fullscreen) {
  if (SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
    LogWarning(Str("Cannot switch fullscreen ", fullscreen ? "on" : "off", ": ", SDL_GetError()));
}

bool Window::SetVSync(bool on) {
  bool waits = false;
  // -1 asks for adaptive sync, which swaps at once when a frame comes late; if the driver refuses
  // it, 1 asks for plain sync.
  if (on) waits = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
  else SDL_GL_SetSwapInterval(0);
  // An offscreen driver may accept the interval though no display makes the swap wait; reporting
  // false keeps the frame limiter pacing.
  vsync_ = waits && !headlessDriver_;
  return vsync_;
}

int Window::RefreshRate() const {
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
  return mode.refresh_rate;
}

std::string Window::VideoDriver() const {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver ? driver : "";
}

void Window::Present() { SDL_GL_SwapWindow(window_); }

}  // namespace corvel
