#pragma once

#include "platform/audio/audio_source.h"
#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "settings/sound_volume_type.h"

// Applies one sound category's volume to one audio source: registers with the settings
// manager when created (which hands it the category's current volume at once) and removes
// itself when destroyed. `target` is set in the scene or taken from its own object.
class SoundVolumeUpdater final : public platform::Component {
 public:
  platform::Ref<platform::AudioSource> target;
  SoundVolumeType volumeType = SoundVolumeType::GUI;

  // Sets the target's volume; does nothing once the target is gone.
  void UpdateVolume(float volume);

  void Awake() override;
  void OnDestroy() override;
};
