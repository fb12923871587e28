#pragma once

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/level_event.h"
#include "platform/engine/math.h"
#include "platform/engine/multicast.h"
#include "platform/engine/ref.h"

namespace platform {
class Graphic;
class Image;
class Toggle;
}  // namespace platform

// One cheat's entry on the follow-rewards screen. The cheat is two bools in the store,
// `CheatKeyPrefix` + "_Unlocked" and + "_Activated" (false when absent). The entry shows
// its locked panel and notification while locked, its checkmark and unlocked tint once
// unlocked, and keeps its toggle on the activated flag. Level data wires the reward
// button's OnDelayOver to UnlockCheat and the toggle's value change to SetCheatActive.
class FollowCheatCode : public platform::Component {
 public:
  std::string CheatKeyPrefix = "Cheat_";
  platform::Ref<platform::Object> LockedPanel;
  platform::Ref<platform::Object> Checkmark;
  platform::Ref<platform::Object> Notification;
  platform::Color buttonColorLocked;
  platform::Color buttonColorUnlocked;
  platform::Ref<platform::Image> Img_FollowButton;
  platform::Ref<platform::Toggle> ActivatedToggle;

  [[nodiscard]] bool IsCheatUnlocked() const;
  [[nodiscard]] bool IsCheatActivated() const;
  void UnlockCheat();
  void SetCheatActive(bool isActive);
  // Shows the entry's state and makes every enabled Unlocked label re-check.
  void UpdateFollowCheatCode();

  void Start() override;
};

// Marks a reward button as owned ("已拥有", video icon hidden) once the FollowCheatCode on
// the same object is unlocked; re-checks whenever any entry refreshes.
class Unlocked : public platform::Component {
 public:
  static platform::Multicast<> OnUnlock;
  static void UpdateUnlock();

  platform::Ref<platform::Graphic> text;  // must be a plain UI text
  platform::Ref<platform::Image> videoIcon;

  void CheckUnlock();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
};

// Shows the normal or the cheat version of an object once, when started, by the cheat's
// activated flag (`cheatTitle` + "_Activated").
class ObjectSelectorByCheat : public platform::Component {
 public:
  platform::Ref<platform::Object> obj_Normal;
  platform::Ref<platform::Object> obj_Cheat;
  std::string cheatTitle = "STEAM";

  [[nodiscard]] bool IsbazookaActivated() const;
  void Start() override;
};

// A cheat's reward button: asks the ad event manager for a rewarded advert and raises
// OnDelayOver when the reward arrives. The delay argument is not used.
class OpenLinkWithRewardDelay : public platform::Component {
 public:
  bool isSteam = true;
  std::string webLink;
  platform::LevelEvent<> OnDelayOver;

  void OnButtonPressed(float delay);
  void GetReward();

  void Awake() override;
};
