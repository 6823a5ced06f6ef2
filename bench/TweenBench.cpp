// The tween pass: a frame with n interface tweens running (infinite yoyo swings on real time,
// the steady state of a screen full of animated buttons), and with n one-shot fades started
// and finished every frame. Per-tween cost should stay flat as n grows (Complexity ~ oN), and
// the steady state allocates nothing.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/Tweens.h"
#include "engine/ui/TweenSystem.h"

namespace corvel {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

void BM_TweenSteadyFrame(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  World world("bench");
  World::Scope scope(world);
  for (int i = 0; i < n; ++i) {
    Transform& t = world.CreateGameObject("button")->transform();
    Tweens::LocalRotate(t, Vector3(0, 0, 20), 1.0f)
        ->SetEase(Ease::Linear)
        .SetLoops(Tween::kForever, LoopType::Yoyo)
        .SetRealTime();
  }
  world.Step(kFrame);
  for (auto _ : state) world.Step(kFrame);
  state.SetComplexityN(n);
  state.counters["ns_per_tween"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * n,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TweenSteadyFrame)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);

// Churn: every frame n short fades finish and n new ones start (making them included).
void BM_TweenChurnFrame(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  World world("bench");
  World::Scope scope(world);
  std::vector<Transform*> targets;
  for (int i = 0; i < n; ++i) targets.push_back(&world.CreateGameObject("item")->transform());
  for (auto _ : state) {
    for (Transform* t : targets) Tweens::Scale(*t, 2, kFrame / 2)->SetRealTime();
    world.Step(kFrame);
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_TweenChurnFrame)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);

}  // namespace
}  // namespace corvel
