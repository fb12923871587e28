/*
 * Checks how reward actions are registered with the SDK's message receiver, run when a message
 * with their id arrives, and released again. Requests go through static calls that take the
 * engine, and the manager is made on first use. The tests follow both sides of a registration, the
 * manager's own events and the receiver's ids, along with the log lines that report each outcome.
 * In the harness a rewarded video reports its reward after 120 frames, so frame counts decide what
 * has run.
 */
#include "publishing/ad_event_manager.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/engine/engine.h"
#include "tests/publishing/publishing_fixture.h"

namespace {

// Complete log lines with markup and reward id. They are matched as text, so a change to the
// manager's wording or colours has to be made here as well.
constexpr const char* kRegistered =
    "<color=#00FFFFFF>event:0327707308931 register <color=#00FF00FF>success</color></color>";
constexpr const char* kUnregistered =
    "<color=#FF00FFFF>event:0327707308931 unregister <color=#00FF00FF>success</color></color>";

// The ids have the form of a random (version 4) UUID: 36 characters, dashes at four fixed places,
// a 4 at index 14, and one of 8, 9, a or b at index 19.
TEST(AutoEvent, FreshIdsAreStandardAndEqualityGoesById) {
  std::set<std::string> ids;
  for (int i = 0; i < 50; ++i) {
    const AutoEvent e([] {});
    ASSERT_EQ(e.EventId.size(), 36u);
    for (std::size_t dash : {8u, 13u, 18u, 23u})
      EXPECT_EQ(e.EventId[dash], '-');
    EXPECT_EQ(e.EventId[14], '4');
    EXPECT_NE(std::string("89ab").find(e.EventId[19]), std::string::npos);
    ids.insert(e.EventId);
  }
  EXPECT_EQ(ids.size(), 50u);
  AutoEvent a([] {});
  // The two events differ in their action as well, and copying the id alone makes them equal: the
  // action takes no part in the comparison.
  AutoEvent b(nullptr);
  EXPECT_FALSE(a == b);
  b.EventId = a.EventId;
  EXPECT_TRUE(a == b);
  // Equal events must hash alike to work as keys in unordered containers, so the hash also rests
  // on the id alone.
  EXPECT_EQ(std::hash<AutoEvent>{}(a), std::hash<std::string>{}(a.EventId));
}

// The manager's object lives in the persistent scene, so it is not tied to the scene that was open
// when it was first asked for.
TEST(AdEventManager, InstanceIsMadeOnceOnAKeptObjectAndRunsEarly) {
  PublishingHarness h;
  AdEventManager& first = AdEventManager::Instance(h.engine);
  EXPECT_EQ(&AdEventManager::Instance(h.engine), &first);
  EXPECT_EQ(first.GetObject().Name(), "AdEventManager");
  EXPECT_EQ(&first.GetObject().GetScene(), &h.engine.PersistentScene());
  EXPECT_EQ(first.ExecutionOrder(), -1000);
}

TEST(AdEventManager, RewardRunsTheActionAfterTheAdvertAndOnEveryMessage) {
  PublishingHarness h;
  int rewarded = 0;
  AdEventManager::PostReward(h.engine, [&] { ++rewarded; });
  EXPECT_TRUE(h.log.Contains(kRegistered));
  EXPECT_EQ(h.sdk.Calls().at("ShowRewardVideo").lastArgs,
            std::vector<std::string>{AdEventManager::kRewardId});
  // One frame short of the reward, so the next frame pins the exact moment.
  h.Frames(119);
  EXPECT_EQ(rewarded, 0);
  h.Frames(1);
  EXPECT_EQ(rewarded, 1);
  // The registration stays: a repeated message rewards again.
  h.sdk.Receiver().Dispatch(AdEventManager::kRewardId);
  EXPECT_EQ(rewarded, 2);
}

TEST(AdEventManager, OnlyTheNewestOfTwoRewardRequestsRuns) {
  PublishingHarness h;
  int first = 0, second = 0;
  AdEventManager::PostReward(h.engine, [&] { ++first; });
  // Both requests use the same reward id, so the second one first removes the registration of the
  // first. That gives two register lines and one unregister line.
  AdEventManager::PostReward(h.engine, [&] { ++second; });
  EXPECT_EQ(h.log.Count(kRegistered), 2);
  EXPECT_EQ(h.log.Count(kUnregistered), 1);
  h.Frames(180);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 2);  // both videos report the reward, both reach the newest action
  // A null action is turned away before registration, so the count of register lines stays at 2.
  AdEventManager::PostReward(h.engine, nullptr);
  EXPECT_EQ(h.log.Count(kRegistered), 2);
}

