#!/usr/bin/env bash
# Runs clang-format (dry run, layout from .clang-format) and clang-tidy
# (checks from .clang-tidy) over the library's sources in src/, and prints
# what they report, with a count per tool. The compile commands come from a
# configure-only build tree in build/lint.
#
#   scripts/lint.sh            both tools over every file of src/
#   scripts/lint.sh FILE...    only these files
#
# Exits non-zero when either tool reports anything. bootstrap_blob.cpp, a
# generated data table, is left out of the layout check.
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=${ZEL_JOBS:-$(nproc)}

files=("$@")
if [ ${#files[@]} -eq 0 ]; then mapfile -t files < <(ls src/*.cpp src/*.h); fi

for tool in clang-format clang-tidy; do
  command -v $tool >/dev/null || { echo "lint.sh: $tool is not installed"; exit 2; }
done

status=0

echo "== clang-format"
format_count=0
for f in "${files[@]}"; do
  case $f in *bootstrap_blob.cpp) continue ;; esac
  n=$(clang-format --dry-run "$f" 2>&1 | grep -c 'warning:')
  if [ "$n" -gt 0 ]; then
    echo "$f: $n places differ from .clang-format (clang-format --dry-run $f)"
    format_count=$((format_count + n))
  fi
done
echo "clang-format: $format_count places"
[ $format_count -eq 0 ] || status=1

echo "== clang-tidy"
dir=build/lint
mkdir -p build
if ! cmake -S . -B $dir -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DZEL_BUILD_TESTS=OFF \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang >$dir.log 2>&1; then
  echo "lint.sh: configuring $dir failed (log: $dir.log)"
  exit 2
fi
sources=()
for f in "${files[@]}"; do case $f in *.cpp) sources+=("$f") ;; esac; done
log=$dir/clang-tidy.log
printf '%s\n' "${sources[@]}" | xargs -P "$jobs" -n 1 clang-tidy -p $dir --quiet >$log 2>/dev/null
# One line per finding, each once (a header's finding shows up from every
# file that includes it).
# The library's own namespace, _zel + a module letter + _ (_zelM_malloc), is
# allowed by bugprone-reserved-identifier; every other reserved name is a
# finding.
findings=$(grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error):' $log | sed "s|^$PWD/||" |
  grep -vE "identifier '_zel[A-Z]_[A-Za-z0-9_]*', which is reserved .*\[bugprone-reserved-identifier\]$" |
  sort -u)
if [ -n "$findings" ]; then
  echo "$findings"
  echo "-- by check:"
  echo "$findings" | grep -o '\[[a-z0-9,.-]*\]$' | sort | uniq -c | sort -rn
  status=1
fi
echo "clang-tidy: $(printf '%s' "$findings" | grep -c . ) findings (full output: $log)"
exit $status
