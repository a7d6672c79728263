// The reader's walks over a message: its present fields by name or by
// position, the bulk copies of repeated numbers, and the unknown fields.
#include <bit>
#include <cstddef>
#include <cstring>

#include "context.h"
#include "rmessage.h"

int32_t zel_rmessage_next(zel_rmessage *message, const char **key) {
  if (key == nullptr) {
    if (message != nullptr) _zelR_accessor_error(message, nullptr, 0, "rmessage_next null key");
    return 0;
  }
  if (message == nullptr) {
    *key = nullptr;
    return 0;
  }
  // Declaration order is slot order: the entry after the named field's.
  int32_t from = 0;
  if (*key != nullptr) {
    const field_def *field = _zelP_find_field(message->type, *key);
    from = field != nullptr ? field->slot + 1 : message->slot_count;
  }
  int32_t i = from < 0 ? 0 : from;
  if (message->hashed_shift == 0) {
    // A table indexed by slot is scanned as it lies.
    const reader_slot *table = _zelR_slots(message);
    for (; i < message->slot_count; ++i) {
      if (table[i].field != nullptr) {
        *key = table[i].field->name;
        return _zelP_type(table[i].field, nullptr);
      }
    }
  }
  for (; i < message->slot_count; ++i) {
    const reader_slot *entry = _zelR_entry(message, i);
    if (entry->field != nullptr) {
      *key = entry->field->name;
      return _zelP_type(entry->field, nullptr);
    }
  }
  *key = nullptr;
  return 0;
}

const zel_field *zel_rmessage_field_next(zel_rmessage *message, int32_t *position) {
  if (message == nullptr) return nullptr;
  if (position == nullptr) [[unlikely]] {
    _zelR_accessor_error(message, nullptr, 0, "rmessage_field_next null position");
    return nullptr;
  }
  // The position is the slot to look at next, so no step looks a field up.
  int32_t i = *position < 0 ? 0 : *position;
  if (message->hashed_shift == 0) {
    // A table indexed by slot is scanned as it lies.
    const reader_slot *table = _zelR_slots(message);
    for (; i < message->slot_count; ++i) {
      if (table[i].field != nullptr) {
        *position = i + 1;
        return _zelP_field_handle(table[i].field);
      }
    }
  }
  for (; i < message->slot_count; ++i) {
    const reader_slot *entry = _zelR_entry(message, i);
    if (entry->field != nullptr) {
      *position = i + 1;
      return _zelP_field_handle(entry->field);
    }
  }
  if (*position < message->slot_count) *position = message->slot_count;
  return nullptr;
}

// ---- bulk values ----

// What a bulk read of `field` finds: the field's list (null when absent),
// or why the call fails.
enum class bulk_state { READY, NOT_REPEATED, MISMATCH, RANGE };
struct bulk_source {
  bulk_state state;
  const reader_list *list;
  int32_t type;
};

// The failure texts of one bulk read.
struct bulk_texts {
  const char *not_repeated, *mismatch, *range;
};

static bulk_source bulk_of(zel_rmessage *message, const field_def *field, int32_t from,
                           const void *out, int32_t n, uint8_t fits) {
  if (!_zelP_is_repeated(field->label)) return bulk_source{bulk_state::NOT_REPEATED, nullptr, 0};
  if (!_zelV_fits(field->type, fits)) return bulk_source{bulk_state::MISMATCH, nullptr, 0};
  if (from < 0 || n < 0 || (out == nullptr && n > 0))
    return bulk_source{bulk_state::RANGE, nullptr, 0};
  const reader_slot *slot = _zelR_present(message, field);
  if (slot == nullptr) return bulk_source{bulk_state::READY, nullptr, field->type};
  return bulk_source{bulk_state::READY, &slot->list, slot->field->type};
}

// How many of the list's values from `from` on a bulk read of `n` copies.
static inline int32_t bulk_count(const reader_list *list, int32_t from, int32_t n) {
  if (list == nullptr || from >= list->count) return 0;
  return list->count - from < n ? list->count - from : n;
}

