// Clip events: sent as object messages once per crossing in crossing order, across loop wraps
// and long frames, with their arguments; silent on zero-weight layers; safe when a handler
// changes the animator or destroys its object.

#include "tests/engine/anim/AnimatorFixture.h"

namespace corvel::test {
namespace {

// Each test spawns a rig from a JSON controller, steps the world by chosen frame lengths and
// compares what the rig's EventRecorder noted, one line per message: the handler's name, then its
// argument if it takes one.
class AnimatorEventTest : public AnimatorFixture {};

// A looping 1 s clip with events at 0, 0.25 and 0.75 (listed out of order).
constexpr const char* kRun = R"("layers": [{"name": "Base", "states": [
    {"name": "Run", "clip": {"name": "run", "length": 1, "loop": true, "events": [
      {"time": 0.75, "handler": "Step", "argument": "Int", "intValue": 3},
      {"time": 0.25, "handler": "Step", "argument": "Int", "intValue": 2},
      {"time": 0, "handler": "Step", "argument": "Int", "intValue": 1}]}},
    {"name": "Other", "clip": {"name": "other", "length": 1, "events": [{"time": 0, "handler": "Mark"}]}}]}])";

// Builds the recorder's expected lines: {1, 2} becomes "Step 1", "Step 2".
std::vector<std::string> Steps(std::initializer_list<int> numbers) {
  std::vector<std::string> out;
  for (int n : numbers) out.push_back(Str("Step ", n));
  return out;
}

TEST_F(AnimatorEventTest, EventsArriveInCrossingOrderOncePerCrossing) {
  struct Case {
    const char* what;
    // Lengths in seconds of the frames to step, in order.
    std::vector<float> frames;
    std::vector<std::string> expected;
  };
  // An event at a frame's end belongs to that frame and is not repeated in the next: with 0.25,
  // 0.5, 0.25 the first frame sends 1 and 2, the second 3, and the third reaches 1.0 and sends the
  // next loop's 1. The 3.5 s frame sends three full loops plus the events at 3.0 and 3.25; the
  // 0.25 s after it adds the 3 at 3.75. The frame lengths are exact in binary, so landing on an
  // event time has no rounding error.
  const Case cases[] = {
      {"small steps over one loop", std::vector<float>(8, 0.125f), Steps({1, 2, 3, 1})},
      {"frames ending on event times", {0.25f, 0.5f, 0.25f}, Steps({1, 2, 3, 1})},
      {"a wrap inside one frame", {0.625f, 0.625f}, Steps({1, 2, 3, 1, 2})},
      {"one long frame over several loops", {3.5f, 0.25f}, Steps({1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Animator* a = Spawn(kRun);
    ASSERT_NE(a, nullptr);
    for (float dt : c.frames) world.Step(dt);
    EXPECT_EQ(Events(a), c.expected);
    // Removes this case's rig, so the next case steps a fresh one that starts at time 0.
    world.Destroy(&a->gameObject());
  }
}

TEST_F(AnimatorEventTest, AOneShotClipSendsEachEventOnceWithItsArgument) {
  Animator* a = Spawn(R"("layers": [{"name": "Base", "states": [{"name": "Use", "clip": {"name": "use", "length": 1,
    "events": [{"time": 1, "handler": "Mark"},
               {"time": 0.5, "handler": "Weigh", "argument": "Float", "floatValue": 0.5},
               {"time": 0.5, "handler": "Say", "argument": "String", "stringValue": "hi"},
               {"time": 0.25, "handler": "Mark", "argument": "Int", "intValue": 4},
               {"time": 0.75, "handler": "Nobody"}]}}]}])");
  ASSERT_NE(a, nullptr);
  // Three seconds on a one-second clip: the event at the very end is sent on reaching it and not
  // again while the finished clip is held.
  Frames(12, 0.25f);
  EXPECT_EQ(Events(a), (std::vector<std::string>{"Mark", "Weigh 0.5", "Say hi", "Mark"}))
      << "equal times keep their listed order; a handler without a parameter takes any argument";
  // A missing receiver costs one warning and does not stop the later event at time 1.
  EXPECT_EQ(CountLogs("Animation event 'Nobody' of clip 'use' on 'rig' has no receiver", LogLevel::Warning), 1);
  EXPECT_EQ(CountLogs("", LogLevel::Error), 0);
}

