// Struct patterns: the packed-run decoder, the pattern model and its
// defaults, unpack into records, the format compiler and pack from records.
#include "pattern.h"

#include <bit>
#include <cstddef>
#include <cstring>

#include "alloc.h"
#include "array.h"
#include "context.h"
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

// ---- record slots ----

// Slots may sit at any offset of the caller's record (the automatic form packs
// them without alignment), so every slot is read and written bytewise, and an
// array handle is worked on in an aligned copy that is stored back.
template <class T>
static inline T load_slot(const uint8_t *slot) {
  T value;
  std::memcpy(&value, slot, sizeof value);
  return value;
}
template <class T>
static inline void store_slot(uint8_t *slot, const T &value) {
  std::memcpy(slot, &value, sizeof value);
}

static inline bool is_array_kind(int32_t ctype) {
  return ctype == CTYPE_ARRAY || ctype == CTYPE_PACKED;
}

// Stores a worked-on copy back into its slot. While the array is inline its
// `items` is made to name the slot's own room, not the dead copy's (the array
// never relies on it then, but a record should hold no dangling pointer).
static void store_array_slot(uint8_t *slot, zel_array *array) {
  if (array->count <= 2) {
    uint8_t *own = slot + offsetof(zel_array, inline_slots);
    std::memcpy(&array->items, &own, sizeof own);
  }
  store_slot(slot, *array);
}

static void open_array_slot(uint8_t *slot) {
  zel_array array;
  _zelA_open(&array);
  store_array_slot(slot, &array);
}

static void close_array_slot(uint8_t *slot) {
  zel_array array = load_slot<zel_array>(slot);
  _zelA_close(&array);
  store_array_slot(slot, &array);
}

static void push_array_slot(uint8_t *slot, const zel_value *value) {
  zel_array array = load_slot<zel_array>(slot);
  _zelA_push(&array, value);
  store_array_slot(slot, &array);
}

// ---- pattern model and defaults ----

zel_pattern *_zelP_new(zel_registry *registry, int32_t count) {
  const size_t size = sizeof(zel_pattern) + sizeof(pattern_field) * static_cast<size_t>(count);
  auto *pattern = static_cast<zel_pattern *>(_zelM_malloc(size));
  std::memset(pattern, 0, size);
  pattern->registry = registry;
  pattern->count = count;
  return pattern;
}

void zel_pattern_delete(zel_pattern *pattern) { _zelM_free(pattern); }

// 0 when a slot of kind `ctype` may hold a field of that type and label.
[[maybe_unused]] static int _check_ctype(int32_t field_type, int32_t label, int32_t ctype) {
  if (label == FIELD_REPEATED) return ctype != CTYPE_ARRAY;
  if (label == FIELD_PACKED) return ctype != CTYPE_PACKED;
  switch (field_type) {
    case TYPE_STRING:
    case TYPE_MESSAGE:
    case TYPE_BYTES:
      return ctype != CTYPE_SLICE;
    case TYPE_DOUBLE:
    case TYPE_FLOAT:
      return ctype != CTYPE_DOUBLE && ctype != CTYPE_FLOAT;
    case TYPE_ENUM:
      return ctype != CTYPE_INT32 && ctype != CTYPE_INT64 && ctype != CTYPE_INT8 &&
             ctype != CTYPE_INT16;
    default:
      return ctype == CTYPE_DOUBLE || ctype == CTYPE_FLOAT || ctype == CTYPE_ARRAY ||
             ctype == CTYPE_SLICE || ctype == CTYPE_PACKED;
  }
}

// The store rule of defaults: `value` written into a slot of kind `ctype`.
static void set_default_v(uint8_t *slot, int32_t ctype, const zel_value &value) {
  switch (ctype) {
    case CTYPE_INT32:
      store_slot(slot, value.i.low);
      break;
    case CTYPE_INT64:
      store_slot(slot, uint64_t{value.i.hi} << 32 | value.i.low);
      break;
    case CTYPE_DOUBLE:
      store_slot(slot, value.real);
      break;
    case CTYPE_FLOAT:
      store_slot(slot, static_cast<float>(value.real));
      break;
    case CTYPE_BOOL:
      *slot = value.i.low != 0 ? 1 : 0;
      break;
    case CTYPE_INT8:
      *slot = static_cast<uint8_t>(value.i.low);
      break;
    case CTYPE_INT16:
      store_slot(slot, static_cast<uint16_t>(value.i.low));
      break;
    case CTYPE_SLICE:
      store_slot(slot, value.s);
      break;
    default:
      break;  // arrays are opened by the caller; kinds 0 and 5 hold nothing
  }
}

