// The decode context: splits a buffer into wire atoms in one pass, without
// ever reading past its end, and without allocating for up to 19 atoms.
#include "context.h"

#include <cstring>

#include "alloc.h"
#include "varint.h"

// Decodes the key and value at p (`remain` bytes to the end of the buffer,
// at least 1; p lies `offset` bytes into the buffer) into *atom. Returns the
// position after the value, or null on malformed input.
[[nodiscard]] static inline const uint8_t *wiretype_decode(const uint8_t *p, int32_t remain,
                                                           wire_atom *atom, int32_t offset) {
  uint32_t key, key_hi;
  const int key_len = _zelV_read(p, remain, &key, &key_hi);
  if (key_len == 0 || key_hi != 0) return nullptr;
  atom->wire_id = static_cast<int32_t>(key);
  p += key_len;
  remain -= key_len;
  switch (key & 7) {
    case WIRETYPE_VARINT: {
      const int n = _zelV_read(p, remain, &atom->low, &atom->hi);
      return n == 0 ? nullptr : p + n;
    }
    case WIRETYPE_FIXED64:
      if (remain < 8) return nullptr;
      atom->low = _zelV_load32(p);
      atom->hi = _zelV_load32(p + 4);
      return p + 8;
    case WIRETYPE_LENGTH_DELIMITED: {
      uint32_t len, len_hi;
      const int n = _zelV_read(p, remain, &len, &len_hi);
      // remain - n cannot go below 0, so the comparison does not wrap. As
      // the content then ends inside the buffer, whose size is a signed
      // 32-bit number, `end` never exceeds INT32_MAX either.
      if (n == 0 || len_hi != 0 || len > static_cast<uint32_t>(remain - n)) return nullptr;
      const int32_t start = offset + key_len + n;
      atom->low = static_cast<uint32_t>(start);
      atom->hi = static_cast<uint32_t>(start) + len;
      return p + n + len;
    }
    case WIRETYPE_FIXED32:
      if (remain < 4) return nullptr;
      atom->low = _zelV_load32(p);
      atom->hi = 0;
      return p + 4;
    default:  // groups (3, 4) are not supported; 6 and 7 do not exist
      return nullptr;
  }
}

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
    p = wiretype_decode(p, static_cast<int32_t>(end - p), atom, static_cast<int32_t>(p - base));
    if (p == nullptr) return -count;
    ++count;
  }
  finish_atoms(context, count);
  return count;
}

// Fixed-width elements: one block of exactly the needed size when they do not
// fit inline; a remainder shorter than one element is ignored.
static int32_t open_fixed(decode_context *context, int32_t width) {
  const int32_t count = context->size / width;
  if (count == 0) return 0;
  context->atoms =
      count <= ZEL_INLINE_ATOMS
          ? context->inline_atoms
          : static_cast<wire_atom *>(_zelM_malloc(sizeof(wire_atom) * static_cast<size_t>(count)));
  const uint8_t *p = context->buffer;
  wire_atom *atom = context->atoms;
  if (width == 8) {
    for (int32_t i = 0; i < count; ++i, p += 8, ++atom) {
      *atom = wire_atom{WIRETYPE_FIXED64, _zelV_load32(p), _zelV_load32(p + 4)};
    }
  } else {
    for (int32_t i = 0; i < count; ++i, p += 4, ++atom) {
      *atom = wire_atom{WIRETYPE_FIXED32, _zelV_load32(p), 0};
    }
  }
  context->number = count;
  return count;
}

// Varint elements. A varint cut short by the end of the run, or over-long,
// is dropped and the run ends there: the elements before it are kept.
static int32_t open_varints(decode_context *context) {
  context->atoms = context->inline_atoms;
  const uint8_t *p = context->buffer;
  const uint8_t *const end = p + context->size;
  int32_t count = 0;
  int32_t capacity = ZEL_INLINE_ATOMS;
  while (p < end) {
    wire_atom *atom = reserve_atom(context, count, &capacity);
    const int n = _zelV_read(p, static_cast<int32_t>(end - p), &atom->low, &atom->hi);
    if (n == 0) break;
    atom->wire_id = WIRETYPE_VARINT;
    p += n;
    ++count;
  }
  if (count == 0) {
    // Nothing tokenized; a block cannot exist yet with no atom in it.
    context->atoms = nullptr;
    return 0;
  }
  finish_atoms(context, count);
  return count;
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
  return width == 0 ? open_varints(context) : open_fixed(context, width);
}

// The fixed-width elements of a packed run, each in form `Form`, which is
// fixed per loop; the width is tested once, so the loop needs no per-element
// bounds test.
template <uint8_t Form>
[[nodiscard]] static int32_t unpack_fixed(const uint8_t *run, int32_t size, zel_array *array) {
  constexpr int32_t width = Form == FORM_FIXED64 || Form == FORM_DOUBLE ? 8 : 4;
  if (size % width != 0) return -1;
  for (int32_t at = 0; at < size; at += width) {
    zel_value v{};
    const uint32_t hi = width == 8 ? _zelV_load32(run + at + 4) : 0;
    _zelV_number_value(Form, _zelV_load32(run + at), hi, &v);
    _zelA_push(array, &v);
  }
  return size / width;
}

// The varint elements of a packed run, in form `Form`: -1 at a varint cut
// short by the end of the run, or over-long.
template <uint8_t Form>
[[nodiscard]] static int32_t unpack_varints(const uint8_t *run, int32_t size, zel_array *array) {
  int32_t count = 0;
  int32_t remaining = size;
  while (remaining > 0) {
    zel_value v{};
    const int n = _zelV_read(run, remaining, &v.i.low, &v.i.hi);
    if (n == 0) return -1;
    _zelV_number_value(Form, v.i.low, v.i.hi, &v);
    _zelA_push(array, &v);
    remaining -= n;
    run += n;
    ++count;
  }
  return count;
}

int32_t _zelC_unpack_packed(const uint8_t *run, int32_t size, int32_t field_type,
                            zel_array *array) {
  if (size < 0) return -1;
  const field_type_info &info = _zelV_type_info(field_type);
  if (info.packed_width < 0) return -1;  // strings, bytes, messages and groups
  switch (info.form) {
    case FORM_DOUBLE:
      return unpack_fixed<FORM_DOUBLE>(run, size, array);
    case FORM_FLOAT:
      return unpack_fixed<FORM_FLOAT>(run, size, array);
    case FORM_FIXED64:
      return unpack_fixed<FORM_FIXED64>(run, size, array);
    case FORM_FIXED32:
      return unpack_fixed<FORM_FIXED32>(run, size, array);
    case FORM_ZIGZAG32:
      return unpack_varints<FORM_ZIGZAG32>(run, size, array);
    case FORM_ZIGZAG64:
      return unpack_varints<FORM_ZIGZAG64>(run, size, array);
    default:
      return unpack_varints<FORM_VARINT64>(run, size, array);  // the raw pair
  }
}

void _zelC_close(decode_context *context) {
  if (context->atoms != nullptr && context->atoms != context->inline_atoms) {
    _zelM_free(context->atoms);
    context->atoms = nullptr;
  }
}
