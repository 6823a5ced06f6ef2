// The character motor on a level built in code, stepped in whole fixed steps of 0.02 s.

#include "tests/engine/physics/PhysicsFixture.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/CharacterController.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterMotor.h"

namespace corvel::test {
namespace {

// Checks the character motor by setting its input fields, running fixed physics steps and reading
// back velocity, position, state flags and the messages it sent. Three small components support
// this: one records the messages in order, one moves a platform, one stands in for a ladder.
// Character() builds an object with controller, recorder and motor, and StandingCharacter() also
// lets it settle on the ground. Several tests run a table of cases in one world, so they place the
// characters apart. The fixture's `recorder` belongs to the character built last, and a test that
// needs an earlier one has to keep its pointer.
class MotorMessageRecorder : public Component {
public:
  static void Messages(MessageTable& t) {
    t.On("OnJump", &MotorMessageRecorder::OnJump);
    t.On("OnLand", &MotorMessageRecorder::OnLand);
    t.On("OnFall", &MotorMessageRecorder::OnFall);
    t.On("OnExternalVelocity", &MotorMessageRecorder::OnExternalVelocity);
  }
  void OnJump() { names.push_back("OnJump"); }
  void OnLand() { names.push_back("OnLand"); }
  void OnFall() { names.push_back("OnFall"); }
  void OnExternalVelocity() { names.push_back("OnExternalVelocity"); }
  int Count(const std::string& name) const { return static_cast<int>(std::count(names.begin(), names.end(), name)); }
  // Kept in order of arrival, so a test can compare the whole sequence and not just count one
  // message.
  std::vector<std::string> names;
};

// Moves its object by `velocity` each physics step, as a moving platform.
class PlatformMover : public Component {
public:
  void FixedUpdate() override {
    // The displacement of a single step: at 2 m/s and 0.02 s the platform moves 0.04 m.
    transform().SetPosition(transform().Position() + velocity * world().Time().DeltaTime());
  }
  Vector3 velocity;
};

// A ladder's trigger: climbs the motor each physics step while `speed` is set.
class LadderStub : public Component {
public:
  void FixedUpdate() override {
    // At speed 0 Climb is not called at all, which is how a test takes the character off the
    // ladder. The stub must sit on the motor's own object.
    if (speed != 0) GetComponent<CharacterMotor>()->Climb(speed);
  }
  float speed = 0;
};

Vector3 Horizontal(const Vector3& v) { return {v.x, 0, v.z}; }

class CharacterMotorTest : public PhysicsFixture {
protected:
  static constexpr float kTakeOffSpeed = 5.656854f;  // √(2 × 1.6 × 10)
  // Used both as the controller's skin width and as the height of the feet above the ground at
  // rest, so the two cannot drift apart.
  static constexpr float kSkin = 0.08f;

  CharacterMotorTest() {
    world.Registry().Register<CharacterMotor>();
    world.Registry().Register<MotorMessageRecorder>();
    world.Registry().Register<PlatformMover>();
    world.Registry().Register<LadderStub>();
  }

  // A standard character with its feet at `feet`.
  CharacterMotor* Character(const Vector3& feet, int layer = 0) {
    GameObject* go = world.CreateGameObject("player");
    go->SetLayer(layer);
    go->transform().SetPosition(feet);
    auto* cc = go->AddComponent<CharacterController>();
    cc->center = {0, 0.9f, 0};
    cc->height = 1.8f;
    cc->radius = 0.3f;
    cc->stepOffset = 0.3f;
    cc->slopeLimit = 45;
    cc->skinWidth = kSkin;
    // Replaces the pointer to the previous character's recorder. The motor is added last, when the
    // controller it moves is already on the object.
    recorder = go->AddComponent<MotorMessageRecorder>();
    return go->AddComponent<CharacterMotor>();
  }
  // Standing on the ground after a few steps, its feet the collider's skin above it.
  CharacterMotor* StandingCharacter(const Vector3& feet = {0, 0, 0}) {
    CharacterMotor* motor = Character(feet + Vector3::Up() * kSkin);
    // Five steps, 0.1 s, let the motor find the ground before a test gives it input.
    Steps(5);
    return motor;
  }

