// Invokes by name on scaled time, and routines waiting for frames, the end of the frame,
// scaled or real seconds, conditions and other routines.

#include "support/WorldFixture.h"

namespace corvel::test {
namespace {

class Ticker : public Component {
public:
  int ticks = 0;
  int once = 0;
  // Ties the strings given to Invoke to the methods. A name that isn't listed here can't be
  // called, which the NoSuchMethod check relies on.
  static void Messages(MessageTable& t) {
    t.On("Tick", &Ticker::Tick);
    t.On("Once", &Ticker::Once);
  }
  void Tick() { ++ticks; }
  void Once() { ++once; }
};

// Each routine writes to trace when it resumes, so the order of the entries shows when each wait
// ended.
class Runner : public Component {
public:
  std::vector<std::string> trace;
  bool flag = false;
  Routine Steps() {
    trace.push_back("begin");
    co_await WaitNextFrame{};
    trace.push_back(Str("frame ", world().Time().FrameCount()));
    // Resumes later in the same frame, so "end of frame" follows "frame 1" without another step.
    co_await WaitEndOfFrame{};
    trace.push_back("end of frame");
    co_await WaitSeconds{0.5f};
    trace.push_back(Str("scaled ", world().Time().FrameCount()));
    co_await WaitUntil{[this] { return flag; }};
    trace.push_back("flag");
    // The child runs to its own first wait at once. When it finishes, this routine goes on in the
    // same frame.
    co_await Child();
    trace.push_back("after child");
  }
  Routine Child() {
    trace.push_back("child begin");
    co_await WaitNextFrame{};
    trace.push_back("child end");
  }
  Routine RealTime() {
    co_await WaitRealSeconds{0.5f};
    trace.push_back("real");
  }
  // Never ends by itself, so it stops only through StopRoutine, deactivation or destruction of its
  // object.
  Routine Forever() {
    for (;;) {
      co_await WaitNextFrame{};
      trace.push_back("tick");
    }
  }
};

using TimersTest = WorldFixture;

TEST_F(TimersTest, InvokeAndInvokeRepeatingByName) {
  auto* t = world.CreateGameObject("t")->AddComponent<Ticker>();
  t->Invoke("Once", 0.5f);
  t->InvokeRepeating("Tick", 1.0f, 1.0f);
  EXPECT_TRUE(t->IsInvoking("Tick"));
  Frames(30);  // 0.5 s
  EXPECT_EQ(t->once, 1);
  EXPECT_EQ(t->ticks, 0);
  // Stopping halfway between two ticks keeps rounding in the summed frame times from deciding the
  // count.
  Frames(60 * 3);  // 3.5 s in all: ticks at 1, 2, 3
  EXPECT_EQ(t->ticks, 3);
  EXPECT_EQ(t->once, 1);
  t->CancelInvoke("Tick");
  // Two more seconds, in which two more ticks would have come without the cancel.
  Frames(120);
  EXPECT_EQ(t->ticks, 3);
  EXPECT_FALSE(t->IsInvoking("Tick"));

  t->Invoke("NoSuchMethod", 0.1f);
  // The error is there before another frame runs, so the name is checked when Invoke is called and
  // not when the delay ends.
  EXPECT_EQ(CountLogs("Trying to Invoke method: Ticker.NoSuchMethod couldn't be called.", LogLevel::Error), 1);
}

TEST_F(TimersTest, InvokesFollowTheTimeScaleAndGoWithTheirComponent) {
  auto* t = world.CreateGameObject("t")->AddComponent<Ticker>();
  t->InvokeRepeating("Tick", 0.1f, 0.1f);
  world.Time().SetTimeScale(0);
  // A full second of frames, ten times the delay, passes without moving scaled time.
  Frames(60);
  EXPECT_EQ(t->ticks, 0);
  world.Time().SetTimeScale(1);
  Frames(6);
  EXPECT_EQ(t->ticks, 1);
  world.Destroy(&t->gameObject());
  Frames(60);
  // The repeating entry must leave the queue with its component, or it would later call into a
  // freed object.
  EXPECT_EQ(world.Invokes().Size(), 0u);
}

TEST_F(TimersTest, RoutineWaitsInOrder) {
  auto* r = world.CreateGameObject("r")->AddComponent<Runner>();
  r->StartRoutine(r->Steps());
  EXPECT_EQ(r->trace, (std::vector<std::string>{"begin"})) << "runs to its first wait at once";
  Frames(1);
  EXPECT_EQ(r->trace, (std::vector<std::string>{"begin", "frame 1", "end of frame"}));
  // The half-second wait began at the end of frame 1 and takes 30 frames of 1/60 s, so after frame
  // 30 it is still running and it ends in frame 31.
  Frames(29);
  EXPECT_EQ(r->trace.size(), 3u);
  Frames(2);
  ASSERT_EQ(r->trace.size(), 4u);
  EXPECT_EQ(r->trace[3], "scaled 31");
  // The condition is still false, so the routine stays where it is however many frames pass.
  Frames(5);
  EXPECT_EQ(r->trace.size(), 4u);
  r->flag = true;
  Frames(1);
  EXPECT_EQ(r->trace.back(), "child begin");
  Frames(1);
  EXPECT_EQ(r->trace, (std::vector<std::string>{"begin", "frame 1", "end of frame", "scaled 31", "flag", "child begin",
                                                "child end", "after child"}));
  EXPECT_EQ(world.Routines().Size(), 0u);
}

TEST_F(TimersTest, RealSecondsIgnoreTheTimeScale) {
  auto* r = world.CreateGameObject("r")->AddComponent<Runner>();
  world.Time().SetTimeScale(0);
  r->StartRoutine(r->RealTime());
  // 31 frames are about 0.517 s, just past the wait, while scaled time stands still.
  Frames(31);
  EXPECT_EQ(r->trace, (std::vector<std::string>{"real"}));
}

TEST_F(TimersTest, RoutinesStopWithTheirObject) {
  auto* r = world.CreateGameObject("r")->AddComponent<Runner>();
  RoutineId id = r->StartRoutine(r->Forever());
  Frames(3);
  EXPECT_EQ(r->trace.size(), 3u);
  r->gameObject().SetActive(false);
  // Active again before any frame runs, so a routine that had merely been paused would go on
  // ticking below.
  r->gameObject().SetActive(true);
  Frames(3);
  EXPECT_EQ(r->trace.size(), 3u) << "deactivation stops routines for good";

  id = r->StartRoutine(r->Forever());
  Frames(1);
  r->StopRoutine(id);
  Frames(2);
  // Three ticks from the first routine and one from the second; the two frames after StopRoutine
  // add none.
  EXPECT_EQ(r->trace.size(), 4u);

  r->StartRoutine(r->Forever());
  world.Destroy(&r->gameObject());
  Frames(2);
  EXPECT_EQ(world.Routines().Size(), 0u);

  GameObject* off = world.CreateGameObject("off");
  off->SetActive(false);
  auto* idle = off->AddComponent<Runner>();
  // An inactive object can't run routines: the call returns id 0 and logs an error.
  EXPECT_EQ(idle->StartRoutine(idle->Forever()), 0u);
  EXPECT_EQ(CountLogs("is inactive", LogLevel::Error), 1);
}

}  // namespace
}  // namespace corvel::test
