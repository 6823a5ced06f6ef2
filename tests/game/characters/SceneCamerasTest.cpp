// The cameras that turn by themselves or by the pointer alone: the free view orbit, free flight,
// the menu cameras' mouse look and swing, and the look angle clamp they share.

#include "support/WorldFixture.h"

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/physics/Rigidbody.h"
#include "game/characters/CameraAngles.h"
#include "game/characters/CameraSwing.h"
#include "game/characters/FPSFlyCamera.h"
#include "game/characters/MouseLooking.h"
#include "game/characters/OrbitCamera.h"

namespace corvel::test {
namespace {

// Drives camera components in a bare world and compares their angles, position and forward with
// values the test works out itself. Make puts a component on an object of its own, Step advances
// the world by frames of the fixed kStep, and mouse, axis and key input comes from a script keyed
// by frame number. The input for a frame has to be scripted before the Step that runs it. A
// component starts in its first Step, so values its start reads are set before that and values its
// start would overwrite are set after.
constexpr float kStep = 0.02f;
constexpr float kTolerance = 1e-3f;

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = kTolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << actual << " vs " << expected;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << actual << " vs " << expected;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << actual << " vs " << expected;
}

// Degrees above the horizontal.
float PitchOf(const Component* c) {
  // Rounding can leave the y of a unit vector slightly past 1, where asin gives NaN; the clamp
  // keeps straight up at 90 degrees.
  return std::asin(Mathf::Clamp(c->transform().Forward().y, -1.0f, 1.0f)) * Mathf::Rad2Deg;
}

class SceneCamerasTest : public WorldFixture {
protected:
  // The input system takes ownership of the source; script only borrows it and is good as long as
  // the world is.
  SceneCamerasTest() { script = &InputSystem::Of(world).AddSource(std::make_unique<ScriptedInputSource>()); }
  template <class T>
  T* Make(const char* name = "camera") {
    return world.CreateGameObject(name)->AddComponent<T>();
  }
  void Step(int n = 1) { Frames(n, kStep); }
  // The number of the frame that the next Step will run; an entry at NextFrame() + 1 takes effect
  // one Step later.
  int NextFrame() { return world.Time().FrameCount() + 1; }

