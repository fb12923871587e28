#pragma once

// Shared by the fuzz targets. The engine log has no sink in a fuzz target, so log lines cost
// nothing and print nothing.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzz {

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz
