// Proto3 JSON: the printer (json_print.cpp) writes a decoded message as JSON
// into a caller's buffer; the parser (json_parse.cpp) reads JSON straight
// into a message writer. What both need to agree on lives here: the
// well-known types with a JSON form of their own, and the key a field takes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "proto.h"

// The message types whose JSON form is not an object of their fields.
enum : uint8_t {
  WKT_NONE,
  WKT_ANY,
  WKT_TIMESTAMP,
  WKT_DURATION,
  WKT_FIELD_MASK,
  WKT_STRUCT,
  WKT_VALUE,
  WKT_LIST_VALUE,
  WKT_EMPTY,
  WKT_DOUBLE_VALUE,  // the wrappers, DoubleValue .. BytesValue: their field 1
  WKT_FLOAT_VALUE,
  WKT_INT64_VALUE,
  WKT_UINT64_VALUE,
  WKT_INT32_VALUE,
  WKT_UINT32_VALUE,
  WKT_BOOL_VALUE,
  WKT_STRING_VALUE,
  WKT_BYTES_VALUE,
};

// The WKT_* kind of a message type, by its full name.
[[nodiscard]] uint8_t _zelJ_wkt(const message_def *type);
// True for google.protobuf.NullValue, whose only value is JSON's null.
[[nodiscard]] bool _zelJ_is_null_enum(const enum_def *type);

// A map field: a repeated field of a nested type "<Outer>.<Name>Entry" whose
// only fields are key (1) and value (2). Fills *key and *value.
[[nodiscard]] bool _zelJ_map_entry(const message_def *outer, const field_def *field,
                                   const field_def **key, const field_def **value);

// Timestamps span 0001-01-01T00:00:00Z to 9999-12-31T23:59:59.999999999Z,
// durations +-315576000000 seconds (10000 years).
constexpr int64_t JSON_TIMESTAMP_MIN = -62135596800;
constexpr int64_t JSON_TIMESTAMP_MAX = 253402300799;
constexpr int64_t JSON_DURATION_MAX = 315576000000;

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
[[nodiscard]] int64_t _zelJ_days_from_civil(int64_t year, int32_t month, int32_t day);
void _zelJ_civil_from_days(int64_t days, int64_t *year, int32_t *month, int32_t *day);

// Fast twins of the general real conversions of number_text, for the
// common short decimals; each answers only where it gives exactly what the
// general path gives (json_test holds them to it), and defining
// ZEL_JSON_NO_FAST_REALS turns both off.
//
// The text _zelN_format_double gives for `value` when that text is a
// decimal of at most 15 significant digits between 1e-4 and 1e15 (or
// zero), written to `text`; its length, or -1 to take the general path.
[[nodiscard]] int32_t _zelJ_format_short(char (&text)[32], double value);
// The double nearest the JSON number text s[0, n) when its digits fit 2^53
// and its decimal exponent lies within +-22 (one exact operation then
// rounds correctly); false to take the general path.
[[nodiscard]] bool _zelJ_read_short(const char *s, size_t n, double *value);

// Objects and arrays nested deeper than this are refused, in print and parse.
constexpr int32_t JSON_MAX_DEPTH = 100;
