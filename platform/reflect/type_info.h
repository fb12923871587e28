#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/engine/object.h"
#include "platform/engine/ref.h"
#include "platform/reflect/value.h"

namespace platform {

class Component;
class MemberInfo;
class TypeInfo;

// What a registered type is, as the loader and the translation engine see it.
enum class TypeKind {
  Void,  // the result type of methods that return nothing
  Bool,
  Int,    // an integer type; IntegerRange gives its bounds
  Float,  // float or double
  Text,   // std::string: the text type
  Enum,
  Vec2,
  Vec3,
  Vec4,
  Color,
  Rect,
  List,    // std::vector<T>: a generic instantiation "List<T>"
  Array,   // platform::Array<T> or std::array<T, N>: an array "T[]"
  Map,     // std::map<K, V>: a generic instantiation "Dictionary<K, V>"
  Handle,  // Ref<T> or T* to a scene object or component; ElementType is T
  Event,   // LevelEvent<Args...>; TypeArguments are Args
  Class,   // a registered class or struct (components, scene objects, records)
};

enum class MemberKind { Field, Property, Method, Other };

// A marker attached to a member in its registration, with an optional text argument.
struct Attribute {
  std::string name;                     // e.g. "TranslateAttribute"
  std::optional<std::string> argument;  // e.g. a token path
};

// A place to read or write members on: `address` points to an object of exactly `type`
// (for polymorphic classes: the complete object). An anchored instance refers to a scene
// object or component (or memory inside one) and fails once that owner is destroyed.
struct Instance {
  void* address = nullptr;
  const TypeInfo* type = nullptr;
  Ref<Trackable> anchor;
  bool anchored = false;

  [[nodiscard]] bool IsLive() const { return address && type && (!anchored || anchor); }

  // The instance a handle or view value designates; empty when there is none.
  static Instance Of(const Value& value);
  // A scene object or component, typed by its dynamic type. Empty when `target` is null
  // or its dynamic type is not registered.
  static Instance Of(Trackable* target);
  // A scene object or component (by its dynamic type, anchored), or any other object of a
  // registered type (unanchored: the caller keeps it alive).
  template <class T>
  static Instance Of(T& object);
};

// A type's operations on raw storage, filled by the registration templates.
struct TypeOps {
  // Reads the object at `address` as a value (scalars by copy; lists, arrays, maps and
  // classes as views anchored like `owner`).
  Value (*read)(const void* address, const Instance& owner) = nullptr;
  // Writes `value` into the object at `address`; false with a reason when the value does
  // not fit. Never leaves the object half-written.
  bool (*write)(void* address, const Value& value, std::string& error) = nullptr;
  // Checks that `value` would fit without writing anything.
  bool (*check)(const Value& value, std::string& error) = nullptr;
  // Lists and arrays.
  std::size_t (*count)(const void* address) = nullptr;
  void* (*element)(void* address, std::size_t index) = nullptr;
  // Registered classes: a new default instance for components.
  std::unique_ptr<Component> (*create)() = nullptr;
  // Converts a pointer to this type into a pointer to its registered base.
  void* (*upcast)(void* address) = nullptr;
};

// A registered member: field, property, method, or another kind of member.
class MemberInfo {
 public:
  using Getter = std::function<Value(const Instance& owner, std::string& error)>;
  using Setter = std::function<bool(const Instance& owner, const Value& value, std::string& error)>;
  using Invoker = std::function<bool(const Instance& owner, std::span<const Value> args,
                                     Value& result, std::string& error)>;
  using Address = std::function<void*(void* owner)>;

  MemberInfo(std::string name, MemberKind kind, const TypeInfo& declaringType,
             const TypeInfo* valueType, bool isStatic);

