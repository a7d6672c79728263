// Struct patterns: a compiled binding of a message type's fields to slots of
// a caller's record, with unpack into and pack from such records. The unit is
// six files: pattern_compile.cpp (formats into patterns), pattern_model.cpp
// (the pattern block, its tables and defaults), pattern_unpack.cpp,
// pattern_runs.cpp (unpack's runs of one field into an array),
// pattern_plan.cpp (what pack writes per entry, and pack's size) and
// pattern_pack.cpp.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "proto.h"
#include "varint.h"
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

// What an entry does with its slot on the wire, worked out once when the
// pattern is compiled: the fused store of unpack's one-byte keys
// (key_path::op) and the write of pack's plan (pack_plan::op) are named from
// this one list. A number op names a slot kind and the wire encoding of the
// value, the same pair in both directions: unpack stores the atom's value
// into the slot as it came (the low 32 bits of a varint into an int32 slot,
// the 8 or 4 bytes of a fixed value), pack writes the slot's value in that
// encoding (an int32 slot zero-extended, a float slot's signalling NaN
// quieted). The ops from SLOT_INT32_VARINT to SLOT_MESSAGE are the hot ones of
// pack, which write a key of one byte; an entry with a longer key takes
// SLOT_NUMBER_ANY or SLOT_SLICE_DEFAULT instead.
enum : uint8_t {
  SLOT_GENERAL = 0,  // unpack: the general path; pack: a hand-built entry, planned by each call
  SLOT_NOTHING,      // pack writes nothing
  SLOT_INT32_VARINT,
  SLOT_INT32_ZIGZAG,
  SLOT_INT32_FIXED,
  SLOT_INT64_VARINT,
  SLOT_INT64_ZIGZAG,
  SLOT_INT64_FIXED,
  SLOT_DOUBLE,         // a double slot, a double field
  SLOT_FLOAT,          // a float slot, a float field
  SLOT_BOOL,           // a bool slot, a varint
  SLOT_NUMBER_ANY,     // pack: any other pair of slot kind and form, or a longer key
  SLOT_SLICE,          // a slice; pack writes it always
  SLOT_TEXT,           // pack: left out when without bytes (an empty default)
  SLOT_MESSAGE,        // pack: left out when null
  SLOT_SLICE_DEFAULT,  // pack: left out when optional and equal to the default
  SLOT_NUMBERS,        // an array of numbers, an atom per element
  SLOT_SLICES,         // an array of slices, an atom per element
  SLOT_RUN,            // an array of numbers as one packed run
};

// How pack writes an entry (pattern_pack.cpp): the op (SLOT_*), by field type,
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
  uint8_t key_size;  // 0 while nothing is written
  bool optional;
};

// The plan's key as the wire layer's pair (held as two members, so that
// the plan keeps to 24 bytes).
[[gnu::always_inline]] inline wire_key _zelP_plan_key(const pack_plan &plan) {
  return {plan.key, plan.key_size};
}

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

// ---- unpack's ops and tables (built by pattern_model.cpp, run by
// pattern_unpack.cpp) ----

// What storing an atom does, decided by the entry's storage kind and field
// type (STORE_OPS): a number cut to an integer slot's width, a real in a
// double or float slot, a slice of the input, the value form's first 8 bytes
// (a slice slot of a number field, which only a hand-built pattern holds),
// an array element or packed run, or nothing but failure.
// The integer stores are the integer kinds' own codes, stored by the default
// writer's rule. This is the general path's classification, whatever the
// wire type; the SLOT_* ops of the key table are its cases for one wire type.
enum : uint8_t {
  STORE_FAIL = 0,
  STORE_INT32 = CTYPE_INT32,
  STORE_INT64 = CTYPE_INT64,
  STORE_BOOL = CTYPE_BOOL,
  STORE_INT8 = CTYPE_INT8,
  STORE_INT16 = CTYPE_INT16,
  STORE_DOUBLE = 16,
  STORE_FLOAT,
  STORE_SLICE,
  STORE_VALUE8,
  STORE_ARRAY,
};

// Where an atom whose key is one byte goes (see index_keys in
// pattern_model.cpp): its fused store op and its entry, one per first byte
// of a key.
struct key_path {
  uint8_t op;      // SLOT_*, SLOT_GENERAL for the general path
  uint8_t index;   // of the entry
  uint8_t stores;  // KEY_ASKS, KEY_STORES or KEY_RUN
  uint8_t form;    // SLOT_NUMBERS: the (raw) form the elements are stored in
  int32_t offset;  // of the entry's slot, for the fused op
};
// What the check pass does with an atom by its first byte: asks the entry
// whether it stores it; knows that every well-formed atom with this key is
// stored or skipped; or knows that too and checks the whole run of such atoms
// that starts here (single values of a number array, SLOT_NUMBERS) at once.
enum : uint8_t { KEY_ASKS = 0, KEY_STORES = 1, KEY_RUN = 2 };
constexpr size_t KEY_PATHS = 256;

// Every run op of the key table is at or past SLOT_NUMBERS.
static_assert(SLOT_SLICES > SLOT_NUMBERS && SLOT_RUN > SLOT_SLICES);

