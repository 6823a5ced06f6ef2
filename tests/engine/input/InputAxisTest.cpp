// Named axes: keyboard axes move towards their target with sensitivity and back with gravity,
// snapping through zero on reversal; raw values jump; device axes are scaled, dead-zoned motion.

#include "InputTestWorld.h"

namespace corvel::test {
namespace {

// Held keys per frame: 'D' (right), 'A' (left), 'R' (right arrow). Frames last 0.1 s, so the
// default sensitivity and gravity of 3 move a key axis 0.3 per frame.
struct SmoothingCase {
  const char* name;
  // One string per frame, with the letters of the keys held in it; value and raw need as many
  // entries, since ExpectHorizontal indexes them by the same frame.
  std::vector<std::string> held;
  std::vector<float> value;
  std::vector<float> raw;
};

// Turns held states into press and release events by comparing a frame with the one before. {"D",
// "DA"} presses D in frame 1 and A in frame 2, and D is not pressed twice. Script frames count
// from 1, so the world must not have been stepped yet.
void ScriptHeldKeys(InputTestWorld& w, const std::vector<std::string>& held) {
  std::string before;
  for (size_t f = 0; f < held.size(); ++f) {
    const int frame = static_cast<int>(f) + 1;
    for (char k : std::string("DAR")) {
      const KeyCode key = k == 'D' ? KeyCode::D : k == 'A' ? KeyCode::A : KeyCode::RightArrow;
      const bool was = before.find(k) != std::string::npos;
      const bool is = held[f].find(k) != std::string::npos;
      if (!was && is) w.script.PressKey(frame, key);
      if (was && !is) w.script.ReleaseKey(frame, key);
    }
    before = held[f];
  }
}

// Schedules the whole script first, then steps. The smoothed value is a sum of float steps and
// gets a tolerance; the raw value is compared exactly.
void ExpectHorizontal(InputTestWorld& w, const SmoothingCase& c) {
  ScriptHeldKeys(w, c.held);
  for (size_t f = 0; f < c.held.size(); ++f) {
    w.Step();
    SCOPED_TRACE(testing::Message() << "frame " << f + 1 << " holding '" << c.held[f] << "'");
    EXPECT_NEAR(w.In().Axis("Horizontal"), c.value[f], 1e-5f);
    EXPECT_EQ(w.In().AxisRaw("Horizontal"), c.raw[f]);
  }
}

TEST(InputAxisTest, KeyAxesSmoothTowardsTheirTargetAndRawValuesJump) {
  // On reversal at 0.6 the value snaps to 0 and then moves 0.3, giving -0.3 in the same frame.
  // Opposing keys make the target 0, so gravity brings 0.6 down to 0.3 and then 0. The fourth held
  // frame would reach 1.2 and is clamped to 1.
  const SmoothingCase cases[] = {
      {"held until full", {"D", "D", "D", "D"}, {0.3f, 0.6f, 0.9f, 1.0f}, {1, 1, 1, 1}},
      {"released: gravity", {"D", "D", "", "", ""}, {0.3f, 0.6f, 0.3f, 0, 0}, {1, 1, 0, 0, 0}},
      {"reversed: snaps through zero", {"D", "D", "A", "A"}, {0.3f, 0.6f, -0.3f, -0.6f}, {1, 1, -1, -1}},
      {"opposing keys cancel", {"DA", "DA"}, {0, 0}, {0, 0}},
      {"the opposite key joins: back to zero", {"D", "D", "DA", "DA"}, {0.3f, 0.6f, 0.3f, 0}, {1, 1, 0, 0}},
      {"the alternative key", {"R", "R"}, {0.3f, 0.6f}, {1, 1}},
      {"both positive keys", {"DR", "D"}, {0.3f, 0.6f}, {1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InputTestWorld w;
    ExpectHorizontal(w, c);
  }
}

TEST(InputAxisTest, SmoothingIsConfiguredPerAxis) {
  InputTestWorld w;
  InputBindings bindings = InputBindings::Defaults();
  AxisBinding keys = AxisBinding::Keys({KeyCode::D}, {KeyCode::A});
  // At 0.1 s per frame, sensitivity 10 moves 1.0 and gravity 1 moves 0.1. With snapping, the
  // second frame would already read -1 instead of 0.
  keys.sensitivity = 10;
  keys.gravity = 1;
  keys.snap = false;
  // Replaces the axis's whole list, so these two keys are all that drives Horizontal here.
  bindings.axes["Horizontal"] = {keys};
  w.In().SetBindings(bindings);
  // Without snapping, a reversal travels back through the values in between.
  ExpectHorizontal(w, {"sensitivity 10, gravity 1, no snap",
                       {"D", "A", "A", "", ""},
                       {1.0f, 0.0f, -1.0f, -0.9f, -0.8f},
                       {1, -1, -1, 0, 0}});
  EXPECT_EQ(w.In().Axis("Vertical"), 0);
}

TEST(InputAxisTest, KeyAxesRunOnRealTimeWhileTheGameIsPaused) {
  InputTestWorld w;
  // Scaled time would make the steps 3 * 0 = 0 and leave the axis at 0.
  w.world.Time().SetTimeScale(0);
  ExpectHorizontal(w, {"paused", {"D", "D"}, {0.3f, 0.6f}, {1, 1}});
}

TEST(InputAxisTest, PointerMotionIsTheFramesPixelsTimesSensitivity) {
  InputTestWorld w;
  // The two movements of frame 1 add up to (12, -5), which the default sensitivity of 0.1 turns
  // into 1.2 and -0.5. Frame 2 has no motion and must read 0.
  w.script.MovePointerBy(1, {10, -5}).MovePointerBy(1, {2, 0}).MovePointerTo(3, {100, 100});
  w.Step();
  EXPECT_NEAR(w.In().Axis("Mouse X"), 1.2f, 1e-5f);
  EXPECT_NEAR(w.In().AxisRaw("Mouse Y"), -0.5f, 1e-5f);
  w.Step();
  EXPECT_EQ(w.In().Axis("Mouse X"), 0);
  EXPECT_EQ(w.In().Axis("Mouse Y"), 0);
  w.Step();
  // From (12, -5) to (100, 100).
  EXPECT_NEAR(w.In().Axis("Mouse X"), 8.8f, 1e-4f);
  EXPECT_NEAR(w.In().Axis("Mouse Y"), 10.5f, 1e-4f);
}

TEST(InputAxisTest, GamepadAxesHaveADeadZoneAndNoSmoothing) {
  // Travel beyond the dead zone of 0.19 is stretched back to the full range: (0.595 - 0.19) / (1 -
  // 0.19) = 0.5. Input past the end, such as 1.5, is clamped to 1.
  const struct {
    float stick;
    float expected;
  } cases[] = {{0.1f, 0}, {-0.19f, 0}, {0.595f, 0.5f}, {-1, -1}, {1.5f, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "stick " << c.stick);
    InputTestWorld w;
    w.script.SetGamepadAxis(1, GamepadAxis::LeftStickX, c.stick).SetGamepadAxis(1, GamepadAxis::LeftStickY, c.stick);
    w.Step();
    EXPECT_NEAR(w.In().Axis("Horizontal"), c.expected, 1e-5f);
    EXPECT_NEAR(w.In().AxisRaw("Vertical"), c.expected, 1e-5f);
  }
}

TEST(InputAxisTest, TheKeyboardAndTheGamepadOnOneAxisGiveTheLargerMagnitude) {
  InputTestWorld w;
  // The larger magnitude is picked separately for the smoothed and the raw reading, so in one
  // frame the stick can win one and the key the other.
  w.script.PressKey(1, KeyCode::D).SetGamepadAxis(1, GamepadAxis::LeftStickX, -0.595f);
  w.Step();
  EXPECT_NEAR(w.In().Axis("Horizontal"), -0.5f, 1e-5f);  // stick -0.5 beats keys 0.3
  EXPECT_EQ(w.In().AxisRaw("Horizontal"), 1);           // keys 1 beat stick -0.5
}

TEST(InputAxisTest, AnUnknownNameReadsZeroWithOneWarning) {
  InputTestWorld w;
  // The static Input calls read the world of the current scope.
  World::Scope scope(w.world);
  EXPECT_EQ(Input::GetAxis("Horizontl"), 0);
  EXPECT_EQ(Input::GetAxisRaw("Horizontl"), 0);
  EXPECT_FALSE(Input::GetButton("Jmup"));
  EXPECT_FALSE(Input::GetButtonDown("Jmup"));
  // Two reads of the same unknown name, through different getters, still give one warning.
  EXPECT_EQ(w.Warnings("axis 'Horizontl' is not set up"), 1);
  EXPECT_EQ(w.Warnings("button 'Jmup' is not set up"), 1);
}

}  // namespace
}  // namespace corvel::test
