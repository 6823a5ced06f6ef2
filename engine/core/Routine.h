#pragma once
// Routines: C++20 coroutines that a component starts and the world resumes on later frames.
//
//   Routine Countdown() {
//     co_await WaitSeconds{1.0f};        // scaled game time
//     co_await WaitNextFrame{};
//     co_await WaitUntil{[this] { return ready; }};
//     co_await OtherRoutine();           // runs the other routine to its end first
//   }
//   StartRoutine(Countdown());

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace corvel {

using RoutineId = uint64_t;

struct WaitNextFrame {};
struct WaitEndOfFrame {};
struct WaitSeconds {
  float seconds = 0;
};
struct WaitRealSeconds {
  float seconds = 0;
};
struct WaitUntil {
  std::function<bool()> condition;
};
struct WaitWhile {
  std::function<bool()> condition;
};

class Routine {
public:
  enum class Wait { None, NextFrame, EndOfFrame, Seconds, RealSeconds, Until, While, Child };

  struct promise_type {
    Wait wait = Wait::None;
    float seconds = 0;        // for Seconds and RealSeconds, until the scheduler fixes `until`
    double until = -1;        // deadline on the clock the wait uses; -1 while not yet fixed
    int64_t yieldFrame = -1;  // frame on which the routine last suspended
    std::function<bool()> condition;
    std::unique_ptr<Routine> child;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    std::suspend_always await_transform(WaitNextFrame) { return Set(Wait::NextFrame); }
    std::suspend_always await_transform(WaitEndOfFrame) { return Set(Wait::EndOfFrame); }
    std::suspend_always await_transform(WaitSeconds w) {
      seconds = w.seconds;
      return Set(Wait::Seconds);
    }
    std::suspend_always await_transform(WaitRealSeconds w) {
      seconds = w.seconds;
      return Set(Wait::RealSeconds);
    }
    std::suspend_always await_transform(WaitUntil w) {
      condition = std::move(w.condition);
      return Set(Wait::Until);
    }
    std::suspend_always await_transform(WaitWhile w) {
      condition = std::move(w.condition);
      return Set(Wait::While);
    }
    std::suspend_always await_transform(Routine other) {
      child = std::make_unique<Routine>(std::move(other));
      return Set(Wait::Child);
    }

  private:
    std::suspend_always Set(Wait w) {
      wait = w;
      until = -1;
      return {};
    }
  };

  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle handle) : handle_(handle) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  bool Valid() const { return static_cast<bool>(handle_); }
  bool Done() const { return !handle_ || handle_.done(); }
  promise_type& Promise() const { return handle_.promise(); }
  void Resume() { handle_.resume(); }

private:
  Handle handle_;
};

}  // namespace corvel
