// The reader of untrusted wire bytes: keys, varints, fixed values, lengths
// and whole atoms read with every bound tested (and their unchecked twins for
// bytes already checked), and the packed-run decoder.
#pragma once

#include <cstdint>

#include "alloc.h"
#include "array.h"
#include "varint.h"
#include "wire.h"

// One key and its value. For length-delimited atoms `low` and `hi` hold the
// signed offsets start/end of the content from the start of the context's
// buffer (read them with _zelC_start/_zelC_end).
struct wire_atom {
  int32_t wire_id;  // the key as sent; in a packed context the wire type alone
  uint32_t low;
  uint32_t hi;
};

inline int32_t _zelC_start(const wire_atom &atom) { return static_cast<int32_t>(atom.low); }
inline int32_t _zelC_end(const wire_atom &atom) { return static_cast<int32_t>(atom.hi); }
// Logical shift: valid field numbers reach 2^29 - 1, whose keys do not fit a
// signed 32-bit value.
inline int32_t _zelC_number(const wire_atom &atom) {
  return static_cast<int32_t>(static_cast<uint32_t>(atom.wire_id) >> 3);
}
inline int32_t _zelC_wiretype(const wire_atom &atom) { return atom.wire_id & 7; }

// ---- reading untrusted bytes ----
//
// The one definition of reading a key, a varint, a fixed value, a length and
// a whole atom from bytes that come from outside. The reader (both its typed
// stores and its general path), pattern unpack (its check pass and its store
// pass) and, through the reader, registration read with these and nothing
// else. Each takes the position p and the end of the input (p <= end) and
// returns the position after what it read, or null when the bytes there are
// malformed.
//
// Checked (the default) is the validator: every bound is tested against
// `end`, nothing at or past it is read, and null means malformed input.
// Checked = false reads bytes that the checked reading of the same atom has
// already accepted, testing nothing (Debug builds assert that the read stays
// before `end`); it never returns null.

// A varint into the pair *low/*hi; malformed when it runs past the end or is
// over-long.
template <bool Checked = true>
[[nodiscard, gnu::always_inline]] inline const uint8_t *_zelC_varint(const uint8_t *p,
                                                                     const uint8_t *end,
                                                                     uint32_t *low, uint32_t *hi) {
  if constexpr (Checked) {
    if (p < end && p[0] < 0x80) [[likely]] {
      *low = p[0];
      *hi = 0;
      return p + 1;
    }
    const int n = _zelV_read(p, static_cast<int32_t>(end - p), low, hi);
    return n == 0 ? nullptr : p + n;
  } else {
    const uint8_t *after = p + _zelV_decode(p, low, hi);
    ZEL_ASSERT(after <= end);
    return after;
  }
}

// A key, which must fit 32 bits.
template <bool Checked = true>
[[nodiscard, gnu::always_inline]] inline const uint8_t *_zelC_key(const uint8_t *p,
                                                                  const uint8_t *end,
                                                                  uint32_t *key) {
  uint32_t high;  // written by every read that succeeds
  const uint8_t *after = _zelC_varint<Checked>(p, end, key, &high);
  if constexpr (Checked) {
    if (high != 0) return nullptr;
  }
  return after;
}

// _zelC_key for a key at p whose first byte has its top bit set: a key of
// two bytes (fields 16 .. 2047) read at once, any other as _zelC_key reads
// it.
[[nodiscard, gnu::always_inline]] inline const uint8_t *_zelC_long_key(const uint8_t *p,
                                                                       const uint8_t *end,
                                                                       uint32_t *key) {
  ZEL_ASSERT(p < end && p[0] >= 0x80);
  if (end - p >= 2 && p[1] < 0x80) [[likely]] {
    *key = (p[0] & 0x7Fu) | uint32_t{p[1]} << 7;
    return p + 2;
  }
  return _zelC_key(p, end, key);
}

// A fixed value of `Width` (8 or 4) little-endian bytes into *low/*hi (hi 0
// for 4 bytes).
template <int32_t Width, bool Checked = true>
[[nodiscard, gnu::always_inline]] inline const uint8_t *_zelC_fixed(const uint8_t *p,
                                                                    const uint8_t *end,
                                                                    uint32_t *low, uint32_t *hi) {
  static_assert(Width == 8 || Width == 4);
  if constexpr (Checked) {
    if (end - p < Width) return nullptr;
  }
  ZEL_ASSERT(end - p >= Width);
  *low = _zelV_load32(p);
  *hi = Width == 8 ? _zelV_load32(p + 4) : 0;
  return p + Width;
}

