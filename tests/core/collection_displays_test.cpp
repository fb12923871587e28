/*
 * Checks the labels that tell how many ducks a level has and how many were collected. DisplayLevel
 * builds the ducks and their S_DucksCounter over an in-memory store; tests collect through the
 * counter, and the displays turn its numbers into text when they are enabled or UpdateDisplay is
 * called. A test must call Build before it uses `counter` or `ducks`, which start out null and
 * empty. The last test uses the scene loader instead and checks what a label field accepts.
 */
#include "core/collection_displays.h"

#include <memory>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/achievements.h"
#include "core/save_store.h"
#include "platform/kits/feedback_player.h"
#include "platform/kits/radar_marker.h"
#include "platform/physics/collider.h"
#include "platform/prefs/preference_store.h"
#include "platform/scene/scene_loader.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "tests/support/harness.h"

namespace {

using Color = S_Duck::DuckColor;

// A level of `yellow` yellow ducks, `red` red ones and a registry, woken together.
struct DisplayLevel {
  testing_support::EngineHarness h;
  std::unique_ptr<platform::PreferenceStore> store = platform::PreferenceStore::OpenInMemory();
  AchievementRequests requests;
  std::vector<S_Duck*> ducks;
  S_DucksCounter* counter = nullptr;

  DisplayLevel() {
    SaveStore::SetStore(store.get());
    h.engine.SetService<platform::PreferenceStore>(store.get());
    h.engine.SetService<AchievementRequests>(&requests);
  }
  // The body runs before the members are destroyed, so SaveStore drops its pointer before the
  // store is freed. The rounding test depends on this, as it builds one level after another, each
  // with its own store.
  ~DisplayLevel() { SaveStore::SetStore(nullptr); }
  // The engine holds the addresses of the store and of `requests`, so a level has to stay where it
  // was built.
  DisplayLevel(const DisplayLevel&) = delete;
  DisplayLevel& operator=(const DisplayLevel&) = delete;

