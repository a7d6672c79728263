// Struct patterns: pack of a caller's record into a message, through the
// wire layer's scalar and packed-run encoders (varint.h).
#include <bit>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "array.h"
#include "pattern.h"
#include "varint.h"

// ---- pattern pack ----

namespace {

// The result of a piece whose slice length pack refuses; -1 is a piece that
// does not fit in the room left.
constexpr int32_t PACK_BAD_LENGTH = -2;

}  // namespace

// A slot's number as 64 bits: narrower integer slots zero-extended, a float
// widened to double; an array element (CTYPE_ELEMENT), or a slice slot of a
// number field, gives the first 8 bytes of its value form.
static uint64_t slot_number(int32_t ctype, const uint8_t *source) {
  switch (ctype) {
    case CTYPE_INT32:
      return _zelP_load_slot<uint32_t>(source);
    case CTYPE_INT64:
    case CTYPE_DOUBLE:
    case CTYPE_SLICE:
    case CTYPE_ELEMENT:
      return _zelP_load_slot<uint64_t>(source);
    case CTYPE_FLOAT:
      return std::bit_cast<uint64_t>(static_cast<double>(_zelP_load_slot<float>(source)));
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

// ---- the plan of an entry ----

// What pack writes for an entry, by its field type, storage kind and label:
// nothing (no slot, a group, a repeated label on a scalar slot, an empty
// array), one number or slice occurrence (optional ones only when the slot
// differs from the default), every array element as an occurrence, or one
// packed run.
enum : uint8_t {
  PACK_UNPLANNED,  // a hand-built entry: planned by each call
  PACK_NOTHING,
  PACK_NUMBER,
  PACK_OPTIONAL_NUMBER,
  PACK_SLICE,
  PACK_OPTIONAL_SLICE,
  PACK_NUMBERS,
  PACK_SLICES,
  PACK_RUN,
};

// The key the plan writes: a packed run's is length-delimited, one
// occurrence's has the wire type of one value.
static uint32_t key_of(int32_t number, uint8_t op, const field_type_info &info) {
  if (op == PACK_RUN) return _zelV_make_key(number, WIRETYPE_LENGTH_DELIMITED);
  return _zelV_make_key(number, info.wire_type);
}

static pack_plan plan_of(const pattern_field &entry) {
  const field_type_info &info = _zelV_type_info(entry.field_type);
  const bool number = _zelV_is_number(info.view);
  const bool slice = !number && info.wire_type == WIRETYPE_LENGTH_DELIMITED;
  pack_plan plan{};
  plan.op = PACK_NOTHING;
  if (_zelP_is_array_kind(entry.ctype)) {
    // Repeated, and arrays of hand-built optional entries: one occurrence per
    // element; types without a packed encoding go out so under a packed
    // label too.
    if (entry.label == FIELD_PACKED && info.packed_width >= 0) {
      plan.op = PACK_RUN;
    } else if (number || slice) {
      plan.op = number ? PACK_NUMBERS : PACK_SLICES;
    }
  } else if ((entry.label == FIELD_OPTIONAL || entry.label == FIELD_REQUIRED) &&
             !_zelP_holds_nothing(entry.ctype) && (number || slice)) {
    const bool optional = entry.label == FIELD_OPTIONAL;
    if (number) plan.op = optional ? PACK_OPTIONAL_NUMBER : PACK_NUMBER;
    if (slice) plan.op = optional ? PACK_OPTIONAL_SLICE : PACK_SLICE;
  }
  plan.form = info.form;
  if (plan.op != PACK_NOTHING) {
    plan.key_len =
        static_cast<uint8_t>(_zelV_encode32(key_of(entry.number, plan.op, info), plan.key));
  }
  return plan;
}

void _zelP_plan_pack(pattern_field *entry) { entry->pack = plan_of(*entry); }

// ---- occurrences ----

// Writes the entry's key at `at`, which has room for it.
static uint8_t *put_key(uint8_t *at, const pack_plan &plan) {
  at[0] = plan.key[0];  // fields 1 to 15 have one-byte keys
  for (int32_t i = 1; i < plan.key_len; ++i) at[i] = plan.key[i];
  return at + plan.key_len;
}

// One number occurrence, key and value: the bytes written or -1. With room
// for the longest value it goes straight in; near the end of the buffer
// each piece goes in only when it fits, as the sink writes it.
[[nodiscard]] static int32_t pack_number(const pack_plan &plan, int32_t field_type, uint64_t v,
                                         wire_sink *out) {
  if (out->end - out->at >= plan.key_len + 10) [[likely]] {
    uint8_t *at = put_key(out->at, plan);
    at += _zelV_put_form(plan.form, v, at);
    const auto n = static_cast<int32_t>(at - out->at);
    out->at = at;
    return n;
  }
  if (_zelV_sink_bytes(out, plan.key, plan.key_len) < 0) return -1;
  const int32_t value = _zelV_sink_value(out, field_type, v);
  return value < 0 ? -1 : plan.key_len + value;
}

// Copies n bytes (0 or more); the short texts of most records without a
// call, in two copies of a fixed width that may overlap.
[[gnu::always_inline]] static inline void copy_bytes(uint8_t *to, const uint8_t *from, int32_t n) {
  const auto size = static_cast<size_t>(n);
  if (n > 16) {
    std::memcpy(to, from, size);
  } else if (n >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + size - 8, from + size - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + size - 4, from + size - 4, 4);
  } else {
    for (size_t i = 0; i < size; ++i) to[i] = from[i];
  }
}

// One slice occurrence, key, length and bytes, of a slot or an element: the
// bytes written, -1, or PACK_BAD_LENGTH. A length of 0 and above is the byte
// count (0 is an empty value, never strlen: the unpacker leaves empty slices
// pointing into its input, which is not zero-terminated there); null is zero
// bytes.
[[nodiscard]] static int32_t pack_slice(const pack_plan &plan, int32_t field_type,
                                        const uint8_t *source, wire_sink *out) {
  const zel_slice s = _zelP_load_slot<zel_slice>(source);
  int32_t n = s.buffer != nullptr ? s.len : 0;
  if (s.len < 0) [[unlikely]] {
    n = negative_slice_length(field_type, s);
    if (n < 0) return PACK_BAD_LENGTH;
  }
  const int32_t pieces = plan.key_len + 5;
  if (out->end - out->at - pieces >= n) [[likely]] {
    uint8_t *at = put_key(out->at, plan);
    at += _zelV_encode32(static_cast<uint32_t>(n), at);
    copy_bytes(at, reinterpret_cast<const uint8_t *>(s.buffer), n);
    at += n;
    const auto written = static_cast<int32_t>(at - out->at);
    out->at = at;
    return written;
  }
  if (_zelV_sink_bytes(out, plan.key, plan.key_len) < 0) return -1;
  const int32_t prefix = _zelV_sink_varint32(out, static_cast<uint32_t>(n));
  if (prefix < 0 || _zelV_sink_bytes(out, s.buffer, n) < 0) return -1;
  return plan.key_len + prefix + n;
}

// Every element as its own occurrence, in array order.
[[nodiscard]] static int32_t pack_elements(const pattern_field &entry, const pack_plan &plan,
                                           wire_sink *out, const zel_array &array) {
  const zel_value *items = _zelA_slots(&array);
  for (int32_t i = 0; i < array.count; ++i) {
    const auto *item = reinterpret_cast<const uint8_t *>(&items[i]);
    const int32_t n = plan.op == PACK_NUMBERS ? pack_number(plan, entry.field_type,
                                                            slot_number(CTYPE_ELEMENT, item), out)
                                              : pack_slice(plan, entry.field_type, item, out);
    if (n < 0) return n;
  }
  return 0;
}

// One packed run for a non-empty array.
[[nodiscard]] static int32_t pack_run(const pattern_field &entry, const pack_plan &plan,
                                      wire_sink *out, const zel_array &array) {
  if (_zelV_sink_bytes(out, plan.key, plan.key_len) < 0) return -1;
  return _zelV_put_packed(out, entry.field_type, _zelA_slots(&array), array.count);
}

// The default's integer as the default writer stores it: for an enum its
// number with a zero high half.
static uint64_t default_integer(const pattern_field &entry) {
  const zel_value &d = entry.default_value;
  if (entry.field_type == TYPE_ENUM) return static_cast<uint32_t>(d.e.id);
  return uint64_t{d.i.hi} << 32 | d.i.low;
}

// Whether an optional slot holds its default and so is left out.
// Equal values, or the same bits: a NaN default is met by the NaN that
// set_default and unpack of an absent field leave, though NaN != NaN.
template <class Real>
static bool same_real(Real value, Real fallback) {
  using Bits = std::conditional_t<sizeof(Real) == 8, uint64_t, uint32_t>;
  return value == fallback || std::bit_cast<Bits>(value) == std::bit_cast<Bits>(fallback);
}

static bool equals_default(const pattern_field &entry, const uint8_t *slot) {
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
// slot equals its default when the two agree in them. 0 for the other kinds.
static uint64_t integer_mask(int32_t ctype) {
  switch (ctype) {
    case CTYPE_INT32:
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

// Writes one entry's slot by its plan: 0 or more on success, -1 when it
// does not fit, PACK_BAD_LENGTH for a slice length pack refuses.
[[nodiscard]] static int32_t pack_entry(const pattern_field &entry, wire_sink *out,
                                        const uint8_t *record) {
  pack_plan planned;
  const pack_plan &plan =
      entry.pack.op != PACK_UNPLANNED ? entry.pack : (planned = plan_of(entry), planned);
  const uint8_t *slot = record + entry.offset;
  switch (plan.op) {
    case PACK_OPTIONAL_NUMBER: {
      const uint64_t v = slot_number(entry.ctype, slot);
      const uint64_t mask = integer_mask(entry.ctype);
      if (mask != 0 ? v == (default_integer(entry) & mask) : equals_default(entry, slot)) return 0;
      return pack_number(plan, entry.field_type, v, out);
    }
    case PACK_NUMBER:
      return pack_number(plan, entry.field_type, slot_number(entry.ctype, slot), out);
    case PACK_OPTIONAL_SLICE:
      if (equals_default(entry, slot)) return 0;
      [[fallthrough]];
    case PACK_SLICE:
      return pack_slice(plan, entry.field_type, slot, out);
    case PACK_NUMBERS:
    case PACK_SLICES:
    case PACK_RUN: {
      const zel_array array = _zelA_load(slot);
      if (array.count == 0) return 0;
      return plan.op == PACK_RUN ? pack_run(entry, plan, out, array)
                                 : pack_elements(entry, plan, out, array);
    }
    default:
      return 0;
  }
}

// The length of the entry's first slice that pack refused: its slot's, or
// that of the first such element of its array.
[[gnu::cold]] static int32_t refused_length(const pattern_field &entry, const uint8_t *record) {
  const uint8_t *slot = record + entry.offset;
  if (!_zelP_is_array_kind(entry.ctype)) return _zelP_load_slot<zel_slice>(slot).len;
  const zel_array array = _zelA_load(slot);
  const zel_value *items = _zelA_slots(&array);
  for (int32_t i = 0; i < array.count; ++i) {
    const zel_slice &s = items[i].s;
    if (s.len < 0 && negative_slice_length(entry.field_type, s) < 0) return s.len;
  }
  return 0;
}

// Stores the text of a failed pack, with the field it stopped at.
[[gnu::cold]] static int32_t pack_failure(const zel_pattern *pattern, const pattern_field &entry,
                                          int32_t why, const uint8_t *record, int32_t room) {
  if (pattern->registry == nullptr) return -1;
  if (why == PACK_BAD_LENGTH) {
    _zelP_error_subject(pattern->registry, "Pattern pack slice length error",
                        "field %d holds a slice of length %d", entry.number,
                        refused_length(entry, record));
  } else {
    _zelP_error_subject(pattern->registry, "Pattern pack buffer too small",
                        "field %d does not fit in %d bytes", entry.number, room);
  }
  return -1;
}

// The text of a pack refused before it began: a null pattern, record,
// output or output buffer, or a negative room.
[[gnu::cold]] static int32_t pack_misuse(const zel_pattern *pattern, const void *record) {
  if (pattern == nullptr) return -1;
  if (record == nullptr) return _zelP_error(pattern->registry, "Pattern pack null record", -1);
  return _zelP_error(pattern->registry, "Pattern pack invalid output", -1);
}

int32_t zel_pattern_pack(const zel_pattern *pattern, const void *record, zel_slice *out) {
  if (pattern == nullptr || record == nullptr || out == nullptr) [[unlikely]] {
    return pack_misuse(pattern, record);
  }
  if (out->len < 0 || out->buffer == nullptr) [[unlikely]]
    return pack_misuse(pattern, record);
  auto *buffer = reinterpret_cast<uint8_t *>(out->buffer);
  wire_sink cursor{buffer, buffer, buffer + out->len, nullptr, nullptr};
  const auto *base = static_cast<const uint8_t *>(record);
  const pattern_field *entry = pattern->fields;
  const pattern_field *const end = entry + pattern->count;
  for (; entry != end; ++entry) {
    const int32_t n = pack_entry(*entry, &cursor, base);
    if (n < 0) [[unlikely]]
      return pack_failure(pattern, *entry, n, base, out->len);
  }
  const auto room = static_cast<int32_t>(cursor.end - cursor.at);
  out->len -= room;
  return room;
}
