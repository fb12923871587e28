/*
 * Checks how the publishing platform held by an AutoTester decides which store page holders an
 * APKManager leaves active, and what their buttons call in the SDK. StorePages builds both
 * components in one batch, and the holders already have their final state when the batch ends.
 * Later tests send text messages to Receiver, which change the platform, refresh the holders and
 * reinitialise the SDK, or log one warning and change nothing.
 */
#include "publishing/store_pages.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/ui/button.h"
#include "tests/publishing/publishing_fixture.h"

namespace {

using platform::PublishPlatform;

// An AutoTester and an APKManager with its four page holders, each with a button child.
struct StorePages {
  AutoTester* tester = nullptr;
  APKManager* manager = nullptr;
  platform::Object* holders[4] = {};  // privacy, service, more, clean
  platform::Button* buttons[4] = {};
  // Counts clicks that reach the listeners added in the constructor, before the manager exists.
  int levelClicks = 0;

  StorePages(PublishingHarness& h, PublishPlatform platform, bool isRongYao) {
    // The platform and the holders are assigned before EndBatch because the manager has made its
    // choice by the time that call returns; the tests read the result without running a frame.
    h.engine.BeginBatch();
    tester = &h.Make("AutoTester").AddComponent<AutoTester>();
    tester->platform = platform;
    tester->isRongYao = isRongYao;
    platform::Object& pages = h.Make("StorePages");
    const char* names[] = {"Privacy", "Service", "More", "Clean"};
    for (int i = 0; i < 4; ++i) {
      holders[i] = &pages.CreateChild(names[i]);
      buttons[i] = &holders[i]->CreateChild("Button").AddComponent<platform::Button>();
      buttons[i]->onClick.AddListener(this, [this] { ++levelClicks; });
    }
    manager = &pages.AddComponent<APKManager>();
    manager->privacy = holders[0];
    manager->service = holders[1];
    manager->more = holders[2];
    manager->clean = holders[3];
    h.engine.EndBatch();
  }
  [[nodiscard]] std::array<bool, 4> Shown() const {
    return {holders[0]->ActiveSelf(), holders[1]->ActiveSelf(), holders[2]->ActiveSelf(),
            holders[3]->ActiveSelf()};
  }
};

struct PlatformCase {
  PublishPlatform platform;
  bool isRongYao;
  std::array<bool, 4> shown;
};

TEST(APKManager, ThePlatformChoosesTheStorePages) {
  // The flags are in the order privacy, service, more, clean. Hw shows the clean page only when
  // isRongYao is false, which is why that platform has two rows.
  const PlatformCase cases[] = {
      {PublishPlatform::Hw, false, {true, false, false, true}},
      {PublishPlatform::Hw, true, {true, false, false, false}},
      {PublishPlatform::Oppo, false, {true, true, true, false}},
      {PublishPlatform::Vivo, false, {true, true, false, false}},
      {PublishPlatform::Xm, false, {true, false, false, false}},
      {PublishPlatform::Google, false, {true, true, true, true}},  // left as they were
  };
  for (const PlatformCase& c : cases) {
    PublishingHarness h;
    StorePages pages(h, c.platform, c.isRongYao);
    EXPECT_EQ(pages.Shown(), c.shown) << platform::PublishPlatformName(c.platform) << c.isRongYao;
  }
}

TEST(APKManager, AnUnsupportedPlatformIsNamedInTheLog) {
  PublishingHarness h;
  StorePages pages(h, PublishPlatform::Google, false);
  EXPECT_TRUE(h.log.Contains("不支持自动设置的平台 :Google"));
}

TEST(APKManager, ButtonsCallOnlyTheirPage) {
  PublishingHarness h;
  // A platform that leaves all four shown.
  StorePages pages(h, PublishPlatform::Google, false);
  for (platform::Button* button : pages.buttons)
    button->Press();
  // The manager has to drop the listeners a button already has; if it only added its own, this
  // count would be 4.
  EXPECT_EQ(pages.levelClicks, 0);
  EXPECT_EQ(h.sdk.CallCount("OpenPrivacyPolicy"), 1);
  EXPECT_EQ(h.sdk.CallCount("OpenCustomerService"), 1);
  EXPECT_EQ(h.sdk.CallCount("OpenMoreGames"), 1);
  EXPECT_EQ(h.sdk.CallCount("CleanPackage"), 1);
}

TEST(APKManager, WithoutAnAutoTesterTheButtonsStay) {
  PublishingHarness h;
  h.engine.BeginBatch();
  platform::Object& holder = h.Make("Privacy");
  auto& manager = h.Make("Pages").AddComponent<APKManager>();
  // Only one holder is assigned, so the manager must also cope with the rest being unset.
  manager.privacy = &holder;
  h.engine.EndBatch();
  EXPECT_TRUE(holder.ActiveSelf());
  EXPECT_TRUE(h.log.Contains(platform::LogLevel::Warning,
                             "APKManager: no AutoTester gives the publishing platform"));
}

TEST(AutoTester, ReceiverSetsThePlatformAndRefreshes) {
  PublishingHarness h;
  StorePages pages(h, PublishPlatform::Hw, false);
  // The SDK is given the starting platform by the end of the first frame. That does not count as a
  // ReInit, so the single call found below comes from the message.
  h.Frames(1);
  EXPECT_EQ(h.sdk.CurrentPlatform(), PublishPlatform::Hw);
  pages.tester->Receiver("Vivo#true");
  EXPECT_EQ(pages.tester->platform, PublishPlatform::Vivo);
  EXPECT_TRUE(pages.tester->isRongYao);
  EXPECT_EQ(pages.Shown(), (std::array<bool, 4>{true, true, false, false}));
  EXPECT_EQ(h.sdk.CurrentPlatform(), PublishPlatform::Vivo);
  EXPECT_EQ(h.sdk.CallCount("ReInit"), 1);
  // The platform may also be given as a number, the flag is read in any letter case, and pieces
  // after the second are ignored.
  pages.tester->Receiver("102#FALSE#ignored");
  EXPECT_EQ(pages.tester->platform, PublishPlatform::Oppo);
  EXPECT_FALSE(pages.tester->isRongYao);
}

TEST(AutoTester, MalformedMessagesChangeNothing) {
  // In turn: no separator, empty text, an unknown platform, a name in the wrong case, a flag that
  // is neither true nor false, an empty flag and an empty platform. Unlike the flag, platform
  // names must match in case.
  const char* messages[] = {"Vivo", "", "Nokia#true", "vivo#true", "Vivo#yes", "Vivo#", "#true"};
  for (const char* message : messages) {
    PublishingHarness h;
    StorePages pages(h, PublishPlatform::Hw, true);
    h.Frames(1);
    // Startup may log too, so the log is emptied first; the one entry expected below is then the
    // warning from Receiver.
    h.log.Clear();
    pages.tester->Receiver(message);
    EXPECT_EQ(pages.tester->platform, PublishPlatform::Hw) << message;
    EXPECT_TRUE(pages.tester->isRongYao) << message;
    EXPECT_EQ(h.sdk.CallCount("ReInit"), 0) << message;
    EXPECT_EQ(h.log.Entries().size(), 1u) << message;
    EXPECT_EQ(h.log.Entries().front().level, platform::LogLevel::Warning) << message;
  }
}

TEST(AutoTester, MessagesEscapeTheSeparator) {
  // Pieces are joined with '#', and a '#' inside a piece is written as a backslash and x so that
  // it cannot be taken for the separator.
  EXPECT_EQ(AutoTester::MakeMsg({platform::PublishPlatformName(PublishPlatform::Oppo), "False"}),
            "Oppo#False");
  EXPECT_EQ(AutoTester::MakeMsg({"a#b", "c"}), "a\\xb#c");
  PublishingHarness h;
  StorePages pages(h, PublishPlatform::Hw, false);
  // "\x" decodes to '#': the platform piece "Vivo#" is no platform name.
  pages.tester->Receiver("Vivo\\x#true");
  EXPECT_TRUE(h.log.Contains(
      platform::LogLevel::Warning,
      "AutoTester.Receiver: \"Vivo#\" is not a publishing platform; nothing changed"));
}

TEST(AutoTester, ASecondOneRemovesItself) {
  PublishingHarness h;
  auto& first = h.Make("A").AddComponent<AutoTester>();
  auto& second = h.Make("B").AddComponent<AutoTester>();
  // The Ref tests false once its component is gone, so the removal can be checked without touching
  // a dead reference.
  platform::Ref<AutoTester> secondRef(&second);
  h.Frames(1);
  EXPECT_FALSE(secondRef);
  EXPECT_EQ(AutoTester::Instance.Get(), &first);
}

}  // namespace
