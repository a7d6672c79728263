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
#include "key_ops.h"
#include "map.h"
#include "varint.h"

// The text of an empty string value. Never written through.
static char empty_text[] = "";

// The name of an enum value, or null when the number has none or the enum
// type is unresolved.
static inline const char *enum_name(const field_def *field, int32_t number) {
  const enum_def *def = field->enum_type;
  if (def == nullptr) return nullptr;
  return _zelP_enum_value_name(def, number);
}

// A string value: in place when the content ends in a zero byte (the length
// then counts it), otherwise marked for a copy on first read (length ~n).
static inline zel_slice string_value(const uint8_t *content, int32_t n) {
  char *text = const_cast<char *>(reinterpret_cast<const char *>(content));
  if (n == 0) return zel_slice{empty_text, 0};
  return zel_slice{text, content[n - 1] == 0 ? n : ~n};
}
static inline zel_slice bytes_value(const uint8_t *content, int32_t n) {
  return zel_slice{const_cast<char *>(reinterpret_cast<const char *>(content)), n};
}

// ---- decoding ----

// One message being decoded: its record (which holds its table and arena),
// its bytes and its depth.
struct decoder {
  zel_rmessage *message;
  const uint8_t *bytes;
  const uint8_t *end;
  int32_t depth;
};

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

static zel_rmessage *decode(message_def *type, const uint8_t *bytes, int32_t size, zel_heap *heap,
                            int32_t depth);

// The byte offset of `at`: in the root's input for a strict call, in the
// message being decoded for a lenient one.
static inline int32_t offset_of(const decoder &d, const uint8_t *at) {
  return static_cast<int32_t>(at - (strict != nullptr ? strict->root : d.bytes));
}
static inline int32_t input_size(const decoder &d) {
  return strict != nullptr ? strict->size : static_cast<int32_t>(d.end - d.bytes);
}

// True when a fault of the input is to be recorded: every one of a lenient
// call (the latest text stays), the first one of a strict call, which then
// fails.
ZEL_COLD static bool fault() {
  strict_call *call = strict;
  if (call == nullptr) return true;
  if (call->failed) return false;
  call->failed = true;
  return true;
}

// Records a field that cannot be decoded, with the field, its message type
// and the byte offset of its value in the root's input as the detail.
ZEL_COLD static void field_error(const decoder &d, const field_def *field, const char *text,
                                 const char *why, const uint8_t *at) {
  if (!fault()) return;
  const message_def *type = d.message->type;
  _zelP_set_error_detail(type->registry, text, "%s: field '%s' (%d) of %s: %s at byte offset %d",
                         text, field->name, field->number, type->key, why, offset_of(d, at));
}

// The slot of a field of the type being decoded.
static inline reader_slot &slot_of(const decoder &d, const field_def *field) {
  ZEL_ASSERT(field->slot >= 0 && field->slot < d.message->slot_count);
  return *_zelR_entry(d.message, field->slot);
}

// The entry of `field` on the typed stores, which only a table indexed by
// slot takes: a hashed table sends every key down the general path.
static inline reader_slot &dense_slot(const decoder &d, const field_def *field) {
  ZEL_ASSERT(d.message->hashed_shift == 0 && field->slot >= 0 &&
             field->slot < d.message->slot_count);
  return _zelR_slots(d.message)[field->slot];
}

// A string of a field that must hold UTF-8: a strict call refuses the
// message when it does not (the lenient reader takes the bytes as they are).
ZEL_COLD static void check_utf8(const decoder &d, const field_def *field, const uint8_t *content,
                                int32_t n) {
  if (strict == nullptr || _zelC_utf8(content, n)) return;
  field_error(d, field, "rmessage invalid UTF-8", "not well-formed UTF-8", content);
}

// Decodes the sub-message of `field` at content .. content + n; null (with
// the error text set) when it is refused or does not decode. `unresolved` is
// the text for a type that is not registered.
static zel_rmessage *sub_message(const decoder &d, const field_def *field, const uint8_t *content,
                                 int32_t n, const char *unresolved) {
  if (field->message_type == nullptr) [[unlikely]] {
    field_error(d, field, unresolved, "its message type is not registered", content);
    return nullptr;
  }
  if (d.depth >= ZEL_MAX_DEPTH) [[unlikely]] {
    field_error(d, field, "rmessage nesting too deep", "nested too deep", content);
    return nullptr;
  }
  message_def *sub = field->message_type;
  return decode(sub, content, n, d.message->heap, d.depth + 1);
}

