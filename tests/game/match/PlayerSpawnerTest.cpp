// Spawn points on the ground: the downward search for it and the spread over the spawner's area.

#include "game/core/CoreFixture.h"

#include <set>
#include <utility>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "game/match/PlayerSpawner.h"

namespace corvel::test {
namespace {

// Puts a PlayerSpawner into a test world and compares the points it returns with points worked out
// by hand. Tests that need a floor call MakeGround first and then MakeSpawner, whose scale
// argument sets the size of the spawn area. DetectGround is called directly to test the downward
// search, while SpawnPoint is sampled many times to test the spread and the search together.
class PlayerSpawnerTest : public CoreFixture {
protected:
  PlayerSpawner& MakeSpawner(Vector3 position, Vector3 scale = Vector3::One()) {
    GameObject* go = world.CreateGameObject("spawner");
    go->transform().SetPosition(position);
    go->transform().SetLocalScale(scale);
    return *go->AddComponent<PlayerSpawner>();
  }
  // A floor whose top is at y = 0 over x, z in [-50, 50].
  void MakeGround() {
    PhysicsSystem::Of(world);
    GameObject* ground = world.CreateGameObject("ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    // The centre is at y = -0.5 and the box is 1 high, so the top is at -0.5 + 0.5 = 0.
    ground->AddComponent<BoxCollider>()->size = {100, 1, 100};
    Frames(1);
  }
};

TEST_F(PlayerSpawnerTest, WithoutPhysicsThePositionStaysAndNoPhysicsIsMade) {
  PlayerSpawner& spawner = MakeSpawner({1, 5, 2});
  EXPECT_EQ(spawner.DetectGround({1, 5, 2}), Vector3(1, 5, 2));
  EXPECT_EQ(world.GetSystem<PhysicsSystem>(), nullptr);
}

TEST_F(PlayerSpawnerTest, TheGroundBelowWithinAThousandMetresPlusTheOffset) {
  MakeGround();
  PlayerSpawner& spawner = MakeSpawner({0, 0, 0});
  struct Case {
    const char* name;
    Vector3 from;
    Vector3 offset;
    // A hit gives the ground point plus the offset: (1, 5, 2) meets the floor at (1, 0, 2) and
    // ends at (1, 1, 2). A miss gives `from` back without the offset.
    Vector3 expected;
  } cases[] = {
      {"above the floor", {1, 5, 2}, {0, 1, 0}, {1, 1, 2}},
      {"another offset", {1, 5, 2}, {0.5f, 0.25f, 0}, {1.5f, 0.25f, 2}},
      {"far above, in reach", {3, 999, 3}, {0, 1, 0}, {3, 1, 3}},
      {"out of reach", {3, 1001, 3}, {0, 1, 0}, {3, 1001, 3}},
      {"beside the floor", {80, 5, 0}, {0, 1, 0}, {80, 5, 0}},
      {"below the floor", {0, -5, 0}, {0, 1, 0}, {0, -5, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    spawner.Offset = c.offset;
    const Vector3 at = spawner.DetectGround(c.from);
    EXPECT_LT(Vector3::Distance(at, c.expected), 1e-3f) << at;
  }
}

TEST_F(PlayerSpawnerTest, SpawnPointsSpreadInWholeMetresOverTheArea) {
  MakeGround();
  struct Case {
    const char* name;
    Vector3 scale;
    // Half the scale is cut to a whole number and the upper end is left out: 5 gives x from -2 to
    // 1, 3 gives z from -1 to 0, and 1.9 gives only 0.
    std::set<std::pair<int, int>> offsets;  // every (x, z) it may give, all of which show up
  } cases[] = {
      {"5 by 3", {5, 1, 3}, {{-2, -1}, {-1, -1}, {0, -1}, {1, -1}, {-2, 0}, {-1, 0}, {0, 0}, {1, 0}}},
      {"under 2 wide: the centre", {1.9f, 1, 1}, {{0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerSpawner& spawner = MakeSpawner({20, 10, -4}, c.scale);
    std::set<std::pair<int, int>> seen;
    // With eight equally likely cells, one given cell stays unseen with a chance of (7/8)^300,
    // about 4e-18.
    for (int i = 0; i < 300; ++i) {
      const Vector3 at = spawner.SpawnPoint();
      EXPECT_NEAR(at.y, 1, 1e-3f) << "on the ground plus the offset";
      seen.insert({static_cast<int>(std::lround(at.x - 20)), static_cast<int>(std::lround(at.z + 4))});
    }
    EXPECT_EQ(seen, c.offsets);
  }
}

}  // namespace
}  // namespace corvel::test
