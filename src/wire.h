// What each descriptor field type means on the wire, written once: the
// descriptor type and wire type codes, the key of a field, and one table
// indexed by descriptor type that every codec reads instead of switching on
// types itself.
#pragma once

#include <cstdint>
#include <type_traits>

#include "zel.h"

// False in a build configured with ZEL_GENERAL_PATHS_ONLY: every operation
// then takes its general path (no key tables in the reader and in unpack,
// no fused stores, no planned hot ops in pack, no name memo, no spare
// pages), which each fast path must agree with; useful to bisect a fault.
#ifdef ZEL_GENERAL_PATHS_ONLY
inline constexpr bool ZEL_FAST_PATHS = false;
#else
inline constexpr bool ZEL_FAST_PATHS = true;
#endif

// Descriptor field types (FieldDescriptorProto.Type), stored unchanged.
enum : int32_t {
  TYPE_DOUBLE = 1,
  TYPE_FLOAT = 2,
  TYPE_INT64 = 3,
  TYPE_UINT64 = 4,
  TYPE_INT32 = 5,
  TYPE_FIXED64 = 6,
  TYPE_FIXED32 = 7,
  TYPE_BOOL = 8,
  TYPE_STRING = 9,
  TYPE_GROUP = 10,
  TYPE_MESSAGE = 11,
  TYPE_BYTES = 12,
  TYPE_UINT32 = 13,
  TYPE_ENUM = 14,
  TYPE_SFIXED32 = 15,
  TYPE_SFIXED64 = 16,
  TYPE_SINT32 = 17,
  TYPE_SINT64 = 18,
};

enum : int32_t {
  WIRETYPE_VARINT = 0,
  WIRETYPE_FIXED64 = 1,
  WIRETYPE_LENGTH_DELIMITED = 2,
  WIRETYPE_START_GROUP = 3,
  WIRETYPE_END_GROUP = 4,
  WIRETYPE_FIXED32 = 5,
};

// The key of a field: its number shifted left by 3 with the wire type in the
// low 3 bits. Numbers reach 2^29 - 1, so the key is unsigned.
inline constexpr uint32_t _zelV_make_key(int32_t number, int32_t wire_type) {
  return static_cast<uint32_t>(number) << 3 | static_cast<uint32_t>(wire_type);
}

// How a value of a descriptor type sits in a zel_value slot.
enum : uint8_t {
  VIEW_NONE,     // 0, groups, unknown types: no value form
  VIEW_INTEGER,  // the integer pair {low, hi}
  VIEW_REAL,     // a double (floats widened)
  VIEW_STRING,   // a slice of text
  VIEW_BYTES,    // a slice of bytes
  VIEW_MESSAGE,  // a length-delimited sub-message
};

// How one number of a descriptor type is encoded and stored, so that the
// scalar codec decides each value with one switch: varints as their 64 bits,
// from their low 32 bits, or zigzag-mapped on 32 or 64 bits; fixed-width
// integers; doubles and floats (stored widened to double).
enum : uint8_t {
  FORM_NONE,
  FORM_VARINT64,
  FORM_VARINT32,  // uint32: the low 32 bits of the varint
  FORM_ENUM,      // as FORM_INT32; the reader adds the value's name
  FORM_INT32,     // the low 32 bits, sign-extended (a negative one goes out in 10 bytes)
  FORM_BOOL,      // 0 or 1, whatever varint came
  FORM_ZIGZAG32,
  FORM_ZIGZAG64,
  FORM_FIXED64,
  FORM_FIXED32,
  FORM_DOUBLE,
  FORM_FLOAT,
};

