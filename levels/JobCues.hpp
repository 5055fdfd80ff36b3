// What every job does the same way, the frame's jobs and the dress-up alike: the character's
// exclamation and the way out of a job.
#pragma once

#include "core/ScreenFactory.hpp"
#include "core/loadAd.hpp"

// One of the character's six exclamations, at random.
void playExpressionCue(Music& sound);
// Leaves `job` for the screen `next` builds: its actions and sounds stop (the selection sound
// then plays when asked) and the fade starts.
void leaveJob(loadAd& job, SceneFactory next, bool selectionSound);
