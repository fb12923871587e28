#pragma once

#include <string>
#include <string_view>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"

namespace platform {
class AudioMixer;
class PreferenceStore;
class Slider;
class Toggle;
}  // namespace platform

// Connects the menu's master, music and sound sliders and the mute toggle to the audio
// mixer's exposed parameters, and keeps them in the preference store ("MasterVolume",
// "MusicVolume", "SoundVolume" as linear floats, "Mute" as 1 or 0). Sliders hold linear
// volumes; the mixer takes 20 × log10(v) decibels, -80 for 0. While muted the master
// parameter stays at -80 whatever the sliders do.
//
// The first instance survives level loads; a later one removes itself (its object stays).
// The widgets of the later one (the menu's new sliders after a return to the menu) are
// handed to the surviving instance first, which shows the stored values on them and
// listens to them, so the menu's volume controls keep working.
// Slider changes are stored without a flush; the store is flushed on every mute change, on
// SaveSettings, when the application loses focus, and when this component is disabled
// (which includes quitting).
class S_VolumeControl final : public platform::Component {
 public:
  static constexpr std::string_view MasterVolumeKey = "MasterVolume";
  static constexpr std::string_view MusicVolumeKey = "MusicVolume";
  static constexpr std::string_view SoundVolumeKey = "SoundVolume";
  static constexpr std::string_view MuteKey = "Mute";

  platform::Ref<platform::Slider> masterVolumeSlider;
  platform::Ref<platform::Slider> musicVolumeSlider;
  platform::Ref<platform::Slider> soundVolumeSlider;
  platform::Ref<platform::Toggle> muteToggle;
  // The name of the audio mixer whose parameters this drives.
  std::string audioMixer = "Main";

  // The live instance, null when there is none.
  [[nodiscard]] static S_VolumeControl* GetInst() { return _inst.Get(); }
  static void SetInst(S_VolumeControl* value) { _inst = value; }

  // Decibels of a linear volume: -80 for 0 (and anything not above 0), else 20 × log10(v).
  [[nodiscard]] static float ToDecibels(float volume);

  void OnMasterVolumeChanged();
  void OnMusicVolumeChanged();
  void OnSoundVolumeChanged();
  void OnMuteToggleChanged();
  void SetVolumeByKey(std::string key, float volume);
  void LoadSettings();
  void SaveSettings();

  void Awake() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnApplicationFocus(bool hasFocus) override;

 private:
  static inline platform::Ref<S_VolumeControl> _inst;

  [[nodiscard]] platform::PreferenceStore* Store() const;
  [[nodiscard]] platform::AudioMixer* Mixer() const;
  void SetParameter(std::string_view name, float decibels) const;
  [[nodiscard]] bool StoredMute() const;
  // Takes over `other`'s widgets: listens to them and shows the stored values on them.
  void Adopt(const S_VolumeControl& other);
  void StopListening();

  bool listening_ = false;  // code listeners on adopted widgets
};
