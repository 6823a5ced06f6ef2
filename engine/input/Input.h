#pragma once
// One world's input state: keys, named buttons and axes, the pointer, the wheel, touches and
// typed text.
// Game code reads the current world's input through the static functions; the world's
// InputSystem fills it once per frame, before Update, from the world's input sources.
//
// Frame rules:
// - Down and Up are true for exactly one frame, the frame the press or release was seen, also
//   when both happened within one frame. Read them in Update or LateUpdate: the fixed steps run
//   before the input pass, so a FixedUpdate sees the previous frame's (once per step, or never).
// - A key or button reads held in every frame it was down at some moment: a tap shorter than a
//   frame reads held, down and up in that frame (so a held-to-fire weapon still fires once).
// - A named button is held while any key bound to it or any source pressing it by name holds
//   it; its Down and Up follow that combined state, so holding LeftControl and then clicking
//   does not press "Fire1" again.
// - A named axis combines its bindings and what sources feed it by name (the on-screen stick)
//   by taking the contribution largest in magnitude, so keyboard and stick together never go
//   beyond the larger of the two.
// - Key axes are smoothed on real (unscaled) time, so menus still animate at time scale 0.
// - Positions are pixels, origin at the bottom left like the canvas. While the pointer is
//   locked (Cursor of this world, as it stood when the frame's input was read) the position
//   reads as the screen centre and only the motion ("Mouse X"/"Mouse Y") moves.

#include <array>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputBindings.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"
#include "engine/math/Vector2.h"

namespace corvel {

class Input {
public:
  Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // The current world's input.
  static Input& Get();

  // ---- reading the current world's input ----
  // Unknown axis and button names read 0/false with one warning per name.
  static float GetAxis(std::string_view name) { return Get().Axis(name); }
  static float GetAxisRaw(std::string_view name) { return Get().AxisRaw(name); }
  static bool GetButton(std::string_view name) { return Get().Button(name); }
  static bool GetButtonDown(std::string_view name) { return Get().ButtonDown(name); }
  static bool GetButtonUp(std::string_view name) { return Get().ButtonUp(name); }
  static bool GetKey(KeyCode key) { return Get().Key(key); }
  static bool GetKeyDown(KeyCode key) { return Get().KeyDown(key); }
  static bool GetKeyUp(KeyCode key) { return Get().KeyUp(key); }
  // 0 = left, 1 = right, 2 = middle.
  static bool GetMouseButton(int button) { return Get().Key(MouseButtonKey(button)); }
  static bool GetMouseButtonDown(int button) { return Get().KeyDown(MouseButtonKey(button)); }
  static bool GetMouseButtonUp(int button) { return Get().KeyUp(MouseButtonKey(button)); }
  static Vector2 MousePosition() { return Get().PointerPosition(); }
  static Vector2 MouseScrollDelta() { return Get().Scroll(); }
  static const std::string& InputString() { return Get().TypedText(); }
  static int TouchCount() { return Get().TouchesCount(); }
  // An empty touch (finger -1) for an index out of range.
  static Touch GetTouch(int index) { return Get().TouchAt(index); }
  // Any key, mouse or gamepad button held / pressed this frame.
  static bool AnyKey() { return Get().AnyKeyHeld(); }
  static bool AnyKeyDown() { return Get().AnyKeyPressed(); }

  // ---- the same on this input ----
  float Axis(std::string_view name) const;
  float AxisRaw(std::string_view name) const;
  bool Button(std::string_view name) const;
  bool ButtonDown(std::string_view name) const;
  bool ButtonUp(std::string_view name) const;
  bool Key(KeyCode key) const;
  bool KeyDown(KeyCode key) const;
  bool KeyUp(KeyCode key) const;
  Vector2 PointerPosition() const;
  // Where the window last reported the pointer, lock or not.
  Vector2 RawPointerPosition() const { return pointer_; }
  Vector2 PointerMotion() const { return motion_; }
  Vector2 Scroll() const { return scroll_; }
  // UTF-8 text committed this frame, by the keyboard or an input method (TextInput must be
  // active for the window to deliver any).
  const std::string& TypedText() const { return text_; }
  // What an input method is composing and has not committed yet (empty when nothing), and its
  // cursor in code points; it stays until the method changes or commits it.
  const std::string& Composition() const { return composition_; }
  int CompositionCursor() const { return compositionCursor_; }
  int TouchesCount() const { return static_cast<int>(touches_.size()); }
  Touch TouchAt(int index) const;
  bool AnyKeyHeld() const;
  bool AnyKeyPressed() const;
  float GamepadAxisValue(GamepadAxis axis) const { return gamepad_[static_cast<size_t>(axis)]; }

