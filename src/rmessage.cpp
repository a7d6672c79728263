// The message reader. One pass of the tokenizer, one pass over the atoms; the
// object, its index, its arrays, copied strings and nested messages all come
// from one arena sized from the input, freed in one sweep.
#include "rmessage.h"

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstring>

#include "alloc.h"
#include "context.h"
#include "map.h"
#include "varint.h"

// What the reader does with an atom of each descriptor type, derived from
// the type's view so that the decode loop tests one byte.
enum : uint8_t {
  KIND_NONE,     // 0, group, above 18: nothing can be stored
  KIND_SCALAR,   // numbers, booleans, enums: one atom or a packed run
  KIND_STRING,   // copied when it lacks a final zero byte
  KIND_BYTES,    // always points into the input
  KIND_MESSAGE,  // decoded into the same arena
};

static constexpr auto KINDS = [] {
  struct table {
    uint8_t at[TYPE_SINT64 + 1];
  } t{};
  for (int32_t type = 0; type <= TYPE_SINT64; ++type) {
    const uint8_t view = ZEL_FIELD_TYPES[type].view;
    t.at[type] = _zelV_is_number(view) ? KIND_SCALAR
                 : view == VIEW_STRING ? KIND_STRING
                 : view == VIEW_BYTES  ? KIND_BYTES
                 : view == VIEW_MESSAGE ? KIND_MESSAGE
                                        : KIND_NONE;
  }
  return t;
}();
static_assert(KINDS.at[TYPE_STRING] == KIND_STRING && KINDS.at[TYPE_MESSAGE] == KIND_MESSAGE &&
              KINDS.at[TYPE_BYTES] == KIND_BYTES && KINDS.at[TYPE_GROUP] == KIND_NONE &&
              KINDS.at[TYPE_SINT64] == KIND_SCALAR);

static inline uint8_t kind_of(int32_t type) {
  return static_cast<uint32_t>(type) <= TYPE_SINT64 ? KINDS.at[type] : uint8_t{KIND_NONE};
}

// A repeated sub-message element {type, index} doubles as the head of a
// message record, which zel_rmessage_message hands out.
static_assert(offsetof(zel_rmessage, type) == offsetof(zel_value, p.first) &&
              offsetof(zel_rmessage, index) == offsetof(zel_value, p.second));

// The text of an empty string value. Never written through.
static char empty_text[] = "";

// The name of an enum value, or null when the number has none or the enum
// type is unresolved.
static inline const char *enum_name(const field_def *field, int32_t number) {
  const enum_def *def = field->enum_type;
  if (def == nullptr) return nullptr;
  return _zelP_enum_value_name(def, number);
}

// A number's atom (varint or fixed width, never length-delimited) in the
// stored form of its type; an enum gets its value name as well.
static inline zel_value scalar_value(const field_def *field, const wire_atom &atom) {
  zel_value value;
  // The type is in range: its kind is KIND_SCALAR.
  const uint8_t form = ZEL_FIELD_TYPES[field->type].form;
  _zelV_number_value(form, atom.low, atom.hi, &value);
  if (form == FORM_ENUM) value.e.name = enum_name(field, value.e.id);
  return value;
}

// A string value: in place when the content ends in a zero byte (the length
// then counts it), else a zero-terminated copy at `copy` (room for n + 1).
static inline zel_slice string_in_place(const char *content, int32_t n) {
  if (n == 0) return zel_slice{empty_text, 0};
  return zel_slice{const_cast<char *>(content), n};
}
static inline bool string_needs_copy(const char *content, int32_t n) {
  return n > 0 && content[n - 1] != 0;
}
static inline zel_slice string_copy(char *copy, const char *content, int32_t n) {
  std::memcpy(copy, content, static_cast<size_t>(n));
  copy[n] = 0;
  return zel_slice{copy, n};
}

static void decode(zel_rmessage *out, message_def *type, const uint8_t *bytes, int32_t size,
                   zel_heap *heap, int32_t depth);

// Decodes the content of a sub-message atom into *out (all null on failure,
// with the error text set).
static bool decode_sub(zel_rmessage *out, const field_def *field, const uint8_t *bytes,
                       const wire_atom &atom, zel_heap *heap, int32_t depth) {
  message_def *sub = field->message_type;
  const int32_t start = _zelC_start(atom);
  decode(out, sub, bytes + start, _zelC_end(atom) - start, heap, depth + 1);
  return out->type != nullptr;
}

