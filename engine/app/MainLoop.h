#pragma once
// Steps a world until it asks to quit, a time or frame limit is reached, or a stop is
// requested (a signal). Frame times come from the steady clock, or are fixed for scripted runs;
// either way the world sees them only as the frame's duration. A window hooks in around each
// frame (its events before the step, presenting after it); headless runs have no hooks.

#include <atomic>
#include <cstdint>

namespace corvel {

class World;

struct MainLoopOptions {
  double seconds = -1;     // stop after this much real time; < 0: no limit
  int64_t frames = -1;     // stop after this many frames; < 0: no limit
  float fixedFrameTime = 0;  // > 0: every frame lasts this long and the loop does not sleep
  // Pacing when the application sets no target frame rate; <= 0: none (v-sync paces).
  int defaultFrameRate = 60;
};

class FrameHooks {
public:
  virtual ~FrameHooks() = default;
  // Right before the world steps. False ends the loop without that frame.
  virtual bool BeforeFrame(World& world) {
    (void)world;
    return true;
  }
  // Right after the step, which drew the frame.
  virtual void AfterFrame(World& world) { (void)world; }
};

class MainLoop {
public:
  // Runs until a limit, Application::Quit or RequestStop; returns the application's exit code.
  static int Run(World& world, const MainLoopOptions& options, FrameHooks* hooks = nullptr);
  // Safe to call from a signal handler.
  static void RequestStop() { stop_.store(true); }
  static bool StopRequested() { return stop_.load(); }

private:
  static std::atomic<bool> stop_;
};

}  // namespace corvel
