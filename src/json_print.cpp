// The JSON printer: a decoded message walked in field-number order straight
// from the reader's table, written into the caller's buffer with snprintf
// semantics. Numbers are formatted here (integers by hand, reals through
// number_text), strings escaped and checked as UTF-8 in one pass, and the
// well-known types take their own forms. Also the pieces the parser shares
// (json.h).
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "alloc.h"
#include "json.h"
#include "number_text.h"
#include "print.h"
#include "reflect.h"
#include "rmessage.h"
#include "varint.h"

// ---- shared with the parser ----

static constexpr char WKT_PREFIX[] = "google.protobuf.";
static constexpr size_t WKT_PREFIX_LEN = sizeof WKT_PREFIX - 1;

uint8_t _zelJ_wkt(const message_def *type) {
  static constexpr struct {
    const char *name;
    size_t length;
    uint8_t kind;
  } KINDS[] = {
      {"Any", 3, WKT_ANY},
      {"Timestamp", 9, WKT_TIMESTAMP},
      {"Duration", 8, WKT_DURATION},
      {"FieldMask", 9, WKT_FIELD_MASK},
      {"Struct", 6, WKT_STRUCT},
      {"Value", 5, WKT_VALUE},
      {"ListValue", 9, WKT_LIST_VALUE},
      {"Empty", 5, WKT_EMPTY},
      {"DoubleValue", 11, WKT_DOUBLE_VALUE},
      {"FloatValue", 10, WKT_FLOAT_VALUE},
      {"Int64Value", 10, WKT_INT64_VALUE},
      {"UInt64Value", 11, WKT_UINT64_VALUE},
      {"Int32Value", 10, WKT_INT32_VALUE},
      {"UInt32Value", 11, WKT_UINT32_VALUE},
      {"BoolValue", 9, WKT_BOOL_VALUE},
      {"StringValue", 11, WKT_STRING_VALUE},
      {"BytesValue", 10, WKT_BYTES_VALUE},
  };
  const char *key = type->key;
  if (key[0] != 'g' || std::memcmp(key, WKT_PREFIX, WKT_PREFIX_LEN) != 0) return WKT_NONE;
  key += WKT_PREFIX_LEN;
  const size_t length = std::strlen(key);
  // Every message is looked up here: the length and first letter settle
  // most names before any comparison of the rest.
  for (const auto &kind : KINDS) {
    if (kind.length == length && kind.name[0] == key[0] &&
        std::memcmp(key, kind.name, length) == 0) {
      return kind.kind;
    }
  }
  return WKT_NONE;
}

bool _zelJ_is_null_enum(const enum_def *type) {
  return type != nullptr && std::strcmp(type->key, "google.protobuf.NullValue") == 0;
}

int32_t _zelJ_json_name(const char *name, char *out, int32_t room) {
  int32_t n = 0;
  bool raise = false;
  for (const char *c = name; *c != '\0'; ++c) {
    if (*c == '_') {
      raise = true;
      continue;
    }
    if (n + 1 >= room) return -1;
    out[n++] = raise && *c >= 'a' && *c <= 'z' ? static_cast<char>(*c - 'a' + 'A') : *c;
    raise = false;
  }
  if (room <= 0) return -1;
  out[n] = '\0';
  return n;
}

bool _zelJ_map_entry(const message_def *outer, const field_def *field, const field_def **key,
                     const field_def **value) {
  if (field->type != TYPE_MESSAGE || !_zelP_is_repeated(field->label) ||
      field->message_type == nullptr || field->message_type->field_count != 2 ||
      field->is_extension) {
    return false;
  }
  const message_def *entry = field->message_type;
  const size_t outer_len = std::strlen(outer->key);
  const char *name = entry->key;
  if (std::strncmp(name, outer->key, outer_len) != 0 || name[outer_len] != '.') return false;
  name += outer_len + 1;
  bool cap = true;
  for (const char *c = field->name; *c != '\0'; ++c) {
    if (*c == '_') {
      cap = true;
      continue;
    }
    const char want = cap && *c >= 'a' && *c <= 'z' ? static_cast<char>(*c - 'a' + 'A') : *c;
    if (*name++ != want) return false;
    cap = false;
  }
  if (std::strcmp(name, "Entry") != 0) return false;
  *key = _zelP_field_by_number(entry, 1);
  *value = _zelP_field_by_number(entry, 2);
  return *key != nullptr && *value != nullptr && std::strcmp((*key)->name, "key") == 0 &&
         std::strcmp((*value)->name, "value") == 0;
}

// Howard Hinnant's civil-date algorithms, exact over the whole int64 range
// that timestamps take.
int64_t _zelJ_days_from_civil(int64_t year, int32_t month, int32_t day) {
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yoe = year - era * 400;
  const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void _zelJ_civil_from_days(int64_t days, int64_t *year, int32_t *month, int32_t *day) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t doe = days - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  *day = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
  *month = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
  *year = yoe + era * 400 + (*month <= 2);
}

