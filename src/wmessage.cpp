// The message writer. Directly set fields are encoded at once into a buffer
// that doubles inside the writer's arena; packed values and sub-messages are
// held back and appended by zel_wmessage_buffer.
#include "wmessage.h"

#include <bit>
#include <cstring>

#include "alloc.h"
#include "map.h"
#include "rmessage.h"
#include "varint.h"

constexpr size_t INITIAL_BUFFER = 64;

// The writer and its first buffer in one arena block.
static zel_wmessage *new_writer(zel_heap *heap, message_def *type) {
  static_assert(sizeof(zel_wmessage) % ZEL_HEAP_ALIGN == 0);
  auto *writer = static_cast<zel_wmessage *>(_zelH_alloc(heap, sizeof(zel_wmessage) + INITIAL_BUFFER));
  writer->type = type;
  writer->start = reinterpret_cast<uint8_t *>(writer + 1);
  writer->cursor = writer->start;
  writer->end = writer->start + INITIAL_BUFFER;
  _zelA_open_heap(&writer->children, heap);
  writer->packed = nullptr;
  writer->heap = heap;
  return writer;
}

// Moves the content to a buffer of at least `n` free bytes: the capacity
// doubles until it fits. The old buffer stays in the arena.
[[gnu::noinline]] static void grow(zel_wmessage *writer, size_t n) {
  const size_t used = static_cast<size_t>(writer->cursor - writer->start);
  size_t capacity = static_cast<size_t>(writer->end - writer->start);
  do capacity *= 2;
  while (capacity < used + n);
  auto *block = static_cast<uint8_t *>(_zelH_alloc(writer->heap, capacity));
  std::memcpy(block, writer->start, used);
  writer->start = block;
  writer->cursor = block + used;
  writer->end = block + capacity;
}

// Guarantees `n` free bytes after the cursor, so the encoders that follow
// need no bounds tests.
static inline void reserve(zel_wmessage *writer, size_t n) {
  if (static_cast<size_t>(writer->end - writer->cursor) < n) grow(writer, n);
}

static inline void put_varint32(zel_wmessage *writer, uint32_t v) {
  writer->cursor += _zelV_encode32(v, writer->cursor);
}

// The field named `key`; `hash` is the key's hash, also the hash of the
// field's own name for the packed map.
static inline const field_def *find_field(const zel_wmessage *writer, const char *key,
                                          uint64_t hash) {
  return static_cast<const field_def *>(_zelM_sp_query_hash(writer->type->by_name, key, hash));
}

// The pending values of a packed field, keyed by the field's own name so the
// caller's text need not outlive the call.
static packed_entry *get_packed(zel_wmessage *writer, const field_def *field, uint64_t hash) {
  if (writer->packed == nullptr) writer->packed = _zelM_sp_new(4, writer->heap);
  auto *entry = static_cast<packed_entry *>(_zelM_sp_query_hash(writer->packed, field->name, hash));
  if (entry == nullptr) {
    entry = _zelH_new_array<packed_entry>(writer->heap);
    entry->number = field->number;
    entry->type = field->type;
    _zelA_open_heap(&entry->values, writer->heap);
    _zelM_sp_insert_hash(writer->packed, field->name, hash, entry);
  }
  return entry;
}

static inline void push_packed(zel_wmessage *writer, const field_def *field, uint64_t hash,
                               const zel_value &value) {
  _zelA_push(&get_packed(writer, field, hash)->values, &value);
}

ZEL_COLD static zel_wmessage *new_failed(zel_registry *registry, const char *type_name) {
  const char *text = "wmessage_new type not found";
  if (type_name == nullptr) {
    _zelP_set_error_detail(registry, text, "%s: null type name", text);
  } else {
    _zelP_set_error_detail(registry, text, "%s: no message type '%s'", text, type_name);
  }
  return nullptr;
}

zel_wmessage *zel_wmessage_new(zel_registry *registry, const char *type_name) {
  if (registry == nullptr) return nullptr;
  if (type_name == nullptr) [[unlikely]] return new_failed(registry, type_name);
  message_def *type = _zelP_get_message(registry, type_name);
  if (type == nullptr) [[unlikely]] return new_failed(registry, type_name);
  return new_writer(_zelH_new_cached(&registry->spare_pages, 0), type);
}

void zel_wmessage_delete(zel_wmessage *writer) {
  if (writer == nullptr) return;
  _zelH_delete_cached(&writer->type->registry->spare_pages, writer->heap);  // holds the writer
}

