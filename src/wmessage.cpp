// The message writer. Directly set fields are encoded at once into a buffer
// that doubles inside the writer's arena; packed values and sub-messages are
// held back and placed by zel_wmessage_buffer, which sizes the whole tree of
// writers first so that every sub-message is copied once, to its final place.
#include "wmessage.h"

#include <bit>
#include <cstring>

#include "alloc.h"
#include "map.h"
#include "rmessage.h"
#include "varint.h"

constexpr size_t INITIAL_BUFFER = 64;
// What one integer needs: its key and value take 5 and 10 bytes at most, and
// the key is stored as 8.
constexpr size_t INTEGER_ROOM = 20;

// The writer and its first buffer in one arena block.
static zel_wmessage *new_writer(zel_heap *heap, message_def *type, zel_wmessage *parent) {
  static_assert(sizeof(zel_wmessage) % ZEL_HEAP_ALIGN == 0);
  auto *writer =
      static_cast<zel_wmessage *>(_zelH_alloc(heap, sizeof(zel_wmessage) + INITIAL_BUFFER));
  writer->type = type;
  writer->start = reinterpret_cast<uint8_t *>(writer + 1);
  writer->cursor = writer->start;
  writer->end = writer->start + INITIAL_BUFFER;
  writer->heap = heap;
  writer->parent = parent;
  writer->field = nullptr;
  writer->first_child = nullptr;
  writer->next_sibling = nullptr;
  writer->packed = nullptr;
  writer->sealed = false;
  return writer;
}

// Moves the content to a buffer of at least `n` free bytes whose capacity is
// 64 times a power of two, at least twice the old one. The old buffer stays
// in the arena: a sub-message placed by zel_wmessage_buffer spans its bytes
// inside its parent's buffer and has no room of its own, so its next write
// moves it out and leaves the parent's bytes as they were.
[[gnu::noinline]] static void grow(zel_wmessage *writer, size_t n) {
  const size_t used = static_cast<size_t>(writer->cursor - writer->start);
  const size_t old = static_cast<size_t>(writer->end - writer->start);
  size_t capacity = std::bit_ceil(used + n > old ? used + n : old + 1);
  if (capacity < INITIAL_BUFFER) capacity = INITIAL_BUFFER;
  auto *block = static_cast<uint8_t *>(_zelH_alloc(writer->heap, capacity));
  if (used != 0) std::memcpy(block, writer->start, used);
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

// Writes the key of one value of the field in its own wire type at `at` and
// returns the position after it; room for 8 bytes required (the bytes past
// the key are overwritten by what follows).
static inline uint8_t *put_key(uint8_t *at, const field_def *field) {
  std::memcpy(at, &field->write_key, sizeof field->write_key);
  return at + field->write_key_size;
}

// The field of a key text passed before, from the type's memo (see
// _zelP_find_field), or null. The setters start here and leave every other
// case, errors included, to their general path, so that the common call
// stays a leaf.
static inline const field_def *remembered(const zel_wmessage *writer, const char *key) {
  if (writer == nullptr || key == nullptr) [[unlikely]]
    return nullptr;
  return _zelP_memo_field(writer->type, key);
}

// The pending values of a packed field, keyed by the field's own name (and
// its hash, computed once at registration) so the caller's text need not
// outlive the call and is not hashed again.
[[gnu::noinline]] static packed_entry *find_packed(zel_wmessage *writer, const field_def *field) {
  packed_fields *packed = writer->packed;
  if (packed == nullptr) {
    packed = _zelH_new_array<packed_fields>(writer->heap);
    *packed = packed_fields{_zelM_sp_new(4, writer->heap), nullptr, nullptr, nullptr, nullptr};
    writer->packed = packed;
  }
  auto *entry = static_cast<packed_entry *>(
      _zelM_sp_query_hash(packed->by_name, field->name, field->name_hash));
  if (entry == nullptr) {
    entry = _zelH_new_array<packed_entry>(writer->heap);
    entry->number = field->number;
    entry->type = field->type;
    _zelA_open_heap(&entry->values, writer->heap);
    entry->next = nullptr;
    _zelM_sp_insert_hash(packed->by_name, field->name, field->name_hash, entry);
    if (packed->newest != nullptr) {
      packed->newest->next = entry;
    } else {
      packed->first = entry;
    }
    packed->newest = entry;
  }
  packed->last_field = field;
  packed->last = entry;
  return entry;
}

// Values of one field mostly come in a run: the last field's entry is at hand.
static inline void push_packed(zel_wmessage *writer, const field_def *field,
                               const zel_value &value) {
  packed_fields *packed = writer->packed;
  packed_entry *entry =
      packed != nullptr && field == packed->last_field ? packed->last : find_packed(writer, field);
  _zelA_push(&entry->values, &value);
}

ZEL_COLD static zel_wmessage *new_failed(zel_registry *registry, const char *type_name) {
  const char *text = "wmessage_new type not found";
  if (type_name == nullptr) {
    _zelP_set_error_detail(registry, text, "%s: null type name", text);
  } else {
    _zelP_type_not_found(registry, text, type_name);
  }
  return nullptr;
}

zel_wmessage *zel_wmessage_new(zel_registry *registry, const char *type_name) {
  if (registry == nullptr) return nullptr;
  if (type_name == nullptr) [[unlikely]]
    return new_failed(registry, type_name);
  message_def *type = _zelP_get_message(registry, type_name);
  if (type == nullptr) [[unlikely]]
    return new_failed(registry, type_name);
  return new_writer(_zelH_new_first(&registry->spare_pages), type, nullptr);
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
                           field->type == TYPE_MESSAGE && field->message_type == nullptr
                               ? "message (unregistered)"
                               : _zelR_type_name(field->type));
  }
  return -1;
}

