#!/bin/sh
# The zel tool against protoc: `zel decode` must print byte for byte what
# `protoc --decode` prints, and `zel decode-raw` what `protoc --decode_raw`
# prints, for every message of the conformance corpus and for descriptor
# sets that protoc makes of the .proto files libprotobuf-dev installs. The
# other way, `zel encode` must write byte for byte what `protoc --encode`
# writes for each text that `protoc --decode` printed and `zel decode`
# printed alike (so decode then encode is the identity wherever it is for
# protoc).
#
# usage: text_check.sh ZEL PROTOC CONFORMANCE CONF_PROTO_DIR PROTO_INCLUDE WORK
set -u
zel=$1 protoc=$2 conformance=$3 conf=$4 include=$5 work=$6

rm -rf "$work"
mkdir -p "$work/corpus" "$work/sets"
compared=0
differ=0
refused=0

# check WHAT EXPECTED ACTUAL: counts one comparison, reports a difference.
check() {
  compared=$((compared + 1))
  if ! cmp -s "$2" "$3"; then
    differ=$((differ + 1))
    if [ "$differ" -le 5 ]; then
      echo "DIFFERENT: $1"
      diff "$2" "$3" | head -10
    fi
  fi
}

# encode WHAT TYPE SET DIR PROTOS...: encodes $work/expected.txt with protoc
# --encode=TYPE (run in DIR with PROTOS) and with zel encode SET TYPE. Alike
# when both write the same bytes, or both refuse the text (a message that
# lacks a required field).
encode() {
  what=$1 type=$2 set=$3 dir=$4
  shift 4
  (cd "$dir" && "$protoc" --encode="$type" "$@") < "$work/expected.txt" > "$work/expected.bin" 2>/dev/null
  expected_status=$?
  "$zel" encode "$set" "$type" < "$work/expected.txt" > "$work/actual.bin" 2> "$work/error.txt"
  actual_status=$?
  if [ "$expected_status" -ne 0 ] && [ "$actual_status" -ne 0 ]; then
    compared=$((compared + 1))
    refused=$((refused + 1))
    return
  fi
  if [ "$expected_status" -eq 0 ] && [ "$actual_status" -eq 0 ] &&
    cmp -s "$work/expected.bin" "$work/actual.bin"; then
    compared=$((compared + 1))
    return
  fi
  compared=$((compared + 1))
  differ=$((differ + 1))
  if [ "$differ" -le 5 ]; then
    echo "DIFFERENT: $what (protoc exit $expected_status, zel exit $actual_status)"
    head -3 "$work/error.txt"
    od -An -tx1 "$work/expected.bin" | head -3 | sed 's/^/  protoc: /'
    od -An -tx1 "$work/actual.bin" | head -3 | sed 's/^/  zel:    /'
  fi
}

# 1. The conformance corpus, with the schemas it was made from.
if ! "$conformance" --corpus "$work/corpus" > "$work/conformance.log" 2>&1; then
  echo "the conformance run that writes the corpus failed:"
  tail -20 "$work/conformance.log"
  exit 1
fi
protos="common.proto all.proto p3.proto legacy.proto"
# shellcheck disable=SC2086
"$protoc" -I"$conf" --include_imports --descriptor_set_out="$work/conformance.pb" $protos || exit 1
messages=0
while read -r file type; do
  in="$work/corpus/$file"
  # shellcheck disable=SC2086
  (cd "$conf" && "$protoc" --decode="$type" $protos) < "$in" > "$work/expected.txt" 2>/dev/null
  "$zel" decode "$work/conformance.pb" "$type" "$in" > "$work/actual.txt"
  check "zel decode $type corpus/$file" "$work/expected.txt" "$work/actual.txt"
  if cmp -s "$work/expected.txt" "$work/actual.txt"; then
    # shellcheck disable=SC2086
    encode "zel encode $type of corpus/$file as text" "$type" "$work/conformance.pb" "$conf" $protos
  fi
  "$protoc" --decode_raw < "$in" > "$work/expected.txt" 2>/dev/null
  "$zel" decode-raw "$in" > "$work/actual.txt"
  check "zel decode-raw corpus/$file" "$work/expected.txt" "$work/actual.txt"
  messages=$((messages + 1))
