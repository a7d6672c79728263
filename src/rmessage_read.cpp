// The reader's accessors: each field's value by name or by handle, read
// from a decoded message's table; strings copied once when they lack a
// final zero byte.
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstring>

#include "alloc.h"
#include "rmessage.h"

// The name of an enum value, or null when the number has none or the enum
// type is unresolved.
static inline const char *enum_name(const field_def *field, int32_t number) {
  const enum_def *def = field->enum_type;
  if (def == nullptr) return nullptr;
  return _zelP_enum_value_name(def, number);
}

// ---- accessors ----

// All 16 bytes zero. Never written through.
static zel_value zero_value;

// What `key`/`element` reads as: the value and the field it belongs to (null
// for a key the type does not declare, with a zero value), and whether the
// value was decoded (else it is the field's default).
struct found_value {
  zel_value *value;
  const field_def *field;
  bool stored;
};

// What `field` (null: a key the type does not declare) reads as.
static inline found_value lookup(zel_rmessage *message, const field_def *field, int32_t element) {
  if (field == nullptr) return found_value{&zero_value, nullptr, false};
  if (reader_slot *slot = _zelR_present(message, field)) {
    field = slot->field;  // fields sharing a name share the slot; the last one stored wins
    if (!_zelP_is_repeated(field->label)) return found_value{&slot->value, field, true};
    // A list enters its slot with its first value and only grows.
    ZEL_ASSERT(slot->list.count > 0 && slot->list.count <= slot->list.capacity);
    if (static_cast<uint32_t>(element) < static_cast<uint32_t>(slot->list.count)) {
      return found_value{_zelR_element(slot->list, field->type, element), field, true};
    }
  }
  // An unresolved enum has no default pair to read.
  if (field->type == TYPE_ENUM && field->enum_type == nullptr) {
    return found_value{&zero_value, field, false};
  }
  return found_value{const_cast<zel_value *>(&field->default_value), field, false};
}

const zel_value *_zelR_general_value(zel_rmessage *message, const field_def *field,
                                     int32_t element) {
  return lookup(message, field, element).value;
}

static inline int32_t type_of(const found_value &found) {
  return found.field != nullptr ? found.field->type : -1;
}

// The fast twin of lookup, for the reads by name and by handle: the value `field`
// (of the message's type) reads as when the message's table is indexed by
// slot and the slot holds the field, or no field (then the field's
// default). Null in every other case (a hashed or empty table, a slot
// holding another member of the field's oneof, an element outside a
// repeated field), which lookup answers. The handle tests hold both to the
// same results; ZEL_GENERAL_PATHS_ONLY turns this path off.
static inline const zel_value *direct_value(const zel_rmessage *message, const field_def *field,
                                            int32_t element) {
  if (ZEL_FAST_PATHS &&
      static_cast<uint32_t>(field->slot) < static_cast<uint32_t>(message->slot_count) &&
      message->hashed_shift == 0) [[likely]] {
    const reader_slot &slot = _zelR_slots(message)[field->slot];
    if (slot.field == field) {
      if (!_zelP_is_repeated(field->label)) return &slot.value;
      if (static_cast<uint32_t>(element) < static_cast<uint32_t>(slot.list.count))
        return _zelR_element(slot.list, field->type, element);
    } else if (slot.field == nullptr) {
      return &field->default_value;
    }
  }
  return nullptr;
}

// The descriptor types whose values the fast reads by handle take as they
// are: integers (an enum's number, decoded or the default's, is the low
// word; its high word reads as 0), reals, texts.
constexpr uint32_t DIRECT_INTEGER = _zelV_fits_mask(FITS_INTEGER);
constexpr uint32_t DIRECT_REAL = _zelV_fits_mask(FITS_REAL);
constexpr uint32_t DIRECT_TEXT = uint32_t{1} << TYPE_STRING | uint32_t{1} << TYPE_BYTES;
static inline bool direct_type(const field_def *field, uint32_t types) {
  return static_cast<uint32_t>(field->type) < 32 && ((types >> field->type) & 1) != 0;
}

