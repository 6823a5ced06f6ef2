// Down and Up last exactly one frame, held reads true in every frame a key was down at some
// moment, and a named button follows the combined state of every key bound to it.

#include "InputTestWorld.h"

#include "engine/core/Component.h"

namespace corvel::test {
namespace {

// Each string is one frame's events in order: '+' press, '-' release.
struct EdgeCase {
  const char* name;
  // An empty string is a frame without events; expected needs one entry per frame.
  std::vector<std::string> frames;
  std::vector<std::string> expected;  // "HDU" per frame
};

// Held means down at some moment of the frame, so a tap "+-" reads H although the key is up at its
// end. "-+" on a held key gives HDU too, but the key stays down and the next frame shows H--.
// Events that change nothing, such as a second press or the release of a free key, set neither D
// nor U.
const EdgeCase kEdgeCases[] = {
    {"press, hold, release", {"+", "", "-", ""}, {"HD-", "H--", "--U", "---"}},
    {"release in the next frame", {"+", "-", ""}, {"HD-", "--U", "---"}},
    {"tap within one frame", {"+-", ""}, {"HDU", "---"}},
    {"two taps within one frame", {"+-+-", ""}, {"HDU", "---"}},
    {"release and press again within one frame", {"+", "-+", "", "-"}, {"HD-", "HDU", "H--", "--U"}},
    {"a second press while held", {"+", "+", "-"}, {"HD-", "H--", "--U"}},
    {"a release of a free key", {"-", ""}, {"---", "---"}},
};

TEST(InputFrameTest, KeysAndTheirButtonsShowEachPressAndReleaseForOneFrame) {
  for (const auto& c : kEdgeCases) {
    SCOPED_TRACE(c.name);
    InputTestWorld w;
    for (size_t f = 0; f < c.frames.size(); ++f)
      for (char e : c.frames[f]) {
        const int frame = static_cast<int>(f) + 1;
        // Changes for the same frame must keep the order they were scheduled in, or "+-" and "-+"
        // could not be told apart.
        if (e == '+') w.script.PressKey(frame, KeyCode::Space);
        else w.script.ReleaseKey(frame, KeyCode::Space);
      }
    for (size_t f = 0; f < c.frames.size(); ++f) {
      w.Step();
      SCOPED_TRACE(testing::Message() << "frame " << f + 1);
      EXPECT_EQ(w.KeyState(KeyCode::Space), c.expected[f]);
      // Space is the only key pressed and is bound to Jump, so the button must show the same flags
      // as the key.
      EXPECT_EQ(w.ButtonState("Jump"), c.expected[f]);
    }
  }
}

// Fire1 is bound to Mouse0 ('m') and LeftControl ('c'); each token is a key and '+' or '-'.
struct SharedButtonCase {
  const char* name;
  std::vector<std::vector<std::string>> frames;
  std::vector<std::string> expected;
};

TEST(InputFrameTest, AButtonWithSeveralKeysIsDownWhenTheFirstGoesDownAndUpWhenTheLastGoesUp) {
  // Edges come from the combined hold, not from single keys. In "m+ m- c+" the button goes down,
  // up and down again, which gives HDU, and c- ends the hold in the next frame. With c held, a tap
  // of m leaves the combined hold unchanged, so neither D nor U appears.
  const SharedButtonCase cases[] = {
      {"overlapping holds", {{"c+"}, {"m+"}, {"c-"}, {"m-"}}, {"HD-", "H--", "H--", "--U"}},
      {"both in one frame", {{"m+", "c+"}, {}, {"m-", "c-"}}, {"HD-", "H--", "--U"}},
      {"a tap, then the other key, in one frame", {{"m+", "m-", "c+"}, {"c-"}}, {"HDU", "--U"}},
      {"a tap while the other is held", {{"c+"}, {"m+", "m-"}, {"c-"}}, {"HD-", "H--", "--U"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InputTestWorld w;
    for (size_t f = 0; f < c.frames.size(); ++f)
      for (const std::string& token : c.frames[f]) {
        const KeyCode key = token[0] == 'm' ? KeyCode::Mouse0 : KeyCode::LeftControl;
        const int frame = static_cast<int>(f) + 1;
        if (token[1] == '+') w.script.PressKey(frame, key);
        else w.script.ReleaseKey(frame, key);
      }
    for (size_t f = 0; f < c.frames.size(); ++f) {
      w.Step();
      SCOPED_TRACE(testing::Message() << "frame " << f + 1);
      EXPECT_EQ(w.ButtonState("Fire1"), c.expected[f]);
    }
  }
}

// Notes the frame numbers in which a press is seen, by key in Update and by named button in
// LateUpdate. It calls the static Input functions without a scope of its own, so it relies on the
// stepped world being the current one.
class DownRecorder : public Component {
public:
  std::vector<int> updates, lateUpdates;
  void Update() override {
    if (Input::GetKeyDown(KeyCode::F)) updates.push_back(world().Time().FrameCount());
  }
  void LateUpdate() override {
    if (Input::GetButtonDown("Fire2")) lateUpdates.push_back(world().Time().FrameCount());
  }
};

TEST(InputFrameTest, UpdateAndLateUpdateSeeThePressesOfTheirOwnFrame) {
  InputTestWorld w;
  auto* recorder = w.world.CreateGameObject("recorder")->AddComponent<DownRecorder>();
  // Mouse1 feeds Fire2 and is held from frame 3 to 5, yet only frame 3 may be noted. The sixth
  // step shows that nothing follows the release.
  w.script.TapKey(2, KeyCode::F).PressKey(3, KeyCode::Mouse1).ReleaseKey(5, KeyCode::Mouse1);
  for (int i = 0; i < 6; ++i) w.Step();
  EXPECT_EQ(recorder->updates, std::vector<int>{2});
  EXPECT_EQ(recorder->lateUpdates, std::vector<int>{3});
}

TEST(InputFrameTest, AnyKeyCoversKeysMouseAndGamepadButtons) {
  for (KeyCode key : {KeyCode::Q, KeyCode::Mouse2, KeyCode::GamepadStart}) {
    SCOPED_TRACE(KeyCodeName(key));
    InputTestWorld w;
    // Scheduled for frame 2 so that the first step can show both readings without a key.
    w.script.PressKey(2, key);
    w.Step();
    EXPECT_FALSE(w.In().AnyKeyHeld());
    w.Step();
    EXPECT_TRUE(w.In().AnyKeyHeld());
    EXPECT_TRUE(w.In().AnyKeyPressed());
    w.Step();
    EXPECT_TRUE(w.In().AnyKeyHeld());
    EXPECT_FALSE(w.In().AnyKeyPressed());
  }
}

}  // namespace
}  // namespace corvel::test
