#pragma once

// What the files checking a scene or template file share: the checker of one file's object
// tree (scene_validate.cpp: objects and components; scene_references.cpp: references between
// objects; scene_repeated_keys.cpp: keys written twice) and the conversion of JSON values to
// field values (scene_convert.cpp). Not for use outside platform/scene.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "platform/engine/math.h"
#include "platform/reflect/type_info.h"
#include "platform/reflect/value.h"
#include "platform/scene/scene_json.h"
#include "platform/scene/scene_plan.h"

namespace platform::scene_detail {

// Object nesting in a file, and template nesting from a file down; deeper data is refused,
// not recursed into.
constexpr int kMaxDepth = 64;

// "an integer", "a list", …: a value's kind as error lines name it.
std::string JsonKind(const JsonValue& j);
// "expected <what>, got <kind>".
std::string Expected(std::string_view what, const JsonValue& j);

// Where a value sits, for error lines ("S_Duck.lines[2]"); its text is built only when a
// message needs it.
struct Path {
  const Path* parent = nullptr;
  std::string_view key;
  std::ptrdiff_t index = -1;
  std::string_view prefix;  // of a root: the component type in "Type.field"

  static Path Root(std::string_view key, std::string_view prefix = {}) {
    return Path{nullptr, key, -1, prefix};
  }
  static Path Member(const Path& parent, std::string_view key) {
    return Path{&parent, key, -1, {}};
  }
  static Path Index(const Path& parent, std::size_t index) {
    return Path{&parent, {}, static_cast<std::ptrdiff_t>(index), {}};
  }

  [[nodiscard]] std::string Text() const {
    if (!parent) return prefix.empty() ? std::string(key) : fmt::format("{}.{}", prefix, key);
    if (index >= 0) return fmt::format("{}[{}]", parent->Text(), index);
    return fmt::format("{}.{}", parent->Text(), key);
  }
};

// The component field a conversion fills: references met inside it are recorded against it.
struct FieldSite {
  std::size_t object = 0;  // index of the object in the plan
  std::string_view type;   // "Type" of "Type.field"
  std::string_view field;
  JsonValue value;  // the field's value in the file
};

// A reference found while converting, checked once every id of the file is known.
struct PendingRef {
  FieldSite site;
  JsonValue at;  // the {"ref": ...} value, somewhere inside site.value
  std::string_view target;
  const TypeInfo* component = nullptr;  // null: the object itself
  std::size_t slot = 0;                 // in FilePlan::refs
};

// "Type.field[2].target": the path from a field's value down to a value inside it, spelt as
// Path::Text spells it. Only error lines need it.
std::string PathText(const FieldSite& site, const JsonValue& at);

// Registered types by the names a file uses, each name looked up once per file.
class TypeNames {
 public:
  const TypeInfo* Find(std::string_view name) {
    if (auto it = known_.find(name); it != known_.end()) return it->second;
    const TypeInfo* type = TypeRegistry::Find(name);
    known_.emplace(name, type);  // the name lives in the file's tree, as long as the check
    return type;
  }

 private:
  std::unordered_map<std::string_view, const TypeInfo*> known_;
};

// Members of one type by the field names a file gives it, each name looked up once per file.
class MemberNames {
 public:
  explicit MemberNames(const TypeInfo& type) : type_(type) {}
  const MemberInfo* Find(std::string_view name) {
    for (const auto& [n, m] : known_) {
      if (n == name) return m;
    }
    const MemberInfo* m = type_.FindMember(name);
    known_.emplace_back(name, m);  // the name lives in the file's tree, as long as the check
    return m;
  }

