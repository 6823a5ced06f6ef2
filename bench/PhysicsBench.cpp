// Physics query and character-move throughput in a static level: boxes, spheres and capsules
// scattered over a 200 m square on a ground box. Every query first checks the colliders for
// changes made by code (a Move only the solid ones), so that check is part of what is measured;
// the sync-only case shows how much of each figure it is. The server-frame case puts it all
// together for a crowd and reports how the cost per character grows with its size.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace corvel {
namespace {

constexpr float kHalfExtent = 100;  // the level spans [-100, 100] on x and z
constexpr float kRayLength = 100;
constexpr float kOverlapRadius = 3;
constexpr int kQueries = 4096;  // precomputed, cycled through, so the loop times only the query

// Float draws only: a bare integer literal would pick the integer overload.
float Range(Random& rng, float min, float max) { return rng.Range(min, max); }

class Level {
public:
  // `obstacles` static colliders (plus the ground), the same for a given count on every run.
  explicit Level(int obstacles) {
    LogSinks::SetStderrEnabled(false);
    RegisterPhysicsComponents(world->Registry());
    PhysicsSystem::Of(*world);
    // Wider than the scattered area, so walkers never step off the edge.
    Box("ground", {0, -0.5f, 0}, {2 * kHalfExtent + 40, 1, 2 * kHalfExtent + 40});
    Random rng(1234);
    for (int i = 0; i < obstacles; ++i) {
      const Vector3 at{Range(rng, -kHalfExtent, kHalfExtent), 0, Range(rng, -kHalfExtent, kHalfExtent)};
      const float yaw = Range(rng, 0, 360);
      switch (i % 3) {
        case 0: {
          const Vector3 size{Range(rng, 1, 4), Range(rng, 1, 4), Range(rng, 1, 4)};
          BoxCollider* box = Box("box", {at.x, size.y / 2, at.z}, size);
          box->transform().SetRotation(Quaternion::Euler(0, yaw, 0));
          break;
        }
        case 1: {
          GameObject* go = world->CreateGameObject("sphere");
          const float radius = Range(rng, 0.5f, 2);
          go->transform().SetPosition({at.x, radius, at.z});
          go->AddComponent<SphereCollider>()->radius = radius;
          break;
        }
        default: {
          GameObject* go = world->CreateGameObject("capsule");
          auto* capsule = go->AddComponent<CapsuleCollider>();
          capsule->radius = Range(rng, 0.3f, 1);
          capsule->height = Range(rng, 2, 6);
          // Mostly upright posts, some lying on the ground.
          capsule->direction = rng.Chance(0.7f) ? 1 : 0;
          const float up = capsule->direction == 1 ? capsule->height / 2 : capsule->radius;
          go->transform().SetPositionAndRotation({at.x, up, at.z}, Quaternion::Euler(0, yaw, 0));
          break;
        }
      }
    }
    // One step so the physics world has adopted and built everything before timing starts.
    world->Step(0.02f);
  }

  World& GetWorld() { return *world; }

  // A standard 1.8 m character standing at a free spot, or null when none was found.
  CharacterController* Character(Random& rng) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      const Vector3 feet{Range(rng, -kHalfExtent + 10, kHalfExtent - 10), 0,
                         Range(rng, -kHalfExtent + 10, kHalfExtent - 10)};
      // Clear of obstacles (and other characters) with a margin, above the ground's top.
      if (Physics::CheckSphere(feet + Vector3{0, 1.0f, 0}, 0.9f, Physics::kAllLayers)) continue;
      GameObject* go = world->CreateGameObject("walker");
      go->transform().SetPosition(feet);
      auto* cc = go->AddComponent<CharacterController>();
      cc->center = {0, 0.9f, 0};
      cc->height = 1.8f;
      cc->radius = 0.3f;
      return cc;
    }
    return nullptr;
  }

private:
  BoxCollider* Box(const char* name, const Vector3& position, const Vector3& size) {
    GameObject* go = world->CreateGameObject(name);
    go->transform().SetPosition(position);
    auto* box = go->AddComponent<BoxCollider>();
    box->size = size;
    return box;
  }

  std::unique_ptr<World> world = std::make_unique<World>("physics-bench", 1);
  World::Scope scope{*world};
};

struct Ray {
  Vector3 origin;
  Vector3 direction;
};

// Origins anywhere over the level between knee and rooftop height, directions uniform.
std::vector<Ray> Rays() {
  Random rng(99);
  std::vector<Ray> rays(kQueries);
  for (Ray& r : rays) {
    r.origin = {Range(rng, -kHalfExtent, kHalfExtent), Range(rng, 0.5f, 10), Range(rng, -kHalfExtent, kHalfExtent)};
    const RandomVector3 d = rng.OnUnitSphere();
    r.direction = {d.x, d.y, d.z};
  }
  return rays;
}

std::vector<Vector3> OverlapCenters() {
  Random rng(7);
  std::vector<Vector3> centers(kQueries);
  for (Vector3& c : centers)
    c = {Range(rng, -kHalfExtent, kHalfExtent), Range(rng, 0.5f, 4), Range(rng, -kHalfExtent, kHalfExtent)};
  return centers;
}

