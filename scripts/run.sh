#!/usr/bin/env bash
# Builds the optimised test driver and runs it from test/ on the shipped
# test.pb, printing the wall time of its 1,000,000 iterations.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j "$(nproc)" --target zel_driver
cd test
start=$(date +%s%N)
status=0
../build/release/bin/test || status=$?

stop=$(date +%s%N)
ns=$((stop - start))
awk -v ns="$ns" 'BEGIN { printf "driver: 1000000 iterations in %.3f s, %.1f ns per iteration\n", ns / 1e9, ns / 1e6 }'
exit $status
