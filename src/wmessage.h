// The message writer: a message of a registered type built field by field and
// serialized into the writer's own arena.
#pragma once

#include <cstddef>
#include <cstdint>

#include "proto.h"

struct packed_entry;

struct zel_wmessage {
  message_def *type;
  uint8_t *start;      // current output buffer
  uint8_t *cursor;     // next byte to write
  uint8_t *end;        // one past the buffer
  zel_array children;  // {child writer, field_def} per started sub-message
  map_sp *packed;      // field name -> packed_entry, null until needed
  // The packed entries in the order of their fields' first values, which is
  // the order they are written in; null before the first.
  packed_entry *first_packed;
  packed_entry *newest_packed;
  // The field of the last packed value and its entry, null before the first.
  const field_def *last_packed_field;
  packed_entry *last_packed;
  zel_heap *heap;
  zel_wmessage *parent;  // the writer that started this one; null for a root
  // Scratch of zel_wmessage_buffer, which walks the tree without recursion:
  // the encoded size of this writer's message and the next child to visit.
  size_t size;
  int32_t visit;
};

struct packed_entry {
  int32_t number;
  int32_t type;
  zel_array values;    // in call order, on the writer's arena
  packed_entry *next;  // the entry of the next packed field set, or null
};
