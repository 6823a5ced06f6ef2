/*
 * Connects SDL with the world: Attach installs the render, GUI and input backends, and Run passes
 * this object to the main loop as its hooks. Before a step the queued events are drained through
 * Handle, which serves the window's shortcuts, then ImGui, then the game's input; after it the
 * frame is presented. Cursor and text input wishes flow the other way: they are read from the
 * world's services and compared with what was last applied, so SDL is called only on a change.
 * Attach must come before Run, or events find no input source.
 */
#include "engine/app/WindowLoop.h"

#include <algorithm>

#include <SDL.h>

#include "engine/app/Application.h"
#include "engine/core/Screen.h"
#include "engine/app/Window.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/SdlInputSource.h"
#include "engine/input/TextInput.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/Image.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/GuiSystem.h"
#include "engine/ui/ImGuiBackend.h"

namespace corvel {

WindowLoop::WindowLoop(World& world, Window& window) : world_(world), window_(window) {}

WindowLoop::~WindowLoop() {
  // ImGui goes while the window's context is still there.
  if (ActiveImGui()) world_.GetSystem<GuiSystem>()->SetBackend(nullptr);
  // Just those still plugged in; a removed controller was closed and dropped from the list in
  // Handle.
  for (SDL_GameController* c : controllers_) SDL_GameControllerClose(c);
}

bool WindowLoop::Attach(std::string& error) {
  auto backend = GlRenderBackend::Create(error);
  if (!backend) return false;
  RenderSystem::Of(world_).SetBackend(std::move(backend));
  auto gui = ImGuiBackend::Create(window_.Handle(), error);
  // A failure here leaves the render backend already installed in the world.
  if (!gui) return false;
  gui->SetWindows([this] { overlay_.Draw(world_); });
  GuiSystem::Of(world_).SetBackend(std::move(gui));
  input_ = &InputSystem::Of(world_).AddSource(std::make_unique<SdlInputSource>());
  // SDL starts with text input on; an input method's window should show only for a field.
  SDL_StopTextInput();
  TextInput& text = world_.Service<TextInput>();
  text.readClipboard = [] {
    // SDL allocates this text for the caller, so it is copied into the string and then freed with
    // SDL's own function.
    char* got = SDL_GetClipboardText();
    std::string out = got ? got : "";
    SDL_free(got);
    return out;
  };
  text.writeClipboard = [](const std::string& value) { SDL_SetClipboardText(value.c_str()); };
  // Sets the Screen before the first step, without waiting for a resize event.
  UpdateScreenSize();
  return true;
}

int WindowLoop::Run(MainLoopOptions options) {
  // A swap that waits already paces the loop, so the limiter is turned off. Otherwise a 144 Hz
  // display gives 144, and an unknown rate (0) keeps the caller's default. A target rate set by
  // the application still wins over these in MainLoop.
  if (window_.VSync()) options.defaultFrameRate = 0;
  else if (const int hz = window_.RefreshRate(); hz > 0) options.defaultFrameRate = hz;
  return MainLoop::Run(world_, options, this);
}

bool WindowLoop::SaveScreenshot(const std::string& path, bool withInterface, std::string& error) {
  // Outside the main loop the world may not be current, so it is made so for the drawing.
  World::Scope scope(world_);
  RenderSystem& render = RenderSystem::Of(world_);
  // Drawn anew because a swap leaves the back buffer's contents undefined.
  render.DrawFrame(world_);
  if (withInterface) GuiSystem::Of(world_).Render(world_);
  Image image;
  if (!render.Backend().ReadPixels(image)) {
    error = "the renderer keeps no pixels";
    return false;
  }
  return image.SavePng(path, error);
}

ImGuiBackend* WindowLoop::ActiveImGui() const {
  GuiSystem* system = world_.GetSystem<GuiSystem>();
  // Null without a GUI system and also when its backend is of another type; callers then go on
  // without ImGui.
  return system ? dynamic_cast<ImGuiBackend*>(&system->Backend()) : nullptr;
}

bool WindowLoop::BeforeFrame(World&) {
  // From one frame's start to the next: everything the frame cost, waits included.
  const auto now = std::chrono::steady_clock::now();
  // The first frame has no earlier start to measure from, so it adds no time.
  if (lastFrame_) overlay_.AddFrameTime(std::chrono::duration<float>(now - *lastFrame_).count());
  lastFrame_ = now;
  SDL_Event event;
  while (SDL_PollEvent(&event)) Handle(event);
  // Applied before the step, so what the game asks for during a step reaches SDL at the start of
  // the next frame.
  ApplyCursor();
  ApplyTextInput();
  return !closed_;
}

void WindowLoop::AfterFrame(World&) { window_.Present(); }

// Shortcut keys are not consumed: after the switch they go on to ImGui and the game like other
// events. Only a quit returns early.
void WindowLoop::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      closed_ = true;
      world_.Service<Application>().Quit(0);
      return;
    case SDL_WINDOWEVENT:
      // SDL sends this event for resizes by the user and for those made by code, such as a
      // fullscreen switch.
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdateScreenSize();
      break;
    case SDL_KEYDOWN: {
      const SDL_Scancode key = event.key.keysym.scancode;
      const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
      // Repeats are ignored, or holding the key would flip the mode over and over.
      if (!event.key.repeat && (key == SDL_SCANCODE_F11 || (alt && key == SDL_SCANCODE_RETURN))) window_.ToggleFullscreen();
      if (!event.key.repeat && key == SDL_SCANCODE_F3) overlay_.Toggle();
      break;
    }
    // Controllers send their buttons and sticks only once opened; SDL announces those already
    // plugged in at start as added too.
    case SDL_CONTROLLERDEVICEADDED:
      // `which` is a device index in this event but an instance id in the removal below, hence the
      // different lookups.
      if (SDL_GameController* c = SDL_GameControllerOpen(event.cdevice.which)) controllers_.push_back(c);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (SDL_GameController* c = SDL_GameControllerFromInstanceID(event.cdevice.which)) {
        SDL_GameControllerClose(c);
        // Dropped from the list as well, so the destructor does not close it a second time.
        std::erase(controllers_, c);
      }
      break;
    default:
      break;
  }
  if (ImGuiBackend* gui = ActiveImGui()) {
    gui->ProcessEvent(event);
    if (!GameGets(event, *gui)) return;
  }
  if (input_) input_->Feed(event);
}

