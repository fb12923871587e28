// The run report's "chronometer" section: the level chronometer's times and whether it runs.
//
//   "chronometer": {"elapsed": 15.0, "best": 7200.0, "running": true}
//
// Left out when no chronometer is loaded.

#include <optional>

#include <nlohmann/json.hpp>

#include "core/chronometer.h"
#include "game/report.h"
#include "platform/engine/engine.h"

namespace {

std::optional<nlohmann::ordered_json> WriteChronometer(const duckhouse::ReportContext& context) {
  const auto* chrono = context.engine.FindComponent<S_Chronometer>();
  if (!chrono) return std::nullopt;
  nlohmann::ordered_json section;
  section["elapsed"] = duckhouse::ReportedFloat(chrono->elapsedTime);
  section["best"] = duckhouse::ReportedFloat(chrono->bestTime);
  section["running"] = chrono->isRunning;
  return section;
}

[[maybe_unused]] const bool registered =
    duckhouse::ReportSections::Register({.name = "chronometer",
                                         .order = 800,
                                         .phase = duckhouse::ReportPhase::Live,
                                         .write = WriteChronometer});

}  // namespace
