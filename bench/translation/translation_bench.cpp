// The translation table's load rate, single lookups, and translating every object of the
// house level.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "core/save_store.h"
#include "game/runner.h"
#include "game/runner_services.h"
#include "platform/engine/engine.h"
#include "platform/engine/resources.h"
#include "platform/prefs/preference_store.h"
#include "platform/scene/scene_loader.h"
#include "translation/translator_entry.h"
#include "translation/translator_manager.h"
#include "translation/translator_utils.h"

namespace {

// A table of `lines` lines shaped like the game's: short labels and longer dialogue lines,
// some with escapes.
std::string MakeTable(std::size_t lines) {
  std::string table;
  for (std::size_t i = 0; i < lines; ++i) {
    // Every fourth line (i = 3, 7, 11, ...) is a dialogue line. A comma separates the two columns,
    // so commas inside a text are written as the escape \x, and line breaks as \n; LoadedTable
    // spells its keys with the real characters.
    if (i % 4 == 3) {
      table += fmt::format(
          "Woof\\x woof! The ducks are hiding near room {}\\nlook around,汪\\x "
          "汪！鸭子藏在{}号房间附近\\n四处看看\n",
          i, i);
    } else {
      table += fmt::format("Label {},标签 {}\n", i, i);
    }
  }
  return table;
}

// Measures Load alone: the table text is built once, before the loop, and the manager is reset off
// the clock.
void BM_TableLoad(benchmark::State& state) {
  const auto lines = static_cast<std::size_t>(state.range(0));
  const std::string table = MakeTable(lines);
  for (auto _ : state) {
    // Without this reset, each pass after the first would load over the table the previous pass
    // left in the manager.
    state.PauseTiming();
    TranslatorManager::Reset();
    state.ResumeTiming();
    TranslatorManager::Load(table);
    benchmark::DoNotOptimize(TranslatorManager::TranDictionary().size());
  }
  // The manager's table is static, so it would otherwise outlive this benchmark and be there for
  // the next one in the process.
  TranslatorManager::Reset();
  // One item is one table line; the byte rate counts UTF-8 bytes, so a Chinese character weighs
  // three.
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(table.size()));
}
BENCHMARK(BM_TableLoad)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The entries alone, without the map.
void BM_Deserialize(benchmark::State& state) {
  const std::string table = MakeTable(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::size_t n = 0;
    // Summing the key sizes makes the loop visit each entry and gives a result that the optimizer
    // cannot drop.
    for (const TranslatorEntry& e : TranslatorEntry::Deserialize(table))
      n += e.key.size();
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Deserialize)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Holds the manager's static table filled for the lifetime of a lookup benchmark, with keys known
// to come from that table.
struct LoadedTable {
  std::vector<std::string> keys;
  LoadedTable() {
    TranslatorManager::Reset();
    TranslatorManager::Load(MakeTable(500));
    // Steps of 7 give 72 keys, 0 to 497. As 7 and 4 share no factor, both line shapes occur: 7,
    // 35, 63, ... are dialogue, 18 in all. Their keys must match the unescaped text, so i = 7 has
    // a real comma and a real line break.
    for (int i = 0; i < 500; i += 7)
      keys.push_back(i % 4 == 3 ? fmt::format("Woof, woof! The ducks are hiding near room {}\n"
                                              "look around",
                                              i)
                                : fmt::format("Label {}", i));
  }
  ~LoadedTable() { TranslatorManager::Reset(); }
};

// A found key: one probe of the map.
void BM_FoundLookup(benchmark::State& state) {
  LoadedTable table;
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(TranslatorManager::Find(table.keys[i]));
    if (++i == table.keys.size()) i = 0;
  }
}
BENCHMARK(BM_FoundLookup);

// GetString on a found text: trimming, the probe and the translated copy.
void BM_GetStringFound(benchmark::State& state) {
  LoadedTable table;
  // Built before the loop so that the concatenation is not timed; the leading space gives the
  // trimming something to remove.
  std::vector<std::string> sources;
  for (const std::string& k : table.keys)
    sources.push_back(" " + k);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(TranslatorManager::GetString(sources[i]));
    if (++i == sources.size()) i = 0;
  }
}
BENCHMARK(BM_GetStringFound);

