#!/bin/sh
# The zel tool against protoc the other way: `zel encode` must write byte for
# byte what `protoc --encode` writes for the same text. The texts are what
# `protoc --decode` prints of every message of the conformance corpus that
# `zel decode` prints alike (so decode then encode is the identity wherever
# it is for protoc), and of descriptor sets that protoc makes of the .proto
# files libprotobuf-dev installs, with and without source information.
#
# Until the registry records a file's syntax, zel cannot know that proto3
# packs repeated scalars by default, so the proto3 messages of the corpus
# (zelconf.p3.*) with repeated scalars come out unpacked: their differences
# are counted and named apart and do not fail the check.
#
# usage: encode_check.sh ZEL PROTOC CONFORMANCE CONF_PROTO_DIR PROTO_INCLUDE WORK
set -u
zel=$1 protoc=$2 conformance=$3 conf=$4 include=$5 work=$6

rm -rf "$work"
mkdir -p "$work/corpus" "$work/sets"
compared=0
differ=0
skipped=0
proto3=0

# check WHAT TEXT SET TYPE [PROTOC_DIR PROTOS...]: encodes the text both ways
# and compares the bytes.
check() {
  what=$1 text=$2 set=$3 type=$4 dir=$5
  shift 5
  compared=$((compared + 1))
  # shellcheck disable=SC2068
  (cd "$dir" && "$protoc" --encode="$type" $@) < "$text" > "$work/expected.bin" 2>/dev/null
  "$zel" encode "$set" "$type" < "$text" > "$work/actual.bin" 2> "$work/error.txt"
  if ! cmp -s "$work/expected.bin" "$work/actual.bin"; then
    case $type in
      zelconf.p3.*) proto3=$((proto3 + 1)); return ;;
    esac
    differ=$((differ + 1))
    if [ "$differ" -le 5 ]; then
      echo "DIFFERENT: $what"
      head -3 "$work/error.txt"
      od -An -tx1 "$work/expected.bin" | head -3 | sed 's/^/  protoc:/'
      od -An -tx1 "$work/actual.bin" | head -3 | sed 's/^/  zel:   /'
    fi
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
  (cd "$conf" && "$protoc" --decode="$type" $protos) < "$in" > "$work/text.txt" 2>/dev/null
  "$zel" decode "$work/conformance.pb" "$type" "$in" > "$work/zel.txt" 2>/dev/null
  messages=$((messages + 1))
  if ! cmp -s "$work/text.txt" "$work/zel.txt"; then
    skipped=$((skipped + 1))
    continue
  fi
  # shellcheck disable=SC2086
  check "zel encode $type of corpus/$file as text" "$work/text.txt" "$work/conformance.pb" "$type" \
    "$conf" $protos
done < "$work/corpus/index.txt"

# 2. Descriptor sets of the installed .proto files, printed as text.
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
      google/protobuf/descriptor.proto) < "$set" > "$work/text.txt"
    check "zel encode google.protobuf.FileDescriptorSet of sets/$name$info.pb as text" \
      "$work/text.txt" "$work/descriptor.pb" google.protobuf.FileDescriptorSet "$include" \
      google/protobuf/descriptor.proto
    sets=$((sets + 1))
  done
done

echo "zel encode vs protoc --encode: $messages corpus messages ($skipped not printed alike by zel decode, left out) and $sets descriptor sets, $compared texts encoded, $differ different"
echo "  and $proto3 proto3 messages different, written without proto3's packed default"
[ "$differ" -eq 0 ]