// The decimal digits of v, written backwards ending at `end`; returns the
// first digit's position.
static inline char *digits(char *end, uint64_t v) {
  do {
    *--end = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  return end;
}

static constexpr double POWERS_OF_TEN[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                           1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

int32_t _zelJ_format_short(char (&text)[32], double value) {
#ifdef ZEL_JSON_NO_FAST_REALS
  (void)text;
  (void)value;
  return -1;
#else
  const double magnitude = value < 0 ? -value : value;
  if (!(magnitude == 0 || (magnitude >= 1e-4 && magnitude < 1e15))) return -1;
  // The fewest decimals k that give value as m / 10^k with m below 10^15:
  // then %.15g prints exactly m's digits with the point k places in.
  for (int32_t k = 0; k <= 15; ++k) {
    const double scaled = magnitude * POWERS_OF_TEN[k];
    if (scaled >= 1e15) return -1;
    const auto m = static_cast<uint64_t>(scaled);
    if (static_cast<double>(m) != scaled ||
        static_cast<double>(m) / POWERS_OF_TEN[k] != magnitude) {
      continue;
    }
    static constexpr uint64_t SCALE[] = {1,
                                         10,
                                         100,
                                         1000,
                                         10000,
                                         100000,
                                         1000000,
                                         10000000,
                                         100000000,
                                         1000000000,
                                         10000000000,
                                         100000000000,
                                         1000000000000,
                                         10000000000000,
                                         100000000000000,
                                         1000000000000000};
    char *at = text;
    if (std::signbit(value)) *at++ = '-';
    char whole[24];
    char *first = digits(whole + sizeof whole, m / SCALE[k]);
    const auto whole_len = static_cast<size_t>(whole + sizeof whole - first);
    std::memcpy(at, first, whole_len);
    at += whole_len;
    uint64_t fraction = m % SCALE[k];
    if (fraction != 0) {
      int32_t places = k;
      while (fraction % 10 == 0) {
        fraction /= 10;
        --places;
      }
      *at++ = '.';
      for (int32_t i = places - 1; i >= 0; --i) {
        at[i] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
      }
      at += places;
    }
    *at = '\0';
    return static_cast<int32_t>(at - text);
  }
  return -1;
#endif
}

// ---- the output ----

namespace {

// The printer's state: the sink, the options, and the names of the fields
// it is inside, for the detail of a failure.
struct printer {
  print_sink sink;
  uint32_t options;
  zel_registry *registry;
  const char *error;  // the first failure's text, or null
  int32_t depth;
  const char *path[JSON_MAX_DEPTH + 2];
  char where[160];  // the failure's path of field names
};

}  // namespace

static inline void put(printer &p, const char *text, size_t n) {
  print_sink &s = p.sink;
  const auto len = static_cast<int64_t>(n);
  if (s.length + len < s.size) [[likely]] {
    std::memcpy(s.buffer + s.length, text, n);
    s.length += len;
    return;
  }
  _zelT_put(&s, text, len);
}

static inline void put_char(printer &p, char c) {
  print_sink &s = p.sink;
  if (s.length + 1 < s.size) [[likely]] {
    s.buffer[s.length++] = c;
    return;
  }
  _zelT_put(&s, &c, 1);
}

template <size_t N>
static inline void put_literal(printer &p, const char (&text)[N]) {
  put(p, text, N - 1);
}

// Records the first failure with the path of fields it happened in;
// printing goes on, but the result is -1.
[[gnu::cold]] static void fail(printer &p, const char *text) {
  if (p.error != nullptr) return;
  p.error = text;
  size_t n = 0;
  for (int32_t i = 1; i <= p.depth && i <= JSON_MAX_DEPTH && p.path[i] != nullptr; ++i) {
    const char *name = p.path[i];
    const size_t len = std::strlen(name);
    if (n + len + 2 >= sizeof p.where) break;
    if (n > 0) p.where[n++] = '.';
    std::memcpy(p.where + n, name, len);
    n += len;
  }
  p.where[n] = '\0';
}

static void put_unsigned(printer &p, uint64_t v) {
  char text[24];
  char *first = digits(text + sizeof text, v);
  put(p, first, static_cast<size_t>(text + sizeof text - first));
}

static void put_signed(printer &p, int64_t v) {
  char text[24];
  const uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  char *first = digits(text + sizeof text, magnitude);
  if (v < 0) *--first = '-';
  put(p, first, static_cast<size_t>(text + sizeof text - first));
}

// A real as a JSON number, or NaN and the infinities as the strings
// "NaN", "Infinity", "-Infinity".
static void put_real(printer &p, double value, bool single) {
  if (value != value) return put_literal(p, "\"NaN\"");
  if (value > 1.7976931348623157e308) return put_literal(p, "\"Infinity\"");
  if (value < -1.7976931348623157e308) return put_literal(p, "\"-Infinity\"");
  char text[32];
  int32_t n = single ? -1 : _zelJ_format_short(text, value);
  if (n < 0) {
    n = single ? _zelN_format_float(text, static_cast<float>(value))
               : _zelN_format_double(text, value);
  }
  put(p, text, static_cast<size_t>(n));
}

// What each byte asks of the string escaper: 0 copy, 1 an ASCII escape,
// 2 the first byte of a longer UTF-8 sequence (or not UTF-8 at all).
static constexpr auto ESCAPE_CLASS = [] {
  struct table {
    uint8_t c[256];
  } t{};
  for (int i = 0; i < 0x20; ++i) t.c[i] = 1;
  t.c[0x22] = t.c[0x5C] = t.c[0x3C] = t.c[0x3E] = t.c[0x7F] = 1;  // quote, backslash, <, >, DEL
  for (int i = 0x80; i < 256; ++i) t.c[i] = 2;
  return t;
}();

static void put_u_escape(printer &p, uint32_t unit) {
  static constexpr char HEX[] = "0123456789abcdef";
  const char text[6] = {
      '\\', 'u', HEX[unit >> 12 & 15], HEX[unit >> 8 & 15], HEX[unit >> 4 & 15], HEX[unit & 15]};
  put(p, text, sizeof text);
}

// Code points beyond ASCII that are printed escaped, as invisible or
// format characters that a reader of the text could not see.
static bool escapes(uint32_t cp) {
  return cp < 0xA0 || cp == 0xAD || (cp >= 0x600 && cp <= 0x603) || cp == 0x6DD || cp == 0x70F ||
         cp == 0x17B4 || cp == 0x17B5 || (cp >= 0x200B && cp <= 0x200F) ||
         (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x2064) ||
         (cp >= 0x206A && cp <= 0x206F) || cp == 0xFEFF || (cp >= 0xFFF9 && cp <= 0xFFFB) ||
         (cp >= 0x1D173 && cp <= 0x1D17A) || cp == 0xE0001 || (cp >= 0xE0020 && cp <= 0xE007F);
}

// The length of the well-formed UTF-8 sequence at s (n bytes left) with its
// code point in *cp, or 0 when the bytes there are not one.
static int32_t utf8_sequence(const uint8_t *s, size_t n, uint32_t *cp) {
  const uint32_t b0 = s[0];
  if (b0 < 0xC2 || b0 > 0xF4) return 0;
  const int32_t len = b0 < 0xE0 ? 2 : b0 < 0xF0 ? 3 : 4;
  if (n < static_cast<size_t>(len)) return 0;
  // The second byte's range excludes overlong forms, surrogates and code
  // points beyond U+10FFFF.
  const uint32_t b1 = s[1];
  const uint32_t lo = b0 == 0xE0 ? 0xA0 : b0 == 0xF0 ? 0x90 : 0x80;
  const uint32_t hi = b0 == 0xED ? 0x9F : b0 == 0xF4 ? 0x8F : 0xBF;
  if (b1 < lo || b1 > hi) return 0;
  uint32_t v = len == 2 ? b0 & 0x1F : len == 3 ? b0 & 0x0F : b0 & 0x07;
  v = v << 6 | (b1 & 0x3F);
  for (int32_t i = 2; i < len; ++i) {
    if ((s[i] & 0xC0) != 0x80) return 0;
    v = v << 6 | (s[i] & 0x3Fu);
  }
  *cp = v;
  return len;
}

// A JSON string. Bytes that are not well-formed UTF-8 are left out, one at
// a time, so that the output is always valid text.
static void put_string(printer &p, const char *text, size_t n) {
  const auto *s = reinterpret_cast<const uint8_t *>(text);
  put_char(p, '"');
  size_t run = 0;  // start of the bytes still to copy as they are
  size_t i = 0;
  while (i < n) {
    const uint8_t kind = ESCAPE_CLASS.c[s[i]];
    if (kind == 0) [[likely]] {
      ++i;
      continue;
    }
    if (kind == 2) {
      uint32_t cp = 0;
      const int32_t len = utf8_sequence(s + i, n - i, &cp);
      if (len != 0 && !escapes(cp)) {
        i += static_cast<size_t>(len);
        continue;
      }
      put(p, text + run, i - run);
      if (len == 0) {
        i += 1;
      } else {
        i += static_cast<size_t>(len);
        if (cp >= 0x10000) {
          cp -= 0x10000;
          put_u_escape(p, 0xD800 + (cp >> 10));
          put_u_escape(p, 0xDC00 + (cp & 0x3FF));
        } else {
          put_u_escape(p, cp);
        }
      }
      run = i;
      continue;
    }
    put(p, text + run, i - run);
    const uint8_t c = s[i];
    switch (c) {
      case '"':
        put_literal(p, "\\\"");
        break;
      case '\\':
        put_literal(p, "\\\\");
        break;
      case '\b':
        put_literal(p, "\\b");
        break;
      case '\f':
        put_literal(p, "\\f");
        break;
      case '\n':
        put_literal(p, "\\n");
        break;
      case '\r':
        put_literal(p, "\\r");
        break;
      case '\t':
        put_literal(p, "\\t");
        break;
      default:
        put_u_escape(p, c);
    }
    run = ++i;
  }
  put(p, text + run, n - run);
  put_char(p, '"');
}

// Bytes in standard base64 with padding.
static void put_base64(printer &p, const uint8_t *s, size_t n) {
  static constexpr char ALPHABET[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  put_char(p, '"');
  char block[64];
  size_t used = 0;
  size_t i = 0;
  for (; i + 3 <= n; i += 3) {
    const uint32_t v = uint32_t{s[i]} << 16 | uint32_t{s[i + 1]} << 8 | s[i + 2];
    block[used] = ALPHABET[v >> 18];
    block[used + 1] = ALPHABET[v >> 12 & 63];
    block[used + 2] = ALPHABET[v >> 6 & 63];
    block[used + 3] = ALPHABET[v & 63];
    used += 4;
    if (used == sizeof block) {
      put(p, block, used);
      used = 0;
    }
  }
  if (i < n) {
    const uint32_t v = uint32_t{s[i]} << 16 | (i + 1 < n ? uint32_t{s[i + 1]} << 8 : 0);
    block[used] = ALPHABET[v >> 18];
    block[used + 1] = ALPHABET[v >> 12 & 63];
    block[used + 2] = i + 1 < n ? ALPHABET[v >> 6 & 63] : '=';
    block[used + 3] = '=';
    used += 4;
  }
  put(p, block, used);
  put_char(p, '"');
}

// ---- values ----

static void print_message(printer &p, const zel_rmessage *message);
static void print_fields(printer &p, const zel_rmessage *message, bool first);

// The text of a string or bytes value as the reader holds it: in place, its
// length stored as ~length until its first read by an accessor.
static inline zel_slice text_of(const zel_value &value) {
  return zel_slice{value.s.buffer, value.s.len >= 0 ? value.s.len : ~value.s.len};
}

static void put_enum(printer &p, const field_def *field, int32_t number) {
  if (_zelJ_is_null_enum(field->enum_type)) return put_literal(p, "null");
  if ((p.options & ZEL_JSON_ENUMS_AS_NUMBERS) == 0 && field->enum_type != nullptr) {
    const char *name = _zelR_enum_name(field->enum_type, number);
    if (name != nullptr) return put_string(p, name, std::strlen(name));
  }
  put_signed(p, number);
}

// One scalar value of the field (not a message): an integer, real, bool,
// enum, string or bytes.
static void print_scalar(printer &p, const field_def *field, const zel_value &value) {
  const field_type_info &info = _zelV_type_info(field->type);
  switch (info.view) {
    case VIEW_REAL:
      return put_real(p, value.real, info.form == FORM_FLOAT);
    case VIEW_STRING: {
      const zel_slice text = text_of(value);
      return put_string(p, text.buffer, static_cast<size_t>(text.len));
    }
    case VIEW_BYTES: {
      const zel_slice bytes = text_of(value);
      return put_base64(p, reinterpret_cast<const uint8_t *>(bytes.buffer),
                        static_cast<size_t>(bytes.len));
    }
    case VIEW_INTEGER:
      break;
    default:
      return put_literal(p, "null");
  }
  if (field->type == TYPE_ENUM) return put_enum(p, field, value.e.id);
  const uint64_t u64 = uint64_t{value.i.hi} << 32 | value.i.low;
  switch (info.range) {
    case RANGE_INT32:
      return put_signed(p, static_cast<int32_t>(value.i.low));
    case RANGE_UINT32:
      return put_unsigned(p, value.i.low);
    case RANGE_BOOL:
      return u64 != 0 ? put_literal(p, "true") : put_literal(p, "false");
    case RANGE_INT64:
      put_char(p, '"');
      put_signed(p, static_cast<int64_t>(u64));
      return put_char(p, '"');
    default:
      put_char(p, '"');
      put_unsigned(p, u64);
      return put_char(p, '"');
  }
}

// The entry of `field` in the message's table when the field is present.
static inline const reader_slot *present(const zel_rmessage *message, const field_def *field) {
  return _zelR_held(message, field);
}

// The value of field `number` of a message, or the field's default; null
// when the type has no such field.
static const zel_value *value_of(const zel_rmessage *message, int32_t number,
                                 const field_def **out) {
  const field_def *field = _zelP_field_by_number(message->type, number);
  *out = field;
  if (field == nullptr) return nullptr;
  if (const reader_slot *slot = present(message, field)) {
    *out = slot->field;
    if (!_zelP_is_repeated(slot->field->label)) return &slot->value;
  }
  return &field->default_value;
}

static int64_t int64_of(const zel_rmessage *message, int32_t number) {
  const field_def *field = nullptr;
  const zel_value *v = value_of(message, number, &field);
  if (v == nullptr || _zelV_type_info(field->type).view != VIEW_INTEGER) return 0;
  if (_zelV_type_info(field->type).range == RANGE_INT32) return static_cast<int32_t>(v->i.low);
  return static_cast<int64_t>(uint64_t{v->i.hi} << 32 | v->i.low);
}

static zel_slice text_field(const zel_rmessage *message, int32_t number) {
  const field_def *field = nullptr;
  const zel_value *v = value_of(message, number, &field);
  if (v == nullptr) return zel_slice{nullptr, 0};
  const uint8_t view = _zelV_type_info(field->type).view;
  if (view != VIEW_STRING && view != VIEW_BYTES) return zel_slice{nullptr, 0};
  return text_of(*v);
}

// ---- well-known types ----

static void put_nanos(printer &p, int32_t nanos) {
  if (nanos == 0) return;
  char text[10];
  text[0] = '.';
  int32_t v = nanos;
  for (int32_t i = 9; i >= 1; --i) {
    text[i] = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  const size_t n = nanos % 1000000 == 0 ? 4 : nanos % 1000 == 0 ? 7 : 10;
  put(p, text, n);
}

static void put_padded(char *at, int64_t v, int32_t width) {
  for (int32_t i = width - 1; i >= 0; --i) {
    at[i] = static_cast<char>('0' + v % 10);
    v /= 10;
  }
}

static void print_timestamp(printer &p, const zel_rmessage *m) {
  const int64_t seconds = int64_of(m, 1);
  const int64_t nanos = int64_of(m, 2);
  if (seconds < JSON_TIMESTAMP_MIN || seconds > JSON_TIMESTAMP_MAX)
    return fail(p, "json timestamp out of range");
  if (nanos < 0 || nanos > 999999999) return fail(p, "json timestamp nanos out of range");
  const int64_t days = (seconds >= 0 ? seconds : seconds - 86399) / 86400;
  const int64_t in_day = seconds - days * 86400;
  int64_t year = 0;
  int32_t month = 0, day = 0;
  _zelJ_civil_from_days(days, &year, &month, &day);
  char text[21] = "\"0000-00-00T00:00:00";
  put_padded(text + 1, year, 4);
  put_padded(text + 6, month, 2);
  put_padded(text + 9, day, 2);
  put_padded(text + 12, in_day / 3600, 2);
  put_padded(text + 15, in_day / 60 % 60, 2);
  put_padded(text + 18, in_day % 60, 2);
  put(p, text, 20);
  put_nanos(p, static_cast<int32_t>(nanos));
  put_literal(p, "Z\"");
}

static void print_duration(printer &p, const zel_rmessage *m) {
  const int64_t seconds = int64_of(m, 1);
  const int64_t nanos = int64_of(m, 2);
  if (seconds < -JSON_DURATION_MAX || seconds > JSON_DURATION_MAX)
    return fail(p, "json duration out of range");
  if (nanos < -999999999 || nanos > 999999999 || (seconds > 0 && nanos < 0) ||
      (seconds < 0 && nanos > 0)) {
    return fail(p, "json duration nanos out of range");
  }
  put_char(p, '"');
  if (seconds < 0 || nanos < 0) put_char(p, '-');
  put_unsigned(p, static_cast<uint64_t>(seconds < 0 ? -seconds : seconds));
  put_nanos(p, static_cast<int32_t>(nanos < 0 ? -nanos : nanos));
  put_literal(p, "s\"");
}

// One path from snake_case to lowerCamel, appended at `out`; the position
// after it, or null for a path that would not come back the same way (an
// upper-case letter, "_" before anything but a lower-case letter).
static char *camel_path(zel_slice path, char *out) {
  for (int32_t j = 0; j < path.len; ++j) {
    char c = path.buffer[j];
    if (c >= 'A' && c <= 'Z') return nullptr;
    if (c == '_') {
      if (j + 1 >= path.len || path.buffer[j + 1] < 'a' || path.buffer[j + 1] > 'z') return nullptr;
      c = static_cast<char>(path.buffer[++j] - 'a' + 'A');
    }
    *out++ = c;
  }
  return out;
}

// The paths joined by commas, each in lowerCamel, as one JSON string (so
// escaped and held to UTF-8 like any other).
static void print_field_mask(printer &p, const zel_rmessage *m) {
  const field_def *field = _zelP_field_by_number(m->type, 1);
  const reader_slot *slot = field != nullptr ? present(m, field) : nullptr;
  if (slot == nullptr || !_zelP_is_repeated(slot->field->label) ||
      slot->field->type != TYPE_STRING) {
    return put_literal(p, "\"\"");
  }
  size_t total = 0;
  for (int32_t i = 0; i < slot->list.count; ++i)
    total += static_cast<size_t>(text_of(*_zelR_element(slot->list, TYPE_STRING, i)).len) + 1;
  char fixed[256];
  char *text = total <= sizeof fixed ? fixed : static_cast<char *>(_zelM_malloc(total));
  char *at = text;
  for (int32_t i = 0; i < slot->list.count && at != nullptr; ++i) {
    if (i > 0) *at++ = ',';
    at = camel_path(text_of(*_zelR_element(slot->list, TYPE_STRING, i)), at);
  }
  if (at == nullptr) {
    fail(p, "json field mask path not in snake case");
  } else {
    put_string(p, text, static_cast<size_t>(at - text));
  }
  if (text != fixed) _zelM_free(text);
}

static void print_struct(printer &p, const zel_rmessage *m);
static void print_list_value(printer &p, const zel_rmessage *m);

static void print_value_wkt(printer &p, const zel_rmessage *m) {
  // Value's oneof `kind`: the field present with the highest number on the
  // wire is the one set; the reader keeps each, so the last in number order
  // is taken when several came.
  const reader_slot *set = nullptr;
  for (int32_t i = 0; i < m->type->field_count; ++i) {
    const auto *field = static_cast<const field_def *>(m->type->sorted_fields[i].pointer);
    if (const reader_slot *slot = present(m, field)) set = slot;
  }
  if (set == nullptr) return fail(p, "json Value has no kind");
  const field_def *field = set->field;
  switch (field->number) {
    case 1:
      return put_literal(p, "null");
    case 2:
      if (!(set->value.real - set->value.real == 0.0))
        return fail(p, "json Value number not finite");
      return put_real(p, set->value.real, false);
    case 5:
      return field->type == TYPE_MESSAGE ? print_struct(p, set->message)
                                         : fail(p, "json bad Value");
    case 6:
      return field->type == TYPE_MESSAGE ? print_list_value(p, set->message)
                                         : fail(p, "json bad Value");
    default:
      if (field->type == TYPE_MESSAGE || _zelP_is_repeated(field->label))
        return fail(p, "json bad Value");
      return print_scalar(p, field, set->value);
  }
}

static void print_wkt(printer &p, const zel_rmessage *m, uint8_t kind);

// A message value: a well-known type's own form or an object of fields.
static void print_sub(printer &p, const zel_rmessage *m) {
  if (p.depth >= JSON_MAX_DEPTH) return fail(p, "json message nested too deeply");
  ++p.depth;
  const uint8_t kind = _zelJ_wkt(m->type);
  if (kind == WKT_NONE) {
    print_message(p, m);
  } else {
    print_wkt(p, m, kind);
  }
  --p.depth;
}

static void print_list_value(printer &p, const zel_rmessage *m) {
  const field_def *field = _zelP_field_by_number(m->type, 1);
  const reader_slot *slot = field != nullptr ? present(m, field) : nullptr;
  put_char(p, '[');
  if (slot != nullptr && _zelP_is_repeated(slot->field->label) &&
      slot->field->type == TYPE_MESSAGE) {
    for (int32_t i = 0; i < slot->list.count; ++i) {
      if (i > 0) put_char(p, ',');
      print_sub(p, static_cast<const zel_rmessage *>(
                       _zelR_element(slot->list, TYPE_MESSAGE, i)->p.first));
    }
  }
  put_char(p, ']');
}

static void print_map_entries(printer &p, const reader_slot *slot, const field_def *key,
                              const field_def *value);

static void print_struct(printer &p, const zel_rmessage *m) {
  const field_def *field = _zelP_field_by_number(m->type, 1);
  const reader_slot *slot = field != nullptr ? present(m, field) : nullptr;
  const field_def *key = nullptr;
  const field_def *value = nullptr;
  if (slot == nullptr || !_zelJ_map_entry(m->type, slot->field, &key, &value))
    return put_literal(p, "{}");
  put_char(p, '{');
  print_map_entries(p, slot, key, value);
  put_char(p, '}');
}

// The fields of an Any's packed message, or its well-known form as "value".
static void print_any(printer &p, const zel_rmessage *m) {
  const zel_slice url = text_field(m, 1);
  const zel_slice bytes = text_field(m, 2);
  if (url.len == 0 && bytes.len == 0) return put_literal(p, "{}");
  const char *slash = nullptr;
  for (int32_t i = url.len - 1; i >= 0 && slash == nullptr; --i) {
    if (url.buffer[i] == '/') slash = url.buffer + i;
  }
  if (slash == nullptr) return fail(p, "json Any type URL without a type name");
  // The type name after the last "/", as a zero-terminated copy.
  char name[256];
  const auto name_len = static_cast<size_t>(url.buffer + url.len - slash - 1);
  if (name_len >= sizeof name) return fail(p, "json Any type not registered");
  std::memcpy(name, slash + 1, name_len);
  name[name_len] = '\0';
  message_def *type = _zelP_get_message(m->type->registry, name);
  if (type == nullptr) return fail(p, "json Any type not registered");
  zel_slice content{bytes.buffer, bytes.len};
  zel_rmessage *inner = zel_rmessage_new(m->type->registry, name, &content);
  if (inner == nullptr) return fail(p, "json Any value does not decode");
  put_literal(p, "{\"@type\":");
  put_string(p, url.buffer, static_cast<size_t>(url.len));
  // Empty's form is an object of no fields: like any other message, its
  // (absent) fields stand beside "@type".
  const uint8_t kind = _zelJ_wkt(type);
  if (kind != WKT_NONE && kind != WKT_EMPTY) {
    put_literal(p, ",\"value\":");
    print_sub(p, inner);
    put_char(p, '}');
  } else {
    // The packed message's fields follow "@type" in the same object, one
    // level of nesting with it.
    print_fields(p, inner, false);
    put_char(p, '}');
  }
  zel_rmessage_delete(inner);
}

static void print_wkt(printer &p, const zel_rmessage *m, uint8_t kind) {
  switch (kind) {
    case WKT_ANY:
      return print_any(p, m);
    case WKT_TIMESTAMP:
      return print_timestamp(p, m);
    case WKT_DURATION:
      return print_duration(p, m);
    case WKT_FIELD_MASK:
      return print_field_mask(p, m);
    case WKT_STRUCT:
      return print_struct(p, m);
    case WKT_VALUE:
      return print_value_wkt(p, m);
    case WKT_LIST_VALUE:
      return print_list_value(p, m);
    case WKT_EMPTY:
      return put_literal(p, "{}");
    default: {
      // A wrapper: its field 1 in its own form, the default when absent.
      const field_def *field = nullptr;
      const zel_value *v = value_of(m, 1, &field);
      if (v == nullptr || field->type == TYPE_MESSAGE || _zelP_is_repeated(field->label))
        return fail(p, "json bad wrapper");
      return print_scalar(p, field, *v);
    }
  }
}

// ---- fields ----

// A map key as a JSON object key: always a string.
static void put_map_key(printer &p, const field_def *key, const zel_value &value) {
  const uint8_t view = _zelV_type_info(key->type).view;
  if (view == VIEW_STRING) {
    const zel_slice text = text_of(value);
    return put_string(p, text.buffer, static_cast<size_t>(text.len));
  }
  put_char(p, '"');
  if (view == VIEW_INTEGER && _zelV_type_info(key->type).range != RANGE_INT64 &&
      _zelV_type_info(key->type).range != RANGE_UINT64) {
    print_scalar(p, key, value);
  } else if (_zelV_type_info(key->type).range == RANGE_INT64) {
    put_signed(p, static_cast<int64_t>(uint64_t{value.i.hi} << 32 | value.i.low));
  } else if (view == VIEW_INTEGER) {
    put_unsigned(p, uint64_t{value.i.hi} << 32 | value.i.low);
  }
  put_char(p, '"');
}

static void print_value_of(printer &p, const field_def *field, const zel_value &value) {
  if (field->type == TYPE_MESSAGE) {
    const auto *sub = static_cast<const zel_rmessage *>(value.p.first);
    if (sub == nullptr) {
      // An absent message value of a map entry prints as its default.
      if (field->message_type == nullptr) return put_literal(p, "{}");
      const zel_rmessage empty{field->message_type, nullptr, 0, 0, nullptr};
      return print_sub(p, &empty);
    }
    return print_sub(p, sub);
  }
  print_scalar(p, field, value);
}

static map_key key_of(const field_def *key, const zel_value &value, int32_t index) {
  const field_type_info &info = _zelV_type_info(key->type);
  if (info.view == VIEW_STRING) {
    const zel_slice text = text_of(value);
    return map_key{0, text.buffer != nullptr ? text.buffer : "", text.len, index};
  }
  constexpr uint64_t SIGN = uint64_t{1} << 63;
  const uint64_t u64 = uint64_t{value.i.hi} << 32 | value.i.low;
  switch (info.range) {
    case RANGE_INT32:
      return map_key{
          static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(value.i.low))) ^ SIGN,
          nullptr, 0, index};
    case RANGE_INT64:
      return map_key{u64 ^ SIGN, nullptr, 0, index};
    case RANGE_UINT32:
      return map_key{value.i.low, nullptr, 0, index};
    case RANGE_BOOL:
      return map_key{u64 != 0 ? 1u : 0u, nullptr, 0, index};
    default:
      return map_key{u64, nullptr, 0, index};
  }
}

static const zel_rmessage *entry_at(const reader_slot *slot, int32_t i) {
  return static_cast<const zel_rmessage *>(_zelR_element(slot->list, TYPE_MESSAGE, i)->p.first);
}

static const zel_value &key_value(const zel_rmessage *entry, const field_def *key) {
  const reader_slot *k = present(entry, key);
  return k != nullptr ? k->value : key->default_value;
}

// Marks in `dropped` the entries whose key comes again later on the wire:
// as in a decoded map, the last entry of a key is the one that counts.
static void drop_repeated_keys(const reader_slot *slot, const field_def *key, uint8_t *dropped) {
  const int32_t count = slot->list.count;
  map_key fixed[64];
  map_key *keys = fixed;
  if (count > 64)
    keys = static_cast<map_key *>(_zelM_malloc(sizeof(map_key) * static_cast<size_t>(count)));
  for (int32_t i = 0; i < count; ++i) keys[i] = key_of(key, key_value(entry_at(slot, i), key), i);
  std::qsort(keys, static_cast<size_t>(count), sizeof(map_key), _zelT_by_key);
  for (int32_t i = 0; i + 1 < count; ++i) {
    map_key next = keys[i + 1];
    next.index = keys[i].index;
    if (_zelT_by_key(&keys[i], &next) == 0) dropped[keys[i].index] = 1;
  }
  if (keys != fixed) _zelM_free(keys);
}

// The entries of a map, in the order they came, each as "key":value; of
// entries with the same key only the last.
static void print_map_entries(printer &p, const reader_slot *slot, const field_def *key,
                              const field_def *value) {
  const int32_t count = slot->list.count;
  uint8_t fixed[64] = {};
  uint8_t *dropped = fixed;
  if (count > 64) {
    dropped = static_cast<uint8_t *>(_zelM_malloc(static_cast<size_t>(count)));
    std::memset(dropped, 0, static_cast<size_t>(count));
  }
  if (count > 1) drop_repeated_keys(slot, key, dropped);
  bool first = true;
  for (int32_t i = 0; i < count; ++i) {
    if (dropped[i] != 0) continue;
    if (!first) put_char(p, ',');
    first = false;
    const zel_rmessage *entry = entry_at(slot, i);
    const reader_slot *v = present(entry, value);
    put_map_key(p, key, key_value(entry, key));
    put_char(p, ':');
    if (value->type == TYPE_MESSAGE) {
      zel_value sub{};
      sub.p.first = v != nullptr ? v->message : nullptr;
      print_value_of(p, value, sub);
    } else if (value->type == TYPE_ENUM && v == nullptr && value->enum_type == nullptr) {
      put_literal(p, "0");
    } else {
      print_scalar(p, value, v != nullptr ? v->value : value->default_value);
    }
  }
  if (dropped != fixed) _zelM_free(dropped);
}

static void put_key(printer &p, const field_def *field) {
  put_char(p, '"');
  if (field->is_extension) {
    // An extension, by its full name.
    put_char(p, '[');
    put(p, field->name, std::strlen(field->name));
    put_char(p, ']');
  } else if ((p.options & ZEL_JSON_PROTO_NAMES) != 0) {
    put(p, field->name, std::strlen(field->name));
  } else {
    char name[128];
    const int32_t n = _zelJ_json_name(field->name, name, sizeof name);
    if (n >= 0) {
      put(p, name, static_cast<size_t>(n));
    } else {
      // A name too long for the stack: written letter by letter.
      bool raise = false;
      for (const char *c = field->name; *c != '\0'; ++c) {
        if (*c == '_') {
          raise = true;
          continue;
        }
        put_char(p, raise && *c >= 'a' && *c <= 'z' ? static_cast<char>(*c - 'a' + 'A') : *c);
        raise = false;
      }
    }
  }
  put_literal(p, "\":");
}

// True for a singular field printed at its default under
// ZEL_JSON_PRINT_DEFAULTS: one without presence.
static bool prints_default(const field_def *field) { return field->implicit_presence; }

static void print_field(printer &p, const zel_rmessage *message, const field_def *declared,
                        const reader_slot *slot, bool *first) {
  const field_def *field = slot != nullptr ? slot->field : declared;
  if (field->type == TYPE_GROUP) return;
  if (!*first) put_char(p, ',');
  *first = false;
  put_key(p, field);
  p.path[p.depth] = field->name;
  p.path[p.depth + 1] = nullptr;
  if (!_zelP_is_repeated(field->label)) {
    if (slot == nullptr) return print_scalar(p, field, field->default_value);
    if (field->type == TYPE_MESSAGE) return print_sub(p, slot->message);
    return print_scalar(p, field, slot->value);
  }
  const field_def *key = nullptr;
  const field_def *value = nullptr;
  if (_zelJ_map_entry(message->type, field, &key, &value)) {
    put_char(p, '{');
    if (slot != nullptr) print_map_entries(p, slot, key, value);
    return put_char(p, '}');
  }
  put_char(p, '[');
  if (slot != nullptr) {
    for (int32_t i = 0; i < slot->list.count; ++i) {
      if (i > 0) put_char(p, ',');
      const zel_value *element = _zelR_element(slot->list, field->type, i);
      if (field->type == TYPE_MESSAGE) {
        print_sub(p, static_cast<const zel_rmessage *>(element->p.first));
      } else {
        zel_value v{};
        std::memcpy(&v, element, _zelR_stride(field->type));
        print_scalar(p, field, v);
      }
    }
  }
  put_char(p, ']');
}

// The entry of `field` when it is to be printed: present, and for a field
// without presence not at its zero value, which protobuf leaves out.
static inline const reader_slot *held(const zel_rmessage *message, const field_def *field) {
  const reader_slot *slot = present(message, field);
  if (slot == nullptr || !field->implicit_presence || _zelP_is_repeated(field->label)) return slot;
  const uint8_t view = _zelV_type_info(field->type).view;
  if (view == VIEW_STRING || view == VIEW_BYTES)
    return text_of(slot->value).len != 0 ? slot : nullptr;
  if (field->type == TYPE_ENUM) return slot->value.e.id != 0 ? slot : nullptr;
  // Integers, bools and reals: all bits zero (-0.0 is not zero here).
  return (slot->value.i.low | slot->value.i.hi) != 0 ? slot : nullptr;
}

// True for a field that ZEL_JSON_PRINT_DEFAULTS prints after the others:
// a singular message or a oneof member.
static bool prints_late(const field_def *field) {
  return !_zelP_is_repeated(field->label) &&
         (field->type == TYPE_MESSAGE || field->oneof_index >= 0);
}

// The fields of a message, in number order, without the braces; `first`
// is false when something is printed before them (an Any's "@type"). With
// ZEL_JSON_PRINT_DEFAULTS the fields without presence come first, present
// or not, then the singular messages and oneof members present, as
// libprotobuf orders them.
static void print_fields(printer &p, const zel_rmessage *message, bool first) {
  const message_def *type = message->type;
  if ((p.options & ZEL_JSON_PRINT_DEFAULTS) == 0) {
    for (int32_t i = 0; i < type->field_count; ++i) {
      const auto *field = static_cast<const field_def *>(type->sorted_fields[i].pointer);
      if (const reader_slot *slot = held(message, field))
        print_field(p, message, field, slot, &first);
    }
    return;
  }
  for (int32_t late = 0; late < 2; ++late) {
    for (int32_t i = 0; i < type->field_count; ++i) {
      const auto *field = static_cast<const field_def *>(type->sorted_fields[i].pointer);
      if (prints_late(field) != (late == 1)) continue;
      const reader_slot *slot = held(message, field);
      if (slot == nullptr && !_zelP_is_repeated(field->label) && !prints_default(field)) continue;
      print_field(p, message, field, slot, &first);
    }
  }
}

static void print_message(printer &p, const zel_rmessage *message) {
  put_char(p, '{');
  print_fields(p, message, true);
  put_char(p, '}');
}

int64_t zel_rmessage_json(zel_rmessage *message, uint32_t options, char *buffer, int64_t size) {
  if (message == nullptr || message->type == nullptr) return -1;
  zel_registry *registry = message->type->registry;
  if ((options & ~(ZEL_JSON_PROTO_NAMES | ZEL_JSON_ENUMS_AS_NUMBERS | ZEL_JSON_PRINT_DEFAULTS)) !=
      0) {
    return _zelP_error(registry, "json print bad option", int64_t{-1});
  }
  printer p{};
  p.sink = print_sink{buffer, size > 0 && buffer != nullptr ? size : 0, 0};
  p.options = options;
  p.registry = registry;
  print_sub(p, message);
  if (p.error != nullptr) {
    if (p.sink.size > 0) p.sink.buffer[0] = '\0';
    _zelP_set_error_detail(registry, p.error, "%s: field '%s' of %s", p.error, p.where,
                           message->type->key);
    return -1;
  }
  return _zelT_finish(&p.sink);
}
