#!/bin/sh
# The zel tool's commands and exit statuses: 0 with output for good input,
# 1 with one line on stderr for bad input, 2 for usage errors.
#
# usage: cli_check.sh ZEL EXAMPLES_DIR TEST_DATA_DIR WORK
set -u
zel=$1 examples=$2 data=$3 work=$4
rm -rf "$work"
mkdir -p "$work"
failures=0

# expect STATUS PATTERN COMMAND...: the command exits with STATUS and its
# standard output and error together match the grep pattern PATTERN.
expect() {
  want=$1 pattern=$2
  shift 2
  "$@" > "$work/out.txt" 2>&1
  status=$?
  if [ "$status" -ne "$want" ] || ! grep -q -- "$pattern" "$work/out.txt"; then
    echo "FAILED (exit $status, wanted $want, /$pattern/): $*"
    head -5 "$work/out.txt"
    failures=$((failures + 1))
  fi
}

set_pb=$examples/person.pb
msg=$examples/person.bin
expect 0 'usage: zel decode' "$zel" --help
expect 0 '^zel [0-9]*\.[0-9]*\.[0-9]*$' "$zel" --version
expect 0 '^name: "Ada"$' "$zel" decode "$set_pb" example.Person "$msg"
expect 0 '^  mobile: true$' sh -c "\"$zel\" decode \"$set_pb\" example.Person < \"$msg\""
expect 0 '^1: "Ada"$' "$zel" decode-raw "$msg"
expect 0 '^4: 2$' sh -c "\"$zel\" decode-raw < \"$msg\""
expect 0 '^  repeated example.Person.Phone phones = 5$' "$zel" types "$set_pb"
expect 0 '^  KIND_COLLEAGUE = 2$' "$zel" types "$set_pb"
if "$zel" types "$set_pb" | grep -q google.protobuf; then
  echo "FAILED: zel types lists the built-in schema's types"
  failures=$((failures + 1))
fi
# JSON: decode --json prints what encode --json reads back to the same bytes.
expect 0 '^{"name":"Ada",' "$zel" decode --json "$set_pb" example.Person "$msg"
"$zel" decode --json "$set_pb" example.Person "$msg" > "$work/person.json"
"$zel" encode --json "$set_pb" example.Person "$work/person.json" > "$work/person.bin"
"$zel" decode "$set_pb" example.Person "$work/person.bin" > "$work/again.txt"
"$zel" decode "$set_pb" example.Person "$msg" > "$work/first.txt"
if ! cmp -s "$work/again.txt" "$work/first.txt"; then
  echo "FAILED: encode --json of decode --json does not give the message back"
  failures=$((failures + 1))
fi
expect 1 'line 1, column 2 (byte 1)' sh -c "echo '{x' | \"$zel\" encode --json \"$set_pb\" example.Person"
expect 2 'usage: zel decode' "$zel" decode --json "$set_pb"
# Usage errors.
expect 2 'usage:' "$zel"
expect 2 'unknown command' "$zel" frobnicate
expect 2 'decode takes' "$zel" decode "$set_pb"
expect 2 'types takes' "$zel" types
# Bad input: one line that names the file.
printf '\016' > "$work/bad.bin"
printf '\012\005ab' > "$work/short.bin"
expect 1 "bad.bin: not a protobuf message" "$zel" decode-raw "$work/bad.bin"
expect 1 "short.bin: not a example.Person message" "$zel" decode "$set_pb" example.Person "$work/short.bin"
expect 1 "no message type example.Nobody" "$zel" decode "$set_pb" example.Nobody "$msg"
expect 1 "missing.pb: " "$zel" types "$work/missing.pb"
expect 1 "person.bin: not a descriptor set" "$zel" types "$msg"
lines=$("$zel" decode-raw "$work/bad.bin" 2>&1 | wc -l)
[ "$lines" -eq 1 ] || { echo "FAILED: bad input printed $lines lines"; failures=$((failures + 1)); }

# Names that say what to do: a type without its package, a set without the
# files it imports.
expect 1 "no message type Person (did you mean example.Person?)" "$zel" decode "$set_pb" Person "$msg"
expect 1 "top.pb: not a complete descriptor set: register dependency error: .* (was it made with --include_imports?)" \
  "$zel" decode "$data/top.pb" t.Top "$msg"

