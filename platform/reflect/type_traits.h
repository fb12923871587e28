/*
 * Chooses at compile time the functions that convert a C++ type to and from a dynamic Value, and
 * stores them in that type's TypeInfo. TypeOf leads through MutableTypeOf to Init, whose if
 * constexpr chain selects one ops struct; OpsOf turns its static Read, Check and Write into
 * type-erased pointers. Small values are read straight into a Value, while sequences, maps, events
 * and classes pass their address and owner to ReadView. Check and Write return false with a reason
 * in e, and containers recurse through TypeOf of their elements. Conversion is finished before the
 * target is assigned, so a refused value leaves it unchanged.
 */
#pragma once

#include "platform/reflect/type_info.h"

// How built-in types cross the registry: scalars, text, math types, lists, arrays,
// dictionaries, handles and level-bound events. Included by type_info.h; registered classes
// and enumerations add their names and members with the macros of registration.h.

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/engine/level_event.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/ref.h"

namespace platform {

class TypeInfo;
// Declared ahead of the ops templates because they call it for nested types, while its definition
// at the end depends on Init, which in turn names those ops.
template <class T>
const TypeInfo& TypeOf();

// An array in the data's sense: a sequence the registry reports as "T[]" (IsArray, with an
// element type) rather than as the generic list "List<T>" that std::vector<T> stands for.
template <class T>
class Array : public std::vector<T> {
 public:
  using std::vector<T>::vector;
  Array() = default;
  // Being implicit, this lets a plain vector be passed where an Array is expected. The vector is
  // taken by value, so a temporary moves in without copying its elements.
  Array(std::vector<T> v) : std::vector<T>(std::move(v)) {}  // NOLINT(google-explicit-constructor)
};

namespace reflect_detail {

// Not template-dependent helpers, in type_info.cpp.
std::string Demangle(const char* name);
std::string KindMismatch(std::string_view expected, const Value& got);
Value ReadView(const void* address, const TypeInfo& type, const Instance& owner);
// Writes a Record into a registered class object: each named member must exist and take
// its value; nothing is written unless every value fits.
bool WriteRecord(void* address, const TypeInfo& type, const Value& value, std::string& error);
bool CheckRecord(const TypeInfo& type, const Value& value, std::string& error);
// Binds the calls of a level-bound event from a List of Records
// {"target": handle, "method": text, "arg": value (optional)}.
struct BoundCall {
  Ref<Trackable> target;
  Instance instance;
  // Not owned. EventOps keeps the bound call inside the event, so the member entry must outlive
  // it.
  const MemberInfo* method = nullptr;
  std::optional<Value> argument;
  std::string description;
};
// EventOps passes 0 or 1 as eventArity, and eventArgument is null exactly when it is 0.
bool BindCalls(const Value& value, std::size_t eventArity, const TypeInfo* eventArgument,
               std::vector<BoundCall>& out, std::string& error);
// Runs a bound call with the raised argument (none when the event has no argument); failures
// are logged as errors.
void RunCall(const BoundCall& call, const Value& raised);
Trackable* HandleOf(const Value& value, bool& ok, std::string& error);

// These flags match the exact template and not classes derived from it: Array<int> sets kIsArray
// but not kIsVector, although it inherits std::vector<int>. Init relies on this to report List and
// Array apart.
template <class T>
inline constexpr bool kIsVector = false;
template <class T, class A>
inline constexpr bool kIsVector<std::vector<T, A>> = true;
template <class T>
inline constexpr bool kIsArray = false;
template <class T>
inline constexpr bool kIsArray<Array<T>> = true;
template <class T>
inline constexpr bool kIsStdArray = false;
template <class T, std::size_t N>
inline constexpr bool kIsStdArray<std::array<T, N>> = true;
template <class T>
inline constexpr bool kIsMap = false;
template <class K, class V, class C, class A>
inline constexpr bool kIsMap<std::map<K, V, C, A>> = true;
template <class T>
inline constexpr bool kIsRef = false;
template <class T>
inline constexpr bool kIsRef<Ref<T>> = true;
template <class T>
inline constexpr bool kIsEvent = false;
template <class... A>
inline constexpr bool kIsEvent<LevelEvent<A...>> = true;

// Left undefined for other types, so using it on a non-handle fails to compile. A pointer to const
// keeps the const in type, which HandleOps and Init strip.
template <class T>
struct HandleTarget;
template <class T>
struct HandleTarget<Ref<T>> {
  using type = T;
};
template <class T>
struct HandleTarget<T*> {
  using type = T;
};

// A raw pointer counts when its pointee is Trackable or derives from it; int* therefore falls
// through to the static_assert at the end of Init. A class pointee must be complete here, because
// is_base_of needs its definition.
template <class T>
constexpr bool IsHandleType() {
  if constexpr (kIsRef<T>) {
    return true;
  } else if constexpr (std::is_pointer_v<T>) {
    return std::is_base_of_v<Trackable, std::remove_cv_t<std::remove_pointer_t<T>>>;
  } else {
    return false;
  }
}

// --- scalars ---------------------------------------------------------------------------

template <class T>
struct ScalarOps;

template <>
struct ScalarOps<bool> {
  static Value Read(const void* a, const Instance&) { return Value(*static_cast<const bool*>(a)); }
  static bool Check(const Value& v, std::string& e) {
    // Tests that a bool is present, not that it is true: a stored false passes too.
    if (v.AsBool()) return true;
    e = KindMismatch("bool", v);
    return false;
  }
  static bool Write(void* a, const Value& v, std::string& e) {
    if (!Check(v, e)) return false;
    *static_cast<bool*>(a) = *v.AsBool();
    return true;
  }
};

// Character types land here as well, since std::is_integral_v holds for char; a char crosses as
// its number.
template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) struct ScalarOps<T> {
  static Value Read(const void* a, const Instance&) {
    return Value(static_cast<std::int64_t>(*static_cast<const T*>(a)));
  }
  static bool Check(const Value& v, std::string& e) {
    const std::int64_t* i = v.AsInt();
    if (!i) {
      e = KindMismatch("integer", v);
      return false;
    }
    // The bounds are compared in 64 bits before Write narrows the number. For std::uint8_t they
    // are 0 and 255, so 300 is refused with "integer 300 is out of range [0, 255]" instead of
    // wrapping to 44.
    constexpr auto lo = static_cast<std::int64_t>(std::numeric_limits<T>::min());
    // Unsigned 64-bit values above the signed range cannot arrive through a Value.
    constexpr auto hi = sizeof(T) >= sizeof(std::int64_t)
                            ? std::numeric_limits<std::int64_t>::max()
                            : static_cast<std::int64_t>(std::numeric_limits<T>::max());
    if (*i < lo || *i > hi) {
      e = "integer " + std::to_string(*i) + " is out of range [" + std::to_string(lo) + ", " +
          std::to_string(hi) + "]";
      return false;
    }
    return true;
  }
  static bool Write(void* a, const Value& v, std::string& e) {
    if (!Check(v, e)) return false;
    *static_cast<T*>(a) = static_cast<T>(*v.AsInt());
    return true;
  }
};

template <class T>
requires std::is_floating_point_v<T>
struct ScalarOps<T> {
  static Value Read(const void* a, const Instance&) {
    return Value(static_cast<double>(*static_cast<const T*>(a)));
  }
  static bool Check(const Value& v, std::string& e) {
    double d = 0;
    if (!v.ToDouble(d)) {
      e = KindMismatch("number", v);
      return false;
    }
    // Infinity and NaN pass; a finite number beyond T's largest does not. For float, 1e39 is
    // refused because the maximum is about 3.4e38, while for double this test cannot be true.
    // Precision lost by narrowing to float is not reported.
    if (std::isfinite(d) && std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max())) {
      e = "number " + v.ToString() + " is out of range";
      return false;
    }
    return true;
  }
  static bool Write(void* a, const Value& v, std::string& e) {
    if (!Check(v, e)) return false;
    double d = 0;
    (void)v.ToDouble(d);
    *static_cast<T*>(a) = static_cast<T>(d);
    return true;
  }
};

