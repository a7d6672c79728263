// The decode context: splits a buffer into wire atoms in one pass, without
// ever reading past its end, and without allocating for up to 19 atoms.
#include "context.h"

#include <cstddef>
#include <cstring>

#include "alloc.h"
#include "varint.h"

// Makes room for atom `count` when the current storage is full: the first
// block holds 64 atoms and each growth doubles it, so tokenizing stays linear
// in the input whatever the allocator does on a resize. Atoms from the 20th
// on are stored at their final places; the inline ones are copied to the
// front by finish_atoms.
static inline wire_atom *reserve_atom(decode_context *context, int32_t count, int32_t *capacity) {
  if (count == *capacity) [[unlikely]] {
    if (context->atoms == context->inline_atoms) {
      *capacity = ZEL_ATOM_BLOCK;
      context->atoms = static_cast<wire_atom *>(_zelM_malloc(sizeof(wire_atom) * ZEL_ATOM_BLOCK));
    } else {
      // A buffer of at most INT32_MAX bytes holds fewer atoms than that.
      *capacity = *capacity > INT32_MAX / 2 ? INT32_MAX : *capacity * 2;
      context->atoms = static_cast<wire_atom *>(
          _zelM_realloc(context->atoms, sizeof(wire_atom) * static_cast<size_t>(*capacity)));
    }
  }
  return &context->atoms[count];
}

static inline void finish_atoms(decode_context *context, int32_t count) {
  if (context->atoms != context->inline_atoms)
    std::memcpy(context->atoms, context->inline_atoms, sizeof context->inline_atoms);
  context->number = count;
}

int32_t _zelC_open(decode_context *context, const void *buffer, int32_t size) {
  context->buffer = static_cast<const uint8_t *>(buffer);
  context->size = size;
  context->number = 0;
  // A negative size can only be a caller's mistake; it is taken as no input
  // rather than read from.
  if (buffer == nullptr || size <= 0) {
    context->atoms = nullptr;
    return 0;
  }
  context->atoms = context->inline_atoms;
  const uint8_t *const base = context->buffer;
  const uint8_t *const end = base + size;
  const uint8_t *p = base;
  int32_t count = 0;
  int32_t capacity = ZEL_INLINE_ATOMS;
  while (p < end) {
    wire_atom *atom = reserve_atom(context, count, &capacity);
    p = _zelC_read_atom(p, static_cast<int32_t>(end - p), atom, static_cast<int32_t>(p - base));
    if (p == nullptr) return -count;
    ++count;
  }
  finish_atoms(context, count);
  return count;
}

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
static int32_t varint_elements(const uint8_t *run, int32_t count, Emit emit,
                               const uint8_t **after) {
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
static int32_t elements_of(const uint8_t *run, int32_t size, int32_t count, Emit emit) {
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
  switch (Settled ? form : _zelV_raw_form(form)) {
    case FORM_DOUBLE:
      return elements_of<FORM_DOUBLE>(run, size, count, emit);
    case FORM_FLOAT:
      return elements_of<FORM_FLOAT>(run, size, count, emit);
    case FORM_FIXED64:
      return elements_of<FORM_FIXED64>(run, size, count, emit);
    case FORM_FIXED32:
      return elements_of<FORM_FIXED32>(run, size, count, emit);
    case FORM_ZIGZAG32:
      return elements_of<FORM_ZIGZAG32>(run, size, count, emit);
    case FORM_ZIGZAG64:
      return elements_of<FORM_ZIGZAG64>(run, size, count, emit);
    case FORM_INT32:
    case FORM_ENUM:
      return elements_of<FORM_INT32>(run, size, count, emit);
    case FORM_VARINT32:
      return elements_of<FORM_VARINT32>(run, size, count, emit);
    case FORM_BOOL:
      return elements_of<FORM_BOOL>(run, size, count, emit);
    default:
      return elements_of<FORM_VARINT64>(run, size, count, emit);  // the raw pair
  }
}

int32_t _zelC_packed_values(const uint8_t *run, int32_t size, int32_t field_type, int32_t count,
                            zel_value *out) {
  return elements_of<false>(run, size, field_type, count,
                            [out](int32_t i, const zel_value &v) { out[i] = v; });
}

int32_t _zelC_packed_numbers(const uint8_t *run, int32_t size, int32_t field_type, int32_t count,
                             uint64_t *out) {
  static_assert(offsetof(zel_value, i) == 0 && offsetof(zel_value, real) == 0);
  return elements_of<true>(run, size, field_type, count, [out](int32_t i, const zel_value &v) {
    std::memcpy(&out[i], &v, sizeof *out);
  });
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

// Room for `count` atoms: inline up to 19, else one block of exactly that.
static void reserve_atoms(decode_context *context, int32_t count) {
  context->atoms =
      count <= ZEL_INLINE_ATOMS
          ? context->inline_atoms
          : static_cast<wire_atom *>(_zelM_malloc(sizeof(wire_atom) * static_cast<size_t>(count)));
}

int32_t _zelC_open_packed(decode_context *context, int32_t field_type, const void *buffer,
                          int32_t size) {
  context->buffer = static_cast<const uint8_t *>(buffer);
  context->size = size;
  context->number = 0;
  context->atoms = nullptr;
  if (buffer == nullptr || size <= 0) return 0;
  const int32_t width = _zelV_type_info(field_type).packed_width;
  if (width < 0) return 0;  // strings, bytes, groups and messages are not packable
  const uint8_t *run = context->buffer;
  // A remainder shorter than one element, and a varint cut short, are
  // dropped; an over-long varint ends the run. The elements go through the
  // same loops as decoded values, in their raw words.
  int32_t count = width == 0 ? varints_in(run, size) : size / width;
  if (count == 0) return 0;
  reserve_atoms(context, count);
  wire_atom *atoms = context->atoms;
  const int32_t wire_id = width == 8   ? WIRETYPE_FIXED64
                          : width == 4 ? WIRETYPE_FIXED32
                                       : WIRETYPE_VARINT;
  const auto store = [atoms, wire_id](int32_t i, uint32_t low, uint32_t hi) {
    atoms[i] = wire_atom{wire_id, low, hi};
  };
  if (width == 8) {
    fixed_elements<8>(run, count, store);
  } else if (width == 4) {
    fixed_elements<4>(run, count, store);
  } else {
    const uint8_t *after = run;
    count = varint_elements(run, count, store, &after);
    if (count == 0) {
      _zelC_close(context);  // an over-long first varint: nothing tokenized
      context->atoms = nullptr;
      return 0;
    }
  }
  context->number = count;
  return count;
}

void _zelC_close(decode_context *context) {
  if (context->atoms != nullptr && context->atoms != context->inline_atoms) {
    _zelM_free(context->atoms);
    context->atoms = nullptr;
  }
}
