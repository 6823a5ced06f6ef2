#pragma once
// A sequence plays tweens on one timeline: Append puts a tween after everything so far, Join
// runs it alongside the last appended one, Insert at a given time; intervals and callbacks take
// their place in the line too. The sequence is itself a tween (delay, loops, clock, callbacks,
// kill); its tweens follow its clock and leave the tween system's own list. It is killed
// quietly when any of their targets is destroyed. Sequences ease linearly unless told.
//
// Callbacks in the line run when the play head passes them going forward.

#include <functional>
#include <vector>

#include "engine/ui/Tween.h"

namespace corvel {

class TweenSequence final : public Tween {
public:
  TweenSequence();

  TweenSequence& Append(const TweenPtr& tween);
  TweenSequence& Append(Tween& tween) { return Append(tween.shared_from_this()); }
  TweenSequence& Join(const TweenPtr& tween);
  TweenSequence& Join(Tween& tween) { return Join(tween.shared_from_this()); }
  TweenSequence& Insert(float at, const TweenPtr& tween);
  TweenSequence& Insert(float at, Tween& tween) { return Insert(at, tween.shared_from_this()); }
  TweenSequence& AppendInterval(float seconds);
  TweenSequence& AppendCallback(std::function<void()> callback);
  TweenSequence& InsertCallback(float at, std::function<void()> callback);

protected:
  bool LostTarget() const override;
  void StartPlaying() override;
  void ShowFrom() override;
  void Render(float progress, int loop, bool backwards) override;

private:
  struct Item {
    double start = 0;
    TweenPtr tween;                  // or a callback
    std::function<void()> callback;
    double shown = -1;               // the tween's play head last written; -1 never
  };
  bool Add(double at, const TweenPtr& tween);
  // Writes every tween at sequence time `tau` (seconds into one loop).
  void Show(double tau);
  void RunCallbacks(double from, double to);

  std::vector<Item> items_;
  double lastStart_ = 0;  // where the last appended tween began (for Join)
  double head_ = -1;      // the play head of the current loop; -1 before its start
  int loop_ = 0;
  bool locked_ = false;   // playing: the line is fixed
};

}  // namespace corvel
