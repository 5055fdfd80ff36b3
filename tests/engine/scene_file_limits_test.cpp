// A scene file far beyond any real one is refused by its size, before it is read, with one line
// naming it; what includes it goes on as for any unreadable file.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "engine/timeline/scene_files.hpp"
#include "support/engine_fixture.hpp"

namespace fs = std::filesystem;
using testing::HasSubstr;

namespace {

class SceneFileLimitsTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    dir = testing_support::scratchDirectory("SceneFileLimitsTest");
    engine().files().setResourceRoot(dir);
  }
  // A small scene file grown to `bytes` by zero bytes past its JSON (a sparse file: made at
  // once, whatever its size).
  void writePadded(const std::string& name, std::uintmax_t bytes) {
    {
      std::ofstream(dir / name)
          << R"({"format": "bellhop-scene", "version": 1, "root": {"kind": "node", "name": "Big"}})";
    }
    fs::resize_file(dir / name, bytes);
  }
  fs::path dir;
};

TEST_F(SceneFileLimitsTest, OverSixteenMegabytesIsRefusedWithOneLine) {
  writePadded("Huge.csb", (16u << 20) + 1);
  EXPECT_EQ(engine().scenes().loadTree("Huge.csb"), nullptr);
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_THAT(logs[0], HasSubstr("Huge.csb"));
  EXPECT_THAT(logs[0], HasSubstr("16777217 bytes, more than the 16 MB a scene file may have"));
  EXPECT_EQ(engine().scenes().loadTimeline("Huge.csb"), nullptr);
}

TEST_F(SceneFileLimitsTest, AtSixteenMegabytesTheFileIsReadAndJudgedByItsText) {
  writePadded("Edge.csb", 16u << 20);
  EXPECT_EQ(engine().scenes().loadTree("Edge.csb"), nullptr) << "the zeros are not JSON";
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_THAT(logs[0], HasSubstr("Edge.csb"));
  EXPECT_THAT(logs[0], testing::Not(HasSubstr("16 MB"))) << "refused for its text, not its size";
}

}  // namespace
