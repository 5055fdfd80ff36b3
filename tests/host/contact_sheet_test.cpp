// The contact sheet, composed from small generated PNGs: its size, where each thumbnail goes,
// that a thumbnail shows its picture's colours, the labels under the thumbnails and the groups
// that start new rows.
#include "host/desktop/contact_sheet.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <array>
#include <set>

#include "host/desktop/bitmap_font.hpp"
#include "support/test_dirs.hpp"

namespace fs = std::filesystem;
using desktop::SheetLayout;

namespace {

using Rgb = std::array<int, 3>;
const Rgb kLabel{236, 236, 228};

class ContactSheetTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = testing_support::freshTestDir();
  }
  void TearDown() override {
    if (sheet) SDL_FreeSurface(sheet);
  }

  // A w × h PNG of one colour; `left` colours the left half.
  fs::path picture(const std::string& name, int w, int h, Rgb colour,
                   std::optional<Rgb> left = std::nullopt) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, colour[0], colour[1], colour[2], 255));
    if (left) {
      // Whole-number halving: a picture 30 pixels wide gets 15 columns of `left`, which the
      // averaging test counts on.
      SDL_Rect half{0, 0, w / 2, h};
      SDL_FillRect(s, &half, SDL_MapRGBA(s->format, (*left)[0], (*left)[1], (*left)[2], 255));
    }
    const fs::path file = dir / name;
    EXPECT_EQ(IMG_SavePNG(s, file.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
    return file;
  }

  // Writes the sheet and reads it back.
  std::string compose(const std::vector<fs::path>& files, const SheetLayout& layout) {
    std::vector<desktop::SheetPicture> pictures;
    for (const fs::path& file : files) pictures.push_back({file, "", ""});
    return compose(pictures, layout);
  }
  std::string compose(const std::vector<desktop::SheetPicture>& pictures, const SheetLayout& layout) {
    const std::string problem = desktop::writeContactSheet(pictures, dir / "sheet.png", layout);
    if (!problem.empty()) return problem;
    SDL_Surface* read = IMG_Load((dir / "sheet.png").c_str());
    if (!read) return "unreadable sheet";
    if (sheet) SDL_FreeSurface(sheet);
    sheet = SDL_ConvertSurfaceFormat(read, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(read);
    return {};
  }

  // Pixels of the label colour in the rectangle [x0, x1) × [y0, y1).
  int labelPixels(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += at(x, y) == kLabel;
    return n;
  }

  // Call it after a successful compose(), with a point inside the sheet. Rows are `pitch` bytes
  // apart, which can be more than 4 × width.
  Rgb at(int x, int y) const {
    const auto* p = static_cast<const std::uint8_t*>(sheet->pixels) + y * sheet->pitch + x * 4;
    return {p[0], p[1], p[2]};
  }

  fs::path dir;
  SDL_Surface* sheet = nullptr;
};

const Rgb kRed{200, 30, 40}, kGreen{20, 180, 60}, kBlue{30, 60, 210}, kWhite{255, 255, 255};
const Rgb kSheetBackground{28, 30, 36};

TEST_F(ContactSheetTest, LaysThumbnailsInRowsWithAMarginAllRound) {
  // The layout reads as widest thumbnail, margin, most columns. Seven pictures in rows of five
  // need two rows, and 1280 × 720 shrunk to 256 wide is 144 high. There is one margin more than
  // there are cells each way: 1280 + 48 = 1328 wide, 288 + 24 = 312 high.
  const auto s = desktop::sheetSize(7, 1280, 720, {256, 8, 5});
  EXPECT_EQ(s.columns, 5);
  EXPECT_EQ(s.rows, 2);
  EXPECT_EQ(s.cellWidth, 256);
  EXPECT_EQ(s.cellHeight, 144);
  EXPECT_EQ(s.width, 5 * 256 + 6 * 8);
  EXPECT_EQ(s.height, 2 * 144 + 3 * 8);

  const auto few = desktop::sheetSize(2, 1280, 720, {256, 8, 5});
  EXPECT_EQ(few.columns, 2) << "no empty columns";
  EXPECT_EQ(few.width, 2 * 256 + 3 * 8);

  const auto small = desktop::sheetSize(3, 40, 20, {256, 4, 5});
  EXPECT_EQ(small.cellWidth, 40) << "small pictures are not enlarged";
  EXPECT_EQ(small.cellHeight, 20);
}

TEST_F(ContactSheetTest, ThumbnailsShowTheirPicturesInStepOrder) {
  const std::vector<fs::path> pictures = {picture("1.png", 80, 40, kRed),
                                          picture("2.png", 80, 40, kGreen),
                                          picture("3.png", 80, 40, kBlue)};
  ASSERT_EQ(compose(pictures, {20, 2, 2}), "");
  // Two columns of 20 × 10 thumbnails, two rows, 2 pixels round each.
  ASSERT_EQ(sheet->w, 2 * 20 + 3 * 2);
  ASSERT_EQ(sheet->h, 2 * 10 + 3 * 2);
  // After the first margin of 2, cells repeat every 22 pixels across and 12 down: columns start at
  // x = 2 and 24, rows at y = 2 and 14. The first thumbnail therefore ends at (21, 11).
  EXPECT_EQ(at(2, 2), kRed) << "first thumbnail, top left corner";
  EXPECT_EQ(at(12, 7), kRed);
  EXPECT_EQ(at(21, 11), kRed) << "its bottom right corner";
  EXPECT_EQ(at(24 + 10, 7), kGreen) << "second, to its right";
  EXPECT_EQ(at(12, 14 + 5), kBlue) << "third, on the next row";
  EXPECT_EQ(at(0, 0), kSheetBackground) << "the margin";
  EXPECT_EQ(at(23, 5), kSheetBackground) << "between two thumbnails";
  EXPECT_EQ(at(24 + 10, 14 + 5), kSheetBackground) << "the empty cell";
}

TEST_F(ContactSheetTest, AThumbnailAveragesThePixelsItCovers) {
  ASSERT_EQ(compose({picture("half.png", 40, 20, kWhite, kRed)}, {4, 0, 5}), "");
  // 40 × 20 into 4 × 2: each thumbnail pixel covers 10 × 10; the halves meet between columns.
  ASSERT_EQ(sheet->w, 4);
  ASSERT_EQ(sheet->h, 2);
  EXPECT_EQ(at(0, 0), kRed);
  EXPECT_EQ(at(1, 1), kRed);
  EXPECT_EQ(at(2, 0), kWhite);
  EXPECT_EQ(at(3, 1), kWhite);

  // Red (200, 30, 40) and white in equal parts give 227.5, 142.5 and 147.5, which round up to 228,
  // 143 and 148.
  ASSERT_EQ(compose({picture("half3.png", 30, 10, kWhite, kRed)}, {1, 0, 5}), "");
  ASSERT_EQ(sheet->w, 1);
  // 15 red and 15 white columns: the mean of the two, rounded.
  EXPECT_EQ(at(0, 0), (Rgb{228, 143, 148}));
}

TEST_F(ContactSheetTest, APictureOfAnotherShapeIsFittedInAndCentred) {
  const std::vector<fs::path> pictures = {picture("wide.png", 40, 20, kRed),
                                          picture("tall.png", 20, 40, kGreen)};
  // The cell has the wide picture's shape. The tall one shrinks by four, and of the 15 spare
  // pixels 7 go to its left, so it covers x = 27 to 31 of the sheet.
  ASSERT_EQ(compose(pictures, {20, 0, 5}), "");
  ASSERT_EQ(sheet->w, 40);
  ASSERT_EQ(sheet->h, 10);
  // The tall one is 5 × 10 in the middle of its 20 × 10 cell.
  EXPECT_EQ(at(20 + 7, 5), kGreen);
  EXPECT_EQ(at(20 + 12, 5), kSheetBackground);
  EXPECT_EQ(at(20 + 2, 5), kSheetBackground);
  EXPECT_EQ(at(10, 5), kRed);
}

TEST_F(ContactSheetTest, EachLabelIsWrittenOnTheStripUnderItsThumbnail) {
  const std::vector<desktop::SheetPicture> pictures = {
      {picture("1.png", 40, 20, kRed), "1", ""},
      {picture("2.png", 40, 20, kGreen), "2", ""},
      {picture("3.png", 40, 20, kBlue), "10", ""}};
  ASSERT_EQ(compose(pictures, {20, 2, 5, 1}), "");
  // 20 × 10 thumbnails, each with a strip of (8 + 2) × 1 pixels under it.
  ASSERT_EQ(sheet->w, 3 * 20 + 4 * 2);
  ASSERT_EQ(sheet->h, 10 + 10 + 2 * 2);
  EXPECT_EQ(at(12, 7), kRed) << "the thumbnail stays where it was";
  // The labels start one pixel under the thumbnails (y 12 + 1), at the cells' left edges.
  // "1": ..#.. / .##.. / ..#.. ×4 / .###. / ....., 10 pixels.
  EXPECT_EQ(labelPixels(2, 12, 22, 22), 10);
  EXPECT_EQ(at(2 + 2, 13), kLabel);
  EXPECT_EQ(at(2 + 1, 13), kSheetBackground);
  EXPECT_EQ(at(2 + 1, 14), kLabel);
  EXPECT_EQ(at(2 + 3, 19), kLabel);
  EXPECT_EQ(at(2 + 2, 20), kSheetBackground) << "the row under the glyph";
  EXPECT_EQ(labelPixels(0, 0, sheet->w, 12), 0) << "nothing of a label on the thumbnails";
  // "2" in the second cell: .###. on top.
  EXPECT_EQ(at(24 + 1, 13), kLabel);
  EXPECT_EQ(at(24, 13), kSheetBackground);
  // "10": the 0 six pixels on, its middle row #.#.#.
  EXPECT_EQ(at(46 + 6, 16), kLabel);
  EXPECT_EQ(at(46 + 7, 16), kSheetBackground);
  EXPECT_EQ(at(46 + 8, 16), kLabel);
  EXPECT_EQ(at(46 + 10, 16), kLabel);
}

TEST_F(ContactSheetTest, ALabelIsScaledAndCutAtItsCell) {
  const std::vector<desktop::SheetPicture> pictures = {
      {picture("1.png", 40, 20, kRed), "1", ""}, {picture("2.png", 40, 20, kGreen), "", ""}};
  ASSERT_EQ(compose(pictures, {20, 2, 5, 2}), "");
  ASSERT_EQ(sheet->h, 10 + 20 + 2 * 2) << "a strip of (8 + 2) × 2 pixels";
  // The "1" two pixels under the thumbnail, each of its pixels 2 × 2.
  EXPECT_EQ(labelPixels(2, 12, 22, 32), 4 * 10);
  EXPECT_EQ(at(2 + 4, 14), kLabel);
  EXPECT_EQ(at(2 + 5, 15), kLabel);
  EXPECT_EQ(at(2 + 3, 14), kSheetBackground);
  EXPECT_EQ(labelPixels(24, 12, 44, 32), 0) << "a picture without a label";

  // 20 pixels take three glyphs of 5 at scale 1 (0, 6, 12); the fourth would pass the cell.
  ASSERT_EQ(compose({{pictures[0].file, "8888888", ""}, {pictures[1].file, "", ""}}, {20, 2, 5, 1}),
            "");
  EXPECT_EQ(labelPixels(2 + 12, 12, 2 + 17, 22), 17) << "the third 8";
  EXPECT_EQ(labelPixels(2 + 17, 12, sheet->w, 22), 0) << "nothing past it, in the margin or the next cell";
}

TEST_F(ContactSheetTest, EachGroupStartsANewRow) {
  const fs::path a = picture("a.png", 40, 20, kRed), b = picture("b.png", 40, 20, kGreen),
                 c = picture("c.png", 40, 20, kBlue);
  const std::vector<desktop::SheetPicture> pictures = {
      {a, "", "a"}, {a, "", "a"}, {a, "", "a"}, {b, "", "b"}, {c, "", "c"}, {c, "", "c"}};
  // Two columns: a fills a row and a half, b a half, c a row.
  const desktop::SheetPlan plan = desktop::planSheet(pictures, 40, 20, {20, 2, 2, 1});
  EXPECT_EQ(plan.size.columns, 2);
  EXPECT_EQ(plan.size.rows, 4);
  EXPECT_EQ(plan.size.labelHeight, 0) << "no labels, no strip";
  ASSERT_EQ(plan.cells.size(), 6u);
  EXPECT_EQ(plan.cells[2].row, 1);
  EXPECT_EQ(plan.cells[3].row, 2);
  EXPECT_EQ(plan.cells[3].column, 0);
  EXPECT_EQ(plan.cells[5].row, 3);
  EXPECT_EQ(plan.cells[5].column, 1);

  ASSERT_EQ(compose(pictures, {20, 2, 2, 1}), "");
  ASSERT_EQ(sheet->w, 2 * 20 + 3 * 2);
  ASSERT_EQ(sheet->h, 4 * 10 + 5 * 2);
  EXPECT_EQ(at(12, 7), kRed);
  EXPECT_EQ(at(34, 7), kRed);
  EXPECT_EQ(at(12, 19), kRed) << "a's third on the second row";
  EXPECT_EQ(at(34, 19), kSheetBackground) << "the rest of a's row stays empty";
  EXPECT_EQ(at(12, 31), kGreen) << "b on a row of its own";
  EXPECT_EQ(at(34, 31), kSheetBackground);
  EXPECT_EQ(at(12, 43), kBlue);
  EXPECT_EQ(at(34, 43), kBlue);

  // One group or four short ones: as many columns as the longest run fills, at most five.
  const auto columns = [&](std::vector<std::string> groups) {
    std::vector<desktop::SheetPicture> p;
    for (const std::string& g : groups) p.push_back({a, "", g});
    return desktop::planSheet(p, 40, 20).size.columns;
  };
  EXPECT_EQ(columns({"x", "x", "x", "x", "x", "x", "x"}), 5);
  EXPECT_EQ(columns({"x", "y", "z", "y"}), 1);
  EXPECT_EQ(columns({"x", "y", "y", "y", "z"}), 3);
}

TEST(BitmapFont, DigitsAndLettersHaveGlyphsOfTheirOwn) {
  using desktop::BitmapFont;
  std::set<BitmapFont::Glyph> seen;
  const std::string all = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-.:/#()";
  for (char c : all) {
    EXPECT_TRUE(BitmapFont::hasGlyph(c)) << c;
    const BitmapFont::Glyph& g = BitmapFont::glyph(c);
    EXPECT_NE(g, BitmapFont::Glyph{}) << c << " lights nothing";
    EXPECT_TRUE(seen.insert(g).second) << c << " looks like another";
  }
  EXPECT_FALSE(BitmapFont::hasGlyph('~'));
  EXPECT_EQ(BitmapFont::glyph('~'), BitmapFont::glyph('?'));
  EXPECT_EQ(BitmapFont::glyph('\xe9'), BitmapFont::glyph('?'));
  EXPECT_EQ(BitmapFont::glyph(' '), BitmapFont::Glyph{});
  EXPECT_EQ(BitmapFont::textWidth("10", 2), (6 + 5) * 2);
  EXPECT_EQ(BitmapFont::textWidth("", 2), 0);
  // "-" is .###. on the fourth row: three pixels at x 1 to 3, y 3.
  std::vector<std::pair<int, int>> lit;
  BitmapFont::forEachPixel("-", 1, 100, [&](int x, int y) { lit.emplace_back(x, y); });
  EXPECT_EQ(lit, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
}

TEST_F(ContactSheetTest, SaysWhatWentWrong) {
  EXPECT_EQ(desktop::writeContactSheet({}, dir / "sheet.png"), "no pictures to put on it");
  const std::string missing = compose({dir / "missing.png"}, {});
  EXPECT_EQ(missing.rfind("cannot read " + (dir / "missing.png").string() + ": ", 0), 0u)
      << missing;
  const fs::path good = picture("good.png", 8, 8, kRed);
  fs::create_directories(dir / "taken");
  const std::string unwritable = desktop::writeContactSheet({{good, "", ""}}, dir / "taken");
  EXPECT_EQ(unwritable.rfind("cannot write " + (dir / "taken").string(), 0), 0u) << unwritable;
}

}  // namespace
