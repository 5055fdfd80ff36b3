// The inspector and the scene dump: what they say of hand-built trees (worked out by hand), the
// clock the inspector gives the run loop, what it draws over the frame, and the dump of the
// real main menu, whose buttons a script's tap at the centres of their boxes works.
#include <SDL2/SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <jansson.h>

#include <fstream>
#include <map>
#include <sstream>

#include "engine/action/basic_actions.hpp"
#include "engine/action/composite_actions.hpp"
#include "engine/base/log.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/platform/engine.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/menu.hpp"
#include "engine/scene/sprite.hpp"
#include "host/desktop/inspector.hpp"
#include "host/desktop/node_facts.hpp"
#include "host/desktop/node_panel.hpp"
#include "host/desktop/options.hpp"
#include "host/desktop/run_loop.hpp"
#include "host/desktop/scene_dump.hpp"
#include "host/desktop/script_text.hpp"
#include "support/test_dirs.hpp"

namespace fs = std::filesystem;
using testing::ElementsAre;

namespace {

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Owns a parsed document.
struct Json {
  explicit Json(const std::string& text) : root(json_loads(text.c_str(), 0, nullptr)) {}
  ~Json() { json_decref(root); }
  Json(const Json&) = delete;
  Json& operator=(const Json&) = delete;
  json_t* root;
};

// The node of the dump reached from `node` by child names, the first child of each name.
json_t* childByNames(json_t* node, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    json_t* found = nullptr;
    std::size_t i;
    json_t* child;
    json_array_foreach(json_object_get(node, "children"), i, child) {
      if (!found && std::string(json_string_value(json_object_get(child, "name"))) == name)
        found = child;
    }
    if (!found) return nullptr;
    node = found;
  }
  return node;
}

// Every node of the dump under `node` with this name, depth first.
void collectNamed(json_t* node, const std::string& name, std::vector<json_t*>& out) {
  if (name == json_string_value(json_object_get(node, "name"))) out.push_back(node);
  std::size_t i;
  json_t* child;
  json_array_foreach(json_object_get(node, "children"), i, child) collectNamed(child, name, out);
}

eng::Rect boxOf(json_t* node) {
  json_t* b = json_object_get(node, "box");
  auto n = [&](const char* key) { return static_cast<float>(json_number_value(json_object_get(b, key))); };
  return {n("x"), n("y"), n("width"), n("height")};
}

std::string stringOr(json_t* value, const char* none = "null") {
  return json_is_string(value) ? json_string_value(value) : none;
}