// Fails a setter or zel_wmessage_message on a writer whose bytes
// zel_wmessage_buffer made final.
ZEL_COLD static int32_t sealed_error(const zel_wmessage *writer, const char *key) {
  zel_registry *registry = writer->type->registry;
  const char *text = "wmessage set after buffer";
  _zelP_set_error_detail(registry, text, "%s: field '%s' of %s, after zel_wmessage_buffer", text,
                         key, writer->type->key);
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

// zel_wmessage_integer on a packed field.
[[gnu::noinline]] static int32_t add_packed_integer(zel_wmessage *writer, const char *key,
                                                    const field_def *field, uint32_t low,
                                                    uint32_t hi) {
  if (writer->sealed) [[unlikely]]
    return sealed_error(writer, key);
  if (!_zelR_fits(field->type, FITS_INTEGER)) [[unlikely]] {
    return integer_mismatch(writer, key, field);
  }
  zel_value value;
  value.i.low = low;
  value.i.hi = hi;
  push_packed(writer, field, value);
  return 0;
}

// zel_wmessage_integer on the field `key` names, in every case.
[[gnu::noinline]] static int32_t set_field_integer(zel_wmessage *writer, const char *key,
                                                   const field_def *field, uint32_t low,
                                                   uint32_t hi) {
  if (writer->sealed) [[unlikely]]
    return sealed_error(writer, key);
  if (field->label == FIELD_PACKED) return add_packed_integer(writer, key, field, low, hi);
  if (field->type == TYPE_ENUM && skips_default(field) && field->enum_type != nullptr &&
      static_cast<int32_t>(low) == field->default_value.e.id) {
    return 0;
  }
  const field_type_info &info = _zelV_type_info(field->type);
  if (info.view != VIEW_INTEGER) [[unlikely]]
    return integer_mismatch(writer, key, field);
  reserve(writer, INTEGER_ROOM);
  writer->cursor = put_key(writer->cursor, field);
  writer->cursor += _zelV_put_form(info.form, uint64_t{hi} << 32 | low, writer->cursor);
  return 0;
}

// zel_wmessage_integer for a key the type's memo does not hold, and for the
// null cases.
[[gnu::noinline]] static int32_t set_integer(zel_wmessage *writer, const char *key, uint32_t low,
                                             uint32_t hi) {
  if (writer == nullptr) return -1;
  if (key == nullptr) [[unlikely]] {
    return setter_error(writer, key, nullptr, "wmessage_integer null key");
  }
  const field_def *field = _zelP_find_field(writer->type, key);
  if (field == nullptr) [[unlikely]] {
    return setter_error(writer, key, field, "wmessage_interger query key error");
  }
  return set_field_integer(writer, key, field, low, hi);
}

int32_t zel_wmessage_integer(zel_wmessage *writer, const char *key, uint32_t low, uint32_t hi) {
  const field_def *field = remembered(writer, key);
  if (field == nullptr) [[unlikely]]
    return set_integer(writer, key, low, hi);
  // A varint of 32 bits, the most common value, goes out here; every other
  // value and field (packed, enums, a short buffer) takes the general path.
  // Either way the call stays a leaf or a tail call.
  const uint8_t form = field->integer_form;
  if ((form != FORM_VARINT32 && (form != FORM_VARINT64 || hi != 0)) ||
      static_cast<size_t>(writer->end - writer->cursor) < INTEGER_ROOM) {
    if (field->label == FIELD_PACKED) return add_packed_integer(writer, key, field, low, hi);
    return set_field_integer(writer, key, field, low, hi);
  }
  uint8_t *at = put_key(writer->cursor, field);
  writer->cursor = at + _zelV_encode32(low, at);
  return 0;
}

int32_t zel_wmessage_real(zel_wmessage *writer, const char *key, double value) {
  if (writer == nullptr) return -1;
  if (key == nullptr) [[unlikely]] {
    return setter_error(writer, key, nullptr, "wmessage_real null key");
  }
  const field_def *field = _zelP_find_field(writer->type, key);
  if (field == nullptr) [[unlikely]] {
    return setter_error(writer, key, field, "wmessage_real query key error");
  }
  if (writer->sealed) [[unlikely]]
    return sealed_error(writer, key);
  if (!_zelR_fits(field->type, FITS_REAL)) [[unlikely]] {
    return setter_error(writer, key, field, "wmessage_real field type mismatch");
  }
  if (field->label == FIELD_PACKED) {
    zel_value slot;
    slot.real = value;
    push_packed(writer, field, slot);
    return 0;
  }
  // Ordered comparison: -0.0 equals 0.0, a NaN is never skipped.
  if (value == field->default_value.real && skips_default(field)) return 0;
  const field_type_info &info = _zelV_type_info(field->type);
  reserve(writer, 18);
  writer->cursor = put_key(writer->cursor, field);
  writer->cursor += _zelV_put_form(info.form, std::bit_cast<uint64_t>(value), writer->cursor);
  return 0;
}

// The number of the enum value named by the `n` bytes at `name`, which end at
// a zero byte when `terminated`; false when the enum has no such value.
static bool enum_number(const field_def *field, const char *name, size_t n, bool terminated,
                        int32_t *number) {
  const enum_def *def = field->enum_type;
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
    if (((_zelR_fits_of(type) & FITS_TEXT) != 0) != (type == a || type == b || type == c))
      return false;
  }
  return true;
}
static_assert(text_types_are(TYPE_STRING, TYPE_BYTES, TYPE_ENUM));

