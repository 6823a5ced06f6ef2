// The main loop's frame limits and the hooks a window runs around each frame.

#include "support/WorldFixture.h"

#include "engine/app/Application.h"
#include "engine/app/MainLoop.h"

namespace corvel::test {
namespace {

// A journal kept by the world is the trace: the stepped component adds "update", the hooks add
// their own lines around it, and the tests compare the order or the number of lines. The fixture
// puts one Stepper in the world, so each stepped frame leaves one "update". World and journal
// carry over between the runs inside a test, so later counts build on earlier ones.
class Stepper : public Component {
public:
  void Update() override { world().Service<Journal>().Add("update"); }
};

class RecordingHooks final : public FrameHooks {
public:
  explicit RecordingHooks(Journal& journal) : journal_(journal) {}
  int allowFrames = 1000;
  bool BeforeFrame(World&) override {
    // The count is tested before it drops, so allowFrames = 1 lets one frame through and refuses
    // the second.
    if (allowFrames-- <= 0) {
      journal_.Add("closed");
      return false;
    }
    journal_.Add("before");
    return true;
  }
  void AfterFrame(World&) override { journal_.Add("after"); }

private:
  Journal& journal_;
};

class MainLoopTest : public WorldFixture {
protected:
  MainLoopTest() { world.CreateGameObject("stepper")->AddComponent<Stepper>(); }
  Journal& journal() { return world.Service<Journal>(); }
  MainLoopOptions Fixed(int64_t frames) {
    MainLoopOptions options;
    options.frames = frames;
    options.fixedFrameTime = 0.02f;
    return options;
  }
};

TEST_F(MainLoopTest, HooksRunAroundEveryFrameAndAFalseBeforeEndsTheLoop) {
  RecordingHooks hooks(journal());
  EXPECT_EQ(MainLoop::Run(world, Fixed(2), &hooks), 0);
  EXPECT_EQ(journal().lines, (std::vector<std::string>{"before", "update", "after", "before", "update", "after"}));

  journal().lines.clear();
  hooks.allowFrames = 1;
  world.Service<Application>().exitCode = 3;
  EXPECT_EQ(MainLoop::Run(world, Fixed(5), &hooks), 3);
  EXPECT_EQ(journal().lines, (std::vector<std::string>{"before", "update", "after", "closed"})) << "no step after a close";
}

TEST_F(MainLoopTest, LimitsAndQuitEndTheLoopWithoutHooksToo) {
  EXPECT_EQ(MainLoop::Run(world, Fixed(3)), 0);
  EXPECT_EQ(journal().lines.size(), 3u);
  MainLoopOptions seconds = Fixed(-1);
  // At 0.02 s a frame, four frames make 0.08 and the fifth reaches 0.10, so the journal grows from
  // 3 lines to 8.
  seconds.seconds = 0.09;  // five fixed frames of game time reach it
  MainLoop::Run(world, seconds);
  EXPECT_EQ(journal().lines.size(), 8u);
  world.Service<Application>().Quit(4);
  EXPECT_EQ(MainLoop::Run(world, Fixed(10)), 4);
  EXPECT_EQ(journal().lines.size(), 8u);
}

}  // namespace
}  // namespace corvel::test
