#pragma once

// The JSON path of SaveStore. Include this only where a type outside the list compiled in
// save_store.cpp is saved or loaded (it brings in nlohmann/json, which is slow to compile).

#include <cstdint>
#include <exception>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/save_store.h"
#include "platform/prefs/preference_store.h"

namespace save_store_detail {

// The value's text in a failure line: texts as they stand, numbers in their shortest
// form, anything else as its JSON text (bad UTF-8 replaced).
template <class T>
std::string ValueText(const T& value) {
  if constexpr (std::is_same_v<T, std::string>) {
    return value;
  } else if constexpr (std::is_arithmetic_v<T>) {
    return fmt::format("{}", value);
  } else {
    try {
      return nlohmann::json(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } catch (const std::exception&) {
      return "?";
    }
  }
}

// The mapper converts numbers freely (5.5 to 5, 300 to 44 for a byte); a stored number
// that the requested integer type cannot hold exactly is refused instead.
template <class T>
void CheckNumber(const nlohmann::json& json) {
  if constexpr (std::is_integral_v<T>) {
    bool fits = false;
    if (json.is_number_unsigned()) {
      fits = json.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<T>::max());
    } else if (json.is_number_integer()) {
      const auto v = json.get<std::int64_t>();
      fits = v >= static_cast<std::int64_t>(std::numeric_limits<T>::min()) &&
             (v < 0 || static_cast<std::uint64_t>(v) <=
                           static_cast<std::uint64_t>(std::numeric_limits<T>::max()));
    } else {
      throw std::invalid_argument(
          fmt::format("{} is not an integer",
                      json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
    }
    if (!fits) throw std::out_of_range(fmt::format("{} is out of range", json.dump()));
  } else if constexpr (requires { typename T::value_type; } && !std::is_same_v<T, std::string>) {
    // A list of integers is held to the same rule element by element: the mapper would
    // otherwise cast 1e118 to an int, which is undefined.
    using Element = typename T::value_type;
    if constexpr (std::is_integral_v<Element> && !std::is_same_v<Element, bool>) {
      if (json.is_array()) {
        for (const nlohmann::json& element : json)
          CheckNumber<Element>(element);
      }
    }
  }
}

}  // namespace save_store_detail

template <class T>
void SaveStore::SaveJson(std::string_view key, const T& value) {
  std::string text;
  try {
    text = nlohmann::json(value).dump();
  } catch (const std::exception& e) {
    ReportSaveFailure(key, save_store_detail::ValueText(value), e.what());
    return;
  }
  SaveText(key, text, save_store_detail::ValueText(value));
}

template <class T>
bool SaveStore::LoadJson(std::string_view key, T& out) {
  platform::PreferenceStore* store = GetStore();
  if (!store) {
    ReportLoadFailure(key, "no preference store is bound");
    return false;
  }
  try {
    const nlohmann::json json = nlohmann::json::parse(store->GetString(key));
    save_store_detail::CheckNumber<T>(json);
    T value = json.get<T>();
    out = std::move(value);
    return true;
  } catch (const std::exception& e) {
    ReportLoadFailure(key, e.what());
    return false;
  }
}