# varint N and wrap KEY IN OUT (KEY an octal byte): the bytes of a varint, and
# a file's bytes as a length-delimited field, for hand-made inputs.
varint() {
  v=$1
  while [ "$v" -ge 128 ]; do
    printf "\\$(printf %o $((v % 128 + 128)))"
    v=$((v / 128))
  done
  printf "\\$(printf %o "$v")"
}
wrap() {
  { printf "\\$1"; varint "$(wc -c < "$2")"; cat "$2"; } > "$3"
}

# A set whose file names types of a file it neither holds nor imports (protoc
# makes no such set, but a hand-made or edited one may): the fields that name
# them are listed on stderr, and the exit status says so.
printf '\012\001p\030\001\040\001\050\013\062\012.lib.Point' > "$work/p.bin"
printf '\012\001c\030\002\040\001\050\016\062\012.lib.Color' > "$work/c.bin"
wrap 022 "$work/p.bin" "$work/fp.bin"
wrap 022 "$work/c.bin" "$work/fc.bin"
{ printf '\012\001U'; cat "$work/fp.bin" "$work/fc.bin"; } > "$work/u.bin"
wrap 042 "$work/u.bin" "$work/mu.bin"
{ printf '\012\007u.proto\022\001u'; cat "$work/mu.bin"; } > "$work/file.bin"
wrap 012 "$work/file.bin" "$work/unresolved.pb"
printf '\020\007' > "$work/u_msg.bin"  # c = 7
expect 1 "warning: types not in the set: lib.Color (u.U.c), lib.Point (u.U.p) (was it made with --include_imports?)" \
  "$zel" decode "$work/unresolved.pb" u.U "$work/u_msg.bin"
expect 1 '^c: 7$' "$zel" decode "$work/unresolved.pb" u.U "$work/u_msg.bin"

# decode prints as it goes: 1 MiB of a repeated enum 99 messages deep prints
# 109 MB of text (each value indented by 196 spaces) within 48 MiB of address
# space, where building the whole text first took 119 MB. Sanitizer builds
# reserve far more address space than that and skip the bound.
printf '\030\003' > "$work/deep.bin"
while [ "$(wc -c < "$work/deep.bin")" -lt 1048576 ]; do
  cat "$work/deep.bin" "$work/deep.bin" > "$work/next.bin"
  mv "$work/next.bin" "$work/deep.bin"
done
i=0
while [ $i -lt 49 ]; do  # a.b.M.n (N), then N.back (M)
  wrap 022 "$work/deep.bin" "$work/next.bin"
  wrap 012 "$work/next.bin" "$work/deep.bin"
  i=$((i + 1))
done
if (ulimit -v 49152 && "$zel" --version) > /dev/null 2>&1; then
  (ulimit -v 49152 && "$zel" decode "$data/nested.pb" a.b.M "$work/deep.bin") > "$work/deep.txt" 2>&1
  status=$?
  values=$(grep -c '^ \{196\}es: E_FIRST$' "$work/deep.txt")
  if [ "$status" -ne 0 ] || [ "$values" -ne 524288 ]; then
    echo "FAILED (exit $status, $values of 524288 values): zel decode of 99 levels within 48 MiB"
    tail -2 "$work/deep.txt" | cut -c 1-200
    failures=$((failures + 1))
  fi
else
  echo "skipped: the 48 MiB bound of zel decode (this build reserves more address space)"
fi

# zel encode: text on standard input, the message's bytes on standard output.
expect 0 '^1: "Ada"$' sh -c "printf 'name: \"Ada\" id: 7' | \"$zel\" encode \"$set_pb\" example.Person | \"$zel\" decode-raw"
expect 0 '^id: 7$' sh -c "printf 'id: 7' | \"$zel\" encode \"$set_pb\" example.Person | \"$zel\" decode \"$set_pb\" example.Person"
expect 1 "standard input: not a example.Person in text format: text_parse unknown field: line 2 column 1" \
  sh -c "printf 'id: 7\nnmae: 1' | \"$zel\" encode \"$set_pb\" example.Person"
expect 1 "no message type example.Nobody" sh -c "printf '' | \"$zel\" encode \"$set_pb\" example.Nobody"
expect 2 'encode takes' "$zel" encode "$set_pb"

[ "$failures" -eq 0 ] && echo "zel tool: all checks passed"
[ "$failures" -eq 0 ]
