// Reading and checking scene and template files: every problem becomes one error line
// "file: object <id>: field <name>: what"; nothing is built from a file with problems.

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include <fmt/format.h>

#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/scene/rect_layout.h"
#include "platform/scene/scene_plan.h"

namespace platform::scene_detail {
namespace {

constexpr int kMaxDepth = 64;  // object nesting; deeper data is refused, not recursed into

struct LayerName {
  std::string_view name;
  int layer;
};
constexpr std::array<LayerName, 5> kLayers = {
    {{"Default", 0}, {"TransparentFX", 1}, {"Ignore Raycast", 2}, {"Water", 4}, {"UI", 5}}};

std::string JsonKind(const json& j) {
  switch (j.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return "a bool";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return "an integer";
    case json::value_t::number_float:
      return "a number";
    case json::value_t::string:
      return "text";
    case json::value_t::array:
      return "a list";
    case json::value_t::object:
      return "an object";
    default:
      return "an unsupported value";
  }
}

std::string Expected(std::string_view what, const json& j) {
  return fmt::format("expected {}, got {}", what, JsonKind(j));
}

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

// A reference found while converting, checked once every id of the file is known.
struct PendingRef {
  std::size_t object = 0;  // the object whose field holds the reference
  std::string field;
  std::string target;
  const TypeInfo* component = nullptr;  // null: the object itself
};

bool IsRef(const json& j) {
  return j.is_object() && j.contains("ref");
}

// JSON to Value for a declared type. In checking mode references become empty handles and
// are recorded in `pending`; in live mode they are resolved against `live`.
class Converter {
 public:
  Converter(std::vector<PendingRef>* pending, std::size_t object)
      : pending_(pending), object_(object) {}
  explicit Converter(const std::unordered_map<std::string, Object*>* live) : live_(live) {}

  // On failure `error` reads "field <path>: what".
  bool Convert(const json& j, const TypeInfo& type, const Path& path, Value& out,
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

  static bool Number(const json& j, double& out) {
    if (!j.is_number()) return false;
    out = j.get<double>();
    return true;
  }

  template <std::size_t N>
  static bool Floats(const json& j, std::array<float, N>& out, const char* const (&keys)[N],
                     std::size_t required, std::string& error, std::string_view what) {
    if (j.is_array()) {
      if (j.size() < required || j.size() > N) {
        error = fmt::format(
            "expected {} as {} numbers, got a list of {}", what,
            required == N ? std::to_string(N) : fmt::format("{} to {}", required, N), j.size());
        return false;
      }
      for (std::size_t i = 0; i < j.size(); ++i) {
        double d = 0;
        if (!Number(j[i], d)) {
          error = fmt::format("{} element {}: {}", what, i, Expected("a number", j[i]));
          return false;
        }
        out[i] = static_cast<float>(d);
      }
      return true;
    }
    if (j.is_object()) {
      std::size_t found = 0;
      for (const auto& [k, v] : j.items()) {
        std::size_t i = 0;
        while (i < N && k != keys[i])
          ++i;
        if (i == N) {
          error = fmt::format("{} has no component \"{}\"", what, k);
          return false;
        }
        double d = 0;
        if (!Number(v, d)) {
          error = fmt::format("{}.{}: {}", what, k, Expected("a number", v));
          return false;
        }
        out[i] = static_cast<float>(d);
        if (i < required) ++found;
      }
      if (found < required) {
        error = fmt::format("{} needs {} components", what, required);
        return false;
      }
      return true;
    }
    error = Expected(fmt::format("{} (a list of numbers or an object)", what), j);
    return false;
  }

  static bool HexColor(std::string_view s, Color& c) {
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    std::array<float, 4> rgba = {1, 1, 1, 1};
    for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
      int v = 0;
      for (std::size_t k = 1; k <= 2; ++k) {
        const char ch = s[i + k];
        int d = 0;
        if (ch >= '0' && ch <= '9') {
          d = ch - '0';
        } else if (ch >= 'a' && ch <= 'f') {
          d = ch - 'a' + 10;
        } else if (ch >= 'A' && ch <= 'F') {
          d = ch - 'A' + 10;
        } else {
          return false;
        }
        v = v * 16 + d;
      }
      rgba[i / 2] = static_cast<float>(v) / 255.0f;
    }
    c = Color{rgba[0], rgba[1], rgba[2], rgba[3]};
    return true;
  }

