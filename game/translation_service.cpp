// The packaged resources of a run, the language it plays in (`--language`), and the report's
// "translation" section.

#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "game/report.h"
#include "game/runner.h"
#include "game/runner_services.h"
#include "platform/engine/engine.h"
#include "platform/engine/resources.h"
#include "translation/translator.h"
#include "translation/translator_manager.h"

namespace {

using nlohmann::ordered_json;

// The text resources of the data folder ("translation", ...), for the start-up hooks.
class ResourcesService final : public duckhouse::RunnerService {
 public:
  ResourcesService(platform::Engine& engine, const std::filesystem::path& data)
      : engine_(engine), resources_(data) {
    engine_.SetService<platform::Resources>(&resources_);
  }
  ~ResourcesService() override { engine_.SetService<platform::Resources>(nullptr); }

 private:
  platform::Engine& engine_;
  platform::Resources resources_;
};

// Chooses whether the start-up translation reads the table, and leaves the process as it
// found it: a run in the same process (tests) starts untranslated again.
class TranslationService final : public duckhouse::RunnerService {
 public:
  explicit TranslationService(bool useTable) {
    TranslatorManager::Reset();
    TranslatorManager::SetUseTable(useTable);
  }
  ~TranslationService() override { TranslatorManager::Reset(); }
};

// {"enabled": bool, "entries": n, "lookups": n, "notFound": n, "translators": n}: whether the
// configuration passed its check, the table's entries, the lookups made, those that found
// nothing, and the Translator components still in the loaded scenes (each removes itself
// once it has translated its object, so any left over has not run).
std::optional<ordered_json> WriteTranslation(const duckhouse::ReportContext& context) {
  const TranslatorManager::Counts counts = TranslatorManager::GetCounts();
  ordered_json section;
  section["enabled"] = TranslatorManager::Config() != nullptr;
  section["entries"] = counts.entries;
  section["lookups"] = counts.lookups;
  section["notFound"] = counts.notFound;
  section["translators"] = context.engine.FindComponents<Translator>().size();
  return section;
}

[[maybe_unused]] const bool registered =
    duckhouse::RunnerServices::Register(
        {.name = "resources",
         .order = 50,
         .create = [](duckhouse::RunSetup& setup) -> std::unique_ptr<duckhouse::RunnerService> {
           if (setup.engine.Service<platform::Resources>()) return nullptr;
           return std::make_unique<ResourcesService>(setup.engine, setup.options.data);
         }}) &&
    duckhouse::RunnerServices::Register(
        {.name = "translation",
         .order = 60,
         .create = [](duckhouse::RunSetup& setup) -> std::unique_ptr<duckhouse::RunnerService> {
           return std::make_unique<TranslationService>(setup.options.language != "en");
         }}) &&
    duckhouse::ReportSections::Register({.name = "translation",
                                         .order = 1400,
                                         .phase = duckhouse::ReportPhase::Live,
                                         .write = WriteTranslation});

}  // namespace
