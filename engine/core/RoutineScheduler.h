#pragma once
// Runs the routines a world's components started: resumes each when what it waits for has
// come, and drops it when it ends, when its component goes or its object is deactivated.

#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace corvel {

class Clock;
class Component;
class GameObject;

class RoutineScheduler {
public:
  // Runs the routine until its first wait; returns 0 when it ended right away.
  RoutineId Start(Component& owner, Routine routine, const Clock& clock);
  void Stop(RoutineId id);
  void StopAll(const Component& owner);
  void StopAllOn(const GameObject& object);
  // After Update: routines waiting for a frame, a time or a condition.
  void RunFrame(const Clock& clock);
  // At the end of the frame: routines waiting for it.
  void RunEndOfFrame(const Clock& clock);
  size_t Size() const { return entries_.size(); }

private:
  struct Entry {
    RoutineId id;
    Ref<Component> owner;
    const Component* key;
    const GameObject* object;
    Routine routine;
    bool stopped = false;
  };
  enum class Phase { Frame, EndOfFrame };
  void Run(Phase phase, const Clock& clock);
  // Resumes `routine` (or the child it waits on) if its wait is over; returns false if not.
  bool Advance(Routine& routine, Phase phase, const Clock& clock);
  // Runs a routine until it waits for something not yet there (starting children at once).
  void Resume(Routine& routine, const Clock& clock);
  bool Ready(Routine::promise_type& p, Phase phase, const Clock& clock) const;
  void Fix(Routine::promise_type& p, const Clock& clock) const;

  std::vector<Entry> entries_;
  RoutineId next_ = 1;
};

}  // namespace corvel
