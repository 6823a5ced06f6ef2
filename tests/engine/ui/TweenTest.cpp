// Property tweens in a world: start from the current value, the default ease, delays with a
// stated start, both clocks under a paused game, yoyo loops, turns beyond 360°, callbacks that
// kill or start tweens, destroyed and inactive targets.

#include "support/WorldFixture.h"

#include <cmath>
#include <memory>
#include <utility>

#include "engine/core/Transform.h"
#include "engine/core/WorldSystem.h"
#include "engine/math/Mathf.h"
#include "engine/ui/Tweens.h"
#include "engine/ui/TweenSystem.h"

namespace corvel::test {
namespace {

// Something with an alpha, as an interface group would have.
class Fade : public Component {
public:
  float alpha = 1;
};

TweenPtr FadeTo(Fade& fade, float to, float duration) {
  Fade* f = &fade;
  return Tweens::Alpha(fade, [f] { return f->alpha; }, [f](float a) { f->alpha = a; }, to, duration);
}

class TweenTest : public WorldFixture {
protected:
  Transform& NewTransform(const char* name = "form") { return world.CreateGameObject(name)->transform(); }
  TweenSystem& Tweening() { return TweenSystem::Of(world); }
};

TEST_F(TweenTest, PlaysFromTheCurrentValueWithQuadraticEaseOutAndCompletesOnce) {
  Transform& form = NewTransform();
  form.SetLocalScale(Vector3(2, 2, 2));
  int completed = 0, updates = 0;
  TweenPtr tween = Tweens::Scale(form, 4, 1.0f);
  tween->OnUpdate([&] { ++updates; }).OnComplete([&] { ++completed; });
  // Moved between its making and the first pass: the start is read when it starts.
  form.SetLocalScale(Vector3::One());

  Frames(2, 0.25f);
  EXPECT_NEAR(form.LocalScale().x, 1 + 3 * 0.75f, 1e-5f);  // out-quad at one half
  EXPECT_TRUE(tween->IsPlaying());
  Frames(2, 0.25f);
  EXPECT_EQ(form.LocalScale(), Vector3(4, 4, 4));
  Frames(5, 0.25f);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(updates, 4);
  EXPECT_FALSE(tween->IsActive());
  EXPECT_EQ(Tweening().PlayingCount(), 0u);
}

TEST_F(TweenTest, AStatedStartShowsAtOnceAndHoldsThroughTheDelay) {
  Transform& item = NewTransform();
  Tweens::Scale(item, 1, 0.5f)->From(0).SetDelay(0.25f).SetEase(Ease::Linear).SetRealTime();
  struct Step {
    int frames;
    float scale;
  };
  // Frames of 0.125 s: the delay ends after two, the scale then grows over four.
  for (const Step& s : {Step{1, 0}, Step{1, 0}, Step{1, 0.25f}, Step{2, 0.75f}, Step{1, 1}, Step{3, 1}}) {
    Frames(s.frames, 0.125f);
    EXPECT_NEAR(item.LocalScale().y, s.scale, 1e-5f) << "at " << world.Time().UnscaledTime();
  }
}

TEST_F(TweenTest, RealClockRunsWhileTheGameIsPausedAndTheGameClockWaits) {
  Transform& panel = NewTransform("panel");
  Transform& wheel = NewTransform("wheel");
  Tweens::LocalMoveY(panel, -100, 1.0f)->SetEase(Ease::Linear).SetRealTime();
  Tweens::LocalMoveX(wheel, 100, 1.0f)->SetEase(Ease::Linear);

  Frames(1, 0.25f);
  world.Time().SetTimeScale(0);
  Frames(2, 0.25f);
  EXPECT_NEAR(panel.LocalPosition().y, -75, 1e-4f);
  EXPECT_NEAR(wheel.LocalPosition().x, 25, 1e-4f);
  world.Time().SetTimeScale(0.5f);
  Frames(2, 0.25f);
  EXPECT_NEAR(panel.LocalPosition().y, -100, 1e-4f);
  EXPECT_NEAR(wheel.LocalPosition().x, 50, 1e-4f);
}

TEST_F(TweenTest, InfiniteYoyoSwingsBackAndForthAndNeverCompletes) {
  Transform& button = NewTransform("advert");
  int loops = 0;
  bool completed = false;
  TweenPtr swing = Tweens::LocalRotate(button, Vector3(0, 0, 20), 1.0f);
  swing->SetEase(Ease::Linear)
      .SetLoops(Tween::kForever, LoopType::Yoyo)
      .SetRealTime()
      .OnStepComplete([&] { ++loops; })
      .OnComplete([&] { completed = true; });
  const float expected[] = {5, 10, 15, 20, 15, 10, 5, 0, 5, 10};  // every 0.25 s
  for (float z : expected) {
    Frames(1, 0.25f);
    EXPECT_NEAR(Mathf::DeltaAngle(0, button.LocalEulerAngles().z), z, 1e-3f) << "at " << world.Time().UnscaledTime();
  }
  Frames(40, 0.25f);
  EXPECT_EQ(loops, 12);
  EXPECT_FALSE(completed);
  EXPECT_TRUE(swing->IsPlaying());
}

TEST_F(TweenTest, RelativeRotationTurnsBeyond360AndLandsOnTheChosenAngle) {
  for (const float startZ : {0.0f, 30.0f, 300.0f}) {
    SCOPED_TRACE(startZ);
    Transform& wheel = NewTransform("wheel");
    wheel.SetLocalEulerAngles(Vector3(0, 0, startZ));
    const int slot = 3, turns = 4;
    const float by = -(turns * 360.0f + 360.0f - 45.0f * (slot - 1) + startZ);
    float turned = 0, last = startZ;
    int finished = 0;
    Tweens::LocalRotateBy(wheel, Vector3(0, 0, by), 4.0f)
        ->SetEase(Ease::InOutCubic)
        .OnUpdate([&] {
          const float z = wheel.LocalEulerAngles().z;
          turned += Mathf::DeltaAngle(last, z);
          last = z;
        })
        .OnComplete([&] { ++finished; });
    Frames(300, 1.0f / 60);
    EXPECT_EQ(finished, 1);
    EXPECT_NEAR(turned, by, 0.05f);
    EXPECT_NEAR(Mathf::DeltaAngle(45.0f * (slot - 1), wheel.LocalEulerAngles().z), 0, 0.01f);
  }
}

TEST_F(TweenTest, CallbacksMayKillAndStartTweens) {
  Transform& a = NewTransform("a");
  Transform& b = NewTransform("b");
  Transform& c = NewTransform("c");
  TweenPtr second = Tweens::LocalMoveX(b, 10, 1.0f);
  TweenPtr started;
  int firstUpdates = 0, secondCompleted = 0;
  TweenPtr first = Tweens::LocalMoveX(a, 10, 1.0f);
  first->OnUpdate([&] {
    if (++firstUpdates < 2) return;
    first->Kill();
    second->Kill();
    started = Tweens::LocalMoveX(c, 10, 0.5f);
    started->SetEase(Ease::Linear);
  });
  second->OnComplete([&] { ++secondCompleted; });

  Frames(2, 0.25f);
  const float aAtKill = a.LocalPosition().x, bAtKill = b.LocalPosition().x;
  // Made inside the pass: it moves from the next one on.
  EXPECT_EQ(c.LocalPosition().x, 0);
  Frames(1, 0.25f);
  EXPECT_FLOAT_EQ(c.LocalPosition().x, 5);
  Frames(4, 0.25f);
  EXPECT_EQ(a.LocalPosition().x, aAtKill);
  EXPECT_EQ(b.LocalPosition().x, bAtKill);
  EXPECT_EQ(c.LocalPosition().x, 10);
  EXPECT_EQ(firstUpdates, 2);
  EXPECT_EQ(secondCompleted, 0);
  EXPECT_FALSE(first->IsActive());
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEndAndKillTweensOfReachesComponents) {
  Transform& a = NewTransform("a");
  Fade* fade = a.gameObject().AddComponent<Fade>();
  int completed = 0;
  TweenPtr grow = Tweens::Scale(a, 3, 1.0f);
  grow->OnComplete([&] { ++completed; });
  // Two plays back and forth end where they began.
  TweenPtr pulse = FadeTo(*fade, 0, 1.0f);
  pulse->SetLoops(2, LoopType::Yoyo);
  Frames(1, 0.25f);
  grow->Kill(true);
  pulse->Kill(true);
  EXPECT_EQ(a.LocalScale(), Vector3(3, 3, 3));
  EXPECT_EQ(fade->alpha, 1);
  EXPECT_EQ(completed, 1);
  grow->Kill(true);
  EXPECT_EQ(completed, 1);

  Transform& b = NewTransform("b");
  Fade* other = b.gameObject().AddComponent<Fade>();
  TweenPtr moving = Tweens::LocalMoveX(b, 5, 1.0f);
  TweenPtr fading = FadeTo(*other, 0, 1.0f);
  TweenPtr elsewhere = Tweens::LocalMoveX(a, 5, 1.0f);
  EXPECT_EQ(Tweening().KillTweensOf(&b.gameObject()), 2);
  EXPECT_FALSE(moving->IsActive());
  EXPECT_FALSE(fading->IsActive());
  EXPECT_TRUE(elsewhere->IsActive());
  Frames(1, 0.25f);
  EXPECT_EQ(b.LocalPosition().x, 0);
  EXPECT_EQ(other->alpha, 1);
}

TEST_F(TweenTest, ADestroyedTargetEndsItsTweenQuietly) {
  Transform& panel = NewTransform("panel");
  Fade* fade = panel.gameObject().AddComponent<Fade>();
  Transform& trigger = NewTransform("trigger");
  int callbacks = 0;
  auto count = [&] { ++callbacks; };
  TweenPtr looping = Tweens::LocalRotate(panel, Vector3(0, 0, 20), 1.0f);
  looping->SetLoops(Tween::kForever, LoopType::Yoyo).OnUpdate(count).OnStepComplete(count).OnComplete(count);
  // Made first, so it runs first in the pass that destroys the panel.
  TweenPtr destroyer = Tweens::LocalMoveX(trigger, 1, 0.5f);
  destroyer->OnComplete([&] { world.Destroy(&panel.gameObject()); });
  TweenPtr fading = FadeTo(*fade, 0, 2.0f);
  fading->OnUpdate(count).OnComplete(count);

  Frames(2, 0.25f);
  // Two updates of the looping tween and one of the fade, whose second pass came after the
  // destruction in the same frame.
  EXPECT_EQ(callbacks, 3);
  Frames(20, 0.25f);
  EXPECT_EQ(callbacks, 3);
  EXPECT_FALSE(looping->IsActive());
  EXPECT_FALSE(fading->IsActive());
  EXPECT_FALSE(fading->IsComplete());
  fading->Kill(true);
  EXPECT_EQ(callbacks, 3);
  EXPECT_EQ(Tweening().PlayingCount(), 0u);
}

TEST_F(TweenTest, ATweenOnAnInactiveObjectStillCompletes) {
  Transform& panel = NewTransform("panel");
  Fade* fade = panel.gameObject().AddComponent<Fade>();
  bool hidden = false;
  FadeTo(*fade, 0, 0.5f)->SetRealTime().OnComplete([&] {
    panel.gameObject().SetActive(false);
    hidden = true;
  });
  Tweens::LocalMoveY(panel, -1100, 0.5f)->SetEase(Ease::OutQuint).SetRealTime();
  panel.gameObject().SetActive(false);
  Frames(3, 0.25f);
  EXPECT_TRUE(hidden);
  EXPECT_EQ(fade->alpha, 0);
  EXPECT_EQ(panel.LocalPosition().y, -1100);
}

// Starts the world's first tween from its own pass, as a pointer event would.
class StartsATween final : public WorldSystem {
public:
  explicit StartsATween(Transform& target) : target_(&target) {}
  void PreUpdate(World&) override {
    if (std::exchange(started_, true)) return;
    Tweens::LocalMoveX(*target_, 1, 0.5f)->SetEase(Ease::Linear);
  }

private:
  Transform* target_;
  bool started_ = false;
};

TEST_F(TweenTest, TheFirstTweenMayStartInsideAnotherSystemsPass) {
  Transform& button = NewTransform("button");
  world.AddSystem(std::make_unique<StartsATween>(button));
  // One more system after it, so the list has to move while it is walked.
  world.AddSystem(std::make_unique<WorldSystem>());
  Frames(1, 0.25f);
  // The tween system joined in that frame and ran its pass after LateUpdate.
  EXPECT_FLOAT_EQ(button.LocalPosition().x, 0.5f);
  Frames(1, 0.25f);
  EXPECT_EQ(button.LocalPosition().x, 1);
}

}  // namespace
}  // namespace corvel::test
