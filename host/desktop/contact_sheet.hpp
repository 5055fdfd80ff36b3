// The contact sheet: pictures side by side as thumbnails on one PNG, each with a margin all
// round and, when they have labels, its label on a strip under it. They go in order left to
// right, then top to bottom; a picture of another group than the one before starts a new row.
// The autoplay's steps (labelled with their number and segment, a segment a group) and the
// particle preview's frames. Host code: it uses SDL2 and SDL2_image (the game never does).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace desktop {

struct SheetLayout {
  // A thumbnail's width in pixels; pictures narrower than that are not enlarged. The height
  // keeps the first picture's shape; a picture of another shape is fitted in and centred.
  int thumbnailWidth = 256;
  // Pixels around each thumbnail.
  int margin = 8;
  // Thumbnails a row, at most.
  int columns = 5;
  // Labels are drawn with each pixel of the font (host/desktop/bitmap_font.hpp) as
  // labelScale × labelScale pixels.
  int labelScale = 2;
};

// One picture of the sheet.
struct SheetPicture {
  std::filesystem::path file;
  // Written under the thumbnail, from its left edge, cut where it would leave the cell; "" none.
  std::string label;
  // A picture whose group differs from the one before it starts a new row.
  std::string group;
};

// The label's colour, light on the sheet's dark background.
inline constexpr unsigned char kSheetLabelColour[3] = {236, 236, 228};

// The sheet's size in pixels.
struct SheetSize {
  int width = 0, height = 0;
  int columns = 0, rows = 0;
  int cellWidth = 0, cellHeight = 0;  // one thumbnail's box, margins not counted
  // The strip under every thumbnail when any picture has a label: (font height + 2) × labelScale
  // pixels, the label one labelScale below the thumbnail. 0 without labels.
  int labelHeight = 0;
};

// Where each picture goes.
struct SheetCell {
  int row = 0, column = 0;
};
struct SheetPlan {
  SheetSize size;
  std::vector<SheetCell> cells;  // one a picture, in order
};

// The plan for `pictures` when the first is `width` × `height` pixels: as many columns as the
// longest run of one group fills, at most layout.columns; no empty columns.
SheetPlan planSheet(const std::vector<SheetPicture>& pictures, int width, int height,
                    const SheetLayout& layout = {});
// The size for `count` pictures of `width` × `height`, without labels or groups.
SheetSize sheetSize(int count, int width, int height, const SheetLayout& layout = {});

// Reads the PNGs and writes the sheet to `out` (PNG, opaque, on a dark background). Each
// thumbnail pixel is the average of the picture's pixels it covers. "" when it worked, else
// what went wrong.
std::string writeContactSheet(const std::vector<SheetPicture>& pictures,
                              const std::filesystem::path& out, const SheetLayout& layout = {});

}  // namespace desktop