  [[nodiscard]] const std::string& Name() const { return name_; }
  [[nodiscard]] MemberKind Kind() const { return kind_; }
  [[nodiscard]] bool IsField() const { return kind_ == MemberKind::Field; }
  [[nodiscard]] bool IsProperty() const { return kind_ == MemberKind::Property; }
  [[nodiscard]] bool IsMethod() const { return kind_ == MemberKind::Method; }
  [[nodiscard]] bool IsStatic() const { return static_; }
  [[nodiscard]] const TypeInfo& DeclaringType() const { return *declaring_; }
  // The declared type of a field or property; a method's return type; null for others.
  [[nodiscard]] const TypeInfo* ValueType() const { return valueType_; }
  // A compile-time constant field (a static constexpr / static const member).
  [[nodiscard]] bool IsConstant() const { return constant_; }
  // Fields can be read; a `const` field cannot be written. Properties by their accessors.
  [[nodiscard]] bool CanRead() const {
    return static_cast<bool>(getter_) || (kind_ == MemberKind::Field && address_);
  }
  [[nodiscard]] bool CanWrite() const {
    return static_cast<bool>(setter_) || (kind_ == MemberKind::Field && address_ && !readOnly_);
  }
  // A method that can be called with Values (its parameters are of supported kinds).
  [[nodiscard]] bool CanInvoke() const { return static_cast<bool>(invoker_); }
  // Parameter types of a method, in order.
  [[nodiscard]] const std::vector<const TypeInfo*>& Parameters() const { return parameters_; }

  // Reads the member on `owner` (ignored for static members). None with a reason when the
  // member cannot be read, the owner is missing or of another type.
  Value Get(const Instance& owner, std::string& error) const;
  Value Get(const Instance& owner) const;
  // Writes the member; false with a reason when it cannot be written, the owner is missing,
  // or the value does not fit (the member is then left as it was).
  bool Set(const Instance& owner, const Value& value, std::string& error) const;
  // Calls a method with `args` converted to its parameter types.
  bool Invoke(const Instance& owner, std::span<const Value> args, Value& result,
              std::string& error) const;
  // A field's storage inside `owner`, or null (properties, methods, missing owner).
  [[nodiscard]] void* AddressIn(const Instance& owner) const;

  // The first attribute of that name on this member or, when not found, on the member of the
  // same name in the base types (an inherited or overridden declaration).
  [[nodiscard]] const Attribute* FindAttribute(std::string_view name) const;
  // The attributes declared on this member itself.
  [[nodiscard]] std::vector<Attribute> Attributes() const;

  // "S_Duck.id (field string)": text form for log lines.
  [[nodiscard]] std::string ToString() const;

  // Registration (used by the templates in registration.h).
  void SetGetter(Getter g) { getter_ = std::move(g); }
  void SetSetter(Setter s) { setter_ = std::move(s); }
  void SetInvoker(Invoker i, std::vector<const TypeInfo*> parameters) {
    invoker_ = std::move(i);
    parameters_ = std::move(parameters);
  }
  void SetAddress(Address a) { address_ = std::move(a); }
  void SetReadOnly(bool r) { readOnly_ = r; }
  void SetConstant(bool c) { constant_ = c; }

 private:
  // Adjusts `owner` to point at the declaring type's part of it; false when the owner's type
  // does not derive from the declaring type.
  bool Adjust(const Instance& owner, Instance& out, std::string& error) const;

  std::string name_;
  MemberKind kind_;
  const TypeInfo* declaring_;
  const TypeInfo* valueType_;
  bool static_;
  bool constant_ = false;
  bool readOnly_ = false;
  Getter getter_;
  Setter setter_;
  Invoker invoker_;
  Address address_ = nullptr;
  std::vector<const TypeInfo*> parameters_;
};

// One entry of the type registry. Pointers to TypeInfo are stable for the whole process.
class TypeInfo {
 public:
  explicit TypeInfo(std::type_index id);
  TypeInfo(const TypeInfo&) = delete;
  TypeInfo& operator=(const TypeInfo&) = delete;

  // The type's name as scene data and logs use it: "S_Duck", "int", "string",
  // "List<string>", "string[]", "Ref<S_Duck>", "LevelEvent<float>", "Object", "Component".
  [[nodiscard]] std::string Name() const;
  [[nodiscard]] TypeKind Kind() const { return kind_; }
  [[nodiscard]] std::type_index Id() const { return id_; }
  // Registered with a registration macro (classes and enumerations), not only referred to.
  [[nodiscard]] bool IsRegistered() const { return registered_; }
  // A type of the game's own code (registered outside the platform namespace).
  [[nodiscard]] bool IsGameType() const { return gameType_; }