// The byte count that `len` picks from `text` (len > 0: len bytes; 0: the
// zero-terminated text; -1: the text and its terminator), or -1 after storing
// the failure: a null text, a length that would reach past the terminator,
// or a count beyond int32.
static int64_t text_size(const zel_wmessage *writer, const char *key, const char *text,
                         int32_t len) {
  zel_registry *registry = writer->type->registry;
  if (text == nullptr) [[unlikely]]
    return _zelP_error(registry, "wmessage_string null text", -1);
  if (len < -1) [[unlikely]] {
    _zelP_set_error_detail(registry, "wmessage_string invalid length",
                           "wmessage_string invalid length: %d for field '%s' of %s", len, key,
                           writer->type->key);
    return -1;
  }
  const int64_t size = len > 0 ? int64_t{len} : static_cast<int64_t>(std::strlen(text)) - len;
  if (size > INT32_MAX) [[unlikely]] {
    return _zelP_error(registry, "wmessage_string text too long", int64_t{-1});
  }
  return size;
}

// True when an optional enum field is given its default's name (`n` bytes).
static bool is_default_name(const field_def *field, const char *name, size_t n) {
  if (!skips_default(field) || field->enum_type == nullptr) return false;
  const char *default_name = field->default_value.e.name;
  return default_name != nullptr && std::strlen(default_name) == n &&
         std::memcmp(default_name, name, n) == 0;
}

