#pragma once

#include "platform/engine/engine.h"
#include "platform/engine/ref.h"

namespace platform {
class PublisherSdk;
}

// What the player sees of a rewarded video: while the SDK shows one, a panel reading
// "advert" covers the screen (on top of every canvas, catching every click); it goes when
// the reward is granted. The panel lives in the persistent scene, so a scene load under it
// does not remove it. An engine subsystem: constructing registers it, destroying takes the
// panel and the registration out.
class AdvertOverlay final : public platform::EngineSubsystem {
 public:
  static constexpr int kSortingOrder = 32000;

  AdvertOverlay(platform::Engine& engine, platform::PublisherSdk& sdk);
  ~AdvertOverlay() override;
  AdvertOverlay(const AdvertOverlay&) = delete;
  AdvertOverlay& operator=(const AdvertOverlay&) = delete;

  [[nodiscard]] bool Shown() const { return static_cast<bool>(panel_); }

  void InputUpdate() override;

 private:
  void Show();
  void Hide();

  platform::Engine& engine_;
  platform::PublisherSdk& sdk_;
  platform::Ref<platform::Object> panel_;
};
