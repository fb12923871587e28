/*
 * Runs the settings-screen controls in a simulated engine and checks both directions: what a
 * control shows when it wakes, and what a widget change then does to the display, store or audio
 * system. MakeControl builds a control while its object is inactive, activates it and runs one
 * frame, so a test starts from a restored control. Tests then change the widget and step frames
 * where the control answers late. The settings manager is static state shared by the controls, so
 * a SettingsWorld has to be alive around them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "core/save_keys.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "settings/game_settings_manager.h"
#include "settings/settings_dropdowns.h"
#include "settings/settings_toggles.h"
#include "tests/settings/settings_fixture.h"

namespace {

using platform::Dropdown;
using platform::FullScreenMode;
using settings_test::SettingsWorld;
using testing::ElementsAre;
using testing::IsEmpty;

// A control of type C on an object holding a widget W (with a caption for dropdowns),
// activated once both are in place so the control wakes with its widget found.
template <class C, class W>
struct Control {
  C* control = nullptr;
  W* widget = nullptr;
  // Stays null unless W is Dropdown.
  platform::TextWidget* caption = nullptr;
};

// Returns non-owning pointers, so they are good only while the widget and control components
// exist. The name goes to the parent object, while the widget and caption sit on children that the
// control has to search for.
template <class C, class W>
Control<C, W> MakeControl(SettingsWorld& w, const std::string& name) {
  platform::Object& obj = w.Make(name);
  // Adding C to an active object would wake it at once, before the rest of the setup is done.
  obj.SetActive(false);
  Control<C, W> out;
  out.widget = &obj.CreateChild("Widget").AddComponent<W>();
  if constexpr (std::is_same_v<W, Dropdown>) {
    out.caption = &obj.CreateChild("Caption").AddComponent<platform::Text>();
    // Set before activation, so the selection restored on waking already has a caption to appear
    // in.
    out.widget->captionText = out.caption;
  }
  out.control = &obj.AddComponent<C>();
  obj.SetActive(true);
  w.Frames(1);  // Start
  return out;
}

// Keeps the order of the options, because the tests compare positions as well as labels.
std::vector<std::string> Texts(const Dropdown& d) {
  std::vector<std::string> out;
  for (const auto& o : d.options)
    out.push_back(o.text);
  return out;
}

// The stored number is one more than the dropdown index: choosing index 3 writes 4, and the second
// launch turns that 4 back into index 3 and a cap of 120.
TEST(FrameRateDropDown, AChosenCapHoldsAndShowsOnTheNextLaunch) {
  SettingsWorld w;
  {
    auto fresh = MakeControl<FrameRateDropDown, Dropdown>(w, "FrameRate");
    // With nothing stored yet, the last entry is both shown and applied to the display.
    EXPECT_THAT(Texts(*fresh.widget), ElementsAre("30", "60", "90", "120", "240"));
    EXPECT_EQ(fresh.caption->text, "240");
    EXPECT_EQ(w.display.TargetFrameRate(), 240);
    fresh.widget->SetValue(3);  // "120"
    EXPECT_EQ(w.display.TargetFrameRate(), 120);
    EXPECT_EQ(w.store->GetInt(save_keys::kSettingsFramerate, -1), 4);
  }
  // The next launch: a fresh display and manager over the same store.
  platform::Display next;
  // Reset comes before the new binding, so the manager remembers nothing and the 120 expected
  // below can come only from the store.
  GameSettingsManager::Reset();
  GameSettingsManager::SetPlatform({w.store.get(), &next, &w.audio});
  auto again = MakeControl<FrameRateDropDown, Dropdown>(w, "FrameRate2");
  EXPECT_EQ(next.TargetFrameRate(), 120);
  EXPECT_EQ(again.caption->text, "120");
  EXPECT_EQ(again.widget->Value(), 3);
}

TEST(SettingsControls, WithoutAWidgetEachLogsItsLineOnceAndStaysInert) {
  // Wrapping AddComponent in a function lets controls of different types share one table.
  struct Case {
    std::string line;
    std::function<void(platform::Object&)> add;
  };
  const Case cases[] = {
      {"[FramerateDropdown] No dropdown component could be found on this object.",
       [](platform::Object& o) { o.AddComponent<FrameRateDropDown>(); }},
      {"[QualityDropdown] No dropdown component could be found on this object.",
       [](platform::Object& o) { o.AddComponent<QualityDropdown>(); }},
      {"[ResolutionDropdown] No dropdown component could be found on this object.",
       [](platform::Object& o) { o.AddComponent<ResolutionDropdown>(); }},
      {"[ScreenModeDropdown] No dropdown component could be found on this object.",
       [](platform::Object& o) { o.AddComponent<ScreenModeDropdown>(); }},
      {"[FullscreenToggle] No toggle component could be found on this object.",
       [](platform::Object& o) { o.AddComponent<FullscreenToggle>(); }},
      {"No toggle component could be found on this object.",
       [](platform::Object& o) { o.AddComponent<VSyncToggle>(); }},
      {"[SoundVolumeSlider] No slider component could be found on this object.",
       [](platform::Object& o) { o.AddComponent<SoundVolumeSlider>(); }},
  };
  for (const Case& c : cases) {
    // A new world for each case starts with an empty log, which the count of exactly one relies
    // on.
    SettingsWorld w;
    platform::Object& obj = w.Make("Bare");
    c.add(obj);
    w.Frames(2);
    GameSettingsManager::SetScreenModeIndex(1);  // a refresh request finds nothing to do
    // Sixty frames are one second, longer than the 0.85 s after which a resolution dropdown
    // refreshes, so a late second log line would be counted too.
    w.Frames(60);
    ASSERT_EQ(w.log.Count(c.line), 1) << c.line;
    for (const auto& e : w.log.Entries()) {
      if (e.text == c.line) {
        EXPECT_EQ(e.context, "Bare");
        EXPECT_EQ(e.level, platform::LogLevel::Info);
      }
    }
    // Nothing was restored: no volume key was written.
    EXPECT_FALSE(w.store->HasKey("Settings.Volume.0")) << c.line;
  }
}

// The write count equals three full passes over the volume types although five controls are built,
// so only some of them trigger a restore.
TEST(SettingsControls, OpeningTheScreenRestoresOncePerRestoringControlAndSendsNothingBack) {
  SettingsWorld w;
  int volumeWrites = 0;
  GameSettingsManager::SoundVolumeChanged.Add(&volumeWrites,
                                              [&](SoundVolumeType, float) { ++volumeWrites; });
  int requests = 0;
  GameSettingsManager::ResolutionChanged.Add(&requests, [&] { ++requests; });
  // A full-screen mode makes the toggle restore to on. If restoring were echoed to the manager, it
  // would log the "True" line that is counted below.
  w.display.SetScreenMode(FullScreenMode::FullScreenWindow);
  auto full = MakeControl<FullscreenToggle, platform::Toggle>(w, "Fullscreen");
  auto vsync = MakeControl<VSyncToggle, platform::Toggle>(w, "VSync");
  auto quality = MakeControl<QualityDropdown, Dropdown>(w, "Quality");
  MakeControl<ResolutionDropdown, Dropdown>(w, "Resolution");
  MakeControl<ScreenModeDropdown, Dropdown>(w, "ScreenMode");
  EXPECT_EQ(volumeWrites, 3 * kSoundVolumeTypeCount);
  for (int i = 0; i < kSoundVolumeTypeCount; ++i)
    EXPECT_TRUE(w.store->HasKey(save_keys::SettingsVolumeKey(i))) << i;
  EXPECT_TRUE(full.widget->IsOn());
  EXPECT_TRUE(vsync.widget->IsOn());
  EXPECT_EQ(quality.widget->Value(), w.display.QualityLevel());
  EXPECT_EQ(Texts(*quality.widget), w.display.QualityLevelNames());
  EXPECT_EQ(requests, 0);
  // Both toggles were switched on while restoring, so the absence of these two lines shows that
  // their change handlers did not run.
  EXPECT_EQ(w.log.Count("Change fullscreen to True"), 0);
  EXPECT_EQ(w.log.Count("VSync Enabled"), 0);

  // Changes go through to the manager.
  full.widget->SetIsOn(false);
  // The superset match ignores order and lines logged earlier.
  EXPECT_THAT(w.log.Lines(),
              testing::IsSupersetOf({"Change fullscreen to False", "Windowed", "Toggled"}));
  vsync.widget->SetIsOn(false);
  EXPECT_EQ(w.display.VSyncCount(), 0);
  quality.widget->SetValue(1);
  EXPECT_EQ(w.store->GetInt("Settings.Quality", -1), 1);
}

TEST(ScreenModeDropdown, ShowsTheChoiceUntilTheNextPhysicsStepThenTheRealMode) {
  SettingsWorld w;
  w.display.SetScreenMode(FullScreenMode::FullScreenWindow);  // and it stays so
  auto mode = MakeControl<ScreenModeDropdown, Dropdown>(w, "ScreenMode");
  EXPECT_THAT(Texts(*mode.widget), ElementsAre("Exclusive FullScreen", "FullScreen Window",
                                               "Maximized Window", "Windowed"));
  EXPECT_EQ(mode.caption->text, "FullScreen Window");
  // The caption follows the choice at once, but the display stays in FullScreenWindow, so the
  // later refresh goes back to index 1.
  mode.widget->SetValue(3);
  EXPECT_EQ(mode.caption->text, "Windowed");
  EXPECT_TRUE(w.log.Contains("Windowed"));
  // Two frames last 0.033 s, which is sure to contain one 0.02 s step.
  w.Frames(2);  // physics steps every 0.02 s
  EXPECT_EQ(mode.caption->text, "FullScreen Window");
  EXPECT_EQ(mode.widget->Value(), 1);
}

TEST(ResolutionDropdown, ASelectionIsRequestedAndTheRealSizeShown085SecondsLater) {
  SettingsWorld w;
  settings_test::RecordingBackend window;
  w.display.SetBackend(&window);
  w.Stage({{1280, 800, 60}, {1920, 1080, 60}}, {1920, 1080, 60}, FullScreenMode::FullScreenWindow);
  auto res = MakeControl<ResolutionDropdown, Dropdown>(w, "Resolution");
  EXPECT_THAT(Texts(*res.widget), ElementsAre("1280 x 800", "1920 x 1080"));
  EXPECT_EQ(res.caption->text, "1920 x 1080");
  res.widget->SetValue(0);
  // One selection gives exactly one request, which carries the entry's refresh rate and the
  // display's current mode.
  EXPECT_THAT(window.calls, ElementsAre("resolution 1280 x 800 @ 60Hz FullScreenWindow"));
  // The delay ends between the two checks: 50 frames are 0.83 s and 52 are 0.87 s, on either side
  // of 0.85 s.
  w.Frames(50);  // 0.83 s
  EXPECT_EQ(res.caption->text, "1280 x 800");
  w.Frames(2);
  // The backend only records the request, so the window keeps its size and the caption returns to
  // it.
  EXPECT_EQ(res.caption->text, "1920 x 1080");
  // The rebuild attached the handler once: one more choice gives one more request.
  res.widget->SetValue(0);
  EXPECT_EQ(window.calls.size(), 2u);
}

TEST(ResolutionDropdown, AHiddenDropdownDropsTheRequestAndRebuildsWhenShown) {
  SettingsWorld w;
  auto res = MakeControl<ResolutionDropdown, Dropdown>(w, "Resolution");
  platform::Object& obj = res.control->GetObject();
  obj.SetActive(false);
  w.display.SetSupportedResolutions({{2560, 1440, 60}});
  w.display.SetWindowSize(2560, 1440);
  // Asks for a refresh while the dropdown is inactive; the frames after it outlast the 0.85 s
  // delay, and no warning may appear.
  GameSettingsManager::SetScreenModeIndex(3);
  w.Frames(60);
  for (const auto& e : w.log.Entries())
    EXPECT_NE(e.level, platform::LogLevel::Warning) << e.text;
  // No frame runs before the check, so activation itself rebuilds the list from the sizes staged
  // meanwhile.
  obj.SetActive(true);
  EXPECT_THAT(Texts(*res.widget), ElementsAre("2560 x 1440"));
}

TEST(ResolutionDropdown, AnEmptyListShowsNothingSelected) {
  SettingsWorld w;
  // The display does report one size, but 800 x 600 does not make it into the options.
  w.Stage({{800, 600, 60}}, {800, 600, 60}, FullScreenMode::Windowed);
  auto res = MakeControl<ResolutionDropdown, Dropdown>(w, "Resolution");
  EXPECT_THAT(res.widget->options, IsEmpty());
  EXPECT_EQ(res.caption->text, "");
  // A listed size that is not the window's shows nothing either.
  w.Stage({{1280, 800, 60}, {1920, 1080, 60}}, {1920, 1080, 60}, FullScreenMode::Windowed);
  // The selection is matched against the window size, and 1000 x 700 equals neither entry although
  // the current resolution does.
  w.display.SetWindowSize(1000, 700);
  res.control->RefreshControl();
  EXPECT_EQ(res.widget->options.size(), 2u);
  EXPECT_EQ(res.caption->text, "");
}

TEST(SoundVolumeSlider, ShowsAndSetsItsCategoryEvenOnAReversedRange) {
  SettingsWorld w;
  GameSettingsManager::SetSoundVolume(SoundVolumeType::Music, 0.25f);
  platform::Object& obj = w.Make("MusicSlider");
  // Range and category have to be in place before the control wakes and reads them.
  obj.SetActive(false);
  auto& slider = obj.AddComponent<platform::Slider>();
  slider.minValue = 1;
  slider.maxValue = 0;
  auto& control = obj.AddComponent<SoundVolumeSlider>();
  control.volumeType = SoundVolumeType::Music;
  obj.SetActive(true);
  w.Frames(1);
  EXPECT_FLOAT_EQ(slider.Value(), 0.25f);
  // Showing the stored value must not write it back.
  EXPECT_FALSE(w.store->HasPendingChanges());
  slider.SetValue(0.0f);
  EXPECT_FLOAT_EQ(GameSettingsManager::GetSoundVolume(SoundVolumeType::Music), 0.0f);
  EXPECT_FLOAT_EQ(w.audio.ListenerVolume(), 1.0f);  // only music

  // The category is left at its default here, and the listener volume follows it.
  auto main = MakeControl<SoundVolumeSlider, platform::Slider>(w, "MainSlider");
  main.widget->SetValue(0.5f);
  EXPECT_FLOAT_EQ(w.audio.ListenerVolume(), 0.5f);
}

TEST(SettingsControls, ADestroyedControlNoLongerListensToItsWidget) {
  SettingsWorld w;
  auto rate = MakeControl<FrameRateDropDown, Dropdown>(w, "FrameRate");
  platform::Object& obj = rate.control->GetObject();
  platform::Object& keep = w.Make("Keep");
  // Moving the widget to another object keeps it alive when the control's object is destroyed.
  rate.widget->GetObject().SetParent(&keep);
  w.engine.Destroy(obj);
  w.Frames(1);
  // Index 0 is "30", so a handler still attached would lower the cap from 240.
  rate.widget->SetValue(0);
  EXPECT_EQ(w.display.TargetFrameRate(), 240);
}

}  // namespace
