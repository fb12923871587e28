/*
 * Exercises the duck registry, the ducks, their ID components and the threshold spawner in a small
 * engine, with saves kept in memory. A test adds ducks and then a registry inside one batch; shots
 * then go through OnInteract, and results are read from the ducks' visibility, the log, the
 * achievement requests and the static update event. A stored collection has to be in place before
 * the batch ends, because restored ducks are already collected when End returns. Tests that check
 * a written save disable the registry first, as that is what writes it.
 */
#include "core/duck_collection.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "core/achievements.h"
#include "core/save_keys.h"
#include "core/save_store.h"
#include "platform/kits/feedback_player.h"
#include "platform/kits/radar_marker.h"
#include "platform/physics/collider.h"
#include "platform/prefs/preference_store.h"
#include "tests/support/harness.h"

namespace {

// "D<i>". Appended rather than `"D" + std::to_string(i)`, which trips GCC 12's -Wrestrict
// false positive at -O3.
std::string DuckId(int i) {
  return std::string("D").append(std::to_string(i));
}

using Color = S_Duck::DuckColor;
using testing_support::EngineHarness;

// A std::string, so the tests can join it into the log text they expect.
const std::string kKey(save_keys::kLevel1HouseDucks);

// A level built in code: ducks with an ID, a model child, a collider and a radar marker,
// and a registry with an achievement unlocker. The save store points at a store in memory.
struct Level {
  EngineHarness h;
  std::unique_ptr<platform::PreferenceStore> store = platform::PreferenceStore::OpenInMemory();
  AchievementRequests requests;
  std::vector<S_Duck*> ducks;
  S_DucksCounter* counter = nullptr;
  int updates = 0;

  Level() {
    SaveStore::SetStore(store.get());
    h.engine.SetService<platform::PreferenceStore>(store.get());
    h.engine.SetService<AchievementRequests>(&requests);
    // The event is static and outlives this level, so the destructor has to remove the handler;
    // otherwise a later level's shot would call into a dead object.
    S_DucksCounter::OnDuckyUpdate.Add(this, [this] { ++updates; });
  }
  ~Level() {
    S_DucksCounter::OnDuckyUpdate.Remove(this);
    // Members are destroyed in reverse order, so the store goes before the engine in `h`.
    // Detaching it here keeps SaveStore from holding a pointer to a dead store during the engine's
    // teardown.
    SaveStore::SetStore(nullptr);
  }

  // Objects made between Begin and End wake together, as a loaded scene's do.
  void Begin() { h.engine.BeginBatch(); }
  void End() { h.engine.EndBatch(); }

  // Call it between Begin and End: the ID and the references are filled in after AddComponent, and
  // the batch holds back waking until they are set. Ducks are appended in creation order, so after
  // BuildLevel `ducks[i]` is the one with ID "D<i>".
  S_Duck& AddDuck(const std::string& id, Color color = Color::Yellow) {
    platform::Object& object = h.Make("Duck_" + id);
    auto& sid = object.AddComponent<S_ID>();
    sid.uniqueID = id;
    auto& duck = object.AddComponent<S_Duck>();
    duck.duckID = &sid;
    duck.duckColor = color;
    duck.DuckModel = &object.CreateChild("Model");
    duck._collider = &object.AddComponent<platform::SphereCollider>();
    duck.radarLocatable = &object.AddComponent<platform::RadarMarker>();
    duck.FB_OnInteracted = &object.AddComponent<platform::FeedbackPlayer>();
    ducks.push_back(&duck);
    return duck;
  }

  // The unlocker is attached after the registry component exists, so this too belongs inside a
  // batch. Without it `achievementUnlocker` stays unset.
  S_DucksCounter& AddCounter(bool withUnlocker = true) {
    platform::Object& object = h.Make("DucksCounter");
    counter = &object.AddComponent<S_DucksCounter>();
    if (withUnlocker) counter->achievementUnlocker = &object.AddComponent<AchievementUnlocker>();
    return *counter;
  }

  // `count` ducks "D0".."D<count-1>", then the registry.
  void BuildLevel(int count, bool withUnlocker = true) {
    Begin();
    for (int i = 0; i < count; ++i)
      AddDuck(DuckId(i));
    AddCounter(withUnlocker);
    End();
  }

