/*
 * Encodes the picture into `path` plus ".tmp" and renames that over `path`, removing the temporary
 * file if either step fails.
 */
#include "platform/render/png_writer.h"

#include <system_error>

#include <stb/stb_image_write.h>

namespace platform {

bool WritePng(const std::filesystem::path& path, int width, int height,
              const std::vector<std::uint8_t>& rgba, std::string& why) {
  // Widened before multiplying so that a large picture cannot overflow int. A 2×2 picture needs 16
  // bytes; extra bytes are ignored.
  if (width <= 0 || height <= 0 ||
      rgba.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    why = "no picture to write";
    return false;
  }
  std::filesystem::path temp = path;
  temp += ".tmp";
  if (!stbi_write_png(temp.c_str(), width, height, 4, rgba.data(), width * 4)) {
    why = "cannot write " + temp.string();
    std::error_code ec;
    std::filesystem::remove(temp, ec);
    return false;
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    // The message is read before the removal below reuses `ec`.
    why = "cannot replace " + path.string() + ": " + ec.message();
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace platform