// The one switch from a number's run-time form to a template argument:
// calls f(std::integral_constant<uint8_t, FORM_...>{}) for `form`, with
// FORM_VARINT64 (the raw pair) for FORM_NONE and anything else, and returns
// what f returns. Codecs write one loop per form inside f and narrow the
// forms they treat alike there, so no caller restates the switch.
template <class F>
[[gnu::always_inline]] inline decltype(auto) _zelV_by_form(uint8_t form, F &&f) {
  switch (form) {
    case FORM_VARINT32:
      return f(std::integral_constant<uint8_t, FORM_VARINT32>{});
    case FORM_ENUM:
      return f(std::integral_constant<uint8_t, FORM_ENUM>{});
    case FORM_INT32:
      return f(std::integral_constant<uint8_t, FORM_INT32>{});
    case FORM_BOOL:
      return f(std::integral_constant<uint8_t, FORM_BOOL>{});
    case FORM_ZIGZAG32:
      return f(std::integral_constant<uint8_t, FORM_ZIGZAG32>{});
    case FORM_ZIGZAG64:
      return f(std::integral_constant<uint8_t, FORM_ZIGZAG64>{});
    case FORM_FIXED64:
      return f(std::integral_constant<uint8_t, FORM_FIXED64>{});
    case FORM_FIXED32:
      return f(std::integral_constant<uint8_t, FORM_FIXED32>{});
    case FORM_DOUBLE:
      return f(std::integral_constant<uint8_t, FORM_DOUBLE>{});
    case FORM_FLOAT:
      return f(std::integral_constant<uint8_t, FORM_FLOAT>{});
    default:
      return f(std::integral_constant<uint8_t, FORM_VARINT64>{});
  }
}

// The values an integer type holds, for the code that reads them as numbers
// (the text printer, the order of map keys): signed or unsigned, on 32 or 64
// bits, or a bool. Enums hold int32 numbers; the other types have none.
enum : uint8_t {
  RANGE_NONE,
  RANGE_INT32,
  RANGE_INT64,
  RANGE_UINT32,
  RANGE_UINT64,
  RANGE_BOOL,
};

// One row per descriptor type. The signed columns are 16 bits wide so that
// they read as the small numbers they are, not as characters.
struct field_type_info {
  int16_t wire_type;     // of one value; -1 for types with no value form
  int16_t packed_width;  // 8 or 4 bytes per element, 0 for varints, -1 for no packed form
  uint8_t view;          // VIEW_*
  uint8_t form;          // FORM_* of one value
  uint8_t range;         // RANGE_*
  uint8_t api_type;      // ZEL_TYPE_* code; 0 for types the API does not report
};

// Indexed by descriptor type 0 .. TYPE_SINT64; read through _zelV_type_info.
// Columns: wire type, packed width, view, form, range, API code. Kept as one
// aligned table, wider than the other lines, so a column reads down.
// clang-format off
inline constexpr field_type_info ZEL_FIELD_TYPES[TYPE_SINT64 + 1] = {
    {-1,                        -1, VIEW_NONE,    FORM_NONE,     RANGE_NONE,   0},                 // 0
    {WIRETYPE_FIXED64,          8,  VIEW_REAL,    FORM_DOUBLE,   RANGE_NONE,   ZEL_TYPE_REAL},     // DOUBLE
    {WIRETYPE_FIXED32,          4,  VIEW_REAL,    FORM_FLOAT,    RANGE_NONE,   ZEL_TYPE_REAL},     // FLOAT
    {WIRETYPE_VARINT,           0,  VIEW_INTEGER, FORM_VARINT64, RANGE_INT64,  ZEL_TYPE_INT64},    // INT64
    {WIRETYPE_VARINT,           0,  VIEW_INTEGER, FORM_VARINT64, RANGE_UINT64, ZEL_TYPE_UINT},     // UINT64
    {WIRETYPE_VARINT,           0,  VIEW_INTEGER, FORM_INT32,    RANGE_INT32,  ZEL_TYPE_INT},      // INT32
    {WIRETYPE_FIXED64,          8,  VIEW_INTEGER, FORM_FIXED64,  RANGE_UINT64, ZEL_TYPE_FIXED64},  // FIXED64
    {WIRETYPE_FIXED32,          4,  VIEW_INTEGER, FORM_FIXED32,  RANGE_UINT32, ZEL_TYPE_FIXED32},  // FIXED32
    {WIRETYPE_VARINT,           0,  VIEW_INTEGER, FORM_BOOL,     RANGE_BOOL,   ZEL_TYPE_BOOL},     // BOOL
    {WIRETYPE_LENGTH_DELIMITED, -1, VIEW_STRING,  FORM_NONE,     RANGE_NONE,   ZEL_TYPE_STRING},   // STRING
    {WIRETYPE_START_GROUP,      -1, VIEW_NONE,    FORM_NONE,     RANGE_NONE,   ZEL_TYPE_MESSAGE},  // GROUP
    {WIRETYPE_LENGTH_DELIMITED, -1, VIEW_MESSAGE, FORM_NONE,     RANGE_NONE,   ZEL_TYPE_MESSAGE},  // MESSAGE
    {WIRETYPE_LENGTH_DELIMITED, -1, VIEW_BYTES,   FORM_NONE,     RANGE_NONE,   ZEL_TYPE_BYTES},    // BYTES
    {WIRETYPE_VARINT,           0,  VIEW_INTEGER, FORM_VARINT32, RANGE_UINT32, ZEL_TYPE_UINT},     // UINT32
    {WIRETYPE_VARINT,           0,  VIEW_INTEGER, FORM_ENUM,     RANGE_INT32,  ZEL_TYPE_ENUM},     // ENUM
    {WIRETYPE_FIXED32,          4,  VIEW_INTEGER, FORM_FIXED32,  RANGE_INT32,  ZEL_TYPE_FIXED32},  // SFIXED32
    {WIRETYPE_FIXED64,          8,  VIEW_INTEGER, FORM_FIXED64,  RANGE_INT64,  ZEL_TYPE_FIXED64},  // SFIXED64
    {WIRETYPE_VARINT,           0,  VIEW_INTEGER, FORM_ZIGZAG32, RANGE_INT32,  ZEL_TYPE_INT},      // SINT32
    {WIRETYPE_VARINT,           0,  VIEW_INTEGER, FORM_ZIGZAG64, RANGE_INT64,  ZEL_TYPE_INT64},    // SINT64
};
// clang-format on

