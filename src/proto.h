// The registry and its type tables: message_def, field_def and enum_def, the
// descriptor type and label codes, and the registry's error slot.
#pragma once

#include <cstdint>

#include "array.h"
#include "map.h"
#include "wire.h"
#include "zel.h"

// Internal field labels: the descriptor label minus 1, and FIELD_PACKED for a
// field whose options say packed.
enum : int32_t {
  FIELD_OPTIONAL = 0,
  FIELD_REQUIRED = 1,
  FIELD_REPEATED = 2,
  FIELD_PACKED = 3,
};

// A number no other registry of this process has had, from an atomic
// counter; never 0.
[[nodiscard]] uint64_t _zelP_new_serial();

// Failures are not stored here: each thread keeps its own pending failure per
// registry (see _zelP_set_error), so threads sharing a registry never see or
// clear each other's.
struct zel_registry {
  map_sp *files;     // file name -> zel_stringpool (null for the built-in file)
  map_sp *enums;     // full enum name -> enum_def
  map_sp *messages;  // full message name -> message_def
  // Tells this registry apart from an earlier one at the same address, so
  // that a failure a thread kept for a deleted registry is never read as this
  // one's. zel_new sets it; a registry made on the stack draws its own.
  uint64_t serial = _zelP_new_serial();
};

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
  // Fields get slots 0 .. slot_count - 1 in the order they are pushed, one
  // per name; a decoded message holds a table of this many entries.
  int32_t slot_count;
};

struct field_def {
  int32_t number;
  const char *name;  // not owned
  int32_t type;      // TYPE_*
  int32_t label;     // FIELD_*
  zel_value default_value;
  // Message and enum fields: the referenced type's full name text until type
  // resolution, then its message_def / enum_def, or null when unresolved.
  const void *type_ref;
  // _zelM_hash(name), set when the field is pushed, so that the reader keys
  // its index without hashing the name again for every field it stores.
  uint64_t name_hash;
  // Index of the oneof the field belongs to in its message, -1 for none.
  int32_t oneof_index = -1;
  // True for fields whose presence is tracked (oneof members and proto3
  // `optional`): a value set on them is written even when it is the default.
  bool explicit_presence = false;
  // The field's entry in a decoded message's table: its ordinal by name in
  // its message type, given by _zelP_push_message.
  int32_t slot = 0;
};

struct enum_def {
  const char *key;  // full name; not owned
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
};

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

// Stores a static error text in the registry and returns `result`, so that an
// error path is one statement: `return _zelP_error(r, "text", -1);`
template <class T>
[[nodiscard]] inline T _zelP_error(zel_registry *registry, const char *text, T result) {
  _zelP_set_error(registry, text);
  return result;
}


// The message type of that full name, or null.
[[nodiscard]] message_def *_zelP_get_message(zel_registry *registry, const char *name);
// The field the type declares under `name` (a zero-terminated text), or null.
// Every lookup of a field by the caller's name goes through here.
[[nodiscard]] inline const field_def *_zelP_find_field(const message_def *message,
                                                       const char *name) {
  return static_cast<const field_def *>(
      _zelM_sp_query_hash(message->by_name, name, _zelM_hash(name)));
}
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
// Rebuilds the type's by-number map from all fields pushed so far (creating
// an empty type when `name` is unknown) and returns the type. A type whose
// map is current (nothing pushed since) keeps it.
message_def *_zelP_init_message(zel_registry *registry, const char *name);
// Copies the field's default into *out and returns its descriptor type, or -1
// with *out zeroed when the type has no such field.
int32_t _zelP_message_default(const message_def *message, const char *field_name, zel_value *out);
// The ZEL_TYPE_* code of a field (0 for null or unsupported types); for
// resolved message and enum fields *ref_name (when given) gets the type's name.
int32_t _zelP_type(const field_def *field, const char **ref_name);

// True for labels whose values are held in an array.
inline bool _zelP_is_repeated(int32_t label) {
  return label == FIELD_REPEATED || label == FIELD_PACKED;
}
