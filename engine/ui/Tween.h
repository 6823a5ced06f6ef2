#pragma once
// A tween plays a value from a start to an end over a duration, through a getter and setter pair,
// on the world's game (scaled) or real clock. Its play head counts from the first tween pass
// that sees it: an optional delay, then the loops (restart, or "yoyo" back and forth). The
// start is the current value when the delay ends, unless From gave one (applied at once, even
// during the delay). A tween bound to a target (a game object or component) is killed quietly,
// without callbacks, once the target is destroyed; an inactive target does not stop it.
//
// The world's TweenSystem owns every playing tween; a caller keeps the shared pointer only to
// control it later. A finished or killed tween stays a valid, inactive object.

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Easing.h"
#include "engine/math/Vector3.h"

namespace corvel {

enum class TweenClock { Game, Real };
enum class LoopType { Restart, Yoyo };

class Tween;
class TweenSequence;
using TweenPtr = std::shared_ptr<Tween>;

namespace tween_detail {

// The animated property: where the tween reads its start and writes its values.
class Track {
public:
  virtual ~Track() = default;
  // Fixes the start (the current value unless From set one) and the end.
  virtual void Capture() = 0;
  virtual void ApplyFrom() = 0;
  virtual void Apply(float progress) = 0;
  bool hasFrom = false;
  bool relative = false;
};

template <class T>
class TypedTrack final : public Track {
public:
  using Getter = std::function<T()>;
  using Setter = std::function<void(const T&)>;
  TypedTrack(Getter get, Setter set, const T& to, bool angles)
      : get_(std::move(get)), set_(std::move(set)), to_(to), angles_(angles) {}

  void SetFrom(const T& from) {
    from_ = from;
    hasFrom = true;
  }
  void Capture() override;
  void ApplyFrom() override { set_(from_); }
  void Apply(float progress) override;

private:
  Getter get_;
  Setter set_;
  T from_{}, to_{}, end_{};
  bool angles_;  // euler angles: an absolute end is reached the short way round on each axis
};

}  // namespace tween_detail

class Tween : public std::enable_shared_from_this<Tween> {
public:
  // Infinite loops.
  static constexpr int kForever = -1;

  // A property tween; most code makes one through TweenSystem or the Tweens helpers.
  template <class T>
  static TweenPtr Make(Object* target, std::function<T()> get, std::function<void(const T&)> set, const T& to,
                       float duration, bool angles = false) {
    auto tween = std::make_shared<Tween>(duration, target);
    tween->track_ = std::make_unique<tween_detail::TypedTrack<T>>(std::move(get), std::move(set), to, angles);
    return tween;
  }

  Tween(float duration, Object* target);
  virtual ~Tween();
  Tween(const Tween&) = delete;
  Tween& operator=(const Tween&) = delete;

  // Configuration (before the tween plays).
  Tween& SetEase(Ease ease);
  Tween& SetDelay(float seconds);
  // `count` plays in all (1 = once), or kForever.
  Tween& SetLoops(int count, LoopType type = LoopType::Restart);
  Tween& SetClock(TweenClock clock);
  Tween& SetRealTime() { return SetClock(TweenClock::Real); }
  // The end is an offset from the start (no wrapping of angles: 720° turns twice).
  Tween& SetRelative(bool relative = true);
  Tween& SetTarget(Object* target);
  // Starts from this value instead of the current one; it must be of the tween's value type
  // (a number also serves a vector tween, on every axis).
  template <class T>
  Tween& From(const T& value);

  // After every advance, once the values are written.
  Tween& OnUpdate(std::function<void()> callback);
  // At the end of every loop.
  Tween& OnStepComplete(std::function<void()> callback);
  // Once, when the last loop ends (never for infinite loops unless killed with complete).
  Tween& OnComplete(std::function<void()> callback);

  // Stops the tween for good; with `complete`, first jumps to its end and runs OnComplete.
  void Kill(bool complete = false);
  void Pause() { paused_ = true; }
  void Play() { paused_ = false; }

  // Neither finished nor killed.
  bool IsActive() const { return !killed_ && !completed_; }
  bool IsPlaying() const { return IsActive() && !paused_; }
  bool IsComplete() const { return completed_; }
  // Inside a sequence: played by it, not by the tween system.
  bool IsNested() const { return nested_; }

  float Duration() const { return static_cast<float>(duration_); }
  float Delay() const { return static_cast<float>(delay_); }
  int Loops() const { return loops_; }
  LoopType Looping() const { return loopType_; }
  TweenClock Clock() const { return clock_; }
  // Delay and every loop; for infinite loops, as if it played once.
  double TotalDuration() const;
  // The play head: seconds since the tween first played, its delay included.
  double Elapsed() const { return elapsed_; }
  Object* Target() const { return target_.Get(); }
  // Bound to `object`, or to one of its components when it is a game object.
  bool Targets(const Object* object) const;

  // Driven by the tween system (top-level tweens): advances the play head by `seconds`.
  void Advance(double seconds);

protected:
  friend class TweenSequence;
  friend class TweenSystem;

  // True when a target it was bound to (or, for a sequence, one of its tweens') is gone.
  virtual bool LostTarget() const { return target_.WasSet() && !target_.Get(); }
  // Called once when the play head first reaches the end of the delay.
  virtual void StartPlaying();
  // Called on the first pass, before the delay: explicit starts show at once.
  virtual void ShowFrom();
  // Writes the state at `progress` of one loop (eased); `loop` counts the loops from 0.
  virtual void Render(float progress, int loop, bool backwards);
  // Everything Kill(true) must do before OnComplete.
  virtual void RenderEnd();
  bool WasKilled() const { return killed_; }
  // Moves the play head to `t` (clamped below at 0) and runs the callbacks that fall due.
  void MoveTo(double t);

  double duration_;
  Ease ease_ = kDefaultEase;

private:
  void RefuseFrom() const;
  // True, and the tween killed, when a callback killed it or destroyed its target.
  bool Stopped();

  std::unique_ptr<tween_detail::Track> track_;
  Ref<Object> target_;
  std::function<void()> onUpdate_, onStepComplete_, onComplete_;
  double delay_ = 0;
  double elapsed_ = 0;
  int loops_ = 1;
  int cyclesReported_ = 0;
  LoopType loopType_ = LoopType::Restart;
  TweenClock clock_ = TweenClock::Game;
  bool seen_ = false;     // the first pass happened
  bool started_ = false;  // the delay ended and the start was captured
  bool paused_ = false;
  bool killed_ = false;
  bool completed_ = false;
  bool nested_ = false;
  bool listed_ = false;  // in a tween system's list
};

template <class T>
Tween& Tween::From(const T& value) {
  if constexpr (std::is_arithmetic_v<T>) {
    const float v = static_cast<float>(value);
    // A number starts a vector tween on all three axes (a uniform scale).
    if (auto* vector = dynamic_cast<tween_detail::TypedTrack<Vector3>*>(track_.get())) {
      vector->SetFrom(Vector3(v, v, v));
      return *this;
    }
    if (auto* typed = dynamic_cast<tween_detail::TypedTrack<float>*>(track_.get())) {
      typed->SetFrom(v);
      return *this;
    }
  } else if (auto* typed = dynamic_cast<tween_detail::TypedTrack<T>*>(track_.get())) {
    typed->SetFrom(value);
    return *this;
  }
  RefuseFrom();
  return *this;
}

}  // namespace corvel
