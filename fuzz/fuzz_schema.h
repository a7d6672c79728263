// The schema the fuzz targets decode against, built as a serialized
// FileDescriptorSet with the test-side descriptor-set builders (no protoc
// needed): the message fz.Rich has every field type optional, repeated and
// packed, nested and recursive messages, an enum with negative values,
// defaults, a group, the largest field number and an extension; fz.Small
// nests; fz.Dup declares one field name four times, as only hand-made
// descriptor sets can.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/descriptor_set.h"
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

// A field name: the letter, then the number. Appended rather than built with
// operator+ on a literal, which g++ 12 inlines into a false -Wrestrict.
inline std::string numbered(char letter, int number) {
  std::string name(1, letter);
  name += std::to_string(number);
  return name;
}

// Every field of fz.Rich, in declaration order.
inline std::vector<FieldProto> rich_fields() {
  std::vector<FieldProto> fields;
  auto ref = [](int type) -> std::string {
    return type == 11 ? ".fz.Rich" : type == 14 ? ".fz.Sign" : "";
  };
  for (int type = 1; type <= 18; ++type) {
    if (type == 10) continue;
    fields.push_back({.name = numbered('o', type),
                      .number = type,
                      .label = OPTIONAL,
                      .type = type,
                      .type_name = ref(type)});
    fields.push_back({.name = numbered('r', type),
                      .number = 20 + type,
                      .label = REPEATED,
                      .type = type,
                      .type_name = ref(type)});
    if (packable(type)) {
      fields.push_back({.name = numbered('p', type),
                        .number = 40 + type,
                        .label = REPEATED,
                        .type = type,
                        .type_name = ref(type),
                        .packed = 1});
    }
  }
  fields.push_back({.name = "entries",
                    .number = 60,
                    .label = REPEATED,
                    .type = 11,
                    .type_name = ".fz.Rich.Entry"});
  fields.push_back(
      {.name = "d_int", .number = 61, .label = OPTIONAL, .type = 5, .default_value = "-5"});
  fields.push_back(
      {.name = "d_str", .number = 62, .label = OPTIONAL, .type = 9, .default_value = "x y"});
  fields.push_back(
      {.name = "d_real", .number = 63, .label = OPTIONAL, .type = 1, .default_value = "2.5"});
  fields.push_back({.name = "d_enum",
                    .number = 64,
                    .label = OPTIONAL,
                    .type = 14,
                    .type_name = ".fz.Sign",
                    .default_value = "BIG"});
  fields.push_back({.name = "d_bytes",
                    .number = 65,
                    .label = OPTIONAL,
                    .type = 12,
                    .default_value = "\\000\\377z"});
  fields.push_back({.name = "d_u64",
                    .number = 66,
                    .label = OPTIONAL,
                    .type = 4,
                    .default_value = "18446744073709551615"});
  fields.push_back({.name = "g", .number = 10, .label = OPTIONAL, .type = 10});
  fields.push_back({.name = "big", .number = 536870911, .label = OPTIONAL, .type = 5});
  return fields;
}

inline std::string descriptor_set() {
  const std::string entry = message_proto(
      "Entry",
      {{"key", 1, OPTIONAL, 9}, {"value", 2, OPTIONAL, 11, ".fz.Rich"}, {"n", 3, OPTIONAL, 18}});
  const std::string rich = message_proto("Rich", rich_fields(), {entry});
  const std::string small = message_proto(
      "Small",
      {{"a", 1, OPTIONAL, 5}, {"kids", 2, REPEATED, 11, ".fz.Small"}, {"s", 3, OPTIONAL, 9}});
  const std::string dup =
      message_proto("Dup", {{"x", 1, OPTIONAL, 2},
                            {.name = "x", .number = 2, .label = REPEATED, .type = 2, .packed = 1},
                            {"x", 3, REPEATED, 9},
                            {"x", 4, OPTIONAL, 11, ".fz.Dup"}});
  const std::string sign =
      enum_proto("Sign", {{"NEG", -1}, {"ZERO", 0}, {"BIG", 300}, {"MIN", INT32_MIN}});
  const FieldProto extension{
      .name = "ext", .number = 100, .label = OPTIONAL, .type = 17, .extendee = ".fz.Rich"};
  return set_of({file_proto("fz.proto", "fz", {}, {rich, small, dup}, {extension}, {sign})});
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
