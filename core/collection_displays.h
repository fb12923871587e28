#pragma once

#include <string>

#include "core/duck_collection.h"
#include "platform/engine/component.h"
#include "platform/engine/ref.h"

namespace platform {
class TextWidget;
}

// Shows, for one duck colour, how many ducks of it the level has (`amountLabel`) and how many
// are found (`foundLabel`). Refreshed each time it is enabled, not on collection changes.
class S_DucksCounterDisplayerByType final : public platform::Component {
 public:
  S_Duck::DuckColor color = S_Duck::DuckColor::Yellow;
  platform::Ref<S_DucksCounter> duckCounter;
  platform::Ref<platform::TextWidget> amountLabel;
  platform::Ref<platform::TextWidget> foundLabel;

  void UpdateDisplay();
  void OnEnable() override;
};

// Shows "Total Completion: " and the collection percentage rounded to a whole number (halves
// away from zero), then "%". Refreshed each time it is enabled.
class S_TotalCompletionDisplayer final : public platform::Component {
 public:
  static std::string TEXT;
  platform::Ref<S_DucksCounter> ducksCounter;
  platform::Ref<platform::TextWidget> textLabel;

  void UpdateDisplay();
  void OnEnable() override;
};
