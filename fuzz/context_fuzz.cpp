// Fuzz target: the decode context and the packed-run decoder on arbitrary
// bytes. Neither may read outside the buffer (AddressSanitizer watches), and
// every atom they produce must describe bytes inside it.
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

  decode_context context;
  const int32_t count = _zelC_open(&context, data, n);
  if (count > 0) {
    if (context.number != count) __builtin_trap();
    for (int32_t i = 0; i < count; ++i) {
      const wire_atom &atom = context.atoms[i];
      const int32_t type = _zelC_wiretype(atom);
      // A group's words are the offsets of its body, like a content's.
      if (type == WIRETYPE_LENGTH_DELIMITED || type == WIRETYPE_START_GROUP) {
        if (_zelC_start(atom) < 0 || _zelC_start(atom) > _zelC_end(atom) || _zelC_end(atom) > n)
          __builtin_trap();
      } else if (type != WIRETYPE_VARINT && type != WIRETYPE_FIXED64 && type != WIRETYPE_FIXED32) {
        __builtin_trap();
      }
    }
  }
  _zelC_close(&context);
  _zelC_close(&context);

  for (int32_t field_type = 0; field_type <= 19; ++field_type) {
    decode_context packed;
    const int32_t elements = _zelC_open_packed(&packed, field_type, data, n);
    if (elements < 0 || elements > n) __builtin_trap();
    for (int32_t i = 0; i < elements; ++i) {
      const int32_t wire = packed.atoms[i].wire_id;
      if (wire != WIRETYPE_VARINT && wire != WIRETYPE_FIXED64 && wire != WIRETYPE_FIXED32) __builtin_trap();
    }
    _zelC_close(&packed);

    zel_array array;
    _zelA_open(&array);
    const int32_t appended = _zelP_unpack_packed(data, n, field_type, &array);
    if (appended > n || zel_array_size(&array) < (appended > 0 ? appended : 0)) __builtin_trap();
    for (int32_t i = 0; i < zel_array_size(&array); ++i) {
      uint32_t hi = 0;
      (void)zel_array_integer(&array, i, &hi);
    }
    _zelA_close(&array);
  }
  if (_g != live) __builtin_trap();
  return 0;
}