// Asked after ImGui has seen the event. Key and button releases and controller events take the
// default and reach the game whatever ImGui wants.
bool WindowLoop::GameGets(const SDL_Event& event, const ImGuiBackend& gui) const {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING:
      return !gui.WantsKeyboard();
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEWHEEL:
      // A locked pointer steers the game; ImGui's windows are not under it.
      return cursor_.lockState == CursorLockMode::Locked || !gui.WantsMouse();
    default:
      return true;
  }
}

void WindowLoop::ApplyCursor() {
  const Cursor& wanted = world_.Service<Cursor>();
  // The flag makes the first call go through even when the wish equals the default values in
  // `cursor_`.
  if (cursorApplied_ && wanted.visible == cursor_.visible && wanted.lockState == cursor_.lockState) return;
  cursorApplied_ = true;
  cursor_ = wanted;
  // Locked uses relative mode, which reports movement without a screen edge stopping it; Confined
  // only keeps the pointer inside the window. A locked cursor is hidden even if `visible` is true.
  SDL_SetRelativeMouseMode(wanted.lockState == CursorLockMode::Locked ? SDL_TRUE : SDL_FALSE);
  SDL_SetWindowGrab(window_.Handle(), wanted.lockState == CursorLockMode::Confined ? SDL_TRUE : SDL_FALSE);
  SDL_ShowCursor(wanted.visible && wanted.lockState != CursorLockMode::Locked ? SDL_ENABLE : SDL_DISABLE);
}

void WindowLoop::ApplyTextInput() {
  const TextInput& wanted = world_.Service<TextInput>();
  if (wanted.active != textActive_) {
    textActive_ = wanted.active;
    if (textActive_) SDL_StartTextInput();
    else SDL_StopTextInput();
  }
  if (!textActive_) return;
  // SDL wants window points from the top left; the world's pixels are the drawable's.
  int drawW = 0, drawH = 0, winW = 0, winH = 0;
  window_.DrawableSize(drawW, drawH);
  SDL_GetWindowSize(window_.Handle(), &winW, &winH);
  const float sx = drawW > 0 ? static_cast<float>(winW) / static_cast<float>(drawW) : 1;
  const float sy = drawH > 0 ? static_cast<float>(winH) / static_cast<float>(drawH) : 1;
  // The world's y runs upward, so the top edge is the drawable's height minus y and height. With a
  // 2560x1440 drawable in a 1280x720 window both scales are 0.5: y 100 and height 40 give (1440 -
  // 100 - 40) * 0.5 = 650. Sizes are kept at 1 or more.
  SDL_Rect rect{static_cast<int>(wanted.x * sx), static_cast<int>((static_cast<float>(drawH) - wanted.y - wanted.height) * sy),
                std::max(1, static_cast<int>(wanted.width * sx)), std::max(1, static_cast<int>(wanted.height * sy))};
  // The stored width starts at -1 and a real one is at least 1, so the first rectangle is always
  // sent.
  if (rect.x != textRect_[0] || rect.y != textRect_[1] || rect.w != textRect_[2] || rect.h != textRect_[3]) {
    textRect_ = {rect.x, rect.y, rect.w, rect.h};
    SDL_SetTextInputRect(&rect);
  }
}

void WindowLoop::UpdateScreenSize() {
  int width = 0, height = 0;
  window_.DrawableSize(width, height);
  Screen& screen = world_.Service<Screen>();
  // At least 1 each way, so an aspect ratio computed from the Screen never divides by zero.
  screen.width = std::max(width, 1);
  screen.height = std::max(height, 1);
}

}  // namespace corvel
