/*
 * Collects every S_ID component of a scene, counts how often each ID text occurs, then writes one
 * error for each entry whose text is empty or occurs more than once. The check adds itself to the
 * authoring checks during static initialisation.
 */
#include "game/duck_id_check.h"

#include <string_view>
#include <unordered_map>

#include <fmt/format.h>

#include "core/duck_collection.h"
#include "platform/reflect/type_info.h"
#include "platform/scene/scene_loader.h"

namespace {

struct Entry {
  const platform::SceneDataObject* object;
  std::string id;
};

}  // namespace

void CheckUniqueIDs(const platform::SceneData& scene, std::vector<std::string>& errors) {
  const platform::TypeInfo& idType = platform::TypeOf<S_ID>();
  std::vector<Entry> entries;
  std::unordered_map<std::string_view, int> uses;
  for (const platform::SceneDataObject& object : scene.objects) {
    for (const platform::SceneDataComponent& component : object.components) {
      if (!component.type || !component.type->DerivesFrom(idType)) continue;
      const platform::Value* value = component.Field("uniqueID");
      const std::string* text = value ? value->AsText() : nullptr;
      // A missing field or a value that isn't text is kept as an empty ID, so it is reported
      // below.
      entries.push_back({&object, text ? *text : std::string()});
    }
  }
  // The map's keys are views into the strings of `entries`, so `entries` must not grow or change
  // from here on.
  for (const Entry& entry : entries)
    ++uses[entry.id];
  // Every holder of a shared ID gets a line: the IDs "a", "a", "b" give two errors.
  for (const Entry& entry : entries) {
    if (!entry.id.empty() && uses[entry.id] == 1) continue;
    errors.push_back(fmt::format("{}: object {}: field S_ID.uniqueID: {}Has No or Same ID",
                                 entry.object->file, entry.object->id, entry.object->name));
  }
}

namespace {

const bool registered = [] {
  platform::AuthoringChecks::Add("unique IDs", CheckUniqueIDs);
  return true;
}();

}  // namespace
