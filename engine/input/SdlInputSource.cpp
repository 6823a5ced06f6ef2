/*
 * Queues SDL events as they arrive and translates them into input calls at the next poll. Keys,
 * mouse buttons and gamepad buttons all pass through Press and Release, which use held_ to send
 * each change of state once. Gamepad events first update the state of their own pad, then
 * SettlePads merges all pads into one set of axes and buttons. Touches get small ids through
 * FingerId, which are freed when the finger lifts. Detach drains the queue and then releases
 * whatever is still held.
 */
#include "engine/input/SdlInputSource.h"

#include <SDL_events.h>

#include <algorithm>
#include <cmath>

#include "engine/input/Input.h"

namespace corvel {

namespace {

KeyCode KeyOfScancode(SDL_Scancode code) {
  using K = KeyCode;
  // The range mappings rely on both enums listing these keys consecutively: SDL_SCANCODE_C is two
  // past A, so it becomes K::A + 2, which is K::C. Reordering the key list would break them.
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
    return static_cast<K>(static_cast<int>(K::A) + (code - SDL_SCANCODE_A));
  // SDL orders the digit row 1…9, 0.
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
    return static_cast<K>(static_cast<int>(K::Alpha1) + (code - SDL_SCANCODE_1));
  // The keypad also runs 1 to 9 and then 0 in SDL, so its zero is handled in the switch.
  if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9)
    return static_cast<K>(static_cast<int>(K::Keypad1) + (code - SDL_SCANCODE_KP_1));
  if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
    return static_cast<K>(static_cast<int>(K::F1) + (code - SDL_SCANCODE_F1));
  switch (code) {
    case SDL_SCANCODE_0: return K::Alpha0;
    case SDL_SCANCODE_KP_0: return K::Keypad0;
    case SDL_SCANCODE_KP_PERIOD: return K::KeypadPeriod;
    case SDL_SCANCODE_KP_DIVIDE: return K::KeypadDivide;
    case SDL_SCANCODE_KP_MULTIPLY: return K::KeypadMultiply;
    case SDL_SCANCODE_KP_MINUS: return K::KeypadMinus;
    case SDL_SCANCODE_KP_PLUS: return K::KeypadPlus;
    case SDL_SCANCODE_KP_ENTER: return K::KeypadEnter;
    case SDL_SCANCODE_UP: return K::UpArrow;
    case SDL_SCANCODE_DOWN: return K::DownArrow;
    case SDL_SCANCODE_RIGHT: return K::RightArrow;
    case SDL_SCANCODE_LEFT: return K::LeftArrow;
    case SDL_SCANCODE_SPACE: return K::Space;
    case SDL_SCANCODE_RETURN: return K::Return;
    case SDL_SCANCODE_ESCAPE: return K::Escape;
    case SDL_SCANCODE_TAB: return K::Tab;
    case SDL_SCANCODE_BACKSPACE: return K::Backspace;
    case SDL_SCANCODE_DELETE: return K::Delete;
    case SDL_SCANCODE_INSERT: return K::Insert;
    case SDL_SCANCODE_HOME: return K::Home;
    case SDL_SCANCODE_END: return K::End;
    case SDL_SCANCODE_PAGEUP: return K::PageUp;
    case SDL_SCANCODE_PAGEDOWN: return K::PageDown;
    case SDL_SCANCODE_CAPSLOCK: return K::CapsLock;
    case SDL_SCANCODE_MINUS: return K::Minus;
    case SDL_SCANCODE_EQUALS: return K::Equals;
    case SDL_SCANCODE_LEFTBRACKET: return K::LeftBracket;
    case SDL_SCANCODE_RIGHTBRACKET: return K::RightBracket;
    case SDL_SCANCODE_BACKSLASH: return K::Backslash;
    case SDL_SCANCODE_SEMICOLON: return K::Semicolon;
    case SDL_SCANCODE_APOSTROPHE: return K::Quote;
    case SDL_SCANCODE_GRAVE: return K::BackQuote;
    case SDL_SCANCODE_COMMA: return K::Comma;
    case SDL_SCANCODE_PERIOD: return K::Period;
    case SDL_SCANCODE_SLASH: return K::Slash;
    case SDL_SCANCODE_LSHIFT: return K::LeftShift;
    case SDL_SCANCODE_RSHIFT: return K::RightShift;
    case SDL_SCANCODE_LCTRL: return K::LeftControl;
    case SDL_SCANCODE_RCTRL: return K::RightControl;
    case SDL_SCANCODE_LALT: return K::LeftAlt;
    case SDL_SCANCODE_RALT: return K::RightAlt;
    // Keys without a code become None, which Press and Release ignore.
    default: return K::None;
  }
}

// SDL numbers the middle button before the right one, so an offset from Mouse0 would swap the two.
KeyCode KeyOfMouseButton(uint8_t button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return KeyCode::Mouse0;
    case SDL_BUTTON_RIGHT: return KeyCode::Mouse1;
    case SDL_BUTTON_MIDDLE: return KeyCode::Mouse2;
    case SDL_BUTTON_X1: return KeyCode::Mouse3;
    case SDL_BUTTON_X2: return KeyCode::Mouse4;
    default: return KeyCode::None;
  }
}

