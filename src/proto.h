// The registry and its type tables: message_def, field_def and enum_def, the
// descriptor type and label codes, and the registry's error slot.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

#include "alloc.h"
#include "array.h"
#include "map.h"
#include "wire.h"
#include "zel.h"

// The editions of the files types come from, numbered as
// google.protobuf.Edition: a file's "syntax" proto2 (or none) and proto3
// stand for the first two, "editions" files give theirs in "edition".
enum : int32_t {
  ZEL_EDITION_PROTO2 = 998,
  ZEL_EDITION_PROTO3 = 999,
  ZEL_EDITION_2023 = 1000,
};

// field_def::integer_form of a field whose values below 2^31 zel_wmessage_integer
// writes at once as the varint of their low half, and of a string field
// written at once.
constexpr uint8_t WRITE_SHORT_VARINT = 0xFE;
constexpr uint8_t WRITE_TEXT = 0xFF;

// Internal field labels: the descriptor label minus 1, and FIELD_PACKED for a
// field whose options say packed.
enum : int32_t {
  FIELD_OPTIONAL = 0,
  FIELD_REQUIRED = 1,
  FIELD_REPEATED = 2,
  FIELD_PACKED = 3,
};

// A new registry with empty tables and no built-in schema; zel_new, on the
// loader side, makes one and loads the schema into it. Release it with
// zel_delete.
[[nodiscard]] zel_registry *_zelP_new_registry();

// A number no other registry of this process has had, from an atomic
// counter; never 0.
[[nodiscard]] uint64_t _zelP_new_serial();

// Failures are not stored here: each thread keeps its own pending failure per
// registry (see _zelP_set_error), so threads sharing a registry never see or
// clear each other's.
struct zel_stringpool;
struct message_def;
struct enum_def;

struct zel_registry {
  map_sp *files;     // registered file name -> its zel_stringpool (never null)
  map_sp *enums;     // full enum name -> enum_def
  map_sp *messages;  // full message name -> message_def
  // The built-in schema's file name (in the constant blob), or null while it
  // is not loaded. Its names live in the blob, so it has no pool in `files`,
  // and a descriptor set may still register a file of the same name.
  const char *builtin_file = nullptr;
  // Tells this registry apart from an earlier one at the same address, so
  // that a failure a thread kept for a deleted registry is never read as this
  // one's. zel_new sets it; a registry made on the stack draws its own.
  uint64_t serial = _zelP_new_serial();
  // The type the latest _zelP_get_message found, so that a loop making
  // readers and writers of one type finds it without hashing its name. Read
  // and written as one atomic word by any thread: a stale or replaced entry
  // only costs the full lookup, since its name is compared before use.
  struct message_def *last_message = nullptr;
  // Spare first pages for the arenas of readers and writers, taken and
  // returned lock-free by any thread; released by zel_delete.
  zel_page_cache spare_pages{};
  // The message types that had fields pushed since _zelP_init_pending last
  // ran, linked through message_def::next_stale (some may have been
  // initialised since on their own).
  struct message_def *stale_types = nullptr;
};

// How many recent lookups by name a message type remembers.
constexpr int32_t ZEL_NAME_MEMO = 8;

// The bound of a type's table of fields by number (message_def::
// number_fields): at most ZEL_NUMBER_SPREAD entries per field and
// ZEL_NUMBER_BASE more.
constexpr int64_t ZEL_NUMBER_SPREAD = 4;
constexpr int64_t ZEL_NUMBER_BASE = 32;

