/*
 * Checks how sprites get their picture and size from the engine's texture cache. SetUp fills a
 * scratch directory named after the running test and makes it the resource root, and the tests
 * then compare texture pointers, sizes and log lines. They hold that one name shares one texture,
 * that a faulty picture becomes a placeholder, and that emptying the cache leaves textures in use
 * alone.
 */
#include <fstream>

#include "support/engine_fixture.hpp"
#include "support/pictures.hpp"

using namespace eng;
using testing_support::EngineTest;

namespace {

class SpriteTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    root = testing_support::scratchDirectory(
        std::string("SpriteTest.") +
        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    testing_support::writeSolidPng(root / "misc" / "home.png", 87, 91, {255, 0, 0, 255});
    // Exists but cannot be decoded, so it takes the unreadable path and not the missing one.
    std::ofstream(root / "broken.png") << "not a picture";
    engine().files().setResourceRoot(root);
    // The picture lies in misc, so its bare name resolves only through this path.
    engine().files().addSearchPath("misc");
  }
  std::filesystem::path root;
};

TEST_F(SpriteTest, TakesItsPictureAndSizeThroughTheSearchPaths) {
  auto home = Sprite::create("home.png");
  EXPECT_EQ(home->contentSize(), (Size{87, 91}));
  EXPECT_EQ(home->anchorPoint(), (Vec2{0.5f, 0.5f}));
  EXPECT_FALSE(home->texture()->isPlaceholder());
  EXPECT_EQ(Sprite::create("home.png")->texture(), home->texture()) << "decoded once";
}

TEST_F(SpriteTest, MissingOrBrokenPictureLogsOnceAndShowsAPlaceholder) {
  auto missing = Sprite::create("nowhere.png");
  auto again = Sprite::create("nowhere.png");
  EXPECT_TRUE(missing->texture()->isPlaceholder());
  EXPECT_EQ(missing->contentSize(), TextureCache::kPlaceholderSize);
  EXPECT_EQ(logCount("missing picture: nowhere.png"), 1) << "one line per picture, not per sprite";
  Sprite::create("broken.png");
  EXPECT_EQ(logCount("unreadable picture: broken.png"), 1);

  auto sized = Sprite::create("home.png");
  sized->setContentSize({300, 20});
  sized->setPicture("nowhere.png");
  EXPECT_EQ(sized->contentSize(), (Size{300, 20})) << "the placeholder takes the node's size";
}

TEST_F(SpriteTest, EmptyingTheCacheKeepsLiveTexturesAlive) {
  auto home = Sprite::create("home.png");
  // Holding the old texture keeps its address taken, so the last check cannot meet a new texture
  // at the same address.
  Ref<Texture> before(home->texture());
  engine().textures().removeAllTextures();
  EXPECT_EQ(engine().textures().size(), 0u);
  EXPECT_EQ(home->texture(), before.get());
  EXPECT_EQ(home->texture()->size(), (Size{87, 91}));
  EXPECT_NE(Sprite::create("home.png")->texture(), before.get()) << "decoded afresh";
}

}  // namespace
