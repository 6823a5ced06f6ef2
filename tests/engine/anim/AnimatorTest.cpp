// The animator's parameters, transitions, triggers, exit times, speeds, layers, the time scale,
// Play, templates and clones, and the humanoid hooks.

#include "tests/engine/anim/AnimatorFixture.h"

#include "engine/core/JsonFieldReader.h"
#include "engine/core/JsonFieldWriter.h"

namespace corvel::test {
namespace {

// Each test builds animators from JSON fields with Spawn, changes parameters or calls Play, runs a
// chosen number of fixed-length frames, then reads the state name, normalized time, logs and
// recorded events. Parameter changes show in the state only once a frame has evaluated the
// transitions, while Play acts at once. Normalized time counts clip lengths, not seconds, so one
// kStep frame is 0.125 of a 1 s clip but 0.25 of a 0.5 s one. Expected values are worked out by
// hand from those numbers, so changing a clip length, a speed or a frame count means recomputing
// them.
constexpr float kStep = 0.125f;  // exact in binary, so playheads land on event and exit times

class AnimatorTest : public AnimatorFixture {};

// States A and B (looping 1 s clips); A goes to B under `conditions` (JSON array members).
std::string TwoStates(std::string_view conditions) {
  // The condition text lands inside the JSON array, so several conditions are passed as
  // comma-separated objects. A has no exit time, which leaves the conditions as the one way to B.
  // The parameters declare no defaults, so they start at 0, false or unset, and the cases that set
  // nothing rely on that.
  return Str(R"("parameters": [{"name": "f", "type": "Float"}, {"name": "i", "type": "Int"},
                               {"name": "b", "type": "Bool"}, {"name": "t", "type": "Trigger"}],
    "layers": [{"name": "Base", "states": [
      {"name": "A", "clip": {"name": "a", "length": 1, "loop": true},
       "transitions": [{"to": "B", "conditions": [)",
             conditions, R"(]}]},
      {"name": "B", "clip": {"name": "b", "length": 1, "loop": true}}]}])");
}

// Idle, and a half-second Fire that any state enters on the trigger "shoot" and that returns
// to Idle at its end.
constexpr const char* kFire = R"("parameters": [{"name": "shoot", "type": "Trigger"}],
  "layers": [{"name": "Base", "defaultState": "Idle", "states": [
    {"name": "Idle", "clip": {"name": "idle", "length": 1, "loop": true}},
    {"name": "Fire", "clip": {"name": "fire", "length": 0.5, "events": [{"time": 0.0625, "handler": "Mark"}]},
     "transitions": [{"to": "Idle", "exitTime": 1}]}],
    "anyState": [{"to": "Fire", "conditions": [{"parameter": "shoot"}]}]}])";

TEST_F(AnimatorTest, ParametersByCaseSensitiveNameStartAtTheirDefaults) {
  // Two pairs of names differ only in case. A lookup that ignored case would read or write the
  // wrong one of a pair, which the checks after the setters would show.
  Animator* a = Spawn(R"("parameters": [
    {"name": "Velocity", "type": "Float", "defaultFloat": 1.5},
    {"name": "Shoot_Type", "type": "Int", "defaultInt": 2},
    {"name": "shoot_type", "type": "Int"},
    {"name": "Falling", "type": "Bool", "defaultBool": true},
    {"name": "Shoot", "type": "Trigger"},
    {"name": "shoot", "type": "Trigger"}])");
  ASSERT_NE(a, nullptr);
  EXPECT_FLOAT_EQ(a->GetFloat("Velocity"), 1.5f);
  EXPECT_EQ(a->GetInteger("Shoot_Type"), 2);
  EXPECT_TRUE(a->GetBool("Falling"));

  a->SetFloat("Velocity", 9);
  a->SetInteger("shoot_type", 5);
  a->SetBool("Falling", false);
  a->SetTrigger("shoot");
  EXPECT_FLOAT_EQ(a->GetFloat("Velocity"), 9);
  EXPECT_EQ(a->GetInteger("shoot_type"), 5);
  EXPECT_EQ(a->GetInteger("Shoot_Type"), 2);
  EXPECT_FALSE(a->GetBool("Falling"));
  // GetBool also reads triggers: it tells whether one is pending and leaves it pending. Setting
  // "shoot" must not raise "Shoot".
  EXPECT_TRUE(a->GetBool("shoot"));
  EXPECT_FALSE(a->GetBool("Shoot"));
  a->ResetTrigger("shoot");
  EXPECT_FALSE(a->GetBool("shoot"));
  EXPECT_EQ(CountLogs("", LogLevel::Warning), 0);
}

TEST_F(AnimatorTest, MissingOrMistypedParametersDoNothingAndWarnOncePerName) {
  Animator* a = Spawn(R"("parameters": [{"name": "BodyState", "type": "Int", "defaultInt": 3}])");
  ASSERT_NE(a, nullptr);
  // Three rounds with a frame between them repeat every mistake, so a warning issued per call or
  // per frame would be counted three times instead of once.
  for (int i = 0; i < 3; ++i) {
    a->SetFloat("Velocity", 2);
    EXPECT_EQ(a->GetFloat("Velocity"), 0.0f);
    a->SetTrigger("Jump");
    // Setting an unknown trigger must not create it, so it still reads false.
    EXPECT_FALSE(a->GetBool("Jump"));
    // The first call misses on case, the second finds the name but with the wrong type. Neither
    // may touch the stored integer, which is still its default 3 after the loop.
    a->SetInteger("bodystate", 9);
    a->SetFloat("BodyState", 7);
    EXPECT_EQ(a->GetFloat("BodyState"), 0.0f);
    Frames(1);
  }
  EXPECT_EQ(a->GetInteger("BodyState"), 3);
  EXPECT_FALSE(a->HasParameter("Velocity"));
  EXPECT_EQ(CountLogs("no parameter 'Velocity'", LogLevel::Warning), 1);
  EXPECT_EQ(CountLogs("no parameter 'Jump'", LogLevel::Warning), 1);
  EXPECT_EQ(CountLogs("no parameter 'bodystate'", LogLevel::Warning), 1);
  EXPECT_EQ(CountLogs("parameter 'BodyState' is Int", LogLevel::Warning), 1);

  // A second animator in the same world repeats a name already reported. The count stays at 1
  // because the record of reported names is shared by the world's animators, not kept by each of
  // them.
  Animator* other = Spawn(R"("parameters": [])");
  other->SetFloat("Velocity", 1);
  EXPECT_EQ(CountLogs("no parameter 'Velocity'", LogLevel::Warning), 1) << "once per name in a world";
}

TEST_F(AnimatorTest, EachConditionKindDecidesATransition) {
  using Set = std::function<void(Animator&)>;
  // Leaves the parameters at their starting values, for cases decided by the defaults alone.
  const Set nothing = [](Animator&) {};
  struct Case {
    const char* conditions;
    Set set;
    bool moves;
  };
  // Comparisons are strict: 0.6 passes Greater 0.5 but 0.5 itself does not, and likewise for Less.
  // A condition without a mode tests for true, or for a set trigger. Several conditions must all
  // hold: with "b" true and "i" still 0 the last pair stays in A, and setting "i" to 2 as well
  // moves it to B.
  const Case cases[] = {
      {R"({"parameter": "f", "mode": "Greater", "threshold": 0.5})", [](Animator& a) { a.SetFloat("f", 0.6f); }, true},
      {R"({"parameter": "f", "mode": "Greater", "threshold": 0.5})", [](Animator& a) { a.SetFloat("f", 0.5f); }, false},
      {R"({"parameter": "f", "mode": "Less", "threshold": 0.5})", [](Animator& a) { a.SetFloat("f", 0.4f); }, true},
      {R"({"parameter": "f", "mode": "Less", "threshold": -0.5})", nothing, false},
      {R"({"parameter": "i", "mode": "Equals", "threshold": 2})", [](Animator& a) { a.SetInteger("i", 2); }, true},
      {R"({"parameter": "i", "mode": "Equals", "threshold": 2})", [](Animator& a) { a.SetInteger("i", 3); }, false},
      {R"({"parameter": "i", "mode": "NotEquals", "threshold": 2})", [](Animator& a) { a.SetInteger("i", 3); }, true},
      {R"({"parameter": "i", "mode": "NotEquals", "threshold": 2})", [](Animator& a) { a.SetInteger("i", 2); }, false},
      {R"({"parameter": "i", "mode": "Greater", "threshold": 2})", [](Animator& a) { a.SetInteger("i", 3); }, true},
      {R"({"parameter": "i", "mode": "Greater", "threshold": 2})", [](Animator& a) { a.SetInteger("i", 2); }, false},
      {R"({"parameter": "i", "mode": "Less", "threshold": 2})", [](Animator& a) { a.SetInteger("i", 1); }, true},
      {R"({"parameter": "i", "mode": "Less", "threshold": 2})", [](Animator& a) { a.SetInteger("i", 2); }, false},
      {R"({"parameter": "b", "mode": "True"})", [](Animator& a) { a.SetBool("b", true); }, true},
      {R"({"parameter": "b", "mode": "True"})", nothing, false},
      {R"({"parameter": "b", "mode": "False"})", nothing, true},
      {R"({"parameter": "b", "mode": "False"})", [](Animator& a) { a.SetBool("b", true); }, false},
      {R"({"parameter": "t"})", [](Animator& a) { a.SetTrigger("t"); }, true},
      {R"({"parameter": "t"})", nothing, false},
      {R"({"parameter": "b"}, {"parameter": "i", "mode": "Equals", "threshold": 2})",
       [](Animator& a) { a.SetBool("b", true); }, false},
      {R"({"parameter": "b"}, {"parameter": "i", "mode": "Equals", "threshold": 2})",
       [](Animator& a) {
         a.SetBool("b", true);
         a.SetInteger("i", 2);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.conditions);
    // A fresh animator for each case keeps the values set by one case from deciding the next.
    Animator* a = Spawn(TwoStates(c.conditions));
    ASSERT_NE(a, nullptr);
    c.set(*a);
    Frames(1, kStep);
    EXPECT_EQ(a->GetCurrentStateName(0), c.moves ? "B" : "A");
  }
  EXPECT_EQ(CountLogs("", LogLevel::Warning), 0);
}

TEST_F(AnimatorTest, ConditionsThatCannotHoldAreReportedAndNeverTaken) {
  struct Case {
    const char* conditions;
    const char* warning;
  };
  // Every condition here would hold if it were simply compared with the default value: 0 equals 0,
  // false taken as 0 is greater than -1, the trigger is unset, and a missing speed read as 0 is
  // less than 1. Staying in A therefore shows that the condition itself is refused, not that its
  // value failed to match.
  const Case cases[] = {
      {R"({"parameter": "f", "mode": "Equals", "threshold": 0})", "'Equals' does not apply to Float parameter 'f'"},
      {R"({"parameter": "b", "mode": "Greater", "threshold": -1})", "'Greater' does not apply to Bool parameter 'b'"},
      {R"({"parameter": "t", "mode": "False"})", "'False' does not apply to Trigger parameter 't'"},
      {R"({"parameter": "Speed", "mode": "Less", "threshold": 1})", "tests parameter 'Speed', which does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.conditions);
    Animator* a = Spawn(TwoStates(c.conditions));
    ASSERT_NE(a, nullptr);
    // Two frames, so that a warning repeated on each evaluation would be counted twice.
    Frames(2, kStep);
    EXPECT_EQ(a->GetCurrentStateName(0), "A");
    EXPECT_EQ(CountLogs(c.warning, LogLevel::Warning), 1);
  }
}

TEST_F(AnimatorTest, ATriggerIsConsumedByTheTransitionThatTakesIt) {
  Animator* a = Spawn(kFire);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetCurrentStateName(0), "Idle");
  a->SetTrigger("shoot");
  Frames(1, kStep);
  EXPECT_EQ(a->GetCurrentStateName(0), "Fire");
  EXPECT_FALSE(a->GetBool("shoot"));
  // The transition is taken at the start of the frame and Fire then plays the whole of it: 0.125 s
  // of a 0.5 s clip is 0.25.
  EXPECT_FLOAT_EQ(a->GetNormalizedTime(0), 0.25f);
  Frames(1, kStep);
  EXPECT_FLOAT_EQ(a->GetNormalizedTime(0), 0.5f) << "not restarted: the trigger is gone";
}

TEST_F(AnimatorTest, AnUnconsumedTriggerStaysSetUntilATransitionTakesItOrItIsReset) {
  Animator* a = Spawn(kFire);
  ASSERT_NE(a, nullptr);
  a->SetTrigger("shoot");
  Frames(1, kStep);
  a->SetTrigger("shoot");  // Fire cannot enter itself from the any-state list
  // Fire has played one frame before this, so two more bring it to 0.375 s of 0.5 s, or 0.75. The
  // second trigger finds no transition to take it and stays pending.
  Frames(2, kStep);
  EXPECT_EQ(a->GetCurrentStateName(0), "Fire");
  EXPECT_FLOAT_EQ(a->GetNormalizedTime(0), 0.75f);
  EXPECT_TRUE(a->GetBool("shoot"));
  // Two transitions chain within one frame: Fire reaches its exit time and goes to Idle, whose
  // any-state list at once takes the waiting trigger back into Fire. No frame time is left to
  // play, hence a normalized time of 0.
  Frames(1, kStep);  // Fire ends exactly at this frame's end; Idle passes the trigger on at once
  EXPECT_EQ(a->GetCurrentStateName(0), "Fire");
  EXPECT_FLOAT_EQ(a->GetNormalizedTime(0), 0.0f);
  EXPECT_FALSE(a->GetBool("shoot"));

  a->SetTrigger("shoot");
  a->ResetTrigger("shoot");
  // Fire restarted at 0, so it needs four frames to end. The fifth shows that Idle is not left
  // again, because the trigger was reset before any frame could use it.
  Frames(5, kStep);
  EXPECT_EQ(a->GetCurrentStateName(0), "Idle");
}

// Both layers wait for the same trigger, and layers update in index order. The base layer consumes
// it first, so the upper layer's condition no longer holds in that same frame.
TEST_F(AnimatorTest, ATriggerTakenByOneLayerIsGoneForTheNext) {
  Animator* a = Spawn(R"("parameters": [{"name": "shoot", "type": "Trigger"}],
    "layers": [
      {"name": "Base", "states": [{"name": "Idle"}, {"name": "Fire"}],
       "anyState": [{"to": "Fire", "conditions": [{"parameter": "shoot"}]}]},
      {"name": "Upper", "states": [{"name": "Idle", "transitions": [{"to": "Fire", "conditions": [{"parameter": "shoot"}]}]},
                                   {"name": "Fire"}]}])");
  ASSERT_NE(a, nullptr);
  a->SetTrigger("shoot");
  Frames(1, kStep);
  EXPECT_EQ(a->GetCurrentStateName(0), "Fire");
  EXPECT_EQ(a->GetCurrentStateName(1), "Idle");
}

// No default state is named, so the layer starts in the first one, Idle. Walk and Dead have no
// transitions of their own and can be left only through the any-state list or Play. Only the
// transition to Hit may re-enter its own state.
constexpr const char* kLife = R"("parameters": [{"name": "Velocity", "type": "Float"}, {"name": "Dead", "type": "Bool"},
                                                {"name": "hit", "type": "Trigger"}],
  "layers": [{"name": "Base", "states": [
    {"name": "Idle", "clip": {"name": "idle", "length": 1, "loop": true},
     "transitions": [{"to": "Walk", "conditions": [{"parameter": "Velocity", "mode": "Greater", "threshold": 0.1}]}]},
    {"name": "Walk", "clip": {"name": "walk", "length": 1, "loop": true}},
    {"name": "Dead", "clip": {"name": "dead", "length": 2}},
    {"name": "Hit", "clip": {"name": "hit", "length": 1}, "transitions": [{"to": "Idle", "exitTime": 1}]}],
   "anyState": [{"to": "Dead", "conditions": [{"parameter": "Dead"}]},
                {"to": "Hit", "conditions": [{"parameter": "hit"}], "canTransitionToSelf": true}]}])";

TEST_F(AnimatorTest, AnyStateTransitionsLeaveWhateverStateIsCurrent) {
  Animator* a = Spawn(kLife);
  ASSERT_NE(a, nullptr);
  a->SetFloat("Velocity", 1);
  Frames(1, kStep);
  EXPECT_EQ(a->GetCurrentStateName(0), "Walk");
  a->SetBool("Dead", true);
  // Dead is entered on the first of these frames and plays all four: 0.5 s of a 2 s clip is 0.25.
  // Re-entering it on each frame would leave it at 0.0625.
  Frames(4, kStep);
  EXPECT_EQ(a->GetCurrentStateName(0), "Dead");
  EXPECT_FLOAT_EQ(a->GetNormalizedTime(0), 0.25f) << "a bool that stays true does not restart the state";

  Animator* b = Spawn(kLife);
  b->SetTrigger("hit");
  Frames(3, kStep);
  EXPECT_EQ(b->GetCurrentStateName(0), "Hit");
  EXPECT_FLOAT_EQ(b->GetNormalizedTime(0), 0.375f);
  // Hit is already current at 0.375. Entering it again resets the playhead before the frame plays,
  // so the result is 0.125 rather than 0.5.
  b->SetTrigger("hit");
  Frames(1, kStep);
  EXPECT_EQ(b->GetCurrentStateName(0), "Hit");
  EXPECT_FLOAT_EQ(b->GetNormalizedTime(0), 0.125f) << "may enter itself: restarted";

  Animator* c = Spawn(kLife);
  // Idle's own transition to Walk and the any-state transition to Dead both hold on the very first
  // frame.
  c->SetFloat("Velocity", 1);
  c->SetBool("Dead", true);
  Frames(1, kStep);
  EXPECT_EQ(c->GetCurrentStateName(0), "Dead") << "on a tie the any-state list comes first";
}

// A (a one-shot 1 s clip) goes to B (a looping 2 s clip) at an exit time.
TEST_F(AnimatorTest, ExitTimesSwitchWhenThePlayheadGetsThereAndTheRestOfTheFramePlaysOn) {
  struct Case {
    float exitTime, offset;
    int frames;
    const char* state;
    float normalized;
  };
  // Frames last 0.375 s, so the exit point falls inside a frame and the remainder plays in B. With
  // exit time 1, three frames make 1.125 s: 0.125 s is left over, which is 0.0625 of B's 2 s clip.
  // An offset is a fraction of B's clip added to that, giving 0.5625. Exit time 2 shows that a
  // one-shot clip's playhead runs on past its end: five frames stop at 1.875, and the sixth
  // reaches 2.25 and leaves 0.25 s, or 0.125 of B.
  const Case cases[] = {
      {1, 0, 2, "A", 0.75f},     {1, 0, 3, "B", 0.0625f}, {0.5f, 0, 1, "A", 0.375f},
      {0.5f, 0, 2, "B", 0.125f}, {1, 0.5f, 3, "B", 0.5625f}, {2, 0, 5, "A", 1.875f},
      {2, 0, 6, "B", 0.125f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Str("exit ", c.exitTime, " offset ", c.offset, " frames ", c.frames));
    Animator* a = Spawn(Str(R"("layers": [{"name": "Base", "states": [
      {"name": "A", "clip": {"name": "a", "length": 1}, "transitions": [{"to": "B", "exitTime": )",
                            c.exitTime, R"(, "offset": )", c.offset, R"(}]},
      {"name": "B", "clip": {"name": "b", "length": 2, "loop": true}}]}])"));
    ASSERT_NE(a, nullptr);
    Frames(c.frames, 0.375f);
    EXPECT_EQ(a->GetCurrentStateName(0), c.state);
    EXPECT_FLOAT_EQ(a->GetNormalizedTime(0), c.normalized);
  }
}

TEST_F(AnimatorTest, AnExitTimeBelowOneRecursEachLoopAndOnAOneShotClipHoldsFromThenOn) {
  const std::string states = R"("parameters": [{"name": "go", "type": "Bool"}],
    "layers": [{"name": "Base", "states": [
      {"name": "A", "clip": {"name": "a", "length": 1, "loop": LOOP},
       "transitions": [{"to": "B", "exitTime": 0.5, "conditions": [{"parameter": "go"}]}]},
      {"name": "B", "clip": {"name": "b", "length": 1}}]}])";
  // Works on a copy of the JSON with the LOOP placeholder replaced by a boolean literal, so the
  // two animators differ in nothing but whether A loops.
  auto with = [&](const char* loop) {
    std::string s = states;
    s.replace(s.find("LOOP"), 4, loop);
    return Spawn(s);
  };

