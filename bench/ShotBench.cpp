// What a shot costs the server: a level with N characters of the shipped Survivor (hitboxes,
// armour links, movement capsules) standing in rows, and one shooter tracing rifle shots at them
// in turn — a ray with penetration through the capsules and hitboxes, and each hit scaled by its
// hitbox and handed to the character. Reported as shots per second at 10 and 100 characters (a
// flat ratio means the cost does not grow with the crowd), and with an 8-pellet shotgun shot.

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsSystem.h"
#include "game/GameComponents.h"
#include "game/characters/CharacterSystem.h"
#include "game/items/FPSRayActive.h"

namespace {

using namespace corvel;

class Range {
public:
  explicit Range(int characters) {
    LogSinks::SetStderrEnabled(false);
    world.SetAssetReader([](std::string_view path) -> std::optional<std::string> {
      if (path.find("..") != std::string_view::npos) return std::nullopt;
      std::ifstream in(std::string(CORVEL_SOURCE_ASSETS) + "/" + std::string(path), std::ios::binary);
      if (!in) return std::nullopt;
      std::ostringstream text;
      text << in.rdbuf();
      return text.str();
    });
    RegisterGameComponents(world.Registry());
    World::Scope scope(world);
    PhysicsSystem::Of(world);
    GameObject* survivor = world.LoadTemplate("templates/characters/Survivor.json");
    for (int i = 0; i < characters; ++i) {
      const Vector3 at{static_cast<float>(i % 10) * 2.5f - 11.25f, 0, 6.0f + static_cast<float>(i / 10) * 3.0f};
      GameObject* go = world.Instantiate(*survivor, at, Quaternion::Identity());
      targets.push_back(at + Vector3{0, 1.2f, 0});
      (void)go;
    }
    GameObject* shooter = world.CreateGameObject("Shooter");
    ray = shooter->AddComponent<FPSRayActive>();
    world.Step(1.0f / 60.0f);
  }

  World world{"range"};
  FPSRayActive* ray = nullptr;
  std::vector<Vector3> targets;
  const Vector3 eye{0, 1.5f, 0};
};

void Shots(benchmark::State& state, uint8_t pellets, uint8_t spread) {
  Range range(static_cast<int>(state.range(0)));
  World::Scope scope(range.world);
  size_t next = 0;
  int64_t hits = 0;
  for (auto _ : state) {
    const Vector3 to = (range.targets[next++ % range.targets.size()] - range.eye).Normalized();
    hits += range.ray->ShootRay(range.eye, to, pellets, spread, static_cast<uint8_t>(1 + next % 255), 24, 150, 3, 1, 0);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

void BM_RifleShotsAmongCharacters(benchmark::State& state) { Shots(state, 1, 0); }
void BM_ShotgunShotsAmongCharacters(benchmark::State& state) { Shots(state, 8, 20); }
BENCHMARK(BM_RifleShotsAmongCharacters)->Arg(10)->Arg(100);
BENCHMARK(BM_ShotgunShotsAmongCharacters)->Arg(10)->Arg(100);

}  // namespace
