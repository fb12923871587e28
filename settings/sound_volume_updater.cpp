/*
 * Binds an audio source to its category's volume. Awake settles the source and registers, volumes
 * then arrive through UpdateVolume, and OnDestroy unregisters with the same category and pointer.
 */
#include "settings/sound_volume_updater.h"

#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/reflect/registration.h"
#include "settings/game_settings_manager.h"

DH_ENUM(SoundVolumeType, Main, Music, GUI, Effects, Voice, Ambient, Other1, Other2, Other3, Other4,
        Other5)
DH_COMPONENT(SoundVolumeUpdater, platform::Component, target, volumeType, UpdateVolume)

void SoundVolumeUpdater::Awake() {
  if (!target) target = GetComponent<platform::AudioSource>();
  if (!target) {
    platform::Log::Error("[SoundVolumeUpdater] No audio source could be found on this object.",
                         &GetObject());
    return;
  }
  // The target must be settled first: the manager calls UpdateVolume during the registration, and
  // an empty target would lose that volume.
  GameSettingsManager::RegisterVolumeUpdater(volumeType, this);
}

void SoundVolumeUpdater::UpdateVolume(float volume) {
  if (platform::AudioSource* source = target.Get()) source->SetVolume(volume);
}

void SoundVolumeUpdater::OnDestroy() {
  GameSettingsManager::RemoveVolumeUpdater(volumeType, this);
}