  Animator* looping = with("true");
  Frames(6, kStep);  // 0.75: past this loop's exit point
  looping->SetBool("go", true);
  // The condition became true at 0.75, after this loop's exit point at 0.5. A passed exit point
  // does not count for a looping clip, so A plays on until 1.5. Five frames reach 1.375, and the
  // sixth lands exactly on 1.5 with no time left for B.
  Frames(5, kStep);
  EXPECT_EQ(looping->GetCurrentStateName(0), "A");
  EXPECT_FLOAT_EQ(looping->GetNormalizedTime(0), 1.375f);
  Frames(1, kStep);
  EXPECT_EQ(looping->GetCurrentStateName(0), "B") << "at the next loop's exit point";
  EXPECT_FLOAT_EQ(looping->GetNormalizedTime(0), 0.0f);

  Animator* once = with("false");
  // For a one-shot clip the exit point stays passed. With the playhead at 2.0, the transition is
  // taken as soon as the condition holds, at the start of the next frame, and B plays that frame
  // in full.
  Frames(16, kStep);
  EXPECT_FLOAT_EQ(once->GetNormalizedTime(0), 2.0f) << "a finished one-shot clip keeps counting";
  once->SetBool("go", true);
  Frames(1, kStep);
  EXPECT_EQ(once->GetCurrentStateName(0), "B");
  EXPECT_FLOAT_EQ(once->GetNormalizedTime(0), 0.125f);
}

