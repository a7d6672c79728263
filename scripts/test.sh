#!/usr/bin/env bash
# Configures, builds and runs every test twice: an optimised build and a build
# under AddressSanitizer + UndefinedBehaviorSanitizer; then the fuzz targets
# for a bounded time when clang is present.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

run_variant() {
  local dir=$1; shift
  cmake -S . -B "$dir" "$@"
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 1500
}

run_variant build/release -DCMAKE_BUILD_TYPE=Release
run_variant build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEL_SANITIZE=ON

if [ -x scripts/fuzz.sh ]; then
  scripts/fuzz.sh
fi
