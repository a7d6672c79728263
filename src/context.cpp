// The packed-run decoder: counting, checking and decoding the elements of a
// packed run, never reading past its end. (The atom readers are inline in
// context.h.)
#include "context.h"

#include <bit>
#include <cstddef>
#include <cstring>

#include "alloc.h"
#include "varint.h"

// ---- packed runs: the one home of their element loops ----

// Calls emit(i, low, hi) with the raw words of the `count` fixed-width
// elements (`Width` bytes each) at `run`; the caller has tested the room
// once, so the loop has no per-element test.
template <int32_t Width, class Emit>
static void fixed_elements(const uint8_t *run, int32_t count, Emit emit) {
  for (int32_t i = 0; i < count; ++i, run += Width) {
    emit(i, _zelV_load32(run), Width == 8 ? _zelV_load32(run + 4) : 0);
  }
}

// Calls emit(i, low, hi) for the first `count` varints at `run`, where
// `count` is the number of bytes that end a varint in the run (see
// varints_in): each varint then ends inside the run and is decoded in place,
// with no per-element bounds test. Stops early at an over-long varint.
// Returns the number decoded; *after gets the position past the last one.
template <class Emit>
[[gnu::always_inline]] static inline int32_t varint_elements(const uint8_t *run, int32_t count,
                                                             Emit emit, const uint8_t **after) {
  const uint8_t *p = run;
  int32_t i = 0;
#pragma GCC unroll 4
  for (; i < count; ++i) {
    uint32_t low = p[0];
    uint32_t hi = 0;
    if (low < 0x80) [[likely]] {
      ++p;
    } else {
      const int n = _zelV_decode(p, &low, &hi);
      if (n == 10 && _zelV_overlong(p)) [[unlikely]]
        break;
      p += n;
    }
    emit(i, low, hi);
  }
  *after = p;
  return i;
}

// The number of bytes of the run that end a varint (bit 7 clear), counted
// eight at a time.
static int32_t varints_in(const uint8_t *run, int32_t size) {
  int32_t ends = 0;
  int32_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t word;
    std::memcpy(&word, run + i, sizeof word);
    // One bit per byte that ends a varint, summed by the multiply into the
    // top byte (at most 8, so no byte carries).
    ends += static_cast<int32_t>(((~word & 0x8080808080808080u) >> 7) * 0x0101010101010101u >> 56);
  }
  for (; i < size; ++i) ends += run[i] < 0x80 ? 1 : 0;
  return ends;
}

int32_t _zelC_packed_count(const uint8_t *run, int32_t size, int32_t field_type) {
  const int32_t width = _zelV_type_info(field_type).packed_width;
  if (width < 0 || size < 0) return -1;  // strings, bytes, messages and groups
  if (width == 0) return varints_in(run, size);
  return size % width == 0 ? size / width : -1;
}

// Calls emit(i, value) with each element of a packed run of `count`
// elements (from _zelC_packed_count) in form `Form`. Returns `count` for a
// well-formed run, else -1 - k after k elements.
template <uint8_t Form, class Emit>
[[gnu::always_inline]] static inline int32_t elements_of(const uint8_t *run, int32_t size,
                                                         int32_t count, Emit emit) {
  const auto value = [&emit](int32_t i, uint32_t low, uint32_t hi) {
    zel_value v;
    _zelV_number_value(Form, low, hi, &v);
    emit(i, v);
  };
  if constexpr (Form == FORM_FIXED64 || Form == FORM_DOUBLE) {
    fixed_elements<8>(run, count, value);
    return count;
  } else if constexpr (Form == FORM_FIXED32 || Form == FORM_FLOAT) {
    fixed_elements<4>(run, count, value);
    return count;
  } else {
    const uint8_t *after = run;
    const int32_t stored = varint_elements(run, count, value, &after);
    return stored == count && after == run + size ? count : -1 - stored;
  }
}

// elements_of for the form of descriptor type `field_type`, which has a
// packed form: one loop per form, so no element loop has a switch. With
// `Settled` the 32-bit and bool elements come as protobuf reads them (see
// _zelV_settle), else as the raw pair, as patterns keep them.
template <bool Settled, class Emit>
static int32_t elements_of(const uint8_t *run, int32_t size, int32_t field_type, int32_t count,
                           Emit emit) {
  const uint8_t form = _zelV_type_info(field_type).form;
  return _zelV_by_form(Settled ? form : _zelV_raw_form(form), [&](auto each) {
    // An enum's number is settled as an int32's.
    constexpr uint8_t F = decltype(each)::value;
    constexpr uint8_t Form = F == FORM_ENUM ? uint8_t{FORM_INT32} : F;
    return elements_of<Form>(run, size, count, emit);
  });
}