// Shared by the model and unpack: a slot opened as an empty array; a default
// written into a slot of kind `ctype` in its width; an entry's default
// written into its slot of `record`; the store op of an entry (STORE_*); the
// one-byte key table after the entries; the entry of `number` by bisection;
// whether every well-formed atom of `wire_type` is stored into the entry
// (pattern_unpack.cpp).
void _zelP_open_array_slot(uint8_t *slot);
void _zelP_set_default_v(uint8_t *slot, int32_t ctype, const zel_value &value);
void _zelP_set_entry_default(const pattern_field *entry, uint8_t *record);
[[nodiscard]] uint8_t _zelP_store_op_of(const pattern_field &entry);
[[nodiscard]] inline key_path *_zelP_key_paths(const zel_pattern *pattern) {
  return reinterpret_cast<key_path *>(
      const_cast<pattern_field *>(pattern->fields + pattern->count));
}
[[nodiscard]] const pattern_field *_zelP_find_entry(const zel_pattern *pattern, uint32_t number);
[[nodiscard]] bool _zelP_storable_by_key(const pattern_field &entry, uint32_t wire_type);

// Runs of atoms of one field into an array slot (pattern_runs.cpp): a
// packed run's elements appended; the check of a run of single values of a
// number field with a one-byte key (the position after it, or null with *at
// the malformed atom); and the store, into the array in `slot`, of a run of
// such values in the raw form of their key's `path` or of slices, from input
// the check accepted (the position after the run).
[[nodiscard]] bool _zelP_unpack_run(const uint8_t *run, int32_t size, int32_t field_type,
                                    zel_array *array, int32_t known);
[[nodiscard]] const uint8_t *_zelP_check_numbers(const uint8_t *p, const uint8_t *end,
                                                 const uint8_t **at);
[[nodiscard]] const uint8_t *_zelP_store_numbers(const uint8_t *p, const uint8_t *end,
                                                 uint8_t *slot, const key_path *path);
[[nodiscard]] const uint8_t *_zelP_store_slices(const uint8_t *p, const uint8_t *end,
                                                uint8_t *slot);

// ---- shared by the plan and pack (pattern_plan.cpp plans, pattern_pack.cpp
// writes) ----

// A slot's number as 64 bits: narrower integer slots zero-extended, a float
// widened to double; an array element (CTYPE_ELEMENT), or a slice slot of a
// number field, gives the first 8 bytes of its value form.
[[gnu::always_inline]] inline uint64_t _zelP_slot_number(int32_t ctype, const uint8_t *source) {
  switch (ctype) {
    case CTYPE_INT32:
      return _zelP_load_slot<uint32_t>(source);
    case CTYPE_INT64:
    case CTYPE_DOUBLE:
    case CTYPE_SLICE:
    case CTYPE_ELEMENT:
      return _zelP_load_slot<uint64_t>(source);
    case CTYPE_FLOAT: {
      // A signaling NaN comes out quiet, as the conversion to double and
      // back makes it, also where the compiler folds the two away.
      uint32_t bits = _zelP_load_slot<uint32_t>(source);
      if ((bits & 0x7FC00000u) == 0x7F800000u && (bits & 0x003FFFFFu) != 0) bits |= 0x00400000u;
      return std::bit_cast<uint64_t>(static_cast<double>(std::bit_cast<float>(bits)));
    }
    case CTYPE_BOOL:
    case CTYPE_INT8:
      return *source;
    case CTYPE_INT16:
      return _zelP_load_slot<uint16_t>(source);
    default:
      return 0;
  }
}

// Equal values, or the same bits: a NaN default is met by the NaN that
// set_default and unpack of an absent field leave, though NaN != NaN.
template <class Real>
inline bool _zelP_same_real(Real value, Real fallback) {
  using Bits = std::conditional_t<sizeof(Real) == 8, uint64_t, uint32_t>;
  return value == fallback || std::bit_cast<Bits>(value) == std::bit_cast<Bits>(fallback);
}

// The values of the array handle in a slot, read without copying the whole
// handle: a block's in place, the two inline ones (the slot may sit at any
// address) copied into `inline_values`.
struct array_values {
  zel_value inline_values[2];
  const zel_value *items;
  int32_t count;
};
inline void _zelP_load_values(const uint8_t *slot, array_values *out) {
  out->count = _zelP_load_slot<int32_t>(slot + offsetof(zel_array, count));
  if (out->count > 2) {
    out->items = static_cast<const zel_value *>(
        _zelP_load_slot<const void *>(slot + offsetof(zel_array, items)));
  } else {
    std::memcpy(out->inline_values, slot + offsetof(zel_array, inline_slots),
                sizeof out->inline_values);
    out->items = out->inline_values;
  }
}

// Shared by the plan and pack (pattern_plan.cpp): the byte count of a slice
// with a negative length, or -1; whether an optional slot holds its default;
// the bits of an integer slot's value that its default is compared in; the
// plan of an entry; and the text of a failed pack, with its result.
[[nodiscard]] int32_t _zelP_negative_slice_length(int32_t field_type, const zel_slice &s);
[[nodiscard]] bool _zelP_equals_default(const pattern_field &entry, const uint8_t *slot);
[[nodiscard]] uint64_t _zelP_integer_mask(int32_t ctype);
[[nodiscard]] pack_plan _zelP_plan_of(const pattern_field &entry);
[[gnu::cold]] int32_t _zelP_pack_failure(const zel_pattern *pattern, const pattern_field &entry,
                                         const uint8_t *record, ptrdiff_t left, int32_t room);