// An engine of its own with a headless 1280 x 720 frame over the 960 x 640 design area.
class InspectorEngineTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = testing_support::freshTestDir();
    eng::setLogToStderr(false);
    engine = std::make_unique<eng::Engine>(eng::Engine::Options{dir / "settings.json"});
    engine->files().setWritablePath(dir);
    engine->director().setAnimationInterval(1.0 / 30.0);
    engine->view().setDesignResolution({960, 640}, eng::ResolutionPolicy::ExactFit);
    engine->view().setFrameSize({1280, 720});
    engine->setRenderer(eng::Renderer::createHeadless(1280, 720));
  }
  void TearDown() override {
    engine->director().shutdown();
    engine.reset();
    eng::setLogToStderr(true);
  }

  static eng::Ref<eng::Node> node(const char* name, eng::Vec2 position, eng::Size size) {
    auto n = eng::Node::create();
    n->setName(name);
    n->setPosition(position);
    n->setContentSize(size);
    return n;
  }

  // A screen squashed toward the bottom edge for a banner (scale y 0.875 about its corner):
  //   scene
  //     screen (layer, 960 x 640 at 0,0, scale y 0.875)
  //       panel (hidden, local z -1: drawn before the screen)  10,10  200 x 100
  //         button                                              0,0   10 x 10
  //       badge   500,300  40 x 20, rotated 90 degrees, global z 5
  //       menu    (a holder of no size)
  //         button (sprite, centred at 100,200, 120 x 80, scale 2, two actions)
  //       (no name) 490,250  60 x 60
  //       ghost   600,100  100 x 100, opacity 0
  void buildScreen() {
    scene = eng::Scene::create();
    screen = eng::Layer::create();
    screen->setName("screen");
    screen->setAnchorPoint({0, 0});
    screen->setScaleY(0.875f);
    scene->addChild(screen);
    panel = node("panel", {10, 10}, {200, 100});
    panel->setVisible(false);
    screen->addChild(panel, -1);
    hiddenButton = node("button", {0, 0}, {10, 10});
    panel->addChild(hiddenButton);
    badge = node("badge", {500, 300}, {40, 20});
    badge->setRotation(90);
    badge->setGlobalZOrder(5);
    screen->addChild(badge);
    menu = node("menu", {0, 0}, {0, 0});
    screen->addChild(menu);
    button = eng::Sprite::create("nowhere.png");
    button->setName("button");
    button->setContentSize({120, 80});
    button->setPosition(100, 200);
    button->setScale(2);
    menu->addChild(button);
    unnamed = node("", {490, 250}, {60, 60});
    screen->addChild(unnamed);
    ghost = node("ghost", {600, 100}, {100, 100});
    ghost->setOpacity(0);
    screen->addChild(ghost);
    engine->director().runWithScene(scene);
    button->runAction(eng::Wait::create(0.1));
    button->runAction(eng::RepeatForever::create(eng::Wait::create(1)));
  }

  fs::path dir;
  std::unique_ptr<eng::Engine> engine;
  eng::Ref<eng::Scene> scene;
  eng::Ref<eng::Layer> screen;
  eng::Ref<eng::Node> panel, hiddenButton, badge, menu, unnamed, ghost;
  eng::Ref<eng::Sprite> button;
};

// ---------------------------------------------------------------- the dump

TEST_F(InspectorEngineTest, TheDumpOfASmallTreeIsThisDocument) {
  auto root = eng::Scene::create();
  auto star = eng::Sprite::create("nowhere.png");  // the 64 x 64 placeholder
  star->setName("star");
  star->setPosition(100, 50);
  star->setScale(0.5f);
  star->setOpacity(128);
  star->setGlobalZOrder(2.5f);
  root->addChild(star, 3);
  engine->director().runWithScene(root);
  star->runAction(eng::RepeatForever::create(eng::Wait::create(1)));

  EXPECT_EQ(desktop::dumpSceneJson(*root, engine->view()), R"({
  "screen": "eng::Sprite",
  "view": {
    "width": 960.0,
    "height": 640.0
  },
  "frame": {
    "width": 1280.0,
    "height": 720.0
  },
  "scene": {
    "name": "",
    "path": null,
    "kind": "scene",
    "box": {
      "x": 0.0,
      "y": 0.0,
      "width": 960.0,
      "height": 640.0
    },
    "visible": true,
    "opacity": 255,
    "displayedOpacity": 255,
    "position": {
      "x": 0.0,
      "y": 0.0
    },
    "size": {
      "width": 960.0,
      "height": 640.0
    },
    "scale": {
      "x": 1.0,
      "y": 1.0
    },
    "rotation": 0.0,
    "localZ": 0,
    "globalZ": 0.0,
    "drawIndex": 0,
    "picture": null,
    "actions": 0,
    "children": [
      {
        "name": "star",
        "path": "@star",
        "kind": "sprite",
        "box": {
          "x": 84.0,
          "y": 34.0,
          "width": 32.0,
          "height": 32.0
        },
        "visible": true,
        "opacity": 128,
        "displayedOpacity": 128,
        "position": {
          "x": 100.0,
          "y": 50.0
        },
        "size": {
          "width": 64.0,
          "height": 64.0
        },
        "scale": {
          "x": 0.5,
          "y": 0.5
        },
        "rotation": 0.0,
        "localZ": 3,
        "globalZ": 2.5,
        "drawIndex": 1,
        "picture": "nowhere.png",
        "actions": 1,
        "children": []
      }
    ]
  }
}
)");
}