static void _pattern_set_default(const pattern_field *entry, uint8_t *record) {
  uint8_t *slot = record + entry->offset;
  if (is_array_kind(entry->ctype)) {
    open_array_slot(slot);
  } else if (entry->field_type == TYPE_ENUM) {
    // Only the enum's number counts; its name pointer may be null when the
    // enum type was never registered.
    zel_value number{};
    number.i.low = static_cast<uint32_t>(entry->default_value.e.id);
    set_default_v(slot, entry->ctype, number);
  } else {
    set_default_v(slot, entry->ctype, entry->default_value);
  }
}

// Orders entries by field number (compared, so no difference can overflow).
[[maybe_unused]] static int _comp_field(const void *a, const void *b) {
  const int32_t x = static_cast<const pattern_field *>(a)->number;
  const int32_t y = static_cast<const pattern_field *>(b)->number;
  return (x > y) - (x < y);
}

void zel_pattern_set_default(const zel_pattern *pattern, void *record) {
  for (int32_t i = 0; i < pattern->count; ++i) {
    _pattern_set_default(&pattern->fields[i], static_cast<uint8_t *>(record));
  }
}

void zel_pattern_close_arrays(const zel_pattern *pattern, void *record) {
  for (int32_t i = 0; i < pattern->count; ++i) {
    const pattern_field &entry = pattern->fields[i];
    if (is_array_kind(entry.ctype)) close_array_slot(static_cast<uint8_t *>(record) + entry.offset);
  }
}

// ---- pattern unpack ----

// The value form of an atom for a field of `field_type`: integer view (after
// zigzag decoding for the sint types), real view, or a slice of the input.
// False when the field type has no value form or a slice's atom is not
// length-delimited.
static bool atom_value(int32_t field_type, const uint8_t *input, const wire_atom &atom,
                       zel_value *out) {
  *out = zel_value{};
  switch (field_type) {
    case TYPE_DOUBLE:
      out->real = std::bit_cast<double>(uint64_t{atom.hi} << 32 | atom.low);
      return true;
    case TYPE_FLOAT:
      out->real = std::bit_cast<float>(atom.low);
      return true;
    case TYPE_INT64:
    case TYPE_UINT64:
    case TYPE_INT32:
    case TYPE_UINT32:
    case TYPE_BOOL:
    case TYPE_ENUM:
    case TYPE_FIXED64:
    case TYPE_SFIXED64:
    case TYPE_FIXED32:
    case TYPE_SFIXED32:
      out->i.low = atom.low;
      out->i.hi = atom.hi;
      return true;
    case TYPE_SINT32:
      out->i.low = atom.low;
      _zelV_dezigzag32(&out->i.low, &out->i.hi);
      return true;
    case TYPE_SINT64:
      out->i.low = atom.low;
      out->i.hi = atom.hi;
      _zelV_dezigzag64(&out->i.low, &out->i.hi);
      return true;
    case TYPE_STRING:
    case TYPE_BYTES:
    case TYPE_MESSAGE:
      if (_zelC_wiretype(atom) != WIRETYPE_LENGTH_DELIMITED) return false;
      out->s.buffer = const_cast<char *>(reinterpret_cast<const char *>(input)) + _zelC_start(atom);
      out->s.len = _zelC_end(atom) - _zelC_start(atom);
      return true;
    default:
      return false;  // groups and unknown types
  }
}

static bool is_slice_type(int32_t field_type) {
  return field_type == TYPE_STRING || field_type == TYPE_BYTES || field_type == TYPE_MESSAGE;
}

// The integer rule: a value in the integer view into a scalar slot.
static int store_integer(uint8_t *slot, int32_t ctype, const zel_value &value) {
  switch (ctype) {
    case CTYPE_INT32:
    case CTYPE_INT64:
    case CTYPE_BOOL:
    case CTYPE_INT8:
    case CTYPE_INT16:
      set_default_v(slot, ctype, value);
      return 0;
    default:
      return -1;
  }
}

// A length-delimited atom's content decoded as a packed run into the array
// slot; the array is worked on in an aligned copy.
static int unpack_run_into(uint8_t *slot, int32_t field_type, const uint8_t *input,
                           const wire_atom &atom) {
  zel_array array = load_slot<zel_array>(slot);
  const int32_t n = _zelP_unpack_packed(input + _zelC_start(atom),
                                        _zelC_end(atom) - _zelC_start(atom), field_type, &array);
  store_array_slot(slot, &array);
  return n < 0 ? -1 : 0;
}

