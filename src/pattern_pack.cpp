// Struct patterns: pack of a caller's record into a message, through the
// wire layer's scalar and packed-run encoders (varint.h). Each entry's plan
// names one op, specialised when the pattern is compiled by the slot's
// storage kind and the value's wire form, so the loop over the entries
// switches on nothing; an occurrence tests its room once, and only one near
// the end of the buffer takes the careful path.
#include <bit>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "array.h"
#include "pattern.h"
#include "varint.h"

// ---- pattern pack ----

namespace {

// When an optional slice slot is left out: ALWAYS never (a required field,
// an array element), UNLESS_EMPTY when null or empty (a string or bytes
// field with an empty default), UNLESS_NULL when null (a sub-message),
// UNLESS_DEFAULT when it equals the default by equals_default.
enum presence : uint8_t { ALWAYS, UNLESS_EMPTY, UNLESS_NULL, UNLESS_DEFAULT };

}  // namespace

// A slot's number as 64 bits: narrower integer slots zero-extended, a float
// widened to double; an array element (CTYPE_ELEMENT), or a slice slot of a
// number field, gives the first 8 bytes of its value form.
[[gnu::always_inline]] static inline uint64_t slot_number(int32_t ctype, const uint8_t *source) {
  switch (ctype) {
    case CTYPE_INT32:
      return _zelP_load_slot<uint32_t>(source);
    case CTYPE_INT64:
    case CTYPE_DOUBLE:
    case CTYPE_SLICE:
    case CTYPE_ELEMENT:
      return _zelP_load_slot<uint64_t>(source);
    case CTYPE_FLOAT: {
      // A signaling NaN comes out quiet, as the conversion to double and
      // back makes it, also where the compiler folds the two away.
      uint32_t bits = _zelP_load_slot<uint32_t>(source);
      if ((bits & 0x7FC00000u) == 0x7F800000u && (bits & 0x003FFFFFu) != 0) bits |= 0x00400000u;
      return std::bit_cast<uint64_t>(static_cast<double>(std::bit_cast<float>(bits)));
    }
    case CTYPE_BOOL:
    case CTYPE_INT8:
      return *source;
    case CTYPE_INT16:
      return _zelP_load_slot<uint16_t>(source);
    default:
      return 0;
  }
}

// The byte count of a slice with a negative length, or -1 when pack cannot
// take it: -1 on a string is a zero-terminated text and its terminator
// (strlen + 1 bytes). Below -1 the writer refuses a text too, so a record
// holding one is a mistake; bytes and sub-messages have no terminator.
[[gnu::noinline]] static int32_t negative_slice_length(int32_t field_type, const zel_slice &s) {
  if (s.len != -1 || field_type != TYPE_STRING) return -1;
  if (s.buffer == nullptr) return 0;
  const size_t n = std::strlen(s.buffer);
  return n < static_cast<size_t>(INT32_MAX) ? static_cast<int32_t>(n) + 1 : -1;
}

// ---- defaults ----

// The default's integer as the default writer stores it: for an enum its
// number with a zero high half.
static uint64_t default_integer(const pattern_field &entry) {
  const zel_value &d = entry.default_value;
  if (entry.field_type == TYPE_ENUM) return static_cast<uint32_t>(d.e.id);
  return uint64_t{d.i.hi} << 32 | d.i.low;
}

// Equal values, or the same bits: a NaN default is met by the NaN that
// set_default and unpack of an absent field leave, though NaN != NaN.
template <class Real>
static bool same_real(Real value, Real fallback) {
  using Bits = std::conditional_t<sizeof(Real) == 8, uint64_t, uint32_t>;
  return value == fallback || std::bit_cast<Bits>(value) == std::bit_cast<Bits>(fallback);
}