TEST_F(InspectorEngineTest, TheDumpGivesEachNodeItsPathBoxAndDrawingOrder) {
  buildScreen();
  Json dump(desktop::dumpSceneJson(*scene, engine->view()));
  ASSERT_TRUE(json_is_object(dump.root));
  json_t* sceneNode = json_object_get(dump.root, "scene");
  EXPECT_EQ(stringOr(json_object_get(dump.root, "screen")), "eng::Layer");

  struct Expected {
    std::vector<const char*> names;  // child names from the scene
    std::string path;
    std::string kind;
    eng::Rect box;
    bool visible;
    int opacity;
    int localZ;
    double globalZ;
    int drawIndex;  // -1: not drawn
  };
  // Boxes: the screen squashes y by 0.875 from its bottom edge. The sprite is 240 x 160 about
  // 100,200: x -20..220, y 120..280, squashed 105..245. The badge turns clockwise about its
  // corner: 0..20 across, -40..0 up, so x 500..520, y 260..300, squashed 227.5..262.5. The
  // hidden panel's button comes first in the lookup's drawing order, so it is "@button" and
  // the sprite needs its holder. Drawn: the scene, the screen, the badge (global 5: last), the
  // menu, the sprite, the nameless node, the ghost; the panel and its button are not drawn.
  const std::vector<Expected> table = {
      {{}, "null", "scene", {0, 0, 960, 640}, true, 255, 0, 0, 0},
      {{"screen"}, "@screen", "layer", {0, 0, 960, 560}, true, 255, 0, 0, 1},
      {{"screen", "panel"}, "@panel", "node", {10, 8.75f, 200, 87.5f}, false, 255, -1, 0, -1},
      {{"screen", "panel", "button"}, "@button", "node", {10, 8.75f, 10, 8.75f}, true, 255, 0, 0, -1},
      {{"screen", "badge"}, "@badge", "node", {500, 227.5f, 20, 35}, true, 255, 0, 5, 6},
      {{"screen", "menu"}, "@menu", "node", {0, 0, 0, 0}, true, 255, 0, 0, 2},
      {{"screen", "menu", "button"}, "@menu/button", "sprite", {-20, 105, 240, 140}, true, 255, 0, 0, 3},
      {{"screen", ""}, "null", "node", {490, 218.75f, 60, 52.5f}, true, 255, 0, 0, 4},
      {{"screen", "ghost"}, "@ghost", "node", {600, 87.5f, 100, 87.5f}, true, 0, 0, 0, 5},
  };
  for (const Expected& e : table) {
    json_t* n = sceneNode;
    for (const char* name : e.names) n = n ? childByNames(n, {name}) : nullptr;
    ASSERT_NE(n, nullptr) << e.path;
    SCOPED_TRACE(e.path + " " + e.kind);
    EXPECT_EQ(stringOr(json_object_get(n, "path")), e.path);
    EXPECT_EQ(stringOr(json_object_get(n, "kind")), e.kind);
    EXPECT_EQ(boxOf(n), e.box);
    EXPECT_EQ(json_is_true(json_object_get(n, "visible")), e.visible);
    EXPECT_EQ(json_integer_value(json_object_get(n, "opacity")), e.opacity);
    EXPECT_EQ(json_integer_value(json_object_get(n, "localZ")), e.localZ);
    EXPECT_EQ(json_number_value(json_object_get(n, "globalZ")), e.globalZ);
    json_t* drawn = json_object_get(n, "drawIndex");
    if (e.drawIndex < 0)
      EXPECT_TRUE(json_is_null(drawn));
    else
      EXPECT_EQ(json_integer_value(drawn), e.drawIndex);
  }
  json_t* sprite = childByNames(sceneNode, {"screen", "menu", "button"});
  EXPECT_EQ(stringOr(json_object_get(sprite, "picture")), "nowhere.png");
  EXPECT_EQ(json_integer_value(json_object_get(sprite, "actions")), 2);
  EXPECT_TRUE(json_is_null(json_object_get(childByNames(sceneNode, {"screen", "badge"}), "picture")));
}

