// The JSON parser: one pass over untrusted text straight into a message
// writer, with no tree in between. Each value is checked against its field
// as it is read and handed to the writer's setters; strings without escapes
// are passed where they lie, others are decoded into one scratch buffer.
// Only an Any reads part of its object twice (to find "@type" first), and
// nesting is bounded, so time and memory stay linear in the input.
#include <cmath>
#include <cstring>

#include "alloc.h"
#include "json.h"
#include "number_text.h"
#include "wmessage.h"

namespace {

struct parser {
  const char *begin;
  const char *at;
  const char *end;
  zel_registry *registry;
  uint32_t options;
  const char *error;     // the first failure's text, or null
  const char *error_at;  // where it happened
  int32_t depth;
  const char *path[JSON_MAX_DEPTH + 2];  // the field names, for the detail
  char *scratch;                         // decoded strings and bytes
  size_t scratch_size;
  struct key_entry *keys;  // fields found by key, made on first need
};

// A field found by its key text in an object of `type`: keys repeat from
// object to object of one type, and the cache finds them by hash.
// Enum value names are cached the same way, keyed by their enum_def.
struct key_entry {
  const void *owner;  // the message_def, or the enum_def
  uint64_t hash;
  const void *item;  // the field_def, or the map_item of the value
};
constexpr uint32_t KEY_CACHE_SIZE = 256;

// A string as read: its bytes (in the input, or in the scratch buffer when
// it had escapes).
struct text {
  const char *p;
  size_t n;
};

}  // namespace

[[gnu::cold]] static bool fail(parser &ps, const char *message) {
  if (ps.error == nullptr) {
    ps.error = message;
    ps.error_at = ps.at;
  }
  return false;
}

static void skip_space(parser &ps) {
  while (ps.at < ps.end && (*ps.at == ' ' || *ps.at == '\n' || *ps.at == '\r' || *ps.at == '\t')) {
    ++ps.at;
  }
}

// The next byte after white space, or 0 at the end of the input.
// Compact JSON has no white space: a byte above ' ' is the answer at once.
static inline char peek(parser &ps) {
  if (ps.at<ps.end &&static_cast<unsigned char>(*ps.at)> ' ') [[likely]]
    return *ps.at;
  skip_space(ps);
  return ps.at < ps.end ? *ps.at : '\0';
}

static inline bool expect(parser &ps, char c, const char *message) {
  if (peek(ps) != c) return fail(ps, message);
  ++ps.at;
  return true;
}

static bool literal(parser &ps, const char *word, size_t n) {
  if (static_cast<size_t>(ps.end - ps.at) < n || std::memcmp(ps.at, word, n) != 0)
    return fail(ps, "json invalid literal");
  ps.at += n;
  return true;
}

