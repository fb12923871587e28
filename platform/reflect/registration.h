#pragma once

// Registering a class, struct or enumeration with the type registry: one declaration next to
// the class, in its .cpp.
//
//   DH_COMPONENT(S_Duck, S_Interactible, color, OnCollectionConfirmed, ActivateDuck)
//   DH_COMPONENT(S_Text, platform::Component, (text, GetText, SetText), (length, Length))
//   DH_TYPE(BarkLine, speaker, line)                 // a record used in lists
//   DH_TYPE(S_ChronometerDisplayer, TEXT)            // static members are listed the same way
//   DH_ENUM(S_Duck::DuckColor, Yellow, Red, Blue, Green, Orange, Violet, White)
//   DH_ATTRIBUTE(S_ChronometerDisplayer, TEXT, TranslateAttribute)
//   DH_ATTRIBUTE(S_Panel, lines, TranslateAttribute, "dialogues.[Iter]")
//
// Each name in the list is a member of the class; its kind follows from what it is:
// a data member is a field (a `const` or `constexpr` static one is a compile-time
// constant), a member function is a method (one that is not overloaded), static ones are
// static members. A parenthesised (name, Getter) or (name, Getter, Setter) is a property
// with those accessor functions (member functions, or static functions for a static
// property). Members may be private when the class declares DH_REFLECT_ACCESS(Type)
// (platform/reflect/access.h).
//
// DH_COMPONENT and DH_CLASS take the registered base class (platform::Component for direct
// components), whose members are then inherited; DH_TYPE has no base. A component type
// with a default constructor can be created by name from scene data.
//
// Methods can be called from level-bound events and by name when each parameter is a bool,
// an integer, a float, text, an enumeration, a math value or a handle (Ref<T> or T* to a
// scene object or component).
//
// The macros go at global scope, outside any namespace, each once per type in the program
// (naming a platform type fully: DH_COMPONENT(platform::Slider, platform::Component, ...)).
//
// Registration objects are static: a static library whose only reference is its registration
// would be dropped by the linker. Executables and tests that need the registered gameplay
// types link those libraries with dh_link_game() (cmake/DuckHouse.cmake).

#include <boost/preprocessor/cat.hpp>
#include <boost/preprocessor/comparison/equal.hpp>
#include <boost/preprocessor/control/iif.hpp>
#include <boost/preprocessor/punctuation/is_begin_parens.hpp>
#include <boost/preprocessor/seq/for_each.hpp>
#include <boost/preprocessor/stringize.hpp>
#include <boost/preprocessor/tuple/elem.hpp>
#include <boost/preprocessor/tuple/size.hpp>
#include <boost/preprocessor/variadic/to_seq.hpp>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/reflect/access.h"
#include "platform/reflect/type_info.h"

