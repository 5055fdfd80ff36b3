// Keeps what the headless rasteriser made of a quad that stands still, so the next frames only
// composite it. Most of a frame holds still (the room, the furniture, the backdrop); filtering
// them afresh every frame would cost most of the frame. A quad is kept once it has been drawn
// exactly alike (picture, corners within the pixel, texture corners) in two frames in a row,
// and forgotten as soon as a frame goes by without it, so moving things never fill the cache.
// What is kept is the filtered picture before its tint, so a fading or rubbed-out picture that
// stands still is kept too. The result is the same, pixel for pixel, as drawing it afresh.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/base/ref.hpp"
#include "engine/render/render_queue.hpp"
#include "engine/render/software_quads.hpp"

struct SDL_Surface;

namespace eng {

class SoftwareQuadCache {
 public:
  SoftwareQuadCache();
  ~SoftwareQuadCache();
  SoftwareQuadCache(const SoftwareQuadCache&) = delete;
  SoftwareQuadCache& operator=(const SoftwareQuadCache&) = delete;

  // Draws the quad into `target` as drawSoftwareQuad would.
  void draw(SDL_Surface* target, Texture& picture, const Vertex* quad, QuadBlend blend);
  // Forgets what the frame just drawn did not use.
  void endFrame();
  // Forgets everything kept: pictures whose pixels changed in place must be filtered afresh.
  void clear();
  std::size_t keptQuads() const { return kept_.size(); }

 private:
  struct Key {
    Texture* picture;
    int originX, originY;  // the whole pixel the corners are measured from
    float corners[4][4];   // x, y (from the origin), u, v
    bool operator==(const Key& other) const;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const;
  };
  // A run of pixels of one row of the kept image, all copied or all blended.
  struct Run {
    std::uint16_t row, first, count;
    bool opaque;
  };
  struct Kept {
    Ref<Texture> picture;  // alive as long as it is kept
    SDL_Surface* image = nullptr;
    std::vector<Run> runs;
    std::uint64_t lastFrame = 0;
  };
  void composite(SDL_Surface* target, const Kept& kept, int originX, int originY, QuadBlend blend,
                 const Vertex& tint) const;
  static void makeRuns(Kept& kept);

  std::unordered_map<Key, std::unique_ptr<Kept>, KeyHash> kept_;
  std::unordered_map<Key, std::uint64_t, KeyHash> seen_;  // drawn afresh, in which frame
  std::uint64_t frame_ = 1;
};

}  // namespace eng
