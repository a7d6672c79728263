// Integers by base and type, and UTF-8 both ways: the scalar rules that the
// text format and JSON parsers share.
#include "scalar_text.h"

#include "wire.h"

// The 99 for a non-digit exceeds every supported base, so the caller's single d >= base test
// rejects both stray bytes and digits too large for the base, such as '8' in octal.
static int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

bool _zelI_unsigned(const char *digits, size_t n, int base, uint64_t max, uint64_t *out) {
  if (n == 0) return false;
  const auto b = static_cast<uint64_t>(base);
  uint64_t value = 0;
  for (size_t i = 0; i < n; ++i) {
    const int d = digit_value(digits[i]);
    if (d >= base) return false;
    const auto digit = static_cast<uint64_t>(d);
    // value * b + digit <= max, tested without overflow.
    if (digit > max || value > (max - digit) / b) return false;
    // This cannot wrap: with base 10 and max 255, value 25 passes with digit 5, as (255 - 5) / 10
    // is 25, but not with digit 6, as 249 / 10 is 24.
    value = value * b + digit;
  }
  *out = value;
  return true;
}

int _zelI_put_utf8(uint32_t code, char *out) {
  if (code < 0x80) {
    out[0] = static_cast<char>(code);
    return 1;
  }
  if (code < 0x800) {
    out[0] = static_cast<char>(0xC0 | (code >> 6));
    out[1] = static_cast<char>(0x80 | (code & 0x3F));
    return 2;
  }
  if (code < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (code >> 12));
    out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (code & 0x3F));
    return 3;
  }
  // The bound keeps code >> 18 within three bits; 0x200000 would give 8 and spill into the lead
  // byte's marker.
  if (code < 0x200000) {
    out[0] = static_cast<char>(0xF0 | (code >> 18));
    out[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (code & 0x3F));
    return 4;
  }
  return 0;
}

size_t _zelI_utf8_sequence(const char *text, size_t n, uint32_t *code) {
  const auto *p = reinterpret_cast<const unsigned char *>(text);
  if (n == 0) return 0;
  if (p[0] < 0x80) {
    *code = p[0];
    return 1;
  }
  uint32_t low, high;
  const auto length = static_cast<size_t>(_zelV_utf8_lead(p[0], &low, &high));
  // The order matters: p[1] is read only once n is known to cover the whole sequence.
  if (length == 0 || n < length || p[1] < low || p[1] > high) return 0;
  // The mask keeps the lead byte's payload: 0x1F for length 2, 0x0F for 3, 0x07 for 4.
  uint32_t v = p[0] & (0x7Fu >> length);
  for (size_t k = 1; k < length; ++k) {
    if ((p[k] & 0xC0) != 0x80) return 0;
    v = v << 6 | (p[k] & 0x3Fu);
  }
  *code = v;
  return length;
}

bool _zelI_valid_utf8(const char *text, size_t n) {
  size_t i = 0;
  while (i < n) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    uint32_t code = 0;
    // Passing n - i makes a sequence cut by the end fail, so i never passes n.
    const size_t length = _zelI_utf8_sequence(text + i, n - i, &code);
    if (length == 0) return false;
    i += length;
  }
  return true;
}