  ScriptedInputSource* script = nullptr;
};

// ClampAngle takes off or adds 360 at most once and then applies the limits: 370 becomes 10, while
// 800 becomes 440 and stops at 360. Exactly -360 is not folded, otherwise it would come out as 0.
TEST_F(SceneCamerasTest, TheAngleClampFoldsOneTurnBackThenHoldsTheLimitsInEveryCamera) {
  const struct {
    float angle, min, max, clamped;
  } cases[] = {
      {-400, -360, 360, -40}, {370, -360, 360, 10}, {100, -20, 80, 80},   {-30, -20, 80, -20},
      {50, -20, 80, 50},      {800, -360, 360, 360}, {-800, -360, 360, -360}, {-360, -360, 360, -360},
  };
  GameObject* target = world.CreateGameObject("target");
  for (const auto& c : cases) {
    SCOPED_TRACE(Str(c.angle, " in [", c.min, ", ", c.max, "]"));
    EXPECT_FLOAT_EQ(ClampAngle(c.angle, c.min, c.max), c.clamped);

    // The pitch of each camera goes through it.
    auto* orbit = Make<OrbitCamera>();
    auto* flight = Make<FPSFlyCamera>();
    auto* look = Make<MouseLooking>();
    Step();  // their starts
    orbit->Target = target;
    orbit->yMinLimit = flight->minimumY = look->minimumY = c.min;
    orbit->yMaxLimit = flight->maximumY = look->maximumY = c.max;
    // Comes after the first Step, since the orbit's start loads its angles from the transform.
    // Mouse look gets the same value for its angle and its aim, so the easing between them has no
    // gap to close and only the clamp can change them.
    orbit->y = flight->rotationY = look->rotationY = look->rotationYtemp = c.angle;
    Step();
    EXPECT_FLOAT_EQ(orbit->y, c.clamped) << "orbit";
    EXPECT_FLOAT_EQ(flight->rotationY, c.clamped) << "free flight";
    EXPECT_FLOAT_EQ(look->rotationY, c.clamped) << "mouse look";
    EXPECT_FLOAT_EQ(look->rotationYtemp, c.clamped) << "mouse look's aim";
    for (Component* camera : std::vector<Component*>{orbit, flight, look}) world.Destroy(&camera->gameObject());
  }
}

// Yaw turns 2.4 degrees per unit of aim and per metre of distance, pitch 2.4 degrees per unit at
// any of these distances: aim (1, 0.5) at 4 m gives 9.6 and 1.2, at 8 m 19.2 and still 1.2. Pitch
// is subtracted, so a positive aim lowers it.
TEST_F(SceneCamerasTest, TheOrbitCirclesItsTargetAndTurnsFasterSidewaysFurtherOut) {
  GameObject* target = world.CreateGameObject("target");
  target->transform().SetPosition({1, 2, 3});
  const struct {
    float distance;
    Vector2 aim;
    float yaw, pitch;  // after the aim, from a start at yaw 30, pitch 10
  } cases[] = {
      {4, {1, 0.5f}, 30 + 9.6f, 10 - 1.2f},
      {8, {1, 0.5f}, 30 + 19.2f, 10 - 1.2f},
      {4, {-0.5f, -2}, 30 - 4.8f, 10 + 4.8f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Str("distance ", c.distance));
    auto* orbit = Make<OrbitCamera>();
    orbit->transform().SetRotation(Quaternion::Euler(10, 30, 0));
    orbit->distance = c.distance;
    // Runs the start with no target yet: the angles are read from the rotation set above, and the
    // position must stay at the origin.
    Step();
    EXPECT_NEAR(orbit->x, 30, kTolerance) << "the start takes its own yaw";
    EXPECT_NEAR(orbit->y, 10, kTolerance) << "and its own pitch";
    EXPECT_EQ(orbit->transform().Position(), Vector3::Zero()) << "no target, no move";

    orbit->Target = target;
    orbit->Aim(c.aim);
    // Aim changes the angles at once; the transform follows in the next Step.
    EXPECT_NEAR(orbit->x, c.yaw, kTolerance);
    EXPECT_NEAR(orbit->y, c.pitch, kTolerance);
    Step();
    const Quaternion rotation = Quaternion::Euler(c.pitch, c.yaw, 0);
    // The camera sits the distance behind the target along its own view, so turning moves it on a
    // sphere around the target.
    ExpectNear(orbit->transform().Position(), Vector3{1, 2, 3} + rotation * Vector3{0, 0, -c.distance});
    ExpectNear(orbit->transform().Forward(), rotation * Vector3::Forward());
    EXPECT_NEAR(Vector3::Distance(orbit->transform().Position(), target->transform().Position()), c.distance,
                kTolerance);
    world.Destroy(&orbit->gameObject());
  }
}

TEST_F(SceneCamerasTest, FreeFlightDoublesItsSpeedFromTheFrameAfterShiftIsPressed) {
  auto* flight = Make<FPSFlyCamera>();
  Step();
  const int start = NextFrame();
  script->SetAxis(start, "Vertical", 1);
  // The press lands on the third entry of perFrame and the release on the sixth, and both of those
  // frames still move at the old speed; the change shows in the entry after each.
  script->PressKey(start + 2, KeyCode::LeftShift).ReleaseKey(start + 5, KeyCode::LeftShift);
  // 10 m/s for 0.02 s: 0.2 m a frame, twice that while the shift was held the frame before.
  const float perFrame[] = {0.2f, 0.2f, 0.2f, 0.4f, 0.4f, 0.4f, 0.2f};
  for (float step : perFrame) {
    const float z = flight->transform().Position().z;
    Step();
    EXPECT_NEAR(flight->transform().Position().z - z, step, 1e-4f) << "frame " << world.Time().FrameCount();
  }

  // Sideways along its own right, which the yaw has turned.
  script->SetAxis(NextFrame(), "Vertical", 0).SetAxis(NextFrame(), "Horizontal", -1);
  // Seven frames have brought the camera to z = 2.0. The next two add -0.2 on x and then 0.2 on z.
  flight->rotationX = 90;
  Step(2);
  // The first frame still faces +z (its left is -x); the turn counts from the next (left is +z).
  ExpectNear(flight->transform().Position(), {-0.2f, 0, 2.2f}, 1e-4f);
}

TEST_F(SceneCamerasTest, AFreeFlightYawThatReachesAFullTurnStartsAgainAtZero) {
  auto* flight = Make<FPSFlyCamera>();
  Step();
  script->SetAxis(NextFrame(), "Mouse X", 4);  // 60 degrees a frame
  // The sixth frame would reach 360 and must read 0, so the yaw starts over instead of stopping at
  // a limit.
  const float yaws[] = {60, 120, 180, 240, 300, 0, 60};
  for (float yaw : yaws) {
    Step();
    EXPECT_NEAR(flight->rotationX, yaw, kTolerance);
    ExpectNear(flight->transform().Forward(), Quaternion::AngleAxis(yaw, Vector3::Up()) * Vector3::Forward());
  }
  script->SetAxis(NextFrame(), "Mouse X", 0).SetAxis(NextFrame(), "Mouse Y", 1);
  Step();
  EXPECT_NEAR(flight->transform().Forward().y, std::sin(15 * Mathf::Deg2Rad), kTolerance) << "positive looks up";
}

TEST_F(SceneCamerasTest, MouseLookingFollowsTheAimByAThirdAndKeepsItsStartRotation) {
  GameObject* go = world.CreateGameObject("menu camera");
  go->transform().SetRotation(Quaternion::Euler(0, 30, 0));
  auto* body = go->AddComponent<Rigidbody>();
  body->isKinematic = true;
  auto* look = go->AddComponent<MouseLooking>();
  look->sensitivityX = 10;
  // A value that differs from sensitivityX, so the check for 10 after the loop proves that it was
  // overwritten.
  look->sensitivityY = 99;  // follows sensitivityX
  Step();
  EXPECT_TRUE(body->freezeRotation);

  // The mouse moves for one frame only. That sets the aim to 1.5 * 10 = 15 across and 0.3 * 10 = 3
  // up, and the aim stays there while the view catches up.
  script->SetAxis(NextFrame(), "Mouse X", 1.5f).SetAxis(NextFrame() + 1, "Mouse X", 0);
  script->SetAxis(NextFrame(), "Mouse Y", 0.3f).SetAxis(NextFrame() + 1, "Mouse Y", 0);
  float x = 0, y = 0;
  for (int frame = 0; frame < 4; ++frame) {
    Step();
    // Each frame closes a third of the remaining gap: 5, 8.33, 10.56, then 12.04 of the 15
    // degrees.
    x += (15 - x) / 3;
    y += (3 - y) / 3;
    EXPECT_NEAR(look->rotationX, x, kTolerance);
    EXPECT_NEAR(look->rotationY, y, kTolerance);
  }
  EXPECT_EQ(look->sensitivityY, 10);
  // Yaw and pitch are applied on top of the start rotation, and pitch turns about the left axis so
  // that a positive value looks up.
  const Quaternion expected = Quaternion::Euler(0, 30, 0) * Quaternion::AngleAxis(x, Vector3::Up()) *
                              Quaternion::AngleAxis(y, Vector3::Left());
  ExpectNear(go->transform().Forward(), expected * Vector3::Forward());
}

TEST_F(SceneCamerasTest, AStunKicksThePitchAndFadesAndHeldBreathCalmsTheDrift) {
  auto* look = Make<MouseLooking>();
  Step();
  look->Stun(10);
  look->Holdbreath(0);
  // The kick loses a twentieth of itself per frame (9.5, 9.03, 8.57) and the breath factor a tenth
  // on its way to the 0 asked for (0.9, 0.81, 0.729).
  float stun = 10, breath = 1;
  for (int frame = 0; frame < 3; ++frame) {
    Step();
    stun -= stun / 20;
    EXPECT_NEAR(look->stunY, stun, kTolerance);
    // The aim is still at zero, so the whole pitch comes from the kick.
    EXPECT_NEAR(PitchOf(look), stun, 0.01f);
    breath -= breath / 10;
    EXPECT_NEAR(look->breathHolderVal, breath, 1e-4f);
  }
  look->Noise = true;
  Step(5);
  EXPECT_NE(look->noisedeltaX, 0) << "the drift runs";
  // With the breath held the drift no longer moves the aim.
  Step(300);
  // By now the breath factor has shrunk by a tenth more than 300 times and is practically zero, so
  // whatever the drift adds is scaled away.
  const float aim = look->rotationXtemp;
  Step(10);
  EXPECT_NEAR(look->rotationXtemp, aim, 1e-6f);

  look->Noise = false;
  Step();
  EXPECT_EQ(look->noisedeltaX, 0);
  EXPECT_EQ(look->noisedeltaY, 0);
}

TEST_F(SceneCamerasTest, ACameraSwingRocksByTheSineOfTheTime) {
  auto* swing = Make<CameraSwing>();
  swing->Speed = {0, 10, 0};
  float yaw = 0;
  for (int frame = 0; frame < 100; ++frame) {
    Step();
    // The turn is added per frame and is not scaled by the frame time: Speed 10 gives 10 * sin(t)
    // degrees in each frame.
    yaw += 10 * std::sin(world.Time().Time());
  }
  // The running sum can pass a full turn while EulerAngles reports a single one, so the two are
  // compared modulo 360.
  EXPECT_NEAR(Mathf::DeltaAngle(swing->transform().EulerAngles().y, yaw), 0, 0.01f);
  EXPECT_NEAR(swing->transform().EulerAngles().x, 0, kTolerance);
}

}  // namespace
}  // namespace corvel::test
