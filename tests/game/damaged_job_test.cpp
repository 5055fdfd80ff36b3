// A job whose scene file lacks a node it needs does not open: every node a job looks up is
// removed in turn from a copy of its scene file, the job is asked for from the level selection,
// and the player stays there, told which node is missing, with a selection that still answers.
// The jobs, their buttons and their scene files come from the jobs table; what each one's build
// looks up is written out here, a row a job.
#include <gmock/gmock.h>
#include <jansson.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "levels/GamePlaySceneDressUp.hpp"
#include "levels/JobScene.hpp"
#include "levels/Jobs.hpp"
#include "screens/GamePlaySceneLevelSelection.hpp"
#include "screens/MainMenu.hpp"
#include "support/game_flow.hpp"

namespace fs = std::filesystem;

namespace {

struct Needs {
  int level;  // the job's row in the jobs table
  const char* name;
  std::vector<std::string> nodes;  // every node its build looks up, in order
  // Nodes under this path stand in another file, included there (the dress-up's girl).
  const char* includedAt = nullptr;
  const char* includedFile = nullptr;
};

// What the job on stage looked up, whichever kind of job it is.
const std::vector<std::string>* neededNodesOf(eng::Scene* scene) {
  // The job is the first child of the running scene. Without one the pointer stays null, both
  // casts give null and the result is null. The returned list belongs to the screen and must not
  // be used once that is gone.
  eng::Node* screen = scene && !scene->children().empty() ? scene->children()[0].get() : nullptr;
  if (auto* job = dynamic_cast<JobScene*>(screen)) return &job->neededNodes();
  if (auto* dressUp = dynamic_cast<GamePlaySceneDressUp*>(screen)) return &dressUp->neededNodes();
  return nullptr;
}

// Macros, because only string literals join when written side by side: BODY "/shoeBone" becomes
// "girl/centerBone/bodyBone/shoeBone".
#define GIRL "girl/centerBone"
#define BODY GIRL "/bodyBone"

const Needs kNeeds[] = {
    {1,
     "Room",
     {"grid",     "grid/btn1", "grid/btn1/item", "grid/btn2", "grid/btn2/item", "grid/btn3", "grid/btn3/item",
      "grid/btn4", "grid/btn4/item", "grid/btn5", "grid/btn5/item", "rub", "dummy", "b1", "b2", "b3", "b4",
      "b5", "b6", "b7", "b8", "itemDrop", "cleanMachine", "spray", "dustTool", "dust1", "hand1", "dust2",
      "hand2", "dust3", "hand3", "dust4", "hand4", "dust5", "hand5", "dustPart", "dustTool1", "mirror1",
      "paint1", "handd1", "paint2", "handd2", "brush", "shadow", "pic"}},
    {2,
     "Reception",
     {"girl",      "girl1",     "boy",       "grid",           "grid/btn1", "grid/btn1/item", "grid/btn2",
      "grid/btn2/item", "grid/btn3", "grid/btn3/item", "grid/btn4", "grid/btn4/item", "grid/btn5",
      "grid/btn5/item", "rub1", "rub2", "dummy", "b1", "b2", "b3", "b4", "b5", "b6", "b7", "b8", "itemDrop",
      "cleanMachine", "spray", "dustTool", "dust1", "hand1", "dust2", "hand2", "dust3", "hand3", "dustPart",
      "dust1part", "paint", "handd1", "handd2", "pen1", "pen2", "paintBrush", "box", "box1", "file1", "key1",
      "file2", "key2", "file3", "key3", "file4", "key4", "book1", "dummyKeys"}},
    {3,
     "Kitchen",
     {"bg", "bg/level2Girl", "bg/level2Boy", "tomato", "onion", "door", "Piz", "on", "off", "pizza", "jug",
      "glass1", "glass2", "eatPizza", "eatPizza1", "bowlFront1", "bowlFront2", "dummyGlass", "dummyBoy",
      "dummyGirl"}},
    {4,
     "Pool",
     {"girl",   "dummy",  "go1",    "go2",        "go3",       "go4",   "go5",       "go6",   "go7",
      "go8",    "go9",    "go10",   "itemDrop",   "tire",      "ball1", "ball2",     "dummy1", "paintBrush",
      "waterWipe", "wiper", "brush", "waterLayer", "dust1",    "dustPart1", "dust2", "dustPart2", "dust3",
      "dustPart3", "paint1", "paint2", "hand1",    "hand2",     "hand3", "handd1",    "handd2"}},
    {5,
     "DressUp",
     {"girl", GIRL, BODY, BODY "/upperDressBone", BODY "/upperDressBone/upperDress", GIRL "/faceBone",
      GIRL "/faceBone/hairBone", GIRL "/faceBone/hairBone/cap", BODY "/necklessBone", BODY "/necklessBone/Sprite_1",
      BODY "/leftSholderBone", BODY "/leftSholderBone/leftHandBone", BODY "/leftSholderBone/leftHandBone/braslet",
      BODY "/shoeBone", BODY "/shoeBone/shoeRight", BODY "/upperDressBone/lowerDressBone",
      BODY "/upperDressBone/lowerDressBone/lowerDress", BODY "/leftSholderBone/leftSleeve",
      BODY "/leftSholderBone/leftHandBone/leftSleeve1", BODY "/rightSholderBone", BODY "/rightSholderBone/rightSleeve",
      BODY "/rightSholderBone/rightHandBone", BODY "/rightSholderBone/rightHandBone/rightSleeve1",
      BODY "/shoeBone/shoeLeft", "gameDone", "gameDone/home1", "gameDone/raplay", "gameDone/back", "gameDone/part1",
      "mainGrid", "grid", "btn1", "btn2", "btn3", "btn4", "btn5", "grid/gridBtn1", "grid/gridBtn2"},
     "girl/",
     "Girl_Level5.csb"},
};

const Needs* needsOf(const Job& job) {
  for (const Needs& needs : kNeeds)
    if (needs.level == job.level) return &needs;
  return nullptr;
}

struct Case {
  const Job* job;
  const Needs* needs;
  std::string node;  // empty: the scene file itself is cut short
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.needs->name << " without " << (c.node.empty() ? "its end" : c.node);
}

// Every needed node of every job of the table that has its row here (the one that has none is
// reported by TheTableNamesEveryNodeEachJobLooksUp).
std::vector<Case> everyCase() {
  std::vector<Case> cases;
  for (const Job& job : jobs::all()) {
    const Needs* needs = needsOf(job);
    if (!needs) continue;
    for (const std::string& node : needs->nodes) cases.push_back({&job, needs, node});
    cases.push_back({&job, needs, ""});
  }
  return cases;
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name = std::string(info.param.needs->name) + "_";
  if (info.param.node.empty()) return name + "TruncatedFile";
  for (char c : info.param.node) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

// Removes the node at `path` ("grid/btn1/item") from a scene file's tree; false if not there.
bool removeNode(json_t* scene, const std::string& path) {
  // The pointers got from the tree here are borrowed references, so none of them is released; the
  // caller keeps owning the scene.
  json_t* parent = json_object_get(scene, "root");
  std::size_t from = 0;
  while (parent) {
    const std::size_t slash = path.find('/', from);
    // Takes one name per round. For "grid/btn1/item" the rounds give "grid", "btn1" and "item",
    // with `from` at 0, 5 and 10.
    const std::string name = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
    json_t* children = json_object_get(parent, "children");
    json_t* found = nullptr;
    std::size_t index = 0;
    // A node without children gives a null array, whose size is 0, so the search ends with nothing
    // found. The index outlives the loop because the removal needs it.
    for (; index < json_array_size(children); ++index) {
      json_t* child = json_array_get(children, index);
      const char* childName = json_string_value(json_object_get(child, "name"));
      if (childName && name == childName) {
        found = child;
        break;
      }
    }
    if (!found) return false;
    // The last name of the path: the node goes together with everything under it.
    if (slash == std::string::npos) return json_array_remove(children, index) == 0;
    parent = found;
    from = slash + 1;
  }
  return false;
}

class DamagedJobTest : public testing_support::GameFlowTest, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    GameFlowTest::SetUp();
    // Kept before a test changes the resource root, since the shipped files are still read from
    // here.
    shipped_ = engine().files().resourceRoot();
  }

