// Bodies under the simulation: forces by mode, gravity and rest, kinematic bodies, explosions,
// the collision matrix, and a paused clock.

#include "tests/engine/physics/PhysicsFixture.h"

#include <cmath>

#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/TerrainCollider.h"

namespace corvel::test {
namespace {

// Derives straight from WorldFixture because these tests run no steps: they read fields right
// after a call or a load.
class PhysicsRigidbodyTest : public WorldFixture {
protected:
  PhysicsRigidbodyTest() { RegisterPhysicsComponents(world.Registry()); }
};

TEST_F(PhysicsRigidbodyTest, EachForceModeChangesTheVelocityByItsOwnRule) {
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
    // The velocity is changed by the call itself and not at the next step, so it can be read at
    // once.
    body->AddForce({10, 0, 0}, c.mode);
    EXPECT_NEAR(body->velocity.x, c.expected, 1e-5f) << "mode " << static_cast<int>(c.mode) << " kinematic " << c.kinematic;
    EXPECT_FLOAT_EQ(body->velocity.y, 1) << "the velocity it had is kept";
  }
}

// The numbers differ from field to field, so that a value loaded into the wrong field shows up.
TEST_F(PhysicsRigidbodyTest, PhysicsFieldsLoadByTheirNames) {
  assets["templates/b.json"] = R"({"components": [{"type": "Rigidbody", "mass": 3, "drag": 0.5,
    "angularDrag": 0.25, "useGravity": false, "isKinematic": true, "freezeRotation": true,
    "centerOfMass": [0, 1, 0]}, {"type": "BoxCollider", "isTrigger": true, "center": [1, 2, 3], "size": [4, 5, 6]}]})";
  GameObject* go = world.LoadTemplate("templates/b.json");
  ASSERT_NE(go, nullptr);
  const Rigidbody& b = *go->GetComponent<Rigidbody>();
  EXPECT_FLOAT_EQ(b.mass, 3);
  EXPECT_FLOAT_EQ(b.drag, 0.5f);
  EXPECT_FLOAT_EQ(b.angularDrag, 0.25f);
  EXPECT_FALSE(b.useGravity);
  EXPECT_TRUE(b.isKinematic);
  EXPECT_TRUE(b.freezeRotation);
  EXPECT_FLOAT_EQ(b.centerOfMass.y, 1);
  const auto* box = go->GetComponent<BoxCollider>();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isTrigger);
  EXPECT_FLOAT_EQ(box->center.Get().z, 3);
  EXPECT_FLOAT_EQ(box->size.Get().y, 5);
  // The collider finds the body that sits on the same object, with no step in between.
  EXPECT_EQ(box->AttachedRigidbody(), &b);
  EXPECT_EQ(CountLogs("", LogLevel::Warning), 0) << "no unknown field names";
}

class PhysicsSimulatedBodyTest : public PhysicsFixture {};

TEST_F(PhysicsSimulatedBodyTest, AFallingBoxLandsOnTheGroundAndRests) {
  Ground();
  Rigidbody* body = FallingBox("box", {0, 3, 0});
  // Three seconds. The fall of 2.5 m takes about 0.7 s, so the rest is time for the box to settle.
  Steps(150);
  EXPECT_NEAR(body->transform().Position().y, 0.5f, 0.05f) << "resting on the ground's top at y = 0";
  EXPECT_NEAR(body->transform().Position().x, 0, 0.01f);
  EXPECT_LT(body->velocity.Magnitude(), 0.05f);
  EXPECT_LT(Quaternion::Angle(body->transform().Rotation(), Quaternion::Identity()), 1.0f) << "landed flat";
}

