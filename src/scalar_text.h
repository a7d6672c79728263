// Scalar rules that the text parsers share: integers written in a base with
// a per-type range, and UTF-8 as code points make it and as bytes must hold
// it. The text format and JSON parsers read numbers and escapes through
// these, so one rule decides everywhere what fits a field. Reals have their
// own unit (number_text.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "wire.h"

// The value of the `n` digits at `digits` in `base` (8, 10 or 16; no sign,
// no prefix), or false when a byte is no digit of the base, when n is 0 or
// when the value exceeds `max`.
[[nodiscard]] bool _zelI_unsigned(const char *digits, size_t n, int base, uint64_t max,
                                  uint64_t *out);

// The range of magnitudes a field of descriptor type `type` holds, as
// _zelI_fit applies it: the largest above zero and the largest below zero
// (0 for the unsigned types and bool); false for a type that takes no
// integer.
[[nodiscard]] inline bool _zelI_range(int32_t type, uint64_t *positive_max,
                                      uint64_t *negative_max) {
  constexpr uint64_t INT32_TOP = uint64_t{1} << 31;
  constexpr uint64_t INT64_TOP = uint64_t{1} << 63;
  *negative_max = 0;
  switch (type) {
    case TYPE_INT32:
    case TYPE_SINT32:
    case TYPE_SFIXED32:
    case TYPE_ENUM:
      *positive_max = INT32_TOP - 1;
      *negative_max = INT32_TOP;
      return true;
    case TYPE_INT64:
    case TYPE_SINT64:
    case TYPE_SFIXED64:
      *positive_max = INT64_TOP - 1;
      *negative_max = INT64_TOP;
      return true;
    case TYPE_UINT32:
    case TYPE_FIXED32:
      *positive_max = UINT32_MAX;
      return true;
    case TYPE_UINT64:
    case TYPE_FIXED64:
      *positive_max = UINT64_MAX;
      return true;
    case TYPE_BOOL:
      *positive_max = 1;
      return true;
    default:
      *positive_max = 0;
      return false;
  }
}

// What a field of descriptor type `type` holds of the integer with the sign
// `negative` and the magnitude `magnitude`: true with *out set to its 64 bits
// (two's complement, int32 and sint32 sign-extended, bool 0 or 1), false when
// the type takes no integer or the number lies outside the type's range
// (uint32 0 .. 2^32 - 1, int32 -2^31 .. 2^31 - 1, bool 0 .. 1, and so on;
// -0 fits the unsigned types). Enums take int32 numbers.
// Inline: the JSON parser asks it of every integer it reads.
[[nodiscard]] inline bool _zelI_fit(int32_t type, bool negative, uint64_t magnitude,
                                    uint64_t *out) {
  uint64_t positive_max = 0;  // the largest magnitude above zero
  uint64_t negative_max = 0;  // the largest magnitude below zero
  if (!_zelI_range(type, &positive_max, &negative_max)) return false;
  if (magnitude > (negative ? negative_max : positive_max)) return false;
  *out = negative ? 0 - magnitude : magnitude;
  return true;
}

// Writes the UTF-8 bytes of `code` (up to 0x1FFFFF; surrogates are encoded
// like any other value) at `out`, which has room for 4; returns the count, 0
// for a larger value.
int _zelI_put_utf8(uint32_t code, char *out);

// The length of the well-formed UTF-8 sequence that starts `text` (`n`
// bytes readable, 0 or more) with its code point in *code; 0 when the bytes
// there are none: a stray or missing continuation byte, an overlong form, a
// surrogate, a value above U+10FFFF, or a sequence cut by the end.
[[nodiscard]] size_t _zelI_utf8_sequence(const char *text, size_t n, uint32_t *code);

// True when the `n` bytes at `text` are well-formed UTF-8: shortest forms
// only, no surrogates, nothing above U+10FFFF.
[[nodiscard]] bool _zelI_valid_utf8(const char *text, size_t n);