namespace platform::reflect_detail {

// "platform::Object" → "Object"; "S_Duck::DuckColor" → "S_Duck.DuckColor". Sets whether the
// type belongs to the game (outside the platform namespace).
std::string RegisteredName(std::string_view spelled, bool& gameType);

template <class P>
struct FieldPointer;
template <class U, class C>
struct FieldPointer<U C::*> {
  using value = U;
  using owner = C;
};

template <class P>
struct Method;
#define DH_REFLECT_METHOD_TRAITS(QUALIFIERS) \
  template <class R, class C, class... A>    \
  struct Method<R (C::*)(A...) QUALIFIERS> { \
    using result = R;                        \
    using owner = C;                         \
    using args = std::tuple<A...>;           \
    static constexpr bool isStatic = false;  \
  };
DH_REFLECT_METHOD_TRAITS()
DH_REFLECT_METHOD_TRAITS(const)
DH_REFLECT_METHOD_TRAITS(noexcept)
DH_REFLECT_METHOD_TRAITS(const noexcept)
#undef DH_REFLECT_METHOD_TRAITS
template <class R, class... A>
struct Method<R (*)(A...)> {
  using result = R;
  using args = std::tuple<A...>;
  static constexpr bool isStatic = true;
};
template <class R, class... A>
struct Method<R (*)(A...) noexcept> : Method<R (*)(A...)> {};

// A parameter the registry can fill from a Value.
template <class A>
constexpr bool IsCallableParameter() {
  using D = std::remove_cvref_t<A>;
  if constexpr (std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>) {
    return false;  // an out-parameter
  } else if constexpr (std::is_class_v<D> && std::is_base_of_v<Trackable, D>) {
    return false;  // scene objects and components are passed by handle
  } else {
    return std::is_default_constructible_v<D> &&
           (std::is_arithmetic_v<D> || std::is_enum_v<D> || std::is_same_v<D, std::string> ||
            std::is_same_v<D, Vec2> || std::is_same_v<D, Vec3> || std::is_same_v<D, Vec4> ||
            std::is_same_v<D, Color> || std::is_same_v<D, Rect> || IsHandleType<D>());
  }
}

// A result worth handing back by value (views on temporaries are not).
template <class R>
constexpr bool IsValueResult() {
  using D = std::remove_cvref_t<R>;
  return std::is_arithmetic_v<D> || std::is_enum_v<D> || std::is_same_v<D, std::string> ||
         std::is_same_v<D, Vec2> || std::is_same_v<D, Vec3> || std::is_same_v<D, Vec4> ||
         std::is_same_v<D, Color> || std::is_same_v<D, Rect> || IsHandleType<D>();
}

template <class R>
Value ResultValue(R&& r) {
  using D = std::remove_cvref_t<R>;
  if constexpr (IsValueResult<R>()) {
    const D copy = r;
    return TypeOf<D>().Read(&copy, Instance{});
  } else {
    return Value();
  }
}

std::string ArgumentCountError(std::size_t expected, std::size_t got);
std::string ArgumentError(std::size_t index, const std::string& why);

template <class Args, std::size_t... I>
bool ConvertArguments(Args& out, std::span<const Value> in, std::string& error,
                      std::index_sequence<I...>) {
  (void)out;
  (void)in;
  (void)error;
  bool ok = true;
  ((ok = ok &&
         [&] {
           using D = std::tuple_element_t<I, Args>;
           std::string why;
           if (TypeOf<D>().Write(&std::get<I>(out), in[I], why)) return true;
           error = ArgumentError(I, why);
           return false;
         }()),
   ...);
  return ok;
}

template <class Traits>
struct ArgumentTuple;
template <class... A>
struct ArgumentTuple<std::tuple<A...>> {
  using type = std::tuple<std::remove_cvref_t<A>...>;
  static constexpr bool callable = (IsCallableParameter<A>() && ...);
  static std::vector<const TypeInfo*> Types() { return {&TypeOf<std::remove_cvref_t<A>>()...}; }
};

// Calls `f` (a callable taking the converted arguments) and stores its result.
template <class R, class Tuple, class F>
bool CallConverted(F&& f, std::span<const Value> args, Value& result, std::string& error) {
  using Arg = ArgumentTuple<Tuple>;
  constexpr std::size_t n = std::tuple_size_v<Tuple>;
  if (args.size() != n) {
    error = ArgumentCountError(n, args.size());
    return false;
  }
  typename Arg::type converted{};
  if (!ConvertArguments(converted, args, error, std::make_index_sequence<n>{})) return false;
  if constexpr (std::is_void_v<R>) {
    std::apply(f, std::move(converted));
    result = Value();
  } else {
    result = ResultValue(std::apply(f, std::move(converted)));
  }
  return true;
}

template <class T>
class Builder {
 public:
  explicit Builder(TypeInfo& type) : type_(type) {}

  // A field, a method, a static field or a static method, by what `p` points to.
  template <class P>
  void Member(const char* name, P p) {
    if constexpr (std::is_member_function_pointer_v<P>) {
      AddMethod(name, p);
    } else if constexpr (std::is_member_object_pointer_v<P>) {
      using U = typename FieldPointer<P>::value;
      U T::*field = p;
      auto& m = Add(name, MemberKind::Field, &TypeOf<std::remove_cv_t<U>>(), false);
      m.SetAddress([field](void* owner) -> void* {
        return const_cast<std::remove_cv_t<U>*>(&(static_cast<T*>(owner)->*field));
      });
      m.SetReadOnly(std::is_const_v<U>);
    } else if constexpr (std::is_pointer_v<P> && std::is_function_v<std::remove_pointer_t<P>>) {
      AddMethod(name, p);
    } else if constexpr (std::is_pointer_v<P>) {
      using U = std::remove_pointer_t<P>;
      auto& m = Add(name, MemberKind::Field, &TypeOf<std::remove_cv_t<U>>(), true);
      auto* address = const_cast<std::remove_cv_t<U>*>(p);
      m.SetAddress([address](void*) -> void* { return address; });
      m.SetReadOnly(std::is_const_v<U>);
      m.SetConstant(std::is_const_v<U>);
    } else {
      static_assert(std::is_pointer_v<P>, "not a member pointer");
    }
  }

