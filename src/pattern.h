// Struct patterns: a compiled binding of a message type's fields to slots of
// a caller's record, with unpack into and pack from such records. The unit is
// three files: pattern_compile.cpp (formats into patterns), pattern_unpack.cpp
// (the model, defaults and unpack) and pattern_pack.cpp.
#pragma once

#include <cstdint>
#include <cstring>

#include "proto.h"
#include "zel.h"

// Storage kinds of a record slot.
enum : int32_t {
  CTYPE_NONE = 0,     // a zero-filled entry: no slot, nothing read or written
  CTYPE_INT32 = 1,    // "%d", 4 bytes
  CTYPE_INT64 = 2,    // "%D", 8 bytes
  CTYPE_DOUBLE = 3,   // "%F", 8 bytes
  CTYPE_FLOAT = 4,    // "%f", 4 bytes
  CTYPE_UNUSED = 5,   // no token gives it; like CTYPE_NONE it holds nothing
  CTYPE_BOOL = 6,     // "%b", 1 byte
  CTYPE_INT8 = 7,     // "%c", 1 byte
  CTYPE_INT16 = 8,    // "%h", 2 bytes
  CTYPE_ARRAY = 9,    // "%a", a 64-byte zel_array
  CTYPE_SLICE = 10,   // "%s", a 16-byte zel_slice
  CTYPE_PACKED = 11,  // "%a" on a packed number, bool or enum field
};

// How pack writes an entry (pattern_pack.cpp): the op, by field type,
// storage kind and label, and for a number by its slot kind and value form;
// the form; whether a slot at its default is left out; an integer default in
// the bits pack reads from the slot (all ones when the slot is never left
// out); and the key of one occurrence (or of the packed run). Worked out
// once when the pattern is compiled.
struct pack_plan {
  uint64_t fallback;
  uint64_t key;  // its varint bytes, the first in the lowest byte
  uint8_t op;    // 0 in a hand-built entry: planned by each pack
  uint8_t form;
  uint8_t key_len;
  bool optional;
};

struct pattern_field {
  int32_t number;
  int32_t offset;  // of the slot from the record's start; any alignment
  int32_t field_type;
  int32_t ctype;
  int32_t label;
  zel_value default_value;  // borrowed texts live in the registry
  pack_plan pack{};         // the compiler's; zero in a hand-built entry, planned per pack
  uint8_t store{};          // unpack's store op + 1, the compiler's; 0: worked out per atom
};

// One counted block: the header, then `count` entries sorted by number, then
// unpack's table of one-byte keys (all on the general path in a hand-built
// pattern). A compiled pattern also holds a number -> entry table after it
// (`direct_count` numbers from 0; none in a hand-built one).
struct zel_pattern {
  zel_registry *registry;
  int32_t count;
  int32_t direct_count;
  pattern_field fields[];
};

// A pattern with `count` zero-filled entries; the caller fills them in
// ascending order of number. Free with zel_pattern_delete.
[[nodiscard]] zel_pattern *_zelP_new(zel_registry *registry, int32_t count);
// The same, with room for the number -> entry table that _zelP_index fills
// once the entries are filled and sorted (the compiler's patterns).
[[nodiscard]] zel_pattern *_zelP_new_indexed(zel_registry *registry, int32_t count);
void _zelP_index(zel_pattern *pattern);
// Plan how pack writes the entry and how unpack stores into it, once its
// other members are filled.
void _zelP_plan_pack(pattern_field *entry);
void _zelP_plan_unpack(pattern_field *entry);

// The packed-run decoder under the name patterns have always called it by:
// _zelC_unpack_packed (context.h), with the same arguments and result.
[[nodiscard]] int32_t _zelP_unpack_packed(const uint8_t *run, int32_t size, int32_t field_type,
                                          zel_array *array);

// ---- shared by the pattern files ----

// Not a storage kind of any entry: an array element, a whole zel_value read
// in its value form (pack takes its first 8 bytes for a number).
constexpr int32_t CTYPE_ELEMENT = 12;

// True for the kinds whose entry has no slot at all.
constexpr bool _zelP_holds_nothing(int32_t ctype) {
  return ctype == CTYPE_NONE || ctype == CTYPE_UNUSED;
}
constexpr bool _zelP_is_array_kind(int32_t ctype) {
  return ctype == CTYPE_ARRAY || ctype == CTYPE_PACKED;
}

// Slots may sit at any offset of the caller's record (the automatic form packs
// them without alignment), so every slot is read and written bytewise, and an
// array handle is worked on in an aligned copy that is stored back
// (_zelA_load, _zelA_store).
template <class T>
inline T _zelP_load_slot(const uint8_t *slot) {
  T value;
  std::memcpy(&value, slot, sizeof value);
  return value;
}
template <class T>
inline void _zelP_store_slot(uint8_t *slot, const T &value) {
  std::memcpy(slot, &value, sizeof value);
}

// Stores the static `text` in the registry's error slot together with the
// detail "text: subject", the subject made from `format`.
[[gnu::cold, gnu::format(printf, 3, 4)]] void _zelP_error_subject(zel_registry *registry,
                                                                  const char *text,
                                                                  const char *format, ...);