TEST_F(AnimatorTest, SpeedsMultiplyThePlayback) {
  struct Case {
    float animatorSpeed, stateSpeed, normalized;
  };
  // Two frames give 0.25 s of a 1 s clip, multiplied by both speeds: 0.25 × 2 × 3 = 1.5, where a
  // looping clip's normalized time also counts the loops completed. A negative speed on either
  // side holds the playhead at 0 instead of playing backwards.
  const Case cases[] = {{1, 1, 0.25f}, {2, 1, 0.5f}, {1, 0.5f, 0.125f}, {2, 3, 1.5f}, {0, 1, 0}, {-1, 1, 0}, {1, -2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Str("speed ", c.animatorSpeed, " state speed ", c.stateSpeed));
    Animator* a = Spawn(Str(R"("layers": [{"name": "Base", "states": [{"name": "Run", "speed": )", c.stateSpeed,
                            R"(, "clip": {"name": "run", "length": 1, "loop": true}}]}])"));
    ASSERT_NE(a, nullptr);
    a->speed = c.animatorSpeed;
    Frames(2, kStep);
    EXPECT_FLOAT_EQ(a->GetNormalizedTime(0), c.normalized);
  }
}

TEST_F(AnimatorTest, LayerWeightsAreClampedAndBadIndicesAreHarmless) {
  Animator* a = Spawn(R"("layers": [{"name": "Base", "states": [{"name": "Idle"}]},
                                    {"name": "Upper", "weight": 0.25, "states": [{"name": "Aim"}]}])");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->LayerCount(), 2);
  EXPECT_EQ(a->GetLayerIndex("Upper"), 1);
  EXPECT_EQ(a->GetLayerIndex("upper"), -1);
  EXPECT_FLOAT_EQ(a->GetLayerWeight(0), 1);
  EXPECT_FLOAT_EQ(a->GetLayerWeight(1), 0.25f);
  a->SetLayerWeight(1, 0.75f);
  EXPECT_FLOAT_EQ(a->GetLayerWeight(1), 0.75f);
  // Weights are held to the range 0 to 1, so 3 is stored as 1 and -1 as 0. A layer at weight 0
  // still has a current state.
  a->SetLayerWeight(1, 3);
  EXPECT_FLOAT_EQ(a->GetLayerWeight(1), 1);
  a->SetLayerWeight(1, -1);
  EXPECT_FLOAT_EQ(a->GetLayerWeight(1), 0);
  EXPECT_EQ(a->GetCurrentStateName(1), "Aim");

  // An index past the end or below zero yields a neutral result and a warning naming that index,
  // and it must not disturb the existing layers.
  EXPECT_FLOAT_EQ(a->GetLayerWeight(2), 0);
  a->SetLayerWeight(-1, 1);
  EXPECT_EQ(a->GetCurrentStateName(7), "");
  EXPECT_FALSE(a->IsInTransition(7));
  EXPECT_EQ(CountLogs("no layer 2", LogLevel::Warning), 1);
  EXPECT_EQ(CountLogs("no layer -1", LogLevel::Warning), 1);
}

