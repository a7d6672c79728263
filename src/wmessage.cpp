// The message writer. Directly set fields are encoded at once into a buffer
// that doubles inside the writer's arena; packed values and sub-messages are
// held back and placed by zel_wmessage_buffer, which sizes the whole tree of
// writers first so that every sub-message is copied once, to its final place.
#include "wmessage.h"

#include <bit>
#include <cstring>

#include "alloc.h"
#include "map.h"
#include "proto.h"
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
  writer->unknown = nullptr;
  writer->order = 0;
  writer->disordered = false;
  writer->held_back = false;
  writer->sealed = false;
  writer->unused = 0;
  return writer;
}

// ---- output order ----

// Appends `child` to the writer's sub-messages, at the place its own bytes
// end now.
static void link_child(zel_wmessage *writer, zel_wmessage *child) {
  child->split = static_cast<size_t>(writer->cursor - writer->start);
  if (writer->first_child == nullptr) {
    writer->first_child = child;
  } else {
    writer->last_child->next_sibling = child;
  }
  writer->last_child = child;
  writer->held_back = true;
}

// A new sub-message of `field`, started on the writer.
static zel_wmessage *start_child(zel_wmessage *writer, const field_def *field) {
  zel_wmessage *child = new_writer(writer->heap, field->message_type, writer);
  child->field = field;
  link_child(writer, child);
  return child;
}

// True when a value of `field` set now comes after everything the writer
// holds, in field-number order: a higher number, or more of the repeated
// field set last.
static inline bool follows(const zel_wmessage *writer, const field_def *field) {
  return field->number > writer->order ||
         (field->number == writer->order && _zelP_is_repeated(field->label));
}

// Unlinks the sub-messages of the other members of `field`'s oneof: setting
// a member clears the others.
static void drop_other_members(zel_wmessage *writer, const field_def *field) {
  zel_wmessage *last = nullptr;
  for (zel_wmessage **link = &writer->first_child; *link != nullptr;) {
    zel_wmessage *child = *link;
    if (child->field != field && child->field->oneof_index == field->oneof_index) {
      *link = child->next_sibling;
      continue;
    }
    last = child;
    link = &child->next_sibling;
  }
  writer->last_child = last;
}

// Notes a value of `field` about to be appended to the own bytes (or a
// sub-message about to start): the writer stays in order while the field
// follows; a oneof member always has the members before it dropped, at
// zel_wmessage_buffer.
static inline void note_field(zel_wmessage *writer, const field_def *field) {
  if (follows(writer, field) && field->oneof_index < 0) {
    writer->order = field->number;
    return;
  }
  writer->disordered = true;
  writer->held_back = true;
  if (field->oneof_index >= 0) drop_other_members(writer, field);
}