// Records a field that cannot be decoded, with the field and its message type
// as the detail.
ZEL_COLD static void field_error(const zel_rmessage *message, const field_def *field,
                                 const char *text, const char *why) {
  _zelP_set_error_detail(message->type->registry, text, "%s: field '%s' (%d) of %s: %s", text,
                         field->name, field->number, message->type->key, why);
}

// A sub-message field that must not be followed: its type is unresolved
// (`unresolved` is the text to set then), or it lies beyond ZEL_MAX_DEPTH, so
// hostile input cannot exhaust the stack.
static inline bool refused_sub(const zel_rmessage *message, const field_def *field, int32_t depth,
                               const char *unresolved) {
  if (field->message_type == nullptr) [[unlikely]] {
    field_error(message, field, unresolved, "its message type is not registered");
    return true;
  }
  if (depth >= ZEL_MAX_DEPTH) [[unlikely]] {
    field_error(message, field, "rmessage nesting too deep", "nested too deep");
    return true;
  }
  return false;
}

// A singular field's record holds only the member it uses: a value or an
// embedded message, never the 64-byte array handle.
constexpr size_t VALUE_RECORD = offsetof(field_value, value) + sizeof(zel_value);
constexpr size_t MESSAGE_RECORD = offsetof(field_value, message) + sizeof(zel_rmessage);
static_assert(VALUE_RECORD % ZEL_HEAP_ALIGN == 0 && MESSAGE_RECORD % ZEL_HEAP_ALIGN == 0);

static inline field_value *new_record(zel_heap *heap, size_t size) {
  return static_cast<field_value *>(_zelH_alloc(heap, size));
}

// A field of label FIELD_OPTIONAL or FIELD_REQUIRED. A later occurrence
// replaces an earlier one; one that cannot be decoded leaves the earlier one.
static void read_singular(zel_rmessage *message, const field_def *field, const uint8_t *bytes,
                          const wire_atom &atom, int32_t depth) {
  const bool delimited = _zelC_wiretype(atom) == WIRETYPE_LENGTH_DELIMITED;
  const uint8_t kind = kind_of(field->type);
  if (kind == KIND_NONE || (kind == KIND_SCALAR) == delimited) [[unlikely]] {
    return field_error(message, field, "rmessage decode data error",
                       kind == KIND_NONE ? "its type cannot be decoded" : "wrong wire type");
  }
  zel_heap *heap = message->heap;
  // One probe finds or makes the index entry; an entry left without a value
  // (a field that then fails) reads as absent and iteration skips it.
  void **cell = _zelM_sp_query_insert_hash(message->index, field->name, field->name_hash);
  auto *slot = static_cast<field_value *>(*cell);
  // A hand-made schema may give one name to several fields: an entry is
  // reused only by its own field, whose record has the right shape; another
  // field of that name replaces it.
  const bool fresh = slot == nullptr || slot->field != field;
  if (kind == KIND_MESSAGE) {
    zel_rmessage sub;
    if (refused_sub(message, field, depth, "rmessage decode data error") ||
        !decode_sub(&sub, field, bytes, atom, heap, depth)) {
      return;
    }
    if (fresh) slot = new_record(heap, MESSAGE_RECORD);
    slot->message = sub;
  } else if (kind == KIND_SCALAR) {
    if (fresh) slot = new_record(heap, VALUE_RECORD);
    slot->value = scalar_value(field, atom);
  } else {
    const int32_t start = _zelC_start(atom);
    const int32_t n = _zelC_end(atom) - start;
    const char *content = reinterpret_cast<const char *>(bytes) + start;
    if (kind == KIND_STRING && string_needs_copy(content, n)) {
      // The copy shares the record's block, or has its own when the record
      // is reused.
      char *copy;
      if (fresh) {
        slot = new_record(heap, VALUE_RECORD + static_cast<size_t>(n) + 1);
        copy = reinterpret_cast<char *>(slot) + VALUE_RECORD;
      } else {
        copy = static_cast<char *>(_zelH_alloc(heap, static_cast<size_t>(n) + 1));
      }
      slot->value.s = string_copy(copy, content, n);
    } else {
      if (fresh) slot = new_record(heap, VALUE_RECORD);
      slot->value.s = kind == KIND_STRING ? string_in_place(content, n)
                                          : zel_slice{const_cast<char *>(content), n};
    }
  }
  if (fresh) {
    slot->field = field;
    *cell = slot;
  }
}