// Whether an optional slot holds its default and so is left out.
[[gnu::noinline]] static bool equals_default(const pattern_field &entry, const uint8_t *slot) {
  const uint64_t d = default_integer(entry);
  switch (entry.ctype) {
    case CTYPE_INT32:
      return _zelP_load_slot<uint32_t>(slot) == static_cast<uint32_t>(d);
    case CTYPE_INT64:
      return _zelP_load_slot<uint64_t>(slot) == d;
    case CTYPE_DOUBLE:
      return same_real(_zelP_load_slot<double>(slot), entry.default_value.real);
    case CTYPE_FLOAT:
      return same_real(_zelP_load_slot<float>(slot), static_cast<float>(entry.default_value.real));
    case CTYPE_BOOL:
      // A false default is met by any byte but 1, a true one by any but 0.
      return static_cast<uint32_t>(d) != 0 ? *slot != 0 : *slot != 1;
    case CTYPE_INT8:
      return *slot == static_cast<uint8_t>(d);
    case CTYPE_INT16:
      return _zelP_load_slot<uint16_t>(slot) == static_cast<uint16_t>(d);
    case CTYPE_SLICE:
      break;
    default:
      return false;
  }
  const zel_slice s = _zelP_load_slot<zel_slice>(slot);
  if (entry.field_type != TYPE_STRING && entry.field_type != TYPE_BYTES) {
    // A sub-message slot is absent when null, what the default writer
    // leaves; a non-null one, even empty, is a sub-message the input carried
    // or the caller set, which the reader of the output must see present. A
    // hand-built slot of another type holds a number and is always written.
    return entry.field_type == TYPE_MESSAGE && s.buffer == nullptr;
  }
  // Strings and bytes: an empty slot (null, or length 0) equals an empty
  // default, as the default writer leaves an empty text; against a
  // non-empty default it is an explicit empty value and written.
  const zel_slice &def = entry.default_value.s;
  const int32_t def_len = def.buffer != nullptr && def.len > 0 ? def.len : 0;
  size_t len = static_cast<size_t>(s.len);
  if (s.len < 0) [[unlikely]] {
    // A zero-terminated string compares by its text, without the
    // terminator; other negative lengths are refused when written.
    if (s.len != -1 || entry.field_type != TYPE_STRING) return false;
    len = s.buffer != nullptr ? std::strlen(s.buffer) : 0;
  }
  if (s.buffer == nullptr || len == 0) return def_len == 0;
  return len == static_cast<size_t>(def_len) && std::memcmp(s.buffer, def.buffer, len) == 0;
}

// The bits of an integer slot's value, as slot_number reads it: an integer
// slot equals its default when the two agree in them. For a bool slot the
// low half, which says whether the default is true. 0 for the other kinds.
static uint64_t integer_mask(int32_t ctype) {
  switch (ctype) {
    case CTYPE_INT32:
    case CTYPE_BOOL:
      return 0xFFFFFFFFu;
    case CTYPE_INT64:
      return ~uint64_t{0};
    case CTYPE_INT8:
      return 0xFFu;
    case CTYPE_INT16:
      return 0xFFFFu;
    default:
      return 0;
  }
}

// equals_default for a number slot of kind Ctype whose value `v` was read
// by slot_number, the integer default taken from the plan.
template <int32_t Ctype>
[[gnu::always_inline]] static inline bool holds_default(const pattern_field &entry,
                                                        const uint8_t *slot, uint64_t v) {
  if constexpr (Ctype == CTYPE_DOUBLE) {
    return same_real(_zelP_load_slot<double>(slot), entry.default_value.real);
  } else if constexpr (Ctype == CTYPE_FLOAT) {
    return same_real(_zelP_load_slot<float>(slot), static_cast<float>(entry.default_value.real));
  } else if constexpr (Ctype == CTYPE_BOOL) {
    return entry.pack.fallback != 0 ? v != 0 : v != 1;
  } else {
    return v == entry.pack.fallback;
  }
}

// ---- occurrences ----

// The longest key: a field number of 29 bits and a wire type.
constexpr int32_t MAX_KEY = 5;

// An entry's key held in registers, read from its plan before any byte
// is written (a byte store might otherwise alias the plan and force a
// reload after each).
using key_code = wire_key;
[[gnu::always_inline]] static inline key_code key_of(const pattern_field &entry) {
  return {entry.pack.key, entry.pack.key_len};
}

// The key of an entry whose plan took a hot op: one byte, fields 1 to 15.
struct short_key {
  uint8_t byte;
};
[[gnu::always_inline]] static inline short_key short_key_of(const pattern_field &entry) {
  return {static_cast<uint8_t>(entry.pack.key)};
}

// Writes the key at `at`, which has room for it.
[[gnu::always_inline]] static inline uint8_t *put_key(uint8_t *at, short_key key) {
  *at = key.byte;
  return at + 1;
}
[[gnu::always_inline]] static inline uint8_t *put_key(uint8_t *at, key_code key) {
  at[0] = static_cast<uint8_t>(key.bytes);  // fields 1 to 15 have one-byte keys
  if (key.size > 1) [[unlikely]] {
    for (int32_t i = 1; i < key.size; ++i) at[i] = static_cast<uint8_t>(key.bytes >> (8 * i));
  }
  return at + key.size;
}

// A number occurrence where the room may be short: all of it, or nothing
// and null.
[[gnu::cold, gnu::noinline]] static uint8_t *number_near_end(key_code key, uint8_t form, uint64_t v,
                                                             uint8_t *at, const uint8_t *end) {
  uint8_t bytes[15];  // a key of 5 bytes at most and a value of 10
  uint8_t *p = put_key(bytes, key);
  p += _zelV_put_form(form, v, p);
  const ptrdiff_t n = p - bytes;
  if (n > end - at) return nullptr;
  std::memcpy(at, bytes, static_cast<size_t>(n));
  return at + n;
}