// Stores one atom into its slot: 0 on success, -1 when it cannot be stored.
static int unpack_field(int32_t ctype, int32_t field_type, const uint8_t *input,
                        const wire_atom &atom, uint8_t *slot) {
  const bool delimited = _zelC_wiretype(atom) == WIRETYPE_LENGTH_DELIMITED;
  zel_value value;
  switch (ctype) {
    case CTYPE_ARRAY:
      // A scalar field sent as a packed run (as proto3 writers do) gives
      // the run's elements, not its offsets as one value.
      if (delimited && !is_slice_type(field_type)) {
        return unpack_run_into(slot, field_type, input, atom);
      }
      if (!atom_value(field_type, input, atom, &value)) return -1;
      push_array_slot(slot, &value);
      return 0;
    case CTYPE_PACKED:
      if (delimited) return unpack_run_into(slot, field_type, input, atom);
      // A packed field sent as a single value gives that one element.
      if (!atom_value(field_type, input, atom, &value)) return -1;
      push_array_slot(slot, &value);
      return 0;
    case CTYPE_SLICE:
      if (!atom_value(field_type, input, atom, &value)) return -1;
      if (is_slice_type(field_type)) {
        store_slot(slot, value.s);
      } else {
        std::memcpy(slot, &value, 8);  // the integer or real view
      }
      return 0;
    default:
      break;
  }
  if (!atom_value(field_type, input, atom, &value)) return -1;
  switch (field_type) {
    case TYPE_DOUBLE:
      if (ctype == CTYPE_DOUBLE) {
        store_slot(slot, value.real);
      } else if (ctype == CTYPE_FLOAT) {
        store_slot(slot, static_cast<float>(value.real));
      } else {
        return -1;
      }
      return 0;
    case TYPE_FLOAT:
      if (ctype == CTYPE_FLOAT) {
        store_slot(slot, atom.low);  // the single's own bits
      } else if (ctype == CTYPE_DOUBLE) {
        store_slot(slot, value.real);
      } else {
        return -1;
      }
      return 0;
    case TYPE_STRING:
    case TYPE_BYTES:
    case TYPE_MESSAGE:
      store_slot(slot, value.s);
      return 0;
    default:
      return store_integer(slot, ctype, value);
  }
}

// Entry whose number is `number` by bisection over the sorted entries.
static const pattern_field *find_entry(const zel_pattern *pattern, int32_t number) {
  int32_t lo = 0;
  int32_t hi = pattern->count;
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    const int32_t at = pattern->fields[mid].number;
    if (at == number) return &pattern->fields[mid];
    if (number > at) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return nullptr;
}

// Seen flags up to this many entries live on the stack; larger patterns take
// one counted block for the call.
constexpr int32_t SEEN_INLINE = 256;

int32_t zel_pattern_unpack(const zel_pattern *pattern, const zel_slice *input, void *record) {
  auto *base = static_cast<uint8_t *>(record);
  if (input->len == 0) {
    zel_pattern_set_default(pattern, record);
    return 0;
  }
  if (input->len < 0) return _zelP_error(pattern->registry, "Pattern unpack open context error", -1);
  decode_context context;
  const int32_t opened = _zelC_open(&context, input->buffer, input->len);
  if (opened <= 0) {
    _zelC_close(&context);
    return _zelP_error(pattern->registry, "Pattern unpack open context error", opened - 1);
  }
  const auto *bytes = reinterpret_cast<const uint8_t *>(input->buffer);
  uint8_t seen_inline[SEEN_INLINE];
  uint8_t *seen = pattern->count <= SEEN_INLINE
                      ? seen_inline
                      : static_cast<uint8_t *>(_zelM_malloc(static_cast<size_t>(pattern->count)));
  std::memset(seen, 0, static_cast<size_t>(pattern->count));
  int32_t seen_count = 0;
  int32_t result = 0;
  for (int32_t i = 0; i < context.number; ++i) {
    const wire_atom &atom = context.atoms[i];
    const pattern_field *entry = find_entry(pattern, _zelC_number(atom));
    if (entry == nullptr) continue;  // a field the record does not hold
    const int32_t k = static_cast<int32_t>(entry - pattern->fields);
    uint8_t *slot = base + entry->offset;
    if (!seen[k]) {
      seen[k] = 1;
      ++seen_count;
      if (is_array_kind(entry->ctype)) open_array_slot(slot);
    }
    if (unpack_field(entry->ctype, entry->field_type, bytes, atom, slot) < 0) {
      // Release what this call opened, so a failed record needs no closing.
      for (int32_t j = 0; j < pattern->count; ++j) {
        if (seen[j] && is_array_kind(pattern->fields[j].ctype)) {
          close_array_slot(base + pattern->fields[j].offset);
        }
      }
      _zelP_set_error(pattern->registry, "Pattern unpack field error");
      result = -(i + 1);
      break;
    }
  }
  _zelC_close(&context);
  if (result == 0 && seen_count < pattern->count) {
    // Defaults go in after decoding, and only where no atom arrived.
    for (int32_t j = 0; j < pattern->count; ++j) {
      if (!seen[j]) _pattern_set_default(&pattern->fields[j], base);
    }
  }
  if (seen != seen_inline) _zelM_free(seen);
  return result;
}