// The field of a handle used on `message` (not null), or null with the
// reason stored.
static inline const field_def *handle_on(const zel_rmessage *message, const zel_field *handle) {
  return _zelP_handle_of(message->type, handle);
}

// Records why an accessor read nothing: a null key (`text` then names the
// operation and is set alone), a key the type does not declare (`type` -1),
// or a field whose type does not fit the accessor.
ZEL_COLD void _zelR_accessor_error(const zel_rmessage *message, const char *key, int32_t type,
                                   const char *text) {
  zel_registry *registry = message->type->registry;
  if (key == nullptr) return _zelP_set_error(registry, text);
  if (type < 0) {
    return _zelP_set_error_detail(registry, text, "%s: no field '%s' in %s", text, key,
                                  message->type->key);
  }
  _zelP_set_error_detail(registry, text, "%s: field '%s' of %s is of type %s", text, key,
                         message->type->key, _zelV_type_name(type));
}

// The accessors by name and by handle share one body each: `field` is the
// field found (null for a key the type does not declare), `key` the name
// their error texts give.
static inline uint32_t integer_of(zel_rmessage *message, const field_def *field, const char *key,
                                  int32_t element, uint32_t *hi) {
  const found_value found = lookup(message, field, element);
  const int32_t type = type_of(found);
  if (_zelV_fits(type, FITS_INTEGER)) [[likely]] {
    if (type == TYPE_ENUM) {
      if (hi != nullptr) *hi = 0;
      return static_cast<uint32_t>(found.value->e.id);
    }
    if (hi != nullptr) *hi = found.value->i.hi;
    return found.value->i.low;
  }
  if (hi != nullptr) *hi = 0;
  _zelR_accessor_error(
      message, key, type,
      type < 0 ? "rmessage_integer query key error" : "rmessage_integer field type mismatch");
  return 0;
}

// integer_of behind its fast twin: the reads by name and by handle.
static inline uint32_t integer_read(zel_rmessage *message, const field_def *field, const char *key,
                                    int32_t element, uint32_t *hi) {
  const zel_value *value = field != nullptr ? direct_value(message, field, element) : nullptr;
  if (value != nullptr && direct_type(field, DIRECT_INTEGER)) [[likely]] {
    static_assert(offsetof(zel_value, e.id) == offsetof(zel_value, i.low));
    if (hi != nullptr) *hi = field->type == TYPE_ENUM ? 0 : value->i.hi;
    return value->i.low;
  }
  return integer_of(message, field, key, element, hi);
}

// The reads below in two halves: the fast one, inline, calls nothing (the
// memo's field or the handle's, read through the fast twin), so that it
// keeps no registers; the whole read, out of line, answers the rest.
// `hit` is the memo's field for `key` (integer_missed reads a key the memo
// does not hold); neither `message` nor `key` is null (integer_misuse
// answers those).
[[gnu::noinline]] static uint32_t integer_by_name(zel_rmessage *message, const char *key,
                                                  const field_def *hit, int32_t element,
                                                  uint32_t *hi) {
  return integer_read(message, hit, key, element, hi);
}
[[gnu::noinline]] static uint32_t integer_missed(zel_rmessage *message, const char *key,
                                                 int32_t element, uint32_t *hi) {
  return integer_read(message, _zelP_find_field_slow(message->type, key), key, element, hi);
}
[[gnu::cold, gnu::noinline]] static uint32_t integer_misuse(zel_rmessage *message, const char *key,
                                                            uint32_t *hi) {
  if (hi != nullptr) *hi = 0;
  if (message != nullptr) _zelR_accessor_error(message, key, -1, "rmessage_integer null key");
  return 0;
}

[[gnu::noinline]] static uint32_t integer_by_handle(zel_rmessage *message, const zel_field *handle,
                                                    int32_t element, uint32_t *hi) {
  const field_def *field = message != nullptr ? handle_on(message, handle) : nullptr;
  if (field == nullptr) [[unlikely]] {
    if (hi != nullptr) *hi = 0;
    return 0;
  }
  return integer_read(message, field, field->name, element, hi);
}