TEST_F(AnimatorEventTest, EventsOnBothSidesOfATransitionArriveInOneFrame) {
  Animator* a = Spawn(R"("layers": [{"name": "Base", "states": [
    {"name": "Reload", "clip": {"name": "reload", "length": 0.5,
       "events": [{"time": 0.5, "handler": "Step", "argument": "Int", "intValue": 1}]},
     "transitions": [{"to": "Idle", "exitTime": 1}]},
    {"name": "Idle", "clip": {"name": "idle", "length": 1, "loop": true,
       "events": [{"time": 0, "handler": "Step", "argument": "Int", "intValue": 2},
                  {"time": 0.5, "handler": "Step", "argument": "Int", "intValue": 3}]}}]}])");
  ASSERT_NE(a, nullptr);
  // Reload ends at 0.5 and sends 1; the remaining 0.25 s runs in Idle, which sends its event at 0
  // but does not reach the one at 0.5.
  Frames(1, 0.75f);
  EXPECT_EQ(Events(a), Steps({1, 2}));
  EXPECT_EQ(a->GetCurrentStateName(0), "Idle");
}

TEST_F(AnimatorEventTest, AZeroWeightLayerPlaysOnButSendsNothing) {
  Animator* a = Spawn(R"("layers": [{"name": "Base", "states": [{"name": "Empty"}]},
    {"name": "Upper", "weight": 0, "states": [{"name": "Wave", "clip": {"name": "wave", "length": 1, "loop": true,
       "events": [{"time": 0.5, "handler": "Mark"}]}}]}])");
  ASSERT_NE(a, nullptr);
  // Six frames reach 0.75, past the event at 0.5, which is dropped while the weight is 0.
  Frames(6, 0.125f);
  EXPECT_TRUE(Events(a).empty());
  EXPECT_FLOAT_EQ(a->GetNormalizedTime(1), 0.75f);
  a->SetLayerWeight(1, 1);
  // From 0.75 to 1.25, which wraps to 0.25 and crosses no event. The next two frames go on to 0.75
  // and cross the one at 0.5.
  Frames(4, 0.125f);
  EXPECT_TRUE(Events(a).empty()) << "the missed event is not caught up";
  Frames(2, 0.25f);
  EXPECT_EQ(Events(a), std::vector<std::string>{"Mark"});
}

TEST_F(AnimatorEventTest, AHandlerThatPlaysAnotherStateEndsTheOldStatesEvents) {
  Animator* a = Spawn(kRun);
  ASSERT_NE(a, nullptr);
  // Play is called from inside the sending of events. Without it this one-second frame would send
  // 1, 2, 3 and 1; the switch must drop the last two.
  a->GetComponent<EventRecorder>()->then = [a](const std::string& line) {
    if (line == "Step 2") a->Play("Other");
  };
  Frames(1, 1.0f);
  EXPECT_EQ(Events(a), Steps({1, 2}));
  EXPECT_EQ(a->GetCurrentStateName(0), "Other");
  // Other's event at time 0 was not sent in the frame that switched to it, so it arrives with this
  // next step.
  Frames(1, 0.125f);
  EXPECT_EQ(Events(a).back(), "Mark") << "the played state's own events start";
}

TEST_F(AnimatorEventTest, AHandlerMayDestroyTheObjectOrReplaceTheController) {
  Animator* a = Spawn(kRun);
  ASSERT_NE(a, nullptr);
  // Taken before the frame, so the handler can destroy the object without going through the
  // animator.
  GameObject* go = &a->gameObject();
  std::vector<std::string> seen;  // the recorder itself is gone after the frame
  a->GetComponent<EventRecorder>()->then = [&](const std::string& line) {
    seen.push_back(line);
    world.Destroy(go);
  };
  Frames(1, 1.0f);
  EXPECT_EQ(seen, Steps({1})) << "nothing after the destroying handler";
  EXPECT_EQ(CountLogs("", LogLevel::Warning), 0);

  Animator* b = Spawn(kRun);
  ASSERT_NE(b, nullptr);
  // Replaces the controller with an empty one during its own event, so the layers and clip being
  // played go away while events are still due.
  b->GetComponent<EventRecorder>()->then = [b](const std::string& line) {
    if (line == "Step 1") b->SetController(AnimatorController{});
  };
  // The first frame runs the replacing handler; the second shows that an animator left with no
  // layers can still be stepped and sends nothing more.
  Frames(2, 1.0f);
  EXPECT_EQ(Events(b), Steps({1}));
  EXPECT_EQ(b->LayerCount(), 0);
}

}  // namespace
}  // namespace corvel::test
