// The JSON parser's internal header: the state of one parse, the cards of
// the types and enums it meets (json_keys.cpp), the lexer's calls
// (json_lex.cpp), and the parts of the walk that call one another across
// json_parse_value.cpp, json_parse.cpp and json_parse_wkt.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "alloc.h"
#include "json.h"
#include "zel.h"

// What the parser knows of one field of a message type it has met: the key
// that names it and what its value takes, worked out once per parse
// instead of once per member (json_keys.cpp).
struct json_field_card {
  const field_def *field;
  uint8_t state;  // JSON_CARD_KEY, JSON_CARD_VALUE: which parts below are made
  // Made with JSON_CARD_KEY: the JSON key (the declared json_name, else the
  // one derived from the name) and a closing '"', in a block of a multiple
  // of 8 bytes; null for an extension, which only "[full.name]" names.
  const char *key;
  uint32_t key_len;  // without the quote
  // The key is printable ASCII without '"' or '\\', so the input names the
  // field exactly when its bytes are the key's and a quote.
  bool fast;
  // Made with JSON_CARD_VALUE:
  bool map;         // a map field, of the entry fields below
  bool takes_null;  // JSON null is a value of the field (Value, NullValue)
  uint8_t kind;     // the WKT_* of a message field's type
  const field_def *map_key;
  const field_def *map_value;
};

constexpr uint8_t JSON_CARD_KEY = 1;
constexpr uint8_t JSON_CARD_VALUE = 2;

// A name of a field in a card's table: the JSON key or the proto name.
struct json_key_slot {
  const char *text;  // null: an empty slot
  uint32_t len;
  int32_t index;  // the field's place in number order
};

// The cards of a message type's fields in number order, and a table that
// finds a field by either of its names (null until a key needs it). Lives
// until the parse ends.
struct json_type_card {
  const message_def *type;
  struct json_type_card *next;  // the next card of its bucket in the parser
  json_field_card *fields;
  json_key_slot *slots;
  uint32_t mask;  // the slots less one, a power of two less one
  int32_t count;
};

// An enum's value names, each slot's index a place in its values; and the
// value found last, which the next value of the enum is compared with as
// it lies in the input before it is read as a string.
struct json_enum_card {
  const enum_def *type;
  struct json_enum_card *next;
  json_key_slot *slots;
  uint32_t mask;
  // Each value's name and '"', in a block of a multiple of 8 bytes (as a field card's
  // key), made when the value is first found; null for a name that is not
  // plain (as a fast key).
  const char **quoted;
  int32_t last;       // -1 before the first value is found
  uint32_t last_len;  // its name's length and the quote
};
constexpr uint32_t JSON_CARD_BUCKETS = 32;

struct json_parser {
  const char *begin;
  const char *at;
  const char *end;
  zel_registry *registry;
  uint32_t options;
  const char *error;     // the first failure's text, or null
  const char *error_at;  // where it happened
  int32_t depth;
  const char *path[JSON_MAX_DEPTH + 2];  // the field names, for the detail
  char *scratch;                         // decoded strings and bytes: `small`, or a block
  size_t scratch_size;
  char small[256];
  zel_heap *heap;                            // the cards, made on first need
  json_type_card *cards[JSON_CARD_BUCKETS];  // by the type's address
  json_enum_card *enums[JSON_CARD_BUCKETS];
};

// A string as read: its bytes (in the input, or in the scratch buffer when
// it had escapes).
struct json_text {
  const char *p;
  size_t n;
};

// The digits of a JSON number text (or a string's content checked the same
// way) as an integer, exact when the text has no fraction or exponent, else
// through a double that must be integral. False when it is not an integer
// or lies outside [min, max] (as int64) / [0, umax] (unsigned).
struct json_integer {
  bool negative;
  uint64_t magnitude;
};

// True when the `room` bytes at p begin with the n bytes of `key`, which
// lies in a block of a multiple of 8 bytes: compared 8 at a time, the
// bytes past n in the last word read and masked off.
inline bool _zelL_key_at(const char *p, size_t room, const char *key, size_t n) {
  if (room < n) return false;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t a = 0, b = 0;
    std::memcpy(&a, p + i, 8);
    std::memcpy(&b, key + i, 8);
    if (a != b) return false;
  }
  if (i == n) return true;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  if (room - i >= 8) {
    // The key's last bytes and whatever follows them in the input, the
    // bytes past the key masked off.
    uint64_t a = 0, b = 0;
    std::memcpy(&a, p + i, 8);
    std::memcpy(&b, key + i, 8);
    return ((a ^ b) & (~uint64_t{0} >> (64 - 8 * (n - i)))) == 0;
  }
#endif
  return std::memcmp(p + i, key + i, n - i) == 0;
}

// json_lex.cpp

[[gnu::cold]] bool _zelL_fail(json_parser &ps, const char *message);

inline void _zelL_skip_space(json_parser &ps) {
  while (ps.at < ps.end && (*ps.at == ' ' || *ps.at == '\n' || *ps.at == '\r' || *ps.at == '\t')) {
    ++ps.at;
  }
}