void SetQueryCounters(benchmark::State& state, int64_t perIteration) {
  state.SetItemsProcessed(state.iterations() * perIteration);
  state.counters["s_per_item"] = benchmark::Counter(static_cast<double>(state.iterations() * perIteration),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Closest hit along a 100 m ray; the argument is the number of scattered colliders.
void BM_Physics_Raycast(benchmark::State& state) {
  const int obstacles = static_cast<int>(state.range(0));
  Level level(obstacles);
  const std::vector<Ray> rays = Rays();
  size_t next = 0;
  int64_t hits = 0;
  for (auto _ : state) {
    const Ray& r = rays[next];
    next = (next + 1) % rays.size();
    RaycastHit hit;
    const bool found = Physics::Raycast(r.origin, r.direction, hit, kRayLength);
    benchmark::DoNotOptimize(hit);
    hits += found ? 1 : 0;
  }
  SetQueryCounters(state, 1);
  state.counters["colliders"] = obstacles + 1;
  if (state.iterations() > 0)
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Physics_Raycast)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

// Colliders within 3 m of a point (the ground included where it reaches).
void BM_Physics_OverlapSphere(benchmark::State& state) {
  const int obstacles = static_cast<int>(state.range(0));
  Level level(obstacles);
  const std::vector<Vector3> centers = OverlapCenters();
  size_t next = 0;
  int64_t found = 0;
  for (auto _ : state) {
    const std::vector<Collider*> hits = Physics::OverlapSphere(centers[next], kOverlapRadius);
    next = (next + 1) % centers.size();
    found += static_cast<int64_t>(hits.size());
    benchmark::DoNotOptimize(hits.data());
  }
  SetQueryCounters(state, 1);
  state.counters["colliders"] = obstacles + 1;
  if (state.iterations() > 0)
    state.counters["found_per_query"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Physics_OverlapSphere)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The change check alone, with nothing changed: the floor under every query and move above.
void BM_Physics_SyncTransforms(benchmark::State& state) {
  const int obstacles = static_cast<int>(state.range(0));
  Level level(obstacles);
  for (auto _ : state) Physics::SyncTransforms();
  SetQueryCounters(state, 1);
  state.counters["colliders"] = obstacles + 1;
}
BENCHMARK(BM_Physics_SyncTransforms)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

// One Move for each of N walkers per iteration, among 1000 colliders. Each walks a seeded
// heading with a downward push, as gravity would give, and turns back every 100 moves so the
// crowd stays on the level however many iterations run.
void BM_Physics_CharacterMove(benchmark::State& state) {
  constexpr int kObstacles = 1000;
  constexpr int kLeg = 100;
  const int walkers = static_cast<int>(state.range(0));
  Level level(kObstacles);
  Random rng(42);
  std::vector<CharacterController*> controllers;
  std::vector<Vector3> steps;
  for (int i = 0; i < walkers; ++i) {
    CharacterController* cc = level.Character(rng);
    if (!cc) {
      state.SkipWithError("no free spot for a walker");
      return;
    }
    const float heading = Range(rng, 0, 360) * Mathf::Deg2Rad;
    controllers.push_back(cc);
    steps.push_back({std::cos(heading) * 0.1f, -0.05f, std::sin(heading) * 0.1f});
  }
  // Settle everyone onto the ground before timing.
  for (CharacterController* cc : controllers) cc->Move({0, -0.05f, 0});

  int64_t moves = 0, grounded = 0;
  int leg = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < controllers.size(); ++i) {
      const CollisionFlags flags = controllers[i]->Move(steps[i]);
      grounded += HasFlag(flags, CollisionFlags::Below) ? 1 : 0;
    }
    moves += walkers;
    if (++leg == kLeg) {
      leg = 0;
      for (Vector3& s : steps) s = {-s.x, s.y, -s.z};
    }
  }
  SetQueryCounters(state, walkers);
  state.counters["colliders"] = kObstacles + 1 + walkers;
  if (moves > 0) state.counters["grounded_share"] = static_cast<double>(grounded) / static_cast<double>(moves);
}
BENCHMARK(BM_Physics_CharacterMove)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

// A server frame with N survivors: each one Move per frame, then the world's step (the change
// check, Bullet's step and the contact messages). A survivor is a character collider with six
// trigger hit boxes below it, as the game's template has them. Half the crowd stands in groups
// of four pushing into each other; the rest walk. The level holds a few dozen boxes plus N
// static colliders and a few dynamic bodies. The cost per character should stay flat as N
// grows: the last run reports the log-log slope of the frame cost against N from the first.
struct FrameCost {
  int characters = 0;
  double seconds = 0;
};
std::vector<FrameCost>& FrameCosts() {
  static std::vector<FrameCost> costs;
  return costs;
}

// The trigger boxes a survivor carries: head, chest, arms, legs (relative to its feet).
void AddHitBoxes(GameObject& owner, World& world) {
  struct Box {
    Vector3 at, size;
  };
  static const Box kBoxes[] = {{{0, 1.65f, 0}, {0.26f, 0.26f, 0.26f}}, {{0, 1.25f, 0}, {0.42f, 0.6f, 0.24f}},
                               {{-0.28f, 1.2f, 0}, {0.12f, 0.62f, 0.12f}}, {{0.28f, 1.2f, 0}, {0.12f, 0.62f, 0.12f}},
                               {{-0.1f, 0.45f, 0}, {0.16f, 0.9f, 0.16f}},  {{0.1f, 0.45f, 0}, {0.16f, 0.9f, 0.16f}}};
  for (const Box& b : kBoxes) {
    GameObject* go = world.CreateGameObject("hitbox");
    go->transform().SetParent(&owner.transform(), false);
    go->transform().SetLocalPosition(b.at);
    auto* box = go->AddComponent<BoxCollider>();
    box->size = b.size;
    box->isTrigger = true;
  }
}

void BM_Physics_ServerFrame(benchmark::State& state) {
  constexpr int kBoxes = 36;
  constexpr int kDynamic = 4;
  constexpr int kLeg = 100;
  constexpr int kGroup = 4;
  const int characters = static_cast<int>(state.range(0));
  Level level(kBoxes + characters);
  World& world = level.GetWorld();
  Random rng(42);
  std::vector<CharacterController*> controllers;
  std::vector<Vector3> steps;
  auto add = [&](CharacterController* cc, const Vector3& step) {
    AddHitBoxes(cc->gameObject(), world);
    controllers.push_back(cc);
    steps.push_back(step);
  };
  while (static_cast<int>(controllers.size()) < characters) {
    CharacterController* lead = level.Character(rng);
    if (!lead) {
      state.SkipWithError("no free spot for a character");
      return;
    }
    const int index = static_cast<int>(controllers.size());
    if (index < characters / 2 && index + kGroup <= characters) {
      // A group: four shoulder to shoulder around the lead's spot, each pushing to the middle.
      const Vector3 middle = lead->transform().Position() + Vector3{0.35f, 0, 0.35f};
      const Vector3 corners[kGroup] = {{0, 0, 0}, {0.7f, 0, 0}, {0, 0, 0.7f}, {0.7f, 0, 0.7f}};
      for (int k = 0; k < kGroup; ++k) {
        CharacterController* cc = lead;
        if (k > 0) {
          GameObject* go = world.CreateGameObject("walker");
          cc = go->AddComponent<CharacterController>();
          cc->center = lead->center;
          cc->height = lead->height;
          cc->radius = lead->radius;
        }
        const Vector3 at = middle - Vector3{0.35f, 0, 0.35f} + corners[k];
        cc->transform().SetPosition(at);
        add(cc, (middle - at).Normalized() * 0.05f + Vector3{0, -0.05f, 0});
      }
    } else {
      const float heading = Range(rng, 0, 360) * Mathf::Deg2Rad;
      add(lead, {std::cos(heading) * 0.1f, -0.05f, std::sin(heading) * 0.1f});
    }
  }
  for (int i = 0; i < kDynamic; ++i) {
    GameObject* go = world.CreateGameObject("crate");
    go->transform().SetPosition({Range(rng, -20, 20), 3.0f + i, Range(rng, -20, 20)});
    go->AddComponent<BoxCollider>()->size = {0.8f, 0.8f, 0.8f};
    go->AddComponent<Rigidbody>()->mass = 5;
  }
  // Settle everyone onto the ground and the crates into their first contacts before timing.
  for (int frame = 0; frame < 10; ++frame) {
    for (CharacterController* cc : controllers) cc->Move({0, -0.05f, 0});
    world.Step(0.02f);
  }

  int leg = 0;
  int64_t frames = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (size_t i = 0; i < controllers.size(); ++i) controllers[i]->Move(steps[i]);
    world.Step(0.02f);
    ++frames;
    if (++leg == kLeg) {
      leg = 0;
      // Walkers turn back; the groups keep pushing.
      for (size_t i = characters / 2; i < steps.size(); ++i) steps[i] = {-steps[i].x, steps[i].y, -steps[i].z};
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / static_cast<double>(frames);
  state.counters["us_per_frame"] = seconds * 1e6;
  state.counters["us_per_character"] = seconds * 1e6 / characters;
  state.counters["colliders"] = kBoxes + characters + 1 + 7 * characters + kDynamic;
  std::vector<FrameCost>& costs = FrameCosts();
  std::erase_if(costs, [&](const FrameCost& c) { return c.characters == characters; });
  costs.push_back({characters, seconds});
  if (costs.size() > 1 && costs.front().characters != characters) {
    const FrameCost& first = costs.front();
    state.counters["loglog_slope"] = std::log(seconds / first.seconds) /
                                     std::log(static_cast<double>(characters) / first.characters);
  }
}
BENCHMARK(BM_Physics_ServerFrame)->Arg(10)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace corvel
