// The registry and its type tables. The registry owns every enum_def,
// message_def and field_def, and the string pools their names live in.
#include "proto.h"

#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "alloc.h"
#include "stringpool.h"
#include "varint.h"

zel_registry *_zelP_new_registry() {
  auto *registry = static_cast<zel_registry *>(_zelM_malloc(sizeof(zel_registry)));
  registry->files = _zelM_sp_new(0, nullptr);
  registry->enums = _zelM_sp_new(0, nullptr);
  registry->messages = _zelM_sp_new(0, nullptr);
  registry->builtin_file = nullptr;
  registry->serial = _zelP_new_serial();
  registry->last_message = nullptr;
  registry->spare_pages = zel_page_cache{};
  registry->stale_types = nullptr;
  return registry;
}

void _zelP_add_file(zel_registry *registry, const char *name, zel_stringpool *pool) {
  _zelM_sp_insert(registry->files, name, pool);
}

static void free_enum(void *value) {
  auto *def = static_cast<enum_def *>(value);
  _zelM_ip_delete(def->by_number);
  _zelM_si_delete(def->by_name);
  _zelM_free(def);
}

static void free_field(void *value) { _zelM_free(value); }

static void free_msg(void *value) {
  auto *def = static_cast<message_def *>(value);
  _zelM_ip_delete(def->by_number);
  _zelM_free(def->pending);
  _zelM_free(def->sorted_fields);
  _zelM_free(def->wide_memo);
  _zelM_free(def->name_index);
  _zelM_free(def->number_fields);
  _zelM_free(def->default_instance);  // a single counted block, or null
  _zelM_sp_foreach(def->by_name, free_field);
  _zelM_sp_delete(def->by_name);
  _zelM_free(def);
}

static void free_stringpool(void *value) { _zelS_delete(static_cast<zel_stringpool *>(value)); }

void zel_delete(zel_registry *registry) {
  if (registry == nullptr) return;  // like every other _delete
  // Other threads' failures on it are told apart by its serial.
  _zelP_set_error(registry, "");
  _zelM_sp_foreach(registry->enums, free_enum);
  _zelM_sp_delete(registry->enums);
  _zelM_sp_foreach(registry->messages, free_msg);
  _zelM_sp_delete(registry->messages);
  // The pools go last: the names in the other tables live in them.
  _zelM_sp_foreach(registry->files, free_stringpool);
  _zelM_sp_delete(registry->files);
  _zelH_cache_release(&registry->spare_pages);
  _zelM_free(registry);
}

uint64_t _zelP_new_serial() {
  static std::atomic<uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

message_def *_zelP_get_message_slow(zel_registry *registry, const char *name) {
  auto *def = static_cast<message_def *>(_zelM_sp_query(registry->messages, name));
  if (def != nullptr)
    std::atomic_ref<message_def *>(registry->last_message).store(def, std::memory_order_relaxed);
  return def;
}

// A new message type without fields, entered in `messages` under `hash`
// (of a name of `len` bytes).
static message_def *new_message(zel_registry *registry, const char *name, size_t len,
                                uint64_t hash) {
  auto *def = static_cast<message_def *>(_zelM_malloc(sizeof(message_def)));
  def->key = name;
  def->by_number = nullptr;
  def->by_name = _zelM_sp_new(0, nullptr);
  def->default_instance = nullptr;
  def->registry = registry;
  def->pending = nullptr;
  def->pending_size = 0;
  def->pending_count = 0;
  def->sorted_fields = nullptr;
  def->field_count = 0;
  for (const field_def *&cell : def->name_memo) cell = nullptr;
  def->wide_memo = nullptr;
  def->wide_memo_shift = 0;
  def->name_index = nullptr;
  def->name_pilots = nullptr;
  def->name_shift = 0;
  def->name_bucket_shift = 0;
  def->name_perfect = false;
  def->slot_count = 0;
  def->last_oneof = -1;
  def->last_oneof_slot = -1;
  def->edition = 0;
  def->next_stale = nullptr;
  def->stale = false;
  def->number_fields = nullptr;
  def->number_limit = 0;
  def->reserved_names = nullptr;
  def->reserved_size = 0;
  _zelP_index_keys(def);
  _zelM_sp_insert_len(registry->messages, name, len, hash, def);
  return def;
}

static message_def *get_or_new_message(zel_registry *registry, const char *name) {
  size_t len;
  const uint64_t hash = _zelM_hash_len(name, &len);
  auto *def = static_cast<message_def *>(_zelM_sp_query_len(registry->messages, name, len, hash));
  return def != nullptr ? def : new_message(registry, name, len, hash);
}

enum_def *_zelP_push_enum(zel_registry *registry, const char *name, const map_item *items,
                          int32_t count) {
  size_t len;
  const uint64_t hash = _zelM_hash_len(name, &len);
  if (_zelM_sp_query_len(registry->enums, name, len, hash) != nullptr) return nullptr;
  // The values table shares the record's block.
  const size_t values = sizeof(map_item) * static_cast<size_t>(count > 0 ? count : 0);
  static_assert(sizeof(enum_def) % alignof(map_item) == 0);
  auto *def = static_cast<enum_def *>(_zelM_malloc(sizeof(enum_def) + values));
  auto *table = reinterpret_cast<map_item *>(def + 1);
  if (values > 0) std::memcpy(table, items, values);
  def->values = table;
  def->value_count = count > 0 ? count : 0;
  def->key = name;
  def->by_number = _zelM_ip_new(items, count);
  def->by_name = _zelM_si_new(items, count);
  def->has_aliases = false;
  def->closed = false;
  def->edition = 0;
  for (int32_t i = 0; i < count && !def->has_aliases; ++i)
    def->has_aliases = _zelM_ip_query(def->by_number, items[i].id) != items[i].pointer;
  def->low_numbers = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (static_cast<uint32_t>(items[i].id) < 64) def->low_numbers |= uint64_t{1} << items[i].id;
  }
  def->default_value = zel_value{};
  // An enum without values defaults to {0, ""}: nothing reads items[0] and
  // the default name is a text, never null.
  def->default_value.e.id = count > 0 ? items[0].id : 0;
  def->default_value.e.name = count > 0 ? static_cast<const char *>(items[0].pointer) : "";
  _zelM_sp_insert_len(registry->enums, name, len, hash, def);
  return def;
}

