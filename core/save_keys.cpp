/*
 * Composes save keys by plain joining, with no separator added between prefix and suffix; volume
 * type 2 gives "Settings.Volume.2".
 */
#include "core/save_keys.h"

#include <fmt/format.h>

namespace save_keys {

std::string CheatUnlockedKey(std::string_view prefix) {
  return fmt::format("{}{}", prefix, kCheatUnlockedSuffix);
}

std::string CheatActivatedKey(std::string_view prefix) {
  return fmt::format("{}{}", prefix, kCheatActivatedSuffix);
}

std::string SettingsVolumeKey(int soundVolumeType) {
  return fmt::format("Settings.Volume.{}", soundVolumeType);
}

}  // namespace save_keys
