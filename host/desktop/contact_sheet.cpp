/*
 * Lays pictures out as a grid of labelled thumbnails and writes it as one PNG. planSheet() works
 * out the geometry without opening a file, and writeContactSheet() follows that plan, drawing one
 * row of cells at a time into a reused band of pixels that PngRows appends to the output. The
 * first picture's size sets the shape of every cell. Problems travel as strings, with an empty one
 * for success.
 */
#include "host/desktop/contact_sheet.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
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
  // Later code steps through four bytes a pixel in the order R, G, B, A, whatever the file held;
  // this format means that byte order on any machine.
  Surface rgba(SDL_ConvertSurfaceFormat(read.get(), SDL_PIXELFORMAT_RGBA32, 0));
  if (!rgba) error = "cannot read " + file.string() + ": " + SDL_GetError();
  return rgba;
}

// Holds only for formats of four bytes a pixel. Rows are stepped by pitch, which may be more than
// the width times four.
std::uint8_t* pixelAt(SDL_Surface* s, int x, int y) {
  return static_cast<std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch + x * 4;
}

// Draws `picture` shrunk (or grown) to w × h at (left, top) of `sheet`: every pixel is the
// average of the picture's pixels under it.
void drawThumbnail(SDL_Surface* picture, SDL_Surface* sheet, int left, int top, int w, int h) {
  const long pw = picture->w, ph = picture->h;
  for (int y = 0; y < h; ++y) {
    const long y0 = y * ph / h;
    // Shrinking 100 rows to 40, row 1 covers source rows 2 up to but not including 5. When
    // growing, the range could be empty, so it is kept at one row or more: from 10 rows to 40, row
    // 1 reads source row 0.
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
      // Never zero, as both ranges hold at least one pixel. Adding half of it rounds to nearest: a
      // sum of 7 over 4 pixels gives (7 + 2) / 4 = 2.
      const std::uint64_t n = static_cast<std::uint64_t>((x1 - x0) * (y1 - y0));
      std::uint8_t* out = pixelAt(sheet, left + x, top + y);
      for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>((sum[c] + n / 2) / n);
      // The picture's own alpha plays no part: colours are averaged as stored and the result is
      // opaque.
      out[3] = 255;
    }
  }
}

// An opaque PNG written a band of rows at a time (RGB: the sheet has no transparency).
class PngRows {
 public:
  // A failure here is kept in error_, not thrown; ok() then turns write() into a no-op, and
  // finish() hands the message back.
  PngRows(const fs::path& file, int width, int height) : out_(std::fopen(file.c_str(), "wb")) {
    if (!out_) {
      error_ = std::strerror(errno);
      return;
    }
    png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, this, &PngRows::onError, nullptr);
    info_ = png_ ? png_create_info_struct(png_) : nullptr;
    if (!info_) {
      error_ = "out of memory";
      return;
    }
    // libpng reports an error by jumping back to here. A jump target is valid only while the
    // function that set it is running, so write() and finish() each set their own.
    if (setjmp(png_jmpbuf(png_))) return;
    png_init_io(png_, out_);
    png_set_IHDR(png_, info_, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png_, info_);
    // The band has four bytes a pixel and the file three; this makes libpng drop the fourth of
    // each.
    png_set_filler(png_, 0, PNG_FILLER_AFTER);
  }
  ~PngRows() {
    // The constructor may have stopped at any stage, so each piece is released only if it was
    // made.
    if (png_) png_destroy_write_struct(&png_, info_ ? &info_ : nullptr);
    if (out_) std::fclose(out_);
  }
  bool ok() const { return error_.empty(); }
  // The first `rows` rows of the RGBA32 band.
  void write(SDL_Surface* band, int rows) {
    // ok() has to be asked first: after a failed constructor png_ may be null and has no jump
    // buffer.
    if (!ok() || setjmp(png_jmpbuf(png_))) return;
    for (int y = 0; y < rows; ++y)
      png_write_row(png_, static_cast<png_const_bytep>(band->pixels) + static_cast<std::ptrdiff_t>(y) * band->pitch);
  }
  // "" when the whole picture is written.
  std::string finish() {
    if (ok() && !setjmp(png_jmpbuf(png_))) png_write_end(png_, nullptr);
    // ok() is asked again because the line before may have jumped back with an error. Flushing
    // brings out write errors, such as a full disk, while they can still be reported.
    if (ok() && std::fflush(out_) != 0) error_ = std::strerror(errno);
    return error_;
  }

 private:
  // The message is stored before the jump, as libpng does not allow its error handler to return.
  static void onError(png_structp png, png_const_charp message) {
    static_cast<PngRows*>(png_get_error_ptr(png))->error_ = message;
    png_longjmp(png, 1);
  }
  FILE* out_ = nullptr;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  std::string error_;
};

}  // namespace

