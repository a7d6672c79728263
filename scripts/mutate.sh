#!/usr/bin/env bash
# Mutation check of the paths that read untrusted bytes: for each mutation
# listed below (an off-by-one in a bound, a flipped comparison, a removed
# check), applies it to a scratch copy of the tree, builds the optimised
# build (no sanitizer) and runs the unit tests and the fuzz replays there,
# then reports which mutations the tests kill. A mutation counts as killed
# only when a test's own check fails (GoogleTest's or a replay's verdict); a
# crash, a timeout or a build failure alone does not count, so every listed
# mutation must be seen by a check.
#
#   scripts/mutate.sh            every listed mutation
#   scripts/mutate.sh ID...      only these (see the list)
#   scripts/mutate.sh --check    only test that each mutation applies
#
# Prints one line per mutation (killed, SURVIVED, crashed, timeout, build
# failed) and a summary; exits non-zero unless every mutation run was
# killed. Work goes to build/mutate (one scratch tree and build per copy,
# reused between runs). ZEL_JOBS sets the parallelism of each build and test
# run (default 4); ZEL_MUTATE_COPIES how many copies run at once (default 2).
#
# Each mutation is one line: ID | file | text | replacement, the text found
# exactly once in the file; "\n" in text and replacement is a line break.
# Add a mutation by adding a line; the list is meant to grow.
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=${ZEL_JOBS:-4}
copies=${ZEL_MUTATE_COPIES:-2}
work=build/mutate

