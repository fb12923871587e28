/*
 * Answers the publisher SDK's calls locally. The calls go through Record, which counts them, keeps
 * their last arguments and logs them. ShowRewardVideo also queues a reward, and InputUpdate later
 * takes the due ones off the queue and dispatches their ids through the receiver. The game has to
 * add its handler for an id before that reward falls due, because a dispatch that finds no handler
 * is not repeated.
 */
#include "platform/kits/publisher_sdk.h"

#include <array>
#include <charconv>
#include <utility>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "platform/engine/log.h"
#include "platform/prefs/preference_store.h"
#include "platform/reflect/registration.h"

namespace platform {
namespace {

// Searched in both directions, by value for printing and by name or number for parsing. An
// enumerator left out here would print as its number and would not parse, even from that number.
constexpr std::array<std::pair<PublishPlatform, std::string_view>, 18> kPlatformNames{{
    {PublishPlatform::Hw, "Hw"},
    {PublishPlatform::HwOverseas, "HwOverseas"},
    {PublishPlatform::Oppo, "Oppo"},
    {PublishPlatform::Vivo, "Vivo"},
    {PublishPlatform::Google, "Google"},
    {PublishPlatform::Toutiao, "Toutiao"},
    {PublishPlatform::Xm, "Xm"},
    {PublishPlatform::Mz, "Mz"},
    {PublishPlatform::HwQg, "HwQg"},
    {PublishPlatform::OppoQg, "OppoQg"},
    {PublishPlatform::VivoQg, "VivoQg"},
    {PublishPlatform::Qq, "Qq"},
    {PublishPlatform::Wx, "Wx"},
    {PublishPlatform::Bilibili, "Bilibili"},
    {PublishPlatform::Zfb, "Zfb"},
    {PublishPlatform::BdQg, "BdQg"},
    {PublishPlatform::TtoQg, "TtoQg"},
    {PublishPlatform::W4399, "W4399"},
}};

}  // namespace

std::string PublishPlatformName(PublishPlatform platform) {
  for (const auto& [value, name] : kPlatformNames) {
    if (value == platform) return std::string(name);
  }
  return std::to_string(static_cast<std::int32_t>(platform));
}

std::optional<PublishPlatform> ParsePublishPlatform(std::string_view text) {
  for (const auto& [value, name] : kPlatformNames) {
    if (name == text) return value;
  }
  std::int32_t number = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, number);
  // from_chars stops at the first character it cannot use, so "103x" yields 103 but leaves ptr
  // short of the end and is refused. A number too large for 32 bits is refused through ec. A clean
  // number such as "99" must still match a table entry below.
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  for (const auto& [value, name] : kPlatformNames) {
    if (static_cast<std::int32_t>(value) == number) return value;
  }
  return std::nullopt;
}

bool NativeMessageReceiver::AddHandler(const std::string& id, Handler handler) {
  // A handler already in place wins; replacing it takes a RemoveHandler first.
  if (id.empty() || handlers_.contains(id)) return false;
  handlers_.emplace(id, std::move(handler));
  return true;
}

bool NativeMessageReceiver::RemoveHandler(const std::string& id) {
  return !id.empty() && handlers_.erase(id) > 0;
}

bool NativeMessageReceiver::Dispatch(const std::string& id) {
  auto it = handlers_.find(id);
  if (it == handlers_.end()) return false;
  // The handler may add or remove handlers: call a copy.
  const Handler handler = it->second;
  // Calling an empty std::function would throw. An id registered with one does nothing but still
  // counts as dispatched.
  if (handler) handler(id);
  return true;
}

std::vector<std::string> NativeMessageReceiver::Ids() const {
  std::vector<std::string> ids;
  for (const auto& entry : handlers_)
    ids.push_back(entry.first);
  return ids;
}

PublisherSdk::PublisherSdk(Engine& engine, PreferenceStore* store, double rewardDelay)
    : engine_(engine), store_(store), rewardDelay_(rewardDelay) {
  engine_.SetService<PublisherSdk>(this);
  engine_.AddSubsystem(this);
}