TEST_F(InspectorEngineTest, TheDumpCountsTheActionsRunningNow) {
  buildScreen();
  // The wait of 0.1 s is over at the fourth frame (0.133 s); the one repeated for ever runs on.
  for (int i = 0; i < 4; ++i) engine->director().stepFrame();
  Json dump(desktop::dumpSceneJson(*scene, engine->view()));
  json_t* sprite = childByNames(json_object_get(dump.root, "scene"), {"screen", "menu", "button"});
  EXPECT_EQ(json_integer_value(json_object_get(sprite, "actions")), 1);
}

// A node named by a file in bytes that are not UTF-8 still gives a document that parses.
TEST_F(InspectorEngineTest, ANameThatIsNotUtf8StillGivesJson) {
  buildScreen();
  ghost->setName("gh\xffost");
  Json dump(desktop::dumpSceneJson(*scene, engine->view()));
  ASSERT_TRUE(json_is_object(dump.root));
  EXPECT_NE(childByNames(json_object_get(dump.root, "scene"), {"screen", "gh\xEF\xBF\xBDost"}), nullptr);
}

TEST_F(InspectorEngineTest, EachEngineTypeHasItsKind) {
  class Screen : public eng::Layer {};
  auto item = eng::MenuItem::create("nowhere.png", "nowhere.png", {});
  const std::vector<std::pair<eng::Ref<eng::Node>, const char*>> table = {
      {eng::Scene::create(), "scene"},
      {eng::Layer::create(), "layer"},
      {eng::Ref<eng::Node>(new Screen), "layer"},
      {eng::Menu::create({item}), "menu"},
      {item, "menu item"},
      {eng::ParticleSystem::createWithConfig(eng::ParticleConfig{}), "particles"},
      {eng::Sprite::create("nowhere.png"), "sprite"},
      {eng::Node::create(), "node"},
  };
  for (const auto& [n, kind] : table) EXPECT_EQ(desktop::nodeKind(*n), kind);
}

TEST_F(InspectorEngineTest, WriteSceneDumpMakesItsFolderAndSaysWhatWentWrong) {
  buildScreen();
  const fs::path file = dir / "dumps" / "menu" / "now.json";
  EXPECT_EQ(desktop::writeSceneDump(file, *scene, engine->view()), "");
  EXPECT_EQ(readFile(file), desktop::dumpSceneJson(*scene, engine->view()));

  std::ofstream(dir / "plain").put('x');
  EXPECT_THAT(desktop::writeSceneDump(dir / "plain" / "now.json", *scene, engine->view()),
              testing::StartsWith("cannot make the folder " + (dir / "plain").string() + ": "));
  EXPECT_THAT(desktop::writeSceneDump(dir / "dumps", *scene, engine->view()),
              testing::StartsWith("cannot write the dump to " + (dir / "dumps").string() + ": "))
      << "a folder";
  if (fs::exists("/dev/full")) {
    EXPECT_EQ(desktop::writeSceneDump("/dev/full", *scene, engine->view()),
              "cannot write the dump to /dev/full: No space left on device");
  }
}

// ---------------------------------------------------------------- the node under the pointer

TEST_F(InspectorEngineTest, TheNodeUnderThePointIsTheTopMostShowing) {
  buildScreen();
  struct Case {
    eng::Vec2 point;
    eng::Node* expected;
    const char* why;
  };
  const std::vector<Case> table = {
      {{100, 175}, button.get(), "the sprite is drawn after the screen it is on"},
      {{510, 245}, badge.get(), "the badge's global order puts it over the nameless node drawn later"},
      {{540, 230}, unnamed.get(), "outside the badge"},
      {{50, 50}, screen.get(), "the hidden panel is not there"},
      {{650, 130}, screen.get(), "the ghost is faded out to nothing"},
      {{480, 600}, scene.get(), "above the squashed screen only the scene"},
      {{1000, 100}, nullptr, "off the screen"},
  };
  for (const Case& c : table) EXPECT_EQ(desktop::topmostNodeAt(*scene, c.point), c.expected) << c.why;
  badge->setVisible(false);
  EXPECT_EQ(desktop::topmostNodeAt(*scene, {510, 245}), unnamed.get()) << "a hidden node is not there";
}

