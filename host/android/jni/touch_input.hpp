// A finger on the phone's surface, as Android's MotionEvent reports it, handed to the game; and,
// for tests, where a named node is drawn on that surface.
#pragma once

#include <optional>
#include <string_view>

#include "engine/base/geometry.hpp"
#include "engine/platform/engine.hpp"

namespace bellhop::jni {

// MotionEvent.getActionMasked() values for the first finger.
enum MotionAction { kActionDown = 0, kActionUp = 1, kActionMove = 2, kActionCancel = 3 };

// Surface pixels (origin top-left, y down, as MotionEvent.getX()/getY() give them) through the
// view to the game's touch listeners. False (with a log line) for an action the game has no
// use for; true when it was delivered.
bool deliverTouch(eng::Engine& engine, int action, float x, float y);

// The centre of the first node named `path` in the running scene ("a/b": the first b below the
// first a, depth-first in drawing order), in surface pixels; nothing when there is none.
std::optional<eng::Vec2> locateNode(eng::Engine& engine, std::string_view path);

}  // namespace bellhop::jni
