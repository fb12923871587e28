#pragma once

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/sequence.h"

namespace platform {
class Dropdown;
}

// The settings screen's dropdowns. Each drives `targetElement` (or, when that is empty, the
// first dropdown at or below its own object), shows the current value before it listens, and
// forwards the player's choice to GameSettingsManager. Without a dropdown it logs once and
// stays inert.

// Frame-rate caps "30" … "240". Entry j stands for the manager's frame-rate index j + 1; when
// created it applies the stored cap, and it shows the entry of the cap in force.
class FrameRateDropDown final : public platform::Component {
 public:
  platform::Ref<platform::Dropdown> targetElement;

  void OnValueChange(int index);
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
};

// The platform's graphics quality levels. Restores the stored settings when created.
class QualityDropdown final : public platform::Component {
 public:
  platform::Ref<platform::Dropdown> targetElement;

  void OnValueChange(int index);
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
};

// The selectable resolutions. Rebuilt when enabled and 0.85 s of game time after every
// resolution or screen-mode request, so that it shows the display's real state. When the
// current size is not listed it shows nothing selected.
class ResolutionDropdown final : public platform::Component {
 public:
  // After the UI's own components, so that a dropdown's first caption refresh does not
  // show an entry where nothing is selected.
  static constexpr int executionOrder = 1;

  platform::Ref<platform::Dropdown> targetElement;

  void OnValueChange(int index);
  void RefreshControl();
  void RefreshControlDelayed();
  platform::Sequence RefreshControlSequence();
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDestroy() override;

 private:
  int shown_ = -1;
};

// The four screen modes. Rebuilt when enabled and at the next physics step after every
// resolution or screen-mode request.
class ScreenModeDropdown final : public platform::Component {
 public:
  platform::Ref<platform::Dropdown> targetElement;

  void OnValueChange(int index);
  void RefreshControl();
  void RefreshControlDelayed();
  platform::Sequence RefreshControlSequence();
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDestroy() override;
};
