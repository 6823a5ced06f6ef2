// Navigation: the bake of a level-sized mesh (and how it grows with the level's side) against
// reading the same mesh back from the cache, and the crowd's step cost for 10, 100 and 200
// agents walking across a level with obstacles. Compare the figures with each other: bake per
// square metre as the side doubles, cache read against bake, step time per agent as agents grow.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/nav/NavComponents.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsComponents.h"

namespace corvel {
namespace {

float Range(Random& rng, float min, float max) { return rng.Range(min, max); }

// A square level of `side` metres: a ground box, a box obstacle about every 100 m², a few ramps.
class NavLevel {
public:
  explicit NavLevel(float side) : half_(side / 2) {
    LogSinks::SetStderrEnabled(false);
    RegisterPhysicsComponents(world->Registry());
    RegisterNavComponents(world->Registry());
    Box({0, -0.5f, 0}, {side, 1, side});
    Random rng(99);
    const int obstacles = static_cast<int>(side * side / 100);
    for (int i = 0; i < obstacles; ++i) {
      const Vector3 size{Range(rng, 1, 4), Range(rng, 0.5f, 3), Range(rng, 1, 4)};
      BoxCollider* box = Box({Range(rng, -half_, half_), size.y / 2, Range(rng, -half_, half_)}, size);
      box->transform().SetRotation(Quaternion::Euler(i % 7 == 0 ? 12.0f : 0, Range(rng, 0, 360), 0));
    }
  }

  NavMesh& Nav() { return NavMesh::Of(*world); }
  float Half() const { return half_; }

  std::unique_ptr<World> world = std::make_unique<World>("nav bench");

private:
  BoxCollider* Box(const Vector3& at, const Vector3& size) {
    World::Scope scope(*world);
    GameObject* go = world->CreateGameObject("box");
    go->transform().SetPosition(at);
    auto* box = go->AddComponent<BoxCollider>();
    box->size = size;
    return box;
  }
  float half_;
};

void BM_NavBake(benchmark::State& state) {
  NavLevel level(static_cast<float>(state.range(0)));
  World::Scope scope(*level.world);
  NavMesh& nav = level.Nav();
  nav.Settings().cacheDirectory.clear();
  int polygons = 0;
  int round = 0;
  for (auto _ : state) {
    // A different radius each time keeps the key from matching the mesh in use.
    nav.Settings().agentRadius = 0.5f + 0.001f * static_cast<float>(++round % 2);
    if (!nav.Build()) state.SkipWithError("no mesh");
    polygons = nav.PolygonCount();
  }
  if (nav.Bakes() != round) state.SkipWithError("a build did not bake");
  state.counters["polygons"] = polygons;
  state.counters["m2"] = static_cast<double>(state.range(0) * state.range(0));
}
BENCHMARK(BM_NavBake)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_NavCacheRead(benchmark::State& state) {
  const std::string directory =
      (std::filesystem::temp_directory_path() / ("corvel-nav-bench-" + std::to_string(state.range(0)))).string();
  std::filesystem::remove_all(directory);
  {
    NavLevel first(static_cast<float>(state.range(0)));
    World::Scope scope(*first.world);
    first.Nav().Settings().cacheDirectory = directory;
    first.Nav().Build();
  }
  NavLevel level(static_cast<float>(state.range(0)));
  World::Scope scope(*level.world);
  for (auto _ : state) {
    // A fresh system each time: a second run of the game reading the first one's bake.
    state.PauseTiming();
    NavLevel again(static_cast<float>(state.range(0)));
    World::Scope inner(*again.world);
    NavMesh& nav = again.Nav();
    nav.Settings().cacheDirectory = directory;
    state.ResumeTiming();
    if (!nav.Build() || nav.LastSource() != NavMesh::Source::Cache) state.SkipWithError("not read from the cache");
  }
  std::filesystem::remove_all(directory);
}
BENCHMARK(BM_NavCacheRead)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_NavAgents(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  NavLevel level(100);
  World& world = *level.world;
  World::Scope scope(world);
  NavMesh& nav = level.Nav();
  nav.Settings().cacheDirectory.clear();
  nav.Build();
  Random rng(7);
  std::vector<NavMeshAgent*> agents;
  auto somewhere = [&] {
    Vector3 p;
    nav.RandomPoint(p);
    return p;
  };
  for (int i = 0; i < count; ++i) {
    GameObject* go = world.CreateGameObject("agent");
    go->transform().SetPosition(somewhere());
    agents.push_back(go->AddComponent<NavMeshAgent>());
  }
  world.Step(0.02f);
  for (NavMeshAgent* a : agents) a->SetDestination(somewhere());
  // Past the first searches, so the loop times walking.
  for (int i = 0; i < 20; ++i) nav.FixedStep(world);
  int step = 0;
  for (auto _ : state) {
    nav.FixedStep(world);
    // Every so often one agent picks a new goal, as bots do.
    if (++step % 10 == 0) agents[static_cast<size_t>(step / 10) % agents.size()]->SetDestination(somewhere());
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["agents"] = count;
}
BENCHMARK(BM_NavAgents)->Arg(10)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace corvel
