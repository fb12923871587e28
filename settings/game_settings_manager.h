#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/display/display.h"
#include "platform/engine/math.h"
#include "platform/engine/multicast.h"
#include "platform/engine/ref.h"
#include "settings/sound_volume_type.h"

namespace platform {
class AudioSystem;
class PreferenceStore;
}  // namespace platform

class SoundVolumeUpdater;

// What the settings manager works on; set by the runner and by tests. Not owned. A missing
// part makes the operations that need it do nothing of that part (reads give defaults).
struct GameSettingsPlatform {
  platform::PreferenceStore* store = nullptr;
  platform::Display* display = nullptr;
  platform::AudioSystem* audio = nullptr;  // the audio listener's master volume
};

// The player-facing system settings: resolution list and index, screen mode, graphics
// quality, vertical sync, the frame-rate cap and one volume per sound category. A static
// class: its tables live for the process. Quality, frame-rate cap, vertical sync and volumes
// are applied on the platform and kept in the preference store (every write is flushed);
// resolution and screen-mode choices are requested from the platform (a window honours them,
// a headless run keeps its staged display) and announced on ResolutionChanged.
//
// Frame rate: the cap is targetFrameRates[i] for the stored index i ("Settings.Framerate";
// absent means 0). A frame-rate dropdown's entry j ("30" … "240") stands for index j + 1;
// GetTargetFrameRateIndex gives the entry of the cap in force (entry 4, "240", for index 0).
// Main thread only.
class GameSettingsManager {
 public:
  GameSettingsManager() = delete;

  static void SetPlatform(const GameSettingsPlatform& platform);
  [[nodiscard]] static const GameSettingsPlatform& Platform();
  // Every static field back to its value at first use (between runs in one process, tests).
  static void Reset();

  // Static fields, as they are when the class is first used.
  static inline platform::Vec2 MinScreenSize{1024.0f, 768.0f};
  static inline const std::array<std::string, 4> ScreenModes = {
      "Exclusive FullScreen", "FullScreen Window", "Maximized Window", "Windowed"};
  // The resolutions behind the texts of the last ScreenResolutions(), same order.
  static inline std::vector<platform::Resolution> Resolutions;
  static inline const std::array<std::int32_t, 6> targetFrameRates = {240, 30, 60, 90, 120, 240};
  // One per SoundVolumeType once created; empty until the first volume operation.
  static inline std::vector<float> soundVolumes;
  static inline std::vector<std::vector<platform::Ref<SoundVolumeUpdater>>> soundVolumeUpdaters;
  static inline platform::Multicast<> ResolutionChanged;
  static inline platform::Multicast<SoundVolumeType, float> SoundVolumeChanged;

  // Rebuilds Resolutions from the platform's list: sizes below MinScreenSize are left out;
  // outside exclusive full screen each size is listed once ("W x H"), in it every mode is
  // ("W x H @ RHz").
  [[nodiscard]] static std::vector<std::string> ScreenResolutions();
  // Index in Resolutions of the current display size, -1 when none.
  [[nodiscard]] static std::int32_t GetScreenResolutionIndex();
  // A valid index: requests that resolution, flushes, raises ResolutionChanged. Others: nothing.
  static void SetScreenResolutionIndex(std::int32_t value);

  [[nodiscard]] static bool GetFullscreen();
  static void SetFullscreen(bool value);
  [[nodiscard]] static platform::FullScreenMode GetScreenMode();
  [[nodiscard]] static std::int32_t GetScreenModeIndex();
  // A value outside 0..3 is ignored.
  static void SetScreenModeIndex(std::int32_t value);
  // Logs the mode's name, requests it, flushes, raises ResolutionChanged.
  static void SetScreenMode(platform::FullScreenMode mode);

  [[nodiscard]] static std::vector<std::string> GFXQualityLevels();
  [[nodiscard]] static std::int32_t GetGFXQualityLevelIndex();
  // Applies the level (clamped to the platform's levels) and stores what was applied.
  static void SetGFXQualityLevelIndex(std::int32_t value);

  // Re-applies every stored setting: the eleven volumes (written back), quality, frame-rate
  // cap, vertical sync.
  static void RestoreSettings();

  [[nodiscard]] static std::int32_t GetTargetFrameRateIndex();
  // Applies the stored frame-rate index (SetTargetFrameRateIndex with it).
  static void RestoreTargetFrameRate();
  // Caps the frame rate at targetFrameRates[value] (index 0 when out of range), stores the
  // index used and flushes.
  static void SetTargetFrameRateIndex(std::int32_t value);

  // Volumes. A type outside the enumeration is ignored (reads give 1).
  static void InitializeVolumeTypes();
  static void RegisterVolumeUpdater(SoundVolumeType type, SoundVolumeUpdater* target);
  static void RemoveVolumeUpdater(SoundVolumeType type, SoundVolumeUpdater* target);
  // Clamps to 0..1 (a value that is not a number is ignored), stores, flushes, sets the
  // listener for Main, updates the type's adapters in registration order, raises
  // SoundVolumeChanged.
  static void SetSoundVolume(SoundVolumeType type, float value);
  [[nodiscard]] static float GetSoundVolume(SoundVolumeType type);
  static void SetMainSoundVolume(float value);
  [[nodiscard]] static float GetMainSoundVolume();

  // Vertical sync on (every vertical blank) or off; stored, flushed, logged.
  static void ToggleVSync(bool enabled);
  // Applies the stored choice (on exactly when "Settings.VSync" is 1, the default); returns it.
  static bool RestoreVSync();
};
