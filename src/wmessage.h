// The message writer: a message of a registered type built field by field and
// serialized into the writer's own arena.
#pragma once

#include <cstddef>
#include <cstdint>

#include "proto.h"

struct packed_fields;

struct zel_wmessage {
  message_def *type;
  uint8_t *start;   // current output buffer
  uint8_t *cursor;  // next byte to write
  uint8_t *end;     // one past the buffer
  zel_heap *heap;
  zel_wmessage *parent;    // the writer that started this one; null for a root
  const field_def *field;  // the parent's field this writer fills; null for a root
  // The sub-messages started on this writer, in the order they were
  // started, linked through next_sibling; last_child is valid while
  // first_child is not null.
  zel_wmessage *first_child;
  zel_wmessage *last_child;
  zel_wmessage *next_sibling;
  packed_fields *packed;  // the pending packed values, null before the first
  // Scratch of zel_wmessage_buffer, which walks the tree without recursion:
  // the encoded size of this writer's message and the next child to visit.
  size_t size;
  zel_wmessage *visit;
  // Set by zel_wmessage_buffer on the writer it serialized and every writer
  // under it: their bytes are final, setters fail, and a sealed writer's end
  // is its cursor, so that the setters' room tests send it to their general
  // paths, which say so.
  bool sealed;
};

struct packed_entry {
  int32_t number;
  int32_t type;
  zel_array values;    // in call order, on the writer's arena
  packed_entry *next;  // the entry of the next packed field set, or null
};

// A writer's packed fields, made with its first packed value.
struct packed_fields {
  map_sp *by_name;  // field name -> packed_entry
  // The entries in the order of their fields' first values, which is the
  // order they are written in.
  packed_entry *first;
  packed_entry *newest;
  // The field of the last packed value and its entry.
  const field_def *last_field;
  packed_entry *last;
};