// Fails a setter, leaving the writer unchanged: a null key, a key the type
// does not declare (`field` null) or a field whose type the setter cannot
// encode. The detail names the key, the message type and the field's type.
ZEL_COLD static int32_t setter_error(const zel_wmessage *writer, const char *key,
                                     const field_def *field, const char *text) {
  zel_registry *registry = writer->type->registry;
  if (key == nullptr) return _zelP_error(registry, text, -1);
  if (field == nullptr) {
    _zelP_set_error_detail(registry, text, "%s: no field '%s' in %s", text, key, writer->type->key);
  } else {
    _zelP_set_error_detail(registry, text, "%s: field '%s' of %s is of type %s", text, key,
                           writer->type->key,
                           field->type == TYPE_MESSAGE && field->type_ref == nullptr
                               ? "message (unregistered)"
                               : _zelR_type_name(field->type));
  }
  return -1;
}

// True when an optional field may leave out a value equal to its default:
// a field that tracks presence (a oneof member, a proto3 `optional`) is
// written whenever it is set.
static inline bool skips_default(const field_def *field) {
  return field->label == FIELD_OPTIONAL && !field->explicit_presence;
}

ZEL_COLD static int32_t integer_mismatch(const zel_wmessage *writer, const char *key,
                                         const field_def *field) {
  return setter_error(writer, key, field, "wmessage_integer field type mismatch");
}

int32_t zel_wmessage_integer(zel_wmessage *writer, const char *key, uint32_t low, uint32_t hi) {
  if (writer == nullptr) return -1;
  if (key == nullptr) [[unlikely]] {
    return setter_error(writer, key, nullptr, "wmessage_integer null key");
  }
  const uint64_t hash = _zelM_hash(key);
  const field_def *field = find_field(writer, key, hash);
  if (field == nullptr) [[unlikely]] {
    return setter_error(writer, key, field, "wmessage_interger query key error");
  }
  // The type test costs the directly written fields nothing: it is the
  // switch's default below.
  if (field->label == FIELD_PACKED) {
    if (!_zelR_fits(field->type, FITS_INTEGER)) [[unlikely]] {
      return integer_mismatch(writer, key, field);
    }
    zel_value value;
    value.i.low = low;
    value.i.hi = hi;
    push_packed(writer, field, hash, value);
    return 0;
  }
  if (field->type == TYPE_ENUM && skips_default(field) && field->type_ref != nullptr &&
      static_cast<int32_t>(low) == field->default_value.e.id) {
    return 0;
  }
  const field_type_info &info = _zelV_type_info(field->type);
  if (info.view != VIEW_INTEGER) [[unlikely]] return integer_mismatch(writer, key, field);
  reserve(writer, 20);
  put_varint32(writer, _zelV_make_key(field->number, info.wire_type));
  writer->cursor += _zelV_put_form(info.form, uint64_t{hi} << 32 | low, writer->cursor);
  return 0;
}

int32_t zel_wmessage_real(zel_wmessage *writer, const char *key, double value) {
  if (writer == nullptr) return -1;
  if (key == nullptr) [[unlikely]] {
    return setter_error(writer, key, nullptr, "wmessage_real null key");
  }
  const uint64_t hash = _zelM_hash(key);
  const field_def *field = find_field(writer, key, hash);
  if (field == nullptr) [[unlikely]] {
    return setter_error(writer, key, field, "wmessage_real query key error");
  }
  if (!_zelR_fits(field->type, FITS_REAL)) [[unlikely]] {
    return setter_error(writer, key, field, "wmessage_real field type mismatch");
  }
  if (field->label == FIELD_PACKED) {
    zel_value slot;
    slot.real = value;
    push_packed(writer, field, hash, slot);
    return 0;
  }
  // Ordered comparison: -0.0 equals 0.0, a NaN is never skipped.
  if (value == field->default_value.real && skips_default(field)) return 0;
  const field_type_info &info = _zelV_type_info(field->type);
  reserve(writer, 18);
  put_varint32(writer, _zelV_make_key(field->number, info.wire_type));
  writer->cursor += _zelV_put_form(info.form, std::bit_cast<uint64_t>(value), writer->cursor);
  return 0;
}

// The number of the enum value named by the `n` bytes at `name`, which end at
// a zero byte when `terminated`; false when the enum has no such value.
static bool enum_number(const field_def *field, const char *name, size_t n, bool terminated,
                        int32_t *number) {
  const auto *def = static_cast<const enum_def *>(field->type_ref);
  if (def == nullptr) return false;
  if (terminated) return _zelM_si_query(def->by_name, name, number) == 0;
  // The map wants a zero-terminated key: copy the name, on the stack when short.
  char small[64];
  char *copy = n < sizeof small ? small : static_cast<char *>(_zelM_malloc(n + 1));
  std::memcpy(copy, name, n);
  copy[n] = 0;
  const bool found = _zelM_si_query(def->by_name, copy, number) == 0;
  if (copy != small) _zelM_free(copy);
  return found;
}

