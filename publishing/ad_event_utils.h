#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/ref.h"

namespace platform {
class Engine;
class Graphic;
}  // namespace platform

// Static helpers of the publishing layer: rich-text colouring and sizing for log lines, the
// SDK's advert calls and toasts. The advert calls go to the engine's PublisherSdk and do
// nothing (with a warning) in a run that has none; their success results are ignored.
class AdEventUtils {
 public:
  AdEventUtils() = delete;

  static const std::array<std::string, 16> Hex;

  // Eight upper-case hexadecimal digits RRGGBBAA: per channel n = channel × 255 truncated
  // toward zero, the low byte of n in two's complement. A product that is not a number or
  // lies outside the 32-bit range counts as -2147483648 (whose low byte is 00).
  [[nodiscard]] static std::string ToHexString(const platform::Color& color);
  // "<color=#RRGGBBAA>s</color>".
  [[nodiscard]] static std::string SetColor(std::string_view s, const platform::Color& color);
  // "<size=N>s</size>".
  [[nodiscard]] static std::string SetSize(std::string_view s, std::int32_t size);
  // Writes `t` to the log at information level and returns it unchanged.
  template <class T>
  static T Log(T t) {
    platform::Log::Info(t);
    return t;
  }

  // Toasts through Notification (its "Notification" template).
  static void Notify(platform::Engine& engine, const std::string& s, float seconds);
  static void Notify(platform::Engine& engine, const std::string& s, const platform::Color& bgColor,
                     float seconds);

  static void ShowInterstitialAd(platform::Engine& engine);
  static void BaoXiang(platform::Engine& engine);
  // A rewarded video that no reward handler of the game waits for; a missing or empty
  // list becomes one empty text.
  static void BaoXiangReward(platform::Engine& engine, std::vector<std::string> args = {});
};

// A holder of one UI graphic reference for level data; no behaviour.
class TT : public platform::Component {
 public:
  platform::Ref<platform::Graphic> con;
};

// A level-editor annotation: show the annotated field only while `TargetFieldName` has
// `TargetFieldValue`. Nothing reads it at run time.
struct DisplayAttribute {
  std::string TargetFieldName;
  std::string TargetFieldValue;
  bool Operator = true;
};
