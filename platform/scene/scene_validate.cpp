// Reading and checking scene and template files: every problem becomes one error line
// "file: object <id>: field <name>: what"; nothing is built from a file with problems.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include <fmt/format.h>

#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/reflect/physical_limits.h"
#include "platform/scene/scene_json.h"
#include "platform/scene/scene_plan.h"
#include "platform/ui/rect_layout.h"

namespace platform::scene_detail {
namespace {

// Object nesting in a file, and template nesting from a file down; deeper data is refused,
// not recursed into.
constexpr int kMaxDepth = 64;

struct LayerName {
  std::string_view name;
  int layer;
};
constexpr std::array<LayerName, 5> kLayers = {
    {{"Default", 0}, {"TransparentFX", 1}, {"Ignore Raycast", 2}, {"Water", 4}, {"UI", 5}}};

std::string JsonKind(const JsonValue& j) {
  switch (j.GetKind()) {
    case JsonValue::Kind::Null:
      return "null";
    case JsonValue::Kind::Bool:
      return "a bool";
    case JsonValue::Kind::Integer:
    case JsonValue::Kind::Unsigned:
      return "an integer";
    case JsonValue::Kind::Float:
      return "a number";
    case JsonValue::Kind::Text:
      return "text";
    case JsonValue::Kind::Array:
      return "a list";
    case JsonValue::Kind::Object:
      return "an object";
  }
  return "an unsupported value";
}

std::string Expected(std::string_view what, const JsonValue& j) {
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
std::string PathText(const FieldSite& site, const JsonValue& at) {
  std::string text = fmt::format("{}.{}", site.type, site.field);
  JsonValue here = site.value;
  while (here != at) {
    bool stepped = false;
    if (here.IsArray()) {
      std::size_t i = 0;
      for (const JsonValue e : here.ArrayElements()) {
        if (e.Encloses(at)) {
          text += fmt::format("[{}]", i);
          here = e;
          stepped = true;
          break;
        }
        ++i;
      }
    } else {
      for (const auto& [k, v] : here.ObjectMembers()) {
        if (v.Encloses(at)) {
          text += fmt::format(".{}", k);
          here = v;
          stepped = true;
          break;
        }
      }
    }
    if (!stepped) break;
  }
  return text;
}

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

bool IsRef(const JsonValue& j) {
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

  // 3.5e38 would turn into infinity as a float.
  static bool FitsFloat(double d) {
    return std::isfinite(d) &&
           std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max());
  }

  template <std::size_t N>
  static bool Floats(const JsonValue& j, std::array<float, N>& out, const char* const (&keys)[N],
                     std::size_t required, std::string& error, std::string_view what) {
    if (j.IsArray()) {
      if (j.Size() < required || j.Size() > N) {
        error = fmt::format(
            "expected {} as {} numbers, got a list of {}", what,
            required == N ? std::to_string(N) : fmt::format("{} to {}", required, N), j.Size());
        return false;
      }
      std::size_t i = 0;
      for (const JsonValue e : j.ArrayElements()) {
        if (!e.IsNumber()) {
          error = fmt::format("{} element {}: {}", what, i, Expected("a number", e));
          return false;
        }
        if (!FitsFloat(e.Number())) {
          error = fmt::format("{} element {}: {} does not fit a float", what, i, e.NumberText());
          return false;
        }
        out[i++] = static_cast<float>(e.Number());
      }
      return true;
    }
    if (j.IsObject()) {
      std::size_t found = 0;
      for (const auto& [k, v] : j.ObjectMembers()) {
        std::size_t i = 0;
        while (i < N && k != keys[i])
          ++i;
        if (i == N) {
          error = fmt::format("{} has no component \"{}\"", what, k);
          return false;
        }
        if (!v.IsNumber()) {
          error = fmt::format("{}.{}: {}", what, k, Expected("a number", v));
          return false;
        }
        if (!FitsFloat(v.Number())) {
          error = fmt::format("{}.{}: {} does not fit a float", what, k, v.NumberText());
          return false;
        }
        out[i] = static_cast<float>(v.Number());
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

  bool ConvertRef(const JsonValue& j, const TypeInfo& type, Value& out, std::string& error) {
    if (!site_) return Fail(error, "cannot refer to an object here");
    if (j.IsNull()) {
      refs_->push_back(RefSlot{});
      out = Value::Handle(nullptr);
      return true;
    }
    if (!IsRef(j)) return Fail(error, Expected("a reference {\"ref\": id}", j));
    std::optional<JsonValue> id;
    std::optional<JsonValue> named;
    for (const auto& [k, v] : j.ObjectMembers()) {
      if (k == "ref") {
        id = v;
      } else if (k == "component") {
        named = v;
      } else {
        return Fail(error, fmt::format("unknown key \"{}\" in a reference", k));
      }
    }
    if (!id->IsText() || id->Text().empty()) return Fail(error, "\"ref\" must be an object id");
    const TypeInfo* wanted = type.ElementType();  // Object, or a component type
    const TypeInfo* component = nullptr;
    if (named) {
      if (!named->IsText()) return Fail(error, "\"component\" must be a type name");
      component = types_.Find(named->Text());
      if (!component || !component->IsComponent()) {
        return Fail(error, fmt::format("unknown component type \"{}\"", named->Text()));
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
    pending_->push_back(PendingRef{*site_, j, id->Text(), component, refs_->size()});
    refs_->push_back(RefSlot{-1, component});
    out = Value::Handle(nullptr);
    return true;
  }

  bool ConvertEvent(const JsonValue& j, const TypeInfo& type, const Path& path, Value& out,
                    std::string& error) {
    if (j.IsNull()) {
      out = Value::MakeList({});
      return true;
    }
    if (!j.IsArray()) return Fail(error, Expected("a list of calls", j));
    const TypeInfo* raised = type.TypeArguments().empty() ? nullptr : type.TypeArguments()[0];
    Value::List calls;
    calls.reserve(j.Size());
    std::size_t i = 0;
    for (const JsonValue call : j.ArrayElements()) {
      const Path callPath = Path::Index(path, i++);
      const Path targetPath = Path::Member(callPath, "target");
      const Path argPath = Path::Member(callPath, "arg");
      if (!call.IsObject()) return Nested(error, callPath, Expected("a call object", call));
      std::optional<JsonValue> target;
      std::optional<JsonValue> method;
      std::optional<JsonValue> arg;
      for (const auto& [k, v] : call.ObjectMembers()) {
        if (k == "target") {
          target = v;
        } else if (k == "method") {
          method = v;
        } else if (k == "arg") {
          arg = v;
        } else {
          return Nested(error, callPath, fmt::format("unknown key \"{}\" in a call", k));
        }
      }
      if (!target) return Nested(error, callPath, "a call needs a \"target\"");
      if (!method || !method->IsText()) {
        return Nested(error, callPath, "a call needs a \"method\" name");
      }
      if (!IsRef(*target)) return Nested(error, targetPath, Expected("a reference", *target));
      const TypeInfo* targetType = &TypeOf<Object>();
      if (const auto c = target->Find("component")) {
        const TypeInfo* t = c->IsText() ? types_.Find(c->Text()) : nullptr;
        if (!t || !t->IsComponent()) {
          return Nested(error, targetPath,
                        c->IsText() ? fmt::format("unknown component type \"{}\"", c->Text())
                                    : Expected("a component type name", *c));
        }
        targetType = t;
      }
      Value targetValue;
      std::string why;
      // A handle to "Object" when no component is named: the call reaches the object.
      const TypeInfo& handleType =
          targetType == &TypeOf<Object>() ? TypeOf<Ref<Object>>() : TypeOf<Ref<Component>>();
      if (!ConvertRef(*target, handleType, targetValue, why)) {
        return Nested(error, targetPath, why);
      }
      const std::string_view methodName = method->Text();
      std::optional<Value> argument;
      if (arg) {
        const MemberInfo* m = FindCallMember(*targetType, methodName);  // static ones too
        const TypeInfo* param = nullptr;
        if (m && m->IsMethod() && m->Parameters().size() == 1) param = m->Parameters()[0];
        if (m && (m->IsField() || m->IsProperty())) param = m->ValueType();
        if (param) {
          Value a;
          if (!ConvertValue(*arg, *param, argPath, a, why)) return Nested(error, argPath, why);
          argument = std::move(a);
        } else {
          argument = Value();  // let the method check below say what is wrong
        }
      }
      if (!ResolveLevelCall(*targetType, methodName, argument ? &*argument : nullptr, raised,
                            why)) {
        return Nested(error, callPath, why);
      }
      Value::Record record{{"target", std::move(targetValue)}, {"method", Value(methodName)}};
      if (argument) record.emplace_back("arg", std::move(*argument));
      calls.push_back(Value::MakeRecord(std::move(record)));
    }
    out = Value::MakeList(std::move(calls));
    return true;
  }

  bool ConvertRecord(const JsonValue& j, const TypeInfo& type, const Path& path, Value& out,
                     std::string& error) {
    if (type.IsComponent()) {
      return Fail(
          error, fmt::format("a {} is a component: refer to it with {{\"ref\": id}}", type.Name()));
    }
    if (!j.IsObject()) return Fail(error, Expected(fmt::format("a {} object", type.Name()), j));
    Value::Record record;
    record.reserve(j.Size());
    for (const auto& [k, v] : j.ObjectMembers()) {
      const MemberInfo* m = type.FindMember(k);
      const Path sub = Path::Member(path, k);
      if (!m || !(m->IsField() || m->IsProperty())) {
        return Nested(error, sub, fmt::format("{} has no field \"{}\"", type.Name(), k));
      }
      if (!m->CanWrite()) return Nested(error, sub, "cannot be written");
      Value value;
      std::string why;
      if (!ConvertValue(v, *m->ValueType(), sub, value, why)) return Nested(error, sub, why);
      record.emplace_back(std::string(k), std::move(value));
    }
    out = Value::MakeRecord(std::move(record));
    return true;
  }

  bool ConvertInt(const JsonValue& j, const TypeInfo& type, Value& out, std::string& error) {
    std::int64_t v = 0;
    if (j.IsUnsigned()) {
      if (j.Unsigned() > static_cast<std::uint64_t>(type.IntegerMax())) {
        return Fail(error, fmt::format("{} is out of range for {}", j.NumberText(), type.Name()));
      }
      v = static_cast<std::int64_t>(j.Unsigned());
    } else if (j.IsInteger()) {
      v = j.Int();
    } else if (j.IsFloat()) {
      // A whole number written as 5.0 is accepted; the range is checked before converting.
      const double d = j.Number();
      if (!std::isfinite(d) || d != std::floor(d) || d < static_cast<double>(type.IntegerMin()) ||
          d > static_cast<double>(type.IntegerMax())) {
        return Fail(error, fmt::format("expected a whole {}, got {}", type.Name(), j.NumberText()));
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

  bool ConvertValue(const JsonValue& j, const TypeInfo& type, const Path& path, Value& out,
                    std::string& error) {
    switch (type.Kind()) {
      case TypeKind::Bool:
        if (!j.IsBool()) return Fail(error, Expected("true or false", j));
        out = Value(j.Bool());
        return true;
      case TypeKind::Int:
        return ConvertInt(j, type, out, error);
      case TypeKind::Float:
        if (!j.IsNumber()) return Fail(error, Expected("a number", j));
        out = Value(j.Number());
        break;
      case TypeKind::Text:
        if (type.Id() == std::type_index(typeid(std::optional<std::string>)) && j.IsNull()) {
          out = Value();
          return true;
        }
        if (!j.IsText()) return Fail(error, Expected("text", j));
        out = Value(j.Text());
        return true;
      case TypeKind::Enum: {
        const TypeInfo::Enumerator* e = nullptr;
        if (j.IsText()) {
          e = type.FindEnumerator(j.Text());
          if (!e) return Fail(error, fmt::format("unknown {} name \"{}\"", type.Name(), j.Text()));
        } else if (j.IsInteger()) {
          e = type.FindEnumerator(j.Int());
          if (!e) {
            return Fail(error, fmt::format("no {} has the value {}", type.Name(), j.NumberText()));
          }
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
        if (j.IsText()) {
          if (!HexColor(j.Text(), c)) {
            return Fail(error,
                        fmt::format("\"{}\" is not a colour (#RRGGBB or #RRGGBBAA)", j.Text()));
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
        if (!j.IsArray()) return Fail(error, Expected("a list", j));
        Value::List elements;
        elements.reserve(j.Size());
        std::size_t i = 0;
        for (const JsonValue element : j.ArrayElements()) {
          Value e;
          std::string why;
          const Path sub = Path::Index(path, i++);
          if (!ConvertValue(element, *type.ElementType(), sub, e, why)) {
            return Nested(error, sub, why);
          }
          elements.push_back(std::move(e));
        }
        out = Value::MakeList(std::move(elements));
        break;
      }
      case TypeKind::Map: {
        if (!j.IsObject()) return Fail(error, Expected("an object", j));
        if (type.TypeArguments().size() != 2 || !type.TypeArguments()[0]->IsText()) {
          return Fail(error, fmt::format("a {} cannot be given in scene data", type.Name()));
        }
        Value::Record entries;
        entries.reserve(j.Size());
        for (const auto& [k, v] : j.ObjectMembers()) {
          Value e;
          std::string why;
          const Path sub = Path::Member(path, k);
          if (!ConvertValue(v, *type.TypeArguments()[1], sub, e, why)) {
            return Nested(error, sub, why);
          }
          entries.emplace_back(std::string(k), std::move(e));
        }
        out = Value::MakeRecord(std::move(entries));
        break;
      }
      case TypeKind::Handle:
        return ConvertRef(j, type, out, error);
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
  void Objects(const JsonValue& doc) {
    if (!doc.IsObject()) {
      Error(fmt::format("expected an object with \"objects\", got {}", JsonKind(doc)));
      return;
    }
    for (const auto& [k, v] : doc.ObjectMembers()) {
      if (k != "objects") Error(fmt::format("unknown key \"{}\"", k));
    }
    const auto roots = doc.Find("objects");
    if (!roots || !roots->IsArray()) {
      Error("\"objects\" must be a list of objects");
      return;
    }
    if (plan_.isTemplate && roots->Size() != 1) {
      Error(fmt::format("a template has exactly one root object, this one has {}", roots->Size()));
    }
    plan_.objects.reserve(roots->Size());  // at least
    std::size_t i = 0;
    for (const JsonValue root : roots->ArrayElements())
      Node(root, -1, i++, 0);
    CheckRefs();
  }

  // Keys written twice in one object: a line for each, naming the scene object the key lies in
  // and the way down to it from there ("components[0].fields"). One pass over the file's
  // values, without recursion (values may nest deep); what lies in the dropped value of a
  // repeated key is not visited, that key being reported. Sorted, so that the order keys are
  // written in does not change the report.
  void RepeatedKeys(const JsonTree& tree) {
    auto repeated = tree.RepeatedKeys();
    if (repeated.empty()) return;
    const auto before = [](const auto& a, const auto& b) { return a.object.Before(b.object); };
    std::stable_sort(repeated.begin(), repeated.end(), before);  // an object's keys stay sorted

    struct Frame {
      JsonValue::Members::Iterator member, membersEnd;
      JsonValue::Elements::Iterator element, elementsEnd;
      std::size_t index;      // of the next element
      std::size_t pathSize;   // of `path` at this value
      std::size_t pathStart;  // in `path`, where the way down from the scene object starts
      int steps;              // below the scene object
      std::ptrdiff_t owner;   // the scene object (index in the plan), -1 for none
    };
    std::string path;
    std::vector<std::string> lines;
    std::vector<Frame> stack;
    const auto enter = [&](const JsonValue& v, std::ptrdiff_t owner, std::size_t pathStart,
                           int steps) {
      if (v.IsObject()) {
        // A scene object: the way down starts again from it.
        const auto o =
            std::lower_bound(objectValues_.begin(), objectValues_.end(), v,
                             [](const JsonValue& a, const JsonValue& b) { return a.Before(b); });
        if (o != objectValues_.end() && *o == v) {
          owner = o - objectValues_.begin();
          pathStart = path.size();
          steps = 0;
        }
        const JsonTree::RepeatedKey probe{v, {}};
        for (auto r = std::lower_bound(repeated.begin(), repeated.end(), probe, before);
             r != repeated.end() && r->object == v; ++r) {
          std::string where;
          if (owner >= 0) {
            where = fmt::format("object {}: ", plan_.objects[static_cast<std::size_t>(owner)].id);
          }
          if (path.size() > pathStart) where += fmt::format("{}: ", path.substr(pathStart));
          lines.push_back(fmt::format("{}: {}duplicate key \"{}\"", plan_.file, where, r->key));
        }
      }
      const auto members = v.ObjectMembers();
      const auto elements = v.ArrayElements();
      stack.push_back(Frame{members.begin(), members.end(), elements.begin(), elements.end(), 0,
                            path.size(), pathStart, steps, owner});
    };
    enter(tree.Root(), -1, 0, 0);
    while (!stack.empty()) {
      Frame& f = stack.back();
      path.resize(f.pathSize);
      std::optional<JsonValue> next;
      if (f.member != f.membersEnd) {
        const auto [key, value] = *f.member;
        ++f.member;
        // More than kMaxDepth steps down, the way is cut short; the line still names the key.
        if (f.steps < kMaxDepth) {
          if (path.size() > f.pathStart) path += '.';
          path += key;
        }
        next = value;
      } else if (f.element != f.elementsEnd) {
        next = *f.element;
        ++f.element;
        if (f.steps < kMaxDepth) path += fmt::format("[{}]", f.index);
        ++f.index;
      } else {
        stack.pop_back();
        continue;
      }
      enter(*next, f.owner, f.pathStart, f.steps + 1);  // `f` is read before the stack grows
    }
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    for (auto& line : lines)
      errors_.push_back(std::move(line));
  }

  void Error(const std::string& what) {
    errors_.push_back(fmt::format("{}: {}", plan_.file, what));
  }
  void ObjectError(const std::string& id, const std::string& what) {
    errors_.push_back(fmt::format("{}: object {}: {}", plan_.file, id, what));
  }

  std::optional<Vec3> Vector(const JsonValue& j, const std::string& id, std::string_view key) {
    std::string why;
    Converter c(types_);
    Value v;
    if (!c.Convert(j, TypeOf<Vec3>(), Path::Root(key), v, why)) {
      ObjectError(id, why);
      return std::nullopt;
    }
    if (auto problem = CoordinateProblem(v)) {
      ObjectError(id, fmt::format("field {}: {}", key, *problem));
      return std::nullopt;
    }
    return *v.AsVec3();
  }

  void Transform(const JsonValue& t, ObjectPlan& o) {
    if (!t.IsObject()) {
      ObjectError(o.id, fmt::format("field transform: {}", Expected("an object", t)));
      return;
    }
    for (const auto& [k, v] : t.ObjectMembers()) {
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
  void RectField(const JsonValue& r, ObjectPlan& o) {
    if (!r.IsObject()) {
      ObjectError(o.id, fmt::format("field rect: {}", Expected("an object", r)));
      return;
    }
    const TypeInfo& layout = TypeOf<RectLayout>();
    Value::Record fields;
    bool ok = true;
    for (const auto& [k, v] : r.ObjectMembers()) {
      const MemberInfo* m = layout.FindMember(k);
      if (!m || !m->IsField() || &m->DeclaringType() != &layout) {
        ObjectError(o.id, fmt::format("field rect.{}: unknown key \"{}\"", k, k));
        ok = false;
        continue;
      }
      Converter c(types_);
      Value value;
      std::string why;
      if (!c.Convert(v, *m->ValueType(), Path::Root(k, "rect"), value, why)) {
        ObjectError(o.id, why);
        ok = false;
        continue;
      }
      fields.emplace_back(std::string(k), std::move(value));
    }
    if (ok) o.rect = Value::MakeRecord(std::move(fields));
  }

  void Components(const JsonValue& list, std::size_t index) {
    const std::string& id = plan_.objects[index].id;
    if (!list.IsArray()) {
      ObjectError(id, fmt::format("field components: {}", Expected("a list", list)));
      return;
    }
    std::vector<ComponentPlan> components;
    components.reserve(list.Size());
    std::size_t i = 0;
    for (const JsonValue c : list.ArrayElements()) {
      const std::size_t position = i++;
      if (!c.IsObject()) {
        ObjectError(id, fmt::format("component {}: {}", position, Expected("an object", c)));
        continue;
      }
      std::optional<JsonValue> typeValue;
      std::optional<JsonValue> enabled;
      std::optional<JsonValue> fields;
      for (const auto& [k, v] : c.ObjectMembers()) {
        if (k == "type") {
          typeValue = v;
        } else if (k == "enabled") {
          enabled = v;
        } else if (k == "fields") {
          fields = v;
        } else {
          ObjectError(id, fmt::format("component {}: unknown key \"{}\"", position, k));
        }
      }
      if (!typeValue || !typeValue->IsText()) {
        ObjectError(id, fmt::format("component {}: \"type\" must name a component type", position));
        continue;
      }
      const std::string_view typeName = typeValue->Text();
      const TypeInfo* type = types_.Find(typeName);
      if (!type || !type->IsComponent()) {
        ObjectError(id,
                    fmt::format("component {}: unknown component type \"{}\"", position, typeName));
        continue;
      }
      if (!type->CanCreate()) {
        ObjectError(
            id, fmt::format("component {}: a {} cannot be created from data", position, typeName));
        continue;
      }
      ComponentPlan plan;
      plan.type = type;
      if (enabled) {
        if (!enabled->IsBool()) {
          ObjectError(id, fmt::format("component {}: field enabled: {}", typeName,
                                      Expected("true or false", *enabled)));
        } else {
          plan.enabled = enabled->Bool();
        }
      }
      if (fields) {
        if (!fields->IsObject()) {
          ObjectError(id, fmt::format("component {}: field fields: {}", typeName,
                                      Expected("an object", *fields)));
        } else {
          plan.fields.reserve(fields->Size());
          MemberNames& members = MembersOf(*type);
          for (const auto& [name, value] : fields->ObjectMembers()) {
            Field(*type, members, typeName, name, value, index, plan);
          }
        }
      }
      // Kept even when a field failed: the file is refused anyway, and references to this
      // component must not be reported as missing on top of the real problem.
      components.push_back(std::move(plan));
    }
    plan_.objects[index].components = std::move(components);
  }

  MemberNames& MembersOf(const TypeInfo& type) {
    return members_.try_emplace(&type, type).first->second;
  }

  bool Field(const TypeInfo& type, MemberNames& members, std::string_view typeName,
             std::string_view name, const JsonValue& value, std::size_t index,
             ComponentPlan& plan) {
    const std::string& id = plan_.objects[index].id;
    const Path path = Path::Root(name, typeName);
    const MemberInfo* m = members.Find(name);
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
    const FieldSite site{index, typeName, name, value};
    Converter c(types_, site, plan_.refs, pending_);
    FieldPlan f;
    f.member = m;
    f.firstRef = plan_.refs.size();
    std::string why;
    if (!c.Convert(value, *m->ValueType(), path, f.value, why)) {
      ObjectError(id, why);
      return false;
    }
    if (auto problem = PhysicalValueProblem(*m, f.value)) {
      ObjectError(id, fmt::format("field {}: {}", path.Text(), *problem));
      return false;
    }
    f.refCount = plan_.refs.size() - f.firstRef;
    plan.fields.push_back(std::move(f));
    return true;
  }

  // The scene object at `node`: `parent` is its parent's index in the plan (-1 for a root),
  // `position` its place in the parent's list.
  void Node(const JsonValue& node, std::ptrdiff_t parent, std::size_t position, int depth) {
    // How error lines name an object without a usable id: "#2", "parent/#0".
    auto where = [&] {
      return parent < 0 ? fmt::format("#{}", position)
                        : fmt::format("{}/#{}", plan_.objects[static_cast<std::size_t>(parent)].id,
                                      position);
    };
    if (!node.IsObject()) {
      Error(fmt::format("object {}: {}", where(), Expected("an object", node)));
      return;
    }
    std::string id;
    bool named = false;  // by an id of its own (not a duplicate)
    const auto idValue = node.Find("id");
    if (!idValue || !idValue->IsText() || idValue->Text().empty()) {
      id = where();
      Error(fmt::format("object {}: \"id\" must be non-empty text", id));
    } else {
      id = idValue->Text();
      if (plan_.ids.contains(id)) {
        ObjectError(id, "duplicate object id");
        id = where();  // keep checking its content, under a name that is not a duplicate
      } else {
        named = true;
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
    if (named) plan_.ids.emplace(id, index);
    objectValues_.push_back(node);  // in plan order, which is text order

    const auto templateValue = node.Find("template");
    const bool isInstance = templateValue.has_value();
    std::optional<JsonValue> name, tag, active, layer, transform, rect, components, children;
    for (const auto& [k, v] : node.ObjectMembers()) {
      if (k == "id" || k == "template") continue;
      if (k == "name") {
        name = v;
      } else if (k == "tag") {
        tag = v;
      } else if (k == "active") {
        active = v;
      } else if (k == "layer") {
        layer = v;
      } else if (k == "transform") {
        transform = v;
      } else if (k == "rect") {
        rect = v;
      } else if (k == "components") {
        components = v;
      } else if (k == "children") {
        children = v;
      } else {
        ObjectError(id, fmt::format("unknown key \"{}\"", k));
        continue;
      }
      if (isInstance && (k == "components" || k == "children" || k == "rect")) {
        ObjectError(id, fmt::format("a template instance cannot have \"{}\"", k));
      }
    }
    auto o = [&]() -> ObjectPlan& { return plan_.objects[index]; };
    if (name) {
      if (name->IsText()) {
        o().name = name->Text();
      } else {
        ObjectError(id, fmt::format("field name: {}", Expected("text", *name)));
      }
    } else if (!isInstance) {
      o().name = id;
    }
    if (tag) {
      if (tag->IsText()) {
        o().tag = std::string(tag->Text());
      } else {
        ObjectError(id, fmt::format("field tag: {}", Expected("text", *tag)));
      }
    }
    if (active) {
      if (active->IsBool()) {
        o().active = active->Bool();
      } else {
        ObjectError(id, fmt::format("field active: {}", Expected("true or false", *active)));
      }
    }
    if (layer) Layer(*layer, o());
    if (transform && rect) {
      ObjectError(id, "an object has either \"transform\" or \"rect\", not both");
    } else if (transform) {
      Transform(*transform, o());
    } else if (rect) {
      RectField(*rect, o());
    }

    if (isInstance) {
      if (!templateValue->IsText()) {
        ObjectError(id,
                    fmt::format("field template: {}", Expected("a template name", *templateValue)));
        return;
      }
      const std::string templateName(templateValue->Text());
      const auto tooDeep = [&] {
        ObjectError(id, fmt::format("field template: template \"{}\" would nest templates more "
                                    "than {} deep",
                                    templateName, kMaxDepth));
      };
      // Refused before the template is read: checking it would recurse once more.
      if (templates_.Level() + 1 > kMaxDepth) {
        tooDeep();
        return;
      }
      std::vector<std::string> nested;
      auto instance = templates_.Template(templateName, nested);
      if (!instance) {
        ObjectError(id,
                    fmt::format("field template: template \"{}\" cannot be used", templateName));
        for (auto& line : nested)
          errors_.push_back(std::move(line));
        return;
      }
      // A template checked and kept earlier carries its own levels.
      if (instance->nesting + 1 > kMaxDepth) {
        tooDeep();
        return;
      }
      plan_.nesting = std::max(plan_.nesting, instance->nesting + 1);
      o().instance = std::move(instance);
      if (!o().name.empty() || name) return;
      o().name = o().instance->objects.empty() ? id : o().instance->objects.front().name;
      return;
    }
    if (components) Components(*components, index);
    if (children) {
      if (!children->IsArray()) {
        ObjectError(id, fmt::format("field children: {}", Expected("a list", *children)));
        return;
      }
      std::size_t i = 0;
      for (const JsonValue child : children->ArrayElements())
        Node(child, static_cast<std::ptrdiff_t>(index), i++, depth + 1);
    }
  }

  void Layer(const JsonValue& l, ObjectPlan& o) {
    if (l.IsInteger()) {
      const auto v = l.Int();
      if (v < 0 || v > 31) {
        ObjectError(o.id, fmt::format("field layer: {} is not a layer (0 to 31)", v));
        return;
      }
      o.layer = static_cast<int>(v);
      return;
    }
    if (l.IsText()) {
      for (const auto& named : kLayers) {
        if (named.name == l.Text()) {
          o.layer = named.layer;
          return;
        }
      }
      ObjectError(o.id, fmt::format("field layer: unknown layer \"{}\"", l.Text()));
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
      const std::string& from = plan_.objects[r.site.object].id;
      auto it = plan_.ids.find(r.target);
      if (it == plan_.ids.end()) {
        ObjectError(from, fmt::format("field {}: no object with id \"{}\"", PathText(r.site, r.at),
                                      r.target));
        continue;
      }
      plan_.refs[r.slot].object = static_cast<std::ptrdiff_t>(it->second);
      if (!r.component) continue;
      // An object written with `rect` gets its RectLayout from that.
      const ObjectPlan& target = plan_.objects[it->second];
      bool found = target.rect && TypeOf<RectLayout>().DerivesFrom(*r.component);
      for (const auto& c : ComponentsOf(target)) {
        if (c.type->DerivesFrom(*r.component)) {
          found = true;
          break;
        }
      }
      if (!found) {
        ObjectError(from, fmt::format("field {}: object \"{}\" has no {}", PathText(r.site, r.at),
                                      r.target, r.component->Name()));
      }
    }
  }

  FilePlan& plan_;
  TemplateProvider& templates_;
  std::vector<std::string>& errors_;
  TypeNames types_;
  std::unordered_map<const TypeInfo*, MemberNames> members_;
  std::vector<PendingRef> pending_;
  std::vector<JsonValue> objectValues_;  // of each object of the plan
};

}  // namespace

std::shared_ptr<const FilePlan> CheckFile(std::string name, std::string file, std::string_view text,
                                          bool isTemplate, TemplateProvider& templates,
                                          std::vector<std::string>& errors) {
  auto plan = std::make_shared<FilePlan>();
  plan->name = std::move(name);
  plan->file = std::move(file);
  plan->isTemplate = isTemplate;
  JsonTree tree;
  std::string why;
  if (!tree.Parse(text, why)) {
    errors.push_back(fmt::format("{}: not valid JSON: {}", plan->file, why));
    return nullptr;
  }
  const std::size_t before = errors.size();
  FileChecker(*plan, templates, errors).Run(tree);
  // Only on an otherwise sound file: a field that failed to convert is not in the plan.
  if (errors.size() == before) CheckNotEmptyFields(*plan, errors);
  if (errors.size() != before) return nullptr;
  return plan;
}

}  // namespace platform::scene_detail
