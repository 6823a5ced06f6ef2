// Ray, sphere-cast and overlap queries: order, layer masks, triggers, destroyed objects, moves
// made by code earlier in the frame, and each collider shape.

#include "tests/engine/physics/PhysicsFixture.h"

#include <algorithm>

#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/TerrainCollider.h"

namespace corvel::test {
namespace {

// The three pointers stay null until a test calls Row, and the world owns what they point to.
class PhysicsQueryTest : public PhysicsFixture {
protected:
  // Three unit boxes along +z at 5, 10 and 15 m, on layers 0, 8 and 2 ("Ignore Raycast").
  void Row() {
    near_ = Box("near", {0, 0, 5}, Vector3::One(), 0);
    middle_ = Box("middle", {0, 0, 10}, Vector3::One(), 8);
    far_ = Box("far", {0, 0, 15}, Vector3::One(), PhysicsSettings::kIgnoreRaycastLayer);
  }
  // Keeps the order of the hits, so comparing the result with a list checks the sorting as well as
  // the set.
  static std::vector<std::string> Names(const std::vector<RaycastHit>& hits) {
    std::vector<std::string> out;
    for (const RaycastHit& h : hits) out.push_back(h.collider->gameObject().Name());
    return out;
  }

  BoxCollider* near_ = nullptr;
  BoxCollider* middle_ = nullptr;
  BoxCollider* far_ = nullptr;
};

// The near box is centred at 5 with a half depth of 0.5, so the ray meets it at 4.5 and a range of
// 4.4 ends just short. The box has no Rigidbody, so the hit carries its own transform and a null
// body.
TEST_F(PhysicsQueryTest, RaycastFindsTheNearestSurfaceWithItsPointNormalAndDistance) {
  Row();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider, near_);
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  EXPECT_LT(Vector3::Distance(hit.point, {0, 0, 4.5f}), 1e-3f);
  EXPECT_LT(Vector3::Distance(hit.normal, {0, 0, -1}), 1e-3f);
  EXPECT_EQ(hit.transform, &near_->transform());
  EXPECT_EQ(hit.rigidbody, nullptr);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 4.4f)) << "short of the first box";
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, -1})) << "nothing behind";
}

// Compares whole lists of names, so a missing hit, an extra one or a wrong order fails the same
// check.
TEST_F(PhysicsQueryTest, RaycastAllReturnsEveryHitNearestFirstWithinTheMask) {
  Row();
  struct Case {
    const char* name;
    uint32_t mask;
    std::vector<std::string> expected;
  } cases[] = {
      {"default mask: all but Ignore Raycast", PhysicsSettings::kDefaultRaycastLayers, {"near", "middle"}},
      {"every layer", PhysicsSettings::kAllLayers, {"near", "middle", "far"}},
      {"layer 8 only", 1u << 8, {"middle"}},
      {"no layer", 0, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Names(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, PhysicsSystem::kInfinity, c.mask)), c.expected) << c.name;
    // Fired from the far end, the order turns round.
    std::vector<std::string> reversed = c.expected;
    std::reverse(reversed.begin(), reversed.end());
    // From z = 20 the back faces lie at distances 4.5 (far), 9.5 (middle) and 14.5 (near), all
    // within the range of 100. With the default mask this gives middle, then near.
    EXPECT_EQ(Names(Physics::RaycastAll({0, 0, 20}, {0, 0, -1}, 100, c.mask)), reversed) << c.name;
  }
}

// Only the near box becomes a trigger, so the name of the first hit tells whether triggers
// counted. UseGlobal is expected to act like Collide here, which pins the world's default setting.
TEST_F(PhysicsQueryTest, TriggersAreHitUnlessTheQueryIgnoresThem) {
  Row();
  near_->isTrigger = true;
  struct Case {
    QueryTriggerInteraction option;
    const char* first;
  } cases[] = {
      {QueryTriggerInteraction::UseGlobal, "near"},
      {QueryTriggerInteraction::Collide, "near"},
      {QueryTriggerInteraction::Ignore, "middle"},
  };
  for (const Case& c : cases) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, PhysicsSettings::kDefaultRaycastLayers, c.option));
    EXPECT_EQ(hit.collider->gameObject().Name(), c.first) << static_cast<int>(c.option);
    // The sphere lies wholly inside the near box and reaches no other one, so the count is 1 or 0
    // by the option alone.
    const auto overlaps = Physics::OverlapSphere({0, 0, 5}, 0.2f, PhysicsSettings::kAllLayers, c.option);
    EXPECT_EQ(overlaps.size(), c.option == QueryTriggerInteraction::Ignore ? 0u : 1u);
  }
}

