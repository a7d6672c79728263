// The message writer: a message of a registered type built field by field and
// serialized into the writer's own arena.
#pragma once

#include <cstddef>
#include <cstdint>

#include "proto.h"

struct packed_fields;

// Fields a writer writes as they came, after every other field
// (zel_wmessage_unknown): their bytes, in the writer's arena.
struct writer_unknown {
  const uint8_t *bytes;
  size_t size;
};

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
  packed_fields *packed;    // the pending packed values, null before the first
  writer_unknown *unknown;  // null before zel_wmessage_unknown gives any
  // Output order. While every field set comes after the one before in
  // field-number order (a repeated field may follow itself), the writer's
  // own bytes, its sub-messages and its packed fields (each at its `split`)
  // are in order as they stand: `order` is the number of the last one.
  // Anything else (a number out of order, a singular field set again, a
  // oneof member) sets `disordered`, and
  // zel_wmessage_buffer then puts the fields in order, keeping the last
  // value of each singular field and of each oneof.
  int32_t order;
  bool disordered;
  // True when zel_wmessage_buffer has work beyond reporting the bytes:
  // packed fields or sub-messages to place, or fields to put in order.
  bool held_back;
  // Set by zel_wmessage_buffer on the writer it serialized and every writer
  // under it: their bytes are final, setters fail, and a sealed writer's end
  // is its cursor, so that the setters' room tests send it to their general
  // paths, which say so.
  bool sealed;
  uint8_t unused;  // cleared with the four above, in one store
  // Scratch of zel_wmessage_buffer, which walks the tree without recursion:
  // the encoded size of this writer's message and the next child to visit.
  size_t size;
  zel_wmessage *visit;
  // For a sub-message: the length its parent's own bytes had when it was
  // started, the place among them where it goes.
  size_t split;
  // Scratch of the placing walk: the own bytes being copied, their length
  // and how many are copied.
  const uint8_t *own;
  size_t own_len;
  size_t copied;
};

struct packed_entry {
  int32_t number;
  int32_t type;
  zel_array values;    // in call order, on the writer's arena
  packed_entry *next;  // the entry of the next packed field set, or null
  // The length the writer's own bytes had when the field's first value
  // came: where its run goes among them while the writer is in order.
  size_t split;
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