PublisherSdk::~PublisherSdk() {
  engine_.RemoveSubsystem(this);
  // The service slot is cleared only while it still points here, so that destroying this instance
  // does not unregister another one that took the slot later.
  if (engine_.Service<PublisherSdk>() == this) engine_.SetService<PublisherSdk>(nullptr);
}

bool PublisherSdk::Record(std::string_view call, const Args& args) {
  CallRecord& record = calls_[std::string(call)];
  ++record.count;
  record.lastArgs = args;
  Log::Info(fmt::format("sdk: {} {}", call, args));
  return true;
}

int PublisherSdk::CallCount(std::string_view call) const {
  auto it = calls_.find(call);
  // Uses find because operator[] would add an empty record for a call that was never made.
  return it == calls_.end() ? 0 : it->second.count;
}

bool PublisherSdk::ShowInterstitialAd(const Args& args) {
  return Record("ShowInterstitialAd", args);
}
bool PublisherSdk::ShowBaoXiang(const Args& args) {
  return Record("ShowBaoXiang", args);
}
bool PublisherSdk::ShowRewardVideo(const Args& args) {
  // Counted even without arguments, but then there is no id to deliver and no reward is queued.
  // With the default delay, a video shown at game time 10 falls due at 12.
  Record("ShowRewardVideo", args);
  // The player always watches to the end: the reward follows after the delay.
  if (!args.empty()) pendingRewards_.push_back({engine_.GetTime().time + rewardDelay_, args[0]});
  return true;
}
bool PublisherSdk::ShowOpeningReward(const Args& args) {
  return Record("ShowOpeningReward", args);
}
bool PublisherSdk::OpenPrivacyPolicy(const Args& args) {
  return Record("OpenPrivacyPolicy", args);
}
bool PublisherSdk::OpenCustomerService(const Args& args) {
  return Record("OpenCustomerService", args);
}
bool PublisherSdk::OpenMoreGames(const Args& args) {
  return Record("OpenMoreGames", args);
}

bool PublisherSdk::CleanPackage(const Args& args) {
  Record("CleanPackage", args);
  if (!store_) return true;
  for (const PreferenceEntry& entry : store_->Entries())
    store_->DeleteKey(entry.key);
  // A failed flush is only logged; the caller gets true either way.
  if (!store_->Flush())
    Log::Error("sdk: CleanPackage could not empty the store: " + store_->LastError());
  return true;
}

void PublisherSdk::SetCurrentPlatform(PublishPlatform platform) {
  platform_ = platform;
  Record("SetCurrentPlatform", {PublishPlatformName(platform)});
}

bool PublisherSdk::ReInit() {
  return Record("ReInit", {});
}

void PublisherSdk::ShowLoadingPanel(bool shown) {
  loadingPanel_ = shown;
  Record("ShowLoadingPanel", {shown ? "True" : "False"});
}

void PublisherSdk::ShowLogCanvas(bool shown) {
  logCanvas_ = shown;
  Record("ShowLogCanvas", {shown ? "True" : "False"});
}

void PublisherSdk::InputUpdate() {
  if (pendingRewards_.empty()) return;
  const double now = engine_.GetTime().time;
  // Due ids are collected first and dispatched after the erase, because a handler may show another
  // video and so push onto pendingRewards_ while it is being walked. By the time a handler runs,
  // its own reward no longer counts towards AdvertShowing().
  std::vector<std::string> due;
  std::erase_if(pendingRewards_, [&](const PendingReward& reward) {
    // The small slack absorbs rounding in the game time: a reward due at 12 is granted at
    // 11.9999999999 and does not wait another frame.
    if (reward.due > now + 1e-9) return false;
    due.push_back(reward.id);
    return true;
  });
  for (const std::string& id : due) {
    Log::Info(fmt::format("sdk: reward granted {}", id));
    receiver_.Dispatch(id);
  }
}

}  // namespace platform

DH_ENUM(platform::PublishPlatform, Hw, HwOverseas, Oppo, Vivo, Google, Toutiao, Xm, Mz, HwQg,
        OppoQg, VivoQg, Qq, Wx, Bilibili, Zfb, BdQg, TtoQg, W4399)