TEST_F(AnimatorTest, TimeScaleZeroFreezesItUnlessItRunsOnRealTime) {
  Animator* game = Spawn(kFire);
  // Same controller as the other animator, with one more field appended, so any difference in
  // behaviour comes from the clock each one follows.
  Animator* page = Spawn(Str(kFire, R"(, "unscaledTime": true)"));
  ASSERT_NE(game, nullptr);
  ASSERT_NE(page, nullptr);
  world.Time().SetTimeScale(0);
  game->SetTrigger("shoot");
  page->SetTrigger("shoot");
  // Real time advances 1.25 s while scaled time stands still. The unscaled animator has time to
  // fire, play its 0.5 s clip and return. The other one does not even evaluate its transitions,
  // which is why its trigger is still pending.
  Frames(10, kStep);
  EXPECT_EQ(game->GetCurrentStateName(0), "Idle");
  EXPECT_FLOAT_EQ(game->GetNormalizedTime(0), 0);
  EXPECT_TRUE(game->GetBool("shoot")) << "nothing consumed it";
  EXPECT_TRUE(Events(game).empty());
  EXPECT_EQ(page->GetCurrentStateName(0), "Idle") << "fired and came back on real time";
  EXPECT_EQ(Events(page), std::vector<std::string>{"Mark"});

  world.Time().SetTimeScale(1);
  // The trigger set during the freeze is taken on the first frame with scaled time. That frame
  // also carries Fire's playhead past the event at 0.0625, so the handler runs in it too.
  Frames(1, kStep);
  EXPECT_EQ(game->GetCurrentStateName(0), "Fire");
  EXPECT_EQ(Events(game), std::vector<std::string>{"Mark"});
}

