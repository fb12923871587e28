/*
 * Implements the inspecting side of Value: access to lists, records and handle targets, number
 * conversion, runtime type, comparison and text. The larger functions switch on GetKind and then
 * dereference the matching accessor, which relies on the kind and the stored alternative agreeing.
 * Lists and records sit behind shared pointers to const data, so their accessors return borrowed
 * pointers. A handle or view can outlast its target, so that is looked up again on use and a
 * missing one shows as null or "destroyed".
 */
#include "platform/reflect/value.h"

#include <fmt/format.h>

#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/reflect/type_info.h"

namespace platform {

// Null means another kind; an empty list still gives a non-null pointer. The pointer is borrowed
// and stays valid while some Value holds the shared data.
const Value::List* Value::AsList() const {
  const auto* p = std::get_if<std::shared_ptr<const List>>(&data_);
  return p ? p->get() : nullptr;
}

const Value::Record* Value::AsRecord() const {
  const auto* p = std::get_if<std::shared_ptr<const Record>>(&data_);
  return p ? p->get() : nullptr;
}

// Null covers both a Value that is not a handle and a handle without a present target; AsHandle
// tells the two apart.
Trackable* Value::HandleTarget() const {
  const auto* h = AsHandle();
  return h ? h->Get() : nullptr;
}

// A null target needs no test of its own, because dynamic_cast passes null through.
Object* Value::AsObject() const {
  return dynamic_cast<Object*>(HandleTarget());
}

Component* Value::AsComponent() const {
  return dynamic_cast<Component*>(HandleTarget());
}

// Other kinds, bool and enum included, return false and leave out untouched. Integers beyond 2^53
// may be rounded: 9007199254740993 becomes 9007199254740992.
bool Value::ToDouble(double& out) const {
  if (const auto* i = AsInt()) {
    out = static_cast<double>(*i);
    return true;
  }
  if (const auto* f = AsFloat()) {
    out = *f;
    return true;
  }
  return false;
}

bool Value::IsLiveView() const {
  const auto* v = AsView();
  // An unanchored view counts as live once it has an address and a type, so its lifetime is up to
  // whoever made it. An anchored one also needs its anchor to be still there.
  return v && v->address && v->type && (!v->anchored || v->anchor);
}

const TypeInfo* Value::RuntimeType() const {
  switch (GetKind()) {
    case Kind::None:
    case Kind::List:
    case Kind::Record:
      return nullptr;
    case Kind::Bool:
      return &TypeOf<bool>();
    case Kind::Int:
      // The stored width is not remembered: a number read from a std::int64_t member also reports
      // int.
      return &TypeOf<int>();
    case Kind::Float:
      return &TypeOf<float>();
    case Kind::Text:
      return &TypeOf<std::string>();
    case Kind::Enum:
      return AsEnum()->type;
    case Kind::Handle: {
      const Trackable* t = HandleTarget();
      // Gives the type of the object itself, not the declared type of the handle, so an empty
      // handle has none.
      return t ? TypeRegistry::TypeOf(*t) : nullptr;
    }
    case Kind::Vec2:
      return &TypeOf<Vec2>();
    case Kind::Vec3:
      return &TypeOf<Vec3>();
    case Kind::Vec4:
      return &TypeOf<Vec4>();
    case Kind::Color:
      return &TypeOf<Color>();
    case Kind::Rect:
      return &TypeOf<Rect>();
    case Kind::View:
      return AsView()->type;
  }
  return nullptr;
}

bool Value::operator==(const Value& other) const {
  // No conversion takes place between kinds, so integer 1 and float 1 are unequal.
  if (GetKind() != other.GetKind()) return false;
  switch (GetKind()) {
    case Kind::None:
      return true;
    case Kind::Enum:
      return AsEnum()->type == other.AsEnum()->type && AsEnum()->value == other.AsEnum()->value;
    case Kind::Handle:
      return *AsHandle() == *other.AsHandle();
    case Kind::List:
      return *AsList() == *other.AsList();
    case Kind::Record:
      return *AsRecord() == *other.AsRecord();
    case Kind::View:
      // Views compare by identity: two views of separate objects differ even when the contents are
      // equal.
      return AsView()->address == other.AsView()->address && AsView()->type == other.AsView()->type;
    case Kind::Bool:
      return *AsBool() == *other.AsBool();
    case Kind::Int:
      return *AsInt() == *other.AsInt();
    case Kind::Float:
      return *AsFloat() == *other.AsFloat();
    case Kind::Text:
      return *AsText() == *other.AsText();
    case Kind::Vec2:
      return *AsVec2() == *other.AsVec2();
    case Kind::Vec3:
      return *AsVec3() == *other.AsVec3();
    case Kind::Vec4:
      return *AsVec4() == *other.AsVec4();
    case Kind::Color:
      return *AsColor() == *other.AsColor();
    case Kind::Rect:
      return *AsRect() == *other.AsRect();
  }
  return false;
}

namespace {

std::string HandleText(const Ref<Trackable>& ref) {
  Trackable* t = ref.Get();
  // A raw pointer that remains after Get has turned null marks a target that was destroyed, as
  // opposed to a handle that was never set.
  if (!t) return ref.Raw() ? "none (destroyed)" : "none";
  if (auto* o = dynamic_cast<Object*>(t)) return fmt::format("Object({})", o->Name());
  const TypeInfo* type = TypeRegistry::TypeOf(*t);
  // A target without a registry entry is still printed, under the general name "Component".
  const std::string typeName = type ? type->Name() : std::string("Component");
  if (auto* c = dynamic_cast<Component*>(t)) {
    return fmt::format("{}(on {})", typeName, c->GetObject().Name());
  }
  return typeName;
}

}  // namespace

std::string Value::ToString() const {
  switch (GetKind()) {
    case Kind::None:
      return "none";
    case Kind::Bool:
      return *AsBool() ? "true" : "false";
    case Kind::Int:
      return std::to_string(*AsInt());
    case Kind::Float:
      return fmt::format("{}", *AsFloat());
    case Kind::Text:
      // Text is returned without quotes or escapes, also inside lists and records, so the output
      // is meant for reading and cannot be parsed back reliably.
      return *AsText();
    case Kind::Enum: {
      const EnumValue& e = *AsEnum();
      return e.type ? e.type->EnumName(e.value) : std::to_string(e.value);
    }
    case Kind::Handle:
      return HandleText(*AsHandle());
    case Kind::Vec2:
      return fmt::format("({}, {})", AsVec2()->x, AsVec2()->y);
    case Kind::Vec3:
      return fmt::format("({}, {}, {})", AsVec3()->x, AsVec3()->y, AsVec3()->z);
    case Kind::Vec4:
      return fmt::format("({}, {}, {}, {})", AsVec4()->x, AsVec4()->y, AsVec4()->z, AsVec4()->w);
    case Kind::Color:
      return fmt::format("RGBA({}, {}, {}, {})", AsColor()->r, AsColor()->g, AsColor()->b,
                         AsColor()->a);
    case Kind::Rect:
      return fmt::format("(x:{}, y:{}, width:{}, height:{})", AsRect()->x, AsRect()->y,
                         AsRect()->width, AsRect()->height);
    // Elements are printed recursively: integer 1, text a and a none Value give "[1, a, none]".
    case Kind::List: {
      std::string s = "[";
      bool first = true;
      for (const Value& v : *AsList()) {
        if (!first) s += ", ";
        first = false;
        s += v.ToString();
      }
      return s + "]";
    }
    case Kind::Record: {
      std::string s = "{";
      bool first = true;
      for (const auto& [k, v] : *AsRecord()) {
        if (!first) s += ", ";
        first = false;
        s += k + ": " + v.ToString();
      }
      return s + "}";
    }
    case Kind::View: {
      // Uses the type and liveness alone and does not read the viewed memory, so a view whose
      // anchor is gone can still be printed.
      const ViewValue& v = *AsView();
      return fmt::format("View({}{})", v.type ? v.type->Name() : std::string("?"),
                         IsLiveView() ? "" : ", destroyed");
    }
  }
  return "?";
}

// The results refer to string literals and stay valid for the whole run. MathOps puts these names
// into its mismatch messages, so changing one changes what users read.
std::string_view Value::KindName(Kind kind) {
  switch (kind) {
    case Kind::None:
      return "none";
    case Kind::Bool:
      return "bool";
    case Kind::Int:
      return "integer";
    case Kind::Float:
      return "float";
    case Kind::Text:
      return "text";
    case Kind::Enum:
      return "enumeration value";
    case Kind::Handle:
      return "handle";
    case Kind::Vec2:
      return "Vector2";
    case Kind::Vec3:
      return "Vector3";
    case Kind::Vec4:
      return "Vector4";
    case Kind::Color:
      return "Color";
    case Kind::Rect:
      return "Rect";
    case Kind::List:
      return "list";
    case Kind::Record:
      return "record";
    case Kind::View:
      return "view";
  }
  return "?";
}

}  // namespace platform