template <>
struct ScalarOps<std::string> {
  static Value Read(const void* a, const Instance&) {
    return Value(*static_cast<const std::string*>(a));
  }
  static bool Check(const Value& v, std::string& e) {
    // None is refused here, unlike in the optional specialisation below, because a plain string
    // has no state to hold it.
    if (v.IsText()) return true;
    e = KindMismatch("text", v);
    return false;
  }
  static bool Write(void* a, const Value& v, std::string& e) {
    if (!Check(v, e)) return false;
    *static_cast<std::string*>(a) = *v.AsText();
    return true;
  }
};

// Text that may be none.
template <>
struct ScalarOps<std::optional<std::string>> {
  static Value Read(const void* a, const Instance&) {
    const auto& o = *static_cast<const std::optional<std::string>*>(a);
    // An empty optional becomes a none Value while an empty string stays text, so the two remain
    // distinct in both directions.
    return o ? Value(*o) : Value();
  }
  static bool Check(const Value& v, std::string& e) {
    if (v.IsText() || v.IsNone()) return true;
    e = KindMismatch("text", v);
    return false;
  }
  static bool Write(void* a, const Value& v, std::string& e) {
    if (!Check(v, e)) return false;
    auto& o = *static_cast<std::optional<std::string>*>(a);
    if (v.IsNone()) {
      o.reset();
    } else {
      o = *v.AsText();
    }
    return true;
  }
};