  bool ConvertRef(const json& j, const TypeInfo& type, const Path& path, Value& out,
                  std::string& error) {
    if (j.is_null()) {
      out = Value::Handle(nullptr);
      return true;
    }
    if (!IsRef(j)) return Fail(error, Expected("a reference {\"ref\": id}", j));
    for (const auto& [k, v] : j.items()) {
      if (k != "ref" && k != "component") {
        return Fail(error, fmt::format("unknown key \"{}\" in a reference", k));
      }
    }
    const json& id = j["ref"];
    if (!id.is_string() || id.get_ref<const std::string&>().empty()) {
      return Fail(error, "\"ref\" must be an object id");
    }
    const TypeInfo* wanted = type.ElementType();  // Object, or a component type
    const TypeInfo* component = nullptr;
    if (j.contains("component")) {
      const json& c = j["component"];
      if (!c.is_string()) return Fail(error, "\"component\" must be a type name");
      component = TypeRegistry::Find(c.get_ref<const std::string&>());
      if (!component || !component->IsComponent()) {
        return Fail(error,
                    fmt::format("unknown component type \"{}\"", c.get_ref<const std::string&>()));
      }
      if (wanted && !wanted->IsComponent() && !wanted->DerivesFrom(*component)) {
        return Fail(error,
                    fmt::format("the field refers to a {}, not a component", wanted->Name()));
      }
      if (wanted && wanted->IsComponent() && !component->DerivesFrom(*wanted)) {
        return Fail(error, fmt::format("a {} is not a {}", component->Name(), wanted->Name()));
      }
    } else if (wanted && wanted->IsComponent()) {
      component = wanted;
    } else if (wanted && wanted != &TypeOf<Object>()) {
      return Fail(error, fmt::format("cannot refer to a {}", wanted->Name()));
    }
    const std::string& target = id.get_ref<const std::string&>();
    if (!live_) {
      pending_->push_back(PendingRef{object_, path.Text(), target, component});
      out = Value::Handle(nullptr);
      return true;
    }
    auto it = live_->find(target);
    if (it == live_->end() || !it->second) {
      return Fail(error, fmt::format("no object with id \"{}\"", target));
    }
    Object* object = it->second;
    if (!component) {
      out = Value::Handle(object);
      return true;
    }
    for (const auto& c : object->Components()) {
      const TypeInfo* t = c->IsAlive() ? TypeRegistry::TypeOf(*c) : nullptr;
      if (t && t->DerivesFrom(*component)) {
        out = Value::Handle(c.get());
        return true;
      }
    }
    return Fail(error, fmt::format("object \"{}\" has no {}", target, component->Name()));
  }