// Room for `more` elements of `stride` bytes at the end of `list`, growing
// it in the arena to at least twice its size.
[[gnu::always_inline]] static inline void *list_room(zel_heap *heap, reader_list *list,
                                                     int32_t more, size_t stride) {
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
static inline reader_list *list_of(const decoder &d, const field_def *field, reader_list *fresh) {
  reader_slot &slot = slot_of(d, field);
  ZEL_ASSERT(_zelP_is_repeated(field->label));
  if (slot.field == field) return &slot.list;
  *fresh = reader_list{nullptr, 0, 0};
  return fresh;
}
static inline void commit_list(const decoder &d, const field_def *field, reader_list *list) {
  reader_slot &slot = slot_of(d, field);
  if (list != &slot.list && list->count > 0) {
    slot.list = *list;
    slot.field = field;
  }
}

// Appends the first `Stride` bytes of `value`, which must be the stride of
// the field's type: 16 for texts, 8 for sub-messages and numbers.
template <size_t Stride>
static inline void push(const decoder &d, const field_def *field, const zel_value &value) {
  ZEL_ASSERT(_zelR_stride(field->type) == Stride);
  reader_list fresh;
  reader_list *list = list_of(d, field, &fresh);
  std::memcpy(list_room(d.message->heap, list, 1, Stride), &value, Stride);
  ++list->count;
  commit_list(d, field, list);
}

static inline void store(const decoder &d, const field_def *field, const zel_value &value) {
  reader_slot &slot = slot_of(d, field);
  slot.field = field;
  slot.value = value;
}

// Appends the field at from .. from + n to the message's unknown fields.
ZEL_COLD static void keep_span(zel_rmessage *message, const uint8_t *from, int32_t n) {
  if (message->unknown == nullptr) {
    message->unknown = static_cast<reader_list *>(_zelH_alloc(message->heap, sizeof(reader_list)));
    *message->unknown = reader_list{nullptr, 0, 0};
  }
  zel_value value;
  value.s = bytes_value(from, n);
  std::memcpy(list_room(message->heap, message->unknown, 1, sizeof(zel_value)), &value,
              sizeof value);
  ++message->unknown->count;
}

// Keeps the field at from .. to, which the type does not declare or which
// came with a wire type its field does not take, in the message's unknown
// fields, in arrival order; the span points into the input.
ZEL_COLD static void keep_unknown(const decoder &d, const uint8_t *from, const uint8_t *to) {
  keep_span(d.message, from, static_cast<int32_t>(to - from));
}

// True when `number` (a settled int32) is a value of the field's enum, or
// the enum is open. A closed enum's other numbers are no values of the
// field: they go to the unknown fields (keep_enum_number).
static inline bool takes_number(const field_def *field, uint32_t number) {
  return !field->closed_enum || _zelP_enum_names(field->enum_type, static_cast<int32_t>(number));
}

// Keeps a number of a closed enum that names none of its values, the
// varint {low, hi} as it came (its high bits too), as an unknown varint
// field of the field's number, as protobuf keeps it: key and value written
// anew in the arena (an element of a packed run has no key of its own).
ZEL_COLD static void keep_enum_number(const decoder &d, const field_def *field, uint32_t low,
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
ZEL_COLD static int32_t drop_unnamed(const decoder &d, const field_def *field,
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
      keep_enum_number(d, field, low, hi);
    }
  }
  return kept;
}

// A packed run of a scalar field: its elements counted, room made once,
// then decoded in one loop. An empty run is valid and adds nothing.
static void read_packed(const decoder &d, const field_def *field, const uint8_t *run, int32_t n) {
  if (n == 0) return;
  reader_list fresh;
  reader_list *list = list_of(d, field, &fresh);
  const int32_t count = _zelC_packed_count(run, n, field->type);
  int32_t result = -1;
  if (count >= 0) {
    static_assert(_zelR_stride(TYPE_INT32) == sizeof(uint64_t));
    result =
        _zelC_packed_numbers(run, n, field->type, count,
                             static_cast<uint64_t *>(list_room(d.message->heap, list, count, 8)));
    const int32_t decoded = result < 0 ? -1 - result : result;
    list->count += field->closed_enum ? drop_unnamed(d, field, list, run, decoded) : decoded;
  }
  if (result < 0) [[unlikely]] {
    field_error(
        d, field,
        list->count == 0 ? "rmessage decode packed data error" : "Unpack packed field error",
        "malformed packed run", run);
  }
  commit_list(d, field, list);
}

// One sub-message element of a repeated field.
static void read_message_element(const decoder &d, const field_def *field, const uint8_t *content,
                                 int32_t n) {
  zel_rmessage *sub = sub_message(d, field, content, n, "rmessage decode repeated data error");
  if (sub != nullptr) {
    zel_value value;
    value.p.first = sub;
    value.p.second = nullptr;
    return push<8>(d, field, value);
  }
  const reader_slot &slot = slot_of(d, field);
  if (slot.field != field && field->message_type != nullptr && d.depth < ZEL_MAX_DEPTH) {
    field_error(d, field, "rmessage decode repeated data error", "element cannot be decoded",
                content);
  }
}

// ---- values by protobuf's rules: merged sub-messages ----