// One number occurrence, key and value in form Form: where the next byte
// goes, or null when it does not fit. With room for the longest key and
// value it goes straight in.
[[gnu::always_inline]] static inline key_code key_of(short_key key) { return {key.byte, 1}; }
[[gnu::always_inline]] static inline key_code key_of(key_code key) { return key; }
template <uint8_t Form, class Key>
[[gnu::always_inline]] static inline uint8_t *write_number(Key key, uint64_t v, uint8_t *at,
                                                           const uint8_t *end) {
  if (end - at < MAX_KEY + 10) [[unlikely]]
    return number_near_end(key_of(key), Form, v, at, end);
  uint8_t *p = put_key(at, key);
  return p + _zelV_put_form(Form, v, p);
}

// The longest slice the short path of write_slice takes: its length is
// one byte and its bytes go in as at most two copies of a fixed width.
constexpr int32_t SHORT_SLICE = 32;

// write_slice for any slice: a negative length, a null buffer, a long
// slice, or one near the end of the buffer, which goes in whole or not at
// all.
[[gnu::noinline]] static uint8_t *write_any_slice(key_code key, int32_t field_type, zel_slice s,
                                                  uint8_t *at, const uint8_t *end) {
  int32_t n = s.buffer != nullptr ? s.len : 0;
  if (s.len < 0) [[unlikely]] {
    n = negative_slice_length(field_type, s);
    if (n < 0) return nullptr;
  }
  uint8_t length[5];
  const int32_t h = key.size + _zelV_encode32(static_cast<uint32_t>(n), length);
  if (end - at - h < n) return nullptr;
  // It fits: key and length go straight in, encoded again (cheaper than a
  // copy of a few bytes by a call).
  uint8_t *p = put_key(at, key);
  p += _zelV_encode32(static_cast<uint32_t>(n), p);
  if (n > 0) std::memcpy(p, s.buffer, static_cast<size_t>(n));
  return p + n;
}

// One slice occurrence, key, length and bytes: where the next byte goes,
// or null when it does not fit or pack refuses its length. A length of 0
// and above is the byte count (0 is an empty value, never strlen: the
// unpacker leaves empty slices pointing into its input, which is not
// zero-terminated there); null is zero bytes. The short slices of most
// records go straight in, with room for the longest short one; the rest
// take write_any_slice.
template <class Key>
[[gnu::always_inline]] static inline uint8_t *write_slice(Key key, int32_t field_type,
                                                          const zel_slice &s, uint8_t *at,
                                                          const uint8_t *end) {
  const int32_t n = s.len;
  if (s.buffer == nullptr || static_cast<uint32_t>(n) > SHORT_SLICE ||
      end - at < MAX_KEY + 1 + SHORT_SLICE) [[unlikely]] {
    return write_any_slice(key_of(key), field_type, s, at, end);
  }
  uint8_t *p = put_key(at, key);
  *p++ = static_cast<uint8_t>(n);
  _zelV_copy_short(p, s.buffer, static_cast<size_t>(n));
  return p + n;
}

// ---- the ops ----

// What pack writes for an entry. The number ops name the slot kind and the
// value's form of the pairs the tokens give; any other pair takes
// PACK_NUMBER_ANY. The slice ops say when an optional slot is left out. The
// ops from PACK_INT32_VARINT64 to PACK_MESSAGE, the hot ones, write a key of
// one byte; an entry with a longer key takes PACK_NUMBER_ANY or
// PACK_SLICE_DEFAULT instead.
enum : uint8_t {
  PACK_UNPLANNED,  // a hand-built entry: planned by each call
  PACK_NOTHING,
  PACK_INT32_VARINT64,
  PACK_INT32_VARINT32,
  PACK_INT32_ZIGZAG32,
  PACK_INT32_FIXED32,
  PACK_INT64_VARINT64,
  PACK_INT64_ZIGZAG64,
  PACK_INT64_FIXED64,
  PACK_DOUBLE,
  PACK_FLOAT,
  PACK_BOOL,
  PACK_NUMBER_ANY,
  PACK_SLICE,          // always written
  PACK_TEXT,           // left out when without bytes (an empty default)
  PACK_MESSAGE,        // left out when null
  PACK_SLICE_DEFAULT,  // left out when optional and equal to the default
  PACK_NUMBERS,        // every array element as an occurrence
  PACK_SLICES,
  PACK_RUN,  // one packed run
};

