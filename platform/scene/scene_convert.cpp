// Converting JSON values to field values of a declared type, as a file is checked: shapes,
// ranges, enumerations, colours, lists, maps, structs, references and level-bound calls.

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include <fmt/format.h>

#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/scene/scene_check.h"

namespace platform::scene_detail {
namespace {

// 3.5e38 would turn into infinity as a float.
bool FitsFloat(double d) {
  // NaN and infinity are refused by isfinite before the magnitude is compared.
  return std::isfinite(d) && std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max());
}

// Reads up to N numbers from a list, or from an object using `keys`. The first `required` ones
// must be present; the others keep whatever the caller put in `out`, which is how a colour gets
// its default alpha. On failure `out` may be partly written, so callers copy it only after
// success.
template <std::size_t N>
bool Floats(const JsonValue& j, std::array<float, N>& out, const char* const (&keys)[N],
            std::size_t required, std::string& error, std::string_view what) {
  if (j.IsArray()) {
    // For a colour N is 4 and `required` is 3, so lists of 3 or 4 numbers pass and the message
    // says "3 to 4".
    if (j.Size() < required || j.Size() > N) {
      error = fmt::format("expected {} as {} numbers, got a list of {}", what,
                          required == N ? std::to_string(N) : fmt::format("{} to {}", required, N),
                          j.Size());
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
      // An index of N after the search means the key matched none of the names, which makes a
      // misspelt component an error instead of a silently ignored one.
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
      // Optional components are stored but not counted: {"r", "g", "a"} leaves `found` at 2 for a
      // colour and is refused below.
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

// Accepts "#RRGGBB" or "#RRGGBBAA" in either letter case. `c` is assigned only after every digit
// has been read, so it is unchanged on failure.
bool HexColor(std::string_view s, Color& c) {
  if (s.size() != 7 && s.size() != 9) return false;
  if (s[0] != '#') return false;
  std::array<float, 4> rgba = {1, 1, 1, 1};
  // `i` steps over digit pairs and s[i + 1], s[i + 2] skip the '#'. "#FF8000" gives 255, 128 and
  // 0, so 1.0, about 0.502 and 0.0; at i = 6 the test 7 < 7 ends the loop and alpha stays 1.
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

}  // namespace

std::string JsonKind(const JsonValue& j) {
  switch (j.GetKind()) {
    case JsonValue::Kind::Null:
      return "null";
    case JsonValue::Kind::Bool:
      return "a bool";
    case JsonValue::Kind::Integer:
    // Both integer kinds read the same to the author of a scene; the split matters only to
    // ConvertInt.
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

// Adds exactly one slot to `refs_` for each handle it produces, null or not, because Relink later
// pairs handles and slots purely by order. The handle itself stays empty until the objects are
// built.
bool Converter::ConvertRef(const JsonValue& j, const TypeInfo& type, Value& out,
                           std::string& error) {
  // The converter made without a site has null `refs_` and `pending_`, so this test also guards
  // the uses of them below.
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
  // IsRef has already established that the "ref" key exists, so `id` holds a value here.
  if (!id->IsText() || id->Text().empty()) return Fail(error, "\"ref\" must be an object id");
  const TypeInfo* wanted = type.ElementType();  // Object, or a component type
  const TypeInfo* component = nullptr;
  if (named) {
    if (!named->IsText()) return Fail(error, "\"component\" must be a type name");
    component = types_.Find(named->Text());
    if (!component || !component->IsComponent()) {
      return Fail(error, fmt::format("unknown component type \"{}\"", named->Text()));
    }
    // A field that wants an object rather than a component refuses a reference naming a component
    // type.
    if (wanted && !wanted->IsComponent() && !wanted->DerivesFrom(*component)) {
      return Fail(error, fmt::format("the field refers to a {}, not a component", wanted->Name()));
    }
    // The named type may narrow the field's type but not widen it: a field for a base component
    // accepts a derived one by name, not the reverse.
    if (wanted && wanted->IsComponent() && !component->DerivesFrom(*wanted)) {
      return Fail(error, fmt::format("a {} is not a {}", component->Name(), wanted->Name()));
    }
  } else if (wanted && wanted->IsComponent()) {
    // With no component named, the field's own type goes into the slot, and Relink looks for the
    // first component on the object that fits it.
    component = wanted;
  } else if (wanted && wanted != &TypeOf<Object>()) {
    return Fail(error, fmt::format("cannot refer to a {}", wanted->Name()));
  }
  // refs_->size() is read before the push below, so it is the index of the slot about to be added.
  // That slot starts at -1, which Relink would take for null, until the id is resolved.
  pending_->push_back(PendingRef{*site_, j, id->Text(), component, refs_->size()});
  refs_->push_back(RefSlot{-1, component});
  out = Value::Handle(nullptr);
  return true;
}

// Turns a list of calls into a list of records holding "target", "method" and, if given, "arg".
// Each call is checked against the target's type here, so a wrong method name or argument is
// reported with its place in the file.
bool Converter::ConvertEvent(const JsonValue& j, const TypeInfo& type, const Path& path, Value& out,
                             std::string& error) {
  if (j.IsNull()) {
    out = Value::MakeList({});
    return true;
  }
  if (!j.IsArray()) return Fail(error, Expected("a list of calls", j));
  // The type of the value the event passes along, or null for an event that carries none.
  const TypeInfo* raised = type.TypeArguments().empty() ? nullptr : type.TypeArguments()[0];
  Value::List calls;
  calls.reserve(j.Size());
  std::size_t i = 0;
  for (const JsonValue call : j.ArrayElements()) {
    // Path keeps a pointer to its parent, so callPath has to be a named local that outlives the
    // two paths built on it.
    const Path callPath = Path::Index(path, i++);
    const Path targetPath = Path::Member(callPath, "target");
    const Path argPath = Path::Member(callPath, "arg");
    if (!call.IsObject()) return Nested(error, callPath, Expected("a call object", call));
    // The keys are collected first and converted afterwards in a fixed order, since the file may
    // write "arg" before "target" and the argument can hold references of its own.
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
    // A null target is refused here, although ConvertRef would accept null for an ordinary field.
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
    // Ref<Component> accepts whichever component type the reference names; ConvertRef reads that
    // name itself and stores it in the slot.
    if (!ConvertRef(*target, handleType, targetValue, why)) {
      return Nested(error, targetPath, why);
    }
    const std::string_view methodName = method->Text();
    std::optional<Value> argument;
    if (arg) {
      const MemberInfo* m = FindCallMember(*targetType, methodName);  // static ones too
      const TypeInfo* param = nullptr;
      // The argument's type comes from the member called: the sole parameter of a method or, in
      // the next line, the value type of a field or property, so a call can also assign a value.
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
    // A null pointer says that no argument was written, which differs from an argument whose value
    // is empty.
    if (!ResolveLevelCall(*targetType, methodName, argument ? &*argument : nullptr, raised, why)) {
      return Nested(error, callPath, why);
    }
    // "target" must come before "arg": Relink walks the record in this order, and the target's
    // slot was added before those of the argument.
    Value::Record record{{"target", std::move(targetValue)}, {"method", Value(methodName)}};
    if (argument) record.emplace_back("arg", std::move(*argument));
    calls.push_back(Value::MakeRecord(std::move(record)));
  }
  out = Value::MakeList(std::move(calls));
  return true;
}

// Converts the members written in the file, in file order; members left out do not appear in the
// record. Unknown and read-only names are errors.
bool Converter::ConvertRecord(const JsonValue& j, const TypeInfo& type, const Path& path,
                              Value& out, std::string& error) {
  // Components belong to their objects, so they cannot be written inline as a value.
  if (type.IsComponent()) {
    return Fail(error,
                fmt::format("a {} is a component: refer to it with {{\"ref\": id}}", type.Name()));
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

bool Converter::ConvertInt(const JsonValue& j, const TypeInfo& type, Value& out,
                           std::string& error) {
  std::int64_t v = 0;
  if (j.IsUnsigned()) {
    // Compared as unsigned before the cast, where a huge value could turn negative. For a 32-bit
    // int, 3000000000 exceeds 2147483647 and is refused.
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
  // Catches what the branches above let through, such as a negative integer for an unsigned type,
  // whose minimum is 0.
  if (v < type.IntegerMin() || v > type.IntegerMax()) {
    return Fail(error, fmt::format("{} is out of range for {}", v, type.Name()));
  }
  out = Value(v);
  return true;
}

// Dispatches on the declared type, not on the JSON's shape, and recurses for lists, maps and
// structs. Cases that `break` go on to the type's own check at the end; cases that return have
// finished their checking.
bool Converter::ConvertValue(const JsonValue& j, const TypeInfo& type, const Path& path, Value& out,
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
      // Null is accepted only for an optional string and becomes an empty Value; a plain string
      // field refuses it below.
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
        // A number has to match a declared enumerator exactly; other integers are refused even if
        // the underlying type could hold them.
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
        // Starts opaque white because Floats leaves a missing alpha as it is; the three colour
        // components are required and get overwritten.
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
          // Nested passes on an error that already starts with "field ", so the innermost path
          // survives: a bad third element is reported as "field S_Duck.lines[2]: ..." and the
          // outer levels add nothing.
          return Nested(error, sub, why);
        }
        elements.push_back(std::move(e));
      }
      out = Value::MakeList(std::move(elements));
      break;
    }
    case TypeKind::Map: {
      if (!j.IsObject()) return Fail(error, Expected("an object", j));
      // JSON object keys are text, so a map can be read only if its key type is text as well.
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
    // Handles and events return directly; their references are resolved after the whole file has
    // been read.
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

}  // namespace platform::scene_detail
