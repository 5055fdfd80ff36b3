/*
 * Keeps the jobs in one constant table and answers lookups by level. Row n stands at index n - 1,
 * which is checked when compiling, so atLevel() indexes instead of searching. nextAfter() and
 * homeOf() go through atLevel() and give null for an unknown level.
 */
#include "levels/Jobs.hpp"

// The one place that names every job.
#include "levels/GamePlaySceneBaking.hpp"
#include "levels/GamePlaySceneCleaning.hpp"
#include "levels/GamePlaySceneDressUp.hpp"
#include "levels/GamePlayScenePool.hpp"
#include "levels/GamePlaySceneReceptionCleaning.hpp"

namespace {

// The pizza is the third job but was made second, so its scene file is "Level2.csb", and the
// reception desk's "Level3.csb".
constexpr Job kJobs[] = {
    {1, "room", &GamePlaySceneCleaning::createScene, "Level1.csb", "btn1", 2, FrontScreen::MainMenu},
    {2, "reception desk", &GamePlaySceneReceptionCleaning::createScene, "Level3.csb", "btn2", 3, FrontScreen::MainMenu},
    {3, "pizza", &GamePlaySceneBaking::createScene, "Level2.csb", "btn3", 4, FrontScreen::MainMenu},
    {4, "pool", &GamePlayScenePool::createScene, "Level4.csb", "btn4", 5, FrontScreen::MainMenu},
    {5, "dress-up", &GamePlaySceneDressUp::createScene, "Level5.csb", "btn5", 0, FrontScreen::LevelSelection},
};

constexpr bool inLevelOrder() {
  for (int i = 0; i < static_cast<int>(std::size(kJobs)); ++i)
    if (kJobs[i].level != i + 1) return false;
  return true;
}
static_assert(inLevelOrder(), "the rows stand in level order, from 1, without gaps");

}  // namespace

std::span<const Job> jobs::all() { return kJobs; }

const Job* jobs::atLevel(int level) {
  // With five rows, level 5 gives kJobs[4], while 0 and 6 give null.
  return level >= 1 && level <= static_cast<int>(std::size(kJobs)) ? &kJobs[level - 1] : nullptr;
}

SceneFactory jobs::nextAfter(int level) {
  const Job* job = atLevel(level);
  // The second lookup also handles the end of the chain: level 5 has next 0, which no row carries,
  // so the result is null.
  const Job* next = job ? atLevel(job->next) : nullptr;
  return next ? next->createScene : nullptr;
}

SceneFactory jobs::homeOf(int level) {
  const Job* job = atLevel(level);
  return job ? frontScreens::factory(job->home) : nullptr;
}
