#!/usr/bin/env bash
# Builds the game and its asset tools, and runs it: ./run-game.sh [options of build/bellhop]
# Without a display and without options it plays the demo headless into build/demo.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
scripts/ensure-deps.sh
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs" --target bellhop asset-tools
if [[ $# -eq 0 && -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  # Everything the demo writes (pictures, settings, the photo) stays in build/demo.
  demo=build/demo
  rm -rf "$demo"
  mkdir -p "$demo"
  echo "run-game: no display here, so the game plays its demo headless (a few seconds):" \
       "a picture of every step goes to $demo/" >&2
  exec build/bellhop --headless --autoplay --shots "$demo" --settings "$demo/settings.json" \
       --log-level quiet
fi
exec build/bellhop "$@"
