// The message types that the reader and writer tests share: t.All with a
// field of every type and label, defaults of every kind and unresolved
// references, t.Node for nesting, t.Outer for groups, and the enum t.Color. Pushed by hand
// through the registry's internal operations, without registration.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include "bootstrap.h"
#include "proto.h"
#include "zel.h"
#include "support/handles.h"

// The test schema, pushed by hand and resolved as registration does.

struct FieldSpec {
  const char *message;
  const char *name;
  int32_t number;
  int32_t type;
  int32_t label;
  const char *ref;      // full type name of a message or enum field
  const char *text;     // default text (string, enum value name), or null
  int64_t integer;      // integer default
  double real;          // real default
};

inline constexpr int32_t OPT = FIELD_OPTIONAL, REQ = FIELD_REQUIRED, REP = FIELD_REPEATED,
                  PCK = FIELD_PACKED;

inline constexpr FieldSpec SCHEMA[] = {
    {"t.All", "d", 1, TYPE_DOUBLE, OPT, nullptr, nullptr, 0, 0},
    {"t.All", "f", 2, TYPE_FLOAT, OPT, nullptr, nullptr, 0, 0},
    {"t.All", "i64", 3, TYPE_INT64, OPT, nullptr, nullptr, 0, 0},
    {"t.All", "u64", 4, TYPE_UINT64, OPT, nullptr, nullptr, 0, 0},
    {"t.All", "i32", 5, TYPE_INT32, OPT, nullptr, nullptr, 0, 0},
    {"t.All", "fx64", 6, TYPE_FIXED64, OPT, nullptr, nullptr, 0, 0},
    {"t.All", "fx32", 7, TYPE_FIXED32, OPT, nullptr, nullptr, 0, 0},
    {"t.All", "b", 8, TYPE_BOOL, OPT, nullptr, nullptr, 0, 0},
    {"t.All", "s", 9, TYPE_STRING, OPT, nullptr, nullptr, 0, 0},
    {"t.All", "g", 10, TYPE_GROUP, OPT, nullptr, nullptr, 0, 0},
    {"t.All", "m", 11, TYPE_MESSAGE, OPT, "t.Node", nullptr, 0, 0},
    {"t.All", "by", 12, TYPE_BYTES, OPT, nullptr, nullptr, 0, 0},
    {"t.All", "u32", 13, TYPE_UINT32, OPT, nullptr, nullptr, 0, 0},
    {"t.All", "e", 14, TYPE_ENUM, OPT, "t.Color", nullptr, 0, 0},
    {"t.All", "sf32", 15, TYPE_SFIXED32, OPT, nullptr, nullptr, 0, 0},
    {"t.All", "sf64", 16, TYPE_SFIXED64, OPT, nullptr, nullptr, 0, 0},
    {"t.All", "s32", 17, TYPE_SINT32, OPT, nullptr, nullptr, 0, 0},
    {"t.All", "s64", 18, TYPE_SINT64, OPT, nullptr, nullptr, 0, 0},
    {"t.All", "r_d", 21, TYPE_DOUBLE, REP, nullptr, nullptr, 0, 0},
    {"t.All", "r_f", 22, TYPE_FLOAT, REP, nullptr, nullptr, 0, 0},
    {"t.All", "r_i32", 25, TYPE_INT32, REP, nullptr, nullptr, 0, 0},
    {"t.All", "r_s", 29, TYPE_STRING, REP, nullptr, nullptr, 0, 0},
    {"t.All", "r_g", 30, TYPE_GROUP, REP, nullptr, nullptr, 0, 0},
    {"t.All", "r_m", 31, TYPE_MESSAGE, REP, "t.Node", nullptr, 0, 0},
    {"t.All", "r_by", 32, TYPE_BYTES, REP, nullptr, nullptr, 0, 0},
    {"t.All", "r_e", 34, TYPE_ENUM, REP, "t.Color", nullptr, 0, 0},
    {"t.All", "r_s32", 37, TYPE_SINT32, REP, nullptr, nullptr, 0, 0},
    {"t.All", "p_d", 41, TYPE_DOUBLE, PCK, nullptr, nullptr, 0, 0},
    {"t.All", "p_f", 42, TYPE_FLOAT, PCK, nullptr, nullptr, 0, 0},
    {"t.All", "p_i64", 43, TYPE_INT64, PCK, nullptr, nullptr, 0, 0},
    {"t.All", "p_i32", 45, TYPE_INT32, PCK, nullptr, nullptr, 0, 0},
    {"t.All", "p_fx64", 46, TYPE_FIXED64, PCK, nullptr, nullptr, 0, 0},
    {"t.All", "p_fx32", 47, TYPE_FIXED32, PCK, nullptr, nullptr, 0, 0},
    {"t.All", "p_b", 48, TYPE_BOOL, PCK, nullptr, nullptr, 0, 0},
    {"t.All", "p_s", 49, TYPE_STRING, PCK, nullptr, nullptr, 0, 0},
    {"t.All", "p_e", 54, TYPE_ENUM, PCK, "t.Color", nullptr, 0, 0},
    {"t.All", "p_sf32", 55, TYPE_SFIXED32, PCK, nullptr, nullptr, 0, 0},
    {"t.All", "p_s32", 57, TYPE_SINT32, PCK, nullptr, nullptr, 0, 0},
    {"t.All", "p_s64", 58, TYPE_SINT64, PCK, nullptr, nullptr, 0, 0},
    {"t.All", "def_i32", 61, TYPE_INT32, OPT, nullptr, nullptr, -7, 0},
    {"t.All", "def_s", 62, TYPE_STRING, OPT, nullptr, "hello", 0, 0},
    {"t.All", "def_d", 63, TYPE_DOUBLE, OPT, nullptr, nullptr, 0, 2.5},
    {"t.All", "def_e", 64, TYPE_ENUM, OPT, "t.Color", "BLUE", 0, 0},
    {"t.All", "def_b", 65, TYPE_BOOL, OPT, nullptr, nullptr, 1, 0},
    {"t.All", "def_f", 66, TYPE_FLOAT, OPT, nullptr, nullptr, 0, 1.5},
    {"t.All", "def_u64", 67, TYPE_UINT64, OPT, nullptr, nullptr, (int64_t{1} << 40) + 3, 0},
    {"t.All", "req_e", 70, TYPE_ENUM, REQ, "t.Color", nullptr, 0, 0},
    {"t.All", "lost", 71, TYPE_MESSAGE, OPT, "t.Missing", nullptr, 0, 0},
    {"t.All", "lost_e", 72, TYPE_ENUM, OPT, "t.Missing", nullptr, 0, 0},
    {"t.All", "r_lost", 73, TYPE_MESSAGE, REP, "t.Missing", nullptr, 0, 0},
    {"t.Node", "x", 1, TYPE_INT32, OPT, nullptr, nullptr, 0, 0},
    {"t.Node", "child", 2, TYPE_MESSAGE, OPT, "t.Node", nullptr, 0, 0},
    {"t.Node", "kids", 3, TYPE_MESSAGE, REP, "t.Node", nullptr, 0, 0},
    {"t.Node", "name", 4, TYPE_STRING, OPT, nullptr, nullptr, 0, 0},
    {"t.Outer", "a", 1, TYPE_INT32, OPT, nullptr, nullptr, 0, 0},
    {"t.Outer", "grp", 2, TYPE_GROUP, OPT, "t.Node", nullptr, 0, 0},
    {"t.Outer", "r_grp", 3, TYPE_GROUP, REP, "t.Node", nullptr, 0, 0},
    {"t.Outer", "deep", 4, TYPE_GROUP, OPT, "t.Outer", nullptr, 0, 0},
    {"t.Outer", "m", 5, TYPE_MESSAGE, OPT, "t.Outer", nullptr, 0, 0},
    {"t.Outer", "p", 6, TYPE_INT32, PCK, nullptr, nullptr, 0, 0},
};

