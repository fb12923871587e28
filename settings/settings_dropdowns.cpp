/*
 * Connects four settings dropdowns to GameSettingsManager. Each finds its widget in Awake, fills
 * the options and shows the current setting silently; the change listener is attached after that,
 * so setting up a control does not write a setting. The resolution and screen-mode dropdowns also
 * rebuild themselves whenever they are enabled and, after a delay, when ResolutionChanged is
 * raised. That event is raised by the choices they pass on, so picking an entry in one refreshes
 * the other too.
 */
#include "settings/settings_dropdowns.h"

#include "platform/display/display.h"
#include "platform/engine/object.h"
#include "platform/reflect/registration.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/text.h"
#include "settings/game_settings_manager.h"
#include "settings/widget_finder.h"

DH_COMPONENT(FrameRateDropDown, platform::Component, targetElement, OnValueChange)
DH_COMPONENT(QualityDropdown, platform::Component, targetElement, OnValueChange)
DH_COMPONENT(ResolutionDropdown, platform::Component, targetElement, OnValueChange, RefreshControl,
             RefreshControlDelayed)
DH_COMPONENT(ScreenModeDropdown, platform::Component, targetElement, OnValueChange, RefreshControl,
             RefreshControlDelayed)

namespace {

using settings_detail::FindWidget;

// Shows entry `index`, or nothing selected for -1, without telling the listeners.
void ShowSelection(platform::Dropdown& dropdown, int index) {
  dropdown.SetValueWithoutNotify(index);
  dropdown.RefreshShownValue();
  // Runs after the refresh, so the caption stays blank whatever the refresh wrote there.
  if (index < 0) {
    if (platform::TextWidget* caption = dropdown.captionText.Get()) caption->text.clear();
  }
}

}  // namespace

// Frame rate.

void FrameRateDropDown::Awake() {
  platform::Dropdown* dropdown =
      FindWidget(*this, targetElement,
                 "[FramerateDropdown] No dropdown component could be found on this object.");
  if (!dropdown) return;
  dropdown->ClearOptions();
  // These entries stand for targetFrameRates[1] to [5] in the same order; a change to either list
  // has to be made in both.
  dropdown->AddOptions({"30", "60", "90", "120", "240"});
  // Applies the stored cap and writes back the index used, so Start reads a valid one.
  GameSettingsManager::RestoreTargetFrameRate();
}

void FrameRateDropDown::Start() {
  platform::Dropdown* dropdown = targetElement.Get();
  if (!dropdown) return;
  // The selection is shown before the listener is added, so opening the screen does not change the
  // stored index.
  ShowSelection(*dropdown, GameSettingsManager::GetTargetFrameRateIndex());
  dropdown->onValueChanged.AddListener(this, &FrameRateDropDown::OnValueChange);
}

void FrameRateDropDown::OnValueChange(int index) {
  // Skips table index 0: entry 2 ("90") becomes index 3. Entry 4 is stored as index 5, although a
  // stored 0 shows as entry 4 as well.
  GameSettingsManager::SetTargetFrameRateIndex(index + 1);
}

void FrameRateDropDown::OnDestroy() {
  // The widget may outlive this component, and a listener left behind would call into a destroyed
  // object.
  if (platform::Dropdown* dropdown = targetElement.Get())
    dropdown->onValueChanged.RemoveListener(this, &FrameRateDropDown::OnValueChange);
}

// Quality.

void QualityDropdown::Awake() {
  platform::Dropdown* dropdown =
      FindWidget(*this, targetElement,
                 "[QualityDropdown] No dropdown component could be found on this object.");
  if (!dropdown) return;
  // Re-applies all stored settings, volumes included, and not just the quality. It runs before
  // Start reads the level to show.
  GameSettingsManager::RestoreSettings();
  dropdown->ClearOptions();
  dropdown->AddOptions(GameSettingsManager::GFXQualityLevels());
}

void QualityDropdown::Start() {
  platform::Dropdown* dropdown = targetElement.Get();
  if (!dropdown) return;
  const platform::Display* display = GameSettingsManager::Platform().display;
  ShowSelection(*dropdown, display ? display->QualityLevel() : 0);
  dropdown->onValueChanged.AddListener(this, &QualityDropdown::OnValueChange);
}

void QualityDropdown::OnValueChange(int index) {
  GameSettingsManager::SetGFXQualityLevelIndex(index);
}

void QualityDropdown::OnDestroy() {
  if (platform::Dropdown* dropdown = targetElement.Get())
    dropdown->onValueChanged.RemoveListener(this, &QualityDropdown::OnValueChange);
}

// Resolution.

void ResolutionDropdown::Awake() {
  FindWidget(*this, targetElement,
             "[ResolutionDropdown] No dropdown component could be found on this object.");
}