// T and K must name the same type: Get picks the accessor by K and returns its result as const T*,
// so a mismatched pair does not compile. A new math type needs a branch in Get as well as one in
// Init.
template <class T, Value::Kind K>
struct MathOps {
  static Value Read(const void* a, const Instance&) { return Value(*static_cast<const T*>(a)); }
  static const T* Get(const Value& v) {
    if constexpr (K == Value::Kind::Vec2) return v.AsVec2();
    if constexpr (K == Value::Kind::Vec3) return v.AsVec3();
    if constexpr (K == Value::Kind::Vec4) return v.AsVec4();
    if constexpr (K == Value::Kind::Color) return v.AsColor();
    if constexpr (K == Value::Kind::Rect) return v.AsRect();
  }
  static bool Check(const Value& v, std::string& e) {
    if (Get(v)) return true;
    e = KindMismatch(Value::KindName(K), v);
    return false;
  }
  static bool Write(void* a, const Value& v, std::string& e) {
    if (!Check(v, e)) return false;
    *static_cast<T*>(a) = *Get(v);
    return true;
  }
};

template <class E>
struct EnumOps {
  using U = std::underlying_type_t<E>;
  // The Value carries the enum's TypeInfo beside the number, which lets ToString print a name and
  // lets comparison tell equal numbers of two enums apart.
  static Value Read(const void* a, const Instance&) {
    return Value::Enum(TypeOf<E>(), static_cast<std::int64_t>(*static_cast<const E*>(a)));
  }
  static bool Convert(const Value& v, std::int64_t& out, std::string& e);
  static bool Check(const Value& v, std::string& e) {
    std::int64_t n = 0;
    return Convert(v, n, e);
  }
  static bool Write(void* a, const Value& v, std::string& e) {
    std::int64_t n = 0;
    if (!Convert(v, n, e)) return false;
    *static_cast<E*>(a) = static_cast<E>(static_cast<U>(n));
    return true;
  }
};

// Enumerations accept their own values, integers in the underlying range, and names.
bool ConvertEnum(const TypeInfo& type, const Value& v, std::int64_t min, std::int64_t max,
                 std::int64_t& out, std::string& e);

template <class E>
bool EnumOps<E>::Convert(const Value& v, std::int64_t& out, std::string& e) {
  // The range is that of the underlying type, not of the listed enumerators: an enum over
  // std::uint8_t gives 0 and 255. It is passed as arguments because ConvertEnum is not a template
  // and cannot see U.
  constexpr auto lo = static_cast<std::int64_t>(std::numeric_limits<U>::min());
  constexpr auto hi = sizeof(U) >= sizeof(std::int64_t)
                          ? std::numeric_limits<std::int64_t>::max()
                          : static_cast<std::int64_t>(std::numeric_limits<U>::max());
  return ConvertEnum(TypeOf<E>(), v, lo, hi, out, e);
}

// --- handles ---------------------------------------------------------------------------

