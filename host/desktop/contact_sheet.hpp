// The autoplay's contact sheet: its pictures side by side as thumbnails on one PNG, in order
// left to right, then top to bottom, each with a margin all round. Host code: it uses SDL2 and
// SDL2_image (the game never does).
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
};

// The sheet's size in pixels for `count` pictures of `width` × `height`.
struct SheetSize {
  int width = 0, height = 0;
  int columns = 0, rows = 0;
  int cellWidth = 0, cellHeight = 0;  // one thumbnail's box, margins not counted
};
SheetSize sheetSize(int count, int width, int height, const SheetLayout& layout = {});

// Reads the PNGs and writes the sheet to `out` (PNG, opaque, on a dark background). Each
// thumbnail pixel is the average of the picture's pixels it covers. "" when it worked, else
// what went wrong.
std::string writeContactSheet(const std::vector<std::filesystem::path>& pictures,
                              const std::filesystem::path& out, const SheetLayout& layout = {});

}  // namespace desktop
