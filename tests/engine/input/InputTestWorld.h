#pragma once
// Test support: a world with the input system and a scripted source, stepped with a fixed frame
// time, and a reader of the key-like state of one frame as "HDU" (held, down, up; '-' if not).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"

namespace corvel::test {

struct InputTestWorld {
  static constexpr float kFrame = 0.1f;  // round numbers for the smoothing arithmetic

  explicit InputTestWorld(std::string name = "input")
      : world(std::move(name)),
        system(InputSystem::Of(world)),
        script(system.AddSource(std::make_unique<ScriptedInputSource>())) {
    logToken = world.Logs().Subscribe([this](const LogEntry& e) { logs.push_back(e); });
  }
  ~InputTestWorld() { world.Logs().Unsubscribe(logToken); }

  // Runs one frame and returns the number it had.
  int Step(float dt = kFrame) {
    world.Step(dt);
    return world.Time().FrameCount();
  }
  // The frame the next Step runs.
  int NextFrame() const { return world.Time().FrameCount() + 1; }
  Input& In() { return world.Service<Input>(); }

  std::string KeyState(KeyCode key) {
    return Flags(In().Key(key), In().KeyDown(key), In().KeyUp(key));
  }
  std::string ButtonState(std::string_view button) {
    return Flags(In().Button(button), In().ButtonDown(button), In().ButtonUp(button));
  }
  static std::string Flags(bool held, bool down, bool up) {
    return std::string{held ? 'H' : '-', down ? 'D' : '-', up ? 'U' : '-'};
  }
  int Warnings(std::string_view text) const {
    int n = 0;
    for (const auto& e : logs)
      if (e.level >= LogLevel::Warning && e.message.find(text) != std::string::npos) ++n;
    return n;
  }

  World world;
  InputSystem& system;
  ScriptedInputSource& script;
  std::vector<LogEntry> logs;
  LogHub::Token logToken = 0;
};

}  // namespace corvel::test