  [[nodiscard]] bool IsText() const { return kind_ == TypeKind::Text; }
  [[nodiscard]] bool IsEnum() const { return kind_ == TypeKind::Enum; }
  [[nodiscard]] bool IsClass() const { return kind_ == TypeKind::Class; }
  [[nodiscard]] bool IsArray() const { return kind_ == TypeKind::Array; }
  // A generic instantiation (List<T>, Dictionary<K, V>, Ref<T>, LevelEvent<...>).
  [[nodiscard]] bool IsGeneric() const { return !typeArguments_.empty(); }
  [[nodiscard]] const std::vector<const TypeInfo*>& TypeArguments() const { return typeArguments_; }
  // Element type of arrays and lists, target type of handles; null otherwise.
  [[nodiscard]] const TypeInfo* ElementType() const { return element_; }
  // Lists and arrays: containers whose elements the registry can walk.
  [[nodiscard]] bool IsSequence() const {
    return kind_ == TypeKind::List || kind_ == TypeKind::Array;
  }
  // Bounds of an integer type.
  [[nodiscard]] std::int64_t IntegerMin() const { return intMin_; }
  [[nodiscard]] std::int64_t IntegerMax() const { return intMax_; }
  // Whether a value of this type can hold handles or level-bound events (directly or in its
  // elements or fields): such values depend on the objects of a scene.
  [[nodiscard]] bool HoldsReferences() const;

  // Classes.
  [[nodiscard]] const TypeInfo* Base() const { return base_; }
  // This type or one of its bases is `other`.
  [[nodiscard]] bool DerivesFrom(const TypeInfo& other) const;
  [[nodiscard]] bool IsComponent() const;
  [[nodiscard]] bool CanCreate() const { return ops_.create != nullptr; }
  // A new component of this type, not yet on any object; null when it cannot be created.
  [[nodiscard]] std::unique_ptr<Component> Create() const;
  // Components: execution order and the per-frame calls the type overrides.
  [[nodiscard]] const ComponentTraits& Traits() const { return traits_; }
  [[nodiscard]] int ExecutionOrder() const { return traits_.executionOrder; }

  // Members. Instance look-ups search this type first, then its bases, each in declaration
  // order; the first member of that name wins whatever its kind.
  [[nodiscard]] const MemberInfo* FindMember(std::string_view name) const;
  [[nodiscard]] const MemberInfo* FindStaticMember(std::string_view name) const;
  // Instance members of this type and its bases (this type's first).
  [[nodiscard]] std::vector<const MemberInfo*> Members() const;
  // Static members declared by this type itself, in declaration order (a base's statics are
  // listed on the base, so walking all types visits each static once).
  [[nodiscard]] std::vector<const MemberInfo*> StaticMembers() const;
  [[nodiscard]] const std::vector<std::unique_ptr<MemberInfo>>& DeclaredMembers() const {
    return members_;
  }

  // Enumerations: names and values in declaration order.
  struct Enumerator {
    std::string name;
    std::int64_t value;
  };
  [[nodiscard]] const std::vector<Enumerator>& Enumerators() const { return enumerators_; }
  [[nodiscard]] const Enumerator* FindEnumerator(std::string_view name) const;
  [[nodiscard]] const Enumerator* FindEnumerator(std::int64_t value) const;
  // The name of `value`, or its number as text when it has none.
  [[nodiscard]] std::string EnumName(std::int64_t value) const;

  // Raw storage operations; see TypeOps.
  [[nodiscard]] const TypeOps& Ops() const { return ops_; }
  [[nodiscard]] Value Read(const void* address, const Instance& owner) const;
  bool Write(void* address, const Value& value, std::string& error) const;
  bool Check(const Value& value, std::string& error) const;
  // Lists and arrays: element count and element views.
  [[nodiscard]] std::size_t Count(const void* address) const;
  [[nodiscard]] Value Element(void* address, std::size_t index, const Instance& owner) const;
  bool SetElement(void* address, std::size_t index, const Value& value, std::string& error) const;

  [[nodiscard]] std::string ToString() const { return Name(); }

  // Attributes of the member named `member` declared by this type (not its bases).
  [[nodiscard]] const Attribute* FindAttribute(std::string_view member,
                                               std::string_view attribute) const;
  [[nodiscard]] std::vector<Attribute> AttributesOf(std::string_view member) const;

