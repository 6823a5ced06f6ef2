/*
 * Drives the world frame by frame: a pass checks the stop flag, the quit request and the frame
 * limit, settles the frame's duration, runs the step between the two hooks, then tests the time
 * limit. The stop flag belongs to the process, not to one run, and stays set once raised.
 */
#include "engine/app/MainLoop.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/app/Application.h"
#include "engine/core/World.h"

namespace corvel {

std::atomic<bool> MainLoop::stop_{false};

int MainLoop::Run(World& world, const MainLoopOptions& options, FrameHooks* hooks) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  auto last = start;
  int64_t frames = 0;
  Application* app = nullptr;
  {
    // The world is made current just for this lookup; the pointer is then read on each pass, so a
    // changed target rate takes effect at the next frame.
    World::Scope scope(world);
    app = &Application::Get();
  }
  while (!stop_.load() && !app->quitRequested) {
    if (options.frames >= 0 && frames >= options.frames) break;
    float dt = options.fixedFrameTime;
    if (dt <= 0) {
      // Pace to the target rate; the platform default for a loop without a display is 60 Hz.
      const int rate = app->targetFrameRate > 0 ? app->targetFrameRate : options.defaultFrameRate;
      // Unpaced (v-sync waits in the present instead), the first frame still counts as 60 Hz.
      const auto period = std::chrono::duration<double>(1.0 / (rate > 0 ? rate : 60));
      // Counted from the last frame's start, so work shortens the sleep: at 60 Hz, 10 ms of work
      // leaves about 6.7 ms.
      const auto due = last + std::chrono::duration_cast<Clock::duration>(period);
      const auto now = Clock::now();
      if (rate > 0 && frames > 0 && now < due) std::this_thread::sleep_until(due);
      const auto frameStart = Clock::now();
      dt = frames == 0 ? static_cast<float>(period.count()) : std::chrono::duration<float>(frameStart - last).count();
      last = frameStart;
    }
    if (hooks && !hooks->BeforeFrame(world)) break;
    world.Step(dt);
    if (hooks) hooks->AfterFrame(world);
    ++frames;
    if (options.seconds >= 0) {
      // With a fixed frame time the limit counts simulated time: 2 seconds at 0.5 per frame end
      // after 4 frames, however fast they ran.
      const double elapsed = options.fixedFrameTime > 0 ? frames * static_cast<double>(options.fixedFrameTime)
                                                        : std::chrono::duration<double>(Clock::now() - start).count();
      if (elapsed >= options.seconds) break;
    }
  }
  return app->exitCode;
}

}  // namespace corvel
