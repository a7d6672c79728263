// The JSON parser's internal header: the state of one parse, the lexer's
// calls (json_lex.cpp), and the parts of the walk that call one another
// across json_parse_value.cpp, json_parse.cpp and json_parse_wkt.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

#include "json.h"
#include "zel.h"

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
  char *scratch;                         // decoded strings and bytes
  size_t scratch_size;
  struct json_key_entry *keys;  // fields found by key, made on first need
};

// A field found by its key text in an object of `type`: keys repeat from
// object to object of one type, and the cache finds them by hash.
// Enum value names are cached the same way, keyed by their enum_def.
struct json_key_entry {
  const void *owner;  // the message_def, or the enum_def
  uint64_t hash;
  const void *item;  // the field_def, or the map_item of the value
};
constexpr uint32_t KEY_CACHE_SIZE = 256;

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
[[nodiscard]] bool _zelL_parse_value(json_parser &ps, zel_wmessage *writer, const field_def *field,
                                     bool *skipped);
[[nodiscard]] bool _zelL_parse_field(json_parser &ps, zel_wmessage *writer, const field_def *field);
[[nodiscard]] bool _zelL_open_container(json_parser &ps, char open, const char *message);
[[nodiscard]] bool _zelL_next_member(json_parser &ps, char close, bool *more);

// json_parse.cpp
[[nodiscard]] uint64_t _zelL_key_hash(const void *type, json_text t);
[[nodiscard]] json_key_entry &_zelL_key_cell(json_parser &ps, uint64_t hash);
[[nodiscard]] bool _zelL_parse_members(json_parser &ps, zel_wmessage *writer, bool any_fields);
[[nodiscard]] bool _zelL_parse_message(json_parser &ps, zel_wmessage *writer, bool any_fields);

// json_parse_wkt.cpp
[[nodiscard]] bool _zelL_parse_special(json_parser &ps, zel_wmessage *writer, uint8_t kind);