 private:
  const TypeInfo& type_;
  std::vector<std::pair<std::string_view, const MemberInfo*>> known_;
};

inline bool IsRef(const JsonValue& j) {
  return j.IsObject() && j.Contains("ref");
}

// JSON to Value for a declared type. References become empty handles, each with a slot in
// `refs` (null references included, so that slots follow the handles of the value in order);
// those naming an object are listed in `pending` for checking once every id is known.
class Converter {
 public:
  // A converter for values that cannot hold references (positions, rect geometry).
  explicit Converter(TypeNames& types) : types_(types) {}
  Converter(TypeNames& types, const FieldSite& site, std::vector<RefSlot>& refs,
            std::vector<PendingRef>& pending)
      : types_(types), site_(&site), refs_(&refs), pending_(&pending) {}

  // On failure `error` reads "field <path>: what".
  bool Convert(const JsonValue& j, const TypeInfo& type, const Path& path, Value& out,
               std::string& error) {
    std::string why;
    if (!ConvertValue(j, type, path, out, why)) {
      error = why.starts_with("field ") ? why : fmt::format("field {}: {}", path.Text(), why);
      return false;
    }
    return true;
  }

 private:
  bool Fail(std::string& error, std::string what) {
    error = std::move(what);
    return false;
  }
  bool Nested(std::string& error, const Path& path, const std::string& why) {
    error = why.starts_with("field ") ? why : fmt::format("field {}: {}", path.Text(), why);
    return false;
  }

  bool ConvertRef(const JsonValue& j, const TypeInfo& type, Value& out, std::string& error);
  bool ConvertEvent(const JsonValue& j, const TypeInfo& type, const Path& path, Value& out,
                    std::string& error);
  bool ConvertRecord(const JsonValue& j, const TypeInfo& type, const Path& path, Value& out,
                     std::string& error);
  bool ConvertInt(const JsonValue& j, const TypeInfo& type, Value& out, std::string& error);
  bool ConvertValue(const JsonValue& j, const TypeInfo& type, const Path& path, Value& out,
                    std::string& error);

  TypeNames& types_;
  const FieldSite* site_ = nullptr;
  std::vector<RefSlot>* refs_ = nullptr;
  std::vector<PendingRef>* pending_ = nullptr;
};

// Checks one file's object tree into a plan.
class FileChecker {
 public:
  FileChecker(FilePlan& plan, TemplateProvider& templates, std::vector<std::string>& errors)
      : plan_(plan), templates_(templates), errors_(errors) {}

  void Run(const JsonTree& tree) {
    Objects(tree.Root());
    RepeatedKeys(tree);
  }

 private:
  void Objects(const JsonValue& doc);
  void RepeatedKeys(const JsonTree& tree);
  void Error(const std::string& what);
  void ObjectError(const std::string& id, const std::string& what);
  std::optional<Vec3> Vector(const JsonValue& j, const std::string& id, std::string_view key);
  void Transform(const JsonValue& t, ObjectPlan& o);
  void RectField(const JsonValue& r, ObjectPlan& o);
  void Components(const JsonValue& list, std::size_t index);
  MemberNames& MembersOf(const TypeInfo& type);
  bool Field(const TypeInfo& type, MemberNames& members, std::string_view typeName,
             std::string_view name, const JsonValue& value, std::size_t index, ComponentPlan& plan);
  // The scene object at `node`: `parent` is its parent's index in the plan (-1 for a root),
  // `position` its place in the parent's list.
  void Node(const JsonValue& node, std::ptrdiff_t parent, std::size_t position, int depth);
  void Layer(const JsonValue& l, ObjectPlan& o);
  // The components an object will carry once built (a template instance: its root's).
  const std::vector<ComponentPlan>& ComponentsOf(const ObjectPlan& o) const;
  void CheckRefs();

  FilePlan& plan_;
  TemplateProvider& templates_;
  std::vector<std::string>& errors_;
  TypeNames types_;
  std::unordered_map<const TypeInfo*, MemberNames> members_;
  std::vector<PendingRef> pending_;
  std::vector<JsonValue> objectValues_;  // of each object of the plan
};

}  // namespace platform::scene_detail