// The triggers are missing here because SDL reports them as axes; Translate derives their button
// state.
KeyCode KeyOfControllerButton(uint8_t button) {
  using K = KeyCode;
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return K::GamepadA;
    case SDL_CONTROLLER_BUTTON_B: return K::GamepadB;
    case SDL_CONTROLLER_BUTTON_X: return K::GamepadX;
    case SDL_CONTROLLER_BUTTON_Y: return K::GamepadY;
    case SDL_CONTROLLER_BUTTON_BACK: return K::GamepadBack;
    case SDL_CONTROLLER_BUTTON_GUIDE: return K::GamepadGuide;
    case SDL_CONTROLLER_BUTTON_START: return K::GamepadStart;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return K::GamepadLeftStick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return K::GamepadRightStick;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return K::GamepadLeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return K::GamepadRightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return K::GamepadDPadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return K::GamepadDPadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return K::GamepadDPadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return K::GamepadDPadRight;
    default: return K::None;
  }
}

// Depends on the gamepad codes forming one unbroken block in the key list, from GamepadA to
// GamepadRightTrigger.
bool IsGamepadKey(KeyCode key) { return key >= KeyCode::GamepadA && key <= KeyCode::GamepadRightTrigger; }

// Triggers press at half travel and release a little below, so a resting finger does not chatter.
constexpr float kTriggerPress = 0.5f;
// Between the two thresholds the button keeps its state: 0.45 stays pressed on the way down from
// 0.6, but does not press on the way up from 0.3.
constexpr float kTriggerRelease = 0.4f;

}  // namespace

SdlInputSource::SdlInputSource() = default;

SdlInputSource::~SdlInputSource() = default;

// Stores a copy, so the caller's event may be reused at once.
void SdlInputSource::Feed(const SDL_Event& event) { queue_.push_back(event); }

void SdlInputSource::Poll(Input& input) {
  for (const SDL_Event& event : queue_) Translate(event, input);
  queue_.clear();
}

// Sends PressKey only on the change from up to down, so a second press of a held key has no
// effect. The None test matters because unmapped inputs arrive here too.
void SdlInputSource::Press(Input& input, KeyCode key) {
  const auto i = static_cast<size_t>(key);
  if (key == KeyCode::None || held_[i]) return;
  held_[i] = true;
  input.PressKey(key);
}

// Mirrors Press: a key this source did not press is not released, which lets callers sweep over
// whole key ranges.
void SdlInputSource::Release(Input& input, KeyCode key) {
  const auto i = static_cast<size_t>(key);
  if (key == KeyCode::None || !held_[i]) return;
  held_[i] = false;
  input.ReleaseKey(key);
}

// SDL marks mouse events it makes up from touches with this id. Unless mouseFromTouch_ is set they
// are dropped, so a finger does not act as both touch and mouse.
bool SdlInputSource::AcceptMouse(uint32_t which) const { return mouseFromTouch_ || which != SDL_TOUCH_MOUSEID; }