// A length prefix: the position of the content, its length in *n. Malformed
// when the length runs past the end, does not fit 32 bits, or the content
// does not end before `end`.
template <bool Checked = true>
[[nodiscard, gnu::always_inline]] inline const uint8_t *_zelC_length(const uint8_t *p,
                                                                     const uint8_t *end,
                                                                     int32_t *n) {
  uint32_t len;  // both written by every read that succeeds
  uint32_t high;
  const uint8_t *content = _zelC_varint<Checked>(p, end, &len, &high);
  if constexpr (Checked) {
    // end - content cannot be negative, so the comparison does not wrap. As
    // the content then ends inside the input, whose size is a signed 32-bit
    // number, the length fits one too.
    if (content == nullptr || high != 0 || len > static_cast<uint64_t>(end - content)) {
      return nullptr;
    }
  }
  ZEL_ASSERT(len <= static_cast<uint64_t>(end - content));
  *n = static_cast<int32_t>(len);
  return content;
}

// Groups nested deeper than this inside one another are malformed, so that
// hostile input cannot exhaust the stack of the scan below.
constexpr int32_t ZEL_MAX_GROUP_DEPTH = 100;

template <bool Checked = true>
[[nodiscard]] const uint8_t *_zelC_group(const uint8_t *p, const uint8_t *end, uint32_t number,
                                         int32_t depth, const uint8_t **end_key);

// The group atom at p (see _zelC_atom), or null when the atom there is no
// group or a malformed one. Out of line: groups are rare, and the atom
// reader's hot part stays what it is without them.
template <bool Checked>
[[nodiscard, gnu::noinline, gnu::cold]] const uint8_t *_zelC_group_atom(const uint8_t *p,
                                                                        const uint8_t *end,
                                                                        const uint8_t *base,
                                                                        wire_atom *atom) {
  uint32_t key = 0;
  p = _zelC_key<Checked>(p, end, &key);
  if (p == nullptr || (key & 7) != WIRETYPE_START_GROUP) return nullptr;
  const uint8_t *end_key = nullptr;
  const uint8_t *after = _zelC_group<Checked>(p, end, key >> 3, 1, &end_key);
  if (Checked && after == nullptr) return nullptr;
  atom->wire_id = static_cast<int32_t>(key);
  atom->low = static_cast<uint32_t>(p - base);
  atom->hi = static_cast<uint32_t>(end_key - base);
  return after;
}

// _zelC_atom for every wire type but groups: null for a group key.
template <bool Checked>
[[nodiscard, gnu::always_inline]] inline const uint8_t *_zelC_flat_atom(const uint8_t *p,
                                                                        const uint8_t *end,
                                                                        const uint8_t *base,
                                                                        wire_atom *atom) {
  uint32_t key = 0;
  p = _zelC_key<Checked>(p, end, &key);
  if (Checked && p == nullptr) return nullptr;
  atom->wire_id = static_cast<int32_t>(key);
  switch (key & 7) {
    case WIRETYPE_VARINT:
      return _zelC_varint<Checked>(p, end, &atom->low, &atom->hi);
    case WIRETYPE_FIXED64:
      return _zelC_fixed<8, Checked>(p, end, &atom->low, &atom->hi);
    case WIRETYPE_LENGTH_DELIMITED: {
      int32_t n = 0;
      const uint8_t *content = _zelC_length<Checked>(p, end, &n);
      if (Checked && content == nullptr) return nullptr;
      const auto start = static_cast<uint32_t>(content - base);
      atom->low = start;
      atom->hi = start + static_cast<uint32_t>(n);
      return content + n;
    }
    case WIRETYPE_FIXED32:
      return _zelC_fixed<4, Checked>(p, end, &atom->low, &atom->hi);
    default:
      ZEL_ASSERT(Checked || (key & 7) == WIRETYPE_START_GROUP);
      return nullptr;
  }
}

// The atom at p (p < end) into *atom, content offsets counted from `base`:
// its key, then its varint or fixed value, or the start and end of its
// content; for a group (wire type 3) the start of its body and the start of
// its end-group key, the position returned being past that key. Malformed
// besides the cases above: a group without its end-group key of the same
// number, groups nested deeper than ZEL_MAX_GROUP_DEPTH, an end-group key
// (wire type 4) outside a group, and wire types 6 and 7. Field number 0 is
// left to the consumer.
template <bool Checked = true>
[[nodiscard, gnu::always_inline]] inline const uint8_t *_zelC_atom(const uint8_t *p,
                                                                   const uint8_t *end,
                                                                   const uint8_t *base,
                                                                   wire_atom *atom) {
  const uint8_t *next = _zelC_flat_atom<Checked>(p, end, base, atom);
  if (next == nullptr) [[unlikely]]
    return _zelC_group_atom<Checked>(p, end, base, atom);
  return next;
}