// The next byte after white space, or 0 at the end of the input.
// Compact JSON has no white space: a byte above ' ' is the answer at once.
inline char _zelL_peek(json_parser &ps) {
  if (ps.at<ps.end &&static_cast<unsigned char>(*ps.at)> ' ') [[likely]]
    return *ps.at;
  _zelL_skip_space(ps);
  return ps.at < ps.end ? *ps.at : '\0';
}

inline bool _zelL_expect(json_parser &ps, char c, const char *message) {
  if (_zelL_peek(ps) != c) return _zelL_fail(ps, message);
  ++ps.at;
  return true;
}

[[nodiscard]] bool _zelL_literal(json_parser &ps, const char *word, size_t n);
[[nodiscard]] char *_zelL_scratch(json_parser &ps, size_t n);
[[nodiscard]] bool _zelL_read_string(json_parser &ps, json_text *out);
[[nodiscard]] bool _zelL_read_value_string(json_parser &ps, json_text *out, const char **after);
[[nodiscard]] bool _zelL_skip_value(json_parser &ps);
[[nodiscard]] bool _zelL_number_text(json_parser &ps, json_text *out);
[[nodiscard]] bool _zelL_is_json_number(const char *s, size_t n);
[[nodiscard]] double _zelL_read_real(const char *s, size_t n);
[[nodiscard]] bool _zelL_read_integer(const char *s, size_t n, json_integer *out);
[[nodiscard]] bool _zelL_decode_base64(json_parser &ps, json_text in, json_text *out);

// json_parse_value.cpp

// The WKT_* of a message field's type; WKT_NONE for any other field.
inline uint8_t _zelL_kind_of(const field_def *field) {
  return field->type == TYPE_MESSAGE && field->message_type != nullptr
             ? _zelJ_wkt(field->message_type)
             : uint8_t{WKT_NONE};
}
// True for a field whose JSON null is a value: google.protobuf.Value (null)
// and the NullValue enum; `kind` is _zelL_kind_of(field).
[[nodiscard]] bool _zelL_takes_null(const field_def *field, uint8_t kind);
// One value (not null, not an array of a repeated field) of `field`, whose
// _zelL_kind_of is `kind`.
[[nodiscard]] bool _zelL_parse_value(json_parser &ps, zel_wmessage *writer, const field_def *field,
                                     uint8_t kind, bool *skipped);
[[nodiscard]] bool _zelL_parse_field(json_parser &ps, zel_wmessage *writer,
                                     const json_field_card &card);
// The opening `open` of an object or array, one level deeper; else the
// failure `message`. Inline, as next_member: they run for every container
// and member.
[[nodiscard]] inline bool _zelL_open_container(json_parser &ps, char open, const char *message) {
  if (_zelL_peek(ps) != open) return _zelL_fail(ps, message);
  if (ps.depth >= JSON_MAX_DEPTH) return _zelL_fail(ps, "json nested too deeply");
  ++ps.depth;
  ++ps.at;
  return true;
}
// After a member or element: true with *more when a ',' follows, true
// without when the container closes.
[[nodiscard]] inline bool _zelL_next_member(json_parser &ps, char close, bool *more) {
  const char c = _zelL_peek(ps);
  if (c == ',') {
    ++ps.at;
    *more = true;
    return true;
  }
  if (c != close)
    return _zelL_fail(ps, close == '}' ? "json expected ',' or '}'" : "json expected ',' or ']'");
  ++ps.at;
  --ps.depth;
  *more = false;
  return true;
}

// json_keys.cpp

// The card of `type`, made on its first need in this parse, its fields'
// parts not yet made.
[[nodiscard]] json_type_card *_zelL_card(json_parser &ps, const message_def *type);
// Makes a field card's key (JSON_CARD_KEY).
void _zelL_card_key(json_parser &ps, json_field_card *card);
// Makes what a field card says of the value (JSON_CARD_VALUE); `type` is the
// card's message type.
void _zelL_card_value(const message_def *type, json_field_card *card);
// The place in number order of the field that the key text `t` names (its
// JSON key, its proto name, or "[full.name]" for an extension); -1 for none.
[[nodiscard]] int32_t _zelL_find_key(json_parser &ps, json_type_card *card, json_text t);
// The number of the value of enum `def` that the string at ps.at (its
// opening quote) names when that is the value found last and the string
// holds it as it lies: true with ps.at past the string. False otherwise,
// with ps.at unchanged, for _zelL_enum_value.
[[nodiscard]] bool _zelL_enum_at(json_parser &ps, const enum_def *def, int32_t *number);
// The number of the value of enum `def` named t; false for none.
[[nodiscard]] bool _zelL_enum_value(json_parser &ps, const enum_def *def, json_text t,
                                    int32_t *number);

// json_parse.cpp
[[nodiscard]] bool _zelL_parse_members(json_parser &ps, zel_wmessage *writer, bool any_fields);
[[nodiscard]] bool _zelL_parse_message(json_parser &ps, zel_wmessage *writer, bool any_fields);

// json_parse_wkt.cpp
[[nodiscard]] bool _zelL_parse_special(json_parser &ps, zel_wmessage *writer, uint8_t kind);
