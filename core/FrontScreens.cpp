/*
 * Keeps one factory pointer per front screen in a two-slot table; wiring a screen again replaces
 * its earlier pointer.
 */
#include "core/FrontScreens.hpp"

namespace {

SceneFactory wired[2] = {};

constexpr int indexOf(FrontScreen screen) { return screen == FrontScreen::MainMenu ? 0 : 1; }

}  // namespace

void frontScreens::wire(FrontScreen screen, SceneFactory factory) { wired[indexOf(screen)] = factory; }

SceneFactory frontScreens::factory(FrontScreen screen) { return wired[indexOf(screen)]; }
