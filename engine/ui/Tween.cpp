/*
 * Moves a play head along a delay and a number of loops, and writes the eased value through a
 * typed track. Advance adds time and calls MoveTo, which shows an explicit start on the first
 * pass, captures the start once the delay is over, renders, and then runs the step, update and
 * completion callbacks in that order. Setters and callbacks may kill the tween or destroy its
 * target, so Stopped is asked again between these steps.
 */
#include "engine/ui/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/math/Mathf.h"

namespace corvel {
namespace tween_detail {
namespace {

float Blend(float a, float b, float t) { return Mathf::LerpUnclamped(a, b, t); }
Vector3 Blend(const Vector3& a, const Vector3& b, float t) { return Vector3::LerpUnclamped(a, b, t); }
Color Blend(const Color& a, const Color& b, float t) { return Color::LerpUnclamped(a, b, t); }

// The end may leave the 0 to 360 range: from 350 to 10 gives 370, so blending turns 20 degrees
// forward instead of 340 back.
float ShortWay(float from, float to) { return from + Mathf::DeltaAngle(from, to); }
Vector3 ShortWay(const Vector3& from, const Vector3& to) {
  return {ShortWay(from.x, to.x), ShortWay(from.y, to.y), ShortWay(from.z, to.z)};
}
Color ShortWay(const Color&, const Color& to) { return to; }

}  // namespace

// A relative end is added to the start as it stands, without the short way round, so full turns
// survive.
template <class T>
void TypedTrack<T>::Capture() {
  if (!hasFrom) from_ = get_();
  if (relative)
    end_ = from_ + to_;
  else
    end_ = angles_ ? ShortWay(from_, to_) : to_;
}

template <class T>
void TypedTrack<T>::Apply(float progress) {
  set_(progress >= 1 ? end_ : (progress <= 0 ? from_ : Blend(from_, end_, progress)));
}

template class TypedTrack<float>;
template class TypedTrack<Vector3>;
template class TypedTrack<Color>;

}  // namespace tween_detail

Tween::Tween(float duration, Object* target) : duration_(std::max(0.0f, duration)), target_(target) {}

Tween::~Tween() = default;

Tween& Tween::SetEase(Ease ease) {
  ease_ = ease;
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  delay_ = std::max(0.0f, seconds);
  return *this;
}

Tween& Tween::SetLoops(int count, LoopType type) {
  // Any negative count means forever, and 0 becomes a single play.
  loops_ = count < 0 ? kForever : std::max(1, count);
  loopType_ = type;
  return *this;
}

Tween& Tween::SetClock(TweenClock clock) {
  clock_ = clock;
  return *this;
}

Tween& Tween::SetRelative(bool relative) {
  if (track_) track_->relative = relative;
  return *this;
}

Tween& Tween::SetTarget(Object* target) {
  target_ = Ref<Object>(target);
  return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback) {
  onUpdate_ = std::move(callback);
  return *this;
}

Tween& Tween::OnStepComplete(std::function<void()> callback) {
  onStepComplete_ = std::move(callback);
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
  onComplete_ = std::move(callback);
  return *this;
}

void Tween::RefuseFrom() const { LogError("Tween: the start value is not of the tween's value type; ignored"); }

bool Tween::Targets(const Object* object) const {
  const Object* target = target_.Get();
  if (!object || !target) return false;
  if (target == object) return true;
  const auto* component = dynamic_cast<const Component*>(target);
  return component && static_cast<const Object*>(&component->gameObject()) == object;
}

double Tween::TotalDuration() const { return delay_ + duration_ * (loops_ == kForever ? 1 : loops_); }

void Tween::Kill(bool complete) {
  if (!IsActive()) return;
  // With its target gone, a tween is only marked killed even if completion was asked for: no value
  // is written and no callback runs.
  if (!complete || LostTarget()) {
    killed_ = true;
    return;
  }
  // Marked first, so that a callback that kills it again, or a sequence that asks, sees it done.
  completed_ = true;
  // A tween killed during its delay has no end value yet; the start must be captured before
  // RenderEnd can write one.
  if (!started_) {
    started_ = true;
    StartPlaying();
  }
  RenderEnd();
  if (LostTarget()) return;
  if (onComplete_) onComplete_();
}

void Tween::StartPlaying() {
  if (track_) track_->Capture();
}

void Tween::ShowFrom() {
  if (track_ && track_->hasFrom) track_->ApplyFrom();
}

void Tween::Render(float progress, int, bool) {
  if (track_) track_->Apply(Evaluate(ease_, progress));
}

void Tween::RenderEnd() {
  // An even number of yoyo loops finishes where it began: two loops go out and come back.
  const bool backAtStart = loopType_ == LoopType::Yoyo && loops_ != kForever && loops_ % 2 == 0;
  Render(backAtStart ? 0.0f : 1.0f, loops_ == kForever ? 0 : loops_ - 1, backAtStart);
}

bool Tween::Stopped() {
  if (!killed_ && !completed_ && LostTarget()) killed_ = true;
  // Completed here means a callback completed it (Kill(true)): nothing more is due.
  return killed_ || completed_;
}

void Tween::Advance(double seconds) {
  if (!IsPlaying()) return;
  if (Stopped()) return;
  // A frozen clock changes nothing once the tween shows its start.
  if (seen_ && !(seconds > 0)) return;
  MoveTo(elapsed_ + std::max(0.0, seconds));
}

void Tween::MoveTo(double t) {
  if (killed_) return;
  t = std::max(0.0, t);
  const bool backInTime = t < elapsed_;
  // Only a sequence rewinding its line moves a play head back: what lies ahead of it is to
  // come again.
  if (backInTime) completed_ = false;
  elapsed_ = t;
  if (!seen_) {
    seen_ = true;
    ShowFrom();
    if (Stopped()) return;
  }
  if (t < delay_) {
    // A sequence rewinding into the delay shows the start again.
    if (started_ && backInTime) Render(0, 0, false);
    return;
  }
  if (!started_) {
    started_ = true;
    StartPlaying();
    if (Stopped()) return;
  }

  // Example: delay 1, duration 2, 3 loops, t = 6. Then p = 5, two cycles are over, loop is 2 and
  // local is 1, so progress is 0.5. From t = 7 on, all three are over and local keeps its initial
  // value, the full duration.
  const double p = t - delay_;
  int loop = 0;
  double local = duration_;
  bool done = loops_ != kForever;
  if (duration_ > 0) {
    const double cycles = std::floor(p / duration_);
    if (loops_ == kForever || cycles < loops_) {
      // The cap keeps the conversion to int in range on an endless tween; local is still taken
      // from the uncapped count.
      loop = static_cast<int>(std::min(cycles, 1e9));
      local = p - cycles * duration_;
      done = false;
    } else {
      loop = loops_ - 1;
    }
  } else {
    // Without a duration, finite loops are all over at once, while an endless tween stays in loop
    // 0 and never reports a step.
    loop = done ? loops_ - 1 : 0;
  }
  const int cycles = done ? loops_ : loop;
  // Loops that lie ahead again after a rewind will report their steps a second time.
  if (backInTime) cyclesReported_ = std::min(cyclesReported_, cycles);
  const bool backwards = loopType_ == LoopType::Yoyo && loop % 2 == 1;
  float progress = duration_ > 0 ? static_cast<float>(local / duration_) : 1.0f;
  // Flipped before easing, so the way back retraces the same curve in reverse.
  if (backwards) progress = 1 - progress;
  Render(progress, loop, backwards);
  if (Stopped()) return;

  // One long advance can pass several loops; each gets its own call, until a callback stops the
  // tween.
  while (cyclesReported_ < cycles) {
    ++cyclesReported_;
    if (onStepComplete_) onStepComplete_();
    if (Stopped()) return;
  }
  if (onUpdate_) onUpdate_();
  if (Stopped()) return;
  if (done && !completed_) {
    // Set before the callback, so that it sees the tween as complete and a Kill from inside it
    // does nothing.
    completed_ = true;
    if (onComplete_) onComplete_();
  }
}

}  // namespace corvel