TEST_F(InspectorEngineTest, ThePanelSaysWhatTheNodeIs) {
  buildScreen();
  EXPECT_THAT(desktop::nodePanelLines(*scene, *button),
              ElementsAre("@menu/button  sprite", "position 100,200  size 120x80",
                          "box -20,105 240x140 (view points)", "scale 2,2  rotation 0",
                          "opacity 255 (drawn 255)", "z 0  global 0  drawn 4 of 7",
                          "picture nowhere.png", "actions 2"));
  EXPECT_THAT(desktop::nodePanelLines(*scene, *hiddenButton),
              ElementsAre("@button  node", "position 0,0  size 10x10",
                          "box 10,8.75 10x8.75 (view points)", "scale 1,1  rotation 0",
                          "opacity 255 (drawn 255)  hidden", "z 0  global 0  not drawn",
                          "picture none", "actions 0"));
  EXPECT_EQ(desktop::nodePanelLines(*scene, *unnamed)[0], "(no name)  node");
  EXPECT_EQ(desktop::nodePanelLines(*scene, *badge)[5], "z 0  global 5  drawn 7 of 7");
}

// ---------------------------------------------------------------- the clock and the keys

// A run of the loop: "F2", "F3", "F4" press a key; "?" asks whether to step a frame.
std::string clockAnswers(const std::string& run) {
  desktop::Inspector inspector;
  const std::map<std::string, SDL_Keycode> keys = {{"F2", SDLK_F2}, {"F3", SDLK_F3}, {"F4", SDLK_F4}};
  std::istringstream words(run);
  std::string answers;
  for (std::string w; words >> w;) {
    if (w == "?")
      answers += inspector.shouldStepFrame() ? '1' : '0';
    else
      inspector.key(keys.at(w));
  }
  return answers;
}

TEST(InspectorClock, StepsFramesAsItsKeysSay) {
  struct Case {
    const char* run;
    const char* steps;
    const char* why;
  };
  const std::vector<Case> table = {
      {"? ? ?", "111", "running: every time"},
      {"F2 ? ? ?", "000", "F2 stops the clock"},
      {"F2 ? F2 ? ?", "011", "F2 again starts it"},
      {"F2 F3 ? ? F3 ? ?", "1010", "F3 while stopped: one frame"},
      {"F2 F3 F3 ? ? ?", "110", "two F3 before the loop asks: two frames"},
      {"F3 ? F2 ? ?", "100", "F3 while running does nothing, not even later"},
      {"F2 F3 F3 F2 ? F2 ?", "10", "going on forgets the frames asked for"},
      {"F4 ? ? ? ? ? ? ? ?", "00010001", "a quarter of the speed: every fourth time"},
      {"F4 ? ? F4 ? ?", "0011", "F4 again: full speed"},
      {"F4 ? ? ? F4 F4 ? ? ? ?", "0000001", "F4 starts its count afresh"},
      {"F4 F2 ? F3 ? ?", "010", "stopped at a quarter of the speed: F3 steps at once"},
      {"F4 ? ? F2 ? ? ? F2 ? ?", "0000001", "stopped, the quarter's count stands still"},
  };
  for (const Case& c : table) EXPECT_EQ(clockAnswers(c.run), c.steps) << c.run << ": " << c.why;
}

