#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer in build/fuzz and runs each for
# ${ZEL_FUZZ_SECONDS:-30} seconds, starting from its committed corpus (new
# inputs go to build/fuzz/corpus, not into the tree); then the slow-input
# check runs every input of both corpora under 64 KiB once and fails any that
# takes over a second or holds more memory than its size allows. Fails on
# any crash, leak, mismatch, timeout or sanitizer report, leaving the input in
# build/fuzz/artifacts; prints executions, coverage (libFuzzer's cov and ft)
# and the slow check's summary per target. Without clang or its fuzzer
# runtime it says so and succeeds. Targets may be named: scripts/fuzz.sh schema
# ZEL_STRICT_WARNINGS=ON builds src/ with the stricter warnings as errors
# (scripts/test.sh passes its own setting).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${ZEL_FUZZ_SECONDS:-30}
dir=build/fuzz

if ! command -v clang >/dev/null || ! command -v clang++ >/dev/null; then
  echo "fuzz: skipped: clang not found"
  exit 0
fi
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf '%s\n' '#include <cstddef>' '#include <cstdint>' \
  'extern "C" int LLVMFuzzerTestOneInput(const uint8_t *, size_t) { return 0; }' >"$probe/probe.cpp"
if ! clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" 2>/dev/null; then
  echo "fuzz: skipped: clang has no libFuzzer runtime"
  exit 0
fi

mkdir -p "$dir"
if ! cmake -S . -B "$dir" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
       -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEL_SANITIZE=ON -DZEL_FUZZ=ON \
       -DZEL_STRICT_WARNINGS="${ZEL_STRICT_WARNINGS:-OFF}" \
       -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
       >"$dir/build.log" 2>&1; then
  echo "fuzz: configuring failed:"
  tail -n 40 "$dir/build.log"
  exit 1
fi
# The targets this build has (the schema target needs libprotobuf).
read -r -a available <<<"$(tr ';' ' ' <"$dir/fuzz/targets.txt")"
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${available[@]}")
executables=()
for target in "${targets[@]}"; do executables+=("zel_fuzz_$target" "zel_slow_$target"); done
if ! cmake --build "$dir" -j 8 --target "${executables[@]}" >>"$dir/build.log" 2>&1; then
  echo "fuzz: the build failed:"
  tail -n 40 "$dir/build.log"
  exit 1
fi

status=0
for target in "${targets[@]}"; do
  work="$dir/corpus/$target"
  log="$dir/$target.log"
  mkdir -p "$work" "$dir/artifacts"
  dict=()
  [ -f "fuzz/$target.dict" ] && dict=(-dict="fuzz/$target.dict")
  if ! "$dir/fuzz/zel_fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 \
      -rss_limit_mb=2048 "${dict[@]}" -artifact_prefix="$dir/artifacts/$target-" "$work" "fuzz/corpus/$target" \
      >"$log" 2>&1; then
    echo "fuzz: $target FAILED; the input is in $dir/artifacts, the log in $log:"
    tail -n 40 "$log"
    status=1
  fi
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  coverage=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -n 1 || true)
  echo "fuzz: $target: ${executions:-?} executions in ${seconds} s, ${coverage:-cov: ? ft: ?}"
  if ! "$dir/fuzz/zel_slow_$target" "$work" "fuzz/corpus/$target" >"$dir/$target.slow.log" 2>&1; then
    echo "fuzz: $target: the slow-input check FAILED:"
    grep -a '^slow: FAILED' "$dir/$target.slow.log" | head -n 20 || tail -n 20 "$dir/$target.slow.log"
    status=1
  fi
  echo "fuzz: $target: $(grep -a '^slow: [0-9]' "$dir/$target.slow.log" | tail -n 1)"
done
exit $status