template <class H>
struct HandleOps {
  using T = std::remove_cv_t<typename HandleTarget<H>::type>;
  // A Ref is asked for its current target; a raw pointer is read as it stands. The const is cast
  // away because the result is a non-const Trackable*.
  static Trackable* Raw(const void* a) {
    if constexpr (kIsRef<H>) {
      return static_cast<const H*>(a)->Get();
    } else {
      return const_cast<T*>(*static_cast<const H*>(a));
    }
  }
  static Value Read(const void* a, const Instance&) { return Value::Handle(Raw(a)); }
  static bool Convert(const Value& v, T*& out, std::string& e) {
    // A null from HandleOf can mean an empty handle or a failure, so ok is what separates them. It
    // has to be tested before t.
    bool ok = true;
    Trackable* t = HandleOf(v, ok, e);
    if (!ok) return false;
    out = nullptr;
    if (!t) return true;  // none or a missing target: an empty handle
    // The cast looks at the dynamic type, so a handle typed as a base class is accepted when the
    // object really is a T, and an unrelated object is refused.
    out = dynamic_cast<T*>(t);
    if (!out) {
      e = "expected a handle to " + TypeOf<T>().Name() + ", got " + v.ToString();
      return false;
    }
    return true;
  }
  static bool Check(const Value& v, std::string& e) {
    T* p = nullptr;
    return Convert(v, p, e);
  }
  static bool Write(void* a, const Value& v, std::string& e) {
    T* p = nullptr;
    if (!Convert(v, p, e)) return false;
    *static_cast<H*>(a) = H(p);
    return true;
  }
};

// --- sequences and dictionaries --------------------------------------------------------

template <class C>
struct SequenceOps {
  using E = typename C::value_type;
  // std::vector<bool> packs its elements into bits, so &c[i] could not supply the bool address
  // that Element returns and the element's Write expects.
  static_assert(!std::is_same_v<E, bool>,
                "a list of bools cannot be walked: use std::vector<char>");
  static Value Read(const void* a, const Instance& owner) {
    return ReadView(a, TypeOf<C>(), owner);
  }
  static bool Build(const Value& v, C& out, std::string& e) {
    const Value::List* list = v.AsList();
    if (!list) {
      // A view of the same C is copied whole. There is one entry per type, so comparing TypeInfo
      // addresses is enough to justify the cast. A view of another sequence type, such as
      // std::vector<int> offered to Array<int>, is refused even though the elements match.
      if (const auto* view = v.AsView(); view && view->type == &TypeOf<C>()) {
        if constexpr (std::is_copy_assignable_v<C>) {
          out = *static_cast<const C*>(view->address);
          return true;
        }
      }
      e = KindMismatch("list", v);
      return false;
    }
    if constexpr (kIsStdArray<C>) {
      // A std::array cannot be resized, so the count must match exactly: two values for a
      // std::array<int, 3> give "expected 3 elements, got 2".
      if (list->size() != out.size()) {
        e = "expected " + std::to_string(out.size()) + " elements, got " +
            std::to_string(list->size());
        return false;
      }
    } else {
      out.resize(list->size());
    }
    for (std::size_t i = 0; i < list->size(); ++i) {
      // Messages gain a prefix at each level on the way out. In a list of lists, a bad third item
      // in the second list reads "element 1: element 2: " followed by the reason.
      if (!TypeOf<E>().Write(&out[i], (*list)[i], e)) {
        e = "element " + std::to_string(i) + ": " + e;
        return false;
      }
    }
    return true;
  }
  // Applies the tests of Build through the element's Check, so no container has to be filled. A
  // rule added to one of the two belongs in the other as well.
  static bool Check(const Value& v, std::string& e) {
    const Value::List* list = v.AsList();
    if (!list) {
      if (const auto* view = v.AsView(); view && view->type == &TypeOf<C>()) return true;
      e = KindMismatch("list", v);
      return false;
    }
    if constexpr (kIsStdArray<C>) {
      if (list->size() != std::tuple_size_v<C>) {
        e = "expected " + std::to_string(std::tuple_size_v<C>) + " elements, got " +
            std::to_string(list->size());
        return false;
      }
    }
    for (std::size_t i = 0; i < list->size(); ++i) {
      if (!TypeOf<E>().Check((*list)[i], e)) {
        e = "element " + std::to_string(i) + ": " + e;
        return false;
      }
    }
    return true;
  }
  static bool Write(void* a, const Value& v, std::string& e) {
    // Filling a local first protects the target from a half-done write: with 1, 2 and a text for a
    // std::vector<int>, two elements convert, the third fails, and the old list stays.
    C built{};
    if (!Build(v, built, e)) return false;
    *static_cast<C*>(a) = std::move(built);
    return true;
  }
  static std::size_t Count(const void* a) { return static_cast<const C*>(a)->size(); }
  // An index at or past the size gives null. For a vector or Array the pointer goes stale once the
  // container is resized or replaced by Write, so it should not be kept.
  static void* Element(void* a, std::size_t i) {
    auto& c = *static_cast<C*>(a);
    return i < c.size() ? static_cast<void*>(&c[i]) : nullptr;
  }
};

