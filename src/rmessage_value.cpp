// The reader's values that take more than a store: sub-messages (merged
// when they occur again), packed runs, closed enums' unnamed numbers and
// unknown fields.
#include <cstring>

#include "alloc.h"
#include "context.h"
#include "map.h"
#include "rmessage_decode.h"
#include "varint.h"
#include "wire_ops.h"

// Appends the field at from .. from + n to the message's unknown fields.
ZEL_COLD static void keep_span(zel_rmessage *message, const uint8_t *from, int32_t n) {
  if (message->unknown == nullptr) {
    message->unknown = static_cast<reader_list *>(_zelH_alloc(message->heap, sizeof(reader_list)));
    *message->unknown = reader_list{nullptr, 0, 0};
  }
  zel_value value;
  value.s = _zelR_bytes_value(from, n);
  std::memcpy(_zelR_list_room(message->heap, message->unknown, 1, sizeof(zel_value)), &value,
              sizeof value);
  ++message->unknown->count;
}

// Keeps the field at from .. to, which the type does not declare or which
// came with a wire type its field does not take, in the message's unknown
// fields, in arrival order; the span points into the input.
ZEL_COLD void _zelR_keep_unknown(const reader_decoder &d, const uint8_t *from, const uint8_t *to) {
  keep_span(d.message, from, static_cast<int32_t>(to - from));
}
// Keeps a number of a closed enum that names none of its values, the
// varint {low, hi} as it came (its high bits too), as an unknown varint
// field of the field's number, as protobuf keeps it: key and value written
// anew in the arena (an element of a packed run has no key of its own).
ZEL_COLD void _zelR_keep_enum_number(const reader_decoder &d, const field_def *field, uint32_t low,
                                     uint32_t hi) {
  const wire_key key = _zelV_key_bytes(field->number, WIRETYPE_VARINT);
  auto *bytes = static_cast<uint8_t *>(_zelH_alloc(d.message->heap, sizeof key.bytes + 10));
  _zelV_store64(bytes, key.bytes);
  const int n = _zelV_encode(uint64_t{hi} << 32 | low, bytes + key.size);
  keep_span(d.message, bytes, key.size + n);
}

// Of the `n` elements just decoded past the end of a closed enum field's
// list from the packed run at `run`, keeps those its enum names, in order,
// and sends each other one, as the run holds it, to the unknown fields; the
// count kept.
ZEL_COLD static int32_t drop_unnamed(const reader_decoder &d, const field_def *field,
                                     const reader_list *list, const uint8_t *run, int32_t n) {
  int32_t kept = 0;
  const uint8_t *q = run;
  for (int32_t i = 0; i < n; ++i) {
    uint32_t low = 0;
    uint32_t hi = 0;
    q = _zelC_varint(q, d.end, &low, &hi);  // element i: decoded already
    ZEL_ASSERT(q != nullptr);
    if (_zelP_enum_names(field->enum_type, static_cast<int32_t>(low))) {
      std::memmove(_zelR_element(*list, TYPE_ENUM, list->count + kept++),
                   _zelR_element(*list, TYPE_ENUM, list->count + i), 8);
    } else {
      _zelR_keep_enum_number(d, field, low, hi);
    }
  }
  return kept;
}

// A packed run of a scalar field: its elements counted, room made once,
// then decoded in one loop. An empty run is valid and adds nothing.
void _zelR_read_packed(const reader_decoder &d, const field_def *field, const uint8_t *run,
                       int32_t n) {
  if (n == 0) return;
  reader_list fresh;
  reader_list *list = _zelR_list_of(d, field, &fresh);
  const int32_t count = _zelC_packed_count(run, n, field->type);
  int32_t result = -1;
  if (count >= 0) {
    static_assert(_zelR_stride(TYPE_INT32) == sizeof(uint64_t));
    result = _zelC_packed_numbers(
        run, n, field->type, count,
        static_cast<uint64_t *>(_zelR_list_room(d.message->heap, list, count, 8)));
    const int32_t decoded = result < 0 ? -1 - result : result;
    list->count += field->closed_enum ? drop_unnamed(d, field, list, run, decoded) : decoded;
  }
  if (result < 0) [[unlikely]] {
    _zelR_field_error(
        d, field,
        list->count == 0 ? "rmessage decode packed data error" : "Unpack packed field error",
        "malformed packed run", run);
  }
  _zelR_commit_list(d, field, list);
}

// One sub-message element of a repeated field.
static void read_message_element(const reader_decoder &d, const field_def *field,
                                 const uint8_t *content, int32_t n) {
  zel_rmessage *sub =
      _zelR_sub_message(d, field, content, n, "rmessage decode repeated data error");
  if (sub != nullptr) {
    zel_value value;
    value.p.first = sub;
    value.p.second = nullptr;
    return _zelR_push<8>(d, field, value);
  }
  const reader_slot &slot = _zelR_slot_of(d, field);
  if (slot.field != field && field->message_type != nullptr && d.depth < ZEL_MAX_DEPTH) {
    _zelR_field_error(d, field, "rmessage decode repeated data error", "element cannot be decoded",
                      content);
  }
}

