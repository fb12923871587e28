/*
 * Builds the menu's score text from saved data. Start calls LoadData and then UpdateDisplay, and
 * the order matters: LoadData fills the values and clears the flag of a part without data, and
 * ComposeText relies on both. Flags are only ever cleared here, so a part switched off beforehand
 * stays off.
 */
#include "core/menu_score.h"

#include <optional>
#include <utility>

#include "core/play_time.h"
#include "core/save_keys.h"
#include "core/save_store.h"
#include "platform/reflect/registration.h"
#include "platform/ui/text.h"

// Shared by all displayers. The trailing space is part of each label, since ComposeText appends
// the value directly.
std::string S_MenuScoreDisplayer::TEXT1 = "Progress - ";
std::string S_MenuScoreDisplayer::TEXT2 = "Current Time - ";
std::string S_MenuScoreDisplayer::TEXT3 = "Best Finished Time - ";

void S_MenuScoreDisplayer::LoadData() {
  // An absent key and a collection that fails to load both end as an empty optional, so one test
  // below covers them.
  auto collection =
      SaveStore::KeyExists(save_keys::kLevel1HouseDucks)
          ? SaveStore::TryLoad<std::unordered_map<std::string, bool>>(save_keys::kLevel1HouseDucks)
          : std::nullopt;
  if (collection) {
    collectedDucks = std::move(*collection);
    // Counts entries, whatever their bool value is.
    amountDucks = static_cast<float>(collectedDucks.size());
  } else {
    addAmountDucks = false;
  }
  if (SaveStore::KeyExists(save_keys::kLevel1HouseBestTime)) {
    // An existing key with an unusable value keeps the part visible with the fallback: 360 seconds
    // reads "06:00".
    bestTime = LoadStoredTime(save_keys::kLevel1HouseBestTime, kFallbackBestTime);
  } else {
    addBestTime = false;
    bestTime = kFallbackBestTime;
  }
  if (SaveStore::KeyExists(save_keys::kLevel1HouseCurrentTime)) {
    // The fallback of 6000 seconds is 100 minutes, which the formatter holds to "99:00".
    currentTime = LoadStoredTime(save_keys::kLevel1HouseCurrentTime, kFallbackCurrentTime);
  } else {
    addCurrentTime = false;
  }
}

std::string S_MenuScoreDisplayer::ComposeText() const {
  std::string text;
  std::string separator = " | ";
  // Appended piece by piece: a string plus temporaries trips GCC 12's -Wrestrict false
  // positive at -O3.
  if (isVertical) separator = "\n";
  if (addAmountDucks) {
    text += TEXT1;
    text += FloatText(amountDucks);
    text += isVertical ? "/100\n" : "/100 | ";
  }
  if (addCurrentTime) {
    text += TEXT2;
    text += GetFormattedTime(currentTime);
    text += separator;
  }
  // Comes last, so it adds no separator after itself.
  if (addBestTime) {
    text += TEXT3;
    text += GetFormattedTime(bestTime);
  }
  return text;
}

void S_MenuScoreDisplayer::UpdateDisplay() {
  if (platform::TextWidget* label = textLabel.Get()) label->text = ComposeText();
}

std::string S_MenuScoreDisplayer::GetFormattedTime(float time) const {
  return FormatPlayTime(time);
}

void S_MenuScoreDisplayer::Start() {
  LoadData();
  UpdateDisplay();
}

DH_COMPONENT(S_MenuScoreDisplayer, platform::Component, TEXT1, TEXT2, TEXT3, textLabel,
             addAmountDucks, addCurrentTime, addBestTime, isVertical, amountDucks, bestTime,
             currentTime, LoadData, UpdateDisplay, GetFormattedTime)
DH_ATTRIBUTE(S_MenuScoreDisplayer, TEXT1, TranslateAttribute)
DH_ATTRIBUTE(S_MenuScoreDisplayer, TEXT2, TranslateAttribute)
DH_ATTRIBUTE(S_MenuScoreDisplayer, TEXT3, TranslateAttribute)
