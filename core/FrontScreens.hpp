// The front-end screens the jobs lead back to (home, the dress-up's end panel). The jobs stand
// below the screens and never include them: the application wires the screens' factories in
// when it launches, and a job asks for the one it needs when its button is touched.
#pragma once

#include "core/ScreenFactory.hpp"

enum class FrontScreen { MainMenu, LevelSelection };

namespace frontScreens {

void wire(FrontScreen screen, SceneFactory factory);
// Null until the application has wired it in.
SceneFactory factory(FrontScreen screen);

}  // namespace frontScreens