static bool decode_fields(zel_rmessage *message, const uint8_t *bytes, int32_t size, int32_t depth);
static zel_rmessage *empty_message(message_def *type, zel_heap *heap, int32_t size);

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
  zel_rmessage *fresh = empty_message(held->type, held->heap, static_cast<int32_t>(want));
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
static void read_message(const decoder &d, const field_def *field, const uint8_t *content,
                         int32_t n) {
  reader_slot &slot = slot_of(d, field);
  if (slot.field != field) {
    zel_rmessage *sub = sub_message(d, field, content, n, "rmessage decode data error");
    if (sub == nullptr) return;  // the earlier value, if any, stays
    slot.field = field;
    slot.message = sub;
    return;
  }
  if (d.depth >= ZEL_MAX_DEPTH) [[unlikely]]
    return field_error(d, field, "rmessage nesting too deep", "nested too deep", content);
  if (!splits_into_fields(content, n)) {
    if (!fault()) return;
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
  (void)decode_fields(held, content, n, d.depth + 1);
}

// A length-delimited value of `field` at content .. content + n, which its
// kind takes: a string, bytes or a sub-message (or a group's body),
// singular or an element, or a packed run of a repeated number.
static void read_delimited(const decoder &d, const field_def *field, uint8_t kind,
                           const uint8_t *content, int32_t n) {
  const bool repeated = _zelP_is_repeated(field->label);
  zel_value value;
  static_assert(KIND_GROUP == KIND_MESSAGE + 1);
  if (kind >= KIND_MESSAGE) {  // a sub-message or a group's body
    if (repeated) return read_message_element(d, field, content, n);
    return read_message(d, field, content, n);
  }
  if (kind == KIND_SCALAR) {
    ZEL_ASSERT(repeated);
    return read_packed(d, field, content, n);
  }
  if (kind == KIND_STRING && field->checks_utf8) [[unlikely]]
    check_utf8(d, field, content, n);
  value.s = kind == KIND_STRING ? string_value(content, n) : bytes_value(content, n);
  return repeated ? push<sizeof(zel_value)>(d, field, value) : store(d, field, value);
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
static void read_atom(const decoder &d, const field_def *field, const wire_atom &atom,
                      const uint8_t *p, const uint8_t *next) {
  const uint8_t kind = _zelK_kind_of(field->type);
  const bool repeated = _zelP_is_repeated(field->label);
  if (kind == KIND_NONE) [[unlikely]] {
    // Nothing could be stored; an error only while the field has no value.
    if (!repeated) {
      return field_error(d, field, "rmessage decode data error", "its type cannot be decoded", p);
    }
    if (slot_of(d, field).field != field) {
      field_error(d, field, "rmessage decode repeated data error", "element cannot be decoded", p);
    }
    return;
  }
  const int32_t wire_type = _zelC_wiretype(atom);
  if (!takes_wire_type(field, kind, wire_type)) return keep_unknown(d, p, next);
  if (wire_type == WIRETYPE_LENGTH_DELIMITED || wire_type == WIRETYPE_START_GROUP) {
    const int32_t start = _zelC_start(atom);
    return read_delimited(d, field, kind, d.bytes + start, _zelC_end(atom) - start);
  }
  ZEL_ASSERT(kind == KIND_SCALAR);
  zel_value value;
  _zelV_number_value(ZEL_FIELD_TYPES[field->type].form, atom.low, atom.hi, &value);
  if (!takes_number(field, value.i.low)) [[unlikely]]
    return keep_enum_number(d, field, atom.low, atom.hi);
  return repeated ? push<8>(d, field, value) : store(d, field, value);
}

// The Debug cross-check of a typed store against the general path: the atom
// at p read by the general reader ends where the typed store ended (null
// both when malformed), and a number's stored value is the one the general
// path makes of the atom's words.
[[maybe_unused]] static bool agrees_with_general(const decoder &d, const uint8_t *p,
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
static inline const uint8_t *fast_number(const decoder &d, const field_def *field,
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
static inline const uint8_t *fast_closed_enum(const decoder &d, const field_def *field,
                                              const uint8_t *q) {
  uint32_t low = 0;
  uint32_t hi = 0;
  const uint8_t *after = _zelC_varint(q, d.end, &low, &hi);
  if (after == nullptr) return nullptr;
  if (!_zelP_enum_names(field->enum_type, static_cast<int32_t>(low))) [[unlikely]] {
    keep_enum_number(d, field, low, hi);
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
static inline const uint8_t *fast_delimited(const decoder &d, const field_def *field,
                                            const uint8_t *q) {
  int32_t n;
  const uint8_t *content = _zelC_length(q, d.end, &n);
  if (content == nullptr) return nullptr;
  if constexpr (Op == OP_STRING || Op == OP_STRINGS) {
    if (field->checks_utf8) [[unlikely]]
      check_utf8(d, field, content, n);
  }
  if constexpr (Op == OP_STRING || Op == OP_BYTES) {
    reader_slot &slot = dense_slot(d, field);
    slot.field = field;
    slot.value.s = Op == OP_STRING ? string_value(content, n) : bytes_value(content, n);
  } else if constexpr (Op == OP_STRINGS) {
    zel_value value;
    value.s = string_value(content, n);
    push<sizeof(zel_value)>(d, field, value);
  } else if constexpr (Op == OP_PACKED) {
    read_packed(d, field, content, n);
  } else {
    read_delimited(d, field, KIND_MESSAGE, content, n);
  }
  return content + n;
}

// The value after a key whose op is not OP_GENERAL: stored at
// once; the position after it, or null for malformed input.
static inline const uint8_t *fast_field(const decoder &d, uint8_t op, const field_def *field,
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
ZEL_COLD static const uint8_t *bad_key(const decoder &d, const uint8_t *p, const uint8_t *next,
                                       int32_t number) {
  const message_def *type = d.message->type;
  if (!fault()) return next;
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
static const uint8_t *general_field(const decoder &d, const uint8_t *p) {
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
    keep_unknown(d, p, next);
  }
  return next;
}

// Records input that cannot be split into fields at `at`; the whole message
// (for a sub-message: its field) is refused.
ZEL_COLD static void context_error(const decoder &d, const uint8_t *at) {
  const message_def *type = d.message->type;
  if (!fault()) return;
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
static inline uint8_t long_key(const decoder &d, const message_def *type, const uint8_t *p,
                               const uint8_t **q, const field_def **field) {
  if (!ZEL_FAST_PATHS || d.message->hashed_shift != 0) return OP_GENERAL;
  uint32_t key = 0;
  *q = _zelC_key(p, d.end, &key);
  if (*q == nullptr || *q - p > 5) return OP_GENERAL;
  *field = _zelP_field_by_number(type, static_cast<int32_t>(key >> 3));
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
static bool decode_fields(zel_rmessage *message, const uint8_t *bytes, int32_t size,
                          int32_t depth) {
  const decoder d{message, bytes, bytes + size, depth};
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
static zel_rmessage *empty_message(message_def *type, zel_heap *heap, int32_t size) {
  return new_message(type, heap, shape_of(type, size));
}

// The decoded message of `size` bytes in `heap`, or null (with the error
// text set) when the bytes cannot be split into fields.
static zel_rmessage *decode(message_def *type, const uint8_t *bytes, int32_t size, zel_heap *heap,
                            int32_t depth) {
  zel_rmessage *message = new_message(type, heap, shape_of(type, size));
  if (message->hashed_shift != 0) *_zelR_held_bytes(message) = size;
  return decode_fields(message, bytes, size, depth) ? message : nullptr;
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
    if (decode_fields(message, bytes, size, 0)) return message;
  } else {
    strict_call call{bytes, size, false};
    strict = &call;
    const bool decoded = decode_fields(message, bytes, size, 0);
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

// ---- accessors ----

// The entry of `field` in the message's table when the field is present,
// else null: a default instance has no table, and a field registered after
// the message was decoded has a slot beyond it.
static inline reader_slot *present(zel_rmessage *message, const field_def *field) {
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

// All 16 bytes zero. Never written through.
static zel_value zero_value;

// What `key`/`element` reads as: the value and the field it belongs to (null
// for a key the type does not declare, with a zero value), and whether the
// value was decoded (else it is the field's default).
struct found_value {
  zel_value *value;
  const field_def *field;
  bool stored;
};

// What `field` (null: a key the type does not declare) reads as.
static inline found_value lookup(zel_rmessage *message, const field_def *field, int32_t element) {
  if (field == nullptr) return found_value{&zero_value, nullptr, false};
  if (reader_slot *slot = present(message, field)) {
    field = slot->field;  // fields sharing a name share the slot; the last one stored wins
    if (!_zelP_is_repeated(field->label)) return found_value{&slot->value, field, true};
    // A list enters its slot with its first value and only grows.
    ZEL_ASSERT(slot->list.count > 0 && slot->list.count <= slot->list.capacity);
    if (static_cast<uint32_t>(element) < static_cast<uint32_t>(slot->list.count)) {
      return found_value{_zelR_element(slot->list, field->type, element), field, true};
    }
  }
  // An unresolved enum has no default pair to read.
  if (field->type == TYPE_ENUM && field->enum_type == nullptr) {
    return found_value{&zero_value, field, false};
  }
  return found_value{const_cast<zel_value *>(&field->default_value), field, false};
}

static inline int32_t type_of(const found_value &found) {
  return found.field != nullptr ? found.field->type : -1;
}

// The fast twin of lookup, for the reads by handle: the value `field`
// (of the message's type) reads as when the message's table is indexed by
// slot and the slot holds the field, or no field (then the field's
// default). Null in every other case (a hashed or empty table, a slot
// holding another member of the field's oneof, an element outside a
// repeated field), which lookup answers. The handle tests hold both to the
// same results; ZEL_GENERAL_PATHS_ONLY turns this path off.
static inline const zel_value *direct_value(const zel_rmessage *message, const field_def *field,
                                            int32_t element) {
  if (ZEL_FAST_PATHS &&
      static_cast<uint32_t>(field->slot) < static_cast<uint32_t>(message->slot_count) &&
      message->hashed_shift == 0) [[likely]] {
    const reader_slot &slot = _zelR_slots(message)[field->slot];
    if (slot.field == field) {
      if (!_zelP_is_repeated(field->label)) return &slot.value;
      if (static_cast<uint32_t>(element) < static_cast<uint32_t>(slot.list.count))
        return _zelR_element(slot.list, field->type, element);
    } else if (slot.field == nullptr) {
      return &field->default_value;
    }
  }
  return nullptr;
}

// The descriptor types whose values the fast reads by handle take as they
// are: integers but enums (read by number from an enum view), reals, texts.
constexpr uint32_t DIRECT_INTEGER = _zelV_fits_mask(FITS_INTEGER) & ~(uint32_t{1} << TYPE_ENUM);
constexpr uint32_t DIRECT_REAL = _zelV_fits_mask(FITS_REAL);
constexpr uint32_t DIRECT_TEXT = uint32_t{1} << TYPE_STRING | uint32_t{1} << TYPE_BYTES;
static inline bool direct_type(const field_def *field, uint32_t types) {
  return static_cast<uint32_t>(field->type) < 32 && ((types >> field->type) & 1) != 0;
}

// The field of a handle used on `message` (not null), or null with the
// reason stored.
static inline const field_def *handle_on(const zel_rmessage *message, const zel_field *handle) {
  return _zelP_handle_of(message->type, handle);
}

// Records why an accessor read nothing: a null key (`text` then names the
// operation and is set alone), a key the type does not declare (`type` -1),
// or a field whose type does not fit the accessor.
ZEL_COLD static void accessor_error(const zel_rmessage *message, const char *key, int32_t type,
                                    const char *text) {
  zel_registry *registry = message->type->registry;
  if (key == nullptr) return _zelP_set_error(registry, text);
  if (type < 0) {
    return _zelP_set_error_detail(registry, text, "%s: no field '%s' in %s", text, key,
                                  message->type->key);
  }
  _zelP_set_error_detail(registry, text, "%s: field '%s' of %s is of type %s", text, key,
                         message->type->key, _zelV_type_name(type));
}

// The accessors by name and by handle share one body each: `field` is the
// field found (null for a key the type does not declare), `key` the name
// their error texts give.
static inline uint32_t integer_of(zel_rmessage *message, const field_def *field, const char *key,
                                  int32_t element, uint32_t *hi) {
  const found_value found = lookup(message, field, element);
  const int32_t type = type_of(found);
  if (_zelV_fits(type, FITS_INTEGER)) [[likely]] {
    if (type == TYPE_ENUM) {
      if (hi != nullptr) *hi = 0;
      return static_cast<uint32_t>(found.value->e.id);
    }
    if (hi != nullptr) *hi = found.value->i.hi;
    return found.value->i.low;
  }
  if (hi != nullptr) *hi = 0;
  accessor_error(
      message, key, type,
      type < 0 ? "rmessage_integer query key error" : "rmessage_integer field type mismatch");
  return 0;
}

uint32_t zel_rmessage_integer(zel_rmessage *message, const char *key, int32_t element,
                              uint32_t *hi) {
  if (message != nullptr && key != nullptr) [[likely]]
    return integer_of(message, _zelP_find_field(message->type, key), key, element, hi);
  if (hi != nullptr) *hi = 0;
  if (message != nullptr) accessor_error(message, key, -1, "rmessage_integer null key");
  return 0;
}

uint32_t zel_rmessage_field_integer(zel_rmessage *message, const zel_field *handle, int32_t element,
                                    uint32_t *hi) {
  const field_def *field = message != nullptr ? handle_on(message, handle) : nullptr;
  if (field == nullptr) [[unlikely]] {
    if (hi != nullptr) *hi = 0;
    return 0;
  }
  const zel_value *value = direct_value(message, field, element);
  if (value != nullptr && direct_type(field, DIRECT_INTEGER)) [[likely]] {
    if (hi != nullptr) *hi = value->i.hi;
    return value->i.low;
  }
  return integer_of(message, field, field->name, element, hi);
}

static inline double real_of(zel_rmessage *message, const field_def *field, const char *key,
                             int32_t element) {
  const found_value found = lookup(message, field, element);
  const int32_t type = type_of(found);
  if (!_zelV_fits(type, FITS_REAL)) [[unlikely]] {
    // The bits of another type's value are no double.
    accessor_error(
        message, key, type,
        type < 0 ? "rmessage_real query key error" : "rmessage_real field type mismatch");
    return 0.0;
  }
  return found.value->real;
}

double zel_rmessage_real(zel_rmessage *message, const char *key, int32_t element) {
  if (message == nullptr) return 0.0;
  if (key == nullptr) [[unlikely]] {
    accessor_error(message, key, 0, "rmessage_real null key");
    return 0.0;
  }
  return real_of(message, _zelP_find_field(message->type, key), key, element);
}

double zel_rmessage_field_real(zel_rmessage *message, const zel_field *handle, int32_t element) {
  const field_def *field = message != nullptr ? handle_on(message, handle) : nullptr;
  if (field == nullptr) [[unlikely]]
    return 0.0;
  const zel_value *value = direct_value(message, field, element);
  if (value != nullptr && direct_type(field, DIRECT_REAL)) [[likely]]
    return value->real;
  return real_of(message, field, field->name, element);
}

// The first read of a string that still points at input without a final
// zero byte makes its zero-terminated copy in the message's arena, once,
// and publishes it: the copy's address, then its length (no longer below
// 0) with release order, so that a thread that reads the length with
// acquire order and finds it at 0 or above finds the copy's address too.
// Threads may read one message at once, so the copies of one arena are made
// under a lock (one of a few, picked by the arena's address): nothing else
// takes memory from an arena once its message is decoded.
namespace {
constexpr uint32_t COPY_LOCKS = 16;
std::atomic_flag copy_locks[COPY_LOCKS];

struct copy_lock {
  std::atomic_flag &flag;
  explicit copy_lock(const zel_heap *heap)
      : flag(copy_locks[(reinterpret_cast<uintptr_t>(heap) >> 6) % COPY_LOCKS]) {
    while (flag.test_and_set(std::memory_order_acquire)) {}
  }
  ~copy_lock() { flag.clear(std::memory_order_release); }
  copy_lock(const copy_lock &) = delete;
  copy_lock &operator=(const copy_lock &) = delete;
};
}  // namespace

ZEL_COLD static void copy_string(const zel_rmessage *message, zel_value *value) {
  const copy_lock lock(message->heap);
  std::atomic_ref<int32_t> len(value->s.len);
  const int32_t stored = len.load(std::memory_order_relaxed);
  if (stored >= 0) return;  // another thread copied it meanwhile
  const int32_t n = ~stored;
  auto *copy = static_cast<char *>(_zelH_alloc(message->heap, static_cast<size_t>(n) + 1));
  std::memcpy(copy, std::atomic_ref<char *>(value->s.buffer).load(std::memory_order_relaxed),
              static_cast<size_t>(n));
  copy[n] = 0;
  std::atomic_ref<char *>(value->s.buffer).store(copy, std::memory_order_relaxed);
  len.store(n, std::memory_order_release);
}

static inline void own_string(const zel_rmessage *message, zel_value *value) {
  if (std::atomic_ref<int32_t>(value->s.len).load(std::memory_order_acquire) >= 0) [[likely]]
    return;
  copy_string(message, value);
}

// The text a decoded (or default) string value holds, copied first when
// `terminated` asks for a final zero byte it lacks.
static inline const char *text_of(zel_rmessage *message, zel_value *value, int32_t *length,
                                  bool terminated) {
  if (terminated) own_string(message, value);
  // The length first: at 0 or above, the address read after it is final.
  const int32_t len = std::atomic_ref<int32_t>(value->s.len).load(std::memory_order_acquire);
  if (length != nullptr) *length = len >= 0 ? len : ~len;
  return std::atomic_ref<char *>(value->s.buffer).load(std::memory_order_relaxed);
}

// The text of a string or bytes field, an enum value's name, or null (with
// the accessor's error), for zel_rmessage_string and the read by handle
// (`terminated`: a string without a final zero byte is copied first) and
// _zelR_text (never copied).
static const char *string_of(zel_rmessage *message, const field_def *field, const char *key,
                             int32_t element, int32_t *length, bool terminated) {
  const found_value found = lookup(message, field, element);
  const int32_t type = type_of(found);
  if (type == TYPE_ENUM) {
    // Null for a number without a name in the enum.
    const char *name =
        found.stored ? enum_name(found.field, found.value->e.id) : found.value->e.name;
    if (name != nullptr && length != nullptr) *length = static_cast<int32_t>(std::strlen(name));
    return name;
  }
  if (!_zelV_fits(type, FITS_TEXT)) [[unlikely]] {
    // Other types hold no text: their value bits are not a pointer.
    accessor_error(
        message, key, type,
        type < 0 ? "rmessage_string query key error" : "rmessage_string field type mismatch");
    return nullptr;
  }
  if (!found.stored) {
    if (length != nullptr) *length = found.value->s.len;
    return found.value->s.buffer;
  }
  return text_of(message, found.value, length, terminated);
}

// zel_rmessage_string and _zelR_text by name.
static const char *string_by_name(zel_rmessage *message, const char *key, int32_t element,
                                  int32_t *length, bool terminated) {
  if (length != nullptr) *length = 0;
  if (message == nullptr) return nullptr;
  if (key == nullptr) [[unlikely]] {
    accessor_error(message, key, 0, "rmessage_string null key");
    return nullptr;
  }
  return string_of(message, _zelP_find_field(message->type, key), key, element, length, terminated);
}

const char *zel_rmessage_string(zel_rmessage *message, const char *key, int32_t element,
                                int32_t *length) {
  return string_by_name(message, key, element, length, true);
}

const char *_zelR_text(zel_rmessage *message, const char *key, int32_t element, int32_t *length) {
  return string_by_name(message, key, element, length, false);
}

const char *zel_rmessage_field_string(zel_rmessage *message, const zel_field *handle,
                                      int32_t element, int32_t *length) {
  const field_def *field = message != nullptr ? handle_on(message, handle) : nullptr;
  if (field == nullptr) [[unlikely]] {
    if (length != nullptr) *length = 0;
    return nullptr;
  }
  const zel_value *value = direct_value(message, field, element);
  if (value != nullptr && direct_type(field, DIRECT_TEXT)) [[likely]] {
    // A default's slice is never below 0, so only a decoded text is copied.
    return text_of(message, const_cast<zel_value *>(value), length, true);
  }
  if (length != nullptr) *length = 0;
  return string_of(message, field, field->name, element, length, true);
}

// The default instance of a message type: made on first request and
// published once with a compare-and-swap, so that threads sharing the
// registry all get the same record; a thread that loses the race frees its
// copy. The registry frees the winner with the type.
static zel_rmessage *default_instance(message_def *type) {
  static_assert(std::atomic_ref<zel_rmessage *>::required_alignment <= alignof(zel_rmessage *));
  std::atomic_ref<zel_rmessage *> cell(type->default_instance);
  zel_rmessage *instance = cell.load(std::memory_order_acquire);
  if (instance != nullptr) [[likely]]
    return instance;
  auto *made = static_cast<zel_rmessage *>(_zelM_malloc(sizeof(zel_rmessage)));
  *made = zel_rmessage{type, nullptr, 0, 0, nullptr};
  if (cell.compare_exchange_strong(instance, made, std::memory_order_acq_rel,
                                   std::memory_order_acquire)) {
    return made;
  }
  _zelM_free(made);  // another thread published first; `instance` is its record
  return instance;
}

// Records why zel_rmessage_message found no message field under `key`.
ZEL_COLD static void message_error(const zel_rmessage *message, const char *key,
                                   const field_def *field) {
  zel_registry *registry = message->type->registry;
  const char *text = "Invalid key for sub-message";
  if (field == nullptr) {
    return _zelP_set_error_detail(registry, text, "%s: no field '%s' in %s", text, key,
                                  message->type->key);
  }
  _zelP_set_error_detail(
      registry, text, "%s: field '%s' of %s is %s", text, key, message->type->key,
      field->type == TYPE_MESSAGE || field->type == TYPE_GROUP ? "of an unregistered message type"
                                                               : _zelV_type_name(field->type));
}

static zel_rmessage *message_of(zel_rmessage *message, const field_def *field, const char *key,
                                int32_t element) {
  if (field == nullptr) [[unlikely]] {
    message_error(message, key, field);
    return nullptr;
  }
  if (const reader_slot *slot = present(message, field)) {
    field = slot->field;
    static_assert(TYPE_MESSAGE == TYPE_GROUP + 1);
    if (static_cast<uint32_t>(field->type - TYPE_GROUP) <= 1) {  // a message or a group
      if (!_zelP_is_repeated(field->label)) return slot->message;
      if (static_cast<uint32_t>(element) < static_cast<uint32_t>(slot->list.count)) {
        return static_cast<zel_rmessage *>(
            _zelR_element(slot->list, TYPE_MESSAGE, element)->p.first);
      }
      // An element outside the field reads as the default, like an absent field.
    }
  }
  if (field->message_type == nullptr) [[unlikely]] {
    message_error(message, key, field);
    return nullptr;
  }
  return default_instance(field->message_type);
}

zel_rmessage *zel_rmessage_message(zel_rmessage *message, const char *key, int32_t element) {
  if (message == nullptr) return nullptr;
  if (key == nullptr) [[unlikely]] {
    accessor_error(message, key, 0, "rmessage_message null key");
    return nullptr;
  }
  return message_of(message, _zelP_find_field(message->type, key), key, element);
}

zel_rmessage *zel_rmessage_field_message(zel_rmessage *message, const zel_field *handle,
                                         int32_t element) {
  const field_def *field = message != nullptr ? handle_on(message, handle) : nullptr;
  return field != nullptr ? message_of(message, field, field->name, element) : nullptr;
}

static inline int32_t size_of(zel_rmessage *message, const field_def *field) {
  const reader_slot *slot = present(message, field);
  if (slot == nullptr) return 0;
  return _zelP_is_repeated(slot->field->label) ? slot->list.count : 1;
}

int32_t zel_rmessage_size(zel_rmessage *message, const char *key) {
  if (message == nullptr) return 0;
  if (key == nullptr) [[unlikely]] {
    accessor_error(message, key, 0, "rmessage_size null key");
    return 0;
  }
  const field_def *field = _zelP_find_field(message->type, key);
  if (field == nullptr) [[unlikely]] {
    // Absent reads as 0 silently; a key the type does not declare is a mistake.
    accessor_error(message, key, -1, "rmessage_size query key error");
    return 0;
  }
  return size_of(message, field);
}

int32_t zel_rmessage_field_size(zel_rmessage *message, const zel_field *handle) {
  const field_def *field = message != nullptr ? handle_on(message, handle) : nullptr;
  return field != nullptr ? size_of(message, field) : 0;
}

int32_t zel_rmessage_next(zel_rmessage *message, const char **key) {
  if (key == nullptr) {
    if (message != nullptr) accessor_error(message, nullptr, 0, "rmessage_next null key");
    return 0;
  }
  if (message == nullptr) {
    *key = nullptr;
    return 0;
  }
  // Declaration order is slot order: the entry after the named field's.
  int32_t from = 0;
  if (*key != nullptr) {
    const field_def *field = _zelP_find_field(message->type, *key);
    from = field != nullptr ? field->slot + 1 : message->slot_count;
  }
  for (int32_t i = from < 0 ? 0 : from; i < message->slot_count; ++i) {
    const reader_slot *entry = _zelR_entry(message, i);
    if (entry->field != nullptr) {
      *key = entry->field->name;
      return _zelP_type(entry->field, nullptr);
    }
  }
  *key = nullptr;
  return 0;
}

const zel_field *zel_rmessage_field_next(zel_rmessage *message, int32_t *position) {
  if (message == nullptr) return nullptr;
  if (position == nullptr) [[unlikely]] {
    accessor_error(message, nullptr, 0, "rmessage_field_next null position");
    return nullptr;
  }
  // The position is the slot to look at next, so no step looks a field up.
  for (int32_t i = *position < 0 ? 0 : *position; i < message->slot_count; ++i) {
    const reader_slot *entry = _zelR_entry(message, i);
    if (entry->field != nullptr) {
      *position = i + 1;
      return _zelP_field_handle(entry->field);
    }
  }
  if (*position < message->slot_count) *position = message->slot_count;
  return nullptr;
}

// ---- bulk values ----

// What a bulk read of `field` finds: the field's list (null when absent),
// or why the call fails.
enum class bulk_state { READY, NOT_REPEATED, MISMATCH, RANGE };
struct bulk_source {
  bulk_state state;
  const reader_list *list;
  int32_t type;
};

// The failure texts of one bulk read.
struct bulk_texts {
  const char *not_repeated, *mismatch, *range;
};

static bulk_source bulk_of(zel_rmessage *message, const field_def *field, int32_t from,
                           const void *out, int32_t n, uint8_t fits) {
  if (!_zelP_is_repeated(field->label)) return bulk_source{bulk_state::NOT_REPEATED, nullptr, 0};
  if (!_zelV_fits(field->type, fits)) return bulk_source{bulk_state::MISMATCH, nullptr, 0};
  if (from < 0 || n < 0 || (out == nullptr && n > 0))
    return bulk_source{bulk_state::RANGE, nullptr, 0};
  const reader_slot *slot = present(message, field);
  if (slot == nullptr) return bulk_source{bulk_state::READY, nullptr, field->type};
  return bulk_source{bulk_state::READY, &slot->list, slot->field->type};
}

// How many of the list's values from `from` on a bulk read of `n` copies.
static inline int32_t bulk_count(const reader_list *list, int32_t from, int32_t n) {
  if (list == nullptr || from >= list->count) return 0;
  return list->count - from < n ? list->count - from : n;
}

// The list a bulk read of `handle` copies from and how many values it copies
// (*count; -1 with the reason stored in `texts` when the call fails).
static bulk_source bulk_read(zel_rmessage *message, const zel_field *handle, int32_t from,
                             const void *out, int32_t n, uint8_t fits, const bulk_texts &texts,
                             int32_t *count) {
  *count = -1;
  const field_def *field = message != nullptr ? handle_on(message, handle) : nullptr;
  if (field == nullptr) return bulk_source{bulk_state::RANGE, nullptr, 0};
  const bulk_source source = bulk_of(message, field, from, out, n, fits);
  zel_registry *registry = message->type->registry;
  switch (source.state) {
    case bulk_state::NOT_REPEATED:
      return _zelP_error(registry, texts.not_repeated, source);
    case bulk_state::MISMATCH:
      return _zelP_error(registry, texts.mismatch, source);
    case bulk_state::RANGE:
      return _zelP_error(registry, texts.range, source);
    case bulk_state::READY:
      break;
  }
  *count = bulk_count(source.list, from, n);
  return source;
}

int32_t zel_rmessage_field_integers(zel_rmessage *message, const zel_field *handle, int32_t from,
                                    int64_t *out, int32_t n) {
  static constexpr bulk_texts texts{"rmessage_field_integers field not repeated",
                                    "rmessage_field_integers field type mismatch",
                                    "rmessage_field_integers invalid range"};
  int32_t count;
  const bulk_source source = bulk_read(message, handle, from, out, n, FITS_INTEGER, texts, &count);
  if (count <= 0) return count;
  const zel_value *first = _zelR_element(*source.list, source.type, from);
  if (source.type == TYPE_ENUM || std::endian::native != std::endian::little) {
    // An enum element holds its number alone; other elements {low, hi}.
    for (int32_t i = 0; i < count; ++i) {
      const zel_value *value = _zelR_element(*source.list, source.type, from + i);
      out[i] = source.type == TYPE_ENUM
                   ? int64_t{static_cast<uint32_t>(value->e.id)}
                   : static_cast<int64_t>(uint64_t{value->i.hi} << 32 | value->i.low);
    }
    return count;
  }
  // Elements of numbers are 8 bytes each, {low, hi}: on a little-endian
  // machine, the int64 values themselves.
  static_assert(_zelR_stride(TYPE_INT64) == sizeof(int64_t) && offsetof(zel_value, i.hi) == 4);
  std::memcpy(out, first, sizeof(int64_t) * static_cast<size_t>(count));
  return count;
}

int32_t zel_rmessage_field_reals(zel_rmessage *message, const zel_field *handle, int32_t from,
                                 double *out, int32_t n) {
  static constexpr bulk_texts texts{"rmessage_field_reals field not repeated",
                                    "rmessage_field_reals field type mismatch",
                                    "rmessage_field_reals invalid range"};
  int32_t count;
  const bulk_source source = bulk_read(message, handle, from, out, n, FITS_REAL, texts, &count);
  if (count <= 0) return count;
  // Real elements are the 8 bytes of a double each (floats widened on read).
  static_assert(_zelR_stride(TYPE_DOUBLE) == sizeof(double) && _zelR_stride(TYPE_FLOAT) == 8);
  std::memcpy(out, _zelR_element(*source.list, source.type, from),
              sizeof(double) * static_cast<size_t>(count));
  return count;
}

// ---- unknown fields ----

int32_t zel_rmessage_unknown_count(zel_rmessage *message) {
  return message != nullptr && message->unknown != nullptr ? message->unknown->count : 0;
}

int32_t zel_rmessage_unknown_at(zel_rmessage *message, int32_t index, zel_unknown_field *field) {
  if (field == nullptr ||
      static_cast<uint32_t>(index) >= static_cast<uint32_t>(zel_rmessage_unknown_count(message))) {
    return 0;
  }
  const zel_slice whole = _zelR_element(*message->unknown, TYPE_BYTES, index)->s;
  const auto *p = reinterpret_cast<const uint8_t *>(whole.buffer);
  const uint8_t *end = p + whole.len;
  // The reader took the span as one whole field: it reads back unchecked.
  wire_atom atom;
  static_cast<void>(_zelC_atom<false>(p, end, p, &atom));
  uint32_t key = 0;
  const uint8_t *value = _zelC_key<false>(p, end, &key);
  field->number = _zelC_number(atom);
  field->wire_type = _zelC_wiretype(atom);
  field->field = whole;
  if (field->wire_type == WIRETYPE_LENGTH_DELIMITED || field->wire_type == WIRETYPE_START_GROUP) {
    field->value = zel_slice{whole.buffer + _zelC_start(atom), _zelC_end(atom) - _zelC_start(atom)};
  } else {
    field->value = zel_slice{const_cast<char *>(reinterpret_cast<const char *>(value)),
                             static_cast<int32_t>(end - value)};
  }
  return 1;
}