// Makes an entry on a pad's first event, with axes and buttons at rest. The reference holds only
// until pads_ next changes, as growing the vector may move its elements.
SdlInputSource::Pad& SdlInputSource::PadOf(int32_t id) {
  for (Pad& pad : pads_)
    if (pad.id == id) return pad;
  pads_.push_back(Pad{id, {}, {}});
  return pads_.back();
}

// Merges all pads into the one gamepad the input knows. It must run after every change to pads_,
// otherwise the input keeps the old state.
void SdlInputSource::SettlePads(Input& input) {
  for (int a = 0; a < kGamepadAxisCount; ++a) {
    float value = 0;
    // The largest deflection wins with its sign: 0.5 on one pad and -0.8 on another give -0.8.
    // With no pads left the value is 0.
    for (const Pad& pad : pads_)
      if (std::fabs(pad.axes[a]) > std::fabs(value)) value = pad.axes[a];
    // Compares with the value last sent, so an unchanged axis is not sent again.
    if (value != padAxes_[a]) {
      padAxes_[a] = value;
      input.SetGamepadAxis(static_cast<GamepadAxis>(a), value);
    }
  }
  for (int k = static_cast<int>(KeyCode::GamepadA); k <= static_cast<int>(KeyCode::GamepadRightTrigger); ++k) {
    // The button stays down while at least one pad holds it, so letting go on one pad does not
    // release it for another.
    const bool any = std::any_of(pads_.begin(), pads_.end(), [k](const Pad& pad) { return pad.buttons[k]; });
    if (any) Press(input, static_cast<KeyCode>(k));
    else Release(input, static_cast<KeyCode>(k));
  }
}

int SdlInputSource::FingerId(int64_t device, int64_t finger, bool begin) {
  for (const Finger& f : fingers_)
    if (f.device == device && f.finger == finger) return f.id;
  // A motion or lift of a finger whose touch-down was not seen gets no id, and the caller drops
  // the event.
  if (!begin) return -1;
  // The lowest free number, like a phone's finger ids.
  int id = 0;
  while (std::any_of(fingers_.begin(), fingers_.end(), [id](const Finger& f) { return f.id == id; })) ++id;
  // With ids 0, 1 and 2 in use and 1 lifted, the next finger gets 1, not 3.
  fingers_.push_back(Finger{device, finger, id});
  return id;
}