  // Takes raw text and not a json value, so that tests can also store text that does not parse.
  void StoreCollection(const std::string& json) {
    store->SetString(kKey, json);
    ASSERT_TRUE(store->Flush());
  }
  // The first `count` IDs as a saved collection.
  void StoreFirst(int count) {
    // Starts as an object because a default json value is null: with `count` 0 the stored text is
    // {} and not null, which the registry would log as a failed load.
    nlohmann::json saved = nlohmann::json::object();
    for (int i = 0; i < count; ++i)
      saved[DuckId(i)] = true;
    StoreCollection(saved.dump());
  }
  nlohmann::json SavedCollection() const {
    // With exceptions off, text that does not parse gives a discarded value, so the comparison in
    // the test fails instead of the parse throwing.
    return nlohmann::json::parse(store->GetString(kKey), nullptr, false);
  }

  // Visible and Hidden each demand all three parts, so they are not opposites: a duck with its
  // model off but its collider still on is neither, and a half-done switch fails both checks.
  static bool Visible(const S_Duck& duck) {
    return duck.DuckModel->ActiveSelf() && duck._collider->Enabled() &&
           duck.radarLocatable->Enabled();
  }
  static bool Hidden(const S_Duck& duck) {
    return !duck.DuckModel->ActiveSelf() && !duck._collider->Enabled() &&
           !duck.radarLocatable->Enabled();
  }
};

// The test framework builds a new fixture for each test, so each one starts with its own level.
// Tests that loop over a table use plain TEST and create a Level per case.
struct DuckLevel : ::testing::Test, Level {};

TEST_F(DuckLevel, RegistryTakesEveryActiveDuckAndSetsItself) {
  Begin();
  AddDuck("A");
  S_Duck& hidden = AddDuck("B");
  // Deactivated before the batch ends, so the registry wakes with one active duck and one inactive
  // duck and takes only the first.
  hidden.GetObject().SetActive(false);
  AddCounter();
  End();
  ASSERT_EQ(counter->allDucks.size(), 1u);
  EXPECT_EQ(counter->allDucks[0].Get(), ducks[0]);
  EXPECT_EQ(ducks[0]->ducksCounter.Get(), counter);
  EXPECT_FALSE(ducks[1]->ducksCounter);
  EXPECT_FALSE(store->HasKey(kKey));
}

TEST_F(DuckLevel, ShotCollectsOnceAndSavesWhenTheRegistryIsDisabled) {
  BuildLevel(4);
  int confirmed = 0;
  ducks[1]->OnCollectionConfirmed.AddListener(this, [&] { ++confirmed; });

  ducks[1]->OnInteract();
  EXPECT_TRUE(ducks[1]->IsCollected());
  EXPECT_TRUE(Hidden(*ducks[1]));
  EXPECT_TRUE(Visible(*ducks[0]));
  EXPECT_EQ(confirmed, 1);
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(ducks[1]->FB_OnInteracted->PlayCount(), 1);
  EXPECT_TRUE(h.log.Contains(platform::LogLevel::Info, "1Ducks Collected"));
  // One of four ducks is 1 / 4, or 25 percent.
  EXPECT_FLOAT_EQ(counter->GetCollectionPercentage(), 25.0f);

  // A collected duck ignores further shots: no feedback, no confirmation, no update.
  ducks[1]->OnInteract();
  EXPECT_EQ(ducks[1]->FB_OnInteracted->PlayCount(), 1);
  EXPECT_EQ(confirmed, 1);
  EXPECT_EQ(updates, 1);

  // Saved only when the registry is disabled.
  EXPECT_FALSE(store->HasKey(kKey));
  counter->SetEnabled(false);
  EXPECT_EQ(SavedCollection(), nlohmann::json({{"D1", true}}));
}

TEST_F(DuckLevel, RestoredCollectionIsConfirmedAndHidden) {
  StoreCollection(R"({"D0": true, "D2": true})");
  Begin();
  AddDuck("D0");
  AddDuck("D1");
  S_Duck& third = AddDuck("D2");
  int confirmed = 0;
  // Attached before End, because the restored duck confirms while the batch wakes; a later
  // listener would miss it.
  third.OnCollectionConfirmed.AddListener(this, [&] { ++confirmed; });
  AddCounter();
  End();

  EXPECT_TRUE(ducks[0]->IsCollected() && Hidden(*ducks[0]));
  EXPECT_TRUE(!ducks[1]->IsCollected() && Visible(*ducks[1]));
  EXPECT_TRUE(ducks[2]->IsCollected() && Hidden(*ducks[2]));
  EXPECT_EQ(confirmed, 1);
  EXPECT_EQ(counter->CollectedCount(), 2);
  // Restoring confirms the ducks but does not raise OnDuckyUpdate.
  EXPECT_EQ(updates, 0);
}

// The registry records IDs, not ducks. The first shot records "Same"; the second finds it
// recorded, so that duck is not confirmed and stays visible. The update event is still raised for
// both shots, which gives two updates for one record.
TEST_F(DuckLevel, DucksSharingAnIdAreConfirmedOnce) {
  Begin();
  S_Duck& first = AddDuck("Same");
  S_Duck& second = AddDuck("Same");
  AddCounter();
  End();
  first.OnInteract();
  second.OnInteract();
  EXPECT_TRUE(first.IsCollected());
  EXPECT_FALSE(second.IsCollected());
  EXPECT_TRUE(Visible(second));
  EXPECT_EQ(updates, 2);
  EXPECT_EQ(counter->collectedDucks.size(), 1u);
}

struct AchievementCase {
  const char* name;
  int total;
  int restored;  // collected before the level starts
  int shots;     // ducks collected afterwards, one after another
  // Expected share after the last shot, (restored + shots) / total * 100; 98 restored and 1 shot
  // of 100 give 99.
  float percentage;
  // How often each achievement is asked for, not just whether it is; an ID that is left out must
  // not be requested at all.
  std::vector<std::pair<const char*, int>> requests;
};

// Requests come from shots, not from restoring: with 24 restored and 1 shot, DUCK_HUNTER is asked
// for once although the restored share was already above 9.5. Nothing remembers an earlier request
// either, so 9 restored and 3 shots pass through 10, 11 and 12 percent and ask three times.
const AchievementCase kAchievementCases[] = {
    {"below every threshold", 100, 8, 1, 9.0f, {}},
    {"ten of a hundred passes 9.5", 100, 9, 1, 10.0f, {{"DUCK_HUNTER", 1}}},
    {"each check asks again", 100, 9, 3, 12.0f, {{"DUCK_HUNTER", 3}}},
    {"a quarter", 100, 24, 1, 25.0f, {{"DUCK_HUNTER", 1}, {"DUCK_WHISPERER", 1}}},
    {"ninety-nine does not pass 99.5",
     100,
     98,
     1,
     99.0f,
     {{"DUCK_HUNTER", 1}, {"DUCK_WHISPERER", 1}, {"QUACK_SPECIALIST", 1}}},
    {"all of them",
     100,
     99,
     1,
     100.0f,
     {{"DUCK_HUNTER", 1}, {"DUCK_WHISPERER", 1}, {"QUACK_SPECIALIST", 1}, {"HOLY_DUCK", 1}}},
    {"one of seven", 7, 0, 1, 100.0f / 7.0f, {{"DUCK_HUNTER", 1}}},
};

TEST(DuckAchievements, FollowThePercentageAfterEachNewDuck) {
  for (const AchievementCase& c : kAchievementCases) {
    SCOPED_TRACE(c.name);
    Level level;  // a fresh level per case
    level.StoreFirst(c.restored);
    level.BuildLevel(c.total);
    // The first `restored` ducks are already collected and would ignore a shot, so shooting starts
    // after them: 9 restored and 3 shots hit D9, D10 and D11.
    for (int i = 0; i < c.shots; ++i)
      level.ducks[static_cast<size_t>(c.restored + i)]->OnInteract();
    EXPECT_FLOAT_EQ(level.counter->GetCollectionPercentage(), c.percentage);
    std::map<std::string, int, std::less<>> expected;
    for (const auto& [id, n] : c.requests)
      expected[id] = n;
    // Compares the whole map, so an unexpected achievement fails the case as well as a wrong
    // count.
    EXPECT_EQ(level.requests.Counts(), expected);
  }
}

TEST_F(DuckLevel, MissingUnlockerDoesNotDisturbCollection) {
  BuildLevel(2, /*withUnlocker=*/false);
  ducks[0]->OnInteract();
  ducks[1]->OnInteract();
  EXPECT_TRUE(ducks[0]->IsCollected() && ducks[1]->IsCollected());
  EXPECT_EQ(updates, 2);
  EXPECT_TRUE(requests.Counts().empty());
}

TEST_F(DuckLevel, LevelWithoutDucksIsAtZero) {
  BuildLevel(0);
  // An exact comparison with zero also rules out NaN, which a plain 0 / 0 would give.
  EXPECT_EQ(counter->GetCollectionPercentage(), 0.0f);
  EXPECT_TRUE(h.log.Contains(platform::LogLevel::Info, "0Ducks Collected"));
}

TEST_F(DuckLevel, ColourCountsCountOnlyRecordedDucksOfThatColour) {
  // "Ghost" matches no duck in the level, so it must not appear in any colour's count. Red has two
  // ducks and one saved ID, so it expects 2 and 1.
  StoreCollection(R"({"R1": true, "B1": true, "Ghost": true})");
  Begin();
  AddDuck("R1", Color::Red);
  AddDuck("R2", Color::Red);
  AddDuck("B1", Color::Blue);
  AddDuck("W1", Color::White);
  AddCounter();
  End();
  struct Expect {
    Color color;
    int total;
    int collected;
  };
  const Expect expects[] = {{Color::Red, 2, 1},
                            {Color::Blue, 1, 1},
                            {Color::White, 1, 0},
                            {Color::Yellow, 0, 0},
                            {Color::Purple, 0, 0}};
  for (const Expect& e : expects) {
    SCOPED_TRACE(static_cast<int>(e.color));
    EXPECT_EQ(counter->GetTotalCountByType(e.color), e.total);
    EXPECT_EQ(counter->GetCollectedCountByType(e.color), e.collected);
  }
}

TEST_F(DuckLevel, SavedIdsOfNoDuckStaySavedAndDoNotCount) {
  StoreCollection(R"({"Ghost": true, "D0": true})");
  BuildLevel(2);
  // The save holds two true entries, but only D0 belongs to a duck here: 1 of 2 is 50 percent.
  // Counting "Ghost" would give 100 already.
  EXPECT_FLOAT_EQ(counter->GetCollectionPercentage(), 50.0f);
  ducks[1]->OnInteract();
  EXPECT_FLOAT_EQ(counter->GetCollectionPercentage(), 100.0f);
  counter->SetEnabled(false);
  // The save is written from all recorded entries, so the unmatched ID survives along with the new
  // one.
  EXPECT_EQ(SavedCollection(), nlohmann::json({{"Ghost", true}, {"D0", true}, {"D1", true}}));
}

// An existing key is not enough to count as collected; its value decides. The shot then turns the
// entry from false to true instead of being refused as already recorded.
TEST_F(DuckLevel, EntrySavedAsFalseCanStillBeCollected) {
  StoreCollection(R"({"D0": false})");
  BuildLevel(1);
  EXPECT_FALSE(ducks[0]->IsCollected());
  EXPECT_EQ(counter->GetCollectionPercentage(), 0.0f);
  ducks[0]->OnInteract();
  EXPECT_TRUE(ducks[0]->IsCollected());
  EXPECT_TRUE(Hidden(*ducks[0]));
  counter->SetEnabled(false);
  EXPECT_EQ(SavedCollection(), nlohmann::json({{"D0", true}}));
}

struct BadSave {
  const char* name;
  const char* text;
};

// Some texts do not parse at all, others are valid JSON that is not an object of bools. Both kinds
// must end in the same logged failure and an empty collection.
const BadSave kBadSaves[] = {
    {"not JSON", "{\"D0\": tru"},
    {"a list", "[\"D0\"]"},
    {"numbers for bools", "{\"D0\": 1}"},
    {"texts for bools", "{\"D0\": \"true\"}"},
    {"a plain text", "\"D0\""},
    {"null", "null"},
    {"empty text", ""},
};

TEST(DuckSave, UnreadableSaveIsLoggedAndTheLevelPlaysFromEmpty) {
  for (const BadSave& c : kBadSaves) {
    SCOPED_TRACE(c.name);
    Level level;
    level.StoreCollection(c.text);
    level.BuildLevel(2);
    bool logged = false;
    for (const auto& entry : level.h.log.Entries()) {
      // Checks only the start of the message, so the rest may differ from case to case.
      logged = logged || entry.text.starts_with("Load key:" + kKey + " failure");
    }
    EXPECT_TRUE(logged);
    EXPECT_TRUE(level.counter->collectedDucks.empty());
    EXPECT_TRUE(Level::Visible(*level.ducks[0]) && Level::Visible(*level.ducks[1]));
    level.ducks[0]->OnInteract();
    EXPECT_TRUE(level.ducks[0]->IsCollected());
    // Disabling writes the new collection over the unreadable text, so the failed load does not
    // block later saves.
    level.counter->SetEnabled(false);
    EXPECT_EQ(level.SavedCollection(), nlohmann::json({{"D0", true}}));
  }
}

TEST_F(DuckLevel, SaveOfAnotherKindIsAFailedLoad) {
  // Puts an integer under the key where the registry expects text, so the load fails on the kind
  // of the value and not on its content.
  store->SetInt(kKey, 1);
  ASSERT_TRUE(store->Flush());
  BuildLevel(1);
  EXPECT_TRUE(counter->collectedDucks.empty());
  EXPECT_TRUE(Visible(*ducks[0]));
}

TEST_F(DuckLevel, ActivateDuckShowsOnlyUncollectedDucks) {
  BuildLevel(2);
  for (S_Duck* duck : ducks) {
    duck->DuckModel->SetActive(false);
    duck->_collider->SetEnabled(false);
    duck->radarLocatable->SetEnabled(false);
  }
  // Set directly, without a shot, so that ActivateDuck has only this flag to go by. All parts were
  // switched off above, so the collected duck must stay hidden while the other comes back.
  ducks[0]->isCollected = true;
  ducks[0]->ActivateDuck();
  ducks[1]->ActivateDuck();
  EXPECT_TRUE(Hidden(*ducks[0]));
  EXPECT_TRUE(Visible(*ducks[1]));
}

// ---- S_ID ----

TEST_F(DuckLevel, EmptyAndDuplicateIdsAreLoggedAndTheLevelGoesOn) {
  Begin();
  AddDuck("");
  AddDuck("Twin");
  AddDuck("Twin");
  AddCounter();
  End();
  // Of the two twins only the second to register reports a duplicate, so there is one message and
  // not two.
  EXPECT_EQ(h.log.Count("Unique ID was not assigned before gameplay."), 1);
  EXPECT_EQ(h.log.Count("Duplicate ID detected: Twin. Please check the object."), 1);
  for (const auto& entry : h.log.Entries()) {
    if (entry.text.starts_with("Duplicate") || entry.text.starts_with("Unique")) {
      EXPECT_EQ(entry.level, platform::LogLevel::Error);
    }
  }
  EXPECT_TRUE(S_ID::allIDs.contains(""));
  EXPECT_TRUE(S_ID::allIDs.contains("Twin"));
  // A bad ID does not keep a duck out of the registry.
  EXPECT_EQ(counter->allDucks.size(), 3u);
}

TEST_F(DuckLevel, LoadingTheLevelAgainFindsNoDuplicates) {
  BuildLevel(3);
  for (S_Duck* duck : ducks)
    h.engine.Destroy(duck->GetObject());
  h.engine.Destroy(counter->GetObject());
  // `S_ID::allIDs` is static, so IDs left in it would be reported as duplicates when the level is
  // built again. The frame lets the destruction finish before the check.
  h.Frames(1);
  EXPECT_FALSE(S_ID::allIDs.contains("D0"));
  // BuildLevel appends, and the old pointers refer to destroyed ducks.
  ducks.clear();
  h.log.Clear();
  BuildLevel(3);
  EXPECT_EQ(h.log.Count("Duplicate ID detected: D0. Please check the object."), 0);
  EXPECT_TRUE(S_ID::allIDs.contains("D0"));
}

TEST_F(DuckLevel, AuthoringCheckNamesObjectsWithNoOrSameId) {
  Begin();
  AddDuck("Solo");
  AddDuck("Twin");
  S_Duck& hiddenTwin = AddDuck("Twin");
  hiddenTwin.GetObject().SetActive(false);  // inactive objects count too
  AddDuck("");
  AddCounter();
  End();
  // Drops the errors logged while waking, so the counts below come from OnValidate alone.
  h.log.Clear();
  std::vector<bool> sound;
  for (S_Duck* duck : ducks)
    sound.push_back(duck->GetComponent<S_ID>()->OnValidate());
  EXPECT_EQ(sound, (std::vector<bool>{true, false, false, false}));
  EXPECT_EQ(h.log.Count("Duck_TwinHas No or Same ID"), 2);
  // This duck's ID is empty, so its object is named just "Duck_".
  EXPECT_EQ(h.log.Count("Duck_Has No or Same ID"), 1);
  // Asked of "Solo", "Twin" is taken by other objects; "Solo2" below is free because nothing
  // carries it.
  EXPECT_FALSE(ducks[0]->GetComponent<S_ID>()->IsUniqueID("Twin"));
  EXPECT_TRUE(ducks[1]->GetComponent<S_ID>()->IsUniqueID("Solo2"));
}

// ---- S_SpawnDuckOnAllCollected ----

struct ThresholdLevel : DuckLevel {
  S_SpawnDuckOnAllCollected* spawner = nullptr;
  int raised = 0;

