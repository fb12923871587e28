/*
 * Ties callbacks to event ids so that the publisher SDK can run them when its message arrives.
 * AcquireEvent and PostReward both go through InternalEvent, which records the event and registers
 * a handler with the SDK's receiver; releasing undoes both. A single manager, found through
 * `instance` and kept across scene loads, owns the table, and disabling it releases whatever is
 * left.
 */
#include "publishing/ad_event_manager.h"

#include <algorithm>
#include <random>
#include <vector>

#include <fmt/format.h>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/kits/publisher_sdk.h"
#include "platform/reflect/registration.h"
#include "publishing/ad_event_utils.h"

std::mutex AdEventManager::SyncRoot;
platform::Ref<AdEventManager> AdEventManager::instance;

namespace {

const platform::Color kCyan{0, 1, 1, 1};
const platform::Color kMagenta{1, 0, 1, 1};
const platform::Color kGreen{0, 1, 0, 1};
const platform::Color kRed{1, 0, 0, 1};

std::string ResultWord(bool ok) {
  return ok ? AdEventUtils::SetColor("success", kGreen) : AdEventUtils::SetColor("failure", kRed);
}

}  // namespace

// Formats 128 random bits as five hexadecimal groups of 8, 4, 4, 4 and 12 digits.
std::string NewEventId() {
  static std::mt19937_64 generator{std::random_device{}()};
  std::uint64_t high = generator();
  std::uint64_t low = generator();
  // Only the top digit of the third group is replaced: 0x1234 becomes 0x4234.
  high = (high & ~std::uint64_t{0xF000}) | 0x4000;                       // version 4
  // Clearing the top two bits and setting the highest makes the fourth group start with 8, 9, a or
  // b.
  low = (low & ~(std::uint64_t{0xC} << 60)) | (std::uint64_t{8} << 60);  // variant 10xx
  return fmt::format("{:08x}-{:04x}-{:04x}-{:04x}-{:012x}", high >> 32, (high >> 16) & 0xFFFF,
                     high & 0xFFFF, low >> 48, low & 0xFFFFFFFFFFFFULL);
}

void AutoEvent::Release() const {
  AdEventManager::ReleaseEvent(*this);
}

void AutoEvent::PostEvent() const {
  AdEventManager* manager = AdEventManager::instance.Get();
  platform::PublisherSdk* sdk = manager ? manager->Sdk() : nullptr;
  // Both a missing manager and a missing SDK service end here, with a warning and no call to the
  // action.
  if (!sdk) {
    platform::Log::Warning("AutoEvent: no SDK to show a rewarded video for " + EventId);
    return;
  }
  sdk->ShowRewardVideo({EventId});
}

AdEventManager& AdEventManager::Instance(platform::Engine& engine) {
  if (AdEventManager* live = instance.Get()) return *live;
  std::lock_guard lock(SyncRoot);
  if (AdEventManager* live = instance.Get()) return *live;
  platform::Object& object = engine.CreateObject("AdEventManager");
  engine.DontDestroyOnLoad(object);
  AdEventManager& manager = object.AddComponent<AdEventManager>();
  instance = platform::Ref<AdEventManager>(&manager);
  return manager;
}

AutoEvent AdEventManager::AcquireEvent(platform::Engine& engine, AutoEvent::ActionType action) {
  return Instance(engine).InternalAcquireEvent(std::move(action));
}

void AdEventManager::ReleaseEvent(const AutoEvent& event) {
  ReleaseEvent(event.EventId);
}

void AdEventManager::ReleaseEvent(const std::string& eventId) {
  // Nothing is registered without a live manager.
  if (AdEventManager* live = instance.Get()) live->InternalReleaseEvent(eventId);
}

void AdEventManager::PostReward(platform::Engine& engine, AutoEvent::ActionType action) {
  if (!action) return;
  AutoEvent event(std::move(action));
  // Rewards share one fixed id, so registering a new one first releases the previous reward's
  // handler.
  event.EventId = kRewardId;
  // The handler is registered before the video is requested, so it is in place when the reward
  // message comes.
  Instance(engine).InternalEvent(event).PostEvent();
}

platform::PublisherSdk* AdEventManager::Sdk() const {
  return GetEngine().Service<platform::PublisherSdk>();
}

AutoEvent AdEventManager::InternalAcquireEvent(AutoEvent::ActionType action) {
  return InternalEvent(AutoEvent(std::move(action)));
}

AutoEvent AdEventManager::InternalEvent(AutoEvent event) {
  // An id has at most one handler, so the old one is removed from the receiver before the new one
  // is added.
  if (events.contains(event.EventId)) InternalReleaseEvent(event.EventId);
  events.insert_or_assign(event.EventId, event);
  bool accepted = false;
  // Without an SDK the event still enters the table and is returned; only the log reports the
  // failure.
  if (platform::PublisherSdk* sdk = Sdk()) {
    accepted = sdk->Receiver().AddHandler(
        event.EventId, [id = event.EventId, action = event.Action](const std::string& messageId) {
          if (messageId == id && action) action();
        });
  }
  platform::Log::Info(AdEventUtils::SetColor(
      "event:" + event.EventId + " register " + ResultWord(accepted), kCyan));
  return event;
}

void AdEventManager::InternalReleaseEvent(const std::string& eventId) {
  auto it = events.find(eventId);
  // Unknown ids are ignored silently, which makes releasing an event twice harmless.
  if (it == events.end()) return;
  events.erase(it);
  platform::PublisherSdk* sdk = Sdk();
  const bool removed = sdk && sdk->Receiver().RemoveHandler(eventId);
  platform::Log::Info(
      AdEventUtils::SetColor("event:" + eventId + " unregister " + ResultWord(removed), kMagenta));
}

void AdEventManager::Awake() {
  if (AdEventManager* live = instance.Get(); live && live != this) {
    // A manager placed in a scene while another lives: the first keeps the table.
    platform::Log::Warning("AdEventManager: another instance is alive; this one removes itself",
                           &GetObject());
    GetEngine().Destroy(*this);
    return;
  }
  instance = platform::Ref<AdEventManager>(this);
  platform::Object* root = &GetObject();
  // The topmost parent is the one marked, so a manager nested in a scene hierarchy is kept along
  // with its ancestors.
  while (root->Parent())
    root = root->Parent();
  GetEngine().DontDestroyOnLoad(*root);
}

void AdEventManager::OnEnable() {
  events = {};
}

void AdEventManager::OnDisable() {
  // The ids are copied first because InternalReleaseEvent erases from `events` and still uses the
  // id afterwards.
  std::vector<std::string> ids;
  for (const auto& entry : events)
    ids.push_back(entry.first);
  // Sorting makes the order of releases and log lines independent of the table's own order.
  std::sort(ids.begin(), ids.end());
  for (const std::string& id : ids)
    InternalReleaseEvent(id);
  events.clear();
}

DH_COMPONENT(AdEventManager, platform::Component)