SheetPlan planSheet(const std::vector<SheetPicture>& pictures, int width, int height,
                    const SheetLayout& layout) {
  SheetPlan plan;
  SheetSize& s = plan.size;
  // Nothing to lay out gives a plan without cells, and this also guards the division by width
  // below.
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
  // Starting with a full row at -1 lets the first picture open row 0 through the ordinary test.
  // With groups a a a b b and at most 2 columns, a takes (0,0), (0,1), (1,0) and b takes (2,0),
  // (2,1): three rows.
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
  // Keeps the pictures' proportions: 1920 × 1080 in a cell 320 wide gives 180. Very flat pictures
  // still get one row.
  s.cellHeight =
      std::max(1, static_cast<int>(std::lround(static_cast<double>(s.cellWidth) * height / width)));
  // One label anywhere makes room under every row. At scale 2 that is (8 + 2) * 2 = 20 pixels,
  // which leaves one scaled pixel row above the glyphs and one below.
  s.labelHeight = labelled ? (BitmapFont::kGlyphHeight + 2) * std::max(1, layout.labelScale) : 0;
  const int margin = std::max(0, layout.margin);
  // There is a margin on both sides of every column: 3 cells of 100 with a margin of 10 make 300 +
  // 40 = 340.
  s.width = s.columns * s.cellWidth + (s.columns + 1) * margin;
  s.height = s.rows * (s.cellHeight + s.labelHeight) + (s.rows + 1) * margin;
  return plan;
}

// Measures a sheet of blank entries, which share one group and have no labels, so no label height
// is included. A negative count is taken as none.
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
  const int margin = std::max(0, layout.margin);
  const int labelScale = std::max(1, layout.labelScale);
  // One row of thumbnails at a time, with the margin above it: the whole sheet of a long
  // autoplay would be tens of megabytes.
  const int bandHeight = margin + size.cellHeight + size.labelHeight;
  Surface band(SDL_CreateRGBSurfaceWithFormat(0, size.width, std::max(bandHeight, margin), 32,
                                              SDL_PIXELFORMAT_RGBA32));
  if (!band) return std::string("cannot make a picture that large: ") + SDL_GetError();
  const Uint32 background =
      SDL_MapRGBA(band->format, kBackground[0], kBackground[1], kBackground[2], 255);

  std::error_code ec;
  // The error is not looked at here: if the folder could not be made, opening the file in it fails
  // and PngRows reports that.
  if (out.has_parent_path()) fs::create_directories(out.parent_path(), ec);
  PngRows png(out, size.width, size.height);
  std::size_t next = 0;
  for (int row = 0; row < size.rows && png.ok(); ++row) {
    // The band is reused, so without this the previous row would show through around the new
    // pictures.
    SDL_FillRect(band.get(), nullptr, background);
    // next runs on from row to row, which works because the plan lists its cells in row order.
    for (; next < pictures.size() && plan.cells[next].row == row; ++next) {
      // The first picture was already loaded for its size, so it is moved in here, not read twice.
      Surface picture = next == 0 ? std::move(first) : load(pictures[next].file, error);
      if (!picture) return error;
      const int cellLeft = margin + plan.cells[next].column * (size.cellWidth + margin);
      const int cellTop = margin;
      // Fitted into the cell, keeping its shape.
      const double scale = std::min(static_cast<double>(size.cellWidth) / picture->w,
                                    static_cast<double>(size.cellHeight) / picture->h);
      // A 200 × 400 picture in a 160 × 100 cell gets scale 0.25 and becomes 50 × 100, centred 55
      // pixels in. The clamp keeps a very thin picture visible and rounding inside the cell.
      const int w = std::clamp(static_cast<int>(std::lround(picture->w * scale)), 1, size.cellWidth);
      const int h = std::clamp(static_cast<int>(std::lround(picture->h * scale)), 1, size.cellHeight);
      drawThumbnail(picture.get(), band.get(), cellLeft + (size.cellWidth - w) / 2,
                    cellTop + (size.cellHeight - h) / 2, w, h);
      const int labelTop = cellTop + size.cellHeight + labelScale;
      // The cell's width is passed as the limit, so a long label is cut before it reaches the next
      // cell.
      BitmapFont::forEachPixel(pictures[next].label, labelScale, size.cellWidth, [&](int x, int y) {
        std::uint8_t* p = pixelAt(band.get(), cellLeft + x, labelTop + y);
        for (int c = 0; c < 3; ++c) p[c] = kSheetLabelColour[c];
        p[3] = 255;
      });
    }
    png.write(band.get(), bandHeight);
  }
  // The margin under the last row.
  SDL_FillRect(band.get(), nullptr, background);
  // With this the rows written add up to the height promised in the PNG header: one margin, cell
  // and label height for each row, plus one closing margin.
  png.write(band.get(), margin);
  if (std::string problem = png.finish(); !problem.empty())
    return "cannot write " + out.string() + ": " + problem;
  return {};
}

}  // namespace desktop
