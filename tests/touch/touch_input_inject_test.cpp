/*
 * Loads scenes through a fake source to show which loads put a JoystickPanel under the gameplay
 * canvas and which log an error instead. Each test sets the source's flags, calls Init on the
 * engine and then loads scenes by name. The flags are read during a load, so changing one between
 * two loads changes only the later one.
 */
#include "touch/touch_input_inject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace {

// Scenes and the panel template built in code: "Menu" and "Level_1_House" (with or without
// its gameplay canvas), and "level_1_house", a name differing only in case.
class FakeSource final : public platform::SceneSource {
 public:
  bool levelHasCanvas = true;
  bool canvasActive = true;
  bool hasTemplate = true;

  platform::ObjectBuilder PrepareScene(std::string_view name) override {
    const std::string scene(name);
    // The name is copied into the builder, which runs after this call has returned, when the
    // string_view may no longer be valid. The builder also captures this, so the source must
    // outlive the load.
    return [this, scene](platform::Scene& s, platform::Object*) {
      platform::Engine& engine = s.GetEngine();
      if (scene == "Menu") {
        engine.CreateObject("Canvas - Menu", &s);
        return;
      }
      // Any name but "Menu" gets the canvas, "level_1_house" included, so the missing panel there
      // comes from the name and not from a missing canvas.
      if (levelHasCanvas)
        engine.CreateObject(TouchInputInject::kCanvasName, &s).SetActive(canvasActive);
    };
  }
  bool HasTemplate(std::string_view name) override {
    return hasTemplate && name == TouchInputInject::kTemplateName;
  }
  platform::ObjectBuilder PrepareTemplate(std::string_view name) override {
    if (!hasTemplate || name != TouchInputInject::kTemplateName) return {};
    return [](platform::Scene& s, platform::Object* parent) {
      platform::Object& panel = parent ? parent->CreateChild("JoystickPanel")
                                       : s.GetEngine().CreateObject("JoystickPanel", &s);
      // A position other than zero lets the test see whether the panel keeps its local layout
      // under the canvas.
      panel.SetLocalPosition(platform::Vec3(1, 2, 0));
      panel.CreateChild("AdJoystick");
    };
  }
};

struct Injection : ::testing::Test {
  testing_support::EngineHarness h;
  FakeSource source;

  void Init() {
    h.engine.SetSceneSource(&source);
    TouchInputInject::Init(h.engine);
  }
  // The panels under the loaded gameplay canvas.
  int Panels() const {
    platform::Object* canvas = h.engine.FindObject(TouchInputInject::kCanvasName);
    // Zero covers both a missing canvas and a canvas without a panel; two would mean that one load
    // injected twice.
    if (!canvas) return 0;
    int n = 0;
    for (const auto& child : canvas->Children())
      n += child->Name() == "JoystickPanel" ? 1 : 0;
    return n;
  }
};

TEST_F(Injection, EveryLoadOfTheLevelGetsOneFreshPanelAndOtherScenesNone) {
  Init();
  ASSERT_TRUE(h.engine.LoadSceneNow("Menu"));
  EXPECT_EQ(h.engine.FindObject("JoystickPanel"), nullptr);

  ASSERT_TRUE(h.engine.LoadSceneNow("Level_1_House"));
  ASSERT_EQ(Panels(), 1);
  platform::Object* first = h.engine.FindObject("JoystickPanel");
  EXPECT_EQ(first->LocalPosition(), platform::Vec3(1, 2, 0));  // its own local layout
  EXPECT_NE(first->FindChild("AdJoystick"), nullptr);
  // A Ref can still be tested after its object is gone, which the raw pointer cannot.
  const platform::Ref<platform::Object> firstRef(first);

  ASSERT_TRUE(h.engine.LoadSceneNow("Level_1_House"));
  EXPECT_EQ(Panels(), 1);
  EXPECT_FALSE(firstRef);  // went with the old scene
  EXPECT_NE(h.engine.FindObject("JoystickPanel"), nullptr);

  ASSERT_TRUE(h.engine.LoadSceneNow("level_1_house"));
  EXPECT_EQ(h.engine.FindObject("JoystickPanel"), nullptr);
  EXPECT_TRUE(h.log.Entries().empty());
}

TEST_F(Injection, MissingCanvasOrTemplateIsLoggedAndTheLevelStillLoads) {
  source.levelHasCanvas = false;
  Init();
  ASSERT_TRUE(h.engine.LoadSceneNow("Level_1_House"));
  EXPECT_EQ(h.engine.FindObject("JoystickPanel"), nullptr);
  EXPECT_TRUE(h.log.Contains(platform::LogLevel::Error,
                             "TouchInputInject: \"Level_1_House\" has no active \"Canvas - "
                             "Gameplay\"; the level gets no touch controls"));

  // A canvas switched off counts as missing too.
  source.levelHasCanvas = true;
  source.canvasActive = false;
  h.log.Clear();
  ASSERT_TRUE(h.engine.LoadSceneNow("Level_1_House"));
  // The log was cleared just before this load, so the switched-off canvas is reported exactly
  // once.
  EXPECT_EQ(h.log.Entries().size(), 1u);
  // The canvas is the only root the source builds, and it is reached through the scene because it
  // is inactive. Having no children, it was not given a panel.
  EXPECT_TRUE(h.engine.ActiveScene()->Roots().front()->Children().empty());

  // A second engine with its own source and log keeps the entries above out of this part.
  testing_support::EngineHarness other;
  FakeSource noTemplate;
  noTemplate.hasTemplate = false;
  other.engine.SetSceneSource(&noTemplate);
  TouchInputInject::Init(other.engine);
  ASSERT_TRUE(other.engine.LoadSceneNow("Menu"));
  EXPECT_TRUE(other.log.Entries().empty()) << "quiet while no level needs it";
  ASSERT_TRUE(other.engine.LoadSceneNow("Level_1_House"));
  EXPECT_EQ(other.engine.FindObject("JoystickPanel"), nullptr);
  EXPECT_TRUE(other.log.Contains(
      platform::LogLevel::Error,
      "TouchInputInject: no template \"JoystickPanel\"; the level gets no touch controls"));
}

}  // namespace