TEST(InspectorKeys, TakesF1ToF5AndNothingElse) {
  const std::vector<std::pair<SDL_Keycode, bool>> table = {
      {SDLK_F1, true},      {SDLK_F2, true},     {SDLK_F3, true},     {SDLK_F4, true},
      {SDLK_F5, true},      {SDLK_F6, false},    {SDLK_F12, false},   {SDLK_ESCAPE, false},
      {SDLK_BACKSPACE, false}, {SDLK_AC_BACK, false}, {SDLK_a, false}, {SDLK_SPACE, false},
      {SDLK_RETURN, false},
  };
  for (const auto& [key, taken] : table) {
    desktop::Inspector inspector;
    EXPECT_EQ(inspector.key(key), taken) << SDL_GetKeyName(key);
    // A key it does not take leaves it as it was.
    if (!taken) {
      EXPECT_FALSE(inspector.showsOverlay() || inspector.paused() || inspector.quarterSpeed() ||
                   inspector.showsGraph())
          << SDL_GetKeyName(key);
      EXPECT_TRUE(inspector.shouldStepFrame()) << SDL_GetKeyName(key);
    }
  }
  desktop::Inspector inspector;
  inspector.key(SDLK_F1);
  inspector.key(SDLK_F5);
  EXPECT_TRUE(inspector.showsOverlay());
  EXPECT_TRUE(inspector.showsGraph());
  EXPECT_FALSE(inspector.paused()) << "F1 and F5 only show";
  EXPECT_TRUE(inspector.shouldStepFrame());
  inspector.key(SDLK_F1);
  inspector.key(SDLK_F5);
  EXPECT_FALSE(inspector.showsOverlay());
  EXPECT_FALSE(inspector.showsGraph());
}

// ---------------------------------------------------------------- what it draws

class InspectorDrawTest : public InspectorEngineTest {
 protected:
  // The inspector over a black frame; the frame's pixels afterwards.
  void drawOverBlack(desktop::Inspector& inspector) {
    eng::Renderer& r = *engine->renderer();
    r.fillRect({0, 0, 1280, 720}, {0, 0, 0, 255});
    inspector.draw(r, *engine);
    SDL_Surface* s = r.readPixels();
    ASSERT_NE(s, nullptr);
    pixels.assign(static_cast<const std::uint32_t*>(s->pixels),
                  static_cast<const std::uint32_t*>(s->pixels) + s->w * s->h);
    format = SDL_AllocFormat(s->format->format);
    SDL_FreeSurface(s);
  }
  void TearDown() override {
    if (format) SDL_FreeFormat(format);
    InspectorEngineTest::TearDown();
  }
  eng::Color4B at(int x, int y) const {
    eng::Color4B c;
    SDL_GetRGBA(pixels[static_cast<std::size_t>(y) * 1280 + x], format, &c.r, &c.g, &c.b, &c.a);
    return c;
  }
  int litIn(eng::Rect area) const {
    int lit = 0;
    for (int y = static_cast<int>(area.minY()); y < static_cast<int>(area.maxY()); ++y)
      for (int x = static_cast<int>(area.minX()); x < static_cast<int>(area.maxX()); ++x)
        if (at(x, y) != eng::Color4B{0, 0, 0, 255}) ++lit;
    return lit;
  }

  static constexpr eng::Color4B kBlack{0, 0, 0, 255};
  static constexpr eng::Color4B kNodeEdge{255, 220, 0, 255};
  static constexpr eng::Color4B kAncestorEdge{0, 200, 255, 255};
  std::vector<std::uint32_t> pixels;
  SDL_PixelFormat* format = nullptr;
};

