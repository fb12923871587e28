/*
 * Checks a volume control that keeps sliders, a mute toggle, the audio mixer and the preference
 * store in step. VolumeWorld wires the widgets to an inactive control; a test may put values in
 * the store, then Wake activates the control and runs the frame in which it loads them. From then
 * on a widget change goes through its listener to the control, which sets the mixer level in
 * decibels and stores the value. One control is shared through a static instance, and later menus
 * hand their widgets to it.
 */
#include "core/volume_control.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/audio/audio_system.h"
#include "platform/prefs/preference_store.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "tests/support/harness.h"

namespace {

using platform::Slider;
using platform::Toggle;

// A volume control wired to three sliders and a toggle as the menu's scene data wires them,
// over an in-memory store and the audio system's mixer. Built inactive, woken by Wake().
struct VolumeWorld : testing_support::EngineHarness {
  std::unique_ptr<platform::PreferenceStore> store = platform::PreferenceStore::OpenInMemory();
  platform::AudioSystem audio{engine, "/nonexistent"};
  // The base class is built before these members, so Make and engine are ready for their
  // initialisers. The engine owns the objects; the world just refers to them.
  platform::Object& root = Make("VolumeControl");
  Slider& master = Make("Master").AddComponent<Slider>();
  Slider& music = Make("Music").AddComponent<Slider>();
  Slider& sound = Make("Sound").AddComponent<Slider>();
  Toggle& mute = Make("Mute").AddComponent<Toggle>();
  S_VolumeControl* control = nullptr;

  VolumeWorld() {
    engine.SetService<platform::PreferenceStore>(store.get());
    // The instance is static and outlives a test, so it is cleared here and in the destructor to
    // keep one test's control out of the next.
    S_VolumeControl::SetInst(nullptr);
    // While its object is inactive, the control does not wake in AddComponent, before its widgets
    // are assigned.
    root.SetActive(false);
    control = &root.AddComponent<S_VolumeControl>();
    control->masterVolumeSlider = master;
    control->musicVolumeSlider = music;
    control->soundVolumeSlider = sound;
    control->muteToggle = mute;
    master.onValueChanged.AddListener(this, [this](float) { control->OnMasterVolumeChanged(); });
    music.onValueChanged.AddListener(this, [this](float) { control->OnMusicVolumeChanged(); });
    sound.onValueChanged.AddListener(this, [this](float) { control->OnSoundVolumeChanged(); });
    mute.onValueChanged.AddListener(this, [this](bool) { control->OnMuteToggleChanged(); });
  }
  ~VolumeWorld() {
    engine.Quit();
    engine.SetService<platform::PreferenceStore>(nullptr);
    S_VolumeControl::SetInst(nullptr);
  }
  VolumeWorld(const VolumeWorld&) = delete;
  VolumeWorld& operator=(const VolumeWorld&) = delete;