template <class M>
struct MapOps {
  using K = typename M::key_type;
  using V = typename M::mapped_type;
  static Value Read(const void* a, const Instance& owner) {
    return ReadView(a, TypeOf<M>(), owner);
  }
  static bool Build(const Value& v, M& out, std::string& e) {
    const Value::Record* rec = v.AsRecord();
    // A Record has text keys, so a map keyed by another type can be read but not written: Check
    // and Write both stop here. The if constexpr below keeps out[key] from being compiled for such
    // a map.
    if (!rec || !std::is_same_v<K, std::string>) {
      e = KindMismatch("record with text keys", v);
      return false;
    }
    if constexpr (std::is_same_v<K, std::string>) {
      for (const auto& [key, value] : *rec) {
        // A new V for each key means that whatever its record leaves out keeps V's own defaults,
        // not values from the previous entry.
        V element{};
        if (!TypeOf<V>().Write(&element, value, e)) {
          e = "key " + key + ": " + e;
          return false;
        }
        out[key] = std::move(element);
      }
    }
    return true;
  }
  static bool Check(const Value& v, std::string& e) {
    // Check makes a complete trial map and drops it. That costs about as much as Write, but gives
    // the same answer and message because both go through Build.
    M scratch;
    return Build(v, scratch, e);
  }
  static bool Write(void* a, const Value& v, std::string& e) {
    // The map starts empty and then replaces the target, so keys absent from the record disappear
    // instead of being merged.
    M built;
    if (!Build(v, built, e)) return false;
    *static_cast<M*>(a) = std::move(built);
    return true;
  }
};

// --- level-bound events ----------------------------------------------------------------

template <class Ev>
struct EventOps;
template <class... A>
struct EventOps<LevelEvent<A...>> {
  using Ev = LevelEvent<A...>;
  static_assert(sizeof...(A) <= 1, "level-bound events carry at most one argument");
  static const TypeInfo* Argument() {
    if constexpr (sizeof...(A) == 1) {
      // Const and reference are stripped, so an event declared with const std::string& reports the
      // entry of std::string.
      return &TypeOf<std::remove_cvref_t<A>...>();
    } else {
      return nullptr;
    }
  }
  static Value Read(const void* a, const Instance& owner) {
    return ReadView(a, TypeOf<Ev>(), owner);
  }
  static bool Check(const Value& v, std::string& e) {
    std::vector<BoundCall> calls;
    return BindCalls(v, sizeof...(A), Argument(), calls, e);
  }
  static bool Write(void* a, const Value& v, std::string& e) {
    std::vector<BoundCall> calls;
    // Binding has to succeed for the whole list before ClearCalls runs; a single bad record leaves
    // the event's present calls in place.
    if (!BindCalls(v, sizeof...(A), Argument(), calls, e)) return false;
    auto& event = *static_cast<Ev*>(a);
    event.ClearCalls();
    for (auto& bound : calls) {
      typename Ev::Call call;
      // The target and description must be copied before bound is moved into the closure below,
      // since the move may leave them empty.
      call.target = bound.target;
      call.description = bound.description;
      // The closure is stored in the event and runs after this function has returned, so it owns
      // its BoundCall by value. An event without an argument passes a none Value.
      call.invoke = [b = std::move(bound)](A... args) {
        if constexpr (sizeof...(A) == 1) {
          RunCall(b, Value(args...));
        } else {
          RunCall(b, Value());
        }
      };
      event.AddCall(std::move(call));
    }
    return true;
  }
};

// --- classes ---------------------------------------------------------------------------

