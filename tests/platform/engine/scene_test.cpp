/*
 * Checks the order of scene loading, unloading and quitting as components see it. FakeSource turns
 * a scene name into a builder, the engine runs that builder, and a Probe on each built object
 * writes its callbacks to a shared recorder. The fixture adds the engine's sceneLoaded event to
 * the same recorder, so one list shows the relative order of everything.
 */
#include <gtest/gtest.h>

#include <map>

#include "tests/support/harness.h"

namespace {

using platform::LoadSceneMode;
using platform::ObjectBuilder;
using testing_support::CallRecorder;
using testing_support::EngineHarness;

class Probe : public platform::Component {
 public:
  // Shared by all probes and used without a null check, so it must be set before the first one is
  // added; the fixture's constructor does so.
  static inline CallRecorder* recorder = nullptr;
  void Awake() override { recorder->Add(GetObject().Name(), "Awake"); }
  void Start() override { recorder->Add(GetObject().Name(), "Start"); }
  void OnDisable() override { recorder->Add(GetObject().Name(), "OnDisable"); }
  void OnDestroy() override { recorder->Add(GetObject().Name(), "OnDestroy"); }
};

// Scenes made of named objects with a probe each; unknown names fail to prepare.
class FakeSource : public platform::SceneSource {
 public:
  std::map<std::string, std::vector<std::string>> scenes;
  ObjectBuilder PrepareScene(std::string_view name) override { return Prepare(name); }
  ObjectBuilder PrepareTemplate(std::string_view name) override { return Prepare(name); }

 private:
  ObjectBuilder Prepare(std::string_view name) {
    auto it = scenes.find(std::string(name));
    if (it == scenes.end()) {
      platform::Log::Error("unknown scene " + std::string(name));
      // An empty builder tells the engine that preparing failed, before anything of the current
      // scene is touched.
      return {};
    }
    // The builder captures its own copy of the names, so it does not depend on the map entry when
    // it is run later.
    std::vector<std::string> objects = it->second;
    return [objects](platform::Scene& scene, platform::Object* parent) {
      for (const auto& n : objects) {
        // Templates are built under the given parent; scenes have none and get root objects.
        platform::Object& o =
            parent ? parent->CreateChild(n) : scene.GetEngine().CreateObject(n, &scene);
        // A non-zero position lets the template test tell local from world layout.
        o.SetLocalPosition({1, 2, 3});
        o.AddComponent<Probe>();
      }
    };
  }
};

struct SceneFixture : ::testing::Test {
  // Declared before the engine: it reports to them while quitting.
  CallRecorder r;
  FakeSource source;
  std::vector<std::string> loaded;
  EngineHarness h;
  SceneFixture() {
    Probe::recorder = &r;
    source.scenes["Menu"] = {"menu1"};
    source.scenes["Level"] = {"lvl1", "lvl2"};
    h.engine.SetSceneSource(&source);
    h.engine.sceneLoaded.Add(this, [this](platform::Scene& s, LoadSceneMode) {
      loaded.push_back(s.Name());
      r.Add(s.Name(), "loaded");
    });
  }
};

TEST_F(SceneFixture, LoadReplacesSceneAtEndOfFrameAndStartsNextFrame) {
  ASSERT_TRUE(h.engine.LoadSceneNow("Menu"));
  // This only queues the load, so Menu is still active until the frame ends.
  h.engine.LoadScene("Level");
  EXPECT_EQ(h.engine.ActiveScene()->Name(), "Menu");
  h.Frames(1);
  EXPECT_EQ(h.engine.ActiveScene()->Name(), "Level");
  h.Frames(1);
  // menu1 starts in the first frame and is torn down at its end, before the new objects wake.
  // "Level.loaded" comes after both Awake calls, while Start waits for the second frame.
  const std::vector<std::string> expected = {
      "menu1.Awake", "Menu.loaded", "menu1.Start",  "menu1.OnDisable", "menu1.OnDestroy",
      "lvl1.Awake",  "lvl2.Awake",  "Level.loaded", "lvl1.Start",      "lvl2.Start"};
  EXPECT_EQ(r.calls, expected);
  EXPECT_EQ(h.engine.FindObject("menu1"), nullptr);
}

TEST_F(SceneFixture, SceneWithErrorsDoesNotLoadAndCurrentSceneStays) {
  ASSERT_TRUE(h.engine.LoadSceneNow("Menu"));
  h.engine.LoadScene("Broken");
  h.Frames(1);
  EXPECT_EQ(h.engine.ActiveScene()->Name(), "Menu");
  // Finding menu1 shows that the old scene is not torn down until the new one has been prepared.
  EXPECT_NE(h.engine.FindObject("menu1"), nullptr);
  EXPECT_TRUE(h.log.Contains(platform::LogLevel::Error, "unknown scene Broken"));
}

TEST_F(SceneFixture, KeptObjectsSurviveLoadsAndQuitTearsThemDown) {
  ASSERT_TRUE(h.engine.LoadSceneNow("Menu"));
  auto& keeper = h.engine.CreateObject("keeper");
  keeper.AddComponent<Probe>();
  h.engine.DontDestroyOnLoad(keeper);
  ASSERT_TRUE(h.engine.LoadSceneNow("Level"));
  EXPECT_EQ(h.engine.FindObject("keeper"), &keeper);
  h.engine.Quit();
  // Exactly one call: the load of Level did not destroy the keeper, and Quit did so once.
  EXPECT_EQ(std::count(r.calls.begin(), r.calls.end(), "keeper.OnDestroy"), 1);
}

TEST_F(SceneFixture, TemplateInstantiatesUnderParentWithLocalLayout) {
  source.scenes["Panel"] = {"panel"};
  ASSERT_TRUE(h.engine.LoadSceneNow("Menu"));
  auto& canvas = h.engine.CreateObject("canvas");
  canvas.SetLocalPosition({10, 0, 0});
  platform::Object* copy = h.engine.Instantiate("Panel", &canvas);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Parent(), &canvas);
  EXPECT_EQ(copy->LocalPosition(), platform::Vec3(1, 2, 3));
  // The canvas at x = 10 plus the local x of 1 gives 11.
  EXPECT_EQ(copy->Position(), platform::Vec3(11, 2, 3));
  EXPECT_EQ(r.calls.back(), "panel.Awake");  // woken at once, started next frame
  EXPECT_EQ(h.engine.Instantiate("Missing", &canvas), nullptr);
}

}  // namespace

namespace {

// Creates objects and components while it is being torn down.
class Spawner : public platform::Component {
 public:
  // New objects land in the very scene being unloaded, so teardown cannot rely on the list of
  // objects it began with.
  void OnDisable() override {
    for (int i = 0; i < 20; ++i)
      GetEngine().CreateObject("spawned", &GetObject().GetScene());
    GetObject().CreateChild("late child");
  }
  // The object gains a component while its own components are being destroyed.
  void OnDestroy() override { GetObject().AddComponent<Probe>(); }
};

TEST_F(SceneFixture, UnloadSurvivesObjectsCreatedDuringTeardown) {
  ASSERT_TRUE(h.engine.LoadSceneNow("Level"));
  for (int i = 0; i < 4; ++i)
    h.engine.CreateObject("spawner").AddComponent<Spawner>();
  ASSERT_TRUE(h.engine.LoadSceneNow("Menu"));
  // None of the 80 objects made by the four spawners may leak into Menu.
  EXPECT_EQ(h.engine.FindObject("spawned"), nullptr);
  EXPECT_EQ(h.engine.FindObject("spawner"), nullptr);
  EXPECT_NE(h.engine.FindObject("menu1"), nullptr);
}

}  // namespace
