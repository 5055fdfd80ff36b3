// picture_check ORIGINAL CANDIDATE: whether CANDIDATE (a re-encoding of the picture ORIGINAL, say
// a palette version) draws as ORIGINAL does, within the tolerance the browser test allows between
// the page's screenshot and the desktop's: averaged over 8x8 blocks, at most 5 of 255 apart per
// channel on average and no more than 5% of the blocks by more than 32. Colours are compared as
// drawn (multiplied by their alpha), and the alpha channel as a fourth channel.
//
// Prints "mean M, beyond B%" and exits 0 when within, 1 when not, 2 when either cannot be read
// or their sizes differ.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/rgba_picture.hpp"

namespace {

constexpr int kBlock = 8;
constexpr double kMeanLimit = 5.0;
constexpr double kFar = 32.0;
constexpr double kFarShare = 0.05;

using Picture = tools::RgbaPicture;

bool read(const char* path, Picture& picture) {
  std::string why;
  if (tools::readRgba(path, picture, why)) return true;
  std::fprintf(stderr, "picture_check: %s: %s\n", path, why.c_str());
  return false;
}

// The block's average of the four channels as drawn: colour times alpha, and alpha. Blocks at
// the right and bottom edges may be smaller than 8x8.
void blockMeans(const Picture& p, png_uint_32 bx, png_uint_32 by, double out[4]) {
  const png_uint_32 x1 = std::min(p.width, bx + kBlock), y1 = std::min(p.height, by + kBlock);
  double sum[4] = {0, 0, 0, 0};
  for (png_uint_32 y = by; y < y1; ++y)
    for (png_uint_32 x = bx; x < x1; ++x) {
      const png_byte* px = &p.rgba[4 * (static_cast<std::size_t>(y) * p.width + x)];
      const double alpha = px[3] / 255.0;
      for (int c = 0; c < 3; ++c) sum[c] += px[c] * alpha;
      sum[3] += px[3];
    }
  const double n = static_cast<double>((x1 - bx) * (y1 - by));
  for (int c = 0; c < 4; ++c) out[c] = sum[c] / n;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: picture_check ORIGINAL CANDIDATE\n");
    return 2;
  }
  Picture a, b;
  if (!read(argv[1], a) || !read(argv[2], b)) return 2;
  if (a.width != b.width || a.height != b.height) {
    std::fprintf(stderr, "picture_check: %ux%u against %ux%u\n", a.width, a.height, b.width, b.height);
    return 2;
  }
  double total = 0;
  std::size_t channels = 0, blocks = 0, far = 0;
  for (png_uint_32 by = 0; by < a.height; by += kBlock)
    for (png_uint_32 bx = 0; bx < a.width; bx += kBlock) {
      double ma[4], mb[4], worst = 0;
      blockMeans(a, bx, by, ma);
      blockMeans(b, bx, by, mb);
      for (int c = 0; c < 4; ++c) {
        const double d = std::fabs(ma[c] - mb[c]);
        total += d;
        worst = std::max(worst, d);
      }
      channels += 4;
      ++blocks;
      if (worst > kFar) ++far;
    }
  const double mean = channels ? total / static_cast<double>(channels) : 0.0;
  const double share = blocks ? static_cast<double>(far) / static_cast<double>(blocks) : 0.0;
  std::printf("mean %.2f, beyond %.2f%%\n", mean, 100 * share);
  return mean <= kMeanLimit && share <= kFarShare ? 0 : 1;
}