// Rebuilding on each enable picks up changes that were announced while the dropdown was hidden.
void ResolutionDropdown::OnEnable() {
  RefreshControl();
}

void ResolutionDropdown::Start() {
  if (platform::Dropdown* dropdown = targetElement.Get()) ShowSelection(*dropdown, shown_);
  // Stays subscribed until OnDestroy, even while disabled, which is why RefreshControlDelayed has
  // to test whether the object is active.
  GameSettingsManager::ResolutionChanged.Add(this, &ResolutionDropdown::RefreshControlDelayed);
}

void ResolutionDropdown::OnDestroy() {
  GameSettingsManager::ResolutionChanged.Remove(this, &ResolutionDropdown::RefreshControlDelayed);
  if (platform::Dropdown* dropdown = targetElement.Get())
    dropdown->onValueChanged.RemoveListener(this, &ResolutionDropdown::OnValueChange);
}

void ResolutionDropdown::RefreshControl() {
  platform::Dropdown* dropdown = targetElement.Get();
  if (!dropdown) return;
  dropdown->ClearOptions();
  // RefreshControl runs many times over the dropdown's life; without this, each run would add
  // another listener and one choice would be applied repeatedly. It also drops listeners that
  // others attached to the widget.
  dropdown->onValueChanged.RemoveAllListeners();
  // Has to come before the index is read: ScreenResolutions rebuilds the list that
  // GetScreenResolutionIndex searches.
  dropdown->AddOptions(GameSettingsManager::ScreenResolutions());
  shown_ = GameSettingsManager::GetScreenResolutionIndex();
  ShowSelection(*dropdown, shown_);
  dropdown->onValueChanged.AddListener(this, &ResolutionDropdown::OnValueChange);
}

void ResolutionDropdown::RefreshControlDelayed() {
  // A request while the dropdown is hidden is dropped; it is rebuilt when next enabled.
  if (GetObject().ActiveInHierarchy()) StartSequence(RefreshControlSequence());
}

platform::Sequence ResolutionDropdown::RefreshControlSequence() {
  // The event is raised right after the change is requested, so the display is read only after
  // this wait, when the new size has had time to take effect. Each event starts its own wait; a
  // repeated rebuild just shows the latest state.
  co_await platform::WaitSeconds{0.85};
  RefreshControl();
}

void ResolutionDropdown::OnValueChange(int index) {
  // The entry index can be passed on unchanged because the options were built in the order of
  // Resolutions.
  GameSettingsManager::SetScreenResolutionIndex(index);
}

// Screen mode.

void ScreenModeDropdown::Awake() {
  FindWidget(*this, targetElement,
             "[ScreenModeDropdown] No dropdown component could be found on this object.");
}

void ScreenModeDropdown::OnEnable() {
  RefreshControl();
}

void ScreenModeDropdown::Start() {
  GameSettingsManager::ResolutionChanged.Add(this, &ScreenModeDropdown::RefreshControlDelayed);
}

void ScreenModeDropdown::OnDestroy() {
  GameSettingsManager::ResolutionChanged.Remove(this, &ScreenModeDropdown::RefreshControlDelayed);
  if (platform::Dropdown* dropdown = targetElement.Get())
    dropdown->onValueChanged.RemoveListener(this, &ScreenModeDropdown::OnValueChange);
}

void ScreenModeDropdown::RefreshControl() {
  platform::Dropdown* dropdown = targetElement.Get();
  if (!dropdown) return;
  dropdown->ClearOptions();
  dropdown->onValueChanged.RemoveAllListeners();
  // The entry's position is used directly as the mode's number, both when shown and when chosen,
  // so the order of ScreenModes must follow the values of FullScreenMode.
  dropdown->AddOptions(
      {GameSettingsManager::ScreenModes.begin(), GameSettingsManager::ScreenModes.end()});
  ShowSelection(*dropdown, GameSettingsManager::GetScreenModeIndex());
  dropdown->onValueChanged.AddListener(this, &ScreenModeDropdown::OnValueChange);
}

void ScreenModeDropdown::RefreshControlDelayed() {
  // If hidden, nothing is started; OnEnable rebuilds the list later.
  if (GetObject().ActiveInHierarchy()) StartSequence(RefreshControlSequence());
}

platform::Sequence ScreenModeDropdown::RefreshControlSequence() {
  // Puts the re-read off to the next physics step, so it does not run inside the event call that
  // announced the request.
  co_await platform::NextPhysicsStep{};
  RefreshControl();
}

void ScreenModeDropdown::OnValueChange(int index) {
  GameSettingsManager::SetScreenModeIndex(index);
}