// The three bodies are 5 m apart and so never touch, and there is no ground to stop the fall.
TEST_F(PhysicsSimulatedBodyTest, FreeFallFollowsGravityAndKinematicOrWeightlessBodiesDoNot) {
  Rigidbody* falling = FallingBox("falling", {0, 100, 0});
  Rigidbody* kinematic = FallingBox("kinematic", {5, 100, 0});
  kinematic->isKinematic = true;
  Rigidbody* weightless = FallingBox("weightless", {10, 100, 0});
  weightless->useGravity = false;
  Steps(50);  // one second
  EXPECT_NEAR(falling->velocity.y, -9.81f, 0.05f);
  // Moving in steps falls slightly further than the formula. If the velocity is updated before the
  // position, 50 steps give about 5.00 m against 4.91 m, and the tolerance has to leave room for
  // that.
  EXPECT_NEAR(falling->transform().Position().y, 100 - 0.5f * 9.81f, 0.25f);
  EXPECT_FLOAT_EQ(kinematic->transform().Position().y, 100);
  EXPECT_FLOAT_EQ(weightless->transform().Position().y, 100);
}

TEST_F(PhysicsSimulatedBodyTest, AKinematicBodyFollowsItsTransformAndPushesDynamicBodies) {
  Ground();
  Rigidbody* pusher = FallingBox("pusher", {-2, 0.5f, 0});
  pusher->isKinematic = true;
  Rigidbody* crate = FallingBox("crate", {0, 0.5f, 0});
  for (int i = 0; i < 50; ++i) {
    // 0.04 m per step is 2 m/s. The gap of 1 m between the two faces closes after about 25 steps,
    // and the last position is -2 + 0.04 * 49 = -0.04.
    pusher->transform().SetPosition({-2 + 0.04f * static_cast<float>(i), 0.5f, 0});
    Steps(1);
  }
  EXPECT_NEAR(pusher->transform().Position().x, -0.04f, 1e-5f) << "moved only by code";
  // The pusher's front face ends at -0.04 + 0.5 = 0.46, so a crate that was not passed through has
  // its centre near 0.96 or beyond.
  EXPECT_GT(crate->transform().Position().x, 0.5f) << "pushed ahead of it";
}

TEST_F(PhysicsSimulatedBodyTest, SwitchingToKinematicStopsTheSimulationOfABody) {
  Rigidbody* body = FallingBox("box", {0, 10, 0});
  Steps(10);
  body->isKinematic = true;
  // Read after the switch and before any further step, so a later change can only come from the
  // simulation.
  const float y = body->transform().Position().y;
  Steps(10);
  EXPECT_LT(y, 10);
  EXPECT_FLOAT_EQ(body->transform().Position().y, y);
}

TEST_F(PhysicsSimulatedBodyTest, AVelocitySetByCodeIsSimulatedFromTheNextStep) {
  Rigidbody* body = FallingBox("box", {0, 0, 0});
  body->useGravity = false;
  body->velocity = {5, 0, 0};
  // One second at 5 m/s, without gravity or drag to change the speed.
  Steps(50);
  EXPECT_NEAR(body->transform().Position().x, 5, 0.05f);
  EXPECT_NEAR(body->velocity.x, 5, 1e-3f);
}

// Each step divides the velocity by 1 + drag * 0.02, so it shrinks but never changes sign, however
// large the drag is. Drag 1 leaves 10 / 1.02^10, about 8.2, after ten steps, and drag 10 leaves 10
// / 1.2^10, about 1.6.
TEST_F(PhysicsSimulatedBodyTest, DragDividesTheVelocityEachStep) {
  struct Case {
    float drag;
    float afterTenSteps;
  } cases[] = {{0, 10}, {1, 10 / std::pow(1.02f, 10.0f)}, {10, 10 / std::pow(1.2f, 10.0f)}};
  float z = 0;
  for (const Case& c : cases) {
    // Each body gets its own place along z, clear of the one before it.
    Rigidbody* body = FallingBox("box", {0, 0, z += 5});
    body->useGravity = false;
    body->drag = c.drag;
    body->velocity = {10, 0, 0};
    Steps(10);
    EXPECT_NEAR(body->velocity.x, c.afterTenSteps, 0.02f) << "drag " << c.drag;
    world.Destroy(&body->gameObject());
  }
}

