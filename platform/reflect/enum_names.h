#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/reflect/type_info.h"

namespace platform {

// The registered name of an enumeration value ("Gameplay", "Violet"); its number as text
// when the value has no name or the enumeration is not registered.
template <class E>
requires std::is_enum_v<E> std::string EnumName(E value) {
  return TypeOf<E>().EnumName(static_cast<std::int64_t>(value));
}

// The value registered under `name` (exact spelling); none when there is no such name.
template <class E>
requires std::is_enum_v<E> std::optional<E> EnumFromName(std::string_view name) {
  const auto* e = TypeOf<E>().FindEnumerator(name);
  if (!e) return std::nullopt;
  return static_cast<E>(static_cast<std::underlying_type_t<E>>(e->value));
}

}  // namespace platform
