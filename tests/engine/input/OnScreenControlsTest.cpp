// The on-screen stick and buttons feed the same named axes and buttons as the keyboard; on an
// axis the larger magnitude wins, on a button the combined hold.

#include "InputTestWorld.h"
#include "engine/input/OnScreenControls.h"

namespace corvel::test {
namespace {

TEST(InputOnScreenControlsTest, TheStickAndTheKeyboardShareAxesAndTheLargerMagnitudeWins) {
  // Holding D gives 0.3 after one frame, 0.6 after two, 1 from the fourth (frames of 0.1 s).
  const struct {
    const char* name;
    int framesOfD;  // 0: not held
    Vector2 stick;
    float scale;
    float horizontal, horizontalRaw, vertical;
  } cases[] = {
      {"the stick alone", 0, {0.8f, 0.6f}, 1, 0.8f, 0.8f, 0.6f},
      {"longer than unit length is cut", 0, {3, 4}, 1, 0.6f, 0.6f, 0.8f},
      {"scaled", 0, {0, -1}, 0.5f, 0, 0, -0.5f},
      {"the stick beats a key still ramping up", 1, {-0.5f, 0}, 1, -0.5f, 1, 0},
      {"a key beats a smaller deflection", 2, {0.4f, 0}, 1, 0.6f, 1, 0},
      {"the full key beats the stick", 4, {-0.9f, 0.1f}, 1, 1, 1, 0.1f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InputTestWorld w;
    OnScreenStick& stick = w.system.OnScreen().AddStick("Horizontal", "Vertical", c.scale);
    stick.SetDirection(c.stick);
    if (c.framesOfD > 0) w.script.PressKey(1, KeyCode::D);
    for (int i = 0; i < std::max(c.framesOfD, 1); ++i) w.Step();
    EXPECT_NEAR(w.In().Axis("Horizontal"), c.horizontal, 1e-5f);
    EXPECT_NEAR(w.In().AxisRaw("Horizontal"), c.horizontalRaw, 1e-5f);
    EXPECT_NEAR(w.In().Axis("Vertical"), c.vertical, 1e-5f);
  }
}

TEST(InputOnScreenControlsTest, ALetGoOrRemovedStickStopsFeeding) {
  InputTestWorld w;
  OnScreenStick& aim = w.system.OnScreen().AddStick("Touch X", "Touch Y", 0.1f);
  aim.SetDirection({1, 0});
  w.Step();
  EXPECT_NEAR(w.In().Axis("Touch X"), 0.1f, 1e-6f);
  aim.Release();
  w.Step();
  EXPECT_EQ(w.In().Axis("Touch X"), 0);
  aim.SetDirection({0, 1});
  w.system.OnScreen().Remove(aim);
  w.Step();
  EXPECT_EQ(w.In().Axis("Touch Y"), 0);
}

TEST(InputOnScreenControlsTest, ButtonsShowTapsWithinAFrameAndShareTheirButtonWithKeys) {
  InputTestWorld w;
  OnScreenButton& jump = w.system.OnScreen().AddButton("Jump");
  jump.Press();
  jump.Release();
  w.Step();
  EXPECT_EQ(w.ButtonState("Jump"), "HDU");
  w.Step();
  EXPECT_EQ(w.ButtonState("Jump"), "---");

  // Space holds Jump; the on-screen press and release inside that hold change nothing.
  w.script.PressKey(w.NextFrame(), KeyCode::Space).ReleaseKey(w.NextFrame() + 2, KeyCode::Space);
  w.Step();
  jump.Press();
  w.Step();
  EXPECT_EQ(w.ButtonState("Jump"), "H--");
  w.Step();  // Space goes up, the on-screen button still holds
  EXPECT_EQ(w.ButtonState("Jump"), "H--");
  jump.Release();
  w.Step();
  EXPECT_EQ(w.ButtonState("Jump"), "--U");
}

TEST(InputOnScreenControlsTest, RemovingAHeldButtonReleasesIt) {
  InputTestWorld w;
  OnScreenButton& fire = w.system.OnScreen().AddButton("Touch Fire1");
  fire.Press();
  w.Step();
  EXPECT_EQ(w.ButtonState("Touch Fire1"), "HD-");
  w.system.OnScreen().Remove(fire);
  w.Step();
  EXPECT_EQ(w.ButtonState("Touch Fire1"), "--U");
}

}  // namespace
}  // namespace corvel::test