TEST_F(AnimatorTest, TransitionsAreInstantButKeepTheirBlendForTheRenderer) {
  Animator* a = Spawn(R"("parameters": [{"name": "go", "type": "Trigger"}],
    "layers": [{"name": "Base", "states": [
      {"name": "A", "transitions": [{"to": "B", "duration": 0.25, "conditions": [{"parameter": "go"}]}]},
      {"name": "B"}]}])");
  ASSERT_NE(a, nullptr);
  EXPECT_FALSE(a->IsInTransition(0));
  a->SetTrigger("go");
  Frames(1, kStep);
  EXPECT_EQ(a->GetCurrentStateName(0), "B");
  EXPECT_TRUE(a->IsInTransition(0));
  // The new state is current immediately; the transition info keeps only the name of the state
  // left and the progress of the blend. The frame that takes the transition already counts towards
  // elapsed: 0.125 of 0.25.
  const AnimatorTransitionInfo info = a->GetTransitionInfo(0);
  EXPECT_EQ(info.from, "A");
  EXPECT_FLOAT_EQ(info.elapsed, 0.125f);
  EXPECT_FLOAT_EQ(info.duration, 0.25f);
  // Elapsed reaches the full 0.25 here, and a blend whose elapsed time equals its duration is
  // over.
  Frames(1, kStep);
  EXPECT_FALSE(a->IsInTransition(0));
  EXPECT_EQ(a->GetTransitionInfo(0).from, "");
}