// A number slot of kind Ctype, its value in form Form.
template <int32_t Ctype, uint8_t Form>
[[gnu::always_inline]] static inline uint8_t *put_number(const pattern_field &entry,
                                                         const uint8_t *slot, uint8_t *at,
                                                         const uint8_t *end) {
  const uint64_t v = slot_number(Ctype, slot);
  if constexpr (Ctype == CTYPE_INT32) {
    // A required entry's fallback has bits no 32-bit slot holds.
    if (v == entry.pack.fallback) return at;
  } else if (entry.pack.optional && holds_default<Ctype>(entry, slot, v)) {
    return at;
  }
  return write_number<Form>(short_key_of(entry), v, at, end);
}

// A number in a slot of any kind: the general path.
[[gnu::noinline]] static uint8_t *put_number_any(const pattern_field &entry, const uint8_t *slot,
                                                 uint8_t *at, const uint8_t *end) {
  const uint64_t v = slot_number(entry.ctype, slot);
  const uint64_t mask = integer_mask(entry.ctype);
  if (entry.pack.optional &&
      (mask != 0 && entry.ctype != CTYPE_BOOL ? v == entry.pack.fallback
                                              : equals_default(entry, slot))) {
    return at;
  }
  const key_code key = key_of(entry);
  if (end - at < MAX_KEY + 10) return number_near_end(key, entry.pack.form, v, at, end);
  uint8_t *p = put_key(at, key);
  return p + _zelV_put_form(entry.pack.form, v, p);
}

// The values of the array handle in a slot, read without copying the whole
// handle: a block's in place, the two inline ones (the slot may sit at any
// address) copied into `inline_values`.
struct array_values {
  zel_value inline_values[2];
  const zel_value *items;
  int32_t count;
};
static void load_values(const uint8_t *slot, array_values *out) {
  out->count = _zelP_load_slot<int32_t>(slot + offsetof(zel_array, count));
  if (out->count > 2) {
    out->items = static_cast<const zel_value *>(
        _zelP_load_slot<const void *>(slot + offsetof(zel_array, items)));
  } else {
    std::memcpy(out->inline_values, slot + offsetof(zel_array, inline_slots),
                sizeof out->inline_values);
    out->items = out->inline_values;
  }
}

// Every element of a number array as its own occurrence, in array order.
template <uint8_t Form>
static uint8_t *put_elements(key_code key, const array_values &array, uint8_t *at,
                             const uint8_t *end) {
  const zel_value *const items = array.items;  // in registers, as in put_slice_items
  const int32_t count = array.count;
  for (int32_t i = 0; i < count && at != nullptr; ++i) {
    const auto *item = reinterpret_cast<const uint8_t *>(&items[i]);
    at = write_number<Form>(key, slot_number(CTYPE_ELEMENT, item), at, end);
  }
  return at;
}

[[gnu::noinline]] static uint8_t *put_numbers(const pattern_field &entry, const uint8_t *slot,
                                              uint8_t *at, const uint8_t *end) {
  array_values array;
  load_values(slot, &array);
  const key_code key = key_of(entry);
  return _zelV_by_form(entry.pack.form, [&](auto each) {
    // An enum goes out as a 32-bit varint, a double as its 64 bits, an
    // int32 or bool slot's integer as it stands.
    constexpr uint8_t F = decltype(each)::value;
    constexpr uint8_t Form = F == FORM_ENUM                      ? uint8_t{FORM_VARINT32}
                             : F == FORM_DOUBLE                  ? uint8_t{FORM_FIXED64}
                             : F == FORM_INT32 || F == FORM_BOOL ? uint8_t{FORM_VARINT64}
                                                                 : F;
    return put_elements<Form>(key, array, at, end);
  });
}

// A slice slot with a key of any length, left out when optional and equal
// to the default.
[[gnu::noinline]] static uint8_t *put_slice_default(const pattern_field &entry, const uint8_t *slot,
                                                    uint8_t *at, const uint8_t *end) {
  if (entry.pack.optional && equals_default(entry, slot)) return at;
  return write_slice(key_of(entry), entry.field_type, _zelP_load_slot<zel_slice>(slot), at, end);
}

// A slice slot, left out by Presence.
template <presence Presence>
[[gnu::always_inline]] static inline uint8_t *put_slice(const pattern_field &entry,
                                                        const uint8_t *slot, uint8_t *at,
                                                        const uint8_t *end) {
  const zel_slice s = _zelP_load_slot<zel_slice>(slot);
  if constexpr (Presence == UNLESS_EMPTY) {
    // An empty default is met only by a slot without bytes.
    if (s.buffer == nullptr || s.len <= 0) [[unlikely]]
      return put_slice_default(entry, slot, at, end);
  } else if constexpr (Presence == UNLESS_NULL) {
    if (s.buffer == nullptr) return at;
  }
  return write_slice(short_key_of(entry), entry.field_type, s, at, end);
}

