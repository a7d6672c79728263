// The message reader: a buffer decoded against a registered type into a
// read-only object whose fields are read by name. One arena per root.
#pragma once

#include <cstdint>

#include "proto.h"

// The first two words are also the element form of a repeated sub-message.
struct zel_rmessage {
  message_def *type;  // null only in a failed decode
  map_sp *index;      // field name -> field_value; null in a default instance
  zel_heap *heap;     // the root's arena
};

// One per field present, in the arena. Which member is used follows from the
// field's label and type.
struct field_value {
  const field_def *field;
  union {
    zel_value value;
    zel_rmessage message;
    zel_array array;
  };
};

// Marks the failure paths of the accessors and setters. GCC would otherwise
// hand them fields of the reader or writer instead of its address, loading
// those fields early on the fast path; clang has no such transformation.
#if defined(__GNUC__) && !defined(__clang__)
#define ZEL_COLD [[gnu::cold, gnu::noipa]]
#else
#define ZEL_COLD [[gnu::cold]]
#endif

// Which value kinds fit each descriptor type: integers fit every integer
// type, bools and enums (by number); reals fit doubles and floats; texts fit
// strings, bytes and enums (by name). The reader's accessors and the writer's
// setters accept the same pairs, so a value set one way reads back the same way.
enum : uint8_t { FITS_INTEGER = 1, FITS_REAL = 2, FITS_TEXT = 4 };

// The FITS_* kinds of descriptor type `type`, from its view: integers take
// the integer view, reals the real view, texts the slice views of strings and
// bytes; an enum takes its number or its name.
constexpr uint8_t _zelR_fits_of(int32_t type) {
  const uint8_t view = _zelV_type_info(type).view;
  if (view == VIEW_INTEGER) return type == TYPE_ENUM ? FITS_INTEGER | FITS_TEXT : FITS_INTEGER;
  if (view == VIEW_REAL) return FITS_REAL;
  return view == VIEW_STRING || view == VIEW_BYTES ? FITS_TEXT : 0;
}
static_assert(_zelR_fits_of(TYPE_BOOL) == FITS_INTEGER && _zelR_fits_of(TYPE_FLOAT) == FITS_REAL &&
              _zelR_fits_of(TYPE_MESSAGE) == 0 && _zelR_fits_of(TYPE_GROUP) == 0);

// _zelR_fits_of for one kind as a bit mask over the types, so that the test on
// every accessor and setter is one comparison and one bit test.
constexpr uint32_t _zelR_fits_mask(uint8_t fits) {
  uint32_t mask = 0;
  for (int32_t type = 0; type <= TYPE_SINT64; ++type) {
    if ((_zelR_fits_of(type) & fits) != 0) mask |= uint32_t{1} << type;
  }
  return mask;
}

// True when a value of kind `fits` (FITS_*) can be read from or written to a
// field of descriptor type `type`; false for types outside 1 .. 18.
inline bool _zelR_fits(int32_t type, uint8_t fits) {
  const uint32_t mask = fits == FITS_INTEGER ? _zelR_fits_mask(FITS_INTEGER)
                        : fits == FITS_REAL  ? _zelR_fits_mask(FITS_REAL)
                                             : _zelR_fits_mask(FITS_TEXT);
  return static_cast<uint32_t>(type) < 32 && ((mask >> type) & 1) != 0;
}

// The descriptor type's name as a .proto file spells it, for error details.
inline const char *_zelR_type_name(int32_t type) {
  static constexpr const char *NAMES[TYPE_SINT64 + 1] = {
      "type 0", "double", "float",  "int64",  "uint64", "int32",    "fixed64",
      "fixed32", "bool",  "string", "group",  "message", "bytes",   "uint32",
      "enum",   "sfixed32", "sfixed64", "sint32", "sint64"};
  return static_cast<uint32_t>(type) <= TYPE_SINT64 ? NAMES[type] : "unknown type";
}

// Nested messages deeper than this are not decoded (the field is dropped with
// an error text), so hostile input cannot exhaust the stack.
constexpr int32_t ZEL_MAX_DEPTH = 100;
