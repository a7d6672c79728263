// The JSON parser's lexer: strings (escapes decoded, UTF-8 checked), numbers
// held to the JSON grammar and read as integers or reals, base64, literals,
// and values skipped whole.
#include <cmath>
#include <cstring>

#include "alloc.h"
#include "json_parse.h"
#include "number_text.h"
#include "scalar_text.h"

[[gnu::cold]] bool _zelL_fail(json_parser &ps, const char *message) {
  if (ps.error == nullptr) {
    ps.error = message;
    ps.error_at = ps.at;
  }
  return false;
}

bool _zelL_literal(json_parser &ps, const char *word, size_t n) {
  if (static_cast<size_t>(ps.end - ps.at) < n || std::memcmp(ps.at, word, n) != 0)
    return _zelL_fail(ps, "json invalid literal");
  ps.at += n;
  return true;
}

// Room for n bytes in the scratch buffer.
char *_zelL_scratch(json_parser &ps, size_t n) {
  if (ps.scratch == nullptr && n <= sizeof ps.small) {
    ps.scratch = ps.small;
    ps.scratch_size = sizeof ps.small;
  }
  if (n > ps.scratch_size) {
    size_t size = ps.scratch_size < 256 ? 256 : ps.scratch_size;
    while (size < n) size *= 2;
    // What the buffer held is not kept: each caller fills it afresh.
    if (ps.scratch != ps.small) _zelM_free(ps.scratch);
    ps.scratch = static_cast<char *>(_zelM_malloc(size));
    ps.scratch_size = size;
  }
  return ps.scratch;
}

// ---- strings ----

static int32_t hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

static bool hex4(json_parser &ps, const char *s, uint32_t *unit) {
  if (ps.end - s < 4) return false;
  uint32_t v = 0;
  for (int32_t i = 0; i < 4; ++i) {
    const int32_t d = hex_digit(s[i]);
    if (d < 0) return false;
    v = v << 4 | static_cast<uint32_t>(d);
  }
  *unit = v;
  return true;
}

// One escape at s (its backslash) decoded to UTF-8 at *o; s and *o move
// past it. False (with the failure stored) for an invalid escape or an
// unpaired surrogate.
static bool read_escape(json_parser &ps, const uint8_t **s, const uint8_t *end, char **o) {
  const uint8_t *q = *s;
  ps.at = reinterpret_cast<const char *>(q);
  if (end - q < 2) return _zelL_fail(ps, "json unterminated string");
  static constexpr char SIMPLE_IN[] = "\"\\/bfnrt";
  static constexpr char SIMPLE_OUT[] = "\"\\/\b\f\n\r\t";
  if (const char *hit = std::strchr(SIMPLE_IN, q[1]); hit != nullptr && q[1] != '\0') {
    *(*o)++ = SIMPLE_OUT[hit - SIMPLE_IN];
    *s = q + 2;
    return true;
  }
  uint32_t unit = 0;
  if (q[1] != 'u' || !hex4(ps, reinterpret_cast<const char *>(q + 2), &unit))
    return _zelL_fail(ps, "json invalid escape");
  q += 6;
  if (unit >= 0xDC00 && unit <= 0xDFFF) return _zelL_fail(ps, "json unpaired surrogate");
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    uint32_t low = 0;
    if (end - q < 6 || q[0] != '\\' || q[1] != 'u' ||
        !hex4(ps, reinterpret_cast<const char *>(q + 2), &low) || low < 0xDC00 || low > 0xDFFF) {
      return _zelL_fail(ps, "json unpaired surrogate");
    }
    q += 6;
    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
  }
  *o += _zelI_put_utf8(unit, *o);
  *s = q;
  return true;
}

// The end of the run of bytes at s (before end) that a string holds as
// they are: no quote, backslash, control byte or byte above 0x7F. Eight
// bytes at a time while eight remain.
static const uint8_t *plain_run(const uint8_t *s, const uint8_t *end) {
  constexpr uint64_t ONES = 0x0101010101010101ull;
  constexpr uint64_t HIGH = 0x8080808080808080ull;
  while (end - s >= 8) {
    uint64_t w = 0;
    std::memcpy(&w, s, 8);
    const uint64_t quote = w ^ (ONES * '"');
    const uint64_t slash = w ^ (ONES * '\\');
    // A byte of zero in quote or slash, a byte below 0x20 or above 0x7F in w.
    const uint64_t hit =
        ((quote - ONES) & ~quote) | ((slash - ONES) & ~slash) | ((w - ONES * 0x20) & ~w) | w;
    // The lowest byte flagged is always a true stop: a false flag only
    // comes from a borrow out of a true one below it.
    if ((hit & HIGH) != 0) return s + (__builtin_ctzll(hit & HIGH) >> 3);
    s += 8;
  }
  while (s < end && *s != '"' && *s != '\\' && *s >= 0x20 && *s < 0x80) ++s;
  return s;
}

