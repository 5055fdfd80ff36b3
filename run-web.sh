#!/usr/bin/env bash
# Builds the game for the web browser and serves its page on 127.0.0.1 (docs/web-host.md):
#   ./run-web.sh [--port N] [--build-only] [--assets DIR] [--build-dir DIR]
# Installs what is missing (scripts/web/packages.txt), builds the libraries from Debian's source
# packages once (build-web/deps), the runtime asset tree (BUILD/assets) unless --assets names
# one, the page's own asset tree and icons from it (BUILD/web-assets), then the game and its
# page (BUILD/game); the page is BUILD/game/site. BUILD is build-web unless --build-dir says.
set -euo pipefail
# A step that fails without a word of its own still names itself.
trap 'echo "run-web.sh: \"$BASH_COMMAND\" failed (status $?)" >&2' ERR
cd "$(dirname "${BASH_SOURCE[0]}")"
root="$PWD"
port=8080
build_only=0
assets=""
build="$root/build-web"
while (($#)); do
  case "$1" in
    --port) port="${2:?--port needs a number}"; shift 2 ;;
    --port=*) port="${1#--port=}"; shift ;;
    --build-only) build_only=1; shift ;;
    --assets) assets="${2:?--assets needs a folder}"; shift 2 ;;
    --assets=*) assets="${1#--assets=}"; shift ;;
    --build-dir) build="${2:?--build-dir needs a folder}"; shift 2 ;;
    --build-dir=*) build="${1#--build-dir=}"; shift ;;
    -h|--help) sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "run-web.sh: unknown option \"$1\" (--port N, --build-only, --assets DIR, --build-dir DIR)" >&2; exit 2 ;;
  esac
done
[[ "$port" =~ ^[0-9]+$ ]] || { echo "run-web.sh: --port \"$port\" is not a port number" >&2; exit 2; }
mkdir -p "$build"
build="$(cd "$build" && pwd)"

scripts/ensure-deps.sh
scripts/web/ensure-packages.sh
# shellcheck source=scripts/web/emscripten-env.sh
source scripts/web/emscripten-env.sh
jobs=$(($(nproc) < 8 ? $(nproc) : 8))
start=$SECONDS

# The libraries are the same for every build folder: built once, in build-web/deps.
scripts/web/build-deps.sh "$root/build-web/deps"

# Runs a CMake step quietly; on failure shows the end of its log (or its errors).
step() {
  local log="$1"; shift
  "$@" >"$log" 2>&1 && return 0
  if grep -qE 'error|Error' "$log"; then
    grep -E 'error|Error' "$log" | grep -v '^em++: error' | sed -n 1,20p >&2
  else
    tail -n 20 "$log" >&2
  fi
  echo "(all of it: $log)" >&2
  exit 1
}

if [[ -z "$assets" ]]; then
  echo "web: the asset tree ($build/assets)"
  mkdir -p "$build/assets"
  step "$build/assets/configure.log" cmake -S host/web/assets -B "$build/assets" -DCMAKE_BUILD_TYPE=Release
  step "$build/assets/build.log" cmake --build "$build/assets" -j "$jobs"
  assets="$build/assets/assets"
fi
assets="$(cd "$assets" && pwd)"

echo "web: the page's pictures, sounds and icons ($build/web-assets)"
mkdir -p "$build/web-assets"
step "$build/web-assets/configure.log" cmake -S host/web/web-assets -B "$build/web-assets" \
  -DCMAKE_BUILD_TYPE=Release -DBELLHOP_WEB_RUNTIME_TREE="$assets"
step "$build/web-assets/build.log" cmake --build "$build/web-assets" -j "$jobs"

echo "web: the game ($build/game)"
step "$build/configure.log" emcmake cmake -S host/web -B "$build/game" -DCMAKE_BUILD_TYPE=Release \
  -DBELLHOP_WEB_DEPS="$root/build-web/deps/prefix" -DBELLHOP_WEB_ASSETS="$build/web-assets/tree" \
  -DBELLHOP_WEB_ICONS="$build/web-assets/icons"
step "$build/build.log" cmake --build "$build/game" -j "$jobs"

site="$build/game/site"
echo "web: built in $((SECONDS - start)) s"
cat "$site.summary"
((build_only)) && exit 0
exec python3 host/web/serve.py "$site" "$port"