  bool ConvertEvent(const json& j, const TypeInfo& type, const Path& path, Value& out,
                    std::string& error) {
    if (j.is_null()) {
      out = Value::MakeList({});
      return true;
    }
    if (!j.is_array()) return Fail(error, Expected("a list of calls", j));
    const TypeInfo* raised = type.TypeArguments().empty() ? nullptr : type.TypeArguments()[0];
    Value::List calls;
    calls.reserve(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
      const json& call = j[i];
      const Path callPath = Path::Index(path, i);
      const Path targetPath = Path::Member(callPath, "target");
      const Path argPath = Path::Member(callPath, "arg");
      if (!call.is_object()) return Nested(error, callPath, Expected("a call object", call));
      for (const auto& [k, v] : call.items()) {
        if (k != "target" && k != "method" && k != "arg") {
          return Nested(error, callPath, fmt::format("unknown key \"{}\" in a call", k));
        }
      }
      if (!call.contains("target")) return Nested(error, callPath, "a call needs a \"target\"");
      if (!call.contains("method") || !call["method"].is_string()) {
        return Nested(error, callPath, "a call needs a \"method\" name");
      }
      const json& target = call["target"];
      if (!IsRef(target)) return Nested(error, targetPath, Expected("a reference", target));
      const TypeInfo* targetType = &TypeOf<Object>();
      if (target.contains("component")) {
        const json& c = target["component"];
        const TypeInfo* t =
            c.is_string() ? TypeRegistry::Find(c.get_ref<const std::string&>()) : nullptr;
        if (!t || !t->IsComponent()) {
          return Nested(error, targetPath,
                        c.is_string() ? fmt::format("unknown component type \"{}\"",
                                                    c.get_ref<const std::string&>())
                                      : Expected("a component type name", c));
        }
        targetType = t;
      }
      Value targetValue;
      std::string why;
      // A handle to "Object" when no component is named: the call reaches the object.
      const TypeInfo& handleType =
          targetType == &TypeOf<Object>() ? TypeOf<Ref<Object>>() : TypeOf<Ref<Component>>();
      if (!ConvertRef(target, handleType, targetPath, targetValue, why)) {
        return Nested(error, targetPath, why);
      }
      const std::string& method = call["method"].get_ref<const std::string&>();
      std::optional<Value> argument;
      if (call.contains("arg")) {
        const MemberInfo* m = targetType->FindMember(method);
        const TypeInfo* param = nullptr;
        if (m && m->IsMethod() && m->Parameters().size() == 1) param = m->Parameters()[0];
        if (m && (m->IsField() || m->IsProperty())) param = m->ValueType();
        if (param) {
          Value a;
          if (!ConvertValue(call["arg"], *param, argPath, a, why)) {
            return Nested(error, argPath, why);
          }
          argument = std::move(a);
        } else {
          argument = Value();  // let the method check below say what is wrong
        }
      }
      if (!ResolveLevelCall(*targetType, method, argument ? &*argument : nullptr, raised, why)) {
        return Nested(error, callPath, why);
      }
      Value::Record record{{"target", std::move(targetValue)}, {"method", Value(method)}};
      if (argument) record.emplace_back("arg", std::move(*argument));
      calls.push_back(Value::MakeRecord(std::move(record)));
    }
    out = Value::MakeList(std::move(calls));
    return true;
  }

  bool ConvertRecord(const json& j, const TypeInfo& type, const Path& path, Value& out,
                     std::string& error) {
    if (type.IsComponent()) {
      return Fail(
          error, fmt::format("a {} is a component: refer to it with {{\"ref\": id}}", type.Name()));
    }
    if (!j.is_object()) return Fail(error, Expected(fmt::format("a {} object", type.Name()), j));
    Value::Record record;
    for (const auto& [k, v] : j.items()) {
      const MemberInfo* m = type.FindMember(k);
      const Path sub = Path::Member(path, k);
      if (!m || !(m->IsField() || m->IsProperty())) {
        return Nested(error, sub, fmt::format("{} has no field \"{}\"", type.Name(), k));
      }
      if (!m->CanWrite()) return Nested(error, sub, "cannot be written");
      Value value;
      std::string why;
      if (!ConvertValue(v, *m->ValueType(), sub, value, why)) return Nested(error, sub, why);
      record.emplace_back(k, std::move(value));
    }
    out = Value::MakeRecord(std::move(record));
    return true;
  }

