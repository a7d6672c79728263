// What the reader's two decoding units share: the decoder of one message,
// the stores of its table (inline, on the decode loop's path) and the
// functions each unit gives the other.
#pragma once

#include <cstdint>
#include <cstring>

#include "alloc.h"
#include "rmessage.h"

// The text of an empty string value. Never written through.
inline char _zelR_empty_text[] = "";

// A string value: in place when the content ends in a zero byte (the length
// then counts it), otherwise marked for a copy on first read (length ~n).
inline zel_slice _zelR_string_value(const uint8_t *content, int32_t n) {
  char *text = const_cast<char *>(reinterpret_cast<const char *>(content));
  if (n == 0) return zel_slice{_zelR_empty_text, 0};
  return zel_slice{text, content[n - 1] == 0 ? n : ~n};
}
inline zel_slice _zelR_bytes_value(const uint8_t *content, int32_t n) {
  return zel_slice{const_cast<char *>(reinterpret_cast<const char *>(content)), n};
}

// One message being decoded: its record (which holds its table and arena),
// its bytes and its depth.
struct reader_decoder {
  zel_rmessage *message;
  const uint8_t *bytes;
  const uint8_t *end;
  int32_t depth;
};

// The slot of a field of the type being decoded.
inline reader_slot &_zelR_slot_of(const reader_decoder &d, const field_def *field) {
  ZEL_ASSERT(field->slot >= 0 && field->slot < d.message->slot_count);
  return *_zelR_entry(d.message, field->slot);
}

// Room for `more` elements of `stride` bytes at the end of `list`, growing
// it in the arena to at least twice its size.
[[gnu::always_inline]] inline void *_zelR_list_room(zel_heap *heap, reader_list *list, int32_t more,
                                                    size_t stride) {
  if (more > list->capacity - list->count) {
    const int64_t want = int64_t{list->count} + more;
    int64_t capacity = list->capacity < 2 ? 4 : int64_t{list->capacity} * 2;
    if (capacity < want) capacity = want;
    // A list holds fewer values than its input has bytes, so want fits.
    if (capacity > INT32_MAX) capacity = INT32_MAX;
    auto *items =
        static_cast<zel_value *>(_zelH_alloc(heap, stride * static_cast<size_t>(capacity)));
    if (list->count > 0) {
      std::memcpy(static_cast<void *>(items), list->items,
                  stride * static_cast<size_t>(list->count));
    }
    list->items = items;
    list->capacity = static_cast<int32_t>(capacity);
  }
  ZEL_ASSERT(list->count + more <= list->capacity);
  return reinterpret_cast<char *>(list->items) + stride * static_cast<size_t>(list->count);
}

// The list a repeated field appends to: its own when the slot holds it,
// else `fresh`, which enters the slot once it holds a value (commit_list), so
// that a field whose values all failed reads as absent.
inline reader_list *_zelR_list_of(const reader_decoder &d, const field_def *field,
                                  reader_list *fresh) {
  reader_slot &slot = _zelR_slot_of(d, field);
  ZEL_ASSERT(_zelP_is_repeated(field->label));
  if (slot.field == field) return &slot.list;
  *fresh = reader_list{nullptr, 0, 0};
  return fresh;
}
inline void _zelR_commit_list(const reader_decoder &d, const field_def *field, reader_list *list) {
  reader_slot &slot = _zelR_slot_of(d, field);
  if (list != &slot.list && list->count > 0) {
    slot.list = *list;
    slot.field = field;
  }
}

// Appends the first `Stride` bytes of `value`, which must be the stride of
// the field's type: 16 for texts, 8 for sub-messages and numbers.
template <size_t Stride>
inline void _zelR_push(const reader_decoder &d, const field_def *field, const zel_value &value) {
  ZEL_ASSERT(_zelR_stride(field->type) == Stride);
  reader_list fresh;
  reader_list *list = _zelR_list_of(d, field, &fresh);
  std::memcpy(_zelR_list_room(d.message->heap, list, 1, Stride), &value, Stride);
  ++list->count;
  _zelR_commit_list(d, field, list);
}

inline void _zelR_store(const reader_decoder &d, const field_def *field, const zel_value &value) {
  reader_slot &slot = _zelR_slot_of(d, field);
  slot.field = field;
  slot.value = value;
}

// ---- given by rmessage.cpp: faults, and the decoding of a message ----

// True when a fault of the input is to be recorded (see strict_call).
ZEL_COLD bool _zelR_fault();
// Records a field that cannot be decoded, with the field, its message type
// and the byte offset of `at` as the detail.
ZEL_COLD void _zelR_field_error(const reader_decoder &d, const field_def *field, const char *text,
                                const char *why, const uint8_t *at);
// A strict call refuses a string that must hold UTF-8 and does not.
ZEL_COLD void _zelR_check_utf8(const reader_decoder &d, const field_def *field,
                               const uint8_t *content, int32_t n);
// Decodes `size` bytes into the clear table of `message`; false (with the
// error text set) when they cannot be split into fields.
bool _zelR_decode_fields(zel_rmessage *message, const uint8_t *bytes, int32_t size, int32_t depth);
// A message of `type` with a clear table for an input of `size` bytes.
zel_rmessage *_zelR_empty_message(message_def *type, zel_heap *heap, int32_t size);
// Decodes the sub-message of `field` at content .. content + n; null (with
// the error text set) when it is refused or does not decode. `unresolved` is
// the text for a type that is not registered.
zel_rmessage *_zelR_sub_message(const reader_decoder &d, const field_def *field,
                                const uint8_t *content, int32_t n, const char *unresolved);

// ---- given by rmessage_value.cpp: the values that take more than a store ----

// Keeps the field at from .. to in the message's unknown fields.
ZEL_COLD void _zelR_keep_unknown(const reader_decoder &d, const uint8_t *from, const uint8_t *to);
// Keeps a closed enum's number that names none of its values as an unknown
// varint field.
ZEL_COLD void _zelR_keep_enum_number(const reader_decoder &d, const field_def *field, uint32_t low,
                                     uint32_t hi);
// A packed run of a scalar field.
void _zelR_read_packed(const reader_decoder &d, const field_def *field, const uint8_t *run,
                       int32_t n);
// The sub-message of `field` (singular, merged when it occurs again, or an
// element) or its group's body at content .. content + n.
void _zelR_read_sub(const reader_decoder &d, const field_def *field, const uint8_t *content,
                    int32_t n);
// A length-delimited value of `field`, which its kind takes.
void _zelR_read_delimited(const reader_decoder &d, const field_def *field, uint8_t kind,
                          const uint8_t *content, int32_t n);
