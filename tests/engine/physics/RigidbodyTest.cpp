// AddForce gives the velocity change of one fixed step by its mode; kinematic bodies ignore it.

#include "support/WorldFixture.h"

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/Rigidbody.h"

namespace corvel::test {
namespace {

class RigidbodyTest : public WorldFixture {
protected:
  RigidbodyTest() { RegisterPhysicsComponents(world.Registry()); }
};

TEST_F(RigidbodyTest, EachForceModeChangesTheVelocityByItsOwnRule) {
  // Mass 2, the default fixed step of 0.02 s, a push of 10 along x.
  struct Case {
    ForceMode mode;
    bool kinematic;
    float expected;
  } cases[] = {
      {ForceMode::Force, false, 10 * 0.02f / 2},
      {ForceMode::Impulse, false, 10.0f / 2},
      {ForceMode::VelocityChange, false, 10},
      {ForceMode::Acceleration, false, 10 * 0.02f},
      {ForceMode::VelocityChange, true, 0},
  };
  for (const Case& c : cases) {
    auto* body = world.CreateGameObject("body")->AddComponent<Rigidbody>();
    body->mass = 2;
    body->isKinematic = c.kinematic;
    body->velocity = {0, 1, 0};
    body->AddForce({10, 0, 0}, c.mode);
    EXPECT_NEAR(body->velocity.x, c.expected, 1e-5f) << "mode " << static_cast<int>(c.mode) << " kinematic " << c.kinematic;
    EXPECT_FLOAT_EQ(body->velocity.y, 1) << "the velocity it had is kept";
  }
}

TEST_F(RigidbodyTest, PhysicsFieldsLoadByTheirNames) {
  assets["templates/b.json"] = R"({"components": [{"type": "Rigidbody", "mass": 3, "drag": 0.5,
    "angularDrag": 0.25, "useGravity": false, "isKinematic": true}, {"type": "Collider", "isTrigger": true}]})";
  GameObject* go = world.LoadTemplate("templates/b.json");
  ASSERT_NE(go, nullptr);
  const Rigidbody& b = *go->GetComponent<Rigidbody>();
  EXPECT_FLOAT_EQ(b.mass, 3);
  EXPECT_FLOAT_EQ(b.drag, 0.5f);
  EXPECT_FLOAT_EQ(b.angularDrag, 0.25f);
  EXPECT_FALSE(b.useGravity);
  EXPECT_TRUE(b.isKinematic);
  EXPECT_TRUE(go->GetComponent<Collider>()->isTrigger);
  EXPECT_EQ(go->GetComponent<Collider>()->AttachedRigidbody(), &b);
  EXPECT_EQ(CountLogs("", LogLevel::Warning), 0) << "no unknown field names";
}

}  // namespace
}  // namespace corvel::test