  // The frame being read: the world's frame count, its real duration, the screen in pixels.
  int Frame() const { return frame_; }
  float DeltaTime() const { return delta_; }
  Vector2 ScreenSize() const { return screen_; }
  bool PointerLocked() const { return locked_; }

  const InputBindings& Bindings() const { return bindings_; }
  // Takes effect at once; what is held stays held without new Down or Up.
  void SetBindings(InputBindings bindings);

  // ---- feeding: input sources call these while the InputSystem polls them ----
  // Repeated presses of a held key and releases of a free one are ignored.
  void PressKey(KeyCode key);
  void ReleaseKey(KeyCode key);
  void SetPointerPosition(Vector2 pixels) { pointer_ = pixels; }
  void AddPointerMotion(Vector2 pixels) { motion_ += pixels; }
  void AddScroll(Vector2 delta) { scroll_ += delta; }
  // Committed text ends the composition.
  void AddText(std::string_view utf8);
  void SetComposition(std::string_view utf8, int cursor);
  // A level that stays until changed (sticks -1..1 right/up positive, triggers 0..1).
  void SetGamepadAxis(GamepadAxis axis, float value);
  // A level for this frame only: a source holding an axis feeds it on every poll.
  void AddAxisValue(std::string_view axis, float value);
  // Presses by name nest: the button stays held until every press is released.
  void PressButton(std::string_view button);
  void ReleaseButton(std::string_view button);
  void BeginTouch(int fingerId, Vector2 position);
  void MoveTouch(int fingerId, Vector2 position);
  void EndTouch(int fingerId, Vector2 position, bool canceled = false);
  // Ends a touch where it is, as Canceled (its source went away).
  void CancelTouch(int fingerId);

private:
  friend class InputSystem;

  struct KeyState {
    bool held = false;
    bool down = false;
    bool up = false;
  };
  struct ButtonState {
    std::vector<KeyCode> keys;  // distinct
    int keyHolders = 0;
    int namedHolders = 0;
    bool down = false;
    bool up = false;
    bool Holding() const { return keyHolders + namedHolders > 0; }
  };
  struct AxisState {
    std::vector<AxisBinding> bindings;
    std::vector<float> smoothed;  // per Keys binding
    float fed = 0;                // largest fed level of this frame
    float value = 0;
    float raw = 0;
  };
  struct TouchSlot {
    Touch touch;
    // Lifted in the frame it began: it shows Began now and its end next frame.
    bool endPending = false;
    TouchPhase pendingPhase = TouchPhase::Ended;
  };

  // Driven by the InputSystem around the polls of one frame.
  void BeginFrame(int frame, float unscaledDelta, Vector2 screenSize, bool pointerLocked);
  void EndFrame();

  static void ChangeHolders(ButtonState& button, int& holders, int delta);
  void UpdateAxis(AxisState& axis);
  void WarnUnknown(std::string_view kind, std::string_view name) const;
  TouchSlot* LiveTouch(int fingerId);

  InputBindings bindings_;
  std::array<KeyState, kKeyCodeCount> keys_{};
  std::map<std::string, ButtonState, std::less<>> buttons_;
  std::array<std::vector<ButtonState*>, kKeyCodeCount> buttonsOfKey_;
  std::map<std::string, AxisState, std::less<>> axes_;
  std::array<float, kGamepadAxisCount> gamepad_{};
  Vector2 pointer_;
  Vector2 motion_;
  Vector2 scroll_;
  std::string text_;
  std::string composition_;
  int compositionCursor_ = 0;
  std::vector<TouchSlot> touches_;
  mutable std::set<std::string, std::less<>> warned_;
  int frame_ = 0;
  float delta_ = 0;
  Vector2 screen_{1280, 720};
  bool locked_ = false;
};

}  // namespace corvel
