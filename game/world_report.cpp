// The run report's "ducks" and "achievements" sections, and the achievement ledger the run
// keeps as an engine service.

#include <cmath>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "core/achievements.h"
#include "core/duck_collection.h"
#include "game/report.h"
#include "game/runner_services.h"
#include "platform/engine/engine.h"
#include "platform/engine/object.h"
#include "platform/reflect/enum_names.h"

namespace {

using nlohmann::ordered_json;

// Positions to a tenth of a millimetre, as the player section writes them.
double Rounded(float v) {
  // Widened to double first, so scaling and rounding are not done in float: 1.23456 becomes
  // 12345.6, then 12346, and is written as 1.2346.
  return std::round(static_cast<double>(v) * 1e4) / 1e4;
}

// Owns the request ledger and lends the engine a bare pointer to it for as long as the service
// lives. The engine must outlive this object, because the destructor still calls it to withdraw
// the pointer.
class AchievementsService final : public duckhouse::RunnerService {
 public:
  explicit AchievementsService(platform::Engine& engine) : engine_(engine) {
    engine_.SetService<AchievementRequests>(&requests_);
  }
  ~AchievementsService() override { engine_.SetService<AchievementRequests>(nullptr); }

 private:
  platform::Engine& engine_;
  AchievementRequests requests_;
};

// {"collected": n, "total": n, "percentage": p, "byColor": {"Yellow": {...}, ...},
//  "list": [{"id", "name", "color", "position", "collected"}, ...]}; left out when no
// duck registry is loaded.
std::optional<ordered_json> WriteDucks(const duckhouse::ReportContext& context) {
  const auto* counter = context.engine.FindComponent<S_DucksCounter>();
  if (!counter) return std::nullopt;
  ordered_json ducks;
  ducks["collected"] = counter->CollectedCount();
  // Counts references, including those that no longer resolve to a duck. The list below skips such
  // references, so it can be shorter than this total.
  ducks["total"] = counter->allDucks.size();
  ducks["percentage"] = counter->CollectionPercentage();
  ordered_json byColor = ordered_json::object();
  // The cast needs the colour values to run from 0 to kColorCount - 1 without gaps. A colour with
  // no ducks gets no entry, so a reader must treat a missing colour as zero.
  for (int c = 0; c < S_Duck::kColorCount; ++c) {
    const auto color = static_cast<S_Duck::DuckColor>(c);
    const int total = counter->GetTotalCountByType(color);
    if (total == 0) continue;
    byColor[platform::EnumName(color)] = {{"collected", counter->GetCollectedCountByType(color)},
                                          {"total", total}};
  }
  ducks["byColor"] = std::move(byColor);
  ordered_json list = ordered_json::array();
  for (const auto& ref : counter->allDucks) {
    const S_Duck* duck = ref.Get();
    // A reference whose duck is gone resolves to null and has no object to read a name or position
    // from.
    if (!duck) continue;
    const platform::Vec3 p = duck->GetObject().Position();
    list.push_back({{"id", duck->ID()},
                    {"name", duck->GetObject().Name()},
                    {"color", platform::EnumName(duck->duckColor)},
                    {"position", {Rounded(p.x), Rounded(p.y), Rounded(p.z)}},
                    {"collected", duck->IsCollected()}});
  }
  ducks["list"] = std::move(list);
  return ducks;
}

// {"<identifier>": requests, ...}, read after quitting so requests made then count too.
std::optional<ordered_json> WriteAchievements(const duckhouse::ReportContext& context) {
  const auto* requests = context.engine.Service<AchievementRequests>();
  // Without the ledger the section is left out; with a ledger that holds no requests it is an
  // empty object.
  if (!requests) return std::nullopt;
  ordered_json counts = ordered_json::object();
  for (const auto& [identifier, count] : requests->Counts())
    counts[identifier] = count;
  return counts;
}

// Runs during static initialization, purely for its side effects. The ducks are read in the Live
// phase because their scene objects must still exist, while the achievements need only the ledger,
// which therefore has to stay registered until the AfterQuit phase.
const bool registered = [] {
  duckhouse::RunnerServices::Register(
      {.name = "achievements", .order = 300, .create = [](duckhouse::RunSetup& setup) {
         return std::make_unique<AchievementsService>(setup.engine);
       }});
  duckhouse::ReportSections::Register(
      {.name = "ducks", .order = 700, .phase = duckhouse::ReportPhase::Live, .write = WriteDucks});
  duckhouse::ReportSections::Register({.name = "achievements",
                                       .order = 1000,
                                       .phase = duckhouse::ReportPhase::AfterQuit,
                                       .write = WriteAchievements});
  return true;
}();

}  // namespace