# Registration reads its set through the reader (and so through the
# mutations of context.h above); registration's own checks and its parsing
# of default texts follow.
mutations() {
  cat <<'LIST'
varint-bound-9         | src/varint.h   | if (remain >= 10) [[likely]] { | if (remain >= 9) [[likely]] {
varint-overlong-off    | src/varint.h   | if (n == 10 && _zelV_overlong(p)) [[unlikely]] | if (false && n == 10 && _zelV_overlong(p)) [[unlikely]]
varint-tail-past-end   | src/varint.h   | for (int32_t i = 0; i < remain; ++i) { | for (int32_t i = 0; i <= remain; ++i) {
overlong-nine-bytes    | src/varint.cpp | (p[8] & p[9] & 0x80) != 0 | (p[8] & 0x80) != 0
varint-one-byte-at-end | src/context.h  | if (p < end && p[0] < 0x80) [[likely]] { | if (p <= end && p[0] < 0x80) [[likely]] {
key-beyond-32-bits     | src/context.h  | if (high != 0) return nullptr; | if (false) return nullptr;
fixed-one-short        | src/context.h  | if (end - p < Width) return nullptr; | if (end - p < Width - 1) return nullptr;
length-beyond-32-bits  | src/context.h  | content == nullptr \|\| high != 0 \|\| len | content == nullptr \|\| len
length-one-past-end    | src/context.h  | len > static_cast<uint64_t>(end - content)) { | len > static_cast<uint64_t>(end - content) + 1) {
group-as-varint        | src/context.h  | case WIRETYPE_VARINT:\n      return _zelC_varint<Checked> | case WIRETYPE_VARINT:\n    case WIRETYPE_START_GROUP:\n      return _zelC_varint<Checked>
packed-cut-tail        | src/context.cpp | return stored == count && after == run + size ? count : -1 - stored; | return stored == count ? count : -1 - stored;
packed-check-tail      | src/context.cpp | if (run[size - 1] >= 0x80) return -1; | if (false) return -1;
packed-check-streak    | src/context.cpp | streak + (std::countr_zero(ends) >> 3) >= 10) return -1; | streak + (std::countr_zero(ends) >> 3) >= 11) return -1;
packed-check-word      | src/context.cpp | streak += 8;\n      if (streak >= 10) return -1; | streak += 8;\n      if (streak >= 17) return -1;
packed-check-count     | src/context.cpp | count += run[i] < 0x80 ? 1 : 0; | count += 0;
run-count-kept         | src/pattern_unpack.cpp | more = run < RUN_COUNTS ? call->run_counts[run] : -1; | more = run < RUN_COUNTS ? call->run_counts[run] + 1 : -1;
reader-long-key-wire   | src/rmessage.cpp | if (*field == nullptr \|\| (*field)->reader_wire != (key & 7)) return OP_GENERAL; | if (*field == nullptr) return OP_GENERAL;
reader-packed-kept     | src/rmessage_value.cpp | const int32_t decoded = result < 0 ? -1 - result : result; | const int32_t decoded = result < 0 ? 0 : result;
reader-depth-bound     | src/rmessage.cpp | if (d.depth >= ZEL_MAX_DEPTH) [[unlikely]] { | if (d.depth > ZEL_MAX_DEPTH) [[unlikely]] {
reader-string-copy     | src/rmessage_decode.h | content[n - 1] == 0 ? n : ~n | content[n - 1] == 0 ? n : n
reader-number-spread   | src/proto_index.cpp | ZEL_NUMBER_SPREAD * type->field_count + ZEL_NUMBER_BASE; | ZEL_NUMBER_SPREAD * type->field_count + ZEL_NUMBER_BASE * 64;
reader-number-table-16 | src/proto_index.cpp | if (!ZEL_FAST_PATHS \|\| top < 16) return; | if (!ZEL_FAST_PATHS \|\| top < 17) return;
reader-wire-fit        | src/rmessage.cpp | if (!takes_wire_type(field, kind, wire_type)) return _zelR_keep_unknown(d, p, next); | if (false) return _zelR_keep_unknown(d, p, next);
group-end-number       | src/context.h  | if (Checked && key >> 3 != number) return nullptr; | if (false) return nullptr;
group-depth-bound      | src/context.h  | if (Checked && depth > ZEL_MAX_GROUP_DEPTH) return nullptr; | if (Checked && depth > ZEL_MAX_GROUP_DEPTH + 1) return nullptr;
unpack-no-store-check  | src/pattern_unpack.cpp | if (keys[*p].stores == KEY_STORES) [[likely]] { | if (true) [[likely]] {
unpack-key-stores      | src/pattern_model.cpp  | path.stores = _zelP_storable_by_key(entry, wire_type) ? 1 : 0; | path.stores = 1;
unpack-malformed-index | src/pattern_unpack.cpp | return malformed(call->pattern, call->bytes, atoms_before(call, p), p); | return malformed(call->pattern, call->bytes, atoms_before(call, p) + 1, p);
unpack-delimited-int   | src/pattern_unpack.cpp | if (delimited \|\| op == STORE_FAIL) return false; | if (op == STORE_FAIL) return false;
unpack-number-as-text  | src/pattern_unpack.cpp | if (!delimited) return false;\n  } else if (delimited) { | if (false) return false;\n  } else if (delimited) {
unpack-slice-needs-ld  | src/pattern_unpack.cpp | if (Write && delimited) _zelP_store_slot(slot, atom_slice(input, atom));\n    return delimited; | if (Write && delimited) _zelP_store_slot(slot, atom_slice(input, atom));\n    return true;
unpack-key-number-16   | src/pattern_model.cpp  | if (number < 0 \|\| number > 15 \|\| | if (number < 0 \|\| number > 16 \|\|
unpack-key-named-twice | src/pattern_model.cpp  | number > 15 \|\| table[number] - 1 != i) continue; | number > 15) continue;
unpack-run-count       | src/pattern_unpack.cpp | if (atom.wire_id != key) break; | if (atom.wire_id == -1) break;
unpack-defaults-word   | src/pattern_unpack.cpp | if (word == ALL_SEEN) continue; | if (word != 0) continue;
unpack-negative-length | src/pattern_unpack.cpp | if (input->len < 0 \|\| input->buffer == nullptr) [[unlikely]] { | if (input->buffer == nullptr) [[unlikely]] {
unpack-run-fixed-bound | src/pattern_runs.cpp   | p = _zelC_fixed<8>(p + 1, end, &low, &hi); | p = _zelC_fixed<8, false>(p + 1, end, &low, &hi);
unpack-run-varint-end  | src/pattern_runs.cpp   | p = _zelC_varint(p + 1, end, &low, &hi); | p = _zelC_varint<false>(p + 1, end, &low, &hi);
unpack-run-count-width | src/pattern_runs.cpp   | q += 1 + Width; | q += Width;
unpack-run-first-block | src/pattern_runs.cpp   | total == 3 ? 4 : total); | total == 3 ? 3 : total);
pack-stretch-width     | src/pattern_pack.cpp   | Form == FORM_FIXED64                             ? 8 | Form == FORM_FIXED64                             ? 7
pack-stretch-one-more  | src/pattern_pack.cpp   | i + static_cast<int32_t>(fits); | i + static_cast<int32_t>(fits) + 1;
register-empty-set     | src/register.cpp | if (count == 0) {\n    error = "register empty"; | if (count < 0) {\n    error = "register empty";
register-open-fails    | src/register.cpp | if (set == nullptr)\n    return _zelP_error | if (false)\n    return _zelP_error
default-octal-digits   | src/register_defaults.cpp | for (int k = 0; k < 2 && p + 1 < end | for (int k = 0; k < 1 && p + 1 < end
default-hex-without    | src/register_defaults.cpp | if (p + 1 >= end \|\| hex_digit(p[1]) < 0) return p; | if (p + 1 >= end) return p;
default-escape-tab     | src/register_defaults.cpp | static constexpr char FROM[] = "abfnrtv | static constexpr char FROM[] = "abfnrxv
default-backslash-end  | src/register_defaults.cpp | } else if (++p == end \|\| *p == '\0') { | } else if (++p == end) {
LIST
}

# The tests run per mutation: the unit tests and the fuzz replays (not the
# slow-input checks, the tool and install checks, the examples or the
# conformance run, which take long and add no check of these paths).
exclude='^(fuzz_slow_|zel_tool_|install_|example_|conformance|zel_shared_)'

check_only=0
wanted=()
for arg in "$@"; do
  if [ "$arg" = --check ]; then check_only=1; else wanted+=("$arg"); fi
done

# Applies mutation text -> replacement to file (in the tree at $1); fails
# unless the text occurs exactly once.
apply() {
  python3 - "$@" <<'PY'
import sys
root, path, text, repl = sys.argv[1:5]
text = text.replace("\\n", "\n").replace("\\|", "|")
repl = repl.replace("\\n", "\n").replace("\\|", "|")
name = root + "/" + path
with open(name) as f:
    s = f.read()
n = s.count(text)
if n != 1:
    sys.exit("%s: the text occurs %d times, not once: %r" % (path, n, text))
with open(name, "w") as f:
    f.write(s.replace(text, repl))
PY
}

# The mutation lines, split at " | " (a "\|" inside a field is a literal |).
mapfile -t lines < <(mutations | sed -e 's/\\|/\x01/g')
ids=() files=() texts=() repls=()
for line in "${lines[@]}"; do
  IFS='|' read -r id file text repl <<<"$line"
  trim() { local s=$1; s=${s#"${s%%[![:space:]]*}"}; s=${s%"${s##*[![:space:]]}"}; printf '%s' "${s//$'\x01'/\\|}"; }
  ids+=("$(trim "$id")") files+=("$(trim "$file")") texts+=("$(trim "$text")")
  repls+=("$(trim "$repl")")
done

selected=()
for i in "${!ids[@]}"; do
  if [ ${#wanted[@]} -eq 0 ] || [[ " ${wanted[*]} " == *" ${ids[$i]} "* ]]; then selected+=("$i"); fi
done
if [ ${#selected[@]} -eq 0 ]; then
  echo "mutate.sh: no mutation matches: ${wanted[*]}" >&2
  exit 2
fi

# A scratch copy of the working tree (committed or not, without build/) in
# $1/tree, and of its src/ in $1/pristine, from which each mutated file is
# restored (the working tree may change meanwhile).
make_copy() {
  local dir=$1
  rm -rf "$dir/tree" "$dir/pristine"
  mkdir -p "$dir/tree" "$dir/pristine"
  git ls-files -z -co --exclude-standard | grep -zv '^build/' | tar --null -T - -cf - |
    tar -x -C "$dir/tree"
  cp -a "$dir/tree/src" "$dir/pristine/src"
}

if [ $check_only = 1 ]; then
  dir=$work/check
  rm -rf "$dir"
  make_copy "$dir"
  status=0
  for i in "${selected[@]}"; do
    if apply "$dir/tree" "${files[$i]}" "${texts[$i]}" "${repls[$i]}"; then
      echo "applies  ${ids[$i]}"
    else
      echo "BROKEN   ${ids[$i]}"
      status=1
    fi
    cp "$dir/pristine/${files[$i]}" "$dir/tree/${files[$i]}"
  done
  exit $status
fi

# Runs the mutations i with i % copies == $1 in copy $1, one result line
# each in $work/results.$1: index, verdict, the failing tests.
run_copy() {
  local c=$1 dir=$work/copy$1 out=$work/results.$1
  : >"$out"
  make_copy "$dir"
  if ! cmake -S "$dir/tree" -B "$dir/build" -DCMAKE_BUILD_TYPE=Release -DZEL_SANITIZE=OFF \
      -DZEL_BUILD_TESTS=ON -DZEL_STRICT_WARNINGS=OFF >"$dir/configure.log" 2>&1; then
    echo "mutate.sh: configuring copy $c failed (see $dir/configure.log)" >&2
    return 1
  fi
  local k=0 i
  for i in "${selected[@]}"; do
    if [ $((k++ % copies)) -ne "$c" ]; then continue; fi
    local file=${files[$i]} log=$dir/${ids[$i]}.log verdict failed=""
    if ! apply "$dir/tree" "$file" "${texts[$i]}" "${repls[$i]}" >"$log" 2>&1; then
      verdict="does not apply"
    elif ! cmake --build "$dir/build" -j "$jobs" >>"$log" 2>&1; then
      verdict="build failed"
    else
      ctest --test-dir "$dir/build" -j "$jobs" -E "$exclude" --timeout 120 >>"$log" 2>&1
      # A check failed: "***Failed" (GoogleTest or a replay exiting non-zero
      # after its own report). Crashes and timeouts say otherwise.
      failed=$(grep -E '\*\*\*Failed' "$log" | sed -E 's/.*Test +#[0-9]+: ([^ ]+) .*/\1/' |
        head -n 3 | tr '\n' ' ')
      if [ -n "$failed" ]; then
        verdict=killed
      elif grep -qE '\*\*\*Exception|SEGFAULT|Subprocess aborted|Child aborted' "$log"; then
        verdict=crashed
      elif grep -q '\*\*\*Timeout' "$log"; then
        verdict=timeout
      else
        verdict=SURVIVED
      fi
    fi
    cp "$dir/pristine/$file" "$dir/tree/$file"
    echo "$i|$verdict|$failed" >>"$out"
    echo "  ${ids[$i]}: $verdict" >&2
  done
}

mkdir -p "$work"
echo "mutate.sh: ${#selected[@]} mutations, $copies copies, $jobs jobs each (logs in $work)"
pids=()
for ((c = 0; c < copies; ++c)); do
  run_copy "$c" &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done

declare -A verdict_of failed_of
for ((c = 0; c < copies; ++c)); do
  while IFS='|' read -r i verdict failed; do
    verdict_of[$i]=$verdict
    failed_of[$i]=$failed
  done <"$work/results.$c"
done
killed=0 other=0
printf '\n%-24s %-16s %s\n' mutation verdict "killed by (first tests that failed)"
for i in "${selected[@]}"; do
  v=${verdict_of[$i]:-not run}
  printf '%-24s %-16s %s\n' "${ids[$i]}" "$v" "${failed_of[$i]:-}"
  if [ "$v" = killed ]; then killed=$((killed + 1)); else other=$((other + 1)); fi
done
echo
echo "mutate.sh: $killed of ${#selected[@]} killed by a test's check, $other not"
[ $other -eq 0 ]
