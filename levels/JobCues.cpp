/*
 * Picks an exclamation from 0.mp3 to 5.mp3, and silences a job before its selection sound, which
 * would otherwise be cut off.
 */
#include "levels/JobCues.hpp"

#include <string>

#include "engine/base/random.hpp"

void playExpressionCue(Music& sound) {
  const int n = eng::random().nextNonNegative() % 6;
  sound.playEffect("sounds/expressions/" + std::to_string(n) + ".mp3", false);
}

void leaveJob(loadAd& job, SceneFactory next, bool selectionSound) {
  job.stopAllActions();
  job.stopAllEffect();
  if (selectionSound) job.playEffect("sounds/selection.mp3", false);
  job.runScene(next);
}