// True for a field without presence given its zero value (the 64 bits of a
// number, settled as the field reads it, or a text's length): protobuf
// writes nothing for it.
static inline bool implicit_zero(const field_def *field, uint64_t bits) {
  return field->implicit_presence && bits == 0;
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
// True when fewer than `n` bytes are free after the cursor (`n` below 2^32),
// in the fewest instructions: the cursor's address moved by n against the
// end's.
static inline bool short_of(const zel_wmessage *writer, size_t n) {
  return reinterpret_cast<uintptr_t>(writer->cursor) + n > reinterpret_cast<uintptr_t>(writer->end);
}

static inline void reserve(zel_wmessage *writer, size_t n) {
  if (short_of(writer, n)) grow(writer, n);
}

static inline void put_varint32(zel_wmessage *writer, uint32_t v) {
  writer->cursor += _zelV_encode32(v, writer->cursor);
}

// Writes the key of one value of the field in its own wire type at `at` and
// returns the position after it; room for 8 bytes required (the bytes past
// the key are overwritten by what follows).
static inline uint8_t *put_key(uint8_t *at, const field_def *field) {
  _zelV_store64(at, field->write_key);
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
    // The run goes where the own bytes end now, in order while its number
    // follows.
    entry->split = static_cast<size_t>(writer->cursor - writer->start);
    if (field->number > writer->order) {
      writer->order = field->number;
    } else {
      writer->disordered = true;
    }
    writer->held_back = true;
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
  return new_writer(_zelH_new_first(_zelP_spare_pages(registry)), type, nullptr);
}

void zel_wmessage_delete(zel_wmessage *writer) {
  if (writer == nullptr) return;
  _zelH_delete_cached(_zelP_spare_pages(writer->type->registry), writer->heap);  // holds the writer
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
                               : _zelV_type_name(field->type));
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
  return field->label == FIELD_OPTIONAL && !field->explicit_presence && !field->implicit_presence;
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
  if (!_zelV_fits(field->type, FITS_INTEGER)) [[unlikely]] {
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
  if (field->implicit_presence) {
    zel_value settled;
    _zelV_number_value(info.form, low, hi, &settled);
    if ((settled.i.low | settled.i.hi) == 0) return 0;  // a zero without presence
  }
  note_field(writer, field);
  reserve(writer, INTEGER_ROOM);
  writer->cursor = put_key(writer->cursor, field);
  writer->cursor += _zelV_put_form(info.form, uint64_t{hi} << 32 | low, writer->cursor);
  return 0;
}

static inline int32_t integer_to(zel_wmessage *writer, const char *key, const field_def *field,
                                 uint32_t low, uint32_t hi);

// zel_wmessage_integer for a key the type's memo does not hold, and for the
// null cases. The field found takes the setter's whole path, fast cases
// included.
[[gnu::noinline]] static int32_t set_integer(zel_wmessage *writer, const char *key, uint32_t low,
                                             uint32_t hi) {
  if (writer == nullptr) return -1;
  if (key == nullptr) [[unlikely]] {
    return setter_error(writer, key, nullptr, "wmessage_integer null key");
  }
  const field_def *field = _zelP_find_field_slow(writer->type, key);  // the memo missed
  if (field == nullptr) [[unlikely]] {
    return setter_error(writer, key, field, "wmessage_interger query key error");
  }
  return integer_to(writer, key, field, low, hi);
}

// The setters by name and by handle share one body each: `field` is the
// field found, `key` the name their error texts give.
static inline int32_t integer_to(zel_wmessage *writer, const char *key, const field_def *field,
                                 uint32_t low, uint32_t hi) {
  // A varint of 32 bits, the most common value, of a field that comes
  // next in number order, goes out here; every other value and field
  // (packed, enums, a short buffer, a field out of order) takes the general
  // path. Either way the call stays a leaf or a tail call.
  // Below 2^31, an int32, uint32, int64 or uint64 is the varint of `low`.
  if (field->integer_form != WRITE_SHORT_VARINT || (hi | low >> 31) != 0 ||
      short_of(writer, INTEGER_ROOM) || field->number <= writer->order) {
    if (field->label == FIELD_PACKED) return add_packed_integer(writer, key, field, low, hi);
    return set_field_integer(writer, key, field, low, hi);
  }
  writer->order = field->number;
  uint8_t *at = put_key(writer->cursor, field);
  writer->cursor = at + _zelV_encode32(low, at);
  return 0;
}

int32_t zel_wmessage_integer(zel_wmessage *writer, const char *key, uint32_t low, uint32_t hi) {
  const field_def *field = remembered(writer, key);
  if (field == nullptr) [[unlikely]]
    return set_integer(writer, key, low, hi);
  return integer_to(writer, key, field, low, hi);
}

// The field of a handle used on `writer`, or null (the reason stored).
static inline const field_def *handle_on(const zel_wmessage *writer, const zel_field *handle) {
  return writer != nullptr ? _zelP_handle_of(writer->type, handle) : nullptr;
}

int32_t zel_wmessage_field_integer(zel_wmessage *writer, const zel_field *handle, uint32_t low,
                                   uint32_t hi) {
  const field_def *field = handle_on(writer, handle);
  if (field == nullptr) [[unlikely]]
    return -1;
  return integer_to(writer, field->name, field, low, hi);
}

static int32_t real_to(zel_wmessage *writer, const char *key, const field_def *field,
                       double value) {
  if (writer->sealed) [[unlikely]]
    return sealed_error(writer, key);
  if (!_zelV_fits(field->type, FITS_REAL)) [[unlikely]] {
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
  // Without presence only +0.0 is left out: -0.0 has bits.
  const uint64_t bits = info.form == FORM_FLOAT ? std::bit_cast<uint32_t>(static_cast<float>(value))
                                                : std::bit_cast<uint64_t>(value);
  if (implicit_zero(field, bits)) return 0;
  note_field(writer, field);
  reserve(writer, 18);
  writer->cursor = put_key(writer->cursor, field);
  writer->cursor += _zelV_put_form(info.form, std::bit_cast<uint64_t>(value), writer->cursor);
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
  return real_to(writer, key, field, value);
}

int32_t zel_wmessage_field_real(zel_wmessage *writer, const zel_field *handle, double value) {
  const field_def *field = handle_on(writer, handle);
  if (field == nullptr) [[unlikely]]
    return -1;
  return real_to(writer, field->name, field, value);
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

// zel_wmessage_string spells out the types that _zelV_fits_of lets texts fit.
static constexpr bool text_types_are(int32_t a, int32_t b, int32_t c) {
  for (int32_t type = 0; type <= TYPE_SINT64; ++type) {
    if (((_zelV_fits_of(type) & FITS_TEXT) != 0) != (type == a || type == b || type == c))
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
  if (implicit_zero(field, static_cast<uint32_t>(number))) return 0;
  note_field(writer, field);
  reserve(writer, 20);
  put_varint32(writer, _zelV_make_key(field->number, WIRETYPE_VARINT));
  writer->cursor += _zelV_put_form(FORM_ENUM, static_cast<uint32_t>(number), writer->cursor);
  return 0;
}

// Writes a string or bytes field's key, the length and the text; room for
// size + 10 bytes required (the key and the length take 5 bytes each at most,
// the key is stored as 8).
static inline void put_text(zel_wmessage *writer, const field_def *field, const char *text,
                            size_t size) {
  uint8_t *at = put_key(writer->cursor, field);
  at += _zelV_encode32(static_cast<uint32_t>(size), at);
  _zelV_copy_short(at, text, size);
  writer->cursor = at + size;
}

// zel_wmessage_string on the field `key` names, in every case.
[[gnu::noinline]] static int32_t set_field_text(zel_wmessage *writer, const char *key,
                                                const field_def *field, const char *text,
                                                int32_t len) {
  if (writer->sealed) [[unlikely]]
    return sealed_error(writer, key);
  // Texts fit strings, bytes and enums (_zelV_fits_of), tested here as two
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
  if (implicit_zero(field, size)) return 0;
  note_field(writer, field);
  reserve(writer, size + 10);
  put_text(writer, field, text, size);
  return 0;
}

static inline int32_t text_to(zel_wmessage *writer, const char *key, const field_def *field,
                              const char *text, int32_t len);

// zel_wmessage_string for a key the type's memo does not hold, and for the
// null cases. The field found takes the setter's whole path, fast cases
// included.
[[gnu::noinline]] static int32_t set_text(zel_wmessage *writer, const char *key, const char *text,
                                          int32_t len) {
  if (writer == nullptr) return -1;
  if (key == nullptr) [[unlikely]] {
    return setter_error(writer, key, nullptr, "wmessage_string null key");
  }
  const field_def *field = _zelP_find_field_slow(writer->type, key);  // the memo missed
  if (field == nullptr) [[unlikely]] {
    return setter_error(writer, key, field, "wmessage_string query key error");
  }
  return text_to(writer, key, field, text, len);
}

static inline int32_t text_to(zel_wmessage *writer, const char *key, const field_def *field,
                              const char *text, int32_t len) {
  if (field->integer_form != WRITE_TEXT || text == nullptr || len < -1 ||
      field->number <= writer->order)
    return set_field_text(writer, key, field, text, len);
  // len -1 and 0 count the terminator in and out.
  const size_t size =
      len > 0 ? static_cast<size_t>(len) : std::strlen(text) + static_cast<size_t>(-len);
  // Short room (a sealed writer has none) is the general path's to handle.
  if (size > INT32_MAX || short_of(writer, size + 10)) [[unlikely]]
    return set_field_text(writer, key, field, text, len);
  writer->order = field->number;
  put_text(writer, field, text, size);
  return 0;
}

int32_t zel_wmessage_string(zel_wmessage *writer, const char *key, const char *text, int32_t len) {
  const field_def *field = remembered(writer, key);
  if (field == nullptr) [[unlikely]]
    return set_text(writer, key, text, len);
  return text_to(writer, key, field, text, len);
}

int32_t zel_wmessage_field_string(zel_wmessage *writer, const zel_field *handle, const char *text,
                                  int32_t len) {
  const field_def *field = handle_on(writer, handle);
  if (field == nullptr) [[unlikely]]
    return -1;
  return text_to(writer, field->name, field, text, len);
}

static zel_wmessage *child_to(zel_wmessage *writer, const char *key, const field_def *field);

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
  return child_to(writer, key, field);
}

zel_wmessage *zel_wmessage_field_message(zel_wmessage *writer, const zel_field *handle) {
  const field_def *field = handle_on(writer, handle);
  return field != nullptr ? child_to(writer, field->name, field) : nullptr;
}

static zel_wmessage *child_to(zel_wmessage *writer, const char *key, const field_def *field) {
  if (field->message_type == nullptr) {
    (void)setter_error(writer, key, field, "wmessage_message not a message field");
    return nullptr;
  }
  if (writer->sealed) [[unlikely]] {
    (void)sealed_error(writer, key);
    return nullptr;
  }
  // A singular sub-message asked for again is the one started before.
  if (!_zelP_is_repeated(field->label) && (writer->disordered || field->number <= writer->order)) {
    for (zel_wmessage *child = writer->first_child; child != nullptr; child = child->next_sibling)
      if (child->field == field) return child;
  }
  note_field(writer, field);
  return start_child(writer, field);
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
  // A growing sink never falls short.
  static_cast<void>(_zelV_put_packed(&sink, entry->type, _zelA_slots(&entry->values), count));
  writer->cursor = sink.at;
}

// ---- putting fields in order ----
//
// A writer that is `disordered` has its own bytes (fields set directly, in
// call order), its sub-messages and its packed fields put in field-number
// order once, by normalize: each is a record with its number and its place
// in time (own bytes by their offset, a sub-message by the offset at which
// it was started, before a field set at that same offset), the records are
// sorted, only the last of each singular field and of each oneof stays, and
// the own bytes are written again in that order, with the packed fields
// among them and each sub-message's split at its place.

namespace {
enum : uint8_t { RECORD_BYTES, RECORD_CHILD, RECORD_PACKED };
struct field_record {
  int32_t number;
  uint8_t kind;
  bool dropped;
  // The order in time: the offset, then whether a field set there (after a
  // sub-message started there), then the sub-message's place in the list.
  uint64_t when;
  uint32_t offset, length;    // RECORD_BYTES: the field's bytes in the old own bytes
  const field_def *field;     // null for a number the type does not declare
  zel_wmessage *child;        // RECORD_CHILD
  const packed_entry *entry;  // RECORD_PACKED
};
}  // namespace

static int by_number_then_time(const void *a, const void *b) {
  const auto *x = static_cast<const field_record *>(a);
  const auto *y = static_cast<const field_record *>(b);
  if (x->number != y->number) return x->number < y->number ? -1 : 1;
  return x->when < y->when ? -1 : x->when > y->when;
}

static int by_oneof_then_time(const void *a, const void *b) {
  const auto *x = *static_cast<field_record *const *>(a);
  const auto *y = *static_cast<field_record *const *>(b);
  if (x->field->oneof_index != y->field->oneof_index)
    return x->field->oneof_index < y->field->oneof_index ? -1 : 1;
  return x->when < y->when ? -1 : x->when > y->when;
}

// The end of the field the writer wrote at `p` (its own encoding, so well
// formed), with its number in *number.
static const uint8_t *own_field_end(const uint8_t *p, int32_t *number) {
  uint32_t key, hi;
  p += _zelV_decode(p, &key, &hi);
  *number = static_cast<int32_t>(key >> 3);
  uint32_t low;
  switch (key & 7) {
    case WIRETYPE_VARINT:
      return p + _zelV_decode(p, &low, &hi);
    case WIRETYPE_FIXED64:
      return p + 8;
    case WIRETYPE_FIXED32:
      return p + 4;
    default:  // length-delimited
      p += _zelV_decode(p, &low, &hi);
      return p + low;
  }
}

// Drops all but the last record of each singular field (the records are in
// order, those of one field together) and all but the last member of each
// oneof set.
static void keep_last_values(zel_heap *heap, field_record *records, int32_t count) {
  int32_t members = 0;
  for (int32_t i = 0; i < count; ++i) {
    field_record &r = records[i];
    if (r.field == nullptr) continue;
    if (!_zelP_is_repeated(r.field->label) && i + 1 < count && records[i + 1].number == r.number)
      r.dropped = true;
    if (!r.dropped && r.field->oneof_index >= 0) ++members;
  }
  if (members < 2) return;
  // NOLINTNEXTLINE(bugprone-sizeof-expression): a table of pointers
  const size_t bytes = sizeof(field_record *) * static_cast<size_t>(members);
  auto **set = static_cast<field_record **>(_zelH_alloc(heap, bytes));
  int32_t n = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (records[i].field != nullptr && !records[i].dropped && records[i].field->oneof_index >= 0)
      set[n++] = &records[i];
  }
  // NOLINTNEXTLINE(bugprone-sizeof-expression): a table of pointers
  std::qsort(static_cast<void *>(set), static_cast<size_t>(n), sizeof *set, by_oneof_then_time);
  for (int32_t i = 0; i + 1 < n; ++i) {
    if (set[i]->field->oneof_index == set[i + 1]->field->oneof_index) set[i]->dropped = true;
  }
}

static void pack_packed(zel_wmessage *writer, const packed_entry *entry);

// The records of everything the writer holds (see above), in a table of
// the arena; their count in *count.
static field_record *records_of(zel_wmessage *writer, int32_t *count) {
  const uint8_t *old = writer->start;
  const auto old_len = static_cast<size_t>(writer->cursor - writer->start);
  int32_t total = 0;
  for (const uint8_t *p = old; p < old + old_len; ++total) {
    int32_t number;
    p = own_field_end(p, &number);
  }
  for (zel_wmessage *c = writer->first_child; c != nullptr; c = c->next_sibling) ++total;
  if (writer->packed != nullptr) {
    for (const packed_entry *e = writer->packed->first; e != nullptr; e = e->next) ++total;
  }
  auto *records = static_cast<field_record *>(
      _zelH_alloc(writer->heap, sizeof(field_record) * static_cast<size_t>(total > 0 ? total : 1)));
  int32_t n = 0;
  for (const uint8_t *p = old; p < old + old_len;) {
    int32_t number;
    const uint8_t *end = own_field_end(p, &number);
    const auto offset = static_cast<uint32_t>(p - old);
    records[n++] = field_record{number,
                                RECORD_BYTES,
                                false,
                                uint64_t{offset} << 33 | uint64_t{1} << 32,
                                offset,
                                static_cast<uint32_t>(end - p),
                                _zelP_field_by_number(writer->type, number),
                                nullptr,
                                nullptr};
    p = end;
  }
  uint32_t started = 0;
  for (zel_wmessage *c = writer->first_child; c != nullptr; c = c->next_sibling) {
    records[n++] = field_record{c->field->number,
                                RECORD_CHILD,
                                false,
                                uint64_t{c->split} << 33 | started++,
                                0,
                                0,
                                c->field,
                                c,
                                nullptr};
  }
  if (writer->packed != nullptr) {
    for (const packed_entry *e = writer->packed->first; e != nullptr; e = e->next) {
      records[n++] = field_record{e->number,
                                  RECORD_PACKED,
                                  false,
                                  UINT64_MAX,
                                  0,
                                  0,
                                  _zelP_field_by_number(writer->type, e->number),
                                  nullptr,
                                  e};
    }
  }
  *count = n;
  return records;
}

// Puts the writer's own bytes, packed fields and sub-messages in order (see
// above); afterwards it is in order, with no packed fields pending.
static void normalize(zel_wmessage *writer) {
  const uint8_t *old = writer->start;
  const auto old_len = static_cast<size_t>(writer->cursor - writer->start);
  int32_t n = 0;
  field_record *records = records_of(writer, &n);
  std::qsort(records, static_cast<size_t>(n), sizeof *records, by_number_then_time);
  keep_last_values(writer->heap, records, n);

  // The own bytes again, in order, into a buffer of their own.
  const size_t capacity = std::bit_ceil(old_len + INITIAL_BUFFER);
  writer->start = static_cast<uint8_t *>(_zelH_alloc(writer->heap, capacity));
  writer->cursor = writer->start;
  writer->end = writer->start + capacity;
  writer->packed = nullptr;
  writer->first_child = nullptr;
  writer->last_child = nullptr;
  for (int32_t i = 0; i < n; ++i) {
    const field_record &r = records[i];
    if (r.dropped) continue;
    if (r.kind == RECORD_BYTES) {
      reserve(writer, r.length);
      std::memcpy(writer->cursor, old + r.offset, r.length);
      writer->cursor += r.length;
    } else if (r.kind == RECORD_PACKED) {
      pack_packed(writer, r.entry);
    } else {
      r.child->next_sibling = nullptr;
      link_child(writer, r.child);
    }
  }
  writer->disordered = false;
  writer->order = n > 0 ? records[n - 1].number : 0;
}

// ---- serialization ----
//
// zel_wmessage_buffer appends, to the writer it is given, what it holds back:
// its packed fields, then its sub-messages, each serialized the same way
// first and each at its place among the writer's own bytes (in field-number
// order). That is done in two walks over the tree, without recursion: the
// first puts every writer in order and computes its size from its
// children's; the second writes each sub-message's bytes, its own and its
// children's, to their final place behind its key and length: behind the
// root's own bytes when every sub-message of the root comes after them, else
// in a new buffer for the root. Every placed sub-message then spans its
// bytes there, as if it had been serialized into its own buffer.

// The number of bytes of the varint of `v`.
static inline size_t varint_size(uint64_t v) {
  if (v < 1u << 7) return 1;
  if (v < 1u << 14) return 2;
  if (v < 1u << 21) return 3;
  return v < 1u << 28 ? 4 : static_cast<size_t>(std::bit_width(v) + 6) / 7;
}

// Writes the packed runs of a writer in order at their places among its own
// bytes (each at its split, after a sub-message started at the same split
// with a lower number), moving the splits of the sub-messages behind them.
// Runs that all go at the end are appended in place.
static void insert_packed(zel_wmessage *writer) {
  const packed_entry *entry = writer->packed->first;
  writer->packed = nullptr;
  const auto old_len = static_cast<size_t>(writer->cursor - writer->start);
  const uint8_t *old = writer->start;
  size_t copied = old_len;
  if (entry->split != old_len) {
    const size_t capacity = std::bit_ceil(old_len + INITIAL_BUFFER);
    writer->start = static_cast<uint8_t *>(_zelH_alloc(writer->heap, capacity));
    writer->cursor = writer->start;
    writer->end = writer->start + capacity;
    copied = 0;
  }
  size_t inserted = 0;
  zel_wmessage *child = writer->first_child;
  const auto put_old = [&](size_t until) {
    if (until <= copied) return;
    reserve(writer, until - copied);
    std::memcpy(writer->cursor, old + copied, until - copied);
    writer->cursor += until - copied;
    copied = until;
  };
  for (; entry != nullptr; entry = entry->next) {
    for (; child != nullptr &&
           (child->split < entry->split ||
            (child->split == entry->split && child->field->number < entry->number));
         child = child->next_sibling)
      child->split += inserted;
    put_old(entry->split);
    // Offsets: packing may move the buffer.
    const auto before = static_cast<size_t>(writer->cursor - writer->start);
    pack_packed(writer, entry);
    inserted += static_cast<size_t>(writer->cursor - writer->start) - before;
  }
  for (; child != nullptr; child = child->next_sibling) child->split += inserted;
  put_old(old_len);
}

// Puts the writer in order (or places its packed fields in a writer in
// order) and starts its size with its own bytes.
static void begin_measure(zel_wmessage *writer) {
  if (writer->sealed) {
    // Serialized on its own before: its bytes, sub-messages included, are
    // final and counted as they are.
    writer->size = static_cast<size_t>(writer->cursor - writer->start);
    writer->visit = nullptr;
    return;
  }
  if (writer->disordered) {
    normalize(writer);
  } else if (writer->packed != nullptr) {
    insert_packed(writer);
  }
  // Behind the own bytes, and so behind every sub-message too, whose places
  // lie among them.
  if (writer->unknown != nullptr) [[unlikely]] {
    reserve(writer, writer->unknown->size);
    std::memcpy(writer->cursor, writer->unknown->bytes, writer->unknown->size);
    writer->cursor += writer->unknown->size;
  }
  writer->size = static_cast<size_t>(writer->cursor - writer->start);
  writer->visit = writer->first_child;
}

static inline bool is_group(const field_def *field) { return field->type == TYPE_GROUP; }

// The key of a sub-message started through `field`: a group's start-group
// key, else a length-delimited one.
static inline uint32_t child_key(const field_def *field) {
  return _zelV_make_key(field->number,
                        is_group(field) ? WIRETYPE_START_GROUP : WIRETYPE_LENGTH_DELIMITED);
}
static inline uint32_t end_key(const field_def *field) {
  return _zelV_make_key(field->number, WIRETYPE_END_GROUP);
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
    // A group ends with its end-group key instead of starting with a length.
    const size_t frame =
        is_group(writer->field) ? varint_size(end_key(writer->field)) : varint_size(writer->size);
    parent->size += varint_size(child_key(writer->field)) + frame + writer->size;
    writer = parent;
  }
}

// Copies the writer's own bytes up to `until` to `at`; the position after.
static inline uint8_t *copy_own(zel_wmessage *writer, size_t until, uint8_t *at) {
  ZEL_ASSERT(until <= writer->own_len);
  if (until > writer->copied) {
    std::memcpy(at, writer->own + writer->copied, until - writer->copied);
    at += until - writer->copied;
    writer->copied = until;
  }
  return at;
}

// Writes every sub-message of the tree under `root` (sized by measure) at
// its place, pre-order, each writer's own bytes copied piece by piece
// between its sub-messages.
static void place(zel_wmessage *root) {
  const auto own = static_cast<size_t>(root->cursor - root->start);
  uint8_t *at;
  if (root->first_child->split == own) {
    // Every sub-message comes after the own bytes, which stay where they are.
    reserve(root, root->size - own);
    root->own = root->start;
    root->copied = own;
    at = root->cursor;
  } else {
    auto *block = static_cast<uint8_t *>(_zelH_alloc(root->heap, root->size));
    root->copied = 0;
    at = block;
    root->own = root->start;
    root->start = block;
    root->end = block + root->size;
  }
  root->own_len = own;
  root->visit = root->first_child;
  zel_wmessage *writer = root;
  for (;;) {
    if (zel_wmessage *child = writer->visit) {
      writer->visit = child->next_sibling;
      at = copy_own(writer, child->split, at);
      at += _zelV_encode32(child_key(child->field), at);
      if (!is_group(child->field)) at += _zelV_encode32(static_cast<uint32_t>(child->size), at);
      child->own = child->start;
      child->own_len = static_cast<size_t>(child->cursor - child->start);
      child->copied = 0;
      child->start = at;
      // A sealed child's own bytes hold its sub-messages already.
      child->visit = child->sealed ? nullptr : child->first_child;
      writer = child;
      continue;
    }
    at = copy_own(writer, writer->own_len, at);
    ZEL_ASSERT(at == writer->start + writer->size);
    writer->cursor = writer->start + writer->size;
    // No room of its own (zel_wmessage_buffer seals it).
    if (writer != root) writer->end = writer->cursor;
    if (writer == root) return;
    if (is_group(writer->field)) at += _zelV_encode32(end_key(writer->field), at);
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
    if (writer->held_back) {
      serialize_tree(writer, out);
      if (out->buffer == nullptr) return;  // too long: nothing was made final
    }
    seal(writer);
  }
  // The bytes are in place: held-back fields appended, or none to append.
  out->buffer = reinterpret_cast<char *>(writer->start);
  out->len = static_cast<int32_t>(writer->cursor - writer->start);
}

// ---- a decoded message copied into a writer ----

// Appends one value of `field` in its own wire type: a number's settled
// 64 bits, or a text.
static void copy_value(zel_wmessage *writer, const field_def *field, const zel_value &value) {
  const field_type_info &info = _zelV_type_info(field->type);
  if (info.view == VIEW_STRING || info.view == VIEW_BYTES) {
    // A string not yet copied out of the input holds ~length.
    const auto size = static_cast<size_t>(value.s.len < 0 ? ~value.s.len : value.s.len);
    reserve(writer, size + 10);
    return put_text(writer, field, value.s.buffer, size);
  }
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  reserve(writer, INTEGER_ROOM);
  writer->cursor = put_key(writer->cursor, field);
  writer->cursor += _zelV_put_form(info.form, bits, writer->cursor);
}

static void copy_message(zel_wmessage *writer, zel_rmessage *message);
static void keep_unknown_fields(zel_wmessage *writer, zel_rmessage *message);

// Starts a sub-message of `field` on `writer` filled from `message`.
static void copy_child(zel_wmessage *writer, const field_def *field, zel_rmessage *message) {
  copy_message(start_child(writer, field), message);
}

// A packed run of the `count` elements of `list`, behind its key.
static void copy_packed(zel_wmessage *writer, const field_def *field, const reader_list &list) {
  auto *values = static_cast<zel_value *>(
      _zelH_alloc(writer->heap, sizeof(zel_value) * static_cast<size_t>(list.count)));
  for (int32_t i = 0; i < list.count; ++i)
    std::memcpy(&values[i], _zelR_element(list, field->type, i), 8);
  reserve(writer, 10);
  put_varint32(writer, _zelV_make_key(field->number, WIRETYPE_LENGTH_DELIMITED));
  wire_sink sink{writer->start, writer->cursor, writer->end, grow_sink, writer};
  static_cast<void>(_zelV_put_packed(&sink, field->type, values, list.count));
  writer->cursor = sink.at;
}

// Copies the value of a singular field: a sub-message as a child writer,
// another value unless it is the zero of a field without presence.
static void copy_singular(zel_wmessage *writer, const field_def *field, const reader_slot &slot) {
  const uint8_t view = _zelV_type_info(field->type).view;
  if (view == VIEW_MESSAGE || is_group(field)) {
    if (field->message_type != nullptr) copy_child(writer, field, slot.message);
    return;
  }
  if (view == VIEW_NONE) return;
  uint64_t bits;
  std::memcpy(&bits, &slot.value, sizeof bits);
  const bool text = view == VIEW_STRING || view == VIEW_BYTES;
  if (!implicit_zero(field, text ? static_cast<uint64_t>(slot.value.s.len != 0) : bits))
    copy_value(writer, field, slot.value);
}

// Copies the elements of a repeated field: sub-messages as child writers,
// numbers as one packed run when the field is packed, else one by one.
static void copy_repeated(zel_wmessage *writer, const field_def *field, const reader_list &list) {
  const field_type_info &info = _zelV_type_info(field->type);
  if (info.view == VIEW_MESSAGE || is_group(field)) {
    if (field->message_type == nullptr) return;
    for (int32_t e = 0; e < list.count; ++e)
      copy_child(writer, field,
                 static_cast<zel_rmessage *>(_zelR_element(list, field->type, e)->p.first));
    return;
  }
  if (field->label == FIELD_PACKED && info.packed_width >= 0)
    return copy_packed(writer, field, list);
  if (info.view == VIEW_NONE) return;
  for (int32_t e = 0; e < list.count; ++e) {
    zel_value value;
    std::memcpy(&value, _zelR_element(list, field->type, e), _zelR_stride(field->type));
    copy_value(writer, field, value);
  }
}

// Copies every field `message` holds into `writer`, in field-number order,
// as protobuf would write the message: its values as they read (settled),
// fields without presence only when not zero, repeated numbers packed when
// their field is. The writer stays in order.
static void copy_message(zel_wmessage *writer, zel_rmessage *message) {
  const message_def *type = message->type;
  for (int32_t i = 0; i < type->field_count; ++i) {
    const auto *field = static_cast<const field_def *>(type->sorted_fields[i].pointer);
    const reader_slot *slot = _zelR_held(message, field);
    if (slot == nullptr) continue;
    if (_zelP_is_repeated(field->label)) {
      copy_repeated(writer, field, slot->list);
    } else {
      copy_singular(writer, field, *slot);
    }
    writer->order = field->number;
  }
  keep_unknown_fields(writer, message);
}

zel_wmessage *zel_wmessage_from_rmessage(zel_rmessage *message) {
  if (message == nullptr) return nullptr;
  zel_registry *registry = message->type->registry;
  zel_wmessage *writer =
      new_writer(_zelH_new_first(_zelP_spare_pages(registry)), message->type, nullptr);
  copy_message(writer, message);
  return writer;
}

int64_t zel_rmessage_encode(zel_rmessage *message, char *buffer, int64_t size) {
  if (message == nullptr) return -1;
  zel_wmessage *writer = zel_wmessage_from_rmessage(message);
  zel_slice out{};
  zel_wmessage_buffer(writer, &out);
  const int64_t length = out.len;
  if (buffer != nullptr && size >= length && length > 0)
    std::memcpy(buffer, out.buffer, static_cast<size_t>(length));
  zel_wmessage_delete(writer);
  return length;
}

// ---- bulk values ----

// Why a bulk append to `field` cannot start, or null: the checks that the
// single setters leave to the first value are theirs; these are the bulk
// call's own.
static const char *bulk_refusal(const field_def *field, const void *values, int32_t n) {
  if (!_zelP_is_repeated(field->label)) return "wmessage bulk values not repeated";
  if (n < 0 || (values == nullptr && n > 0)) return "wmessage bulk values invalid count";
  return nullptr;
}

// The field of a bulk append, or null with the reason stored.
static const field_def *bulk_field(zel_wmessage *writer, const zel_field *handle,
                                   const void *values, int32_t n) {
  const field_def *field = handle_on(writer, handle);
  if (field == nullptr) [[unlikely]]
    return nullptr;
  if (const char *refusal = bulk_refusal(field, values, n)) [[unlikely]]
    return _zelP_error(writer->type->registry, refusal, nullptr);
  return field;
}

int32_t zel_wmessage_field_integers(zel_wmessage *writer, const zel_field *handle,
                                    const int64_t *values, int32_t n) {
  const field_def *field = bulk_field(writer, handle, values, n);
  if (field == nullptr) [[unlikely]]
    return -1;
  // Each value as its setter writes it: the first fails for every reason
  // the others would (a sealed writer, a type that does not fit), before
  // anything is appended.
  for (int32_t i = 0; i < n; ++i) {
    const auto v = static_cast<uint64_t>(values[i]);
    if (integer_to(writer, field->name, field, static_cast<uint32_t>(v),
                   static_cast<uint32_t>(v >> 32)) != 0)
      return -1;
  }
  return 0;
}

int32_t zel_wmessage_field_reals(zel_wmessage *writer, const zel_field *handle,
                                 const double *values, int32_t n) {
  const field_def *field = bulk_field(writer, handle, values, n);
  if (field == nullptr) [[unlikely]]
    return -1;
  for (int32_t i = 0; i < n; ++i) {
    if (real_to(writer, field->name, field, values[i]) != 0) return -1;
  }
  return 0;
}

// ---- unknown fields ----

// Adds the unknown fields of `message` to those the writer writes last.
static void keep_unknown_fields(zel_wmessage *writer, zel_rmessage *message) {
  const int32_t count = zel_rmessage_unknown_count(message);
  if (count == 0) [[likely]]
    return;
  size_t more = 0;
  zel_unknown_field field;
  for (int32_t i = 0; zel_rmessage_unknown_at(message, i, &field) != 0; ++i)
    more += static_cast<size_t>(field.field.len);
  if (writer->unknown == nullptr) {
    writer->unknown = _zelH_new_array<writer_unknown>(writer->heap);
    *writer->unknown = writer_unknown{nullptr, 0};
  }
  writer_unknown *unknown = writer->unknown;
  auto *bytes = static_cast<uint8_t *>(_zelH_alloc(writer->heap, unknown->size + more));
  if (unknown->size != 0) std::memcpy(bytes, unknown->bytes, unknown->size);
  uint8_t *at = bytes + unknown->size;
  for (int32_t i = 0; zel_rmessage_unknown_at(message, i, &field) != 0; ++i) {
    std::memcpy(at, field.field.buffer, static_cast<size_t>(field.field.len));
    at += field.field.len;
  }
  unknown->bytes = bytes;
  unknown->size += more;
  writer->held_back = true;
}

int32_t zel_wmessage_unknown(zel_wmessage *writer, zel_rmessage *message) {
  if (writer == nullptr) return -1;
  if (message == nullptr)
    return _zelP_error(writer->type->registry, "wmessage_unknown null message", -1);
  if (writer->sealed) [[unlikely]]
    return sealed_error(writer, "(unknown fields)");
  keep_unknown_fields(writer, message);
  return 0;
}
