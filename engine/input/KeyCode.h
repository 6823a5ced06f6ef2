#pragma once
// Device-independent codes of the digital inputs (keys, mouse buttons, gamepad buttons) and of
// the gamepad's analogue axes. Templates and the bindings file name them by the enumerator's
// name ("LeftShift", "Alpha1", "Mouse0", "GamepadA").

#include <cstdint>
#include <optional>
#include <string_view>

namespace corvel {

class FieldVisitor;

// Keys are physical positions (the scancode under a US layout), so WASD stays WASD on any layout.
#define CORVEL_KEY_CODES(k)                                                                                     \
  k(None)                                                                                                       \
  k(A) k(B) k(C) k(D) k(E) k(F) k(G) k(H) k(I) k(J) k(K) k(L) k(M)                                              \
  k(N) k(O) k(P) k(Q) k(R) k(S) k(T) k(U) k(V) k(W) k(X) k(Y) k(Z)                                              \
  k(Alpha0) k(Alpha1) k(Alpha2) k(Alpha3) k(Alpha4) k(Alpha5) k(Alpha6) k(Alpha7) k(Alpha8) k(Alpha9)           \
  k(Keypad0) k(Keypad1) k(Keypad2) k(Keypad3) k(Keypad4) k(Keypad5) k(Keypad6) k(Keypad7) k(Keypad8) k(Keypad9) \
  k(KeypadPeriod) k(KeypadDivide) k(KeypadMultiply) k(KeypadMinus) k(KeypadPlus) k(KeypadEnter)                 \
  k(UpArrow) k(DownArrow) k(RightArrow) k(LeftArrow)                                                            \
  k(Space) k(Return) k(Escape) k(Tab) k(Backspace) k(Delete) k(Insert)                                          \
  k(Home) k(End) k(PageUp) k(PageDown) k(CapsLock)                                                              \
  k(Minus) k(Equals) k(LeftBracket) k(RightBracket) k(Backslash) k(Semicolon) k(Quote)                          \
  k(BackQuote) k(Comma) k(Period) k(Slash)                                                                      \
  k(LeftShift) k(RightShift) k(LeftControl) k(RightControl) k(LeftAlt) k(RightAlt)                              \
  k(F1) k(F2) k(F3) k(F4) k(F5) k(F6) k(F7) k(F8) k(F9) k(F10) k(F11) k(F12)                                    \
  k(Mouse0) k(Mouse1) k(Mouse2) k(Mouse3) k(Mouse4)                                                             \
  k(GamepadA) k(GamepadB) k(GamepadX) k(GamepadY)                                                               \
  k(GamepadBack) k(GamepadGuide) k(GamepadStart) k(GamepadLeftStick) k(GamepadRightStick)                       \
  k(GamepadLeftShoulder) k(GamepadRightShoulder)                                                                \
  k(GamepadDPadUp) k(GamepadDPadDown) k(GamepadDPadLeft) k(GamepadDPadRight)                                    \
  k(GamepadLeftTrigger) k(GamepadRightTrigger)

enum class KeyCode : uint16_t {
#define CORVEL_KEY_ENUM(name) name,
  CORVEL_KEY_CODES(CORVEL_KEY_ENUM)
#undef CORVEL_KEY_ENUM
};

inline constexpr int kKeyCodeCount = static_cast<int>(KeyCode::GamepadRightTrigger) + 1;

// Mouse0 = left, Mouse1 = right, Mouse2 = middle, Mouse3/4 = the side buttons.
constexpr KeyCode MouseButtonKey(int button) {
  return button >= 0 && button < 5 ? static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button) : KeyCode::None;
}

// The enumerator's name; "None" for values outside the enum.
std::string_view KeyCodeName(KeyCode key);
// Matches a name in any letter case; empty for anything else.
std::optional<KeyCode> ParseKeyCode(std::string_view name);

// Stick axes read -1..1 with right and up positive; triggers read 0..1.
enum class GamepadAxis : uint8_t { LeftStickX, LeftStickY, RightStickX, RightStickY, LeftTrigger, RightTrigger };
inline constexpr int kGamepadAxisCount = 6;

std::string_view GamepadAxisName(GamepadAxis axis);
std::optional<GamepadAxis> ParseGamepadAxis(std::string_view name);

// A KeyCode component field is stored by name ("Key": "Alpha1"); an unknown name keeps the
// field's value with a warning.
void Visit(FieldVisitor& visitor, std::string_view name, KeyCode& value);

}  // namespace corvel
