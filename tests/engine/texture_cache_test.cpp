// Pictures beyond what phone GPUs take are refused before their pixels are decoded; a screen's
// pictures decoded side by side end up cached exactly as one-by-one loading leaves them.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/engine_fixture.hpp"
#include "support/pictures.hpp"

using namespace eng;
using testing_support::EngineTest;
namespace fs = std::filesystem;

namespace {

// The checksum PNG puts at the end of a chunk, worked bit by bit from the low end. Subtracting the
// low bit from zero gives a mask of all ones or all zeros, so the polynomial is mixed in just when
// the bit shifted out was 1. Over "IEND" with no data the result is 0xAE426082.
std::uint32_t crc32(const std::string& bytes) {
  std::uint32_t crc = 0xffffffffu;
  for (const unsigned char byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Highest byte first, the order PNG uses for its numbers: 4097 becomes 00 00 10 01. The braces
// build the string from a list of characters, so zero bytes stay in it.
std::string bigEndian(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

// The length in front counts the data alone, while the checksum behind covers type and data
// together. A chunk without data is therefore 12 bytes long: 4 each for length, type and checksum.
std::string chunk(const std::string& type, const std::string& data) {
  return bigEndian(static_cast<std::uint32_t>(data.size())) + type + data +
         bigEndian(crc32(type + data));
}

// A well-formed PNG header declaring w × h 8-bit grey pixels, with no pixel data at all: a
// decoder that starts on it allocates the whole picture and then fails.
void writePngHeaderOnly(const fs::path& file, std::uint32_t w, std::uint32_t h) {
  // The explicit length 5 is needed: made from the bare literal, the string would end at its first
  // zero byte.
  const std::string ihdr = bigEndian(w) + bigEndian(h) + std::string("\x08\x00\x00\x00\x00", 5);
  std::ofstream(file, std::ios::binary)
      << std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IEND", "");
}

// Throws when the surface cannot be made or the file cannot be saved, so a test does not go on to
// load a picture that was never written.
void writeSolidBmp(const fs::path& file, int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) throw std::runtime_error(SDL_GetError());
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 128, 255, 255));
  // The result is kept until the surface is freed, so a failed save does not leak it.
  const int rc = SDL_SaveBMP(s, file.c_str());
  SDL_FreeSurface(s);
  if (rc != 0) throw std::runtime_error(SDL_GetError());
}

// The bytes of a PNG of one kind of pixel: rows given raw (each starts with its filter byte),
// stored uncompressed, with the chunks a file of that kind needs before its pixels.
std::string pngOf(std::uint32_t w, std::uint32_t h, std::uint8_t depth, std::uint8_t colourType,
                  const std::string& rows, const std::string& extraChunks = "") {
  // The two running sums of Adler-32, which closes a zlib stream. For the rows 00 00 ff, a ends at
  // 256 and b at 1 + 1 + 256 = 258, stored as 01 02 01 00.
  std::uint32_t a = 1, b = 0;
  for (const unsigned char c : rows) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  // A stored block gives its length in 16 bits, so the rows must not exceed 65535 bytes.
  const std::uint16_t n = static_cast<std::uint16_t>(rows.size());
  std::string stored = std::string("\x78\x01\x01", 3);
  // Unlike the PNG fields around it, the block length goes low byte first and is followed by its
  // complement, which a decoder checks: 3 bytes of rows give 03 00 FC FF.
  stored += static_cast<char>(n & 0xFF);
  stored += static_cast<char>(n >> 8);
  stored += static_cast<char>(~n & 0xFF);
  stored += static_cast<char>((~n >> 8) & 0xFF);
  stored += rows + bigEndian((b << 16) | a);
  const std::string ihdr = bigEndian(w) + bigEndian(h) + static_cast<char>(depth) + static_cast<char>(colourType) +
                           std::string("\x00\x00\x00", 3);
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + extraChunks + chunk("IDAT", stored) +
         chunk("IEND", "");
}

// Gives each test a scratch directory named after it and makes that the resource root, so a file
// written to dir / name is loaded by its bare name.
class TextureSizeTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    dir = testing_support::scratchDirectory(
        std::string("TextureSizeTest.") +
        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    engine().files().setResourceRoot(dir);
  }
  fs::path dir;
};

