#!/usr/bin/env bash
# Checks the sources with the linters, builds and runs every test in the
# variants below, then prints a summary:
#
#   lint     scripts/lint.sh: clang-format and clang-tidy over src/ (fails on
#            any finding; skipped without the two tools)
#   release  optimised build
#   clang    optimised build with clang and clang++ (the unit tests, the
#            exported-symbols check and the rest of CTest under a second
#            compiler; skipped without clang++)
#   asan     AddressSanitizer + UndefinedBehaviorSanitizer
#   tsan     ThreadSanitizer
#   fuzz     the libFuzzer targets for a bounded time (scripts/fuzz.sh; skipped
#            without clang)
#   conformance  protobuf's conformance runner against zel's testee, with the
#            committed failure lists (scripts/conformance.sh; skipped where
#            the runner does not run or without npm)
#   general  AddressSanitizer + UndefinedBehaviorSanitizer build with every
#            fast path off (ZEL_GENERAL_PATHS_ONLY): the general paths alone
#
#   scripts/test.sh              every variant
#   scripts/test.sh tsan asan    only these
#
# Every build compiles src/ with ZEL_STRICT_WARNINGS (the stricter warnings
# as errors); ZEL_STRICT_WARNINGS=OFF scripts/test.sh builds without them.
#
# First installs what scripts/packages.txt lists and the machine lacks
# (apt-get, as root or through password-less sudo; ZEL_NO_INSTALL=1 skips
# this). Build output goes to build/<variant>/build.log and is shown when the
# build fails; for each variant CTest's closing lines are shown, with the
# output of any test that failed. ZEL_JOBS sets the parallelism (default: all
# CPUs); CMAKE_GENERATOR picks the generator (e.g. Ninja).
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=${ZEL_JOBS:-$(nproc)}
all_variants=(lint release clang asan tsan fuzz conformance general)
strict=${ZEL_STRICT_WARNINGS:-ON}
case $strict in
  ON | OFF) ;;
  *) echo "test.sh: ZEL_STRICT_WARNINGS is ON or OFF, not '$strict'" >&2; exit 2 ;;
esac
# scripts/fuzz.sh reads it too.
export ZEL_STRICT_WARNINGS=$strict

variants=("$@")
if [ ${#variants[@]} -eq 0 ]; then variants=("${all_variants[@]}"); fi
for variant in "${variants[@]}"; do
  case " ${all_variants[*]} " in
    *" $variant "*) ;;
    *) echo "usage: scripts/test.sh [${all_variants[*]// /|}]..." >&2; exit 2 ;;
  esac
done

# ---- packages ----

required=(cmake make g++ libgtest-dev)

