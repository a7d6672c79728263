// The JSON printer's scalars: integers by hand, reals through number_text
// (or their fast twin), strings escaped and checked as UTF-8 in one pass,
// base64, enums by name.
#include <cmath>
#include <cstring>

#include "json_print.h"
#include "number_text.h"
#include "reflect.h"
#include "rmessage.h"
#include "scalar_text.h"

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

// Records the first failure with the path of fields it happened in;
// printing goes on, but the result is -1.
[[gnu::cold]] void _zelO_fail(json_printer &p, const char *text) {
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

void _zelO_put_unsigned(json_printer &p, uint64_t v) {
  char text[24];
  char *first = digits(text + sizeof text, v);
  _zelO_put(p, first, static_cast<size_t>(text + sizeof text - first));
}

void _zelO_put_signed(json_printer &p, int64_t v) {
  char text[24];
  const uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  char *first = digits(text + sizeof text, magnitude);
  if (v < 0) *--first = '-';
  _zelO_put(p, first, static_cast<size_t>(text + sizeof text - first));
}

// A real as a JSON number, or NaN and the infinities as the strings
// "NaN", "Infinity", "-Infinity".
void _zelO_put_real(json_printer &p, double value, bool single) {
  if (value != value) return _zelO_put_literal(p, "\"NaN\"");
  if (value > 1.7976931348623157e308) return _zelO_put_literal(p, "\"Infinity\"");
  if (value < -1.7976931348623157e308) return _zelO_put_literal(p, "\"-Infinity\"");
  char text[32];
  int32_t n = single ? -1 : _zelJ_format_short(text, value);
  if (n < 0) {
    n = single ? _zelN_format_float(text, static_cast<float>(value))
               : _zelN_format_double(text, value);
  }
  _zelO_put(p, text, static_cast<size_t>(n));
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

static void put_u_escape(json_printer &p, uint32_t unit) {
  static constexpr char HEX[] = "0123456789abcdef";
  const char text[6] = {
      '\\', 'u', HEX[unit >> 12 & 15], HEX[unit >> 8 & 15], HEX[unit >> 4 & 15], HEX[unit & 15]};
  _zelO_put(p, text, sizeof text);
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

// A JSON string. Bytes that are not well-formed UTF-8 are left out, one at
// a time, so that the output is always valid text.
void _zelO_put_string(json_printer &p, const char *text, size_t n) {
  const auto *s = reinterpret_cast<const uint8_t *>(text);
  _zelO_put_char(p, '"');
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
      const size_t len = _zelI_utf8_sequence(text + i, n - i, &cp);
      if (len != 0 && !escapes(cp)) {
        i += len;
        continue;
      }
      _zelO_put(p, text + run, i - run);
      if (len == 0) {
        i += 1;
      } else {
        i += len;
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
    _zelO_put(p, text + run, i - run);
    const uint8_t c = s[i];
    switch (c) {
      case '"':
        _zelO_put_literal(p, "\\\"");
        break;
      case '\\':
        _zelO_put_literal(p, "\\\\");
        break;
      case '\b':
        _zelO_put_literal(p, "\\b");
        break;
      case '\f':
        _zelO_put_literal(p, "\\f");
        break;
      case '\n':
        _zelO_put_literal(p, "\\n");
        break;
      case '\r':
        _zelO_put_literal(p, "\\r");
        break;
      case '\t':
        _zelO_put_literal(p, "\\t");
        break;
      default:
        put_u_escape(p, c);
    }
    run = ++i;
  }
  _zelO_put(p, text + run, n - run);
  _zelO_put_char(p, '"');
}

// Bytes in standard base64 with padding.
void _zelO_put_base64(json_printer &p, const uint8_t *s, size_t n) {
  static constexpr char ALPHABET[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  _zelO_put_char(p, '"');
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
      _zelO_put(p, block, used);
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
  _zelO_put(p, block, used);
  _zelO_put_char(p, '"');
}

static void put_enum(json_printer &p, const field_def *field, int32_t number) {
  if (_zelJ_is_null_enum(field->enum_type)) return _zelO_put_literal(p, "null");
  if ((p.options & ZEL_JSON_ENUMS_AS_NUMBERS) == 0 && field->enum_type != nullptr) {
    const char *name = _zelR_enum_name(field->enum_type, number);
    if (name != nullptr) return _zelO_put_string(p, name, std::strlen(name));
  }
  _zelO_put_signed(p, number);
}

// One scalar value of the field (not a message): an integer, real, bool,
// enum, string or bytes.
void _zelO_print_scalar(json_printer &p, const field_def *field, const zel_value &value) {
  const field_type_info &info = _zelV_type_info(field->type);
  switch (info.view) {
    case VIEW_REAL:
      return _zelO_put_real(p, value.real, info.form == FORM_FLOAT);
    case VIEW_STRING: {
      const zel_slice text = _zelO_text_of(value);
      return _zelO_put_string(p, text.buffer, static_cast<size_t>(text.len));
    }
    case VIEW_BYTES: {
      const zel_slice bytes = _zelO_text_of(value);
      return _zelO_put_base64(p, reinterpret_cast<const uint8_t *>(bytes.buffer),
                              static_cast<size_t>(bytes.len));
    }
    case VIEW_INTEGER:
      break;
    default:
      return _zelO_put_literal(p, "null");
  }
  if (field->type == TYPE_ENUM) return put_enum(p, field, value.e.id);
  const uint64_t u64 = uint64_t{value.i.hi} << 32 | value.i.low;
  switch (info.range) {
    case RANGE_INT32:
      return _zelO_put_signed(p, static_cast<int32_t>(value.i.low));
    case RANGE_UINT32:
      return _zelO_put_unsigned(p, value.i.low);
    case RANGE_BOOL:
      return u64 != 0 ? _zelO_put_literal(p, "true") : _zelO_put_literal(p, "false");
    case RANGE_INT64:
      _zelO_put_char(p, '"');
      _zelO_put_signed(p, static_cast<int64_t>(u64));
      return _zelO_put_char(p, '"');
    default:
      _zelO_put_char(p, '"');
      _zelO_put_unsigned(p, u64);
      return _zelO_put_char(p, '"');
  }
}
