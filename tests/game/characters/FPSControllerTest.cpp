// The first-person controller on this device's character: moving through the real motor, and the
// look with its damping, limits, zoom, recoil and boost.

#include "PlayerControlWorld.h"

#include <cmath>

#include "engine/render/Camera.h"

namespace corvel::test {
namespace {

constexpr float kSpeedTolerance = 0.05f;
constexpr float kAngleTolerance = 0.01f;

// Holds `stick` for a second, as an input controller would each frame, and returns the body's
// horizontal velocity.
Vector3 HoldStick(PlayerControlWorld& w, const Vector3& stick) {
  // Fifty frames of 0.02 s, so the run-up to speed is over before the velocity is read after the
  // last one.
  for (int i = 0; i < 50; ++i) {
    w.fps->MoveCommand(stick, false);
    w.Frames(1);
  }
  return w.Velocity();
}

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << actual;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << actual;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << actual;
}

TEST(FPSControllerTest, TheStickIsSoftNearTheCentreAndMovesAlongTheHeading) {
  // Upright the body state walks at 3, the motor's ellipse gives 5 in every direction: a full
  // stick asks 15 m/s.
  const float d = std::sqrt(0.5f);
  // Speed grows with the square of the stick's length, cut to 1, along its direction. {0.3, 0,
  // -0.4} is 0.5 long: 15 × 0.25 = 3.75 m/s along (0.6, -0.8) gives (2.25, -3). {1, 0, 1} is cut
  // to length 1 and gives 15 m/s on the diagonal. The last row's 1 m/s is a quarter of 4.
  const struct {
    const char* name;
    bool camera;
    float characterYaw;
    Vector3 cameraEuler;  // the camera's own rotation in the character
    Vector3 stick;
    bool sprint;
    int sits;
    Vector3 velocity;
  } cases[] = {
      {"full stick ahead", true, 0, {}, {0, 0, 1}, false, 0, {0, 0, 15}},
      {"half stick gives a quarter", true, 0, {}, {0.5f, 0, 0}, false, 0, {3.75f, 0, 0}},
      {"a short diagonal keeps its direction", true, 0, {}, {0.3f, 0, -0.4f}, false, 0, {2.25f, 0, -3}},
      {"longer than the stick's reach counts as full", true, 0, {}, {1, 0, 1}, false, 0, {15 * d, 0, 15 * d}},
      {"the character's heading without a camera", false, 90, {}, {0, 0, 1}, false, 0, {15, 0, 0}},
      {"the camera's pitch and roll are dropped", true, -90, {40, 0, 25}, {0, 0, 1}, false, 0, {-15, 0, 0}},
      {"the camera's own heading counts", true, 0, {-20, 45, 0}, {0, 0, 1}, false, 0, {15 * d, 0, 15 * d}},
      {"sprint runs at the top speed", true, 0, {}, {0, 0, 1}, true, 0, {0, 0, 25}},
      {"the first lower stance is slower", true, 0, {}, {0, 0, 1}, false, 1, {0, 0, 7.5f}},
      {"the second lower stance, half stick", true, 0, {}, {0, 0, 0.5f}, false, 2, {0, 0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerControlWorld w;
    w.SpawnPlayer(c.camera, Quaternion::Euler(0, c.characterYaw, 0), Quaternion::Euler(c.cameraEuler));
    for (int i = 0; i < c.sits; ++i) w.fps->Sit();
    w.fps->Sprint(c.sprint);
    ExpectNear(HoldStick(w, c.stick), c.velocity, kSpeedTolerance);
    // Compared exactly, so the cut to length 1 and the soft response must not be written back into
    // this field: {1, 0, 1} stays {1, 0, 1}.
    EXPECT_EQ(w.fps->inputDirection, c.stick) << "the request as given";
  }
}

TEST(FPSControllerTest, LettingGoStopsAndAJumpCommandLeavesTheGround) {
  PlayerControlWorld w;
  w.SpawnPlayer();
  HoldStick(w, {0, 0, 1});
  ExpectNear(HoldStick(w, {}), {}, kSpeedTolerance);

  // The jump is asked for in a single frame and withdrawn, so the five frames after it show that
  // the rise goes on without the command.
  w.fps->MoveCommand({}, true);
  w.Frames(1);
  w.fps->MoveCommand({}, false);
  w.Frames(5);
  EXPECT_TRUE(w.motor->IsJumping());
  EXPECT_GT(w.character->transform().Position().y, 0.3f);
}

// Aims by (x, y) for one frame and lets go.
void Flick(PlayerControlWorld& w, Vector2 aim, int framesAfter = 0) {
  // An aim stays in force until the next call replaces it, so the empty aim after one frame is
  // what limits the flick to a single step of 15 degrees a unit.
  w.fps->Aim(aim);
  w.Frames(1);
  w.fps->Aim({});
  w.Frames(framesAfter);
}

TEST(FPSControllerTest, TheCharacterTakesTheHeadingAndTheCameraThePitch) {
  // 15 degrees per unit of look input; at 50 frames a second the default damping follows at once.
  const struct {
    bool camera;
    float spawnYaw;
  } cases[] = {{true, 0}, {true, 90}, {false, 0}, {false, -45}};
  for (const auto& c : cases) {
    SCOPED_TRACE(Str("camera ", c.camera, ", spawned facing ", c.spawnYaw));
    PlayerControlWorld w;
    w.SpawnPlayer(c.camera, Quaternion::Euler(0, c.spawnYaw, 0));
    // 2 units turn 30 degrees and 1 unit raises the look by 15. The turn is added to the spawn
    // heading, so a character spawned at -45 ends at -15.
    Flick(w, {2, 1});
    const Transform& body = w.character->transform();
    EXPECT_NEAR(PlayerControlWorld::Heading(body), c.spawnYaw + 30, kAngleTolerance);
    if (c.camera) {
      EXPECT_NEAR(PlayerControlWorld::Pitch(body), 0, kAngleTolerance) << "the body stays upright";
      EXPECT_NEAR(PlayerControlWorld::Heading(*w.camera), c.spawnYaw + 30, kAngleTolerance);
      EXPECT_NEAR(PlayerControlWorld::Pitch(*w.camera), 15, kAngleTolerance) << "positive input looks up";
    } else {
      EXPECT_NEAR(PlayerControlWorld::Pitch(body), 15, kAngleTolerance);
    }
  }
}

TEST(FPSControllerTest, DampingClosesAShareOfTheGapEachFrameWithoutOvershoot) {
  PlayerControlWorld w;
  w.SpawnPlayer();
  w.fps->DampingSpeed = 30;  // 60 % of the gap per frame of 0.02 s
  Flick(w, {1, 0});
  const Transform& body = w.character->transform();
  // The target of 15 outlives the released aim: the first frame covers 0.6 × 15 = 9, the next adds
  // 0.6 × 6 to reach 12.6, and the rest closes in from below.
  float heading = PlayerControlWorld::Heading(body);
  EXPECT_NEAR(heading, 9, kAngleTolerance);
  w.Frames(1);
  EXPECT_NEAR(PlayerControlWorld::Heading(body), 12.6f, kAngleTolerance);
  for (int i = 0; i < 30; ++i) {
    w.Frames(1);
    const float next = PlayerControlWorld::Heading(body);
    EXPECT_GE(next, heading - 1e-4f);
    EXPECT_LE(next, 15 + 1e-4f);
    heading = next;
  }
  EXPECT_NEAR(heading, 15, kAngleTolerance);
}

TEST(FPSControllerTest, PitchStopsAtTheLimitsOfTheCurrentBodyState) {
  // Upright -60..60, first lower stance -30..20.
  PlayerControlWorld w;
  w.SpawnPlayer();
  // Ten flicks ask for 150 degrees, far past the limit of 60.
  for (int i = 0; i < 10; ++i) Flick(w, {0, 1});
  EXPECT_NEAR(PlayerControlWorld::Pitch(*w.camera), 60, kAngleTolerance);

  w.fps->Aim({});
  w.fps->Sit();
  // One frame is enough to bring the view from 60 down into the narrower range, with no look input
  // at all.
  w.Frames(1);
  ASSERT_EQ(w.character->MovementIndex, 1);
  EXPECT_NEAR(PlayerControlWorld::Pitch(*w.camera), 20, kAngleTolerance);
  EXPECT_EQ(w.fps->maximumY, 20);

  // The aim stopped at the limit as well: looking down responds from there at once.
  Flick(w, {0, -1});
  // 20 - 15 = 5. An aim left at 60 or more would still hold the view at 20 after this flick.
  EXPECT_NEAR(PlayerControlWorld::Pitch(*w.camera), 5, kAngleTolerance);
  for (int i = 0; i < 10; ++i) Flick(w, {0, -1});
  EXPECT_NEAR(PlayerControlWorld::Pitch(*w.camera), -30, kAngleTolerance);
}

TEST(FPSControllerTest, AFullTurnRestartsTheHeadingAtZeroWithoutAJump) {
  PlayerControlWorld w;
  w.SpawnPlayer();
  w.fps->Aim({1, 0});  // 15 degrees a frame
  for (int frame = 1; frame <= 30; ++frame) {
    w.Frames(1);
    EXPECT_LT(std::fabs(w.fps->rotationX), 360) << "frame " << frame;
    // Both sides are compared as signed differences, because the heading may be given as 300 or as
    // -60 for the same direction, as in frame 20.
    const float expected = Mathf::DeltaAngle(0, 15.0f * frame);
    EXPECT_NEAR(Mathf::DeltaAngle(PlayerControlWorld::Heading(w.character->transform()), expected), 0, kAngleTolerance)
        << "frame " << frame;
  }
  EXPECT_NEAR(w.fps->rotationX, 90, kAngleTolerance) << "restarted after 24 frames";
  // 30 × 15 = 450 degrees, less one full turn. The two values must restart together; with only one
  // of them taken back they would lie 360 degrees apart.
  EXPECT_NEAR(w.fps->rotationXtemp, 90, kAngleTolerance);
}

TEST(FPSControllerTest, ZoomNarrowsTheViewHalfWayEachFrameAndSlowsTheLook) {
  PlayerControlWorld w;
  w.SpawnPlayer();
  const Camera& view = *w.camera->Find("MainCamera")->gameObject().GetComponent<Camera>();
  EXPECT_EQ(w.fps->fovTemp, 40) << "the camera's own";
  w.fps->Zoom(20, {0.1f, -0.05f, 0.3f});
  EXPECT_TRUE(w.fps->zooming);
  // Each frame halves the gap to 20, starting from 40: 30, 25, 22.5.
  for (float fov : {30.0f, 25.0f, 22.5f}) {
    w.Frames(1);
    EXPECT_NEAR(view.fieldOfView, fov, 1e-4f);
  }
  Flick(w, {1, 0});
  // The turn is scaled by the zoom asked for, 20 / 40, and not by the view reached so far, which
  // is 21.25 in this frame and would give nearly 8 degrees.
  EXPECT_NEAR(PlayerControlWorld::Heading(w.character->transform()), 7.5f, kAngleTolerance)
      << "half the view, half the turn";

  // The same call made while zoomed ends the zoom, whatever its arguments would otherwise set.
  w.fps->Zoom(20);
  EXPECT_FALSE(w.fps->zooming);
  EXPECT_EQ(w.fps->aimPosition, Vector3::Zero()) << "the aim offset goes with the zoom";
  w.Frames(1);
  // The flick's frame had narrowed the view to 21.25, and half the way from there to 40 is 30.625.
  EXPECT_NEAR(view.fieldOfView, 30.625f, 1e-3f) << "back towards the normal view";
  Flick(w, {1, 0});
  EXPECT_NEAR(PlayerControlWorld::Heading(w.character->transform()), 22.5f, kAngleTolerance);
}

TEST(FPSControllerTest, RecoilAndBoostFadeFrameByFrame) {
  PlayerControlWorld w;
  w.SpawnPlayer();
  w.fps->Kick({10, 4});
  w.fps->Boost(3);
  w.Frames(1);
  // A twentieth of the kick goes before it is shown; the boost drifts back by its gap per second.
  EXPECT_NEAR(PlayerControlWorld::Heading(w.character->transform()), 9.5f, kAngleTolerance);
  EXPECT_NEAR(PlayerControlWorld::Pitch(*w.camera), 3.8f, kAngleTolerance);
  // The boost returns towards 1: 3 - (3 - 1) × 0.02 = 2.96.
  EXPECT_NEAR(w.motor->boostMults, 2.96f, 1e-4f);
  w.Frames(49);
  // Fifty frames in all, counting the one above. The kick is an offset on top of the look, so the
  // heading falls back towards the spawn heading instead of keeping the turn.
  EXPECT_NEAR(PlayerControlWorld::Heading(w.character->transform()), 10 * std::pow(0.95f, 50.0f), kAngleTolerance);
  EXPECT_NEAR(w.motor->boostMults, 1 + 2 * std::pow(0.98f, 50.0f), 1e-3f);

  w.fps->Stun(6);
  // Stun replaces what is left of the upward kick, about 0.3 by now, and does not add to it.
  EXPECT_EQ(w.fps->kickPower.y, 6);
  EXPECT_NEAR(w.fps->kickPower.x, 10 * std::pow(0.95f, 50.0f), 1e-4f) << "the heading kick stays";
}

TEST(FPSControllerTest, TheLookRunsOnlyForThisDevicesCharacterWhileLockedOrOnTouch) {
  const struct {
    const char* name;
    bool locked;
    bool touch;
    bool mine;
    bool turns;
  } cases[] = {
      {"locked pointer", true, false, true, true},
      {"free pointer", false, false, true, false},
      {"touch controls", false, true, true, true},
      {"someone else's character", true, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerControlWorld w;
    w.SpawnPlayer();
    // Set after spawning, because spawning can lock the pointer itself and would undo the row's
    // free pointer.
    MouseLock::SetIsMobileControl(c.touch);
    MouseLock::SetMouseLocked(c.locked);
    if (!c.mine) w.character->UserID = "someone else";
    w.fps->Kick({0, 0});
    Flick(w, {1, 1}, 1);
    // One degree merely separates a look that ran, 15 degrees on both axes, from one that did not.
    EXPECT_EQ(std::fabs(PlayerControlWorld::Heading(w.character->transform())) > 1, c.turns);
    EXPECT_EQ(std::fabs(PlayerControlWorld::Pitch(*w.camera)) > 1, c.turns);
  }
}

TEST(FPSControllerTest, FixedRotationZeroesTheLook) {
  PlayerControlWorld w;
  w.SpawnPlayer(true, Quaternion::Euler(0, 30, 0));
  w.fps->Aim({2, 2});
  w.Frames(3);
  // The aim is deliberately still held at 30 degrees a frame, so the look stays at the start
  // heading only if this call clears the input along with the 90 degrees already turned.
  w.fps->FixedRotation();
  w.Frames(1);
  EXPECT_EQ(w.fps->mouseDirection, Vector2::Zero());
  EXPECT_NEAR(PlayerControlWorld::Heading(w.character->transform()), 30, kAngleTolerance) << "the start heading";
  EXPECT_NEAR(PlayerControlWorld::Pitch(*w.camera), 0, kAngleTolerance);
}

}  // namespace
}  // namespace corvel::test
