// Struct patterns: a compiled binding of a message type's fields to slots of
// a caller's record, with unpack into and pack from such records.
#pragma once

#include <cstdint>

#include "proto.h"
#include "zel.h"

// Storage kinds of a record slot.
enum : int32_t {
  CTYPE_INT32 = 1,   // "%d", 4 bytes
  CTYPE_INT64 = 2,   // "%D", 8 bytes
  CTYPE_DOUBLE = 3,  // "%F", 8 bytes
  CTYPE_FLOAT = 4,   // "%f", 4 bytes
  CTYPE_BOOL = 6,    // "%b", 1 byte
  CTYPE_INT8 = 7,    // "%c", 1 byte
  CTYPE_INT16 = 8,   // "%h", 2 bytes
  CTYPE_ARRAY = 9,   // "%a", a 64-byte zel_array
  CTYPE_SLICE = 10,  // "%s", a 16-byte zel_slice
  CTYPE_PACKED = 11, // "%a" on a packed number, bool or enum field
};

struct pattern_field {
  int32_t number;
  int32_t offset;  // of the slot from the record's start; any alignment
  int32_t field_type;
  int32_t ctype;
  int32_t label;
  zel_value default_value;  // borrowed texts live in the registry
};

// One counted block: the header, then `count` entries sorted by number.
struct zel_pattern {
  zel_registry *registry;
  int32_t count;
  pattern_field fields[];
};

// A pattern with `count` zero-filled entries; the caller fills them in
// ascending order of number. Free with zel_pattern_delete.
[[nodiscard]] zel_pattern *_zelP_new(zel_registry *registry, int32_t count);

// The packed-run decoder under the name patterns have always called it by:
// _zelC_unpack_packed (context.h), with the same arguments and result.
[[nodiscard]] int32_t _zelP_unpack_packed(const uint8_t *run, int32_t size, int32_t field_type,
                                          zel_array *array);