// zel_wmessage_string spells out the types that _zelR_fits_of lets texts fit.
static constexpr bool text_types_are(int32_t a, int32_t b, int32_t c) {
  for (int32_t type = 0; type <= TYPE_SINT64; ++type) {
    if (((_zelR_fits_of(type) & FITS_TEXT) != 0) != (type == a || type == b || type == c)) return false;
  }
  return true;
}
static_assert(text_types_are(TYPE_STRING, TYPE_BYTES, TYPE_ENUM));

ZEL_COLD static int32_t text_error(const zel_wmessage *writer, const char *key,
                                   const char *text, int32_t len) {
  zel_registry *registry = writer->type->registry;
  if (text == nullptr) return _zelP_error(registry, "wmessage_string null text", -1);
  _zelP_set_error_detail(registry, "wmessage_string invalid length",
                         "wmessage_string invalid length: %d for field '%s' of %s", len, key,
                         writer->type->key);
  return -1;
}

int32_t zel_wmessage_string(zel_wmessage *writer, const char *key, const char *text, int32_t len) {
  if (writer == nullptr) return -1;
  if (key == nullptr) [[unlikely]] {
    return setter_error(writer, key, nullptr, "wmessage_string null key");
  }
  const uint64_t hash = _zelM_hash(key);
  const field_def *field = find_field(writer, key, hash);
  if (field == nullptr) [[unlikely]] {
    return setter_error(writer, key, field, "wmessage_string query key error");
  }
  // Texts fit strings, bytes and enums (_zelR_fits_of), tested here as two
  // comparisons, the cheapest form for the common string field.
  const int32_t type = field->type;
  if (type != TYPE_STRING && type != TYPE_BYTES && type != TYPE_ENUM) [[unlikely]] {
    return setter_error(writer, key, field, "wmessage_string field type mismatch");
  }
  // len 0: the zero-terminated text; -1: the text and its terminator. Any
  // other negative length would reach past the terminator.
  if (text == nullptr || len < -1) [[unlikely]] return text_error(writer, key, text, len);
  const int64_t wanted = len > 0 ? int64_t{len} : static_cast<int64_t>(std::strlen(text)) - len;
  if (wanted > INT32_MAX) [[unlikely]] {
    return _zelP_error(writer->type->registry, "wmessage_string text too long", -1);
  }
  const auto size = static_cast<size_t>(wanted);

  if (field->type == TYPE_ENUM) {
    // The name ends at a zero byte within the text, if there is one; a text
    // given without a length is zero-terminated at `size` at the latest.
    const void *zero = std::memchr(text, 0, size);
    const size_t n = zero != nullptr ? static_cast<size_t>(static_cast<const char *>(zero) - text)
                                     : size;
    const bool terminated = zero != nullptr || len <= 0;
    if (skips_default(field) && field->type_ref != nullptr) {
      const char *default_name = field->default_value.e.name;
      if (default_name != nullptr && std::strlen(default_name) == n &&
          std::memcmp(default_name, text, n) == 0) {
        return 0;
      }
    }
    int32_t number;
    if (!enum_number(field, text, n, terminated, &number)) [[unlikely]] {
      const char *error = field->label == FIELD_PACKED ? "wmessage_string packed invalid enum"
                                                       : "wmessage_string invalid enum";
      const auto *def = static_cast<const enum_def *>(field->type_ref);
      _zelP_set_error_detail(writer->type->registry, error,
                             "%s: no value '%.*s' in %s (field '%s' of %s)", error,
                             static_cast<int>(n < 200 ? n : 200), text,
                             def != nullptr ? def->key : "an unregistered enum", key,
                             writer->type->key);
      return -1;
    }
    if (field->label == FIELD_PACKED) {
      zel_value value;
      value.i.low = static_cast<uint32_t>(number);
      value.i.hi = 0;
      push_packed(writer, field, hash, value);
      return 0;
    }
    reserve(writer, 20);
    put_varint32(writer, _zelV_make_key(field->number, WIRETYPE_VARINT));
    put_varint32(writer, static_cast<uint32_t>(number));
    return 0;
  }
  // Bytes equal to their default are left out; strings are always written.
  // Texts have no packed form, so a string or bytes field labelled packed in
  // a hand-made schema is written as a plain repeated field.
  if (field->type == TYPE_BYTES && skips_default(field) &&
      size == static_cast<size_t>(field->default_value.s.len) &&
      (size == 0 || std::memcmp(text, field->default_value.s.buffer, size) == 0)) {
    return 0;
  }
  reserve(writer, 20);
  put_varint32(writer, _zelV_make_key(field->number, WIRETYPE_LENGTH_DELIMITED));
  put_varint32(writer, static_cast<uint32_t>(size));
  reserve(writer, size);
  std::memcpy(writer->cursor, text, size);
  writer->cursor += size;
  return 0;
}

