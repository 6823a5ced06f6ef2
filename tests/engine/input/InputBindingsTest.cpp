// The default map, overrides from the settings file, and how bad entries are reported and
// skipped without taking the rest down; key code names for templates and the file.

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "InputTestWorld.h"
#include "engine/core/JsonFieldReader.h"
#include "engine/core/JsonFieldWriter.h"
#include "support/WorldFixture.h"

namespace corvel::test {
namespace {

// The fixture supplies logs and CountLogs, which catch warnings from bindings that are used
// without an InputTestWorld.
class InputBindingsTest : public WorldFixture {};

TEST_F(InputBindingsTest, TheDefaultMapDrivesEveryNamedAxisAndButton) {
  InputTestWorld w;
  struct Case {
    KeyCode key;
    const char* axis;  // or null for a button
    const char* button;
    // Only compared for axis rows; button rows leave it at 0.
    float raw;
  };
  const Case cases[] = {
      {KeyCode::D, "Horizontal", nullptr, 1},       {KeyCode::LeftArrow, "Horizontal", nullptr, -1},
      {KeyCode::W, "Vertical", nullptr, 1},         {KeyCode::DownArrow, "Vertical", nullptr, -1},
      {KeyCode::Mouse0, nullptr, "Fire1", 0},       {KeyCode::LeftControl, nullptr, "Fire1", 0},
      {KeyCode::GamepadRightTrigger, nullptr, "Fire1", 0}, {KeyCode::Mouse1, nullptr, "Fire2", 0},
      {KeyCode::Space, nullptr, "Jump", 0},         {KeyCode::GamepadA, nullptr, "Jump", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(KeyCodeName(c.key));
    // The cases share one world, so frames are taken relative to the next one: the first case uses
    // frames 1 and 2, the second 3 and 4. The release matters: with D still down, LeftArrow would
    // read 0 instead of -1, and a second Fire1 key would show no new press.
    w.script.PressKey(w.NextFrame(), c.key).ReleaseKey(w.NextFrame() + 1, c.key);
    w.Step();
    if (c.axis) EXPECT_EQ(w.In().AxisRaw(c.axis), c.raw);
    else EXPECT_EQ(w.ButtonState(c.button), "HD-");
    w.Step();
  }
  World::Scope scope(w.world);
  // An unknown name also reads 0, so the zeros alone prove little; the check for no "not set up"
  // warning shows that the names exist in the map.
  for (const char* axis : {"Mouse X", "Mouse Y", "Mouse ScrollWheel", "Touch X", "Touch Y"})
    EXPECT_EQ(Input::GetAxis(axis), 0) << axis;
  EXPECT_FALSE(Input::GetButton("Touch Fire1"));
  EXPECT_EQ(w.Warnings("not set up"), 0);
}

TEST_F(InputBindingsTest, AFileReplacesTheEntriesItNamesAndKeepsTheRest) {
  InputBindings b = InputBindings::Defaults();
  // The input mixes the accepted forms: a single key name or a list of them, and a single binding
  // object or a list of those.
  EXPECT_TRUE(b.Apply(R"({
    "buttons": { "Jump": ["J", "GamepadB"], "Fire2": [], "Crouch": "C" },
    "axes": {
      "Horizontal": { "positive": "L", "negative": ["J"], "sensitivity": 6, "snap": false },
      "Mouse X": [ { "input": "MouseX", "sensitivity": 0.5, "invert": true } ],
      "Lean": { "input": "RightTrigger", "dead": 0.1 }
    }
  })", "test"));
  EXPECT_EQ(b.buttons["Jump"], (std::vector<KeyCode>{KeyCode::J, KeyCode::GamepadB}));
  // An explicitly empty list is valid and unbinds the button, unlike a list in which no key name
  // is known, which keeps the default.
  EXPECT_TRUE(b.buttons["Fire2"].empty());
  EXPECT_EQ(b.buttons["Crouch"], std::vector<KeyCode>{KeyCode::C});
  EXPECT_EQ(b.buttons["Fire1"], InputBindings::Defaults().buttons["Fire1"]);

  // The file's binding replaces the default list as a whole instead of being added to it.
  ASSERT_EQ(b.axes["Horizontal"].size(), 1u);
  const AxisBinding& h = b.axes["Horizontal"][0];
  // A binding without "input" is a Keys binding.
  EXPECT_EQ(h.input, AxisInput::Keys);
  EXPECT_EQ(h.positive, std::vector<KeyCode>{KeyCode::L});
  EXPECT_EQ(h.sensitivity, 6);
  // Gravity is not in the file, so it has the usual value of 3.
  EXPECT_EQ(h.gravity, 3);
  EXPECT_FALSE(h.snap);
  ASSERT_EQ(b.axes["Lean"].size(), 1u);
  EXPECT_EQ(b.axes["Lean"][0].gamepadAxis, GamepadAxis::RightTrigger);
  EXPECT_EQ(b.axes["Vertical"], InputBindings::Defaults().axes["Vertical"]);

  // And the input follows at once.
  InputTestWorld w;
  w.In().SetBindings(b);
  // J now drives both Jump and the negative side of Horizontal. D is no longer bound; if it were,
  // it would cancel J and the raw value would be 0. The pointer gives 4 * 0.5, inverted to -2.
  w.script.PressKey(1, KeyCode::Space).PressKey(1, KeyCode::J).PressKey(1, KeyCode::D).MovePointerBy(1, {4, 0});
  w.Step();
  EXPECT_EQ(w.ButtonState("Jump"), "HD-");
  EXPECT_EQ(w.In().AxisRaw("Horizontal"), -1);
  EXPECT_NEAR(w.In().Axis("Mouse X"), -2, 1e-6f);
}

TEST_F(InputBindingsTest, BadEntriesAreReportedAndSkipped) {
  const auto defaults = InputBindings::Defaults();
  using Check = std::function<void(InputBindings&)>;
  // Comparing the written JSON covers buttons and axes in one check.
  const Check unchanged = [&](InputBindings& b) { EXPECT_EQ(b.ToJson(), defaults.ToJson()); };
  const Check jumpIsJ = [](InputBindings& b) { EXPECT_EQ(b.buttons["Jump"], std::vector<KeyCode>{KeyCode::J}); };
  // Damage stays as local as possible. An unknown key name is dropped and the good ones stay, a
  // bad binding is dropped from its list, and a bad field falls back to its default, such as 3 for
  // gravity. Where nothing usable is left, the entry keeps its default. The warning is a part of
  // the expected message, and check looks at the resulting map.
  const struct {
    const char* name;
    const char* json;
    const char* warning;
    Check check;
  } cases[] = {
      {"not JSON", "{ axes: ", "not a JSON object", unchanged},
      {"not an object", "[1, 2]", "not a JSON object", unchanged},
      {"unknown section", R"({"keys": {}, "buttons": {"Jump": "J"}})", "unknown section 'keys'", jumpIsJ},
      {"a section that is no object", R"({"buttons": ["Jump"]})", "\"buttons\" must be an object", unchanged},
      {"an unknown key among good ones", R"({"buttons": {"Jump": ["Spcae", "J"]}})", "unknown key 'Spcae'", jumpIsJ},
      {"only unknown keys", R"({"buttons": {"Jump": "Spcae"}})", "no usable key", unchanged},
      {"keys of the wrong type", R"({"buttons": {"Jump": 32}})", "expected a key name", unchanged},
      {"an unknown input", R"({"axes": {"Horizontal": {"input": "Wheel"}}})", "unknown input \"Wheel\"", unchanged},
      {"one bad binding of two", R"({"axes": {"Horizontal": [{"input": "Wheel"}, {"input": "LeftStickX"}]}})",
       "axis 'Horizontal'[0]: unknown input",
       [](InputBindings& b) { EXPECT_EQ(b.axes["Horizontal"].size(), 1u); }},
      {"a number of the wrong type", R"({"axes": {"Vertical": {"positive": "W", "gravity": "fast"}}})",
       "axis 'Vertical'.gravity: expected a number",
       [](InputBindings& b) { EXPECT_EQ(b.axes["Vertical"][0].gravity, 3); }},
      {"a negative sensitivity", R"({"axes": {"Vertical": {"positive": "W", "sensitivity": -2}}})",
       "expected a number of 0 or more",
       [](InputBindings& b) { EXPECT_EQ(b.axes["Vertical"][0].sensitivity, 3); }},
      {"a misspelt field", R"({"axes": {"Mouse X": {"input": "MouseX", "sensitivty": 1}}})",
       "unknown field 'sensitivty'",
       [](InputBindings& b) { EXPECT_NEAR(b.axes["Mouse X"][0].sensitivity, 0.1f, 1e-7f); }},
      {"keys on a device axis", R"({"axes": {"Mouse X": {"input": "MouseY", "positive": "D"}}})",
       "only a Keys binding has keys",
       [](InputBindings& b) { EXPECT_TRUE(b.axes["Mouse X"][0].positive.empty()); }},
      {"a dead zone of the whole travel", R"({"axes": {"Horizontal": {"input": "LeftStickX", "dead": 1}}})",
       "dead zone must be below 1",
       [](InputBindings& b) { EXPECT_NEAR(b.axes["Horizontal"][0].dead, 0.19f, 1e-7f); }},
      {"a boolean of the wrong type", R"({"axes": {"Horizontal": {"positive": "D", "snap": "no"}}})",
       "expected true or false",
       [](InputBindings& b) { EXPECT_TRUE(b.axes["Horizontal"][0].snap); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The log is shared by the loop, and the counts below must cover one case only.
    logs.clear();
    InputBindings b = InputBindings::Defaults();
    // The result is false as soon as something was reported, even if the rest was applied: with
    // the unknown section 'keys', Jump still becomes J.
    EXPECT_FALSE(b.Apply(c.json, "settings/input.json"));
    // Every warning names the file.
    EXPECT_EQ(CountLogs("Input bindings settings/input.json: ", LogLevel::Warning), CountLogs("", LogLevel::Warning));
    // Exactly one, so a problem that is reported twice fails as well.
    EXPECT_EQ(CountLogs(c.warning, LogLevel::Warning), 1);
    c.check(b);
  }
}

TEST_F(InputBindingsTest, TheWrittenMapReadsBackAsTheSameMapAndMissingFilesAreNoError) {
  InputBindings changed = InputBindings::Defaults();
  changed.axes["Horizontal"][0].snap = false;
  changed.axes["Mouse X"][0].invert = true;
  changed.buttons["Jump"] = {KeyCode::J};
  // The empty list has to be written out. Reading starts from the defaults, so if Fire2 were left
  // out of the file it would come back with its default keys.
  changed.buttons["Fire2"] = {};

  const auto path = std::filesystem::path(CORVEL_TEST_BINARY_DIR) / "input-bindings-test.json";
  {
    // The inner block closes the stream, which flushes the text to disk before ApplyFile reads it.
    std::ofstream out(path);
    out << changed.ToJson();
  }
  InputBindings read = InputBindings::Defaults();
  EXPECT_TRUE(read.ApplyFile(path.string()));
  EXPECT_EQ(read.axes, changed.axes);
  EXPECT_EQ(read.buttons, changed.buttons);
  // Removing the file also sets up the second half, where the same path is now missing.
  std::filesystem::remove(path);

  InputBindings untouched = InputBindings::Defaults();
  // A missing file counts as success: true, no warning, and the map stays as it was.
  EXPECT_TRUE(untouched.ApplyFile(path.string()));
  EXPECT_EQ(untouched.ToJson(), InputBindings::Defaults().ToJson());
  EXPECT_EQ(CountLogs("", LogLevel::Warning), 0);
}

TEST_F(InputBindingsTest, EveryKeyCodeNameParsesBackInAnyCase) {
  // Relies on the key codes being numbered without gaps from 0 to kKeyCodeCount - 1.
  for (int i = 0; i < kKeyCodeCount; ++i) {
    const auto key = static_cast<KeyCode>(i);
    const std::string name(KeyCodeName(key));
    std::string lower = name;
    // std::tolower is undefined for negative values other than EOF, which a plain char can hold,
    // hence the cast to unsigned char.
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // value_or turns a failed parse into None, so the failure is reported as a mismatch with the
    // name.
    EXPECT_EQ(ParseKeyCode(name).value_or(KeyCode::None), key) << name;
    EXPECT_EQ(ParseKeyCode(lower).value_or(KeyCode::None), key) << lower;
  }
  // Names must match whole: a modifier needs its side, and spaces inside or after a name are not
  // ignored.
  for (const char* bad : {"", "Shift", "Alpha10", "Mouse 0", "LeftShift "})
    EXPECT_FALSE(ParseKeyCode(bad).has_value()) << bad;
}

struct Shortcut {
  KeyCode key = KeyCode::None;
  std::vector<KeyCode> more;
  // The same list of fields serves both directions: a reader fills the members from JSON, a writer
  // fills the JSON from the members.
  void Fields(FieldVisitor& v) {
    v("Key", key);
    v("More", more);
  }
};

TEST_F(InputBindingsTest, KeyCodeFieldsAreStoredByName) {
  Shortcut s;
  // The lower-case "m" is read as M and comes out as "M" below, because writing uses the name of
  // the key code and not the text that was read.
  const nlohmann::json stored = {{"Key", "Alpha1"}, {"More", {"Tab", "m"}}};
  JsonFieldReader reader(stored, nullptr, "templates/shortcut.json");
  s.Fields(reader);
  EXPECT_EQ(s.key, KeyCode::Alpha1);
  EXPECT_EQ(s.more, (std::vector<KeyCode>{KeyCode::Tab, KeyCode::M}));

  nlohmann::json written;
  JsonFieldWriter writer(written, nullptr);
  s.Fields(writer);
  EXPECT_EQ(written, (nlohmann::json{{"Key", "Alpha1"}, {"More", {"Tab", "M"}}}));

  const nlohmann::json misspelt = {{"Key", "Alpha11"}};
  JsonFieldReader bad(misspelt, nullptr, "templates/shortcut.json");
  // The unknown name leaves the field as it was, so key still holds Alpha1 from the first read.
  // "Alpha11" must not pass for Alpha1 with a digit too many.
  s.Fields(bad);
  EXPECT_EQ(s.key, KeyCode::Alpha1);
  EXPECT_EQ(CountLogs("unknown key code 'Alpha11'", LogLevel::Warning), 1);
}

}  // namespace
}  // namespace corvel::test
