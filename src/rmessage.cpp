// The message reader. One pass over the input: each field's key and value
// are read and stored at once into the message's table, one entry per slot
// of its type. The records, lists, copied strings and nested messages all
// come from one arena sized from the input, freed in one sweep.
#include "rmessage.h"

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstring>

#include "alloc.h"
#include "context.h"
#include "map.h"
#include "rmessage_decode.h"
#include "varint.h"
#include "wire_ops.h"

// ---- decoding ----

// A strict call: the root's input, from which its byte offsets are counted,
// and whether a fault happened (which fails the whole message).
struct strict_call {
  const uint8_t *root;
  int32_t size;  // of the root's input
  bool failed;
};
// The strict call this thread is in, or null. Only the paths that meet a
// fault read it, so that neither call passes anything more down the
// decoder; a decode calls no code of the caller, so calls never nest.
static constinit thread_local strict_call *strict = nullptr;

// The byte offset of `at`: in the root's input for a strict call, in the
// message being decoded for a lenient one.
static inline int32_t offset_of(const reader_decoder &d, const uint8_t *at) {
  return static_cast<int32_t>(at - (strict != nullptr ? strict->root : d.bytes));
}
static inline int32_t input_size(const reader_decoder &d) {
  return strict != nullptr ? strict->size : static_cast<int32_t>(d.end - d.bytes);
}

// True when a fault of the input is to be recorded: every one of a lenient
// call (the latest text stays), the first one of a strict call, which then
// fails.
ZEL_COLD bool _zelR_fault() {
  strict_call *call = strict;
  if (call == nullptr) return true;
  if (call->failed) return false;
  call->failed = true;
  return true;
}

// Records a field that cannot be decoded, with the field, its message type
// and the byte offset of its value in the root's input as the detail.
ZEL_COLD void _zelR_field_error(const reader_decoder &d, const field_def *field, const char *text,
                                const char *why, const uint8_t *at) {
  if (!_zelR_fault()) return;
  const message_def *type = d.message->type;
  _zelP_set_error_detail(type->registry, text, "%s: field '%s' (%d) of %s: %s at byte offset %d",
                         text, field->name, field->number, type->key, why, offset_of(d, at));
}

// The entry of `field` on the typed stores, which only a table indexed by
// slot takes: a hashed table sends every key down the general path.
static inline reader_slot &dense_slot(const reader_decoder &d, const field_def *field) {
  ZEL_ASSERT(d.message->hashed_shift == 0 && field->slot >= 0 &&
             field->slot < d.message->slot_count);
  return _zelR_slots(d.message)[field->slot];
}

// A string of a field that must hold UTF-8: a strict call refuses the
// message when it does not (the lenient reader takes the bytes as they are).
ZEL_COLD void _zelR_check_utf8(const reader_decoder &d, const field_def *field,
                               const uint8_t *content, int32_t n) {
  if (strict == nullptr || _zelC_utf8(content, n)) return;
  _zelR_field_error(d, field, "rmessage invalid UTF-8", "not well-formed UTF-8", content);
}

// True when `number` (a settled int32) is a value of the field's enum, or
// the enum is open. A closed enum's other numbers are no values of the
// field: they go to the unknown fields (keep_enum_number).
static inline bool takes_number(const field_def *field, uint32_t number) {
  return !field->closed_enum || _zelP_enum_names(field->enum_type, static_cast<int32_t>(number));
}

// True when `field` takes a value of `wire_type`: its type's own, or for a
// repeated number also a packed run.
static inline bool takes_wire_type(const field_def *field, uint8_t kind, int32_t wire_type) {
  if (wire_type == _zelV_type_info(field->type).wire_type) return true;
  return kind == KIND_SCALAR && wire_type == WIRETYPE_LENGTH_DELIMITED &&
         _zelP_is_repeated(field->label);
}