TEST_F(PhysicsQueryTest, ObjectsMarkedForDestructionAreSkippedAtOnce) {
  Row();
  // Destroy only marks the object until the step is run, so a query made before that has to skip
  // it by itself.
  world.Destroy(&near_->gameObject());
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider, middle_) << "in the same frame, before the destruction takes effect";
  world.Destroy(middle_);  // the component alone
  // Near and middle are both marked by now and the far box is outside the default mask, so nothing
  // is left to hit.
  EXPECT_TRUE(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}).empty());
  EXPECT_FALSE(Physics::CheckSphere({0, 0, 10}, 1));
  Steps(1);
  EXPECT_TRUE(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}).empty()) << "and after it";
}

// No step runs in this test, so each query has to pick up the changes to transform, collider and
// layer on its own. The changes add up, and each expected distance builds on the ones before it.
TEST_F(PhysicsQueryTest, ChangesMadeByCodeAreSeenByTheNextQueryInTheSameFrame) {
  BoxCollider* box = Box("box", {0, 0, 5}, Vector3::One());
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  box->transform().SetPosition({0, 0, 8});
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 7.5f, 1e-3f) << "moved";
  // The half depth grows from 0.5 to 2, so the front face is at 8 - 2 = 6.
  box->transform().SetLocalScale({1, 1, 4});
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 6, 1e-3f) << "scaled";
  // The offset of -1 is multiplied by the z scale of 4. The box's centre moves from 8 to 4 and its
  // front face to 4 - 2 = 2.
  box->center = {0, 0, -1};
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 2, 1e-3f) << "the centre, in the object's scaled space";
  box->gameObject().SetActive(false);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1})) << "inactive";
  // Each state is put back before the next is tried, so a miss can have only one cause.
  box->gameObject().SetActive(true);
  box->SetEnabled(false);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1})) << "disabled";
  box->SetEnabled(true);
  box->gameObject().SetLayer(PhysicsSettings::kIgnoreRaycastLayer);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1})) << "moved to Ignore Raycast";
}

// The ray starts at the centre of the near box, so the first hit has to be the next box along it.
TEST_F(PhysicsQueryTest, ARayStartingInsideAColliderDoesNotReportThatCollider) {
  Row();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 5}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider, middle_);
}

TEST_F(PhysicsQueryTest, EachShapeIsHitWhereItsSurfaceIs) {
  // Rays straight down from y = 10 onto each shape, placed at x = 10·i.
  auto* sphere = world.CreateGameObject("sphere")->AddComponent<SphereCollider>();
  sphere->radius = 1;
  sphere->transform().SetLocalScale({2, 1, 1});  // the largest axis scales the radius

  auto* capsule = world.CreateGameObject("capsule")->AddComponent<CapsuleCollider>();
  capsule->transform().SetPosition({10, 0, 0});
  capsule->radius = 0.5f;
  // The height counts the round caps, so the top is at 3 / 2 = 1.5 and not at 1.5 plus the radius.
  capsule->height = 3;

  auto* lying = world.CreateGameObject("lying capsule")->AddComponent<CapsuleCollider>();
  lying->transform().SetPosition({20, 0, 0});
  lying->radius = 0.5f;
  lying->height = 3;
  // Direction 0 lays the capsule along x, so straight above its centre the surface is one radius
  // up, at 0.5.
  lying->direction = 0;

  auto* mesh = world.CreateGameObject("mesh")->AddComponent<MeshCollider>();
  mesh->transform().SetPosition({30, 1, 0});
  // Two triangles form a flat square at the object's height of 1. Both list their corners so that
  // the cross product of their edges points up, towards the ray.
  mesh->SetMesh({{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}}, {0, 2, 1, 0, 3, 2});

  auto* hull = world.CreateGameObject("hull")->AddComponent<MeshCollider>();
  hull->transform().SetPosition({40, 0, 0});
  hull->convex = true;
  // A convex collider is built from the points alone, so the index list may be empty. The fifth
  // point is the tip of a pyramid at y = 2.
  hull->SetMesh({{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}, {0, 2, 0}}, {});

  auto* terrain = world.CreateGameObject("terrain")->AddComponent<TerrainCollider>();
  // The samples start at the object's corner and span 4 m each way, so the middle one is at x = 48
  // + 2 = 50 and z = -2 + 2 = 0, right under the ray.
  terrain->transform().SetPosition({48, 0, -2});
  // 3 × 3 samples 2 m apart; the middle one is 1 high, scaled to 3.
  terrain->scale = {2, 3, 2};
  terrain->SetHeights(3, 3, {0, 0, 0, 0, 1, 0, 0, 0, 0});

  struct Case {
    const char* name;
    float x;
    float top;
  } cases[] = {
      {"sphere", 0, 2},        {"capsule", 10, 1.5f},      {"lying capsule", 20, 0.5f},
      {"mesh", 30, 1},         {"hull", 40, 2},            {"terrain", 50, 3},
  };
  for (const Case& c : cases) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({c.x, 10, 0}, {0, -1, 0}, hit)) << c.name;
    EXPECT_EQ(hit.collider->gameObject().Name(), c.name);
    EXPECT_NEAR(hit.point.y, c.top, 0.02f) << c.name;
  }
  RaycastHit hit;
  // x = 49 lies midway between the edge sample of height 0 at 48 and the peak of 3 at 50, which
  // gives 1.5.
  ASSERT_TRUE(Physics::Raycast({49, 10, 0}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, 1.5f, 0.02f) << "half way up the terrain's slope";
}

