/*
 * Builds the default bindings and reads and writes bindings as JSON settings. Apply parses a text
 * and hands each entry to a Reader, which reports problems as warnings and returns only what it
 * could use; the results then replace single names in axes and buttons. A name the settings don't
 * mention keeps its bindings, so several texts can be layered by applying them in turn. ToJson
 * writes the same form that Apply reads.
 */
#include "engine/input/InputBindings.h"

#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace corvel {

using nlohmann::json;

AxisBinding AxisBinding::Keys(std::vector<KeyCode> positive, std::vector<KeyCode> negative) {
  AxisBinding b;
  b.positive = std::move(positive);
  b.negative = std::move(negative);
  return b;
}

AxisBinding AxisBinding::Device(AxisInput input, GamepadAxis gamepadAxis) {
  AxisBinding b;
  b.input = input;
  b.gamepadAxis = gamepadAxis;
  // Key bindings keep the struct's own smoothing settings. The values below are for devices, whose
  // levels Input::UpdateAxis uses without snap or gravity.
  if (input == AxisInput::Keys) return b;
  b.snap = false;
  b.gravity = 0;
  // Mouse motion and scroll are scaled down, so 20 pixels of motion give 2.0, while a stick passes
  // at full scale.
  b.sensitivity = input == AxisInput::Gamepad ? 1.0f : 0.1f;
  b.dead = input == AxisInput::Gamepad ? 0.19f : 0.0f;
  return b;
}

InputBindings InputBindings::Defaults() {
  using K = KeyCode;
  InputBindings b;
  b.axes["Horizontal"] = {AxisBinding::Keys({K::D, K::RightArrow}, {K::A, K::LeftArrow}),
                          AxisBinding::Device(AxisInput::Gamepad, GamepadAxis::LeftStickX)};
  b.axes["Vertical"] = {AxisBinding::Keys({K::W, K::UpArrow}, {K::S, K::DownArrow}),
                        AxisBinding::Device(AxisInput::Gamepad, GamepadAxis::LeftStickY)};
  b.axes["Mouse X"] = {AxisBinding::Device(AxisInput::MouseX),
                       AxisBinding::Device(AxisInput::Gamepad, GamepadAxis::RightStickX)};
  b.axes["Mouse Y"] = {AxisBinding::Device(AxisInput::MouseY),
                       AxisBinding::Device(AxisInput::Gamepad, GamepadAxis::RightStickY)};
  b.axes["Mouse ScrollWheel"] = {AxisBinding::Device(AxisInput::ScrollY)};
  // Listed without bindings so that reading the name gives 0 without a warning; its value can come
  // from Input::AddAxisValue.
  b.axes["Touch X"] = {};
  b.axes["Touch Y"] = {};
  b.buttons["Fire1"] = {K::Mouse0, K::LeftControl, K::GamepadRightTrigger};
  b.buttons["Fire2"] = {K::Mouse1, K::LeftAlt, K::GamepadLeftTrigger};
  b.buttons["Jump"] = {K::Space, K::GamepadA};
  // Bound to no key, but known by name, so Input::PressButton can hold it and reading it does not
  // warn.
  b.buttons["Touch Fire1"] = {};
  return b;
}

namespace {

// gamepadAxis counts only when input is Gamepad; ParseAxisInput fills in LeftStickX for the
// others.
struct InputName {
  AxisInput input;
  GamepadAxis gamepadAxis;
};

std::optional<InputName> ParseAxisInput(std::string_view name) {
  if (name == "Keys") return InputName{AxisInput::Keys, GamepadAxis::LeftStickX};
  if (name == "MouseX") return InputName{AxisInput::MouseX, GamepadAxis::LeftStickX};
  if (name == "MouseY") return InputName{AxisInput::MouseY, GamepadAxis::LeftStickX};
  if (name == "ScrollX") return InputName{AxisInput::ScrollX, GamepadAxis::LeftStickX};
  // The vertical wheel is called ScrollWheel in settings, and AxisInputName must write the same
  // word for ToJson's output to load again.
  if (name == "ScrollWheel") return InputName{AxisInput::ScrollY, GamepadAxis::LeftStickX};
  if (auto axis = ParseGamepadAxis(name)) return InputName{AxisInput::Gamepad, *axis};
  return std::nullopt;
}

std::string AxisInputName(const AxisBinding& b) {
  switch (b.input) {
    case AxisInput::Keys: return "Keys";
    case AxisInput::MouseX: return "MouseX";
    case AxisInput::MouseY: return "MouseY";
    case AxisInput::ScrollX: return "ScrollX";
    case AxisInput::ScrollY: return "ScrollWheel";
    case AxisInput::Gamepad: return std::string(GamepadAxisName(b.gamepadAxis));
  }
  // Reached only for a value outside the enum.
  return "Keys";
}

// Collects the problems of one settings text, each reported once, with where it was found.
class Reader {
public:
  explicit Reader(std::string_view origin) : origin_(origin) {}