TEST_F(AnimatorTest, PlaySwitchesAtOnce) {
  Animator* a = Spawn(kLife);
  ASSERT_NE(a, nullptr);
  // Play needs no frame: the state and its time can be read right after the call.
  a->Play("Dead");
  EXPECT_EQ(a->GetCurrentStateName(0), "Dead");
  EXPECT_FLOAT_EQ(a->GetNormalizedTime(0), 0);
  a->Play("Walk", 0, 0.5f);
  EXPECT_FLOAT_EQ(a->GetNormalizedTime(0), 0.5f);
  Frames(2, kStep);
  a->Play("Walk");
  EXPECT_FLOAT_EQ(a->GetNormalizedTime(0), 0.75f) << "already playing: its time is kept";
  // Omitting the start time differs from passing 0. Without it, Play on the current state changes
  // nothing; an explicit time moves the playhead even there, and 0 restarts the clip.
  a->Play("Walk", 0, 0);
  EXPECT_FLOAT_EQ(a->GetNormalizedTime(0), 0);

  // A state or layer that does not exist leaves the current state alone. The repeated call with
  // the same name adds no second warning.
  a->Play("Swim");
  a->Play("Swim");
  a->Play("Dead", 3);
  EXPECT_EQ(a->GetCurrentStateName(0), "Walk");
  EXPECT_EQ(CountLogs("no state 'Swim'", LogLevel::Warning), 1);
  EXPECT_EQ(CountLogs("no state 'Dead' in layer 3", LogLevel::Warning), 1);
}

// Everything a template can say about an animator, once.
constexpr const char* kEverything = R"(
  "speed": 1.5, "applyRootMotion": true, "unscaledTime": true,
  "parameters": [{"name": "Velocity", "type": "Float", "defaultFloat": 0.5},
                 {"name": "BodyState", "type": "Int", "defaultInt": 2},
                 {"name": "Falling", "type": "Bool", "defaultBool": true},
                 {"name": "Reload", "type": "Trigger"}],
  "layers": [
    {"name": "Base", "defaultState": "Walk", "states": [
      {"name": "Idle", "clip": {"name": "idle", "length": 2, "loop": true}},
      {"name": "Walk", "speed": 2, "clip": {"name": "walk", "length": 1, "loop": true, "events": [
         {"time": 0.25, "handler": "Step", "argument": "Int", "intValue": 1},
         {"time": 0.5, "handler": "Weigh", "argument": "Float", "floatValue": 0.5},
         {"time": 0.75, "handler": "Say", "argument": "String", "stringValue": "left"}]},
       "transitions": [{"to": "Idle", "exitTime": 0.9, "duration": 0.2, "offset": 0.1,
                        "conditions": [{"parameter": "Velocity", "mode": "Less", "threshold": 0.1},
                                       {"parameter": "BodyState", "mode": "NotEquals", "threshold": 3}]}]}],
     "anyState": [{"to": "Idle", "canTransitionToSelf": true, "conditions": [{"parameter": "Reload"}]}]},
    {"name": "Upper", "weight": 0.5, "states": [{"name": "Aim"}]}],
  "bones": [{"bone": "UpperChest", "path": "Hips/Chest"}])";

