// Sequences: appended and joined tweens reach their values at the right times, intervals and
// callbacks keep their places, restart and yoyo loops, and a callback or a destroyed target
// that ends the sequence.

#include "support/WorldFixture.h"

#include <string>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/ui/Tweens.h"
#include "engine/ui/TweenSystem.h"

namespace corvel::test {
namespace {

class Fade : public Component {
public:
  float alpha = 1;
};

TweenPtr FadeTo(Fade& fade, float to, float duration) {
  Fade* f = &fade;
  return Tweens::Alpha(fade, [f] { return f->alpha; }, [f](float a) { f->alpha = a; }, to, duration);
}

class TweenSequenceTest : public WorldFixture {
protected:
  TweenSequenceTest() : form(world.CreateGameObject("form")->transform()), fade(form.gameObject().AddComponent<Fade>()) {}

  std::shared_ptr<TweenSequence> NewSequence() { return TweenSystem::Of(world).Sequence(); }

  Transform& form;
  Fade* fade;
};

TEST_F(TweenSequenceTest, AppendedAndJoinedTweensHitTheirValuesOnTime) {
  // A panel pops in: 1 → 1.5 → 0.8 → 1 with the default ease, the fade joined to the last step.
  int completed = 0;
  auto pop = NewSequence();
  pop->Append(Tweens::Scale(form, 1.5f, 0.1f))
      .Append(Tweens::Scale(form, 0.8f, 0.12f))
      .Append(Tweens::Scale(form, 1.0f, 0.1f))
      .Join(FadeTo(*fade, 1, 0.3f)->From(0));
  pop->SetRealTime().OnComplete([&] { ++completed; });
  EXPECT_FLOAT_EQ(pop->Duration(), 0.52f);

  struct Sample {
    int frame;  // of 0.01 s
    float scale, alpha;
  };
  const Sample samples[] = {
      {5, 1.375f, 0},   {10, 1.5f, 0},         {16, 0.975f, 0},      {22, 0.8f, 0},
      {27, 0.95f, 0.30556f}, {32, 1.0f, 0.55556f}, {37, 1.0f, 0.75f}, {52, 1.0f, 1.0f},
  };
  world.Time().SetTimeScale(0);  // a paused game does not hold back a real-time sequence
  int frame = 0;
  for (const Sample& s : samples) {
    Frames(s.frame - frame, 0.01f);
    frame = s.frame;
    EXPECT_NEAR(form.LocalScale().x, s.scale, 2e-3f) << "frame " << frame;
    EXPECT_NEAR(fade->alpha, s.alpha, 2e-3f) << "frame " << frame;
  }
  Frames(5, 0.01f);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(form.LocalScale(), Vector3::One());
  EXPECT_FALSE(pop->IsActive());
}

TEST_F(TweenSequenceTest, IntervalsAndCallbacksKeepTheirPlacesInEveryRestartLoop) {
  std::vector<std::string> trace;
  auto note = [this, &trace](const char* what) {
    return [this, &trace, what] { trace.push_back(Str(what, "@", world.Time().FrameCount())); };
  };
  auto line = NewSequence();
  line->AppendCallback(note("begin"))
      .Append(Tweens::LocalMoveX(form, 4, 1.0f)->SetEase(Ease::Linear))
      .AppendInterval(0.5f)
      .AppendCallback(note("end"))
      .InsertCallback(0.5f, note("half"));
  line->SetLoops(2).OnStepComplete(note("loop")).OnComplete(note("done"));

  // Frames of 0.25 s: the first loop ends with frame 6, the second with frame 12.
  Frames(5, 0.25f);
  EXPECT_EQ(form.LocalPosition().x, 4);  // held through the interval
  Frames(2, 0.25f);
  EXPECT_FLOAT_EQ(form.LocalPosition().x, 1);  // restarted
  Frames(8, 0.25f);
  const std::vector<std::string> expected = {"begin@1", "half@2", "end@6",  "begin@6", "loop@6",
                                             "half@8",  "end@12", "loop@12", "done@12"};
  EXPECT_EQ(trace, expected);
  EXPECT_EQ(form.LocalPosition().x, 4);
}

TEST_F(TweenSequenceTest, AYoyoSequencePlaysItsLineBackwards) {
  auto line = NewSequence();
  line->Append(Tweens::Scale(form, 2, 1.0f)->SetEase(Ease::Linear))
      .Append(Tweens::LocalMoveX(form, 4, 1.0f)->SetEase(Ease::Linear));
  int completed = 0;
  line->SetLoops(2, LoopType::Yoyo).SetRealTime().OnComplete([&] { ++completed; });
  struct Sample {
    int frames;  // more frames of 0.4 s (real time: the game clock cuts frames at 1/3 s)
    float scale, x;
  };
  // Coming back, the frame from 2.8 s to 3.2 s jumps over the move's start: the move must still
  // go back to 0.
  for (const Sample& s : {Sample{1, 1.4f, 0}, Sample{3, 2, 2.4f}, Sample{1, 2, 4}, Sample{2, 2, 0.8f},
                          Sample{1, 1.8f, 0}, Sample{2, 1, 0}, Sample{2, 1, 0}}) {
    Frames(s.frames, 0.4f);
    EXPECT_NEAR(form.LocalScale().z, s.scale, 1e-4f) << "at " << world.Time().UnscaledTime();
    EXPECT_NEAR(form.LocalPosition().x, s.x, 1e-4f) << "at " << world.Time().UnscaledTime();
  }
  EXPECT_EQ(completed, 1);
}

TEST_F(TweenSequenceTest, ACallbackOrALostTargetEndsTheSequenceWithoutCompleting) {
  int completed = 0;
  auto stopped = NewSequence();
  stopped->Append(Tweens::LocalMoveX(form, 1, 0.5f))
      .AppendCallback([&] { stopped->Kill(); })
      .Append(Tweens::LocalMoveX(form, 9, 0.5f));
  stopped->OnComplete([&] { ++completed; });

  Transform& other = world.CreateGameObject("other")->transform();
  Fade* otherFade = other.gameObject().AddComponent<Fade>();
  auto orphaned = NewSequence();
  orphaned->Append(Tweens::Scale(other, 2, 1.0f)).Join(FadeTo(*otherFade, 0, 1.0f));
  orphaned->OnComplete([&] { ++completed; });

  Frames(3, 0.25f);
  world.Destroy(otherFade);
  const float scaleAtLoss = other.LocalScale().x;
  Frames(8, 0.25f);
  EXPECT_EQ(form.LocalPosition().x, 1);
  EXPECT_EQ(other.LocalScale().x, scaleAtLoss);
  EXPECT_EQ(completed, 0);
  EXPECT_FALSE(stopped->IsActive());
  EXPECT_FALSE(orphaned->IsActive());
  EXPECT_EQ(TweenSystem::Of(world).PlayingCount(), 0u);
}

}  // namespace
}  // namespace corvel::test