  // Call after BuildLevel, which sets `counter`. No batch is needed: the fields are set before the
  // next frame, when the spawner's Start makes its first check.
  void AddSpawner(float threshold = 98.9f) {
    auto& s = h.Make("Spawner").AddComponent<S_SpawnDuckOnAllCollected>();
    s.DucksCounter = counter;
    s.threshold = threshold;
    s.OnThresholdMet.AddListener(this, [this] { ++raised; });
    spawner = &s;
  }
};

TEST_F(ThresholdLevel, RaisesOnceWhenTheThresholdIsFirstMet) {
  // 98 of 100 stays below 98.9, so the check at Start raises nothing, and the next shot makes it
  // 99. `didOnce` then keeps the hundredth duck from raising the event again.
  StoreFirst(98);
  BuildLevel(100);
  AddSpawner();
  h.Frames(1);  // Start: checks once
  EXPECT_EQ(raised, 0);
  ducks[98]->OnInteract();  // 99 % meets 98.9
  EXPECT_EQ(raised, 1);
  EXPECT_TRUE(spawner->didOnce);
  ducks[99]->OnInteract();
  EXPECT_EQ(raised, 1);
}

TEST_F(ThresholdLevel, RestoredCollectionRaisesAtStart) {
  StoreFirst(2);
  BuildLevel(2);
  // 2 of 2 is exactly 100, so reaching the threshold is enough; it need not be exceeded.
  AddSpawner(100.0f);
  EXPECT_EQ(raised, 0);
  h.Frames(1);
  EXPECT_EQ(raised, 1);
  h.Frames(1);
  EXPECT_EQ(raised, 1);
}

TEST_F(ThresholdLevel, DestroyedSpawnerStopsListening) {
  BuildLevel(1);
  // Already includes the level's own handler, so the test compares against this number and not
  // against zero.
  const int before = S_DucksCounter::OnDuckyUpdate.Count();
  AddSpawner(50.0f);
  h.Frames(1);
  EXPECT_EQ(S_DucksCounter::OnDuckyUpdate.Count(), before + 1);
  h.engine.Destroy(spawner->GetObject());
  h.Frames(1);
  EXPECT_EQ(S_DucksCounter::OnDuckyUpdate.Count(), before);
  // One duck of one is 100 percent, well above 50, so a spawner that still listened would raise
  // here.
  ducks[0]->OnInteract();
  EXPECT_EQ(raised, 0);
}

TEST_F(ThresholdLevel, MissingRegistryNeverRaises) {
  BuildLevel(1);
  // A threshold of 0 is met by any percentage, so only the missing registry can keep the event
  // from being raised, both at Start and after the shot.
  AddSpawner(0.0f);
  spawner->DucksCounter.Reset();
  h.Frames(1);
  ducks[0]->OnInteract();
  EXPECT_EQ(raised, 0);
}

}  // namespace
