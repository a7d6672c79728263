// The text format parser. One pass over the text, by recursive descent, with
// the lexer folded in: each value is encoded at once into a scratch buffer as
// an item (its key and value bytes, or a packed element's value bytes), and
// when a message closes its items are put in field-number order (a stable
// order: equal numbers keep their order in the text), checked (a singular
// field or a oneof given twice, a required field missing) and written as the
// message's content in place of the items' bytes. What comes out is the
// encoding libprotobuf gives for what its TextFormat parser reads.
//
// The input is untrusted: every byte is read through bounds-checked cursor
// steps, nesting stops at ZEL_TEXT_MAX_DEPTH, and each input byte costs a
// bounded amount of work and memory (a message's bytes move once per
// enclosing message, at most ZEL_TEXT_MAX_DEPTH times).
#include "text_parse.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "alloc.h"
#include "number_text.h"
#include "print.h"
#include "rmessage.h"
#include "scalar_text.h"
#include "varint.h"

namespace {

// An item's flags.
enum : uint32_t {
  ITEM_PACKED = 1,  // one element of a packed field: value bytes only, no key
  // A zero value of a field without presence: no bytes, and the field reads
  // as not set, so it may be given again (as libprotobuf's parser allows).
  ITEM_ZERO = 2,
};

// One value of a field in the message being parsed.
struct item {
  const field_def *field;
  uint32_t seq;    // order in the text
  uint32_t flags;  // ITEM_*
  size_t offset;   // its bytes in the scratch buffer
  size_t length;
  size_t at;  // where its field's name starts in the text, for errors
};

// The required fields of a message type, found once per parse.
struct required_entry {
  const message_def *type;
  int32_t count;
  const field_def **fields;  // in number order
};

struct parser {
  zel_registry *registry;
  const char *start;
  const char *p;  // the next byte to read
  const char *end;
  // The encoded bytes of the values of the open messages.
  uint8_t *bytes;
  size_t size;
  size_t capacity;
  // The items of the open messages, innermost last.
  item *items;
  size_t item_count;
  size_t item_capacity;
  uint32_t seq;
  bool partial;         // a message may lack required fields
  int32_t last_number;  // of the top-level message's last field, once it is closed
  // Scratch for zero-terminated copies of names.
  char *name;
  size_t name_capacity;
  // Required fields per message type: an open-addressing table.
  required_entry *required;
  size_t required_size;  // a power of two, or 0
  size_t required_used;
  // Scratch for the oneof check.
  int32_t *oneofs;
  size_t oneof_capacity;
};

// ---- memory ----

// Grows a block of `*capacity` elements of `size` bytes to hold `need`.
void *grow_block(void *block, size_t *capacity, size_t need, size_t size) {
  size_t n = *capacity < 64 ? 64 : *capacity;
  while (n < need) n *= 2;
  *capacity = n;
  return block == nullptr ? _zelM_malloc(n * size) : _zelM_realloc(block, n * size);
}

// Room for `n` more bytes at the end of the scratch buffer.
uint8_t *room(parser *P, size_t n) {
  if (P->capacity - P->size < n) [[unlikely]]
    P->bytes = static_cast<uint8_t *>(grow_block(P->bytes, &P->capacity, P->size + n, 1));
  return P->bytes + P->size;
}

item *new_item(parser *P) {
  if (P->item_count == P->item_capacity) [[unlikely]]
    P->items = static_cast<item *>(
        grow_block(P->items, &P->item_capacity, P->item_count + 1, sizeof(item)));
  return &P->items[P->item_count++];
}

// Records the bytes from `offset` to the end of the buffer as a value of
// `field` whose name starts at `at`.
void add_item(parser *P, const field_def *field, size_t offset, size_t at, uint32_t flags) {
  item *it = new_item(P);
  *it = item{field, P->seq++, flags, offset, P->size - offset, at};
}

// A zero-terminated copy of the `n` bytes at `s`, valid until the next call.
const char *zname(parser *P, const char *s, size_t n) {
  if (P->name_capacity < n + 1)
    P->name = static_cast<char *>(grow_block(P->name, &P->name_capacity, n + 1, 1));
  std::memcpy(P->name, s, n);
  P->name[n] = '\0';
  return P->name;
}

// ---- errors ----

// Fails the parse at `at` with the static `text` and a detail made of
// `format`: "text: line L column C: detail".
[[gnu::cold, gnu::format(printf, 4, 5)]] bool fail(parser *P, const char *text, const char *at,
                                                   const char *format, ...) {
  if (at > P->end) at = P->end;
  int64_t line = 1;
  const char *line_start = P->start;
  for (const char *c = P->start; c < at; ++c) {
    if (*c == '\n') {
      ++line;
      line_start = c + 1;
    }
  }
  char what[200];
  va_list args;
  va_start(args, format);
  (void)std::vsnprintf(what, sizeof what, format, args);
  va_end(args);
  _zelP_set_error_detail(P->registry, text, "%s: line %lld column %lld: %s", text,
                         static_cast<long long>(line), static_cast<long long>(at - line_start) + 1,
                         what);
  return false;
}

// The length of the token at `at` to quote in an error: up to 24 bytes, to
// the next blank.
int token_length(const parser *P, const char *at) {
  const char *c = at;
  while (c < P->end && c - at < 24 && *c != ' ' && *c != '\n' && *c != '\t' && *c != '\r') ++c;
  return c == at && at < P->end ? 1 : static_cast<int>(c - at);
}

constexpr const char *SYNTAX = "text_parse syntax error";
constexpr const char *UNKNOWN_FIELD = "text_parse unknown field";
constexpr const char *BAD_VALUE = "text_parse invalid value";
constexpr const char *RANGE = "text_parse value out of range";

// Fails at `at` because what is there is not what was `expected`.
[[gnu::cold]] bool expected(parser *P, const char *at, const char *what) {
  if (at >= P->end) return fail(P, SYNTAX, at, "expected %s, found the end of the text", what);
  return fail(P, SYNTAX, at, "expected %s, found '%.*s'", what, token_length(P, at), at);
}

// Fails at the cursor, which is not at what was `expected` after a name or
// a value of `field`.
[[gnu::cold]] bool expected_in(parser *P, const field_def *field, const message_def *type,
                               const char *what) {
  const char *at = P->p;
  if (at >= P->end) {
    return fail(P, SYNTAX, at, "field '%s' of %s: expected %s, found the end of the text",
                field->name, type->key, what);
  }
  return fail(P, SYNTAX, at, "field '%s' of %s: expected %s, found '%.*s'", field->name, type->key,
              what, token_length(P, at), at);
}

// Fails at `at` with a detail that names the field.
[[gnu::cold]] bool field_fail(parser *P, const char *text, const char *at, const field_def *field,
                              const message_def *type, const char *what) {
  return fail(P, text, at, "field '%s' of %s: %s", field->name, type->key, what);
}

// ---- the lexer ----

constexpr bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_hex(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
constexpr bool is_octal(char c) { return c >= '0' && c <= '7'; }

// Skips blanks and # comments. A comment ends at a line break, or at a zero
// byte, which no token takes (as in libprotobuf's tokenizer).
inline void skip(parser *P) {
  const char *p = P->p;
  const char *end = P->end;
  while (p < end) {
    const char c = *p;
    if (c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\v' || c == '\f') {
      ++p;
    } else if (c == '#') {
      while (p < end && *p != '\n' && *p != '\0') ++p;
    } else {
      break;
    }
  }
  P->p = p;
}

// The next byte after blanks and comments, or 0 at the end.
inline char peek(parser *P) {
  skip(P);
  return P->p < P->end ? *P->p : '\0';
}

// Takes the symbol `c` when it comes next.
inline bool take(parser *P, char c) {
  if (peek(P) != c) return false;
  ++P->p;
  return true;
}

// Takes an identifier when one comes next: *s and *n span it.
inline bool identifier(parser *P, const char **s, size_t *n) {
  skip(P);
  const char *p = P->p;
  if (p >= P->end || !is_letter(*p)) return false;
  const char *begin = p;
  while (p < P->end && (is_letter(*p) || is_digit(*p))) ++p;
  *s = begin;
  *n = static_cast<size_t>(p - begin);
  P->p = p;
  return true;
}

// A full name: identifiers joined by dots, blanks allowed around the dots.
// Its text, dots included and blanks left out, goes to the name scratch.
bool full_name(parser *P, const char **name, size_t *length) {
  const char *s;
  size_t n;
  size_t used = 0;
  for (;;) {
    if (!identifier(P, &s, &n)) return expected(P, P->p, "a name");
    if (P->name_capacity < used + n + 2)
      P->name = static_cast<char *>(grow_block(P->name, &P->name_capacity, used + n + 2, 1));
    std::memcpy(P->name + used, s, n);
    used += n;
    if (!take(P, '.')) break;
    P->name[used++] = '.';
  }
  P->name[used] = '\0';
  *name = P->name;
  *length = used;
  return true;
}

enum number_kind { NUMBER_DECIMAL, NUMBER_HEX, NUMBER_OCTAL, NUMBER_FLOAT };

// A number token, the sign apart.
struct number_token {
  number_kind kind;
  const char *text;  // the digits: after "0x" for hex, the whole token otherwise
  size_t length;     // of `text`, without a float's "f" suffix
};

// The byte at `q`, or 0 at the end of the text.
inline char byte_at(const parser *P, const char *q) { return q < P->end ? *q : '\0'; }

// Where the decimal number or real that starts at `begin` ends, its "f"
// suffix left out; *kind tells which of the two it is. Null after a failure.
const char *decimal_end(parser *P, const char *begin, number_kind *kind) {
  const char *p = begin;
  *kind = NUMBER_DECIMAL;
  while (is_digit(byte_at(P, p))) ++p;
  if (byte_at(P, p) == '.') {
    *kind = NUMBER_FLOAT;
    ++p;
    while (is_digit(byte_at(P, p))) ++p;
  }
  if (byte_at(P, p) == 'e' || byte_at(P, p) == 'E') {
    *kind = NUMBER_FLOAT;
    ++p;
    if (byte_at(P, p) == '+' || byte_at(P, p) == '-') ++p;
    if (!is_digit(byte_at(P, p))) {
      (void)fail(P, SYNTAX, begin, "\"e\" must be followed by an exponent");
      return nullptr;
    }
    while (is_digit(byte_at(P, p))) ++p;
  }
  return p;
}

// Reads the number token at the cursor (a digit, or a dot and a digit,
// comes next). A letter may not follow it directly.
bool number(parser *P, number_token *out) {
  const char *begin = P->p;
  const char *p = begin;
  const char next = byte_at(P, p + 1);
  if (*p == '0' && (next == 'x' || next == 'X')) {
    p += 2;
    while (is_hex(byte_at(P, p))) ++p;
    if (p == begin + 2) return fail(P, SYNTAX, begin, "\"0x\" must be followed by hex digits");
    *out = number_token{NUMBER_HEX, begin + 2, static_cast<size_t>(p - begin - 2)};
  } else if (*p == '0' && is_digit(next)) {
    while (is_octal(byte_at(P, p))) ++p;
    if (is_digit(byte_at(P, p)))
      return fail(P, SYNTAX, begin, "numbers starting with a zero must be octal");
    *out = number_token{NUMBER_OCTAL, begin, static_cast<size_t>(p - begin)};
  } else {
    number_kind kind;
    p = decimal_end(P, begin, &kind);
    if (p == nullptr) return false;
    *out = number_token{kind, begin, static_cast<size_t>(p - begin)};
    const char c = byte_at(P, p);
    if (c == 'f' || c == 'F') {
      out->kind = NUMBER_FLOAT;
      ++p;
    } else if (c == '.' && kind == NUMBER_FLOAT) {
      return fail(P, SYNTAX, p, "a second decimal point or exponent");
    }
  }
  if (is_letter(byte_at(P, p))) return fail(P, SYNTAX, p, "a number followed directly by a name");
  P->p = p;
  return true;
}

// True when a number token starts at the cursor.
inline bool at_number(const parser *P) {
  const char *p = P->p;
  if (p >= P->end) return false;
  return is_digit(*p) || (*p == '.' && p + 1 < P->end && is_digit(p[1]));
}

// ---- strings ----

// True when the `n` bytes from `q` are hex digits.
bool hex_run(const parser *P, const char *q, int n) {
  if (P->end - q < n) return false;
  for (int i = 0; i < n; ++i)
    if (!is_hex(q[i])) return false;
  return true;
}

// The value of the `n` hex digits at `q`.
uint32_t hex_value(const char *q, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) {
    const char c = q[i];
    v = v * 16 + static_cast<uint32_t>(is_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
  }
  return v;
}

// The byte a one-letter escape stands for, or -1.
int simple_escape(char c) {
  switch (c) {
    case 'a':
      return '\a';
    case 'b':
      return '\b';
    case 'f':
      return '\f';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    case 'v':
      return '\v';
    case '\\':
    case '?':
    case '\'':
    case '"':
      return c;
    default:
      return -1;
  }
}

// Decodes "\uhhhh" or "\Uhhhhhhhh" at *p (its letter; the backslash is at
// *p - 1) to UTF-8 at *out and moves both past it.
bool unicode_escape(parser *P, const char **p, uint8_t **out) {
  const char *escape = *p - 1;
  const int n = **p == 'u' ? 4 : 8;
  const char *q = *p + 1;
  if (!hex_run(P, q, n))
    return fail(P, SYNTAX, escape,
                n == 4 ? "\"\\u\" must be followed by four hex digits"
                       : "\"\\U\" must be followed by eight hex digits");
  const uint32_t code = hex_value(q, n);
  // Surrogates, paired or not, and values beyond Unicode are no characters.
  if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
    return fail(P, SYNTAX, escape, "an escape of a surrogate or of a value above 10ffff");
  *p = q + n;
  *out += _zelI_put_utf8(code, reinterpret_cast<char *>(*out));
  return true;
}

// Decodes the escape whose backslash is at *p to *out and moves both past
// it; never longer than the escape.
bool escape(parser *P, const char **p, uint8_t **out) {
  const char *q = *p + 1;
  const char e = byte_at(P, q);
  const int simple = simple_escape(e);
  if (simple >= 0) {
    *(*out)++ = static_cast<uint8_t>(simple);
    *p = q + 1;
    return true;
  }
  if (is_octal(e)) {
    // One to three octal digits; the value keeps its low 8 bits.
    uint32_t v = 0;
    for (int i = 0; i < 3 && is_octal(byte_at(P, q)); ++i)
      v = v * 8 + static_cast<uint32_t>(*q++ - '0');
    *(*out)++ = static_cast<uint8_t>(v);
    *p = q;
    return true;
  }
  if (e == 'x') {
    ++q;
    if (!hex_run(P, q, 1)) return fail(P, SYNTAX, *p, "\"\\x\" must be followed by hex digits");
    const int n = hex_run(P, q, 2) ? 2 : 1;
    *(*out)++ = static_cast<uint8_t>(hex_value(q, n));
    *p = q + n;
    return true;
  }
  if (e == 'u' || e == 'U') {
    *p = q;
    return unicode_escape(P, p, out);
  }
  return fail(P, SYNTAX, *p, "an unknown escape in a string");
}

// Reads one quoted string at the cursor and appends its bytes, escapes
// decoded, to the scratch buffer.
bool string_token(parser *P) {
  const char *begin = P->p;
  const char *p = begin;
  const char quote = *p++;
  // The decoded text is never longer than the quoted one.
  uint8_t *out = room(P, static_cast<size_t>(P->end - p));
  uint8_t *const out_start = out;
  for (;;) {
    if (p >= P->end) return fail(P, SYNTAX, begin, "a string without its closing quote");
    const char c = *p;
    if (c == quote) break;
    if (c == '\n') return fail(P, SYNTAX, p, "a string may not cross a line break");
    if (c == '\0') return fail(P, SYNTAX, p, "a zero byte in a string");
    if (c != '\\') {
      *out++ = static_cast<uint8_t>(c);
      ++p;
    } else if (!escape(P, &p, &out)) {
      return false;
    }
  }
  P->size += static_cast<size_t>(out - out_start);
  P->p = p + 1;
  return true;
}

// Reads one or more adjacent quoted strings and appends their bytes,
// joined, to the scratch buffer.
bool strings(parser *P, const field_def *field, const message_def *type) {
  const char c = peek(P);
  if (c != '"' && c != '\'')
    return field_fail(P, BAD_VALUE, P->p, field, type, "expected a string");
  do {
    if (!string_token(P)) return false;
  } while (peek(P) == '"' || peek(P) == '\'');
  return true;
}

// ---- scalar values ----

// The number of bytes of the varint of `v`.
inline size_t varint_size(uint64_t v) {
  size_t n = 1;
  while (v >= 0x80) {
    v >>= 7;
    ++n;
  }
  return n;
}

// Appends a value of `field` (in form `form`, see _zelV_put_form) as an item,
// with its key unless the field is packed.
void put_number(parser *P, const field_def *field, uint8_t form, uint64_t v, size_t at) {
  const size_t offset = P->size;
  // A double's or float's zero is +0.0 alone: its bits are all zero.
  if (field->implicit_presence && v == 0) {
    add_item(P, field, offset, at, ITEM_ZERO);
    return;
  }
  uint8_t *out = room(P, 20);
  uint32_t flags = ITEM_PACKED;
  if (field->label != FIELD_PACKED) {
    flags = 0;
    out +=
        _zelV_encode32(_zelV_make_key(field->number, _zelV_type_info(field->type).wire_type), out);
  }
  out += _zelV_put_form(form, v, out);
  P->size = static_cast<size_t>(out - P->bytes);
  add_item(P, field, offset, at, flags);
}

// An integer for `field`: an optional minus sign and a number in any base,
// in the range of the field's type.
bool integer(parser *P, const field_def *field, const message_def *type, uint64_t *out) {
  skip(P);
  const char *at = P->p;
  const bool negative = take(P, '-');
  skip(P);
  const uint8_t range = _zelV_type_info(field->type).range;
  if (negative && (range == RANGE_UINT32 || range == RANGE_UINT64 || range == RANGE_BOOL))
    return field_fail(P, RANGE, at, field, type, "a negative number for an unsigned type");
  if (!at_number(P)) return field_fail(P, BAD_VALUE, P->p, field, type, "expected an integer");
  const char *begin = P->p;
  number_token token;
  if (!number(P, &token)) return false;
  if (token.kind == NUMBER_FLOAT)
    return field_fail(P, BAD_VALUE, begin, field, type, "expected an integer, found a real");
  const int base = token.kind == NUMBER_HEX ? 16 : token.kind == NUMBER_OCTAL ? 8 : 10;
  uint64_t magnitude = 0;
  if (!_zelI_unsigned(token.text, token.length, base, UINT64_MAX, &magnitude) ||
      !_zelI_fit(field->type, negative, magnitude, out)) {
    return fail(P, RANGE, at, "field '%s' of %s: %s%.*s is out of range", field->name, type->key,
                negative ? "-" : "", static_cast<int>(P->p - begin < 40 ? P->p - begin : 40),
                begin);
  }
  return true;
}

// True when the `n` bytes at `s` spell `word` (lower case) in any case.
bool same_word(const char *s, size_t n, const char *word) {
  if (std::strlen(word) != n) return false;
  for (size_t i = 0; i < n; ++i)
    if ((s[i] | 0x20) != word[i]) return false;
  return true;
}

// A real: an optional minus sign, then a decimal number (an integer of any
// size, or a real with an optional "f"), or inf, infinity or nan in any case.
bool real(parser *P, const field_def *field, const message_def *type, double *out) {
  const bool negative = take(P, '-');
  skip(P);
  const char *begin = P->p;
  const char *s = nullptr;
  size_t n = 0;
  if (at_number(P)) {
    number_token token;
    if (!number(P, &token)) return false;
    if (token.kind == NUMBER_HEX || token.kind == NUMBER_OCTAL)
      return field_fail(P, BAD_VALUE, begin, field, type, "expected a decimal number");
    *out = _zelN_read_double(zname(P, token.text, token.length), nullptr);
  } else if (identifier(P, &s, &n) && (same_word(s, n, "inf") || same_word(s, n, "infinity"))) {
    *out = std::numeric_limits<double>::infinity();
  } else if (P->p != begin && same_word(s, n, "nan")) {
    *out = std::numeric_limits<double>::quiet_NaN();
  } else {
    return field_fail(P, BAD_VALUE, begin, field, type, "expected a real");
  }
  if (negative) *out = -*out;
  return true;
}

// A double rounded to the nearest float; beyond the float range the
// rounding gives the largest float or infinity, as the hardware's
// conversion does (done here by hand: the language leaves it undefined).
float narrow(double v) {
  constexpr auto top = static_cast<double>(std::numeric_limits<float>::max());
  // Half an ulp above the largest float, where rounding goes to infinity.
  constexpr double limit = 0x1.ffffffp127;
  if (v > top)
    return v >= limit ? std::numeric_limits<float>::infinity() : std::numeric_limits<float>::max();
  if (v < -top)
    return v <= -limit ? -std::numeric_limits<float>::infinity()
                       : -std::numeric_limits<float>::max();
  return static_cast<float>(v);
}

// A string or bytes value: key, length and the joined strings' bytes.
bool text_value(parser *P, const field_def *field, const message_def *type, size_t at) {
  const size_t offset = P->size;
  const uint32_t key = _zelV_make_key(field->number, WIRETYPE_LENGTH_DELIMITED);
  // Key and a one-byte length first; a longer length moves the text.
  uint8_t *out = room(P, 6);
  const auto key_size = static_cast<size_t>(_zelV_encode32(key, out));
  P->size += key_size + 1;
  if (!strings(P, field, type)) return false;
  const size_t length = P->size - offset - key_size - 1;
  const size_t length_size = varint_size(length);
  if (length > INT32_MAX) return field_fail(P, RANGE, P->p, field, type, "a text over 2 GiB");
  if (length_size > 1) {
    (void)room(P, length_size - 1);
    uint8_t *text = P->bytes + offset + key_size + 1;
    std::memmove(text + length_size - 1, text, length);
    P->size += length_size - 1;
  }
  (void)_zelV_encode32(static_cast<uint32_t>(length), P->bytes + offset + key_size);
  // A proto3 string holds UTF-8.
  const uint8_t *text = P->bytes + P->size - length;
  if (field->type == TYPE_STRING && type->edition == ZEL_EDITION_PROTO3 &&
      !_zelI_valid_utf8(reinterpret_cast<const char *>(text), length))
    return field_fail(P, BAD_VALUE, P->start + at, field, type,
                      "a proto3 string that is not UTF-8");
  if (field->implicit_presence && length == 0) {
    P->size = offset;
    add_item(P, field, offset, at, ITEM_ZERO);
    return true;
  }
  add_item(P, field, offset, at, 0);
  return true;
}

// A bool: true, True, t, false, False, f, or the number 0 or 1 in any base.
bool bool_value(parser *P, const field_def *field, const message_def *type, size_t at) {
  skip(P);
  const char *begin = P->p;
  uint64_t v = 0;
  if (at_number(P)) {
    number_token token;
    if (!number(P, &token)) return false;
    const int base = token.kind == NUMBER_HEX ? 16 : token.kind == NUMBER_OCTAL ? 8 : 10;
    if (token.kind == NUMBER_FLOAT || !_zelI_unsigned(token.text, token.length, base, 1, &v))
      return field_fail(P, RANGE, begin, field, type, "a bool number is 0 or 1");
    put_number(P, field, FORM_VARINT32, v, at);
    return true;
  }
  const char *s;
  size_t n;
  if (!identifier(P, &s, &n))
    return field_fail(P, BAD_VALUE, begin, field, type, "expected true or false");
  const auto is = [&](const char *word) {
    return std::strlen(word) == n && std::memcmp(s, word, n) == 0;
  };
  if (is("true") || is("True") || is("t")) {
    v = 1;
  } else if (!is("false") && !is("False") && !is("f")) {
    return field_fail(P, BAD_VALUE, begin, field, type, "expected true or false");
  }
  put_number(P, field, FORM_VARINT32, v, at);
  return true;
}

// An enum value by name or by number.
bool enum_value(parser *P, const field_def *field, const message_def *type, size_t at) {
  skip(P);
  const char *begin = P->p;
  const char *s;
  size_t n;
  uint64_t v = 0;
  if (identifier(P, &s, &n)) {
    int32_t number = 0;
    if (field->enum_type == nullptr ||
        _zelM_si_query(field->enum_type->by_name, zname(P, s, n), &number) != 0) {
      return fail(P, BAD_VALUE, begin, "field '%s' of %s: no value '%.*s' in its enum", field->name,
                  type->key, static_cast<int>(n < 60 ? n : 60), s);
    }
    v = static_cast<uint64_t>(static_cast<int64_t>(number));
  } else if (!integer(P, field, type, &v)) {
    return false;
  } else if (field->enum_type != nullptr && field->enum_type->closed &&
             _zelP_enum_value_name(field->enum_type, static_cast<int32_t>(v)) == nullptr) {
    return fail(P, BAD_VALUE, begin, "field '%s' of %s: %d is no value of the closed enum %s",
                field->name, type->key, static_cast<int32_t>(v), field->enum_type->key);
  }
  // Negative numbers take ten bytes, as int32 ones do.
  put_number(P, field, FORM_VARINT64, v, at);
  return true;
}

// One value of a scalar field (not a message).
bool scalar(parser *P, const field_def *field, const message_def *type, size_t at) {
  const field_type_info &info = _zelV_type_info(field->type);
  if (info.view == VIEW_REAL) {
    double v = 0;
    if (!real(P, field, type, &v)) return false;
    if (info.form == FORM_FLOAT) {
      put_number(P, field, FORM_FIXED32, std::bit_cast<uint32_t>(narrow(v)), at);
    } else {
      put_number(P, field, FORM_DOUBLE, std::bit_cast<uint64_t>(v), at);
    }
    return true;
  }
  if (info.view == VIEW_STRING || info.view == VIEW_BYTES) return text_value(P, field, type, at);
  if (field->type == TYPE_BOOL) return bool_value(P, field, type, at);
  if (field->type == TYPE_ENUM) return enum_value(P, field, type, at);
  if (info.view != VIEW_INTEGER)
    return field_fail(P, BAD_VALUE, P->p, field, type, "the field's type has no text form");
  uint64_t v = 0;
  if (!integer(P, field, type, &v)) return false;
  put_number(P, field, info.form, v, at);
  return true;
}

// ---- messages ----

// The required fields of `type`, from the parser's table (found on first
// need).
const required_entry &required_of(parser *P, const message_def *type) {
  if (2 * (P->required_used + 1) > P->required_size) {
    required_entry *old = P->required;
    const size_t old_size = P->required_size;
    P->required_size = old_size == 0 ? 16 : 2 * old_size;
    P->required =
        static_cast<required_entry *>(_zelM_malloc(sizeof(required_entry) * P->required_size));
    for (size_t i = 0; i < P->required_size; ++i)
      P->required[i] = required_entry{nullptr, 0, nullptr};
    for (size_t i = 0; i < old_size; ++i) {
      if (old[i].type == nullptr) continue;
      size_t h = (reinterpret_cast<uintptr_t>(old[i].type) >> 4) & (P->required_size - 1);
      while (P->required[h].type != nullptr) h = (h + 1) & (P->required_size - 1);
      P->required[h] = old[i];
    }
    _zelM_free(old);
  }
  size_t h = (reinterpret_cast<uintptr_t>(type) >> 4) & (P->required_size - 1);
  while (P->required[h].type != nullptr) {
    if (P->required[h].type == type) return P->required[h];
    h = (h + 1) & (P->required_size - 1);
  }
  required_entry &entry = P->required[h];
  entry.type = type;
  ++P->required_used;
  for (int32_t i = 0; i < type->field_count; ++i) {
    const auto *f = static_cast<const field_def *>(type->sorted_fields[i].pointer);
    if (f->label == FIELD_REQUIRED) ++entry.count;
  }
  if (entry.count > 0) {
    // NOLINTNEXTLINE(bugprone-sizeof-expression): a table of pointers
    const size_t bytes = sizeof(const field_def *) * static_cast<size_t>(entry.count);
    entry.fields = static_cast<const field_def **>(_zelM_malloc(bytes));
    int32_t k = 0;
    for (int32_t i = 0; i < type->field_count; ++i) {
      const auto *f = static_cast<const field_def *>(type->sorted_fields[i].pointer);
      if (f->label == FIELD_REQUIRED) entry.fields[k++] = f;
    }
  }
  return entry;
}

int by_number_then_seq(const void *a, const void *b) {
  const auto *x = static_cast<const item *>(a);
  const auto *y = static_cast<const item *>(b);
  if (x->field->number != y->field->number) return x->field->number < y->field->number ? -1 : 1;
  return x->seq < y->seq ? -1 : x->seq > y->seq;
}

// Fails when two items of `n` (in number order) are members of one oneof.
bool check_oneofs(parser *P, const message_def *type, const item *items, size_t n) {
  size_t count = 0;  // the oneofs seen, at P->oneofs
  for (size_t i = 0; i < n; ++i) {
    const field_def *f = items[i].field;
    if (f->oneof_index < 0) continue;
    size_t k = 0;
    while (k < count && P->oneofs[k] != f->oneof_index) ++k;
    if (k == count) {
      if (P->oneof_capacity <= count)
        P->oneofs = static_cast<int32_t *>(
            grow_block(P->oneofs, &P->oneof_capacity, count + 1, sizeof(int32_t)));
      P->oneofs[count++] = f->oneof_index;
      continue;
    }
    // Another member came before in number order: name the later in the text.
    const item *other = items;
    while (other->field->oneof_index != f->oneof_index) ++other;
    const item *later = other->seq > items[i].seq ? other : &items[i];
    const item *earlier = later == other ? &items[i] : other;
    return fail(P, "text_parse oneof given twice", P->start + later->at,
                "field '%s' of %s shares a oneof with '%s'", later->field->name, type->key,
                earlier->field->name);
  }
  return true;
}

// Fails when a required field of `type` has no item among the `n` (in
// number order).
bool check_required(parser *P, const message_def *type, const item *items, size_t n,
                    const char *close_at) {
  if (P->partial) return true;
  const required_entry &req = required_of(P, type);
  size_t i = 0;
  for (int32_t k = 0; k < req.count; ++k) {
    const field_def *f = req.fields[k];
    while (i < n && items[i].field->number < f->number) ++i;
    if (i == n || items[i].field->number != f->number) {
      return fail(P, "text_parse required field missing", close_at,
                  "required field '%s' of %s is not given", f->name, type->key);
    }
  }
  return true;
}

// Puts the items from `first` on in field-number order and checks them: a
// field that is not repeated given twice, two members of one oneof, a
// required field missing (`close_at` is where the message ends).
bool order_and_check(parser *P, const message_def *type, size_t first, const char *close_at) {
  item *items = P->items + first;
  const size_t n = P->item_count - first;
  bool sorted = true;
  for (size_t i = 1; i < n && sorted; ++i)
    sorted = items[i - 1].field->number <= items[i].field->number;
  if (!sorted) std::qsort(items, n, sizeof(item), by_number_then_seq);
  for (size_t i = 1; i < n; ++i) {
    const field_def *f = items[i].field;
    if (items[i - 1].field == f && !_zelP_is_repeated(f->label) &&
        (items[i - 1].flags & ITEM_ZERO) == 0) {
      return fail(P, "text_parse field given twice", P->start + items[i].at,
                  "field '%s' of %s is not repeated", f->name, type->key);
    }
  }
  return check_oneofs(P, type, items, n) && check_required(P, type, items, n, close_at);
}

// The size of the content that the `n` items (in number order) make:
// packed runs, adjacent now, get one key and length.
size_t content_size(const item *items, size_t n) {
  size_t total = 0;
  for (size_t i = 0; i < n;) {
    if ((items[i].flags & ITEM_PACKED) == 0) {
      total += items[i].length;
      ++i;
      continue;
    }
    size_t run = 0;
    const field_def *f = items[i].field;
    for (; i < n && items[i].field == f; ++i) run += items[i].length;
    total +=
        varint_size(_zelV_make_key(f->number, WIRETYPE_LENGTH_DELIMITED)) + varint_size(run) + run;
  }
  return total;
}

// Writes the content of the `n` items at `out` and returns its end.
uint8_t *write_content(const parser *P, const item *items, size_t n, uint8_t *out) {
  for (size_t i = 0; i < n;) {
    if ((items[i].flags & ITEM_PACKED) == 0) {
      // A zero value without presence has no bytes (and maybe no buffer).
      if (items[i].length != 0) std::memcpy(out, P->bytes + items[i].offset, items[i].length);
      out += items[i].length;
      ++i;
      continue;
    }
    const field_def *f = items[i].field;
    size_t run = 0;
    for (size_t j = i; j < n && items[j].field == f; ++j) run += items[j].length;
    out += _zelV_encode32(_zelV_make_key(f->number, WIRETYPE_LENGTH_DELIMITED), out);
    out += _zelV_encode32(static_cast<uint32_t>(run), out);
    for (; i < n && items[i].field == f; ++i) {
      std::memcpy(out, P->bytes + items[i].offset, items[i].length);
      out += items[i].length;
    }
  }
  return out;
}

// Ends the message whose items start at `first` and whose bytes start at
// `first_byte`: its content, in field-number order, replaces those bytes,
// preceded by `key` and the content's length unless `key` is 0.
bool close_message(parser *P, const message_def *type, size_t first, size_t first_byte,
                   uint32_t key, const char *close_at) {
  if (!order_and_check(P, type, first, close_at)) return false;
  const item *items = P->items + first;
  const size_t n = P->item_count - first;
  if (key == 0 && n > 0) P->last_number = items[n - 1].field->number;
  const size_t total = content_size(items, n);
  if (total > INT32_MAX)
    return fail(P, "text_parse message too long", close_at, "%s over 2 GiB", type->key);
  // A group's content goes between its start key and its end key; a
  // sub-message's after its key and length.
  const bool group = (key & 7) == WIRETYPE_START_GROUP;
  const uint32_t end_key = group ? (key & ~uint32_t{7}) | WIRETYPE_END_GROUP : 0;
  const size_t prefix = key == 0 ? 0 : varint_size(key) + (group ? 0 : varint_size(total));
  const size_t suffix = group ? varint_size(end_key) : 0;
  // Written behind everything, then moved down to first_byte.
  uint8_t *out = room(P, prefix + total + suffix);
  uint8_t *const tail = out;
  if (key != 0) out += _zelV_encode32(key, out);
  if (key != 0 && !group) out += _zelV_encode32(static_cast<uint32_t>(total), out);
  out = write_content(P, items, n, out);
  if (group) out += _zelV_encode32(end_key, out);
  // An empty text leaves the buffer unmade.
  const size_t size = prefix + total + suffix;
  if (size != 0) std::memmove(P->bytes + first_byte, tail, size);
  P->size = first_byte + size;
  P->item_count = first;
  return true;
}

bool fields(parser *P, const message_def *type, char close, int depth);

// True when `field` of `owner` is a map field: a repeated field of the entry
// type protoc makes for it ("m_si" -> "<owner>.MSiEntry"), whose only
// fields are key 1 and value 2.
bool is_map_field(const message_def *owner, const field_def *field) {
  const message_def *entry = field->message_type;
  if (field->label != FIELD_REPEATED || entry == nullptr || entry->field_count != 2 ||
      !_zelT_map_entry_name(owner->key, field->name, entry->key))
    return false;
  const field_def *key = _zelP_field_by_number(entry, 1);
  const field_def *value = _zelP_field_by_number(entry, 2);
  return key != nullptr && value != nullptr && std::strcmp(key->name, "key") == 0 &&
         std::strcmp(value->name, "value") == 0;
}

// Appends the default value of `field` as an item: libprotobuf writes a map
// entry's key and value even when the text leaves them out.
void put_default(parser *P, const field_def *field, size_t at) {
  const field_type_info &info = _zelV_type_info(field->type);
  if (info.wire_type == WIRETYPE_LENGTH_DELIMITED) {
    const size_t offset = P->size;
    uint8_t *out = room(P, 6);
    out += _zelV_encode32(_zelV_make_key(field->number, WIRETYPE_LENGTH_DELIMITED), out);
    *out++ = 0;
    P->size = static_cast<size_t>(out - P->bytes);
    add_item(P, field, offset, at, 0);
    return;
  }
  uint64_t v = 0;
  if (field->type == TYPE_ENUM && field->enum_type != nullptr)
    v = static_cast<uint64_t>(static_cast<int64_t>(field->enum_type->default_value.e.id));
  put_number(P, field, info.form == FORM_ENUM ? uint8_t{FORM_VARINT64} : info.form, v, at);
}

// Adds the key or value that a map entry's text (its items from `first`)
// leaves out.
void complete_entry(parser *P, const message_def *entry, size_t first, size_t at) {
  bool has_key = false, has_value = false;
  for (size_t i = first; i < P->item_count; ++i) {
    has_key = has_key || P->items[i].field->number == 1;
    has_value = has_value || P->items[i].field->number == 2;
  }
  if (!has_key) put_default(P, _zelP_field_by_number(entry, 1), at);
  if (!has_value) put_default(P, _zelP_field_by_number(entry, 2), at);
}

// A message value: "{" fields "}" or "<" fields ">", encoded as a value of
// `field` (key `key`) of `owner` and recorded as an item of `item_field`.
bool message_value(parser *P, const field_def *item_field, const message_def *value_type,
                   uint32_t key, const message_def *owner, size_t at, int depth) {
  const char open = peek(P);
  if (open != '{' && open != '<')
    return field_fail(P, SYNTAX, P->p, item_field, owner, "expected '{' or '<'");
  ++P->p;
  if (depth >= ZEL_TEXT_MAX_DEPTH)
    return fail(P, "text_parse too deep", P->p - 1, "messages nested over %d deep",
                ZEL_TEXT_MAX_DEPTH);
  const size_t first = P->item_count;
  const size_t first_byte = P->size;
  if (!fields(P, value_type, open == '{' ? '}' : '>', depth + 1)) return false;
  if (item_field->type == TYPE_MESSAGE && item_field->message_type == value_type &&
      is_map_field(owner, item_field))
    complete_entry(P, value_type, first, at);
  if (!close_message(P, value_type, first, first_byte, key, P->p - 1)) return false;
  add_item(P, item_field, first_byte, at, 0);
  return true;
}

// One value of `field`: a message, a group or a scalar.
bool value(parser *P, const field_def *field, const message_def *type, size_t at, int depth) {
  if (field->type != TYPE_MESSAGE && field->type != TYPE_GROUP) return scalar(P, field, type, at);
  if (field->message_type == nullptr)
    return field_fail(P, UNKNOWN_FIELD, P->start + at, field, type,
                      "its message type is not registered");
  const int32_t wire_type =
      field->type == TYPE_GROUP ? WIRETYPE_START_GROUP : WIRETYPE_LENGTH_DELIMITED;
  return message_value(P, field, field->message_type, _zelV_make_key(field->number, wire_type),
                       type, at, depth);
}

// True for the bytes a type URL may hold: letters, digits and the URL
// characters that need no escape ("%" starts an escape).
constexpr bool is_url_byte(char c) {
  return is_letter(c) || is_digit(c) ||
         (c != '\0' && std::strchr("-.~!$&'()*+,;=/%:@", c) != nullptr);
}

// Reads a type URL up to its "]" into the `capacity` bytes at `url`, blanks
// and comments between its bytes left out; its length, or -1 after a
// failure.
int64_t type_url(parser *P, char *url, size_t capacity) {
  size_t used = 0;
  for (;;) {
    const char c = peek(P);
    if (c == ']' || !is_url_byte(c)) break;
    if (c == '%' && !hex_run(P, P->p + 1, 2))
      return fail(P, SYNTAX, P->p, "a '%%' in a type URL without two hex digits"), -1;
    if (used + 1 >= capacity) return fail(P, BAD_VALUE, P->p, "a type URL over 500 bytes"), -1;
    url[used++] = c;
    ++P->p;
  }
  url[used] = '\0';
  if (!take(P, ']')) return expected(P, P->p, "']' after a type URL"), -1;
  return static_cast<int64_t>(used);
}

// The expanded form of a google.protobuf.Any, after its "[": a type URL
// "prefix/full.Name" whose type (after the last "/") is registered, "]", an
// optional ":", and the value as a message of that type.
bool any_value(parser *P, const message_def *type, size_t at, int depth) {
  const field_def *url_field = _zelP_field_by_number(type, 1);
  const field_def *value_field = _zelP_field_by_number(type, 2);
  const char *url_at = (skip(P), P->p);
  char url[512];
  const int64_t length = type_url(P, url, sizeof url);
  if (length < 0) return false;
  const auto used = static_cast<size_t>(length);
  const char *slash = std::strrchr(url, '/');
  const message_def *value_type =
      slash != nullptr && slash != url ? _zelP_get_message(P->registry, slash + 1) : nullptr;
  if (value_type == nullptr) {
    return fail(P, "text_parse Any type not found", url_at, "no registered type for \"%.*s\" in %s",
                static_cast<int>(used < 120 ? used : 120), url, type->key);
  }
  (void)take(P, ':');
  // The type URL as a string item, then the value as a bytes item.
  const size_t offset = P->size;
  uint8_t *out = room(P, used + 10);
  out += _zelV_encode32(_zelV_make_key(1, WIRETYPE_LENGTH_DELIMITED), out);
  out += _zelV_encode32(static_cast<uint32_t>(used), out);
  std::memcpy(out, url, used);
  P->size = static_cast<size_t>(out + used - P->bytes);
  add_item(P, url_field, offset, at, 0);
  if (!message_value(P, value_field, value_type, _zelV_make_key(2, WIRETYPE_LENGTH_DELIMITED), type,
                     at, depth))
    return false;
  // Any is a proto3 type: an empty value (key and a zero length) is left
  // out, as for any bytes field without presence.
  const item &last = P->items[P->item_count - 1];
  if (last.length == 2) {
    P->size = last.offset;
    --P->item_count;
  }
  return true;
}

// True when `type` is google.protobuf.Any as registered: a string type_url
// (1) and bytes value (2).
bool is_any(const message_def *type) {
  if (std::strcmp(type->key, "google.protobuf.Any") != 0) return false;
  const field_def *url = _zelP_field_by_number(type, 1);
  const field_def *value = _zelP_field_by_number(type, 2);
  return url != nullptr && url->type == TYPE_STRING && value != nullptr &&
         value->type == TYPE_BYTES;
}

// The extension named "[full.name]" (after its "["), or null after a
// failure.
const field_def *extension(parser *P, const message_def *type, const char *name_at) {
  const char *name = nullptr;
  size_t n = 0;
  if (!full_name(P, &name, &n)) return nullptr;
  if (!take(P, ']')) return static_cast<void>(expected(P, P->p, "']'")), nullptr;
  const field_def *f = _zelP_find_field(type, name);
  if (f == nullptr || !f->is_extension) {
    (void)fail(P, "text_parse unknown extension", name_at, "no extension '%.*s' of %s",
               static_cast<int>(n < 100 ? n : 100), name, type->key);
    return nullptr;
  }
  return f;
}

// The field a plain name names, or null after a failure. A group is
// written under its type's name: the field's name with capitals.
const field_def *named_field(parser *P, const message_def *type) {
  const char *s;
  size_t n;
  if (!identifier(P, &s, &n)) return static_cast<void>(expected(P, P->p, "a field name")), nullptr;
  const field_def *f = _zelP_find_field(type, zname(P, s, n));
  if (f == nullptr) {
    for (size_t i = 0; i < n; ++i) {
      if (P->name[i] >= 'A' && P->name[i] <= 'Z') P->name[i] = static_cast<char>(P->name[i] + 32);
    }
    const field_def *lower = _zelP_find_field(type, P->name);
    if (lower != nullptr && lower->type == TYPE_GROUP) f = lower;
  }
  if (f == nullptr) {
    (void)fail(P, UNKNOWN_FIELD, s, "%s has no field '%.*s'", type->key,
               static_cast<int>(n < 100 ? n : 100), s);
  }
  return f;
}

// The values of `f` after its name: ":" (optional before a message), then
// one value or a list "[v, ...]" of a repeated field.
bool values(parser *P, const field_def *f, const message_def *type, size_t at, int depth) {
  if (!take(P, ':') && f->type != TYPE_MESSAGE && f->type != TYPE_GROUP)
    return expected_in(P, f, type, "':'");
  if (!_zelP_is_repeated(f->label) || !take(P, '[')) return value(P, f, type, at, depth);
  if (take(P, ']')) return true;
  for (;;) {
    if (!value(P, f, type, at, depth)) return false;
    if (take(P, ']')) return true;
    if (!take(P, ',')) return expected_in(P, f, type, "',' or ']'");
  }
}

// One field: its name, "[extension]" or an Any's "[type URL]", its values,
// and an optional ";" or ",".
bool field(parser *P, const message_def *type, int depth) {
  const char *name_at = P->p;
  const auto at = static_cast<size_t>(name_at - P->start);
  bool ok;
  if (!take(P, '[')) {
    const field_def *f = named_field(P, type);
    ok = f != nullptr && values(P, f, type, at, depth);
  } else if (is_any(type)) {
    ok = any_value(P, type, at, depth);
  } else {
    const field_def *f = extension(P, type, name_at);
    ok = f != nullptr && values(P, f, type, at, depth);
  }
  if (ok) (void)(take(P, ';') || take(P, ','));
  return ok;
}

// The fields of a message of `type` up to `close` ('}' or '>'), or up to
// the end of the text for `close` 0.
bool fields(parser *P, const message_def *type, char close, int depth) {
  for (;;) {
    const char c = peek(P);
    if (P->p >= P->end) {
      if (close == '\0') return true;
      return fail(P, SYNTAX, P->p, "the text ends inside a message of %s", type->key);
    }
    if (c == close && close != '\0') {
      ++P->p;
      return true;
    }
    if (!field(P, type, depth)) return false;
  }
}

void release(parser *P) {
  _zelM_free(P->bytes);
  _zelM_free(P->items);
  _zelM_free(P->name);
  _zelM_free(P->oneofs);
  for (size_t i = 0; i < P->required_size; ++i) _zelM_free(P->required[i].fields);
  _zelM_free(P->required);
}

}  // namespace

bool _zelX_parse(zel_wmessage *writer, const char *text, size_t n, bool partial) {
  parser P{};
  P.partial = partial;
  P.registry = writer->type->registry;
  P.start = text;
  P.p = text;
  P.end = text + n;
  const bool ok =
      fields(&P, writer->type, '\0', 0) && close_message(&P, writer->type, 0, 0, 0, P.end);
  ZEL_ASSERT(writer->cursor == writer->start && writer->order == 0);
  if (ok && P.size > 0) {
    // The writer's own bytes, in number order up to the last field: a
    // setter that comes after, or sets a singular field again, makes the
    // writer put its fields in order again (zel_wmessage_buffer).
    writer->order = P.last_number;
    const auto used = static_cast<size_t>(writer->cursor - writer->start);
    if (static_cast<size_t>(writer->end - writer->cursor) < P.size) {
      size_t capacity = 2 * static_cast<size_t>(writer->end - writer->start);
      if (capacity < 64) capacity = 64;
      while (capacity < used + P.size) capacity *= 2;
      auto *block = static_cast<uint8_t *>(_zelH_alloc(writer->heap, capacity));
      if (used != 0) std::memcpy(block, writer->start, used);
      writer->start = block;
      writer->cursor = block + used;
      writer->end = block + capacity;
    }
    std::memcpy(writer->cursor, P.bytes, P.size);
    writer->cursor += P.size;
  }
  release(&P);
  return ok;
}

zel_wmessage *zel_text_parse(zel_registry *registry, const char *type_name, const zel_slice *text,
                             int32_t flags) {
  if (registry == nullptr) return nullptr;
  if ((flags & ~ZEL_TEXT_PARTIAL) != 0)
    return _zelP_error(registry, "text_parse invalid flags", static_cast<zel_wmessage *>(nullptr));
  if (text == nullptr || text->len < 0 || (text->len > 0 && text->buffer == nullptr))
    return _zelP_error(registry, "text_parse invalid text", static_cast<zel_wmessage *>(nullptr));
  if (type_name == nullptr || _zelP_get_message(registry, type_name) == nullptr) {
    const char *error = "text_parse type not found";
    _zelP_set_error_detail(registry, error, "%s: no message type '%.200s'", error,
                           type_name != nullptr ? type_name : "(null)");
    return nullptr;
  }
  zel_wmessage *writer = zel_wmessage_new(registry, type_name);
  if (!_zelX_parse(writer, text->buffer, static_cast<size_t>(text->len),
                   (flags & ZEL_TEXT_PARTIAL) != 0)) {
    zel_wmessage_delete(writer);
    return nullptr;
  }
  return writer;
}
