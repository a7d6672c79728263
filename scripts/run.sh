#!/usr/bin/env bash
# Builds the optimised library and test driver alone (tests off: cmake and a
# C++ compiler are all it needs) in build/driver, and runs the driver from
# test/ on the shipped test.pb, printing the wall time of its 1,000,000
# iterations.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/driver -DCMAKE_BUILD_TYPE=Release -DZEL_BUILD_TESTS=OFF >/dev/null
cmake --build build/driver -j "$(nproc)" --target zel_driver
cd test
start=$(date +%s%N)
status=0
../build/driver/bin/test || status=$?

stop=$(date +%s%N)
ns=$((stop - start))
awk -v ns="$ns" 'BEGIN { printf "driver: 1000000 iterations in %.3f s, %.1f ns per iteration\n", ns / 1e9, ns / 1e6 }'
exit $status
