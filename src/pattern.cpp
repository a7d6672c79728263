// Struct patterns. So far: the packed-run decoder shared with the message
// reader.
#include "pattern.h"

#include <bit>
#include <cstring>

#include "alloc.h"
#include "array.h"
#include "varint.h"

// ---- packed-run decoder ----

// Little-endian loads, independent of the host's byte order.
static inline uint32_t load_le32(const uint8_t *p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

static int32_t unpack_fixed64(const uint8_t *run, int32_t size, zel_array *array) {
  // The width is tested once, so the loop needs no per-element bounds test.
  if (size % 8 != 0) return -1;
  for (int32_t at = 0; at < size; at += 8) {
    zel_value v{};
    v.i.low = load_le32(run + at);
    v.i.hi = load_le32(run + at + 4);
    _zelA_push(array, &v);
  }
  return size / 8;
}

static int32_t unpack_double(const uint8_t *run, int32_t size, zel_array *array) {
  if (size % 8 != 0) return -1;
  for (int32_t at = 0; at < size; at += 8) {
    const uint64_t bits = uint64_t{load_le32(run + at)} | uint64_t{load_le32(run + at + 4)} << 32;
    zel_value v{};
    v.real = std::bit_cast<double>(bits);
    _zelA_push(array, &v);
  }
  return size / 8;
}

static int32_t unpack_fixed32(const uint8_t *run, int32_t size, zel_array *array) {
  if (size % 4 != 0) return -1;
  for (int32_t at = 0; at < size; at += 4) {
    zel_value v{};
    v.i.low = load_le32(run + at);  // hi stays 0, also for negative sfixed32
    _zelA_push(array, &v);
  }
  return size / 4;
}

static int32_t unpack_float(const uint8_t *run, int32_t size, zel_array *array) {
  if (size % 4 != 0) return -1;
  for (int32_t at = 0; at < size; at += 4) {
    zel_value v{};
    v.real = std::bit_cast<float>(load_le32(run + at));
    _zelA_push(array, &v);
  }
  return size / 4;
}

static int32_t unpack_varints(const uint8_t *run, int32_t size, int32_t field_type,
                              zel_array *array) {
  int32_t count = 0;
  int32_t remaining = size;
  while (remaining > 0) {
    zel_value v{};
    int n;
    if (remaining >= 10) {
      // Ten bytes all with the continuation bit would decode as a silent 0.
      if (_zelV_overlong(run)) return -1;
      n = _zelV_decode(run, &v.i.low, &v.i.hi);
    } else {
      // The decoder may read 10 bytes: decode the short tail from a copy so
      // nothing past the run is read. The zero fill ends a cut varint there.
      uint8_t scratch[10] = {};
      std::memcpy(scratch, run, static_cast<size_t>(remaining));
      n = _zelV_decode(scratch, &v.i.low, &v.i.hi);
      if (n > remaining) return -1;
    }
    if (field_type == TYPE_SINT32) {
      _zelV_dezigzag32(&v.i.low, &v.i.hi);
    } else if (field_type == TYPE_SINT64) {
      _zelV_dezigzag64(&v.i.low, &v.i.hi);
    }
    _zelA_push(array, &v);
    remaining -= n;
    run += n;
    ++count;
  }
  return count;
}

int32_t _zelP_unpack_packed(const uint8_t *run, int32_t size, int32_t field_type,
                            zel_array *array) {
  if (size < 0) return -1;
  switch (field_type) {
    case TYPE_DOUBLE:
      return unpack_double(run, size, array);
    case TYPE_FLOAT:
      return unpack_float(run, size, array);
    case TYPE_FIXED64:
    case TYPE_SFIXED64:
      return unpack_fixed64(run, size, array);
    case TYPE_FIXED32:
    case TYPE_SFIXED32:
      return unpack_fixed32(run, size, array);
    case TYPE_INT64:
    case TYPE_UINT64:
    case TYPE_INT32:
    case TYPE_BOOL:
    case TYPE_UINT32:
    case TYPE_ENUM:
    case TYPE_SINT32:
    case TYPE_SINT64:
      return unpack_varints(run, size, field_type, array);
    default:
      return -1;  // strings, bytes, messages and groups have no packed form
  }
}