// The strength is 10 * (1 - distance / 10), with the distance taken to the body's centre and not
// its surface: 2 m away gives 8, 5 m gives 5 and 8 m gives 2. In the last case the distance of 4
// gives 6, and the direction (4, 3, 0) / 5 turns that into (4.8, 3.6, 0).
TEST_F(PhysicsSimulatedBodyTest, ExplosionForceFallsOffLinearlyToNothingAtTheRadius) {
  // A blast of 10 at the origin, radius 10, as a velocity change so the mass does not matter.
  struct Case {
    Vector3 at;
    float upwards;
    Vector3 expected;
  } cases[] = {
      {{2, 0, 0}, 0, {8, 0, 0}},
      {{5, 0, 0}, 0, {5, 0, 0}},
      {{0, 0, -8}, 0, {0, 0, -2}},
      {{12, 0, 0}, 0, {0, 0, 0}},  // beyond the radius
      // Seen from 3 m below: the push tilts upwards, the fall-off still counts from the blast.
      {{4, 0, 0}, 3, Vector3(4, 3, 0).Normalized() * 6},
  };
  for (const Case& c : cases) {
    Rigidbody* body = FallingBox("box", c.at);
    body->AddExplosionForce(10, {0, 0, 0}, 10, c.upwards, ForceMode::VelocityChange);
    // No step has run, so gravity has not yet added to the velocity.
    EXPECT_LT(Vector3::Distance(body->velocity, c.expected), 1e-4f)
        << "at " << c.at.x << "," << c.at.z << " got " << body->velocity.x << "," << body->velocity.y << ","
        << body->velocity.z;
    world.Destroy(&body->gameObject());
  }
}

TEST_F(PhysicsSimulatedBodyTest, FreezeRotationKeepsABodyUprightWhenItLandsOnAnEdge) {
  Ground();
  Rigidbody* free = FallingBox("free", {0, 2, 0});
  Rigidbody* frozen = FallingBox("frozen", {5, 2, 0});
  frozen->freezeRotation = true;
  const Quaternion tilted = Quaternion::Euler(0, 0, 30);
  // Set by code before the first step, so both boxes start their fall already standing on an edge.
  free->transform().SetRotation(tilted);
  frozen->transform().SetRotation(tilted);
  Steps(100);
  // To lie on a face the free box has to turn by at least 30 degrees, so 10 is well clear of mere
  // jitter.
  EXPECT_GT(Quaternion::Angle(free->transform().Rotation(), tilted), 10) << "tipped over onto a face";
  EXPECT_LT(Quaternion::Angle(frozen->transform().Rotation(), tilted), 0.5f);
}

TEST_F(PhysicsSimulatedBodyTest, IgnoredLayersPassThroughEachOtherAndOthersStillCollide) {
  // Set as (8, 9) and read back below as (9, 8), which checks both halves of the matrix.
  physics.Settings().IgnoreLayerCollision(8, 9);
  Box("floor8", {0, -0.5f, 0}, {4, 1, 4}, 8);
  Box("floor9", {10, -0.5f, 0}, {4, 1, 4}, 9);
  Rigidbody* through = FallingBox("through", {0, 2, 0}, Vector3::One(), 9);
  // The second pair is the control: the same body layer over a floor of layer 9, so only the layer
  // pair differs.
  Rigidbody* lands = FallingBox("lands", {10, 2, 0}, Vector3::One(), 9);
  Steps(100);
  EXPECT_LT(through->transform().Position().y, -3) << "layer 9 ignores layer 8";
  EXPECT_NEAR(lands->transform().Position().y, 0.5f, 0.05f) << "9 with 9 still collides";
  EXPECT_TRUE(physics.Settings().GetIgnoreLayerCollision(9, 8)) << "the matrix is symmetric";

  // Changing the matrix later takes effect on bodies already in the world.
  physics.Settings().IgnoreLayerCollision(9, 9);
  // The box lies at rest when the matrix changes, so it has to lose its support without being
  // touched. One second of free fall takes it about 4.9 m down from 0.5.
  Steps(50);
  EXPECT_LT(lands->transform().Position().y, -1);
}