  void Warn(std::string_view what) {
    // One warning is enough to make Apply return false, even when the rest of the text was taken.
    clean_ = false;
    LogWarning(Str("Input bindings ", origin_, ": ", what));
  }
  bool Clean() const { return clean_; }

  // A key name or an array of them; unknown names are dropped. Empty when the shape is wrong.
  std::optional<std::vector<KeyCode>> Keys(const json& value, std::string_view where) {
    // An empty list and no value mean different things to the callers. No value leaves the old
    // keys, while a list, even one emptied by unknown names, is handed back for the caller to
    // judge.
    std::vector<KeyCode> keys;
    auto one = [&](const json& item) {
      if (!item.is_string()) {
        Warn(Str(where, ": expected a key name, got ", item.dump(), "; ignored"));
        return;
      }
      const auto name = item.get<std::string>();
      if (auto key = ParseKeyCode(name)) keys.push_back(*key);
      else Warn(Str(where, ": unknown key '", name, "'; ignored"));
    };
    if (value.is_string()) {
      one(value);
    } else if (value.is_array()) {
      for (const auto& item : value) one(item);
    } else {
      Warn(Str(where, ": expected a key name or an array of key names; keeping the previous keys"));
      return std::nullopt;
    }
    return keys;
  }

  // Builds one binding from its defaults and the fields given. A bad field costs only that field,
  // but a bad input discards the whole binding, since the other fields depend on the device.
  std::optional<AxisBinding> Axis(const json& entry, std::string_view where) {
    if (!entry.is_object()) {
      Warn(Str(where, ": expected an object; ignored"));
      return std::nullopt;
    }
    AxisBinding b;
    // input is read ahead of the other fields because Device sets fresh defaults. The json object
    // iterates in key order, so dead and gravity come before input and would be overwritten.
    if (auto it = entry.find("input"); it != entry.end()) {
      const auto parsed = it->is_string() ? ParseAxisInput(it->get<std::string>()) : std::nullopt;
      if (!parsed) {
        Warn(Str(where, ": unknown input ", it->dump(), "; binding ignored"));
        return std::nullopt;
      }
      b = AxisBinding::Device(parsed->input, parsed->gamepadAxis);
    }
    for (const auto& [field, value] : entry.items()) {
      const std::string at = Str(where, ".", field);
      if (field == "input") continue;
      if (field == "positive" || field == "negative") {
        if (b.input != AxisInput::Keys) Warn(Str(at, ": only a Keys binding has keys; ignored"));
        else if (auto keys = Keys(value, at)) (field == "positive" ? b.positive : b.negative) = std::move(*keys);
      } else if (field == "sensitivity" || field == "gravity" || field == "dead") {
        // is_number comes first because get<double> throws on a string or an object. 0 itself is
        // accepted.
        if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < 0) {
          Warn(Str(at, ": expected a number of 0 or more, got ", value.dump(), "; keeping the default"));
          continue;
        }
        const auto number = value.get<float>();
        (field == "sensitivity" ? b.sensitivity : field == "gravity" ? b.gravity : b.dead) = number;
      } else if (field == "snap" || field == "invert") {
        if (!value.is_boolean()) {
          Warn(Str(at, ": expected true or false; keeping the default"));
          continue;
        }
        (field == "snap" ? b.snap : b.invert) = value.get<bool>();
      } else {
        Warn(Str(where, ": unknown field '", field, "'; ignored"));
      }
    }
    // Stick levels reach at most 1, so with dead at 1 or more ApplyDeadZone would return 0 for
    // every position. A setting of 1.5 becomes 0.19.
    if (b.input == AxisInput::Gamepad && b.dead >= 1) {
      Warn(Str(where, ": a dead zone must be below 1; using the default"));
      b.dead = AxisBinding::Device(AxisInput::Gamepad).dead;
    }
    return b;
  }

private:
  std::string origin_;
  bool clean_ = true;
};

}  // namespace