// Room for n bytes in the scratch buffer.
static char *scratch(parser &ps, size_t n) {
  if (n > ps.scratch_size) {
    size_t size = ps.scratch_size < 256 ? 256 : ps.scratch_size;
    while (size < n) size *= 2;
    // A first block is counted as taken; a grown one replaces it.
    ps.scratch = static_cast<char *>(ps.scratch == nullptr ? _zelM_malloc(size)
                                                           : _zelM_realloc(ps.scratch, size));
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

static bool hex4(parser &ps, const char *s, uint32_t *unit) {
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

// The length of the well-formed UTF-8 sequence at s (before end), or 0.
static int32_t utf8_length(const uint8_t *s, const uint8_t *end) {
  const uint32_t b0 = s[0];
  if (b0 < 0xC2 || b0 > 0xF4) return 0;
  const int32_t len = b0 < 0xE0 ? 2 : b0 < 0xF0 ? 3 : 4;
  if (end - s < len) return 0;
  const uint32_t lo = b0 == 0xE0 ? 0xA0 : b0 == 0xF0 ? 0x90 : 0x80;
  const uint32_t hi = b0 == 0xED ? 0x9F : b0 == 0xF4 ? 0x8F : 0xBF;
  if (s[1] < lo || s[1] > hi) return 0;
  for (int32_t i = 2; i < len; ++i) {
    if ((s[i] & 0xC0) != 0x80) return 0;
  }
  return len;
}

static char *put_utf8(char *out, uint32_t cp) {
  if (cp < 0x80) {
    *out++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out++ = static_cast<char>(0xC0 | cp >> 6);
    *out++ = static_cast<char>(0x80 | (cp & 63));
  } else if (cp < 0x10000) {
    *out++ = static_cast<char>(0xE0 | cp >> 12);
    *out++ = static_cast<char>(0x80 | (cp >> 6 & 63));
    *out++ = static_cast<char>(0x80 | (cp & 63));
  } else {
    *out++ = static_cast<char>(0xF0 | cp >> 18);
    *out++ = static_cast<char>(0x80 | (cp >> 12 & 63));
    *out++ = static_cast<char>(0x80 | (cp >> 6 & 63));
    *out++ = static_cast<char>(0x80 | (cp & 63));
  }
  return out;
}

// One escape at s (its backslash) decoded to UTF-8 at *o; s and *o move
// past it. False (with the failure stored) for an invalid escape or an
// unpaired surrogate.
static bool read_escape(parser &ps, const uint8_t **s, const uint8_t *end, char **o) {
  const uint8_t *q = *s;
  ps.at = reinterpret_cast<const char *>(q);
  if (end - q < 2) return fail(ps, "json unterminated string");
  static constexpr char SIMPLE_IN[] = "\"\\/bfnrt";
  static constexpr char SIMPLE_OUT[] = "\"\\/\b\f\n\r\t";
  if (const char *hit = std::strchr(SIMPLE_IN, q[1]); hit != nullptr && q[1] != '\0') {
    *(*o)++ = SIMPLE_OUT[hit - SIMPLE_IN];
    *s = q + 2;
    return true;
  }
  uint32_t unit = 0;
  if (q[1] != 'u' || !hex4(ps, reinterpret_cast<const char *>(q + 2), &unit))
    return fail(ps, "json invalid escape");
  q += 6;
  if (unit >= 0xDC00 && unit <= 0xDFFF) return fail(ps, "json unpaired surrogate");
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    uint32_t low = 0;
    if (end - q < 6 || q[0] != '\\' || q[1] != 'u' ||
        !hex4(ps, reinterpret_cast<const char *>(q + 2), &low) || low < 0xDC00 || low > 0xDFFF) {
      return fail(ps, "json unpaired surrogate");
    }
    q += 6;
    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
  }
  *o = put_utf8(*o, unit);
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
static bool read_string(parser &ps, text *out) {
  if (peek(ps) != '"') return fail(ps, "json expected a string");
  const char *start = ++ps.at;
  const auto *s = reinterpret_cast<const uint8_t *>(start);
  const auto *end = reinterpret_cast<const uint8_t *>(ps.end);
  s = plain_run(s, end);
  if (s < end && *s == '"') {
    *out = text{start, static_cast<size_t>(reinterpret_cast<const char *>(s) - start)};
    ps.at = reinterpret_cast<const char *>(s) + 1;
    return true;
  }
  // One byte more than the rest of the input: never an empty block.
  char *buffer = scratch(ps, static_cast<size_t>(ps.end - start) + 1);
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
    if (c < 0x20) return fail(ps, "json control character in string");
    const int32_t len = c < 0x80 ? 1 : utf8_length(s, end);
    if (len == 0) return fail(ps, "json invalid UTF-8");
    std::memcpy(o, s, static_cast<size_t>(len));
    o += len;
    s += len;
  }
  if (s >= end) {
    ps.at = ps.end;
    return fail(ps, "json unterminated string");
  }
  ps.at = reinterpret_cast<const char *>(s) + 1;
  *out = text{buffer, static_cast<size_t>(o - buffer)};
  return true;
}

// read_string for a value whose text is checked afterwards: ps.at stays at
// the string (where a failure found in its text is reported) and *after
// receives the position past it.
static bool read_value_string(parser &ps, text *out, const char **after) {
  (void)peek(ps);  // past white space: failures point at the string itself
  const char *at = ps.at;
  if (!read_string(ps, out)) return false;
  *after = ps.at;
  ps.at = at;
  return true;
}

// ---- skipping ----

static bool skip_value(parser &ps);

static bool skip_container(parser &ps, char close) {
  if (ps.depth >= JSON_MAX_DEPTH) return fail(ps, "json nested too deeply");
  ++ps.depth;
  ++ps.at;
  if (peek(ps) == close) {
    ++ps.at;
    --ps.depth;
    return true;
  }
  while (true) {
    if (close == '}') {
      text key{};
      if (!read_string(ps, &key) || !expect(ps, ':', "json expected ':'")) return false;
    }
    if (!skip_value(ps)) return false;
    const char c = peek(ps);
    if (c == ',') {
      ++ps.at;
      continue;
    }
    if (c != close)
      return fail(ps, close == '}' ? "json expected ',' or '}'" : "json expected ',' or ']'");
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
static bool number_text(parser &ps, text *out) {
  const char *end = number_end(ps.at, ps.end);
  if (end == nullptr) return fail(ps, "json invalid number");
  *out = text{ps.at, static_cast<size_t>(end - ps.at)};
  ps.at = end;
  return true;
}

static bool skip_value(parser &ps) {
  text t{};
  switch (peek(ps)) {
    case '{':
      return skip_container(ps, '}');
    case '[':
      return skip_container(ps, ']');
    case '"':
      return read_string(ps, &t);
    case 't':
      return literal(ps, "true", 4);
    case 'f':
      return literal(ps, "false", 5);
    case 'n':
      return literal(ps, "null", 4);
    case '\0':
      return fail(ps, "json unexpected end of input");
    default:
      return number_text(ps, &t);
  }
}

// ---- numbers ----

// The digits of a JSON number text (or a string's content checked the same
// way) as an integer, exact when the text has no fraction or exponent, else
// through a double that must be integral. False when it is not an integer
// or lies outside [min, max] (as int64) / [0, umax] (unsigned).
struct integer_value {
  bool negative;
  uint64_t magnitude;
};

static bool is_json_number(const char *s, size_t n) {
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

static double read_real(const char *s, size_t n) {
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

static bool read_integer(const char *s, size_t n, integer_value *out) {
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
  if (!is_json_number(s, n)) return false;
  const double d = read_real(s, n);
  if (!(d == std::floor(d)) || std::fabs(d) >= 18446744073709551616.0) return false;
  out->negative = d < 0;
  out->magnitude = static_cast<uint64_t>(std::fabs(d));
  return true;
}

// ---- fields ----

static uint64_t key_hash(const void *type, text t);
static key_entry &key_cell(parser &ps, uint64_t hash);

static bool parse_message(parser &ps, zel_wmessage *writer, bool any_fields);
static bool parse_members(parser &ps, zel_wmessage *writer, bool any_fields);
static bool parse_special(parser &ps, zel_wmessage *writer, uint8_t kind);

// The name a setter takes for `field` of `writer`'s type. The field is put
// in the type's memo for that name first, so that the setter finds it there
// without hashing the name (the memo is a hint, checked by name).
static inline const char *name_of(const zel_wmessage *writer, const field_def *field) {
  _zelP_memo_cell(writer->type, field->name).store(field, std::memory_order_relaxed);
  return field->name;
}

// True when the integer fits the RANGE_* of its field.
static bool fits_range(uint8_t range, const integer_value &iv) {
  const uint64_t u = iv.magnitude;
  switch (range) {
    case RANGE_INT32:
      return iv.negative ? u <= 0x80000000u : u <= 0x7FFFFFFFu;
    case RANGE_UINT32:
      return !(iv.negative && u != 0) && u <= 0xFFFFFFFFu;
    case RANGE_INT64:
      return iv.negative ? u <= (uint64_t{1} << 63) : u <= INT64_MAX;
    case RANGE_BOOL:
      return false;
    default:
      return !(iv.negative && u != 0);
  }
}

static bool set_integer_value(parser &ps, zel_wmessage *writer, const field_def *field,
                              const integer_value &iv) {
  const uint64_t u = iv.negative ? 0 - iv.magnitude : iv.magnitude;
  if (zel_wmessage_integer(writer, name_of(writer, field), static_cast<uint32_t>(u),
                           static_cast<uint32_t>(u >> 32)) != 0) {
    return fail(ps, "json write failed");
  }
  return true;
}

// The double a real field takes from a number text, or from a string:
// "NaN", "Infinity", "-Infinity" or a number's text.
static bool real_of(parser &ps, text t, bool quoted, bool single, double *v) {
  if (quoted && t.n == 3 && std::memcmp(t.p, "NaN", 3) == 0) {
    *v = std::nan("");
    return true;
  }
  if (quoted && t.n == 8 && std::memcmp(t.p, "Infinity", 8) == 0) {
    *v = HUGE_VAL;
    return true;
  }
  if (quoted && t.n == 9 && std::memcmp(t.p, "-Infinity", 9) == 0) {
    *v = -HUGE_VAL;
    return true;
  }
  if (quoted && !is_json_number(t.p, t.n)) return fail(ps, "json invalid number");
  *v = read_real(t.p, t.n);
  if (std::isinf(*v) || (single && std::isinf(static_cast<float>(*v))))
    return fail(ps, "json number out of range");
  return true;
}

// The value of a number field: a number or a string holding one; for
// reals also "NaN", "Infinity", "-Infinity".
// A plain integer at ps.at (digits, no fraction or exponent, within 64
// bits), read in one pass: true with ps.at past it. False (ps.at unchanged)
// for anything else, which the general path reads or refuses.
static bool plain_integer(parser &ps, integer_value *iv) {
  const char *p = ps.at;
  const char *e = ps.end;
  const bool negative = p < e && *p == '-';
  if (negative) ++p;
  const char *first = p;
  uint64_t v = 0;
  bool overflow = false;
  for (; p < e && *p >= '0' && *p <= '9'; ++p) {
    overflow |= __builtin_mul_overflow(v, 10u, &v);
    overflow |= __builtin_add_overflow(v, static_cast<uint64_t>(*p - '0'), &v);
  }
  if (p == first || overflow || (*first == '0' && p - first > 1) ||
      (p < e && (*p == '.' || *p == 'e' || *p == 'E'))) {
    return false;
  }
  *iv = integer_value{negative, v};
  ps.at = p;
  return true;
}

static bool set_number(parser &ps, zel_wmessage *writer, const field_def *field) {
  const field_type_info &info = _zelV_type_info(field->type);
  text t{};
  const char c = peek(ps);
  const char *at = ps.at;
  if (info.view != VIEW_REAL && c != '"') {
    integer_value plain{};
    if (plain_integer(ps, &plain)) {
      if (fits_range(info.range, plain)) return set_integer_value(ps, writer, field, plain);
      ps.at = at;
      return fail(ps, "json integer out of range");
    }
  }
  const bool quoted = c == '"';
  if (quoted) {
    if (!read_string(ps, &t)) return false;
  } else if (c == '-' || (c >= '0' && c <= '9')) {
    if (!number_text(ps, &t)) return false;
  } else {
    return fail(ps, "json expected a number");
  }
  const char *after = ps.at;
  ps.at = at;  // failures below point at the value
  if (info.view == VIEW_REAL) {
    double v = 0;
    if (!real_of(ps, t, quoted, info.form == FORM_FLOAT, &v)) return false;
    ps.at = after;
    if (zel_wmessage_real(writer, name_of(writer, field), v) != 0)
      return fail(ps, "json write failed");
    return true;
  }
  integer_value iv{};
  if (!read_integer(t.p, t.n, &iv)) return fail(ps, "json expected an integer");
  if (!fits_range(info.range, iv)) return fail(ps, "json integer out of range");
  ps.at = after;
  return set_integer_value(ps, writer, field, iv);
}

// Decodes standard or URL-safe base64, padded or not, into the scratch
// buffer.
static bool decode_base64(parser &ps, text in, text *out) {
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
  if (n % 4 == 1 || (n != in.n && in.n % 4 != 0)) return fail(ps, "json invalid base64");
  // A string that had escapes lies in the scratch buffer already: it is
  // decoded in place, the writing never overtaking the reading (3 bytes out
  // per 4 in). Any other is decoded into the scratch buffer.
  const char *src = in.p;
  const bool in_place =
      ps.scratch != nullptr && src >= ps.scratch && src < ps.scratch + ps.scratch_size;
  char *o = in_place ? const_cast<char *>(src) : scratch(ps, n + 1);
  size_t w = 0;
  uint32_t acc = 0;
  int32_t bits = 0;
  for (size_t i = 0; i < n; ++i) {
    const int8_t v = VALUES.v[static_cast<uint8_t>(src[i])];
    if (v < 0) return fail(ps, "json invalid base64");
    acc = acc << 6 | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      o[w++] = static_cast<char>(acc >> bits & 0xFF);
    }
  }
  *out = text{o, w};
  return true;
}

// Sets a string or bytes field from a JSON string.
static bool set_text(parser &ps, zel_wmessage *writer, const field_def *field) {
  text t{};
  const char *after = nullptr;
  if (!read_value_string(ps, &t, &after)) return false;
  if (field->type == TYPE_BYTES && !decode_base64(ps, t, &t)) return false;
  ps.at = after;
  if (t.n > INT32_MAX) return fail(ps, "json string too long");
  const int32_t r = t.n == 0 ? zel_wmessage_string(writer, name_of(writer, field), "", 0)
                             : zel_wmessage_string(writer, name_of(writer, field), t.p,
                                                   static_cast<int32_t>(t.n));
  if (r != 0) return fail(ps, "json write failed");
  return true;
}

static inline bool value_name_is(const char *value, text t) {
  return std::strncmp(value, t.p, t.n) == 0 && value[t.n] == '\0';
}

// The number of the enum value named by t, or false: through the key
// cache, else by comparing the values in order.
static bool enum_value(parser &ps, const enum_def *def, text t, int32_t *number) {
  if (def == nullptr || t.n == 0) return false;
  const uint64_t hash = key_hash(def, t);
  key_entry &entry = key_cell(ps, hash);
  const auto *cached = static_cast<const map_item *>(entry.item);
  if (entry.owner == def && entry.hash == hash &&
      value_name_is(static_cast<const char *>(cached->pointer), t)) {
    *number = cached->id;
    return true;
  }
  for (int32_t i = 0; i < def->value_count; ++i) {
    const char *value = static_cast<const char *>(def->values[i].pointer);
    if (value[0] == t.p[0] && value_name_is(value, t)) {
      entry = key_entry{def, hash, &def->values[i]};
      *number = def->values[i].id;
      return true;
    }
  }
  return false;
}

// Sets an enum field from a value name or a number. *skipped is set when
// the name is unknown and unknown values are ignored.
static bool set_enum(parser &ps, zel_wmessage *writer, const field_def *field, bool *skipped) {
  const char *at = ps.at;
  int32_t number = 0;
  if (peek(ps) == '"') {
    text t{};
    if (!read_string(ps, &t)) return false;
    if (!enum_value(ps, field->enum_type, t, &number)) {
      if ((ps.options & ZEL_JSON_IGNORE_UNKNOWN) != 0) {
        *skipped = true;
        return true;
      }
      ps.at = at;
      return fail(ps, "json unknown enum value");
    }
  } else {
    text t{};
    const char c = peek(ps);
    if (c != '-' && (c < '0' || c > '9')) return fail(ps, "json expected an enum value");
    if (!number_text(ps, &t)) return false;
    integer_value iv{};
    if (!read_integer(t.p, t.n, &iv) || !fits_range(RANGE_INT32, iv)) {
      ps.at = at;
      return fail(ps, "json enum number out of range");
    }
    number = static_cast<int32_t>(iv.negative ? 0 - iv.magnitude : iv.magnitude);
  }
  if (zel_wmessage_integer(writer, name_of(writer, field), static_cast<uint32_t>(number),
                           number < 0 ? 0xFFFFFFFFu : 0) != 0) {
    return fail(ps, "json write failed");
  }
  return true;
}

static bool set_bool(parser &ps, zel_wmessage *writer, const field_def *field) {
  const char c = peek(ps);
  bool v = false;
  if (c == 't') {
    if (!literal(ps, "true", 4)) return false;
    v = true;
  } else if (c == 'f') {
    if (!literal(ps, "false", 5)) return false;
  } else {
    return fail(ps, "json expected true or false");
  }
  if (zel_wmessage_integer(writer, name_of(writer, field), v ? 1 : 0, 0) != 0)
    return fail(ps, "json write failed");
  return true;
}

// One value (not null, not an array of a repeated field) of `field`.
static bool parse_value(parser &ps, zel_wmessage *writer, const field_def *field, bool *skipped) {
  switch (field->type) {
    case TYPE_MESSAGE: {
      if (field->message_type == nullptr) return fail(ps, "json field of an unregistered type");
      zel_wmessage *child = zel_wmessage_message(writer, name_of(writer, field));
      if (child == nullptr) return fail(ps, "json write failed");
      const uint8_t kind = _zelJ_wkt(field->message_type);
      return kind == WKT_NONE ? parse_message(ps, child, false) : parse_special(ps, child, kind);
    }
    case TYPE_STRING:
    case TYPE_BYTES:
      return set_text(ps, writer, field);
    case TYPE_ENUM:
      return set_enum(ps, writer, field, skipped);
    case TYPE_BOOL:
      return set_bool(ps, writer, field);
    case TYPE_GROUP:
      return fail(ps, "json group fields are not supported");
    default:
      return set_number(ps, writer, field);
  }
}

// True for a field whose JSON null is a value: google.protobuf.Value (null)
// and the NullValue enum.
static bool takes_null(const field_def *field) {
  if (field->type == TYPE_ENUM) return _zelJ_is_null_enum(field->enum_type);
  return field->type == TYPE_MESSAGE && field->message_type != nullptr &&
         _zelJ_wkt(field->message_type) == WKT_VALUE;
}

// null as the value of `field`: NullValue's 0, or a Value holding null.
static bool set_null(parser &ps, zel_wmessage *writer, const field_def *field) {
  if (!literal(ps, "null", 4)) return false;
  if (field->type == TYPE_ENUM) {
    if (zel_wmessage_integer(writer, name_of(writer, field), 0, 0) != 0)
      return fail(ps, "json write failed");
    return true;
  }
  zel_wmessage *child = zel_wmessage_message(writer, name_of(writer, field));
  if (child == nullptr || zel_wmessage_integer(child, "null_value", 0, 0) != 0)
    return fail(ps, "json write failed");
  return true;
}

// One element of an array or one map value: null only where the field takes
// it (a Value, NullValue), else `null_error`.
static bool parse_element(parser &ps, zel_wmessage *writer, const field_def *field,
                          const char *null_error) {
  if (peek(ps) == 'n')
    return takes_null(field) ? set_null(ps, writer, field) : fail(ps, null_error);
  bool skipped = false;
  return parse_value(ps, writer, field, &skipped);
}

static bool open_container(parser &ps, char open, const char *message) {
  if (peek(ps) != open) return fail(ps, message);
  if (ps.depth >= JSON_MAX_DEPTH) return fail(ps, "json nested too deeply");
  ++ps.depth;
  ++ps.at;
  return true;
}

// After a member or element: true with *more when a ',' follows, true
// without when the container closes.
static bool next_member(parser &ps, char close, bool *more) {
  const char c = peek(ps);
  if (c == ',') {
    ++ps.at;
    *more = true;
    return true;
  }
  if (c != close)
    return fail(ps, close == '}' ? "json expected ',' or '}'" : "json expected ',' or ']'");
  ++ps.at;
  --ps.depth;
  *more = false;
  return true;
}

// A map key text as the value of the entry's key field.
static bool set_map_key(parser &ps, zel_wmessage *entry, const field_def *key, text t) {
  if (key->type == TYPE_STRING) {
    const int32_t r = t.n == 0 ? zel_wmessage_string(entry, "key", "", 0)
                               : zel_wmessage_string(entry, "key", t.p, static_cast<int32_t>(t.n));
    return r == 0 || fail(ps, "json write failed");
  }
  if (key->type == TYPE_BOOL) {
    const bool yes = t.n == 4 && std::memcmp(t.p, "true", 4) == 0;
    if (!yes && !(t.n == 5 && std::memcmp(t.p, "false", 5) == 0))
      return fail(ps, "json invalid map key");
    return zel_wmessage_integer(entry, "key", yes ? 1 : 0, 0) == 0 || fail(ps, "json write failed");
  }
  // An integer key: a plain decimal integer, no fraction or exponent.
  integer_value iv{};
  const bool plain = t.n > 0 && std::strspn(t.p, "-0123456789") >= t.n;
  if (!plain || !read_integer(t.p, t.n, &iv) || !fits_range(_zelV_type_info(key->type).range, iv))
    return fail(ps, "json invalid map key");
  return set_integer_value(ps, entry, key, iv);
}

// True when the map value after the key at ps.at (its ':' not yet read) is
// an enum name the enum does not have and unknown values are ignored;
// ps.at then stands at the value. Otherwise ps.at is unchanged.
static bool skips_entry(parser &ps, const field_def *value) {
  if (value->type != TYPE_ENUM || (ps.options & ZEL_JSON_IGNORE_UNKNOWN) == 0) return false;
  const char *at = ps.at;
  text name{};
  int32_t number = 0;
  if (peek(ps) == ':') {
    ++ps.at;
    if (peek(ps) == '"' && read_string(ps, &name) &&
        !enum_value(ps, value->enum_type, name, &number)) {
      // Back to the value's start, for skip_value.
      ps.at = at;
      (void)expect(ps, ':', "json expected ':'");
      return true;
    }
  }
  ps.at = at;
  ps.error = nullptr;  // a malformed value is reported by the ordinary path
  return false;
}

static bool parse_map(parser &ps, zel_wmessage *writer, const field_def *field,
                      const field_def *key, const field_def *value) {
  if (!open_container(ps, '{', "json expected an object for a map")) return false;
  if (peek(ps) == '}') {
    ++ps.at;
    --ps.depth;
    return true;
  }
  for (bool more = true; more;) {
    const char *at = ps.at;
    text t{};
    if (!read_string(ps, &t)) return false;
    if (skips_entry(ps, value)) {
      // An unknown enum name, ignored on request, drops its whole entry.
      if (!skip_value(ps) || !next_member(ps, '}', &more)) return false;
      continue;
    }
    zel_wmessage *entry = zel_wmessage_message(writer, name_of(writer, field));
    if (entry == nullptr) return fail(ps, "json write failed");
    const char *after = ps.at;
    ps.at = at;
    if (!set_map_key(ps, entry, key, t)) return false;
    ps.at = after;
    if (!expect(ps, ':', "json expected ':'")) return false;
    if (!parse_element(ps, entry, value, "json null map value") || !next_member(ps, '}', &more))
      return false;
  }
  return true;
}

static bool parse_array(parser &ps, zel_wmessage *writer, const field_def *field) {
  if (!open_container(ps, '[', "json expected an array")) return false;
  if (peek(ps) == ']') {
    ++ps.at;
    --ps.depth;
    return true;
  }
  for (bool more = true; more;) {
    if (!parse_element(ps, writer, field, "json null in an array") || !next_member(ps, ']', &more))
      return false;
  }
  return true;
}

// The value of a member whose field is known.
static bool parse_field(parser &ps, zel_wmessage *writer, const field_def *field) {
  const char c = peek(ps);
  if (c == 'n' && !takes_null(field)) return literal(ps, "null", 4);
  if (_zelP_is_repeated(field->label)) {
    if (c == 'n') return literal(ps, "null", 4);
    const field_def *key = nullptr;
    const field_def *value = nullptr;
    if (_zelJ_map_entry(writer->type, field, &key, &value))
      return parse_map(ps, writer, field, key, value);
    return parse_array(ps, writer, field);
  }
  if (c == 'n') return set_null(ps, writer, field);
  bool skipped = false;
  return parse_value(ps, writer, field, &skipped);
}

// ---- keys ----

// True when `name` (a proto field name) has the JSON name of t's bytes.
static bool json_name_is(const char *name, text t) {
  // The bytes up to the first "_" are the same in both names.
  size_t i = 0;
  while (i < t.n && name[i] == t.p[i] && name[i] != '_') ++i;
  if (name[i] != '_') return i == t.n && name[i] == '\0';
  const char *c = name + i;
  bool raise = false;
  for (; *c != '\0'; ++c) {
    if (*c == '_') {
      raise = true;
      continue;
    }
    const char want = raise && *c >= 'a' && *c <= 'z' ? static_cast<char>(*c - 'a' + 'A') : *c;
    if (i >= t.n || t.p[i] != want) return false;
    ++i;
    raise = false;
  }
  return i == t.n;
}

static bool proto_name_is(const char *name, text t) {
  return std::strncmp(name, t.p, t.n) == 0 && name[t.n] == '\0';
}

// The field a key names: its JSON name, its proto name, or for an
// extension "[full.name]". `*next` is the index in number order to try
// first (JSON printed in field order names the fields one after another).
// The cache cell of a key's hash; the cache is made on first need.
static key_entry &key_cell(parser &ps, uint64_t hash) {
  if (ps.keys == nullptr) {
    ps.keys = static_cast<key_entry *>(_zelM_malloc(sizeof(key_entry) * KEY_CACHE_SIZE));
    std::memset(ps.keys, 0, sizeof(key_entry) * KEY_CACHE_SIZE);
  }
  return ps.keys[hash & (KEY_CACHE_SIZE - 1)];
}

// find_field's search of every field, from the guess on round to it again:
// keys printed in field order find their field at once or after the
// absent ones.
static const field_def *scan_fields(const message_def *type, text t, int32_t start) {
  const int32_t count = type->field_count;
  for (int32_t k = 0; k < count; ++k) {
    const int32_t i = start + k < count ? start + k : start + k - count;
    const auto *field = static_cast<const field_def *>(type->sorted_fields[i].pointer);
    if ((json_name_is(field->name, t) || proto_name_is(field->name, t)) && !field->is_extension) {
      return field;
    }
  }
  return nullptr;
}

static uint64_t key_hash(const void *type, text t) {
  uint64_t h = 0xCBF29CE484222325ull ^ reinterpret_cast<uintptr_t>(type);
  for (size_t i = 0; i < t.n; ++i) h = (h ^ static_cast<uint8_t>(t.p[i])) * 0x100000001B3ull;
  return h ^ (h >> 29);
}

// The index in number order of a field of its type.
static int32_t index_of(const message_def *type, const field_def *field) {
  const int32_t count = type->field_count;
  int32_t lo = 0, hi = count;
  while (lo < hi) {
    const int32_t mid = (lo + hi) / 2;
    if (type->sorted_fields[mid].id < field->number) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

static const field_def *find_field(parser &ps, const message_def *type, text t, int32_t *next) {
  const int32_t count = type->field_count;
  if (t.n >= 3 && t.p[0] == '[' && t.p[t.n - 1] == ']') {
    t = text{t.p + 1, t.n - 2};
    for (int32_t i = 0; i < count; ++i) {
      const auto *field = static_cast<const field_def *>(type->sorted_fields[i].pointer);
      if (proto_name_is(field->name, t) && field->is_extension) return field;
    }
    return nullptr;
  }
  // The next few fields after the last one found (JSON printed in number
  // order skips only the absent ones), then the cache, then every field.
  const int32_t last = *next + 4 < count ? *next + 4 : count;
  for (int32_t i = *next; i < last; ++i) {
    const auto *field = static_cast<const field_def *>(type->sorted_fields[i].pointer);
    if (field->name[0] == t.p[0] && json_name_is(field->name, t)) {
      *next = i + 1;
      return field;
    }
  }
  const uint64_t hash = key_hash(type, t);
  key_entry &entry = key_cell(ps, hash);
  const field_def *field = nullptr;
  const auto *cached = static_cast<const field_def *>(entry.item);
  if (entry.owner == type && entry.hash == hash &&
      (json_name_is(cached->name, t) || proto_name_is(cached->name, t))) {
    field = cached;
  } else {
    field = scan_fields(type, t, *next < count ? *next : 0);
    if (field == nullptr) return nullptr;
    entry = key_entry{type, hash, field};
  }
  *next = index_of(type, field) + 1;
  return field;
}

// ---- messages ----

// True when the key at ps.at (its opening quote) is `name`'s JSON name in
// plain bytes, closing quote included; ps.at then moves past it.
static bool key_is(parser &ps, const char *name) {
  const char *p = ps.at + 1;
  bool raise = false;
  for (const char *c = name; *c != '\0'; ++c) {
    if (*c == '_') {
      raise = true;
      continue;
    }
    const char want = raise && *c >= 'a' && *c <= 'z' ? static_cast<char>(*c - 'a' + 'A') : *c;
    if (p >= ps.end || *p != want) return false;
    ++p;
    raise = false;
  }
  if (p >= ps.end || *p != '"') return false;
  ps.at = p + 1;
  return true;
}

// Reads a member's key and its ':'. *field receives the field it names, or
// null for a key to skip (an Any's "@type"; an unknown key when unknown
// keys are ignored). False when the key cannot be read or names no field.
// The next two fields in number order are tried on the input itself, so a
// key printed in field order is matched as it is read.
static bool read_key(parser &ps, const message_def *type, bool any_fields, int32_t *next,
                     const field_def **field) {
  const char *at = ps.at;
  if (peek(ps) == '"') {
    for (int32_t i = *next; i < type->field_count && i < *next + 2; ++i) {
      const auto *guess = static_cast<const field_def *>(type->sorted_fields[i].pointer);
      if (!guess->is_extension && key_is(ps, guess->name)) {
        *next = i + 1;
        *field = guess;
        return expect(ps, ':', "json expected ':'");
      }
    }
  }
  text key{};
  if (!read_string(ps, &key) || !expect(ps, ':', "json expected ':'")) return false;
  if (any_fields && key.n == 5 && std::memcmp(key.p, "@type", 5) == 0) return true;
  *field = find_field(ps, type, key, next);
  if (*field != nullptr || (ps.options & ZEL_JSON_IGNORE_UNKNOWN) != 0) return true;
  ps.at = at;
  return fail(ps, "json unknown field");
}

// Which fields (by their place in number order) and oneofs an object has
// set, to refuse a second value for either.
struct seen_set {
  uint64_t fixed[8];
  uint64_t *bits;
  int32_t oneof_base;
};

static void seen_open(seen_set *seen, const message_def *type) {
  const auto total = static_cast<size_t>(type->field_count) * 2 + 1;
  const size_t words = (total + 63) / 64;
  seen->bits = words <= 8 ? seen->fixed : static_cast<uint64_t *>(_zelM_malloc(words * 8));
  std::memset(seen->bits, 0, words * 8);
  seen->oneof_base = type->field_count;
}

static void seen_close(seen_set *seen) {
  if (seen->bits != seen->fixed) _zelM_free(seen->bits);
}

// Marks bit i; false when it was set already.
static bool seen_mark(seen_set *seen, int32_t i) {
  uint64_t &word = seen->bits[static_cast<uint32_t>(i) / 64];
  const uint64_t bit = uint64_t{1} << (static_cast<uint32_t>(i) % 64);
  if ((word & bit) != 0) return false;
  word |= bit;
  return true;
}

// The members of an object (after its "{"), up to and with its "}". An
// Any's fields skip its "@type" member (`any_fields`).
static bool parse_members(parser &ps, zel_wmessage *writer, bool any_fields) {
  const message_def *type = writer->type;
  if (peek(ps) == '}') {
    ++ps.at;
    --ps.depth;
    return true;
  }
  seen_set seen{};
  seen_open(&seen, type);
  int32_t next = 0;
  bool ok = true;
  for (bool more = true; more && ok;) {
    const char *at = ps.at;
    const field_def *field = nullptr;
    if (!read_key(ps, type, any_fields, &next, &field)) {
      ok = false;
      break;
    }
    if (field == nullptr) {
      ok = skip_value(ps) && next_member(ps, '}', &more);
      continue;
    }
    // By the field's place in number order: members of one oneof share
    // their slot in a decoded message, but each is a key of its own.
    if (!seen_mark(&seen, index_of(type, field))) {
      ps.at = at;
      ok = fail(ps, "json duplicate field");
      break;
    }
    // A oneof takes one member; a null one does not count.
    if (field->oneof_index >= 0 && peek(ps) != 'n' &&
        !seen_mark(&seen, seen.oneof_base + field->oneof_index)) {
      ps.at = at;
      ok = fail(ps, "json second member of a oneof");
      break;
    }
    ps.path[ps.depth] = field->name;
    ps.path[ps.depth + 1] = nullptr;
    ok = parse_field(ps, writer, field) && next_member(ps, '}', &more);
  }
  seen_close(&seen);
  return ok;
}

static bool parse_message(parser &ps, zel_wmessage *writer, bool any_fields) {
  if (!open_container(ps, '{', "json expected an object")) return false;
  return parse_members(ps, writer, any_fields);
}

// ---- well-known types ----

static bool set_int(parser &ps, zel_wmessage *writer, const char *key, int64_t v) {
  const auto u = static_cast<uint64_t>(v);
  if (zel_wmessage_integer(writer, key, static_cast<uint32_t>(u), static_cast<uint32_t>(u >> 32)) !=
      0) {
    return fail(ps, "json write failed");
  }
  return true;
}

// `count` decimal digits at s.
static bool digits_at(const char *s, size_t n, size_t at, size_t count, int64_t *out) {
  if (at + count > n) return false;
  int64_t v = 0;
  for (size_t i = 0; i < count; ++i) {
    const char c = s[at + i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *out = v;
  return true;
}

// A fraction ".d{1,9}" at s[*at]: its value in nanoseconds.
static bool fraction(const char *s, size_t n, size_t *at, int64_t *nanos) {
  *nanos = 0;
  if (*at >= n || s[*at] != '.') return true;
  ++*at;
  size_t count = 0;
  int64_t v = 0;
  while (*at < n && s[*at] >= '0' && s[*at] <= '9') {
    if (++count > 9) return false;
    v = v * 10 + (s[(*at)++] - '0');
  }
  if (count == 0) return false;
  for (size_t i = count; i < 9; ++i) v *= 10;
  *nanos = v;
  return true;
}

static bool parse_timestamp(parser &ps, zel_wmessage *writer) {
  text t{};
  const char *after = nullptr;
  if (!read_value_string(ps, &t, &after)) return false;
  const char *s = t.p;
  const size_t n = t.n;
  int64_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, nanos = 0;
  if (n < 20 || !digits_at(s, n, 0, 4, &year) || s[4] != '-' || !digits_at(s, n, 5, 2, &month) ||
      s[7] != '-' || !digits_at(s, n, 8, 2, &day) || s[10] != 'T' ||
      !digits_at(s, n, 11, 2, &hour) || s[13] != ':' || !digits_at(s, n, 14, 2, &minute) ||
      s[16] != ':' || !digits_at(s, n, 17, 2, &second)) {
    return fail(ps, "json invalid timestamp");
  }
  size_t i = 19;
  if (!fraction(s, n, &i, &nanos)) return fail(ps, "json invalid timestamp");
  int64_t offset = 0;
  if (i < n && s[i] == 'Z') {
    ++i;
  } else if (i < n && (s[i] == '+' || s[i] == '-')) {
    int64_t oh = 0, om = 0;
    if (!digits_at(s, n, i + 1, 2, &oh) || i + 3 >= n || s[i + 3] != ':' ||
        !digits_at(s, n, i + 4, 2, &om) || oh > 23 || om > 59) {
      return fail(ps, "json invalid timestamp");
    }
    offset = (oh * 60 + om) * 60 * (s[i] == '+' ? 1 : -1);
    i += 6;
  } else {
    return fail(ps, "json invalid timestamp");
  }
  static constexpr int32_t DAYS[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (i != n || year < 1 || month < 1 || month > 12 || day < 1 || day > DAYS[month - 1] ||
      (month == 2 && day == 29 && !leap) || hour > 23 || minute > 59 || second > 59) {
    return fail(ps, "json invalid timestamp");
  }
  const int64_t seconds =
      _zelJ_days_from_civil(year, static_cast<int32_t>(month), static_cast<int32_t>(day)) * 86400 +
      hour * 3600 + minute * 60 + second - offset;
  if (seconds < JSON_TIMESTAMP_MIN || seconds > JSON_TIMESTAMP_MAX)
    return fail(ps, "json timestamp out of range");
  ps.at = after;
  return set_int(ps, writer, "seconds", seconds) && set_int(ps, writer, "nanos", nanos);
}

static bool parse_duration(parser &ps, zel_wmessage *writer) {
  text t{};
  const char *after = nullptr;
  if (!read_value_string(ps, &t, &after)) return false;
  const char *s = t.p;
  const size_t n = t.n;
  size_t i = 0;
  const bool negative = n > 0 && s[0] == '-';
  if (negative) ++i;
  int64_t seconds = 0;
  size_t digits = 0;
  while (i < n && s[i] >= '0' && s[i] <= '9') {
    if (++digits > 12) return fail(ps, "json duration out of range");
    seconds = seconds * 10 + (s[i++] - '0');
  }
  int64_t nanos = 0;
  if (digits == 0 || !fraction(s, n, &i, &nanos) || i + 1 != n || s[i] != 's')
    return fail(ps, "json invalid duration");
  if (seconds > JSON_DURATION_MAX) return fail(ps, "json duration out of range");
  if (negative) {
    seconds = -seconds;
    nanos = -nanos;
  }
  ps.at = after;
  return set_int(ps, writer, "seconds", seconds) && set_int(ps, writer, "nanos", nanos);
}

// "a.bC,d" -> paths "a.b_c" and "d".
static bool parse_field_mask(parser &ps, zel_wmessage *writer) {
  text t{};
  const char *after = nullptr;
  if (!read_value_string(ps, &t, &after)) return false;
  // The snake_case paths take at most twice the bytes; t may lie in the
  // scratch buffer, so the paths are built in a block of their own.
  auto *out = static_cast<char *>(_zelM_malloc(t.n * 2 + 1));
  size_t start = 0;
  size_t o = 0;
  bool ok = true;
  for (size_t i = 0; i <= t.n && ok; ++i) {
    if (i == t.n || t.p[i] == ',') {
      if (i == t.n && t.n == 0) break;
      const int32_t r = o == start ? zel_wmessage_string(writer, "paths", "", 0)
                                   : zel_wmessage_string(writer, "paths", out + start,
                                                         static_cast<int32_t>(o - start));
      if (r != 0) ok = fail(ps, "json write failed");
      start = o;
      continue;
    }
    const char c = t.p[i];
    if (c == '_') {
      ok = fail(ps, "json invalid field mask");
    } else if (c >= 'A' && c <= 'Z') {
      out[o++] = '_';
      out[o++] = static_cast<char>(c - 'A' + 'a');
    } else {
      out[o++] = c;
    }
  }
  _zelM_free(out);
  if (ok) ps.at = after;
  return ok;
}

static bool parse_json_value(parser &ps, zel_wmessage *writer);

static bool parse_struct(parser &ps, zel_wmessage *writer) {
  if (!open_container(ps, '{', "json expected an object")) return false;
  if (peek(ps) == '}') {
    ++ps.at;
    --ps.depth;
    return true;
  }
  for (bool more = true; more;) {
    text t{};
    if (!read_string(ps, &t)) return false;
    zel_wmessage *entry = zel_wmessage_message(writer, "fields");
    if (entry == nullptr) return fail(ps, "json write failed");
    const int32_t r = t.n == 0 ? zel_wmessage_string(entry, "key", "", 0)
                               : zel_wmessage_string(entry, "key", t.p, static_cast<int32_t>(t.n));
    if (r != 0) return fail(ps, "json write failed");
    if (!expect(ps, ':', "json expected ':'")) return false;
    zel_wmessage *value = zel_wmessage_message(entry, "value");
    if (value == nullptr) return fail(ps, "json write failed");
    if (!parse_json_value(ps, value) || !next_member(ps, '}', &more)) return false;
  }
  return true;
}

static bool parse_list_value(parser &ps, zel_wmessage *writer) {
  if (!open_container(ps, '[', "json expected an array")) return false;
  if (peek(ps) == ']') {
    ++ps.at;
    --ps.depth;
    return true;
  }
  for (bool more = true; more;) {
    zel_wmessage *value = zel_wmessage_message(writer, "values");
    if (value == nullptr) return fail(ps, "json write failed");
    if (!parse_json_value(ps, value) || !next_member(ps, ']', &more)) return false;
  }
  return true;
}

// Any JSON value as a google.protobuf.Value.
static bool parse_json_value(parser &ps, zel_wmessage *writer) {
  text t{};
  switch (peek(ps)) {
    case 'n':
      return literal(ps, "null", 4) && set_int(ps, writer, "null_value", 0);
    case 't':
      return literal(ps, "true", 4) && set_int(ps, writer, "bool_value", 1);
    case 'f':
      return literal(ps, "false", 5) && set_int(ps, writer, "bool_value", 0);
    case '"':
      if (!read_string(ps, &t)) return false;
      if ((t.n == 0 ? zel_wmessage_string(writer, "string_value", "", 0)
                    : zel_wmessage_string(writer, "string_value", t.p,
                                          static_cast<int32_t>(t.n))) != 0) {
        return fail(ps, "json write failed");
      }
      return true;
    case '{': {
      zel_wmessage *child = zel_wmessage_message(writer, "struct_value");
      return child != nullptr ? parse_struct(ps, child) : fail(ps, "json write failed");
    }
    case '[': {
      zel_wmessage *child = zel_wmessage_message(writer, "list_value");
      return child != nullptr ? parse_list_value(ps, child) : fail(ps, "json write failed");
    }
    case '\0':
      return fail(ps, "json unexpected end of input");
    default: {
      const char *at = ps.at;
      if (!number_text(ps, &t)) return false;
      const double v = read_real(t.p, t.n);
      if (std::isinf(v)) {
        ps.at = at;
        return fail(ps, "json number out of range");
      }
      if (zel_wmessage_real(writer, "number_value", v) != 0) return fail(ps, "json write failed");
      return true;
    }
  }
}

// The first pass over an Any's members (after its "{"): the "@type" URL,
// copied into a block of its own (null when there is none). ps.at ends
// past the object.
static bool find_type_url(parser &ps, char **url, size_t *url_len) {
  *url = nullptr;
  for (bool more = true; more;) {
    text key{};
    if (!read_string(ps, &key) || !expect(ps, ':', "json expected ':'")) return false;
    if (key.n == 5 && std::memcmp(key.p, "@type", 5) == 0 && *url == nullptr) {
      text t{};
      if (!read_string(ps, &t)) return false;
      *url = static_cast<char *>(_zelM_malloc(t.n + 1));
      std::memcpy(*url, t.p, t.n);
      (*url)[t.n] = '\0';
      *url_len = t.n;
    } else if (!skip_value(ps)) {
      return false;
    }
    if (!next_member(ps, '}', &more)) return false;
  }
  return true;
}

// The members of an Any holding a well-known type of kind `kind`: "@type"
// and "value", the type's own form.
static bool parse_any_value(parser &ps, zel_wmessage *inner, uint8_t kind) {
  bool have_value = false;
  for (bool more = true; more;) {
    text key{};
    if (!read_string(ps, &key) || !expect(ps, ':', "json expected ':'")) return false;
    if (key.n == 5 && std::memcmp(key.p, "@type", 5) == 0) {
      if (!skip_value(ps)) return false;
    } else if (key.n == 5 && std::memcmp(key.p, "value", 5) == 0 && !have_value) {
      have_value = true;
      if (!parse_special(ps, inner, kind)) return false;
    } else {
      return fail(ps, "json unknown field in Any");
    }
    if (!next_member(ps, '}', &more)) return false;
  }
  return have_value || fail(ps, "json Any without value");
}

// The packed message of an Any (its members at ps.at) into `writer`, the
// Any: read as the type `url` names into a writer of its own, whose bytes
// become the Any's value.
static bool parse_any_content(parser &ps, zel_wmessage *writer, const char *url, size_t url_len) {
  const char *name = url;
  for (size_t i = 0; i < url_len; ++i) {
    if (url[i] == '/') name = url + i + 1;
  }
  if (name == url) return fail(ps, "json Any type URL without a type name");
  message_def *type = _zelP_get_message(ps.registry, name);
  if (type == nullptr) return fail(ps, "json Any type not registered");
  zel_wmessage *inner = zel_wmessage_new(ps.registry, name);
  // Empty's fields, none, stand beside "@type" as any message's do.
  const uint8_t kind = _zelJ_wkt(type);
  bool ok = kind == WKT_NONE || kind == WKT_EMPTY ? parse_members(ps, inner, true)
                                                  : parse_any_value(ps, inner, kind);
  if (ok) {
    zel_slice bytes{};
    zel_wmessage_buffer(inner, &bytes);
    ok = (zel_wmessage_string(writer, "type_url", url, static_cast<int32_t>(url_len)) == 0 &&
          (bytes.len == 0 || zel_wmessage_string(writer, "value", bytes.buffer, bytes.len) == 0)) ||
         fail(ps, "json write failed");
  }
  zel_wmessage_delete(inner);
  return ok;
}

// An Any: "@type" is found first wherever it stands in the object, then the
// object is read again as the type it names.
static bool parse_any(parser &ps, zel_wmessage *writer) {
  if (!open_container(ps, '{', "json expected an object")) return false;
  const char *members = ps.at;
  const int32_t depth = ps.depth;
  if (peek(ps) == '}') {
    ++ps.at;
    --ps.depth;
    return true;
  }
  char *url = nullptr;
  size_t url_len = 0;
  bool ok = find_type_url(ps, &url, &url_len);
  const char *after = ps.at;
  if (ok) {
    ps.at = members;
    ps.depth = depth;
    ok = url != nullptr ? parse_any_content(ps, writer, url, url_len)
                        : fail(ps, "json Any without @type");
    if (ok) ps.at = after;
  }
  _zelM_free(url);
  return ok;
}

static bool parse_special(parser &ps, zel_wmessage *writer, uint8_t kind) {
  const field_def *field = nullptr;
  switch (kind) {
    case WKT_ANY:
      return parse_any(ps, writer);
    case WKT_TIMESTAMP:
      return parse_timestamp(ps, writer);
    case WKT_DURATION:
      return parse_duration(ps, writer);
    case WKT_FIELD_MASK:
      return parse_field_mask(ps, writer);
    case WKT_STRUCT:
      return parse_struct(ps, writer);
    case WKT_VALUE:
      return parse_json_value(ps, writer);
    case WKT_LIST_VALUE:
      return parse_list_value(ps, writer);
    case WKT_EMPTY:
      return parse_message(ps, writer, false);
    default:
      // A wrapper: the bare value of its field 1.
      field = _zelP_field_by_number(writer->type, 1);
      if (field == nullptr || _zelP_is_repeated(field->label) || field->type == TYPE_MESSAGE)
        return fail(ps, "json bad wrapper type");
      if (peek(ps) == 'n') return fail(ps, "json null wrapper value");
      bool skipped = false;
      return parse_value(ps, writer, field, &skipped);
  }
}

// ---- the call ----

// Line and column (both from 1) of a position, counted in bytes.
static void line_column(const char *begin, const char *at, int64_t *line, int64_t *column) {
  *line = 1;
  const char *line_start = begin;
  for (const char *c = begin; c < at; ++c) {
    if (*c == '\n') {
      ++*line;
      line_start = c + 1;
    }
  }
  *column = at - line_start + 1;
}

int32_t zel_wmessage_json(zel_wmessage *writer, const zel_slice *json, uint32_t options) {
  if (writer == nullptr) return -1;
  zel_registry *registry = writer->type->registry;
  if (json == nullptr || json->len < 0 || (json->len > 0 && json->buffer == nullptr))
    return _zelP_error(registry, "json parse null input", -1);
  if ((options & ~ZEL_JSON_IGNORE_UNKNOWN) != 0)
    return _zelP_error(registry, "json parse bad option", -1);
  parser ps{};
  ps.begin = json->buffer;
  ps.at = json->buffer;
  ps.end = json->buffer + json->len;
  ps.registry = registry;
  ps.options = options;
  const uint8_t kind = _zelJ_wkt(writer->type);
  bool ok = kind == WKT_NONE ? parse_message(ps, writer, false) : parse_special(ps, writer, kind);
  if (ok && peek(ps) != '\0') ok = fail(ps, "json trailing data");
  _zelM_free(ps.scratch);
  _zelM_free(ps.keys);
  if (ok) return 0;
  int64_t line = 0, column = 0;
  const char *at = ps.error_at != nullptr ? ps.error_at : ps.at;
  line_column(ps.begin, at, &line, &column);
  // The path of fields the failure lies in.
  char path[128];
  size_t n = 0;
  for (int32_t i = 1; i <= JSON_MAX_DEPTH && ps.path[i] != nullptr; ++i) {
    const size_t len = std::strlen(ps.path[i]);
    if (n + len + 2 >= sizeof path) break;
    if (n > 0) path[n++] = '.';
    std::memcpy(path + n, ps.path[i], len);
    n += len;
  }
  path[n] = '\0';
  _zelP_set_error_detail(registry, ps.error, "%s at line %lld, column %lld (byte %lld)%s%s",
                         ps.error, static_cast<long long>(line), static_cast<long long>(column),
                         static_cast<long long>(at - ps.begin), n > 0 ? ", field " : "", path);
  return -1;
}
