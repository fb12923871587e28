/*
 * Keeps cheat unlock and activation flags in the save store and brings the follow-rewards screen
 * and the objects that depend on them in line. A change is saved first and then the entry is
 * redrawn from the store, which also raises a static event that makes enabled reward labels check
 * again. The reward button only raises its own event when the advert pays out; level data decides
 * what that unlocks.
 */
#include "publishing/cheat_codes.h"

#include "core/save_keys.h"
#include "core/save_store.h"
#include "platform/engine/engine.h"
#include "platform/reflect/registration.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "publishing/ad_event_manager.h"

platform::Multicast<> Unlocked::OnUnlock;

namespace {

// The existence test comes first, so a flag that was never saved reads as false without a load.
bool ReadFlag(const std::string& key) {
  return SaveStore::KeyExists(key) && SaveStore::Load<bool>(key);
}

void Show(const platform::Ref<platform::Object>& object, bool shown) {
  if (platform::Object* o = object.Get()) o->SetActive(shown);
}

}  // namespace

bool FollowCheatCode::IsCheatUnlocked() const {
  return ReadFlag(save_keys::CheatUnlockedKey(CheatKeyPrefix));
}

bool FollowCheatCode::IsCheatActivated() const {
  return ReadFlag(save_keys::CheatActivatedKey(CheatKeyPrefix));
}

void FollowCheatCode::UnlockCheat() {
  SaveStore::Save(save_keys::CheatUnlockedKey(CheatKeyPrefix), true);
  UpdateFollowCheatCode();
}

void FollowCheatCode::SetCheatActive(bool isActive) {
  SaveStore::Save(save_keys::CheatActivatedKey(CheatKeyPrefix), isActive);
  UpdateFollowCheatCode();
}

// Everything shown is read back from the store, so this can be called at any time and repeated
// calls give the same result. Unset references are skipped.
void FollowCheatCode::UpdateFollowCheatCode() {
  const bool unlocked = IsCheatUnlocked();
  Show(LockedPanel, !unlocked);
  Show(Checkmark, unlocked);
  Show(Notification, !unlocked);
  if (platform::Image* image = Img_FollowButton.Get())
    image->color = unlocked ? buttonColorUnlocked : buttonColorLocked;
  const bool activated = IsCheatActivated();
  // The value comes from the store, so a change event leading back into SetCheatActive would save
  // the same flag again.
  if (platform::Toggle* toggle = ActivatedToggle.Get()) toggle->SetIsOn(activated);
  Unlocked::UpdateUnlock();
}

void FollowCheatCode::Start() {
  UpdateFollowCheatCode();
}

void Unlocked::UpdateUnlock() {
  if (!OnUnlock.Empty()) OnUnlock.Invoke();
}

// Works in one direction only: a locked entry returns early, and nothing here restores the earlier
// text or icon.
void Unlocked::CheckUnlock() {
  const FollowCheatCode* entry = GetComponent<FollowCheatCode>();
  if (!entry || !entry->IsCheatUnlocked()) return;
  if (auto* label = dynamic_cast<platform::Text*>(text.Get())) label->text = "已拥有";
  if (platform::Image* icon = videoIcon.Get()) icon->GetObject().SetActive(false);
}

void Unlocked::Awake() {
  CheckUnlock();
}

void Unlocked::OnEnable() {
  // The event is static and outlives this component, so OnDisable must remove the same pair.
  // Refreshes missed before the first enable are covered by the check in Awake.
  OnUnlock.Add(this, &Unlocked::CheckUnlock);
}

void Unlocked::OnDisable() {
  OnUnlock.Remove(this, &Unlocked::CheckUnlock);
}

bool ObjectSelectorByCheat::IsbazookaActivated() const {
  // The title must equal the entry's CheatKeyPrefix exactly to find its flag; "STEAM" reads
  // "STEAM_Activated".
  return ReadFlag(save_keys::CheatActivatedKey(cheatTitle));
}

void ObjectSelectorByCheat::Start() {
  const bool activated = IsbazookaActivated();
  Show(obj_Normal, !activated);
  Show(obj_Cheat, activated);
}

void OpenLinkWithRewardDelay::Awake() {
  GetObject().SetName(NewEventId());
}

void OpenLinkWithRewardDelay::OnButtonPressed(float /*delay*/) {
  // The reward may come after this button is gone (its scene unloaded): ask through a handle.
  AdEventManager::PostReward(GetEngine(), [self = platform::Ref<OpenLinkWithRewardDelay>(this)] {
    if (OpenLinkWithRewardDelay* button = self.Get()) button->GetReward();
  });
}

void OpenLinkWithRewardDelay::GetReward() {
  if (!OnDelayOver.Empty()) OnDelayOver.Invoke();
}

DH_COMPONENT(FollowCheatCode, platform::Component, CheatKeyPrefix, LockedPanel, Checkmark,
             Notification, buttonColorLocked, buttonColorUnlocked, Img_FollowButton,
             ActivatedToggle, IsCheatUnlocked, IsCheatActivated, UnlockCheat, SetCheatActive,
             UpdateFollowCheatCode)
DH_COMPONENT(Unlocked, platform::Component, text, videoIcon, CheckUnlock)
DH_COMPONENT(ObjectSelectorByCheat, platform::Component, obj_Normal, obj_Cheat, cheatTitle,
             IsbazookaActivated)
DH_COMPONENT(OpenLinkWithRewardDelay, platform::Component, isSteam, webLink, OnDelayOver,
             OnButtonPressed, GetReward)