  // The shipped asset tree with one scene file replaced: the damaged copy lies at the resource
  // root itself, which is searched before the asset folders.
  void useDamagedCopy(const std::string& sceneFile, const std::string& text) {
    // The directory carries the running test's name, so the cases do not write into each other's
    // copies.
    const fs::path root = testing_support::scratchDirectory(
        std::string("damaged-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The asset folders are linked, not copied, which keeps hundreds of cases cheap and the
    // shipped files unchanged.
    for (const auto& folder : fs::directory_iterator(shipped_))
      if (folder.is_directory()) fs::create_directory_symlink(folder.path(), root / folder.path().filename());
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // root is switched to it.
    std::ofstream(root / sceneFile, std::ios::binary) << text;
    engine().files().setResourceRoot(root);
  }

  std::string shippedText(const std::string& sceneFile) {
    std::ifstream in(shipped_ / "scenes" / sceneFile, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  GamePlaySceneLevelSelection* toSelection() {
    director().runWithScene(GamePlaySceneLevelSelection::createScene());
    stepUntil(director().time() + 2.0);
    return screen<GamePlaySceneLevelSelection>();
  }

  eng::Node* named(const std::string& name) {
    eng::Node* found = nullptr;
    // The visit cannot be broken off, so the `!found` test keeps the first match in draw order.
    // With no match the result is null.
    director().runningScene()->visitInDrawOrder([&](eng::Node& n) {
      if (!found && n.name() == name) found = &n;
    });
    return found;
  }

  fs::path shipped_;
};

TEST_F(DamagedJobTest, TheTableNamesEveryNodeEachJobLooksUp) {
  for (const Job& job : jobs::all()) {
    SCOPED_TRACE(job.name);
    const Needs* needs = needsOf(job);
    ASSERT_NE(needs, nullptr) << "the job has its row in kNeeds";
    ASSERT_TRUE(toSelection());
    tapNode(named(job.button));
    stepUntil(director().time() + 1.0);
    const std::vector<std::string>* needed = neededNodesOf(director().runningScene());
    ASSERT_NE(needed, nullptr) << "the job opens";
    EXPECT_EQ(*needed, needs->nodes);
    EXPECT_EQ(logCount("missing"), 0);
  }
  EXPECT_EQ(std::size(kNeeds), jobs::all().size()) << "a row here for a job the table does not have";
}

// Gives the parametrised cases a suite of their own; the table test above stays a plain test that
// runs once and has no parameter.
class DamagedJobCase : public DamagedJobTest {};

TEST_P(DamagedJobCase, DoesNotOpenAndTheSelectionStillAnswers) {
  const Case& c = GetParam();
  // A node of an included file is removed from that file.
  const bool included = c.needs->includedAt && c.node.rfind(c.needs->includedAt, 0) == 0;
  const std::string damagedFile = included ? c.needs->includedFile : c.job->sceneFile;
  const std::string removed = included ? c.node.substr(std::string(c.needs->includedAt).size()) : c.node;
  std::string text = shippedText(damagedFile);
  if (c.node.empty()) {
    text.resize(text.size() / 2);
  } else {
    json_error_t error;
    json_t* scene = json_loads(text.c_str(), 0, &error);
    ASSERT_NE(scene, nullptr) << error.text;
    ASSERT_TRUE(removeNode(scene, removed)) << "no " << removed << " in " << damagedFile;
    char* dumped = json_dumps(scene, JSON_COMPACT);
    text = dumped;
    free(dumped);
    json_decref(scene);
  }
  useDamagedCopy(damagedFile, text);

  ASSERT_TRUE(toSelection());
  tapNode(named(c.job->button));
  stepUntil(director().time() + 1.0);
  EXPECT_TRUE(screen<GamePlaySceneLevelSelection>()) << "the player stays where they were";
  EXPECT_FALSE(director().isInTransition());
  if (c.node.empty()) {
    EXPECT_EQ(logCount(std::string("\"") + c.job->sceneFile + "\" could not be loaded; the job does not open"), 1);
  } else {
    EXPECT_EQ(logCount("missing node: \"" + c.node + "\" in \"" + c.job->sceneFile + "\""), 1);
    EXPECT_EQ(logCount("missing node"), 1) << "one line for the node, none for what hangs under it";
    EXPECT_EQ(logCount("the job does not open"), 1);
  }

  // The selection answers: the same button is refused again, and home leads to the menu.
  tapNode(named(c.job->button));
  stepUntil(director().time() + 1.0);
  EXPECT_EQ(logCount("the job does not open"), 2);
  tapNode(named("home"));
  EXPECT_TRUE(stepUntilScreen<MainMenu>());
}

// Makes one case for each node of each job, and one more per job for the file cut short.
INSTANTIATE_TEST_SUITE_P(EveryNeededNode, DamagedJobCase, ::testing::ValuesIn(everyCase()), caseName);

}  // namespace