// The list a bulk read of `handle` copies from and how many values it copies
// (*count; -1 with the reason stored in `texts` when the call fails).
static bulk_source bulk_read(zel_rmessage *message, const zel_field *handle, int32_t from,
                             const void *out, int32_t n, uint8_t fits, const bulk_texts &texts,
                             int32_t *count) {
  *count = -1;
  const field_def *field = message != nullptr ? _zelP_handle_of(message->type, handle) : nullptr;
  if (field == nullptr) return bulk_source{bulk_state::RANGE, nullptr, 0};
  const bulk_source source = bulk_of(message, field, from, out, n, fits);
  zel_registry *registry = message->type->registry;
  switch (source.state) {
    case bulk_state::NOT_REPEATED:
      return _zelP_error(registry, texts.not_repeated, source);
    case bulk_state::MISMATCH:
      return _zelP_error(registry, texts.mismatch, source);
    case bulk_state::RANGE:
      return _zelP_error(registry, texts.range, source);
    case bulk_state::READY:
      break;
  }
  *count = bulk_count(source.list, from, n);
  return source;
}

int32_t zel_rmessage_field_integers(zel_rmessage *message, const zel_field *handle, int32_t from,
                                    int64_t *out, int32_t n) {
  static constexpr bulk_texts texts{"rmessage_field_integers field not repeated",
                                    "rmessage_field_integers field type mismatch",
                                    "rmessage_field_integers invalid range"};
  int32_t count;
  const bulk_source source = bulk_read(message, handle, from, out, n, FITS_INTEGER, texts, &count);
  if (count <= 0) return count;
  const zel_value *first = _zelR_element(*source.list, source.type, from);
  if (source.type == TYPE_ENUM || std::endian::native != std::endian::little) {
    // An enum element holds its number alone; other elements {low, hi}.
    for (int32_t i = 0; i < count; ++i) {
      const zel_value *value = _zelR_element(*source.list, source.type, from + i);
      out[i] = source.type == TYPE_ENUM
                   ? int64_t{static_cast<uint32_t>(value->e.id)}
                   : static_cast<int64_t>(uint64_t{value->i.hi} << 32 | value->i.low);
    }
    return count;
  }
  // Elements of numbers are 8 bytes each, {low, hi}: on a little-endian
  // machine, the int64 values themselves.
  static_assert(_zelR_stride(TYPE_INT64) == sizeof(int64_t) && offsetof(zel_value, i.hi) == 4);
  std::memcpy(out, first, sizeof(int64_t) * static_cast<size_t>(count));
  return count;
}

int32_t zel_rmessage_field_reals(zel_rmessage *message, const zel_field *handle, int32_t from,
                                 double *out, int32_t n) {
  static constexpr bulk_texts texts{"rmessage_field_reals field not repeated",
                                    "rmessage_field_reals field type mismatch",
                                    "rmessage_field_reals invalid range"};
  int32_t count;
  const bulk_source source = bulk_read(message, handle, from, out, n, FITS_REAL, texts, &count);
  if (count <= 0) return count;
  // Real elements are the 8 bytes of a double each (floats widened on read).
  static_assert(_zelR_stride(TYPE_DOUBLE) == sizeof(double) && _zelR_stride(TYPE_FLOAT) == 8);
  std::memcpy(out, _zelR_element(*source.list, source.type, from),
              sizeof(double) * static_cast<size_t>(count));
  return count;
}

// ---- unknown fields ----

int32_t zel_rmessage_unknown_count(zel_rmessage *message) {
  return message != nullptr && message->unknown != nullptr ? message->unknown->count : 0;
}

int32_t zel_rmessage_unknown_at(zel_rmessage *message, int32_t index, zel_unknown_field *field) {
  if (field == nullptr ||
      static_cast<uint32_t>(index) >= static_cast<uint32_t>(zel_rmessage_unknown_count(message))) {
    return 0;
  }
  const zel_slice whole = _zelR_element(*message->unknown, TYPE_BYTES, index)->s;
  const auto *p = reinterpret_cast<const uint8_t *>(whole.buffer);
  const uint8_t *end = p + whole.len;
  // The reader took the span as one whole field: it reads back unchecked.
  wire_atom atom;
  static_cast<void>(_zelC_atom<false>(p, end, p, &atom));
  uint32_t key = 0;
  const uint8_t *value = _zelC_key<false>(p, end, &key);
  field->number = _zelC_number(atom);
  field->wire_type = _zelC_wiretype(atom);
  field->field = whole;
  if (field->wire_type == WIRETYPE_LENGTH_DELIMITED || field->wire_type == WIRETYPE_START_GROUP) {
    field->value = zel_slice{whole.buffer + _zelC_start(atom), _zelC_end(atom) - _zelC_start(atom)};
  } else {
    field->value = zel_slice{const_cast<char *>(reinterpret_cast<const char *>(value)),
                             static_cast<int32_t>(end - value)};
  }
  return 1;
}