// A field from the general path: one decoded atom at p .. next. A value whose
// wire type the field does not take is an unknown field.
static void read_atom(const reader_decoder &d, const field_def *field, const wire_atom &atom,
                      const uint8_t *p, const uint8_t *next) {
  const uint8_t kind = _zelK_kind_of(field->type);
  const bool repeated = _zelP_is_repeated(field->label);
  if (kind == KIND_NONE) [[unlikely]] {
    // Nothing could be stored; an error only while the field has no value.
    if (!repeated) {
      return _zelR_field_error(d, field, "rmessage decode data error", "its type cannot be decoded",
                               p);
    }
    if (_zelR_slot_of(d, field).field != field) {
      _zelR_field_error(d, field, "rmessage decode repeated data error",
                        "element cannot be decoded", p);
    }
    return;
  }
  const int32_t wire_type = _zelC_wiretype(atom);
  if (!takes_wire_type(field, kind, wire_type)) return _zelR_keep_unknown(d, p, next);
  if (wire_type == WIRETYPE_LENGTH_DELIMITED || wire_type == WIRETYPE_START_GROUP) {
    const int32_t start = _zelC_start(atom);
    return _zelR_read_delimited(d, field, kind, d.bytes + start, _zelC_end(atom) - start);
  }
  ZEL_ASSERT(kind == KIND_SCALAR);
  zel_value value;
  _zelV_number_value(ZEL_FIELD_TYPES[field->type].form, atom.low, atom.hi, &value);
  if (!takes_number(field, value.i.low)) [[unlikely]]
    return _zelR_keep_enum_number(d, field, atom.low, atom.hi);
  return repeated ? _zelR_push<8>(d, field, value) : _zelR_store(d, field, value);
}

// The Debug cross-check of a typed store against the general path: the atom
// at p read by the general reader ends where the typed store ended (null
// both when malformed), and a number's stored value is the one the general
// path makes of the atom's words.
[[maybe_unused]] static bool agrees_with_general(const reader_decoder &d, const uint8_t *p,
                                                 const uint8_t *next, const field_def *field,
                                                 uint8_t op) {
  wire_atom atom;
  if (_zelC_atom(p, d.end, d.bytes, &atom) != next) return false;
  if (next == nullptr || op < OP_VARINT || op > OP_FLOAT) return true;
  zel_value value{};
  _zelV_number_value(ZEL_FIELD_TYPES[field->type].form, atom.low, atom.hi, &value);
  return std::memcmp(&value, &_zelR_slots(d.message)[field->slot].value, 8) == 0;
}

// A number of form `Form` at q for `field`, decoded straight into its entry:
// the position after it, or null (the message then fails, so a value half
// written is never read).
template <uint8_t Form>
static inline const uint8_t *fast_number(const reader_decoder &d, const field_def *field,
                                         const uint8_t *q) {
  reader_slot &slot = dense_slot(d, field);
  const uint8_t *after;
  if constexpr (Form == FORM_FIXED64 || Form == FORM_DOUBLE) {
    uint32_t words[2];
    after = _zelC_fixed<8>(q, d.end, &words[0], &words[1]);
    if (after == nullptr) return nullptr;
    _zelV_number_value(Form, words[0], words[1], &slot.value);
  } else if constexpr (Form == FORM_FIXED32 || Form == FORM_FLOAT) {
    uint32_t words[2];
    after = _zelC_fixed<4>(q, d.end, &words[0], &words[1]);
    if (after == nullptr) return nullptr;
    _zelV_number_value(Form, words[0], 0, &slot.value);
  } else {
    uint32_t *low = &slot.value.i.low, *hi = &slot.value.i.hi;
    after = _zelC_varint(q, d.end, low, hi);
    if (after == nullptr) return nullptr;
    // One byte: most small numbers, booleans and enums, settled already but
    // for the zigzag forms and bools above 1; up to four bytes hold 28 bits,
    // settled already for the 32-bit forms.
    constexpr bool always = Form == FORM_ZIGZAG32 || Form == FORM_ZIGZAG64 || Form == FORM_BOOL;
    const int64_t n = after - q;
    if (always || (n > 1 && ((Form != FORM_INT32 && Form != FORM_VARINT32) || n > 4)))
      _zelV_settle(Form, low, hi);
  }
  slot.field = field;
  return after;
}

