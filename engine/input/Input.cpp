/*
 * Turns the presses, motion, touches and text that input sources feed into the state game code
 * reads for one frame. BeginFrame clears what lasts a single frame, the feeding calls then record
 * edges and levels, and EndFrame computes the named axes from them. Keys reach named buttons
 * through buttonsOfKey_, a reverse index that SetBindings rebuilds, and ChangeHolders turns holder
 * counts into Down and Up. Key holds, gamepad levels, the pointer position and the composition
 * carry over between frames.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"

namespace corvel {

namespace {

size_t Index(KeyCode key) { return static_cast<size_t>(key); }

bool Valid(KeyCode key) { return key != KeyCode::None && Index(key) < static_cast<size_t>(kKeyCodeCount); }

// Compares magnitudes but keeps the sign: 0.4 then -0.7 leaves -0.7. On a tie the earlier value
// stays, so 0.5 then -0.5 leaves 0.5.
void KeepLargest(float& kept, float value) {
  if (std::fabs(value) > std::fabs(kept)) kept = value;
}

// Zero inside the dead zone, then rescaled so the usable travel still spans 0..1.
float ApplyDeadZone(float value, float dead) {
  // With dead 0.19, a value of 0.595 gives (0.595 - 0.19) / 0.81 = 0.5, so the output grows from 0
  // at the edge instead of jumping to 0.19.
  const float magnitude = std::fabs(value);
  if (magnitude <= dead) return 0;
  const float scaled = std::min((magnitude - dead) / (1 - dead), 1.0f);
  return value < 0 ? -scaled : scaled;
}

}  // namespace

Input::Input() { SetBindings(InputBindings::Defaults()); }

Input& Input::Get() { return CurrentWorld().Service<Input>(); }

// ---- reading ------------------------------------------------------------------------------

void Input::WarnUnknown(std::string_view kind, std::string_view name) const {
  // The kind is part of the remembered text, so an axis and a button sharing a name each get their
  // own warning.
  if (warned_.insert(Str(kind, ':', name)).second) LogWarning(Str("Input ", kind, " '", name, "' is not set up"));
}

float Input::Axis(std::string_view name) const {
  auto it = axes_.find(name);
  if (it == axes_.end()) {
    WarnUnknown("axis", name);
    return 0;
  }
  return it->second.value;
}

float Input::AxisRaw(std::string_view name) const {
  auto it = axes_.find(name);
  if (it == axes_.end()) {
    WarnUnknown("axis", name);
    return 0;
  }
  return it->second.raw;
}

bool Input::Button(std::string_view name) const {
  auto it = buttons_.find(name);
  if (it == buttons_.end()) {
    WarnUnknown("button", name);
    return false;
  }
  // After a press and release within one frame no holder is left, but down is still set, so the
  // tap reads as held.
  return it->second.Holding() || it->second.down;
}

bool Input::ButtonDown(std::string_view name) const {
  auto it = buttons_.find(name);
  if (it == buttons_.end()) {
    WarnUnknown("button", name);
    return false;
  }
  return it->second.down;
}

bool Input::ButtonUp(std::string_view name) const {
  auto it = buttons_.find(name);
  if (it == buttons_.end()) {
    WarnUnknown("button", name);
    return false;
  }
  return it->second.up;
}

bool Input::Key(KeyCode key) const {
  if (!Valid(key)) return false;
  const KeyState& k = keys_[Index(key)];
  return k.held || k.down;
}

bool Input::KeyDown(KeyCode key) const { return Valid(key) && keys_[Index(key)].down; }

bool Input::KeyUp(KeyCode key) const { return Valid(key) && keys_[Index(key)].up; }

Vector2 Input::PointerPosition() const { return locked_ ? Vector2(screen_.x / 2, screen_.y / 2) : pointer_; }

Touch Input::TouchAt(int index) const {
  if (index < 0 || index >= TouchesCount()) return Touch{};
  return touches_[static_cast<size_t>(index)].touch;
}

bool Input::AnyKeyHeld() const {
  return std::any_of(keys_.begin() + 1, keys_.end(), [](const KeyState& k) { return k.held || k.down; });
}

bool Input::AnyKeyPressed() const {
  return std::any_of(keys_.begin() + 1, keys_.end(), [](const KeyState& k) { return k.down; });
}

// ---- bindings -----------------------------------------------------------------------------

void Input::SetBindings(InputBindings bindings) {
  bindings_ = std::move(bindings);

  // Button states outlive their bindings: a press by name may still be holding one.
  for (auto& [name, button] : buttons_) button.keys.clear();
  for (auto& list : buttonsOfKey_) list.clear();
  for (const auto& [name, keys] : bindings_.buttons) {
    ButtonState& button = buttons_[name];
    for (KeyCode key : keys)
      if (Valid(key) && std::find(button.keys.begin(), button.keys.end(), key) == button.keys.end())
        button.keys.push_back(key);
  }
  for (auto& [name, button] : buttons_) {
    button.keyHolders = 0;
    for (KeyCode key : button.keys) {
      // The index stores addresses of map values. std::map keeps them valid while other names are
      // added, so PressButton may insert; erasing a button would leave dangling entries here.
      buttonsOfKey_[Index(key)].push_back(&button);
      // Counted from the keys held now, without ChangeHolders, so no Down or Up arises. The count
      // must match the held keys, because each later release subtracts one.
      if (keys_[Index(key)].held) ++button.keyHolders;
    }
  }

  // Entries stay in the map without bindings, so a name dropped from the bindings still reads
  // without a warning and can still be fed.
  for (auto& [name, axis] : axes_) axis.bindings.clear();
  for (const auto& [name, list] : bindings_.axes) axes_[name].bindings = list;
  // smoothed runs parallel to bindings, and UpdateAxis indexes both with the same i. Key smoothing
  // restarts from 0.
  for (auto& [name, axis] : axes_) axis.smoothed.assign(axis.bindings.size(), 0.0f);
}

// ---- feeding ------------------------------------------------------------------------------

void Input::ChangeHolders(ButtonState& button, int& holders, int delta) {
  // holders refers to one of the button's own two counters, so Holding() sees the change made
  // between the two calls. When LeftControl and Mouse0 overlap on Fire1 the sum goes 1, 2, 1, 0:
  // down is set at the first step and up at the last.
  const bool before = button.Holding();
  holders = std::max(holders + delta, 0);
  const bool after = button.Holding();
  if (!before && after) button.down = true;
  if (before && !after) button.up = true;
}

void Input::PressKey(KeyCode key) {
  if (!Valid(key)) return;
  KeyState& k = keys_[Index(key)];
  // A repeat must stop here: counting the key twice would leave keyHolders above 0 after its
  // single release.
  if (k.held) return;
  k.held = true;
  k.down = true;
  for (ButtonState* button : buttonsOfKey_[Index(key)]) ChangeHolders(*button, button->keyHolders, +1);
}

void Input::ReleaseKey(KeyCode key) {
  if (!Valid(key)) return;
  KeyState& k = keys_[Index(key)];
  if (!k.held) return;
  k.held = false;
  k.up = true;
  for (ButtonState* button : buttonsOfKey_[Index(key)]) ChangeHolders(*button, button->keyHolders, -1);
}

void Input::SetGamepadAxis(GamepadAxis axis, float value) {
  const auto index = static_cast<size_t>(axis);
  if (index >= gamepad_.size() || !std::isfinite(value)) return;
  gamepad_[index] = Mathf::Clamp(value, -1.0f, 1.0f);
}

void Input::AddAxisValue(std::string_view axis, float value) {
  if (!std::isfinite(value)) return;
  auto it = axes_.find(axis);
  if (it == axes_.end()) it = axes_.emplace(std::string(axis), AxisState{}).first;
  KeepLargest(it->second.fed, value);
}

void Input::PressButton(std::string_view button) {
  auto it = buttons_.find(button);
  if (it == buttons_.end()) it = buttons_.emplace(std::string(button), ButtonState{}).first;
  ChangeHolders(it->second, it->second.namedHolders, +1);
}

void Input::ReleaseButton(std::string_view button) {
  auto it = buttons_.find(button);
  // Keys holding the button are counted separately, so a stray release by name cannot let go of
  // them.
  if (it == buttons_.end() || it->second.namedHolders == 0) return;
  ChangeHolders(it->second, it->second.namedHolders, -1);
}

// An ended touch stays listed for the rest of its frame, so a finger id can occur twice when it
// touches down again. Only the slot that can still move or end is returned, and the pointer holds
// until touches_ next changes size.
Input::TouchSlot* Input::LiveTouch(int fingerId) {
  for (auto& slot : touches_) {
    const TouchPhase phase = slot.touch.phase;
    if (slot.touch.fingerId == fingerId && !slot.endPending && phase != TouchPhase::Ended &&
        phase != TouchPhase::Canceled)
      return &slot;
  }
  return nullptr;
}

void Input::BeginTouch(int fingerId, Vector2 position) {
  if (LiveTouch(fingerId)) {
    MoveTouch(fingerId, position);
    return;
  }
  TouchSlot slot;
  slot.touch = Touch{fingerId, position, Vector2{}, TouchPhase::Began};
  touches_.push_back(slot);
}

void Input::MoveTouch(int fingerId, Vector2 position) {
  TouchSlot* slot = LiveTouch(fingerId);
  if (!slot) return;
  // Summed over the frame's moves and computed before position is overwritten: x going 10, 14, 11
  // gives 4 - 3 = 1.
  slot->touch.deltaPosition += position - slot->touch.position;
  slot->touch.position = position;
  if (slot->touch.phase != TouchPhase::Began) slot->touch.phase = TouchPhase::Moved;
}

void Input::EndTouch(int fingerId, Vector2 position, bool canceled) {
  TouchSlot* slot = LiveTouch(fingerId);
  if (!slot) return;
  slot->touch.deltaPosition += position - slot->touch.position;
  slot->touch.position = position;
  const TouchPhase end = canceled ? TouchPhase::Canceled : TouchPhase::Ended;
  if (slot->touch.phase == TouchPhase::Began) {
    slot->endPending = true;
    slot->pendingPhase = end;
  } else {
    slot->touch.phase = end;
  }
}

void Input::CancelTouch(int fingerId) {
  if (const TouchSlot* slot = LiveTouch(fingerId)) EndTouch(fingerId, slot->touch.position, true);
}

// ---- the frame ----------------------------------------------------------------------------

void Input::BeginFrame(int frame, float unscaledDelta, Vector2 screenSize, bool pointerLocked) {
  frame_ = frame;
  // A negative duration would turn the smoothing steps in UpdateAxis around.
  delta_ = std::max(unscaledDelta, 0.0f);
  screen_ = screenSize;
  locked_ = pointerLocked;
  for (KeyState& k : keys_) k.down = k.up = false;
  for (auto& [name, button] : buttons_) button.down = button.up = false;
  for (auto& [name, axis] : axes_) axis.fed = 0;
  motion_ = Vector2{};
  scroll_ = Vector2{};
  text_.clear();

  // Touches whose end has been shown go first. Were the pending ends below applied before this,
  // they would be erased before a frame could show them.
  std::erase_if(touches_, [](const TouchSlot& slot) {
    return slot.touch.phase == TouchPhase::Ended || slot.touch.phase == TouchPhase::Canceled;
  });
  for (TouchSlot& slot : touches_) {
    slot.touch.deltaPosition = Vector2{};
    slot.touch.phase = slot.endPending ? slot.pendingPhase : TouchPhase::Stationary;
    slot.endPending = false;
  }
}

void Input::AddText(std::string_view utf8) {
  text_ += utf8;
  composition_.clear();
  compositionCursor_ = 0;
}

void Input::SetComposition(std::string_view utf8, int cursor) {
  composition_ = utf8;
  compositionCursor_ = std::max(cursor, 0);
}

// Must follow the frame's polls, since UpdateAxis reads the motion, scroll and fed levels they
// collected.
void Input::EndFrame() {
  for (auto& [name, axis] : axes_) UpdateAxis(axis);
}

void Input::UpdateAxis(AxisState& axis) {
  float value = 0;
  float raw = 0;
  for (size_t i = 0; i < axis.bindings.size(); ++i) {
    const AxisBinding& b = axis.bindings[i];
    const float sign = b.invert ? -1.0f : 1.0f;
    float level = 0;
    switch (b.input) {
      case AxisInput::Keys: {
        auto any = [this](const std::vector<KeyCode>& keys) {
          return std::any_of(keys.begin(), keys.end(), [this](KeyCode k) { return Key(k); });
        };
        // Opposite keys held together cancel to 0, and the axis then falls back at the gravity
        // rate.
        const float target = sign * ((any(b.positive) ? 1.0f : 0.0f) - (any(b.negative) ? 1.0f : 0.0f));
        float& smoothed = axis.smoothed[i];
        if (target != 0) {
          // With snap, turning from 0.6 towards -1 starts at 0 instead of first working back
          // through 0.6.
          if (b.snap && smoothed != 0 && (smoothed > 0) != (target > 0)) smoothed = 0;
          smoothed = Mathf::MoveTowards(smoothed, target, b.sensitivity * delta_);
        } else {
          smoothed = Mathf::MoveTowards(smoothed, 0, b.gravity * delta_);
        }
        // The dead zone hides only the reported value. smoothed keeps its small steps, otherwise
        // steps below dead could never add up past it.
        KeepLargest(value, std::fabs(smoothed) < b.dead ? 0.0f : smoothed);
        KeepLargest(raw, target);
        // target already carries the sign, so the device code below the switch is skipped.
        continue;
      }
      // Motion and scroll are amounts for the whole frame, so they are not multiplied by delta_.
      case AxisInput::MouseX: level = motion_.x * b.sensitivity; break;
      case AxisInput::MouseY: level = motion_.y * b.sensitivity; break;
      case AxisInput::ScrollX: level = scroll_.x * b.sensitivity; break;
      case AxisInput::ScrollY: level = scroll_.y * b.sensitivity; break;
      case AxisInput::Gamepad: level = ApplyDeadZone(GamepadAxisValue(b.gamepadAxis), b.dead) * b.sensitivity; break;
    }
    KeepLargest(value, sign * level);
    KeepLargest(raw, sign * level);
  }
  // Fed levels compete like one more binding and bypass the smoothing.
  KeepLargest(value, axis.fed);
  KeepLargest(raw, axis.fed);
  axis.value = value;
  axis.raw = raw;
}

}  // namespace corvel
