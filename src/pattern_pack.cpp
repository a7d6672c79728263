// Struct patterns: pack of a caller's record into a message, through the
// wire layer's scalar and packed-run encoders (varint.h).
#include <bit>
#include <cstddef>
#include <cstring>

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

// One occurrence, key and value, of a slot or an array element.
[[nodiscard]] static int32_t _pack_field(int32_t number, const pattern_field &entry, int32_t ctype,
                                         wire_sink *out, const uint8_t *source) {
  const field_type_info &info = _zelV_type_info(entry.field_type);
  if (_zelV_is_number(info.view)) {
    const int32_t key = _zelV_sink_varint32(out, _zelV_make_key(number, info.wire_type));
    if (key < 0) return -1;
    const int32_t value = _zelV_sink_value(out, entry.field_type, slot_number(ctype, source));
    return value < 0 ? -1 : key + value;
  }
  if (info.wire_type != WIRETYPE_LENGTH_DELIMITED) return 0;  // groups and unknown types
  // A length of 0 and above is the byte count (0 is an empty value, never
  // strlen: the unpacker leaves empty slices pointing into its input, which
  // is not zero-terminated there); null is zero bytes.
  const zel_slice s = _zelP_load_slot<zel_slice>(source);
  int32_t n = s.buffer != nullptr ? s.len : 0;
  if (s.len < 0) [[unlikely]] {
    n = negative_slice_length(entry.field_type, s);
    if (n < 0) return PACK_BAD_LENGTH;
  }
  const int32_t key = _zelV_sink_varint32(out, _zelV_make_key(number, WIRETYPE_LENGTH_DELIMITED));
  if (key < 0) return -1;
  const int32_t prefix = _zelV_sink_varint32(out, static_cast<uint32_t>(n));
  if (prefix < 0 || _zelV_sink_bytes(out, s.buffer, n) < 0) return -1;
  return key + prefix + n;
}

// Every element as its own occurrence, in array order.
[[nodiscard]] static int32_t pack_elements(const pattern_field &entry, wire_sink *out,
                                           const zel_array &array) {
  const zel_value *items = _zelA_slots(&array);
  for (int32_t i = 0; i < array.count; ++i) {
    const int32_t n = _pack_field(entry.number, entry, CTYPE_ELEMENT, out,
                                  reinterpret_cast<const uint8_t *>(&items[i]));
    if (n < 0) return n;
  }
  return 0;
}

// One packed run for a non-empty array. Types without a packed encoding
// (strings, bytes, messages) go out as one occurrence per element instead.
[[nodiscard]] static int32_t pack_packed(const pattern_field &entry, wire_sink *out,
                                         const zel_array &array) {
  if (_zelV_type_info(entry.field_type).packed_width < 0) return pack_elements(entry, out, array);
  const int32_t key =
      _zelV_sink_varint32(out, _zelV_make_key(entry.number, WIRETYPE_LENGTH_DELIMITED));
  if (key < 0) return -1;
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
  return value == fallback || std::memcmp(&value, &fallback, sizeof value) == 0;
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

// Writes one entry's slot: 0 or more on success, -1 when it does not fit,
// PACK_BAD_LENGTH for a slice length pack refuses.
[[nodiscard]] static int32_t pack_entry(const pattern_field &entry, wire_sink *out,
                                        const uint8_t *record) {
  const uint8_t *slot = record + entry.offset;
  if (_zelP_is_array_kind(entry.ctype)) {
    const zel_array array = _zelA_load(slot);
    if (array.count == 0) return 0;
    if (entry.label == FIELD_PACKED) return pack_packed(entry, out, array);
    // Repeated, and arrays of hand-built optional entries: one per element.
    return pack_elements(entry, out, array);
  }
  switch (entry.label) {
    case FIELD_OPTIONAL:
      if (_zelP_holds_nothing(entry.ctype) || equals_default(entry, slot)) return 0;
      return _pack_field(entry.number, entry, entry.ctype, out, slot);
    case FIELD_REQUIRED:
      if (_zelP_holds_nothing(entry.ctype)) return 0;
      return _pack_field(entry.number, entry, entry.ctype, out, slot);
    default:
      return 0;  // a repeated label on a scalar slot holds nothing to write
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
