#include "host/desktop/contact_sheet.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "host/desktop/bitmap_font.hpp"

namespace fs = std::filesystem;

namespace desktop {
namespace {

constexpr std::uint8_t kBackground[3] = {28, 30, 36};

struct FreeSurface {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, FreeSurface>;

// The picture as RGBA bytes, or null with `error` set.
Surface load(const fs::path& file, std::string& error) {
  Surface read(IMG_Load(file.c_str()));
  if (!read) {
    error = "cannot read " + file.string() + ": " + IMG_GetError();
    return nullptr;
  }
  Surface rgba(SDL_ConvertSurfaceFormat(read.get(), SDL_PIXELFORMAT_RGBA32, 0));
  if (!rgba) error = "cannot read " + file.string() + ": " + SDL_GetError();
  return rgba;
}

std::uint8_t* pixelAt(SDL_Surface* s, int x, int y) {
  return static_cast<std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch + x * 4;
}

// Draws `picture` shrunk (or grown) to w × h at (left, top) of `sheet`: every pixel is the
// average of the picture's pixels under it.
void drawThumbnail(SDL_Surface* picture, SDL_Surface* sheet, int left, int top, int w, int h) {
  const long pw = picture->w, ph = picture->h;
  for (int y = 0; y < h; ++y) {
    const long y0 = y * ph / h;
    const long y1 = std::max(y0 + 1, (y + 1) * ph / h);
    for (int x = 0; x < w; ++x) {
      const long x0 = x * pw / w;
      const long x1 = std::max(x0 + 1, (x + 1) * pw / w);
      std::uint64_t sum[3] = {0, 0, 0};
      for (long sy = y0; sy < y1; ++sy) {
        const std::uint8_t* p = pixelAt(picture, static_cast<int>(x0), static_cast<int>(sy));
        for (long sx = x0; sx < x1; ++sx, p += 4)
          for (int c = 0; c < 3; ++c) sum[c] += p[c];
      }
      const std::uint64_t n = static_cast<std::uint64_t>((x1 - x0) * (y1 - y0));
      std::uint8_t* out = pixelAt(sheet, left + x, top + y);
      for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>((sum[c] + n / 2) / n);
      out[3] = 255;
    }
  }
}

}  // namespace

SheetPlan planSheet(const std::vector<SheetPicture>& pictures, int width, int height,
                    const SheetLayout& layout) {
  SheetPlan plan;
  SheetSize& s = plan.size;
  if (pictures.empty() || width <= 0 || height <= 0) return plan;
  const int most = std::max(1, layout.columns);
  // The longest run of one group sets the columns.
  int longest = 0, run = 0;
  bool labelled = false;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    run = i > 0 && pictures[i].group == pictures[i - 1].group ? run + 1 : 1;
    longest = std::max(longest, run);
    labelled = labelled || !pictures[i].label.empty();
  }
  s.columns = std::min(longest, most);
  int row = -1, column = s.columns;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const bool newGroup = i > 0 && pictures[i].group != pictures[i - 1].group;
    if (column == s.columns || newGroup) {
      ++row;
      column = 0;
    }
    plan.cells.push_back({row, column++});
  }
  s.rows = row + 1;
  s.cellWidth = std::min(std::max(1, layout.thumbnailWidth), width);
  s.cellHeight =
      std::max(1, static_cast<int>(std::lround(static_cast<double>(s.cellWidth) * height / width)));
  s.labelHeight = labelled ? (BitmapFont::kGlyphHeight + 2) * std::max(1, layout.labelScale) : 0;
  const int margin = std::max(0, layout.margin);
  s.width = s.columns * s.cellWidth + (s.columns + 1) * margin;
  s.height = s.rows * (s.cellHeight + s.labelHeight) + (s.rows + 1) * margin;
  return plan;
}

SheetSize sheetSize(int count, int width, int height, const SheetLayout& layout) {
  return planSheet(std::vector<SheetPicture>(static_cast<std::size_t>(std::max(0, count))), width,
                   height, layout)
      .size;
}

std::string writeContactSheet(const std::vector<SheetPicture>& pictures, const fs::path& out,
                              const SheetLayout& layout) {
  if (pictures.empty()) return "no pictures to put on it";
  std::string error;
  Surface first = load(pictures.front().file, error);
  if (!first) return error;
  const SheetPlan plan = planSheet(pictures, first->w, first->h, layout);
  const SheetSize& size = plan.size;
  Surface sheet(
      SDL_CreateRGBSurfaceWithFormat(0, size.width, size.height, 32, SDL_PIXELFORMAT_RGBA32));
  if (!sheet) return std::string("cannot make a picture that large: ") + SDL_GetError();
  SDL_FillRect(sheet.get(), nullptr,
               SDL_MapRGBA(sheet->format, kBackground[0], kBackground[1], kBackground[2], 255));

  const int margin = std::max(0, layout.margin);
  const int labelScale = std::max(1, layout.labelScale);
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    Surface picture = i == 0 ? std::move(first) : load(pictures[i].file, error);
    if (!picture) return error;
    const int cellLeft = margin + plan.cells[i].column * (size.cellWidth + margin);
    const int cellTop = margin + plan.cells[i].row * (size.cellHeight + size.labelHeight + margin);
    // Fitted into the cell, keeping its shape.
    const double scale = std::min(static_cast<double>(size.cellWidth) / picture->w,
                                  static_cast<double>(size.cellHeight) / picture->h);
    const int w = std::clamp(static_cast<int>(std::lround(picture->w * scale)), 1, size.cellWidth);
    const int h = std::clamp(static_cast<int>(std::lround(picture->h * scale)), 1, size.cellHeight);
    drawThumbnail(picture.get(), sheet.get(), cellLeft + (size.cellWidth - w) / 2,
                  cellTop + (size.cellHeight - h) / 2, w, h);
    const int labelTop = cellTop + size.cellHeight + labelScale;
    BitmapFont::forEachPixel(pictures[i].label, labelScale, size.cellWidth, [&](int x, int y) {
      std::uint8_t* p = pixelAt(sheet.get(), cellLeft + x, labelTop + y);
      for (int c = 0; c < 3; ++c) p[c] = kSheetLabelColour[c];
      p[3] = 255;
    });
  }

  std::error_code ec;
  if (out.has_parent_path()) fs::create_directories(out.parent_path(), ec);
  SDL_SetSurfaceBlendMode(sheet.get(), SDL_BLENDMODE_NONE);
  if (IMG_SavePNG(sheet.get(), out.c_str()) != 0)
    return "cannot write " + out.string() + ": " + IMG_GetError();
  return {};
}

}  // namespace desktop