  bool ConvertValue(const json& j, const TypeInfo& type, const Path& path, Value& out,
                    std::string& error) {
    switch (type.Kind()) {
      case TypeKind::Bool:
        if (!j.is_boolean()) return Fail(error, Expected("true or false", j));
        out = Value(j.get<bool>());
        return true;
      case TypeKind::Int: {
        std::int64_t v = 0;
        if (j.is_number_unsigned()) {
          if (j.get<std::uint64_t>() > static_cast<std::uint64_t>(type.IntegerMax())) {
            return Fail(error, fmt::format("{} is out of range for {}", j.dump(), type.Name()));
          }
          v = static_cast<std::int64_t>(j.get<std::uint64_t>());
        } else if (j.is_number_integer()) {
          v = j.get<std::int64_t>();
        } else if (j.is_number_float()) {
          // A whole number written as 5.0 is accepted; the range is checked before converting.
          const double d = j.get<double>();
          if (!std::isfinite(d) || d != std::floor(d) ||
              d < static_cast<double>(type.IntegerMin()) ||
              d > static_cast<double>(type.IntegerMax())) {
            return Fail(error, fmt::format("expected a whole {}, got {}", type.Name(), j.dump()));
          }
          v = static_cast<std::int64_t>(d);
        } else {
          return Fail(error, Expected(fmt::format("an integer ({})", type.Name()), j));
        }
        if (v < type.IntegerMin() || v > type.IntegerMax()) {
          return Fail(error, fmt::format("{} is out of range for {}", v, type.Name()));
        }
        out = Value(v);
        return true;
      }
      case TypeKind::Float: {
        double d = 0;
        if (!Number(j, d)) return Fail(error, Expected("a number", j));
        out = Value(d);
        break;
      }
      case TypeKind::Text:
        if (type.Id() == std::type_index(typeid(std::optional<std::string>)) && j.is_null()) {
          out = Value();
          return true;
        }
        if (!j.is_string()) return Fail(error, Expected("text", j));
        out = Value(j.get<std::string>());
        return true;
      case TypeKind::Enum: {
        const TypeInfo::Enumerator* e = nullptr;
        if (j.is_string()) {
          e = type.FindEnumerator(j.get_ref<const std::string&>());
          if (!e) {
            return Fail(error, fmt::format("unknown {} name \"{}\"", type.Name(),
                                           j.get_ref<const std::string&>()));
          }
        } else if (j.is_number_integer()) {
          e = type.FindEnumerator(j.get<std::int64_t>());
          if (!e) return Fail(error, fmt::format("no {} has the value {}", type.Name(), j.dump()));
        } else {
          return Fail(error, Expected(fmt::format("a {} name", type.Name()), j));
        }
        out = Value::Enum(type, e->value);
        break;
      }
      case TypeKind::Vec2: {
        std::array<float, 2> f{};
        static const char* const keys[] = {"x", "y"};
        if (!Floats(j, f, keys, 2, error, "Vector2")) return false;
        out = Value(Vec2(f[0], f[1]));
        return true;
      }
      case TypeKind::Vec3: {
        std::array<float, 3> f{};
        static const char* const keys[] = {"x", "y", "z"};
        if (!Floats(j, f, keys, 3, error, "Vector3")) return false;
        out = Value(Vec3(f[0], f[1], f[2]));
        return true;
      }
      case TypeKind::Vec4: {
        std::array<float, 4> f{};
        static const char* const keys[] = {"x", "y", "z", "w"};
        if (!Floats(j, f, keys, 4, error, "Vector4")) return false;
        out = Value(Vec4(f[0], f[1], f[2], f[3]));
        return true;
      }
      case TypeKind::Color: {
        Color c;
        if (j.is_string()) {
          if (!HexColor(j.get_ref<const std::string&>(), c)) {
            return Fail(error, fmt::format("\"{}\" is not a colour (#RRGGBB or #RRGGBBAA)",
                                           j.get_ref<const std::string&>()));
          }
        } else {
          std::array<float, 4> f = {1, 1, 1, 1};
          static const char* const keys[] = {"r", "g", "b", "a"};
          if (!Floats(j, f, keys, 3, error, "Color")) return false;
          c = Color{f[0], f[1], f[2], f[3]};
        }
        out = Value(c);
        return true;
      }
      case TypeKind::Rect: {
        std::array<float, 4> f{};
        static const char* const keys[] = {"x", "y", "width", "height"};
        if (!Floats(j, f, keys, 4, error, "Rect")) return false;
        out = Value(Rect{f[0], f[1], f[2], f[3]});
        return true;
      }
      case TypeKind::List:
      case TypeKind::Array: {
        if (!j.is_array()) return Fail(error, Expected("a list", j));
        Value::List elements;
        elements.reserve(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
          Value e;
          std::string why;
          const Path sub = Path::Index(path, i);
          if (!ConvertValue(j[i], *type.ElementType(), sub, e, why)) {
            return Nested(error, sub, why);
          }
          elements.push_back(std::move(e));
        }
        out = Value::MakeList(std::move(elements));
        break;
      }
      case TypeKind::Map: {
        if (!j.is_object()) return Fail(error, Expected("an object", j));
        if (type.TypeArguments().size() != 2 || !type.TypeArguments()[0]->IsText()) {
          return Fail(error, fmt::format("a {} cannot be given in scene data", type.Name()));
        }
        Value::Record entries;
        for (const auto& [k, v] : j.items()) {
          Value e;
          std::string why;
          const Path sub = Path::Member(path, k);
          if (!ConvertValue(v, *type.TypeArguments()[1], sub, e, why)) {
            return Nested(error, sub, why);
          }
          entries.emplace_back(k, std::move(e));
        }
        out = Value::MakeRecord(std::move(entries));
        break;
      }
      case TypeKind::Handle:
        return ConvertRef(j, type, path, out, error);
      case TypeKind::Event:
        return ConvertEvent(j, type, path, out, error);
      case TypeKind::Class:
        if (!ConvertRecord(j, type, path, out, error)) return false;
        break;
      case TypeKind::Void:
        return Fail(error, "cannot be set from data");
    }
    // Whatever the JSON shape allowed, the type has the last word (ranges, fixed lengths).
    if (!type.HoldsReferences() && !type.Check(out, error)) return false;
    return true;
  }