// Reads a JSON string at ps.at (its opening quote). A string without
// escapes is given where it lies; one with escapes is decoded into the
// scratch buffer (no longer than the input it came from), valid until the
// next string is read.
bool _zelL_read_string(json_parser &ps, json_text *out) {
  if (_zelL_peek(ps) != '"') return _zelL_fail(ps, "json expected a string");
  const char *start = ++ps.at;
  const auto *s = reinterpret_cast<const uint8_t *>(start);
  const auto *end = reinterpret_cast<const uint8_t *>(ps.end);
  s = plain_run(s, end);
  if (s < end && *s == '"') {
    *out = json_text{start, static_cast<size_t>(reinterpret_cast<const char *>(s) - start)};
    ps.at = reinterpret_cast<const char *>(s) + 1;
    return true;
  }
  // One byte more than the rest of the input: never an empty block.
  char *buffer = _zelL_scratch(ps, static_cast<size_t>(ps.end - start) + 1);
  const size_t plain = static_cast<size_t>(reinterpret_cast<const char *>(s) - start);
  std::memcpy(buffer, start, plain);
  char *o = buffer + plain;
  while (s < end && *s != '"') {
    const uint8_t c = *s;
    if (c == '\\') {
      if (!read_escape(ps, &s, end, &o)) return false;
      continue;
    }
    ps.at = reinterpret_cast<const char *>(s);
    if (c < 0x20) return _zelL_fail(ps, "json control character in string");
    uint32_t code = 0;
    const size_t len =
        _zelI_utf8_sequence(reinterpret_cast<const char *>(s), static_cast<size_t>(end - s), &code);
    if (len == 0) return _zelL_fail(ps, "json invalid UTF-8");
    std::memcpy(o, s, len);
    o += len;
    s += len;
  }
  if (s >= end) {
    ps.at = ps.end;
    return _zelL_fail(ps, "json unterminated string");
  }
  ps.at = reinterpret_cast<const char *>(s) + 1;
  *out = json_text{buffer, static_cast<size_t>(o - buffer)};
  return true;
}

// read_string for a value whose text is checked afterwards: ps.at stays at
// the string (where a failure found in its text is reported) and *after
// receives the position past it.
bool _zelL_read_value_string(json_parser &ps, json_text *out, const char **after) {
  (void)_zelL_peek(ps);  // past white space: failures point at the string itself
  const char *at = ps.at;
  if (!_zelL_read_string(ps, out)) return false;
  *after = ps.at;
  ps.at = at;
  return true;
}

// ---- skipping ----

bool _zelL_skip_value(json_parser &ps);

static bool skip_container(json_parser &ps, char close) {
  if (ps.depth >= JSON_MAX_DEPTH) return _zelL_fail(ps, "json nested too deeply");
  ++ps.depth;
  ++ps.at;
  if (_zelL_peek(ps) == close) {
    ++ps.at;
    --ps.depth;
    return true;
  }
  while (true) {
    if (close == '}') {
      json_text key{};
      if (!_zelL_read_string(ps, &key) || !_zelL_expect(ps, ':', "json expected ':'")) return false;
    }
    if (!_zelL_skip_value(ps)) return false;
    const char c = _zelL_peek(ps);
    if (c == ',') {
      ++ps.at;
      continue;
    }
    if (c != close)
      return _zelL_fail(ps, close == '}' ? "json expected ',' or '}'" : "json expected ',' or ']'");
    ++ps.at;
    --ps.depth;
    return true;
  }
}

// The end of the run of decimal digits at p (before e).
static const char *digit_run(const char *p, const char *e) {
  while (p < e && *p >= '0' && *p <= '9') ++p;
  return p;
}

