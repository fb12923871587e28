// Preference store speed: reads from memory, one-key durable flushes against a bare SQLite
// commit of the same durability, and a large flush.

#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "platform/prefs/preference_store.h"

namespace {

namespace fs = std::filesystem;
using platform::PreferenceStore;

// A folder on the same disk the game would use, removed afterwards.
class BenchDir {
 public:
  BenchDir() {
    std::string pattern = (fs::temp_directory_path() / "duckhouse-prefs-bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~BenchDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  BenchDir(const BenchDir&) = delete;
  BenchDir& operator=(const BenchDir&) = delete;
  [[nodiscard]] fs::path File(const char* name) const { return path_ / name; }

 private:
  fs::path path_;
};

// A store shaped like a long-played save: a thousand keys of mixed kinds.
std::unique_ptr<PreferenceStore> FilledStore() {
  auto store = PreferenceStore::OpenInMemory();
  for (int i = 0; i < 1000; ++i) {
    const std::string key = fmt::format("Settings.Key.{:04}", i);
    switch (i % 3) {
      case 0:
        store->SetInt(key, i);
        break;
      case 1:
        store->SetFloat(key, static_cast<float>(i) * 0.5f);
        break;
      default:
        store->SetString(key, "{\"Duck_Kitchen_01\":true}");
    }
  }
  store->SetFloat("Level_1_House_BestTime", 7200.0f);
  store->SetInt("Mute", 1);
  store->SetString("rebinds", "{\"bindings\":[]}");
  store->Flush();
  return store;
}

void BM_GetFloatPresentKey(benchmark::State& state) {
  auto store = FilledStore();
  for (auto _ : state)
    benchmark::DoNotOptimize(store->GetFloat("Level_1_House_BestTime", 360.0f));
}
BENCHMARK(BM_GetFloatPresentKey);

void BM_GetIntPresentKey(benchmark::State& state) {
  auto store = FilledStore();
  for (auto _ : state)
    benchmark::DoNotOptimize(store->GetInt("Mute"));
}
BENCHMARK(BM_GetIntPresentKey);

void BM_GetStringPresentKey(benchmark::State& state) {
  auto store = FilledStore();
  for (auto _ : state)
    benchmark::DoNotOptimize(store->GetString("rebinds"));
}
BENCHMARK(BM_GetStringPresentKey);

void BM_HasKeyMissing(benchmark::State& state) {
  auto store = FilledStore();
  for (auto _ : state)
    benchmark::DoNotOptimize(store->HasKey("STEAM_Activated"));
}
BENCHMARK(BM_HasKeyMissing);

// One key set and flushed: a SaveStore::Save of a cheat flag or a time.
void BM_SetAndFlushOneKey(benchmark::State& state) {
  BenchDir dir;
  auto store = PreferenceStore::Open(dir.File("prefs.db"));
  int n = 0;
  for (auto _ : state) {
    store->SetFloat("Level_1_House_CurrentTime", static_cast<float>(++n));
    if (!store->Flush()) state.SkipWithError("flush failed");
  }
}
BENCHMARK(BM_SetAndFlushOneKey)->UseRealTime();

// The floor for the above: one row committed by SQLite alone, same table, WAL journal and
// synchronous=FULL, statement prepared once.
void BM_BareSqliteCommitOneRow(benchmark::State& state) {
  BenchDir dir;
  sqlite3* db = nullptr;
  sqlite3_open(dir.File("bare.db").c_str(), &db);
  sqlite3_exec(db,
               "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
               "CREATE TABLE prefs (key TEXT NOT NULL PRIMARY KEY, kind INTEGER NOT NULL, value) "
               "WITHOUT ROWID",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* upsert = nullptr;
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)", -1,
                     &upsert, nullptr);
  int n = 0;
  for (auto _ : state) {
    sqlite3_bind_text(upsert, 1, "Level_1_House_CurrentTime", -1, SQLITE_STATIC);
    sqlite3_bind_int(upsert, 2, 1);
    sqlite3_bind_double(upsert, 3, ++n);
    if (sqlite3_step(upsert) != SQLITE_DONE) state.SkipWithError("commit failed");
    sqlite3_reset(upsert);
  }
  sqlite3_finalize(upsert);
  sqlite3_close(db);
}
BENCHMARK(BM_BareSqliteCommitOneRow)->UseRealTime();

// A thousand changed keys committed by one flush (the sets themselves are not timed).
void BM_FlushThousandKeys(benchmark::State& state) {
  BenchDir dir;
  auto store = PreferenceStore::Open(dir.File("prefs.db"));
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ++round;
    for (int i = 0; i < 1000; ++i)
      store->SetInt(fmt::format("key_{:04}", i), round * 1000 + i);
    state.ResumeTiming();
    if (!store->Flush()) state.SkipWithError("flush failed");
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FlushThousandKeys)->UseRealTime();

}  // namespace
