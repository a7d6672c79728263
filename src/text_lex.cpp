// The text parser's lexer: names, numbers and quoted strings with their
// escapes, read through bounds-checked steps; and the parser's memory and
// failure helpers.
#include "text_lex.h"

#include <cstdarg>
#include <cstdio>

#include "scalar_text.h"

// ---- memory ----

// Grows a block of `*capacity` elements of `size` bytes to hold `need`.
void *_zelL_grow(void *block, size_t *capacity, size_t need, size_t size) {
  size_t n = *capacity < 64 ? 64 : *capacity;
  while (n < need) n *= 2;
  *capacity = n;
  return block == nullptr ? _zelM_malloc(n * size) : _zelM_realloc(block, n * size);
}

// ---- errors ----

// Fails the parse at `at` with the static `text` and a detail made of
// `format`: "text: line L column C: detail".
[[gnu::cold, gnu::format(printf, 4, 5)]] bool _zelL_fail(text_parser *P, const char *text,
                                                         const char *at, const char *format, ...) {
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
static int token_length(const text_parser *P, const char *at) {
  const char *c = at;
  while (c < P->end && c - at < 24 && *c != ' ' && *c != '\n' && *c != '\t' && *c != '\r') ++c;
  return c == at && at < P->end ? 1 : static_cast<int>(c - at);
}

// Fails at `at` because what is there is not what was `expected`.
[[gnu::cold]] bool _zelL_expected(text_parser *P, const char *at, const char *what) {
  if (at >= P->end)
    return _zelL_fail(P, SYNTAX, at, "expected %s, found the end of the text", what);
  return _zelL_fail(P, SYNTAX, at, "expected %s, found '%.*s'", what, token_length(P, at), at);
}

// Fails at the cursor, which is not at what was `expected` after a name or
// a value of `field`.
[[gnu::cold]] bool _zelL_expected_in(text_parser *P, const field_def *field,
                                     const message_def *type, const char *what) {
  const char *at = P->p;
  if (at >= P->end) {
    return _zelL_fail(P, SYNTAX, at, "field '%s' of %s: expected %s, found the end of the text",
                      field->name, type->key, what);
  }
  return _zelL_fail(P, SYNTAX, at, "field '%s' of %s: expected %s, found '%.*s'", field->name,
                    type->key, what, token_length(P, at), at);
}

// Fails at `at` with a detail that names the field.
[[gnu::cold]] bool _zelL_field_fail(text_parser *P, const char *text, const char *at,
                                    const field_def *field, const message_def *type,
                                    const char *what) {
  return _zelL_fail(P, text, at, "field '%s' of %s: %s", field->name, type->key, what);
}

// ---- the lexer ----

// A full name: identifiers joined by dots, blanks allowed around the dots.
// Its text, dots included and blanks left out, goes to the name scratch.
bool _zelL_full_name(text_parser *P, const char **name, size_t *length) {
  const char *s;
  size_t n;
  size_t used = 0;
  for (;;) {
    if (!_zelL_identifier(P, &s, &n)) return _zelL_expected(P, P->p, "a name");
    if (P->name_capacity < used + n + 2)
      P->name = static_cast<char *>(_zelL_grow(P->name, &P->name_capacity, used + n + 2, 1));
    std::memcpy(P->name + used, s, n);
    used += n;
    if (!_zelL_take(P, '.')) break;
    P->name[used++] = '.';
  }
  P->name[used] = '\0';
  *name = P->name;
  *length = used;
  return true;
}

// Where the decimal number or real that starts at `begin` ends, its "f"
// suffix left out; *kind tells which of the two it is. Null after a failure.
static const char *decimal_end(text_parser *P, const char *begin, number_kind *kind) {
  const char *p = begin;
  *kind = NUMBER_DECIMAL;
  while (_zelL_is_digit(_zelL_byte_at(P, p))) ++p;
  if (_zelL_byte_at(P, p) == '.') {
    *kind = NUMBER_FLOAT;
    ++p;
    while (_zelL_is_digit(_zelL_byte_at(P, p))) ++p;
  }
  if (_zelL_byte_at(P, p) == 'e' || _zelL_byte_at(P, p) == 'E') {
    *kind = NUMBER_FLOAT;
    ++p;
    if (_zelL_byte_at(P, p) == '+' || _zelL_byte_at(P, p) == '-') ++p;
    if (!_zelL_is_digit(_zelL_byte_at(P, p))) {
      (void)_zelL_fail(P, SYNTAX, begin, "\"e\" must be followed by an exponent");
      return nullptr;
    }
    while (_zelL_is_digit(_zelL_byte_at(P, p))) ++p;
  }
  return p;
}

// Reads the number token at the cursor (a digit, or a dot and a digit,
// comes next). A letter may not follow it directly.
bool _zelL_number(text_parser *P, number_token *out) {
  const char *begin = P->p;
  const char *p = begin;
  const char next = _zelL_byte_at(P, p + 1);
  if (*p == '0' && (next == 'x' || next == 'X')) {
    p += 2;
    while (_zelL_is_hex(_zelL_byte_at(P, p))) ++p;
    if (p == begin + 2)
      return _zelL_fail(P, SYNTAX, begin, "\"0x\" must be followed by hex digits");
    *out = number_token{NUMBER_HEX, begin + 2, static_cast<size_t>(p - begin - 2)};
  } else if (*p == '0' && _zelL_is_digit(next)) {
    while (_zelL_is_octal(_zelL_byte_at(P, p))) ++p;
    if (_zelL_is_digit(_zelL_byte_at(P, p)))
      return _zelL_fail(P, SYNTAX, begin, "numbers starting with a zero must be octal");
    *out = number_token{NUMBER_OCTAL, begin, static_cast<size_t>(p - begin)};
  } else {
    number_kind kind;
    p = decimal_end(P, begin, &kind);
    if (p == nullptr) return false;
    *out = number_token{kind, begin, static_cast<size_t>(p - begin)};
    const char c = _zelL_byte_at(P, p);
    if (c == 'f' || c == 'F') {
      out->kind = NUMBER_FLOAT;
      ++p;
    } else if (c == '.' && kind == NUMBER_FLOAT) {
      return _zelL_fail(P, SYNTAX, p, "a second decimal point or exponent");
    }
  }
  if (_zelL_is_letter(_zelL_byte_at(P, p)))
    return _zelL_fail(P, SYNTAX, p, "a number followed directly by a name");
  P->p = p;
  return true;
}

// ---- strings ----

// True when the `n` bytes from `q` are hex digits.
bool _zelL_hex_run(const text_parser *P, const char *q, int n) {
  if (P->end - q < n) return false;
  for (int i = 0; i < n; ++i)
    if (!_zelL_is_hex(q[i])) return false;
  return true;
}

// The value of the `n` hex digits at `q`.
static uint32_t hex_value(const char *q, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) {
    const char c = q[i];
    v = v * 16 + static_cast<uint32_t>(_zelL_is_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
  }
  return v;
}

// The byte a one-letter escape stands for, or -1.
static int simple_escape(char c) {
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
static bool unicode_escape(text_parser *P, const char **p, uint8_t **out) {
  const char *escape = *p - 1;
  const int n = **p == 'u' ? 4 : 8;
  const char *q = *p + 1;
  if (!_zelL_hex_run(P, q, n))
    return _zelL_fail(P, SYNTAX, escape,
                      n == 4 ? "\"\\u\" must be followed by four hex digits"
                             : "\"\\U\" must be followed by eight hex digits");
  const uint32_t code = hex_value(q, n);
  // Surrogates, paired or not, and values beyond Unicode are no characters.
  if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
    return _zelL_fail(P, SYNTAX, escape, "an escape of a surrogate or of a value above 10ffff");
  *p = q + n;
  *out += _zelI_put_utf8(code, reinterpret_cast<char *>(*out));
  return true;
}

// Decodes the escape whose backslash is at *p to *out and moves both past
// it; never longer than the escape.
static bool escape(text_parser *P, const char **p, uint8_t **out) {
  const char *q = *p + 1;
  const char e = _zelL_byte_at(P, q);
  const int simple = simple_escape(e);
  if (simple >= 0) {
    *(*out)++ = static_cast<uint8_t>(simple);
    *p = q + 1;
    return true;
  }
  if (_zelL_is_octal(e)) {
    // One to three octal digits; the value keeps its low 8 bits.
    uint32_t v = 0;
    for (int i = 0; i < 3 && _zelL_is_octal(_zelL_byte_at(P, q)); ++i)
      v = v * 8 + static_cast<uint32_t>(*q++ - '0');
    *(*out)++ = static_cast<uint8_t>(v);
    *p = q;
    return true;
  }
  if (e == 'x') {
    ++q;
    if (!_zelL_hex_run(P, q, 1))
      return _zelL_fail(P, SYNTAX, *p, "\"\\x\" must be followed by hex digits");
    const int n = _zelL_hex_run(P, q, 2) ? 2 : 1;
    *(*out)++ = static_cast<uint8_t>(hex_value(q, n));
    *p = q + n;
    return true;
  }
  if (e == 'u' || e == 'U') {
    *p = q;
    return unicode_escape(P, p, out);
  }
  return _zelL_fail(P, SYNTAX, *p, "an unknown escape in a string");
}

// Reads one quoted string at the cursor and appends its bytes, escapes
// decoded, to the scratch buffer.
bool _zelL_string_token(text_parser *P) {
  const char *begin = P->p;
  const char *p = begin;
  const char quote = *p++;
  // The decoded text is never longer than the quoted one.
  uint8_t *out = _zelL_room(P, static_cast<size_t>(P->end - p));
  uint8_t *const out_start = out;
  for (;;) {
    if (p >= P->end) return _zelL_fail(P, SYNTAX, begin, "a string without its closing quote");
    const char c = *p;
    if (c == quote) break;
    if (c == '\n') return _zelL_fail(P, SYNTAX, p, "a string may not cross a line break");
    if (c == '\0') return _zelL_fail(P, SYNTAX, p, "a zero byte in a string");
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
