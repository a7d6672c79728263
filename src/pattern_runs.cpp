// Struct patterns: runs of atoms of one field into an array slot, each
// taken at once: a packed run of numbers, the single values of a number
// field with a one-byte key (checked as a run, then stored), the slices of a
// string, bytes or message field. pattern_unpack.cpp calls them.
#include <cstdint>
#include <cstring>

#include "array.h"
#include "context.h"
#include "pattern.h"
#include "varint.h"

// ---- packed runs ----

// The elements of a packed run of a number field appended to the array,
// all put in use at once, decoded as the field's type says: false when the
// run is malformed (the elements before the fault stay). `known` is its
// element count when the check pass counted it, else -1.
[[nodiscard]] bool _zelP_unpack_run(const uint8_t *run, int32_t size, int32_t field_type,
                                    zel_array *array, int32_t known) {
  const int32_t count = known >= 0 ? known : _zelC_packed_count(run, size, field_type);
  if (count < 0) return false;
  const int32_t before = array->count;
  const int32_t stored =
      _zelC_packed_values(run, size, field_type, count, _zelA_extend(array, count));
  if (stored == count) return true;
  _zelA_truncate(array, before - 1 - stored);
  return false;
}

// ---- runs of single values ----

// The run of atoms from p on whose key is the one byte at p, single values
// of a number field in wire type WireType: the position after it, or null
// with *at the position of the first malformed atom. Read with the checked
// atom readers, as the general path reads each atom.
template <int32_t WireType>
static const uint8_t *check_numbers_of(const uint8_t *p, const uint8_t *end, const uint8_t **at) {
  const uint8_t key = *p;
  uint32_t low;
  uint32_t hi;
  do {
    *at = p;
    if constexpr (WireType == WIRETYPE_FIXED64) {
      p = _zelC_fixed<8>(p + 1, end, &low, &hi);
    } else if constexpr (WireType == WIRETYPE_FIXED32) {
      p = _zelC_fixed<4>(p + 1, end, &low, &hi);
    } else {
      p = _zelC_varint(p + 1, end, &low, &hi);
    }
    if (p == nullptr) return nullptr;
  } while (p < end && *p == key);
  return p;
}

[[gnu::noinline]] const uint8_t *_zelP_check_numbers(const uint8_t *p, const uint8_t *end,
                                                     const uint8_t **at) {
  switch (*p & 7) {
    case WIRETYPE_FIXED64:
      return check_numbers_of<WIRETYPE_FIXED64>(p, end, at);
    case WIRETYPE_FIXED32:
      return check_numbers_of<WIRETYPE_FIXED32>(p, end, at);
    default:
      ZEL_ASSERT((*p & 7) == WIRETYPE_VARINT);
      return check_numbers_of<WIRETYPE_VARINT>(p, end, at);
  }
}

// Appends to the array slot the slices of the run of length-delimited atoms
// from p on whose key is the one byte at p, sized once for the whole run as
// the general path sizes it; the position after the run. The input has passed the check.
[[gnu::noinline]] const uint8_t *_zelP_store_slices(const uint8_t *p, const uint8_t *end,
                                                    uint8_t *slot) {
  const uint8_t key = *p;
  int32_t len = 0;
  int32_t n = 0;
  for (const uint8_t *q = p; q < end && *q == key; ++n) {
    q = _zelC_length<false>(q + 1, end, &len);
    q += len;
  }
  zel_array array = _zelA_load(slot);
  _zelA_reserve(&array, array.count + n);
  for (int32_t i = 0; i < n; ++i) {
    p = _zelC_length<false>(p + 1, end, &len);
    zel_value value{};
    value.s = zel_slice{const_cast<char *>(reinterpret_cast<const char *>(p)), len};
    _zelA_push(&array, &value);
    p += len;
  }
  _zelA_store(slot, array);
  return p;
}

// n more slots at the array's end, in a block of the room the general
// path's pushes leave (_zelA_reserve for the whole run, then one push per
// element: a first block holds at least 4).
static zel_value *extend_as_pushed(zel_array *array, int32_t n) {
  const int32_t total = array->count + n;
  _zelA_reserve(array, array->count <= 2 && total == 3 ? 4 : total);
  return _zelA_extend(array, n);
}

// Appends to the array slot the single values of a number field in the run
// of atoms from p on whose key is the one byte at p, each decoded straight
// into its element as the general path stores it (form Form, unsettled), the
// array sized once for the run; the position after the run. The input has
// passed the check.
template <uint8_t Form>
static const uint8_t *store_numbers_of(const uint8_t *p, const uint8_t *end, uint8_t *slot) {
  constexpr int32_t Width = Form == FORM_FIXED64 || Form == FORM_DOUBLE  ? 8
                            : Form == FORM_FIXED32 || Form == FORM_FLOAT ? 4
                                                                         : 0;
  const uint8_t key = *p;
  int32_t n = 0;
  for (const uint8_t *q = p; q < end && *q == key; ++n) {
    if constexpr (Width != 0) {
      q += 1 + Width;
    } else {
      ++q;
      while (*q >= 0x80) ++q;  // checked: the varint ends before `end`
      ++q;
    }
  }
  zel_array array = _zelA_load(slot);
  zel_value *out = extend_as_pushed(&array, n);
  for (int32_t i = 0; i < n; ++i) {
    uint32_t low;
    uint32_t hi;
    if constexpr (Width != 0) {
      p = _zelC_fixed<Width, false>(p + 1, end, &low, &hi);
    } else {
      p = _zelC_varint<false>(p + 1, end, &low, &hi);
    }
    // Every byte of the element is written, as a push copies all of them:
    // a union copy need not carry the bytes past the member set.
    std::memset(&out[i], 0, sizeof out[i]);
    _zelV_number_value(Form, low, hi, &out[i]);
  }
  _zelA_store(slot, array);
  return p;
}

[[gnu::noinline]] const uint8_t *_zelP_store_numbers(const uint8_t *p, const uint8_t *end,
                                                     uint8_t *slot, const key_path *path) {
  return _zelV_by_form(path->form, [&](auto each) {
    // The raw forms: VARINT64 stands for every 32-bit and bool form.
    constexpr uint8_t F = decltype(each)::value;
    return store_numbers_of<F>(p, end, slot);
  });
}
