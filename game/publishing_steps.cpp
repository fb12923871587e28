// The publisher SDK stand-in of a run (`--reward-delay`), the "sdk" step (a native message
// to the SDK's receiver) and the "message" step (a configuration message to
// AutoTester.Receiver), and the report's "adverts", "cheats" and "rewards" sections.

#include <memory>
#include <optional>
#include <set>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/save_keys.h"
#include "game/report.h"
#include "game/runner.h"
#include "game/runner_services.h"
#include "game/script.h"
#include "game/script_steps.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/kits/publisher_sdk.h"
#include "platform/prefs/preference_store.h"
#include "publishing/advert_overlay.h"
#include "publishing/cheat_codes.h"
#include "publishing/store_pages.h"

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Keeps the SDK and the overlay that works on it together. Members are built in the order of
// declaration and destroyed in reverse, so the overlay's constructor can take sdk_ by reference,
// and the overlay is gone before the SDK is. Swapping the two declarations would hand the overlay
// an SDK that is not yet constructed.
class PublisherService final : public duckhouse::RunnerService {
 public:
  PublisherService(platform::Engine& engine, platform::PreferenceStore& prefs, double rewardDelay)
      : sdk_(engine, &prefs, rewardDelay), overlay_(engine, sdk_) {}

 private:
  platform::PublisherSdk sdk_;  // registers itself with the engine
  AdvertOverlay overlay_;       // after the SDK: sees a reward granted in the same frame
};

// Registration is a side effect of initialising this constant, which nothing reads, hence
// maybe_unused. The service itself is made only when `create` is called with a run's setup.
[[maybe_unused]] const bool serviceRegistered = duckhouse::RunnerServices::Register(
    {.name = "publisher",
     .order = 300,
     .create = [](duckhouse::RunSetup& setup) -> std::unique_ptr<duckhouse::RunnerService> {
       return std::make_unique<PublisherService>(setup.engine, setup.prefs,
                                                 setup.options.rewardDelay);
     }});

// Relies on the validator registered with the step: operator[] on a const json needs the member to
// exist, and get_ref throws if the id is not a string. A run without an SDK fails the step,
// whereas an id without a handler only leaves a line in the log. The id is borrowed from `step`,
// not copied.
void ApplySdk(const json& step, duckhouse::StepContext& context) {
  const auto& id = step["sdk"]["id"].get_ref<const std::string&>();
  auto* sdk = context.engine.Service<platform::PublisherSdk>();
  if (!sdk) {
    context.Fail("sdk: this run has no publisher SDK");
    return;
  }
  // A message nobody waits for is dropped, as the SDK does.
  if (!sdk->Receiver().Dispatch(id))
    platform::Log::Info(fmt::format("sdk: no handler for message {}", id));
}

// The tester is found through its static Instance and not through the engine's services. If none
// is alive when the step is applied, the step fails and nothing is sent.
void ApplyMessage(const json& step, duckhouse::StepContext& context) {
  AutoTester* tester = AutoTester::Instance.Get();
  if (!tester) {
    context.Fail("message: no AutoTester is alive");
    return;
  }
  tester->Receiver(step["message"].get<std::string>());
}

// The && puts both registrations into one initialiser. They run from left to right, and "message"
// is registered only if registering "sdk" returned true.
[[maybe_unused]] const bool stepsRegistered =
    duckhouse::ScriptSteps::Register({.name = "sdk",
                                      .extraMembers = {},
                                      .validate = duckhouse::step_shapes::Sdk,
                                      .apply = ApplySdk}) &&
    duckhouse::ScriptSteps::Register({.name = "message",
                                      .extraMembers = {},
                                      .validate = duckhouse::step_shapes::Message,
                                      .apply = ApplyMessage});

// An absent key counts as false, and so does a stored 0; 1 or another non-zero integer counts as
// true.
bool StoredFlag(const platform::PreferenceStore& prefs, const std::string& key) {
  return prefs.HasKey(key) && prefs.GetInt(key, 0) != 0;
}

// All three sections belong to the Live phase, because their writers look up services or
// components in the engine. A writer that returns nullopt leaves its section out of the report.
// The order numbers put adverts before cheats and cheats before rewards.
[[maybe_unused]] const bool sectionsRegistered =
    duckhouse::ReportSections::Register(
        {.name = "adverts",
         .order = 1500,
         .phase = duckhouse::ReportPhase::Live,
         .write = [](const duckhouse::ReportContext& context) -> std::optional<ordered_json> {
           const auto* sdk = context.engine.Service<platform::PublisherSdk>();
           if (!sdk) return std::nullopt;
           // An SDK with no recorded calls gives an empty object, which differs from a run without
           // an SDK, where the section is absent.
           ordered_json adverts = ordered_json::object();
           for (const auto& [call, record] : sdk->Calls())
             adverts[call] = {{"count", record.count}, {"lastArgs", record.lastArgs}};
           return adverts;
         }}) &&
    duckhouse::ReportSections::Register(
        {.name = "cheats",
         .order = 1510,
         .phase = duckhouse::ReportPhase::Live,
         .write = [](const duckhouse::ReportContext& context) -> std::optional<ordered_json> {
           if (!context.prefs) return std::nullopt;
           // The prefixes read outside the cheat screen, and those of the entries on screen.
           std::set<std::string> prefixes{std::string(save_keys::kSteamCheatPrefix),
                                          std::string(save_keys::kDiscordCheatPrefix)};
           // The set merges repeated prefixes, so two entries that share one, or an entry that
           // uses one of the two above, give a single member. It also iterates in sorted order, so
           // the report does not depend on the order in which the components are found.
           for (const FollowCheatCode* entry : context.engine.FindComponents<FollowCheatCode>())
             prefixes.insert(entry->CheatKeyPrefix);
           ordered_json cheats = ordered_json::object();
           for (const std::string& prefix : prefixes) {
             cheats[prefix] = {
                 {"unlocked", StoredFlag(*context.prefs, save_keys::CheatUnlockedKey(prefix))},
                 {"activated", StoredFlag(*context.prefs, save_keys::CheatActivatedKey(prefix))}};
           }
           return cheats;
         }}) &&
    duckhouse::ReportSections::Register(
        {.name = "rewards",
         .order = 1520,
         .phase = duckhouse::ReportPhase::Live,
         .write = [](const duckhouse::ReportContext& context) -> std::optional<ordered_json> {
           const auto* sdk = context.engine.Service<platform::PublisherSdk>();
           if (!sdk) return std::nullopt;
           return ordered_json(sdk->Receiver().Ids());
         }});

}  // namespace
