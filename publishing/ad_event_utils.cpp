/*
 * Formats colour and size tags for rich text and forwards advert and toast requests to the
 * engine's services. Tagged text is built purely from the arguments, with SetColor relying on
 * ToHexString for its digits. Each advert call first looks up the SDK through one helper and goes
 * no further when that returns null, so callers need no check of their own.
 */
#include "publishing/ad_event_utils.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "platform/engine/engine.h"
#include "platform/kits/publisher_sdk.h"
#include "platform/reflect/registration.h"
#include "platform/ui/graphic.h"
#include "publishing/notification.h"

const std::array<std::string, 16> AdEventUtils::Hex{"0", "1", "2", "3", "4", "5", "6", "7",
                                                    "8", "9", "A", "B", "C", "D", "E", "F"};

namespace {

// channel × 255 truncated toward zero; the float-to-integer conversion is only made for a
// product that fits, since any other is undefined in C++.
std::int32_t ChannelNumber(float channel) {
  const float product = channel * 255.0f;
  constexpr float kLimit = 2147483648.0f;  // 2^31, exact in a float
  // The bounds differ because -2^31 itself fits in 32 bits while +2^31 does not.
  if (std::isnan(product) || product >= kLimit || product < -kLimit)
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(product);
}

// Returns null after logging which call was dropped, so each caller tests the pointer before using
// it.
platform::PublisherSdk* SdkOf(platform::Engine& engine, std::string_view call) {
  auto* sdk = engine.Service<platform::PublisherSdk>();
  if (!sdk) platform::Log::Warning(fmt::format("AdEventUtils.{}: no SDK in this run", call));
  return sdk;
}

}  // namespace

std::string AdEventUtils::ToHexString(const platform::Color& color) {
  std::string out;
  for (float channel : {color.r, color.g, color.b, color.a}) {
    // The unsigned cast wraps negatives, so the shift and masks below pick the low byte's two
    // digits: 0.5 gives 127 and "7F", 1.5 gives 382 (0x17E) and "7E", -0.1 gives -25 and "E7".
    // Channels are wrapped, not clamped.
    const auto n = static_cast<std::uint32_t>(ChannelNumber(channel));
    out += Hex[(n >> 4) & 15];
    out += Hex[n & 15];
  }
  return out;
}

std::string AdEventUtils::SetColor(std::string_view s, const platform::Color& color) {
  return fmt::format("<color=#{}>{}</color>", ToHexString(color), s);
}

std::string AdEventUtils::SetSize(std::string_view s, std::int32_t size) {
  return fmt::format("<size={0}>{1}</size>", size, s);
}

void AdEventUtils::Notify(platform::Engine& engine, const std::string& s, float seconds) {
  Notification::Instance(engine).Notify(s, seconds);
}

void AdEventUtils::Notify(platform::Engine& engine, const std::string& s,
                          const platform::Color& bgColor, float seconds) {
  Notification::Instance(engine).Notify(s, bgColor, seconds);
}

void AdEventUtils::ShowInterstitialAd(platform::Engine& engine) {
  if (auto* sdk = SdkOf(engine, "ShowInterstitialAd")) sdk->ShowInterstitialAd({});
}

void AdEventUtils::BaoXiang(platform::Engine& engine) {
  if (auto* sdk = SdkOf(engine, "BaoXiang")) sdk->ShowBaoXiang({});
}

void AdEventUtils::BaoXiangReward(platform::Engine& engine, std::vector<std::string> args) {
  if (args.empty()) args = {""};
  if (auto* sdk = SdkOf(engine, "BaoXiangReward")) sdk->ShowRewardVideo(args);
}

DH_COMPONENT(TT, platform::Component, con)
