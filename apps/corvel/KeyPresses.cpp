#include "apps/corvel/KeyPresses.h"

#include <algorithm>
#include <memory>

#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"

namespace corvel {

void KeyPresses::Start() {
  std::stable_sort(presses.begin(), presses.end(),
                   [](const KeyPress& a, const KeyPress& b) { return a.seconds < b.seconds; });
  script_ = &InputSystem::Of(world()).AddSource(std::make_unique<ScriptedInputSource>());
}

void KeyPresses::Update() {
  const double now = world().Time().UnscaledTimeExact();
  // A press scheduled for a past frame reaches the input at the next frame's poll; the key is let
  // go a frame later, so it is down for one whole frame (held, as a fire button must be).
  const int releaseFrame = world().Time().FrameCount() + 2;
  for (; next_ < presses.size() && presses[next_].seconds <= now; ++next_) {
    script_->PressKey(0, presses[next_].key);
    script_->ReleaseKey(releaseFrame, presses[next_].key);
  }
}

}  // namespace corvel