// The value a fast half reads for `field` (null: none, or it takes the
// whole read), and the field of a handle used on its own type (else null).
static inline const zel_value *direct_of(const zel_rmessage *message, const field_def *field,
                                         int32_t element, uint32_t types) {
  if (field == nullptr) return nullptr;
  const zel_value *value = direct_value(message, field, element);
  return value != nullptr && direct_type(field, types) ? value : nullptr;
}
static inline const field_def *own_handle(const zel_rmessage *message, const zel_field *handle) {
  const field_def *field = _zelP_handle_field(handle);
  return field != nullptr && field->owner == message->type ? field : nullptr;
}
static inline uint32_t direct_integer(const field_def *field, const zel_value *value,
                                      uint32_t *hi) {
  if (hi != nullptr) *hi = field->type == TYPE_ENUM ? 0 : value->i.hi;
  return value->i.low;
}

uint32_t zel_rmessage_integer(zel_rmessage *message, const char *key, int32_t element,
                              uint32_t *hi) {
  if (message != nullptr && key != nullptr) [[likely]] {
    const field_def *field = _zelP_memo_hit(message->type, key);
    if (field == nullptr) return integer_missed(message, key, element, hi);
    if (const zel_value *value = direct_of(message, field, element, DIRECT_INTEGER))
      return direct_integer(field, value, hi);
    return integer_by_name(message, key, field, element, hi);
  }
  return integer_misuse(message, key, hi);
}

uint32_t zel_rmessage_field_integer(zel_rmessage *message, const zel_field *handle, int32_t element,
                                    uint32_t *hi) {
  if (message != nullptr) [[likely]] {
    const field_def *field = own_handle(message, handle);
    if (const zel_value *value = direct_of(message, field, element, DIRECT_INTEGER))
      return direct_integer(field, value, hi);
  }
  return integer_by_handle(message, handle, element, hi);
}

static inline double real_of(zel_rmessage *message, const field_def *field, const char *key,
                             int32_t element) {
  const found_value found = lookup(message, field, element);
  const int32_t type = type_of(found);
  if (!_zelV_fits(type, FITS_REAL)) [[unlikely]] {
    // The bits of another type's value are no double.
    _zelR_accessor_error(
        message, key, type,
        type < 0 ? "rmessage_real query key error" : "rmessage_real field type mismatch");
    return 0.0;
  }
  return found.value->real;
}

// real_of behind its fast twin: the reads by name and by handle.
static inline double real_read(zel_rmessage *message, const field_def *field, const char *key,
                               int32_t element) {
  const zel_value *value = field != nullptr ? direct_value(message, field, element) : nullptr;
  if (value != nullptr && direct_type(field, DIRECT_REAL)) [[likely]]
    return value->real;
  return real_of(message, field, key, element);
}

[[gnu::noinline]] static double real_by_name(zel_rmessage *message, const char *key,
                                             const field_def *hit, int32_t element) {
  if (message == nullptr) return 0.0;
  if (key == nullptr) [[unlikely]] {
    _zelR_accessor_error(message, key, 0, "rmessage_real null key");
    return 0.0;
  }
  const field_def *field = hit != nullptr ? hit : _zelP_find_field_slow(message->type, key);
  return real_read(message, field, key, element);
}

[[gnu::noinline]] static double real_by_handle(zel_rmessage *message, const zel_field *handle,
                                               int32_t element) {
  const field_def *field = message != nullptr ? handle_on(message, handle) : nullptr;
  if (field == nullptr) [[unlikely]]
    return 0.0;
  return real_read(message, field, field->name, element);
}

double zel_rmessage_real(zel_rmessage *message, const char *key, int32_t element) {
  const field_def *field = nullptr;
  if (message != nullptr && key != nullptr) [[likely]] {
    field = _zelP_memo_hit(message->type, key);
    if (const zel_value *value = direct_of(message, field, element, DIRECT_REAL))
      return value->real;
  }
  return real_by_name(message, key, field, element);
}

double zel_rmessage_field_real(zel_rmessage *message, const zel_field *handle, int32_t element) {
  if (message != nullptr) [[likely]] {
    if (const zel_value *value =
            direct_of(message, own_handle(message, handle), element, DIRECT_REAL))
      return value->real;
  }
  return real_by_handle(message, handle, element);
}

