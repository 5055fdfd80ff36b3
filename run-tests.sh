#!/usr/bin/env bash
# Builds everything and runs every test: the normal build (with the web build in a headless
# browser), the whole suite again under the address and undefined-behaviour sanitizers, then the
# fuzz targets for a bounded time.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
scripts/ensure-deps.sh
# The web build and its browser test (scripts/web/packages.txt). A machine that cannot have them
# still builds and tests everything else; the browser test then says so and is skipped.
scripts/web/ensure-packages.sh || echo "run-tests: no web build here; the browser test will be skipped" >&2
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DBELLHOP_SANITIZE=ON -DBELLHOP_BENCHMARKS=OFF >/dev/null
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS=suppressions="$PWD/tools/sanitizers/lsan.supp" \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

# The parsers of outside input under libFuzzer, each for a bounded time.
cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DBELLHOP_FUZZ=ON \
  -DBELLHOP_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j "$jobs" --target fuzz_targets
ctest --test-dir build-fuzz --output-on-failure -L fuzz -j "$jobs"