  std::vector<PendingRef>* pending_ = nullptr;
  std::size_t object_ = 0;
  const std::unordered_map<std::string, Object*>* live_ = nullptr;
};

// Checks one file's object tree into a plan.
class FileChecker {
 public:
  FileChecker(FilePlan& plan, TemplateProvider& templates, std::vector<std::string>& errors)
      : plan_(plan), templates_(templates), errors_(errors) {}

  void Run(const json& doc) {
    if (!doc.is_object()) {
      Error(fmt::format("expected an object with \"objects\", got {}", JsonKind(doc)));
      return;
    }
    for (const auto& [k, v] : doc.items()) {
      if (k != "objects") Error(fmt::format("unknown key \"{}\"", k));
    }
    if (!doc.contains("objects") || !doc["objects"].is_array()) {
      Error("\"objects\" must be a list of objects");
      return;
    }
    const json& roots = doc["objects"];
    if (plan_.isTemplate && roots.size() != 1) {
      Error(fmt::format("a template has exactly one root object, this one has {}", roots.size()));
    }
    for (std::size_t i = 0; i < roots.size(); ++i)
      Node(roots[i], -1, fmt::format("#{}", i), 0);
    CheckRefs();
  }

 private:
  void Error(const std::string& what) {
    errors_.push_back(fmt::format("{}: {}", plan_.file, what));
  }
  void ObjectError(const std::string& id, const std::string& what) {
    errors_.push_back(fmt::format("{}: object {}: {}", plan_.file, id, what));
  }

  std::optional<Vec3> Vector(const json& j, const std::string& id, std::string_view key) {
    std::string why;
    Converter c(nullptr, 0);
    Value v;
    if (!c.Convert(j, TypeOf<Vec3>(), Path::Root(key), v, why)) {
      ObjectError(id, why);
      return std::nullopt;
    }
    return *v.AsVec3();
  }

  void Transform(const json& t, ObjectPlan& o) {
    if (!t.is_object()) {
      ObjectError(o.id, fmt::format("field transform: {}", Expected("an object", t)));
      return;
    }
    for (const auto& [k, v] : t.items()) {
      if (k == "position") {
        o.position = Vector(v, o.id, "transform.position");
      } else if (k == "rotation") {
        o.rotation = Vector(v, o.id, "transform.rotation");
      } else if (k == "scale") {
        o.scale = Vector(v, o.id, "transform.scale");
      } else {
        ObjectError(o.id, fmt::format("field transform: unknown key \"{}\"", k));
      }
    }
  }

