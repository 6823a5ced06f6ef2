#pragma once
// The game's window: an SDL window with an OpenGL 3.3 core context, current on the thread that
// opened it. Opening refuses a machine without a display: SDL would otherwise fall back to its
// offscreen driver and draw where nobody sees it. Asking for that driver (SDL_VIDEODRIVER=
// offscreen) is how tests and screenshots render without one.

#include <memory>
#include <string>

struct SDL_Window;

namespace corvel {

struct WindowSettings {
  std::string title = "Corvel";
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool vsync = true;
};

class Window {
public:
  // Null, with `error` saying why, when there is no display or no suitable OpenGL.
  static std::unique_ptr<Window> Open(const WindowSettings& settings, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  SDL_Window* Handle() const { return window_; }
  // The size of what is drawn, in pixels.
  void DrawableSize(int& width, int& height) const;

  bool Fullscreen() const;
  // Fullscreen at the desktop's resolution, or back to the window.
  void SetFullscreen(bool fullscreen);
  void ToggleFullscreen() { SetFullscreen(!Fullscreen()); }

  // Asks for swaps that wait for the display (adaptive where the driver offers it); returns
  // whether they now do.
  bool SetVSync(bool on);
  // Swaps wait for a real display: the frame limiter can leave pacing to them.
  bool VSync() const { return vsync_; }
  // Of the window's display, in Hz; 0 when unknown.
  int RefreshRate() const;
  // SDL's video driver ("x11", "wayland", "offscreen").
  std::string VideoDriver() const;

  // Shows what was drawn since the last present.
  void Present();

private:
  Window() = default;

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;  // SDL_GLContext
  bool vsync_ = false;
  bool headlessDriver_ = false;  // offscreen or dummy: nothing waits for a display
};

}  // namespace corvel
