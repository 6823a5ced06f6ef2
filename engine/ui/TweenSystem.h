#pragma once
// The world's tween pass: after LateUpdate it advances every playing tween by the frame's scaled
// or real duration, as each tween's clock says, then lets go of those that finished or were
// killed. Tweens made during the pass (by a callback) first move in the next one. Killing,
// starting or destroying from a callback is safe; nothing is allocated per frame once the
// tweens run, and nothing searches the world.

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/WorldSystem.h"
#include "engine/ui/Tween.h"
#include "engine/ui/TweenSequence.h"

namespace corvel {

class TweenSystem final : public WorldSystem {
public:
  // The world's tween system, made and added on first use.
  static TweenSystem& Of(World& world);

  // A tween from the getter's value at its start to `to`, bound to `target` (may be null).
  template <class T>
  TweenPtr To(Object* target, std::function<T()> get, std::function<void(const T&)> set, const T& to,
              float duration) {
    return Add(Tween::Make<T>(target, std::move(get), std::move(set), to, duration));
  }
  std::shared_ptr<TweenSequence> Sequence();
  // Plays a tween made by hand (Tween::Make); the helpers call it.
  TweenPtr Add(TweenPtr tween);

  // Kills the tweens bound to `target` or, for a game object, to its components (a sequence
  // counts by its own target); returns how many.
  int KillTweensOf(const Object* target, bool complete = false);
  void KillAll(bool complete = false);
  // Tweens still in the system's list: playing, paused, or waiting for their first pass.
  size_t PlayingCount() const;

  void LateUpdate(World& world) override;
  void Shutdown(World& world) override;

private:
  std::vector<TweenPtr> tweens_;
};

}  // namespace corvel
