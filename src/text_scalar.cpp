// The text parser's scalar values: integers by base in their type's range,
// reals, bools, enums by name or number, strings and bytes, each encoded as
// an item of its field.
#include "text_lex.h"

#include <bit>
#include <cmath>
#include <limits>

#include "number_text.h"
#include "scalar_text.h"
#include "varint.h"

// Appends a value of `field` (in form `form`, see _zelV_put_form) as an item,
// with its key unless the field is packed.
void _zelL_put_number(text_parser *P, const field_def *field, uint8_t form, uint64_t v, size_t at) {
  const size_t offset = P->size;
  // A double's or float's zero is +0.0 alone: its bits are all zero.
  if (field->implicit_presence && v == 0) {
    _zelL_add_item(P, field, offset, at, ITEM_ZERO);
    return;
  }
  uint8_t *out = _zelL_room(P, 20);
  uint32_t flags = ITEM_PACKED;
  if (field->label != FIELD_PACKED) {
    flags = 0;
    out +=
        _zelV_encode32(_zelV_make_key(field->number, _zelV_type_info(field->type).wire_type), out);
  }
  out += _zelV_put_form(form, v, out);
  P->size = static_cast<size_t>(out - P->bytes);
  _zelL_add_item(P, field, offset, at, flags);
}

// An integer for `field`: an optional minus sign and a number in any base,
// in the range of the field's type.
static bool integer(text_parser *P, const field_def *field, const message_def *type,
                    uint64_t *out) {
  _zelL_skip(P);
  const char *at = P->p;
  const bool negative = _zelL_take(P, '-');
  _zelL_skip(P);
  const uint8_t range = _zelV_type_info(field->type).range;
  if (negative && (range == RANGE_UINT32 || range == RANGE_UINT64 || range == RANGE_BOOL))
    return _zelL_field_fail(P, RANGE, at, field, type, "a negative number for an unsigned type");
  if (!_zelL_at_number(P))
    return _zelL_field_fail(P, BAD_VALUE, P->p, field, type, "expected an integer");
  const char *begin = P->p;
  number_token token;
  if (!_zelL_number(P, &token)) return false;
  if (token.kind == NUMBER_FLOAT)
    return _zelL_field_fail(P, BAD_VALUE, begin, field, type, "expected an integer, found a real");
  const int base = token.kind == NUMBER_HEX ? 16 : token.kind == NUMBER_OCTAL ? 8 : 10;
  uint64_t magnitude = 0;
  if (!_zelI_unsigned(token.text, token.length, base, UINT64_MAX, &magnitude) ||
      !_zelI_fit(field->type, negative, magnitude, out)) {
    return _zelL_fail(P, RANGE, at, "field '%s' of %s: %s%.*s is out of range", field->name,
                      type->key, negative ? "-" : "",
                      static_cast<int>(P->p - begin < 40 ? P->p - begin : 40), begin);
  }
  return true;
}

// True when the `n` bytes at `s` spell `word` (lower case) in any case.
bool _zelL_same_word(const char *s, size_t n, const char *word) {
  if (std::strlen(word) != n) return false;
  for (size_t i = 0; i < n; ++i)
    if ((s[i] | 0x20) != word[i]) return false;
  return true;
}

// A real: an optional minus sign, then a decimal number (an integer of any
// size, or a real with an optional "f"), or inf, infinity or nan in any case.
static bool real(text_parser *P, const field_def *field, const message_def *type, double *out) {
  const bool negative = _zelL_take(P, '-');
  _zelL_skip(P);
  const char *begin = P->p;
  const char *s = nullptr;
  size_t n = 0;
  if (_zelL_at_number(P)) {
    number_token token;
    if (!_zelL_number(P, &token)) return false;
    if (token.kind == NUMBER_HEX || token.kind == NUMBER_OCTAL)
      return _zelL_field_fail(P, BAD_VALUE, begin, field, type, "expected a decimal number");
    *out = _zelN_read_double(_zelL_zname(P, token.text, token.length), nullptr);
  } else if (_zelL_identifier(P, &s, &n) &&
             (_zelL_same_word(s, n, "inf") || _zelL_same_word(s, n, "infinity"))) {
    *out = std::numeric_limits<double>::infinity();
  } else if (P->p != begin && _zelL_same_word(s, n, "nan")) {
    *out = std::numeric_limits<double>::quiet_NaN();
  } else {
    return _zelL_field_fail(P, BAD_VALUE, begin, field, type, "expected a real");
  }
  if (negative) *out = -*out;
  return true;
}