ZEL_COLD static int32_t enum_name_error(const zel_wmessage *writer, const char *key,
                                        const field_def *field, const char *name, size_t n) {
  const char *error = field->label == FIELD_PACKED ? "wmessage_string packed invalid enum"
                                                   : "wmessage_string invalid enum";
  const enum_def *def = field->enum_type;
  _zelP_set_error_detail(
      writer->type->registry, error, "%s: no value '%.*s' in %s (field '%s' of %s)", error,
      static_cast<int>(n < 200 ? n : 200), name, def != nullptr ? def->key : "an unregistered enum",
      key, writer->type->key);
  return -1;
}

// Sets an enum field by the name in the first `size` bytes of `text`, ending
// at a zero byte if one comes earlier; a text given without a length
// (`len` <= 0) is zero-terminated at `size` at the latest.
static int32_t set_enum_name(zel_wmessage *writer, const char *key, const field_def *field,
                             const char *text, size_t size, int32_t len) {
  const void *zero = std::memchr(text, 0, size);
  const size_t n =
      zero != nullptr ? static_cast<size_t>(static_cast<const char *>(zero) - text) : size;
  if (is_default_name(field, text, n)) return 0;
  int32_t number;
  if (!enum_number(field, text, n, zero != nullptr || len <= 0, &number)) [[unlikely]] {
    return enum_name_error(writer, key, field, text, n);
  }
  if (field->label == FIELD_PACKED) {
    zel_value value;
    value.i.low = static_cast<uint32_t>(number);
    value.i.hi = 0;
    push_packed(writer, field, value);
    return 0;
  }
  reserve(writer, 20);
  put_varint32(writer, _zelV_make_key(field->number, WIRETYPE_VARINT));
  put_varint32(writer, static_cast<uint32_t>(number));
  return 0;
}

// Copies `n` bytes; texts up to 16 bytes, the common case, without a call.
static inline void copy_text(uint8_t *to, const char *from, size_t n) {
  if (n > 16) {
    std::memcpy(to, from, n);
  } else if (n >= 8) {  // two overlapping words
    uint64_t a, b;
    std::memcpy(&a, from, 8);
    std::memcpy(&b, from + n - 8, 8);
    std::memcpy(to, &a, 8);
    std::memcpy(to + n - 8, &b, 8);
  } else if (n >= 4) {
    uint32_t a, b;
    std::memcpy(&a, from, 4);
    std::memcpy(&b, from + n - 4, 4);
    std::memcpy(to, &a, 4);
    std::memcpy(to + n - 4, &b, 4);
  } else {
    for (size_t i = 0; i < n; ++i) to[i] = static_cast<uint8_t>(from[i]);
  }
}

// Writes a string or bytes field's key, the length and the text; room for
// size + 10 bytes required (the key and the length take 5 bytes each at most,
// the key is stored as 8).
static inline void put_text(zel_wmessage *writer, const field_def *field, const char *text,
                            size_t size) {
  uint8_t *at = put_key(writer->cursor, field);
  at += _zelV_encode32(static_cast<uint32_t>(size), at);
  copy_text(at, text, size);
  writer->cursor = at + size;
}

// zel_wmessage_string on the field `key` names, in every case.
[[gnu::noinline]] static int32_t set_field_text(zel_wmessage *writer, const char *key,
                                                const field_def *field, const char *text,
                                                int32_t len) {
  if (writer->sealed) [[unlikely]]
    return sealed_error(writer, key);
  // Texts fit strings, bytes and enums (_zelR_fits_of), tested here as two
  // comparisons, the cheapest form for the common string field.
  const int32_t type = field->type;
  if (type != TYPE_STRING && type != TYPE_BYTES && type != TYPE_ENUM) [[unlikely]] {
    return setter_error(writer, key, field, "wmessage_string field type mismatch");
  }
  const int64_t wanted = text_size(writer, key, text, len);
  if (wanted < 0) [[unlikely]]
    return -1;
  const auto size = static_cast<size_t>(wanted);
  if (type == TYPE_ENUM) return set_enum_name(writer, key, field, text, size, len);
  // Bytes equal to their default are left out; strings are always written.
  // Texts have no packed form, so a string or bytes field labelled packed in
  // a hand-made schema is written as a plain repeated field.
  if (type == TYPE_BYTES && skips_default(field) &&
      size == static_cast<size_t>(field->default_value.s.len) &&
      (size == 0 || std::memcmp(text, field->default_value.s.buffer, size) == 0)) {
    return 0;
  }
  reserve(writer, size + 10);
  put_text(writer, field, text, size);
  return 0;
}

