/*
 * Ties adverts to scene events: button clicks, objects being enabled, a repeating timer and the
 * start of a level. Button hooks subscribe in Awake and do nothing on an object without a button.
 * Interstitials go through AdEventUtils, while the opening reward and the panel switches call the
 * SDK directly and are skipped when there is none.
 */
#include "publishing/ad_hooks.h"

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/kits/publisher_sdk.h"
#include "platform/reflect/registration.h"
#include "platform/ui/button.h"
#include "publishing/ad_event_utils.h"

platform::Ref<EyeManager> EyeManager::Instance;

void GameStart::Awake() {
  if (auto* button = GetComponent<platform::Button>())
    button->onClick.AddListener(this, &GameStart::GameStart_OnClicked);
}

void GameStart::GameStart_OnClicked() {
  platform::Log::Info("特殊要求：开始游戏激励");
  if (auto* sdk = GetEngine().Service<platform::PublisherSdk>()) sdk->ShowOpeningReward({""});
}

void PanelEnable::OnEnable() {
  AdEventUtils::ShowInterstitialAd(GetEngine());
}

void BackMenu::Awake() {
  if (auto* button = GetComponent<platform::Button>())
    button->onClick.AddListener(this, &BackMenu::ToMenu);
}

void BackMenu::OnEnable() {
  AdEventUtils::ShowInterstitialAd(GetEngine());
}

void BackMenu::ToMenu() {
  GetEngine().LoadScene("Menu");
  AdEventUtils::ShowInterstitialAd(GetEngine());
}

void EyeManager::Awake() {
  platform::ClaimSingleton(Instance, *this);
}

void EyeManager::Start() {
  if (platform::Object* panel = eyePanel.Get()) panel->SetActive(false);
  // With the default 180 and 120 the panel opens at 180, 300, 420 seconds and so on. HideEye
  // leaves this timer running, so a closed panel comes back at the next tick.
  InvokeRepeating([this] { RepeatEye(); }, firstTime, repeatTime);
}

void EyeManager::RepeatEye() {
  platform::Log::Info("RepeatEye");
  ShowEye();
}

void EyeManager::ShowEye() {
  platform::Log::Info("ShowEye");
  // A missing or destroyed panel is skipped, but the interstitial is still requested.
  if (platform::Object* panel = eyePanel.Get()) panel->SetActive(true);
  AdEventUtils::ShowInterstitialAd(GetEngine());
}

void EyeManager::HideEye() {
  platform::Log::Info("HideEye");
  if (platform::Object* panel = eyePanel.Get()) panel->SetActive(false);
}

void GameScene::Start() {
  if (auto* sdk = GetEngine().Service<platform::PublisherSdk>()) {
    sdk->ShowLoadingPanel(false);
    sdk->ShowLogCanvas(false);
  }
}

DH_COMPONENT(GameStart, platform::Component, GameStart_OnClicked)
DH_COMPONENT(PanelEnable, platform::Component)
DH_COMPONENT(BackMenu, platform::Component, ToMenu)
DH_COMPONENT(EyeManager, platform::Component, Instance, eyePanel, firstTime, repeatTime, RepeatEye,
             ShowEye, HideEye)
DH_COMPONENT(GameScene, platform::Component)