// A number of a closed enum at q for `field`: stored as an int32 when the
// enum names it, else kept as an unknown field, leaving the field as it
// was. The position after it, or null for malformed input.
static inline const uint8_t *fast_closed_enum(const reader_decoder &d, const field_def *field,
                                              const uint8_t *q) {
  uint32_t low = 0;
  uint32_t hi = 0;
  const uint8_t *after = _zelC_varint(q, d.end, &low, &hi);
  if (after == nullptr) return nullptr;
  if (!_zelP_enum_names(field->enum_type, static_cast<int32_t>(low))) [[unlikely]] {
    _zelR_keep_enum_number(d, field, low, hi);
    return after;
  }
  reader_slot &slot = dense_slot(d, field);
  slot.value.i.low = low;
  slot.value.i.hi = 0u - (low >> 31);
  slot.field = field;
  return after;
}

// A length-delimited value of op `Op` at q for `field`: the position after
// it, or null for malformed input.
template <uint8_t Op>
static inline const uint8_t *fast_delimited(const reader_decoder &d, const field_def *field,
                                            const uint8_t *q) {
  int32_t n;
  const uint8_t *content = _zelC_length(q, d.end, &n);
  if (content == nullptr) return nullptr;
  if constexpr (Op == OP_STRING || Op == OP_STRINGS) {
    if (field->checks_utf8) [[unlikely]]
      _zelR_check_utf8(d, field, content, n);
  }
  if constexpr (Op == OP_STRING || Op == OP_BYTES) {
    reader_slot &slot = dense_slot(d, field);
    slot.field = field;
    slot.value.s = Op == OP_STRING ? _zelR_string_value(content, n) : _zelR_bytes_value(content, n);
  } else if constexpr (Op == OP_STRINGS) {
    zel_value value;
    value.s = _zelR_string_value(content, n);
    _zelR_push<sizeof(zel_value)>(d, field, value);
  } else if constexpr (Op == OP_PACKED) {
    _zelR_read_packed(d, field, content, n);
  } else {
    _zelR_read_sub(d, field, content, n);
  }
  return content + n;
}

// The value after a key whose op is not OP_GENERAL: stored at
// once; the position after it, or null for malformed input.
static inline const uint8_t *fast_field(const reader_decoder &d, uint8_t op, const field_def *field,
                                        const uint8_t *q) {
  switch (op) {
    case OP_VARINT:
      return fast_number<FORM_VARINT64>(d, field, q);
    case OP_INT32:
      return fast_number<FORM_INT32>(d, field, q);
    case OP_UINT32:
      return fast_number<FORM_VARINT32>(d, field, q);
    case OP_BOOL:
      return fast_number<FORM_BOOL>(d, field, q);
    case OP_CLOSED_ENUM:
      return fast_closed_enum(d, field, q);
    case OP_ZIGZAG32:
      return fast_number<FORM_ZIGZAG32>(d, field, q);
    case OP_ZIGZAG64:
      return fast_number<FORM_ZIGZAG64>(d, field, q);
    case OP_FIXED64:
      return fast_number<FORM_FIXED64>(d, field, q);
    case OP_FIXED32:
      return fast_number<FORM_FIXED32>(d, field, q);
    case OP_DOUBLE:
      return fast_number<FORM_DOUBLE>(d, field, q);
    case OP_FLOAT:
      return fast_number<FORM_FLOAT>(d, field, q);
    case OP_STRING:
      return fast_delimited<OP_STRING>(d, field, q);
    case OP_BYTES:
      return fast_delimited<OP_BYTES>(d, field, q);
    case OP_STRINGS:
      return fast_delimited<OP_STRINGS>(d, field, q);
    case OP_PACKED:
      return fast_delimited<OP_PACKED>(d, field, q);
    case OP_MESSAGE:
    case OP_MESSAGES:
      return fast_delimited<OP_MESSAGE>(d, field, q);
    default:
      // The ops come from OPS, which gives no other value here; saying so
      // spares the jump table its range test.
      ZEL_ASSERT(false);
      __builtin_unreachable();
  }
}

