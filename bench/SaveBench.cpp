// Save costs on a real store file: one character save and one load with a full inventory (30
// entries, every sticker filled), the time per operation and the store commits each one makes,
// and one level's placed objects saved (per object, at 10 and 100 objects).

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>

#include "game/persistence/SaveWorld.h"

namespace {

using namespace corvel;
using namespace corvel::test;

// A host on a store file in a fresh temporary folder, with one survivor.
struct BenchWorld {
  BenchWorld() {
    char pattern[] = "/tmp/corvel-savebench-XXXXXX";
    dir = mkdtemp(pattern) ? pattern : "/tmp";
    std::unique_ptr<PreferenceStore> opened = PreferenceStore::Open(dir + "/prefs.db");
    store = opened.get();
    w.Start(0, std::move(opened));
    hero = w.s.Spawn("templates/test/starter_survivor.json", -1, {0, 0, 0});
    ItemSession::In(w.host(), [&] {
      hero->UserID = "bench-user";
      hero->CharacterKey = "K";
      hero->UserName = "Tom";
      ItemSession::Game(w.host()).UserID = "bench-user";
      ItemSession::Game(w.host()).UserName = "Tom";
      // A full inventory: 30 entries of every kind, the wearables on their stickers.
      std::string keys, counts, tags, shortcuts;
      for (int i = 0; i < 30; ++i) {
        const int kind = i % 7;
        keys += Str("CV", kind, ",");
        counts += Str(kind == kAmmo || kind == kMedkit ? 1 + i * 7 : 1, ",");
        tags += Str(kind == kRifle ? 12 : -1, ",");
        shortcuts += Str(i < 8 ? i : -1, ",");
      }
      hero->inventory->SetItemsFromText(keys + "|" + counts + "|" + tags + "|" + shortcuts);
      for (int i : {0, 2, 3, 6}) hero->inventory->EquipItemByCollector(hero->inventory->Items[size_t(i)]);
    });
  }
  ~BenchWorld() {
    w.stores.clear();
    std::filesystem::remove_all(dir);
  }
  PlayerSave& Save() { return SaveSession::Save(w.host()); }

  std::string dir;
  SaveSession w;
  PreferenceStore* store = nullptr;
  CharacterSystem* hero = nullptr;
};

void BM_CharacterSave(benchmark::State& state) {
  LogSinks::SetStderrEnabled(false);
  BenchWorld b;
  World::Scope scope(*b.w.host().world);
  b.Save().SavePlayer(*b.hero);
  const uint64_t before = b.store->Commits();
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = b.Save().GetPlayerSaveToText(*b.hero);
    b.Save().SaveToLocal(text);
    bytes = text.size();
  }
  state.counters["commits_per_save"] =
      static_cast<double>(b.store->Commits() - before) / static_cast<double>(state.iterations());
  state.counters["text_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_CharacterSave)->Unit(benchmark::kMicrosecond);

// The text alone, without the store: what the save costs before it writes.
void BM_CharacterSaveText(benchmark::State& state) {
  LogSinks::SetStderrEnabled(false);
  BenchWorld b;
  World::Scope scope(*b.w.host().world);
  for (auto _ : state) benchmark::DoNotOptimize(b.Save().GetPlayerSaveToText(*b.hero));
}
BENCHMARK(BM_CharacterSaveText)->Unit(benchmark::kMicrosecond);

void BM_CharacterLoad(benchmark::State& state) {
  LogSinks::SetStderrEnabled(false);
  BenchWorld b;
  World::Scope scope(*b.w.host().world);
  b.Save().SavePlayer(*b.hero);
  const std::string expected = b.hero->inventory->GetItemDataText();
  const uint64_t before = b.store->Commits();
  for (auto _ : state) b.Save().LoadPlayer(*b.hero);
  if (b.hero->inventory->GetItemDataText() != expected) state.SkipWithError("the load lost items");
  state.counters["commits_per_load"] =
      static_cast<double>(b.store->Commits() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CharacterLoad)->Unit(benchmark::kMicrosecond);

void BM_PlacedObjectsSave(benchmark::State& state) {
  LogSinks::SetStderrEnabled(false);
  BenchWorld b;
  SceneSave* saver = b.w.AddSceneSave();
  World::Scope scope(*b.w.host().world);
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i)
    ItemSession::Items(b.w.host()).DirectPlacingObject("CV7", Str("u", i), {float(i), 0, float(i % 10)},
                                                       Quaternion::Euler(0, float(i), 0));
  const uint64_t before = b.store->Commits();
  for (auto _ : state) saver->SaveObjectPlacing();
  if (static_cast<int>(b.store->GetString("nettestOBJUID").size()) < n * 2) state.SkipWithError("nothing was saved");
  state.counters["commits_per_save"] =
      static_cast<double>(b.store->Commits() - before) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * n);
  state.SetComplexityN(n);
}
BENCHMARK(BM_PlacedObjectsSave)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond)->Complexity();

}  // namespace