TEST_F(PhysicsSimulatedBodyTest, ATimeScaleOfZeroStopsTheSimulation) {
  Rigidbody* body = FallingBox("box", {0, 10, 0});
  Steps(5);
  const Vector3 before = body->transform().Position();
  world.Time().SetTimeScale(0);
  // The frames still run, but no simulated time passes in them, so the height must match exactly
  // and not just closely.
  Steps(50);
  EXPECT_FLOAT_EQ(body->transform().Position().y, before.y);
  world.Time().SetTimeScale(1);
  Steps(5);
  EXPECT_LT(body->transform().Position().y, before.y);
}

TEST_F(PhysicsSimulatedBodyTest, CollidersOnOneBodysTreeMoveAsOneCompound) {
  Ground();
  Rigidbody* body = FallingBox("dumbbell", {0, 3, 0}, {0.5f, 0.5f, 0.5f});
  GameObject* end = world.CreateGameObject("end", &body->transform());
  end->transform().SetLocalPosition({2, 0, 0});
  // The child gets a collider but no Rigidbody, which makes it part of the parent's body.
  end->AddComponent<SphereCollider>()->radius = 0.5f;
  Steps(150);
  EXPECT_NEAR(end->transform().Position().x, 2, 0.2f) << "the child rides along";
  // The sphere's radius holds its centre near 0.5. If it did not collide, the small box would lie
  // flat with its centre at 0.25 and the child would be at that height too, below this bound.
  EXPECT_GT(end->transform().Position().y, 0.3f) << "the child collider holds its end up";
  EXPECT_LT(end->transform().Position().y, 0.7f);
}

TEST_F(PhysicsSimulatedBodyTest, BodiesInsideOtherBodiesTreesKeepTheirOwnSimulatedPoses) {
  // A ragdoll-like pair: the child body was made first, so nothing about the order of creation
  // favours writing the parent's pose back before the child's.
  Ground();
  Rigidbody* limb = FallingBox("limb", {2, 3, 0});
  Rigidbody* torso = FallingBox("torso", {0, 3, 0});
  // The limb keeps its place in the world when it gets a parent, so both start at the same height.
  limb->transform().SetParent(&torso->transform());
  limb->velocity = {0, 0, 2};
  Steps(20);
  // If the parent's pose were written back after the child's, the limb would be carried down by
  // the torso's fall on top of its own and the heights would part.
  EXPECT_NEAR(limb->transform().Position().y, torso->transform().Position().y, 0.01f) << "falling side by side";
  Steps(80);
  EXPECT_NEAR(torso->transform().Position().y, 0.5f, 0.05f);
  EXPECT_NEAR(torso->transform().Position().z, 0, 0.01f);
  EXPECT_NEAR(limb->transform().Position().y, 0.5f, 0.05f) << "rests on the ground, not where the torso carried it";
  // At 2 m/s the limb covers 0.8 m in the first 20 steps alone, while the torso stays at z = 0.
  EXPECT_GT(limb->transform().Position().z, 0.5f) << "slid on its own";
}

