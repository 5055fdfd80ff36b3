// A script target that plays nothing and records every call, as "frame:what" in the order made:
// for the script player's and the autoplay's tests (host_tests).
#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host/desktop/script_target.hpp"

namespace testing_support {

class RecordingTarget : public desktop::ScriptTarget {
 public:
  int frame = 0;                           // set by the test as it steps
  std::vector<std::string> calls;          // "frame:what"
  std::vector<eng::Vec2> points;           // every touch's point, in order
  std::map<std::string, eng::Vec2> nodes;  // what locate() finds, by the path joined with "/"
  std::string shotProblem;                 // what every shot answers ("" for none)
  // When set, each shot is written there as a small grey PNG, as the host's shots are.
  std::filesystem::path pictureFolder;

  void touch(eng::TouchPhase phase, eng::Vec2 p) override {
    static const char* names[] = {"began", "moved", "ended", "cancelled"};
    std::ostringstream s;
    s << names[static_cast<int>(phase)] << " " << p.x << "," << p.y;
    record(s.str());
    points.push_back(p);
  }
  void key(eng::KeyCode k) override { record(k == eng::KeyCode::Back ? "key back" : "key other"); }
  void hostMessage(const std::string& json) override { record("host " + json); }
  void background() override { record("background"); }
  void foreground() override { record("foreground"); }
  std::optional<eng::Vec2> locate(const std::vector<std::string>& path) override {
    std::string joined;
    for (const auto& p : path) joined += (joined.empty() ? "" : "/") + p;
    const auto found = nodes.find(joined);
    if (found == nodes.end()) return std::nullopt;
    return found->second;
  }
  std::string shot(const std::string& file) override {
    record("shot " + file);
    if (!pictureFolder.empty() && shotProblem.empty()) {
      SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 40, 20, 32, SDL_PIXELFORMAT_RGBA32);
      SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 90, 90, 90, 255));
      const int saved = IMG_SavePNG(s, (pictureFolder / file).c_str());
      SDL_FreeSurface(s);
      if (saved != 0) return IMG_GetError();
    }
    return shotProblem;
  }
  void record(const std::string& what) { calls.push_back(std::to_string(frame) + ":" + what); }
};

}  // namespace testing_support