// Returns an animator's serialized fields as JSON, so that two animators can be compared whole.
// Fields serves both directions: the visitor passed in decides whether values are written out, as
// here, or read in. Object references are all written as null, so they cannot make two results
// differ.
nlohmann::json FieldsOf(Animator& a) {
  nlohmann::json out;
  JsonFieldWriter writer(out, [](Object*) { return nlohmann::json(); });
  a.Fields(writer);
  return out;
}

TEST_F(AnimatorTest, ATemplateAnimatorLoadsEveryFieldAndCopiesKeepThem) {
  Animator* a = Spawn(kEverything);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(CountLogs("", LogLevel::Warning), 0);
  EXPECT_FLOAT_EQ(a->speed, 1.5f);
  EXPECT_TRUE(a->applyRootMotion);
  EXPECT_TRUE(a->unscaledTime);
  const AnimatorController& c = a->Controller();
  ASSERT_EQ(c.parameters.size(), 4u);
  EXPECT_EQ(c.parameters[3].type, AnimatorParameterType::Trigger);
  ASSERT_EQ(c.layers.size(), 2u);
  // The indices follow the order in kEverything: Walk is the second state of the base layer, and
  // its third event is the one with a string argument.
  const AnimatorState& walk = c.layers[0].states[1];
  EXPECT_EQ(walk.clip.events[2].argument, AnimationEventArgument::String);
  EXPECT_EQ(walk.clip.events[2].stringValue, "left");
  EXPECT_EQ(walk.transitions[0].conditions[1].mode, AnimatorConditionMode::NotEquals);
  EXPECT_FLOAT_EQ(walk.transitions[0].exitTime, 0.9f);
  EXPECT_TRUE(c.layers[0].anyState[0].canTransitionToSelf);
  // The named default state wins over the first in the list, which is Idle.
  EXPECT_EQ(a->GetCurrentStateName(0), "Walk");
  EXPECT_FLOAT_EQ(a->GetLayerWeight(1), 0.5f);
  EXPECT_EQ(a->GetInteger("BodyState"), 2);

  GameObject* copy = world.Instantiate(a->gameObject());
  Animator* b = copy->GetComponent<Animator>();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(FieldsOf(*b), FieldsOf(*a));
  // The template gives this condition no mode; it is written out with the default, as a name
  // rather than a number.
  EXPECT_EQ(FieldsOf(*b)["layers"][0]["anyState"][0]["conditions"][0]["mode"], "True") << "enumerations by name";

  // The playhead passes the event at 0.25 but not the one at 0.5, so only the first handler is
  // called.
  Frames(1, kStep);  // 0.125 s × 1.5 × 2 = 0.375 of the walk clip
  EXPECT_EQ(Events(b), std::vector<std::string>{"Step 1"});
}

TEST_F(AnimatorTest, ACloneOfALiveAnimatorStartsFromTheControllerDefaults) {
  Animator* a = Spawn(kEverything);
  ASSERT_NE(a, nullptr);
  // These three calls change only what the animator is playing, not its controller. The serialized
  // fields therefore still match after cloning, and the clone starts with the controller's values:
  // Velocity 0.5, upper weight 0.5 and Walk at time 0.
  a->SetFloat("Velocity", 7);
  a->SetLayerWeight(1, 0);
  a->Play("Idle");
  Frames(3, kStep);

  Animator* b = world.Instantiate(*a, Vector3{}, Quaternion::Identity());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(FieldsOf(*b), FieldsOf(*a));
  EXPECT_FLOAT_EQ(b->GetFloat("Velocity"), 0.5f);
  EXPECT_FLOAT_EQ(b->GetLayerWeight(1), 0.5f);
  EXPECT_EQ(b->GetCurrentStateName(0), "Walk");
  EXPECT_FLOAT_EQ(b->GetNormalizedTime(0), 0);
}

TEST_F(AnimatorTest, RereadingTheFieldsOfALiveAnimatorKeepsWhatItPlays) {
  Animator* a = Spawn(kLife);
  ASSERT_NE(a, nullptr);
  a->SetFloat("Velocity", 1);
  Frames(3, kStep);
  // Takes the current fields, changes the speed, adds a state, and reads them back into the same
  // live animator. Replacing the controller must not reset the current state, its playhead (three
  // frames in Walk, 0.375) or the parameter values.
  nlohmann::json fields = FieldsOf(*a);
  fields["speed"] = 2;
  fields["layers"][0]["states"].push_back({{"name", "Swim"}});
  JsonFieldReader reader(fields, nullptr, "the inspector");
  a->Fields(reader);
  EXPECT_FLOAT_EQ(a->speed, 2);
  EXPECT_EQ(a->GetCurrentStateName(0), "Walk");
  EXPECT_FLOAT_EQ(a->GetNormalizedTime(0), 0.375f);
  EXPECT_FLOAT_EQ(a->GetFloat("Velocity"), 1);
  // Playing the added state shows that the new controller is really in use, not just stored.
  a->Play("Swim");
  EXPECT_EQ(a->GetCurrentStateName(0), "Swim");
}