// The first read of a string that still points at input without a final
// zero byte makes its zero-terminated copy in the message's arena, once,
// and publishes it: the copy's address, then its length (no longer below
// 0) with release order, so that a thread that reads the length with
// acquire order and finds it at 0 or above finds the copy's address too.
// Threads may read one message at once, so the copies of one arena are made
// under a lock (one of a few, picked by the arena's address): nothing else
// takes memory from an arena once its message is decoded.
namespace {
constexpr uint32_t COPY_LOCKS = 16;
std::atomic_flag copy_locks[COPY_LOCKS];

struct copy_lock {
  std::atomic_flag &flag;
  explicit copy_lock(const zel_heap *heap)
      : flag(copy_locks[(reinterpret_cast<uintptr_t>(heap) >> 6) % COPY_LOCKS]) {
    while (flag.test_and_set(std::memory_order_acquire)) {}
  }
  ~copy_lock() { flag.clear(std::memory_order_release); }
  copy_lock(const copy_lock &) = delete;
  copy_lock &operator=(const copy_lock &) = delete;
};
}  // namespace

ZEL_COLD static void copy_string(const zel_rmessage *message, zel_value *value) {
  const copy_lock lock(message->heap);
  std::atomic_ref<int32_t> len(value->s.len);
  const int32_t stored = len.load(std::memory_order_relaxed);
  if (stored >= 0) return;  // another thread copied it meanwhile
  const int32_t n = ~stored;
  auto *copy = static_cast<char *>(_zelH_alloc(message->heap, static_cast<size_t>(n) + 1));
  std::memcpy(copy, std::atomic_ref<char *>(value->s.buffer).load(std::memory_order_relaxed),
              static_cast<size_t>(n));
  copy[n] = 0;
  std::atomic_ref<char *>(value->s.buffer).store(copy, std::memory_order_relaxed);
  len.store(n, std::memory_order_release);
}

static inline void own_string(const zel_rmessage *message, zel_value *value) {
  if (std::atomic_ref<int32_t>(value->s.len).load(std::memory_order_acquire) >= 0) [[likely]]
    return;
  copy_string(message, value);
}

// The text a decoded (or default) string value holds, copied first when
// `terminated` asks for a final zero byte it lacks.
static inline const char *text_of(zel_rmessage *message, zel_value *value, int32_t *length,
                                  bool terminated) {
  if (terminated) own_string(message, value);
  // The length first: at 0 or above, the address read after it is final.
  const int32_t len = std::atomic_ref<int32_t>(value->s.len).load(std::memory_order_acquire);
  if (length != nullptr) *length = len >= 0 ? len : ~len;
  return std::atomic_ref<char *>(value->s.buffer).load(std::memory_order_relaxed);
}

// The text of a string or bytes field, an enum value's name, or null (with
// the accessor's error), for zel_rmessage_string and the read by handle
// (`terminated`: a string without a final zero byte is copied first) and
// _zelR_text (never copied).
static const char *string_of(zel_rmessage *message, const field_def *field, const char *key,
                             int32_t element, int32_t *length, bool terminated) {
  const found_value found = lookup(message, field, element);
  const int32_t type = type_of(found);
  if (type == TYPE_ENUM) {
    // Null for a number without a name in the enum.
    const char *name =
        found.stored ? enum_name(found.field, found.value->e.id) : found.value->e.name;
    if (name != nullptr && length != nullptr) *length = static_cast<int32_t>(std::strlen(name));
    return name;
  }
  if (!_zelV_fits(type, FITS_TEXT)) [[unlikely]] {
    // Other types hold no text: their value bits are not a pointer.
    _zelR_accessor_error(
        message, key, type,
        type < 0 ? "rmessage_string query key error" : "rmessage_string field type mismatch");
    return nullptr;
  }
  if (!found.stored) {
    if (length != nullptr) *length = found.value->s.len;
    return found.value->s.buffer;
  }
  return text_of(message, found.value, length, terminated);
}