  void Wake() {
    root.SetActive(true);
    Frames(1);  // Start: LoadSettings
  }
  float Level(const char* parameter) const {
    float db = 99;
    EXPECT_TRUE(audio.Mixer().GetFloat(parameter, db)) << parameter;
    return db;
  }
};

// The level is 20 * log10(volume): 0.5 gives about -6.02 dB and 0.1 gives -20. Zero, negatives and
// NaN have no usable logarithm and get the floor of -80.
TEST(VolumeControl, DecibelsOfLinearVolumes) {
  EXPECT_FLOAT_EQ(S_VolumeControl::ToDecibels(1.0f), 0.0f);
  EXPECT_NEAR(S_VolumeControl::ToDecibels(0.5f), -6.0206f, 1e-3);
  EXPECT_NEAR(S_VolumeControl::ToDecibels(0.1f), -20.0f, 1e-4);
  EXPECT_EQ(S_VolumeControl::ToDecibels(0.0f), -80.0f);
  EXPECT_EQ(S_VolumeControl::ToDecibels(-0.5f), -80.0f);
  EXPECT_EQ(S_VolumeControl::ToDecibels(NAN), -80.0f);
}

TEST(VolumeControl, AnEmptyStoreGivesFullVolumeUnmuted) {
  VolumeWorld w;
  w.Wake();
  EXPECT_FLOAT_EQ(w.master.Value(), 1.0f);
  EXPECT_FLOAT_EQ(w.music.Value(), 1.0f);
  EXPECT_FLOAT_EQ(w.sound.Value(), 1.0f);
  EXPECT_FALSE(w.mute.IsOn());
  for (const char* p : {"MasterVolume", "MusicVolume", "SoundVolume"})
    EXPECT_FLOAT_EQ(w.Level(p), 0.0f) << p;
  EXPECT_EQ(S_VolumeControl::GetInst(), w.control);
}

TEST(VolumeControl, SlidersAreStoredWithoutAFlushAndMuteHoldsTheMasterDown) {
  VolumeWorld w;
  w.Wake();
  // Clears what waking may have left pending, so that the check below sees the slider's change
  // alone.
  w.store->Flush();
  w.music.SetValue(0.0f);
  EXPECT_EQ(w.Level("MusicVolume"), -80.0f);
  EXPECT_FLOAT_EQ(w.store->GetFloat("MusicVolume", -1), 0.0f);
  EXPECT_TRUE(w.store->HasPendingChanges());

  w.mute.SetIsOn(true);
  EXPECT_EQ(w.Level("MasterVolume"), -80.0f);
  EXPECT_EQ(w.store->GetInt("Mute", -1), 1);
  EXPECT_FALSE(w.store->HasPendingChanges());  // a mute change flushes

  w.sound.SetValue(0.5f);
  // A master change made under mute is stored but leaves the mixer at -80; unmuting then applies
  // the 0.1, which is -20 dB.
  w.master.SetValue(0.1f);
  EXPECT_NEAR(w.Level("SoundVolume"), -6.0206f, 1e-3);
  EXPECT_EQ(w.Level("MasterVolume"), -80.0f);
  EXPECT_FLOAT_EQ(w.store->GetFloat("MasterVolume", -1), 0.1f);

  w.mute.SetIsOn(false);
  EXPECT_NEAR(w.Level("MasterVolume"), -20.0f, 1e-4);
  w.master.SetValue(0.0f);
  w.mute.SetIsOn(true);
  w.mute.SetIsOn(false);
  EXPECT_EQ(w.Level("MasterVolume"), -80.0f);  // unmuted at a master of 0
}

TEST(VolumeControl, AStoredMuteAndVolumesComeBack) {
  VolumeWorld w;
  w.store->SetFloat("MasterVolume", 0.5f);
  w.store->SetFloat("SoundVolume", 0.1f);
  w.store->SetInt("Mute", 1);
  w.Wake();
  EXPECT_TRUE(w.mute.IsOn());
  // Mute does not touch the slider: it shows the stored 0.5 while the mixer is held at -80.
  EXPECT_FLOAT_EQ(w.master.Value(), 0.5f);
  EXPECT_EQ(w.Level("MasterVolume"), -80.0f);
  EXPECT_NEAR(w.Level("SoundVolume"), -20.0f, 1e-4);
}

// Text and NaN are replaced by the default of 1, a stored 7 is brought down to 1, and a text
// stored for mute reads as off.
TEST(VolumeControl, BadStoredVolumesReadAsSoundValues) {
  VolumeWorld w;
  w.store->SetString("MasterVolume", "loud");
  w.store->SetFloat("MusicVolume", 7.0f);
  w.store->SetFloat("SoundVolume", NAN);
  w.store->SetString("Mute", "yes");
  w.Wake();
  EXPECT_FLOAT_EQ(w.master.Value(), 1.0f);
  EXPECT_FLOAT_EQ(w.music.Value(), 1.0f);
  EXPECT_FLOAT_EQ(w.sound.Value(), 1.0f);
  EXPECT_FALSE(w.mute.IsOn());
  for (const char* p : {"MasterVolume", "MusicVolume", "SoundVolume"})
    EXPECT_FLOAT_EQ(w.Level(p), 0.0f) << p;
  // Written back clean when the control next stores them.
  EXPECT_FLOAT_EQ(w.store->GetFloat("MasterVolume", -1), 1.0f);
  EXPECT_FLOAT_EQ(w.store->GetFloat("SoundVolume", -1), 1.0f);
}

TEST(VolumeControl, TheFirstInstanceSurvivesAndASecondRemovesOnlyItself) {
  VolumeWorld w;
  w.Wake();
  // The control's object has moved to the persistent scene, which is how it outlives a change of
  // menu.
  EXPECT_EQ(&w.root.GetScene(), &w.engine.PersistentScene());
  platform::Object& other = w.Make("Another");
  // A Ref tests false once its target is deleted, so it can be checked afterwards where a plain
  // reference would dangle.
  const platform::Ref<S_VolumeControl> second(&other.AddComponent<S_VolumeControl>());
  w.Frames(1);
  EXPECT_FALSE(second);  // deleted at the end of the frame
  EXPECT_TRUE(other.IsAlive());
  EXPECT_EQ(S_VolumeControl::GetInst(), w.control);
}

TEST(VolumeControl, TheSurvivorTakesOverTheWidgetsOfTheMenuReturnedTo) {
  VolumeWorld w;
  w.store->SetFloat("MusicVolume", 0.5f);
  w.store->SetInt("Mute", 1);
  w.Wake();
  // Back in the menu: its widgets are new, and so is the volume control it holds.
  platform::Object& menu = w.Make("Menu again");
  // Inactive until wired, as in VolumeWorld, so that the second control wakes with its widgets
  // set.
  menu.SetActive(false);
  Slider& master2 = menu.CreateChild("Master").AddComponent<Slider>();
  Slider& music2 = menu.CreateChild("Music").AddComponent<Slider>();
  Slider& sound2 = menu.CreateChild("Sound").AddComponent<Slider>();
  Toggle& mute2 = menu.CreateChild("Mute").AddComponent<Toggle>();
  auto& second = menu.AddComponent<S_VolumeControl>();
  second.masterVolumeSlider = master2;
  second.musicVolumeSlider = music2;
  second.soundVolumeSlider = sound2;
  second.muteToggle = mute2;
  menu.SetActive(true);
  w.Frames(1);
  EXPECT_EQ(S_VolumeControl::GetInst(), w.control);
  EXPECT_FLOAT_EQ(music2.Value(), 0.5f);
  EXPECT_FLOAT_EQ(master2.Value(), 1.0f);
  EXPECT_TRUE(mute2.IsOn());
  // The new widgets drive the mixer through the survivor.
  mute2.SetIsOn(false);
  // The test adds no listeners to these widgets, so the surviving control must have attached its
  // own.
  EXPECT_FLOAT_EQ(w.Level("MasterVolume"), 0.0f);
  EXPECT_EQ(w.store->GetInt("Mute", -1), 0);
  sound2.SetValue(0.1f);
  EXPECT_NEAR(w.Level("SoundVolume"), -20.0f, 1e-4);
  // Widgets destroyed with their menu leave nothing dangling; a later menu is adopted again.
  w.engine.Destroy(menu);
  w.Frames(1);
  platform::Object& third = w.Make("Menu a third time");
  third.SetActive(false);
  Slider& music3 = third.CreateChild("Music").AddComponent<Slider>();
  third.AddComponent<S_VolumeControl>().musicVolumeSlider = music3;
  third.SetActive(true);
  // Checked without running a frame: the widgets are adopted during activation, and a menu that
  // sets only its music slider is accepted.
  EXPECT_FLOAT_EQ(music3.Value(), 0.5f);
  music3.SetValue(0.1f);
  EXPECT_NEAR(w.Level("MusicVolume"), -20.0f, 1e-4);
}

TEST(VolumeControl, LosingTheFocusOrBeingDisabledFlushesSliderChanges) {
  VolumeWorld w;
  w.Wake();
  w.music.SetValue(0.3f);
  ASSERT_TRUE(w.store->HasPendingChanges());
  w.engine.SetApplicationFocus(true);  // no change: nothing delivered
  EXPECT_TRUE(w.store->HasPendingChanges());
  w.engine.SetApplicationFocus(false);
  EXPECT_FALSE(w.store->HasPendingChanges());
  // Focus is given back so that the flush further down can only come from disabling the control.
  w.engine.SetApplicationFocus(true);
  w.sound.SetValue(0.3f);
  ASSERT_TRUE(w.store->HasPendingChanges());
  w.control->SetEnabled(false);
  EXPECT_FALSE(w.store->HasPendingChanges());
}

}  // namespace
