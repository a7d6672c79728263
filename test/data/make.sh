#!/bin/sh
# Rebuilds the committed descriptor sets of this directory with protoc
# (Debian's protobuf-compiler 3.21); run it from anywhere.
set -e
cd "$(dirname "$0")"
for name in nested nopkg base middle top defaults extensions ext_user rules bare; do
  protoc --descriptor_set_out=$name.pb -I. $name.proto
done
protoc --include_imports --descriptor_set_out=top_all.pb -I. top.proto
protoc --include_imports --descriptor_set_out=descriptor.pb -I/usr/include \
  /usr/include/google/protobuf/descriptor.proto
protoc --include_imports --descriptor_set_out=json.pb -I../../conformance/json -I/usr/include \
  json.proto
protoc --include_imports --descriptor_set_out=text_in.pb -I. -I/usr/include text_in.proto text_in3.proto
