// Particle files as artists bring them from other tools and games, loaded as the game loads
// them: a byte-order mark and text after the end, explosions written with a lifespan of 0, NaN
// in keys that only change the look, and pictures carried inside the file (gzip or zlib, PNG or
// TIFF), including the ones that must be refused. The embedded fixtures are made by
// tools/embed_particle_picture.py at build time.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/particles/particle_system.hpp"
#include "engine/render/renderer.hpp"
#include "support/engine_fixture.hpp"
#include "support/pictures.hpp"

using namespace eng;
using testing_support::EngineTest;
using testing_support::Pixels;
namespace fs = std::filesystem;

namespace {

const fs::path kHandWritten = fs::path(__FILE__).parent_path().parent_path() / "fixtures" / "particles" / "habits";
const fs::path kEmbedded = BELLHOP_PARTICLE_HABITS;

class ParticleHabitsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    root = testing_support::scratchDirectory(std::string("ParticleHabitsTest.") +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    engine().files().setResourceRoot(root);
    fs::create_directories(root / "particles");
    testing_support::writeSolidPng(root / "particles" / "spot.png", 8, 8, {255, 255, 255, 255});
    layer = showLayer();
  }
  // The fixture copied into one of the game's folders, made into a system on stage.
  Ref<ParticleSystem> load(const fs::path& fixture, const std::string& folder = "particles") {
    fs::create_directories(root / folder);
    fs::copy_file(fixture, root / folder / fixture.filename(), fs::copy_options::overwrite_existing);
    auto p = ParticleSystem::create(folder + "/" + fixture.filename().string());
    p->setPosition(480, 320);
    layer->addChild(p);
    return p;
  }
  int linesWith(const std::string& text) const { return logCount(text); }
  fs::path root;
  Layer* layer = nullptr;
};

TEST_F(ParticleHabitsTest, AByteOrderMarkAndTextAfterTheEndAreSkipped) {
  auto p = load(kHandWritten / "bom_and_trailing.plist");
  ASSERT_TRUE(p->isLoaded());
  EXPECT_FLOAT_EQ(p->config().speed, 40.f);
  stepFrames(10);
  EXPECT_GT(p->particleCount(), 0u);
  EXPECT_TRUE(logs.empty()) << logs.front();
}

TEST_F(ParticleHabitsTest, AnExplosionWithALifespanOfZeroEmitsItsWholeBudgetAtOnce) {
  auto p = load(kHandWritten / "zero_lifespan_burst.plist");
  ASSERT_TRUE(p->isLoaded());
  stepFrames(1);
  EXPECT_EQ(p->particleCount(), 40u) << "the whole budget in the first frame";
  stepFrames(60);
  EXPECT_EQ(p->particleCount(), 0u) << "all lived at most the variance, and the duration is over";
  EXPECT_FALSE(p->isActive());
}

TEST_F(ParticleHabitsTest, NanInAKeyThatOnlyChangesTheLookTakesItsDefaultWithOneLine) {
  auto p = load(kHandWritten / "nan_cosmetic.plist");
  ASSERT_TRUE(p->isLoaded());
  EXPECT_FLOAT_EQ(p->config().rotationStart, 0.f);
  EXPECT_FLOAT_EQ(p->config().rotationStartVariance, 0.f);
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0],
            "particles particles/nan_cosmetic.plist: not a finite number, the default is used: rotationStart, "
            "rotationStartVariance");
  stepFrames(10);
  EXPECT_GT(p->particleCount(), 0u);
}

