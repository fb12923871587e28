/*
 * Checks the static GameSettingsManager against the staged display, audio and preference store of
 * a SettingsWorld. Valid choices are followed through to the platform, the stored value, the flush
 * and the announcement, whichever of these apply; invalid ones must leave no trace or fall back to
 * a sound value. Resolution indexes refer to the list that ScreenResolutions builds, so that call
 * has to come first. The restore tests go the other way, from stored values to applied settings,
 * with missing and damaged entries included.
 */
#include "settings/game_settings_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "core/save_keys.h"
#include "tests/settings/settings_fixture.h"

namespace {

using platform::FullScreenMode;
using platform::Resolution;
using settings_test::SettingsWorld;
using testing::ElementsAre;
using testing::IsEmpty;

// One size at two rates, one size that is too small, and one that meets the minimum exactly.
const std::vector<Resolution> kMixed = {
    {1920, 1080, 60}, {1920, 1080, 144}, {800, 600, 60}, {1024, 768, 75}};

TEST(ResolutionList, OneEntryPerSizeOutsideExclusiveFullScreenAndEveryModeInIt) {
  SettingsWorld w;
  for (FullScreenMode mode : {FullScreenMode::FullScreenWindow, FullScreenMode::MaximizedWindow,
                              FullScreenMode::Windowed}) {
    w.Stage(kMixed, {1920, 1080, 144}, mode);
    EXPECT_THAT(GameSettingsManager::ScreenResolutions(), ElementsAre("1920 x 1080", "1024 x 768"));
    // The size is backed by the first platform entry of that size.
    EXPECT_EQ(GameSettingsManager::Resolutions[0], (Resolution{1920, 1080, 60}));
  }
  // In this mode the rate is part of the choice, so the size with two rates gives two entries; 800
  // x 600 is left out in every mode.
  w.Stage(kMixed, {1920, 1080, 144}, FullScreenMode::ExclusiveFullScreen);
  EXPECT_THAT(GameSettingsManager::ScreenResolutions(),
              ElementsAre("1920 x 1080 @ 60Hz", "1920 x 1080 @ 144Hz", "1024 x 768 @ 75Hz"));
  EXPECT_EQ(GameSettingsManager::Resolutions.size(), 3u);
}

TEST(ResolutionList, NothingLargeEnoughGivesAnEmptyListAndNoIndex) {
  SettingsWorld w;
  // Both sides have to reach 1024 by 768: the second mode is one pixel too narrow and the third
  // one too low.
  w.Stage({{800, 600, 60}, {1023, 768, 60}, {1024, 767, 60}}, {800, 600, 60},
          FullScreenMode::ExclusiveFullScreen);
  EXPECT_THAT(GameSettingsManager::ScreenResolutions(), IsEmpty());
  EXPECT_EQ(GameSettingsManager::GetScreenResolutionIndex(), -1);
}

TEST(ResolutionIndex, FindsTheCurrentSizeAndInFullScreenTheRateWithinOneHertz) {
  struct Case {
    FullScreenMode mode;
    Resolution current;
    // The window's size, which counts only in windowed mode. The 1 x 1 of the exclusive cases
    // matches nothing in the list, so a result there must come from the current resolution.
    int window[2];
    int expected;
  };
  // The rates are not in ascending order: 60, 144 and 120 Hz stand at indexes 1, 2 and 3. A
  // current rate of 143 or 145 is one away from 144 and gives 2; 146 is two away, so the size's
  // lowest rate is taken, index 1.
  const std::vector<Resolution> list = {
      {1280, 800, 60}, {1920, 1080, 60}, {1920, 1080, 144}, {1920, 1080, 120}};
  const Case cases[] = {
      {FullScreenMode::ExclusiveFullScreen, {1920, 1080, 143}, {1, 1}, 2},
      {FullScreenMode::ExclusiveFullScreen, {1920, 1080, 145}, {1, 1}, 2},
      {FullScreenMode::ExclusiveFullScreen, {1920, 1080, 146}, {1, 1}, 1},  // none within: lowest
      {FullScreenMode::ExclusiveFullScreen, {1920, 1080, 100}, {1, 1}, 1},
      {FullScreenMode::ExclusiveFullScreen, {1600, 900, 60}, {1, 1}, -1},
      {FullScreenMode::FullScreenWindow, {1920, 1080, 100}, {1280, 800}, 1},
      {FullScreenMode::Windowed, {1920, 1080, 60}, {1280, 800}, 0},  // the window's size
      {FullScreenMode::Windowed, {1920, 1080, 60}, {1000, 700}, -1},
  };
  for (const Case& c : cases) {
    SettingsWorld w;
    w.Stage(list, c.current, c.mode);
    w.display.SetWindowSize(c.window[0], c.window[1]);
    (void)GameSettingsManager::ScreenResolutions();
    // The index is looked up in the list built by the call above.
    EXPECT_EQ(GameSettingsManager::GetScreenResolutionIndex(), c.expected)
        << platform::FullScreenModeName(c.mode) << " " << c.current.ToString();
  }
}

TEST(ResolutionIndex, OnlyAValidChoiceIsRequestedFlushedAndAnnounced) {
  SettingsWorld w;
  settings_test::RecordingBackend window;
  w.display.SetBackend(&window);
  w.Stage(kMixed, {1920, 1080, 60}, FullScreenMode::FullScreenWindow);
  int raised = 0;
  GameSettingsManager::ResolutionChanged.Add(&raised, [&] { ++raised; });

  GameSettingsManager::SetScreenResolutionIndex(0);  // before any list: ignored
  (void)GameSettingsManager::ScreenResolutions();
  // An unsaved change shows whether the manager flushes: it must still be pending after the
  // refused indexes and be gone after the accepted one.
  w.store->SetInt("pending", 1);
  GameSettingsManager::SetScreenResolutionIndex(-1);
  // Outside exclusive full screen the list holds two sizes, so 2 is just past its end.
  GameSettingsManager::SetScreenResolutionIndex(2);
  EXPECT_EQ(raised, 0);
  EXPECT_TRUE(w.store->HasPendingChanges());
  EXPECT_THAT(window.calls, IsEmpty());

  GameSettingsManager::SetScreenResolutionIndex(1);
  EXPECT_EQ(raised, 1);
  EXPECT_FALSE(w.store->HasPendingChanges());
  // The request carries the rate of the platform entry behind the chosen size, although the list
  // shows no rate in this mode.
  EXPECT_THAT(window.calls, ElementsAre("resolution 1024 x 768 @ 75Hz FullScreenWindow"));
  // Nothing is stored and the staged display is as it was.
  EXPECT_FALSE(w.store->HasKey("Settings.Resolution"));
  EXPECT_EQ(w.display.CurrentResolution(), (Resolution{1920, 1080, 60}));
}

TEST(ScreenMode, RequestsLogTheModeFlushAndAnnounce) {
  SettingsWorld w;
  settings_test::RecordingBackend window;
  w.display.SetBackend(&window);
  int raised = 0;
  GameSettingsManager::ResolutionChanged.Add(&raised, [&] { ++raised; });

  GameSettingsManager::SetFullscreen(true);
  GameSettingsManager::SetScreenModeIndex(0);
  GameSettingsManager::SetScreenModeIndex(4);  // not a mode
  GameSettingsManager::SetFullscreen(false);
  // Four requests, but the index that is no mode is neither passed on nor announced.
  EXPECT_EQ(raised, 3);
  // SetFullscreen logs the mode and then "Toggled"; choosing by index logs the mode alone.
  EXPECT_THAT(w.log.Lines(), ElementsAre("FullScreenWindow", "Toggled", "ExclusiveFullScreen",
                                         "Windowed", "Toggled"));
  EXPECT_THAT(window.calls,
              ElementsAre("mode FullScreenWindow", "mode ExclusiveFullScreen", "mode Windowed"));
  // Reads follow the platform, not the requests.
  w.display.SetScreenMode(FullScreenMode::MaximizedWindow);
  // A maximized window counts as full screen; of the modes read here, only Windowed does not.
  EXPECT_TRUE(GameSettingsManager::GetFullscreen());
  EXPECT_EQ(GameSettingsManager::GetScreenModeIndex(), 2);
  w.display.SetScreenMode(FullScreenMode::Windowed);
  EXPECT_FALSE(GameSettingsManager::GetFullscreen());
}

TEST(FrameRate, TheStoredIndexPicksTheCapAndTheDropdownEntryShowsIt) {
  struct Case {
    int request;
    int cap;
    int stored;
    int entry;  // the dropdown entry GetTargetFrameRateIndex gives afterwards
  };
  // Requests 1 to 5 pick 30, 60, 90, 120 and 240, and anything else is stored as 0, which also
  // means 240. The dropdown counts from 0, one below the stored number: request 3 stores 3, caps
  // at 90 and shows entry 2. The index read back is therefore not the one to pass to the setter.
  const Case cases[] = {
      {0, 240, 0, 4}, {1, 30, 1, 0},  {2, 60, 2, 1},  {3, 90, 3, 2},
      {4, 120, 4, 3}, {5, 240, 5, 4}, {6, 240, 0, 4}, {-1, 240, 0, 4},
  };
  for (const Case& c : cases) {
    SettingsWorld w;
    GameSettingsManager::SetTargetFrameRateIndex(c.request);
    EXPECT_EQ(w.display.TargetFrameRate(), c.cap) << c.request;
    // The default of -9 is none of the expected values, so a key that was never written fails the
    // check.
    EXPECT_EQ(w.store->GetInt(save_keys::kSettingsFramerate, -9), c.stored) << c.request;
    EXPECT_FALSE(w.store->HasPendingChanges());
    EXPECT_EQ(GameSettingsManager::GetTargetFrameRateIndex(), c.entry) << c.request;
  }
}

TEST(FrameRate, AFreshStoreOrAStrayStoredValueShowsTheTwoHundredFortyCap) {
  SettingsWorld w;
  EXPECT_EQ(GameSettingsManager::GetTargetFrameRateIndex(), 4);
  for (int stray : {9, -4}) {
    w.store->SetInt(save_keys::kSettingsFramerate, stray);
    EXPECT_EQ(GameSettingsManager::GetTargetFrameRateIndex(), 4) << stray;
  }
  // A value of the wrong type is treated like a missing one.
  w.store->SetString(save_keys::kSettingsFramerate, "fast");
  EXPECT_EQ(GameSettingsManager::GetTargetFrameRateIndex(), 4);
}

// An adapter stand-in would need a component; volumes are checked through the table and the
// listener here, and through real adapters in sound_volume_updater_test.cpp.
TEST(Volumes, SetClampsStoresFlushesAppliesAndAnnounces) {
  SettingsWorld w;
  std::vector<std::pair<SoundVolumeType, float>> announced;
  GameSettingsManager::SoundVolumeChanged.Add(
      &announced, [&](SoundVolumeType t, float v) { announced.emplace_back(t, v); });

  GameSettingsManager::SetSoundVolume(SoundVolumeType::Music, 1.7f);
  // The limit is applied before storing, so 1.7 is never written and the table, the store and the
  // listeners all get 1.
  EXPECT_FLOAT_EQ(w.store->GetFloat("Settings.Volume.1", -1), 1.0f);
  EXPECT_FLOAT_EQ(GameSettingsManager::GetSoundVolume(SoundVolumeType::Music), 1.0f);

  GameSettingsManager::SetSoundVolume(SoundVolumeType::Main, -0.2f);
  EXPECT_FLOAT_EQ(w.store->GetFloat("Settings.Volume.0", -1), 0.0f);
  // The main volume acts on the audio listener itself.
  EXPECT_FLOAT_EQ(w.audio.ListenerVolume(), 0.0f);

  // NaN cannot be brought into range by comparisons, so it is refused outright, as is a type that
  // does not exist. Neither is stored, and the two announcements counted below belong to the
  // earlier calls.
  GameSettingsManager::SetSoundVolume(SoundVolumeType::Voice, NAN);  // not a volume: ignored
  GameSettingsManager::SetSoundVolume(static_cast<SoundVolumeType>(11), 0.5f);
  EXPECT_FALSE(w.store->HasKey("Settings.Volume.4"));
  EXPECT_FALSE(w.store->HasKey("Settings.Volume.11"));
  EXPECT_FALSE(w.store->HasPendingChanges());
  ASSERT_EQ(announced.size(), 2u);
  EXPECT_EQ(announced[0], std::make_pair(SoundVolumeType::Music, 1.0f));
  EXPECT_EQ(announced[1], std::make_pair(SoundVolumeType::Main, 0.0f));
}

TEST(Volumes, MainReadsTheListenerWhileTheTableKeepsTheLastSetValue) {
  SettingsWorld w;
  GameSettingsManager::SetSoundVolume(SoundVolumeType::Main, 0.8f);
  // This sets only the listener, limited to 1, and leaves the table and the store at 0.8. Reading
  // the main volume asks the listener, so both getters give 1.
  GameSettingsManager::SetMainSoundVolume(3.0f);
  EXPECT_FLOAT_EQ(GameSettingsManager::GetSoundVolume(SoundVolumeType::Main), 1.0f);
  EXPECT_FLOAT_EQ(GameSettingsManager::GetMainSoundVolume(), 1.0f);
  EXPECT_FLOAT_EQ(GameSettingsManager::soundVolumes[0], 0.8f);
  EXPECT_FLOAT_EQ(w.store->GetFloat("Settings.Volume.0", -1), 0.8f);
}

TEST(Restore, AnEmptyStoreGetsEveryDefaultWrittenBack) {
  SettingsWorld w;
  // With no stored quality the level already in use is the default. Setting 2 beforehand shows
  // that restoring does not replace it with a fixed one.
  w.display.SetQualityLevel(2);
  GameSettingsManager::RestoreSettings();
  for (int i = 0; i < kSoundVolumeTypeCount; ++i) {
    const std::string key = save_keys::SettingsVolumeKey(i);
    ASSERT_TRUE(w.store->HasKey(key)) << key;
    EXPECT_FLOAT_EQ(w.store->GetFloat(key, -1), 1.0f) << key;
    EXPECT_FLOAT_EQ(GameSettingsManager::soundVolumes[static_cast<std::size_t>(i)], 1.0f);
  }
  EXPECT_EQ(w.display.QualityLevel(), 2);
  EXPECT_EQ(w.display.TargetFrameRate(), 240);
  // Vertical sync is on unless the store says otherwise.
  EXPECT_EQ(w.display.VSyncCount(), 1);
  EXPECT_FALSE(w.store->HasPendingChanges());
}

TEST(Restore, BadStoredValuesGiveSoundSettings) {
  SettingsWorld w;
  w.store->SetFloat("Settings.Volume.1", 3.5f);
  w.store->SetFloat("Settings.Volume.2", -1.0f);
  w.store->SetString("Settings.Volume.3", "loud");
  w.store->SetFloat("Settings.Volume.4", NAN);
  w.store->SetFloat("Settings.Volume.5", 0.25f);
  w.store->SetInt("Settings.Quality", 99);
  w.store->SetInt("Settings.VSync", 2);
  w.store->SetInt("Settings.Framerate", 4);
  GameSettingsManager::RestoreSettings();

  // Too high gives 1 and too low gives 0, while text and NaN give the default of 1; a value in
  // range is kept. Entry 0 is not read, as the loop starts at 1.
  const float expected[] = {1, 1, 0, 1, 1, 0.25f};
  for (int i = 1; i <= 5; ++i) {
    EXPECT_FLOAT_EQ(GameSettingsManager::GetSoundVolume(static_cast<SoundVolumeType>(i)),
                    expected[i])
        << i;
    // Written back as a clean float.
    EXPECT_FLOAT_EQ(w.store->GetFloat(save_keys::SettingsVolumeKey(i), -1), expected[i]) << i;
  }
  // A stored level of 99 is brought down to the highest one there is.
  EXPECT_EQ(w.display.QualityLevel(), static_cast<int>(w.display.QualityLevelNames().size()) - 1);
  // Only a stored 1 turns vertical sync on, so the 2 counts as off.
  EXPECT_EQ(w.display.VSyncCount(), 0);
  EXPECT_FALSE(GameSettingsManager::RestoreVSync());
  EXPECT_EQ(w.display.TargetFrameRate(), 120);
  EXPECT_EQ(GameSettingsManager::GetTargetFrameRateIndex(), 3);
}

TEST(Quality, ChosenLevelsAreAppliedAndTheAppliedOneStored) {
  SettingsWorld w;
  EXPECT_EQ(GameSettingsManager::GFXQualityLevels(), w.display.QualityLevelNames());
  GameSettingsManager::SetGFXQualityLevelIndex(1);
  EXPECT_EQ(GameSettingsManager::GetGFXQualityLevelIndex(), 1);
  EXPECT_EQ(w.store->GetInt("Settings.Quality", -1), 1);
  GameSettingsManager::SetGFXQualityLevelIndex(40);
  const int top = static_cast<int>(w.display.QualityLevelNames().size()) - 1;
  // The store gets the level really in use, not the 40 that was asked for, so a later restore
  // starts from a valid number.
  EXPECT_EQ(w.display.QualityLevel(), top);
  EXPECT_EQ(w.store->GetInt("Settings.Quality", -1), top);
  EXPECT_FALSE(w.store->HasPendingChanges());
}

TEST(VSync, ToggleAppliesStoresAndLogs) {
  SettingsWorld w;
  settings_test::RecordingBackend window;
  w.display.SetBackend(&window);
  GameSettingsManager::ToggleVSync(false);
  EXPECT_EQ(w.display.VSyncCount(), 0);
  EXPECT_EQ(w.store->GetInt("Settings.VSync", -1), 0);
  GameSettingsManager::ToggleVSync(true);
  EXPECT_EQ(w.store->GetInt("Settings.VSync", -1), 1);
  EXPECT_TRUE(GameSettingsManager::RestoreVSync());
  EXPECT_THAT(w.log.Lines(), ElementsAre("VSync Disabled", "VSync Enabled"));
  // RestoreVSync applies the stored value again, which explains the third call, but it adds no
  // line to the log.
  EXPECT_THAT(window.calls, ElementsAre("vsync 0", "vsync 1", "vsync 1"));
  EXPECT_FALSE(w.store->HasPendingChanges());
}

}  // namespace
