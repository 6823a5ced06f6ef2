#pragma once
// Runs a world in a window. Each frame, before the step, it polls SDL's events: every one goes to
// the world's input (an SdlInputSource), a resize updates the Screen, F11 or Alt+Enter toggles
// fullscreen, F3 shows or hides the developer overlay, closing the window quits; the cursor's
// lock and visibility are applied, and text input is started or stopped as a focused field asks.
// Every event goes to ImGui too; the game's input does not get
// presses and pointer moves that ImGui takes for one of its widgets (releases always reach it, so
// no key stays held). The step draws the world through the OpenGL backend, then the interface
// through ImGui; after it the frame is presented. Without a target frame rate the frame limiter
// leaves pacing to v-sync, or paces to the display's refresh rate without it.

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/DevOverlay.h"
#include "engine/app/MainLoop.h"
#include "engine/input/Cursor.h"

union SDL_Event;
typedef struct _SDL_GameController SDL_GameController;

namespace corvel {

class ImGuiBackend;
class SdlInputSource;
class Window;

class WindowLoop final : public FrameHooks {
public:
  WindowLoop(World& world, Window& window);
  // Takes the ImGui backend back from the world (its overlay hook points here); the window must
  // still be open.
  ~WindowLoop() override;
  WindowLoop(const WindowLoop&) = delete;
  WindowLoop& operator=(const WindowLoop&) = delete;

  // Gives the world the window's size, its OpenGL backend, its ImGui backend and its input.
  // False, with `error`, when a backend cannot be made.
  bool Attach(std::string& error);
  // Runs until a limit or a quit; returns the application's exit code.
  int Run(MainLoopOptions options);
  // Draws the world as it stands (the last frame) once more and writes it as a PNG; with
  // `withInterface`, the interface pass goes over it as in a frame (labels, ImGui windows).
  bool SaveScreenshot(const std::string& path, bool withInterface, std::string& error);

  bool BeforeFrame(World& world) override;
  void AfterFrame(World& world) override;

  DevOverlay& Overlay() { return overlay_; }

private:
  // The world's GUI backend while it is the ImGui one this loop gave it.
  ImGuiBackend* ActiveImGui() const;
  void Handle(const SDL_Event& event);
  // False for a press or pointer move that ImGui takes for itself.
  bool GameGets(const SDL_Event& event, const ImGuiBackend& gui) const;
  void ApplyCursor();
  // Starts or stops SDL's text input as the world's TextInput asks and puts the input method's
  // window at its caret.
  void ApplyTextInput();
  void UpdateScreenSize();

  World& world_;
  Window& window_;
  SdlInputSource* input_ = nullptr;
  std::vector<SDL_GameController*> controllers_;
  bool closed_ = false;
  // What was last applied to SDL; the first frame applies whatever the world says.
  bool cursorApplied_ = false;
  Cursor cursor_;
  bool textActive_ = false;
  std::array<int, 4> textRect_{-1, -1, -1, -1};
  DevOverlay overlay_;
  std::optional<std::chrono::steady_clock::time_point> lastFrame_;
};

}  // namespace corvel
