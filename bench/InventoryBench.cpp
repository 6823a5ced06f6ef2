// Inventory costs: the item data text of a full inventory written and read (per entry, at 30 and
// 300 entries), and the bytes one equipment change puts on the wire through the real layer over
// ENet on loopback: the owner's equipment text command, and the server's update of the
// synchronised text to the other peers (measured against the same frames without a change).

#include <benchmark/benchmark.h>

#include "game/items/InventoryText.h"
#include "game/items/ItemWorld.h"

namespace {

using namespace corvel;
using namespace corvel::test;

void BM_ItemTextWriteRead(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<inventory_text::ItemEntry> entries;
  for (int i = 0; i < n; ++i) entries.push_back({Str("CV", i % 120), 1 + i % 250, i % 4 ? -1 : 30, i < 8 ? i : -1});
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = inventory_text::FormatItems(entries);
    const inventory_text::ParsedItems parsed = inventory_text::ParseItems(text);
    benchmark::DoNotOptimize(parsed.entries.data());
    bytes = text.size();
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.SetComplexityN(n);
  state.counters["text_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ItemTextWriteRead)->Arg(30)->Arg(300)->Complexity(benchmark::oN);

struct Totals {
  uint64_t clientSent = 0;
  uint64_t serverSent = 0;
};

Totals Count(ItemSession& s) {
  return {s.net.Client(0).Net().Client().GetTransport()->Counters().userBytesSent,
          s.net.Host().Net().Server().GetTransport()->Counters().userBytesSent};
}

void BM_EquipmentChangeBytes(benchmark::State& state) {
  LogSinks::SetStderrEnabled(false);
  ItemSession s(Wire::Enet);
  s.Start(2);
  CharacterSystem* alice = s.Spawn("templates/test/hero.json", 0, {0, 0, 0});
  s.Spawn("templates/test/hero.json", 1, {2, 0, 0});
  ItemData* helmet = s.Drop(kHelmet, {0, 0, 0}, 1);
  ItemSession::In(s.net.Host(), [&] { helmet->Pickup(&alice->gameObject()); });
  CharacterInventory& own = *ItemSession::InventoryOn(s.net.Client(0), *alice);
  if (!s.net.Until([&] { return own.Items.size() == 1; }, 600)) {
    state.SkipWithError("no session");
    return;
  }
  s.net.Frames(120);
  // Long enough for the who-sees-whom check, the command and the one-second sync interval.
  constexpr int kFramesPerChange = 75;
  uint64_t changedClient = 0, changedServer = 0, quietClient = 0, quietServer = 0;
  bool equipped = false;
  for (auto _ : state) {
    Totals before = Count(s);
    ItemSession::In(s.net.Client(0), [&] {
      if (equipped) own.UnEquipItem(own.Items[0]);
      else own.EquipItemByCollector(own.Items[0]);
    });
    equipped = !equipped;
    s.net.Frames(kFramesPerChange);
    Totals after = Count(s);
    changedClient += after.clientSent - before.clientSent;
    changedServer += after.serverSent - before.serverSent;
    before = after;
    s.net.Frames(kFramesPerChange);
    after = Count(s);
    quietClient += after.clientSent - before.clientSent;
    quietServer += after.serverSent - before.serverSent;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["command_bytes"] = (static_cast<double>(changedClient) - static_cast<double>(quietClient)) / n;
  // The server sends the new text to both clients (the owner stores it without rebuilding).
  state.counters["sync_bytes_per_peer"] =
      (static_cast<double>(changedServer) - static_cast<double>(quietServer)) / n / 2;
  state.counters["equipment_text_chars"] = static_cast<double>(own.GenStickerTextData().size());
}
BENCHMARK(BM_EquipmentChangeBytes)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