TEST_F(TextureSizeTest, PicturesBeyond4096AreRefusedWithOneLineNamingFileAndSize) {
  struct Row {
    const char* picture;
    std::function<void(const fs::path&)> write;
    const char* size;  // as the log line gives it
    bool refused;
  };
  // The limit is inclusive and holds for either side alone: 4096 passes and 4097 does not, in PNG
  // and BMP alike. The header-only row has no pixels to decode, so its size can come from nowhere
  // but the header.
  const Row rows[] = {
      {"header-only-16384.png", [](const fs::path& f) { writePngHeaderOnly(f, 16384, 16384); },
       "16384x16384", true},
      {"wide.png", [](const fs::path& f) { testing_support::writeSolidPng(f, 4097, 1, {}); },
       "4097x1", true},
      {"tall.png", [](const fs::path& f) { testing_support::writeSolidPng(f, 1, 4097, {}); },
       "1x4097", true},
      {"wide.bmp", [](const fs::path& f) { writeSolidBmp(f, 4097, 2); }, "4097x2", true},
      {"widest-allowed.png",
       [](const fs::path& f) { testing_support::writeSolidPng(f, 4096, 1, {}); }, "4096x1", false},
      {"tallest-allowed.bmp", [](const fs::path& f) { writeSolidBmp(f, 1, 4096); }, "1x4096",
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.picture);
    row.write(dir / row.picture);
    logs.clear();
    const Ref<Texture> texture = engine().textures().load(row.picture);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->isPlaceholder(), row.refused);
    if (!row.refused) {
      // The streamed part is evaluated only when the expectation fails, so logs[0] is not read
      // from an empty list.
      EXPECT_TRUE(logs.empty()) << logs[0];
      continue;
    }
    EXPECT_EQ(texture->size(), TextureCache::kPlaceholderSize);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find(row.picture), std::string::npos) << logs[0];
    EXPECT_NE(logs[0].find(row.size), std::string::npos) << logs[0];
    // The name is already known by now, so a second load must add no line to the one counted
    // above.
    engine().textures().load(row.picture);
    EXPECT_EQ(logs.size(), 1u) << "once per picture";
  }
}

