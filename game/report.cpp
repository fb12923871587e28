/*
 * Builds a run's JSON report from a table of named sections, each with a writer, a phase and an
 * order number. Gather runs the writers of one phase and stores what they return; Finish sorts the
 * stored entries into one object. Gather therefore has to run for each wanted phase before Finish,
 * while the things its writers read still exist. Further sections join the table through
 * ReportSections::Register.
 */
#include "game/report.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include <fmt/format.h>

#include "platform/engine/engine.h"
#include "platform/prefs/preference_store.h"

namespace duckhouse {
namespace {

using nlohmann::ordered_json;

std::optional<ordered_json> SceneSection(const ReportContext& context) {
  const platform::Scene* scene = context.engine.ActiveScene();
  // JSON null keeps the section in the report; nullopt would leave it out.
  if (!scene) return ordered_json(nullptr);
  return ordered_json(scene->Name());
}

std::optional<ordered_json> LogSection(const ReportContext& context) {
  ordered_json log = ordered_json::object();
  log["info"] = context.log.info;
  log["warning"] = context.log.warning;
  log["error"] = context.log.error;
  return log;
}

std::optional<ordered_json> PrefsSection(const ReportContext& context) {
  if (!context.prefs) return std::nullopt;
  ordered_json prefs = ordered_json::object();
  for (const platform::PreferenceEntry& entry : context.prefs->Entries()) {
    ordered_json item = ordered_json::object();
    item["kind"] = std::string(platform::PreferenceKindName(entry.Kind()));
    // Stored directly, a float would be widened to double, and 0.1f would appear as
    // 0.10000000149011612.
    if (const float* f = std::get_if<float>(&entry.value)) {
      item["value"] = ReportedFloat(*f);
    } else {
      std::visit([&](const auto& v) { item["value"] = v; }, entry.value);
    }
    prefs[entry.key] = std::move(item);
  }
  return prefs;
}

std::optional<ordered_json> ScriptSection(const ReportContext& context) {
  // A null pointer leaves the section out, while an empty list still gives {"failed": []}.
  if (!context.failedSteps) return std::nullopt;
  ordered_json failed = ordered_json::array();
  for (const StepFailure& f : *context.failedSteps)
    failed.push_back({{"line", f.line}, {"message", f.message}});
  return ordered_json{{"failed", std::move(failed)}};
}

// Built on the first call, so a Register that runs while another file's constants are being
// initialised finds the table ready, whatever the order of initialisation. The sections below go
// in first, so a later registration under the same name replaces them.
std::map<std::string, ReportSection, std::less<>>& Table() {
  static std::map<std::string, ReportSection, std::less<>> table = [] {
    std::map<std::string, ReportSection, std::less<>> t;
    auto add = [&](ReportSection s) {
      // Copied first, because `s` itself is moved in the next statement.
      std::string name = s.name;
      t.insert_or_assign(std::move(name), std::move(s));
    };
    add({.name = "scene", .order = 100, .phase = ReportPhase::Live, .write = SceneSection});
    add({.name = "frame",
         .order = 200,
         .phase = ReportPhase::Live,
         .write = [](const ReportContext& c) -> std::optional<ordered_json> {
           return ordered_json(c.frames);
         }});
    add({.name = "time",
         .order = 300,
         .phase = ReportPhase::Live,
         .write = [](const ReportContext& c) -> std::optional<ordered_json> {
           return ordered_json(ReportedTime(c.time));
         }});
    add({.name = "log", .order = 500, .phase = ReportPhase::AfterQuit, .write = LogSection});
    add({.name = "prefs", .order = 600, .phase = ReportPhase::AfterQuit, .write = PrefsSection});
    add({.name = "script", .order = 550, .phase = ReportPhase::AfterQuit, .write = ScriptSection});
    add({.name = "prefsWritable",
         .order = 650,
         .phase = ReportPhase::AfterQuit,
         .write = [](const ReportContext& c) -> std::optional<ordered_json> {
           if (!c.prefs) return std::nullopt;
           return ordered_json(c.prefs->IsPersistent() && c.prefs->AllSaved());
         }});
    return t;
  }();
  return table;
}

}  // namespace

// The constant true lets registrations be chained with && in an initialiser.
bool ReportSections::Register(ReportSection section) {
  std::string name = section.name;
  Table().insert_or_assign(std::move(name), std::move(section));
  return true;
}

std::vector<std::string> ReportSections::Names() {
  std::vector<std::string> names;
  for (const auto& [name, section] : Table())
    names.push_back(name);
  return names;
}

// Entries add up over calls. Gathering a phase twice stores its sections twice, and Finish then
// keeps the later value.
void ReportBuilder::Gather(ReportPhase phase, const ReportContext& context) {
  for (const auto& [name, section] : Table()) {
    if (section.phase != phase || !section.write) continue;
    if (std::optional<ordered_json> value = section.write(context))
      entries_.push_back({section.order, name, std::move(*value)});
  }
}

ordered_json ReportBuilder::Finish() const {
  std::vector<const Entry*> sorted;
  for (const Entry& e : entries_)
    sorted.push_back(&e);
  // ordered_json keeps the order of insertion, so this sort decides the order of the output:
  // "script" (550) comes before "prefs" (600). Equal orders fall back to the name.
  std::stable_sort(sorted.begin(), sorted.end(), [](const Entry* a, const Entry* b) {
    return a->order != b->order ? a->order < b->order : a->name < b->name;
  });
  ordered_json report = ordered_json::object();
  for (const Entry* e : sorted)
    report[e->name] = e->value;
  return report;
}

// Rounds to nine decimals to hide binary residue: 0.1 + 0.2 is 0.30000000000000004 as a double and
// is reported as 0.3.
double ReportedTime(double seconds) {
  if (!std::isfinite(seconds)) return seconds;
  return std::round(seconds * 1e9) / 1e9;
}

// Goes by way of the shortest text: 0.1f becomes "0.1", which is read back as the double nearest
// to 0.1. Infinities and NaN skip the detour.
double ReportedFloat(float value) {
  if (!std::isfinite(value)) return static_cast<double>(value);
  return std::strtod(fmt::format("{}", value).c_str(), nullptr);
}

}  // namespace duckhouse
