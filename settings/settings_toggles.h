#pragma once

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "settings/sound_volume_type.h"

namespace platform {
class Slider;
class Toggle;
}  // namespace platform

// The settings screen's toggles and volume slider, like its dropdowns: each drives
// `targetElement` (or the first widget of its kind at or below its object), shows the current
// state before it listens and forwards changes to GameSettingsManager.

// On unless the screen mode is windowed. Restores the stored settings when it starts.
class FullscreenToggle final : public platform::Component {
 public:
  platform::Ref<platform::Toggle> targetElement;

  void OnValueChange(bool state);
  void Start() override;
  void OnDestroy() override;
};

// On exactly when the platform syncs every vertical blank. Restores the stored settings when
// it starts.
class VSyncToggle final : public platform::Component {
 public:
  platform::Ref<platform::Toggle> targetElement;

  void OnValueChange(bool state);
  void Start() override;
  void OnDestroy() override;
};

// One sound category's volume.
class SoundVolumeSlider final : public platform::Component {
 public:
  platform::Ref<platform::Slider> targetElement;
  SoundVolumeType volumeType = SoundVolumeType::Main;

  void OnValueChange(float value);
  void Start() override;
  void OnDestroy() override;
};