// The body of a group of field `number` at p, at nesting `depth` (1 for a
// group that is not inside another): the position past its end-group key,
// with the start of that key in *end_key; null when the body is malformed,
// ends without the key, meets an end-group key of another number, or nests
// groups deeper than ZEL_MAX_GROUP_DEPTH.
template <bool Checked>
const uint8_t *_zelC_group(const uint8_t *p, const uint8_t *end, uint32_t number, int32_t depth,
                           const uint8_t **end_key) {
  if (Checked && depth > ZEL_MAX_GROUP_DEPTH) return nullptr;
  while (p < end) {
    const uint8_t *at = p;
    uint32_t key = 0;
    p = _zelC_key<Checked>(p, end, &key);
    if (Checked && p == nullptr) return nullptr;
    uint32_t low = 0, hi = 0;
    switch (key & 7) {
      case WIRETYPE_VARINT:
        p = _zelC_varint<Checked>(p, end, &low, &hi);
        break;
      case WIRETYPE_FIXED64:
        p = _zelC_fixed<8, Checked>(p, end, &low, &hi);
        break;
      case WIRETYPE_FIXED32:
        p = _zelC_fixed<4, Checked>(p, end, &low, &hi);
        break;
      case WIRETYPE_LENGTH_DELIMITED: {
        int32_t n = 0;
        p = _zelC_length<Checked>(p, end, &n);
        if (Checked && p == nullptr) return nullptr;
        p += n;
        break;
      }
      case WIRETYPE_START_GROUP: {
        const uint8_t *inner = nullptr;
        p = _zelC_group<Checked>(p, end, key >> 3, depth + 1, &inner);
        break;
      }
      case WIRETYPE_END_GROUP:
        if (Checked && key >> 3 != number) return nullptr;
        *end_key = at;
        return p;
      default:
        ZEL_ASSERT(Checked);
        return nullptr;
    }
    if (Checked && p == nullptr) return nullptr;
  }
  ZEL_ASSERT(Checked);
  return nullptr;
}

// Decodes the content of a packed run (`size` bytes at `run`, nothing outside
// them is read) of descriptor type `field_type`, appending each element to
// `array` in the view of its type. Fixed-width runs must be a whole number of
// elements. The number appended, or -1 for a malformed run or an unpackable
// type (elements appended before the failure stay).
[[nodiscard]] int32_t _zelC_unpack_packed(const uint8_t *run, int32_t size, int32_t field_type,
                                          zel_array *array);
// The number of elements a packed run of descriptor type `field_type` holds,
// so that a consumer makes room once: `size` / width for fixed widths (-1
// when that leaves a remainder), for varints the number of bytes that end
// one (a varint cut short by the end of the run counts none); -1 for an
// unpackable type. Reads only the `size` bytes at `run`.
[[nodiscard]] int32_t _zelC_packed_count(const uint8_t *run, int32_t size, int32_t field_type);
// Decodes the elements of a packed run into out[0 .. count - 1] in the view
// of their type (as _zelC_unpack_packed), where `count` is what
// _zelC_packed_count gave (at least 0). Returns `count` when the run is well
// formed; otherwise -1 - k, where k elements (the ones before the fault: an
// over-long varint, or a tail cut short) were stored.
[[nodiscard]] int32_t _zelC_packed_values(const uint8_t *run, int32_t size, int32_t field_type,
                                          int32_t count, zel_value *out);
// The number of elements of a packed run of descriptor type `field_type`
// when _zelC_unpack_packed would take the whole run (the type is packable
// and every element decodes), else -1. Reads only the `size` bytes at
// `run` and stores nothing.
[[nodiscard]] int32_t _zelC_packed_check(const uint8_t *run, int32_t size, int32_t field_type);
// _zelC_packed_values into elements of 8 bytes: out[i] holds the first 8
// bytes of element i's value (its integer pair or real, all there is of a
// number), so that a list of numbers takes half the room of zel_values.
[[nodiscard]] int32_t _zelC_packed_numbers(const uint8_t *run, int32_t size, int32_t field_type,
                                           int32_t count, uint64_t *out);
// True when the `size` bytes at `text` are well-formed UTF-8: no byte that
// cannot start a character, no sequence cut short, no over-long encoding,
// no surrogate (U+D800 to U+DFFF) and nothing above U+10FFFF. Reads only
// those bytes.
[[nodiscard]] bool _zelC_utf8(const uint8_t *text, int32_t size);
