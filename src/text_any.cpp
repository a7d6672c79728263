// google.protobuf.Any in the text format's expanded form: "[prefix/pkg.T]"
// and the value as a message of the registered type T, encoded as the Any's
// type_url and value.
#include "text_lex.h"

#include <cstring>

#include "varint.h"

// True for the bytes a type URL may hold: letters, digits and the URL
// characters that need no escape ("%" starts an escape).
static constexpr bool is_url_byte(char c) {
  return _zelL_is_letter(c) || _zelL_is_digit(c) ||
         (c != '\0' && std::strchr("-.~!$&'()*+,;=/%:@", c) != nullptr);
}

// Reads a type URL up to its "]" into the `capacity` bytes at `url`, blanks
// and comments between its bytes left out; its length, or -1 after a
// failure.
static int64_t type_url(text_parser *P, char *url, size_t capacity) {
  size_t used = 0;
  for (;;) {
    const char c = _zelL_peek(P);
    if (c == ']' || !is_url_byte(c)) break;
    if (c == '%' && !_zelL_hex_run(P, P->p + 1, 2))
      return _zelL_fail(P, SYNTAX, P->p, "a '%%' in a type URL without two hex digits"), -1;
    if (used + 1 >= capacity)
      return _zelL_fail(P, BAD_VALUE, P->p, "a type URL over 500 bytes"), -1;
    url[used++] = c;
    ++P->p;
  }
  url[used] = '\0';
  if (!_zelL_take(P, ']')) return _zelL_expected(P, P->p, "']' after a type URL"), -1;
  return static_cast<int64_t>(used);
}

// The expanded form of a google.protobuf.Any, after its "[": a type URL
// "prefix/full.Name" whose type (after the last "/") is registered, "]", an
// optional ":", and the value as a message of that type.
bool _zelL_any_value(text_parser *P, const message_def *type, size_t at, int depth) {
  const field_def *url_field = _zelP_field_by_number(type, 1);
  const field_def *value_field = _zelP_field_by_number(type, 2);
  const char *url_at = (_zelL_skip(P), P->p);
  char url[512];
  const int64_t length = type_url(P, url, sizeof url);
  if (length < 0) return false;
  const auto used = static_cast<size_t>(length);
  const char *slash = std::strrchr(url, '/');
  const message_def *value_type =
      slash != nullptr && slash != url ? _zelP_get_message(P->registry, slash + 1) : nullptr;
  if (value_type == nullptr) {
    return _zelL_fail(P, "text_parse Any type not found", url_at,
                      "no registered type for \"%.*s\" in %s",
                      static_cast<int>(used < 120 ? used : 120), url, type->key);
  }
  (void)_zelL_take(P, ':');
  // The type URL as a string item, then the value as a bytes item.
  const size_t offset = P->size;
  uint8_t *out = _zelL_room(P, used + 10);
  out += _zelV_encode32(_zelV_make_key(1, WIRETYPE_LENGTH_DELIMITED), out);
  out += _zelV_encode32(static_cast<uint32_t>(used), out);
  std::memcpy(out, url, used);
  P->size = static_cast<size_t>(out + used - P->bytes);
  _zelL_add_item(P, url_field, offset, at, 0);
  if (!_zelL_message_value(P, value_field, value_type, _zelV_make_key(2, WIRETYPE_LENGTH_DELIMITED),
                           type, at, depth))
    return false;
  // Any is a proto3 type: an empty value (key and a zero length) is left
  // out, as for any bytes field without presence.
  const text_item &last = P->items[P->item_count - 1];
  if (last.length == 2) {
    P->size = last.offset;
    --P->item_count;
  }
  return true;
}

// True when `type` is google.protobuf.Any as registered: a string type_url
// (1) and bytes value (2).
bool _zelL_is_any(const message_def *type) {
  if (std::strcmp(type->key, "google.protobuf.Any") != 0) return false;
  const field_def *url = _zelP_field_by_number(type, 1);
  const field_def *value = _zelP_field_by_number(type, 2);
  return url != nullptr && url->type == TYPE_STRING && value != nullptr &&
         value->type == TYPE_BYTES;
}
