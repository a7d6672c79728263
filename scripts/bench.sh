#!/usr/bin/env bash
# Benchmarks zel against its peers from a fresh clone: configures a Release
# build in build/bench, builds zel_bench, counts instructions per operation
# for every case, then times every case in one process and prints the table
# with zel's ratio to each peer.
#
#   scripts/bench.sh [REGEX]      only the cases whose name matches REGEX
#   scripts/bench.sh --chart      only redraw docs/bench.svg from the last
#                                 run's instruction counts
#   scripts/bench.sh --profile NAME
#                                 callgrind profile of one case (for example
#                                 driver/zel): the functions by their own and
#                                 by their inclusive instructions per operation
#
# A full run also draws docs/bench.svg (with gnuplot, when installed): the
# instructions per operation of every case and implementation.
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
chart_svg=docs/bench.svg

# Draws the instruction counts of $build/instructions.txt as grouped bars,
# one group per case, one bar per implementation, on a log scale.
draw_chart() {
  local counts=$build/instructions.txt table=$build/chart.dat
  if ! command -v gnuplot >/dev/null; then
    echo "gnuplot not found: $chart_svg not drawn" >&2
    return 0
  fi
  if [ ! -s "$counts" ]; then
    echo "no instruction counts in $counts: $chart_svg not drawn" >&2
    return 0
  fi
  awk 'BEGIN {
      split("zel zel_pattern protobuf_c libprotobuf libprotobuf_arena dynamic_message", impl, " ")
      n = split("driver driver_read parse_desc walk_desc parse_1k read_1k encode_1k build_1k", order, " ")
      print "case \"zel reader/writer\" \"zel pattern\" \"protobuf_c generated\" \"libprotobuf generated\" \"libprotobuf arena\" \"libprotobuf DynamicMessage\""
    }
    {
      split($1, part, "/"); i = part[2]
      if (i == "libprotobuf_reflection") i = "libprotobuf"
      value[part[1], i] = $2
    }
    END {
      for (k = 1; k <= n; ++k) {
        line = order[k]; any = 0
        for (j = 1; j <= 6; ++j) {
          if ((order[k], impl[j]) in value) { line = line " " value[order[k], impl[j]]; any = 1 }
          else line = line " -"
        }
        if (any) print line
      }
    }' "$counts" >"$table"
  mkdir -p "$(dirname "$chart_svg")"
  gnuplot <<GNUPLOT
set terminal svg size 960,440 dynamic noenhanced font "sans,11" background "white" name "zel_bench"
set output "$chart_svg"
set title "Instructions per operation (callgrind or perf; lower is better)"
set style data histograms
set style histogram clustered gap 1
set style fill solid 0.85 border -1
set boxwidth 0.9
set logscale y
set yrange [500:*]
set format y "%.0s%c"
set ylabel "instructions per operation (log scale)"
set key outside right top vertical
set datafile missing "-"
set grid ytics
set xtics nomirror
plot for [i=2:7] "$table" using i:xtic(1) title columnheader(i)
GNUPLOT
  echo "chart: $chart_svg"
}

if [ "${1:-}" = --chart ]; then
  draw_chart
  exit 0
fi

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
    driver/* | driver_read/*) echo 20000 ;;
    parse_desc/* | walk_desc/*) echo 300 ;;
    runs_read/* | runs_build/*) echo 3 ;;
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
draw_chart
