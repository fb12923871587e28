/*
 * Applies the player's settings to the display and audio system and keeps most of them in the
 * preference store. All three are reached through one shared set of pointers that SetPlatform
 * fills, and each use checks for null, so a partly bound platform still works. Setters generally
 * act on the platform first, then store and flush, then tell listeners. The volume tables are
 * created on first use by the methods that need them. At launch a startup hook calls
 * RestoreSettings to bring the stored values back into force.
 */
#include "settings/game_settings_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "core/save_keys.h"
#include "platform/audio/audio_system.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/prefs/preference_store.h"
#include "settings/sound_volume_updater.h"

namespace {

using platform::FullScreenMode;

// A function-local static is built on the first call, so it can be used regardless of the order in
// which source files initialise their globals. Its pointers are null until SetPlatform is called.
GameSettingsPlatform& Bound() {
  static GameSettingsPlatform platform;
  return platform;
}

platform::PreferenceStore* Store() {
  return Bound().store;
}
platform::Display* Screen() {
  return Bound().display;
}

void Flush() {
  if (auto* store = Store()) store->Flush();
}

// Has to pass before Index is used: a negative value cast to std::size_t would become a huge
// subscript.
bool ValidType(SoundVolumeType type) {
  const auto i = static_cast<std::int32_t>(type);
  return i >= 0 && i < kSoundVolumeTypeCount;
}

std::size_t Index(SoundVolumeType type) {
  return static_cast<std::size_t>(type);
}

// A stored int, or `fallback` when absent or of another kind.
std::int32_t StoredInt(std::string_view key, std::int32_t fallback) {
  const auto* store = Store();
  return store ? store->GetInt(key, fallback) : fallback;
}

}  // namespace

void GameSettingsManager::SetPlatform(const GameSettingsPlatform& platform) {
  Bound() = platform;
}

const GameSettingsPlatform& GameSettingsManager::Platform() {
  return Bound();
}

// The two volume tables are emptied together because InitializeVolumeTypes looks only at
// soundVolumes to decide whether to build both. The bound platform is kept; registered adapters
// and event listeners are dropped.
void GameSettingsManager::Reset() {
  MinScreenSize = {1024.0f, 768.0f};
  Resolutions.clear();
  soundVolumes.clear();
  soundVolumeUpdaters.clear();
  ResolutionChanged.Clear();
  SoundVolumeChanged.Clear();
}

std::vector<std::string> GameSettingsManager::ScreenResolutions() {
  std::vector<std::string> texts;
  // Cleared before the display check, so without a display the returned texts and Resolutions are
  // both empty and still agree.
  Resolutions.clear();
  const platform::Display* display = Screen();
  if (!display) return texts;
  const bool exclusive = display->ScreenMode() == FullScreenMode::ExclusiveFullScreen;
  for (const platform::Resolution& r : display->SupportedResolutions()) {
    // One side below the minimum is enough to leave a size out: 1280 x 720 fails against 1024 x
    // 768 because of its height.
    if (static_cast<float>(r.width) < MinScreenSize.x ||
        static_cast<float>(r.height) < MinScreenSize.y)
      continue;
    if (exclusive) {
      Resolutions.push_back(r);
      texts.push_back(r.ToString());
      continue;
    }
    std::string text = fmt::format("{} x {}", r.width, r.height);
    // The text serves as the duplicate key. If 1920 x 1080 is reported at 60 Hz and at 144 Hz,
    // only the first reported one is kept, and its refresh rate is the one requested later. Texts
    // and Resolutions are always appended in pairs, so an index means the same in both.
    if (std::find(texts.begin(), texts.end(), text) != texts.end()) continue;
    Resolutions.push_back(r);
    texts.push_back(std::move(text));
  }
  return texts;
}

// Searches the list that the last ScreenResolutions call built, so that call must come first; with
// an empty list the result is -1.
std::int32_t GameSettingsManager::GetScreenResolutionIndex() {
  const platform::Display* display = Screen();
  if (!display) return -1;
  const FullScreenMode mode = display->ScreenMode();
  const platform::Resolution& current = display->CurrentResolution();
  int width = display->WindowWidth();
  int height = display->WindowHeight();
  // A window is matched by its own size, any other mode by the display's current resolution.
  if (mode != FullScreenMode::Windowed) {
    width = current.width;
    height = current.height;
  }
  std::int32_t fallback = -1;
  // Walks from the end, so outside exclusive full screen the last entry of the right size wins.
  for (auto i = static_cast<std::int32_t>(Resolutions.size()); i-- > 0;) {
    const platform::Resolution& r = Resolutions[static_cast<std::size_t>(i)];
    if (r.width != width || r.height != height) continue;
    if (mode != FullScreenMode::ExclusiveFullScreen) return i;
    // Within 1 Hz either way; computed in 64 bits so no rate can overflow.
    if (std::llabs(static_cast<long long>(r.refreshRate) - current.refreshRate) < 2) return i;
    // Overwritten on the way down, so it ends as the lowest index of the right size. With 60, 75
    // and 144 Hz at indices 0 to 2, a current rate of 59 returns 0 through the check above, while
    // 100 matches none and falls back to 0.
    fallback = i;
  }
  return fallback;
}

