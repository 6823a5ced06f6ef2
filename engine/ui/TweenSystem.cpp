/*
 * Keeps the tweens of one world in a list and moves them forward once per frame. Add puts a tween
 * in the list and marks it as listed; LateUpdate advances the entries on their own clocks, then
 * takes out the inactive and nested ones in one sweep at the end. The kill methods leave the slots
 * alone, so a loop by index stays valid while callbacks append.
 */
#include "engine/ui/TweenSystem.h"

#include <algorithm>

#include "engine/core/World.h"

namespace corvel {

TweenSystem& TweenSystem::Of(World& world) {
  if (auto* system = world.GetSystem<TweenSystem>()) return *system;
  auto system = std::make_unique<TweenSystem>();
  // Taken before the move, which leaves the unique_ptr empty.
  TweenSystem* raw = system.get();
  world.AddSystem(std::move(system));
  return *raw;
}

std::shared_ptr<TweenSequence> TweenSystem::Sequence() {
  auto sequence = std::make_shared<TweenSequence>();
  Add(sequence);
  return sequence;
}

TweenPtr TweenSystem::Add(TweenPtr tween) {
  // The listed_ mark keeps a tween from entering twice and so being advanced twice a frame. A
  // refused tween is still handed back to the caller.
  if (tween && tween->IsActive() && !tween->IsNested() && !tween->listed_) {
    tween->listed_ = true;
    tweens_.push_back(tween);
  }
  return tween;
}

int TweenSystem::KillTweensOf(const Object* target, bool complete) {
  if (!target) return 0;
  int killed = 0;
  // By index, against a copy of the count: completing one may start others.
  const size_t n = tweens_.size();
  for (size_t i = 0; i < n; ++i) {
    Tween& tween = *tweens_[i];
    // A nested tween lives and dies with its sequence, so it is neither killed nor counted here.
    if (tween.IsNested() || !tween.IsActive() || !tween.Targets(target)) continue;
    tween.Kill(complete);
    ++killed;
  }
  return killed;
}

void TweenSystem::KillAll(bool complete) {
  const size_t n = tweens_.size();
  for (size_t i = 0; i < n; ++i)
    if (!tweens_[i]->IsNested()) tweens_[i]->Kill(complete);
}

size_t TweenSystem::PlayingCount() const {
  return static_cast<size_t>(
      std::count_if(tweens_.begin(), tweens_.end(), [](const TweenPtr& t) { return t->IsActive() && !t->IsNested(); }));
}

void TweenSystem::LateUpdate(World& world) {
  const double game = world.Time().DeltaTime();
  const double real = world.Time().UnscaledDeltaTime();
  const size_t n = tweens_.size();
  for (size_t i = 0; i < n; ++i) {
    // A raw pointer: a callback may add tweens (moving the list's slots), never remove any.
    Tween* tween = tweens_[i].get();
    // A tween put in a sequence after it was listed stays here until the sweep below; advancing it
    // too would drive it from two clocks.
    if (tween->IsNested()) continue;
    tween->Advance(tween->Clock() == TweenClock::Real ? real : game);
  }
  std::erase_if(tweens_, [](const TweenPtr& t) {
    const bool leaves = !t->IsActive() || t->IsNested();
    if (leaves) t->listed_ = false;
    return leaves;
  });
}

void TweenSystem::Shutdown(World&) {
  // Without callbacks: the objects they would touch are going.
  for (const TweenPtr& tween : tweens_) {
    tween->Kill();
    tween->listed_ = false;
  }
  tweens_.clear();
}

}  // namespace corvel