struct message_def {
  const char *key;                 // full name; not owned
  map_ip *by_number;               // field number -> field_def; null until initialised
  map_sp *by_name;                 // field name -> field_def (owned)
  zel_rmessage *default_instance;  // made on first need by the reader; owned
  zel_registry *registry;
  // The fields pushed since the last _zelP_init_message, by number: an open
  // addressing set of `pending_size` slots (a power of two; null when empty),
  // so that a push finds a number declared before by_number knows it.
  struct field_def **pending;
  uint32_t pending_size;
  uint32_t pending_count;
  // The fields in number order, one per number (the one by_number finds), as
  // {number, field_def}; rebuilt with by_number, so reflection reads it
  // without writing to the registry. Owned.
  map_item *sorted_fields;
  int32_t field_count;
  // Fields found by _zelP_find_field, each in the cell its caller's name
  // text's address picks, so that a caller who passes the same text again
  // finds the field without hashing it. A cell only suggests: its field's
  // name is compared with the text before it is used, so a cell that
  // another text (or another thread) has replaced costs the full lookup and
  // nothing else. Each cell is read and written as one atomic word.
  mutable const struct field_def *name_memo[ZEL_NAME_MEMO];
  // Behind name_memo, for a type of more than ZEL_NAME_MEMO fields: a memo
  // of the same kind with room for every name four times over (2^(64 -
  // wide_memo_shift) cells, at least four times the fields; null for narrower
  // types), so that a caller who names each of many fields through texts
  // of their own finds each without hashing it. Rebuilt with by_number;
  // owned.
  mutable const struct field_def **wide_memo;
  int32_t wide_memo_shift;
  // Behind the memos, every name of the type in one probe from its text
  // (a perfect hash built at registration): 2^(64 - name_shift) cells, at
  // least twice the fields, and name_pilots, a byte per bucket of names
  // (_zelP_name_bucket, from name_bucket_shift). A name's
  // cell mixes its hash with its bucket's pilot (_zelP_name_cell); the
  // pilots are chosen so that no two names share a cell, and a cell holds
  // the field whose name lands there, confirmed by its hash and its text.
  // When no pilot tried parts a bucket's names (names whose hashes
  // collide), name_perfect is false and a name its cell does not confirm
  // is looked up in by_name. Null in a build of general paths only and for
  // a type without fields. Rebuilt with by_number; one owned block.
  const struct field_def **name_index;
  const uint8_t *name_pilots;  // in name_index's block, after its cells
  int32_t name_shift;
  int32_t name_bucket_shift;
  bool name_perfect;
  // Fields get slots 0 .. slot_count - 1 in the order they are pushed, one
  // per name, except that the members of a oneof share the slot of its
  // first member, so that a decoded message holds at most one of them; a
  // decoded message holds a table of this many entries.
  int32_t slot_count;
  // The oneof of the field pushed last and its slot (-1: none), which the
  // next member of the same oneof takes: a oneof's members are declared
  // one after another. (Members that a hand-made set declares apart get
  // slots of their own.)
  int32_t last_oneof;
  int32_t last_oneof_slot;
  // The edition of the file that declared the type (ZEL_EDITION_*), 0 for a
  // type only named as an extendee or made by hand.
  int32_t edition;
  // The reader's dispatch for one-byte keys (fields 1 .. 15): the op each
  // key byte takes and the field of each number, rebuilt with by_number by
  // _zelP_index_keys.
  uint8_t key_ops[128];
  const struct field_def *key_fields[16];
  // The reader's dispatch for longer keys: the field of each number below
  // number_limit (null: none), indexed by number, so that a key of two or
  // three bytes finds its field with one load. The table covers the
  // numbers up to the largest one that stays below ZEL_NUMBER_SPREAD times
  // the fields (and ZEL_NUMBER_BASE more), so a schema of sparse or huge
  // numbers cannot make it large: the numbers above it are found by hash.
  // Null with limit 0 for a type whose numbers all fit one-byte keys, and
  // in a build of general paths only. Rebuilt by _zelP_index_keys; owned.
  const struct field_def **number_fields;
  int32_t number_limit;
  // The next type on the registry's stale_types list, while `stale` says
  // this one is on it.
  struct message_def *next_stale;
  bool stale;
  // The field names the type reserves (DescriptorProto.reserved_name), each
  // followed by its zero byte, `reserved_size` bytes in all, in the pool of
  // the file that declared the type; null when it reserves none. The text
  // parser skips a field of such a name.
  const char *reserved_names;
  int32_t reserved_size;
};

// True when `type` reserves the field name of the `n` bytes at `name`. The
// text parser asks only for names the type does not declare.
[[nodiscard]] inline bool _zelP_reserved_name(const message_def *type, const char *name, size_t n) {
  const char *p = type->reserved_names;
  const char *end = p + type->reserved_size;
  while (p < end) {
    const size_t len = std::strlen(p);
    if (len == n && std::memcmp(p, name, n) == 0) return true;
    p += len + 1;
  }
  return false;
}