  // `rect` holds the fields of the RectLayout the object gets.
  void RectField(const json& r, ObjectPlan& o) {
    if (!r.is_object()) {
      ObjectError(o.id, fmt::format("field rect: {}", Expected("an object", r)));
      return;
    }
    const TypeInfo& layout = TypeOf<RectLayout>();
    Value::Record fields;
    bool ok = true;
    for (const auto& [k, v] : r.items()) {
      const MemberInfo* m = layout.FindMember(k);
      if (!m || !m->IsField() || &m->DeclaringType() != &layout) {
        ObjectError(o.id, fmt::format("field rect.{}: unknown key \"{}\"", k, k));
        ok = false;
        continue;
      }
      Converter c(nullptr, 0);
      Value value;
      std::string why;
      if (!c.Convert(v, *m->ValueType(), Path::Root(k, "rect"), value, why)) {
        ObjectError(o.id, why);
        ok = false;
        continue;
      }
      fields.emplace_back(k, std::move(value));
    }
    if (ok) o.rect = Value::MakeRecord(std::move(fields));
  }

  void Components(const json& list, std::size_t index) {
    ObjectPlan& o = plan_.objects[index];
    const std::string id = o.id;
    if (!list.is_array()) {
      ObjectError(id, fmt::format("field components: {}", Expected("a list", list)));
      return;
    }
    std::vector<ComponentPlan> components;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const json& c = list[i];
      if (!c.is_object()) {
        ObjectError(id, fmt::format("component {}: {}", i, Expected("an object", c)));
        continue;
      }
      ComponentPlan plan;
      for (const auto& [k, v] : c.items()) {
        if (k != "type" && k != "enabled" && k != "fields") {
          ObjectError(id, fmt::format("component {}: unknown key \"{}\"", i, k));
        }
      }
      if (!c.contains("type") || !c["type"].is_string()) {
        ObjectError(id, fmt::format("component {}: \"type\" must name a component type", i));
        continue;
      }
      const std::string& typeName = c["type"].get_ref<const std::string&>();
      const TypeInfo* type = TypeRegistry::Find(typeName);
      if (!type || !type->IsComponent()) {
        ObjectError(id, fmt::format("component {}: unknown component type \"{}\"", i, typeName));
        continue;
      }
      if (!type->CanCreate()) {
        ObjectError(id, fmt::format("component {}: a {} cannot be created from data", i, typeName));
        continue;
      }
      plan.type = type;
      if (c.contains("enabled")) {
        if (!c["enabled"].is_boolean()) {
          ObjectError(id, fmt::format("component {}: field enabled: {}", typeName,
                                      Expected("true or false", c["enabled"])));
        } else {
          plan.enabled = c["enabled"].get<bool>();
        }
      }
      if (c.contains("fields")) {
        const json& fields = c["fields"];
        if (!fields.is_object()) {
          ObjectError(id, fmt::format("component {}: field fields: {}", typeName,
                                      Expected("an object", fields)));
        } else {
          for (const auto& [name, value] : fields.items()) {
            Field(*type, typeName, name, value, index, plan);
          }
        }
      }
      // Kept even when a field failed: the file is refused anyway, and references to this
      // component must not be reported as missing on top of the real problem.
      components.push_back(std::move(plan));
    }
    plan_.objects[index].components = std::move(components);
  }

  bool Field(const TypeInfo& type, std::string_view typeName, const std::string& name,
             const json& value, std::size_t index, ComponentPlan& plan) {
    const std::string& id = plan_.objects[index].id;
    const Path path = Path::Root(name, typeName);
    const MemberInfo* m = type.FindMember(name);
    if (!m && type.FindStaticMember(name)) {
      ObjectError(id, fmt::format("field {}: is static, not set by scene data", path.Text()));
      return false;
    }
    if (!m || !(m->IsField() || m->IsProperty())) {
      ObjectError(id,
                  fmt::format("field {}: {} has no field \"{}\"", path.Text(), type.Name(), name));
      return false;
    }
    if (!m->CanWrite()) {
      ObjectError(id, fmt::format("field {}: cannot be written", path.Text()));
      return false;
    }
    Converter c(&pending_, index);
    FieldPlan f;
    f.member = m;
    std::string why;
    if (!c.Convert(value, *m->ValueType(), path, f.value, why)) {
      ObjectError(id, why);
      return false;
    }
    if (m->ValueType()->HoldsReferences()) f.source = &value;
    plan.fields.push_back(std::move(f));
    return true;
  }

