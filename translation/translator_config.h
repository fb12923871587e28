#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/reflect/type_info.h"

// A token path names, from an object or a static member, the text places the translation
// engine rewrites: segments separated by "." (empty segments kept), each either the
// iteration marker "[Iter]" (the elements of an array, or the first type argument of a
// generic type) or the name of a field or property. The empty path designates the value
// itself. A valid path ends on the text type.
//
// The validation failures below carry the engine's fixed messages, which disable
// translation when its set-up meets them.
class TranslatorConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The engine's table of (component type, token path) pairs, validated with every marked
// static member of the game's code when it is built. Never changes afterwards.
class TranslatorConfig {
 public:
  using Pair = std::pair<const platform::TypeInfo*, std::string>;

  static constexpr std::string_view kIterToken = "[Iter]";

  // Copies the pairs, then runs CheckMember over them and CheckAttribute; throws
  // TranslatorConfigError with the first failure's message.
  explicit TranslatorConfig(std::vector<Pair> type2TokenPath);

  [[nodiscard]] const std::vector<Pair>& Type2TokenPath() const { return type2TokenPath_; }

  // Validates again.
  void Check() const;

  // CheckToken for each pair in order; the first failure ends it.
  static void CheckMember(const std::vector<Pair>& pairs);
  // Every static member of the game's types that carries TranslateAttribute: a readable and
  // writable field or property whose value type and token path pass CheckToken.
  static void CheckAttribute();
  // The same over the static members of `types` only.
  static void CheckAttribute(const std::vector<const platform::TypeInfo*>& types);
  // One path from one starting type (null: "非法参数").
  static void CheckToken(const platform::TypeInfo* type, std::string_view tokenPath);

 private:
  std::vector<Pair> type2TokenPath_;
};

namespace translation {

// `path` split at every ".", empty segments kept.
std::vector<std::string_view> SplitPath(std::string_view path);

}  // namespace translation