TEST_F(ParticleHabitsTest, AnEmbeddedPictureIsUsedWhenTheNamedOneIsNowhereAndIsShared) {
  const struct {
    const char* fixture;
    int side;
  } rows[] = {{"embedded_gzip_png.plist", 128}, {"embedded_zlib_tiff.plist", 32}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.fixture);
    engine().textures().removeAllTextures();
    auto first = load(kEmbedded / row.fixture);
    ASSERT_TRUE(first->isLoaded());
    EXPECT_EQ(first->textureSource(), ParticleSystem::TextureSource::Embedded);
    ASSERT_NE(first->texture(), nullptr);
    EXPECT_EQ(first->texture()->size(), Size(row.side, row.side));
    EXPECT_EQ(first->texture()->name(), "particles/embedded_spot.png") << "cached under the file's texture name";
    auto second = ParticleSystem::create(std::string("particles/") + row.fixture);
    EXPECT_EQ(second->texture(), first->texture()) << "two systems of one file share the picture";

    // A soft white spot: opaque in the middle, clear in the corners.
    SDL_Surface* s = first->texture()->surface();
    auto alphaAt = [s](int x, int y) {
      return static_cast<const Uint8*>(s->pixels)[y * s->pitch + x * 4 + 3];
    };
    EXPECT_GT(alphaAt(row.side / 2, row.side / 2), 200);
    EXPECT_EQ(alphaAt(0, 0), 0);
    EXPECT_TRUE(logs.empty()) << logs.front();
  }

  // Drawn: light where the particles are.
  auto renderer = Renderer::createHeadless(480, 320);
  stepFrames(15);
  renderer->drawFrame(director(), engine().view());
  Pixels frame(renderer->readPixels());
  int lit = 0;
  for (int y = 0; y < frame.height(); ++y)
    for (int x = 0; x < frame.width(); ++x) lit += frame.at(x, y).r > 60;
  EXPECT_GT(lit, 200);
}

TEST_F(ParticleHabitsTest, ANamedPictureThatExistsWinsOverTheEmbeddedOne) {
  testing_support::writeSolidPng(root / "particles" / "embedded_spot.png", 4, 4, {0, 255, 0, 255});
  auto p = load(kEmbedded / "embedded_gzip_png.plist");
  EXPECT_EQ(p->textureSource(), ParticleSystem::TextureSource::File);
  EXPECT_EQ(p->texture()->size(), Size(4, 4));
}

// Whatever is wrong with the embedded picture, the file loads, the particles draw as the
// placeholder, and one line names the file and the fault, once however many systems use it.
TEST_F(ParticleHabitsTest, AnEmbeddedPictureThatCannotBeUsedIsAPlaceholderWithOneLine) {
  const struct {
    const char* fixture;
    const char* fault;
  } rows[] = {
      {"embedded_damaged.plist", "textureImageData: damaged compressed data"},
      {"embedded_too_wide.plist",
       "textureImageData: picture too large: embedded_too_wide/embedded_spot.png is 5000x4 pixels, more than the "
       "4096x4096"},
      {"embedded_bomb.plist", "textureImageData: more than 16 MB once inflated; particles draw as a placeholder"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.fixture);
    logs.clear();
    // A folder each: the picture is cached under its name there.
    const std::string folder = fs::path(row.fixture).stem().string();
    auto p = load(kEmbedded / row.fixture, folder);
    auto again = ParticleSystem::create(folder + "/" + row.fixture);
    ASSERT_TRUE(p->isLoaded());
    EXPECT_EQ(p->textureSource(), ParticleSystem::TextureSource::Placeholder);
    EXPECT_EQ(again->textureSource(), ParticleSystem::TextureSource::Placeholder);
    EXPECT_TRUE(p->texture()->isPlaceholder());
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].rfind("particles " + folder + "/" + row.fixture + ": ", 0), 0u) << logs[0];
    EXPECT_NE(logs[0].find(row.fault), std::string::npos) << logs[0];
    stepFrames(5);
    EXPECT_GT(p->particleCount(), 0u) << "the system still runs";
  }
}

TEST_F(ParticleHabitsTest, TextThatIsNotBase64OrAPictureIsNamedAsSuch) {
  const struct {
    const char* data;
    const char* fault;
  } rows[] = {
      {"H4sI$$$$", "textureImageData: not base64 text"},
      {"aGVsbG8gd29ybGQ=", "textureImageData: neither gzip nor zlib data, nor a PNG or TIFF picture"},
      // zlib of "hello world"
      {"eJzLSM3JyVcozy/KSQEAGgsEXQ==", "textureImageData: not a PNG or TIFF picture once inflated"},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.data);
    logs.clear();
    // No textureFileName: cached under the particle file's own name.
    const std::string name = "particles/odd" + std::to_string(n++) + ".plist";
    std::ofstream(root / name)
        << "<plist><dict><key>maxParticles</key><integer>5</integer><key>particleLifespan</key><real>1</real>"
           "<key>textureImageData</key><string>"
        << row.data << "</string></dict></plist>";
    auto p = ParticleSystem::create(name);
    EXPECT_TRUE(p->isLoaded());
    EXPECT_EQ(p->textureSource(), ParticleSystem::TextureSource::Placeholder);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0], "particles " + name + ": " + row.fault + "; particles draw as a placeholder");
  }
}

}  // namespace
