#pragma once
// Which devices feed which named axes and buttons: the default map, and overrides read from a
// JSON settings file.
//
// The file names only what it changes; every axis or button it names replaces that entry's
// default bindings as a whole, the rest keep theirs. New names are allowed.
//
//   {
//     "axes": {
//       "Horizontal": [ { "positive": ["D", "RightArrow"], "negative": ["A", "LeftArrow"],
//                         "gravity": 3, "sensitivity": 3, "snap": true },
//                       { "input": "LeftStickX", "dead": 0.19 } ],
//       "Mouse X": { "input": "MouseX", "sensitivity": 0.2, "invert": false }
//     },
//     "buttons": { "Jump": ["Space", "GamepadA"], "Fire1": "Mouse0" }
//   }
//
// "input" is "Keys" (the default), "MouseX", "MouseY", "ScrollX", "ScrollWheel" or a gamepad
// axis ("LeftStickX" … "RightTrigger"). Anything the reader cannot use (bad JSON, unknown names
// or fields, wrong types) is reported with a warning naming the file and skipped; it never
// takes the rest of the file down with it. An entry left with nothing usable keeps the
// bindings it would have replaced; an empty list ([]) unbinds on purpose.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/KeyCode.h"

namespace corvel {

enum class AxisInput : uint8_t { Keys, MouseX, MouseY, ScrollX, ScrollY, Gamepad };

struct AxisBinding {
  AxisInput input = AxisInput::Keys;
  GamepadAxis gamepadAxis = GamepadAxis::LeftStickX;  // with input Gamepad
  // With input Keys: any held positive key pushes towards +1, any negative one towards -1.
  std::vector<KeyCode> positive;
  std::vector<KeyCode> negative;
  // Keys: units per second towards the target. Devices: a plain factor (pointer and scroll
  // motion are per frame, so "Mouse X" is the frame's pixels times this).
  float sensitivity = 3;
  float gravity = 3;   // keys: units per second back to 0 once released
  float dead = 0.001f;  // keys: smaller values read 0; gamepad: the dead zone, rescaled beyond it
  bool snap = true;     // keys: pressing the opposite direction starts from 0
  bool invert = false;

  static AxisBinding Keys(std::vector<KeyCode> positive, std::vector<KeyCode> negative);
  // The defaults for one device axis (sensitivity 0.1 for the pointer and the wheel, 1 and a
  // 0.19 dead zone for a gamepad axis).
  static AxisBinding Device(AxisInput input, GamepadAxis gamepadAxis = GamepadAxis::LeftStickX);

  friend bool operator==(const AxisBinding&, const AxisBinding&) = default;
};

struct InputBindings {
  std::map<std::string, std::vector<AxisBinding>, std::less<>> axes;
  std::map<std::string, std::vector<KeyCode>, std::less<>> buttons;

  // WASD and arrows → "Horizontal"/"Vertical" (and the left stick); the pointer → "Mouse X"/
  // "Mouse Y" (and the right stick); the wheel → "Mouse ScrollWheel"; left mouse, LeftControl,
  // right trigger → "Fire1"; right mouse, LeftAlt, left trigger → "Fire2"; Space, GamepadA →
  // "Jump". "Touch X", "Touch Y" and "Touch Fire1" exist unbound, for the on-screen controls.
  static InputBindings Defaults();

  // Applies the overrides of a settings text; `origin` names it in warnings. True when
  // everything in it was understood.
  bool Apply(std::string_view jsonText, std::string_view origin);
  // The same for a file; a missing file is no error (nothing to override).
  bool ApplyFile(const std::string& path);
  // The whole map in the settings format; applied over the defaults, it reproduces these.
  std::string ToJson() const;
};

}  // namespace corvel
