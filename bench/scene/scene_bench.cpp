// Loading scenes: a generated scene of 2,000 objects with 4 components each, and the real
// level from the data folder.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include "platform/engine/engine.h"
#include "platform/engine/level_event.h"
#include "platform/engine/log.h"
#include "platform/reflect/registration.h"
#include "platform/scene/scene_json.h"
#include "platform/scene/scene_loader.h"

enum class BenchColor { Yellow, Red, Blue };

class BenchId : public platform::Component {
 public:
  std::string id;
  BenchColor color = BenchColor::Yellow;
};
class BenchMover : public platform::Component {
 public:
  float speed = 0;
  platform::Vec3 direction{0};
  int steps = 0;
};
class BenchLinks : public platform::Component {
 public:
  platform::Ref<platform::Object> target;
  platform::Ref<BenchId> buddy;
  platform::LevelEvent<> OnHit;
  void Ping() {}
};
class BenchText : public platform::Component {
 public:
  std::vector<std::string> lines;
  bool visible = true;
};
DH_ENUM(BenchColor, Yellow, Red, Blue)
DH_COMPONENT(BenchId, platform::Component, id, color)
DH_COMPONENT(BenchMover, platform::Component, speed, direction, steps)
DH_COMPONENT(BenchLinks, platform::Component, target, buddy, OnHit, Ping)
DH_COMPONENT(BenchText, platform::Component, lines, visible)

namespace {

constexpr int kObjects = 2000;

std::string GeneratedScene() {
  std::string s = "{\"objects\": [\n";
  for (int i = 0; i < kObjects; ++i) {
    const int other = (i * 7 + 3) % kObjects;
    s += fmt::format(
        R"({{"id": "o{0}", "name": "Object {0}", "transform": {{"position": [{0}, 0, 1]}},
  "components": [
    {{"type": "BenchId", "fields": {{"id": "ID_{0}", "color": "Red"}}}},
    {{"type": "BenchMover", "fields": {{"speed": 1.5, "direction": [0, 1, 0], "steps": {0}}}}},
    {{"type": "BenchLinks", "fields": {{"target": {{"ref": "o{1}"}}, "buddy": {{"ref": "o{1}"}},
      "OnHit": [{{"target": {{"ref": "o{1}", "component": "BenchLinks"}}, "method": "Ping"}}]}}}},
    {{"type": "BenchText", "fields": {{"lines": ["one", "two", "three"], "visible": false}}}}
  ]}}{2}
)",
        i, other, i + 1 < kObjects ? "," : "");
  }
  return s + "]}\n";
}

struct GeneratedData {
  std::filesystem::path root;
  GeneratedData() {
    root = std::filesystem::temp_directory_path() / fmt::format("dh_scene_bench_{}", ::getpid());
    std::filesystem::create_directories(root / "scenes");
    std::filesystem::create_directories(root / "templates");
    std::ofstream(root / "scenes" / "Generated.json") << GeneratedScene();
    std::ofstream(root / "scenes" / "Empty.json") << R"({"objects": []})";
  }
  ~GeneratedData() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};

const GeneratedData& Data() {
  static GeneratedData data;
  return data;
}

// Reading, parsing and checking the file (nothing is built).
void BM_PrepareGenerated(benchmark::State& state) {
  platform::SceneLoader loader(Data().root);
  for (auto _ : state) {
    loader.ClearCache();
    benchmark::DoNotOptimize(loader.PrepareScene("Generated"));
  }
  state.counters["bytes"] =
      static_cast<double>(std::filesystem::file_size(Data().root / "scenes" / "Generated.json"));
}
BENCHMARK(BM_PrepareGenerated)->Unit(benchmark::kMillisecond);

