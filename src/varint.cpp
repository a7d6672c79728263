// The out-of-line half of the varint codec: values whose high half is not
// zero, and varints longer than two bytes. The short paths are inline in
// varint.h.
#include "varint.h"

#include <cstring>

int _zelV_encode_long(uint64_t v, uint8_t *out) {
  if ((v >> 32) == 0) return _zelV_encode32(static_cast<uint32_t>(v), out);
  // At least 5 bytes from here on; the loop runs 4 to 9 times.
  int n = 0;
  while (v > 0x7F) {
    out[n++] = static_cast<uint8_t>(v | 0x80);
    v >>= 7;
  }
  out[n++] = static_cast<uint8_t>(v);
  return n;
}

// Stores a decoded pair and passes the byte count through.
static inline int put_pair(uint32_t *low, uint32_t *hi, uint32_t l, uint32_t h, int n) {
  *low = l;
  *hi = h;
  return n;
}

int _zelV_decode_long(const uint8_t *p, uint32_t *low, uint32_t *hi) {
  uint32_t b = p[0];
  if (b < 0x80) return put_pair(low, hi, b, 0, 1);
  // Bytes 0 to 3 carry 28 bits and fit a 32-bit accumulator; written out so
  // that a value of 32 bits decodes without a loop.
  uint32_t acc = b & 0x7F;
  b = p[1];
  acc |= (b & 0x7F) << 7;
  if (b < 0x80) return put_pair(low, hi, acc, 0, 2);
  b = p[2];
  acc |= (b & 0x7F) << 14;
  if (b < 0x80) return put_pair(low, hi, acc, 0, 3);
  b = p[3];
  acc |= (b & 0x7F) << 21;
  if (b < 0x80) return put_pair(low, hi, acc, 0, 4);
  // Bytes 4 to 9 carry at most 42 bits into a second accumulator; what lies
  // above bit 63 of the value falls off when the high half is cut to 32 bits.
  b = p[4];
  uint64_t acc2 = b & 0x7F;
  if (b < 0x80) return put_pair(low, hi, acc | static_cast<uint32_t>(acc2 << 28), b >> 4, 5);
  for (int i = 5; i < 10; ++i) {
    b = p[i];
    acc2 |= static_cast<uint64_t>(b & 0x7F) << (7 * (i - 4));
    if (b < 0x80) {
      return put_pair(low, hi, acc | static_cast<uint32_t>(acc2 << 28),
                      static_cast<uint32_t>(acc2 >> 4), i + 1);
    }
  }
  return put_pair(low, hi, 0, 0, 10);
}

bool _zelV_overlong(const uint8_t *p) {
  uint64_t first;
  std::memcpy(&first, p, 8);
  return (first & 0x8080808080808080u) == 0x8080808080808080u && (p[8] & p[9] & 0x80) != 0;
}