  void Build(int yellow, int red) {
    // Nothing wakes before EndBatch, so by then each duck has its ID, model and collider, and the
    // counter wakes in a complete level.
    h.engine.BeginBatch();
    for (int i = 0; i < yellow + red; ++i) {
      platform::Object& object = h.Make("Duck_" + std::to_string(i));
      auto& id = object.AddComponent<S_ID>();
      id.uniqueID = fmt::format("D{}", i);  // "D" + a temporary trips GCC 12 -O3 -Wrestrict
      auto& duck = object.AddComponent<S_Duck>();
      duck.duckID = &id;
      // Yellow ducks come first: Build(3, 2) puts yellow at indices 0 to 2 and red at 3 and 4.
      // Tests pick a colour by index.
      duck.duckColor = i < yellow ? Color::Yellow : Color::Red;
      duck.DuckModel = &object.CreateChild("Model");
      duck._collider = &object.AddComponent<platform::SphereCollider>();
      duck.radarLocatable = &object.AddComponent<platform::RadarMarker>();
      duck.FB_OnInteracted = &object.AddComponent<platform::FeedbackPlayer>();
      ducks.push_back(&duck);
    }
    counter = &h.Make("DucksCounter").AddComponent<S_DucksCounter>();
    h.engine.EndBatch();
  }
  platform::Text& Label(const std::string& name) {
    return h.Make(name).AddComponent<platform::Text>();
  }
};

TEST(CollectionDisplays, PerColourCounterShowsTotalAndFoundWhenEnabledOnly) {
  DisplayLevel level;
  level.Build(3, 2);
  auto& h = level.h;
  S_DucksCounter* counter = level.counter;
  auto& ducks = level.ducks;
  platform::Text& amount = level.Label("Amount");
  platform::Text& found = level.Label("Found");
  platform::Object& panel = h.Make("Panel");
  // The panel is inactive while the fields are set, so the first refresh happens with the counter
  // and both labels in place.
  panel.SetActive(false);
  auto& display = panel.AddComponent<S_DucksCounterDisplayerByType>();
  display.color = Color::Red;
  display.duckCounter = counter;
  display.amountLabel = amount;
  display.foundLabel = found;
  // Index 4 is the second red duck, so red has 2 in total and 1 found.
  counter->CollectDuck(*ducks[4]);
  panel.SetActive(true);
  EXPECT_EQ(amount.text, "2");
  EXPECT_EQ(found.text, "1");
  // An open panel is not refreshed by a collection; reopening it is.
  counter->CollectDuck(*ducks[3]);
  EXPECT_EQ(found.text, "1");
  panel.SetActive(false);
  panel.SetActive(true);
  EXPECT_EQ(found.text, "2");
  // A colour without ducks shows 0 and 0.
  display.color = Color::White;
  display.UpdateDisplay();
  EXPECT_EQ(amount.text, "0");
  EXPECT_EQ(found.text, "0");
}

// The percentage rounded to the nearest whole number, halves away from zero.
TEST(CollectionDisplays, TotalCompletionRoundsHalvesAwayFromZero) {
  // The first row tells the rounding rules apart: 1 of 8 is 12.5, which gives 13 here but 12 if
  // halves went to the even number. 37.5 gives 38 either way. A level with no ducks must show 0%
  // and not divide by zero.
  struct Case {
    int ducks, collected;
    const char* text;
  } cases[] = {
      {8, 1, "Total Completion: 13%"},  // 12.5
      {8, 3, "Total Completion: 38%"},  // 37.5
      {3, 1, "Total Completion: 33%"},  // 33.33
      {3, 2, "Total Completion: 67%"},  // 66.67
      {100, 37, "Total Completion: 37%"}, {4, 0, "Total Completion: 0%"},
      {0, 0, "Total Completion: 0%"},
  };
  for (const Case& c : cases) {
    // A new level for each row starts with nothing collected.
    DisplayLevel level;
    level.Build(c.ducks, 0);
    for (int i = 0; i < c.collected; ++i)
      level.counter->CollectDuck(*level.ducks[static_cast<std::size_t>(i)]);
    platform::Text& label = level.Label("Total");
    auto& display = level.h.Make("Display").AddComponent<S_TotalCompletionDisplayer>();
    display.ducksCounter = level.counter;
    display.textLabel = label;
    // The display was enabled when it was added, before its fields were set, so the text has to be
    // written by this call.
    display.UpdateDisplay();
    EXPECT_EQ(label.text, c.text) << c.ducks << " ducks, " << c.collected << " collected";
  }
}

TEST(CollectionDisplays, TotalCompletionWithoutARegistryLeavesTheNumberOut) {
  // Build is not called, so there is no counter. This differs from a counter without ducks, which
  // shows 0%.
  DisplayLevel level;
  platform::Text& label = level.Label("Total");
  auto& display = level.h.Make("Display").AddComponent<S_TotalCompletionDisplayer>();
  display.textLabel = label;
  display.UpdateDisplay();
  EXPECT_EQ(label.text, "Total Completion: %");
}

// Label fields take text widgets only: an image named there is refused by the loader.
TEST(CollectionDisplayData, ALabelFieldOnAnObjectWithoutATextWidgetIsRefused) {
  testing_support::EngineHarness h;
  platform::SceneLoader loader{std::filesystem::temp_directory_path()};
  std::vector<std::string> errors;
  // The scene is passed as text, and the path is what the error message names as its source.
  const auto build = loader.PrepareText("scenes/Level.json", R"({"objects": [
    {"id": "bar", "name": "ProgressBar", "components": [{"type": "Image"}]},
    {"id": "total", "name": "Total", "components": [
      {"type": "S_TotalCompletionDisplayer", "fields": {"textLabel": {"ref": "bar"}}}]}
  ]})",
                                        errors);
  EXPECT_FALSE(build);
  // This must be an ASSERT: after a failed EXPECT the test would go on and could index an empty
  // vector.
  ASSERT_EQ(errors.size(), 1U) << testing::PrintToString(errors);
  EXPECT_NE(errors[0].find("scenes/Level.json: object total: field "
                           "S_TotalCompletionDisplayer.textLabel"),
            std::string::npos)
      << errors[0];
  // The message has to name the referenced object as well as the field, so that both ends of the
  // wrong reference can be found.
  EXPECT_NE(errors[0].find("bar"), std::string::npos) << errors[0];
}

}  // namespace
