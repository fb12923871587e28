/*
 * Checks the summary text that a score display builds from the ducks, current time and best time
 * held in the save store. Each test fills an in-memory store, which the fixture binds to
 * SaveStore, and then calls Shown, which creates a display, lets it start and hands back its
 * label's text. Values must therefore be in the store before Shown is called.
 */
#include "core/menu_score.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "core/save_keys.h"
#include "core/save_menu.h"
#include "core/save_store.h"
#include "platform/prefs/preference_store.h"
#include "platform/ui/text.h"
#include "tests/support/harness.h"

namespace {

// Collection(2) gives {"D0":true,"D1":true}; entries after the first get a leading comma, and a
// count of 0 gives {}.
std::string Collection(int count) {
  std::string json = "{";
  for (int i = 0; i < count; ++i)
    json += (i ? ",\"D" : "\"D") + std::to_string(i) + "\":true";
  return json + "}";
}

struct MenuScoreTest : testing::Test {
  testing_support::EngineHarness h;
  std::unique_ptr<platform::PreferenceStore> store = platform::PreferenceStore::OpenInMemory();

  void SetUp() override { SaveStore::SetStore(store.get()); }
  void TearDown() override {
    // The engine quits while a store is still bound, and the binding is cleared before the store
    // member is freed, since SaveStore was given a raw pointer.
    h.engine.Quit();
    SaveStore::SetStore(nullptr);
  }

  // A score display over the store as it stands, started; returns its label's text.
  std::string Shown(bool vertical = true) {
    platform::Object& object = h.Make("ScoreText");
    // The label and layout are set inside the batch so that the display starts with them in place.
    h.engine.BeginBatch();
    auto& label = object.AddComponent<platform::Text>();
    auto& score = object.AddComponent<S_MenuScoreDisplayer>();
    score.textLabel = &label;
    score.isVertical = vertical;
    h.engine.EndBatch();
    h.Frames(1);
    // Copied before the object goes, since the label is destroyed with it.
    std::string text = label.text;
    h.engine.Destroy(object);
    h.Frames(1);
    return text;
  }
};

// 754 seconds is 12 * 60 + 34, shown as 12:34, and 359.5 loses its half second to give 05:59. The
// progress and current time parts bring their own separator after them, so it remains when nothing
// follows.
TEST_F(MenuScoreTest, EachStoredPartHasItsLine) {
  const struct {
    const char* what;
    std::optional<std::string> ducks;
    std::optional<float> current;
    std::optional<float> best;
    bool vertical;
    const char* text;
  } cases[] = {
      {"nothing stored", {}, {}, {}, true, ""},
      {"everything, vertical", Collection(37), 754.0f, 359.5f, true,
       "Progress - 37/100\nCurrent Time - 12:34\nBest Finished Time - 05:59"},
      {"everything, in a row", Collection(37), 754.0f, 359.5f, false,
       "Progress - 37/100 | Current Time - 12:34 | Best Finished Time - 05:59"},
      {"only a current time", {}, 754.0f, {}, true, "Current Time - 12:34\n"},
      {"only a current time, in a row", {}, 754.0f, {}, false, "Current Time - 12:34 | "},
      {"a collection that does not load", "[1, 2", {}, 400.0f, true, "Best Finished Time - 06:40"},
      {"an empty collection", "{}", {}, {}, false, "Progress - 0/100 | "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The store lasts for the whole test, so values of the previous case would show up in this
    // one.
    for (std::string_view key : {save_keys::kLevel1HouseDucks, save_keys::kLevel1HouseCurrentTime,
                                 save_keys::kLevel1HouseBestTime})
      store->DeleteKey(key);
    if (c.ducks) store->SetString(save_keys::kLevel1HouseDucks, *c.ducks);
    if (c.current) store->SetFloat(save_keys::kLevel1HouseCurrentTime, *c.current);
    if (c.best) store->SetFloat(save_keys::kLevel1HouseBestTime, *c.best);
    EXPECT_EQ(Shown(c.vertical), c.text);
  }
}

// Text and non-finite values give fixed fallbacks, 99:00 and 06:00, while negative ones become
// 00:00. For huge values just the minutes are capped: 1e9 seconds is 16666666 minutes and 40
// seconds, hence 99:40.
TEST_F(MenuScoreTest, StoredTimesThatAreTextNegativeOrHugeFallBackOrClamp) {
  const struct {
    const char* what;
    platform::PreferenceValue current;
    platform::PreferenceValue best;
    const char* text;
  } cases[] = {
      {"texts", std::string("soon"), std::string("fast"),
       "Current Time - 99:00\nBest Finished Time - 06:00"},
      {"negative", -754.0f, -1.0f, "Current Time - 00:00\nBest Finished Time - 00:00"},
      {"huge", 1.0e9f, 3.0e38f, "Current Time - 99:40\nBest Finished Time - 99:32"},
      {"not finite", -std::numeric_limits<float>::infinity(), std::nanf(""),
       "Current Time - 99:00\nBest Finished Time - 06:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    store->Set(save_keys::kLevel1HouseCurrentTime, c.current);
    store->Set(save_keys::kLevel1HouseBestTime, c.best);
    EXPECT_EQ(Shown(), c.text);
  }
}

TEST_F(MenuScoreTest, AfterTheSaveMenuResetOnlyTheBestTimeStays) {
  store->SetString(save_keys::kLevel1HouseDucks, Collection(37));
  store->SetFloat(save_keys::kLevel1HouseCurrentTime, 754.0f);
  store->SetFloat(save_keys::kLevel1HouseBestTime, 359.5f);
  h.Make("SaveMenu").AddComponent<S_SaveMenuManager>().ResetData();
  EXPECT_EQ(Shown(), "Best Finished Time - 05:59");
}

}  // namespace