struct field_def {
  int32_t number;
  const char *name;  // not owned
  // The message type that declares the field (for an extension, the type it
  // extends), set by _zelP_push_message: what a field handle is checked
  // against.
  const message_def *owner = nullptr;
  int32_t type;   // TYPE_*
  int32_t label;  // FIELD_*
  zel_value default_value;
  // What a message or enum field refers to, in one of two phases. From its
  // push until type resolution, `type_name` is the referenced type's full
  // name (not owned; it may point into bytes released after registration).
  // Resolution clears it and sets `message_type` (TYPE_MESSAGE) or
  // `enum_type` (TYPE_ENUM), which stay null when no type of that name is
  // registered. Fields of other types refer to nothing: all three are null.
  const char *type_name;
  message_def *message_type;
  const enum_def *enum_type;
  // _zelM_hash(name) and the name's length, set when the field is pushed,
  // so that the reader keys its index without hashing the name again for
  // every field it stores, and the name index confirms a name by words.
  uint64_t name_hash;
  size_t name_len = 0;
  // The JSON name the descriptor declares (FieldDescriptorProto.json_name),
  // in the registry's pool; null when it declares none, and the JSON name
  // is then derived from `name` (lowerCamelCase).
  const char *json_name = nullptr;
  // Index of the oneof the field belongs to in its message, -1 for none.
  int32_t oneof_index = -1;
  // True for fields whose presence is tracked (oneof members and proto3
  // `optional`): a value set on them is written even when it is the default.
  bool explicit_presence = false;
  // True for the singular fields of a proto3 file outside a oneof (messages
  // excepted): they have no presence, so a zero value (0, false, an empty
  // text, +0.0, enum number 0) is neither written nor printed.
  bool implicit_presence = false;
  // True for an extension (registered under its scope-qualified name, which
  // has no dot in a file without a package).
  bool is_extension = false;
  // True for a string field of a proto3 file: the strict reader refuses a
  // value that is not well-formed UTF-8.
  bool checks_utf8 = false;
  // True for an enum field whose enum is closed: the reader keeps a number
  // the enum does not name as an unknown varint field, not as the field's
  // value. Set with reader_op by _zelP_index_keys, after type resolution.
  bool closed_enum = false;
  // The reader's typed store for this field and the wire type it takes
  // (op 0: none), set with its type's key tables by _zelP_index_keys.
  uint8_t reader_op = 0;
  uint8_t reader_wire = 0;
  // The field's entry in a decoded message's table: its ordinal by name in
  // its message type, given by _zelP_push_message.
  int32_t slot = 0;
  // Its ZEL_TYPE_* code (ZEL_TYPE_REPEATED included; 0 for a type the
  // interface does not read), given by _zelP_push_message: what _zelP_type
  // answers.
  int32_t api_type = 0;
  // The key a writer puts before one value of the field in its own wire
  // type: the bytes and size of its wire_key (_zelV_key_bytes), laid out by
  // _zelV_store64. Set by _zelP_push_message.
  uint64_t write_key = 0;
  uint8_t write_key_size = 0;
  // WRITE_SHORT_VARINT for a field whose small values zel_wmessage_integer
  // writes at once, with no test of a default: int32, uint32, int64 and
  // uint64, not packed, outside a oneof, with presence. WRITE_TEXT for a
  // string field that zel_wmessage_string writes so; FORM_NONE for every
  // other field.
  uint8_t integer_form = 0;
};

struct enum_def {
  const char *key;    // full name; not owned
  map_ip *by_number;  // value number -> value name
  map_si *by_name;    // value name -> value number
  // The first value listed, as the enum view {id, name}, so that it can be
  // copied as a field default in one piece. {0, ""} for an enum without values.
  zel_value default_value;
  // The values {number, name} in declaration order, held in the enum_def's
  // own block, which the hashed maps above do not keep.
  const map_item *values;
  int32_t value_count;
  // True when the by-number map names some number by another value than its
  // first declared one (values sharing a number).
  bool has_aliases;
  // True for an enum of a proto2 file, whose numbers outside its values are
  // not its values (the reference keeps them as unknown fields); false for
  // proto3 and editions enums, which take every number.
  bool closed;
  // The edition of the file that declared it (ZEL_EDITION_*), 0 when made by
  // hand.
  int32_t edition;
  // Bit n set when n (0 .. 63) is a value's number, so that the reader
  // checks a closed enum's usual numbers without hashing them.
  uint64_t low_numbers;
};