  static bool IsObjectKey(std::string_view k) {
    return k == "id" || k == "name" || k == "tag" || k == "active" || k == "layer" ||
           k == "transform" || k == "rect" || k == "components" || k == "children" ||
           k == "template";
  }

  void Node(const json& node, std::ptrdiff_t parent, const std::string& where, int depth) {
    if (!node.is_object()) {
      Error(fmt::format("object {}: {}", where, Expected("an object", node)));
      return;
    }
    std::string id = where;
    if (!node.contains("id") || !node["id"].is_string() ||
        node["id"].get_ref<const std::string&>().empty()) {
      Error(fmt::format("object {}: \"id\" must be non-empty text", where));
    } else {
      id = node["id"].get<std::string>();
      if (plan_.ids.contains(id)) {
        ObjectError(id, "duplicate object id");
        id = where;  // keep checking its content, under a name that is not a duplicate
      }
    }
    if (depth > kMaxDepth) {
      ObjectError(id, fmt::format("objects are nested more than {} deep", kMaxDepth));
      return;
    }
    const std::size_t index = plan_.objects.size();
    plan_.objects.emplace_back();
    {
      ObjectPlan& o = plan_.objects.back();
      o.id = id;
      o.parent = parent;
    }
    if (id != where) plan_.ids.emplace(id, index);

    const bool isInstance = node.contains("template");
    for (const auto& [k, v] : node.items()) {
      if (!IsObjectKey(k)) {
        ObjectError(id, fmt::format("unknown key \"{}\"", k));
      } else if (isInstance && (k == "components" || k == "children" || k == "rect")) {
        ObjectError(id, fmt::format("a template instance cannot have \"{}\"", k));
      }
    }
    auto o = [&]() -> ObjectPlan& { return plan_.objects[index]; };
    if (node.contains("name")) {
      if (node["name"].is_string()) {
        o().name = node["name"].get<std::string>();
      } else {
        ObjectError(id, fmt::format("field name: {}", Expected("text", node["name"])));
      }
    } else if (!isInstance) {
      o().name = id;
    }
    if (node.contains("tag")) {
      if (node["tag"].is_string()) {
        o().tag = node["tag"].get<std::string>();
      } else {
        ObjectError(id, fmt::format("field tag: {}", Expected("text", node["tag"])));
      }
    }
    if (node.contains("active")) {
      if (node["active"].is_boolean()) {
        o().active = node["active"].get<bool>();
      } else {
        ObjectError(id, fmt::format("field active: {}", Expected("true or false", node["active"])));
      }
    }
    if (node.contains("layer")) Layer(node["layer"], o());
    if (node.contains("transform") && node.contains("rect")) {
      ObjectError(id, "an object has either \"transform\" or \"rect\", not both");
    } else if (node.contains("transform")) {
      Transform(node["transform"], o());
    } else if (node.contains("rect")) {
      RectField(node["rect"], o());
    }

    if (isInstance) {
      const json& t = node["template"];
      if (!t.is_string()) {
        ObjectError(id, fmt::format("field template: {}", Expected("a template name", t)));
        return;
      }
      std::vector<std::string> nested;
      auto instance = templates_.Template(t.get<std::string>(), nested);
      if (!instance) {
        ObjectError(id, fmt::format("field template: template \"{}\" cannot be used",
                                    t.get<std::string>()));
        for (auto& line : nested)
          errors_.push_back(std::move(line));
        return;
      }
      o().instance = std::move(instance);
      if (!o().name.empty() || node.contains("name")) return;
      o().name = o().instance->objects.empty() ? id : o().instance->objects.front().name;
      return;
    }
    if (node.contains("components")) Components(node["components"], index);
    if (node.contains("children")) {
      const json& children = node["children"];
      if (!children.is_array()) {
        ObjectError(id, fmt::format("field children: {}", Expected("a list", children)));
        return;
      }
      for (std::size_t i = 0; i < children.size(); ++i) {
        Node(children[i], static_cast<std::ptrdiff_t>(index), fmt::format("{}/#{}", id, i),
             depth + 1);
      }
    }
  }