TEST_F(InspectorDrawTest, OutlinesTheNodeUnderThePointerAndItsAncestors) {
  buildScreen();
  desktop::Inspector inspector;
  // The sprite's centre, 100,175 in view points: 133.33, 720 - 196.875 in frame pixels.
  inspector.pointer({133.33f, 523.125f});
  drawOverBlack(inspector);
  EXPECT_EQ(litIn({0, 0, 1280, 720}), 0) << "nothing without F1";

  inspector.key(SDLK_F1);
  drawOverBlack(inspector);
  // The sprite's box, x -20..220 and y 105..245 in view points, is x -26.67..293.33 and
  // y 444.375..601.875 in frame pixels (x by 4/3, y by 9/8 from the bottom): rows 444 and 445
  // on top, 600 and 601 at the bottom, columns 291 and 292 on the right.
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{150, 444}, {150, 445}, {150, 600},
                                                             {150, 601}, {291, 500}, {292, 500}})
    EXPECT_EQ(at(x, y), kNodeEdge) << x << "," << y;
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{150, 443}, {150, 446}, {150, 599},
                                                             {150, 602}, {290, 500}, {293, 500}})
    EXPECT_EQ(at(x, y), kBlack) << x << "," << y;
  // The squashed screen's top edge (560 in view points, row 90) and the scene's (row 0), one
  // pixel each; the menu holding the sprite has no size to outline.
  EXPECT_EQ(at(640, 90), kAncestorEdge);
  EXPECT_EQ(at(640, 91), kBlack);
  EXPECT_EQ(at(640, 0), kAncestorEdge);
  EXPECT_EQ(at(0, 300), kAncestorEdge);
  // The pointer is on the left half: the panel is on the right half's bottom.
  EXPECT_GT(litIn({648, 500, 632, 212}), 0);
  EXPECT_EQ(litIn({300, 610, 340, 109}), 0) << "nor on the left, above the frame's bottom edge";
}

TEST_F(InspectorDrawTest, TheGraphShowsTheFrameTimesAgainstTheBudget) {
  buildScreen();
  desktop::Inspector inspector;
  inspector.frameTimes(10, 5);
  drawOverBlack(inspector);
  EXPECT_EQ(litIn({0, 0, 1280, 720}), 0) << "nothing without F5";

  inspector.key(SDLK_F5);
  drawOverBlack(inspector);
  // 240 x 100 at the top right (x 1032..1272, y 8..108), 2 pixels a millisecond. The newest
  // bar is the rightmost, columns 1270 and 1271: 10 ms of update (rows 88..107), 5 of
  // drawing above (78..87). The 33.3 ms line is 67 rows up: row 41.
  const eng::Color4B update{90, 220, 120, 255}, draw{255, 160, 40, 255}, budget{255, 60, 60, 255};
  EXPECT_EQ(at(1270, 107), update);
  EXPECT_EQ(at(1271, 88), update);
  EXPECT_EQ(at(1270, 87), draw);
  EXPECT_EQ(at(1271, 78), draw);
  EXPECT_EQ(at(1270, 77), kBlack);
  EXPECT_EQ(at(1268, 100), kBlack) << "only one frame so far";
  EXPECT_EQ(at(1100, 41), budget);
  EXPECT_EQ(at(1100, 42), kBlack);
}

TEST_F(InspectorDrawTest, AStoppedClockSaysSo) {
  buildScreen();
  desktop::Inspector inspector;
  inspector.key(SDLK_F2);
  drawOverBlack(inspector);
  EXPECT_GT(litIn({0, 0, 640, 60}), 0);
  inspector.key(SDLK_F2);
  drawOverBlack(inspector);
  EXPECT_EQ(litIn({0, 0, 1280, 720}), 0);
}

// ---------------------------------------------------------------- the real main menu

// The game's own host in this process, headless at 1280 x 720 with the banner: a run that dumps
// the menu once its buttons have come in, then a run whose script taps the centres of their
// boxes at that same moment.
class MainMenuDumpTest : public testing::Test {
 protected:
  static constexpr double kMenuReady = 8.0;  // launch, splash, the buttons arriving

  void SetUp() override {
    dir = testing_support::freshTestDir();
    eng::setLogToStderr(false);
  }
  void TearDown() override { eng::setLogToStderr(true); }

