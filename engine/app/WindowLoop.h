#pragma once
// Runs a world in a window. Each frame, before the step, it polls SDL's events: every one goes to
// the world's input (an SdlInputSource), a resize updates the Screen, F11 or Alt+Enter toggles
// fullscreen, closing the window quits; the cursor's lock and visibility are applied. The step
// draws through the OpenGL backend; after it the frame is presented. Without a target frame rate
// the frame limiter leaves pacing to v-sync, or paces to the display's refresh rate without it.

#include <string>
#include <vector>

#include "engine/app/MainLoop.h"
#include "engine/input/Cursor.h"

union SDL_Event;
typedef struct _SDL_GameController SDL_GameController;

namespace corvel {

class SdlInputSource;
class Window;

class WindowLoop final : public FrameHooks {
public:
  WindowLoop(World& world, Window& window);
  ~WindowLoop() override;
  WindowLoop(const WindowLoop&) = delete;
  WindowLoop& operator=(const WindowLoop&) = delete;

  // Gives the world the window's size, its OpenGL backend and its input. False, with `error`,
  // when the backend cannot be made.
  bool Attach(std::string& error);
  // Runs until a limit or a quit; returns the application's exit code.
  int Run(MainLoopOptions options);
  // Draws the world as it stands (the last frame) once more and writes it as a PNG.
  bool SaveScreenshot(const std::string& path, std::string& error);

  bool BeforeFrame(World& world) override;
  void AfterFrame(World& world) override;

private:
  void Handle(const SDL_Event& event);
  void ApplyCursor();
  void UpdateScreenSize();

  World& world_;
  Window& window_;
  SdlInputSource* input_ = nullptr;
  std::vector<SDL_GameController*> controllers_;
  bool closed_ = false;
  // What was last applied to SDL; the first frame applies whatever the world says.
  bool cursorApplied_ = false;
  Cursor cursor_;
};

}  // namespace corvel
