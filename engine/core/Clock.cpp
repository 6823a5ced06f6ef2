#include "engine/core/Clock.h"

#include <algorithm>

namespace corvel {

void Clock::SetFixedDeltaTime(float seconds) { fixedDelta_ = std::max(seconds, 0.0001f); }

void Clock::SetTimeScale(float scale) { timeScale_ = std::max(scale, 0.0f); }

void Clock::SetMaximumDeltaTime(float seconds) { maxDelta_ = std::max(seconds, fixedDelta_); }

void Clock::BeginFrame(float unscaledDelta) {
  unscaledDelta = std::max(unscaledDelta, 0.0f);
  ++frameCount_;
  unscaledDelta_ = unscaledDelta;
  unscaledTime_ += unscaledDelta;
  // A long stall (a breakpoint, a slow load) advances game time by at most maxDelta_, which
  // also caps the number of fixed steps that have to catch up.
  delta_ = std::min(unscaledDelta, maxDelta_) * timeScale_;
  time_ += delta_;
}

bool Clock::NextFixedStep() {
  // A small tolerance keeps float frame times such as 0.02 from skipping a step.
  if (fixedTime_ + fixedDelta_ > time_ + 1e-7) {
    inFixed_ = false;
    return false;
  }
  fixedTime_ += fixedDelta_;
  inFixed_ = true;
  return true;
}

}  // namespace corvel