// True when the n bytes at `bytes` split into fields at their own level
// (what decode_fields needs to succeed), so that a merge never stops
// halfway.
static bool splits_into_fields(const uint8_t *bytes, int32_t n) {
  const uint8_t *p = bytes;
  const uint8_t *end = bytes + n;
  while (p < end) {
    wire_atom atom;
    p = _zelC_atom(p, end, bytes, &atom);
    if (p == nullptr) return false;
  }
  return true;
}

// The entries of a table: one per slot, or 2^(32 - hashed_shift).
static uint32_t entries_of(const zel_rmessage *message) {
  return message->hashed_shift == 0 ? static_cast<uint32_t>(message->slot_count)
                                    : uint32_t{1} << (32 - message->hashed_shift);
}

// A copy of `held` in a table with room for `more` input bytes beyond those
// it holds, and for as many again, so that a sub-message merged again and
// again is copied a logarithmic number of times.
static zel_rmessage *grown(zel_rmessage *held, int32_t more) {
  const uint32_t entries = entries_of(held);
  const int64_t used = held->slot_count == 0 ? 0 : *_zelR_held_bytes(held);
  int64_t want = 2 * (used + more);
  if (want > INT32_MAX - 4) want = INT32_MAX - 4;
  zel_rmessage *fresh = _zelR_empty_message(held->type, held->heap, static_cast<int32_t>(want));
  const reader_slot *table = _zelR_slots(held);
  for (uint32_t i = 0; i < entries; ++i) {
    if (table[i].field != nullptr) *_zelR_entry(fresh, table[i].field->slot) = table[i];
  }
  if (fresh->hashed_shift != 0) *_zelR_held_bytes(fresh) = static_cast<int32_t>(used);
  fresh->unknown = held->unknown;
  return fresh;
}

// The singular sub-message of `field` at content .. content + n. Its first
// occurrence is decoded on its own; a later one is merged into the message
// held, as protobuf reads concatenated occurrences as one message: its
// fields are read into that message's table, over its singular values,
// after its repeated ones, merging its own sub-messages in turn. An
// occurrence that does not decode leaves the message held as it was. A
// member of another field of the same oneof is replaced.
static void read_message(const reader_decoder &d, const field_def *field, const uint8_t *content,
                         int32_t n) {
  reader_slot &slot = _zelR_slot_of(d, field);
  if (slot.field != field) {
    zel_rmessage *sub = _zelR_sub_message(d, field, content, n, "rmessage decode data error");
    if (sub == nullptr) return;  // the earlier value, if any, stays
    slot.field = field;
    slot.message = sub;
    return;
  }
  if (d.depth >= ZEL_MAX_DEPTH) [[unlikely]]
    return _zelR_field_error(d, field, "rmessage nesting too deep", "nested too deep", content);
  if (!splits_into_fields(content, n)) {
    if (!_zelR_fault()) return;
    _zelP_set_error_detail(d.message->type->registry, "rmessage decode context error",
                           "rmessage decode context error: %s: bytes cannot be split into fields "
                           "in field '%s'",
                           field->message_type->key, field->name);
    return;
  }
  zel_rmessage *held = slot.message;
  // A table indexed by every slot takes any input; another one only what
  // its free entries bound.
  const bool dense = held->hashed_shift == 0 && held->slot_count == held->type->slot_count;
  if (!dense) {
    const int64_t used = held->slot_count == 0 ? 0 : *_zelR_held_bytes(held);
    if (used + n + 1 > int64_t{entries_of(held)}) held = grown(held, n);
    slot.message = held;
    if (held->hashed_shift != 0) {
      const int64_t bytes = int64_t{*_zelR_held_bytes(held)} + n;
      *_zelR_held_bytes(held) = bytes < INT32_MAX ? static_cast<int32_t>(bytes) : INT32_MAX;
    }
  }
  (void)_zelR_decode_fields(held, content, n, d.depth + 1);
}

void _zelR_read_sub(const reader_decoder &d, const field_def *field, const uint8_t *content,
                    int32_t n) {
  if (_zelP_is_repeated(field->label)) return read_message_element(d, field, content, n);
  return read_message(d, field, content, n);
}

// A length-delimited value of `field` at content .. content + n, which its
// kind takes: a string, bytes or a sub-message (or a group's body),
// singular or an element, or a packed run of a repeated number.
void _zelR_read_delimited(const reader_decoder &d, const field_def *field, uint8_t kind,
                          const uint8_t *content, int32_t n) {
  const bool repeated = _zelP_is_repeated(field->label);
  zel_value value;
  static_assert(KIND_GROUP == KIND_MESSAGE + 1);
  if (kind >= KIND_MESSAGE) return _zelR_read_sub(d, field, content, n);  // or a group's body
  if (kind == KIND_SCALAR) {
    ZEL_ASSERT(repeated);
    return _zelR_read_packed(d, field, content, n);
  }
  if (kind == KIND_STRING && field->checks_utf8) [[unlikely]]
    _zelR_check_utf8(d, field, content, n);
  value.s = kind == KIND_STRING ? _zelR_string_value(content, n) : _zelR_bytes_value(content, n);
  return repeated ? _zelR_push<sizeof(zel_value)>(d, field, value) : _zelR_store(d, field, value);
}
