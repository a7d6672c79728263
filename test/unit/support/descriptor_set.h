// Test-side builders of serialized descriptor sets, written with the wire
// builder so that registration tests and the fuzz targets can make any set,
// also ones protoc would refuse (fields sharing a name, unknown types, odd
// labels):
//   set_of({file_proto("a.proto", "p", {}, {message_proto("M", {{"x", 1, 1, TYPE_INT32}})})})
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "wire.h"
#include "wire_builder.h"

// One FieldDescriptorProto.
struct FieldProto {
  std::string name;
  int number;
  int label;  // descriptor label, 1 to 3
  int type;
  std::string type_name = {};
  std::string extendee = {};
  int packed = -1;                 // options.packed when not negative
  std::string default_value = {};  // the default's text, when not empty
};

inline std::string field_proto(const FieldProto &f) {
  Wire w;
  w.bytes(1, f.name).varint(3, f.number).varint(4, f.label).varint(5, f.type);
  if (!f.type_name.empty() || f.type == TYPE_MESSAGE) w.bytes(6, f.type_name);
  if (!f.default_value.empty()) w.bytes(7, f.default_value);
  if (!f.extendee.empty()) w.bytes(2, f.extendee);
  if (f.packed >= 0) w.message(8, Wire().varint(2, f.packed));
  return w.str();
}

// A DescriptorProto named `name` with `fields`; `nested` are message_proto
// results declared inside it.
inline std::string message_proto(const std::string &name, const std::vector<FieldProto> &fields,
                                 const std::vector<std::string> &nested = {}) {
  Wire w;
  w.bytes(1, name);
  for (const FieldProto &f : fields) w.bytes(2, field_proto(f));
  for (const std::string &m : nested) w.bytes(3, m);
  return w.str();
}

// An EnumDescriptorProto named `name` with its values, name and number, in
// declaration order.
inline std::string enum_proto(const std::string &name,
                              const std::vector<std::pair<std::string, int32_t>> &values) {
  Wire w;
  w.bytes(1, name);
  for (const auto &[value, number] : values) {
    w.message(2, Wire().bytes(1, value).varint(2, static_cast<uint64_t>(int64_t{number})));
  }
  return w.str();
}

// A FileDescriptorProto; `messages` are message_proto results, `enums`
// enum_proto results.
inline std::string file_proto(const std::string &name, const std::string &package,
                              const std::vector<std::string> &deps,
                              const std::vector<std::string> &messages,
                              const std::vector<FieldProto> &extensions = {},
                              const std::vector<std::string> &enums = {}) {
  Wire w;
  w.bytes(1, name);
  if (!package.empty()) w.bytes(2, package);
  for (const std::string &d : deps) w.bytes(3, d);
  for (const std::string &m : messages) w.bytes(4, m);
  for (const std::string &e : enums) w.bytes(5, e);
  for (const FieldProto &e : extensions) w.bytes(7, field_proto(e));
  return w.str();
}

// A FileDescriptorSet of `files` (file_proto results).
inline std::string set_of(const std::vector<std::string> &files) {
  Wire w;
  for (const std::string &f : files) w.bytes(1, f);
  return w.str();
}
