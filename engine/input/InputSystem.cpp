/*
 * Runs one world's input frame: BeginFrame opens the state, sources queued for removal detach, the
 * remaining ones poll in order, and EndFrame closes it. The sources are owned here; RemoveSource
 * only queues a pointer, which PreUpdate looks up in the owned list before using it.
 */
#include "engine/input/InputSystem.h"

#include <algorithm>

#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/input/Cursor.h"
#include "engine/input/Input.h"
#include "engine/input/OnScreenControls.h"

namespace corvel {

InputSystem& InputSystem::Of(World& world) {
  if (auto* system = world.GetSystem<InputSystem>()) return *system;
  auto system = std::make_unique<InputSystem>();
  InputSystem* raw = system.get();
  world.AddSystem(std::move(system));
  return *raw;
}

InputSystem::InputSystem() { onScreen_ = &AddSource(std::make_unique<OnScreenControls>()); }

InputSystem::~InputSystem() = default;

void InputSystem::RemoveSource(InputSource& source) {
  // The on-screen controls cannot leave, because OnScreen() dereferences this pointer for as long
  // as the system lives.
  if (&source == onScreen_) return;
  if (std::find(leaving_.begin(), leaving_.end(), &source) == leaving_.end()) leaving_.push_back(&source);
}

void InputSystem::PreUpdate(World& world) {
  Input& input = world.Service<Input>();
  const Screen& screen = world.Service<Screen>();
  const bool locked = world.Service<Cursor>().lockState == CursorLockMode::Locked;
  input.BeginFrame(world.Time().FrameCount(), world.Time().UnscaledDeltaTime(),
                   Vector2(static_cast<float>(screen.width), static_cast<float>(screen.height)), locked);

  // Taken into a local list first, so a RemoveSource call made during Detach queues for the next
  // frame instead of changing the list being walked.
  const auto leaving = std::move(leaving_);
  leaving_.clear();
  for (InputSource* source : leaving) {
    auto it = std::find_if(sources_.begin(), sources_.end(), [&](const auto& s) { return s.get() == source; });
    if (it == sources_.end()) continue;
    (*it)->Detach(input);
    sources_.erase(it);
  }
  // By index: a source may add another while it is polled.
  for (size_t i = 0; i < sources_.size(); ++i) sources_[i]->Poll(input);
  input.EndFrame();
}

}  // namespace corvel
