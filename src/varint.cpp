// The varint and zigzag codec. These functions sit on every field of every
// message, so values that fit 32 bits never go through a loop.
#include "varint.h"

#include <cstring>

// The comparison ladder: the length follows from four thresholds, and every
// byte but the last carries the continuation bit.
static inline int encode_ladder(uint32_t v, uint8_t *out) {
  if (v < 0x80) {
    out[0] = static_cast<uint8_t>(v);
    return 1;
  }
  out[0] = static_cast<uint8_t>(v | 0x80);
  if (v < 0x4000) {
    out[1] = static_cast<uint8_t>(v >> 7);
    return 2;
  }
  out[1] = static_cast<uint8_t>((v >> 7) | 0x80);
  if (v < 0x200000) {
    out[2] = static_cast<uint8_t>(v >> 14);
    return 3;
  }
  out[2] = static_cast<uint8_t>((v >> 14) | 0x80);
  if (v < 0x10000000) {
    out[3] = static_cast<uint8_t>(v >> 21);
    return 4;
  }
  out[3] = static_cast<uint8_t>((v >> 21) | 0x80);
  out[4] = static_cast<uint8_t>(v >> 28);
  return 5;
}

static inline int encode64(uint64_t v, uint8_t *out) {
  if ((v >> 32) == 0) return encode_ladder(static_cast<uint32_t>(v), out);
  // At least 5 bytes from here on; the loop runs 4 to 9 times.
  int n = 0;
  while (v > 0x7F) {
    out[n++] = static_cast<uint8_t>(v | 0x80);
    v >>= 7;
  }
  out[n++] = static_cast<uint8_t>(v);
  return n;
}

int _zelV_encode32(uint32_t v, uint8_t *out) { return encode_ladder(v, out); }

int _zelV_encode(uint64_t v, uint8_t *out) { return encode64(v, out); }

int _zelV_zigzag32(int32_t v, uint8_t *out) {
  const uint32_t z = (static_cast<uint32_t>(v) << 1) ^ static_cast<uint32_t>(v >> 31);
  return encode_ladder(z, out);
}

int _zelV_zigzag(int64_t v, uint8_t *out) {
  const uint64_t z = (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
  return encode64(z, out);
}

// Stores a decoded pair and passes the byte count through.
static inline int put_pair(uint32_t *low, uint32_t *hi, uint32_t l, uint32_t h, int n) {
  *low = l;
  *hi = h;
  return n;
}

int _zelV_decode(const uint8_t *p, uint32_t *low, uint32_t *hi) {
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

void _zelV_dezigzag64(uint32_t *low, uint32_t *hi) {
  const uint32_t m = 0u - (*low & 1);
  *low = ((*low >> 1) | (*hi << 31)) ^ m;
  *hi = (*hi >> 1) ^ m;
}

void _zelV_dezigzag32(uint32_t *low, uint32_t *hi) {
  const uint32_t m = 0u - (*low & 1);
  *low = (*low >> 1) ^ m;
  *hi = m;  // d is negative exactly when the incoming low was odd
}