// string_of behind its fast twin: the reads by name and by handle.
static inline const char *string_read(zel_rmessage *message, const field_def *field,
                                      const char *key, int32_t element, int32_t *length,
                                      bool terminated) {
  const zel_value *value = field != nullptr ? direct_value(message, field, element) : nullptr;
  if (value != nullptr && direct_type(field, DIRECT_TEXT)) [[likely]] {
    // A default's slice is never below 0, so only a decoded text is copied.
    return text_of(message, const_cast<zel_value *>(value), length, terminated);
  }
  if (length != nullptr) *length = 0;
  return string_of(message, field, key, element, length, terminated);
}

// zel_rmessage_string and _zelR_text by name.
static const char *string_by_name(zel_rmessage *message, const char *key, int32_t element,
                                  int32_t *length, bool terminated) {
  if (length != nullptr) *length = 0;
  if (message == nullptr) return nullptr;
  if (key == nullptr) [[unlikely]] {
    _zelR_accessor_error(message, key, 0, "rmessage_string null key");
    return nullptr;
  }
  return string_read(message, _zelP_find_field(message->type, key), key, element, length,
                     terminated);
}

const char *zel_rmessage_string(zel_rmessage *message, const char *key, int32_t element,
                                int32_t *length) {
  return string_by_name(message, key, element, length, true);
}

const char *_zelR_text(zel_rmessage *message, const char *key, int32_t element, int32_t *length) {
  return string_by_name(message, key, element, length, false);
}

const char *zel_rmessage_field_string(zel_rmessage *message, const zel_field *handle,
                                      int32_t element, int32_t *length) {
  const field_def *field = message != nullptr ? handle_on(message, handle) : nullptr;
  if (field == nullptr) [[unlikely]] {
    if (length != nullptr) *length = 0;
    return nullptr;
  }
  return string_read(message, field, field->name, element, length, true);
}

// The default instance of a message type: made on first request and
// published once with a compare-and-swap, so that threads sharing the
// registry all get the same record; a thread that loses the race frees its
// copy. The registry frees the winner with the type.
static zel_rmessage *default_instance(message_def *type) {
  static_assert(std::atomic_ref<zel_rmessage *>::required_alignment <= alignof(zel_rmessage *));
  std::atomic_ref<zel_rmessage *> cell(type->default_instance);
  zel_rmessage *instance = cell.load(std::memory_order_acquire);
  if (instance != nullptr) [[likely]]
    return instance;
  auto *made = static_cast<zel_rmessage *>(_zelM_malloc(sizeof(zel_rmessage)));
  *made = zel_rmessage{type, nullptr, 0, 0, nullptr};
  if (cell.compare_exchange_strong(instance, made, std::memory_order_acq_rel,
                                   std::memory_order_acquire)) {
    return made;
  }
  _zelM_free(made);  // another thread published first; `instance` is its record
  return instance;
}

// Records why zel_rmessage_message found no message field under `key`.
ZEL_COLD static void message_error(const zel_rmessage *message, const char *key,
                                   const field_def *field) {
  zel_registry *registry = message->type->registry;
  const char *text = "Invalid key for sub-message";
  if (field == nullptr) {
    return _zelP_set_error_detail(registry, text, "%s: no field '%s' in %s", text, key,
                                  message->type->key);
  }
  _zelP_set_error_detail(
      registry, text, "%s: field '%s' of %s is %s", text, key, message->type->key,
      field->type == TYPE_MESSAGE || field->type == TYPE_GROUP ? "of an unregistered message type"
                                                               : _zelV_type_name(field->type));
}

static zel_rmessage *message_of(zel_rmessage *message, const field_def *field, const char *key,
                                int32_t element) {
  if (field == nullptr) [[unlikely]] {
    message_error(message, key, field);
    return nullptr;
  }
  if (const reader_slot *slot = _zelR_present(message, field)) {
    field = slot->field;
    static_assert(TYPE_MESSAGE == TYPE_GROUP + 1);
    if (static_cast<uint32_t>(field->type - TYPE_GROUP) <= 1) {  // a message or a group
      if (!_zelP_is_repeated(field->label)) return slot->message;
      if (static_cast<uint32_t>(element) < static_cast<uint32_t>(slot->list.count)) {
        return static_cast<zel_rmessage *>(
            _zelR_element(slot->list, TYPE_MESSAGE, element)->p.first);
      }
      // An element outside the field reads as the default, like an absent field.
    }
  }
  if (field->message_type == nullptr) [[unlikely]] {
    message_error(message, key, field);
    return nullptr;
  }
  return default_instance(field->message_type);
}

