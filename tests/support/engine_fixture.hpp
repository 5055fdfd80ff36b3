// A fresh engine per test: 30 frames a second, a 960 x 640 design area, settings in a scratch
// file, and every log line recorded.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/all.hpp"

namespace testing_support {

// `name` under the build's scratch folder, emptied (support/test_dirs.hpp).
std::filesystem::path scratchDirectory(const std::string& name);

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  eng::Engine& engine() { return *engine_; }
  eng::Director& director() { return engine_->director(); }
  eng::EventDispatcher& events() { return engine_->events(); }

  void stepFrames(int n) {
    for (int i = 0; i < n; ++i) director().stepFrame();
  }
  // Steps until the clock reaches `seconds` (frame times are exact multiples of the interval).
  void stepUntil(double seconds) {
    while (director().time() + 1e-9 < seconds) director().stepFrame();
  }
  // A full-screen scene with one layer, on stage.
  eng::Layer* showLayer();
  bool tap(eng::Vec2 viewPoint, int id = 1) {
    const bool claimed = events().dispatchTouch(eng::TouchPhase::Began, id, viewPoint);
    events().dispatchTouch(eng::TouchPhase::Ended, id, viewPoint);
    return claimed;
  }
  int logCount(const std::string& needle) const;

  std::vector<std::string> logs;

 private:
  std::unique_ptr<eng::Engine> engine_;
  eng::LogHook previousHook_;
};

}  // namespace testing_support