// A packed run of a scalar field appended to `array`. An empty run is valid
// and adds nothing.
static void read_packed(const zel_rmessage *message, const field_def *field, const uint8_t *bytes,
                        const wire_atom &atom, zel_array *array) {
  const int32_t start = _zelC_start(atom);
  const int32_t before = array->count;
  const int32_t result = _zelC_unpack_packed(bytes + start, _zelC_end(atom) - start,
                                             field->type, array);
  if (field->type == TYPE_ENUM) {
    for (int32_t i = before; i < array->count; ++i) {
      zel_value *element = _zelA_index_p(array, i);
      element->e.name = enum_name(field, element->e.id);
    }
  }
  if (result < 0) [[unlikely]] {
    field_error(message, field,
                array->count == 0 ? "rmessage decode packed data error"
                                  : "Unpack packed field error",
                "malformed packed run");
  }
}

// One element of a repeated field from a single atom; false when the atom
// cannot be stored.
static bool read_element(zel_rmessage *message, const field_def *field, const uint8_t *bytes,
                         const wire_atom &atom, int32_t depth, zel_array *array) {
  const uint8_t kind = kind_of(field->type);
  zel_value value;
  if (kind == KIND_SCALAR) {
    value = scalar_value(field, atom);
  } else if (kind == KIND_NONE || _zelC_wiretype(atom) != WIRETYPE_LENGTH_DELIMITED) {
    return false;
  } else if (kind == KIND_MESSAGE) {
    zel_rmessage sub;
    if (!decode_sub(&sub, field, bytes, atom, message->heap, depth)) return false;
    value.p.first = sub.type;
    value.p.second = sub.index;
  } else {
    const int32_t start = _zelC_start(atom);
    const int32_t n = _zelC_end(atom) - start;
    const char *content = reinterpret_cast<const char *>(bytes) + start;
    if (kind == KIND_STRING && string_needs_copy(content, n)) {
      char *copy = static_cast<char *>(_zelH_alloc(message->heap, static_cast<size_t>(n) + 1));
      value.s = string_copy(copy, content, n);
    } else {
      value.s = kind == KIND_STRING ? string_in_place(content, n)
                                    : zel_slice{const_cast<char *>(content), n};
    }
  }
  _zelA_push(array, &value);
  return true;
}

// A field of label FIELD_REPEATED or FIELD_PACKED. A length-delimited atom of
// a scalar field is a packed run whatever the label says; any other atom is
// one element. The field enters the index only once it holds an element, so
// a field whose atoms all failed reads as absent.
static void read_repeated(zel_rmessage *message, const field_def *field, const uint8_t *bytes,
                          const wire_atom &atom, int32_t depth) {
  const uint8_t kind = kind_of(field->type);
  const bool delimited = _zelC_wiretype(atom) == WIRETYPE_LENGTH_DELIMITED;
  const bool run = kind == KIND_SCALAR && delimited;
  if (run && _zelC_start(atom) == _zelC_end(atom)) return;
  // An unresolved element type fails like any other element that cannot be
  // stored.
  if (kind == KIND_MESSAGE && delimited &&
      refused_sub(message, field, depth, "rmessage decode repeated data error")) {
    return;
  }
  void **cell = _zelM_sp_query_insert_hash(message->index, field->name, field->name_hash);
  auto *slot = static_cast<field_value *>(*cell);
  if (slot != nullptr && slot->field != field) slot = nullptr;  // another field of that name
  zel_array fresh;
  zel_array *array;
  if (slot != nullptr) {
    array = &slot->array;
  } else {
    _zelA_open_heap(&fresh, message->heap);
    array = &fresh;
  }
  if (run) {
    read_packed(message, field, bytes, atom, array);
  } else if (!read_element(message, field, bytes, atom, depth, array) && array->count == 0) {
    field_error(message, field, "rmessage decode repeated data error", "element cannot be decoded");
  }
  if (slot == nullptr && fresh.count > 0) {
    // The handle moves into the record: its inline slots travel with it and
    // any out-of-line block is the arena's.
    slot = _zelH_new_array<field_value>(message->heap);
    slot->field = field;
    _zelA_move(&slot->array, fresh);
    *cell = slot;
  }
}