// nlohmann-json's event parser over the same text with a handler that keeps nothing: what
// reading the file costs with this library before the loader does anything with it.
struct IgnoreEvents {
  using json = nlohmann::json;
  using number_integer_t = json::number_integer_t;
  using number_unsigned_t = json::number_unsigned_t;
  using number_float_t = json::number_float_t;
  using string_t = json::string_t;
  using binary_t = json::binary_t;
  std::size_t values = 0;
  bool null() { return ++values, true; }
  bool boolean(bool) { return ++values, true; }
  bool number_integer(number_integer_t) { return ++values, true; }
  bool number_unsigned(number_unsigned_t) { return ++values, true; }
  bool number_float(number_float_t, const string_t&) { return ++values, true; }
  bool string(string_t&) { return ++values, true; }
  bool binary(binary_t&) { return ++values, true; }
  bool start_object(std::size_t) { return ++values, true; }
  bool key(string_t&) { return true; }
  bool end_object() { return true; }
  bool start_array(std::size_t) { return ++values, true; }
  bool end_array() { return true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }
};
void BM_JsonEventsGenerated(benchmark::State& state) {
  const std::string text = GeneratedScene();
  for (auto _ : state) {
    IgnoreEvents handler;
    if (!nlohmann::json::sax_parse(text, &handler)) state.SkipWithError("not JSON");
    benchmark::DoNotOptimize(handler.values);
  }
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_JsonEventsGenerated)->Unit(benchmark::kMillisecond);

// Our own reader filling the tree the checks read, over the same text: what reading the file
// costs the loader now.
void BM_JsonTreeGenerated(benchmark::State& state) {
  const std::string text = GeneratedScene();
  platform::scene_detail::JsonTree tree;
  for (auto _ : state) {
    if (!tree.ParseOwn(text)) state.SkipWithError("not JSON");
    benchmark::DoNotOptimize(tree.Root().Size());
  }
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_JsonTreeGenerated)->Unit(benchmark::kMillisecond);

// Creating the objects, components and fields from the checked data, then waking them.
void BM_InstantiateGenerated(benchmark::State& state) {
  platform::SceneLoader loader(Data().root);
  platform::Engine engine;
  engine.SetSceneSource(&loader);
  const platform::ObjectBuilder build = loader.PrepareScene("Generated");
  for (auto _ : state) {
    state.PauseTiming();
    engine.LoadSceneNow("Empty");  // unloading the previous copy is not measured
    platform::Scene& scene = engine.CreateScene("Copy");
    state.ResumeTiming();
    engine.BeginBatch();
    build(scene, nullptr);
    engine.EndBatch();
  }
}
BENCHMARK(BM_InstantiateGenerated)->Unit(benchmark::kMillisecond);

// The whole load, as Engine::LoadSceneNow does it on first use: read, check, build, wake.
void BM_LoadGeneratedFromDisk(benchmark::State& state) {
  platform::SceneLoader loader(Data().root);
  platform::Engine engine;
  engine.SetSceneSource(&loader);
  for (auto _ : state) {
    state.PauseTiming();
    engine.LoadSceneNow("Empty");
    loader.ClearCache();
    state.ResumeTiming();
    benchmark::DoNotOptimize(engine.LoadSceneNow("Generated"));
  }
}
BENCHMARK(BM_LoadGeneratedFromDisk)->Unit(benchmark::kMillisecond);

// The real level, with whatever gameplay types this binary links.
void BM_PrepareRealLevel(benchmark::State& state) {
  platform::LogCapture quiet;
  platform::SceneLoader loader(DH_DATA_DIR);
  for (auto _ : state) {
    loader.ClearCache();
    benchmark::DoNotOptimize(loader.PrepareScene("Level_1_House"));
  }
  state.counters["errors"] = static_cast<double>(quiet.Entries().size());
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(
      std::filesystem::path(DH_DATA_DIR) / "scenes" / "Level_1_House.json"));
}
BENCHMARK(BM_PrepareRealLevel)->Unit(benchmark::kMillisecond);

// Building and waking the real level from its checked data, with no platform services set:
// components that need one log and carry on.
void BM_InstantiateRealLevel(benchmark::State& state) {
  platform::LogCapture quiet;
  platform::SceneLoader loader(DH_DATA_DIR);
  const platform::ObjectBuilder build = loader.PrepareScene("Level_1_House");
  if (!build) {
    state.SkipWithError("Level_1_House does not check");
    return;
  }
  std::size_t roots = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<platform::Engine>();  // a fresh engine: nothing to unload
    engine->SetSceneSource(&loader);
    platform::Scene& scene = engine->CreateScene("Level_1_House");
    state.ResumeTiming();
    engine->BeginBatch();
    build(scene, nullptr);
    engine->EndBatch();
    state.PauseTiming();
    roots = scene.Roots().size();
    engine.reset();
    state.ResumeTiming();
  }
  state.counters["roots"] = static_cast<double>(roots);
}
BENCHMARK(BM_InstantiateRealLevel)->Unit(benchmark::kMillisecond);

}  // namespace