// The end of the JSON number that starts at s (before e), or null when no
// number starts there.
static const char *number_end(const char *s, const char *e) {
  const char *p = s < e && *s == '-' ? s + 1 : s;
  if (p >= e || *p < '0' || *p > '9') return nullptr;
  p = *p == '0' ? p + 1 : digit_run(p, e);
  if (p < e && *p == '.') {
    const char *q = digit_run(p + 1, e);
    if (q == p + 1) return nullptr;
    p = q;
  }
  if (p < e && (*p == 'e' || *p == 'E')) {
    ++p;
    if (p < e && (*p == '+' || *p == '-')) ++p;
    const char *q = digit_run(p, e);
    if (q == p) return nullptr;
    p = q;
  }
  return p;
}

// A number's text at ps.at, checked against the JSON grammar; ps.at moves
// past it.
bool _zelL_number_text(json_parser &ps, json_text *out) {
  const char *end = number_end(ps.at, ps.end);
  if (end == nullptr) return _zelL_fail(ps, "json invalid number");
  *out = json_text{ps.at, static_cast<size_t>(end - ps.at)};
  ps.at = end;
  return true;
}

bool _zelL_skip_value(json_parser &ps) {
  json_text t{};
  switch (_zelL_peek(ps)) {
    case '{':
      return skip_container(ps, '}');
    case '[':
      return skip_container(ps, ']');
    case '"':
      return _zelL_read_string(ps, &t);
    case 't':
      return _zelL_literal(ps, "true", 4);
    case 'f':
      return _zelL_literal(ps, "false", 5);
    case 'n':
      return _zelL_literal(ps, "null", 4);
    case '\0':
      return _zelL_fail(ps, "json unexpected end of input");
    default:
      return _zelL_number_text(ps, &t);
  }
}

// ---- numbers ----

// The digits of a JSON number text (or a string's content checked the same
// way) as an integer, exact when the text has no fraction or exponent, else
// through a double that must be integral. False when it is not an integer
// or lies outside [min, max] (as int64) / [0, umax] (unsigned).

bool _zelL_is_json_number(const char *s, size_t n) {
  const char *end = s + n;
  return number_end(s, end) == end;
}

// The double a number text reads as (n bytes, not zero-terminated).
// Appends the digits at s[*i] to *m while they come (before n), counting
// significant ones in *digits and, for a fraction, the places in *exponent;
// false beyond 15 significant digits.
static bool short_digits(const char *s, size_t n, size_t *i, uint64_t *m, int32_t *digits,
                         int32_t *exponent, bool fraction) {
  for (; *i < n && s[*i] >= '0' && s[*i] <= '9'; ++*i) {
    *m = *m * 10 + static_cast<uint64_t>(s[*i] - '0');
    if (fraction) --*exponent;
    if (*m != 0 && ++*digits > 15) return false;
  }
  return true;
}

bool _zelJ_read_short(const char *s, size_t n, double *value) {
#ifdef ZEL_JSON_NO_FAST_REALS
  (void)s;
  (void)n;
  (void)value;
  return false;
#else
  static constexpr double POWERS[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const bool negative = n > 0 && s[0] == '-';
  size_t i = negative ? 1 : 0;
  uint64_t m = 0;
  int32_t digits = 0;
  int32_t exponent = 0;
  if (!short_digits(s, n, &i, &m, &digits, &exponent, false)) return false;
  if (i < n && s[i] == '.') {
    ++i;
    if (!short_digits(s, n, &i, &m, &digits, &exponent, true)) return false;
  }
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    const bool down = i < n && s[i] == '-';
    if (i < n && (s[i] == '-' || s[i] == '+')) ++i;
    int32_t e = 0;
    for (; i < n && s[i] >= '0' && s[i] <= '9' && e <= 1000; ++i) e = e * 10 + (s[i] - '0');
    exponent += down ? -e : e;
  }
  // Up to 15 digits and 10^22 are exact doubles: one correctly rounded
  // operation gives the nearest double to the decimal.
  if (i != n || exponent < -22 || exponent > 22) return false;
  const auto mantissa = static_cast<double>(m);
  const double v = exponent < 0 ? mantissa / POWERS[-exponent] : mantissa * POWERS[exponent];
  *value = negative ? -v : v;
  return true;
#endif
}