// Entries take effect one by one, so false can also mean that part of the text was applied. A text
// that is not a JSON object changes nothing.
bool InputBindings::Apply(std::string_view jsonText, std::string_view origin) {
  Reader reader(origin);
  // The last argument turns exceptions off: broken text gives a discarded value, which the next
  // line tests.
  const json file = json::parse(jsonText.begin(), jsonText.end(), nullptr, false);
  if (file.is_discarded() || !file.is_object()) {
    reader.Warn("not a JSON object; keeping the current bindings");
    return false;
  }
  for (const auto& [section, content] : file.items()) {
    if (section != "axes" && section != "buttons") {
      reader.Warn(Str("unknown section '", section, "'; ignored (expected \"axes\" or \"buttons\")"));
      continue;
    }
    if (!content.is_object()) {
      reader.Warn(Str("\"", section, "\" must be an object of names; ignored"));
      continue;
    }
    for (const auto& [name, value] : content.items()) {
      // An entry that yields nothing usable keeps what it would have replaced; only an
      // explicitly empty list unbinds.
      const bool unbinds = value.is_array() && value.empty();
      if (section == "buttons") {
        const std::string where = Str("button '", name, "'");
        auto keys = reader.Keys(value, where);
        if (!keys) continue;
        // For the default Jump, [] clears the keys, while a list of only unknown names keeps Space
        // and GamepadA. A list with some known names replaces the old one by just those.
        if (keys->empty() && !unbinds) reader.Warn(Str(where, ": no usable key; keeping the previous keys"));
        else buttons[name] = std::move(*keys);
        continue;
      }
      const std::string where = Str("axis '", name, "'");
      if (!value.is_object() && !value.is_array()) {
        reader.Warn(Str(where, ": expected a binding or an array of bindings; keeping the previous ones"));
        continue;
      }
      std::vector<AxisBinding> bindings;
      if (value.is_object()) {
        // A lone object stands for a list of one binding.
        if (auto b = reader.Axis(value, where)) bindings.push_back(std::move(*b));
      } else {
        for (size_t i = 0; i < value.size(); ++i)
          if (auto b = reader.Axis(value[i], Str(where, "[", i, "]"))) bindings.push_back(std::move(*b));
      }
      // The list is replaced as a whole, not merged: if one of two entries fails, the axis ends up
      // with the other alone.
      if (bindings.empty() && !unbinds) reader.Warn(Str(where, ": no usable binding; keeping the previous ones"));
      else axes[name] = std::move(bindings);
    }
  }
  return reader.Clean();
}

bool InputBindings::ApplyFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened counts as having no settings: the bindings stay as they are and
  // the result is true, as for a file without problems.
  if (!in) {
    LogDebug(Str("Input bindings: no settings file at ", path, "; using the defaults"));
    return true;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return Apply(text.str(), path);
}

std::string InputBindings::ToJson() const {
  auto names = [](const std::vector<KeyCode>& keys) {
    json list = json::array();
    for (KeyCode k : keys) list.push_back(std::string(KeyCodeName(k)));
    return list;
  };
  // Both sections are created up front, so they appear as {} even when they hold no names.
  json file = {{"axes", json::object()}, {"buttons", json::object()}};
  for (const auto& [name, bindings] : axes) {
    // An axis without bindings is written as [], which Apply reads as an explicit unbind, so it is
    // still empty after a reload.
    json list = json::array();
    for (const auto& b : bindings) {
      json entry = {{"input", AxisInputName(b)}, {"sensitivity", b.sensitivity}, {"dead", b.dead},
                    {"invert", b.invert}};
      // Apply warns about positive or negative on a device binding, so they are written for Keys
      // alone. gravity and snap affect only key smoothing.
      if (b.input == AxisInput::Keys) {
        entry["positive"] = names(b.positive);
        entry["negative"] = names(b.negative);
        entry["gravity"] = b.gravity;
        entry["snap"] = b.snap;
      }
      list.push_back(std::move(entry));
    }
    file["axes"][name] = std::move(list);
  }
  for (const auto& [name, keys] : buttons) file["buttons"][name] = names(keys);
  return file.dump(2);
}

}  // namespace corvel
