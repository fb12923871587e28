#pragma once

#include <string>
#include <string_view>

// Every key the game keeps in the preference store, with the kind stored under it. This is
// the one place the stored layout is defined: readers and writers name these constants
// instead of spelling keys. Keys marked "through SaveStore" use its encoding (floats as
// store floats, bools as store ints 1/0, anything else as JSON text); the others are
// written with the store's own int, float and text accessors.
namespace save_keys {

// Text (through SaveStore): a JSON object with one member per collected duck, named by the
// duck's unique ID, valued `true`. Absent means nothing collected.
inline constexpr std::string_view kLevel1HouseDucks = "Level_1_House_Ducks";
// Text (the store's own accessor): the stored text of kLevel1HouseDucks as it was found when
// it could not be read, kept before the next save replaces it, so that a player's progress
// can be recovered by hand. The latest unreadable text wins.
inline constexpr std::string_view kLevel1HouseDucksUnreadable = "Level_1_House_Ducks.unreadable";
// Float (through SaveStore): seconds of play of the current run.
inline constexpr std::string_view kLevel1HouseCurrentTime = "Level_1_House_CurrentTime";
// Float (through SaveStore): seconds of the best finished run.
inline constexpr std::string_view kLevel1HouseBestTime = "Level_1_House_BestTime";
inline constexpr float kDefaultBestTime = 360.0f;

// Cheat flags (through SaveStore, bool encoding; false when absent): the cheat's prefix
// followed by one of these suffixes.
inline constexpr std::string_view kCheatUnlockedSuffix = "_Unlocked";
inline constexpr std::string_view kCheatActivatedSuffix = "_Activated";
// The cheat panel's prefix when it is created; level data gives each cheat its own.
inline constexpr std::string_view kDefaultCheatPrefix = "Cheat_";
// Prefixes read outside the cheat panel: the bazooka mode and the walker's run speed.
inline constexpr std::string_view kSteamCheatPrefix = "STEAM";
inline constexpr std::string_view kDiscordCheatPrefix = "DISCORD";

// prefix + "_Unlocked", e.g. "Cheat__Unlocked" for the default prefix.
std::string CheatUnlockedKey(std::string_view prefix);
// prefix + "_Activated", e.g. "STEAM_Activated".
std::string CheatActivatedKey(std::string_view prefix);

// Text: the input-action system's binding-override JSON; empty means no overrides.
inline constexpr std::string_view kRebinds = "rebinds";
// Floats: look sensitivities (the spelling is the game's own).
inline constexpr std::string_view kMouseSensivity = "MouseSensivity";
inline constexpr float kDefaultMouseSensivity = 0.02f;
inline constexpr std::string_view kStickSensivity = "StickSensivity";
inline constexpr float kDefaultStickSensivity = 1.0f;

// Floats: the volume control's linear slider values.
inline constexpr std::string_view kMasterVolume = "MasterVolume";
inline constexpr std::string_view kMusicVolume = "MusicVolume";
inline constexpr std::string_view kSoundVolume = "SoundVolume";
inline constexpr float kDefaultVolume = 1.0f;
// Int: 1 = muted, 0 = not muted.
inline constexpr std::string_view kMute = "Mute";
inline constexpr int kDefaultMute = 0;

// Float, clamped to 0..1: the settings manager's volume of one sound category.
// "Settings.Volume.{0}" with {0} the category's number (0 to 10).
std::string SettingsVolumeKey(int soundVolumeType);
inline constexpr float kDefaultSettingsVolume = 1.0f;
// Int: graphics quality level (default: the engine's current level).
inline constexpr std::string_view kSettingsQuality = "Settings.Quality";
// Int: index into the settings manager's frame-rate caps (0 and 5: 240, 1: 30 … 4: 120).
// Absent means 0, the 240 cap.
inline constexpr std::string_view kSettingsFramerate = "Settings.Framerate";
inline constexpr int kDefaultSettingsFramerate = 0;
// Int: 1 = vertical sync on.
inline constexpr std::string_view kSettingsVSync = "Settings.VSync";
inline constexpr int kDefaultSettingsVSync = 1;

}  // namespace save_keys
