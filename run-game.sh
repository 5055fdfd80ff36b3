#!/usr/bin/env bash
# Builds the game and runs it: ./run-game.sh [options of build/bellhop]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
scripts/ensure-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target bellhop
exec build/bellhop "$@"