done < "$work/corpus/index.txt"

# 2. Descriptor sets of the installed .proto files, with and without source
# information, read as google.protobuf.FileDescriptorSet.
"$protoc" -I"$include" --include_imports --descriptor_set_out="$work/descriptor.pb" \
  google/protobuf/descriptor.proto || exit 1
sets=0
for proto in "$include"/google/protobuf/*.proto; do
  name=$(basename "$proto" .proto)
  for info in "" --include_source_info; do
    set="$work/sets/$name$info.pb"
    "$protoc" -I"$include" --include_imports $info --descriptor_set_out="$set" \
      "google/protobuf/$name.proto" || exit 1
    (cd "$include" && "$protoc" --decode=google.protobuf.FileDescriptorSet \
      google/protobuf/descriptor.proto) < "$set" > "$work/expected.txt"
    "$zel" decode "$work/descriptor.pb" google.protobuf.FileDescriptorSet "$set" > "$work/actual.txt"
    check "zel decode google.protobuf.FileDescriptorSet sets/$name$info.pb" \
      "$work/expected.txt" "$work/actual.txt"
    encode "zel encode google.protobuf.FileDescriptorSet of sets/$name$info.pb as text" \
      google.protobuf.FileDescriptorSet "$work/descriptor.pb" "$include" google/protobuf/descriptor.proto
    "$protoc" --decode_raw < "$set" > "$work/expected.txt"
    "$zel" decode-raw "$set" > "$work/actual.txt"
    check "zel decode-raw sets/$name$info.pb" "$work/expected.txt" "$work/actual.txt"
    sets=$((sets + 1))
  done
done

# 3. Unknown fields and groups: the descriptor sets above read with a schema
# that declares a few of their fields (one in another wire type), and a
# message with groups that protoc encodes, read with and without them.
cat > "$work/partial.proto" <<'PROTO'
syntax = "proto2";
package zelcheck;
message Set { repeated File file = 1; }
message File {
  optional string name = 1;
  optional fixed32 package = 2;
  repeated Message message_type = 4;
}
message Message { optional string name = 1; }
message Groups {
  optional int32 a = 1;
  optional group G = 2 {
    optional int32 b = 1;
    repeated string c = 2;
    optional group Inner = 3 { optional sint64 d = 1; }
  }
  repeated group R = 3 { optional fixed64 e = 1; }
}
message NoGroups { optional int32 a = 1; }
PROTO
"$protoc" -I"$work" --descriptor_set_out="$work/partial.pb" partial.proto || exit 1
for set in "$work"/sets/*.pb; do
  (cd "$work" && "$protoc" --decode=zelcheck.Set partial.proto) < "$set" > "$work/expected.txt"
  "$zel" decode "$work/partial.pb" zelcheck.Set "$set" > "$work/actual.txt"
  check "zel decode zelcheck.Set $(basename "$set")" "$work/expected.txt" "$work/actual.txt"
done
echo 'a: 1 G { b: 2 c: "x" c: "y\001" Inner { d: -3 } } R { e: 4 } R { }' |
  (cd "$work" && "$protoc" --encode=zelcheck.Groups partial.proto) > "$work/groups.bin" || exit 1
for type in Groups NoGroups; do
  (cd "$work" && "$protoc" --decode=zelcheck.$type partial.proto) < "$work/groups.bin" > "$work/expected.txt"
  "$zel" decode "$work/partial.pb" zelcheck.$type "$work/groups.bin" > "$work/actual.txt"
  check "zel decode zelcheck.$type groups.bin" "$work/expected.txt" "$work/actual.txt"
done

echo "zel vs protoc: $messages corpus messages and $sets descriptor sets, $compared outputs compared, $differ different"
echo "  ($refused texts refused by both protoc --encode and zel encode)"
[ "$differ" -eq 0 ]
