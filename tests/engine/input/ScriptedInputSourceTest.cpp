// The scripted source: changes land in the frames they were scheduled for, late ones at the next
// poll in frame order, held axis levels persist, and removal releases what the script held.

#include "InputTestWorld.h"

namespace corvel::test {
namespace {

TEST(ScriptedInputSourceTest, ChangesLandInTheirFrames) {
  InputTestWorld w;
  w.script.PressKey(3, KeyCode::C).ReleaseKey(5, KeyCode::C).SetAxis(2, "Touch X", 0.25f).SetAxis(4, "Touch X", 0);
  const struct {
    const char* c;
    float touchX;
  } frames[] = {{"---", 0}, {"---", 0.25f}, {"HD-", 0.25f}, {"H--", 0}, {"--U", 0}, {"---", 0}};
  for (const auto& f : frames) {
    const int frame = w.Step();
    SCOPED_TRACE(testing::Message() << "frame " << frame);
    EXPECT_EQ(w.KeyState(KeyCode::C), f.c);
    EXPECT_EQ(w.In().Axis("Touch X"), f.touchX);
  }
  EXPECT_TRUE(w.script.Done());
}

TEST(ScriptedInputSourceTest, ChangesScheduledForPastFramesApplyAtTheNextPollInFrameOrder) {
  InputTestWorld w;
  w.Step();
  w.Step();
  // Scheduled out of order: the release belongs to a later frame than the press.
  w.script.ReleaseKey(2, KeyCode::V).PressKey(1, KeyCode::V).PressButton(2, "Touch Fire1");
  w.Step();
  EXPECT_EQ(w.KeyState(KeyCode::V), "HDU");
  EXPECT_EQ(w.ButtonState("Touch Fire1"), "HD-");
}

TEST(ScriptedInputSourceTest, RemovingTheScriptReleasesItsKeysButtonsAxesAndTouches) {
  InputTestWorld w;
  w.script.PressKey(1, KeyCode::LeftShift)
      .PressButton(1, "Jump")
      .SetAxis(1, "Vertical", -1)
      .BeginTouch(1, 3, {10, 10})
      .PressKey(9, KeyCode::R);
  w.Step();
  EXPECT_EQ(w.In().Axis("Vertical"), -1);
  w.system.RemoveSource(w.script);
  w.Step();
  EXPECT_EQ(w.KeyState(KeyCode::LeftShift), "--U");
  EXPECT_EQ(w.ButtonState("Jump"), "--U");
  EXPECT_EQ(w.In().Axis("Vertical"), 0);
  ASSERT_EQ(w.In().TouchesCount(), 1);
  EXPECT_EQ(w.In().TouchAt(0).phase, TouchPhase::Canceled);
  for (int i = 0; i < 8; ++i) w.Step();
  EXPECT_EQ(w.KeyState(KeyCode::R), "---");
  EXPECT_EQ(w.In().TouchesCount(), 0);
}

TEST(ScriptedInputSourceTest, ATouchLiftedInTheFrameItBeganShowsBothPhases) {
  InputTestWorld w;
  w.script.BeginTouch(1, 0, {5, 5}).EndTouch(1, 0, {8, 5}).BeginTouch(2, 1, {1, 1});
  const struct {
    int count;
    TouchPhase first;
  } frames[] = {{1, TouchPhase::Began}, {2, TouchPhase::Ended}, {1, TouchPhase::Stationary}};
  for (const auto& f : frames) {
    const int frame = w.Step();
    SCOPED_TRACE(testing::Message() << "frame " << frame);
    ASSERT_EQ(w.In().TouchesCount(), f.count);
    EXPECT_EQ(w.In().TouchAt(0).phase, f.first);
  }
  EXPECT_EQ(w.In().TouchAt(0).fingerId, 1);
  EXPECT_EQ(w.In().TouchAt(5).fingerId, -1);
}

}  // namespace
}  // namespace corvel::test
