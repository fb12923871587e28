#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

// Writes RGBA pixels (rows from the top) as a PNG file, through a temporary file in the
// same folder so that a reader never sees half a picture. False with `why` on failure.
bool WritePng(const std::filesystem::path& path, int width, int height,
              const std::vector<std::uint8_t>& rgba, std::string& why);

}  // namespace platform
