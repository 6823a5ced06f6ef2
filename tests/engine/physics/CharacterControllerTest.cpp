// The character collider on a level built in code: ground, a wall, steps, slopes, a ceiling.

#include "tests/engine/physics/PhysicsFixture.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/ControllerColliderHit.h"
#include "engine/physics/Physics.h"

namespace corvel::test {
namespace {

class HitRecorder : public Component {
public:
  static void Messages(MessageTable& t) {
    t.On("OnControllerColliderHit", &HitRecorder::OnControllerColliderHit);
    t.On("OnTriggerEnter", &HitRecorder::OnTriggerEnter);
  }
  void OnControllerColliderHit(const ControllerColliderHit& hit) { hits.push_back(hit); }
  void OnTriggerEnter(Collider* other) { triggers.push_back(other); }
  std::vector<ControllerColliderHit> hits;
  std::vector<Collider*> triggers;
};

class PhysicsCharacterControllerTest : public PhysicsFixture {
protected:
  static constexpr float kSkin = 0.08f;
  static constexpr float kFall = -0.2f;  // a downward pull on every move, as gravity would give

  PhysicsCharacterControllerTest() {
    world.Registry().Register<HitRecorder>();
    Ground();
    // A wall across +z, its face at z = 10.
    Box("wall", {0, 2, 10.5f}, {40, 4, 1});
  }

  // A standard 1.8 m character standing at `feet`.
  CharacterController* Character(const Vector3& feet) {
    GameObject* go = world.CreateGameObject("player");
    go->transform().SetPosition(feet);
    auto* cc = go->AddComponent<CharacterController>();
    cc->center = {0, 0.9f, 0};
    cc->height = 1.8f;
    cc->radius = 0.3f;
    cc->stepOffset = 0.3f;
    cc->slopeLimit = 45;
    cc->skinWidth = kSkin;
    return cc;
  }