  // A property with a getter and optionally a setter (nullptr for read-only).
  template <class G, class S>
  void Property(const char* name, G getter, S setter) {
    constexpr bool hasGetter = !std::is_null_pointer_v<G>;
    constexpr bool hasSetter = !std::is_null_pointer_v<S>;
    static_assert(hasGetter || hasSetter, "a property needs a getter or a setter");
    using U = std::remove_cvref_t<typename PropertyType<G, S>::type>;
    constexpr bool isStatic = PropertyType<G, S>::isStatic;
    auto& m = Add(name, MemberKind::Property, &TypeOf<U>(), isStatic);
    if constexpr (hasGetter) {
      m.SetGetter([getter](const Instance& owner, std::string& error) -> Value {
        if constexpr (std::is_lvalue_reference_v<typename Method<G>::result>) {
          // A reference into the owner: views on it stay valid.
          if constexpr (isStatic) {
            const auto& v = getter();
            return TypeOf<U>().Read(&v, owner);
          } else {
            const auto& v = (static_cast<const T*>(owner.address)->*getter)();
            return TypeOf<U>().Read(&v, owner);
          }
        } else if constexpr (IsValueResult<U>()) {
          if constexpr (isStatic) {
            return ResultValue(getter());
          } else {
            return ResultValue((static_cast<T*>(owner.address)->*getter)());
          }
        } else {
          error = "the property returns a temporary " + TypeOf<U>().Name();
          return Value();
        }
      });
    }
    if constexpr (hasSetter) {
      m.SetSetter([setter](const Instance& owner, const Value& value, std::string& error) {
        U converted{};
        if (!TypeOf<U>().Write(&converted, value, error)) return false;
        if constexpr (isStatic) {
          setter(std::move(converted));
        } else {
          (static_cast<T*>(owner.address)->*setter)(std::move(converted));
        }
        return true;
      });
    }
  }

 private:
  template <class G>
  struct ResultOf {
    using type = typename Method<G>::result;
  };
  template <class S>
  struct FirstArgumentOf {
    using type = std::tuple_element_t<0, typename Method<S>::args>;
  };
  template <class G, class S>
  struct PropertyType {
    static constexpr bool fromGetter = !std::is_null_pointer_v<G>;
    using Source = std::conditional_t<fromGetter, G, S>;
    static constexpr bool isStatic = Method<Source>::isStatic;
    using type = typename std::conditional_t<fromGetter, ResultOf<G>, FirstArgumentOf<S>>::type;
  };

  MemberInfo& Add(const char* name, MemberKind kind, const TypeInfo* valueType, bool isStatic) {
    return type_.AddMember(std::make_unique<MemberInfo>(name, kind, type_, valueType, isStatic));
  }

  template <class P>
  void AddMethod(const char* name, P p) {
    using Traits = Method<P>;
    using R = typename Traits::result;
    using Arg = ArgumentTuple<typename Traits::args>;
    auto& m = Add(name, MemberKind::Method, &TypeOf<std::remove_cvref_t<R>>(), Traits::isStatic);
    if constexpr (Arg::callable) {
      m.SetInvoker(
          [p](const Instance& owner, std::span<const Value> args, Value& result,
              std::string& error) {
            if constexpr (Traits::isStatic) {
              return CallConverted<R, typename Traits::args>(p, args, result, error);
            } else {
              T* self = static_cast<T*>(owner.address);
              return CallConverted<R, typename Traits::args>(
                  [self, p](auto&&... a) -> decltype(auto) {
                    return (self->*p)(std::forward<decltype(a)>(a)...);
                  },
                  args, result, error);
            }
          },
          Arg::Types());
    } else {
      m.SetInvoker(nullptr, Arg::Types());
    }
  }

  TypeInfo& type_;
};

template <class T, class Base>
void* Upcast(void* p) {
  return static_cast<Base*>(static_cast<T*>(p));
}

// Registers class T (with registered base Base, or void) under `spelled`, then its members.
template <class T, class Base>
bool RegisterClass(const char* spelled) {
  static_assert(std::is_class_v<T>);
  TypeInfo& t = MutableTypeOf<T>();
  bool game = false;
  std::string name = RegisteredName(spelled, game);
  if constexpr (!std::is_void_v<Base>) {
    static_assert(std::is_base_of_v<Base, T>, "the registered base must be a base class");
    t.SetBase(&MutableTypeOf<Base>(), &Upcast<T, Base>);
  }
  t.MarkRegistered(game);
  TypeRegistry::Name(t, std::move(name));
  Builder<T> builder(t);
  ReflectAccess<T>::Describe(builder);
  return true;
}

template <class E>
bool RegisterEnum(const char* spelled, std::initializer_list<std::pair<const char*, E>> values) {
  static_assert(std::is_enum_v<E>);
  TypeInfo& t = MutableTypeOf<E>();
  bool game = false;
  std::string name = RegisteredName(spelled, game);
  for (const auto& [n, v] : values)
    t.AddEnumerator(n, static_cast<std::int64_t>(v));
  t.MarkRegistered(game);
  TypeRegistry::Name(t, std::move(name));
  return true;
}

template <class T>
bool RegisterAttribute(const char* member, const char* attribute,
                       std::optional<std::string> argument) {
  MutableTypeOf<T>().AddAttribute(member, Attribute{attribute, std::move(argument)});
  return true;
}

}  // namespace platform::reflect_detail