// The fast twin of message_of: the sub-message `field` (of the message's
// type) holds in a table indexed by slot, or null, which message_of
// answers (an absent field, an element outside the field, a hashed or
// empty table, another member of the field's oneof).
static inline zel_rmessage *direct_message(const zel_rmessage *message, const field_def *field,
                                           int32_t element) {
  if (!ZEL_FAST_PATHS || field == nullptr ||
      static_cast<uint32_t>(field->slot) >= static_cast<uint32_t>(message->slot_count) ||
      message->hashed_shift != 0) {
    return nullptr;
  }
  const reader_slot &slot = _zelR_slots(message)[field->slot];
  static_assert(TYPE_MESSAGE == TYPE_GROUP + 1);
  if (slot.field != field || static_cast<uint32_t>(field->type - TYPE_GROUP) > 1) return nullptr;
  if (!_zelP_is_repeated(field->label)) return slot.message;
  if (static_cast<uint32_t>(element) >= static_cast<uint32_t>(slot.list.count)) return nullptr;
  return static_cast<zel_rmessage *>(_zelR_element(slot.list, TYPE_MESSAGE, element)->p.first);
}

[[gnu::noinline]] static zel_rmessage *message_by_name(zel_rmessage *message, const char *key,
                                                       int32_t element) {
  if (message == nullptr) return nullptr;
  if (key == nullptr) [[unlikely]] {
    _zelR_accessor_error(message, key, 0, "rmessage_message null key");
    return nullptr;
  }
  return message_of(message, _zelP_find_field(message->type, key), key, element);
}

zel_rmessage *zel_rmessage_message(zel_rmessage *message, const char *key, int32_t element) {
  if (message != nullptr && key != nullptr) [[likely]] {
    zel_rmessage *sub = direct_message(message, _zelP_memo_hit(message->type, key), element);
    if (sub != nullptr) return sub;
  }
  return message_by_name(message, key, element);
}

[[gnu::noinline]] static zel_rmessage *message_by_handle(zel_rmessage *message,
                                                         const zel_field *handle, int32_t element) {
  const field_def *field = message != nullptr ? handle_on(message, handle) : nullptr;
  return field != nullptr ? message_of(message, field, field->name, element) : nullptr;
}

zel_rmessage *zel_rmessage_field_message(zel_rmessage *message, const zel_field *handle,
                                         int32_t element) {
  if (message != nullptr) [[likely]] {
    zel_rmessage *sub = direct_message(message, own_handle(message, handle), element);
    if (sub != nullptr) return sub;
  }
  return message_by_handle(message, handle, element);
}

static inline int32_t size_of(zel_rmessage *message, const field_def *field) {
  const reader_slot *slot = _zelR_present(message, field);
  if (slot == nullptr) return 0;
  return _zelP_is_repeated(slot->field->label) ? slot->list.count : 1;
}

int32_t zel_rmessage_size(zel_rmessage *message, const char *key) {
  if (message == nullptr) return 0;
  if (key == nullptr) [[unlikely]] {
    _zelR_accessor_error(message, key, 0, "rmessage_size null key");
    return 0;
  }
  const field_def *field = _zelP_find_field(message->type, key);
  if (field == nullptr) [[unlikely]] {
    // Absent reads as 0 silently; a key the type does not declare is a mistake.
    _zelR_accessor_error(message, key, -1, "rmessage_size query key error");
    return 0;
  }
  return size_of(message, field);
}

int32_t zel_rmessage_field_size(zel_rmessage *message, const zel_field *handle) {
  const field_def *field = message != nullptr ? handle_on(message, handle) : nullptr;
  return field != nullptr ? size_of(message, field) : 0;
}
