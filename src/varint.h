// The varint and zigzag codec of the Protocol Buffers wire format. No state,
// no allocation, no bounds checks: callers reserve or guarantee the room.
// These sit on every field of every message, so the paths for values that fit
// 32 bits are inline here, without loops; longer varints go out of line.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "wire.h"
#include "zel.h"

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
  const uint32_t b2 = p[2];
  if (b2 < 0x80) {
    *low = (b0 & 0x7F) | (b1 & 0x7F) << 7 | b2 << 14;
    *hi = 0;
    return 3;
  }
  const uint32_t b3 = p[3];
  if (b3 < 0x80) {
    *low = (b0 & 0x7F) | (b1 & 0x7F) << 7 | (b2 & 0x7F) << 14 | b3 << 21;
    *hi = 0;
    return 4;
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
// The one bounded varint read of the library: every reader of untrusted
// bytes comes here (through the atom readers of context.h).
[[nodiscard]] inline int _zelV_read(const uint8_t *p, int32_t remain, uint32_t *low, uint32_t *hi) {
  if (remain >= 10) [[likely]] {
    const int n = _zelV_decode(p, low, hi);
    if (n == 10 && _zelV_overlong(p)) [[unlikely]]
      return 0;
    return n;
  }
  // Near the end: byte by byte up to the end. Fewer than ten bytes hold no
  // over-long varint, and their 63 bits fit the pair.
  uint64_t v = 0;
  for (int32_t i = 0; i < remain; ++i) {
    v |= uint64_t{p[i] & 0x7Fu} << (7 * i);
    if (p[i] < 0x80) {
      *low = static_cast<uint32_t>(v);
      *hi = static_cast<uint32_t>(v >> 32);
      return i + 1;
    }
  }
  return 0;
}

// Fixed-width little-endian values, whatever the host's byte order: one
// unaligned load or store on a little-endian host, bytes in order elsewhere.
inline uint32_t _zelV_load32(const uint8_t *p) {
  if constexpr (std::endian::native == std::endian::little) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
inline void _zelV_store32(uint8_t *out, uint32_t v) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &v, sizeof v);
    return;
  }
  out[0] = static_cast<uint8_t>(v);
  out[1] = static_cast<uint8_t>(v >> 8);
  out[2] = static_cast<uint8_t>(v >> 16);
  out[3] = static_cast<uint8_t>(v >> 24);
}
inline void _zelV_store64(uint8_t *out, uint64_t v) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &v, sizeof v);
    return;
  }
  _zelV_store32(out, static_cast<uint32_t>(v));
  _zelV_store32(out + 4, static_cast<uint32_t>(v >> 32));
}

// A key worked out once: the varint bytes of number << 3 | wire type, the
// first in the lowest byte of `bytes` (so _zelV_store64 lays them out in
// order), and their count, 1 to 5.
struct wire_key {
  uint64_t bytes;
  int32_t size;
};
[[nodiscard]] inline wire_key _zelV_key_bytes(int32_t number, int32_t wire_type) {
  uint8_t key[5];
  const int n = _zelV_encode32(_zelV_make_key(number, wire_type), key);
  uint64_t bytes = 0;
  for (int i = n - 1; i >= 0; --i) bytes = bytes << 8 | key[i];
  return wire_key{bytes, n};
}

// Copies `n` bytes: up to 32 without a call, as two copies of a fixed
// width that may overlap (the short texts and keys the encoders write),
// with memcpy beyond.
[[gnu::always_inline]] inline void _zelV_copy_short(uint8_t *to, const void *from, size_t n) {
  const auto *bytes = static_cast<const uint8_t *>(from);
  if (n > 32) {
    std::memcpy(to, bytes, n);
  } else if (n >= 16) {
    std::memcpy(to, bytes, 16);
    std::memcpy(to + n - 16, bytes + n - 16, 16);
  } else if (n >= 8) {
    std::memcpy(to, bytes, 8);
    std::memcpy(to + n - 8, bytes + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, bytes, 4);
    std::memcpy(to + n - 4, bytes + n - 4, 4);
  } else if (n >= 2) {
    std::memcpy(to, bytes, 2);
    std::memcpy(to + n - 2, bytes + n - 2, 2);
  } else if (n == 1) {
    to[0] = bytes[0];
  }
}

// ---- the scalar codec shared by the reader, the writer and patterns ----

