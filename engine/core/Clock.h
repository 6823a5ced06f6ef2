#pragma once
// A world's clock. The world advances it once per frame with the frame's unscaled duration
// (measured by the main loop, or fixed by a test), so game logic never reads the wall clock.

#include <cstdint>

namespace corvel {

class Clock {
public:
  // Scaled game time of this frame, in seconds ("now"); inside a fixed step, the step's time.
  float Time() const { return static_cast<float>(inFixed_ ? fixedTime_ : time_); }
  // Scaled duration of this frame; inside a fixed step, the fixed step.
  float DeltaTime() const { return inFixed_ ? fixedDelta_ : delta_; }
  float FixedDeltaTime() const { return fixedDelta_; }
  void SetFixedDeltaTime(float seconds);
  float TimeScale() const { return timeScale_; }
  // 0 pauses scaled time and with it fixed steps, scaled waits and timers.
  void SetTimeScale(float scale);
  float MaximumDeltaTime() const { return maxDelta_; }
  void SetMaximumDeltaTime(float seconds);

  float UnscaledTime() const { return static_cast<float>(unscaledTime_); }
  float UnscaledDeltaTime() const { return unscaledDelta_; }
  // Real seconds since the world started, as the frames reported them.
  float RealtimeSinceStartup() const { return static_cast<float>(unscaledTime_); }
  float TimeSinceLevelLoad() const { return static_cast<float>(time_ - levelLoadTime_); }
  int FrameCount() const { return frameCount_; }
  bool InFixedStep() const { return inFixed_; }

  double TimeExact() const { return time_; }
  double UnscaledTimeExact() const { return unscaledTime_; }

  // Driven by the world.
  void BeginFrame(float unscaledDelta);
  // Enters the next fixed step that fell due this frame; false when the steps caught up.
  bool NextFixedStep();
  void EndFixedSteps() { inFixed_ = false; }
  void MarkLevelLoaded() { levelLoadTime_ = time_; }

private:
  double time_ = 0;
  double fixedTime_ = 0;
  double unscaledTime_ = 0;
  double levelLoadTime_ = 0;
  float delta_ = 0;
  float unscaledDelta_ = 0;
  float fixedDelta_ = 0.02f;
  float timeScale_ = 1;
  float maxDelta_ = 1.0f / 3.0f;
  int frameCount_ = 0;
  bool inFixed_ = false;
};

}  // namespace corvel