// A double rounded to the nearest float; beyond the float range the
// rounding gives the largest float or infinity, as the hardware's
// conversion does (done here by hand: the language leaves it undefined).
static float narrow(double v) {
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
static bool text_value(text_parser *P, const field_def *field, const message_def *type, size_t at) {
  const size_t offset = P->size;
  const uint32_t key = _zelV_make_key(field->number, WIRETYPE_LENGTH_DELIMITED);
  // Key and a one-byte length first; a longer length moves the text.
  uint8_t *out = _zelL_room(P, 6);
  const auto key_size = static_cast<size_t>(_zelV_encode32(key, out));
  P->size += key_size + 1;
  if (!_zelL_strings(P, field, type)) return false;
  const size_t length = P->size - offset - key_size - 1;
  const size_t length_size = _zelL_varint_size(length);
  if (length > INT32_MAX) return _zelL_field_fail(P, RANGE, P->p, field, type, "a text over 2 GiB");
  if (length_size > 1) {
    (void)_zelL_room(P, length_size - 1);
    uint8_t *text = P->bytes + offset + key_size + 1;
    std::memmove(text + length_size - 1, text, length);
    P->size += length_size - 1;
  }
  (void)_zelV_encode32(static_cast<uint32_t>(length), P->bytes + offset + key_size);
  // A proto3 string holds UTF-8.
  const uint8_t *text = P->bytes + P->size - length;
  if (field->type == TYPE_STRING && type->edition == ZEL_EDITION_PROTO3 &&
      !_zelI_valid_utf8(reinterpret_cast<const char *>(text), length))
    return _zelL_field_fail(P, BAD_VALUE, P->start + at, field, type,
                            "a proto3 string that is not UTF-8");
  if (field->implicit_presence && length == 0) {
    P->size = offset;
    _zelL_add_item(P, field, offset, at, ITEM_ZERO);
    return true;
  }
  _zelL_add_item(P, field, offset, at, 0);
  return true;
}

// A bool: true, True, t, false, False, f, or the number 0 or 1 in any base.
static bool bool_value(text_parser *P, const field_def *field, const message_def *type, size_t at) {
  _zelL_skip(P);
  const char *begin = P->p;
  uint64_t v = 0;
  if (_zelL_at_number(P)) {
    number_token token;
    if (!_zelL_number(P, &token)) return false;
    const int base = token.kind == NUMBER_HEX ? 16 : token.kind == NUMBER_OCTAL ? 8 : 10;
    if (token.kind == NUMBER_FLOAT || !_zelI_unsigned(token.text, token.length, base, 1, &v))
      return _zelL_field_fail(P, RANGE, begin, field, type, "a bool number is 0 or 1");
    _zelL_put_number(P, field, FORM_VARINT32, v, at);
    return true;
  }
  const char *s;
  size_t n;
  if (!_zelL_identifier(P, &s, &n))
    return _zelL_field_fail(P, BAD_VALUE, begin, field, type, "expected true or false");
  const auto is = [&](const char *word) {
    return std::strlen(word) == n && std::memcmp(s, word, n) == 0;
  };
  if (is("true") || is("True") || is("t")) {
    v = 1;
  } else if (!is("false") && !is("False") && !is("f")) {
    return _zelL_field_fail(P, BAD_VALUE, begin, field, type, "expected true or false");
  }
  _zelL_put_number(P, field, FORM_VARINT32, v, at);
  return true;
}

// An enum value by name or by number.
static bool enum_value(text_parser *P, const field_def *field, const message_def *type, size_t at) {
  _zelL_skip(P);
  const char *begin = P->p;
  const char *s;
  size_t n;
  uint64_t v = 0;
  if (_zelL_identifier(P, &s, &n)) {
    int32_t number = 0;
    if (field->enum_type == nullptr ||
        _zelM_si_query(field->enum_type->by_name, _zelL_zname(P, s, n), &number) != 0) {
      return _zelL_fail(P, BAD_VALUE, begin, "field '%s' of %s: no value '%.*s' in its enum",
                        field->name, type->key, static_cast<int>(n < 60 ? n : 60), s);
    }
    v = static_cast<uint64_t>(static_cast<int64_t>(number));
  } else if (!integer(P, field, type, &v)) {
    return false;
  } else if (field->enum_type != nullptr && field->enum_type->closed &&
             _zelP_enum_value_name(field->enum_type, static_cast<int32_t>(v)) == nullptr) {
    return _zelL_fail(P, BAD_VALUE, begin, "field '%s' of %s: %d is no value of the closed enum %s",
                      field->name, type->key, static_cast<int32_t>(v), field->enum_type->key);
  }
  // Negative numbers take ten bytes, as int32 ones do.
  _zelL_put_number(P, field, FORM_VARINT64, v, at);
  return true;
}

// One value of a scalar field (not a message).
bool _zelL_scalar(text_parser *P, const field_def *field, const message_def *type, size_t at) {
  const field_type_info &info = _zelV_type_info(field->type);
  if (info.view == VIEW_REAL) {
    double v = 0;
    if (!real(P, field, type, &v)) return false;
    if (info.form == FORM_FLOAT) {
      _zelL_put_number(P, field, FORM_FIXED32, std::bit_cast<uint32_t>(narrow(v)), at);
    } else {
      _zelL_put_number(P, field, FORM_DOUBLE, std::bit_cast<uint64_t>(v), at);
    }
    return true;
  }
  if (info.view == VIEW_STRING || info.view == VIEW_BYTES) return text_value(P, field, type, at);
  if (field->type == TYPE_BOOL) return bool_value(P, field, type, at);
  if (field->type == TYPE_ENUM) return enum_value(P, field, type, at);
  if (info.view != VIEW_INTEGER)
    return _zelL_field_fail(P, BAD_VALUE, P->p, field, type, "the field's type has no text form");
  uint64_t v = 0;
  if (!integer(P, field, type, &v)) return false;
  _zelL_put_number(P, field, info.form, v, at);
  return true;
}