install_packages() {
  if [ "${ZEL_NO_INSTALL:-0}" = 1 ]; then return 0; fi
  if ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
    echo "test.sh: not a Debian-like system; the packages in scripts/packages.txt are not checked"
    return 0
  fi
  local wanted missing=() pkg
  wanted=$(sed -e 's/#.*//' scripts/packages.txt)
  for pkg in $wanted; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  if [ ${#missing[@]} -eq 0 ]; then return 0; fi

  local sudo=()
  if [ "$(id -u)" != 0 ]; then
    if command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
      sudo=(sudo -n)
    else
      # What each one is for, from its line in packages.txt: what goes
      # untested without it.
      echo "test.sh: missing packages, and what needs them:"
      for pkg in "${missing[@]}"; do
        printf '    %-20s %s\n' "$pkg" "$(sed -n "s/^$pkg  *# *//p" scripts/packages.txt)"
      done
      echo "test.sh: cannot install them (not root, and no password-less sudo); as root run:"
      echo "    apt-get update && apt-get install -y ${missing[*]}"
      local needed=()
      for pkg in "${required[@]}"; do
        case " ${missing[*]} " in *" $pkg "*) needed+=("$pkg") ;; esac
      done
      if [ ${#needed[@]} -gt 0 ]; then
        echo "test.sh: ${needed[*]}: required for any build; stopping"
        exit 1
      fi
      echo "test.sh: going on without them; the tests that need them report themselves skipped"
      return 0
    fi
  fi
  echo "test.sh: installing ${missing[*]}"
  mkdir -p build
  local log=build/apt.log
  if ! { "${sudo[@]}" apt-get update -qq &&
         DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
           "${missing[@]}"; } >"$log" 2>&1; then
    echo "test.sh: apt-get failed (log: $log):"
    tail -n 20 "$log"
    exit 1
  fi
}

install_packages

# ---- variants ----

declare -A result seconds
failed=0

# Configures and builds into build/$name with the given CMake arguments, then
# runs CTest. Prints CTest's closing lines; the output of failed tests too.
run_ctest_variant() {
  local name=$1 dir=build/$1; shift
  local log=$dir/build.log ctest_log=$dir/ctest.log
  mkdir -p "$dir"
  echo "== $name: building (log: $log)"
  if ! { cmake -S . -B "$dir" -DZEL_STRICT_WARNINGS="$strict" "$@" &&
         cmake --build "$dir" -j "$jobs"; } >"$log" 2>&1; then
    echo "== $name: the build FAILED:"
    grep -E -m 20 'error|Error' "$log" || true
    echo "-- last lines of $log:"
    tail -n 40 "$log"
    result[$name]="build failed"
    return 1
  fi
  local warnings
  warnings=$(grep -c 'warning:' "$log")
  [ "$warnings" -gt 0 ] && echo "== $name: $warnings compiler warnings (see $log)"
  echo "== $name: testing (log: $ctest_log)"
  local status=0
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 1500 >"$ctest_log" 2>&1 || status=$?
  if [ $status -ne 0 ]; then
    # Everything but the lines of tests that passed: the failures' output,
    # then the closing lines.
    grep -v -E '^ *Start +[0-9]+:|^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed' "$ctest_log" |
      sed -e '/^Internal ctest changing into directory/d' -e '/^Test project /d'
  else
    sed -n '/tests passed, /,$p' "$ctest_log"
  fi
  local line
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$ctest_log" | tail -n 1)
  result[$name]=${line:-"no CTest summary (see $ctest_log)"}
  return $status
}

# The linters over src/: their findings, grouped by file, and the count.
run_lint_variant() {
  local dir=build/lint log=build/lint/lint.log status=0
  mkdir -p "$dir"
  if ! command -v clang-format >/dev/null || ! command -v clang-tidy >/dev/null; then
    echo "== lint: skipped (clang-format or clang-tidy not installed)"
    result[lint]="skipped (no clang-format or clang-tidy)"
    return 0
  fi
  echo "== lint: clang-format and clang-tidy over src/ (log: $log)"
  ZEL_JOBS=$jobs scripts/lint.sh >"$log" 2>&1 || status=$?
  cat "$log"
  local format tidy
  format=$(sed -n 's/^clang-format: \([0-9]*\) places$/\1/p' "$log")
  tidy=$(sed -n 's/^clang-tidy: \([0-9]*\) findings.*/\1/p' "$log")
  if [ $status -eq 0 ]; then
    result[lint]="clean"
  elif [ -n "$format" ] && [ -n "$tidy" ]; then
    result[lint]="$format clang-format places, $tidy clang-tidy findings"
  else
    result[lint]="lint.sh failed (see $log)"
  fi
  return $status
}

run_fuzz_variant() {
  local dir=build/fuzz log=build/fuzz/fuzz.log status=0
  mkdir -p "$dir"
  echo "== fuzz: building and running (log: $log)"
  scripts/fuzz.sh >"$log" 2>&1 || status=$?
  # fuzz.sh prints one line per target, or why it skipped, or the failure.
  cat "$log"
  if [ $status -ne 0 ]; then
    result[fuzz]="FAILED"
  elif grep -q 'skipped' "$log"; then
    result[fuzz]=$(grep -m 1 'skipped' "$log")
  else
    result[fuzz]="$(grep -c 'executions in' "$log") targets ran clean"
  fi
  return $status
}

run_conformance_variant() {
  local log=build/conformance/conformance.log status=0
  mkdir -p build/conformance
  if ! command -v npm >/dev/null; then
    echo "== conformance: skipped (no npm)"
    result[conformance]="skipped (no npm)"
    return 0
  fi
  echo "== conformance: the conformance runner (log: $log)"
  ZEL_JOBS=$jobs scripts/conformance.sh </dev/null >"$log" 2>&1 || status=$?
  cat "$log"
  case $status in
    0) result[conformance]=$(grep -m 1 '^CONFORMANCE SUITE' "$log" | sed 's/^CONFORMANCE SUITE //') ;;
    77) result[conformance]=$(grep -m 1 'skipped' "$log"); status=0 ;;
    *) result[conformance]="see $log" ;;
  esac
  return $status
}

total_start=$(date +%s)
for variant in "${variants[@]}"; do
  start=$(date +%s)
  status=0
  case $variant in
    lint) run_lint_variant ;;
    release) run_ctest_variant release -DCMAKE_BUILD_TYPE=Release -DZEL_SANITIZE=OFF -DZEL_BUILD_TESTS=ON ;;
    clang)
      if command -v clang++ >/dev/null && command -v clang >/dev/null; then
        run_ctest_variant clang -DCMAKE_BUILD_TYPE=Release -DZEL_SANITIZE=OFF -DZEL_BUILD_TESTS=ON \
          -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
      else
        echo "== clang: skipped (no clang++)"
        result[clang]="skipped (no clang++)"
      fi ;;
    asan) run_ctest_variant asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEL_SANITIZE=ON -DZEL_BUILD_TESTS=ON ;;
    tsan) run_ctest_variant tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEL_SANITIZE=thread -DZEL_BUILD_TESTS=ON ;;
    fuzz) run_fuzz_variant ;;
    conformance) run_conformance_variant ;;
    general)
      run_ctest_variant general -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEL_SANITIZE=ON \
        -DZEL_BUILD_TESTS=ON -DZEL_GENERAL_PATHS_ONLY=ON ;;
  esac || status=$?
  seconds[$variant]=$(($(date +%s) - start))
  if [ $status -ne 0 ]; then
    failed=1
    result[$variant]="FAILED: ${result[$variant]}"
  fi
  echo
done

echo "== summary"
for variant in "${variants[@]}"; do
  s=${seconds[$variant]}
  printf '%-11s %3dm%02ds  %s\n' "$variant" $((s / 60)) $((s % 60)) "${result[$variant]}"
done
s=$(($(date +%s) - total_start))
printf '%-11s %3dm%02ds  %s\n' total $((s / 60)) $((s % 60)) "$([ $failed = 0 ] && echo "all passed" || echo "FAILED")"
exit $failed
