// The decode context: one buffer of wire data split into keyed atoms in one
// pass, with room for 19 atoms inside the context itself.
#pragma once

#include <cstdint>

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

constexpr int32_t ZEL_INLINE_ATOMS = 19;
constexpr int32_t ZEL_ATOM_BLOCK = 64;

// Lives in automatic storage and is never copied or moved while open, since
// `atoms` may point into it.
struct decode_context {
  const uint8_t *buffer;
  int32_t size;
  int32_t number;    // atoms produced (valid after a successful open)
  wire_atom *atoms;  // inline_atoms, a counted block, or null
  wire_atom inline_atoms[ZEL_INLINE_ATOMS];
};

// Decodes the key and value at p (`remain` bytes to the end of the buffer,
// at least 1; p lies `offset` bytes into the buffer) into *atom. Returns the
// position after the value, or null on malformed input: a varint, length or
// fixed value running past the end, an over-long varint, a key or length
// beyond 32 bits, wire types 3, 4, 6, 7. Never reads past p + remain.
[[nodiscard]] inline const uint8_t *_zelC_read_atom(const uint8_t *p, int32_t remain,
                                                    wire_atom *atom, int32_t offset) {
  uint32_t key, key_hi;
  const int key_len = _zelV_read(p, remain, &key, &key_hi);
  if (key_len == 0 || key_hi != 0) return nullptr;
  atom->wire_id = static_cast<int32_t>(key);
  p += key_len;
  remain -= key_len;
  switch (key & 7) {
    case WIRETYPE_VARINT: {
      const int n = _zelV_read(p, remain, &atom->low, &atom->hi);
      return n == 0 ? nullptr : p + n;
    }
    case WIRETYPE_FIXED64:
      if (remain < 8) return nullptr;
      atom->low = _zelV_load32(p);
      atom->hi = _zelV_load32(p + 4);
      return p + 8;
    case WIRETYPE_LENGTH_DELIMITED: {
      uint32_t len, len_hi;
      const int n = _zelV_read(p, remain, &len, &len_hi);
      // remain - n cannot go below 0, so the comparison does not wrap. As
      // the content then ends inside the buffer, whose size is a signed
      // 32-bit number, `end` never exceeds INT32_MAX either.
      if (n == 0 || len_hi != 0 || len > static_cast<uint32_t>(remain - n)) return nullptr;
      const int32_t start = offset + key_len + n;
      atom->low = static_cast<uint32_t>(start);
      atom->hi = static_cast<uint32_t>(start) + len;
      return p + n + len;
    }
    case WIRETYPE_FIXED32:
      if (remain < 4) return nullptr;
      atom->low = _zelV_load32(p);
      atom->hi = 0;
      return p + 4;
    default:  // groups (3, 4) are not supported; 6 and 7 do not exist
      return nullptr;
  }
}

// Tokenizes `size` bytes. The atom count (> 0) on success; 0 for a null
// buffer or a size of 0 or below (then `number` is 0 and `atoms` null) or a
// malformed first atom; -k when atom k is malformed (k atoms decoded before
// it). Malformed: a varint, length or fixed value running past the end, an
// over-long varint, a key or length beyond 32 bits, wire types 3, 4, 6, 7.
// Never reads past buffer + size. Always close the context afterwards, also
// after a failure.
[[nodiscard]] int32_t _zelC_open(decode_context *context, const void *buffer, int32_t size);
// Tokenizes the content of a packed run of descriptor type `field_type` into
// elements (wire_id = wire type 0, 1 or 5); never fails, 0 for unpackable
// types, a null buffer or a size of 0 or below. A varint cut short by the
// end of the run, or over-long, is dropped and ends the run.
int32_t _zelC_open_packed(decode_context *context, int32_t field_type, const void *buffer,
                          int32_t size);
// Frees the atom block, if any. Safe after any open and more than once.
void _zelC_close(decode_context *context);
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
// _zelC_packed_values into elements of 8 bytes: out[i] holds the first 8
// bytes of element i's value (its integer pair or real, all there is of a
// number), so that a list of numbers takes half the room of zel_values.
[[nodiscard]] int32_t _zelC_packed_numbers(const uint8_t *run, int32_t size, int32_t field_type,
                                           int32_t count, uint64_t *out);
