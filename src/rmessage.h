// The message reader: a buffer decoded against a registered type into a
// read-only object whose fields are read by name. One arena per root.
#pragma once

#include <cstdint>

#include "proto.h"

// The first two words are also the element form of a repeated sub-message.
struct zel_rmessage {
  message_def *type;  // null only in a failed decode
  map_sp *index;      // field name -> field_value; null in a default instance
  zel_heap *heap;     // the root's arena
};

// One per field present, in the arena. Which member is used follows from the
// field's label and type.
struct field_value {
  const field_def *field;
  union {
    zel_value value;
    zel_rmessage message;
    zel_array array;
  };
};

// Nested messages deeper than this are not decoded (the field is dropped with
// an error text), so hostile input cannot exhaust the stack.
constexpr int32_t ZEL_MAX_DEPTH = 100;
