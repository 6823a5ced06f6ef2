// Changes made by code that the next query or step must see although the collider or body
// itself is untouched: moves of the objects above a collider, body settings changed in flight,
// and a velocity given to a body that nothing else moves.

#include "tests/engine/physics/PhysicsFixture.h"

#include <cmath>

#include "engine/physics/Physics.h"

namespace corvel::test {
namespace {

class PhysicsChangeTest : public PhysicsFixture {};

TEST_F(PhysicsChangeTest, MovingScalingOrReparentingAnAncestorMovesTheColliderForTheNextQuery) {
  // A unit box 5 m along +z, two levels below a root; only the levels above it change.
  GameObject* root = world.CreateGameObject("root");
  GameObject* holder = world.CreateGameObject("holder", &root->transform());
  BoxCollider* box = Box("box", {0, 0, 5}, Vector3::One());
  box->transform().SetParent(&holder->transform());
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);

  root->transform().SetPosition({0, 0, 3});
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 7.5f, 1e-3f) << "the root moved";

  holder->transform().SetLocalScale({1, 1, 3});
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 16.5f, 1e-3f) << "the holder stretched: the box sits 15 m past the root, 3 m deep";

  holder->transform().SetParent(nullptr, false);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 13.5f, 1e-3f) << "the holder left the root, keeping its local values";

  holder->transform().SetRotation(Quaternion::Euler(0, 90, 0));
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100)) << "turned away";
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit));
  EXPECT_EQ(hit.collider, box);
  EXPECT_NEAR(hit.distance, 13.5f, 1e-3f) << "turned onto +x";
}

TEST_F(PhysicsChangeTest, BodySettingsChangedInFlightApplyFromTheNextStep) {
  Rigidbody* body = FallingBox("box", {0, 0, 0});
  body->useGravity = false;
  body->drag = 0;
  body->velocity = {10, 0, 0};
  Steps(5);
  ASSERT_NEAR(body->velocity.x, 10, 1e-3f) << "no drag yet";

  body->drag = 10;
  Steps(5);
  const float dragged = 10 / std::pow(1.2f, 5.0f);
  EXPECT_NEAR(body->velocity.x, dragged, 0.01f) << "divided by 1 + 10 · 0.02 each step";

  // Half the fixed step: the same drag divides by less, twice as often.
  world.Time().SetFixedDeltaTime(0.01f);
  for (int i = 0; i < 10; ++i) world.Step(0.01f);
  EXPECT_NEAR(body->velocity.x, dragged / std::pow(1.1f, 10.0f), 0.01f) << "divided by 1 + 10 · 0.01 each step";

  body->drag = 0;
  body->useGravity = true;
  const float across = body->velocity.x;
  for (int i = 0; i < 10; ++i) world.Step(0.01f);
  EXPECT_NEAR(body->velocity.x, across, 1e-3f) << "no drag any more";
  EXPECT_NEAR(body->velocity.y, -9.81f * 0.1f, 0.01f) << "falling for 0.1 s";
}

TEST_F(PhysicsChangeTest, AVelocitySetByCodeWakesABodyThatNothingElseMoves) {
  Ground();
  Rigidbody* box = FallingBox("box", {0, 0.5f, 0});
  Steps(200);
  ASSERT_TRUE(box->IsSleeping()) << "at rest long enough to sleep";
  const float y = box->transform().Position().y;
  box->velocity = {0, 5, 0};
  Steps(5);
  EXPECT_GT(box->transform().Position().y, y + 0.3f) << "thrown up";
}

}  // namespace
}  // namespace corvel::test
