// The decode context: one buffer of wire data split into keyed atoms in one
// pass, with room for 19 atoms inside the context itself.
#pragma once

#include <cstdint>

#include "array.h"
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
  int32_t number;     // atoms produced (valid after a successful open)
  wire_atom *atoms;   // inline_atoms, a counted block, or null
  wire_atom inline_atoms[ZEL_INLINE_ATOMS];
};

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