  // `moves` fixed-step moves of `step` horizontally with the downward pull; the flags of the last.
  CollisionFlags Walk(CharacterController* cc, const Vector3& step, int moves) {
    CollisionFlags flags = CollisionFlags::None;
    for (int i = 0; i < moves; ++i) {
      Steps(1);
      flags = cc->Move({step.x, kFall, step.z});
    }
    return flags;
  }
  // A ramp 4 m wide at `z`, rising along +x from the ground at x = `foot`, 0.2 m thick.
  void Ramp(float foot, float z, float degrees) {
    Quaternion turn = Quaternion::Euler(0, 0, degrees);
    if ((turn * Vector3::Right()).y < 0) turn = Quaternion::Euler(0, 0, -degrees);
    const Vector3 along = turn * Vector3::Right();
    const Vector3 up = turn * Vector3::Up();
    // Its lower top edge on the ground at the foot; the box reaches 6 m along its slope.
    const Vector3 center = Vector3(foot, 0, z) + along * 3 - up * 0.1f;
    BoxCollider* ramp = Box(Str("ramp ", degrees), center, {6, 0.2f, 4});
    ramp->transform().SetRotation(turn);
  }
};

TEST_F(PhysicsCharacterControllerTest, WalksOnFlatGroundStayingGrounded) {
  CharacterController* cc = Character({0, 0, 0});
  for (int i = 0; i < 20; ++i) {
    Steps(1);
    const CollisionFlags flags = cc->Move({0.1f, kFall, 0});
    EXPECT_EQ(flags, CollisionFlags::Below) << "move " << i;
  }
  EXPECT_TRUE(cc->IsGrounded());
  const Vector3 feet = cc->transform().Position();
  EXPECT_NEAR(feet.x, 2, 1e-3f);
  EXPECT_NEAR(feet.y, kSkin, 0.01f) << "a skin's width above the ground";
  EXPECT_NEAR(cc->Velocity().x, 0.1f / kStep, 1e-2f);
  EXPECT_NEAR(cc->Velocity().y, 0, 1e-2f);

  // Off the ground (the move upwards), nothing touches below.
  EXPECT_EQ(cc->Move({0, 0.5f, 0}), CollisionFlags::None);
  EXPECT_FALSE(cc->IsGrounded());
}

TEST_F(PhysicsCharacterControllerTest, StopsAtAWallWithSidesAndSlidesAlongIt) {
  CharacterController* cc = Character({0, 0, 8});
  const CollisionFlags flags = Walk(cc, {0, 0, 0.1f}, 40);
  EXPECT_EQ(flags, CollisionFlags::Sides | CollisionFlags::Below);
  EXPECT_NEAR(cc->transform().Position().z, 10 - 0.3f - kSkin, 0.02f) << "stopped a skin short of the face";

  const float z = cc->transform().Position().z;
  Walk(cc, {0.1f, 0, 0.1f}, 20);
  EXPECT_NEAR(cc->transform().Position().x, 2, 0.05f) << "slid along the wall";
  EXPECT_NEAR(cc->transform().Position().z, z, 0.02f);
}

TEST_F(PhysicsCharacterControllerTest, ClimbsStepsUpToTheStepOffsetOnlyAtAnyStride) {
  struct Case {
    float height;
    bool climbs;
  } cases[] = {{0.2f, true}, {0.28f, true}, {0.45f, false}, {1.0f, false}};
  // Per move: a creep, a walk and a sprint. Short strides come down on the step's edge first.
  const float strides[] = {0.03f, 0.1f, 0.15f};
  float z = -10;
  for (const Case& c : cases) {
    for (float stride : strides) {
      SCOPED_TRACE(Str("step of ", c.height, ", ", stride, " m per move"));
      // A block from x = 2 on, in a lane of its own.
      Box(Str("step ", c.height, " ", stride), {6, c.height / 2, z}, {8, c.height, 2});
      CharacterController* cc = Character({0, 0, z});
      const CollisionFlags flags = Walk(cc, {stride, 0, 0}, static_cast<int>(4.0f / stride));
      const Vector3 feet = cc->transform().Position();
      if (c.climbs) {
        EXPECT_GT(feet.x, 3.5f);
        EXPECT_NEAR(feet.y, c.height + kSkin, 0.02f) << "standing on top";
        EXPECT_EQ(flags, CollisionFlags::Below);
      } else {
        EXPECT_NEAR(feet.x, 2 - 0.3f - kSkin, 0.03f) << "stopped at its face";
        EXPECT_NEAR(feet.y, kSkin, 0.02f);
        // Shorter strides try the step without reaching the face, so their last move may not touch it.
        if (stride == 0.1f) {
          EXPECT_EQ(flags, CollisionFlags::Sides | CollisionFlags::Below);
        }
      }
      z -= 3;
    }
  }
}

TEST_F(PhysicsCharacterControllerTest, WalksUpSlopesWithinTheLimitAndNotSteeperOnes) {
  struct Case {
    float degrees;
    float limit;
    bool climbs;
  } cases[] = {{20, 45, true}, {40, 45, true}, {55, 45, false}, {70, 45, false}, {55, 60, true}};
  float z = -10;
  for (const Case& c : cases) {
    SCOPED_TRACE(Str(c.degrees, " degrees, limit ", c.limit));
    Ramp(2, z, c.degrees);
    CharacterController* cc = Character({0, 0, z});
    cc->slopeLimit = c.limit;
    float highest = 0;
    for (int i = 0; i < 100; ++i) {
      Walk(cc, {0.05f, 0, 0}, 1);
      highest = std::max(highest, cc->transform().Position().y);
    }
    if (c.climbs)
      EXPECT_GT(highest, 1) << "up the slope";
    else
      EXPECT_LT(highest, 0.3f) << "kept at its foot";
    z -= 6;
  }
}

TEST_F(PhysicsCharacterControllerTest, ReportsAboveUnderACeiling) {
  Box("ceiling", {0, 2.5f, -20}, {4, 1, 4});  // its underside at y = 2
  CharacterController* cc = Character({0, 0, -20});
  Walk(cc, {}, 2);
  const CollisionFlags flags = cc->Move({0, 1, 0});
  EXPECT_TRUE(HasFlag(flags, CollisionFlags::Above));
  EXPECT_NEAR(cc->transform().Position().y, 2 - 1.8f - kSkin, 0.02f) << "head a skin below the ceiling";
  EXPECT_FALSE(cc->IsGrounded());
}

TEST_F(PhysicsCharacterControllerTest, EachTouchedSurfaceIsReportedToTheControllersObject) {
  CharacterController* cc = Character({0, 0, 9.4f});
  auto* recorder = cc->gameObject().AddComponent<HitRecorder>();
  Walk(cc, {}, 1);
  recorder->hits.clear();
  cc->Move({0, kFall, 0.5f});
  ASSERT_EQ(recorder->hits.size(), 2u);
  const ControllerColliderHit& wall = recorder->hits[0];
  EXPECT_EQ(wall.collider->gameObject().Name(), "wall");
  EXPECT_EQ(wall.controller, cc);
  EXPECT_EQ(wall.transform, &wall.collider->transform());
  EXPECT_LT(Vector3::Distance(wall.normal, {0, 0, -1}), 0.01f);
  EXPECT_NEAR(wall.point.z, 10, 0.01f);
  // A flat wall touches the whole straight part of the capsule; Bullet names one point of it.
  EXPECT_GT(wall.point.y, 0.3f + kSkin - 0.01f) << "on the capsule's side";
  EXPECT_LT(wall.point.y, 1.5f + kSkin + 0.01f) << "on the capsule's side";
  EXPECT_LT(Vector3::Distance(wall.moveDirection, Vector3(0, kFall, 0.5f).Normalized()), 1e-4f);
  EXPECT_NEAR(wall.moveLength, Vector3(0, kFall, 0.5f).Magnitude(), 1e-4f);
  const ControllerColliderHit& ground = recorder->hits[1];
  EXPECT_EQ(ground.collider->gameObject().Name(), "ground");
  EXPECT_GT(ground.normal.y, 0.99f);
}

TEST_F(PhysicsCharacterControllerTest, SettingThePositionTeleportsIt) {
  CharacterController* cc = Character({0, 0, 0});
  Walk(cc, {}, 2);
  cc->transform().SetPosition({20, 5, -3});
  EXPECT_EQ(cc->Move({0.1f, 0, 0}), CollisionFlags::None);
  EXPECT_LT(Vector3::Distance(cc->transform().Position(), {20.1f, 5, -3}), 1e-3f);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({20.1f, 10, -3}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider, cc) << "queries find it where it went";
}

TEST_F(PhysicsCharacterControllerTest, IgnoresTriggersButTheyNoticeIt) {
  BoxCollider* zone = Box("zone", {3, 1, 0}, {2, 2, 2});
  zone->isTrigger = true;
  CharacterController* cc = Character({0, 0, 0});
  auto* recorder = cc->gameObject().AddComponent<HitRecorder>();
  Walk(cc, {0.1f, 0, 0}, 40);
  EXPECT_NEAR(cc->transform().Position().x, 4, 1e-3f) << "walked through";
  for (const ControllerColliderHit& h : recorder->hits) EXPECT_NE(h.collider, zone);
  ASSERT_EQ(recorder->triggers.size(), 1u);
  EXPECT_EQ(recorder->triggers[0], zone);
}

// A move hands Bullet only what can stop it; what it leaves out must still reach the queries and
// steps after it, and a trigger made solid must stop the very next move.
TEST_F(PhysicsCharacterControllerTest, TriggersChangedAmongMovesReachLaterQueriesAndOneMadeSolidStopsTheNextMove) {
  BoxCollider* zone = Box("zone", {0, 1, -6}, {2, 2, 2});
  zone->isTrigger = true;
  CharacterController* cc = Character({0, 0, 0});
  auto* recorder = cc->gameObject().AddComponent<HitRecorder>();
  Walk(cc, {0, 0, 0}, 2);
  RaycastHit hit;

  zone->transform().SetPosition({0, 1, -4});
  cc->Move({0, kFall, 0});
  ASSERT_TRUE(Physics::Raycast({0, 1, -10}, {0, 0, 1}, hit, 20));
  EXPECT_EQ(hit.collider, zone);
  EXPECT_NEAR(hit.distance, 5, 1e-3f) << "moved before a move, seen by the next query";

  zone->size = {2, 2, 4};
  cc->Move({0, kFall, 0});
  cc->Move({0, kFall, 0});
  ASSERT_TRUE(Physics::Raycast({0, 1, -10}, {0, 0, 1}, hit, 20));
  EXPECT_NEAR(hit.distance, 4, 1e-3f) << "grown before two moves";

  // Slid over the character between moves: the step that follows reports it.
  zone->transform().SetPosition({0, 1, 0});
  cc->Move({0, kFall, 0});
  Steps(1);
  ASSERT_EQ(recorder->triggers.size(), 1u);
  EXPECT_EQ(recorder->triggers[0], zone);

  // Made solid 2 m ahead, between two moves of one frame.
  zone->transform().SetPosition({0, 1, 3});
  zone->size = {2, 2, 2};
  cc->Move({0, kFall, 0});
  zone->isTrigger = false;
  for (int i = 0; i < 20; ++i) cc->Move({0, kFall, 0.1f});
  EXPECT_NEAR(cc->transform().Position().z, 2 - 0.3f - kSkin, 0.02f) << "stopped a skin short of its face";
}

TEST_F(PhysicsCharacterControllerTest, ADisabledControllerDoesNotMove) {
  CharacterController* cc = Character({0, 0, 0});
  cc->SetEnabled(false);
  EXPECT_EQ(cc->Move({1, 0, 0}), CollisionFlags::None);
  EXPECT_FLOAT_EQ(cc->transform().Position().x, 0);
}

}  // namespace
}  // namespace corvel::test