// Every element of a slice array as its own occurrence, in array order.
template <class Key>
static uint8_t *put_slice_items(Key key, int32_t field_type, const array_values &array, uint8_t *at,
                                const uint8_t *end) {
  // In registers: a byte store might otherwise alias them.
  const zel_value *const last = array.items + array.count;
  for (const zel_value *item = array.items; item != last; ++item) {
    at = write_slice(key, field_type, item->s, at, end);
    if (at == nullptr) [[unlikely]]
      return nullptr;
  }
  return at;
}

[[gnu::noinline]] static uint8_t *put_slices(const pattern_field &entry, const uint8_t *slot,
                                             uint8_t *at, const uint8_t *end) {
  array_values array;
  load_values(slot, &array);
  if (entry.pack.key_len == 1) {
    return put_slice_items(short_key_of(entry), entry.field_type, array, at, end);
  }
  return put_slice_items(key_of(entry), entry.field_type, array, at, end);
}

// One packed run, for a non-empty array.
[[gnu::noinline]] static uint8_t *put_run(const pattern_field &entry, const uint8_t *slot,
                                          uint8_t *at, uint8_t *end) {
  array_values array;
  load_values(slot, &array);
  if (array.count == 0) return at;
  const key_code key = key_of(entry);
  if (end - at < key.size) return nullptr;
  uint8_t *p = put_key(at, key);
  wire_sink sink{p, p, end, nullptr, nullptr};
  if (_zelV_put_packed_form(&sink, entry.field_type, entry.pack.form, array.items, array.count) <
      0) {
    return nullptr;
  }
  return sink.at;
}

static uint8_t *put_unplanned(const pattern_field &entry, const uint8_t *slot, uint8_t *at,
                              uint8_t *end);

// Writes one entry's slot by its plan: where the next byte goes, or null
// when the bytes do not fit or pack refuses a slice length. The common ops
// are written out here, in the loop that calls this.
[[gnu::always_inline]] static inline uint8_t *put_entry(const pattern_field &entry,
                                                        const uint8_t *slot, uint8_t *at,
                                                        uint8_t *end) {
  switch (entry.pack.op) {
    case PACK_UNPLANNED:
      return put_unplanned(entry, slot, at, end);
    case PACK_INT32_VARINT64:
      return put_number<CTYPE_INT32, FORM_VARINT64>(entry, slot, at, end);
    case PACK_INT32_VARINT32:
      return put_number<CTYPE_INT32, FORM_VARINT32>(entry, slot, at, end);
    case PACK_INT32_ZIGZAG32:
      return put_number<CTYPE_INT32, FORM_ZIGZAG32>(entry, slot, at, end);
    case PACK_INT32_FIXED32:
      return put_number<CTYPE_INT32, FORM_FIXED32>(entry, slot, at, end);
    case PACK_INT64_VARINT64:
      return put_number<CTYPE_INT64, FORM_VARINT64>(entry, slot, at, end);
    case PACK_INT64_ZIGZAG64:
      return put_number<CTYPE_INT64, FORM_ZIGZAG64>(entry, slot, at, end);
    case PACK_INT64_FIXED64:
      return put_number<CTYPE_INT64, FORM_FIXED64>(entry, slot, at, end);
    case PACK_DOUBLE:
      return put_number<CTYPE_DOUBLE, FORM_DOUBLE>(entry, slot, at, end);
    case PACK_FLOAT:
      return put_number<CTYPE_FLOAT, FORM_FLOAT>(entry, slot, at, end);
    case PACK_BOOL:
      return put_number<CTYPE_BOOL, FORM_VARINT32>(entry, slot, at, end);
    case PACK_NUMBER_ANY:
      return put_number_any(entry, slot, at, end);
    case PACK_SLICE:
      return put_slice<ALWAYS>(entry, slot, at, end);
    case PACK_TEXT:
      return put_slice<UNLESS_EMPTY>(entry, slot, at, end);
    case PACK_MESSAGE:
      return put_slice<UNLESS_NULL>(entry, slot, at, end);
    case PACK_SLICE_DEFAULT:
      return put_slice_default(entry, slot, at, end);
    case PACK_NUMBERS:
      return put_numbers(entry, slot, at, end);
    case PACK_SLICES:
      return put_slices(entry, slot, at, end);
    case PACK_RUN:
      return put_run(entry, slot, at, end);
    case PACK_NOTHING:
      return at;
    default:  // plan_of gives no other op, and a hand-built entry holds 0
      __builtin_unreachable();
  }
}

// ---- the plan of an entry ----

