#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <unordered_map>
#include <vector>

namespace platform {

// A baked glyph: where it sits in the atlas (texels, 0..1) and where it goes relative to the
// pen on the baseline (pixels, +y up), and how far the pen moves after it.
struct Glyph {
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float advance = 0;
};

// Glyphs baked on demand from a list of font files (TrueType, or the first face of a
// collection) into one coverage atlas. A character comes from the first font that has it.
// A font file that cannot be read is logged once and skipped; with none readable, no text
// is drawn. When the atlas is full it is cleared and baking starts over (logged once).
// The atlas's top-left 4×4 texels are solid, for drawing plain shapes with the same texture.
class FontAtlas {
 public:
  static constexpr int kSize = 1024;

  explicit FontAtlas(std::vector<std::filesystem::path> files);
  ~FontAtlas();
  FontAtlas(const FontAtlas&) = delete;
  FontAtlas& operator=(const FontAtlas&) = delete;

  // The glyph of `codepoint` at `pixelSize` (rounded, 4..256), baked now if need be; null
  // when no font has it or no font is readable.
  [[nodiscard]] const Glyph* Find(char32_t codepoint, float pixelSize);
  // Distance from the baseline to the top of the tallest letters, and from one line to the
  // next, at `pixelSize`; 0 when no font is readable.
  [[nodiscard]] float Ascent(float pixelSize);
  [[nodiscard]] float LineHeight(float pixelSize);
  [[nodiscard]] bool HasFont();

  // Coverage texels, kSize × kSize, rows from the top; changed since the last TakeDirty.
  [[nodiscard]] const std::uint8_t* Pixels() const { return pixels_.data(); }
  // Whether the atlas changed since the last call, and the row span that changed.
  bool TakeDirty(int& firstRow, int& endRow);
  // Texel coordinates of a solid point.
  [[nodiscard]] static float SolidU() { return 2.0f / kSize; }
  [[nodiscard]] static float SolidV() { return 2.0f / kSize; }
  // Times the atlas was cleared for room.
  [[nodiscard]] int Resets() const { return resets_; }

 private:
  struct Face;
  void Load();
  void Clear();
  bool Place(int width, int height, int& x, int& y);

  std::vector<std::filesystem::path> files_;
  std::vector<std::unique_ptr<Face>> faces_;
  bool loaded_ = false;
  std::vector<std::uint8_t> pixels_;
  std::unordered_map<std::uint64_t, Glyph> glyphs_;
  std::unordered_map<std::uint64_t, bool> missing_;
  int penX_ = 0, penY_ = 0, rowHeight_ = 0;
  int dirtyFirst_ = 0, dirtyEnd_ = 0;
  int resets_ = 0;
};

// The fonts the game draws with: DejaVu Sans for Latin text, then WenQuanYi Micro Hei for
// Chinese (both installed by scripts/setup).
[[nodiscard]] std::vector<std::filesystem::path> DefaultFontFiles();

}  // namespace platform