TEST_F(TextureSizeTest, EveryKindOfPngBecomesEightBitRgba) {
  struct Row {
    const char* picture;
    std::string bytes;
    std::vector<Color4B> pixels;
  };
  // The first byte of each row string is the filter byte, 0 for unfiltered. In the palette picture
  // tRNS has one value for two entries, so the first becomes half transparent and the second stays
  // opaque. In the 16-bit picture the grey sample 0x8000 must come out as 128.
  const Row rows[] = {
      {"grey.png", pngOf(2, 1, 8, 0, std::string("\x00\x00\xff", 3)), {{0, 0, 0, 255}, {255, 255, 255, 255}}},
      {"palette-with-transparency.png",
       pngOf(2, 1, 8, 3, std::string("\x00\x00\x01", 3),
             chunk("PLTE", std::string("\xff\x00\x00\x00\x00\xff", 6)) + chunk("tRNS", std::string("\x80", 1))),
       {{255, 0, 0, 128}, {0, 0, 255, 255}}},
      {"grey-alpha-16.png", pngOf(1, 1, 16, 4, std::string("\x00\x80\x00\xff\xff", 5)), {{128, 128, 128, 255}}},
      {"rgb.png", pngOf(1, 1, 8, 2, std::string("\x00\x10\x20\x30", 4)), {{16, 32, 48, 255}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.picture);
    // The stream is a temporary, closed at the end of this statement, so the whole file is on disk
    // before the load.
    std::ofstream(dir / row.picture, std::ios::binary) << row.bytes;
    const Ref<Texture> texture = engine().textures().load(row.picture);
    ASSERT_FALSE(texture->isPlaceholder()) << (logs.empty() ? "" : logs.back());
    // Each picture is a single row, so its width is the number of expected pixels, and the loop
    // below can walk the bytes without regard to the pitch.
    ASSERT_EQ(texture->size(), (Size{static_cast<float>(row.pixels.size()), 1.f}));
    const auto* px = static_cast<const std::uint8_t*>(texture->surface()->pixels);
    for (std::size_t i = 0; i < row.pixels.size(); ++i) {
      const Color4B got{px[4 * i], px[4 * i + 1], px[4 * i + 2], px[4 * i + 3]};
      EXPECT_EQ(got, row.pixels[i]) << "pixel " << i;
    }
  }
  // A file cut short in its pixels is refused with the reason.
  const std::string whole = pngOf(2, 1, 8, 0, std::string("\x00\x00\xff", 3));
  // The 20 bytes dropped are the 12 of the IEND chunk, the 4 of the IDAT checksum and the 4 of the
  // Adler sum, so the file ends inside its IDAT chunk.
  std::ofstream(dir / "cut.png", std::ios::binary) << whole.substr(0, whole.size() - 20);
  logs.clear();
  EXPECT_TRUE(engine().textures().load("cut.png")->isPlaceholder());
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_NE(logs[0].find("unreadable picture: cut.png ("), std::string::npos) << logs[0];
}

TEST_F(TextureSizeTest, DecodingSideBySideCachesWhatLoadingOneByOneWould) {
  // Twenty pictures of different sizes and colours, one missing, one broken, one too large,
  // a name twice and one already cached.
  std::vector<std::string> names;
  for (int i = 0; i < 20; ++i) {
    const std::string name = "p" + std::to_string(i) + ".png";
    // Sizes run from 3x5 to 136x24, and alpha alternates between 128 and 255, so that a result
    // filed under the wrong name shows in the size and often in the opacity.
    testing_support::writeSolidPng(dir / name, 3 + i * 7, 5 + i,
                                   {static_cast<std::uint8_t>(i * 12), 40, 200,
                                    static_cast<std::uint8_t>(i % 2 ? 255 : 128)});
    names.push_back(name);
  }
  std::ofstream(dir / "broken.png") << "not a picture";
  testing_support::writeSolidPng(dir / "huge.png", 4097, 1, {});
  // Each insertion shifts what follows, but these go in from front to back, so the faulty names
  // end up at 3, 9 and 14 in the order the log is checked for.
  names.insert(names.begin() + 3, "nowhere.png");
  names.insert(names.begin() + 9, "broken.png");
  names.insert(names.begin() + 14, "huge.png");
  names.push_back("p5.png");

  struct Seen {
    Size size;
    bool placeholder, opaque;
  };
  // Loads the names in order and notes plain values. No texture is held on to, so the cache can be
  // emptied between two looks.
  auto look = [&] {
    std::vector<Seen> seen;
    for (const auto& name : names) {
      const Ref<Texture> t = engine().textures().load(name);
      seen.push_back({t->size(), t->isPlaceholder(), t->isOpaque()});
    }
    return seen;
  };
  // Cached before the batch, to show that preload leaves an existing texture in place.
  const Ref<Texture> kept = engine().textures().load("p7.png");
  engine().textures().preload(names);
  ASSERT_EQ(logs.size(), 3u) << "one line per faulty picture";
  // The lines must follow the order of the names, whichever picture finished decoding first.
  EXPECT_NE(logs[0].find("missing picture: nowhere.png"), std::string::npos) << logs[0];
  EXPECT_NE(logs[1].find("unreadable picture: broken.png"), std::string::npos) << logs[1];
  EXPECT_NE(logs[2].find("picture too large: huge.png"), std::string::npos) << logs[2];
  // Of the 24 names p5.png occurs twice, which leaves 23 entries: 20 pictures and 3 placeholders
  // for the faulty ones.
  EXPECT_EQ(engine().textures().size(), names.size() - 1);
  EXPECT_EQ(engine().textures().load("p7.png"), kept) << "a cached picture is not decoded again";

  logs.clear();
  const std::vector<Seen> afterPreload = look();
  EXPECT_TRUE(logs.empty()) << "nothing left to decode or report: " << logs[0];
  EXPECT_EQ(engine().textures().size(), names.size() - 1);

  // Empties the cache so that the next look has to decode each picture again, this time through
  // load alone.
  engine().textures().removeAllTextures();
  const std::vector<Seen> oneByOne = look();
  ASSERT_EQ(afterPreload.size(), oneByOne.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(afterPreload[i].size, oneByOne[i].size);
    EXPECT_EQ(afterPreload[i].placeholder, oneByOne[i].placeholder);
    EXPECT_EQ(afterPreload[i].opaque, oneByOne[i].opaque);
  }
}

// What a long run must not grow: every texture alive, decoded on whichever thread, twins and
// placeholders included, with the bytes of its pixels (4 a pixel); gone when the last holder
// lets go.
TEST_F(TextureSizeTest, TheCensusCountsEveryTextureAliveWithItsPixels) {
  // The census is not tied to one cache, so everything below is measured as a difference from this
  // starting point.
  const Texture::Census before = Texture::census();
  std::vector<std::string> names;
  std::size_t bytes = 0;
  for (int i = 0; i < 12; ++i) {
    const int w = 3 + i, h = 2 + 2 * i;
    names.push_back("c" + std::to_string(i) + ".png");
    testing_support::writeSolidPng(dir / names.back(), w, h, {10, 20, 30, 128});
    // Four bytes a pixel: c0 is 3x2 and adds 24, c11 is 14x24 and adds 1344, and all twelve come
    // to 6448.
    bytes += static_cast<std::size_t>(w * h * 4);
  }
  engine().textures().preload(names);  // side by side, on the decoding threads
  EXPECT_EQ(Texture::census().textures, before.textures + 12);
  EXPECT_EQ(Texture::census().bytes, before.bytes + bytes);

  {
    const Ref<Texture> held = engine().textures().load("c0.png");  // 3 x 2
    // Loading c0.png again adds nothing, since it is cached. This call makes a second texture of
    // the same size, 24 bytes more, and the missing picture adds a placeholder, hence 12 + 2 = 14
    // below.
    held->premultiplied();
    const Ref<Texture> missing = engine().textures().load("nowhere.png");  // the 64 x 64 placeholder
    EXPECT_EQ(Texture::census().textures, before.textures + 14);
    EXPECT_EQ(Texture::census().bytes, before.bytes + bytes + 24 + 64 * 64 * 4);
    // The cache lets go of everything, but held and missing still keep their textures alive, and
    // the twin lives on with its picture.
    engine().textures().removeAllTextures();
    EXPECT_EQ(Texture::census().textures, before.textures + 3) << "held: the picture, its twin, the placeholder";
    EXPECT_EQ(Texture::census().bytes, before.bytes + 24 + 24 + 64 * 64 * 4);
  }
  // The block above has ended and released its two references, so nothing made by this test may
  // still be counted.
  EXPECT_EQ(Texture::census().textures, before.textures);
  EXPECT_EQ(Texture::census().bytes, before.bytes);
}

}  // namespace