// The number ops of the pairs of slot kind and form that the tokens give;
// forms that write the same bytes count as one.
struct number_pair {
  int32_t ctype;
  uint8_t form;
  uint8_t op;
};
constexpr number_pair NUMBER_OPS[] = {
    {CTYPE_INT32, FORM_VARINT64, PACK_INT32_VARINT64},
    {CTYPE_INT32, FORM_VARINT32, PACK_INT32_VARINT32},
    {CTYPE_INT32, FORM_ENUM, PACK_INT32_VARINT32},
    {CTYPE_INT32, FORM_ZIGZAG32, PACK_INT32_ZIGZAG32},
    {CTYPE_INT32, FORM_FIXED32, PACK_INT32_FIXED32},
    {CTYPE_INT64, FORM_VARINT64, PACK_INT64_VARINT64},
    {CTYPE_INT64, FORM_ZIGZAG64, PACK_INT64_ZIGZAG64},
    {CTYPE_INT64, FORM_FIXED64, PACK_INT64_FIXED64},
    {CTYPE_DOUBLE, FORM_DOUBLE, PACK_DOUBLE},
    {CTYPE_FLOAT, FORM_FLOAT, PACK_FLOAT},
    {CTYPE_BOOL, FORM_VARINT32, PACK_BOOL},
};

static uint8_t number_op(int32_t ctype, uint8_t form) {
  for (const number_pair &pair : NUMBER_OPS) {
    if (pair.ctype == ctype && pair.form == form) return pair.op;
  }
  return PACK_NUMBER_ANY;
}

// The op of a string, bytes or sub-message slot; `optional` when a slot at
// its default is left out.
static uint8_t slice_op(const pattern_field &entry, bool optional) {
  if (!optional) return PACK_SLICE;
  if (entry.ctype == CTYPE_SLICE) {
    if (entry.field_type == TYPE_MESSAGE) return PACK_MESSAGE;
    const zel_slice &def = entry.default_value.s;
    if (def.buffer == nullptr || def.len <= 0) return PACK_TEXT;
  }
  return PACK_SLICE_DEFAULT;
}

// Whether a plan may keep a hot op: its key is one byte, and the fast paths
// are on.
static bool takes_hot_op(const pack_plan &plan) { return ZEL_FAST_PATHS && plan.key_len == 1; }

// What pack writes for an entry, by its field type, storage kind and label:
// nothing (no slot, a group, a repeated label on a scalar slot), one number
// or slice occurrence (optional ones only when the slot differs from the
// default), every array element as an occurrence, or one packed run.
// The form pack writes a value of form `form` in: patterns widen slots with
// zeros and write bools and enums from their low 32 bits, so int32 goes
// out as the 64-bit value and bools and enums as uint32.
static uint8_t pack_form(uint8_t form) {
  if (form == FORM_INT32) return FORM_VARINT64;
  return form == FORM_BOOL || form == FORM_ENUM ? uint8_t{FORM_VARINT32} : form;
}

static pack_plan plan_of(const pattern_field &entry) {
  const field_type_info &info = _zelV_type_info(entry.field_type);
  const bool number = _zelV_is_number(info.view);
  const bool slice = !number && info.wire_type == WIRETYPE_LENGTH_DELIMITED;
  pack_plan plan{};
  plan.op = PACK_NOTHING;
  plan.form = pack_form(info.form);
  int32_t wire_type = info.wire_type;
  if (_zelP_is_array_kind(entry.ctype)) {
    // Repeated, and arrays of hand-built optional entries: one occurrence per
    // element; types without a packed encoding go out so under a packed
    // label too.
    if (entry.label == FIELD_PACKED && info.packed_width >= 0) {
      plan.op = PACK_RUN;
      wire_type = WIRETYPE_LENGTH_DELIMITED;
    } else if (number || slice) {
      plan.op = number ? PACK_NUMBERS : PACK_SLICES;
    }
  } else if ((entry.label == FIELD_OPTIONAL || entry.label == FIELD_REQUIRED) &&
             !_zelP_holds_nothing(entry.ctype) && (number || slice)) {
    plan.optional = entry.label == FIELD_OPTIONAL;
    plan.op = number ? number_op(entry.ctype, plan.form) : slice_op(entry, plan.optional);
    // Left out when equal to the default; a required entry never is (see
    // put_number).
    plan.fallback =
        plan.optional ? default_integer(entry) & integer_mask(entry.ctype) : ~uint64_t{0};
  }
  if (plan.op != PACK_NOTHING) {
    const wire_key key = _zelV_key_bytes(entry.number, wire_type);
    plan.key = key.bytes;
    plan.key_len = static_cast<uint8_t>(key.size);
  }
  if (!takes_hot_op(plan) && plan.op >= PACK_INT32_VARINT64 && plan.op <= PACK_MESSAGE) {
    plan.op = plan.op < PACK_SLICE ? PACK_NUMBER_ANY : PACK_SLICE_DEFAULT;
  }
  return plan;
}