inline constexpr map_item COLORS[] = {{0, "RED"}, {1, "GREEN"}, {2, "BLUE"}, {-1, "DARK"}};

inline zel_registry *make_registry() {
  zel_registry *registry = zel_new();
  _zelP_push_enum(registry, "t.Color", COLORS, 4);
  zel_array refs;
  _zelA_open(&refs);
  for (const FieldSpec &declared : SCHEMA) {
    field_def field{};
    field.number = declared.number;
    field.name = declared.name;
    field.type = declared.type;
    field.label = declared.label;
    field.type_name = declared.ref;
    if (declared.type == TYPE_STRING || declared.type == TYPE_BYTES || declared.type == TYPE_ENUM) {
      const char *text = declared.text != nullptr ? declared.text : (declared.type == TYPE_ENUM ? nullptr : "");
      field.default_value.s = zel_slice{const_cast<char *>(text),
                                        text != nullptr ? static_cast<int32_t>(std::strlen(text)) : 0};
    } else if (declared.type == TYPE_DOUBLE || declared.type == TYPE_FLOAT) {
      field.default_value.real = declared.real;
    } else {
      field.default_value.i.low = static_cast<uint32_t>(declared.integer);
      field.default_value.i.hi = static_cast<uint32_t>(static_cast<uint64_t>(declared.integer) >> 32);
    }
    _zelP_push_message(registry, declared.message, &field, &refs);
  }
  _zelP_init_message(registry, "t.All");
  _zelP_init_message(registry, "t.Node");
  _zelP_init_message(registry, "t.Outer");
  _zelB_register_fields(registry, &refs);
  _zelA_close(&refs);
  return registry;
}