void SdlInputSource::Translate(const SDL_Event& event, Input& input) {
  const Vector2 screen = input.ScreenSize();
  // SDL counts rows from the top, the input from the bottom: on a screen 600 high, row 0 becomes
  // 599 and row 599 becomes 0.
  auto pixel = [&](int x, int y) { return Vector2(static_cast<float>(x), screen.y - 1 - static_cast<float>(y)); };

  switch (event.type) {
    case SDL_KEYDOWN:
      // Auto-repeat is skipped here as well as by held_: after a focus loss has cleared held_, a
      // repeat would press the key again.
      if (event.key.repeat == 0) Press(input, KeyOfScancode(event.key.keysym.scancode));
      break;
    case SDL_KEYUP:
      Release(input, KeyOfScancode(event.key.keysym.scancode));
      break;
    case SDL_MOUSEMOTION:
      if (!AcceptMouse(event.motion.which)) break;
      input.SetPointerPosition(pixel(event.motion.x, event.motion.y));
      // The vertical motion is negated to match the upward axis of the position.
      input.AddPointerMotion(Vector2(static_cast<float>(event.motion.xrel), -static_cast<float>(event.motion.yrel)));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (!AcceptMouse(event.button.which)) break;
      input.SetPointerPosition(pixel(event.button.x, event.button.y));
      if (event.type == SDL_MOUSEBUTTONDOWN) Press(input, KeyOfMouseButton(event.button.button));
      else Release(input, KeyOfMouseButton(event.button.button));
      break;
    case SDL_MOUSEWHEEL: {
      if (!AcceptMouse(event.wheel.which)) break;
      // In flipped mode SDL reports the opposite sign, so this restores the usual direction.
      const float sign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      input.AddScroll(Vector2(event.wheel.preciseX, event.wheel.preciseY) * sign);
      break;
    }
    case SDL_TEXTINPUT:
      input.AddText(event.text.text);
      break;
    case SDL_TEXTEDITING:
      input.SetComposition(event.edit.text, event.edit.start);
      break;
    case SDL_CONTROLLERAXISMOTION: {
      const int axis = event.caxis.axis;
      // SDL lists its axes in the same order as GamepadAxis, so the number serves directly as the
      // index; anything beyond the six is ignored.
      if (axis < 0 || axis >= kGamepadAxisCount) break;
      Pad& pad = PadOf(event.caxis.which);
      // The raw range is lopsided: -32768 / 32767 is slightly below -1, hence the clamp.
      float value = std::clamp(static_cast<float>(event.caxis.value) / 32767.0f, -1.0f, 1.0f);
      // SDL's stick axes grow downwards, while GamepadAxis has up as positive.
      if (axis == SDL_CONTROLLER_AXIS_LEFTY || axis == SDL_CONTROLLER_AXIS_RIGHTY) value = -value;
      pad.axes[axis] = value;
      if (axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
        const auto key = static_cast<size_t>(axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? KeyCode::GamepadLeftTrigger
                                                                                    : KeyCode::GamepadRightTrigger);
        // A value from 0.4 up to but not including 0.5 matches neither branch and leaves the
        // button as it was.
        if (value >= kTriggerPress) pad.buttons[key] = true;
        else if (value < kTriggerRelease) pad.buttons[key] = false;
      }
      SettlePads(input);
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const KeyCode key = KeyOfControllerButton(event.cbutton.button);
      if (key == KeyCode::None) break;
      // Only the pad's own state changes here; SettlePads decides whether the shared button goes
      // up or down.
      PadOf(event.cbutton.which).buttons[static_cast<size_t>(key)] = event.type == SDL_CONTROLLERBUTTONDOWN;
      SettlePads(input);
      break;
    }
    case SDL_CONTROLLERDEVICEREMOVED:
      // With the pad's entry gone, SettlePads returns its axes to 0 and releases its buttons,
      // unless another pad still holds them.
      std::erase_if(pads_, [&](const Pad& pad) { return pad.id == event.cdevice.which; });
      SettlePads(input);
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Finger positions are fractions of the window with y downwards: 0.25 on a screen 600 high
      // becomes 450.
      const Vector2 at(event.tfinger.x * screen.x, (1 - event.tfinger.y) * screen.y);
      const int id = FingerId(event.tfinger.touchId, event.tfinger.fingerId, event.type == SDL_FINGERDOWN);
      if (id < 0) break;
      if (event.type == SDL_FINGERDOWN) {
        input.BeginTouch(id, at);
      } else if (event.type == SDL_FINGERMOTION) {
        input.MoveTouch(id, at);
      } else {
        input.EndTouch(id, at);
        // The id is freed only after EndTouch has used it, so a later finger can take it over.
        std::erase_if(fingers_, [id](const Finger& f) { return f.id == id; });
      }
      break;
    }
    // Gamepad keys are left out because their state comes from pads_: SettlePads would press a
    // held one again at the next pad event.
    case SDL_WINDOWEVENT:
      // Releases that happen while another window has focus never arrive.
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
        for (int k = 1; k < kKeyCodeCount; ++k)
          if (!IsGamepadKey(static_cast<KeyCode>(k))) Release(input, static_cast<KeyCode>(k));
      break;
    default:
      break;
  }
}

void SdlInputSource::Detach(Input& input) {
  // Events since the last poll are still delivered, so a late release or tap is not lost.
  for (const SDL_Event& event : queue_) Translate(event, input);
  queue_.clear();
  // An empty pad list makes SettlePads send 0 for each axis still deflected and release the
  // gamepad buttons.
  pads_.clear();
  SettlePads(input);
  // Covers the remaining keys and mouse buttons; the loop starts at 1 to skip None.
  for (int k = 1; k < kKeyCodeCount; ++k) Release(input, static_cast<KeyCode>(k));
  for (const Finger& f : fingers_) input.CancelTouch(f.id);
  fingers_.clear();
}

}  // namespace corvel