// The byte offset at which tokenizing `size` bytes stops, given that it
// stopped after `atoms` whole atoms: the shortest prefix holding that many
// whole atoms. A prefix cut inside an atom never counts it, so the count
// grows with the prefix and a binary search finds the offset, on this cold
// path only.
static int32_t stop_offset(const uint8_t *bytes, int32_t size, int32_t atoms) {
  int32_t low = 0;  // holds fewer than `atoms` whole atoms, or is the answer
  int32_t high = size;
  while (low < high) {
    const int32_t mid = low + (high - low) / 2;
    decode_context context;
    const int32_t count = _zelC_open(&context, bytes, mid);
    _zelC_close(&context);
    if ((count < 0 ? -count : count) >= atoms) {
      high = mid;
    } else {
      low = mid + 1;
    }
  }
  return low;
}

ZEL_COLD static void context_error(const message_def *type, const uint8_t *bytes, int32_t size,
                                   int32_t atoms) {
  _zelP_set_error_detail(type->registry, "rmessage decode context error",
                         "rmessage decode context error: %s: bytes cannot be split into fields "
                         "at byte offset %d of %d",
                         type->key, bytes == nullptr ? 0 : stop_offset(bytes, size, atoms), size);
}

// Fills *out = {type, index, heap}; all null when the bytes cannot be
// tokenized. The index has a slot per atom, so it never grows.
static void decode(zel_rmessage *out, message_def *type, const uint8_t *bytes, int32_t size,
                   zel_heap *heap, int32_t depth) {
  if (size == 0) {
    *out = zel_rmessage{type, _zelM_sp_new(1, heap), heap};
    return;
  }
  decode_context context;
  const int32_t count = _zelC_open(&context, bytes, size);
  if (count <= 0) [[unlikely]] {
    _zelC_close(&context);
    context_error(type, bytes, size, -count);
    *out = zel_rmessage{nullptr, nullptr, nullptr};
    return;
  }
  *out = zel_rmessage{type, _zelM_sp_new(count, heap), heap};
  const map_ip *by_number = type->by_number;
  for (int32_t i = 0; i < count; ++i) {
    const wire_atom &atom = context.atoms[i];
    const auto *field =
        static_cast<const field_def *>(_zelM_ip_query(by_number, _zelC_number(atom)));
    if (field == nullptr) continue;
    if (_zelP_is_repeated(field->label)) {
      read_repeated(out, field, bytes, atom, depth);
    } else {
      read_singular(out, field, bytes, atom, depth);
    }
  }
  _zelC_close(&context);
}

// Why zel_rmessage_new makes nothing: the type is unknown, or the slice
// holds no bytes it could read.
ZEL_COLD static zel_rmessage *new_failed(zel_registry *registry, const char *type_name,
                                         const zel_slice *slice) {
  if (type_name == nullptr) {
    _zelP_set_error_detail(registry, "Proto not found", "Proto not found: null type name");
  } else if (_zelP_get_message(registry, type_name) == nullptr) {
    _zelP_set_error_detail(registry, "Proto not found", "Proto not found: no message type '%s'",
                           type_name);
  } else {
    _zelP_set_error_detail(registry, "rmessage decode context error",
                           "rmessage decode context error: %s: %s", type_name,
                           slice == nullptr ? "null slice"
                           : slice->len < 0 ? "negative length"
                                            : "null buffer");
  }
  return nullptr;
}

zel_rmessage *zel_rmessage_new(zel_registry *registry, const char *type_name,
                               const zel_slice *slice) {
  if (registry == nullptr) return nullptr;
  if (type_name == nullptr) [[unlikely]] return new_failed(registry, type_name, slice);
  message_def *type = _zelP_get_message(registry, type_name);
  if (type == nullptr || slice == nullptr || slice->len < 0 ||
      (slice->buffer == nullptr && slice->len != 0)) [[unlikely]] {
    return new_failed(registry, type_name, slice);
  }
  zel_heap *heap = _zelH_new_cached(&registry->spare_pages, slice->len);
  zel_rmessage record;
  decode(&record, type, reinterpret_cast<const uint8_t *>(slice->buffer), slice->len, heap, 0);
  if (record.type == nullptr) {
    _zelH_delete_cached(&registry->spare_pages, heap);
    return nullptr;
  }
  auto *message = _zelH_new_array<zel_rmessage>(heap);
  *message = record;
  return message;
}

void zel_rmessage_delete(zel_rmessage *message) {
  if (message == nullptr) return;
  _zelH_delete_cached(&message->type->registry->spare_pages, message->heap);  // holds the message
}

// ---- accessors ----