// The path runs at x = 0.9, which is 0.4 from the boxes' sides at 0.5. A ray passes by, but a
// sphere of radius 0.5 touches.
TEST_F(PhysicsQueryTest, SphereCastsHitWhatARayWouldMiss) {
  Row();
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast({0.9f, 0, 0}, {0, 0, 1}, hit, 20, PhysicsSettings::kAllLayers));
  ASSERT_TRUE(Physics::SphereCast({0.9f, 0, 0}, 0.5f, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider, near_);
  // The sphere first touches the front edge at x = 0.5, z = 4.5. With 0.4 sideways and a radius of
  // 0.5, its centre is then 0.3 short of the edge, at a distance of 4.2.
  EXPECT_GT(hit.distance, 4);
  EXPECT_LT(hit.distance, 4.5f);
  EXPECT_EQ(Names(Physics::SphereCastAll({0.9f, 0, 0}, 0.5f, {0, 0, 1})), (std::vector<std::string>{"near", "middle"}));
}

TEST_F(PhysicsQueryTest, OverlapSphereFindsTouchingCollidersNearestFirst) {
  Row();
  // The sphere spans z from 2.8 to 15.2 and so reaches into the far box, which begins at 14.5. The
  // far box is on the Ignore Raycast layer, so this also shows that the default mask here is wider
  // than that of CheckSphere below.
  const auto found = Physics::OverlapSphere({0, 0, 9}, 6.2f);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0], middle_);
  EXPECT_EQ(found[1], near_);
  EXPECT_EQ(found[2], far_);
  EXPECT_TRUE(Physics::CheckSphere({0, 0, 5.5f}, 0.1f)) << "on the surface";
  // The sphere spans 5.6 to 9.4, which leaves 0.1 free on each side between the faces at 5.5 and
  // 9.5.
  EXPECT_FALSE(Physics::CheckSphere({0, 0, 7.5f}, 1.9f)) << "in the gap";
  EXPECT_FALSE(Physics::CheckSphere({0, 0, 15}, 1)) << "the default mask leaves out Ignore Raycast";
}

TEST_F(PhysicsQueryTest, ABodysChildColliderIsReportedWithItsBody) {
  Rigidbody* body = FallingBox("body", {0, 0, 5});
  body->isKinematic = true;
  GameObject* arm = world.CreateGameObject("arm", &body->transform());
  // The arm has no Rigidbody of its own and lies at world z = 10. From z = 20 its face at 10.5 is
  // met before the body's at 5.5.
  arm->transform().SetLocalPosition({0, 0, 5});
  auto* armBox = arm->AddComponent<BoxCollider>();
  arm->SetLayer(8);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 20}, {0, 0, -1}, hit));
  EXPECT_EQ(hit.collider, armBox);
  EXPECT_EQ(hit.rigidbody, body);
  // With a body involved, the hit's transform is the body's, while the collider is still the
  // child's.
  EXPECT_EQ(hit.transform, &body->transform());
  ASSERT_TRUE(Physics::Raycast({0, 0, 20}, {0, 0, -1}, hit, 100, ~(1u << 8)));
  EXPECT_EQ(hit.collider->gameObject().Name(), "body") << "the mask filters each collider of a compound";
}

TEST_F(PhysicsQueryTest, EachWorldHasItsOwnPhysics) {
  Row();
  World other("other");
  {
    // The static Physics calls go to the world that is current. The scope makes the empty one
    // current and gives the place back when the block ends, which the last check relies on.
    World::Scope scope(other);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
  }
  EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
}

}  // namespace
}  // namespace corvel::test
