// The JSON printer's internal header: the printer's state, its output, and
// the parts that call one another across json_print_scalar.cpp,
// json_print_wkt.cpp and json_print.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "json.h"
#include "print.h"
#include "rmessage.h"

// The printer's state: the sink, the options, and the names of the fields
// it is inside, for the detail of a failure.
struct json_printer {
  print_sink sink;
  uint32_t options;
  zel_registry *registry;
  const char *error;  // the first failure's text, or null
  int32_t depth;
  const char *path[JSON_MAX_DEPTH + 2];
  char where[160];  // the failure's path of field names
};

inline void _zelO_put(json_printer &p, const char *text, size_t n) {
  print_sink &s = p.sink;
  const auto len = static_cast<int64_t>(n);
  if (s.length + len < s.size) [[likely]] {
    std::memcpy(s.buffer + s.length, text, n);
    s.length += len;
    return;
  }
  _zelT_put(&s, text, len);
}

inline void _zelO_put_char(json_printer &p, char c) {
  print_sink &s = p.sink;
  if (s.length + 1 < s.size) [[likely]] {
    s.buffer[s.length++] = c;
    return;
  }
  _zelT_put(&s, &c, 1);
}

template <size_t N>
inline void _zelO_put_literal(json_printer &p, const char (&text)[N]) {
  _zelO_put(p, text, N - 1);
}

// The text of a string or bytes value as the reader holds it: in place, its
// length stored as ~length until its first read by an accessor.
inline zel_slice _zelO_text_of(const zel_value &value) {
  return zel_slice{value.s.buffer, value.s.len >= 0 ? value.s.len : ~value.s.len};
}

// The entry of `field` in the message's table when the field is present.
inline const reader_slot *_zelO_present(const zel_rmessage *message, const field_def *field) {
  return _zelR_held(message, field);
}

// json_print_scalar.cpp
[[gnu::cold]] void _zelO_fail(json_printer &p, const char *text);
void _zelO_put_unsigned(json_printer &p, uint64_t v);
void _zelO_put_signed(json_printer &p, int64_t v);
void _zelO_put_real(json_printer &p, double value, bool single);
void _zelO_put_string(json_printer &p, const char *text, size_t n);
void _zelO_put_base64(json_printer &p, const uint8_t *s, size_t n);
void _zelO_print_scalar(json_printer &p, const field_def *field, const zel_value &value);

// json_print_wkt.cpp
void _zelO_print_wkt(json_printer &p, const zel_rmessage *m, uint8_t kind);

// json_print.cpp
void _zelO_print_sub(json_printer &p, const zel_rmessage *m);
void _zelO_print_fields(json_printer &p, const zel_rmessage *message, bool first);
void _zelO_print_map_entries(json_printer &p, const reader_slot *slot, const field_def *key,
                             const field_def *value);