void _zelP_plan_pack(pattern_field *entry) { entry->pack = plan_of(*entry); }

// A hand-built entry, planned for this one write.
[[gnu::noinline]] static uint8_t *put_unplanned(const pattern_field &entry, const uint8_t *slot,
                                                uint8_t *at, uint8_t *end) {
  pattern_field planned = entry;
  planned.pack = plan_of(entry);
  return put_entry(planned, slot, at, end);
}

// ---- the call ----

// The bytes of a slice occurrence whose length pack takes.
static ptrdiff_t slice_bytes(const pack_plan &plan, int32_t field_type, const zel_slice &s) {
  int32_t n = s.buffer != nullptr ? s.len : 0;
  if (s.len < 0) n = negative_slice_length(field_type, s);
  uint8_t length[5];
  return plan.key_len + _zelV_encode32(static_cast<uint32_t>(n), length) + n;
}

// Whether a failed entry stopped at a slice length pack refuses (stored in
// *len) rather than at the room: its slices are gone through in the order
// pack writes them, each taking its bytes from the `room` the entry had,
// until one is refused or does not fit.
[[gnu::cold]] static bool refused_length(const pattern_field &entry, const uint8_t *slot,
                                         ptrdiff_t room, int32_t *len) {
  const pack_plan plan = entry.pack.op != PACK_UNPLANNED ? entry.pack : plan_of(entry);
  // -1: the slice does not fit; 1: pack refuses it; 0: it goes in.
  auto stop = [&](const zel_slice &s) {
    if (s.len < 0 && negative_slice_length(entry.field_type, s) < 0) {
      *len = s.len;
      return 1;
    }
    const ptrdiff_t bytes = slice_bytes(plan, entry.field_type, s);
    if (bytes > room) return -1;
    room -= bytes;
    return 0;
  };
  if (plan.op >= PACK_SLICE && plan.op <= PACK_SLICE_DEFAULT) {
    return stop(_zelP_load_slot<zel_slice>(slot)) > 0;
  }
  if (plan.op != PACK_SLICES) return false;
  const zel_array array = _zelA_load(slot);
  const zel_value *items = _zelA_slots(&array);
  int why = 0;
  for (int32_t i = 0; i < array.count && why == 0; ++i) why = stop(items[i].s);
  return why > 0;
}

// Stores the text of a failed pack, with the field it stopped at, which had
// `left` of the `room` bytes.
[[gnu::cold]] static int32_t pack_failure(const zel_pattern *pattern, const pattern_field &entry,
                                          const uint8_t *record, ptrdiff_t left, int32_t room) {
  if (pattern->registry == nullptr) return -1;
  int32_t len = 0;
  if (refused_length(entry, record + entry.offset, left, &len)) {
    _zelP_error_subject(pattern->registry, "Pattern pack slice length error",
                        "field %d holds a slice of length %d", entry.number, len);
  } else {
    _zelP_error_subject(pattern->registry, "Pattern pack buffer too small",
                        "field %d does not fit in %d bytes", entry.number, room);
  }
  return -1;
}

// The text of a pack refused before it began: a null pattern, record,
// output or output buffer, or a negative room.
[[gnu::cold, gnu::noinline]] static int32_t pack_misuse(const zel_pattern *pattern,
                                                        const void *record) {
  if (pattern == nullptr) return -1;
  if (record == nullptr) return _zelP_error(pattern->registry, "Pattern pack null record", -1);
  return _zelP_error(pattern->registry, "Pattern pack invalid output", -1);
}

int32_t zel_pattern_pack(const zel_pattern *pattern, const void *record, zel_slice *out) {
  if (pattern == nullptr || record == nullptr || out == nullptr || out->len < 0 ||
      out->buffer == nullptr) [[unlikely]] {
    return pack_misuse(pattern, record);
  }
  auto *at = reinterpret_cast<uint8_t *>(out->buffer);
  uint8_t *const end = at + out->len;
  const auto *base = static_cast<const uint8_t *>(record);
  const pattern_field *const last = pattern->fields + pattern->count;
  for (const pattern_field *entry = pattern->fields; entry != last; ++entry) {
    uint8_t *next = put_entry(*entry, base + entry->offset, at, end);
    if (next == nullptr) [[unlikely]]
      return pack_failure(pattern, *entry, base, end - at, out->len);
    at = next;
  }
  const auto room = static_cast<int32_t>(end - at);
  out->len -= room;
  return room;
}

