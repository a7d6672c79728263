// The wire layer's dispatch of a key: the kind of value each descriptor
// type stores, and the typed store a field takes for each wire type. Below
// the registry and the reader: the registry fills each type's key tables
// from these when its fields change (_zelP_index_keys), so that the
// reader's loop reads one byte per key.
#pragma once

#include <cstdint>

#include "wire.h"

// What the reader does with a value of each descriptor type, derived from
// the type's view so that the general path tests one byte.
enum : uint8_t {
  KIND_NONE,     // 0, above 18: nothing can be stored
  KIND_SCALAR,   // numbers, booleans, enums: one atom or a packed run
  KIND_STRING,   // copied on first read when it lacks a final zero byte
  KIND_BYTES,    // always points into the input
  KIND_MESSAGE,  // decoded into the same arena
  KIND_GROUP,    // a message between start-group and end-group keys
};

inline constexpr auto KINDS = [] {
  struct table {
    uint8_t at[TYPE_SINT64 + 1];
  } t{};
  for (int32_t type = 0; type <= TYPE_SINT64; ++type) {
    const uint8_t view = ZEL_FIELD_TYPES[type].view;
    t.at[type] = type == TYPE_GROUP      ? KIND_GROUP
                 : _zelV_is_number(view) ? KIND_SCALAR
                 : view == VIEW_STRING   ? KIND_STRING
                 : view == VIEW_BYTES    ? KIND_BYTES
                 : view == VIEW_MESSAGE  ? KIND_MESSAGE
                                         : KIND_NONE;
  }
  return t;
}();
static_assert(KINDS.at[TYPE_STRING] == KIND_STRING && KINDS.at[TYPE_MESSAGE] == KIND_MESSAGE &&
              KINDS.at[TYPE_BYTES] == KIND_BYTES && KINDS.at[TYPE_GROUP] == KIND_GROUP &&
              KINDS.at[TYPE_SINT64] == KIND_SCALAR);

constexpr uint8_t _zelK_kind_of(int32_t type) {
  return static_cast<uint32_t>(type) <= TYPE_SINT64 ? KINDS.at[type] : uint8_t{KIND_NONE};
}

// What a key sends straight to a typed store. Singular numbers
// by their form, then strings, bytes and sub-messages, repeated
// sub-messages and strings, and packed runs.
enum : uint8_t {
  OP_GENERAL,
  OP_VARINT,
  OP_ZIGZAG32,
  OP_ZIGZAG64,
  OP_FIXED64,
  OP_FIXED32,
  OP_DOUBLE,
  OP_FLOAT,
  OP_STRING,
  OP_BYTES,
  OP_MESSAGE,
  OP_MESSAGES,
  OP_STRINGS,
  OP_PACKED,
  OP_INT32,        // int32 and enum: the low 32 bits sign-extended
  OP_UINT32,       // the low 32 bits
  OP_BOOL,         // 0 or 1
  OP_CLOSED_ENUM,  // as OP_INT32, for a number its closed enum names
};

// The op of a singular number of form `form`.
constexpr uint8_t _zelK_number_op(uint8_t form) {
  switch (form) {
    case FORM_ZIGZAG32:
      return OP_ZIGZAG32;
    case FORM_ZIGZAG64:
      return OP_ZIGZAG64;
    case FORM_FIXED64:
      return OP_FIXED64;
    case FORM_FIXED32:
      return OP_FIXED32;
    case FORM_DOUBLE:
      return OP_DOUBLE;
    case FORM_FLOAT:
      return OP_FLOAT;
    case FORM_INT32:
    case FORM_ENUM:
      return OP_INT32;
    case FORM_VARINT32:
      return OP_UINT32;
    case FORM_BOOL:
      return OP_BOOL;
    default:
      return OP_VARINT;  // the raw pair
  }
}

// The op of a field of descriptor type `type` (singular or `repeated`) whose
// value came with `wire_type`: a typed store for the type's usual wire type
// (length-delimited for packed runs), OP_GENERAL for anything else.
constexpr uint8_t _zelK_op_for(int32_t type, bool repeated, int32_t wire_type) {
  const field_type_info &info = _zelV_type_info(type);
  const uint8_t kind = _zelK_kind_of(type);
  if (kind == KIND_NONE || kind == KIND_GROUP) return OP_GENERAL;  // groups are rare
  if (kind == KIND_SCALAR) {
    if (repeated) return wire_type == WIRETYPE_LENGTH_DELIMITED ? OP_PACKED : OP_GENERAL;
    return wire_type == info.wire_type ? _zelK_number_op(info.form) : uint8_t{OP_GENERAL};
  }
  if (wire_type != WIRETYPE_LENGTH_DELIMITED) return OP_GENERAL;
  switch (kind) {
    case KIND_STRING:
      return repeated ? OP_STRINGS : OP_STRING;
    case KIND_BYTES:
      return repeated ? OP_GENERAL : OP_BYTES;
    default:
      return repeated ? OP_MESSAGES : OP_MESSAGE;
  }
}

// _zelK_op_for as one table indexed by descriptor type, label class and wire type,
// so that a key costs its field's lookup by number and one load.
inline constexpr auto OPS = [] {
  struct table {
    uint8_t at[TYPE_SINT64 + 1][2][8];
  } t{};
  for (int32_t type = 0; type <= TYPE_SINT64; ++type) {
    for (int32_t wire_type = 0; wire_type < 8; ++wire_type) {
      t.at[type][0][wire_type] = _zelK_op_for(type, false, wire_type);
      t.at[type][1][wire_type] = _zelK_op_for(type, true, wire_type);
    }
  }
  return t;
}();
static_assert(OPS.at[TYPE_SINT32][0][WIRETYPE_VARINT] == OP_ZIGZAG32 &&
              OPS.at[TYPE_SINT32][0][WIRETYPE_FIXED32] == OP_GENERAL &&
              OPS.at[TYPE_INT32][1][WIRETYPE_LENGTH_DELIMITED] == OP_PACKED &&
              OPS.at[TYPE_MESSAGE][1][WIRETYPE_LENGTH_DELIMITED] == OP_MESSAGES &&
              OPS.at[TYPE_BYTES][1][WIRETYPE_LENGTH_DELIMITED] == OP_GENERAL &&
              OPS.at[TYPE_GROUP][0][WIRETYPE_START_GROUP] == OP_GENERAL);
