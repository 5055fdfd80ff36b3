// SDL's ALSA backend lets alsa-lib print its own error block to standard error when a machine
// has no sound card (eight lines before SDL's one-line reason). The engine says what happened
// in one line of its own, so the library's printer is replaced by one that keeps quiet.
#pragma once

namespace eng {

// Quiets alsa-lib's error printer for the life of the process. Harmless where alsa-lib is not
// installed; SDL loads the same library later and finds the quiet printer in place.
void quietAlsaMessages();

}  // namespace eng