// ---- the size of a pack ----
//
// zel_pattern_pack_size follows each entry's plan as zel_pattern_pack does,
// counting where pack writes: the same slot values, the same defaults left
// out, the same encoders run into a scratch for the width of each number.
// Pattern tests hold the two to the same answer.

// The bytes of one number occurrence, key and value.
static int64_t number_size(const pack_plan &plan, uint64_t v) {
  uint8_t scratch[10];
  return plan.key_len + _zelV_put_form(plan.form, v, scratch);
}

// The bytes of one slice occurrence, or -1 when pack refuses its length.
static int64_t slice_size(const pack_plan &plan, int32_t field_type, const zel_slice &s) {
  if (s.len < 0 && negative_slice_length(field_type, s) < 0) return -1;
  return slice_bytes(plan, field_type, s);
}

// The bytes of a slice slot by its plan: 0 when left out, as pack leaves it.
static int64_t slice_entry_size(const pattern_field &entry, const pack_plan &plan,
                                const uint8_t *slot, int32_t *refused) {
  const zel_slice s = _zelP_load_slot<zel_slice>(slot);
  bool left_out = false;
  if (plan.op == PACK_TEXT) {
    left_out = (s.buffer == nullptr || s.len <= 0) && equals_default(entry, slot);
  } else if (plan.op == PACK_MESSAGE) {
    left_out = s.buffer == nullptr;
  } else if (plan.op == PACK_SLICE_DEFAULT) {
    left_out = plan.optional && equals_default(entry, slot);
  }
  if (left_out) return 0;
  const int64_t n = slice_size(plan, entry.field_type, s);
  if (n < 0) *refused = s.len;
  return n;
}

// The bytes of an array slot: an occurrence per element, or one packed run.
static int64_t array_entry_size(const pattern_field &entry, const pack_plan &plan,
                                const uint8_t *slot, int32_t *refused) {
  array_values array;
  load_values(slot, &array);
  int64_t total = 0;
  for (int32_t i = 0; i < array.count; ++i) {
    const zel_value &item = array.items[i];
    if (plan.op == PACK_SLICES) {
      const int64_t n = slice_size(plan, entry.field_type, item.s);
      if (n < 0) {
        *refused = item.s.len;
        return -1;
      }
      total += n;
    } else {
      total +=
          number_size(plan, slot_number(CTYPE_ELEMENT, reinterpret_cast<const uint8_t *>(&item)));
    }
  }
  if (plan.op != PACK_RUN || array.count == 0) return total;
  // One key for the run, not one per element, and the payload's length.
  total -= int64_t{plan.key_len} * array.count;
  uint8_t length[10];
  return plan.key_len + _zelV_encode(static_cast<uint64_t>(total), length) + total;
}

// What one entry's slot packs into: its bytes, or -1 with *refused set to the
// slice length that pack refuses.
static int64_t entry_size(const pattern_field &entry, const uint8_t *slot, int32_t *refused) {
  const pack_plan plan = entry.pack.op != PACK_UNPLANNED ? entry.pack : plan_of(entry);
  switch (plan.op) {
    case PACK_NOTHING:
      return 0;
    case PACK_SLICE:
    case PACK_TEXT:
    case PACK_MESSAGE:
    case PACK_SLICE_DEFAULT:
      return slice_entry_size(entry, plan, slot, refused);
    case PACK_NUMBERS:
    case PACK_SLICES:
    case PACK_RUN:
      return array_entry_size(entry, plan, slot, refused);
    default: {  // the number ops: left out by put_number_any's rule, which the hot ops share
      const uint64_t v = slot_number(entry.ctype, slot);
      const uint64_t mask = integer_mask(entry.ctype);
      const bool left_out =
          plan.optional && (mask != 0 && entry.ctype != CTYPE_BOOL ? v == plan.fallback
                                                                   : equals_default(entry, slot));
      return left_out ? 0 : number_size(plan, v);
    }
  }
}

int64_t zel_pattern_pack_size(const zel_pattern *pattern, const void *record) {
  if (pattern == nullptr) return -1;
  if (record == nullptr) return _zelP_error(pattern->registry, "Pattern pack null record", -1);
  const auto *base = static_cast<const uint8_t *>(record);
  int64_t total = 0;
  for (int32_t i = 0; i < pattern->count; ++i) {
    const pattern_field &entry = pattern->fields[i];
    int32_t refused = 0;
    const int64_t n = entry_size(entry, base + entry.offset, &refused);
    if (n < 0) {
      _zelP_error_subject(pattern->registry, "Pattern pack slice length error",
                          "field %d holds a slice of length %d", entry.number, refused);
      return -1;
    }
    total += n;
  }
  return total;
}
