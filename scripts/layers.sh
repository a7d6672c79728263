#!/usr/bin/env bash
# Prints the include graph of src/ (and, given a build tree, its link graph:
# which unit calls into which, from the object files' symbols) by layer, and
# fails when an arrow runs up a layer or across between sibling modules.
#
#   scripts/layers.sh                  the include graph
#   scripts/layers.sh build/release    the include graph and the link graph
#
# Every unit of src/ belongs to one module below (matched by file name); a
# module may use its own units and those of lower layers only. Sibling
# modules of one layer (the reader, the writer and patterns) do not use one
# another: what needs two of them sits in a layer above both.
set -uo pipefail
cd "$(dirname "$0")/.."

# layer module file-name patterns (shell globs on the unit's base name, no
# extension)
modules=(
  "1 base      alloc stringpool array map"
  "2 wire      wire wire_* varint context key_ops"
  "3 scalars   number_text scalar_text"
  "4 schema    proto proto_* field_names"
  "5 reader    rmessage rmessage_*"
  "5 writer    wmessage wmessage_*"
  "5 pattern   pattern pattern_*"
  "6 reflect   reflect"
  "6 convert   encode"
  "7 text      print print_* json json_* text_*"
  "8 loader    register register_* bootstrap bootstrap_*"
)

module_of() {
  local unit=$1 row
  for row in "${modules[@]}"; do
    read -r layer name patterns <<<"$row"
    for p in $patterns; do
      # shellcheck disable=SC2053
      if [[ $unit == $p ]]; then echo "$layer $name"; return; fi
    done
  done
}

out=$(mktemp)
trap 'rm -f "$out"' EXIT
declare -A seen

# check FROM_UNIT TO_UNIT KIND: prints the arrow once per module pair and
# fails on an arrow up or across.
check() {
  local from to kind fl fm tl tm
  from=$1 to=$2 kind=$3
  read -r fl fm <<<"$(module_of "$from")"
  read -r tl tm <<<"$(module_of "$to")"
  if [ -z "$fm" ]; then echo "layers.sh: src/$from belongs to no module (add it to scripts/layers.sh)"; return; fi
  if [ -z "$tm" ]; then echo "layers.sh: src/$to belongs to no module (add it to scripts/layers.sh)"; return; fi
  [ "$fm" = "$tm" ] && return
  local edge="$kind $fm -> $tm"
  if [ "$tl" -ge "$fl" ]; then
    echo "layers.sh: $kind arrow $fm ($fl) -> $tm ($tl): src/$from uses src/$to"
  fi
  [ -n "${seen[$edge]:-}" ] && return
  seen[$edge]=1
  echo "$kind $fl $fm -> $tl $tm"
}

unit_of() { local b; b=$(basename "$1"); echo "${b%.*}"; }

for f in src/*.cpp src/*.h; do
  from=$(unit_of "$f")
  while read -r inc; do
    [ -f "src/$inc" ] || continue
    check "$from" "$(unit_of "$inc")" include
  done < <(grep -o '^#include "[^"]*"' "$f" | sed 's/#include "//;s/"$//')
done >"$out"

build=${1:-}
if [ -n "$build" ]; then
  objects=$(find "$build" -path '*zel_objects.dir/src/*.o' | sort)
  [ -n "$objects" ] || { echo "layers.sh: no objects of src/ under $build"; exit 2; }
  declare -A owner
  for o in $objects; do
    u=$(basename "$o"); u=${u%%.*}
    while read -r sym; do owner[$sym]=$u; done < <(nm --defined-only -g "$o" | awk '{print $3}')
  done
  for o in $objects; do
    u=$(basename "$o"); u=${u%%.*}
    while read -r sym; do
      to=${owner[$sym]:-}
      [ -n "$to" ] && [ "$to" != "$u" ] && check "$u" "$to" link
    done < <(nm --undefined-only -g "$o" | awk '{print $2}')
  done >>"$out"
fi
grep '^layers.sh:' "$out" | sort -u
grep -v '^layers.sh:' "$out" | sort -u -k1,1 -k2,2nr -k3,3 -k5,5nr -k6,6 | awk '
  $1 != kind { kind = $1; print "== " kind " graph (module (layer) -> the module it " (kind == "link" ? "calls" : "includes") ")" }
  { printf "  %-8s (%s) -> %s (%s)\n", $3, $2, $6, $5 }'
! grep -q '^layers.sh:' "$out"
