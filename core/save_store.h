#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace platform {
class PreferenceStore;
}

// The game's typed gateway to the preference store: a static class that saves and loads
// values of any type under a text key. The stored form follows the type:
//   float -> the store's float;  bool -> the store's int, 1 or 0;
//   anything else (text, integers, doubles, lists, dictionaries, records) -> JSON text.
// Integers therefore go to the store as text ("5"); only bools use its int slot.
//
// Every Save and every DeleteKey of a present key flushes the whole store, so callers save
// at coarse moments, never per frame. No failure reaches the caller: a failed save logs
// "Save key:{key},value:{value} failure\n msg:{why}", a failed load logs
// "Load key:{key} failure\n msg:{why}" (both at information level) and returns the
// type's empty value or the given default. Text that is not valid JSON for the requested
// type is a failed load. Main thread only.
//
// The JSON path is compiled once, in save_store.cpp, for text, the integer types, double,
// lists of ints and texts, and dictionaries from text to bool. Saving or loading any other
// type (a record with nlohmann to_json/from_json) needs "core/save_store_json.h" included
// where it is called.
class SaveStore {
 public:
  SaveStore() = delete;

  // The store every call goes to; set by the runner and by tests. Not owned. With none
  // bound, saves and loads fail (and log) and KeyExists is false.
  static void SetStore(platform::PreferenceStore* store);
  [[nodiscard]] static platform::PreferenceStore* GetStore();

  [[nodiscard]] static bool KeyExists(std::string_view key);

  // Stores `value` with the encoding above, then flushes.
  template <class T>
  static void Save(std::string_view key, const T& value);

  // Reads the key as T. A missing key gives 0 for float and false for bool; on the JSON
  // path a missing key is a failed load. Any failure gives T's empty value.
  template <class T>
  [[nodiscard]] static T Load(std::string_view key);
  // As above, but a missing float or bool key, and any failure, gives `defaultValue`.
  template <class T>
  [[nodiscard]] static T Load(std::string_view key, const T& defaultValue);

  // For the JSON path: the key's value, or nothing when the load fails (a missing key
  // included), so that a caller can tell a failed load from a stored empty value.
  template <class T>
  [[nodiscard]] static std::optional<T> TryLoad(std::string_view key);

  // Deletes the key and flushes when the key is present; otherwise does nothing.
  static void DeleteKey(std::string_view key);

 private:
  static void SaveFloat(std::string_view key, float value);
  static void SaveBool(std::string_view key, bool value);
  static float LoadFloat(std::string_view key, float fallback);
  static bool LoadBool(std::string_view key, bool fallback);
  // Stores `json` as the key's text and flushes; `valueText` names the value in the log.
  static void SaveText(std::string_view key, const std::string& json, const std::string& valueText);
  static void ReportSaveFailure(std::string_view key, std::string_view valueText,
                                std::string_view why);
  static void ReportLoadFailure(std::string_view key, std::string_view why);

  // Defined in save_store_json.h. LoadJson leaves `out` untouched on failure.
  template <class T>
  static void SaveJson(std::string_view key, const T& value);
  template <class T>
  static bool LoadJson(std::string_view key, T& out);
};

template <class T>
void SaveStore::Save(std::string_view key, const T& value) {
  using V = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<V, float>) {
    SaveFloat(key, value);
  } else if constexpr (std::is_same_v<V, bool>) {
    SaveBool(key, value);
  } else if constexpr (std::is_convertible_v<const T&, std::string_view> &&
                       !std::is_same_v<V, std::string>) {
    SaveJson<std::string>(key, std::string(std::string_view(value)));  // literals, views
  } else {
    SaveJson<V>(key, value);
  }
}

template <class T>
T SaveStore::Load(std::string_view key) {
  static_assert(!std::is_pointer_v<T> && !std::is_reference_v<T>, "load into a value type");
  if constexpr (std::is_same_v<T, float>) {
    return LoadFloat(key, 0.0f);
  } else if constexpr (std::is_same_v<T, bool>) {
    return LoadBool(key, false);
  } else {
    T out{};
    if (!LoadJson<T>(key, out)) return T{};
    return out;
  }
}

template <class T>
T SaveStore::Load(std::string_view key, const T& defaultValue) {
  static_assert(!std::is_pointer_v<T> && !std::is_reference_v<T>, "load into a value type");
  if constexpr (std::is_same_v<T, float>) {
    return LoadFloat(key, defaultValue);
  } else if constexpr (std::is_same_v<T, bool>) {
    return LoadBool(key, defaultValue);
  } else {
    T out{};
    if (!LoadJson<T>(key, out)) return defaultValue;
    return out;
  }
}

template <class T>
std::optional<T> SaveStore::TryLoad(std::string_view key) {
  static_assert(!std::is_same_v<T, float> && !std::is_same_v<T, bool>,
                "floats and bools load with a default");
  T out{};
  if (!LoadJson<T>(key, out)) return std::nullopt;
  return out;
}

// The JSON path's types compiled once in save_store.cpp.
extern template void SaveStore::SaveJson(std::string_view, const std::string&);
extern template void SaveStore::SaveJson(std::string_view, const int&);
extern template void SaveStore::SaveJson(std::string_view, const unsigned&);
extern template void SaveStore::SaveJson(std::string_view, const long&);
extern template void SaveStore::SaveJson(std::string_view, const unsigned long&);
extern template void SaveStore::SaveJson(std::string_view, const long long&);
extern template void SaveStore::SaveJson(std::string_view, const unsigned long long&);
extern template void SaveStore::SaveJson(std::string_view, const double&);
extern template void SaveStore::SaveJson(std::string_view, const std::vector<int>&);
extern template void SaveStore::SaveJson(std::string_view, const std::vector<std::string>&);
extern template void SaveStore::SaveJson(std::string_view, const std::map<std::string, bool>&);
extern template void SaveStore::SaveJson(std::string_view,
                                         const std::unordered_map<std::string, bool>&);
extern template bool SaveStore::LoadJson(std::string_view, std::string&);
extern template bool SaveStore::LoadJson(std::string_view, int&);
extern template bool SaveStore::LoadJson(std::string_view, unsigned&);
extern template bool SaveStore::LoadJson(std::string_view, long&);
extern template bool SaveStore::LoadJson(std::string_view, unsigned long&);
extern template bool SaveStore::LoadJson(std::string_view, long long&);
extern template bool SaveStore::LoadJson(std::string_view, unsigned long long&);
extern template bool SaveStore::LoadJson(std::string_view, double&);
extern template bool SaveStore::LoadJson(std::string_view, std::vector<int>&);
extern template bool SaveStore::LoadJson(std::string_view, std::vector<std::string>&);
extern template bool SaveStore::LoadJson(std::string_view, std::map<std::string, bool>&);
extern template bool SaveStore::LoadJson(std::string_view, std::unordered_map<std::string, bool>&);
