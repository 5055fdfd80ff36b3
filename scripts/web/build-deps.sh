#!/usr/bin/env bash
# Builds the libraries the engine links for WebAssembly, from Debian's own source packages:
# zlib, libpng, Jansson, libplist, SDL2, SDL2_image (its built-in stb PNG/JPEG loader) and
# SDL2_mixer (its built-in dr_mp3 decoder), all in one parallel build (scripts/web/deps says why
# not through each library's own configure). emscripten's "ports" are never used: they download.
#
#   scripts/web/build-deps.sh [DEPS_DIR]      (default: build-web/deps)
#
# Installs into DEPS_DIR/prefix (include/, include/SDL2/, lib/). A finished prefix is kept:
# a later run with the same recipe (this script, scripts/web/deps, the emscripten version) does
# nothing, without asking apt anything; a copy in $BELLHOP_WEB_CACHE (default
# ~/.cache/bellhop-web) serves a fresh checkout on the same machine. The sources come through a private apt setup in
# DEPS_DIR/apt whose deb-src entries are made from the machine's own apt sources, so no mirror is
# named here and the system's apt state is left alone. Needs emscripten (scripts/web/packages.txt).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
deps="$(mkdir -p "${1:-$repo/build-web/deps}" && cd "${1:-$repo/build-web/deps}" && pwd)"
jobs="${BELLHOP_WEB_JOBS:-$(($(nproc) < 8 ? $(nproc) : 8))}"
# shellcheck source=scripts/web/emscripten-env.sh
source "$here/emscripten-env.sh"

prefix="$deps/prefix"
# (sed, not head: head leaving early makes emcc fail on a closed pipe, and pipefail ends the script.)
key="$( { cat "$here/build-deps.sh" "$here/deps/CMakeLists.txt"; emcc --version 2>/dev/null | sed -n 1p; } | sha256sum | cut -c1-16)"
if [[ -f "$prefix/.recipe" && "$(cat "$prefix/.recipe")" == "$key" ]]; then
  echo "web deps: up to date in $prefix"
  exit 0
fi
# A finished prefix is also kept outside the work tree (a fresh checkout, as CI's, finds it).
shared="${BELLHOP_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/bellhop-web}/deps-$key"
if [[ -f "$shared/.recipe" ]]; then
  rm -rf "$prefix" && mkdir -p "$(dirname "$prefix")" && cp -a "$shared" "$prefix"
  echo "web deps: taken from the cache $shared"
  exit 0
fi
command -v emcmake >/dev/null || { echo "web deps: emcmake not found (install emscripten: scripts/web/ensure-packages.sh)" >&2; exit 1; }
start=$SECONDS
rm -rf "$prefix" "$deps/build" "$deps/src"
mkdir -p "$prefix" "$deps/src" "$deps/logs"

# ---- the sources: deb-src entries made from the machine's deb entries ----
apt_dir="$deps/apt"
mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$deps/downloads"
rm -f "$apt_dir/parts/"*
: >"$apt_dir/sources.list"
for f in /etc/apt/sources.list.d/*.sources; do
  [[ -f "$f" ]] || continue
  grep -qE '^Types:.*\bdeb\b' "$f" || continue
  sed -E 's/^Types:.*/Types: deb-src/' "$f" >"$apt_dir/parts/$(basename "$f")"
done
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [[ -f "$f" ]] || continue
  sed -nE 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >>"$apt_dir/sources.list"
done
if [[ ! -s "$apt_dir/sources.list" ]] && ! ls "$apt_dir/parts/"*.sources >/dev/null 2>&1; then
  echo "web deps: no apt sources on this machine to make deb-src entries from" >&2
  exit 1
fi
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/parts"
          -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
          -o "APT::Sandbox::User=root" -o "Debug::NoLocking=1")
echo "web deps: reading the source package lists"
apt-get -qq "${apt_opts[@]}" update >"$deps/logs/apt-update.log" 2>&1 ||
  { echo "web deps: apt-get update failed (see $deps/logs/apt-update.log)" >&2; exit 1; }

# Unpacks source package $1 into src/$1, trying its versions newest first: a mirror may list a
# version (a security update) whose files it does not carry.
fetch() {
  local pkg="$1" version dsc
  mapfile -t versions < <(apt-cache "${apt_opts[@]}" showsrc "$pkg" 2>/dev/null |
    awk -v p="$pkg" '/^Package:/{name=$2} /^Version:/{if (name==p) print $2}' | sort -u -r -V)
  ((${#versions[@]})) || { echo "web deps: no source package $pkg" >&2; return 1; }
  for version in "${versions[@]}"; do
    if (cd "$deps/downloads" && apt-get -qq "${apt_opts[@]}" source --download-only "$pkg=$version") \
        >>"$deps/logs/fetch-$pkg.log" 2>&1; then
      dsc="$(ls "$deps/downloads/${pkg}_${version#*:}.dsc")"
      dpkg-source --no-check -x "$dsc" "$deps/src/$pkg" >>"$deps/logs/fetch-$pkg.log" 2>&1
      echo "$pkg $version" >>"$deps/versions.txt"
      return 0
    fi
  done
  echo "web deps: cannot download any version of $pkg (${versions[*]}); see $deps/logs/fetch-$pkg.log" >&2
  return 1
}

echo "web deps: downloading the source packages"
: >"$deps/versions.txt"
for pkg in zlib libpng1.6 jansson libplist libsdl2 libsdl2-image libsdl2-mixer; do fetch "$pkg"; done

echo "web deps: building for WebAssembly ($jobs jobs), log in $deps/logs/build.log"
{
  emcmake cmake -S "$here/deps" -B "$deps/build" -DDEPS_SOURCES="$deps/src" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release
  cmake --build "$deps/build" -j "$jobs"
  cmake --install "$deps/build"
} >"$deps/logs/build.log" 2>&1 || { echo "web deps: the build failed; the end of $deps/logs/build.log:" >&2; tail -n 20 "$deps/logs/build.log" >&2; exit 1; }
echo "$key" >"$prefix/.recipe"
if mkdir -p "$(dirname "$shared")" 2>/dev/null; then
  rm -rf "$shared.partial" && cp -a "$prefix" "$shared.partial" && mv "$shared.partial" "$shared" || true
fi
echo "web deps: built in $((SECONDS - start)) s into $prefix ($(tr '\n' ',' <"$deps/versions.txt" | sed 's/,$//; s/,/, /g'))"
