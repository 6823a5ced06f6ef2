/*
 * Converts key codes and gamepad axes to and from their names, and reads or writes a key field by
 * name. The enumerator's number is the index into the name table, so finding a name is an array
 * access and parsing one is a linear scan.
 */
#include "engine/input/KeyCode.h"

#include <array>
#include <string>

#include "engine/core/FieldVisitor.h"
#include "engine/core/Log.h"

namespace corvel {

namespace {

// Built from the same macro list as the enum, so names and numbers cannot drift apart.
constexpr std::array<std::string_view, kKeyCodeCount> kKeyNames = {
#define CORVEL_KEY_NAME(name) #name,
    CORVEL_KEY_CODES(CORVEL_KEY_NAME)
#undef CORVEL_KEY_NAME
};

// Must stay in GamepadAxis order: LeftTrigger is 4 and reads the fifth entry.
constexpr std::array<std::string_view, kGamepadAxisCount> kAxisNames = {
    "LeftStickX", "LeftStickY", "RightStickX", "RightStickY", "LeftTrigger", "RightTrigger"};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Folds ASCII letters only, independent of the locale.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::string_view KeyCodeName(KeyCode key) {
  const auto index = static_cast<size_t>(key);
  return index < kKeyNames.size() ? kKeyNames[index] : kKeyNames[0];
}

std::optional<KeyCode> ParseKeyCode(std::string_view name) {
  for (size_t i = 0; i < kKeyNames.size(); ++i)
    if (SameIgnoringCase(kKeyNames[i], name)) return static_cast<KeyCode>(i);
  return std::nullopt;
}

// Unlike KeyCodeName, an out-of-range axis gives an empty view, as there is no neutral axis to
// name.
std::string_view GamepadAxisName(GamepadAxis axis) {
  const auto index = static_cast<size_t>(axis);
  return index < kAxisNames.size() ? kAxisNames[index] : std::string_view{};
}

std::optional<GamepadAxis> ParseGamepadAxis(std::string_view name) {
  for (size_t i = 0; i < kAxisNames.size(); ++i)
    if (SameIgnoringCase(kAxisNames[i], name)) return static_cast<GamepadAxis>(i);
  return std::nullopt;
}

void Visit(FieldVisitor& visitor, std::string_view name, KeyCode& value) {
  std::string text(KeyCodeName(value));
  visitor.String(name, text);
  if (!visitor.IsReading() || text == KeyCodeName(value)) return;
  if (auto parsed = ParseKeyCode(text)) value = *parsed;
  else LogWarning(Str("Field '", name, "': unknown key code '", text, "'; keeping ", KeyCodeName(value)));
}

}  // namespace corvel
