// One run of the game on the desktop: sets the engine up as the phone's platform would, wires
// the host stand-in, the trace and the script, launches the application and runs frames until
// the run is over.
#pragma once

#include <filesystem>
#include <functional>

#include "host/desktop/options.hpp"

namespace desktop {

// Stands in for a window on a run without one (tests): called before every frame with the
// run's clock, it may push SDL events (SDL_PushEvent), which the run then takes as the
// window's, through the same code (WindowEvents).
using WindowEventFeed = std::function<void(double clock)>;

// `assetRoot` is the runtime asset tree. Returns the exit status: 0 for a run that ended
// normally, 2 for a bad script (or a trace or recording file that cannot be made), 1 when the
// host could not run or the trace or the recording could not be written.
int runDesktop(const Options& options, const std::filesystem::path& assetRoot,
               const WindowEventFeed& feed = {});

}  // namespace desktop
