#!/usr/bin/env bash
# Builds the game for the web browser and serves its page on 127.0.0.1 (docs/web-host.md):
#   ./run-web.sh [--port N] [--build-only] [--assets DIR]
# Installs what is missing (Debian's emscripten, node-acorn, chromium), builds the libraries from
# Debian's source packages once (build-web/deps), the asset tree (build-web/assets) unless
# --assets names one, then the game (build-web/game); the page is build-web/game/site.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
root="$PWD"
port=8080
build_only=0
assets=""
while (($#)); do
  case "$1" in
    --port) port="${2:?--port needs a number}"; shift 2 ;;
    --port=*) port="${1#--port=}"; shift ;;
    --build-only) build_only=1; shift ;;
    --assets) assets="${2:?--assets needs a folder}"; shift 2 ;;
    --assets=*) assets="${1#--assets=}"; shift ;;
    -h|--help) sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "run-web.sh: unknown option \"$1\" (--port N, --build-only, --assets DIR)" >&2; exit 2 ;;
  esac
done
[[ "$port" =~ ^[0-9]+$ ]] || { echo "run-web.sh: --port \"$port\" is not a port number" >&2; exit 2; }

scripts/ensure-deps.sh
scripts/web/ensure-packages.sh
# shellcheck source=scripts/web/emscripten-env.sh
source scripts/web/emscripten-env.sh
jobs=$(($(nproc) < 8 ? $(nproc) : 8))
start=$SECONDS

scripts/web/build-deps.sh "$root/build-web/deps"

if [[ -z "$assets" ]]; then
  echo "web: the asset tree (build-web/assets)"
  cmake -S host/web/assets -B build-web/assets -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build-web/assets -j "$jobs" >build-web/assets/build.log 2>&1 ||
    { tail -n 20 build-web/assets/build.log >&2; exit 1; }
  assets="$root/build-web/assets/assets"
fi
assets="$(cd "$assets" && pwd)"

echo "web: the game (build-web/game)"
emcmake cmake -S host/web -B build-web/game -DCMAKE_BUILD_TYPE=Release \
  -DBELLHOP_WEB_DEPS="$root/build-web/deps/prefix" -DBELLHOP_WEB_ASSETS="$assets" >build-web/configure.log 2>&1 ||
  { tail -n 20 build-web/configure.log >&2; exit 1; }
cmake --build build-web/game -j "$jobs" >build-web/build.log 2>&1 ||
  { grep -E 'error|Error' build-web/build.log | grep -v '^em++: error' | head -n 20 >&2; echo "(all of it: build-web/build.log)" >&2; exit 1; }

site="$root/build-web/game/site"
size() { stat -c %s "$site/$1"; }
gzipped=$(cat "$site/bellhop.wasm" "$site/bellhop.js" "$site/bellhop.data" "$site/bellhop-data.js" | gzip -6 | wc -c)
awk -v s=$((SECONDS - start)) -v w="$(size bellhop.wasm)" -v j=$(($(size bellhop.js) + $(size bellhop-data.js))) \
    -v d="$(size bellhop.data)" -v z="$gzipped" 'BEGIN {
  printf "web: built in %d s; the download: wasm %.1f MB, js %.2f MB, data %.1f MB: %.1f MB (%.1f MB gzipped)\n",
         s, w / 1e6, j / 1e6, d / 1e6, (w + j + d) / 1e6, z / 1e6 }'
((build_only)) && exit 0
exec python3 host/web/serve.py "$site" "$port"