static_assert(ZEL_FIELD_TYPES[TYPE_DOUBLE].wire_type == WIRETYPE_FIXED64 &&
              ZEL_FIELD_TYPES[TYPE_DOUBLE].packed_width == 8 &&
              ZEL_FIELD_TYPES[TYPE_DOUBLE].view == VIEW_REAL);
static_assert(ZEL_FIELD_TYPES[TYPE_SFIXED32].wire_type == WIRETYPE_FIXED32 &&
              ZEL_FIELD_TYPES[TYPE_SFIXED32].packed_width == 4);
static_assert(ZEL_FIELD_TYPES[TYPE_SINT32].form == FORM_ZIGZAG32 &&
              ZEL_FIELD_TYPES[TYPE_SINT64].form == FORM_ZIGZAG64 &&
              ZEL_FIELD_TYPES[TYPE_INT32].form == FORM_INT32 &&
              ZEL_FIELD_TYPES[TYPE_FLOAT].form == FORM_FLOAT);
static_assert(ZEL_FIELD_TYPES[TYPE_STRING].packed_width < 0 &&
              ZEL_FIELD_TYPES[TYPE_MESSAGE].view == VIEW_MESSAGE &&
              ZEL_FIELD_TYPES[TYPE_GROUP].view == VIEW_NONE);
static_assert(ZEL_FIELD_TYPES[TYPE_SFIXED64].range == RANGE_INT64 &&
              ZEL_FIELD_TYPES[TYPE_FIXED64].range == RANGE_UINT64 &&
              ZEL_FIELD_TYPES[TYPE_ENUM].range == RANGE_INT32 &&
              ZEL_FIELD_TYPES[TYPE_BOOL].range == RANGE_BOOL);
static_assert(sizeof(field_type_info) == 8);
static_assert(ZEL_FIELD_TYPES[TYPE_UINT64].api_type == ZEL_TYPE_UINT &&
              ZEL_FIELD_TYPES[TYPE_ENUM].api_type == ZEL_TYPE_ENUM &&
              ZEL_FIELD_TYPES[TYPE_GROUP].api_type == ZEL_TYPE_MESSAGE);

// The row of descriptor type `type`; types outside 1 .. 18 get row 0, which
// has no value form, no packed form and no API code.
constexpr const field_type_info &_zelV_type_info(int32_t type) {
  return ZEL_FIELD_TYPES[static_cast<uint32_t>(type) <= TYPE_SINT64 ? type : 0];
}