double _zelL_read_real(const char *s, size_t n) {
  double fast = 0;
  if (_zelJ_read_short(s, n, &fast)) return fast;
  char fixed[64];
  char *copy = fixed;
  if (n >= sizeof fixed) copy = static_cast<char *>(_zelM_malloc(n + 1));
  std::memcpy(copy, s, n);
  copy[n] = '\0';
  const double v = _zelN_read_double(copy, nullptr);
  if (copy != fixed) _zelM_free(copy);
  return v;
}

bool _zelL_read_integer(const char *s, size_t n, json_integer *out) {
  size_t i = 0;
  out->negative = n > 0 && s[0] == '-';
  if (out->negative) i = 1;
  // Plain digits, the common case, in one pass; a fraction or an exponent
  // through the double, which must then be integral.
  uint64_t v = 0;
  bool overflow = false;
  const size_t first = i;
  for (; i < n && s[i] >= '0' && s[i] <= '9'; ++i) {
    overflow |= __builtin_mul_overflow(v, 10u, &v);
    overflow |= __builtin_add_overflow(v, static_cast<uint64_t>(s[i] - '0'), &v);
  }
  if (i == first || (s[first] == '0' && i - first > 1)) return false;
  if (i == n) {
    out->magnitude = v;
    return !overflow;
  }
  if (!_zelL_is_json_number(s, n)) return false;
  const double d = _zelL_read_real(s, n);
  if (!(d == std::floor(d)) || std::fabs(d) >= 18446744073709551616.0) return false;
  out->negative = d < 0;
  out->magnitude = static_cast<uint64_t>(std::fabs(d));
  return true;
}

// Decodes standard or URL-safe base64, padded or not, into the scratch
// buffer.
bool _zelL_decode_base64(json_parser &ps, json_text in, json_text *out) {
  static constexpr auto VALUES = [] {
    struct table {
      int8_t v[256];
    } t{};
    for (auto &x : t.v) x = -1;
    const char *alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int8_t i = 0; i < 62; ++i) t.v[static_cast<uint8_t>(alphabet[i])] = i;
    t.v[static_cast<uint8_t>('+')] = t.v[static_cast<uint8_t>('-')] = 62;
    t.v[static_cast<uint8_t>('/')] = t.v[static_cast<uint8_t>('_')] = 63;
    return t;
  }();
  size_t n = in.n;
  if (n > 0 && in.p[n - 1] == '=') --n;
  if (n > 0 && in.p[n - 1] == '=') --n;
  if (n % 4 == 1 || (n != in.n && in.n % 4 != 0)) return _zelL_fail(ps, "json invalid base64");
  // A string that had escapes lies in the scratch buffer already: it is
  // decoded in place, the writing never overtaking the reading (3 bytes out
  // per 4 in). Any other is decoded into the scratch buffer.
  const char *src = in.p;
  const bool in_place =
      ps.scratch != nullptr && src >= ps.scratch && src < ps.scratch + ps.scratch_size;
  char *o = in_place ? const_cast<char *>(src) : _zelL_scratch(ps, n + 1);
  size_t w = 0;
  size_t i = 0;
  // Four characters to three bytes while four remain, then the last two or
  // three a character at a time.
  for (; i + 4 <= n; i += 4) {
    const auto *q = reinterpret_cast<const uint8_t *>(src + i);
    const int8_t a = VALUES.v[q[0]], b = VALUES.v[q[1]], c = VALUES.v[q[2]], d = VALUES.v[q[3]];
    if (a < 0 || b < 0 || c < 0 || d < 0) return _zelL_fail(ps, "json invalid base64");
    const uint32_t v = static_cast<uint32_t>(a) << 18 | static_cast<uint32_t>(b) << 12 |
                       static_cast<uint32_t>(c) << 6 | static_cast<uint32_t>(d);
    o[w] = static_cast<char>(v >> 16);
    o[w + 1] = static_cast<char>(v >> 8 & 0xFF);
    o[w + 2] = static_cast<char>(v & 0xFF);
    w += 3;
  }
  uint32_t acc = 0;
  int32_t bits = 0;
  for (; i < n; ++i) {
    const int8_t v = VALUES.v[static_cast<uint8_t>(src[i])];
    if (v < 0) return _zelL_fail(ps, "json invalid base64");
    acc = acc << 6 | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      o[w++] = static_cast<char>(acc >> bits & 0xFF);
    }
  }
  *out = json_text{o, w};
  return true;
}
