/*
 * Drives the coroutines that components start, resuming each when the wait it suspended on is
 * over. Start runs a routine to its first suspension and queues what is left; Run later walks the
 * queue for one phase, and Advance asks Ready whether a routine may go on. Resume does the
 * stepping, and Fix then records the frame and deadline that Ready compares.
 */
#include "engine/core/RoutineScheduler.h"

#include <exception>

#include "engine/core/Clock.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"

namespace corvel {

namespace {

void ReportFailure(Routine& routine) {
  if (!routine.Valid() || !routine.Promise().error) return;
  try {
    std::rethrow_exception(routine.Promise().error);
  } catch (const std::exception& e) {
    LogMessage(LogLevel::Exception, Str("Routine failed: ", e.what()));
  } catch (...) {
    LogMessage(LogLevel::Exception, "Routine failed with an unknown exception");
  }
  // Cleared so the same failure is not logged twice.
  routine.Promise().error = nullptr;
}

}  // namespace

RoutineId RoutineScheduler::Start(Component& owner, Routine routine, const Clock& clock) {
  if (!routine.Valid()) return 0;
  Resume(routine, clock);
  // A routine that finishes without suspending is never queued, and 0 tells the caller there is
  // nothing to stop.
  if (routine.Done()) return 0;
  RoutineId id = next_++;
  entries_.push_back({id, Ref<Component>(&owner), &owner, &owner.gameObject(), std::move(routine)});
  return id;
}

void RoutineScheduler::Stop(RoutineId id) {
  // Only marks the entry, since a routine may stop itself: its frame must not be destroyed while
  // it executes. It runs on to its next suspension, and Run then erases it.
  for (Entry& e : entries_)
    if (e.id == id) e.stopped = true;
}

void RoutineScheduler::StopAll(const Component& owner) {
  for (Entry& e : entries_)
    if (e.key == &owner) e.stopped = true;
}

void RoutineScheduler::StopAllOn(const GameObject& object) {
  for (Entry& e : entries_)
    if (e.object == &object) e.stopped = true;
}

void RoutineScheduler::RunFrame(const Clock& clock) { Run(Phase::Frame, clock); }
void RoutineScheduler::RunEndOfFrame(const Clock& clock) { Run(Phase::EndOfFrame, clock); }

void RoutineScheduler::Fix(Routine::promise_type& p, const Clock& clock) const {
  p.yieldFrame = clock.FrameCount();
  if (p.until >= 0) return;
  // A WaitSeconds{2} reached at game time 10 gets the deadline 12.
  if (p.wait == Routine::Wait::Seconds) p.until = clock.TimeExact() + p.seconds;
  else if (p.wait == Routine::Wait::RealSeconds) p.until = clock.UnscaledTimeExact() + p.seconds;
}

bool RoutineScheduler::Ready(Routine::promise_type& p, Phase phase, const Clock& clock) const {
  using W = Routine::Wait;
  if (phase == Phase::EndOfFrame) return p.wait == W::EndOfFrame;
  switch (p.wait) {
    case W::None:
    case W::NextFrame: return clock.FrameCount() > p.yieldFrame;
    // The small tolerance keeps rounding in the summed time from delaying a wait by a whole frame.
    case W::Seconds: return clock.TimeExact() >= p.until - 1e-9;
    case W::RealSeconds: return clock.UnscaledTimeExact() >= p.until - 1e-9;
    // An empty condition counts as met, because calling an empty std::function would throw.
    case W::Until: return !p.condition || p.condition();
    case W::While: return !p.condition || !p.condition();
    case W::EndOfFrame:
    case W::Child: return false;
  }
  return false;
}

void RoutineScheduler::Resume(Routine& routine, const Clock& clock) {
  for (;;) {
    routine.Resume();
    if (routine.Done()) {
      ReportFailure(routine);
      return;
    }
    auto& p = routine.Promise();
    Fix(p, clock);
    if (p.wait != Routine::Wait::Child) return;
    // A routine awaited by another starts at once, like one started by a component.
    Resume(*p.child, clock);
    // A child that ends without suspending lets the parent continue in the same call. A child that
    // failed has been logged and counts as ended too.
    if (!p.child->Done()) return;
    p.child.reset();
  }
}

bool RoutineScheduler::Advance(Routine& routine, Phase phase, const Clock& clock) {
  auto& p = routine.Promise();
  if (p.wait == Routine::Wait::Child) {
    if (!p.child->Done()) Advance(*p.child, phase, clock);
    if (!p.child->Done()) return false;
    p.child.reset();
  } else if (!Ready(p, phase, clock)) {
    return false;
  }
  Resume(routine, clock);
  return true;
}

void RoutineScheduler::Run(Phase phase, const Clock& clock) {
  // Routines started during the pass are appended beyond count, and nothing is erased until the
  // end, so each index keeps its entry.
  const size_t count = entries_.size();
  for (size_t i = 0; i < count; ++i) {
    Entry* e = &entries_[i];
    if (e->stopped || !e->owner) {
      e->stopped = true;
      continue;
    }
    // Routines started during this pass wait for the next one.
    if (phase == Phase::Frame && e->routine.Promise().yieldFrame == clock.FrameCount()) continue;
    Routine routine = std::move(e->routine);  // entries_ may grow while it runs
    Advance(routine, phase, clock);
    e = &entries_[i];
    e->routine = std::move(routine);
    if (e->routine.Done()) e->stopped = true;
  }
  std::erase_if(entries_, [](const Entry& e) { return e.stopped; });
}

}  // namespace corvel