// The length of the key at p, which has been read already.
static int32_t key_length(const uint8_t *p) {
  int32_t n = 1;
  while ((p[n - 1] & 0x80) != 0) ++n;
  return n;
}

// A key that no field can have: field number 0, which is dropped (a strict
// call fails), or in a strict call a key longer than 5 bytes, which fails.
ZEL_COLD static const uint8_t *bad_key(const reader_decoder &d, const uint8_t *p,
                                       const uint8_t *next, int32_t number) {
  const message_def *type = d.message->type;
  if (!_zelR_fault()) return next;
  if (number == 0) {
    _zelP_set_error_detail(type->registry, "rmessage field number 0",
                           "rmessage field number 0: %s: a key of field number 0 at byte offset %d",
                           type->key, offset_of(d, p));
  } else {
    _zelP_set_error_detail(
        type->registry, "rmessage key too long",
        "rmessage key too long: %s: a key of more than 5 bytes at byte offset %d", type->key,
        offset_of(d, p));
  }
  return next;
}

// The field at p through the general path: its atom decoded and its field
// found by number (skipped when the type has none). The position after it,
// or null for malformed input.
static const uint8_t *general_field(const reader_decoder &d, const uint8_t *p) {
  wire_atom atom;
  const uint8_t *next = _zelC_atom(p, d.end, d.bytes, &atom);
  if (next == nullptr) return nullptr;
  const int32_t number = _zelC_number(atom);
  if (number == 0 || ((p[0] & 0x80) != 0 && strict != nullptr && key_length(p) > 5)) [[unlikely]]
    return bad_key(d, p, next, number);
  const field_def *field = _zelP_field_by_number(d.message->type, number);
  if (field != nullptr) {
    read_atom(d, field, atom, p, next);
  } else {
    _zelR_keep_unknown(d, p, next);
  }
  return next;
}

// Records input that cannot be split into fields at `at`; the whole message
// (for a sub-message: its field) is refused.
ZEL_COLD static void context_error(const reader_decoder &d, const uint8_t *at) {
  const message_def *type = d.message->type;
  if (!_zelR_fault()) return;
  _zelP_set_error_detail(type->registry, "rmessage decode context error",
                         "rmessage decode context error: %s: bytes cannot be split into fields "
                         "at byte offset %d of %d",
                         type->key, offset_of(d, at), input_size(d));
}

// The op and field of a key longer than one byte at p (before d.end), with
// the position after the key in *q; OP_GENERAL for a malformed key, which
// the general path rejects, for a key longer than 5 bytes, which a strict
// call refuses there, for a number the type lacks, and for a field without a
// typed store for its wire type.
static inline uint8_t long_key(const reader_decoder &d, const message_def *type, const uint8_t *p,
                               const uint8_t **q, const field_def **field) {
  if (!ZEL_FAST_PATHS || d.message->hashed_shift != 0) return OP_GENERAL;
  uint32_t key = 0;
  *q = _zelC_long_key(p, d.end, &key);
  if (*q == nullptr || *q - p > 5) return OP_GENERAL;
  // A dense type finds its field in one load (see message_def::number_fields).
  const uint32_t number = key >> 3;
  *field = number < static_cast<uint32_t>(type->number_limit)
               ? type->number_fields[number]
               : _zelP_field_by_number(type, static_cast<int32_t>(number));
  if (*field == nullptr || (*field)->reader_wire != (key & 7)) return OP_GENERAL;
  return (*field)->reader_op;
}

// The one-byte key table of a message whose table is hashed: every key
// takes the general path.
static constexpr uint8_t NO_KEY_OPS[128] = {};
static_assert(OP_GENERAL == 0);

