// The message writer: a message of a registered type built field by field and
// serialized into the writer's own arena.
#pragma once

#include <cstddef>
#include <cstdint>

#include "alloc.h"
#include "proto.h"
#include "varint.h"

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
  // ZEL_WMESSAGE_* options (zel_wmessage_options), read on the root writer
  // only; cleared with the four above, in one store.
  uint8_t options;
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

// ---- shared by the writer's units and encode.cpp ----

// The capacity of a writer's first buffer, in the block that holds it.
constexpr size_t ZEL_WRITER_BUFFER = 64;
// What one integer needs: its key and value take 5 and 10 bytes at most, and
// the key is stored as 8.
constexpr size_t ZEL_WRITER_INTEGER_ROOM = 20;

// The writer and its first buffer in one arena block; `parent` is null for
// a root.
zel_wmessage *_zelW_new(zel_heap *heap, message_def *type, zel_wmessage *parent);

// Appends `child` to the writer's sub-messages, at the place its own bytes
// end now.
void _zelW_link_child(zel_wmessage *writer, zel_wmessage *child);

// A new sub-message of `field`, started on the writer.
zel_wmessage *_zelW_start_child(zel_wmessage *writer, const field_def *field);

// Unlinks the sub-messages of the other members of `field`'s oneof: setting
// a member clears the others.
void _zelW_drop_other_members(zel_wmessage *writer, const field_def *field);

// True when a value of `field` set now comes after everything the writer
// holds, in field-number order: a higher number, or more of the repeated
// field set last.
inline bool _zelW_follows(const zel_wmessage *writer, const field_def *field) {
  return field->number > writer->order ||
         (field->number == writer->order && _zelP_is_repeated(field->label));
}

// Notes a value of `field` about to be appended to the own bytes (or a
// sub-message about to start): the writer stays in order while the field
// follows; a oneof member always has the members before it dropped, at
// zel_wmessage_buffer.
inline void _zelW_note_field(zel_wmessage *writer, const field_def *field) {
  if (_zelW_follows(writer, field) && field->oneof_index < 0) {
    writer->order = field->number;
    return;
  }
  writer->disordered = true;
  writer->held_back = true;
  if (field->oneof_index >= 0) _zelW_drop_other_members(writer, field);
}

// True for a field without presence given its zero value (the 64 bits of a
// number, settled as the field reads it, or a text's length): protobuf
// writes nothing for it.
inline bool _zelW_implicit_zero(const field_def *field, uint64_t bits) {
  return field->implicit_presence && bits == 0;
}

// Moves the content to a buffer of at least `n` free bytes whose capacity is
// 64 times a power of two, at least twice the old one. The old buffer stays
// in the arena: a sub-message placed by zel_wmessage_buffer spans its bytes
// inside its parent's buffer and has no room of its own, so its next write
// moves it out and leaves the parent's bytes as they were.
[[gnu::noinline]] void _zelW_grow(zel_wmessage *writer, size_t n);

// True when fewer than `n` bytes are free after the cursor (`n` below 2^32),
// in the fewest instructions: the cursor's address moved by n against the
// end's.
inline bool _zelW_short_of(const zel_wmessage *writer, size_t n) {
  return reinterpret_cast<uintptr_t>(writer->cursor) + n > reinterpret_cast<uintptr_t>(writer->end);
}

// Guarantees `n` free bytes after the cursor, so the encoders that follow
// need no bounds tests.
inline void _zelW_reserve(zel_wmessage *writer, size_t n) {
  if (_zelW_short_of(writer, n)) _zelW_grow(writer, n);
}

inline void _zelW_put_varint32(zel_wmessage *writer, uint32_t v) {
  writer->cursor += _zelV_encode32(v, writer->cursor);
}

// Writes the key of one value of the field in its own wire type at `at` and
// returns the position after it; room for 8 bytes required (the bytes past
// the key are overwritten by what follows).
inline uint8_t *_zelW_put_key(uint8_t *at, const field_def *field) {
  _zelV_store64(at, field->write_key);
  return at + field->write_key_size;
}

// Writes a string or bytes field's key, the length and the text; room for
// size + 10 bytes required (the key and the length take 5 bytes each at most,
// the key is stored as 8).
inline void _zelW_put_text(zel_wmessage *writer, const field_def *field, const char *text,
                           size_t size) {
  uint8_t *at = _zelW_put_key(writer->cursor, field);
  at += _zelV_encode32(static_cast<uint32_t>(size), at);
  _zelV_copy_short(at, text, size);
  writer->cursor = at + size;
}

// Makes room in the writer's buffer for the packed-run encoder.
void _zelW_grow_sink(wire_sink *sink, size_t n);

inline bool _zelW_is_group(const field_def *field) { return field->type == TYPE_GROUP; }

// The field of a key text passed before, from the type's memo (see
// _zelP_find_field), or null. The setters start here and leave every other
// case, errors included, to their general path, so that the common call
// stays a leaf.
inline const field_def *_zelW_remembered(const zel_wmessage *writer, const char *key) {
  if (writer == nullptr || key == nullptr) [[unlikely]]
    return nullptr;
  return _zelP_memo_field(writer->type, key);
}

// The field of a handle used on `writer`, or null (the reason stored).
inline const field_def *_zelW_handle_on(const zel_wmessage *writer, const zel_field *handle) {
  return writer != nullptr ? _zelP_handle_of(writer->type, handle) : nullptr;
}

// The pending values of a packed field, keyed by the field's own name (and
// its hash, computed once at registration) so the caller's text need not
// outlive the call and is not hashed again.
[[gnu::noinline]] packed_entry *_zelW_find_packed(zel_wmessage *writer, const field_def *field);

// Values of one field mostly come in a run: the last field's entry is at hand.
inline void _zelW_push_packed(zel_wmessage *writer, const field_def *field,
                              const zel_value &value) {
  packed_fields *packed = writer->packed;
  packed_entry *entry = packed != nullptr && field == packed->last_field
                            ? packed->last
                            : _zelW_find_packed(writer, field);
  _zelA_push(&entry->values, &value);
}

// Fails a setter, leaving the writer unchanged: a null key, a key the type
// does not declare (`field` null) or a field whose type the setter cannot
// encode. The detail names the key, the message type and the field's type.
ZEL_COLD int32_t _zelW_setter_error(const zel_wmessage *writer, const char *key,
                                    const field_def *field, const char *text);

// Fails a setter or zel_wmessage_message on a writer whose bytes
// zel_wmessage_buffer made final.
ZEL_COLD int32_t _zelW_sealed_error(const zel_wmessage *writer, const char *key);

// True when an optional field may leave out a value equal to its default:
// a field that tracks presence (a oneof member, a proto3 `optional`) is
// written whenever it is set.
inline bool _zelW_skips_default(const field_def *field) {
  return field->label == FIELD_OPTIONAL && !field->explicit_presence && !field->implicit_presence;
}

// True when the writer's root says every setter marks its field present
// (ZEL_WMESSAGE_MARK_PRESENT). Asked only for a value equal to its field's
// default, so the walk to the root stays off the common path.
[[gnu::noinline]] bool _zelW_marks_present(const zel_wmessage *writer);

// True when a value equal to the field's default is left out.
inline bool _zelW_leaves_out_default(const zel_wmessage *writer, const field_def *field) {
  return _zelW_skips_default(field) && !_zelW_marks_present(writer);
}