// Settles a varint's pair {low, hi} as a value of form `form`, as protobuf
// reads it: an int32 or enum is its low 32 bits sign-extended, a uint32 its
// low 32 bits, a bool 0 or 1; the sint forms are zigzag decoded; other
// forms keep the pair.
[[gnu::always_inline]] inline void _zelV_settle(uint8_t form, uint32_t *low, uint32_t *hi) {
  switch (form) {
    case FORM_INT32:
    case FORM_ENUM:
      *hi = 0u - (*low >> 31);
      return;
    case FORM_VARINT32:
      *hi = 0;
      return;
    case FORM_BOOL:
      *low = (*low | *hi) != 0 ? 1 : 0;
      *hi = 0;
      return;
    case FORM_ZIGZAG32:
      return _zelV_dezigzag32(low, hi);
    case FORM_ZIGZAG64:
      return _zelV_dezigzag64(low, hi);
    default:
      return;
  }
}

// A float's bits widened to a double: by the hardware, except a NaN, whose
// sign and payload bits move over as they are, so that a signalling NaN
// (which the hardware would quiet) narrows back to the same bits.
inline double _zelV_widen_float(uint32_t bits) {
  if ((bits & 0x7F800000u) == 0x7F800000u && (bits & 0x7FFFFFu) != 0) [[unlikely]] {
    const uint64_t wide =
        uint64_t{bits >> 31} << 63 | uint64_t{0x7FF} << 52 | uint64_t{bits & 0x7FFFFFu} << 29;
    return std::bit_cast<double>(wide);
  }
  return static_cast<double>(std::bit_cast<float>(bits));
}
// The float bits of a double narrowed: by the hardware, except a NaN, whose
// sign and top payload bits move over as they are (see _zelV_widen_float).
inline uint32_t _zelV_narrow_float(double value) {
  const auto wide = std::bit_cast<uint64_t>(value);
  if ((wide & 0x7FF0000000000000ull) == 0x7FF0000000000000ull && (wide & 0xFFFFFFFFFFFFFull) != 0)
      [[unlikely]] {
    uint32_t payload = static_cast<uint32_t>(wide >> 29) & 0x7FFFFFu;
    if (payload == 0) payload = 0x400000u;  // a NaN stays a NaN
    return static_cast<uint32_t>(wide >> 63) << 31 | 0x7F800000u | payload;
  }
  return std::bit_cast<uint32_t>(static_cast<float>(value));
}

// The form whose stored value is the varint's pair as it came, for the
// 32-bit and bool forms, which patterns keep unsettled (they cut values to
// their slots themselves); other forms unchanged.
constexpr uint8_t _zelV_raw_form(uint8_t form) {
  return form == FORM_INT32 || form == FORM_ENUM || form == FORM_VARINT32 || form == FORM_BOOL
             ? uint8_t{FORM_VARINT64}
             : form;
}

// The stored value of a number's atom words {low, hi} in form `form`
// (FORM_*, not FORM_NONE): the real view for doubles and floats (a float
// widened), otherwise the integer pair settled (see _zelV_settle).
// Only the words of the view are written.
[[gnu::always_inline]] inline void _zelV_number_value(uint8_t form, uint32_t low, uint32_t hi,
                                                      zel_value *out) {
  switch (form) {
    case FORM_DOUBLE:
      out->real = std::bit_cast<double>(uint64_t{hi} << 32 | low);
      return;
    case FORM_FLOAT:
      out->real = _zelV_widen_float(low);
      return;
    default:
      _zelV_settle(form, &low, &hi);
      break;
  }
  out->i.low = low;
  out->i.hi = hi;
}

