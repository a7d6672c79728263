#!/bin/sh
# The zel tool's commands and exit statuses: 0 with output for good input,
# 1 with one line on stderr for bad input, 2 for usage errors.
#
# usage: cli_check.sh ZEL EXAMPLES_DIR WORK
set -u
zel=$1 examples=$2 work=$3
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

# zel encode: text on standard input, the message's bytes on standard output.
expect 0 '^1: "Ada"$' sh -c "printf 'name: \"Ada\" id: 7' | \"$zel\" encode \"$set_pb\" example.Person | \"$zel\" decode-raw"
expect 0 '^id: 7$' sh -c "printf 'id: 7' | \"$zel\" encode \"$set_pb\" example.Person | \"$zel\" decode \"$set_pb\" example.Person"
expect 1 "standard input: not a example.Person in text format: text_parse unknown field: line 2 column 1" \
  sh -c "printf 'id: 7\nnmae: 1' | \"$zel\" encode \"$set_pb\" example.Person"
expect 1 "no message type example.Nobody" sh -c "printf '' | \"$zel\" encode \"$set_pb\" example.Nobody"
expect 2 'encode takes' "$zel" encode "$set_pb"

[ "$failures" -eq 0 ] && echo "zel tool: all checks passed"
[ "$failures" -eq 0 ]