template <class T>
struct ClassOps {
  static Value Read(const void* a, const Instance& owner) {
    return ReadView(a, TypeOf<T>(), owner);
  }
  static bool Check(const Value& v, std::string& e) { return CheckRecord(TypeOf<T>(), v, e); }
  static bool Write(void* a, const Value& v, std::string& e) {
    // A view of exactly T copies the whole object. A view of a derived class has a different
    // entry, so it goes on to WriteRecord like other values, as does a view of a T that lacks copy
    // assignment.
    if (const auto* view = v.AsView(); view && view->type == &TypeOf<T>()) {
      if constexpr (std::is_copy_assignable_v<T>) {
        *static_cast<T*>(a) = *static_cast<const T*>(view->address);
        return true;
      }
    }
    return WriteRecord(a, TypeOf<T>(), v, e);
  }
};

// The conditions are tested at compile time so that make_unique is not instantiated for a class it
// cannot build. Init repeats them before installing this function, so the two lists must be kept
// in step.
template <class T>
std::unique_ptr<Component> CreateComponent() {
  if constexpr (std::is_base_of_v<Component, T> && std::is_default_constructible_v<T> &&
                !std::is_abstract_v<T>) {
    return std::make_unique<T>();
  } else {
    return nullptr;
  }
}

// The resulting pointers no longer know T: whoever calls them must pass the address of a live
// object of the type whose entry holds them. The optional operations count, element and create are
// left for Init to set.
template <class Ops>
TypeOps OpsOf() {
  TypeOps ops;
  ops.read = &Ops::Read;
  ops.write = &Ops::Write;
  ops.check = &Ops::Check;
  return ops;
}

// The name depends on size and signedness alone, so distinct C++ types of equal width, such as int
// and a 32-bit long, share a name while keeping separate entries.
std::string IntegerName(std::size_t size, bool isSigned);