int32_t _zelC_packed_values(const uint8_t *run, int32_t size, int32_t field_type, int32_t count,
                            zel_value *out) {
  static_assert(sizeof(zel_value) == 2 * sizeof(uint64_t));
  return elements_of<false>(run, size, field_type, count, [out](int32_t i, const zel_value &v) {
    // The view's 8 bytes and zeros past them (v's other bytes are unset),
    // so an element holds nothing but its value.
    uint64_t words[2] = {0, 0};
    std::memcpy(&words[0], &v, sizeof words[0]);
    std::memcpy(&out[i], words, sizeof words);
  });
}

int32_t _zelC_packed_numbers(const uint8_t *run, int32_t size, int32_t field_type, int32_t count,
                             uint64_t *out) {
  static_assert(offsetof(zel_value, i) == 0 && offsetof(zel_value, real) == 0);
  return elements_of<true>(run, size, field_type, count, [out](int32_t i, const zel_value &v) {
    std::memcpy(&out[i], &v, sizeof *out);
  });
}

// The number of varints in the run when all of them decode, else -1: its
// last byte must end a varint and no varint may be over-long (ten bytes
// with the continuation bit in a row), the two faults varint_elements stops
// at. Eight bytes at a time, counting as varints_in does: a run of ten
// continuation bytes crosses a word boundary, so only the bytes before a
// word's first end and after its last need counting.
static int32_t varints_checked(const uint8_t *run, int32_t size) {
  if (size == 0) return 0;
  if (run[size - 1] >= 0x80) return -1;
  int32_t streak = 0;  // continuation bytes in a row up to here
  int32_t count = 0;
  int32_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t word;
    std::memcpy(&word, run + i, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    const uint64_t ends = ~word & 0x8080808080808080u;  // byte 0 lowest
    if (ends == 0) {
      streak += 8;
      if (streak >= 10) return -1;
      continue;
    }
    // Seven bytes at most come before the word's first end.
    if (streak >= 3 && streak + (std::countr_zero(ends) >> 3) >= 10) return -1;
    streak = std::countl_zero(ends) >> 3;
    count += static_cast<int32_t>((ends >> 7) * 0x0101010101010101u >> 56);  // as varints_in
  }
  for (; i < size; ++i) {
    streak = run[i] < 0x80 ? 0 : streak + 1;
    if (streak >= 10) return -1;
    count += run[i] < 0x80 ? 1 : 0;
  }
  return count;
}

int32_t _zelC_packed_check(const uint8_t *run, int32_t size, int32_t field_type) {
  const int32_t width = _zelV_type_info(field_type).packed_width;
  if (width < 0 || size < 0) return -1;
  if (width == 0) return varints_checked(run, size);
  return size % width == 0 ? size / width : -1;
}

int32_t _zelC_unpack_packed(const uint8_t *run, int32_t size, int32_t field_type,
                            zel_array *array) {
  const int32_t count = _zelC_packed_count(run, size, field_type);
  if (count < 0) return -1;
  // Pushed one by one, so that the array keeps its own growth rule.
  const int32_t result =
      elements_of<false>(run, size, field_type, count,
                         [array](int32_t, const zel_value &v) { _zelA_push(array, &v); });
  return result < 0 ? -1 : result;
}

bool _zelC_utf8(const uint8_t *text, int32_t size) {
  int32_t i = 0;
  while (i < size) {
    // Eight ASCII bytes at a time.
    uint64_t word = 0;
    if (i + 8 <= size) std::memcpy(&word, text + i, sizeof word);
    if (i + 8 <= size && (word & 0x8080808080808080u) == 0) {
      i += 8;
      continue;
    }
    if (text[i] < 0x80) {
      ++i;
      continue;
    }
    uint32_t low = 0, high = 0;
    const int32_t n = _zelV_utf8_lead(text[i], &low, &high);
    if (n == 0 || size - i < n || text[i + 1] < low || text[i + 1] > high) return false;
    for (int32_t k = 2; k < n; ++k) {
      if ((text[i + k] & 0xC0) != 0x80) return false;
    }
    i += n;
  }
  return true;
}
