#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/ref.h"

namespace platform {

class TypeInfo;
class Object;
class Component;

// A value crossing the type registry: none, bool, integer, float, text, enumeration value,
// handle to a scene object or component, a small math value, a list of values, a record
// (named values, used to fill a registered struct from data), or a view on a live place
// of a registered type (a list, an array or a struct inside its owner).
//
// Values are cheap to copy: lists and records share their elements, views refer to memory
// owned elsewhere. A view anchored on a scene object or component fails its presence test
// (IsLive) once that owner is destroyed; a view into a list element is valid until the
// list itself changes size.
class Value {
 public:
  enum class Kind {
    None,
    Bool,
    Int,
    Float,
    Text,
    Enum,
    Handle,
    Vec2,
    Vec3,
    Vec4,
    Color,
    Rect,
    List,
    Record,
    View,
  };

  struct EnumValue {
    const TypeInfo* type = nullptr;
    std::int64_t value = 0;
  };
  struct ViewValue {
    void* address = nullptr;
    const TypeInfo* type = nullptr;
    Ref<Trackable> anchor;  // owner whose lifetime bounds the view
    bool anchored = false;  // false: static storage or memory the caller vouches for
  };
  using List = std::vector<Value>;
  using Record = std::vector<std::pair<std::string, Value>>;

  Value() = default;
  Value(std::nullptr_t) {}                               // NOLINT(google-explicit-constructor)
  Value(bool b) : data_(b) {}                            // NOLINT(google-explicit-constructor)
  Value(int i) : data_(static_cast<std::int64_t>(i)) {}  // NOLINT(google-explicit-constructor)
  Value(std::int64_t i) : data_(i) {}                    // NOLINT(google-explicit-constructor)
  Value(float f) : data_(static_cast<double>(f)) {}      // NOLINT(google-explicit-constructor)
  Value(double f) : data_(f) {}                          // NOLINT(google-explicit-constructor)
  Value(std::string s) : data_(std::move(s)) {}          // NOLINT(google-explicit-constructor)
  Value(std::string_view s) : data_(std::string(s)) {}   // NOLINT(google-explicit-constructor)
  Value(const char* s) : data_(std::string(s)) {}        // NOLINT(google-explicit-constructor)
  Value(const Vec2& v) : data_(v) {}                     // NOLINT(google-explicit-constructor)
  Value(const Vec3& v) : data_(v) {}                     // NOLINT(google-explicit-constructor)
  Value(const Vec4& v) : data_(v) {}                     // NOLINT(google-explicit-constructor)
  Value(const Color& c) : data_(c) {}                    // NOLINT(google-explicit-constructor)
  Value(const Rect& r) : data_(r) {}                     // NOLINT(google-explicit-constructor)

  static Value Enum(const TypeInfo& type, std::int64_t value) {
    Value v;
    v.data_ = EnumValue{&type, value};
    return v;
  }
  // A handle to a scene object or component (empty handle when `target` is null).
  static Value Handle(Trackable* target) {
    Value v;
    v.data_ = Ref<Trackable>(target);
    return v;
  }
  static Value Handle(const Ref<Trackable>& target) {
    Value v;
    v.data_ = target;
    return v;
  }
  static Value MakeList(List elements) {
    Value v;
    v.data_ = std::make_shared<const List>(std::move(elements));
    return v;
  }
  static Value MakeRecord(Record fields) {
    Value v;
    v.data_ = std::make_shared<const Record>(std::move(fields));
    return v;
  }
  // A view on `address`, an object of exactly `type`.
  static Value View(void* address, const TypeInfo& type) {
    Value v;
    v.data_ = ViewValue{address, &type, {}, false};
    return v;
  }
  static Value View(void* address, const TypeInfo& type, const Ref<Trackable>& anchor) {
    Value v;
    v.data_ = ViewValue{address, &type, anchor, true};
    return v;
  }

  [[nodiscard]] Kind GetKind() const { return static_cast<Kind>(data_.index()); }
  [[nodiscard]] bool IsNone() const { return GetKind() == Kind::None; }
  [[nodiscard]] bool Is(Kind k) const { return GetKind() == k; }
  [[nodiscard]] bool IsText() const { return GetKind() == Kind::Text; }
  [[nodiscard]] bool IsNumber() const { return Is(Kind::Int) || Is(Kind::Float); }

  // Typed reads. Each returns null when the value is of another kind.
  [[nodiscard]] const bool* AsBool() const { return std::get_if<bool>(&data_); }
  [[nodiscard]] const std::int64_t* AsInt() const { return std::get_if<std::int64_t>(&data_); }
  [[nodiscard]] const double* AsFloat() const { return std::get_if<double>(&data_); }
  [[nodiscard]] const std::string* AsText() const { return std::get_if<std::string>(&data_); }
  [[nodiscard]] const EnumValue* AsEnum() const { return std::get_if<EnumValue>(&data_); }
  [[nodiscard]] const Vec2* AsVec2() const { return std::get_if<Vec2>(&data_); }
  [[nodiscard]] const Vec3* AsVec3() const { return std::get_if<Vec3>(&data_); }
  [[nodiscard]] const Vec4* AsVec4() const { return std::get_if<Vec4>(&data_); }
  [[nodiscard]] const Color* AsColor() const { return std::get_if<Color>(&data_); }
  [[nodiscard]] const Rect* AsRect() const { return std::get_if<Rect>(&data_); }
  [[nodiscard]] const List* AsList() const;
  [[nodiscard]] const Record* AsRecord() const;
  [[nodiscard]] const ViewValue* AsView() const { return std::get_if<ViewValue>(&data_); }
  // The handle as recorded (may be missing); null when the value is not a handle.
  [[nodiscard]] const Ref<Trackable>* AsHandle() const {
    return std::get_if<Ref<Trackable>>(&data_);
  }
  // The live target of a handle, or null (not a handle, empty, or destroyed).
  [[nodiscard]] Trackable* HandleTarget() const;
  [[nodiscard]] Object* AsObject() const;
  [[nodiscard]] Component* AsComponent() const;
  // A number of either kind as double; null when not a number.
  [[nodiscard]] bool ToDouble(double& out) const;

  // A view whose anchor, when it has one, is still alive.
  [[nodiscard]] bool IsLiveView() const;

  // The run-time type of the value: the dynamic type of a handle's target, the type of a
  // view or an enumeration, the built-in type of a scalar (int, float, string, ...); null
  // for none, lists, records and handles whose target is missing or unregistered.
  [[nodiscard]] const TypeInfo* RuntimeType() const;

  // Structural equality; handles compare by identity, views by address and type.
  bool operator==(const Value& other) const;

  // Text form for log lines: "none", "true", "12", "1.5", the text itself, enumeration
  // names, "Object(Name)", "S_Duck(on Name)", "[a, b]", "{x: 1}", "View(List<string>)".
  [[nodiscard]] std::string ToString() const;

  // The kind's name, for error messages: "none", "bool", "integer", "float", "text", ...
  [[nodiscard]] static std::string_view KindName(Kind kind);

 private:
  std::variant<std::monostate, bool, std::int64_t, double, std::string, EnumValue, Ref<Trackable>,
               Vec2, Vec3, Vec4, Color, Rect, std::shared_ptr<const List>,
               std::shared_ptr<const Record>, ViewValue>
      data_;
};

}  // namespace platform