TEST_F(AnimatorTest, UnknownNamesInATemplateAreReported) {
  // Each bad name has its own fallback: the misspelled type becomes Float, the missing default
  // state gives way to the first one, and the two unusable transitions are reported and ignored.
  Animator* a = Spawn(R"("parameters": [{"name": "x", "type": "Flaot"}],
    "layers": [{"name": "Base", "defaultState": "Run", "states": [
      {"name": "Idle", "transitions": [{"to": "Walk", "exitTime": 1}, {"to": "Idle"}]}]}])");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Controller().parameters[0].type, AnimatorParameterType::Float);
  EXPECT_EQ(CountLogs("unknown value 'Flaot'", LogLevel::Warning), 1);
  EXPECT_EQ(CountLogs("default state 'Run' of layer 'Base' does not exist", LogLevel::Warning), 1);
  EXPECT_EQ(CountLogs("transition to 'Walk' names no state", LogLevel::Warning), 1);
  EXPECT_EQ(CountLogs("transition to 'Idle' has neither conditions nor an exit time", LogLevel::Warning), 1);
  EXPECT_EQ(a->GetCurrentStateName(0), "Idle");
  // Runs for 1.5 s to show that neither faulty transition is ever taken.
  Frames(3, 0.5f);
  EXPECT_EQ(a->GetCurrentStateName(0), "Idle");
}

TEST_F(AnimatorTest, BonesAreFoundByNameOrPathBelowTheAnimator) {
  // Three ways to find a bone are covered. "Head" maps to a bare name that is matched several
  // levels down, "Spine" maps to a path from the animator, and "UpperChest" has no entry and is
  // found by its own name.
  Animator* a = Spawn(R"("bones": [{"bone": "Head", "path": "Neck2"}, {"bone": "Spine", "path": "Hips/Spine"}])");
  ASSERT_NE(a, nullptr);
  Transform& root = a->transform();
  GameObject* hips = world.CreateGameObject("Hips", &root);
  GameObject* spine = world.CreateGameObject("Spine", &hips->transform());
  GameObject* chest = world.CreateGameObject("UpperChest", &spine->transform());
  GameObject* neck = world.CreateGameObject("Neck2", &chest->transform());
  // Inactive objects must still be found, so the chest is switched off before the first lookup.
  chest->SetActive(false);
  EXPECT_EQ(a->GetBoneTransform("UpperChest"), &chest->transform());
  EXPECT_EQ(a->GetBoneTransform("Head"), &neck->transform());
  EXPECT_EQ(a->GetBoneTransform("Spine"), &spine->transform());
  EXPECT_EQ(a->GetBoneTransform("LeftFoot"), nullptr);
  // The chest was looked up above, so a remembered result would now point to a destroyed object.
  // The lookup has to give null straight away, with no frame in between.
  world.Destroy(chest);
  EXPECT_EQ(a->GetBoneTransform("UpperChest"), nullptr) << "a destroyed bone is not handed out";
}

TEST_F(AnimatorTest, IKPassesRunAfterTheStateUpdateWhileTheirOwnerIsEnabled) {
  Animator* a = Spawn(kFire);
  ASSERT_NE(a, nullptr);
  GameObject* chest = world.CreateGameObject("UpperChest", &a->transform());
  auto* owner = a->GetComponent<EventRecorder>();
  std::vector<std::string> seen;
  // The pass belongs to a component, whose enabled state and lifetime decide whether it runs, and
  // the returned id removes it. It records the state name it sees: "Fire" in the very frame that
  // takes the trigger proves it runs after the state update. The rotation it sets must still be
  // there when the frame ends.
  const int id = a->AddIKPass(*owner, [&](Animator& animator) {
    seen.push_back(animator.GetCurrentStateName(0));
    animator.GetBoneTransform("UpperChest")->SetLocalEulerAngles({0, 0, 30});
  });
  a->SetTrigger("shoot");
  Frames(1, kStep);
  EXPECT_EQ(seen, std::vector<std::string>{"Fire"});
  EXPECT_NEAR(chest->transform().LocalEulerAngles().z, 30, 1e-3);

  // Disabling the owner only suspends the pass. It stays registered and runs again once the owner
  // is enabled, without being added a second time.
  owner->SetEnabled(false);
  Frames(1, kStep);
  EXPECT_EQ(seen.size(), 1u);
  owner->SetEnabled(true);
  Frames(1, kStep);
  EXPECT_EQ(seen.size(), 2u);
  a->RemoveIKPass(id);
  Frames(1, kStep);
  EXPECT_EQ(seen.size(), 2u);

  // This owner sits on an object outside the animator's hierarchy and is destroyed before any
  // frame runs, so its pass must never add a line to the list.
  GameObject* helper = world.CreateGameObject("helper");
  auto* other = helper->AddComponent<EventRecorder>();
  a->AddIKPass(*other, [&](Animator&) { seen.push_back("helper"); });
  world.Destroy(helper);
  Frames(2, kStep);
  EXPECT_EQ(seen.size(), 2u) << "a destroyed owner's pass is dropped";
}

}  // namespace
}  // namespace corvel::test
