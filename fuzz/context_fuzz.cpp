// Fuzz target: the atom reader and the packed-run decoder on arbitrary
// bytes. Neither may read outside the buffer (AddressSanitizer watches);
// every atom the checked reader accepts must describe bytes inside it and be
// read alike by the unchecked twin; the check of a packed run must say what
// decoding it says.
#include <cstddef>
#include <cstdint>

#include "array.h"
#include "context.h"
#include "pattern.h"
#include "proto.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > (1u << 24)) return 0;
  const int32_t live = _g;
  const int32_t n = static_cast<int32_t>(size);
  const uint8_t *end = data + size;

  for (const uint8_t *p = data; p < end;) {
    wire_atom atom;
    const uint8_t *next = _zelC_atom(p, end, data, &atom);
    if (next == nullptr) break;
    if (next <= p || next > end) __builtin_trap();
    const int32_t type = _zelC_wiretype(atom);
    // A group's words are the offsets of its body, like a content's.
    if (type == WIRETYPE_LENGTH_DELIMITED || type == WIRETYPE_START_GROUP) {
      if (_zelC_start(atom) < 0 || _zelC_start(atom) > _zelC_end(atom) || _zelC_end(atom) > n)
        __builtin_trap();
    } else if (type != WIRETYPE_VARINT && type != WIRETYPE_FIXED64 && type != WIRETYPE_FIXED32) {
      __builtin_trap();
    }
    wire_atom again;
    if (_zelC_atom<false>(p, end, data, &again) != next || again.wire_id != atom.wire_id ||
        again.low != atom.low || again.hi != atom.hi)
      __builtin_trap();
    p = next;
  }

  for (int32_t field_type = 0; field_type <= 19; ++field_type) {
    zel_array array;
    _zelA_open(&array);
    const int32_t appended = _zelP_unpack_packed(data, n, field_type, &array);
    if (appended > n || zel_array_size(&array) < (appended > 0 ? appended : 0)) __builtin_trap();
    if (_zelC_packed_check(data, n, field_type) != (appended < 0 ? -1 : appended)) __builtin_trap();
    for (int32_t i = 0; i < zel_array_size(&array); ++i) {
      uint32_t hi = 0;
      (void)zel_array_integer(&array, i, &hi);
    }
    _zelA_close(&array);
  }
  if (_g != live) __builtin_trap();
  return 0;
}
