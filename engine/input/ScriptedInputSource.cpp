/*
 * Turns scheduling calls into closures kept in a frame-ordered queue, and runs those that are due
 * at each poll. Most closures act directly on the input; those for keys, buttons and touches also
 * record what is held, so Detach can let go of it. Axis levels work differently: a change only
 * edits axes_, and Poll feeds that map again on every frame.
 */
#include "engine/input/ScriptedInputSource.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/input/Utf8.h"

namespace corvel {

ScriptedInputSource& ScriptedInputSource::At(int frame, std::function<void(Input&)> apply) {
  // Finds the slot behind all entries of the same frame, which keeps scheduling order: with frames
  // 1, 3, 3, 5 queued, another 3 lands just before the 5.
  auto after = std::upper_bound(pending_.begin(), pending_.end(), frame,
                                [](int f, const Change& c) { return f < c.frame; });
  pending_.insert(after, Change{frame, std::move(apply)});
  return *this;
}

ScriptedInputSource& ScriptedInputSource::PressKey(int frame, KeyCode key) {
  // The closure captures this, so the source must stay at one address until the change has run.
  return At(frame, [this, key](Input& input) {
    keys_.insert(key);
    input.PressKey(key);
  });
}

ScriptedInputSource& ScriptedInputSource::ReleaseKey(int frame, KeyCode key) {
  return At(frame, [this, key](Input& input) {
    keys_.erase(key);
    input.ReleaseKey(key);
  });
}

ScriptedInputSource& ScriptedInputSource::TapKey(int frame, KeyCode key) {
  // Both changes carry the same frame, and At keeps the press ahead of the release.
  PressKey(frame, key);
  return ReleaseKey(frame, key);
}

ScriptedInputSource& ScriptedInputSource::PressButton(int frame, std::string button) {
  return At(frame, [this, button = std::move(button)](Input& input) {
    // A multiset counts holds: two presses of one name need two releases.
    buttons_.insert(button);
    input.PressButton(button);
  });
}

ScriptedInputSource& ScriptedInputSource::ReleaseButton(int frame, std::string button) {
  return At(frame, [this, button = std::move(button)](Input& input) {
    auto it = buttons_.find(button);
    if (it == buttons_.end()) return;  // not ours to release
    // Erasing by iterator drops a single hold; erasing by name would drop them all.
    buttons_.erase(it);
    input.ReleaseButton(button);
  });
}

ScriptedInputSource& ScriptedInputSource::SetAxis(int frame, std::string axis, float value) {
  return At(frame, [this, axis = std::move(axis), value](Input&) {
    // Removing the entry ends the feeding; nothing is sent to the input from here.
    if (value == 0) axes_.erase(axis);
    else axes_[axis] = value;
  });
}

ScriptedInputSource& ScriptedInputSource::SetGamepadAxis(int frame, GamepadAxis axis, float value) {
  return At(frame, [axis, value](Input& input) { input.SetGamepadAxis(axis, value); });
}

ScriptedInputSource& ScriptedInputSource::MovePointerTo(int frame, Vector2 position) {
  return At(frame, [position](Input& input) {
    // Relative to where the input last heard the pointer, not to the centre a lock shows.
    input.AddPointerMotion(position - input.RawPointerPosition());
    input.SetPointerPosition(position);
  });
}

ScriptedInputSource& ScriptedInputSource::MovePointerBy(int frame, Vector2 motion) {
  return At(frame, [motion](Input& input) {
    input.AddPointerMotion(motion);
    // The position is read when the change runs, so several moves in one frame add up.
    input.SetPointerPosition(input.RawPointerPosition() + motion);
  });
}

ScriptedInputSource& ScriptedInputSource::Scroll(int frame, Vector2 delta) {
  return At(frame, [delta](Input& input) { input.AddScroll(delta); });
}

ScriptedInputSource& ScriptedInputSource::TypeText(int frame, std::string utf8) {
  return At(frame, [utf8 = std::move(utf8)](Input& input) { input.AddText(utf8); });
}

ScriptedInputSource& ScriptedInputSource::Compose(int frame, std::string utf8, int cursor) {
  return At(frame, [utf8 = std::move(utf8), cursor](Input& input) {
    // At its end by default, as most input methods keep it.
    input.SetComposition(utf8, cursor >= 0 ? cursor : static_cast<int>(CountCodePoints(utf8)));
  });
}

ScriptedInputSource& ScriptedInputSource::BeginTouch(int frame, int fingerId, Vector2 position) {
  return At(frame, [this, fingerId, position](Input& input) {
    touches_.insert(fingerId);
    input.BeginTouch(fingerId, position);
  });
}

ScriptedInputSource& ScriptedInputSource::MoveTouch(int frame, int fingerId, Vector2 position) {
  return At(frame, [fingerId, position](Input& input) { input.MoveTouch(fingerId, position); });
}

ScriptedInputSource& ScriptedInputSource::EndTouch(int frame, int fingerId, Vector2 position) {
  return At(frame, [this, fingerId, position](Input& input) {
    touches_.erase(fingerId);
    input.EndTouch(fingerId, position);
  });
}

void ScriptedInputSource::Poll(Input& input) {
  // The queue is sorted, so the due changes form a prefix: at frame 4, with 2, 4 and 7 pending,
  // due becomes 2.
  size_t due = 0;
  while (due < pending_.size() && pending_[due].frame <= input.Frame()) ++due;
  // Moved out first: a change may schedule more.
  std::vector<Change> now(std::make_move_iterator(pending_.begin()), std::make_move_iterator(pending_.begin() + due));
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(due));
  // A change scheduled from here, even for the current frame, waits in pending_ for the next poll.
  for (auto& change : now) change.apply(input);
  // Follows the changes, so a SetAxis already counts in its own frame.
  for (const auto& [axis, value] : axes_) input.AddAxisValue(axis, value);
}

// Changes still pending are not applied; only what earlier ones left held is released.
void ScriptedInputSource::Detach(Input& input) {
  for (KeyCode key : keys_) input.ReleaseKey(key);
  for (const auto& button : buttons_) input.ReleaseButton(button);
  for (int finger : touches_) input.CancelTouch(finger);
  keys_.clear();
  buttons_.clear();
  touches_.clear();
  axes_.clear();
}

}  // namespace corvel
