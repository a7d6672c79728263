// The text parser's shared state and its lexer: the cursor over the text,
// the scratch buffer that values are encoded into as items, the failure
// helpers that name the line and column, and the tokens (names, numbers,
// strings). The lexer and strings live in text_lex.cpp, scalar values in
// text_scalar.cpp, the skipping of reserved fields in text_skip.cpp, Any's
// expanded form in text_any.cpp, and messages and fields in text_parse.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "alloc.h"
#include "proto.h"

// An item's flags.
enum : uint32_t {
  ITEM_PACKED = 1,  // one element of a packed field: value bytes only, no key
  // A zero value of a field without presence: no bytes, and the field reads
  // as not set, so it may be given again (as libprotobuf's parser allows).
  ITEM_ZERO = 2,
};

// One value of a field in the message being parsed.
struct text_item {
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

struct text_parser {
  zel_registry *registry;
  const char *start;
  const char *p;  // the next byte to read
  const char *end;
  // The encoded bytes of the values of the open messages.
  uint8_t *bytes;
  size_t size;
  size_t capacity;
  // The items of the open messages, innermost last.
  text_item *items;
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
void *_zelL_grow(void *block, size_t *capacity, size_t need, size_t size);

// Room for `n` more bytes at the end of the scratch buffer.
inline uint8_t *_zelL_room(text_parser *P, size_t n) {
  if (P->capacity - P->size < n) [[unlikely]]
    P->bytes = static_cast<uint8_t *>(_zelL_grow(P->bytes, &P->capacity, P->size + n, 1));
  return P->bytes + P->size;
}

inline text_item *_zelL_new_item(text_parser *P) {
  if (P->item_count == P->item_capacity) [[unlikely]]
    P->items = static_cast<text_item *>(
        _zelL_grow(P->items, &P->item_capacity, P->item_count + 1, sizeof(text_item)));
  return &P->items[P->item_count++];
}

// Records the bytes from `offset` to the end of the buffer as a value of
// `field` whose name starts at `at`.
inline void _zelL_add_item(text_parser *P, const field_def *field, size_t offset, size_t at,
                           uint32_t flags) {
  text_item *it = _zelL_new_item(P);
  *it = text_item{field, P->seq++, flags, offset, P->size - offset, at};
}

// A zero-terminated copy of the `n` bytes at `s`, valid until the next call.
inline const char *_zelL_zname(text_parser *P, const char *s, size_t n) {
  if (P->name_capacity < n + 1)
    P->name = static_cast<char *>(_zelL_grow(P->name, &P->name_capacity, n + 1, 1));
  std::memcpy(P->name, s, n);
  P->name[n] = '\0';
  return P->name;
}

// ---- errors ----

constexpr const char *SYNTAX = "text_parse syntax error";
constexpr const char *UNKNOWN_FIELD = "text_parse unknown field";
constexpr const char *BAD_VALUE = "text_parse invalid value";
constexpr const char *RANGE = "text_parse value out of range";

// Fails the parse at `at` with the static `text` and a detail made of
// `format`: "text: line L column C: detail".
[[gnu::cold, gnu::format(printf, 4, 5)]] bool _zelL_fail(text_parser *P, const char *text,
                                                         const char *at, const char *format, ...);
// Fails at `at` because what is there is not what was `expected`.
[[gnu::cold]] bool _zelL_expected(text_parser *P, const char *at, const char *what);
// Fails at the cursor, which is not at what was `expected` after a name or
// a value of `field`.
[[gnu::cold]] bool _zelL_expected_in(text_parser *P, const field_def *field,
                                     const message_def *type, const char *what);
// Fails at `at` with a detail that names the field.
[[gnu::cold]] bool _zelL_field_fail(text_parser *P, const char *text, const char *at,
                                    const field_def *field, const message_def *type,
                                    const char *what);

// ---- the lexer ----

constexpr bool _zelL_is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
constexpr bool _zelL_is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool _zelL_is_hex(char c) {
  return _zelL_is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
constexpr bool _zelL_is_octal(char c) { return c >= '0' && c <= '7'; }

// Skips blanks and # comments. A comment ends at a line break, or at a zero
// byte, which no token takes (as in libprotobuf's tokenizer).
inline void _zelL_skip(text_parser *P) {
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
inline char _zelL_peek(text_parser *P) {
  _zelL_skip(P);
  return P->p < P->end ? *P->p : '\0';
}

// Takes the symbol `c` when it comes next.
inline bool _zelL_take(text_parser *P, char c) {
  if (_zelL_peek(P) != c) return false;
  ++P->p;
  return true;
}

// Takes an identifier when one comes next: *s and *n span it.
inline bool _zelL_identifier(text_parser *P, const char **s, size_t *n) {
  _zelL_skip(P);
  const char *p = P->p;
  if (p >= P->end || !_zelL_is_letter(*p)) return false;
  const char *begin = p;
  while (p < P->end && (_zelL_is_letter(*p) || _zelL_is_digit(*p))) ++p;
  *s = begin;
  *n = static_cast<size_t>(p - begin);
  P->p = p;
  return true;
}

// A full name: identifiers joined by dots, blanks allowed around the dots.
// Its text, dots included and blanks left out, goes to the name scratch.
[[nodiscard]] bool _zelL_full_name(text_parser *P, const char **name, size_t *length);

enum number_kind { NUMBER_DECIMAL, NUMBER_HEX, NUMBER_OCTAL, NUMBER_FLOAT };

// A number token, the sign apart.
struct number_token {
  number_kind kind;
  const char *text;  // the digits: after "0x" for hex, the whole token otherwise
  size_t length;     // of `text`, without a float's "f" suffix
};

// The byte at `q`, or 0 at the end of the text.
inline char _zelL_byte_at(const text_parser *P, const char *q) { return q < P->end ? *q : '\0'; }

// Reads the number token at the cursor (a digit, or a dot and a digit,
// comes next). A letter may not follow it directly.
[[nodiscard]] bool _zelL_number(text_parser *P, number_token *out);

// True when a number token starts at the cursor.
inline bool _zelL_at_number(const text_parser *P) {
  const char *p = P->p;
  if (p >= P->end) return false;
  return _zelL_is_digit(*p) || (*p == '.' && p + 1 < P->end && _zelL_is_digit(p[1]));
}

// ---- strings ----

// True when the `n` bytes from `q` are hex digits.
bool _zelL_hex_run(const text_parser *P, const char *q, int n);
// Reads one quoted string at the cursor (at its quote) and appends its
// bytes, escapes decoded, to the scratch buffer.
[[nodiscard]] bool _zelL_string_token(text_parser *P);
// Reads one or more adjacent quoted strings and appends their bytes,
// joined, to the scratch buffer.
[[nodiscard]] inline bool _zelL_strings(text_parser *P, const field_def *field,
                                        const message_def *type) {
  const char c = _zelL_peek(P);
  if (c != '"' && c != '\'')
    return _zelL_field_fail(P, BAD_VALUE, P->p, field, type, "expected a string");
  do {
    if (!_zelL_string_token(P)) return false;
  } while (_zelL_peek(P) == '"' || _zelL_peek(P) == '\'');
  return true;
}

// ---- scalar values ----

// True when the `n` bytes at `s` spell `word` (lower case) in any case.
[[nodiscard]] bool _zelL_same_word(const char *s, size_t n, const char *word);

// The number of bytes of the varint of `v`.
inline size_t _zelL_varint_size(uint64_t v) {
  size_t n = 1;
  while (v >= 0x80) {
    v >>= 7;
    ++n;
  }
  return n;
}

// Appends a value of `field` (in form `form`, see _zelV_put_form) as an item,
// with its key unless the field is packed.
void _zelL_put_number(text_parser *P, const field_def *field, uint8_t form, uint64_t v, size_t at);
// One value of a scalar field (not a message) of `type`, its name at `at`.
[[nodiscard]] bool _zelL_scalar(text_parser *P, const field_def *field, const message_def *type,
                                size_t at);

// ---- reserved fields ----

// Skips what follows the name of a field that its message type reserves, at
// nesting `depth`: ":" and a value or a list, or a message with any fields
// in it, as libprotobuf's parser skips it. Nothing of it is encoded.
[[nodiscard]] bool _zelL_skip_reserved(text_parser *P, int depth);

// ---- messages ----

// A message value: "{" fields "}" or "<" fields ">", encoded as a value of
// `field` (key `key`) of `owner` and recorded as an item of `item_field`.
[[nodiscard]] bool _zelL_message_value(text_parser *P, const field_def *item_field,
                                       const message_def *value_type, uint32_t key,
                                       const message_def *owner, size_t at, int depth);
// True when `type` is google.protobuf.Any as registered: a string type_url
// (1) and bytes value (2).
[[nodiscard]] bool _zelL_is_any(const message_def *type);
// The expanded form of an Any of `type` after its "[", its name at `at`.
[[nodiscard]] bool _zelL_any_value(text_parser *P, const message_def *type, size_t at, int depth);
