#include "platform/kits/publisher_sdk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/prefs/preference_store.h"
#include "tests/support/harness.h"

namespace {

using platform::NativeMessageReceiver;
using platform::PublisherSdk;
using platform::PublishPlatform;

TEST(NativeMessageReceiver, AddAndRemoveRefuseEmptyAndRepeatedIds) {
  NativeMessageReceiver receiver;
  std::vector<std::string> heard;
  auto record = [&](const std::string& id) { heard.push_back(id); };
  EXPECT_FALSE(receiver.AddHandler("", record));
  EXPECT_TRUE(receiver.AddHandler("a", record));
  // A second handler under a taken id is refused and the first stays in place, which is why one
  // dispatch is heard once.
  EXPECT_FALSE(receiver.AddHandler("a", record));
  EXPECT_TRUE(receiver.Dispatch("a"));
  EXPECT_FALSE(receiver.Dispatch("b"));
  EXPECT_EQ(heard, std::vector<std::string>{"a"});
  EXPECT_FALSE(receiver.RemoveHandler(""));
  EXPECT_FALSE(receiver.RemoveHandler("b"));
  EXPECT_TRUE(receiver.RemoveHandler("a"));
  EXPECT_FALSE(receiver.RemoveHandler("a"));
  EXPECT_FALSE(receiver.Dispatch("a"));
}

TEST(NativeMessageReceiver, AHandlerMayRemoveItself) {
  NativeMessageReceiver receiver;
  int calls = 0;
  receiver.AddHandler("x", [&](const std::string& id) {
    ++calls;
    // The handler removes the very entry it is being called from, so Dispatch must not depend on
    // that entry once the call has begun.
    receiver.RemoveHandler(id);
  });
  EXPECT_TRUE(receiver.Dispatch("x"));
  EXPECT_FALSE(receiver.Dispatch("x"));
  EXPECT_EQ(calls, 1);
}

TEST(PublisherSdk, RewardedVideoDeliversItsFirstArgumentAfterTheDelayOfGameTime) {
  testing_support::EngineHarness h;
  PublisherSdk sdk(h.engine, nullptr, 0.5);
  EXPECT_EQ(h.engine.Service<PublisherSdk>(), &sdk);
  int rewards = 0;
  sdk.Receiver().AddHandler("id", [&](const std::string&) { ++rewards; });
  sdk.ShowRewardVideo({"id", "ignored"});
  EXPECT_TRUE(sdk.AdvertShowing());
  h.Frames(29);  // 0.483 s
  EXPECT_EQ(rewards, 0);
  h.Frames(1);  // 0.5 s
  EXPECT_EQ(rewards, 1);
  EXPECT_FALSE(sdk.AdvertShowing());
  // A further second of frames shows that the advert pays once and is not scheduled again.
  h.Frames(60);
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(sdk.CallCount("ShowRewardVideo"), 1);
  EXPECT_EQ(sdk.Calls().at("ShowRewardVideo").lastArgs,
            (std::vector<std::string>{"id", "ignored"}));
  EXPECT_TRUE(h.log.Contains("sdk: ShowRewardVideo [\"id\", \"ignored\"]"));
}

TEST(PublisherSdk, CallsAreCountedWithTheirLastArgumentsAndSucceed) {
  testing_support::EngineHarness h;
  PublisherSdk sdk(h.engine, nullptr);
  EXPECT_TRUE(sdk.ShowInterstitialAd({}));
  EXPECT_TRUE(sdk.ShowInterstitialAd({"b"}));
  EXPECT_TRUE(sdk.OpenPrivacyPolicy({}));
  EXPECT_TRUE(sdk.ReInit());
  sdk.SetCurrentPlatform(PublishPlatform::Vivo);
  EXPECT_EQ(sdk.CallCount("ShowInterstitialAd"), 2);
  EXPECT_EQ(sdk.Calls().at("ShowInterstitialAd").lastArgs, std::vector<std::string>{"b"});
  // A name that was never called counts as zero.
  EXPECT_EQ(sdk.CallCount("OpenMoreGames"), 0);
  EXPECT_EQ(sdk.CurrentPlatform(), PublishPlatform::Vivo);
  sdk.ShowLoadingPanel(false);
  EXPECT_FALSE(sdk.LoadingPanelShown());
}

TEST(PublisherSdk, CleaningThePackageEmptiesTheStoreDurably) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("dh_sdk_clean_" + std::to_string(::getpid()) + ".db");
  std::filesystem::remove(path);
  {
    // The SDK gets a bare pointer to the store, so the store is declared first and is destroyed
    // last in this block.
    auto store = platform::PreferenceStore::Open(path);
    ASSERT_TRUE(store);
    store->SetInt("STEAM_Unlocked", 1);
    store->SetString("Level_1_House_Ducks", "{}");
    // Puts both entries on disk first, so that the empty store found later proves a deletion and
    // not merely a missing write.
    ASSERT_TRUE(store->Flush());
    testing_support::EngineHarness h;
    PublisherSdk sdk(h.engine, store.get());
    sdk.CleanPackage({});
    EXPECT_EQ(store->Size(), 0u);
  }
  // The first store was closed with the block and the test made no flush after CleanPackage, so
  // the zero below comes from the file.
  auto reopened = platform::PreferenceStore::Open(path);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->Size(), 0u);
  // Closes the database before its files are deleted, including the write-ahead log and
  // shared-memory files that SQLite can leave beside it.
  reopened.reset();
  for (const char* suffix : {"", "-wal", "-shm"})
    std::filesystem::remove(path.string() + suffix);
}

// Names must match in case, and a number must fill the whole text and belong to a known platform:
// "104" is read, "99" and "103x" are not.
TEST(PublishPlatformNames, ReadByNameOrNumberOnly) {
  EXPECT_EQ(platform::ParsePublishPlatform("Vivo"), PublishPlatform::Vivo);
  EXPECT_EQ(platform::ParsePublishPlatform("104"), PublishPlatform::Google);
  EXPECT_EQ(platform::ParsePublishPlatform("vivo"), std::nullopt);
  EXPECT_EQ(platform::ParsePublishPlatform("99"), std::nullopt);
  EXPECT_EQ(platform::ParsePublishPlatform(""), std::nullopt);
  EXPECT_EQ(platform::ParsePublishPlatform("103x"), std::nullopt);
  EXPECT_EQ(platform::PublishPlatformName(PublishPlatform::W4399), "W4399");
  // A value without a name is printed as its number.
  EXPECT_EQ(platform::PublishPlatformName(static_cast<PublishPlatform>(7)), "7");
}

}  // namespace
