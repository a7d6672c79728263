// The schema the fuzz targets decode against, built as a serialized
// FileDescriptorSet with the test-side wire builder (no protoc needed): the
// message fz.Rich has every field type optional, repeated and packed, nested
// and recursive messages, an enum with negative values, defaults, a group, the
// largest field number and an extension; fz.Small nests; fz.Dup declares one
// field name four times, as only hand-made descriptor sets can.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wire_builder.h"
#include "zel.h"

namespace fuzz_schema {

constexpr const char *kRich = "fz.Rich";
constexpr const char *kEntry = "fz.Rich.Entry";
constexpr const char *kSmall = "fz.Small";
// Four fields of one name: registration keeps them all, so the reader meets
// one name under several numbers, labels and types.
constexpr const char *kDup = "fz.Dup";

enum : int { OPTIONAL = 1, REQUIRED = 2, REPEATED = 3 };

inline bool packable(int type) { return type != 9 && type != 10 && type != 11 && type != 12; }

struct Field {
  std::string name;
  int number;
  int label;
  int type;
  std::string type_name;  // for message and enum fields
  std::string default_value;
  bool packed;
};

// A field name: the letter, then the number. Appended rather than built with
// operator+ on a literal, which g++ 12 inlines into a false -Wrestrict.
inline std::string numbered(char letter, int number) {
  std::string name(1, letter);
  name += std::to_string(number);
  return name;
}

// Every field of fz.Rich, in declaration order.
inline std::vector<Field> rich_fields() {
  std::vector<Field> fields;
  auto ref = [](int type) -> std::string {
    return type == 11 ? ".fz.Rich" : type == 14 ? ".fz.Sign" : "";
  };
  for (int type = 1; type <= 18; ++type) {
    if (type == 10) continue;
    fields.push_back({numbered('o', type), type, OPTIONAL, type, ref(type), "", false});
    fields.push_back({numbered('r', type), 20 + type, REPEATED, type, ref(type), "", false});
    if (packable(type))
      fields.push_back({numbered('p', type), 40 + type, REPEATED, type, ref(type), "", true});
  }
  fields.push_back({"entries", 60, REPEATED, 11, ".fz.Rich.Entry", "", false});
  fields.push_back({"d_int", 61, OPTIONAL, 5, "", "-5", false});
  fields.push_back({"d_str", 62, OPTIONAL, 9, "", "x y", false});
  fields.push_back({"d_real", 63, OPTIONAL, 1, "", "2.5", false});
  fields.push_back({"d_enum", 64, OPTIONAL, 14, ".fz.Sign", "BIG", false});
  fields.push_back({"d_bytes", 65, OPTIONAL, 12, "", "\\000\\377z", false});
  fields.push_back({"d_u64", 66, OPTIONAL, 4, "", "18446744073709551615", false});
  fields.push_back({"g", 10, OPTIONAL, 10, "", "", false});
  fields.push_back({"big", 536870911, OPTIONAL, 5, "", "", false});
  return fields;
}

inline Wire field_proto(const Field &f) {
  Wire w;
  w.bytes(1, f.name).varint(3, static_cast<uint32_t>(f.number)).varint(4, f.label).varint(5, f.type);
  if (!f.type_name.empty()) w.bytes(6, f.type_name);
  if (!f.default_value.empty()) w.bytes(7, f.default_value);
  if (f.packed) w.message(8, Wire().varint(2, 1));
  return w;
}

inline std::string descriptor_set() {
  Wire rich;
  rich.bytes(1, "Rich");
  for (const Field &f : rich_fields()) rich.message(2, field_proto(f));
  Wire entry;
  entry.bytes(1, "Entry")
      .message(2, field_proto({"key", 1, OPTIONAL, 9, "", "", false}))
      .message(2, field_proto({"value", 2, OPTIONAL, 11, ".fz.Rich", "", false}))
      .message(2, field_proto({"n", 3, OPTIONAL, 18, "", "", false}));
  rich.message(3, entry);

  Wire small;
  small.bytes(1, "Small")
      .message(2, field_proto({"a", 1, OPTIONAL, 5, "", "", false}))
      .message(2, field_proto({"kids", 2, REPEATED, 11, ".fz.Small", "", false}))
      .message(2, field_proto({"s", 3, OPTIONAL, 9, "", "", false}));

  Wire dup;
  dup.bytes(1, "Dup")
      .message(2, field_proto({"x", 1, OPTIONAL, 2, "", "", false}))
      .message(2, field_proto({"x", 2, REPEATED, 2, "", "", true}))
      .message(2, field_proto({"x", 3, REPEATED, 9, "", "", false}))
      .message(2, field_proto({"x", 4, OPTIONAL, 11, ".fz.Dup", "", false}));

  Wire sign;
  sign.bytes(1, "Sign")
      .message(2, Wire().bytes(1, "NEG").varint(2, static_cast<uint64_t>(int64_t{-1})))
      .message(2, Wire().bytes(1, "ZERO").varint(2, 0))
      .message(2, Wire().bytes(1, "BIG").varint(2, 300))
      .message(2, Wire().bytes(1, "MIN").varint(2, static_cast<uint64_t>(int64_t{INT32_MIN})));

  Wire extension = field_proto({"ext", 100, OPTIONAL, 17, "", "", false});
  extension.bytes(2, ".fz.Rich");

  Wire file;
  file.bytes(1, "fz.proto").bytes(2, "fz").message(4, rich).message(4, small).message(4, dup).message(5, sign).message(7, extension);
  return Wire().message(1, file).str();
}

// A registry holding the schema; the caller deletes it.
inline zel_registry *new_registry() {
  zel_registry *registry = zel_new();
  static const std::string set = descriptor_set();
  zel_slice slice = slice_of(set);
  if (zel_register(registry, &slice) != 0) __builtin_trap();
  zel_error(registry);
  return registry;
}

}  // namespace fuzz_schema