// Decodes the `size` bytes at `bytes` into the message's table, which is
// clear. False (with the error text set) when the bytes cannot be split into
// fields. Fields are stored as they are read; a fault anywhere fails the
// whole message.
bool _zelR_decode_fields(zel_rmessage *message, const uint8_t *bytes, int32_t size, int32_t depth) {
  const reader_decoder d{message, bytes, bytes + size, depth};
  const message_def *type = message->type;
  const uint8_t *ops = ZEL_FAST_PATHS && message->hashed_shift == 0 ? type->key_ops : NO_KEY_OPS;
  const uint8_t *p = bytes;
  while (p < d.end) {
    // A key of up to three bytes whose field takes its usual wire type goes
    // straight to a typed store, a one-byte key through the type's key
    // tables; anything else (longer keys, unknown fields, other wire
    // types) takes the general path.
    const uint32_t key = p[0];
    const uint8_t *q = p + 1;
    const field_def *field = nullptr;
    uint8_t op;
    if (key < 0x80) [[likely]] {
      op = ops[key];
      field = type->key_fields[key >> 3];
    } else {
      op = long_key(d, type, p, &q, &field);
    }
    const uint8_t *next = op != OP_GENERAL ? fast_field(d, op, field, q) : general_field(d, p);
    ZEL_ASSERT(op == OP_GENERAL || agrees_with_general(d, p, next, field, op));
    if (next == nullptr) [[unlikely]] {
      context_error(d, p);
      return false;
    }
    p = next;
  }
  return true;
}

// The number of entries in the table of a message of `size` bytes whose
// type has `slots` slots, and in *shift its hashed_shift (see zel_rmessage):
// one per slot, unless a power of two more than the atoms the input can
// hold (one byte each at least) is smaller.
static uint32_t table_entries(int32_t slots, int32_t size, int32_t *shift) {
  *shift = 0;
  if (int64_t{slots} <= int64_t{size} + 2) [[likely]]
    return static_cast<uint32_t>(slots);
  const uint32_t room = std::bit_ceil(static_cast<uint32_t>(size) + 2);
  if (room >= static_cast<uint32_t>(slots)) return static_cast<uint32_t>(slots);
  *shift = 32 - std::countr_zero(room);
  return room;
}

// The table of a message of `size` bytes: its slot count (none for an empty
// input, where every field reads as absent, so that an input of empty
// sub-messages costs a record per two bytes), its entries and hashed_shift.
struct table_shape {
  int32_t slots;
  int32_t shift;
  uint32_t entries;
};
static inline table_shape shape_of(const message_def *type, int32_t size) {
  table_shape shape{size == 0 ? 0 : type->slot_count, 0, 0};
  ZEL_ASSERT(shape.slots >= 0 && size >= 0);
  shape.entries = table_entries(shape.slots, size, &shape.shift);
  return shape;
}
static inline size_t bytes_of(const table_shape &shape) {
  return sizeof(zel_rmessage) + sizeof(reader_slot) * (shape.entries + (shape.shift != 0 ? 1 : 0));
}

// A record of `type` with a clear table of that shape, in `heap`. An entry
// is absent while its field is null, so only that word is cleared.
static inline zel_rmessage *new_message(message_def *type, zel_heap *heap,
                                        const table_shape &shape) {
  auto *message = static_cast<zel_rmessage *>(_zelH_alloc(heap, bytes_of(shape)));
  *message = zel_rmessage{type, heap, shape.slots, shape.shift, nullptr};
  reader_slot *table = _zelR_slots(message);
  for (uint32_t i = 0; i < shape.entries; ++i) table[i].field = nullptr;
  return message;
}

// A message of `type` with a clear table for an input of `size` bytes.
zel_rmessage *_zelR_empty_message(message_def *type, zel_heap *heap, int32_t size) {
  return new_message(type, heap, shape_of(type, size));
}

// The decoded message of `size` bytes in `heap`, or null (with the error
// text set) when the bytes cannot be split into fields.
static zel_rmessage *decode(message_def *type, const uint8_t *bytes, int32_t size, zel_heap *heap,
                            int32_t depth) {
  zel_rmessage *message = new_message(type, heap, shape_of(type, size));
  if (message->hashed_shift != 0) *_zelR_held_bytes(message) = size;
  return _zelR_decode_fields(message, bytes, size, depth) ? message : nullptr;
}

