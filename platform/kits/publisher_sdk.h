#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/engine.h"

namespace platform {

class PreferenceStore;

// The stores a build can be published on, with the SDK's own numbers.
enum class PublishPlatform : std::int32_t {
  Hw = 100,
  HwOverseas = 101,
  Oppo = 102,
  Vivo = 103,
  Google = 104,
  Toutiao = 105,
  Xm = 106,
  Mz = 107,
  HwQg = 108,
  OppoQg = 109,
  VivoQg = 110,
  Qq = 111,
  Wx = 112,
  Bilibili = 113,
  Zfb = 114,
  BdQg = 115,
  TtoQg = 116,
  W4399 = 117,
};

// "Vivo" for Vivo; the number as text for a value outside the enumeration.
[[nodiscard]] std::string PublishPlatformName(PublishPlatform platform);
// A platform by its exact name ("Vivo") or its number ("103"); nothing for anything else.
[[nodiscard]] std::optional<PublishPlatform> ParsePublishPlatform(std::string_view text);

// The SDK's native message receiver: one handler per message id.
class NativeMessageReceiver {
 public:
  using Handler = std::function<void(const std::string& id)>;

  // False for an empty id or one that already has a handler.
  bool AddHandler(const std::string& id, Handler handler);
  // False for an empty id or one without a handler.
  bool RemoveHandler(const std::string& id);
  // Calls the id's handler with the id; false when the id has none.
  bool Dispatch(const std::string& id);
  [[nodiscard]] std::vector<std::string> Ids() const;

 private:
  std::map<std::string, Handler, std::less<>> handlers_;
};

// What the publisher's services SDK offers the game, as far as this edition uses it: the
// advert component, the native message receiver and the anti-addiction component. Every
// advert call succeeds, is counted with its last argument list and is logged as
// "sdk: <Call> [<args>]". A rewarded video delivers its first argument as a native message
// `rewardDelay` seconds of game time later (at the start of the first frame at or past that
// time); while one is pending, AdvertShowing() is true (a window covers the screen with an
// "advert" panel meanwhile). An engine service and subsystem: constructing registers it,
// destroying takes it out.
class PublisherSdk final : public EngineSubsystem {
 public:
  using Args = std::vector<std::string>;
  struct CallRecord {
    int count = 0;
    Args lastArgs;
  };

  static constexpr double kDefaultRewardDelay = 2.0;

  // `store` is the preference store that clearing the package data empties (may be null).
  PublisherSdk(Engine& engine, PreferenceStore* store, double rewardDelay = kDefaultRewardDelay);
  ~PublisherSdk() override;
  PublisherSdk(const PublisherSdk&) = delete;
  PublisherSdk& operator=(const PublisherSdk&) = delete;

  // Advert component.
  bool ShowInterstitialAd(const Args& args);
  bool ShowBaoXiang(const Args& args);
  bool ShowRewardVideo(const Args& args);
  bool ShowOpeningReward(const Args& args);
  bool OpenPrivacyPolicy(const Args& args);
  bool OpenCustomerService(const Args& args);
  bool OpenMoreGames(const Args& args);
  // Deletes every key of the preference store and flushes: the app's data is gone for good.
  bool CleanPackage(const Args& args);
  void SetCurrentPlatform(PublishPlatform platform);
  [[nodiscard]] std::optional<PublishPlatform> CurrentPlatform() const { return platform_; }
  bool ReInit();

  // Anti-addiction component.
  void ShowLoadingPanel(bool shown);
  void ShowLogCanvas(bool shown);
  [[nodiscard]] bool LoadingPanelShown() const { return loadingPanel_; }
  [[nodiscard]] bool LogCanvasShown() const { return logCanvas_; }

  [[nodiscard]] NativeMessageReceiver& Receiver() { return receiver_; }
  [[nodiscard]] const NativeMessageReceiver& Receiver() const { return receiver_; }

  // Calls by name ("ShowInterstitialAd", ...), in name order.
  [[nodiscard]] const std::map<std::string, CallRecord, std::less<>>& Calls() const {
    return calls_;
  }
  [[nodiscard]] int CallCount(std::string_view call) const;
  [[nodiscard]] bool AdvertShowing() const { return !pendingRewards_.empty(); }
  [[nodiscard]] double RewardDelay() const { return rewardDelay_; }

  void InputUpdate() override;

 private:
  bool Record(std::string_view call, const Args& args);

  struct PendingReward {
    double due;
    std::string id;
  };

  Engine& engine_;
  PreferenceStore* store_;
  double rewardDelay_;
  std::optional<PublishPlatform> platform_;
  bool loadingPanel_ = true;
  bool logCanvas_ = true;
  NativeMessageReceiver receiver_;
  std::map<std::string, CallRecord, std::less<>> calls_;
  std::vector<PendingReward> pendingRewards_;
};

}  // namespace platform
