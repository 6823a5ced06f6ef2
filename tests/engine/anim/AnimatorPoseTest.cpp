// The motion clips carry: tracks move transforms below the animator away from their rest pose,
// sampled at the playhead, layered by weight, and back at rest when no clip moves them.

#include "tests/engine/anim/AnimatorFixture.h"

#include "engine/core/Transform.h"

namespace corvel::test {
namespace {

constexpr float kStep = 0.125f;  // exact in binary

class AnimatorPoseTest : public AnimatorFixture {
protected:
  Transform& Child(Animator* a, const char* name, const Vector3& at, const Vector3& euler = {}) {
    GameObject* go = world.CreateGameObject(name, &a->transform());
    go->transform().SetLocalPosition(at);
    go->transform().SetLocalRotation(Quaternion::Euler(euler));
    return go->transform();
  }
};

// A half-second kick of "Gun" on the trigger: back 0.1 m and up 10 degrees at a quarter second,
// home at its end, then Idle, which moves nothing.
constexpr const char* kKick = R"("parameters": [{"name": "shoot", "type": "Trigger"}],
  "layers": [{"name": "Base", "defaultState": "Idle", "states": [
    {"name": "Idle", "clip": {"name": "idle", "length": 1, "loop": true}},
    {"name": "Fire", "clip": {"name": "fire", "length": 0.5, "tracks": [
      {"path": "Gun", "property": "LocalPosition",
       "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.25, "value": [0, 0, -0.1]}, {"time": 0.5, "value": [0, 0, 0]}]},
      {"path": "Gun", "property": "LocalEulerAngles",
       "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.25, "value": [-10, 0, 0]}, {"time": 0.5, "value": [0, 0, 0]}]}]},
     "transitions": [{"to": "Idle", "exitTime": 1}]}],
    "anyState": [{"to": "Fire", "conditions": [{"parameter": "shoot"}]}]}])";

TEST_F(AnimatorPoseTest, AClipMovesItsTransformsFromTheirRestPoseAndHandsThemBackAtItsEnd) {
  Animator* a = Spawn(kKick);
  ASSERT_NE(a, nullptr);
  const Vector3 rest{0.2f, -0.1f, 0.5f};
  const Quaternion restTurn = Quaternion::Euler({0, 5, 0});
  Transform& gun = Child(a, "Gun", rest, {0, 5, 0});
  Frames(2, kStep);
  EXPECT_EQ(gun.LocalPosition(), rest) << "idle moves nothing";

  a->SetTrigger("shoot");
  struct Case {
    float back;   // metres behind the rest position
    float pitch;  // degrees up from the rest rotation
  };
  const Case cases[] = {{0.05f, -5}, {0.1f, -10}, {0.05f, -5}};
  for (const Case& c : cases) {
    Frames(1, kStep);
    SCOPED_TRACE(a->GetNormalizedTime(0));
    EXPECT_TRUE(ApproxEqual(gun.LocalPosition(), rest + Vector3{0, 0, -c.back}, 1e-5f));
    EXPECT_TRUE(ApproxEqual(gun.LocalRotation(), restTurn * Quaternion::Euler({c.pitch, 0, 0}), 1e-5f));
  }
  Frames(2, kStep);
  EXPECT_EQ(a->GetCurrentStateName(0), "Idle");
  EXPECT_EQ(gun.LocalPosition(), rest) << "exactly home";
  EXPECT_EQ(gun.LocalRotation().x, restTurn.x);
  EXPECT_EQ(gun.LocalRotation().w, restTurn.w);
  EXPECT_EQ(CountLogs("", LogLevel::Warning), 0);
}

TEST_F(AnimatorPoseTest, LoopsWrapLayersBlendByWeightAndBrokenTracksAreNamedOnce) {
  // Base sways "Arm" 1 m along x over each looping second; the upper layer, at half weight,
  // holds it 2 m up. A track of a missing transform and one without keys change nothing else.
  Animator* a = Spawn(R"("layers": [
    {"name": "Base", "states": [{"name": "Sway", "clip": {"name": "sway", "length": 1, "loop": true, "tracks": [
      {"path": "Arm", "property": "LocalPosition", "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [1, 0, 0]}]},
      {"path": "Nowhere", "property": "LocalPosition", "keys": [{"time": 0, "value": [1, 1, 1]}]},
      {"path": "Arm", "property": "LocalEulerAngles", "keys": []}]}}]},
    {"name": "Upper", "weight": 0.5, "states": [{"name": "Hold", "clip": {"name": "hold", "length": 1, "tracks": [
      {"path": "Arm", "property": "LocalPosition", "keys": [{"time": 0, "value": [0, 2, 0]}]}]}}]}])");
  ASSERT_NE(a, nullptr);
  Transform& arm = Child(a, "Arm", {0, 1, 0});
  const float steps[] = {0.25f, 1, 0.5f};  // playhead 0.25, 1.25 (wrapped), 1.75 (wrapped)
  const float swayed[] = {0.25f, 0.25f, 0.75f};
  for (size_t i = 0; i < std::size(steps); ++i) {
    Frames(1, steps[i]);
    // Upper blends halfway from the base's pose to rest + (0, 2, 0).
    const Vector3 base{swayed[i], 1, 0};
    EXPECT_TRUE(ApproxEqual(arm.LocalPosition(), Vector3::Lerp(base, {0, 3, 0}, 0.5f), 1e-5f)) << i;
  }
  EXPECT_EQ(CountLogs("no transform at 'Nowhere'", LogLevel::Warning), 1);
  EXPECT_EQ(CountLogs("has no keys", LogLevel::Warning), 1);
}

}  // namespace
}  // namespace corvel::test
