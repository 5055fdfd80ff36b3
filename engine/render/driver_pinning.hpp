// Under the leak checker, the system's GL drivers stay loaded to the end of the process.
#pragma once

namespace eng {

// Mesa unloads its driver (swrast_dri.so and the like, and libEGL_mesa for an offscreen window)
// when the display closes, before the leak check runs at exit; what the driver still holds then
// looks leaked and cannot even be named in a suppression. Pinning the loaded drivers keeps their memory reachable. Does nothing in a build
// without the address sanitizer.
void keepGraphicsDriversLoaded();

}  // namespace eng
