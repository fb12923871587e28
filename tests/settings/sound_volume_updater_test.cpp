/*
 * Checks the link between the settings manager's volume categories and the audio sources that
 * follow them. An adapter registers under its category when it wakes, receives the current volume,
 * and then gets later changes until it is destroyed. The tests look at the source's volume and at
 * the manager's static lists, which a SettingsWorld resets between tests.
 */
#include "settings/sound_volume_updater.h"

#include <gtest/gtest.h>

#include "platform/audio/audio_source.h"
#include "settings/game_settings_manager.h"
#include "tests/settings/settings_fixture.h"

namespace {

using platform::AudioSource;
using settings_test::SettingsWorld;

// An object with an audio source and an adapter of `type`, created inactive so the fields
// are set before it wakes.
SoundVolumeUpdater& Adapted(SettingsWorld& w, const char* name, SoundVolumeType type) {
  platform::Object& obj = w.Make(name);
  obj.SetActive(false);
  obj.AddComponent<AudioSource>();
  auto& adapter = obj.AddComponent<SoundVolumeUpdater>();
  adapter.volumeType = type;
  obj.SetActive(true);
  return adapter;
}

float VolumeOf(const SoundVolumeUpdater& adapter) {
  // The source is dereferenced unchecked, so it must still be on the adapter's object.
  return adapter.GetComponent<AudioSource>()->Volume();
}

TEST(SoundVolumeUpdater, FollowsItsOwnCategoryOnly) {
  SettingsWorld w;
  GameSettingsManager::SetSoundVolume(SoundVolumeType::Music, 0.4f);
  SoundVolumeUpdater& music = Adapted(w, "Music", SoundVolumeType::Music);
  // A temporary adapter supplies the default category, which the last step shows to be GUI.
  SoundVolumeUpdater& gui = Adapted(w, "Click", SoundVolumeUpdater{}.volumeType);
  EXPECT_FLOAT_EQ(VolumeOf(music), 0.4f);  // handed the current volume when registering
  EXPECT_FLOAT_EQ(VolumeOf(gui), 1.0f);

  GameSettingsManager::SetSoundVolume(SoundVolumeType::Main, 0.0f);  // the listener, not GUI
  GameSettingsManager::SetSoundVolume(SoundVolumeType::Music, 0.0f);
  EXPECT_FLOAT_EQ(VolumeOf(music), 0.0f);
  EXPECT_FLOAT_EQ(VolumeOf(gui), 1.0f);
  GameSettingsManager::SetSoundVolume(SoundVolumeType::GUI, 0.3f);
  EXPECT_FLOAT_EQ(VolumeOf(gui), 0.3f);
}

TEST(SoundVolumeUpdater, RegistersOnceAndLeavesWhenDestroyed) {
  SettingsWorld w;
  SoundVolumeUpdater& a = Adapted(w, "A", SoundVolumeType::Effects);
  // Waking has already registered this adapter, so the list must stay at one entry.
  GameSettingsManager::RegisterVolumeUpdater(SoundVolumeType::Effects, &a);
  const auto& effects = GameSettingsManager::soundVolumeUpdaters[3];
  EXPECT_EQ(effects.size(), 1u);
  // A second registration pushes nothing.
  a.GetComponent<AudioSource>()->SetVolume(0.9f);
  GameSettingsManager::RegisterVolumeUpdater(SoundVolumeType::Effects, &a);
  EXPECT_FLOAT_EQ(VolumeOf(a), 0.9f);

  w.engine.Destroy(a.GetObject());
  // The destruction is given a frame to take effect before the list is read.
  w.Frames(1);
  EXPECT_TRUE(GameSettingsManager::soundVolumeUpdaters[3].empty());
  GameSettingsManager::SetSoundVolume(SoundVolumeType::Effects, 0.5f);  // nothing to update
}

TEST(SoundVolumeUpdater, WithoutASourceLogsAnErrorAndNeverRegisters) {
  SettingsWorld w;
  platform::Object& obj = w.Make("Silent");
  // The object is active, so the adapter wakes inside this call and the error is logged before any
  // frame runs.
  obj.AddComponent<SoundVolumeUpdater>();
  EXPECT_TRUE(
      w.log.Contains(platform::LogLevel::Error,
                     "[SoundVolumeUpdater] No audio source could be found on this object."));
  GameSettingsManager::InitializeVolumeTypes();
  EXPECT_TRUE(GameSettingsManager::soundVolumeUpdaters[2].empty());
}

TEST(SoundVolumeUpdater, AGoneSourceIsSkipped) {
  SettingsWorld w;
  SoundVolumeUpdater& a = Adapted(w, "A", SoundVolumeType::Voice);
  // Only the source goes; the adapter stays registered, and the volume change has to cope with the
  // missing component.
  w.engine.Destroy(*a.GetComponent<AudioSource>());
  w.Frames(1);
  GameSettingsManager::SetSoundVolume(SoundVolumeType::Voice, 0.2f);
  EXPECT_EQ(GameSettingsManager::soundVolumeUpdaters[4].size(), 1u);
}

}  // namespace