// zel_wmessage_string for a key the type's memo does not hold, and for the
// null cases.
[[gnu::noinline]] static int32_t set_text(zel_wmessage *writer, const char *key, const char *text,
                                          int32_t len) {
  if (writer == nullptr) return -1;
  if (key == nullptr) [[unlikely]] {
    return setter_error(writer, key, nullptr, "wmessage_string null key");
  }
  const field_def *field = _zelP_find_field(writer->type, key);
  if (field == nullptr) [[unlikely]] {
    return setter_error(writer, key, field, "wmessage_string query key error");
  }
  return set_field_text(writer, key, field, text, len);
}

int32_t zel_wmessage_string(zel_wmessage *writer, const char *key, const char *text, int32_t len) {
  const field_def *field = remembered(writer, key);
  if (field == nullptr) [[unlikely]]
    return set_text(writer, key, text, len);
  if (field->type != TYPE_STRING || text == nullptr || len < -1)
    return set_field_text(writer, key, field, text, len);
  // len -1 and 0 count the terminator in and out.
  const size_t size =
      len > 0 ? static_cast<size_t>(len) : std::strlen(text) + static_cast<size_t>(-len);
  // Short room (a sealed writer has none) is the general path's to handle.
  if (size > INT32_MAX || static_cast<size_t>(writer->end - writer->cursor) < size + 10)
      [[unlikely]]
    return set_field_text(writer, key, field, text, len);
  put_text(writer, field, text, size);
  return 0;
}

