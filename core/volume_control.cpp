/*
 * Moves volume settings between the menu widgets, the preference store and the audio mixer. A
 * widget change runs a handler, which writes the store and sets a mixer parameter; LoadSettings
 * goes the other way and then pushes the result through the same path. The mute flag is read back
 * from the store, so it holds even with no toggle set. One instance lives on across levels, and a
 * later one passes its widgets to it in Awake.
 */
#include "core/volume_control.h"

#include <algorithm>
#include <cmath>

#include "core/save_keys.h"
#include "platform/audio/audio_system.h"
#include "platform/engine/engine.h"
#include "platform/prefs/preference_store.h"
#include "platform/reflect/registration.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"

DH_COMPONENT(S_VolumeControl, platform::Component, masterVolumeSlider, musicVolumeSlider,
             soundVolumeSlider, muteToggle, audioMixer, OnMasterVolumeChanged, OnMusicVolumeChanged,
             OnSoundVolumeChanged, OnMuteToggleChanged, SetVolumeByKey, LoadSettings, SaveSettings)

namespace {

constexpr float kSilent = -80.0f;

// Handlers fall back to full volume when a slider is not set, while LoadSettings falls back to the
// stored value.
float SliderValue(const platform::Ref<platform::Slider>& slider, float fallback) {
  const platform::Slider* s = slider.Get();
  return s ? s->Value() : fallback;
}

}  // namespace

float S_VolumeControl::ToDecibels(float volume) {
  // Written as a negated test so that NaN, which fails every comparison, is silent too. Above 0
  // the logarithm applies: 1 gives 0 dB and 0.5 about -6.02 dB.
  if (!(volume > 0.0f)) return kSilent;
  return 20.0f * std::log10(volume);
}

// Looked up again on each use and null when the engine has no such service, so callers check the
// result.
platform::PreferenceStore* S_VolumeControl::Store() const {
  return GetEngine().Service<platform::PreferenceStore>();
}

platform::AudioMixer* S_VolumeControl::Mixer() const {
  auto* audio = GetEngine().Service<platform::AudioSystem>();
  return audio ? audio->FindMixer(audioMixer) : nullptr;
}

// Without a mixer this does nothing, but the callers' writes to the store still happen.
void S_VolumeControl::SetParameter(std::string_view name, float decibels) const {
  if (platform::AudioMixer* mixer = Mixer()) mixer->SetFloat(name, decibels);
}

bool S_VolumeControl::StoredMute() const {
  const platform::PreferenceStore* store = Store();
  return store && store->GetInt(MuteKey, save_keys::kDefaultMute) == 1;
}

void S_VolumeControl::Awake() {
  if (_inst && _inst.Get() != this) {
    S_VolumeControl& first = *_inst;
    GetEngine().Destroy(*this);  // first: the scene's calls to this one are skipped from now on
    // Adopt copies this object's widget references after Destroy was called, so this relies on the
    // object staying readable until Awake returns.
    first.Adopt(*this);
    return;
  }
  _inst = this;
  // Only this object is kept: one that sits in a menu's UI leaves it rather than keep the
  // whole menu alive.
  if (GetObject().Parent()) GetObject().SetParent(nullptr);
  GetEngine().DontDestroyOnLoad(GetObject());
}

void S_VolumeControl::Start() {
  LoadSettings();
}

void S_VolumeControl::OnDisable() {
  SaveSettings();
}

// The listeners capture this instance, so they must come off before it goes; a widget that
// outlives it would otherwise call into a dead object.
void S_VolumeControl::OnDestroy() {
  StopListening();
}

void S_VolumeControl::StopListening() {
  // Only listeners added by Adopt are removed; handlers bound by the scene are not touched.
  if (!listening_) return;
  listening_ = false;
  if (platform::Slider* s = masterVolumeSlider.Get()) s->onValueChanged.RemoveListener(this);
  if (platform::Slider* s = musicVolumeSlider.Get()) s->onValueChanged.RemoveListener(this);
  if (platform::Slider* s = soundVolumeSlider.Get()) s->onValueChanged.RemoveListener(this);
  if (platform::Toggle* t = muteToggle.Get()) t->onValueChanged.RemoveListener(this);
}

