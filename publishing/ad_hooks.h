#pragma once

#include "platform/engine/component.h"
#include "platform/engine/ref.h"

// Advert hooks that level data places on scene objects.

// On the start button: clicking shows the opening reward advert (starting the game is left
// to the button's other listeners).
class GameStart : public platform::Component {
 public:
  void GameStart_OnClicked();
  void Awake() override;
};

// On any panel: an interstitial each time the panel opens.
class PanelEnable : public platform::Component {
 public:
  void OnEnable() override;
};

// On the back-to-menu button: an interstitial when it appears; clicking loads "Menu" and
// shows another.
class BackMenu : public platform::Component {
 public:
  void ToMenu();
  void Awake() override;
  void OnEnable() override;
};

// Shows `eyePanel` (with an interstitial) after `firstTime` seconds, then every
// `repeatTime` seconds; its close button calls HideEye. One instance survives scene loads;
// a later one removes itself, so the timers never pile up.
class EyeManager : public platform::Component {
 public:
  static platform::Ref<EyeManager> Instance;

  platform::Ref<platform::Object> eyePanel;
  float firstTime = 180;
  float repeatTime = 120;

  void RepeatEye();
  void ShowEye();
  void HideEye();

  void Awake() override;
  void Start() override;
};

// In the level: hides the SDK's start-up loading panel and its log canvas.
class GameScene : public platform::Component {
 public:
  void Start() override;
};
