// Bots' cost on the server: one host frame of the test level with N bots (soldiers and walkers,
// a few animals) after their first decisions and paths, at 10, 50, 100 and 200. The fight is
// held off, so the crowd stays N: the per-bot cost and its slope against N are what to watch
// (target lists are shared, so a bot should add a constant).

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
  {
    World::Scope scope(w.Host());
    w.Host().FindObjectOfType<GameManager>()->IsBattleStart = false;
  }
  // A headless server: nobody sees its effects.
  w.Host().SetPresents(false);
  w.Player({0, 0, -20});
  const char* kinds[] = {BotWorld::kSoldier, BotWorld::kWalker, BotWorld::kSoldier, BotWorld::kWalker, BotWorld::kAnimal};
  for (int i = 0; i < n; ++i)
    w.Spawn(kinds[i % 5], {-30.0f + static_cast<float>(i % 15) * 3, 0, 0.0f + static_cast<float>(i / 15) * 3});
  // Past the first decisions and the agents' first paths.
  w.Seconds(1);
  for (auto _ : state) w.net.Frames(1);
  state.SetItemsProcessed(state.iterations() * n);
  state.SetComplexityN(n);
}
// A fixed number of frames: the crowd closes in on the player as the run goes on, so runs of
// different lengths would measure different crowds.
BENCHMARK(BM_BotsServerFrame)->Arg(10)->Arg(50)->Arg(100)->Arg(200)->Iterations(300)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);

// A player's own machine with N remote characters: one joined client's frame (the server's is
// stepped outside the timing). The client simulates no bots; it applies their movement, plays
// their animations and effects and collects what it would draw.
void BM_BotsClientFrame(benchmark::State& state) {
  LogSinks::SetStderrEnabled(false);
  const int n = static_cast<int>(state.range(0));
  BotWorld w;
  w.Start();
  {
    World::Scope scope(w.Host());
    w.Host().FindObjectOfType<GameManager>()->IsBattleStart = false;
  }
  w.net.AddClient();
  w.net.Until([&] {
    const auto& client = w.net.Client(0).Net().Client();
    return client.IsConnected() && client.Connection()->IsReady();
  });
  w.Player({0, 0, -20});
  const char* kinds[] = {BotWorld::kSoldier, BotWorld::kWalker, BotWorld::kSoldier, BotWorld::kWalker, BotWorld::kAnimal};
  for (int i = 0; i < n; ++i)
    w.Spawn(kinds[i % 5], {-30.0f + static_cast<float>(i % 15) * 3, 0, 0.0f + static_cast<float>(i / 15) * 3});
  w.Seconds(2);
  World& host = w.Host();
  World& client = *w.net.Client(0).world;
  for (auto _ : state) {
    state.PauseTiming();
    host.Step(BotWorld::kFrame);
    state.ResumeTiming();
    client.Step(BotWorld::kFrame);
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.SetComplexityN(n);
}
BENCHMARK(BM_BotsClientFrame)->Arg(10)->Arg(50)->Arg(100)->Iterations(300)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);

}  // namespace
