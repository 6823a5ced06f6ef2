// Durable preference writes: 11 keys in one Batch (one commit, one WAL sync) against 11 single
// writes (a commit and a sync each), on a real file in a temp directory.

#include "engine/core/PreferenceStore.h"

#include "engine/core/Log.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace corvel {
namespace {

// Times the same set of integer writes done two ways against a store in a throwaway directory.
// Each benchmark makes a BenchDir, opens a store in it, stops early if that fails, and builds the
// keys before the loop so that formatting them is not timed. The first two time one way each and
// report rates; the last times both and reports their ratio.
constexpr int kKeys = 11;

class BenchDir {
public:
  BenchDir() {
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp fills in the six X characters in place, and an
    // empty path_ afterwards means no directory was made.
    std::string pattern = Str(tmp && *tmp ? tmp : "/tmp", "/corvel-prefs-bench-XXXXXX");
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~BenchDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  // A copy would remove the directory a second time, perhaps under a store still open in it.
  BenchDir(const BenchDir&) = delete;
  BenchDir& operator=(const BenchDir&) = delete;

  // A persistent store in the directory, or null (with the benchmark marked failed).
  std::unique_ptr<PreferenceStore> OpenStore(benchmark::State& state) const {
    std::unique_ptr<PreferenceStore> store;
    if (!path_.empty()) store = PreferenceStore::Open(path_ + "/prefs.db");
    if (!store || !store->IsPersistent()) {
      state.SkipWithError("cannot create a store file in the temp directory");
      return nullptr;
    }
    return store;
  }

private:
  std::string path_;
};

std::array<std::string, kKeys> Keys() {
  std::array<std::string, kKeys> keys;
  for (int i = 0; i < kKeys; ++i) keys[i] = Str("settings.key", i);
  return keys;
}

void WriteBatch(PreferenceStore& store, const std::array<std::string, kKeys>& keys, int value) {
  store.Batch([&] {
    for (const std::string& key : keys) store.SetInt(key, value);
  });
}

void WriteSingles(PreferenceStore& store, const std::array<std::string, kKeys>& keys, int value) {
  for (const std::string& key : keys) store.SetInt(key, value);
}

void SetKeyCounters(benchmark::State& state) {
  // 1000 iterations make 11,000 keys; over 2 s that is 5500 keys_per_s, which kInvert turns into
  // about 0.00018 s_per_key.
  const double keys = static_cast<double>(state.iterations()) * kKeys;
  state.counters["keys_per_s"] = benchmark::Counter(keys, benchmark::Counter::kIsRate);
  state.counters["s_per_key"] =
      benchmark::Counter(keys, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PreferenceStore_Batch11(benchmark::State& state) {
  // Declared before the store, so the store is destroyed first and the directory removed after it.
  BenchDir dir;
  auto store = dir.OpenStore(state);
  if (!store) return;
  const auto keys = Keys();
  int value = 0;
  for (auto _ : state) WriteBatch(*store, keys, ++value);
  SetKeyCounters(state);
}
// Wall time, since waiting for a disk sync uses little CPU time.
BENCHMARK(BM_PreferenceStore_Batch11)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_PreferenceStore_Single11(benchmark::State& state) {
  BenchDir dir;
  auto store = dir.OpenStore(state);
  if (!store) return;
  const auto keys = Keys();
  int value = 0;
  for (auto _ : state) WriteSingles(*store, keys, ++value);
  SetKeyCounters(state);
}
BENCHMARK(BM_PreferenceStore_Single11)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Both ways in the same iterations, so the ratio comes from the same disk conditions.
void BM_PreferenceStore_SingleOverBatch(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  BenchDir dir;
  auto store = dir.OpenStore(state);
  if (!store) return;
  const auto keys = Keys();
  int value = 0;
  double batchSeconds = 0.0, singleSeconds = 0.0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    // value rises before each call: the first iteration batches 1, then writes 2 singly, so
    // neither pass repeats the stored value.
    WriteBatch(*store, keys, ++value);
    const auto t1 = Clock::now();
    WriteSingles(*store, keys, ++value);
    const auto t2 = Clock::now();
    const double batch = std::chrono::duration<double>(t1 - t0).count();
    const double single = std::chrono::duration<double>(t2 - t1).count();
    batchSeconds += batch;
    singleSeconds += single;
    state.SetIterationTime(batch + single);
  }
  const double n = static_cast<double>(state.iterations());
  if (n == 0 || batchSeconds <= 0.0) return;
  state.counters["batch_us"] = batchSeconds / n * 1e6;
  state.counters["single_us"] = singleSeconds / n * 1e6;
  // A ratio of totals, not a mean of ratios: 2 ms of batches against 14 ms of singles gives 7.
  state.counters["single_over_batch"] = singleSeconds / batchSeconds;
}
BENCHMARK(BM_PreferenceStore_SingleOverBatch)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace corvel