// ---- the pending set: fields pushed since the last init, by number ----

// The slot of `number` in the pending set: the one holding it, or the empty
// one where it belongs. The set is never full (at most half its slots taken).
// Double hashing: the home and the odd step come from two different runs of
// bits of a multiplicative hash, so keys that share a home part at the next
// probe, and no choice of numbers (there are only 2^29) makes many of them
// share both and probe through one cluster.
static field_def **pending_slot(const message_def *message, int32_t number) {
  const uint32_t mask = message->pending_size - 1;
  const int32_t bits = std::countr_zero(message->pending_size);
  const uint64_t hash =
      static_cast<uint64_t>(static_cast<uint32_t>(number)) * 0x9E3779B97F4A7C15ull;
  uint32_t at = static_cast<uint32_t>(hash >> (64 - bits)) & mask;
  const uint32_t step = (static_cast<uint32_t>(hash >> (64 - 2 * bits)) & mask) | 1;
  while (message->pending[at] != nullptr && message->pending[at]->number != number)
    at = (at + step) & mask;
  return &message->pending[at];
}

static bool pending_has(const message_def *message, int32_t number) {
  return message->pending != nullptr && *pending_slot(message, number) != nullptr;
}

static void pending_add(message_def *message, field_def *field) {
  if (!message->stale) {
    message->stale = true;
    message->next_stale = message->registry->stale_types;
    message->registry->stale_types = message;
  }
  if (2 * (message->pending_count + 1) > message->pending_size) {
    field_def **old = message->pending;
    const uint32_t old_size = message->pending_size;
    message->pending_size = old_size == 0 ? 16 : 2 * old_size;
    // NOLINTNEXTLINE(bugprone-sizeof-expression): a table of pointers
    const size_t bytes = sizeof(field_def *) * message->pending_size;
    message->pending = static_cast<field_def **>(_zelM_malloc(bytes));
    std::memset(static_cast<void *>(message->pending), 0, bytes);
    for (uint32_t i = 0; i < old_size; ++i)
      if (old[i] != nullptr) *pending_slot(message, old[i]->number) = old[i];
    _zelM_free(old);
  }
  *pending_slot(message, field->number) = field;
  ++message->pending_count;
}

static void pending_clear(message_def *message) {
  _zelM_free(message->pending);
  message->pending = nullptr;
  message->pending_size = 0;
  message->pending_count = 0;
}

