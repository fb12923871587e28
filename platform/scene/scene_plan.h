#pragma once

// The checked form of a scene or template file, shared by the loader's validation
// (scene_validate.cpp) and its builder (scene_build.cpp). Not for use outside platform/scene.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/math.h"
#include "platform/reflect/type_info.h"
#include "platform/reflect/value.h"

namespace platform {

class Object;
class Scene;
struct SceneData;

namespace scene_detail {

// A handle written in the data, resolved when the file is checked: the object it names (an
// index in FilePlan::objects) and, for a component handle, the component type to look for.
struct RefSlot {
  std::ptrdiff_t object = -1;  // -1: a null reference
  const TypeInfo* component = nullptr;
};

struct FieldPlan {
  const MemberInfo* member = nullptr;
  Value value;  // as checked; handles in it are empty placeholders
  // Fields whose type holds references: the slots of the handles in `value`, in the order a
  // depth-first walk of the value meets them (FilePlan::refs[firstRef, firstRef + refCount)).
  std::size_t firstRef = 0;
  std::size_t refCount = 0;
};

struct ComponentPlan {
  const TypeInfo* type = nullptr;
  bool enabled = true;
  std::vector<FieldPlan> fields;
};

struct FilePlan;

struct ObjectPlan {
  std::string id;
  std::string name;
  std::optional<std::string> tag;
  std::optional<bool> active;
  std::optional<int> layer;
  std::optional<Vec3> position;
  std::optional<Vec3> rotation;  // Euler degrees
  std::optional<Vec3> scale;
  std::optional<Value> rect;  // a Record of RectLayout fields
  std::vector<ComponentPlan> components;
  std::ptrdiff_t parent = -1;                // index in FilePlan::objects, -1 for a root
  std::shared_ptr<const FilePlan> instance;  // the template this node instantiates
};

// Heterogeneous look-ups by std::string_view in maps keyed by std::string.
struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct FilePlan {
  std::string name;                 // scene or template name
  std::string file;                 // label used in error lines: "scenes/Menu.json"
  std::vector<ObjectPlan> objects;  // parents before their children, in data order
  std::vector<RefSlot> refs;        // see FieldPlan
  std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> ids;
  bool isTemplate = false;
  // Template levels inside this file: 0 without instances, else one more than the deepest
  // template it instantiates. Bounded, so building and describing a plan recurse a bounded
  // number of times however the plans were cached.
  int nesting = 0;
};

// Reads and checks one file. Templates it instantiates are obtained through `templates`
// (which reports their own errors). Null with `errors` filled when the file has problems.
class TemplateProvider {
 public:
  virtual ~TemplateProvider() = default;
  virtual std::shared_ptr<const FilePlan> Template(const std::string& name,
                                                   std::vector<std::string>& errors) = 0;
  // Template levels between the outermost file being checked and the file being checked now
  // (0 while checking the outermost file itself).
  [[nodiscard]] virtual int Level() const = 0;
};
std::shared_ptr<const FilePlan> CheckFile(std::string name, std::string file, std::string_view text,
                                          bool isTemplate, TemplateProvider& templates,
                                          std::vector<std::string>& errors);

// The attribute marking a field or property that scene data must give as a list of at least
// one element: DH_ATTRIBUTE(S_ButtonPasswordManager, cheatCodeSequence, NotEmptyAttribute).
inline constexpr std::string_view kNotEmptyAttribute = "NotEmptyAttribute";
// One error line per component of `plan` that leaves such a field out or gives it empty.
void CheckNotEmptyFields(const FilePlan& plan, std::vector<std::string>& errors);

// Builds `plan` into `scene` under `parent` (null: roots of the scene); returns the first
// root built.
Object* Build(const FilePlan& plan, Scene& scene, Object* parent);

// The objects a plan builds, for authoring checks.
void Describe(const FilePlan& plan, const std::string& pathPrefix, SceneData& out);

}  // namespace scene_detail
}  // namespace platform