// The record of a field present, or null. `hash` is the key's hash, reused
// for the type's field map when the field is absent.
static inline field_value *present(const zel_rmessage *message, const char *key, uint64_t hash) {
  if (message->index == nullptr) return nullptr;
  return static_cast<field_value *>(_zelM_sp_query_hash(message->index, key, hash));
}

// All 16 bytes zero. `zel_value{}` makes the first member zero; the enum
// view's name pointer lies beyond it, and a compiler need not clear it.
static inline void clear_value(zel_value *value) { std::memset(value, 0, sizeof *value); }

// The value that `key`/`element` reads as and the field's descriptor type;
// -1 with a zeroed value for a key the type does not declare.
static int32_t lookup(const zel_rmessage *message, const char *key, int32_t element,
                      zel_value *out) {
  const uint64_t hash = _zelM_hash(key);
  const field_def *field;
  if (const field_value *slot = present(message, key, hash)) {
    field = slot->field;
    if (!_zelP_is_repeated(field->label)) {
      *out = slot->value;
      return field->type;
    }
    if (static_cast<uint32_t>(element) < static_cast<uint32_t>(slot->array.count)) {
      _zelA_index(&slot->array, element, out);
      return field->type;
    }
  } else {
    field = static_cast<const field_def *>(_zelM_sp_query_hash(message->type->by_name, key, hash));
    if (field == nullptr) {
      clear_value(out);
      return -1;
    }
  }
  // An unresolved enum has no default pair to read.
  if (field->type == TYPE_ENUM && field->enum_type == nullptr) {
    clear_value(out);
  } else {
    *out = field->default_value;
  }
  return field->type;
}

// Records why an accessor read nothing: a null key (`text` then names the
// operation and is set alone), a key the type does not declare (`type` -1),
// or a field whose type does not fit the accessor.
ZEL_COLD static void accessor_error(const zel_rmessage *message, const char *key, int32_t type,
                                    const char *text) {
  zel_registry *registry = message->type->registry;
  if (key == nullptr) return _zelP_set_error(registry, text);
  if (type < 0) {
    return _zelP_set_error_detail(registry, text, "%s: no field '%s' in %s", text, key,
                                  message->type->key);
  }
  _zelP_set_error_detail(registry, text, "%s: field '%s' of %s is of type %s", text, key,
                         message->type->key, _zelR_type_name(type));
}

uint32_t zel_rmessage_integer(zel_rmessage *message, const char *key, int32_t element,
                              uint32_t *hi) {
  zel_value value;
  int32_t type = -1;
  if (message != nullptr && key != nullptr) [[likely]] {
    type = lookup(message, key, element, &value);
    if (_zelR_fits(type, FITS_INTEGER)) [[likely]] {
      if (type == TYPE_ENUM) {
        if (hi != nullptr) *hi = 0;
        return static_cast<uint32_t>(value.e.id);
      }
      if (hi != nullptr) *hi = value.i.hi;
      return value.i.low;
    }
  }
  if (hi != nullptr) *hi = 0;
  if (message == nullptr) return 0;
  accessor_error(message, key, type,
                 key == nullptr ? "rmessage_integer null key"
                 : type < 0     ? "rmessage_integer query key error"
                                : "rmessage_integer field type mismatch");
  return 0;
}

double zel_rmessage_real(zel_rmessage *message, const char *key, int32_t element) {
  if (message == nullptr) return 0.0;
  if (key == nullptr) [[unlikely]] {
    accessor_error(message, key, 0, "rmessage_real null key");
    return 0.0;
  }
  zel_value value;
  const int32_t type = lookup(message, key, element, &value);
  if (!_zelR_fits(type, FITS_REAL)) [[unlikely]] {
    // The bits of another type's value are no double.
    accessor_error(message, key, type,
                   type < 0 ? "rmessage_real query key error"
                            : "rmessage_real field type mismatch");
    return 0.0;
  }
  return value.real;
}

