/*
 * Rasterises characters on first request into one square of coverage bytes and remembers where
 * each one went. Find loads the fonts, looks in the cache, takes the first face that has the
 * character, reserves room with Place and bakes the bitmap there. When Place finds no room, Clear
 * forgets all glyphs, so pointers from Find and texture coordinates copied from them hold only
 * until Resets() changes. Changed rows add up until TakeDirty hands them over for upload.
 */
#include "platform/render/font_atlas.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include <fmt/format.h>
#include <stb/stb_truetype.h>

#include "platform/engine/log.h"

namespace platform {

// The font info points into `bytes`, so the two must stay together and the bytes must not change
// after loading.
struct FontAtlas::Face {
  std::vector<unsigned char> bytes;
  stbtt_fontinfo info{};
};

namespace {

// Empty texels after each glyph, so that linear filtering does not pick up its neighbour.
constexpr int kPadding = 1;

// A size that is not finite becomes 16 before rounding, as lround has no defined result for it.
int PixelSize(float size) {
  return std::clamp(static_cast<int>(std::lround(std::isfinite(size) ? size : 16.0f)), 4, 256);
}

// The size is at most 256 and so fits in the low 16 bits: 'A' (65) at size 16 gives 65 * 65536 +
// 16 = 4259856.
std::uint64_t Key(char32_t codepoint, int size) {
  return (static_cast<std::uint64_t>(codepoint) << 16) | static_cast<std::uint64_t>(size);
}

}  // namespace

std::vector<std::filesystem::path> DefaultFontFiles() {
  return {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
          "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"};
}

FontAtlas::FontAtlas(std::vector<std::filesystem::path> files)
    : files_(std::move(files)), pixels_(static_cast<std::size_t>(kSize) * kSize, 0) {
  Clear();
}

FontAtlas::~FontAtlas() = default;

void FontAtlas::Load() {
  if (loaded_) return;
  // Set before reading, so a font that fails is neither tried nor logged again.
  loaded_ = true;
  for (const auto& path : files_) {
    std::ifstream in(path, std::ios::binary);
    auto face = std::make_unique<Face>();
    if (in) face->bytes.assign(std::istreambuf_iterator<char>(in), {});
    const int offset =
        face->bytes.empty() ? -1 : stbtt_GetFontOffsetForIndex(face->bytes.data(), 0);
    // An unopened or empty file arrives here with offset -1 and gets the same warning as a
    // malformed one.
    if (offset < 0 || !stbtt_InitFont(&face->info, face->bytes.data(), offset)) {
      Log::Warning(
          fmt::format("font {} cannot be read; its characters are not drawn", path.string()));
      continue;
    }
    faces_.push_back(std::move(face));
  }
}

bool FontAtlas::HasFont() {
  Load();
  return !faces_.empty();
}

// Leaves missing_ alone, since it depends on the fonts and not on room. The pen starts at x = 5,
// right of the solid block, and the row height of 4 keeps the next row below it. All rows become
// dirty, as old glyphs must vanish from the texture too.
void FontAtlas::Clear() {
  std::fill(pixels_.begin(), pixels_.end(), 0);
  for (int y = 0; y < 4; ++y)
    std::fill_n(pixels_.begin() + static_cast<std::ptrdiff_t>(y) * kSize, 4, 255);
  glyphs_.clear();
  penX_ = 4 + kPadding;
  penY_ = 0;
  rowHeight_ = 4;
  dirtyFirst_ = 0;
  dirtyEnd_ = kSize;
}

bool FontAtlas::Place(int width, int height, int& x, int& y) {
  if (width + kPadding > kSize || height + kPadding > kSize) return false;
  // With the pen at 1010, a glyph 20 wide would need 1031 texels of 1024, so it starts a new row
  // below the tallest glyph of this one.
  if (penX_ + width + kPadding > kSize) {
    penX_ = 0;
    penY_ += rowHeight_ + kPadding;
    rowHeight_ = 0;
  }
  if (penY_ + height + kPadding > kSize) return false;
  x = penX_;
  y = penY_;
  penX_ += width + kPadding;
  rowHeight_ = std::max(rowHeight_, height);
  return true;
}

const Glyph* FontAtlas::Find(char32_t codepoint, float pixelSize) {
  Load();
  if (faces_.empty()) return nullptr;
  const int size = PixelSize(pixelSize);
  const std::uint64_t key = Key(codepoint, size);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
  if (missing_.contains(key)) return nullptr;

  Face* face = nullptr;
  int index = 0;
  for (const auto& f : faces_) {
    index = stbtt_FindGlyphIndex(&f->info, static_cast<int>(codepoint));
    // stb_truetype returns index 0 for a character the font lacks.
    if (index != 0) {
      face = f.get();
      break;
    }
  }
  if (!face) {
    missing_[key] = true;
    return nullptr;
  }
  const float scale = stbtt_ScaleForPixelHeight(&face->info, static_cast<float>(size));
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBox(&face->info, index, scale, scale, &x0, &y0, &x1, &y1);
  const int w = x1 - x0, h = y1 - y0;
  int ax = 0, lsb = 0;
  stbtt_GetGlyphHMetrics(&face->info, index, &ax, &lsb);

  Glyph g;
  g.advance = static_cast<float>(ax) * scale;
  // A character without a picture, such as a space, takes no room but is still cached for its
  // advance.
  if (w > 0 && h > 0) {
    int px = 0, py = 0;
    if (!Place(w, h, px, py)) {
      if (resets_++ == 0) Log::Info("glyph atlas full; baking starts over");
      Clear();
      // The second attempt runs on an empty atlas, so a failure here means the glyph cannot fit at
      // all.
      if (!Place(w, h, px, py)) return nullptr;
    }
    stbtt_MakeGlyphBitmap(&face->info,
                          pixels_.data() + static_cast<std::ptrdiff_t>(py) * kSize + px, w, h,
                          kSize, scale, scale, index);
    dirtyFirst_ = std::min(dirtyFirst_, py);
    dirtyEnd_ = std::max(dirtyEnd_, py + h);
    const float inv = 1.0f / kSize;
    g.u0 = static_cast<float>(px) * inv;
    g.v0 = static_cast<float>(py) * inv;
    g.u1 = static_cast<float>(px + w) * inv;
    g.v1 = static_cast<float>(py + h) * inv;
    // stb's boxes are y-down from the baseline.
    g.x0 = static_cast<float>(x0);
    g.x1 = static_cast<float>(x1);
    // Flips the box to y up: y0 = -12 and y1 = 3 become a bottom of -3 and a top of 12.
    g.y0 = static_cast<float>(-y1);
    g.y1 = static_cast<float>(-y0);
  }
  return &glyphs_.emplace(key, g).first->second;
}

// Measured on the first readable font, even for text whose characters come from a later one.
float FontAtlas::Ascent(float pixelSize) {
  Load();
  if (faces_.empty()) return 0;
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&faces_[0]->info, &ascent, &descent, &gap);
  const float scale =
      stbtt_ScaleForPixelHeight(&faces_[0]->info, static_cast<float>(PixelSize(pixelSize)));
  return static_cast<float>(ascent) * scale;
}

float FontAtlas::LineHeight(float pixelSize) {
  Load();
  if (faces_.empty()) return 0;
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&faces_[0]->info, &ascent, &descent, &gap);
  const float scale =
      stbtt_ScaleForPixelHeight(&faces_[0]->info, static_cast<float>(PixelSize(pixelSize)));
  // The descent is negative below the baseline, so subtracting it adds to the height.
  return static_cast<float>(ascent - descent + gap) * scale;
}

bool FontAtlas::TakeDirty(int& firstRow, int& endRow) {
  if (dirtyEnd_ <= dirtyFirst_) return false;
  firstRow = dirtyFirst_;
  endRow = dirtyEnd_;
  // The empty span is stored as first = kSize, end = 0, so that min and max in Find yield exactly
  // the rows of the next glyph.
  dirtyFirst_ = kSize;
  dirtyEnd_ = 0;
  return true;
}

}  // namespace platform
