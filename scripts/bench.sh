#!/usr/bin/env bash
# Benchmarks zel against its peers from a fresh clone: configures a Release
# build in build/bench, builds zel_bench, counts instructions per operation
# for every case, then times every case in one process and prints the table
# with zel's ratio to each peer.
#
#   scripts/bench.sh [REGEX]      only the cases whose name matches REGEX
#   scripts/bench.sh --profile NAME
#                                 callgrind profile of one case (for example
#                                 driver/zel): the functions by their own and
#                                 by their inclusive instructions per operation
#
# Environment: BENCH_REPETITIONS (default 3; the fastest is reported),
# BENCH_MIN_TIME (seconds per repetition, default 0.5), BENCH_INSTRUCTIONS=0
# to skip the instruction counts, BENCH_CPU=N to pin the timing run to CPU N.
#
# The peers and tools, on Debian or Ubuntu:
#   apt-get install libprotobuf-dev protobuf-compiler libprotobuf-c-dev \
#     protobuf-c-compiler libbenchmark-dev linux-perf valgrind
# Instructions come from the hardware counter (perf stat) where the machine
# exposes one, otherwise from callgrind, which counts the same thing exactly
# (slower, and blind to cache and branch costs).
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/bench
profile=
if [ "${1:-}" = --profile ]; then
  profile=${2:?--profile needs a case name (see zel_bench --list)}
fi
filter=${1:-.}
jobs=$(nproc)

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$jobs" --target zel_bench
bin=$build/bench/zel_bench

# Operations per counting run: enough that set-up and first-use costs vanish.
iterations_for() {
  case $1 in
    driver/*) echo 20000 ;;
    parse_desc/* | walk_desc/*) echo 300 ;;
    *) echo 3000 ;;
  esac
}

if [ -n "$profile" ]; then
  n=$(iterations_for "$profile")
  out=$build/$(echo "$profile" | tr / _).callgrind
  valgrind --tool=callgrind --toggle-collect=zel_bench_measured_loop --callgrind-out-file="$out" \
    "$bin" --fixed="$profile" --iterations="$n" >/dev/null 2>&1
  for inclusive in no yes; do
    echo
    echo "== $profile, instructions per operation, inclusive=$inclusive"
    callgrind_annotate --inclusive=$inclusive "$out" 2>/dev/null |
      awk -v n="$n" '/^ *[0-9,]+ +\( *[0-9.]+%\)/ {
          v = $1; gsub(",", "", v); $1 = ""; sub(/ \[.*\]$/, "")
          printf "%10.0f %s\n", v / n, $0
          if (++shown == 30) exit }'
  done
  echo
  echo "(full data: callgrind_annotate $out)"
  exit 0
fi

echo
echo "machine: $(nproc) CPUs,$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2)," \
  "$(uname -sr), $(c++ --version | head -1)"

cases=$("$bin" --list | grep -E -- "$filter" || true)
if [ -z "$cases" ]; then
  echo "no case matches $filter" >&2
  exit 1
fi


counts=$build/instructions.txt
: >"$counts"
if [ "${BENCH_INSTRUCTIONS:-1}" != 0 ]; then
  if perf stat -x, -e instructions:u true 2>&1 | grep -qE '^[0-9]+,'; then
    method=perf
  elif command -v valgrind >/dev/null; then
    method=callgrind
  else
    method=none
  fi
  echo "instructions per operation: $method"
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  count_one() {
    local name=$1 n file
    n=$(iterations_for "$name")
    file=$work/$(echo "$name" | tr / _)
    if [ "$method" = perf ]; then
      # Two runs, n and 2n operations: the difference is n operations alone.
      local a b
      a=$(perf stat -x, -e instructions:u "$bin" --fixed="$name" --iterations="$n" 2>&1 >/dev/null |
        grep instructions | cut -d, -f1)
      b=$(perf stat -x, -e instructions:u "$bin" --fixed="$name" --iterations="$((2 * n))" 2>&1 \
        >/dev/null | grep instructions | cut -d, -f1)
      if [ -n "$a" ] && [ -n "$b" ]; then echo "$name $(((b - a) / n))"; fi
    else
      # Only the measured loop is counted, after one warm-up operation.
      valgrind --tool=callgrind --toggle-collect=zel_bench_measured_loop \
        --callgrind-out-file="$file" "$bin" --fixed="$name" --iterations="$n" >/dev/null 2>&1 || {
        echo "instructions: $name did not run under callgrind" >&2
        return 0
      }
      echo "$name $(awk -v n="$n" '/^totals:/ { printf "%.0f", $2 / n }' "$file")"
    fi
  }
  if [ "$method" != none ]; then
    export -f count_one iterations_for
    export bin method work
    echo "$cases" | xargs -P "$jobs" -I{} bash -c 'count_one {}' >>"$counts"
  fi
fi

pin=()
if [ -n "${BENCH_CPU:-}" ]; then pin=(taskset -c "$BENCH_CPU"); fi
"${pin[@]}" "$bin" --benchmark_filter="$filter" \
  --benchmark_repetitions="${BENCH_REPETITIONS:-3}" \
  --benchmark_report_aggregates_only=true \
  --benchmark_min_time="${BENCH_MIN_TIME:-0.5}" \
  --instructions="$counts" | tee "$build/results.txt"