// Decodes the sub-message of `field` at content .. content + n; null (with
// the error text set) when it is refused or does not decode. `unresolved` is
// the text for a type that is not registered.
zel_rmessage *_zelR_sub_message(const reader_decoder &d, const field_def *field,
                                const uint8_t *content, int32_t n, const char *unresolved) {
  if (field->message_type == nullptr) [[unlikely]] {
    _zelR_field_error(d, field, unresolved, "its message type is not registered", content);
    return nullptr;
  }
  if (d.depth >= ZEL_MAX_DEPTH) [[unlikely]] {
    _zelR_field_error(d, field, "rmessage nesting too deep", "nested too deep", content);
    return nullptr;
  }
  message_def *sub = field->message_type;
  return decode(sub, content, n, d.message->heap, d.depth + 1);
}

// Why zel_rmessage_new makes nothing: the type is unknown, or the slice
// holds no bytes it could read.
ZEL_COLD static zel_rmessage *new_failed(zel_registry *registry, const char *type_name,
                                         const zel_slice *slice) {
  if (type_name == nullptr) {
    _zelP_set_error_detail(registry, "Proto not found", "Proto not found: null type name");
  } else if (_zelP_get_message(registry, type_name) == nullptr) {
    _zelP_type_not_found(registry, "Proto not found", type_name);
  } else {
    _zelP_set_error_detail(registry, "rmessage decode context error",
                           "rmessage decode context error: %s: %s", type_name,
                           slice == nullptr ? "null slice"
                           : slice->len < 0 ? "negative length"
                                            : "null buffer");
  }
  return nullptr;
}

// zel_rmessage_new and zel_rmessage_new_flags: one body, made twice, so that
// the lenient call tests nothing of the strict one.
template <bool Strict>
static inline zel_rmessage *new_decoded(zel_registry *registry, const char *type_name,
                                        const zel_slice *slice) {
  if (registry == nullptr) return nullptr;
  if (type_name == nullptr) [[unlikely]]
    return new_failed(registry, type_name, slice);
  message_def *type = _zelP_get_message(registry, type_name);
  if (type == nullptr || slice == nullptr || slice->len < 0 ||
      (slice->buffer == nullptr && slice->len != 0)) [[unlikely]] {
    return new_failed(registry, type_name, slice);
  }
  // The first page holds the input's size and the root's table, so that a
  // message of small fields costs one block even when its type is wide.
  const int32_t size = slice->len;
  const table_shape shape = shape_of(type, size);
  const auto hint = static_cast<int64_t>(bytes_of(shape)) + size;
  zel_heap *heap = _zelH_new_cached(_zelP_spare_pages(registry),
                                    hint < INT32_MAX ? static_cast<int32_t>(hint) : INT32_MAX);
  zel_rmessage *message = new_message(type, heap, shape);
  const auto *bytes = reinterpret_cast<const uint8_t *>(slice->buffer);
  if constexpr (!Strict) {
    if (_zelR_decode_fields(message, bytes, size, 0)) return message;
  } else {
    strict_call call{bytes, size, false};
    strict = &call;
    const bool decoded = _zelR_decode_fields(message, bytes, size, 0);
    strict = nullptr;
    if (decoded && !call.failed) return message;
  }
  _zelH_delete_cached(_zelP_spare_pages(registry), heap);
  return nullptr;
}

zel_rmessage *zel_rmessage_new(zel_registry *registry, const char *type_name,
                               const zel_slice *slice) {
  return new_decoded<false>(registry, type_name, slice);
}

zel_rmessage *zel_rmessage_new_flags(zel_registry *registry, const char *type_name,
                                     const zel_slice *slice, uint32_t flags) {
  if ((flags & ZEL_DECODE_STRICT) != 0) return new_decoded<true>(registry, type_name, slice);
  return new_decoded<false>(registry, type_name, slice);
}

void zel_rmessage_delete(zel_rmessage *message) {
  if (message == nullptr) return;
  _zelH_delete_cached(_zelP_spare_pages(message->type->registry),
                      message->heap);  // holds the message
}
