/*
 * Checks cheat entries that are unlocked by a rewarded advert and switched on by a toggle, with
 * both flags kept in the save store under the entry's prefix. A press on the reward button leads
 * to an advert, its reward raises OnDelayOver, and that unlocks the cheat and updates the panels,
 * button colour and label. The tests build entries with MakeEntry, let a frame pass so that they
 * show their state, and then compare widgets and stored keys.
 */
#include "publishing/cheat_codes.h"

#include <gtest/gtest.h>

#include "core/save_store.h"
#include "platform/engine/engine.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "publishing/ad_event_manager.h"
#include "tests/publishing/publishing_fixture.h"

namespace {

// Two clearly different colours, so that the button image alone tells which state was applied.
const platform::Color kLocked{0.2f, 0.2f, 0.2f, 1};
const platform::Color kUnlocked{0, 0.8f, 0, 1};

// One cheat entry as the follow-rewards screen has it: the reward button holding the entry,
// its owned label and video icon, and the panels and toggle around it.
struct Entry {
  // These pointers do not own their objects. They also stand in for lookups by name, since the
  // reward component renames the button.
  platform::Object* button = nullptr;
  FollowCheatCode* cheat = nullptr;
  Unlocked* owned = nullptr;
  OpenLinkWithRewardDelay* reward = nullptr;
  platform::Text* label = nullptr;
  platform::Object* icon = nullptr;
  platform::Object* lockedPanel = nullptr;
  platform::Object* checkmark = nullptr;
  platform::Object* note = nullptr;
  platform::Toggle* toggle = nullptr;
  platform::Image* image = nullptr;
};

// Builds an entry and wires it up. The prefix keeps the stored keys of two entries apart, so a
// test can have several in one engine.
Entry MakeEntry(PublishingHarness& h, const std::string& prefix) {
  Entry e;
  // The components go on in a batch so that they wake with their fields set. Without it the owned
  // check would run before the prefix and label were known.
  h.engine.BeginBatch();
  platform::Object& root = h.Make(prefix + " entry");
  e.lockedPanel = &root.CreateChild("Locked");
  e.checkmark = &root.CreateChild("Checkmark");
  e.note = &root.CreateChild("Note");
  e.toggle = &root.CreateChild("Toggle").AddComponent<platform::Toggle>();
  e.button = &root.CreateChild("RewardBtn");
  e.image = &e.button->AddComponent<platform::Image>();
  e.label = &e.button->CreateChild("Text").AddComponent<platform::Text>();
  // The text of an entry not yet owned. ExpectLocked compares against it, so it must stay the same
  // in both places.
  e.label->text = "Watch video";
  platform::Object& icon = e.button->CreateChild("VideoIcon");
  auto& iconImage = icon.AddComponent<platform::Image>();
  e.icon = &icon;
  e.reward = &e.button->AddComponent<OpenLinkWithRewardDelay>();
  e.cheat = &e.button->AddComponent<FollowCheatCode>();
  e.cheat->CheatKeyPrefix = prefix;
  e.cheat->LockedPanel = e.lockedPanel;
  e.cheat->Checkmark = e.checkmark;
  e.cheat->Notification = e.note;
  e.cheat->buttonColorLocked = kLocked;
  e.cheat->buttonColorUnlocked = kUnlocked;
  e.cheat->Img_FollowButton = e.image;
  e.cheat->ActivatedToggle = e.toggle;
  e.owned = &e.button->AddComponent<Unlocked>();
  e.owned->text = platform::Ref<platform::Graphic>(e.label);
  e.owned->videoIcon = &iconImage;
  h.engine.EndBatch();
  // The two connections a scene would hold: the finished reward unlocks the cheat, and the toggle
  // stores whether it is active.
  e.reward->OnDelayOver.AddListener(e.cheat, &FollowCheatCode::UnlockCheat);
  e.toggle->onValueChanged.AddListener(e.cheat, &FollowCheatCode::SetCheatActive);
  return e;
}

// Expects the complete locked look. Label and icon are included because a separate component
// changes them when the entry is owned.
void ExpectLocked(const Entry& e) {
  EXPECT_TRUE(e.lockedPanel->ActiveSelf());
  EXPECT_FALSE(e.checkmark->ActiveSelf());
  EXPECT_TRUE(e.note->ActiveSelf());
  EXPECT_EQ(e.image->color, kLocked);
  EXPECT_FALSE(e.toggle->IsOn());
  EXPECT_EQ(e.label->text, "Watch video");
  EXPECT_TRUE(e.icon->ActiveSelf());
}

TEST(FollowCheatCode, KeysFollowThePrefix) {
  PublishingHarness h;
  // The prefix is used as it is and "_Unlocked" is added, so a prefix that ends in an underscore
  // gives a key with two.
  Entry e = MakeEntry(h, "Cheat_");
  e.cheat->UnlockCheat();
  EXPECT_TRUE(h.store->HasKey("Cheat__Unlocked"));
  EXPECT_EQ(h.store->GetInt("Cheat__Unlocked"), 1);
}

TEST(FollowCheatCode, AFreshInstallShowsEveryEntryLocked) {
  PublishingHarness h;
  Entry steam = MakeEntry(h, "STEAM");
  // A second entry shows that the locked look does not depend on which prefix is used.
  Entry discord = MakeEntry(h, "DISCORD");
  h.Frames(1);
  ExpectLocked(steam);
  ExpectLocked(discord);
  EXPECT_FALSE(steam.cheat->IsCheatUnlocked());
  EXPECT_FALSE(steam.cheat->IsCheatActivated());
}

TEST(FollowCheatCode, AWatchedAdvertUnlocksOnlyItsOwnEntry) {
  PublishingHarness h;
  Entry steam = MakeEntry(h, "STEAM");
  Entry discord = MakeEntry(h, "DISCORD");
  h.Frames(1);
  steam.reward->OnButtonPressed(2);
  // Halfway through the advert nothing may be unlocked yet. The next 60 frames reach its reward at
  // 120.
  h.Frames(60);
  EXPECT_FALSE(steam.cheat->IsCheatUnlocked());
  h.Frames(60);
  EXPECT_TRUE(steam.cheat->IsCheatUnlocked());
  EXPECT_FALSE(steam.lockedPanel->ActiveSelf());
  EXPECT_TRUE(steam.checkmark->ActiveSelf());
  EXPECT_FALSE(steam.note->ActiveSelf());
  EXPECT_EQ(steam.image->color, kUnlocked);
  EXPECT_EQ(steam.label->text, "已拥有");
  EXPECT_FALSE(steam.icon->ActiveSelf());
  // The other entry shares engine, SDK and store, so this shows that the reward reached just the
  // button that asked for it.
  ExpectLocked(discord);
}

TEST(FollowCheatCode, TheToggleStoresTheActivatedFlagAndLeavesTheUnlockedOne) {
  PublishingHarness h;
  Entry steam = MakeEntry(h, "STEAM");
  h.Frames(1);
  steam.cheat->UnlockCheat();
  steam.toggle->SetIsOn(true);
  EXPECT_TRUE(steam.cheat->IsCheatActivated());
  steam.toggle->SetIsOn(false);
  // Switching off stores a false value under the key and does not delete it, so the key exists
  // while the cheat reads as inactive.
  EXPECT_TRUE(SaveStore::KeyExists("STEAM_Activated"));
  EXPECT_FALSE(steam.cheat->IsCheatActivated());
  EXPECT_TRUE(steam.cheat->IsCheatUnlocked());
}

TEST(FollowCheatCode, AnEntryStartsFromTheStoredFlags) {
  PublishingHarness h;
  // The flags are stored before the entry is made, because the label is checked during creation.
  // Toggle and checkmark follow with the first frame.
  SaveStore::Save("DISCORD_Unlocked", true);
  SaveStore::Save("DISCORD_Activated", true);
  Entry discord = MakeEntry(h, "DISCORD");
  EXPECT_EQ(discord.label->text, "已拥有");  // checked when created
  h.Frames(1);
  EXPECT_TRUE(discord.toggle->IsOn());
  EXPECT_TRUE(discord.checkmark->ActiveSelf());
}

TEST(OpenLinkWithRewardDelay, NamesItsObjectAFreshIdAndSurvivesLosingItsButton) {
  PublishingHarness h;
  Entry steam = MakeEntry(h, "STEAM");
  // The length of a UUID in text form; the component gives its object this name when it wakes.
  EXPECT_EQ(steam.button->Name().size(), 36u);
  steam.reward->OnButtonPressed(0);
  // The button goes while its advert is still running. The late reward must neither reach the
  // destroyed components nor store the unlock.
  h.engine.Destroy(*steam.button);
  h.Frames(130);  // the reward arrives for a button that is gone
  EXPECT_FALSE(SaveStore::KeyExists("STEAM_Unlocked"));
}

TEST(ObjectSelectorByCheat, ShowsTheCheatVersionOnlyWhenActivated) {
  // A new harness in each round gives a new engine and store, so the second round does not see the
  // flag saved by the first.
  for (bool activated : {false, true}) {
    PublishingHarness h;
    // In the first round the key is left out altogether, so a missing flag has to count as not
    // activated.
    if (activated) SaveStore::Save("STEAM_Activated", true);
    h.engine.BeginBatch();
    platform::Object& normal = h.Make("Normal");
    platform::Object& cheat = h.Make("Cheat");
    auto& selector = h.Make("Selector").AddComponent<ObjectSelectorByCheat>();
    selector.obj_Normal = &normal;
    selector.obj_Cheat = &cheat;
    h.engine.EndBatch();
    h.Frames(1);
    // Exactly one of the two objects is shown in either round.
    EXPECT_EQ(normal.ActiveSelf(), !activated);
    EXPECT_EQ(cheat.ActiveSelf(), activated);
    // Chosen once: a later change waits for the next start.
    SaveStore::Save("STEAM_Activated", !activated);
    h.Frames(1);
    EXPECT_EQ(cheat.ActiveSelf(), activated);
  }
}

}  // namespace