// True when the enum has a value numbered `number`.
[[nodiscard]] inline bool _zelP_enum_names(const enum_def *def, int32_t number) {
  if (static_cast<uint32_t>(number) < 64) return ((def->low_numbers >> number) & 1) != 0;
  return _zelM_ip_query(def->by_number, number) != nullptr;
}

// How many registries' pending failures a thread keeps at once.
constexpr int32_t ZEL_ERROR_SLOTS = 8;
// Records `text` (a static literal) as the calling thread's pending failure
// on `registry`, replacing the one pending before; "" clears it. Only this
// thread's zel_error(registry) sees it. A thread keeps the pending failures
// of its ZEL_ERROR_SLOTS most recently failing registries: when one more
// fails, the oldest pending failure is dropped. A null registry is ignored.
// Cold: the compiler keeps the error paths that call it out of the way of
// the paths that succeed.
[[gnu::cold]] void _zelP_set_error(zel_registry *registry, const char *text);
// Stores `text` like _zelP_set_error, together with a detail made from
// `format` that names the failure's subject (a file, a type, a field, a byte
// offset). zel_error still returns `text` alone; zel_error_detail returns the
// detail. The detail is cut at 255 bytes.
[[gnu::cold]] void _zelP_set_error_detail(zel_registry *registry, const char *text,
                                          const char *format, ...)
    __attribute__((format(printf, 3, 4)));

// Stores `text` with the detail "text: no message type 'name'" for a
// message type name that is not registered; when exactly one registered type
// is that name under a package or scope ("Person" for "example.Person"), the
// detail names it: "(did you mean 'example.Person'?)".
[[gnu::cold]] void _zelP_type_not_found(zel_registry *registry, const char *text,
                                        const char *type_name);

// Stores a static error text in the registry and returns `result`, so that an
// error path is one statement: `return _zelP_error(r, "text", -1);`
template <class T>
[[nodiscard]] inline T _zelP_error(zel_registry *registry, const char *text, T result) {
  _zelP_set_error(registry, text);
  return result;
}

