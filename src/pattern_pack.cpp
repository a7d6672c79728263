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
// UNLESS_DEFAULT when it equals the default by _zelP_equals_default.
enum presence : uint8_t { ALWAYS, UNLESS_EMPTY, UNLESS_NULL, UNLESS_DEFAULT };

}  // namespace

// _zelP_equals_default for a number slot of kind Ctype whose value `v` was read
// by _zelP_slot_number, the integer default taken from the plan.
template <int32_t Ctype>
[[gnu::always_inline]] static inline bool holds_default(const pattern_field &entry,
                                                        const uint8_t *slot, uint64_t v) {
  if constexpr (Ctype == CTYPE_DOUBLE) {
    return _zelP_same_real(_zelP_load_slot<double>(slot), entry.default_value.real);
  } else if constexpr (Ctype == CTYPE_FLOAT) {
    return _zelP_same_real(_zelP_load_slot<float>(slot),
                           static_cast<float>(entry.default_value.real));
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
[[gnu::always_inline]] static inline wire_key key_of(const pattern_field &entry) {
  return _zelP_plan_key(entry.pack);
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
[[gnu::always_inline]] static inline uint8_t *put_key(uint8_t *at, wire_key key) {
  at[0] = static_cast<uint8_t>(key.bytes);  // fields 1 to 15 have one-byte keys
  if (key.size > 1) [[unlikely]] {
    for (int32_t i = 1; i < key.size; ++i) at[i] = static_cast<uint8_t>(key.bytes >> (8 * i));
  }
  return at + key.size;
}

// A number occurrence where the room may be short: all of it, or nothing
// and null.
[[gnu::cold, gnu::noinline]] static uint8_t *number_near_end(wire_key key, uint8_t form, uint64_t v,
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
[[gnu::always_inline]] static inline wire_key key_of(short_key key) { return {key.byte, 1}; }
[[gnu::always_inline]] static inline wire_key key_of(wire_key key) { return key; }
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
[[gnu::noinline]] static uint8_t *write_any_slice(wire_key key, int32_t field_type, zel_slice s,
                                                  uint8_t *at, const uint8_t *end) {
  int32_t n = s.buffer != nullptr ? s.len : 0;
  if (s.len < 0) [[unlikely]] {
    n = _zelP_negative_slice_length(field_type, s);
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

// A number slot of kind Ctype, its value in form Form.
template <int32_t Ctype, uint8_t Form>
[[gnu::always_inline]] static inline uint8_t *put_number(const pattern_field &entry,
                                                         const uint8_t *slot, uint8_t *at,
                                                         const uint8_t *end) {
  const uint64_t v = _zelP_slot_number(Ctype, slot);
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
  const uint64_t v = _zelP_slot_number(entry.ctype, slot);
  const uint64_t mask = _zelP_integer_mask(entry.ctype);
  if (entry.pack.optional &&
      (mask != 0 && entry.ctype != CTYPE_BOOL ? v == entry.pack.fallback
                                              : _zelP_equals_default(entry, slot))) {
    return at;
  }
  const wire_key key = key_of(entry);
  if (end - at < MAX_KEY + 10) return number_near_end(key, entry.pack.form, v, at, end);
  uint8_t *p = put_key(at, key);
  return p + _zelV_put_form(entry.pack.form, v, p);
}

// Every element of a number array as its own occurrence, in array order.
// With a key of one byte the elements go in by stretches, each as long as
// the room holds occurrences of the longest size, with no test per element;
// the general loop after them (its twin) tests the room of each, so it takes
// the last few and any key.
template <uint8_t Form>
static uint8_t *put_elements(wire_key key, const array_values &array, uint8_t *at,
                             const uint8_t *end) {
  const zel_value *const items = array.items;  // in registers, as in put_slice_items
  const int32_t count = array.count;
  int32_t i = 0;
  if (ZEL_FAST_PATHS && key.size == 1) {
    constexpr ptrdiff_t LONGEST = 1 + (Form == FORM_FIXED64                             ? 8
                                       : Form == FORM_FIXED32 || Form == FORM_FLOAT     ? 4
                                       : Form == FORM_VARINT32 || Form == FORM_ZIGZAG32 ? 5
                                                                                        : 10);
    const short_key one{static_cast<uint8_t>(key.bytes)};
    for (ptrdiff_t fits = (end - at) / LONGEST; fits > 0 && i < count;
         fits = (end - at) / LONGEST) {
      const int32_t stop = count - i < fits ? count : i + static_cast<int32_t>(fits);
      for (; i < stop; ++i) {
        const auto *item = reinterpret_cast<const uint8_t *>(&items[i]);
        at = put_key(at, one);
        at += _zelV_put_form(Form, _zelP_slot_number(CTYPE_ELEMENT, item), at);
      }
    }
  }
  for (; i < count && at != nullptr; ++i) {
    const auto *item = reinterpret_cast<const uint8_t *>(&items[i]);
    at = write_number<Form>(key, _zelP_slot_number(CTYPE_ELEMENT, item), at, end);
  }
  return at;
}

[[gnu::noinline]] static uint8_t *put_numbers(const pattern_field &entry, const uint8_t *slot,
                                              uint8_t *at, const uint8_t *end) {
  array_values array;
  _zelP_load_values(slot, &array);
  const wire_key key = key_of(entry);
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
  if (entry.pack.optional && _zelP_equals_default(entry, slot)) return at;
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
  _zelP_load_values(slot, &array);
  if (entry.pack.key_size == 1) {
    return put_slice_items(short_key_of(entry), entry.field_type, array, at, end);
  }
  return put_slice_items(key_of(entry), entry.field_type, array, at, end);
}

// One packed run, for a non-empty array.
[[gnu::noinline]] static uint8_t *put_run(const pattern_field &entry, const uint8_t *slot,
                                          uint8_t *at, uint8_t *end) {
  array_values array;
  _zelP_load_values(slot, &array);
  if (array.count == 0) return at;
  const wire_key key = key_of(entry);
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
    case SLOT_GENERAL:
      return put_unplanned(entry, slot, at, end);
    case SLOT_INT32_VARINT:
      // Zero-extended, the slot's bits are the same varint in either width.
      return put_number<CTYPE_INT32, FORM_VARINT32>(entry, slot, at, end);
    case SLOT_INT32_ZIGZAG:
      return put_number<CTYPE_INT32, FORM_ZIGZAG32>(entry, slot, at, end);
    case SLOT_INT32_FIXED:
      return put_number<CTYPE_INT32, FORM_FIXED32>(entry, slot, at, end);
    case SLOT_INT64_VARINT:
      return put_number<CTYPE_INT64, FORM_VARINT64>(entry, slot, at, end);
    case SLOT_INT64_ZIGZAG:
      return put_number<CTYPE_INT64, FORM_ZIGZAG64>(entry, slot, at, end);
    case SLOT_INT64_FIXED:
      return put_number<CTYPE_INT64, FORM_FIXED64>(entry, slot, at, end);
    case SLOT_DOUBLE:
      return put_number<CTYPE_DOUBLE, FORM_DOUBLE>(entry, slot, at, end);
    case SLOT_FLOAT:
      return put_number<CTYPE_FLOAT, FORM_FLOAT>(entry, slot, at, end);
    case SLOT_BOOL:
      return put_number<CTYPE_BOOL, FORM_VARINT32>(entry, slot, at, end);
    case SLOT_NUMBER_ANY:
      return put_number_any(entry, slot, at, end);
    case SLOT_SLICE:
      return put_slice<ALWAYS>(entry, slot, at, end);
    case SLOT_TEXT:
      return put_slice<UNLESS_EMPTY>(entry, slot, at, end);
    case SLOT_MESSAGE:
      return put_slice<UNLESS_NULL>(entry, slot, at, end);
    case SLOT_SLICE_DEFAULT:
      return put_slice_default(entry, slot, at, end);
    case SLOT_NUMBERS:
      return put_numbers(entry, slot, at, end);
    case SLOT_SLICES:
      return put_slices(entry, slot, at, end);
    case SLOT_RUN:
      return put_run(entry, slot, at, end);
    case SLOT_NOTHING:
      return at;
    default:  // _zelP_plan_of gives no other op, and a hand-built entry holds 0
      __builtin_unreachable();
  }
}

// A hand-built entry, planned for this one write.
[[gnu::noinline]] static uint8_t *put_unplanned(const pattern_field &entry, const uint8_t *slot,
                                                uint8_t *at, uint8_t *end) {
  pattern_field planned = entry;
  planned.pack = _zelP_plan_of(entry);
  return put_entry(planned, slot, at, end);
}

// ---- the call ----

// The text of a pack refused before it began: a null pattern, record,
// output or output buffer, or a negative room.
[[gnu::cold, gnu::noinline]] static int32_t pack_misuse(const zel_pattern *pattern,
                                                        const void *record) {
  if (pattern == nullptr) return -1;
  if (record == nullptr) return _zelP_error(pattern->registry, "Pattern pack null record", -1);
  return _zelP_error(pattern->registry, "Pattern pack invalid output", -1);
}

int32_t zel_pattern_pack(const zel_pattern *pattern, const void *record, zel_slice *out) {
  // One test and branch each (tests joined into one flag cost more).
  if (pattern == nullptr) [[unlikely]]
    return -1;
  if (record == nullptr || out == nullptr || out->len < 0 || out->buffer == nullptr) [[unlikely]] {
    return pack_misuse(pattern, record);
  }
  auto *at = reinterpret_cast<uint8_t *>(out->buffer);
  uint8_t *const end = at + out->len;
  const auto *base = static_cast<const uint8_t *>(record);
  const pattern_field *const last = pattern->fields + pattern->count;
  for (const pattern_field *entry = pattern->fields; entry != last; ++entry) {
    uint8_t *next = put_entry(*entry, base + entry->offset, at, end);
    if (next == nullptr) [[unlikely]]
      return _zelP_pack_failure(pattern, *entry, base, end - at, out->len);
    at = next;
  }
  const auto room = static_cast<int32_t>(end - at);
  out->len = static_cast<int32_t>(at - reinterpret_cast<uint8_t *>(out->buffer));
  return room;
}