// Fills a fresh entry for T (called once per type, from TypeOf<T>).
template <class T>
void Init(TypeInfo& t) {
  // The first matching branch wins, so order matters: bool also satisfies the integral test and
  // must precede it, and strings, sequences, maps, handles and events are classes or pointers that
  // must be caught before the final branch. Void gets no ops because there is no object to read.
  if constexpr (std::is_void_v<T>) {
    t.SetKind(TypeKind::Void);
    t.SetName("void");
  } else if constexpr (std::is_same_v<T, bool>) {
    t.SetKind(TypeKind::Bool);
    t.SetName("bool");
    t.SetOps(OpsOf<ScalarOps<bool>>());
  } else if constexpr (std::is_integral_v<T>) {
    t.SetKind(TypeKind::Int);
    t.SetName(IntegerName(sizeof(T), std::is_signed_v<T>));
    t.SetOps(OpsOf<ScalarOps<T>>());
    // For an unsigned 64-bit type the upper end is the signed maximum, 9223372036854775807, the
    // same limit that ScalarOps enforces.
    t.SetIntegerRange(static_cast<std::int64_t>(std::numeric_limits<T>::min()),
                      sizeof(T) >= sizeof(std::int64_t)
                          ? std::numeric_limits<std::int64_t>::max()
                          : static_cast<std::int64_t>(std::numeric_limits<T>::max()));
  } else if constexpr (std::is_floating_point_v<T>) {
    t.SetKind(TypeKind::Float);
    t.SetName(std::is_same_v<T, float> ? "float" : "double");
    t.SetOps(OpsOf<ScalarOps<T>>());
  } else if constexpr (std::is_same_v<T, std::string> ||
                       std::is_same_v<T, std::optional<std::string>>) {
    t.SetKind(TypeKind::Text);
    t.SetName(std::is_same_v<T, std::string> ? "string" : "string?");
    t.SetOps(OpsOf<ScalarOps<T>>());
  } else if constexpr (std::is_same_v<T, Vec2>) {
    t.SetKind(TypeKind::Vec2);
    t.SetName("Vector2");
    t.SetOps(OpsOf<MathOps<T, Value::Kind::Vec2>>());
  } else if constexpr (std::is_same_v<T, Vec3>) {
    t.SetKind(TypeKind::Vec3);
    t.SetName("Vector3");
    t.SetOps(OpsOf<MathOps<T, Value::Kind::Vec3>>());
  } else if constexpr (std::is_same_v<T, Vec4>) {
    t.SetKind(TypeKind::Vec4);
    t.SetName("Vector4");
    t.SetOps(OpsOf<MathOps<T, Value::Kind::Vec4>>());
  } else if constexpr (std::is_same_v<T, Color>) {
    t.SetKind(TypeKind::Color);
    t.SetName("Color");
    t.SetOps(OpsOf<MathOps<T, Value::Kind::Color>>());
  } else if constexpr (std::is_same_v<T, Rect>) {
    t.SetKind(TypeKind::Rect);
    t.SetName("Rect");
    t.SetOps(OpsOf<MathOps<T, Value::Kind::Rect>>());
  } else if constexpr (std::is_enum_v<T>) {
    t.SetKind(TypeKind::Enum);
    t.SetName(Demangle(typeid(T).name()));
    t.SetOps(OpsOf<EnumOps<T>>());
  } else if constexpr (kIsVector<T> || kIsArray<T> || kIsStdArray<T>) {
    using E = typename T::value_type;
    // Array and std::array both report TypeKind::Array; a std::vector reports List and, below,
    // also gets its element as a type argument.
    t.SetKind(kIsVector<T> ? TypeKind::List : TypeKind::Array);
    TypeOps ops = OpsOf<SequenceOps<T>>();
    ops.count = &SequenceOps<T>::Count;
    ops.element = &SequenceOps<T>::Element;
    t.SetOps(ops);
    // Asking for the element's entry registers it if needed, so std::vector<std::vector<int>>
    // registers its inner types while this entry is still being filled.
    t.SetElement(&TypeOf<E>());
    if constexpr (kIsVector<T>) t.SetTypeArguments({&TypeOf<E>()});
  } else if constexpr (kIsMap<T>) {
    t.SetKind(TypeKind::Map);
    t.SetOps(OpsOf<MapOps<T>>());
    t.SetTypeArguments({&TypeOf<typename T::key_type>(), &TypeOf<typename T::mapped_type>()});
  } else if constexpr (IsHandleType<T>()) {
    using Target = std::remove_cv_t<typename HandleTarget<T>::type>;
    t.SetKind(TypeKind::Handle);
    t.SetOps(OpsOf<HandleOps<T>>());
    t.SetElement(&TypeOf<Target>());
    // A Ref counts as a generic with its target as argument, whereas a raw pointer records the
    // target as its element alone.
    if constexpr (kIsRef<T>) t.SetTypeArguments({&TypeOf<Target>()});
  } else if constexpr (kIsEvent<T>) {
    t.SetKind(TypeKind::Event);
    t.SetOps(OpsOf<EventOps<T>>());
    if (const TypeInfo* arg = EventOps<T>::Argument()) t.SetTypeArguments({arg});
  } else {
    static_assert(std::is_class_v<T>, "this type cannot cross the registry");
    t.SetKind(TypeKind::Class);
    t.SetName(Demangle(typeid(T).name()));
    TypeOps ops = OpsOf<ClassOps<T>>();
    if constexpr (std::is_base_of_v<Component, T> && std::is_default_constructible_v<T> &&
                  !std::is_abstract_v<T>) {
      ops.create = &CreateComponent<T>;
    }
    t.SetOps(ops);
    // Traits are set for abstract components too, although those get no create function.
    if constexpr (std::is_base_of_v<Component, T>) t.SetComponentTraits(TraitsOf<T>());
  }
}

// Sets fresh when the id had no entry yet. The reference must stay valid as the registry grows,
// because MutableTypeOf keeps it for the rest of the run and Init may add entries while holding
// it.
TypeInfo& Entry(std::type_index id, bool& fresh);

template <class T>
TypeInfo& MutableTypeOf() {
  // The local static runs this lambda once per T, and other threads wait for it to finish. Init<T>
  // must not lead back to TypeOf of the same T, since re-entering the initialisation is undefined
  // behaviour. The fresh test prevents an entry that already exists from being filled again.
  static TypeInfo& info = []() -> TypeInfo& {
    bool fresh = false;
    TypeInfo& t = Entry(std::type_index(typeid(T)), fresh);
    if (fresh) Init<T>(t);
    return t;
  }();
  return info;
}

}  // namespace reflect_detail

template <class T>
const TypeInfo& TypeOf() {
  // Const and volatile are dropped, so const int and int share an entry. References are not, which
  // is why EventOps strips them itself.
  return reflect_detail::MutableTypeOf<std::remove_cv_t<T>>();
}

}  // namespace platform
