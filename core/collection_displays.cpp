/*
 * Writes duck counts and the completion percentage into text labels. Both components read
 * S_DucksCounter afresh in UpdateDisplay, which OnEnable calls, and keep no numbers of their own.
 * A missing label is skipped.
 */
#include "core/collection_displays.h"

#include <cmath>

#include <fmt/format.h>

#include "platform/reflect/registration.h"
#include "platform/ui/text.h"

DH_COMPONENT(S_DucksCounterDisplayerByType, platform::Component, color, duckCounter, amountLabel,
             foundLabel, UpdateDisplay)
DH_COMPONENT(S_TotalCompletionDisplayer, platform::Component, TEXT, ducksCounter, textLabel,
             UpdateDisplay)
DH_ATTRIBUTE(S_TotalCompletionDisplayer, TEXT, TranslateAttribute)

std::string S_TotalCompletionDisplayer::TEXT = "Total Completion: ";

void S_DucksCounterDisplayerByType::UpdateDisplay() {
  const S_DucksCounter* counter = duckCounter.Get();
  // Without a counter both labels show 0.
  const int total = counter ? counter->GetTotalCountByType(color) : 0;
  const int found = counter ? counter->GetCollectedCountByType(color) : 0;
  if (platform::TextWidget* label = amountLabel.Get()) label->text = std::to_string(total);
  if (platform::TextWidget* label = foundLabel.Get()) label->text = std::to_string(found);
}

void S_DucksCounterDisplayerByType::OnEnable() {
  UpdateDisplay();
}

void S_TotalCompletionDisplayer::UpdateDisplay() {
  platform::TextWidget* label = textLabel.Get();
  if (!label) return;
  // Stays empty without a counter, so the label then holds just TEXT and the percent sign.
  std::string number;
  if (const S_DucksCounter* counter = ducksCounter.Get()) {
    // std::round takes halves away from zero; printed as a float it needs no integer range.
    const float rounded = std::round(counter->GetCollectionPercentage());
    // 3 of 7 ducks is about 42.857 and prints as 43. The comparison with 0 replaces a negative
    // zero, which would print as -0, and a value that is not finite prints as 0.
    number = std::isfinite(rounded) ? fmt::format("{:.0f}", rounded == 0 ? 0.0f : rounded) : "0";
  }
  label->text = TEXT + number + "%";
}

void S_TotalCompletionDisplayer::OnEnable() {
  UpdateDisplay();
}
