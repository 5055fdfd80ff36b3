// The contact sheet, composed from small generated PNGs: its size, where each thumbnail goes,
// and that a thumbnail shows its picture's colours.
#include "host/desktop/contact_sheet.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

namespace fs = std::filesystem;
using desktop::SheetLayout;

namespace {

using Rgb = std::array<int, 3>;

// Each test gets a folder named after it and shares one surface, `sheet`, which holds the last
// sheet read back. The fixture owns it: compose() replaces it, at() reads it, TearDown() frees it.
class ContactSheetTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* base = std::getenv("BELLHOP_TEST_TMP");
    dir = fs::path(base && *base ? base : "/tmp/bellhop-host-test") /
          ("ContactSheet." +
           std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Files left by an earlier run go first, so a stale sheet.png cannot pass for this run's
    // result.
    fs::remove_all(dir);
    fs::create_directories(dir);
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
  std::string compose(const std::vector<fs::path>& pictures, const SheetLayout& layout) {
    // The writer's problem text is handed back as it is, and an empty string means success, so
    // tests compare the result with "" before they look at `sheet`.
    const std::string problem = desktop::writeContactSheet(pictures, dir / "sheet.png", layout);
    if (!problem.empty()) return problem;
    SDL_Surface* read = IMG_Load((dir / "sheet.png").c_str());
    if (!read) return "unreadable sheet";
    if (sheet) SDL_FreeSurface(sheet);
    // The loaded surface's format depends on the file, while at() needs four bytes per pixel with
    // red first.
    sheet = SDL_ConvertSurfaceFormat(read, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(read);
    return {};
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

TEST_F(ContactSheetTest, SaysWhatWentWrong) {
  EXPECT_EQ(desktop::writeContactSheet({}, dir / "sheet.png"), "no pictures to put on it");
  const std::string missing = compose({dir / "missing.png"}, {});
  // rfind from position 0 tests how the text begins; the reason after the colon is left open.
  EXPECT_EQ(missing.rfind("cannot read " + (dir / "missing.png").string() + ": ", 0), 0u)
      << missing;
  const fs::path good = picture("good.png", 8, 8, kRed);
  // A folder already standing under the sheet's name makes the write fail.
  fs::create_directories(dir / "taken");
  const std::string unwritable = desktop::writeContactSheet({good}, dir / "taken");
  EXPECT_EQ(unwritable.rfind("cannot write " + (dir / "taken").string(), 0), 0u) << unwritable;
}

}  // namespace