void GameSettingsManager::SetScreenResolutionIndex(std::int32_t value) {
  // Until ScreenResolutions has filled the list, every index is refused here.
  if (value < 0 || value >= static_cast<std::int32_t>(Resolutions.size())) return;
  if (platform::Display* display = Screen())
    display->RequestResolution(Resolutions[static_cast<std::size_t>(value)], display->ScreenMode());
  Flush();
  // Raised even when no display is bound. The size has only been requested at this point, so a
  // listener should not count on it being in force yet.
  ResolutionChanged.Invoke();
}

// Maximized Window also counts as full screen here, since only Windowed is excluded.
bool GameSettingsManager::GetFullscreen() {
  return GetScreenMode() != FullScreenMode::Windowed;
}

void GameSettingsManager::SetFullscreen(bool value) {
  // Turning full screen on selects the full-screen window, so switching off and on again from
  // exclusive mode does not return to exclusive mode.
  SetScreenMode(value ? FullScreenMode::FullScreenWindow : FullScreenMode::Windowed);
  platform::Log::Info("Toggled");
}

FullScreenMode GameSettingsManager::GetScreenMode() {
  const platform::Display* display = Screen();
  return display ? display->ScreenMode() : FullScreenMode::Windowed;
}

std::int32_t GameSettingsManager::GetScreenModeIndex() {
  return static_cast<std::int32_t>(GetScreenMode());
}

void GameSettingsManager::SetScreenModeIndex(std::int32_t value) {
  if (auto mode = platform::FullScreenModeOf(value)) SetScreenMode(*mode);
}

void GameSettingsManager::SetScreenMode(FullScreenMode mode) {
  platform::Log::Info(platform::FullScreenModeName(mode));
  if (platform::Display* display = Screen()) display->RequestScreenMode(mode);
  Flush();
  ResolutionChanged.Invoke();
}

std::vector<std::string> GameSettingsManager::GFXQualityLevels() {
  const platform::Display* display = Screen();
  return display ? display->QualityLevelNames() : std::vector<std::string>{};
}

std::int32_t GameSettingsManager::GetGFXQualityLevelIndex() {
  const platform::Display* display = Screen();
  return display ? display->QualityLevel() : 0;
}

void GameSettingsManager::SetGFXQualityLevelIndex(std::int32_t value) {
  platform::Display* display = Screen();
  if (display) display->SetQualityLevel(value, true);
  if (auto* store = Store()) {
    // Reads the level back after it was applied, so an out-of-range request is stored in its
    // corrected form. Without a display the value is stored as given, and RestoreSettings applies
    // it once one is bound.
    store->SetInt(save_keys::kSettingsQuality, display ? display->QualityLevel() : value);
    store->Flush();
  }
}

void GameSettingsManager::RestoreSettings() {
  InitializeVolumeTypes();
  for (int i = 0; i < kSoundVolumeTypeCount; ++i) {
    const auto* store = Store();
    float stored =
        store ? store->GetFloat(save_keys::SettingsVolumeKey(i), save_keys::kDefaultSettingsVolume)
              : save_keys::kDefaultSettingsVolume;
    // SetSoundVolume ignores a value that is not a number, so a broken stored value is replaced
    // first; otherwise it would stay in the table.
    if (std::isnan(stored)) stored = save_keys::kDefaultSettingsVolume;
    soundVolumes[static_cast<std::size_t>(i)] = stored;
    // Puts the clamped volume in the table, writes it back and informs adapters and listeners, so
    // a stored 1.5 ends up as 1 everywhere.
    SetSoundVolume(static_cast<SoundVolumeType>(i), stored);
  }
  // The current level is the fallback, so a store without this key leaves the quality unchanged.
  if (platform::Display* display = Screen())
    display->SetQualityLevel(StoredInt(save_keys::kSettingsQuality, display->QualityLevel()), true);
  RestoreTargetFrameRate();
  RestoreVSync();
}

void GameSettingsManager::RestoreTargetFrameRate() {
  SetTargetFrameRateIndex(
      StoredInt(save_keys::kSettingsFramerate, save_keys::kDefaultSettingsFramerate));
}

std::int32_t GameSettingsManager::GetTargetFrameRateIndex() {
  const std::int32_t stored =
      StoredInt(save_keys::kSettingsFramerate, save_keys::kDefaultSettingsFramerate);
  const auto count = static_cast<std::int32_t>(targetFrameRates.size());
  // Converts a table index to a dropdown entry: stored 3 (90) gives entry 2. Index 0 has no entry
  // of its own, but its cap of 240 equals that of the last index, so 0 and out-of-range values
  // both give 6 - 2 = 4.
  return stored >= 1 && stored < count ? stored - 1 : count - 2;
}

