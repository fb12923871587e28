/*
 * Connects two toggles and a slider of the settings screen to GameSettingsManager. Each Start
 * finds its widget, sets the current value without notifying, and only then adds OnValueChange as
 * a listener, so that showing a state does not send it back as a player's choice. From then on a
 * change of the widget passes through OnValueChange to the manager. OnDestroy removes the listener
 * under the same object and method that Start used.
 */
#include "settings/settings_toggles.h"

#include "platform/display/display.h"
#include "platform/engine/log.h"
#include "platform/reflect/registration.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "settings/game_settings_manager.h"
#include "settings/widget_finder.h"

DH_COMPONENT(FullscreenToggle, platform::Component, targetElement, OnValueChange)
DH_COMPONENT(VSyncToggle, platform::Component, targetElement, OnValueChange)
DH_COMPONENT(SoundVolumeSlider, platform::Component, targetElement, volumeType, OnValueChange)

using settings_detail::FindWidget;

void FullscreenToggle::Start() {
  platform::Toggle* toggle =
      FindWidget(*this, targetElement,
                 "[FullscreenToggle] No toggle component could be found on this object.");
  if (!toggle) return;
  // The restore has to come before GetFullscreen, or the toggle could show the state from before
  // the stored settings were applied.
  GameSettingsManager::RestoreSettings();
  toggle->SetIsOnWithoutNotify(GameSettingsManager::GetFullscreen());
  toggle->onValueChanged.AddListener(this, &FullscreenToggle::OnValueChange);
}

void FullscreenToggle::OnValueChange(bool state) {
  platform::Log::Info(state ? "Change fullscreen to True" : "Change fullscreen to False");
  GameSettingsManager::SetFullscreen(state);
}

void FullscreenToggle::OnDestroy() {
  // FindWidget keeps what it found in `targetElement`, so this reaches the toggle that Start
  // listened to even when the field was left empty in the scene.
  if (platform::Toggle* toggle = targetElement.Get())
    toggle->onValueChanged.RemoveListener(this, &FullscreenToggle::OnValueChange);
}

void VSyncToggle::Start() {
  platform::Toggle* toggle =
      FindWidget(*this, targetElement, "No toggle component could be found on this object.");
  if (!toggle) return;
  GameSettingsManager::RestoreSettings();
  const platform::Display* display = GameSettingsManager::Platform().display;
  // A count of 2, a sync at every second blank, shows as off, and so does a missing display.
  toggle->SetIsOnWithoutNotify(display && display->VSyncCount() == 1);
  toggle->onValueChanged.AddListener(this, &VSyncToggle::OnValueChange);
}

void VSyncToggle::OnValueChange(bool state) {
  GameSettingsManager::ToggleVSync(state);
}

void VSyncToggle::OnDestroy() {
  if (platform::Toggle* toggle = targetElement.Get())
    toggle->onValueChanged.RemoveListener(this, &VSyncToggle::OnValueChange);
}

void SoundVolumeSlider::Start() {
  platform::Slider* slider =
      FindWidget(*this, targetElement,
                 "[SoundVolumeSlider] No slider component could be found on this object.");
  if (!slider) return;
  // `volumeType` is read here and again at each change. Changing it after Start would leave the
  // slider showing one category while it sets another.
  slider->SetValueWithoutNotify(GameSettingsManager::GetSoundVolume(volumeType));
  slider->onValueChanged.AddListener(this, &SoundVolumeSlider::OnValueChange);
}

void SoundVolumeSlider::OnValueChange(float value) {
  GameSettingsManager::SetSoundVolume(volumeType, value);
}

void SoundVolumeSlider::OnDestroy() {
  if (platform::Slider* slider = targetElement.Get())
    slider->onValueChanged.RemoveListener(this, &SoundVolumeSlider::OnValueChange);
}
