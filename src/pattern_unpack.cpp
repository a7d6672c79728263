// Struct patterns: the pattern model and its defaults, and unpack of a
// message straight into a caller's record. Values go through the wire
// layer's scalar codec (varint.h), packed runs through its run decoder.
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "alloc.h"
#include "array.h"
#include "context.h"
#include "pattern.h"
#include "varint.h"

// ---- packed-run decoder ----

int32_t _zelP_unpack_packed(const uint8_t *run, int32_t size, int32_t field_type,
                            zel_array *array) {
  return _zelC_unpack_packed(run, size, field_type, array);
}

// ---- error texts ----

void _zelP_error_subject(zel_registry *registry, const char *text, const char *format, ...) {
  char subject[200];
  va_list args;
  va_start(args, format);
  std::vsnprintf(subject, sizeof subject, format, args);
  va_end(args);
  _zelP_set_error_detail(registry, text, "%s: %s", text, subject);
}

// ---- record slots ----

static void open_array_slot(uint8_t *slot) {
  zel_array array;
  _zelA_open(&array);
  _zelA_store(slot, array);
}

static void close_array_slot(uint8_t *slot) {
  zel_array array = _zelA_load(slot);
  _zelA_close(&array);
  _zelA_store(slot, array);
}

static void push_array_slot(uint8_t *slot, const zel_value *value) {
  zel_array array = _zelA_load(slot);
  _zelA_push(&array, value);
  _zelA_store(slot, array);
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

// Writes a default `value` into a slot of kind `ctype`, in the slot's width.
static void set_default_v(uint8_t *slot, int32_t ctype, const zel_value &value) {
  switch (ctype) {
    case CTYPE_INT32:
      _zelP_store_slot(slot, value.i.low);
      break;
    case CTYPE_INT64:
      _zelP_store_slot(slot, uint64_t{value.i.hi} << 32 | value.i.low);
      break;
    case CTYPE_DOUBLE:
      _zelP_store_slot(slot, value.real);
      break;
    case CTYPE_FLOAT:
      _zelP_store_slot(slot, static_cast<float>(value.real));
      break;
    case CTYPE_BOOL:
      *slot = value.i.low != 0 ? 1 : 0;
      break;
    case CTYPE_INT8:
      *slot = static_cast<uint8_t>(value.i.low);
      break;
    case CTYPE_INT16:
      _zelP_store_slot(slot, static_cast<uint16_t>(value.i.low));
      break;
    case CTYPE_SLICE:
      _zelP_store_slot(slot, value.s);
      break;
    default:
      break;  // arrays are opened by the caller; kinds 0 and 5 hold nothing
  }
}

static void _pattern_set_default(const pattern_field *entry, uint8_t *record) {
  uint8_t *slot = record + entry->offset;
  if (_zelP_is_array_kind(entry->ctype)) {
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

// Stores a misuse text in the pattern's registry, when it has one (a pattern
// built by hand may have none).
static void pattern_error(const zel_pattern *pattern, const char *text) {
  if (pattern->registry != nullptr) _zelP_set_error(pattern->registry, text);
}

void zel_pattern_set_default(const zel_pattern *pattern, void *record) {
  if (pattern == nullptr) return;
  if (record == nullptr) return pattern_error(pattern, "Pattern set_default null record");
  for (int32_t i = 0; i < pattern->count; ++i) {
    _pattern_set_default(&pattern->fields[i], static_cast<uint8_t *>(record));
  }
}

void zel_pattern_close_arrays(const zel_pattern *pattern, void *record) {
  if (pattern == nullptr) return;
  if (record == nullptr) return pattern_error(pattern, "Pattern close_arrays null record");
  for (int32_t i = 0; i < pattern->count; ++i) {
    const pattern_field &entry = pattern->fields[i];
    if (_zelP_is_array_kind(entry.ctype))
      close_array_slot(static_cast<uint8_t *>(record) + entry.offset);
  }
}

// ---- pattern unpack ----

// The value form of an atom for a field of `field_type`: integer view (after
// zigzag decoding for the sint types), real view, or a slice of the input.
// False when the field type has no value form, a slice's atom is not
// length-delimited, or a number's atom is (its words would be offsets, not a
// value; array slots take such an atom as a packed run before coming here).
[[nodiscard, gnu::always_inline]] static inline bool atom_value(int32_t field_type,
                                                                const uint8_t *input,
                                                                const wire_atom &atom,
                                                                zel_value *out) {
  *out = zel_value{};
  if (!_zelV_is_delimited(field_type)) {
    return _zelV_atom_value(field_type, _zelC_wiretype(atom), atom.low, atom.hi, out);
  }
  if (_zelC_wiretype(atom) != WIRETYPE_LENGTH_DELIMITED) return false;
  out->s.buffer = const_cast<char *>(reinterpret_cast<const char *>(input)) + _zelC_start(atom);
  out->s.len = _zelC_end(atom) - _zelC_start(atom);
  return true;
}

// Stores a value of the integer view into a scalar slot, cut to the slot's width.
[[nodiscard]] static int store_integer(uint8_t *slot, int32_t ctype, const zel_value &value) {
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
[[nodiscard]] static int unpack_run_into(uint8_t *slot, int32_t field_type, const uint8_t *input,
                                         const wire_atom &atom) {
  zel_array array = _zelA_load(slot);
  const int32_t n = _zelC_unpack_packed(input + _zelC_start(atom),
                                        _zelC_end(atom) - _zelC_start(atom), field_type, &array);
  _zelA_store(slot, array);
  return n < 0 ? -1 : 0;
}

// Stores one atom into its slot: 0 on success, -1 when it cannot be stored.
[[nodiscard]] static int unpack_field(int32_t ctype, int32_t field_type, const uint8_t *input,
                                      const wire_atom &atom, uint8_t *slot) {
  const bool delimited = _zelC_wiretype(atom) == WIRETYPE_LENGTH_DELIMITED;
  zel_value value;
  switch (ctype) {
    case CTYPE_ARRAY:
    case CTYPE_PACKED:
      // Both kinds take either form: a scalar field sent as a packed run (as
      // proto3 writers do) gives the run's elements, not its offsets as one
      // value, and a packed field sent as single values gives each of them.
      // A string, bytes or message field has no packed form, so its
      // length-delimited atom is always one element, even in a packed slot.
      if (delimited && !_zelV_is_delimited(field_type)) {
        return unpack_run_into(slot, field_type, input, atom);
      }
      if (!atom_value(field_type, input, atom, &value)) return -1;
      push_array_slot(slot, &value);
      return 0;
    case CTYPE_SLICE:
      if (!atom_value(field_type, input, atom, &value)) return -1;
      if (_zelV_is_delimited(field_type)) {
        _zelP_store_slot(slot, value.s);
      } else {
        std::memcpy(slot, &value, 8);  // the integer or real view
      }
      return 0;
    default:
      break;
  }
  if (!atom_value(field_type, input, atom, &value)) return -1;
  switch (_zelV_type_info(field_type).view) {
    case VIEW_REAL:
      if (ctype == CTYPE_DOUBLE) {
        _zelP_store_slot(slot, value.real);
      } else if (ctype != CTYPE_FLOAT) {
        return -1;
      } else if (field_type == TYPE_FLOAT) {
        _zelP_store_slot(slot, atom.low);  // the single's own bits
      } else {
        _zelP_store_slot(slot, static_cast<float>(value.real));
      }
      return 0;
    case VIEW_INTEGER:
      return store_integer(slot, ctype, value);
    default:
      _zelP_store_slot(slot, value.s);
      return 0;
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

// The byte offset at which atom `k` of the input begins, for error details.
// The atoms before it tokenized, so each read succeeds; the walk is linear.
[[gnu::cold]] static int32_t atom_offset(const uint8_t *bytes, int32_t size, int32_t k) {
  int32_t at = 0;
  for (int32_t i = 0; i < k && at < size; ++i) {
    uint32_t key = 0, low = 0, hi = 0;
    const int n = _zelV_read(bytes + at, size - at, &key, &hi);
    if (n == 0) break;
    at += n;
    switch (key & 7) {
      case WIRETYPE_VARINT:
        at += _zelV_read(bytes + at, size - at, &low, &hi);
        break;
      case WIRETYPE_FIXED64:
        at += 8;
        break;
      case WIRETYPE_FIXED32:
        at += 4;
        break;
      default:  // length-delimited: the length, then the content
        at += _zelV_read(bytes + at, size - at, &low, &hi);
        at += static_cast<int32_t>(low);
        break;
    }
  }
  return at;
}

// Seen flags up to this many entries live on the stack; larger patterns take
// one counted block for the call.
constexpr int32_t SEEN_INLINE = 256;

// The text of an unpack refused before it began: a null pattern, input or
// record.
[[gnu::cold]] static int32_t unpack_misuse(const zel_pattern *pattern, const zel_slice *input) {
  if (pattern == nullptr) return -1;
  if (input == nullptr) return _zelP_error(pattern->registry, "Pattern unpack null input", -1);
  return _zelP_error(pattern->registry, "Pattern unpack null record", -1);
}

int32_t zel_pattern_unpack(const zel_pattern *pattern, const zel_slice *input, void *record) {
  if (pattern == nullptr || input == nullptr || record == nullptr) [[unlikely]] {
    return unpack_misuse(pattern, input);
  }
  auto *base = static_cast<uint8_t *>(record);
  if (input->len == 0) {
    zel_pattern_set_default(pattern, record);
    return 0;
  }
  if (input->len < 0)
    return _zelP_error(pattern->registry, "Pattern unpack open context error", -1);
  decode_context context;
  const int32_t opened = _zelC_open(&context, input->buffer, input->len);
  const auto *bytes = reinterpret_cast<const uint8_t *>(input->buffer);
  if (opened <= 0) {
    _zelC_close(&context);
    if (bytes == nullptr) {
      return _zelP_error(pattern->registry, "Pattern unpack open context error", -1);
    }
    _zelP_error_subject(pattern->registry, "Pattern unpack open context error",
                        "atom %d at byte %d cannot be decoded", -opened,
                        atom_offset(bytes, input->len, -opened));
    return opened - 1;
  }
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
      if (_zelP_is_array_kind(entry->ctype)) open_array_slot(slot);
    }
    if (unpack_field(entry->ctype, entry->field_type, bytes, atom, slot) < 0) {
      // Release what this call opened, so a failed record needs no closing.
      for (int32_t j = 0; j < pattern->count; ++j) {
        if (seen[j] && _zelP_is_array_kind(pattern->fields[j].ctype)) {
          close_array_slot(base + pattern->fields[j].offset);
        }
      }
      _zelP_error_subject(pattern->registry, "Pattern unpack field error",
                          "field %d (wire type %d) at byte %d cannot be stored", entry->number,
                          _zelC_wiretype(atom), atom_offset(bytes, input->len, i));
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