  // Registration (used by the templates in registration.h and type_traits.h).
  void SetName(std::string name) { name_ = std::move(name); }
  void SetKind(TypeKind kind) { kind_ = kind; }
  void SetOps(const TypeOps& ops) { ops_ = ops; }
  void SetCreate(std::unique_ptr<Component> (*create)()) { ops_.create = create; }
  void SetElement(const TypeInfo* element) { element_ = element; }
  void SetTypeArguments(std::vector<const TypeInfo*> args) { typeArguments_ = std::move(args); }
  void SetIntegerRange(std::int64_t min, std::int64_t max) {
    intMin_ = min;
    intMax_ = max;
  }
  void SetBase(const TypeInfo* base, void* (*upcast)(void*)) {
    base_ = base;
    ops_.upcast = upcast;
  }
  void SetComponentTraits(const ComponentTraits& traits) { traits_ = traits; }
  void MarkRegistered(bool gameType);
  void AddEnumerator(std::string name, std::int64_t value) {
    enumerators_.push_back({std::move(name), value});
  }
  MemberInfo& AddMember(std::unique_ptr<MemberInfo> member);
  void AddAttribute(std::string member, Attribute attribute) {
    attributes_.emplace_back(std::move(member), std::move(attribute));
  }
  MemberInfo* FindDeclared(std::string_view name, bool isStatic);

 private:
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::type_index id_;
  std::string name_;
  TypeKind kind_ = TypeKind::Class;
  bool registered_ = false;
  bool gameType_ = false;
  TypeOps ops_;
  const TypeInfo* base_ = nullptr;
  const TypeInfo* element_ = nullptr;
  std::vector<const TypeInfo*> typeArguments_;
  std::int64_t intMin_ = 0;
  std::int64_t intMax_ = 0;
  ComponentTraits traits_;
  std::vector<std::unique_ptr<MemberInfo>> members_;
  std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> instanceIndex_;
  std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> staticIndex_;
  std::vector<Enumerator> enumerators_;
  std::vector<std::pair<std::string, Attribute>> attributes_;
  mutable int holdsReferences_ = -1;
};

// The process-wide registry of types. Filled by static registration objects before main;
// read-only afterwards. Main thread only.
class TypeRegistry {
 public:
  // The entry for a C++ type, created empty on first use.
  static TypeInfo& Entry(std::type_index id);
  // A registered class or enumeration by its name ("S_Duck", "Object"); null when unknown.
  static const TypeInfo* Find(std::string_view name);
  // The entry of a C++ type when one exists (registered or referred to); null otherwise.
  static const TypeInfo* Find(std::type_index id);
  // The dynamic type of a scene object or component; null when unregistered.
  static const TypeInfo* TypeOf(const Trackable& target);
  // Every registered class and enumeration, sorted by name.
  static std::vector<const TypeInfo*> All();
  // The registered types of the game's own code (outside the platform namespace).
  static std::vector<const TypeInfo*> GameTypes();
  // Makes the name known for look-ups by name (done by the registration macros).
  static void Name(TypeInfo& type, std::string name);
};

// The member a level-bound call or a scripted call names on `type`: an instance member or,
// when the type has none of that name, a static one (a static method bound to a UI event,
// such as a state switch). Null when there is neither.
const MemberInfo* FindCallMember(const TypeInfo& type, std::string_view name);

// The member a level-bound call names on `type` (found as FindCallMember finds it): a method
// taking no argument or one, or a writable field or property (set with the argument). `argument` is
// the call's fixed argument (null when the data gives none); `raised` the type of the event's own
// argument (null for an event without one), passed on when there is no fixed argument. Null with a
// reason when the call cannot be made.
const MemberInfo* ResolveLevelCall(const TypeInfo& type, std::string_view method,
                                   const Value* argument, const TypeInfo* raised,
                                   std::string& error);

// The entry of T; built-in types (scalars, text, math types, containers, handles, events)
// get their operations on first use, registered classes and enumerations by their macro.
template <class T>
const TypeInfo& TypeOf();

}  // namespace platform

#include "platform/reflect/type_traits.h"

namespace platform {

template <class T>
Instance Instance::Of(T& object) {
  if constexpr (std::is_base_of_v<Trackable, T>) {
    return Of(static_cast<Trackable*>(&object));
  } else {
    return Instance{static_cast<void*>(&object), &TypeOf<T>(), {}, false};
  }
}

}  // namespace platform