  // Leaves out the vertical part, so falling or being pressed to the ground does not count as
  // walking speed.
  float Speed(const CharacterMotor* motor) const { return Horizontal(motor->movement.velocity).Magnitude(); }

  MotorMessageRecorder* recorder = nullptr;
};

TEST_F(CharacterMotorTest, JumpLeavesAtTheTakeOffSpeed) {
  Ground();
  CharacterMotor* motor = StandingCharacter();
  ASSERT_TRUE(motor->IsGrounded());
  motor->inputJump = true;
  Steps(1);
  EXPECT_TRUE(motor->IsJumping());
  EXPECT_FALSE(motor->IsGrounded());
  EXPECT_NEAR(motor->movement.velocity.y, kTakeOffSpeed, 0.01f);
  // The first step already travels at the full take-off speed: 5.657 × 0.02 ≈ 0.113 m above the
  // resting height of 0.08 m, so the feet are near 0.193 m.
  EXPECT_NEAR(motor->transform().Position().y, kSkin + kTakeOffSpeed * kStep, 0.01f);
  EXPECT_EQ(recorder->Count("OnJump"), 1);
}

TEST_F(CharacterMotorTest, AirborneGravityPerSecondWithAndWithoutHoldingTheButton) {
  struct Case {
    bool hold;
    float perSecond;  // vertical speed lost per second early in the jump
  };
  // Holding the button gives gravity back within the extra-height window (1.6 ÷ 5.66 ≈ 0.28 s).
  Ground();
  for (const Case c : {Case{false, 20}, Case{true, 10}}) {
    // The two cases stand 10 m apart, so the first character is not in the way of the second.
    CharacterMotor* motor = StandingCharacter({c.hold ? 5.0f : -5.0f, 0, 0});
    motor->inputJump = true;
    Steps(1);
    // The press itself is over after one step; from here the button is either kept down or let go,
    // and that alone separates the two cases.
    motor->inputJump = c.hold;
    float last = motor->movement.velocity.y;
    // With the take-off step this makes six steps, 0.12 s, well inside the extra-height window of
    // 0.28 s. Each step should take 20 × 0.02 = 0.4 m/s off the speed, or 0.2 m/s with the button
    // held.
    for (int i = 0; i < 5; ++i) {
      Steps(1);
      EXPECT_NEAR(last - motor->movement.velocity.y, c.perSecond * kStep, 1e-3f) << "hold " << c.hold << " step " << i;
      last = motor->movement.velocity.y;
    }
  }
}

TEST_F(CharacterMotorTest, FallSpeedIsCappedAtMaxFallSpeed) {
  Ground();
  CharacterMotor* motor = Character({0, 100, 0});
  float lowest = 0;
  // 100 steps are 2 s. Even uncapped, at 20 m/s² the drop would be about 40 m, so a start at 100 m
  // keeps the character in the air throughout.
  for (int i = 0; i < 100; ++i) {
    Steps(1);
    // The minimum over the whole fall is kept, so passing the limit for a single step would show
    // as well.
    lowest = std::min(lowest, motor->movement.velocity.y);
  }
  EXPECT_NEAR(lowest, -motor->maxFallSpeed, 1e-3f);
  EXPECT_TRUE(motor->IsFalling());
}

TEST_F(CharacterMotorTest, JumpPressedShortlyBeforeLandingStartsOnLanding) {
  Ground();
  // A reference drop finds the step that lands.
  CharacterMotor* reference = Character({0, 2, 0});
  // Kept aside because each later call of Character() points `recorder` at the newer character.
  MotorMessageRecorder* referenceRecorder = recorder;
  int landStep = -1;
  for (int i = 0; i < 200 && landStep < 0; ++i) {
    Steps(1);
    if (referenceRecorder->Count("OnLand") > 0) landStep = i;
  }
  ASSERT_GT(landStep, 20);
  ASSERT_TRUE(reference->IsGrounded());

  struct Case {
    int stepsEarly;  // the press, held, this many steps before the step after landing
    bool jumps;
  };
  float x = 5;
  // The press counts from the moment it was made, although the button stays down: 2 and 5 steps
  // before (0.04 s and 0.1 s) still start a jump, 15 steps (0.3 s) are too old.
  for (const Case c : {Case{2, true}, Case{5, true}, Case{15, false}, Case{30, false}}) {
    CharacterMotor* motor = Character({x, 2, 0});
    x += 5;
    for (int i = 0; i <= landStep; ++i) {
      // With stepsEarly 2 the press falls on step landStep − 1. The loop ends with the landing at
      // landStep, and the one further step below is the second after the press, where the jump has
      // to start.
      if (i == landStep + 1 - c.stepsEarly) motor->inputJump = true;
      Steps(1);
    }
    ASSERT_EQ(recorder->Count("OnLand"), 1) << c.stepsEarly;
    Steps(1);
    EXPECT_EQ(motor->IsJumping(), c.jumps) << c.stepsEarly;
    EXPECT_EQ(recorder->Count("OnJump"), c.jumps ? 1 : 0) << c.stepsEarly;
    if (c.jumps) {
      EXPECT_NEAR(motor->movement.velocity.y, kTakeOffSpeed, 0.01f) << c.stepsEarly;
    }
  }
}

TEST_F(CharacterMotorTest, SpeedInADirectionIsTheEllipseOfTheLimits) {
  GameObject* go = world.CreateGameObject("motor");
  // This motor has no controller and is never stepped; the test only calls its speed calculation.
  auto* motor = go->AddComponent<CharacterMotor>();
  motor->maxForwardSpeed = 8;
  motor->maxSidewaysSpeed = 4;
  motor->maxBackwardsSpeed = 2;
  const float diagonal = std::sqrt(0.5f);
  // The forward factor is F × b ÷ S × b, so a boost counts twice more along the forward axis.
  struct Case {
    Vector3 direction;
    float boost;
    float speed;
  };
  // On the diagonal the ellipse with half axes 8 and 4 gives 1 ÷ √(0.5/64 + 0.5/16) = 5.0596. The
  // direction's length does not matter, as {0, 0, 0.5} still gives 8, and a zero direction gives
  // 0. With boost 2 the forward factor is 8 × 2 ÷ 4 × 2 = 8, times the boosted sideways speed 4 ×
  // 2 = 8, which makes 64; straight sideways it is only 8.
  for (const Case c : {Case{{0, 0, 0}, 1, 0}, Case{{0, 0, 1}, 1, 8}, Case{{0, 0, -1}, 1, 2}, Case{{1, 0, 0}, 1, 4},
                       Case{{-1, 0, 0}, 1, 4}, Case{{0, 0, 0.5f}, 1, 8}, Case{{diagonal, 0, diagonal}, 1, 5.0596f},
                       Case{{0, 0, 1}, 2, 64}, Case{{1, 0, 0}, 2, 8}}) {
    motor->boostMults = c.boost;
    EXPECT_NEAR(motor->MaxSpeedInDirection(c.direction), c.speed, 1e-3f)
        << Str(c.direction.x, " ", c.direction.z, " boost ", c.boost);
  }
}

TEST_F(CharacterMotorTest, InputLengthScalesTheSteadySpeed) {
  Ground();
  struct Case {
    Vector3 input;
    float speed;
  };
  // The input's length multiplies the direction's top speed of 5.
  float x = -40;
  for (const Case c : {Case{{0, 0, 3}, 15}, Case{{0, 0, 1.5f}, 7.5f}, Case{{0, 0, 0.5f}, 2.5f}, Case{{-1.5f, 0, 0}, 7.5f},
                       Case{{0, 0, -1}, 5}, Case{{0, 0, 0}, 0}}) {
    CharacterMotor* motor = StandingCharacter({x, 0, -40});
    // Starting places 15 m apart leave room for the sideways case, which covers at most 7.5 × 1.4
    // s = 10.5 m.
    x += 15;
    motor->inputMoveDirection = c.input;
    Steps(60);
    EXPECT_NEAR(Speed(motor), c.speed, 0.01f) << c.input.x << " " << c.input.z;
    // Measures the distance covered as well, so the velocity field cannot merely claim the speed:
    // at 15 m/s ten steps must move the body 3 m.
    const Vector3 before = motor->transform().Position();
    Steps(10);
    EXPECT_NEAR(Horizontal(motor->transform().Position() - before).Magnitude(), c.speed * 10 * kStep, 0.02f)
        << c.input.x << " " << c.input.z;
    EXPECT_TRUE(motor->IsGrounded());
    // Stops this character, since it stays in the world and would go on walking during the later
    // cases.
    motor->inputMoveDirection = Vector3::Zero();
  }
}

TEST_F(CharacterMotorTest, GroundAccelerationIsLimitedAfterTheFirstHalfStep) {
  Ground();
  CharacterMotor* motor = StandingCharacter({0, 0, -40});
  motor->inputMoveDirection = {0, 0, 3};
  // The target speed is 3 × 5 = 15 m/s: half the gap is 7.5, and the step's limit adds 30 × 0.02 =
  // 0.6, so the speed after one step is 8.1 m/s.
  Steps(1);
  // From rest the direction test fails, so half the gap closes at once, then one step's limit.
  EXPECT_NEAR(Speed(motor), 7.5f + 30 * kStep, 0.01f);
  float last = Speed(motor);
  int limited = 0;
  // The remaining 6.9 m/s take eleven full gains of 0.6 and a smaller last one, so 20 steps are
  // enough to arrive.
  for (int i = 0; i < 20; ++i) {
    Steps(1);
    const float gain = Speed(motor) - last;
    EXPECT_LE(gain, 30 * kStep + 1e-3f) << i;
    if (std::fabs(gain - 30 * kStep) < 1e-3f) ++limited;
    last = Speed(motor);
  }
  // Without this count an acceleration far below the limit would also pass the upper bound checked
  // in the loop.
  EXPECT_GE(limited, 10);
  EXPECT_NEAR(Speed(motor), 15, 0.01f);
}

TEST_F(CharacterMotorTest, SharpTurnsHalveTheGapAtOnce) {
  Ground();
  struct Case {
    float degrees;
    bool halves;
  };
  float x = -40;
  for (const Case c : {Case{20, false}, Case{90, true}, Case{180, true}}) {
    CharacterMotor* motor = StandingCharacter({x, 0, -40});
    x += 10;
    motor->inputMoveDirection = {0, 0, 3};
    // One second is enough to reach the full 15 m/s, so that each turn starts from the same speed.
    Steps(50);
    ASSERT_NEAR(Speed(motor), 15, 0.01f);
    const Vector3 before = Horizontal(motor->movement.velocity);
    const float rad = c.degrees * Mathf::Deg2Rad;
    const Vector3 desired = Vector3(std::sin(rad), 0, std::cos(rad)) * 15;
    // The input's length multiplies the top speed of 5, so dividing by 5 gives an input of length
    // 3 and keeps the wanted speed at 15 m/s.
    motor->inputMoveDirection = desired / 5;
    Steps(1);
    const Vector3 change = Vector3::ClampMagnitude(desired - before, 30 * kStep);
    // For 180 degrees the mean of +15 and −15 along z is 0, and the limited change then leaves
    // −0.6 m/s. For 20 degrees nothing is halved: the old velocity only moves 0.6 m/s towards the
    // new one.
    const Vector3 expected = (c.halves ? (before + desired) * 0.5f : before) + change;
    const Vector3 got = Horizontal(motor->movement.velocity);
    EXPECT_NEAR(got.x, expected.x, 0.02f) << c.degrees;
    EXPECT_NEAR(got.z, expected.z, 0.02f) << c.degrees;
  }
}

TEST_F(CharacterMotorTest, NoControlIgnoresMoveAndJump) {
  Ground();
  CharacterMotor* motor = StandingCharacter();
  motor->SetControllable(false);
  motor->inputMoveDirection = {0, 0, 3};
  motor->inputJump = true;
  Steps(20);
  EXPECT_NEAR(Speed(motor), 0, 1e-3f);
  EXPECT_FALSE(motor->IsJumping());
  EXPECT_TRUE(motor->IsGrounded());
  EXPECT_EQ(motor->GetDirection(), Vector3::Zero());

  motor->SetControllable(true);
  motor->inputMoveDirection = {0, 0, 3};
  motor->inputJump = true;
  // Control has been given back before this call, so the zero direction below comes from Reset and
  // not from the lost control.
  motor->Reset();
  EXPECT_EQ(motor->GetDirection(), Vector3::Zero());
  EXPECT_FALSE(motor->inputJump);
}

TEST_F(CharacterMotorTest, TooSteepGroundSlidesDownhillAtTheSlidingSpeed) {
  constexpr float kDegrees = 60;
  // A long ramp rising along +x from x = 0.
  Quaternion turn = Quaternion::Euler(0, 0, kDegrees);
  // The sign is chosen by looking at the result, so the ramp rises along +x whichever way a
  // positive angle turns.
  if ((turn * Vector3::Right()).y < 0) turn = Quaternion::Euler(0, 0, -kDegrees);
  const Vector3 along = turn * Vector3::Right();
  // The centre lies 20 m up the slope and half the thickness below it, so the top face of the 40 m
  // box runs from the origin to 40 m along the slope.
  BoxCollider* ramp = Box("ramp", along * 20 - turn * Vector3::Up() * 0.5f, {40, 1, 40});
  ramp->transform().SetRotation(turn);

  struct Case {
    const char* name;
    Vector3 input;  // unit stick directions
    float top;      // 15 m/s, the input along the slope counting 0.4
  };
  float z = -12;
  // Input along the slope counts 0.4 of the sliding speed, 0.4 × 15 = 6 m/s: against the slide 15
  // − 6 = 9, with it 15 + 6 = 21.
  for (const Case c : {Case{"none", {0, 0, 0}, 15}, Case{"uphill", {1, 0, 0}, 9}, Case{"downhill", {-1, 0, 0}, 21}}) {
    // Starting 25 m up leaves enough ramp for the fastest case, which slides no more than 21 m in
    // the second simulated.
    const Vector3 start = Vector3(0, 0, z) + along * 25 + Vector3::Up() * 0.3f;
    z += 12;
    CharacterMotor* motor = Character(start);
    motor->inputMoveDirection = c.input;
    float fastest = 0;
    bool slid = false;
    for (int i = 0; i < 50; ++i) {
      Steps(1);
      // The full length of the velocity is used here, not Speed(), because sliding on a 60 degree
      // slope is largely vertical.
      fastest = std::max(fastest, motor->movement.velocity.Magnitude());
      slid = slid || motor->IsSliding();
    }
    EXPECT_TRUE(slid) << c.name;
    EXPECT_TRUE(motor->IsGrounded()) << c.name;
    EXPECT_LT(motor->transform().Position().x, start.x - 3) << c.name;
    EXPECT_NEAR(fastest, c.top, 0.05f) << c.name;
    // No sideways drift without sideways input.
    EXPECT_NEAR(motor->transform().Position().z, start.z, 0.01f) << c.name;
  }
}

TEST_F(CharacterMotorTest, NonDrivenMotorKeepsOnlyAGroundFlagFromItsRay) {
  constexpr int kGroundLayer = 8;
  struct Case {
    const char* name;
    int groundLayer;  // -1: no ground
    bool ownFloor;    // a collider of its own just under its feet, on the ground layer
    bool grounded;
  };
  float x = -40;
  for (const Case c : {Case{"ground on the ray's layer", kGroundLayer, false, true},
                       Case{"ground on another layer", 0, false, false},
                       Case{"only its own collider", -1, true, false}, Case{"nothing", -1, false, false}}) {
    // The box's top face is at height 0, exactly at the feet. For −1 no ground is made.
    if (c.groundLayer >= 0) Box(Str("ground ", c.name), {x, -0.5f, 0}, {4, 1, 4}, c.groundLayer);
    CharacterMotor* motor = Character({x, 0, 0});
    // Turning the component off is what makes the motor non-driven. The input set next is there to
    // show that it no longer moves the body.
    motor->isEnabled = false;
    motor->inputMoveDirection = {0, 0, 3};
    if (c.ownFloor) {
      BoxCollider* floor = Box(Str("own floor ", c.name), {x, -0.1f, 0}, {1, 0.2f, 1}, kGroundLayer);
      // As a child of the character the box becomes a collider of its own, which the ground ray
      // must not take for ground, although its layer matches and its top is at the feet.
      floor->transform().SetParent(&motor->transform());
    }
    const Vector3 before = motor->transform().Position();
    Steps(10);
    EXPECT_EQ(motor->IsGrounded(), c.grounded) << c.name;
    EXPECT_EQ(motor->transform().Position(), before) << c.name;
    x += 10;
  }
}

TEST_F(CharacterMotorTest, GroundTransitionsSendTheirMessages) {
  Ground();
  // Dropped from a height: it leaves the ground it was assumed to stand on, then lands.
  CharacterMotor* motor = Character({0, 1, 0});
  // The fall of 1 m takes about 0.32 s at 20 m/s², so 40 steps (0.8 s) include the landing.
  Steps(40);
  EXPECT_EQ(recorder->names, (std::vector<std::string>{"OnFall", "OnLand"}));
  ASSERT_TRUE(motor->IsGrounded());

  motor->inputJump = true;
  Steps(1);
  motor->inputJump = false;
  Steps(60);
  // No OnFall stands between OnJump and the second OnLand: leaving the ground by a jump is not
  // reported as a fall.
  EXPECT_EQ(recorder->names, (std::vector<std::string>{"OnFall", "OnLand", "OnJump", "OnLand"}));

  // An imposed velocity takes the motor off the ground at once, before another step has run. It is
  // announced by its own message, again without OnFall.
  motor->SetVelocitys({0, 4, 0});
  EXPECT_FALSE(motor->IsGrounded());
  Steps(60);
  EXPECT_EQ(recorder->names,
            (std::vector<std::string>{"OnFall", "OnLand", "OnJump", "OnLand", "OnExternalVelocity", "OnLand"}));
  EXPECT_TRUE(motor->IsGrounded());
}

TEST_F(CharacterMotorTest, WalkingOffAnEdgeFallsAndFallsFreely) {
  // The edge is 2 m ahead of the character and this test has no other ground, so once over it
  // there is nothing to land on.
  Box("ledge", {0, -0.5f, 0}, {4, 1, 4});
  CharacterMotor* motor = StandingCharacter();
  motor->inputMoveDirection = {0, 0, 3};
  Steps(25);
  EXPECT_EQ(recorder->Count("OnFall"), 1);
  EXPECT_EQ(recorder->Count("OnJump"), 0);
  EXPECT_FALSE(motor->IsGrounded());
  Steps(30);
  EXPECT_TRUE(motor->IsFalling());
}

TEST_F(CharacterMotorTest, ColliderTakesTheShapeOfTheBodyState) {
  Ground();
  CharacterMotor* motor = StandingCharacter();
  corvel::MotorPreset crouch;
  crouch.Center = {0, 0.5f, 0};
  crouch.Height = 1.0f;
  crouch.Redius = 0.35f;
  // Lands at index 1, behind the upright preset the motor already has at index 0; that one gives
  // the height of 1.8 in the first check.
  motor->MotorPreset.push_back(crouch);
  CharacterController* cc = motor->controller.Get();
  ASSERT_NE(cc, nullptr);
  Steps(1);
  EXPECT_FLOAT_EQ(cc->height, 1.8f);
  motor->MovementIndex = 1;
  Steps(1);
  EXPECT_FLOAT_EQ(cc->height, 1.0f);
  EXPECT_FLOAT_EQ(cc->radius, 0.35f);
  EXPECT_EQ(cc->center, crouch.Center);
  // An index without a preset leaves the shape as it is.
  motor->MovementIndex = 5;
  Steps(1);
  EXPECT_FLOAT_EQ(cc->height, 1.0f);
}

TEST_F(CharacterMotorTest, MovingPlatformCarriesAndItsVelocityTransfersOnJump) {
  struct Case {
    MovementTransferOnJump transfer;
    float takeOffSpeedX;
  };
  float z = -20;
  for (const Case c : {Case{MovementTransferOnJump::None, 0}, Case{MovementTransferOnJump::InitTransfer, 2}}) {
    BoxCollider* platform = Box(Str("platform ", z), {0, -0.5f, z}, {6, 1, 6});
    // A kinematic body is not pulled down by gravity, so the mover alone decides where the
    // platform goes.
    platform->gameObject().AddComponent<Rigidbody>()->isKinematic = true;
    auto* mover = platform->gameObject().AddComponent<PlatformMover>();
    CharacterMotor* motor = StandingCharacter({0, 0, z});
    motor->movingPlatform.movementTransfer = c.transfer;
    mover->velocity = {2, 0, 0};
    const float startX = motor->transform().Position().x;
    Steps(25);
    // Carried half a second at 2 m/s, give or take the step it takes to notice.
    EXPECT_NEAR(motor->transform().Position().x - startX, 1.0f, 0.1f) << static_cast<int>(c.transfer);
    EXPECT_TRUE(motor->IsGrounded());
    // The motor remembers which platform it stands on and measures its velocity; both are checked
    // before the jump, which draws on them.
    EXPECT_EQ(motor->movingPlatform.activePlatform.Get(), &platform->transform());
    EXPECT_NEAR(motor->movingPlatform.platformVelocity.x, 2, 0.01f);

    motor->inputJump = true;
    Steps(1);
    motor->inputJump = false;
    EXPECT_TRUE(motor->IsJumping());
    // Without transfer the jump starts with no sideways speed of its own; with InitTransfer the
    // platform's 2 m/s are added at take-off.
    EXPECT_NEAR(motor->movement.velocity.x, c.takeOffSpeedX, 0.01f) << static_cast<int>(c.transfer);
    // Stops the platform, which would otherwise keep travelling during the next case.
    mover->velocity = Vector3::Zero();
    z += 20;
  }
}

TEST_F(CharacterMotorTest, ClimbingInTheAirRisesAndCannotStepBackOffTheLadder) {
  struct Case {
    const char* name;
    Vector3 input;
    bool movesAway;
  };
  float x = -10;
  for (const Case c : {Case{"forward", {0, 0, 1}, true}, Case{"backward", {0, 0, -1}, false},
                       Case{"still", {0, 0, 0}, false}}) {
    // Starts 5 m up in a world without ground, so rising and later falling can only come from
    // climbing and gravity.
    CharacterMotor* motor = Character({x, 5, 0});
    x += 10;
    auto* ladder = motor->gameObject().AddComponent<LadderStub>();
    motor->inputMoveDirection = c.input;
    ladder->speed = 2;
    const Vector3 start = motor->transform().Position();
    Steps(20);
    const Vector3 moved = motor->transform().Position() - start;
    // 20 steps at 2 m/s; no gravity while climbing.
    EXPECT_NEAR(moved.y, 0.8f, 0.05f) << c.name;
    // Forward input still moves the climber, but backward input has no more effect than none, so
    // the climber is not carried off the ladder.
    EXPECT_EQ(Horizontal(moved).Magnitude() > 0.1f, c.movesAway) << c.name;
    ladder->speed = 0;
    Steps(5);
    EXPECT_LT(motor->movement.velocity.y, 0) << c.name << ": falls once off the ladder";
  }
}

TEST_F(CharacterMotorTest, FrameUpdateRunsTheMotorWhenNotInThePhysicsStep) {
  Ground();
  CharacterMotor* motor = StandingCharacter();
  // From here the motor moves in the frame update instead of the physics step, and it has to reach
  // the same steady 5 m/s and stay grounded.
  motor->useFixedUpdate = false;
  motor->inputMoveDirection = {0, 0, 1};
  Steps(60);
  EXPECT_NEAR(Speed(motor), 5, 0.01f);
  EXPECT_TRUE(motor->IsGrounded());
}

TEST_F(CharacterMotorTest, CeilingCutsAHeldJump) {
  Ground();
  // The underside is at 2.5 m. A character 1.8 m tall standing 0.08 m above the ground has about
  // 0.62 m to rise, less than the jump's 1.6 m.
  Box("ceiling", {0, 2.5f + 0.5f, 0}, {10, 1, 10});
  CharacterMotor* motor = StandingCharacter();
  motor->inputJump = true;
  bool touched = false;
  for (int i = 0; i < 15 && !touched; ++i) {
    Steps(1);
    touched = motor->IsTouchingCeiling();
  }
  ASSERT_TRUE(touched);
  // The input is still pressed, so this flag can only have been cleared by touching the ceiling.
  // It is what would go on granting the extra height.
  EXPECT_FALSE(motor->jumping.holdingJumpButton);
  Steps(50);
  EXPECT_TRUE(motor->IsGrounded());
  // The button stays down for the whole test, yet there is one landing only: holding it does not
  // start a second jump.
  EXPECT_EQ(recorder->Count("OnLand"), 1);
}

TEST_F(CharacterMotorTest, TemplatesSetTheFieldsByName) {
  RegisterCharacterComponents(world.Registry());
  // Besides plain fields this covers a list of presets and nested objects. The empty first preset
  // has to keep its defaults, and movementTransfer is given as the enum's number.
  assets["templates/walker.json"] = R"({"components": [{"type": "CharacterController"}, {"type": "CharacterMotor",
    "maxForwardSpeed": 7, "MovementIndex": 1, "layerMask": 9, "useFixedUpdate": false,
    "MotorPreset": [{}, {"Center": [0, 0.5, 0], "Height": 1.0, "Redius": 0.4, "FPSCamOffset": [0, 0.8, 0]}],
    "jumping": {"baseHeight": 2.5}, "movingPlatform": {"movementTransfer": 3}, "sliding": {"slidingSpeed": 9}}]})";
  GameObject* prototype = world.LoadTemplate("templates/walker.json");
  ASSERT_NE(prototype, nullptr);
  // The checks run on an instance and not on the prototype, so the values also have to survive
  // being copied.
  GameObject* go = world.Instantiate(*prototype);
  auto* motor = go->GetComponent<CharacterMotor>();
  ASSERT_NE(motor, nullptr);
  EXPECT_FLOAT_EQ(motor->maxForwardSpeed, 7);
  EXPECT_EQ(motor->MovementIndex, 1);
  EXPECT_EQ(motor->layerMask, 9);
  EXPECT_FALSE(motor->useFixedUpdate);
  ASSERT_EQ(motor->MotorPreset.size(), 2u);
  EXPECT_FLOAT_EQ(motor->MotorPreset[0].Height, 1.8f);
  EXPECT_FLOAT_EQ(motor->MotorPreset[1].Redius, 0.4f);
  EXPECT_EQ(motor->MotorPreset[1].FPSCamOffset, Vector3(0, 0.8f, 0));
  EXPECT_FLOAT_EQ(motor->jumping.baseHeight, 2.5f);
  EXPECT_EQ(motor->movingPlatform.movementTransfer, MovementTransferOnJump::PermaLocked);
  EXPECT_FLOAT_EQ(motor->sliding.slidingSpeed, 9);
  // The reference must point at the instance's own controller, not at the one on the prototype.
  EXPECT_EQ(motor->controller.Get(), go->GetComponent<CharacterController>());
}

}  // namespace
}  // namespace corvel::test
