// The varint and zigzag codec of the Protocol Buffers wire format. No state,
// no allocation, no bounds checks: callers reserve or guarantee the room.
// These sit on every field of every message, so the paths for values that fit
// 32 bits are inline here, without loops; longer varints go out of line.
#pragma once

#include <cstdint>
#include <cstring>

// Out-of-line halves of the codec (varint.cpp): values with a non-zero high
// half, and varints of 3 to 10 bytes.
int _zelV_encode_long(uint64_t v, uint8_t *out);
int _zelV_decode_long(const uint8_t *p, uint32_t *low, uint32_t *hi);

// Writes v as a varint (1 to 5 bytes; room for 5 required); returns the count.
// The length follows from four thresholds (a ladder, no loop).
inline int _zelV_encode32(uint32_t v, uint8_t *out) {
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

// Writes v as a varint (1 to 10 bytes; room for 10 required).
inline int _zelV_encode(uint64_t v, uint8_t *out) {
  if ((v >> 32) == 0) [[likely]]
    return _zelV_encode32(static_cast<uint32_t>(v), out);
  return _zelV_encode_long(v, out);
}

// Zigzag-maps v on 32 bits and writes it (1 to 5 bytes).
inline int _zelV_zigzag32(int32_t v, uint8_t *out) {
  const uint32_t z = (static_cast<uint32_t>(v) << 1) ^ static_cast<uint32_t>(v >> 31);
  return _zelV_encode32(z, out);
}

// Zigzag-maps v on 64 bits and writes it (1 to 10 bytes).
inline int _zelV_zigzag(int64_t v, uint8_t *out) {
  const uint64_t z = (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
  return _zelV_encode(z, out);
}

// Reads one varint from `p` (at least 10 bytes readable) into the pair
// *low/*hi; returns the bytes consumed, 1 to 10. Bits above bit 63 are
// dropped. An over-long varint (ten bytes all with the continuation bit)
// reads as 0 with result 10: callers that take input from outside must
// reject that case (see _zelV_overlong).
inline int _zelV_decode(const uint8_t *p, uint32_t *low, uint32_t *hi) {
  const uint32_t b0 = p[0];
  if (b0 < 0x80) [[likely]] {
    *low = b0;
    *hi = 0;
    return 1;
  }
  const uint32_t b1 = p[1];
  if (b1 < 0x80) {
    *low = (b0 & 0x7F) | b1 << 7;
    *hi = 0;
    return 2;
  }
  return _zelV_decode_long(p, low, hi);
}

// True when the 10 bytes at p all carry the continuation bit.
bool _zelV_overlong(const uint8_t *p);

// Undoes the 64-bit zigzag mapping of the pair in place.
inline void _zelV_dezigzag64(uint32_t *low, uint32_t *hi) {
  const uint32_t m = 0u - (*low & 1);
  *low = ((*low >> 1) | (*hi << 31)) ^ m;
  *hi = (*hi >> 1) ^ m;
}

// Undoes the 32-bit zigzag mapping of *low (whatever *hi holds) and
// sign-extends the result into *hi.
inline void _zelV_dezigzag32(uint32_t *low, uint32_t *hi) {
  const uint32_t m = 0u - (*low & 1);
  *low = (*low >> 1) ^ m;
  *hi = m;  // the result is negative exactly when the incoming low was odd
}

// Reads one varint from input that has `remain` bytes left before its end,
// never past it. Returns the byte count, or 0 when the varint runs past the
// end or is over-long: the codec reads that as 0, but it is malformed input.
[[nodiscard]] inline int _zelV_read(const uint8_t *p, int32_t remain, uint32_t *low, uint32_t *hi) {
  if (remain >= 10) [[likely]] {
    const int n = _zelV_decode(p, low, hi);
    if (n == 10 && _zelV_overlong(p)) [[unlikely]]
      return 0;
    return n;
  }
  if (remain <= 0) return 0;
  if (p[0] < 0x80) {
    *low = p[0];
    *hi = 0;
    return 1;
  }
  // Near the end: decode a copy of the tail. The zero padding stops the
  // decoder one byte past the tail at the latest, so a varint cut short shows
  // as a count larger than what remained (and none can be over-long).
  uint8_t scratch[10] = {};
  std::memcpy(scratch, p, static_cast<size_t>(remain));
  const int n = _zelV_decode(scratch, low, hi);
  return n > remain ? 0 : n;
}

// Fixed-width little-endian values, whatever the host's byte order;
// compilers turn these into single loads and stores on little-endian hosts.
inline uint32_t _zelV_load32(const uint8_t *p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
inline void _zelV_store32(uint8_t *out, uint32_t v) {
  out[0] = static_cast<uint8_t>(v);
  out[1] = static_cast<uint8_t>(v >> 8);
  out[2] = static_cast<uint8_t>(v >> 16);
  out[3] = static_cast<uint8_t>(v >> 24);
}
inline void _zelV_store64(uint8_t *out, uint64_t v) {
  _zelV_store32(out, static_cast<uint32_t>(v));
  _zelV_store32(out + 4, static_cast<uint32_t>(v >> 32));
}
