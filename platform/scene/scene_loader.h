#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/reflect/type_info.h"
#include "platform/reflect/value.h"

namespace platform {

// A checked scene or template as authoring checks see it: every object it builds, template
// instances included, in creation order, with the component fields as set by the data
// (handles and level-bound events read as none: they name objects that do not exist yet).
struct SceneDataComponent {
  const TypeInfo* type = nullptr;
  bool enabled = true;
  std::vector<std::pair<const MemberInfo*, Value>> fields;

  // The value given for `field`, or null when the data does not set it.
  [[nodiscard]] const Value* Field(std::string_view field) const;
};
struct SceneDataObject {
  std::string file;  // the data file the object is written in ("data/templates/X.json")
  std::string id;    // its id in that file
  std::string name;
  std::string path;  // names from the root: "Canvas/Panel/Label"
  bool active = true;
  std::vector<SceneDataComponent> components;
};
struct SceneData {
  std::string name;  // scene or template name
  std::string file;
  std::vector<SceneDataObject> objects;
};

// A level-authoring rule run over every checked scene by `duckhouse check` (and by
// SceneLoader::CheckScene). It appends one line per problem, in the loader's error form
// "file: object <id>: field <name>: what".
using AuthoringCheck =
    std::function<void(const SceneData& scene, std::vector<std::string>& errors)>;

// The registered authoring checks. Gameplay code adds its own from a static registration
// object or a start-up hook; checks run in the order they were added.
class AuthoringChecks {
 public:
  static void Add(std::string name, AuthoringCheck check);
  static const std::vector<std::pair<std::string, AuthoringCheck>>& All();
};

// The scene and template loader over a data folder: `<dir>/scenes/<Name>.json` and
// `<dir>/templates/<Name>.json` (format: platform/scene/README.md).
//
// Preparing a scene or template reads and validates the whole file, the templates it
// instantiates included, before anything is created. Every problem is collected as one line
// "file: object <id>: field <name>: what"; a file with problems gives no builder, and
// PrepareScene / PrepareTemplate log each line as an error. A builder creates the objects
// inside one Engine batch, so the components wake together once all fields are set.
//
// Prepared files are kept: preparing the same name again reuses the checked data.
// Names are plain file names: a name with a path separator or ".." is rejected.
class SceneLoader final : public SceneSource {
 public:
  explicit SceneLoader(std::filesystem::path dataDir);
  ~SceneLoader() override;
  SceneLoader(const SceneLoader&) = delete;
  SceneLoader& operator=(const SceneLoader&) = delete;

  ObjectBuilder PrepareScene(std::string_view name) override;
  ObjectBuilder PrepareTemplate(std::string_view name) override;
  bool HasTemplate(std::string_view name) override;

  // Validation only: the error lines of a scene or template (empty when it is sound). A
  // scene's lines include those of the registered authoring checks.
  std::vector<std::string> CheckScene(std::string_view name);
  std::vector<std::string> CheckTemplate(std::string_view name);
  // The checked content of a scene (null with `errors` filled when it has problems).
  std::shared_ptr<const SceneData> SceneContent(std::string_view name,
                                                std::vector<std::string>& errors);

  // A builder for scene text given directly, labelled `file` in error lines; templates it
  // names come from the data folder. Empty with `errors` filled when the text has problems.
  ObjectBuilder PrepareText(std::string file, std::string_view text,
                            std::vector<std::string>& errors);

  // Names of the scenes and templates present in the data folder, sorted.
  [[nodiscard]] std::vector<std::string> SceneNames() const;
  [[nodiscard]] std::vector<std::string> TemplateNames() const;
  [[nodiscard]] const std::filesystem::path& DataDir() const { return dataDir_; }

  // Forgets prepared files (data edited on disk is read again).
  void ClearCache();

  struct Impl;

 private:
  std::filesystem::path dataDir_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