// What the writer needs to put a value of the field without looking at its
// type again: its key's bytes, and for integers the form of the value.
static void set_writer_form(field_def *field) {
  const field_type_info &info = _zelV_type_info(field->type);
  const int32_t wire_type = info.wire_type < 0 ? 0 : info.wire_type;
  const wire_key key = _zelV_key_bytes(field->number, wire_type);
  field->write_key = key.bytes;
  field->write_key_size = static_cast<uint8_t>(key.size);
  // Oneof members, fields without presence and packed fields take the
  // setters' general path, which applies their rules.
  const bool plain =
      field->oneof_index < 0 && !field->implicit_presence && field->label != FIELD_PACKED;
  const bool direct = plain && (info.form == FORM_VARINT64 || info.form == FORM_VARINT32 ||
                                info.form == FORM_INT32);
  field->integer_form = direct                                ? WRITE_SHORT_VARINT
                        : plain && field->type == TYPE_STRING ? WRITE_TEXT
                                                              : uint8_t{FORM_NONE};
}

// The slot of a field pushed into `message`: a new one, or the slot of the
// oneof member pushed just before it in the same oneof.
static int32_t field_slot(message_def *message, const field_def *field) {
  if (field->oneof_index >= 0 && field->oneof_index == message->last_oneof)
    return message->last_oneof_slot;
  const int32_t slot = message->slot_count++;
  message->last_oneof = field->oneof_index;
  message->last_oneof_slot = slot;
  return slot;
}

bool _zelP_push_message(zel_registry *registry, const char *name, const field_def *field,
                        zel_array *refs) {
  message_def *message = get_or_new_message(registry, name);
  // The first definition of a number or a name stays.
  if (_zelM_ip_query(message->by_number, field->number) != nullptr ||
      pending_has(message, field->number))
    return false;
  size_t name_len;
  const uint64_t name_hash = _zelM_hash_len(field->name, &name_len);
  void **cell = _zelM_sp_query_insert_len(message->by_name, field->name, name_len, name_hash);
  if (*cell != nullptr) return false;
  auto *copy = static_cast<field_def *>(_zelM_malloc(sizeof(field_def)));
  *copy = *field;
  copy->name_hash = name_hash;
  copy->name_len = name_len;
  copy->owner = message;
  copy->slot = field_slot(message, copy);
  // An unsupported type has no repeated flag either.
  const int32_t code = _zelV_type_info(copy->type).api_type;
  copy->api_type = code != 0 && _zelP_is_repeated(copy->label) ? code | ZEL_TYPE_REPEATED : code;
  set_writer_form(copy);
  *cell = copy;
  pending_add(message, copy);
  if (copy->type == TYPE_MESSAGE || copy->type == TYPE_GROUP || copy->type == TYPE_ENUM) {
    zel_value ref{};
    ref.p.first = copy;
    ref.p.second = const_cast<char *>(message->key);
    _zelA_push(refs, &ref);
  }
  return true;
}

static void count_field(void *, void *ud) { ++*static_cast<int32_t *>(ud); }

struct table_cursor {
  map_item *next;
};

static void set_table_item(void *value, void *ud) {
  auto *cursor = static_cast<table_cursor *>(ud);
  *cursor->next++ = map_item{static_cast<const field_def *>(value)->number, value};
}

static int by_number_order(const void *a, const void *b) {
  const int32_t x = static_cast<const map_item *>(a)->id;
  const int32_t y = static_cast<const map_item *>(b)->id;
  return x < y ? -1 : x > y;
}
// Rebuilds the type's by-number map, number-ordered fields and key tables
// from all fields pushed so far.
static void rebuild(message_def *message) {
  // Nothing pushed since the last build: by_number is current. A type that a
  // set declares again and again costs no rebuild each time.
  if (message->by_number != nullptr && message->pending_count == 0) return;
  pending_clear(message);
  _zelM_ip_delete(message->by_number);
  int32_t count = 0;
  _zelM_sp_foreach_ud(message->by_name, count_field, &count);
  auto *table =
      static_cast<map_item *>(_zelM_malloc(sizeof(map_item) * static_cast<size_t>(count)));
  table_cursor cursor{table};
  _zelM_sp_foreach_ud(message->by_name, set_table_item, &cursor);
  message->by_number = _zelM_ip_new(table, count);
  // The same table, sorted by number and kept with one entry per number.
  std::qsort(table, static_cast<size_t>(count), sizeof(map_item), by_number_order);
  int32_t kept = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (_zelM_ip_query(message->by_number, table[i].id) == table[i].pointer)
      table[kept++] = table[i];
  }
  _zelM_free(message->sorted_fields);
  message->sorted_fields = table;
  message->field_count = kept;
  _zelP_rebuild_wide_memo(message, count);
  _zelP_index_names(message);
  _zelP_index_keys(message);
}

