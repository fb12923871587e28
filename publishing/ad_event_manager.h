#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "publishing/auto_event.h"

namespace platform {
class PublisherSdk;
}

// Connects reward requests to the SDK's native messages: registers each event's action with
// the SDK's receiver under the event's id, runs it when that message arrives, and takes the
// registration out again when the event is released or the manager disabled. Every
// registration and release is logged in coloured rich text:
//   "<color=#00FFFFFF>event:<id> register <color=#00FF00FF>success</color></color>"
// One instance survives scene loads; a second one placed in a scene removes itself.
class AdEventManager : public platform::Component {
 public:
  static constexpr int executionOrder = -1000;
  // The one reward id of the game.
  static constexpr const char* kRewardId = "0327707308931";

  static std::mutex SyncRoot;
  static platform::Ref<AdEventManager> instance;

  // The live instance, created on first use on a new scene object "AdEventManager" that
  // survives scene loads.
  static AdEventManager& Instance(platform::Engine& engine);

  static AutoEvent AcquireEvent(platform::Engine& engine, AutoEvent::ActionType action);
  static void ReleaseEvent(const AutoEvent& event);
  static void ReleaseEvent(const std::string& eventId);
  // Registers `action` under kRewardId (replacing an earlier registration, so only the
  // newest request is rewarded) and asks the SDK for a rewarded video. An empty action does
  // nothing.
  static void PostReward(platform::Engine& engine, AutoEvent::ActionType action);

  AutoEvent InternalAcquireEvent(AutoEvent::ActionType action);
  AutoEvent InternalEvent(AutoEvent event);
  void InternalReleaseEvent(const std::string& eventId);
  void InternalReleaseEvent(const AutoEvent& event) { InternalReleaseEvent(event.EventId); }

  [[nodiscard]] const std::unordered_map<std::string, AutoEvent>& Events() const { return events; }
  // The engine's SDK, null when the run has none.
  [[nodiscard]] platform::PublisherSdk* Sdk() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::unordered_map<std::string, AutoEvent> events;
};
