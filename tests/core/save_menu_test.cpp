/*
 * Checks how the save menu picks its visible buttons from the stored duck collection and what its
 * reset erases. Make builds the three buttons and the menu over whatever the store holds, so a
 * test saves its data first. The menu has made its choice by the time Make returns, and Shown
 * reads the result without running a frame.
 */
#include "core/save_menu.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "core/save_keys.h"
#include "core/save_store.h"
#include "platform/prefs/preference_store.h"
#include "tests/support/harness.h"

namespace {

using testing_support::EngineHarness;

// A collection of `count` ducks as the registry saves it.
std::string Collection(int count) {
  std::string json = "{";
  for (int i = 0; i < count; ++i)
    json += (i ? ",\"D" : "\"D") + std::to_string(i) + "\":true";
  return json + "}";
}

// The menu's three buttons as level data sets them (start shown, the others hidden) and a
// save menu created over the store as it stands.
struct SaveMenuTest : testing::Test {
  EngineHarness h;
  std::unique_ptr<platform::PreferenceStore> store = platform::PreferenceStore::OpenInMemory();
  platform::Object* start = nullptr;
  platform::Object* resume = nullptr;
  platform::Object* reset = nullptr;
  platform::Object* menuObject = nullptr;

  void SetUp() override { SaveStore::SetStore(store.get()); }
  // Members are destroyed in reverse order, the store before the harness, so the binding is
  // cleared here while the store still exists.
  void TearDown() override { SaveStore::SetStore(nullptr); }

  S_SaveMenuManager& Make(bool withResetButton = true) {
    start = &h.Make("StartBtn");
    resume = &h.Make("ContinueBtn");
    resume->SetActive(false);
    reset = &h.Make("ResetBtn");
    reset->SetActive(false);
    menuObject = &h.Make("SaveMenu");
    // The menu wakes when the batch ends, not at AddComponent, so the button fields are set by
    // then.
    h.engine.BeginBatch();
    auto& menu = menuObject->AddComponent<S_SaveMenuManager>();
    menu.StartBtn = start;
    menu.ContinueBtn = resume;
    if (withResetButton) menu.ResetBtn = reset;
    h.engine.EndBatch();
    return menu;
  }
  std::string Shown() const {
    std::string shown;
    // Goes through the buttons in a fixed order and joins the names of the active ones with a
    // space, as in "ContinueBtn ResetBtn".
    for (const platform::Object* o : {start, resume, reset})
      if (o->ActiveSelf()) shown += (shown.empty() ? "" : " ") + o->Name();
    return shown;
  }
};

// A run counts as unfinished when its collection loads and holds fewer than 100 ducks. An empty
// collection {} therefore offers Continue, while a missing key, 100 ducks or broken JSON leaves
// Start.
TEST_F(SaveMenuTest, AnUnfinishedSavedRunOffersContinueAndReset) {
  const struct {
    const char* what;
    std::optional<std::string> saved;
    const char* shown;
  } cases[] = {
      {"no save", std::nullopt, "StartBtn"},
      {"99 ducks", Collection(99), "ContinueBtn ResetBtn"},
      {"nothing collected yet", Collection(0), "ContinueBtn ResetBtn"},
      {"every duck", Collection(100), "StartBtn"},
      {"a save that does not load", "{\"D0\": tru", "StartBtn"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.saved) {
      store->SetString(save_keys::kLevel1HouseDucks, *c.saved);
    } else {
      store->DeleteKey(save_keys::kLevel1HouseDucks);
    }
    Make();
    EXPECT_EQ(Shown(), c.shown);
    // The next case builds its own menu and buttons; the frame below completes the removal of
    // these.
    for (platform::Object* o : {start, resume, reset, menuObject})
      h.engine.Destroy(*o);
    h.Frames(1);
  }
}

TEST_F(SaveMenuTest, AMissingButtonIsLoggedAndTheOthersStillChange) {
  store->SetString(save_keys::kLevel1HouseDucks, Collection(3));
  Make(/*withResetButton=*/false);
  // ResetBtn stays hidden as Make left it, since the menu has no reference to show it by.
  EXPECT_EQ(Shown(), "ContinueBtn");
  EXPECT_TRUE(
      h.log.Contains(platform::LogLevel::Warning, "S_SaveMenuManager: ResetBtn is not set"));
}

TEST_F(SaveMenuTest, ResetErasesTheRunButKeepsTheBestTime) {
  store->SetString(save_keys::kLevel1HouseDucks, Collection(3));
  store->SetFloat(save_keys::kLevel1HouseCurrentTime, 754.0f);
  store->SetFloat(save_keys::kLevel1HouseBestTime, 359.5f);
  // With the setup flushed, anything pending after the reset must come from its deletes.
  ASSERT_TRUE(store->Flush());
  S_SaveMenuManager& menu = Make();
  menu.ResetData();
  EXPECT_FALSE(store->HasKey(save_keys::kLevel1HouseDucks));
  EXPECT_FALSE(store->HasKey(save_keys::kLevel1HouseCurrentTime));
  EXPECT_EQ(store->GetFloat(save_keys::kLevel1HouseBestTime), 359.5f);
  EXPECT_FALSE(store->HasPendingChanges()) << "the deletes are flushed";
  EXPECT_EQ(Shown(), "ContinueBtn ResetBtn") << "the buttons stay as they were";
}

}  // namespace
