// Struct patterns: a compiled binding of a message type's fields to slots of
// a caller's record, with unpack into and pack from such records. The unit is
// five files: pattern_compile.cpp (formats into patterns), pattern_model.cpp
// (the pattern block, its tables and defaults), pattern_unpack.cpp,
// pattern_plan.cpp (what pack writes per entry, and pack's size) and
// pattern_pack.cpp.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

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

// ---- unpack's ops and tables (built by pattern_model.cpp, run by
// pattern_unpack.cpp) ----

// What storing an atom does, decided by the entry's storage kind and field
// type (STORE_OPS): a number cut to an integer slot's width, a real in a
// double or float slot, a slice of the input, the value form's first 8 bytes
// (a slice slot of a number field, which only a hand-built pattern holds),
// an array element or packed run, or nothing but failure.
// The integer stores are the integer kinds' own codes, stored by the default
// writer's rule.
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

// What storing the value of a one-byte key's atom does, when it is one of the
// common cases of STORE_OPS: the varint's low 32 bits, its 64 bits, its low
// 32 bits as a bool, its zigzag-decoded 32 or 64 bits; the 8 or 4 bytes of a
// fixed value; the slice of a length-delimited content; or the slices of a
// run of such atoms appended to an array.
enum : uint8_t {
  FAST_NONE = 0,
  FAST_INT32,
  FAST_INT64,
  FAST_BOOL,
  FAST_ZIGZAG32,
  FAST_ZIGZAG64,
  FAST_FIXED64,
  FAST_FIXED32,
  FAST_SLICE,
  FAST_RUN,
};

// Where an atom whose key is one byte goes (see index_keys in pattern_model.cpp): its fused store
// op and its entry, one per first byte of a key.
struct key_path {
  uint8_t op;      // FAST_*, 0 for the general path
  uint8_t index;   // of the entry
  uint8_t stores;  // 1: every well-formed atom with this key is stored or skipped
  int32_t offset;  // of the entry's slot, for the fused op
};
constexpr size_t KEY_PATHS = 256;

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
[[nodiscard]] key_path *_zelP_key_paths(const zel_pattern *pattern);
[[nodiscard]] const pattern_field *_zelP_find_entry(const zel_pattern *pattern, uint32_t number);
[[nodiscard]] bool _zelP_storable_by_key(const pattern_field &entry, uint32_t wire_type);

// ---- the pack plan's vocabulary (pattern_plan.cpp plans, pattern_pack.cpp
// writes) ----

// What pack writes for an entry. The number ops name the slot kind and the
// value's form of the pairs the tokens give; any other pair takes
// PACK_NUMBER_ANY. The slice ops say when an optional slot is left out. The
// ops from PACK_INT32_VARINT64 to PACK_MESSAGE, the hot ones, write a key of
// one byte; an entry with a longer key takes PACK_NUMBER_ANY or
// PACK_SLICE_DEFAULT instead.
enum : uint8_t {
  PACK_UNPLANNED,  // a hand-built entry: planned by each call
  PACK_NOTHING,
  PACK_INT32_VARINT64,
  PACK_INT32_VARINT32,
  PACK_INT32_ZIGZAG32,
  PACK_INT32_FIXED32,
  PACK_INT64_VARINT64,
  PACK_INT64_ZIGZAG64,
  PACK_INT64_FIXED64,
  PACK_DOUBLE,
  PACK_FLOAT,
  PACK_BOOL,
  PACK_NUMBER_ANY,
  PACK_SLICE,          // always written
  PACK_TEXT,           // left out when without bytes (an empty default)
  PACK_MESSAGE,        // left out when null
  PACK_SLICE_DEFAULT,  // left out when optional and equal to the default
  PACK_NUMBERS,        // every array element as an occurrence
  PACK_SLICES,
  PACK_RUN,  // one packed run
};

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
