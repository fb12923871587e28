#pragma once

#include <string>
#include <unordered_map>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"

namespace platform {
class TextWidget;
}

// The menu's saved score: progress out of 100 ducks, the current run's time and the best
// finished time, each part shown only when its data is stored. Read once, when it starts.
//
// Vertical (one part a line):         Progress - 37/100
//                                     Current Time - 12:34
//                                     Best Finished Time - 05:59
// Horizontal: "Progress - 37/100 | Current Time - 12:34 | Best Finished Time - 05:59".
class S_MenuScoreDisplayer : public platform::Component {
 public:
  static std::string TEXT1;  // "Progress - "
  static std::string TEXT2;  // "Current Time - "
  static std::string TEXT3;  // "Best Finished Time - "
  static constexpr float kFallbackBestTime = 360.0f;
  static constexpr float kFallbackCurrentTime = 6000.0f;

  platform::Ref<platform::TextWidget> textLabel;
  bool addAmountDucks = true;
  bool addCurrentTime = true;
  bool addBestTime = true;
  bool isVertical = true;
  std::unordered_map<std::string, bool> collectedDucks;
  float amountDucks = 0;
  float bestTime = 0;
  float currentTime = 0;

  // Reads the stored collection and times; a part whose data is absent (or whose collection
  // does not load) is switched off.
  void LoadData();
  // Writes ComposeText() to the label, when there is one.
  void UpdateDisplay();
  [[nodiscard]] std::string ComposeText() const;
  [[nodiscard]] std::string GetFormattedTime(float time) const;

  void Start() override;
};
