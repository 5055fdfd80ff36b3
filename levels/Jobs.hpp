// The jobs of the game, one row each: its place in the chain, the screen it is, its scene file,
// the level selection's button that opens it, the job its next button leads to and the screen
// its home button leads to. The level selection, the next buttons and the dress-up's end panel
// all read this table; no job names another job or a front-end screen, so a new job is one row
// here and its own files (docs/adding-a-job.md).
#pragma once

#include <span>

#include "core/FrontScreens.hpp"
#include "core/ScreenFactory.hpp"

struct Job {
  int level;                 // its place in the chain and on the level selection, from 1
  const char* name;          // what logs and tests call it
  SceneFactory createScene;  // the job's own scene factory
  const char* sceneFile;     // the editor-made scene file it is built from
  const char* button;        // the level selection's button that opens it
  int next;                  // the level its next button leads to; 0: none
  FrontScreen home;          // where its home button leads
};

namespace jobs {

// Every job, in level order.
std::span<const Job> all();
// The job of that level; null when there is none.
const Job* atLevel(int level);
// Where the next button of that level's job leads; null when it leads nowhere yet.
SceneFactory nextAfter(int level);
// The front-end screen the home button of that level's job leads to; null when none is wired in.
SceneFactory homeOf(int level);

}  // namespace jobs
