#include "engine/ui/TweenSequence.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace corvel {

TweenSequence::TweenSequence() : Tween(0, nullptr) { ease_ = Ease::Linear; }

bool TweenSequence::Add(double at, const TweenPtr& tween) {
  if (locked_) {
    LogError("TweenSequence: cannot change a sequence that has started playing");
    return false;
  }
  if (!tween || tween.get() == this || tween->IsNested() || !tween->IsActive()) {
    LogError("TweenSequence: the tween is missing, finished, or already in a sequence");
    return false;
  }
  tween->nested_ = true;
  Item item;
  item.start = at;
  item.tween = tween;
  items_.push_back(std::move(item));
  duration_ = std::max(duration_, at + tween->TotalDuration());
  return true;
}

TweenSequence& TweenSequence::Append(const TweenPtr& tween) {
  const double at = duration_;
  if (Add(at, tween)) lastStart_ = at;
  return *this;
}

TweenSequence& TweenSequence::Join(const TweenPtr& tween) {
  Add(lastStart_, tween);
  return *this;
}

TweenSequence& TweenSequence::Insert(float at, const TweenPtr& tween) {
  Add(std::max(0.0f, at), tween);
  return *this;
}

TweenSequence& TweenSequence::AppendInterval(float seconds) {
  if (locked_) return *this;
  duration_ += std::max(0.0f, seconds);
  return *this;
}

TweenSequence& TweenSequence::AppendCallback(std::function<void()> callback) {
  return InsertCallback(static_cast<float>(duration_), std::move(callback));
}

TweenSequence& TweenSequence::InsertCallback(float at, std::function<void()> callback) {
  if (locked_ || !callback) return *this;
  Item item;
  item.start = std::max(0.0f, at);
  item.callback = std::move(callback);
  items_.push_back(std::move(item));
  duration_ = std::max(duration_, item.start);
  return *this;
}

bool TweenSequence::LostTarget() const {
  if (Tween::LostTarget()) return true;
  for (const Item& item : items_)
    if (item.tween && item.tween->LostTarget()) return true;
  return false;
}

void TweenSequence::ShowFrom() {
  locked_ = true;
  // Every stated start shows at once, wherever its tween sits in the line (an alpha fading in
  // later starts hidden); the earliest has the last word.
  for (size_t i = items_.size(); i-- > 0;)
    if (items_[i].tween) items_[i].tween->ShowFrom();
}

void TweenSequence::StartPlaying() { locked_ = true; }

void TweenSequence::Render(float progress, int loop, bool backwards) {
  const double tau = static_cast<double>(Evaluate(ease_, progress)) * duration_;
  if (loop != loop_) {
    // Finish the loop that ended (its tweens reach their last state, its last callbacks run),
    // then begin the new one from its own start.
    const bool wasBackwards = Looping() == LoopType::Yoyo && loop_ % 2 == 1;
    const double end = wasBackwards ? 0 : duration_;
    Show(end);
    if (!wasBackwards) RunCallbacks(head_, end);
    if (WasKilled()) return;
    loop_ = loop;
    head_ = backwards ? duration_ : -1;
  }
  // Tweens first: a callback sees the frame's values, and one that kills the sequence stops
  // what comes after it.
  Show(tau);
  if (!backwards) RunCallbacks(head_, tau);
  head_ = tau;
}

void TweenSequence::RunCallbacks(double from, double to) {
  if (to <= from) return;
  // By index: a callback may do anything but change this line (it is locked).
  for (size_t i = 0; i < items_.size(); ++i) {
    const Item& item = items_[i];
    if (!item.callback || item.start <= from || item.start > to) continue;
    item.callback();
    if (WasKilled()) return;
  }
}

void TweenSequence::Show(double tau) {
  // Tweens that begin after the play head go back to their starts, latest first; then the rest
  // in line order, so a later tween of the same property has the last word.
  for (size_t i = items_.size(); i-- > 0;) {
    Item& item = items_[i];
    if (!item.tween || item.start <= tau || item.shown <= 0) continue;
    item.shown = 0;
    item.tween->MoveTo(0);
  }
  for (Item& item : items_) {
    if (!item.tween || item.start > tau) continue;
    const double local = std::min(tau - item.start, item.tween->TotalDuration());
    if (local == item.shown) continue;
    item.shown = local;
    item.tween->MoveTo(local);
  }
}

}  // namespace corvel
