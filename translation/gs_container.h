#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/reflect/type_info.h"
#include "platform/reflect/value.h"

// The marker of a translatable static text, as registered next to the class:
//
//   DH_ATTRIBUTE(S_ChronometerDisplayer, TEXT, TranslateAttribute)
//   DH_ATTRIBUTE(S_Panel, lines, TranslateAttribute, "dialogues.[Iter]")
//
// Only static fields and properties are looked at; the optional argument is a token path
// (translation/translator_config.h) from the member's value to the texts inside it.
class TranslateAttribute {
 public:
  static constexpr std::string_view kName = "TranslateAttribute";

  TranslateAttribute() = default;
  explicit TranslateAttribute(std::optional<std::string> tokenPath)
      : tokenPath_(std::move(tokenPath)) {}

  // The marker on `member` (also when declared on a base's member of that name); none when
  // the member is not marked.
  static std::optional<TranslateAttribute> Of(const platform::MemberInfo& member);

  [[nodiscard]] const std::optional<std::string>& TokenPath() const { return tokenPath_; }
  // The token path is neither none, empty nor only white space.
  [[nodiscard]] bool HasToken() const;

 private:
  std::optional<std::string> tokenPath_;
};

// One readable and writable place: a named member of an object, a static member of a type,
// or one element of a text list or text array. Immutable, owns nothing: it refers to its
// owner, which may be destroyed under it (reads and writes then fail softly).
//
// Failures of GetValue and SetValue are logged at information level and absorbed: a failed
// get gives none, a failed set leaves the place as it was.
class GSContainer {
 public:
  enum class GSType : std::int32_t { Reflect = 0, GS = 1 };

  // Kind GS: reads the element of `source`; a non-empty `error` is a failure.
  using Getter = std::function<platform::Value(const platform::Value& source, std::string& error)>;
  // Kind GS: writes the element of `source`; false with `error` on failure.
  using Setter = std::function<bool(const platform::Value& source, const platform::Value& value,
                                    std::string& error)>;

  // The instance member `token` of `source`'s run-time type. Throws std::invalid_argument
  // naming the type and the name when `source` has no registered type or no such member.
  GSContainer(platform::Value source, std::string token);
  // The static member `token` of `type`; throws std::invalid_argument when there is none.
  GSContainer(const platform::TypeInfo& type, std::string token);
  // A static member.
  explicit GSContainer(const platform::MemberInfo& info);
  // An element reached through `getter` and `setter`; `description` is the text form of the
  // pair for log lines ("element 2 of List<string>").
  GSContainer(platform::Value source, Getter getter, Setter setter, std::string description);

  [[nodiscard]] const platform::Value& Source() const { return source_; }
  [[nodiscard]] const std::optional<std::string>& Token() const { return token_; }
  [[nodiscard]] const platform::MemberInfo* Info() const { return info_; }
  [[nodiscard]] GSType Type() const { return type_; }

  [[nodiscard]] platform::Value GetValue() const;
  void SetValue(const platform::Value& value) const;

  // True with the value when GetValue gives a T (none is not); otherwise T's empty value
  // and false. T is std::string, bool, std::int64_t or double.
  template <class T>
  bool TryGet(T& value) const;

  // "Source: <source>, Token: <token>, Info: <member>"; none shows as empty text.
  [[nodiscard]] std::string ToString() const;

 private:
  platform::Instance Owner() const;

  platform::Value source_;
  std::optional<std::string> token_;
  const platform::MemberInfo* info_ = nullptr;
  GSType type_ = GSType::Reflect;
  Getter getter_;
  Setter setter_;
  std::string description_;
};

template <class T>
bool GSContainer::TryGet(T& value) const {
  const platform::Value v = GetValue();
  const T* got = nullptr;
  if constexpr (std::is_same_v<T, std::string>) {
    got = v.AsText();
  } else if constexpr (std::is_same_v<T, bool>) {
    got = v.AsBool();
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    got = v.AsInt();
  } else {
    static_assert(std::is_same_v<T, double>, "TryGet reads text, bool, integers or floats");
    got = v.AsFloat();
  }
  if (!got) {
    value = T{};
    return false;
  }
  value = *got;
  return true;
}
