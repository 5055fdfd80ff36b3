// One run of the game on the desktop: sets the engine up as the phone's platform would, wires
// the host stand-in, the trace and the script, launches the application and runs frames until
// the run is over.
#pragma once

#include <filesystem>

#include "host/desktop/options.hpp"

namespace desktop {

// `assetRoot` is the runtime asset tree. Returns the exit status: 0 for a run that ended
// normally, 2 for a bad script (or trace file), 1 when the host could not run or the trace
// could not be written.
int runDesktop(const Options& options, const std::filesystem::path& assetRoot);

}  // namespace desktop