  int run(std::vector<std::string> args, const desktop::WindowEventFeed& feed = {}) {
    args.insert(args.end(), {"--headless", "--seed", "1", "--settings", (dir / "settings.json").string(),
                             "--trace", (dir / "trace.jsonl").string(), "--more-apps-url",
                             "https://example.org/more", "--rate-url", "https://example.org/rate"});
    const auto parsed = desktop::parseOptions(args);
    EXPECT_EQ(parsed.error, "");
    fs::remove(dir / "settings.json");
    return desktop::runDesktop(parsed.options, BELLHOP_ASSET_ROOT, feed);
  }

  // What the child sees and hears from the moment given: touches, sounds, pages and screens.
  std::vector<std::string> seenFrom(double t) {
    std::vector<std::string> out;
    std::ifstream in(dir / "trace.jsonl");
    for (std::string line; std::getline(in, line);) {
      Json e(line);
      if (json_number_value(json_object_get(e.root, "t")) + 1e-9 < t) continue;
      const std::string ev = stringOr(json_object_get(e.root, "ev"), "");
      if (ev == "touch")
        out.push_back("touch " + stringOr(json_object_get(e.root, "phase")));
      else if (ev == "effect")
        out.push_back("effect " + stringOr(json_object_get(e.root, "file")));
      else if (ev == "url")
        out.push_back("url " + stringOr(json_object_get(e.root, "url")));
      else if (ev == "scene.enter")
        out.push_back("scene " + stringOr(json_object_get(e.root, "screen")));
    }
    return out;
  }

  fs::path dir;
};

TEST_F(MainMenuDumpTest, ItsButtonsAreListedWithBoxesATapAtTheirCentreHits) {
  const fs::path dumpFile = dir / "shots" / "menu.json";
  std::string problem = "not taken";
  ASSERT_EQ(run({"--until", "8"},
                [&](double clock) {
                  eng::Engine& engine = eng::Engine::current();
                  if (clock + 1e-9 >= kMenuReady && problem == "not taken")
                    problem = desktop::writeSceneDump(dumpFile, *engine.director().runningScene(),
                                                      engine.view());
                }),
            0);
  ASSERT_EQ(problem, "");
  Json dump(readFile(dumpFile));
  ASSERT_TRUE(json_is_object(dump.root));
  EXPECT_EQ(stringOr(json_object_get(dump.root, "screen")), "MainMenu");

  // Each button once, named by its path alone, with a box of some size.
  std::map<std::string, eng::Vec2> centres;
  for (const char* name : {"play", "moreApps", "rate"}) {
    std::vector<json_t*> found;
    collectNamed(json_object_get(dump.root, "scene"), name, found);
    ASSERT_EQ(found.size(), 1u) << name;
    EXPECT_EQ(stringOr(json_object_get(found[0], "path")), std::string("@") + name);
    const eng::Rect box = boxOf(found[0]);
    EXPECT_GT(box.size.width, 10) << name;
    EXPECT_GT(box.size.height, 10) << name;
    EXPECT_GE(json_integer_value(json_object_get(found[0], "drawIndex")), 0) << name << " is drawn";
    centres[name] = box.center();
  }

  // The same run again, tapping the centres at the moment of the dump: the store pages first
  // (each a sound and its own page), then play (a sound and, after the hearts, the level
  // selection).
  std::ofstream(dir / "taps.script") << "wait 8\n"
                                     << "tap " << desktop::pointText(centres["moreApps"]) << "\n"
                                     << "tap " << desktop::pointText(centres["rate"]) << "\n"
                                     << "tap " << desktop::pointText(centres["play"]) << "\n"
                                     << "wait 1\n";
  ASSERT_EQ(run({"--script", (dir / "taps.script").string()}), 0);
  EXPECT_THAT(seenFrom(kMenuReady),
              ElementsAre("touch began", "effect sounds/selection.mp3", "url https://example.org/more",
                          "touch ended", "touch began", "effect sounds/selection.mp3",
                          "url https://example.org/rate", "touch ended", "touch began",
                          "effect sounds/selection.mp3", "touch ended",
                          "scene GamePlaySceneLevelSelection"));
}

}  // namespace