  void Layer(const json& l, ObjectPlan& o) {
    if (l.is_number_integer()) {
      const auto v = l.get<std::int64_t>();
      if (v < 0 || v > 31) {
        ObjectError(o.id, fmt::format("field layer: {} is not a layer (0 to 31)", v));
        return;
      }
      o.layer = static_cast<int>(v);
      return;
    }
    if (l.is_string()) {
      for (const auto& named : kLayers) {
        if (named.name == l.get_ref<const std::string&>()) {
          o.layer = named.layer;
          return;
        }
      }
      ObjectError(o.id, fmt::format("field layer: unknown layer \"{}\"", l.get<std::string>()));
      return;
    }
    ObjectError(o.id, fmt::format("field layer: {}", Expected("a layer number or name", l)));
  }

  // The components an object will carry once built (a template instance: its root's).
  const std::vector<ComponentPlan>& ComponentsOf(const ObjectPlan& o) const {
    if (o.instance && !o.instance->objects.empty())
      return ComponentsOf(o.instance->objects.front());
    return o.components;
  }

  void CheckRefs() {
    for (const PendingRef& r : pending_) {
      const std::string& from = plan_.objects[r.object].id;
      auto it = plan_.ids.find(r.target);
      if (it == plan_.ids.end()) {
        ObjectError(from, fmt::format("field {}: no object with id \"{}\"", r.field, r.target));
        continue;
      }
      if (!r.component) continue;
      bool found = false;
      for (const auto& c : ComponentsOf(plan_.objects[it->second])) {
        if (c.type->DerivesFrom(*r.component)) {
          found = true;
          break;
        }
      }
      if (!found) {
        ObjectError(from, fmt::format("field {}: object \"{}\" has no {}", r.field, r.target,
                                      r.component->Name()));
      }
    }
  }

  FilePlan& plan_;
  TemplateProvider& templates_;
  std::vector<std::string>& errors_;
  std::vector<PendingRef> pending_;
};

std::string ParseMessage(const char* what) {
  std::string_view s = what;
  // "[json.exception.parse_error.101] parse error at line 3, column 1: ..." → the readable part.
  if (const auto p = s.find("] "); s.starts_with("[json.exception.") && p != s.npos) {
    s.remove_prefix(p + 2);
  }
  return std::string(s);
}

}  // namespace

std::shared_ptr<const FilePlan> CheckFile(std::string name, std::string file, std::string_view text,
                                          bool isTemplate, TemplateProvider& templates,
                                          std::vector<std::string>& errors) {
  auto plan = std::make_shared<FilePlan>();
  plan->name = std::move(name);
  plan->file = std::move(file);
  plan->isTemplate = isTemplate;
  auto doc = std::make_shared<json>();
  try {
    *doc = json::parse(text);
  } catch (const json::exception& e) {
    errors.push_back(fmt::format("{}: not valid JSON: {}", plan->file, ParseMessage(e.what())));
    return nullptr;
  }
  plan->document = doc;
  const std::size_t before = errors.size();
  FileChecker(*plan, templates, errors).Run(*doc);
  if (errors.size() != before) return nullptr;
  return plan;
}

bool ConvertLive(const json& j, const TypeInfo& type,
                 const std::unordered_map<std::string, Object*>& objects, Value& out,
                 std::string& error) {
  Converter c(&objects);
  const std::string name = type.Name();
  return c.Convert(j, type, Path::Root(name), out, error);
}

}  // namespace platform::scene_detail