#define DH_REFLECT_UNIQUE(prefix) BOOST_PP_CAT(prefix, __COUNTER__)

#define DH_REFLECT_ITEM(r, Type, elem) \
  BOOST_PP_IIF(BOOST_PP_IS_BEGIN_PARENS(elem), DH_REFLECT_PROPERTY, DH_REFLECT_MEMBER)(Type, elem)
#define DH_REFLECT_MEMBER(Type, name) builder.Member(BOOST_PP_STRINGIZE(name), &Type::name);
#define DH_REFLECT_PROPERTY(Type, t)                                                   \
  builder.Property(                                                                    \
      BOOST_PP_STRINGIZE(BOOST_PP_TUPLE_ELEM(0, t)), &Type::BOOST_PP_TUPLE_ELEM(1, t), \
                         BOOST_PP_IIF(BOOST_PP_EQUAL(BOOST_PP_TUPLE_SIZE(t), 3),       \
                                      DH_REFLECT_SETTER, DH_REFLECT_NO_SETTER)(Type, t));
#define DH_REFLECT_SETTER(Type, t) &Type::BOOST_PP_TUPLE_ELEM(2, t)
#define DH_REFLECT_NO_SETTER(Type, t) nullptr

#define DH_REFLECT_DESCRIBE(Type, ...)                                                       \
  template <>                                                                                \
  void platform::ReflectAccess<Type>::Describe(                                              \
      ::platform::reflect_detail::Builder<Type>& builder) {                                  \
    (void)builder;                                                                           \
    __VA_OPT__(                                                                              \
        BOOST_PP_SEQ_FOR_EACH(DH_REFLECT_ITEM, Type, BOOST_PP_VARIADIC_TO_SEQ(__VA_ARGS__))) \
  }

// A class with a registered base, and its members.
#define DH_CLASS(Type, Base, ...)                                   \
  DH_REFLECT_DESCRIBE(Type __VA_OPT__(, ) __VA_ARGS__)              \
  namespace {                                                       \
  [[maybe_unused]] const bool DH_REFLECT_UNIQUE(dh_registered_) =   \
      ::platform::reflect_detail::RegisterClass<Type, Base>(#Type); \
  }

// A component type (creatable by name from scene data when default-constructible).
#define DH_COMPONENT(Type, Base, ...)                                                         \
  static_assert(std::is_base_of_v<::platform::Component, Type>, #Type " is not a component"); \
  DH_CLASS(Type, Base __VA_OPT__(, ) __VA_ARGS__)

// A class or struct without a registered base (records, holders of static members).
#define DH_TYPE(Type, ...) DH_CLASS(Type, void __VA_OPT__(, ) __VA_ARGS__)

// An enumeration and its enumerators, in declaration order.
#define DH_REFLECT_ENUMERATOR(r, Type, name) {BOOST_PP_STRINGIZE(name), Type::name},
#define DH_ENUM(Type, ...)                                                        \
  namespace {                                                                     \
  [[maybe_unused]] const bool DH_REFLECT_UNIQUE(dh_registered_) =                 \
      ::platform::reflect_detail::RegisterEnum<Type>(                             \
          #Type, {BOOST_PP_SEQ_FOR_EACH(DH_REFLECT_ENUMERATOR, Type,              \
                                        BOOST_PP_VARIADIC_TO_SEQ(__VA_ARGS__))}); \
  }

// A marker attribute on a registered member, with an optional text argument.
#define DH_ATTRIBUTE(Type, Member, Attribute, ...)                       \
  namespace {                                                            \
  [[maybe_unused]] const bool DH_REFLECT_UNIQUE(dh_registered_) =        \
      ::platform::reflect_detail::RegisterAttribute<Type>(               \
          #Member, #Attribute, std::optional<std::string>(__VA_ARGS__)); \
  }
