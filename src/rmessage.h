// The message reader: a buffer decoded against a registered type into a
// read-only object whose fields are read by name. One arena per root.
#pragma once

#include <cstddef>
#include <cstdint>

#include "proto.h"

// A repeated field's values in wire order, in the root's arena: `count` of
// the `capacity` elements at `items` are in use, each _zelR_stride bytes of
// a zel_value. Sub-message elements hold their record in p.first.
struct reader_list {
  zel_value *items;
  int32_t count;
  int32_t capacity;
};

// The bytes of a zel_value that each element of a repeated field of
// descriptor type `type` keeps: the whole slice of a string or bytes, the
// first 8 of every other value (its integer pair, real, enum number or
// sub-message), which is all that is read of them.
constexpr size_t _zelR_stride(int32_t type) {
  constexpr uint32_t texts = uint32_t{1} << TYPE_STRING | uint32_t{1} << TYPE_BYTES;
  return size_t{8} << ((texts >> (static_cast<uint32_t>(type) & 31)) & 1);
}
static_assert(_zelR_stride(TYPE_STRING) == sizeof(zel_value) && _zelR_stride(TYPE_BYTES) == 16 &&
              _zelR_stride(TYPE_MESSAGE) == 8 && _zelR_stride(TYPE_SINT64) == 8);
static_assert(offsetof(zel_value, i) == 0 && offsetof(zel_value, real) == 0 &&
              offsetof(zel_value, e.id) == 0 && offsetof(zel_value, p.first) == 0);

// Element `i` of a list of a field of descriptor type `type`; only its
// first _zelR_stride(type) bytes may be read or written.
inline zel_value *_zelR_element(const reader_list &list, int32_t type, int32_t i) {
  return reinterpret_cast<zel_value *>(reinterpret_cast<char *>(list.items) +
                                       _zelR_stride(type) * static_cast<size_t>(i));
}

// One entry of a decoded message's table, at its field's slot. A string
// whose content lacks a final zero byte is copied on first read by
// zel_rmessage_string: until then its slice points into the input and its
// length is stored as ~length (below 0); the first such read publishes a
// zero-terminated copy in the arena (see own_string in rmessage.cpp), which
// every later read returns. Threads may read one message at once.
struct reader_slot {
  const field_def *field;  // the field whose value this holds; null: absent
  union {
    zel_value value;        // singular scalar, enum (its number), string, bytes
    zel_rmessage *message;  // singular sub-message
    reader_list list;       // repeated field
  };
};
static_assert(sizeof(reader_list) == sizeof(zel_value) && sizeof(reader_slot) == 24);

// A decoded message: this record, then its table of reader_slot entries
// (a hashed table has one more entry, past them, whose value holds the
// input bytes read into it: see _zelR_held_bytes).
// The table has an entry per slot its type had when it was decoded, indexed
// by slot (a field registered later has a slot beyond them and reads as
// absent). A message whose type has more slots than its input has bytes
// (every field it holds took one at least) has a hashed table instead, of
// 2^(32 - hashed_shift) entries, more than its input could fill, in which a
// slot's entry is found by hashing the slot: so a message of a wide type
// holds a bounded multiple of its input.
struct zel_rmessage {
  message_def *type;     // never null
  zel_heap *heap;        // the root's arena; null in a default instance
  int32_t slot_count;    // 0 in a default instance and for an empty input
  int32_t hashed_shift;  // 0: the table is indexed by slot
  // The fields kept as they came (see zel_rmessage_unknown_at): one slice
  // view per field, key to end, pointing into the input, in arrival order.
  // Null until the first one, so a message without them pays one word.
  reader_list *unknown;
};
static_assert(sizeof(zel_rmessage) % alignof(reader_slot) == 0);

// The input bytes read into a hashed table, which takes as many more as it
// has entries beyond them and one (each field read takes one entry and at
// least one byte) when a sub-message that occurs again is merged into it.
inline int32_t *_zelR_held_bytes(zel_rmessage *message) {
  const uint32_t entries = uint32_t{1} << (32 - message->hashed_shift);
  return reinterpret_cast<int32_t *>(&reinterpret_cast<reader_slot *>(message + 1)[entries].value);
}

inline reader_slot *_zelR_slots(zel_rmessage *message) {
  return reinterpret_cast<reader_slot *>(message + 1);
}
inline const reader_slot *_zelR_slots(const zel_rmessage *message) {
  return reinterpret_cast<const reader_slot *>(message + 1);
}

// The entry of `slot` (below slot_count) in the message's table: the one
// that holds it, or, in a hashed table where it is absent, the free entry a
// store would take (a hashed table always has free entries).
inline reader_slot *_zelR_entry(zel_rmessage *message, int32_t slot) {
  reader_slot *table = _zelR_slots(message);
  const int32_t shift = message->hashed_shift;
  if (shift == 0) [[likely]]
    return &table[slot];
  const uint32_t mask = 0xFFFFFFFFu >> shift;
  for (uint32_t at = (static_cast<uint32_t>(slot) * 0x9E3779B1u) >> shift;; at = (at + 1) & mask) {
    reader_slot *entry = &table[at];
    if (entry->field == nullptr || entry->field->slot == slot) return entry;
  }
}

// The entry that holds `field` in a decoded message, or null when the
// field is absent (also in a default instance, and for a field registered
// after the message was decoded).
inline const reader_slot *_zelR_held(const zel_rmessage *message, const field_def *field) {
  if (static_cast<uint32_t>(field->slot) >= static_cast<uint32_t>(message->slot_count))
    return nullptr;
  const reader_slot *slot = _zelR_entry(const_cast<zel_rmessage *>(message), field->slot);
  return slot->field == field ? slot : nullptr;
}

// The entry of `field` in the message's table when the field is present,
// else null: a default instance has no table, and a field registered after
// the message was decoded has a slot beyond it.
inline reader_slot *_zelR_present(zel_rmessage *message, const field_def *field) {
  if (static_cast<uint32_t>(field->slot) >= static_cast<uint32_t>(message->slot_count)) {
    return nullptr;
  }
  reader_slot *slot = _zelR_entry(message, field->slot);
  // Members of a oneof share their slot: it holds the one read last, and
  // the others read as absent. (Fields that share a name share the slot
  // too; the one stored last answers for the name.)
  const field_def *held = slot->field;
  return held == field || (held != nullptr && held->name == field->name) ? slot : nullptr;
}

// What `field` (element `element`) reads as through the general path,
// which every read takes where its fast twin does not answer: the value
// decoded, or the field's default. The tests hold the fast twin to it.
const zel_value *_zelR_general_value(zel_rmessage *message, const field_def *field,
                                     int32_t element);

// Records why an accessor read nothing: a null key (`text` then names the
// operation and is set alone), a key the type does not declare (`type` -1),
// or a field whose type does not fit the accessor.
ZEL_COLD void _zelR_accessor_error(const zel_rmessage *message, const char *key, int32_t type,
                                   const char *text);

// zel_rmessage_string without its copy: the text as decoded, with its
// length, which need not be followed by a zero byte (a string that arrived
// without one still points into the input). Reads nothing but the message:
// the printers use it so that printing takes no memory.
const char *_zelR_text(zel_rmessage *message, const char *key, int32_t element, int32_t *length);

// Nested messages deeper than this are not decoded (the field is dropped with
// an error text), so hostile input cannot exhaust the stack.
constexpr int32_t ZEL_MAX_DEPTH = 100;
