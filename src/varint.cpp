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

// The elements of a packed run, each written in form `Form`, which is fixed
// per loop so the element loop has no switch. With `Blind` the room for the
// whole run has been tested once (fixed widths, or the longest varints);
// otherwise each varint tests it and near the end of a bounded sink goes in
// only when it fits.
template <uint8_t Form, bool Blind>
[[nodiscard]] static bool put_elements(wire_sink *sink, const zel_value *values, int32_t count) {
  uint8_t *at = sink->at;
  for (int32_t i = 0; i < count; ++i) {
    const uint64_t v = Form == FORM_DOUBLE || Form == FORM_FLOAT
                           ? std::bit_cast<uint64_t>(values[i].real)
                           : uint64_t{values[i].i.hi} << 32 | values[i].i.low;
    if (Blind) {
      if constexpr (Form == FORM_VARINT64) {
        // Values of 32 bits, most of them, take the short encoder directly:
        // the bytes _zelV_put_form writes, in a tighter loop.
        if ((v >> 32) == 0) [[likely]] {
          at += _zelV_encode32(static_cast<uint32_t>(v), at);
          continue;
        }
      }
      at += _zelV_put_form(Form, v, at);
      continue;
    }
    if (_zelV_reserve(sink, 10)) [[likely]] {
      sink->at += _zelV_put_form(Form, v, sink->at);
    } else {
      uint8_t temp[10];
      const int n = _zelV_put_form(Form, v, temp);
      if (n > sink->end - sink->at) return false;
      std::memcpy(sink->at, temp, static_cast<size_t>(n));
      sink->at += n;
    }
  }
  if (Blind) sink->at = at;
  return true;
}

template <bool Blind>
[[nodiscard]] static bool put_elements(wire_sink *sink, uint8_t form, const zel_value *values,
                                       int32_t count) {
  return _zelV_by_form(form, [&](auto each) {
    // An enum goes out as an int32; fixed widths need no room test per
    // element.
    constexpr uint8_t F = decltype(each)::value;
    constexpr uint8_t Form = F == FORM_ENUM ? uint8_t{FORM_INT32} : F;
    constexpr bool Fixed =
        F == FORM_FIXED64 || F == FORM_FIXED32 || F == FORM_DOUBLE || F == FORM_FLOAT;
    return put_elements < Form, Fixed || Blind > (sink, values, count);
  });
}

// Whether the longest encoding of `count` varint elements in `form` fits
// the room left, so that they may go in without a test each.
static bool room_for_longest(const wire_sink *sink, uint8_t form, int32_t count) {
  const int64_t longest = form == FORM_BOOL                                ? int64_t{count}
                          : form == FORM_VARINT32 || form == FORM_ZIGZAG32 ? int64_t{5} * count
                                                                           : int64_t{10} * count;
  return sink->end - sink->at >= longest;
}

int32_t _zelV_put_packed(wire_sink *sink, int32_t type, const zel_value *values, int32_t count) {
  return _zelV_put_packed_form(sink, type, _zelV_type_info(type).form, values, count);
}

int32_t _zelV_put_packed_form(wire_sink *sink, int32_t type, uint8_t form, const zel_value *values,
                              int32_t count) {
  field_type_info info = _zelV_type_info(type);
  info.form = form;
  const int32_t width = info.packed_width;
  if (width > 0) {
    const int64_t payload = int64_t{width} * count;
    if (payload > INT32_MAX) return -1;
    const int32_t prefix = _zelV_sink_value(sink, TYPE_UINT32, static_cast<uint64_t>(payload));
    if (prefix < 0 || !_zelV_reserve(sink, static_cast<size_t>(payload))) return -1;
    // Room for the whole payload was tested once, so the loop writes blind.
    static_cast<void>(put_elements<true>(sink, info.form, values, count));
    return prefix + static_cast<int32_t>(payload);
  }
  // Offsets, not pointers: a growing sink may move while the elements go in.
  const ptrdiff_t prefix_at = sink->at - sink->start;
  const int32_t guess = count;
  const int32_t c = _zelV_sink_value(sink, TYPE_UINT32, static_cast<uint32_t>(guess));
  if (c < 0) return -1;
  const bool stored = room_for_longest(sink, info.form, count)
                          ? put_elements<true>(sink, info.form, values, count)
                          : put_elements<false>(sink, info.form, values, count);
  if (!stored) return -1;
  const auto written = static_cast<int32_t>(sink->at - sink->start - prefix_at - c);
  if (written == guess) return c + written;
  uint8_t length[5];
  const int c2 = _zelV_encode32(static_cast<uint32_t>(written), length);
  if (c2 != c) {
    if (c2 > c && !_zelV_reserve(sink, static_cast<size_t>(c2 - c))) return -1;
    uint8_t *at = sink->start + prefix_at;
    std::memmove(at + c2, at + c, static_cast<size_t>(written));
    sink->at += c2 - c;
  }
  // Encoded again in place: the same c2 bytes, cheaper than their copy.
  static_cast<void>(_zelV_encode32(static_cast<uint32_t>(written), sink->start + prefix_at));
  return c2 + written;
}
