// Bots' cost on the server: one host frame of the test level with N melee bots chasing a player
// (decisions 8 times a second, the agents' crowd, the motors), at 4, 16 and 64 bots. The slope
// against N is what to watch: target lists are shared, so a bot should add a constant.

#include <benchmark/benchmark.h>

#include "game/characters/BotWorld.h"

namespace {

using namespace corvel;
using namespace corvel::test;

void BM_BotsServerFrame(benchmark::State& state) {
  LogSinks::SetStderrEnabled(false);
  const int n = static_cast<int>(state.range(0));
  BotWorld w;
  w.Start();
  w.Player({0, 0, -20});
  for (int i = 0; i < n; ++i)
    w.Spawn(BotWorld::kWalker, {-30.0f + static_cast<float>(i % 16) * 4, 0, -45.0f + static_cast<float>(i / 16) * 4});
  // Past the first decisions and the agents' first paths.
  w.Seconds(1);
  for (auto _ : state) w.net.Frames(1);
  state.SetItemsProcessed(state.iterations() * n);
  state.SetComplexityN(n);
}
BENCHMARK(BM_BotsServerFrame)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);

}  // namespace