// The cache of spare pages that the registry's readers and writers take
// their first arena page from and give it back to; none (null) in a build
// of general paths only, so that every arena is fresh there.
[[nodiscard]] inline zel_page_cache *_zelP_spare_pages(zel_registry *registry) {
  return ZEL_FAST_PATHS ? &registry->spare_pages : nullptr;
}
// The general case of _zelP_get_message: looks the name up and remembers
// the type found as the registry's last one.
[[nodiscard]] message_def *_zelP_get_message_slow(zel_registry *registry, const char *name);
// The message type of that full name, or null. The type found last is tried
// first (see zel_registry::last_message), confirmed by comparing its name.
[[nodiscard]] inline message_def *_zelP_get_message(zel_registry *registry, const char *name) {
  message_def *last =
      std::atomic_ref<message_def *>(registry->last_message).load(std::memory_order_relaxed);
  if (ZEL_FAST_PATHS && last != nullptr && _zelM_same_text(last->key, name)) return last;
  return _zelP_get_message_slow(registry, name);
}
// The cell of message->name_memo that a name at this address uses.
[[nodiscard]] inline std::atomic_ref<const field_def *> _zelP_memo_cell(const message_def *message,
                                                                        const char *name) {
  // The low address bits folded with the next ones: texts a few bytes apart
  // (the literals of one caller) take different cells.
  const auto at = reinterpret_cast<uintptr_t>(name);
  return std::atomic_ref<const field_def *>(
      message->name_memo[(at ^ (at >> 3)) & (ZEL_NAME_MEMO - 1)]);
}
// The field the type's memo holds for a name at this address when its name
// is that text, else null: the hit half of _zelP_find_field, for callers
// that keep the general case out of line.
[[nodiscard]] inline const field_def *_zelP_memo_field(const message_def *message,
                                                       const char *name) {
  if constexpr (!ZEL_FAST_PATHS) return nullptr;
  const field_def *hit = _zelP_memo_cell(message, name).load(std::memory_order_relaxed);
  return hit != nullptr && _zelM_same_text(hit->name, name) ? hit : nullptr;
}
// _zelP_memo_field for the reader, where a caller that passes the field's
// own name (as zel_rmessage_next gives it) is answered without a compare.
[[nodiscard]] inline const field_def *_zelP_memo_hit(const message_def *message, const char *name) {
  if constexpr (!ZEL_FAST_PATHS) return nullptr;
  const field_def *hit = _zelP_memo_cell(message, name).load(std::memory_order_relaxed);
  return hit != nullptr && (hit->name == name || _zelM_same_text(hit->name, name)) ? hit : nullptr;
}
// The general case of _zelP_find_field: hashes the name, looks it up and
// remembers the field found.
[[nodiscard]] const field_def *_zelP_find_field_slow(const message_def *message, const char *name);
// The field the type declares under `name` (a zero-terminated text), or null.
// Every lookup of a field by the caller's name goes through here; a name
// text passed before is found through the type's memo, confirmed by
// comparing the text.
[[nodiscard]] inline const field_def *_zelP_find_field(const message_def *message,
                                                       const char *name) {
  const field_def *hit = _zelP_memo_hit(message, name);
  return hit != nullptr ? hit : _zelP_find_field_slow(message, name);
}
// The enum type of that full name, or null.
[[nodiscard]] inline const enum_def *_zelP_get_enum(const zel_registry *registry,
                                                    const char *name) {
  return static_cast<const enum_def *>(_zelM_sp_query(registry->enums, name));
}
// The field the type declares under `number` (the first one declared), or
// null; it knows the fields pushed up to the last _zelP_init_message.
[[nodiscard]] inline const field_def *_zelP_field_by_number(const message_def *message,
                                                            int32_t number) {
  return static_cast<const field_def *>(_zelM_ip_query(message->by_number, number));
}
// The name of the enum's value `number` (its first declared name), or null.
[[nodiscard]] inline const char *_zelP_enum_value_name(const enum_def *def, int32_t number) {
  return static_cast<const char *>(_zelM_ip_query(def->by_number, number));
}
// The string pool of the file of that name registered from a descriptor
// set, or null (also for the built-in schema's file, which has none).
[[nodiscard]] inline zel_stringpool *_zelP_file_pool(const zel_registry *registry,
                                                     const char *name) {
  return static_cast<zel_stringpool *>(_zelM_sp_query(registry->files, name));
}
// Enters a file registered from a descriptor set, with the pool that holds
// its names (its `name` among them); the registry releases the pool.
void _zelP_add_file(zel_registry *registry, const char *name, zel_stringpool *pool);

// Registers an enum from `count` items {number, value name}; the table is only
// read, `name` and the value names are held by reference. Null (and no
// change) when an enum of that name exists.
enum_def *_zelP_push_enum(zel_registry *registry, const char *name, const map_item *items,
                          int32_t count);
// Adds a copy of *field to the message type `name` (created when absent; its
// name held by reference) and returns true; or returns false and changes no
// field when the type already declares a field of that name or number: the
// first definition of every name and number stays, so no later schema can
// retype a field (the built-in descriptor schema's included). Message and
// enum fields are appended to `refs` (a value with the field in its first
// pointer and the type's name in its second) for type resolution. The field
// becomes findable by number after the next _zelP_init_message.
bool _zelP_push_message(zel_registry *registry, const char *name, const field_def *field,
                        zel_array *refs);
// Where type resolution reports the first reference that names no
// registered type: its field (null while every reference resolves), the full
// name of the field's message type and the name that was not found.
struct zel_unresolved {
  const field_def *field = nullptr;
  const char *owner = nullptr;
  const char *type_name = nullptr;
};
// Type resolution, which ends every loading of types (the built-in schema's
// and each registered file's): resolves every pending reference of `refs`
// (values made by _zelP_push_message) to its message_def or enum_def, or
// null when unregistered, and gives enum fields their default as {number,
// name}. When `first` is given it receives the first reference that names no
// registered type. The caller closes refs.
void _zelB_register_fields(zel_registry *registry, zel_array *refs,
                           zel_unresolved *first = nullptr);