// Writes the value bytes (no key) of a number in form `form` at `out`, which
// has room for 10: `v` is the integer pair as 64 bits, or a real's double
// bits (a float is narrowed). The 32-bit forms write from the low 32 bits:
// int32 and enum values sign-extended (a negative one in 10 bytes, as
// protobuf writes it), a bool as 0 or 1. Returns the byte count, 0 for
// FORM_NONE.
[[gnu::always_inline]] inline int _zelV_put_form(uint8_t form, uint64_t v, uint8_t *out) {
  switch (form) {
    case FORM_VARINT64:
      return _zelV_encode(v, out);
    case FORM_VARINT32:
      return _zelV_encode32(static_cast<uint32_t>(v), out);
    case FORM_INT32:
    case FORM_ENUM:
      return _zelV_encode(static_cast<uint64_t>(
                              static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(v)))),
                          out);
    case FORM_BOOL:
      out[0] = v != 0 ? 1 : 0;
      return 1;
    case FORM_ZIGZAG32:
      return _zelV_zigzag32(static_cast<int32_t>(static_cast<uint32_t>(v)), out);
    case FORM_ZIGZAG64:
      return _zelV_zigzag(static_cast<int64_t>(v), out);
    case FORM_FIXED64:
    case FORM_DOUBLE:
      _zelV_store64(out, v);
      return 8;
    case FORM_FIXED32:
      _zelV_store32(out, static_cast<uint32_t>(v));
      return 4;
    case FORM_FLOAT:
      _zelV_store32(out, _zelV_narrow_float(std::bit_cast<double>(v)));
      return 4;
    default:
      return 0;
  }
}

// _zelV_put_form for a number of descriptor type `type`.
[[gnu::always_inline]] inline int _zelV_put_value(int32_t type, uint64_t v, uint8_t *out) {
  return _zelV_put_form(_zelV_type_info(type).form, v, out);
}

// Where an encoder writes: the bytes start .. end, the next at `at`. A
// growing sink has `grow`, which moves the bytes written so far to a buffer
// with at least `n` free bytes after `at` (updating all three pointers); a
// bounded sink (grow null) is the caller's buffer, and a write that does not
// fit fails.
struct wire_sink {
  uint8_t *start;
  uint8_t *at;
  uint8_t *end;
  void (*grow)(wire_sink *sink, size_t n);
  void *owner;  // the growing sink's owner, for `grow`
};

// True when `n` bytes may be written at sink->at, growing the sink if it can.
[[nodiscard]] inline bool _zelV_reserve(wire_sink *sink, size_t n) {
  if (static_cast<size_t>(sink->end - sink->at) >= n) [[likely]]
    return true;
  if (sink->grow == nullptr) return false;
  sink->grow(sink, n);
  return true;
}

// Writes one number's value bytes (see _zelV_put_value); the byte count, or
// -1 when a bounded sink is short.
[[nodiscard, gnu::always_inline]] inline int32_t _zelV_sink_value(wire_sink *sink, int32_t type,
                                                                  uint64_t v) {
  if (_zelV_reserve(sink, 10)) [[likely]] {
    const int n = _zelV_put_value(type, v, sink->at);
    sink->at += n;
    return n;
  }
  // Near the end of a bounded sink: a copy goes in only when it fits.
  uint8_t temp[10];
  const int n = _zelV_put_value(type, v, temp);
  if (n > sink->end - sink->at) return -1;
  std::memcpy(sink->at, temp, static_cast<size_t>(n));
  sink->at += n;
  return n;
}

// Writes an unsigned 32-bit varint (a key or a length); as _zelV_sink_value.
[[nodiscard, gnu::always_inline]] inline int32_t _zelV_sink_varint32(wire_sink *sink, uint32_t v) {
  return _zelV_sink_value(sink, TYPE_UINT32, v);
}

// Copies n bytes; n, or -1 when a bounded sink is short.
[[nodiscard]] inline int32_t _zelV_sink_bytes(wire_sink *sink, const void *bytes, int32_t n) {
  if (!_zelV_reserve(sink, static_cast<size_t>(n))) return -1;
  if (n > 0) std::memcpy(sink->at, bytes, static_cast<size_t>(n));
  sink->at += n;
  return n;
}

// Writes the length and the elements of a packed run of the `count` values
// at `values` (each in the view of `type`, which has a packed form). Varint
// elements go out behind a length guessed at one byte each, which is
// rewritten, with the elements moved when its width was wrong, once their
// size is known; no guess is too long, so a bounded sink that can hold the
// run never fails. The bytes written, or -1 when a bounded sink is short (the
// sink's content past its position at the call is then undefined).
[[nodiscard]] int32_t _zelV_put_packed(wire_sink *sink, int32_t type, const zel_value *values,
                                       int32_t count);
// _zelV_put_packed with the elements written in form `form` (of the same
// width as the type's own form) instead of the type's.
[[nodiscard]] int32_t _zelV_put_packed_form(wire_sink *sink, int32_t type, uint8_t form,
                                            const zel_value *values, int32_t count);
