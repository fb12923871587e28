#pragma once

// A PNG the game wrote, read back for pixel checks.

#include <stb/stb_image.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace testing_support {

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  // The colour at (x, y) counted from the upper left, as the file stores rows.
  [[nodiscard]] std::array<int, 3> At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }
  // The colour at (x, y) counted from the lower left, as the UI places things.
  [[nodiscard]] std::array<int, 3> AtFromBottom(int x, int y) const {
    return At(x, height - 1 - y);
  }
};

// The picture in `file`; empty (width 0) when it cannot be read.
inline Picture LoadPicture(const std::filesystem::path& file) {
  Picture p;
  int channels = 0;
  std::uint8_t* data = stbi_load(file.c_str(), &p.width, &p.height, &channels, 4);
  if (!data) return p;
  p.rgba.assign(data, data + static_cast<std::size_t>(p.width) * p.height * 4);
  stbi_image_free(data);
  return p;
}

}  // namespace testing_support
