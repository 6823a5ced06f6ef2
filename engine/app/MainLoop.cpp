#include "engine/app/MainLoop.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/app/Application.h"
#include "engine/core/World.h"

namespace corvel {

std::atomic<bool> MainLoop::stop_{false};

int MainLoop::Run(World& world, const MainLoopOptions& options) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  auto last = start;
  int64_t frames = 0;
  Application* app = nullptr;
  {
    World::Scope scope(world);
    app = &Application::Get();
  }
  while (!stop_.load() && !app->quitRequested) {
    if (options.frames >= 0 && frames >= options.frames) break;
    float dt = options.fixedFrameTime;
    if (dt <= 0) {
      // Pace to the target rate; the platform default for a loop without a display is 60 Hz.
      const int rate = app->targetFrameRate > 0 ? app->targetFrameRate : options.defaultFrameRate;
      const auto period = std::chrono::duration<double>(1.0 / std::max(rate, 1));
      const auto due = last + std::chrono::duration_cast<Clock::duration>(period);
      const auto now = Clock::now();
      if (frames > 0 && now < due) std::this_thread::sleep_until(due);
      const auto frameStart = Clock::now();
      dt = frames == 0 ? static_cast<float>(period.count()) : std::chrono::duration<float>(frameStart - last).count();
      last = frameStart;
    }
    world.Step(dt);
    ++frames;
    if (options.seconds >= 0) {
      const double elapsed = options.fixedFrameTime > 0 ? frames * static_cast<double>(options.fixedFrameTime)
                                                        : std::chrono::duration<double>(Clock::now() - start).count();
      if (elapsed >= options.seconds) break;
    }
  }
  return app->exitCode;
}

}  // namespace corvel
