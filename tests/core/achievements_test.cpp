/*
 * Checks how achievement requests reach the AchievementRequests service, from an unlocker directly
 * or through a relay that looks for one, and that a single Steam manager stays in charge of the
 * overlay. The fixture registers its own service object with the engine, so a test can count the
 * requests by identifier and compare them with the log.
 */
#include "core/achievements.h"

#include <gtest/gtest.h>

#include "tests/support/harness.h"

namespace {

using testing_support::EngineHarness;

struct AchievementsTest : ::testing::Test {
  EngineHarness h;
  AchievementRequests requests;
  AchievementsTest() { h.engine.SetService<AchievementRequests>(&requests); }
};

struct VisitCase {
  const char* name;
  void (AchievementUnlocker::*unlock)();
  const char* line;
  const char* identifier;
};

const VisitCase kVisits[] = {
    {"museum", &AchievementUnlocker::UnlockMUSEUMAchievement, "Firing Achievement Museum",
     "MUSEUM_VISIT"},
    {"library", &AchievementUnlocker::UnlockLIBRARYAchievement, "Firing Achievement Library",
     "LIBRARY_VISIT"},
};

TEST_F(AchievementsTest, VisitUnlocksLogAndRequestEveryTime) {
  for (const VisitCase& c : kVisits) {
    SCOPED_TRACE(c.name);
    // The log and the requests outlast a case. Without clearing them the library case would still
    // hold MUSEUM_VISIT, and the size check below would see 2 instead of 1.
    h.log.Clear();
    requests.Clear();
    auto& unlocker = h.Make("Achievements").AddComponent<AchievementUnlocker>();
    (unlocker.*c.unlock)();
    (unlocker.*c.unlock)();
    EXPECT_EQ(h.log.Count(c.line), 2);
    EXPECT_EQ(requests.Count(c.identifier), 2);
    EXPECT_EQ(requests.Counts().size(), 1u);
  }
}

TEST_F(AchievementsTest, RequestWithoutServiceChangesNothing) {
  // Withdraws the service that the fixture registered. The `requests` object itself lives on and
  // can show that nothing reached it.
  h.engine.SetService<AchievementRequests>(nullptr);
  auto& unlocker = h.Make("Achievements").AddComponent<AchievementUnlocker>();
  unlocker.UnlockAchievement("DUCK_HUNTER");
  unlocker.ClearAchievement();
  EXPECT_TRUE(requests.Counts().empty());
  EXPECT_TRUE(h.log.Entries().empty());
}

TEST_F(AchievementsTest, SecretUnlockNeedsAnUnlockerInTheLevel) {
  auto& relay = h.Make("Relay").AddComponent<S_SteamManagerComunicator>();
  relay.UnlockAchievementSecret();
  EXPECT_TRUE(h.log.Entries().empty());
  EXPECT_TRUE(requests.Counts().empty());

  h.Make("Achievements").AddComponent<AchievementUnlocker>();
  // The same relay, which found nothing before, now reaches the unlocker, so an earlier empty
  // search must not be remembered.
  relay.UnlockAchievementSecret();
  EXPECT_TRUE(h.log.Contains(platform::LogLevel::Info, "Firing Achievement Library"));
  EXPECT_EQ(requests.Count("LIBRARY_VISIT"), 1);
}

TEST_F(AchievementsTest, SecondSteamManagerRemovesItselfAndKeepsTheFirst) {
  auto& first = h.Make("SteamManager").AddComponent<S_SteamManager>();
  int overlays = 0;
  first.OnOverlay.AddListener(&overlays, [&] { ++overlays; });
  EXPECT_EQ(S_SteamManager::_instance.Get(), &first);
  EXPECT_EQ(&first.GetObject().GetScene(), &h.engine.PersistentScene());

  platform::Object& secondObject = h.Make("SteamManager");
  // The reference above dangles once the object is destroyed, while the Ref turns empty and can be
  // tested.
  platform::Ref<platform::Object> second(secondObject);
  secondObject.AddComponent<S_SteamManager>();
  h.Frames(1);
  EXPECT_FALSE(second);
  EXPECT_EQ(S_SteamManager::_instance.Get(), &first);

  auto& relay = h.Make("Relay").AddComponent<S_SteamManagerComunicator>();
  relay.OpenOverlay();
  EXPECT_EQ(overlays, 1);
}

TEST_F(AchievementsTest, OverlayWithoutManagerIsDroppedWithAWarning) {
  auto& relay = h.Make("Relay").AddComponent<S_SteamManagerComunicator>();
  // The instance is static. One left from another test would receive the overlay request, and no
  // warning would be logged.
  ASSERT_FALSE(S_SteamManager::_instance);
  relay.OpenOverlay();
  ASSERT_EQ(h.log.Entries().size(), 1u);
  EXPECT_EQ(h.log.Entries()[0].level, platform::LogLevel::Warning);
}

}  // namespace