message_def *_zelP_init_message(zel_registry *registry, const char *name) {
  size_t len;
  const uint64_t hash = _zelM_hash_len(name, &len);
  auto *message =
      static_cast<message_def *>(_zelM_sp_query_len(registry->messages, name, len, hash));
  if (message == nullptr) return new_message(registry, name, len, hash);
  message->last_oneof = -1;  // a later push belongs to another declaration
  rebuild(message);
  return message;
}

message_def *_zelP_declare_message(zel_registry *registry, const char *name) {
  message_def *message = get_or_new_message(registry, name);
  message->last_oneof = -1;  // a later push belongs to another declaration
  return message;
}

void _zelP_init_pending(zel_registry *registry) {
  message_def *next = registry->stale_types;
  registry->stale_types = nullptr;
  while (next != nullptr) {
    message_def *type = next;
    next = type->next_stale;
    type->next_stale = nullptr;
    type->stale = false;
    rebuild(type);
  }
}

int32_t _zelP_message_default(const message_def *message, const char *field_name, zel_value *out) {
  const auto *field = static_cast<const field_def *>(_zelM_sp_query(message->by_name, field_name));
  if (field == nullptr) {
    std::memset(static_cast<void *>(out), 0, sizeof *out);
    return -1;
  }
  *out = field->default_value;
  return field->type;
}

int32_t zel_type(zel_registry *registry, const char *type_name, const char *field_name,
                 const char **ref_name) {
  if (registry == nullptr || type_name == nullptr) return 0;
  const message_def *message = _zelP_get_message(registry, type_name);
  if (message == nullptr) return 0;
  if (field_name == nullptr) return -1;
  return _zelP_type(_zelP_find_field(message, field_name), ref_name);
}

int32_t zel_enum_id(zel_registry *registry, const char *enum_name, const char *value_name) {
  if (registry == nullptr || enum_name == nullptr || value_name == nullptr) return -1;
  const enum_def *def = _zelP_get_enum(registry, enum_name);
  if (def == nullptr) return -1;
  int32_t number = 0;
  return _zelM_si_query(def->by_name, value_name, &number) == 0 ? number : -1;
}

// ---- type resolution ----

// The enum's default pair, or the value named `text` when the enum has one.
// `text` outlives the field (a file's pool or the constant blob), and is kept
// as the default's name: an alias names the same number as an earlier value,
// but a default given by the alias reads back as the alias.
static zel_value enum_default(const enum_def *e, const char *text) {
  int32_t number;
  if (text != nullptr && text[0] != '\0' && _zelM_si_query(e->by_name, text, &number) == 0) {
    zel_value v;
    std::memset(&v, 0, sizeof v);
    v.e.id = number;
    v.e.name = text;
    return v;
  }
  return e->default_value;
}

// Records the first reference of a resolution that names no registered type.
static void unresolved(zel_unresolved *first, const zel_value *ref, const field_def *field,
                       const char *name) {
  if (first == nullptr || first->field != nullptr) return;
  first->field = field;
  first->owner = static_cast<const char *>(ref->p.second);
  first->type_name = name != nullptr ? name : "";
}

void _zelB_register_fields(zel_registry *registry, zel_array *refs, zel_unresolved *first) {
  for (int32_t i = 0; i < refs->count; ++i) {
    const zel_value *ref = _zelA_index_p(refs, i);
    auto *field = static_cast<field_def *>(ref->p.first);
    const char *name = field->type_name;
    field->type_name = nullptr;  // it may point into bytes about to be released
    if (field->type == TYPE_MESSAGE || field->type == TYPE_GROUP) {
      field->message_type = name != nullptr ? _zelP_get_message(registry, name) : nullptr;
      if (field->message_type == nullptr) unresolved(first, ref, field, name);
      continue;
    }
    const enum_def *e = name != nullptr ? _zelP_get_enum(registry, name) : nullptr;
    field->enum_type = e;
    if (e == nullptr) unresolved(first, ref, field, name);
    // An enum that is not registered has no values to take a default from:
    // the field reads as number 0 without a name, and its default text (which
    // may point into bytes about to be released) is dropped.
    if (e != nullptr) {
      field->default_value = enum_default(e, field->default_value.s.buffer);
    } else {
      std::memset(&field->default_value, 0, sizeof field->default_value);
    }
  }
}