// The miss path: generated keys start with "Label" or "Woof", so this source matches none of them.
void BM_GetStringMissing(benchmark::State& state) {
  LoadedTable table;
  const std::string source = "A text the table does not hold";
  for (auto _ : state)
    benchmark::DoNotOptimize(TranslatorManager::GetString(source));
}
BENCHMARK(BM_GetStringMissing);

// The house level as `duckhouse play` runs it (the shipped table loaded at start-up), then
// every object translated again from its English texts, as its Translators did at load.
void BM_TranslateHouseLevel(benchmark::State& state) {
  duckhouse::PlayOptions options;
  auto store = platform::PreferenceStore::OpenInMemory();
  platform::SceneLoader loader(options.data);
  // Declared after the store and the loader it points to, and before the services, so that locals
  // are destroyed in the order services, engine, loader, store.
  auto engine = std::make_unique<platform::Engine>();
  SaveStore::SetStore(store.get());
  engine->SetService<platform::PreferenceStore>(store.get());
  engine->SetSceneSource(&loader);
  std::vector<std::unique_ptr<duckhouse::RunnerService>> services;
  {
    duckhouse::PlayOptions english = options;
    english.language = "en";  // the level's texts stay English; the table is loaded below
    duckhouse::RunSetup setup{*engine, english, *store};
    for (const duckhouse::RunnerServiceFactory* factory : duckhouse::RunnerServices::All()) {
      // A factory may have no create function, and create may return null for this setup; neither
      // adds a service.
      if (!factory->create) continue;
      if (auto service = factory->create(setup)) services.push_back(std::move(service));
    }
  }
  engine->RunStartupHooks();
  if (!engine->LoadSceneNow("Level_1_House")) {
    state.SkipWithError("Level_1_House did not load");
    return;
  }
  const auto table = platform::Resources(options.data).LoadText(TranslatorManager::FilePath);
  TranslatorManager::Load(table.value_or(""));

  // Every object of the level, and the English texts of its places.
  std::vector<platform::Object*> objects;
  // The lambda receives itself as `self` because it cannot name itself while its type is being
  // deduced. Parents are listed before their children.
  auto collect = [&](auto& self, platform::Object& o) -> void {
    objects.push_back(&o);
    for (const auto& child : o.Children())
      self(self, *child);
  };
  for (platform::Scene* scene : engine->LoadedScenes()) {
    for (const auto& root : scene->Roots())
      collect(collect, *root);
  }
  std::vector<std::pair<GSContainer, std::string>> english;
  for (platform::Object* o : objects) {
    // For each configured type, only the object's first component of that type or a derived one is
    // used; the break then moves on to the next type, so one component can serve several types.
    for (const auto& [type, path] : TranslatorManager::Config()->Type2TokenPath()) {
      for (const auto& c : o->Components()) {
        const platform::TypeInfo* t = platform::TypeRegistry::TypeOf(*c);
        if (!t || !t->DerivesFrom(*type)) continue;
        for (GSContainer& place :
             TranslatorUtils::PackObject(platform::Value::Handle(c.get()), path)) {
          std::string text;
          // Places that do not yield a string are left out, so "texts" can be lower than the
          // number of places.
          if (place.TryGet(text)) english.emplace_back(std::move(place), std::move(text));
        }
        break;
      }
    }
  }
  for (auto _ : state) {
    // Translating overwrites the texts, so the English ones are put back off the clock; otherwise
    // later passes would look up already translated strings.
    state.PauseTiming();
    for (const auto& [place, text] : english)
      place.SetValue(platform::Value(text));
    state.ResumeTiming();
    for (platform::Object* o : objects)
      TranslatorUtils::Translate(o);
  }
  state.counters["objects"] = static_cast<double>(objects.size());
  state.counters["texts"] = static_cast<double>(english.size());
  // Teardown order matters: the services were created on this engine, so they go before it, and
  // SaveStore lets go of the store before the store is destroyed at the end of the function.
  engine->Quit();
  services.clear();
  engine.reset();
  SaveStore::SetStore(nullptr);
}
BENCHMARK(BM_TranslateHouseLevel)->Unit(benchmark::kMicrosecond);

}  // namespace