const char *zel_rmessage_string(zel_rmessage *message, const char *key, int32_t element,
                                int32_t *length) {
  if (length != nullptr) *length = 0;
  if (message == nullptr) return nullptr;
  if (key == nullptr) [[unlikely]] {
    accessor_error(message, key, 0, "rmessage_string null key");
    return nullptr;
  }
  zel_value value;
  const int32_t type = lookup(message, key, element, &value);
  if (type == TYPE_ENUM) {
    // Null for a number without a name in the enum.
    const char *name = value.e.name;
    if (name != nullptr && length != nullptr) *length = static_cast<int32_t>(std::strlen(name));
    return name;
  }
  if (!_zelR_fits(type, FITS_TEXT)) [[unlikely]] {
    // Other types hold no text: their value bits are not a pointer.
    accessor_error(message, key, type,
                   type < 0 ? "rmessage_string query key error"
                            : "rmessage_string field type mismatch");
    return nullptr;
  }
  if (length != nullptr) *length = value.s.len;
  return value.s.buffer;
}

// The default instance of a message type: made on first request and
// published once with a compare-and-swap, so that threads sharing the
// registry all get the same record; a thread that loses the race frees its
// copy. The registry frees the winner with the type.
static zel_rmessage *default_instance(message_def *type) {
  static_assert(std::atomic_ref<zel_rmessage *>::required_alignment <= alignof(zel_rmessage *));
  std::atomic_ref<zel_rmessage *> cell(type->default_instance);
  zel_rmessage *instance = cell.load(std::memory_order_acquire);
  if (instance != nullptr) [[likely]] return instance;
  auto *made = static_cast<zel_rmessage *>(_zelM_malloc(sizeof(zel_rmessage)));
  *made = zel_rmessage{type, nullptr, nullptr};
  if (cell.compare_exchange_strong(instance, made, std::memory_order_acq_rel,
                                   std::memory_order_acquire)) {
    return made;
  }
  _zelM_free(made);  // another thread published first; `instance` is its record
  return instance;
}

zel_rmessage *zel_rmessage_message(zel_rmessage *message, const char *key, int32_t element) {
  if (message == nullptr) return nullptr;
  if (key == nullptr) [[unlikely]] {
    accessor_error(message, key, 0, "rmessage_message null key");
    return nullptr;
  }
  const uint64_t hash = _zelM_hash(key);
  const field_def *field;
  if (field_value *slot = present(message, key, hash)) {
    field = slot->field;
    if (field->type == TYPE_MESSAGE) {
      if (!_zelP_is_repeated(field->label)) return &slot->message;
      if (static_cast<uint32_t>(element) < static_cast<uint32_t>(slot->array.count)) {
        // The element's pair {type, index} is the head of a message record.
        return reinterpret_cast<zel_rmessage *>(_zelA_index_p(&slot->array, element));
      }
      // An element outside the field reads as the default, like an absent field.
    }
  } else {
    field = static_cast<const field_def *>(_zelM_sp_query_hash(message->type->by_name, key, hash));
  }
  if (field == nullptr || field->message_type == nullptr) [[unlikely]] {
    zel_registry *registry = message->type->registry;
    const char *text = "Invalid key for sub-message";
    if (field == nullptr) {
      _zelP_set_error_detail(registry, text, "%s: no field '%s' in %s", text, key,
                             message->type->key);
    } else {
      _zelP_set_error_detail(registry, text, "%s: field '%s' of %s is %s", text, key,
                             message->type->key,
                             field->type == TYPE_MESSAGE ? "of an unregistered message type"
                                                         : _zelR_type_name(field->type));
    }
    return nullptr;
  }
  return default_instance(field->message_type);
}

int32_t zel_rmessage_size(zel_rmessage *message, const char *key) {
  if (message == nullptr) return 0;
  if (key == nullptr) [[unlikely]] {
    accessor_error(message, key, 0, "rmessage_size null key");
    return 0;
  }
  const uint64_t hash = _zelM_hash(key);
  const field_value *slot = present(message, key, hash);
  if (slot == nullptr) {
    // Absent reads as 0 silently; a key the type does not declare is a mistake.
    if (_zelM_sp_query_hash(message->type->by_name, key, hash) == nullptr) [[unlikely]] {
      accessor_error(message, key, -1, "rmessage_size query key error");
    }
    return 0;
  }
  return _zelP_is_repeated(slot->field->label) ? slot->array.count : 1;
}

int32_t zel_rmessage_next(zel_rmessage *message, const char **key) {
  if (key == nullptr) {
    if (message != nullptr) accessor_error(message, nullptr, 0, "rmessage_next null key");
    return 0;
  }
  if (message == nullptr || message->index == nullptr) {
    *key = nullptr;
    return 0;
  }
  const auto *slot = static_cast<const field_value *>(_zelM_sp_next(message->index, key));
  return slot != nullptr ? _zelP_type(slot->field, nullptr) : 0;
}