TEST_F(PhysicsSimulatedBodyTest, ABallComesToRestOnEveryKindOfGround) {
  // Each ground's surface is at y = 1 around (0, 0).
  const char* kinds[] = {"box", "mesh", "terrain"};
  for (const char* kind : kinds) {
    SCOPED_TRACE(kind);
    GameObject* ground = world.CreateGameObject(kind);
    // Comparing as string_view compares the text. Two char pointers would be compared by address.
    if (std::string_view(kind) == "box") {
      ground->transform().SetPosition({0, 0.5f, 0});
      ground->AddComponent<BoxCollider>()->size = {10, 1, 10};
    } else if (std::string_view(kind) == "mesh") {
      ground->transform().SetPosition({0, 1, 0});
      ground->AddComponent<MeshCollider>()->SetMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 1, 0, 3, 2});
    } else {
      // Terrain extends from its corner: three samples 5 m apart span 10 m, so a corner at -5
      // centres it on the origin. All heights are 0, which leaves the surface at the object's y of
      // 1.
      ground->transform().SetPosition({-5, 1, -5});
      auto* terrain = ground->AddComponent<TerrainCollider>();
      terrain->scale = {5, 1, 5};
      terrain->SetHeights(3, 3, std::vector<float>(9, 0.0f));
    }
    GameObject* ball = world.CreateGameObject("ball");
    // Off the centre, so the ball lands neither on the line shared by the two mesh triangles nor
    // on the terrain's middle sample.
    ball->transform().SetPosition({0.3f, 3, 0.2f});
    ball->AddComponent<SphereCollider>()->radius = 0.25f;
    auto* body = ball->AddComponent<Rigidbody>();
    Steps(100);
    // The surface at 1 plus the ball's radius of 0.25.
    EXPECT_NEAR(body->transform().Position().y, 1.25f, 0.03f);
    world.Destroy(ground);
    world.Destroy(ball);
    // Lets the destruction take effect before the next ground is built in the same place.
    Steps(1);
  }
}

TEST_F(PhysicsSimulatedBodyTest, AForceOffTheCentreOfMassAlsoTurnsTheBody) {
  Rigidbody* body = FallingBox("box", {0, 0, 0});
  body->useGravity = false;
  Steps(1);
  // The push acts 1 m from the centre along x, so its torque is (1, 0, 0) x (0, 0, 1) = (0, -1,
  // 0): a turn about y alone.
  body->AddForceAtPosition({0, 0, 1}, {1, 0, 0}, ForceMode::Impulse);
  EXPECT_NEAR(body->velocity.z, 1, 1e-5f) << "the same push as at the centre";
  EXPECT_GT(std::abs(body->angularVelocity.y), 0.5f) << "a turn about the vertical";
  EXPECT_NEAR(body->angularVelocity.x, 0, 1e-5f);
  Steps(10);
  EXPECT_GT(Quaternion::Angle(body->transform().Rotation(), Quaternion::Identity()), 5);
}

TEST_F(PhysicsSimulatedBodyTest, ASleepingBodyWakesWhenWhatHeldItUpGoesOrMoves) {
  struct Case {
    // A plain function pointer is enough because the lambdas capture nothing. They get the world
    // and the shelf as arguments.
    const char* name;
    void (*change)(World&, BoxCollider&);
  } cases[] = {
      {"destroyed", [](World& w, BoxCollider& shelf) { w.Destroy(&shelf.gameObject()); }},
      {"disabled", [](World&, BoxCollider& shelf) { shelf.SetEnabled(false); }},
      {"moved away", [](World&, BoxCollider& shelf) { shelf.transform().SetPosition({0, -50, 50}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoxCollider* shelf = Box("shelf", {0, 4.5f, 0}, {4, 1, 4});
    // Holds the object by reference because one of the cases destroys it. The check at the end of
    // the loop then tells whether there is still a shelf to remove.
    const Ref<GameObject> shelfObject(&shelf->gameObject());
    // The shelf's top is at 4.5 + 0.5 = 5, so the box drops 0.1 m and rests with its centre at
    // 5.5.
    Rigidbody* box = FallingBox("box", {0, 5.6f, 0});
    Steps(200);
    // Without this the rest of the case would prove nothing about waking, since a body still awake
    // falls anyway.
    ASSERT_TRUE(box->IsSleeping()) << "at rest long enough to sleep";
    const float y = box->transform().Position().y;
    c.change(world, *shelf);
    Steps(20);
    // 20 steps are 0.4 s, in which a free fall covers about 0.8 m.
    EXPECT_LT(box->transform().Position().y, y - 0.5f) << "falls";
    world.Destroy(&box->gameObject());
    if (shelfObject) world.Destroy(shelfObject.Get());
    Steps(1);
  }
}

}  // namespace
}  // namespace corvel::test