void S_VolumeControl::Adopt(const S_VolumeControl& other) {
  // Must come before the references are overwritten, because the old widgets can be reached only
  // through them. The mixer name is not taken over, so this instance keeps driving its own mixer.
  StopListening();
  masterVolumeSlider = other.masterVolumeSlider;
  musicVolumeSlider = other.musicVolumeSlider;
  soundVolumeSlider = other.soundVolumeSlider;
  muteToggle = other.muteToggle;
  if (platform::Slider* s = masterVolumeSlider.Get())
    s->onValueChanged.AddListener(this, [this](float) { OnMasterVolumeChanged(); });
  if (platform::Slider* s = musicVolumeSlider.Get())
    s->onValueChanged.AddListener(this, [this](float) { OnMusicVolumeChanged(); });
  if (platform::Slider* s = soundVolumeSlider.Get())
    s->onValueChanged.AddListener(this, [this](float) { OnSoundVolumeChanged(); });
  if (platform::Toggle* t = muteToggle.Get())
    t->onValueChanged.AddListener(this, [this](bool) { OnMuteToggleChanged(); });
  listening_ = true;
  // Runs last so that the new widgets are already listened to when they receive the stored values.
  LoadSettings();
}

void S_VolumeControl::OnApplicationFocus(bool hasFocus) {
  if (!hasFocus) SaveSettings();
}

void S_VolumeControl::OnMasterVolumeChanged() {
  SetVolumeByKey(std::string(MasterVolumeKey), SliderValue(masterVolumeSlider, 1.0f));
}

void S_VolumeControl::OnMusicVolumeChanged() {
  SetVolumeByKey(std::string(MusicVolumeKey), SliderValue(musicVolumeSlider, 1.0f));
}

void S_VolumeControl::OnSoundVolumeChanged() {
  SetVolumeByKey(std::string(SoundVolumeKey), SliderValue(soundVolumeSlider, 1.0f));
}

void S_VolumeControl::OnMuteToggleChanged() {
  const platform::Toggle* toggle = muteToggle.Get();
  const bool muted = toggle && toggle->IsOn();
  // Set directly and not through SetVolumeByKey, which would consult the stored flag before it is
  // updated below. Unmuting takes the level from the slider, so 0.5 returns to about -6.02 dB. The
  // stored master volume is not changed by muting.
  SetParameter(MasterVolumeKey,
               muted ? kSilent : ToDecibels(SliderValue(masterVolumeSlider, 1.0f)));
  if (platform::PreferenceStore* store = Store()) {
    store->SetInt(MuteKey, muted ? 1 : 0);
    store->Flush();
  }
}

// The key names both the store entry and the mixer parameter, so the two must be spelled alike.
// The volume is stored as given; the limit to 0..1 is applied on loading.
void S_VolumeControl::SetVolumeByKey(std::string key, float volume) {
  if (platform::PreferenceStore* store = Store()) store->SetFloat(key, volume);
  SetParameter(key, ToDecibels(volume));
  // Comes last because the line above may have just made the master audible. Moving the master
  // slider to 0.5 while muted stores 0.5, sets about -6.02 dB and then returns to -80.
  if (StoredMute()) SetParameter(MasterVolumeKey, kSilent);
}

void S_VolumeControl::LoadSettings() {
  const platform::PreferenceStore* store = Store();
  // A stored value that is not a number reads as the default; others are kept to 0..1.
  auto stored = [&](std::string_view key) {
    const float v =
        store ? store->GetFloat(key, save_keys::kDefaultVolume) : save_keys::kDefaultVolume;
    // The NaN test is needed because clamp would hand NaN back unchanged. A stored 1.7 becomes 1
    // and -0.2 becomes 0.
    return std::isnan(v) ? save_keys::kDefaultVolume : std::clamp(v, 0.0f, 1.0f);
  };
  // All four settings are read before any widget is touched, since the handlers run by the widgets
  // write to the same keys.
  const float master = stored(MasterVolumeKey);
  const float music = stored(MusicVolumeKey);
  const float sound = stored(SoundVolumeKey);
  const bool muted = StoredMute();
  // Setting the widgets runs the handlers the scene binds to them.
  if (platform::Slider* s = masterVolumeSlider.Get()) s->SetValue(master);
  if (platform::Slider* s = musicVolumeSlider.Get()) s->SetValue(music);
  if (platform::Slider* s = soundVolumeSlider.Get()) s->SetValue(sound);
  if (muted) {
    if (platform::Toggle* t = muteToggle.Get()) t->SetIsOn(true);
  }
  // Applied even if no handler ran, so the mixer is set up without sliders as well. The value is
  // read back from the slider, so the store and mixer match what it shows. This also writes the
  // default for a key that was absent.
  SetVolumeByKey(std::string(MasterVolumeKey), SliderValue(masterVolumeSlider, master));
  SetVolumeByKey(std::string(MusicVolumeKey), SliderValue(musicVolumeSlider, music));
  SetVolumeByKey(std::string(SoundVolumeKey), SliderValue(soundVolumeSlider, sound));
  if (muted) SetParameter(MasterVolumeKey, kSilent);
}

void S_VolumeControl::SaveSettings() {
  if (platform::PreferenceStore* store = Store()) store->Flush();
}