zel_wmessage *zel_wmessage_message(zel_wmessage *writer, const char *key) {
  if (writer == nullptr) return nullptr;
  if (key == nullptr) {
    (void)setter_error(writer, key, nullptr, "wmessage_message null key");
    return nullptr;
  }
  const field_def *field = find_field(writer, key, _zelM_hash(key));
  if (field == nullptr) {
    (void)setter_error(writer, key, field, "wmessage_message query key error");
    return nullptr;
  }
  if (field->type != TYPE_MESSAGE || field->type_ref == nullptr) {
    (void)setter_error(writer, key, field, "wmessage_message not a message field");
    return nullptr;
  }
  auto *type = static_cast<message_def *>(const_cast<void *>(field->type_ref));
  zel_wmessage *child = new_writer(writer->heap, type);
  zel_value slot;
  slot.p.first = child;
  slot.p.second = const_cast<field_def *>(field);
  _zelA_push(&writer->children, &slot);
  return child;
}

// Makes room in the writer's buffer for the packed-run encoder.
static void grow_sink(wire_sink *sink, size_t n) {
  auto *writer = static_cast<zel_wmessage *>(sink->owner);
  writer->cursor = sink->at;
  grow(writer, n);
  *sink = wire_sink{writer->start, writer->cursor, writer->end, grow_sink, writer};
}

// Appends one pending packed field: key, length, elements.
static void pack_packed(void *value, void *ud) {
  const auto *entry = static_cast<const packed_entry *>(value);
  auto *writer = static_cast<zel_wmessage *>(ud);
  const int32_t count = entry->values.count;
  reserve(writer, 10);
  put_varint32(writer, _zelV_make_key(entry->number, WIRETYPE_LENGTH_DELIMITED));
  if (_zelV_type_info(entry->type).packed_width < 0) [[unlikely]] {
    // No packed form: the field still goes out, with zero bytes for payload.
    reserve(writer, static_cast<size_t>(count) + 5);
    put_varint32(writer, static_cast<uint32_t>(count));
    std::memset(writer->cursor, 0, static_cast<size_t>(count));
    writer->cursor += count;
    return _zelP_set_error(writer->type->registry, "wmessage type error when pack packed");
  }
  wire_sink sink{writer->start, writer->cursor, writer->end, grow_sink, writer};
  // Packed int32 elements have always gone out from their low 32 bits, as
  // uint32 ones do. A growing sink never falls short.
  const int32_t type = entry->type == TYPE_INT32 ? TYPE_UINT32 : entry->type;
  static_cast<void>(_zelV_put_packed(&sink, type, _zelA_slots(&entry->values), count));
  writer->cursor = sink.at;
}

void zel_wmessage_buffer(zel_wmessage *writer, zel_slice *out) {
  if (writer == nullptr) {
    if (out != nullptr) *out = zel_slice{nullptr, 0};
    return;
  }
  if (out == nullptr) return _zelP_set_error(writer->type->registry, "wmessage_buffer null slice");
  if (writer->packed != nullptr) _zelM_sp_foreach_ud(writer->packed, pack_packed, writer);
  const int32_t children = writer->children.count;
  for (int32_t i = 0; i < children; ++i) {
    const zel_value *slot = _zelA_index_p(&writer->children, i);
    auto *child = static_cast<zel_wmessage *>(slot->p.first);
    const auto *field = static_cast<const field_def *>(slot->p.second);
    zel_slice bytes;
    zel_wmessage_buffer(child, &bytes);
    const auto size = static_cast<size_t>(child->cursor - child->start);
    reserve(writer, size + 20);
    put_varint32(writer, _zelV_make_key(field->number, WIRETYPE_LENGTH_DELIMITED));
    put_varint32(writer, static_cast<uint32_t>(size));
    std::memcpy(writer->cursor, child->start, size);
    writer->cursor += size;
  }
  out->buffer = reinterpret_cast<char *>(writer->start);
  out->len = static_cast<int32_t>(writer->cursor - writer->start);
}