TEST(AdEventManager, AcquiredEventsAreReleasedByIdAndAllOnDisable) {
  PublishingHarness h;
  int a = 0, b = 0;
  const AutoEvent ea = AdEventManager::AcquireEvent(h.engine, [&] { ++a; });
  const AutoEvent eb = AdEventManager::AcquireEvent(h.engine, [&] { ++b; });
  EXPECT_NE(ea.EventId, eb.EventId);
  // An event can release itself without being given the engine or the manager.
  ea.Release();
  EXPECT_TRUE(h.log.Contains("<color=#FF00FFFF>event:" + ea.EventId +
                             " unregister <color=#00FF00FF>success</color></color>"));
  // Dispatch returns whether a handler was found for the id, so false shows that the receiver has
  // let go of this event while the other still answers.
  EXPECT_FALSE(h.sdk.Receiver().Dispatch(ea.EventId));
  EXPECT_TRUE(h.sdk.Receiver().Dispatch(eb.EventId));
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  // Releasing what is not registered says nothing.
  h.log.Clear();
  AdEventManager::ReleaseEvent(ea);
  AdEventManager::ReleaseEvent("no-such-id");
  EXPECT_TRUE(h.log.Lines().empty());

  AdEventManager::PostReward(h.engine, [] {});
  // Disabling releases whatever is left, here the second event and the reward. The log was cleared
  // above, so the counts cover just these releases.
  AdEventManager::Instance(h.engine).SetEnabled(false);
  EXPECT_EQ(h.log.Count("<color=#FF00FFFF>event:" + eb.EventId +
                        " unregister <color=#00FF00FF>success</color></color>"),
            1);
  EXPECT_EQ(h.log.Count(kUnregistered), 1);
  EXPECT_TRUE(AdEventManager::Instance(h.engine).Events().empty());
  EXPECT_TRUE(h.sdk.Receiver().Ids().empty());
}

TEST(AdEventManager, RefusedRegistrationAndRemovalSayFailure) {
  PublishingHarness h;
  // Another part of the game already listens under the reward id.
  h.sdk.Receiver().AddHandler(AdEventManager::kRewardId, [](const std::string&) {});
  AdEventManager::PostReward(h.engine, [] {});
  EXPECT_TRUE(h.log.Contains(
      "<color=#00FFFFFF>event:0327707308931 register <color=#FF0000FF>failure</color></color>"));
  // The manager keeps its event even though the receiver refused the handler, so a later release
  // still has something to remove.
  EXPECT_EQ(AdEventManager::Instance(h.engine).Events().size(), 1u);
  // Taking the other listener away leaves the id without any handler. The manager's release then
  // finds nothing to remove in the receiver and logs a failure, yet it still drops its own event.
  h.sdk.Receiver().RemoveHandler(AdEventManager::kRewardId);
  AdEventManager::ReleaseEvent(AdEventManager::kRewardId);
  EXPECT_TRUE(h.log.Contains(
      "<color=#FF00FFFF>event:0327707308931 unregister <color=#FF0000FF>failure</color></color>"));
  EXPECT_TRUE(AdEventManager::Instance(h.engine).Events().empty());
}

TEST(AdEventManager, AMessageForAnotherIdRunsNothing) {
  PublishingHarness h;
  int rewarded = 0;
  AdEventManager::PostReward(h.engine, [&] { ++rewarded; });
  // The reward is registered and waiting, but an unknown id finds no handler and must not fall
  // through to it.
  EXPECT_FALSE(h.sdk.Receiver().Dispatch("1234"));
  EXPECT_EQ(rewarded, 0);
}

TEST(AdEventManager, ASecondManagerInTheSceneRemovesItself) {
  PublishingHarness h;
  // The batch adds both managers before either comes alive, as when a scene loads with two of
  // them.
  h.engine.BeginBatch();
  auto& first = h.Make("Managers A").AddComponent<AdEventManager>();
  auto& second = h.Make("Managers B").AddComponent<AdEventManager>();
  h.engine.EndBatch();
  // A raw reference cannot tell that its object was destroyed. The Ref turns false once the second
  // manager is gone.
  platform::Ref<AdEventManager> secondRef(&second);
  h.Frames(1);
  EXPECT_FALSE(secondRef);
  EXPECT_EQ(&AdEventManager::Instance(h.engine), &first);
  EXPECT_TRUE(h.log.Contains(platform::LogLevel::Warning,
                             "AdEventManager: another instance is alive; this one removes itself"));
  // The survivor must still work: the removal of the second manager may not take the first one's
  // registrations or its place as the instance with it.
  int rewarded = 0;
  AdEventManager::PostReward(h.engine, [&] { ++rewarded; });
  h.Frames(120);
  EXPECT_EQ(rewarded, 1);
}

}  // namespace
