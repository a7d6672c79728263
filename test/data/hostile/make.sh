#!/bin/sh
# Rebuilds the committed inputs of this directory: the .pb files of the .proto
# files with protoc (Debian's protobuf-compiler 3.21), the hand-made sets and
# messages with make.py. Run it from anywhere.
set -e
cd "$(dirname "$0")"
for name in override override_all alias host presence ext_first ext_second; do
  protoc --descriptor_set_out=$name.pb -I. $name.proto
done
protoc --include_imports --descriptor_set_out=options.pb -I. -I/usr/include options.proto
protoc --encode=google.protobuf.Struct -I/usr/include google/protobuf/struct.proto \
  <struct_as_set.txt >struct_as_set.pb
python3 make.py chain 1000 reverse chain_reverse_1000.pb
python3 make.py sparse 1000 sparse_1000.pb
python3 make.py atoms 1000 1000 atoms_1000.pb
python3 make.py kdl 25000 90 100 kdl_25000_90_100.pb
python3 make.py kdl 100 10 20 kdl_100_10_20.pb
python3 make.py extend 1000 extend_1000.pb
python3 make.py redeclare 1000 redeclare_1000.pb