zel_wmessage *zel_wmessage_message(zel_wmessage *writer, const char *key) {
  if (writer == nullptr) return nullptr;
  if (key == nullptr) {
    (void)setter_error(writer, key, nullptr, "wmessage_message null key");
    return nullptr;
  }
  const field_def *field = _zelP_find_field(writer->type, key);
  if (field == nullptr) {
    (void)setter_error(writer, key, field, "wmessage_message query key error");
    return nullptr;
  }
  if (field->message_type == nullptr) {
    (void)setter_error(writer, key, field, "wmessage_message not a message field");
    return nullptr;
  }
  if (writer->sealed) [[unlikely]] {
    (void)sealed_error(writer, key);
    return nullptr;
  }
  zel_wmessage *child = new_writer(writer->heap, field->message_type, writer);
  child->field = field;
  if (writer->first_child == nullptr) {
    writer->first_child = child;
  } else {
    writer->last_child->next_sibling = child;
  }
  writer->last_child = child;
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
static void pack_packed(zel_wmessage *writer, const packed_entry *entry) {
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

// ---- serialization ----
//
// zel_wmessage_buffer appends, to the writer it is given, what it holds back:
// its packed fields, then its sub-messages in the order they were started,
// each serialized the same way first. That is done in two walks over the
// tree, without recursion: the first appends every writer's packed fields to
// its own buffer and computes every writer's size from its children's; the
// second makes room in the root's buffer once and copies each sub-message's
// own bytes to their final place behind its key and length. Every placed
// sub-message then spans its bytes there, as if it had been serialized into
// its own buffer, so serializing a tree again, or a child on its own, gives
// what it always gave.

// The number of bytes of the varint of `v`.
static inline size_t varint_size(uint64_t v) {
  if (v < 1u << 7) return 1;
  if (v < 1u << 14) return 2;
  if (v < 1u << 21) return 3;
  return v < 1u << 28 ? 4 : static_cast<size_t>(std::bit_width(v) + 6) / 7;
}

// Appends the writer's packed fields to its buffer, in the order of their
// first values, and starts its size with its own bytes.
static void begin_measure(zel_wmessage *writer) {
  if (writer->sealed) {
    // Serialized on its own before: its bytes, sub-messages included, are
    // final and counted as they are.
    writer->size = static_cast<size_t>(writer->cursor - writer->start);
    writer->visit = nullptr;
    return;
  }
  if (writer->packed != nullptr) {
    for (const packed_entry *entry = writer->packed->first; entry != nullptr; entry = entry->next)
      pack_packed(writer, entry);
  }
  writer->size = static_cast<size_t>(writer->cursor - writer->start);
  writer->visit = writer->first_child;
}

// The key of a sub-message started through `field`.
static inline uint32_t child_key(const field_def *field) {
  return _zelV_make_key(field->number, WIRETYPE_LENGTH_DELIMITED);
}

// Sets the size of every writer in the tree under `root`, post-order.
static void measure(zel_wmessage *root) {
  zel_wmessage *writer = root;
  begin_measure(writer);
  for (;;) {
    if (zel_wmessage *child = writer->visit) {
      writer->visit = child->next_sibling;
      writer = child;
      begin_measure(writer);
      continue;
    }
    if (writer == root) return;
    zel_wmessage *parent = writer->parent;
    parent->size +=
        varint_size(child_key(writer->field)) + varint_size(writer->size) + writer->size;
    writer = parent;
  }
}

// Writes the key and length of the sub-message `child` at `at`, copies the
// child's own bytes behind them and makes the child span its final place;
// returns the position after the child's own bytes, where its sub-messages go.
static uint8_t *place_child(uint8_t *at, zel_wmessage *child) {
  at += _zelV_encode32(child_key(child->field), at);
  at += _zelV_encode32(static_cast<uint32_t>(child->size), at);
  const auto own = static_cast<size_t>(child->cursor - child->start);
  if (own != 0) std::memcpy(at, child->start, own);
  // No room of its own: a later write to the child moves it out first.
  child->start = at;
  child->cursor = at + child->size;
  child->end = child->cursor;
  // A sealed child's own bytes hold its sub-messages already.
  child->visit = child->sealed ? nullptr : child->first_child;
  return at + own;
}

// Writes every sub-message of the tree under `root` (sized by measure) behind
// the root's own bytes, pre-order.
static void place(zel_wmessage *root) {
  reserve(root, root->size - static_cast<size_t>(root->cursor - root->start));
  uint8_t *at = root->cursor;
  root->cursor = root->start + root->size;
  root->visit = root->first_child;
  zel_wmessage *writer = root;
  for (;;) {
    if (zel_wmessage *child = writer->visit) {
      writer->visit = child->next_sibling;
      at = place_child(at, child);
      writer = child;
      continue;
    }
    ZEL_ASSERT(at == writer->cursor);
    if (writer == root) return;
    writer = writer->parent;
  }
}

// Appends what the tree under `writer` holds back (see above) and sets *out.
[[gnu::noinline]] static void serialize_tree(zel_wmessage *writer, zel_slice *out) {
  measure(writer);
  if (writer->size > INT32_MAX) [[unlikely]] {
    *out = zel_slice{nullptr, 0};
    return _zelP_set_error(writer->type->registry, "wmessage_buffer message too long");
  }
  if (writer->first_child != nullptr) place(writer);
  out->buffer = reinterpret_cast<char *>(writer->start);
  out->len = static_cast<int32_t>(writer->cursor - writer->start);
}

// Seals the writer and every writer under it (see zel_wmessage::sealed).
static void seal(zel_wmessage *root) {
  zel_wmessage *writer = root;
  for (;;) {
    writer->sealed = true;
    writer->end = writer->cursor;
    if (writer->first_child != nullptr) {
      writer = writer->first_child;
      continue;
    }
    while (writer != root && writer->next_sibling == nullptr) writer = writer->parent;
    if (writer == root) return;
    writer = writer->next_sibling;
  }
}

void zel_wmessage_buffer(zel_wmessage *writer, zel_slice *out) {
  if (writer == nullptr) {
    if (out != nullptr) *out = zel_slice{nullptr, 0};
    return;
  }
  if (out == nullptr) return _zelP_set_error(writer->type->registry, "wmessage_buffer null slice");
  if (!writer->sealed) {
    if (writer->packed != nullptr || writer->first_child != nullptr) {
      serialize_tree(writer, out);
      if (out->buffer == nullptr) return;  // too long: nothing was made final
    }
    seal(writer);
  }
  // The bytes are in place: held-back fields appended, or none to append.
  out->buffer = reinterpret_cast<char *>(writer->start);
  out->len = static_cast<int32_t>(writer->cursor - writer->start);
}