void GameSettingsManager::SetTargetFrameRateIndex(std::int32_t value) {
  const auto count = static_cast<std::int32_t>(targetFrameRates.size());
  // The corrected index is what gets stored below, so 6 or -1 leaves 0 in the store, a cap of 240.
  const std::int32_t index = value >= 0 && value < count ? value : 0;
  if (platform::Display* display = Screen())
    display->SetTargetFrameRate(targetFrameRates[static_cast<std::size_t>(index)]);
  if (auto* store = Store()) {
    store->SetInt(save_keys::kSettingsFramerate, index);
    store->Flush();
  }
}

void GameSettingsManager::InitializeVolumeTypes() {
  // Makes repeated calls harmless: known volumes and registered adapters are kept.
  if (!soundVolumes.empty()) return;
  soundVolumes.assign(kSoundVolumeTypeCount, 1.0f);
  soundVolumeUpdaters.assign(kSoundVolumeTypeCount, {});
}

void GameSettingsManager::RegisterVolumeUpdater(SoundVolumeType type, SoundVolumeUpdater* target) {
  InitializeVolumeTypes();
  if (!ValidType(type) || !target) return;
  auto& list = soundVolumeUpdaters[Index(type)];
  // Registering the same adapter twice for a type would make it receive each change twice.
  if (std::any_of(list.begin(), list.end(), [&](const auto& r) { return r.Raw() == target; }))
    return;
  list.emplace_back(target);
  // Gives a late arrival the current volume at once, without waiting for the next change.
  target->UpdateVolume(soundVolumes[Index(type)]);
}

void GameSettingsManager::RemoveVolumeUpdater(SoundVolumeType type, SoundVolumeUpdater* target) {
  InitializeVolumeTypes();
  if (!ValidType(type) || !target) return;
  // Compared by address: an adapter removes itself while it is being destroyed, when its
  // handles already fail their presence test.
  auto& list = soundVolumeUpdaters[Index(type)];
  std::erase_if(list, [&](const auto& r) { return r.Raw() == target; });
}

void GameSettingsManager::SetSoundVolume(SoundVolumeType type, float value) {
  InitializeVolumeTypes();
  // Tested before the clamp, because std::clamp passes NaN through: its comparisons with NaN are
  // all false.
  if (!ValidType(type) || std::isnan(value)) return;
  const float volume = std::clamp(value, 0.0f, 1.0f);
  if (auto* store = Store()) {
    store->SetFloat(save_keys::SettingsVolumeKey(static_cast<int>(type)), volume);
    store->Flush();
  }
  if (type == SoundVolumeType::Main) SetMainSoundVolume(volume);
  // Written before anyone is notified, so a handler that reads the table sees the new volume.
  soundVolumes[Index(type)] = volume;
  // An adapter may remove itself (or others) when told; walk a copy.
  const auto adapters = soundVolumeUpdaters[Index(type)];
  for (const auto& ref : adapters) {
    if (SoundVolumeUpdater* adapter = ref.Get()) adapter->UpdateVolume(volume);
  }
  SoundVolumeChanged.Invoke(type, volume);
}

// Main is read from the audio listener, not from the table, so it also reflects direct
// SetMainSoundVolume calls.
float GameSettingsManager::GetSoundVolume(SoundVolumeType type) {
  InitializeVolumeTypes();
  if (type == SoundVolumeType::Main) return GetMainSoundVolume();
  return ValidType(type) ? soundVolumes[Index(type)] : 1.0f;
}

// Moves the listener only; unlike SetSoundVolume for Main, it stores nothing and raises no event.
void GameSettingsManager::SetMainSoundVolume(float value) {
  if (std::isnan(value)) return;
  if (auto* audio = Bound().audio) audio->SetListenerVolume(std::clamp(value, 0.0f, 1.0f));
}

float GameSettingsManager::GetMainSoundVolume() {
  const auto* audio = Bound().audio;
  return audio ? audio->ListenerVolume() : 1.0f;
}

// Sets the state it is given; it does not flip the current one.
void GameSettingsManager::ToggleVSync(bool enabled) {
  if (platform::Display* display = Screen()) display->SetVSyncCount(enabled ? 1 : 0);
  if (auto* store = Store()) {
    store->SetInt(save_keys::kSettingsVSync, enabled ? 1 : 0);
    store->Flush();
  }
  platform::Log::Info(enabled ? "VSync Enabled" : "VSync Disabled");
}

// Only reads the store, whereas restoring the frame rate writes its index back.
bool GameSettingsManager::RestoreVSync() {
  const bool on = StoredInt(save_keys::kSettingsVSync, save_keys::kDefaultSettingsVSync) == 1;
  if (platform::Display* display = Screen()) display->SetVSyncCount(on ? 1 : 0);
  return on;
}

namespace {

// Stored settings take effect from launch: category volumes reach the first scene's audio
// sources, and quality, frame-rate cap and vertical sync apply before any settings screen is
// opened (its controls restore them again when they come alive).
[[maybe_unused]] const bool restoredAtStart = [] {
  // Registration happens during static initialisation, but the hook body runs later, at startup.
  // The store is therefore checked inside it, and without one nothing is restored.
  platform::StartupHooks::Add("settings", [](platform::Engine&) {
    if (GameSettingsManager::Platform().store) GameSettingsManager::RestoreSettings();
  });
  return true;
}();

}  // namespace