// The cell of the type's name index for a name of hash `hash`.
[[nodiscard]] inline uint64_t _zelP_name_bucket(const message_def *message, uint64_t hash) {
  return (hash * 0xC2B2AE3D27D4EB4Full) >> message->name_bucket_shift;
}
[[nodiscard]] inline uint64_t _zelP_name_cell(const message_def *message, uint64_t hash) {
  const uint64_t pilot = message->name_pilots[_zelP_name_bucket(message, hash)];
  return ((hash ^ (pilot * 0x9E3779B97F4A7C15ull)) * 0xD6E8FEB86659FD93ull) >> message->name_shift;
}
// Sizes the type's wide memo for `count` fields, empty (none for a type of
// at most ZEL_NAME_MEMO fields): registration has the registry to itself,
// so no reader holds the old one.
void _zelP_rebuild_wide_memo(message_def *message, int32_t count);
// Builds the type's name index (message_def::name_index) from its
// by_name table: registration has the registry to itself, so no reader
// holds the old one.
void _zelP_index_names(message_def *message);
// Fills the type's key_ops and key_fields from its by_number map (a type
// without one gets no fields), and the reader_op and reader_wire of each
// field that map finds: what the reader's decode loop reads for a key.
void _zelP_index_keys(message_def *type);
// Rebuilds the type's by-number map from all fields pushed so far (creating
// an empty type when `name` is unknown) and returns the type. A type whose
// map is current (nothing pushed since) keeps it, and its key tables
// (_zelP_index_keys) are rebuilt with the map.
message_def *_zelP_init_message(zel_registry *registry, const char *name);
// Ends a declaration of the message type `name` (creating the type when it
// is unknown) without rebuilding its tables, and returns the type: a field
// pushed later belongs to another declaration (it shares no oneof slot with
// the fields before). _zelP_init_pending rebuilds the tables.
message_def *_zelP_declare_message(zel_registry *registry, const char *name);
// _zelP_init_message for every type that had fields pushed since the last
// call: a registration that adds to one type from many files rebuilds its
// tables once, at its end, not once per file.
void _zelP_init_pending(zel_registry *registry);
// Copies the field's default into *out and returns its descriptor type, or -1
// with *out zeroed when the type has no such field.
int32_t _zelP_message_default(const message_def *message, const char *field_name, zel_value *out);
// The ZEL_TYPE_* code of a field (0 for null or unsupported types); for
// resolved message and enum fields *ref_name (when given) gets the type's name.
inline int32_t _zelP_type(const field_def *field, const char **ref_name) {
  if (field == nullptr) return 0;
  if (ref_name != nullptr && field->api_type != 0) {
    if (field->message_type != nullptr) *ref_name = field->message_type->key;
    if (field->enum_type != nullptr) *ref_name = field->enum_type->key;
  }
  return field->api_type;
}

// A field handle of the public interface is the field's own record.
inline const field_def *_zelP_handle_field(const zel_field *handle) {
  return reinterpret_cast<const field_def *>(handle);
}
inline const zel_field *_zelP_field_handle(const field_def *field) {
  return reinterpret_cast<const zel_field *>(field);
}
// The failure half of _zelP_handle_of: stores why `handle` cannot be used on
// a message of `type` ("null field handle", "field handle of another message
// type" or "field handle of another registry").
[[gnu::cold]] void _zelP_handle_error(const message_def *type, const zel_field *handle);
// The field of `handle` when it belongs to `type`, else null with the reason
// stored in type's registry.
[[nodiscard]] inline const field_def *_zelP_handle_of(const message_def *type,
                                                      const zel_field *handle) {
  const field_def *field = _zelP_handle_field(handle);
  if (field != nullptr && field->owner == type) [[likely]]
    return field;
  _zelP_handle_error(type, handle);
  return nullptr;
}

// True for labels whose values are held in an array.
inline bool _zelP_is_repeated(int32_t label) {
  return label == FIELD_REPEATED || label == FIELD_PACKED;
}