// True for the types whose values are numbers (integer or real view): the
// ones that travel as one non-delimited atom or inside a packed run.
constexpr bool _zelV_is_number(uint8_t view) { return view == VIEW_INTEGER || view == VIEW_REAL; }

// True for the types whose one value is length-delimited: strings, bytes and
// sub-messages (their slot view is a slice).
constexpr bool _zelV_is_delimited(int32_t type) {
  return _zelV_type_info(type).wire_type == WIRETYPE_LENGTH_DELIMITED;
}

// Which value kinds fit each descriptor type: integers fit every integer
// type, bools and enums (by number); reals fit doubles and floats; texts fit
// strings, bytes and enums (by name). The reader's accessors and the writer's
// setters accept the same pairs, so a value set one way reads back the same way.
enum : uint8_t { FITS_INTEGER = 1, FITS_REAL = 2, FITS_TEXT = 4 };

// The FITS_* kinds of descriptor type `type`, from its view: integers take
// the integer view, reals the real view, texts the slice views of strings and
// bytes; an enum takes its number or its name.
constexpr uint8_t _zelV_fits_of(int32_t type) {
  const uint8_t view = _zelV_type_info(type).view;
  if (view == VIEW_INTEGER) return type == TYPE_ENUM ? FITS_INTEGER | FITS_TEXT : FITS_INTEGER;
  if (view == VIEW_REAL) return FITS_REAL;
  return view == VIEW_STRING || view == VIEW_BYTES ? FITS_TEXT : 0;
}
static_assert(_zelV_fits_of(TYPE_BOOL) == FITS_INTEGER && _zelV_fits_of(TYPE_FLOAT) == FITS_REAL &&
              _zelV_fits_of(TYPE_MESSAGE) == 0 && _zelV_fits_of(TYPE_GROUP) == 0);

// _zelV_fits_of for one kind as a bit mask over the types, so that the test on
// every accessor and setter is one comparison and one bit test.
constexpr uint32_t _zelV_fits_mask(uint8_t fits) {
  uint32_t mask = 0;
  for (int32_t type = 0; type <= TYPE_SINT64; ++type) {
    if ((_zelV_fits_of(type) & fits) != 0) mask |= uint32_t{1} << type;
  }
  return mask;
}

// True when a value of kind `fits` (FITS_*) can be read from or written to a
// field of descriptor type `type`; false for types outside 1 .. 18.
inline bool _zelV_fits(int32_t type, uint8_t fits) {
  const uint32_t mask = fits == FITS_INTEGER ? _zelV_fits_mask(FITS_INTEGER)
                        : fits == FITS_REAL  ? _zelV_fits_mask(FITS_REAL)
                                             : _zelV_fits_mask(FITS_TEXT);
  return static_cast<uint32_t>(type) < 32 && ((mask >> type) & 1) != 0;
}

// The descriptor type's name as a .proto file spells it, for error details.
inline const char *_zelV_type_name(int32_t type) {
  static constexpr const char *NAMES[TYPE_SINT64 + 1] = {
      "type 0",  "double",   "float",    "int64",  "uint64",  "int32", "fixed64",
      "fixed32", "bool",     "string",   "group",  "message", "bytes", "uint32",
      "enum",    "sfixed32", "sfixed64", "sint32", "sint64"};
  return static_cast<uint32_t>(type) <= TYPE_SINT64 ? NAMES[type] : "unknown type";
}

// The length of the UTF-8 sequence that lead byte `c` (0x80 or above)
// starts, with the range its second byte must lie in (which rules out
// over-long forms, surrogates and values past U+10FFFF); 0 for a byte that
// starts none: a continuation byte, C0, C1, F5 and above. The reader's
// check of proto3 strings and the text parsers' share it.
inline int32_t _zelV_utf8_lead(uint32_t c, uint32_t *low, uint32_t *high) {
  *low = 0x80;
  *high = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) return 2;
  if (c >= 0xE0 && c <= 0xEF) {
    if (c == 0xE0) *low = 0xA0;
    if (c == 0xED) *high = 0x9F;
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (c == 0xF0) *low = 0x90;
    if (c == 0xF4) *high = 0x8F;
    return 4;
  }
  return 0;
}
