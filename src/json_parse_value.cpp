// The JSON parser's field values: numbers, strings, bytes, enums and bools
// checked against their field and handed to the writer's setters; arrays of
// repeated fields and objects of map fields.
#include <cmath>
#include <cstring>

#include "json_parse.h"
#include "scalar_text.h"
#include "wmessage.h"

// ---- fields ----

// The handle the setters take for `field`: the field's own record, so that
// a setter finds it without a lookup by name.
static inline const zel_field *handle(const field_def *field) { return _zelP_field_handle(field); }

// The 64 bits of an integer that fits a field of `type`, from _zelI_fit.
static bool fits(int32_t type, const json_integer &iv, uint64_t *bits) {
  return _zelI_fit(type, iv.negative, iv.magnitude, bits);
}

static bool set_integer_value(json_parser &ps, zel_wmessage *writer, const field_def *field,
                              uint64_t u) {
  if (zel_wmessage_field_integer(writer, handle(field), static_cast<uint32_t>(u),
                                 static_cast<uint32_t>(u >> 32)) != 0) {
    return _zelL_fail(ps, "json write failed");
  }
  return true;
}

// The double a real field takes from a number text, or from a string:
// "NaN", "Infinity", "-Infinity" or a number's text.
static bool real_of(json_parser &ps, json_text t, bool quoted, bool single, double *v) {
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
  if (quoted && !_zelL_is_json_number(t.p, t.n)) return _zelL_fail(ps, "json invalid number");
  *v = _zelL_read_real(t.p, t.n);
  if (std::isinf(*v) || (single && std::isinf(static_cast<float>(*v))))
    return _zelL_fail(ps, "json number out of range");
  return true;
}

// The value of a number field: a number or a string holding one; for
// reals also "NaN", "Infinity", "-Infinity".
// A plain integer at ps.at (digits, no fraction or exponent, within 64
// bits), read in one pass: true with ps.at past it. False (ps.at unchanged)
// for anything else, which the general path reads or refuses.
[[gnu::always_inline]] static inline bool plain_integer(json_parser &ps, json_integer *iv) {
  const char *p = ps.at;
  const char *e = ps.end;
  const bool negative = p < e && *p == '-';
  if (negative) ++p;
  const char *first = p;
  // 19 digits never overflow 64 bits; a 20th is left to the general path,
  // which checks.
  const char *stop = e - p > 19 ? p + 19 : e;
  uint64_t v = 0;
  for (; p < stop && static_cast<uint8_t>(*p - '0') < 10; ++p)
    v = v * 10 + static_cast<uint64_t>(*p - '0');
  // Bytes that would carry the number on: a digit past the 19th, a
  // fraction or an exponent.
  static constexpr auto GOES_ON = [] {
    struct table {
      bool on[256];
    } table{};
    for (char c : {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '.', 'e', 'E'})
      table.on[static_cast<uint8_t>(c)] = true;
    return table;
  }();
  if (p == first || (*first == '0' && p - first > 1) ||
      (p < e && GOES_ON.on[static_cast<uint8_t>(*p)])) {
    return false;
  }
  *iv = json_integer{negative, v};
  ps.at = p;
  return true;
}

static bool set_number(json_parser &ps, zel_wmessage *writer, const field_def *field) {
  const field_type_info &info = _zelV_type_info(field->type);
  json_text t{};
  const char c = _zelL_peek(ps);
  const char *at = ps.at;
  if (info.view != VIEW_REAL && c != '"') {
    json_integer plain{};
    if (plain_integer(ps, &plain)) {
      uint64_t bits = 0;
      if (fits(field->type, plain, &bits)) return set_integer_value(ps, writer, field, bits);
      ps.at = at;
      return _zelL_fail(ps, "json integer out of range");
    }
  }
  const bool quoted = c == '"';
  if (quoted) {
    if (!_zelL_read_string(ps, &t)) return false;
  } else if (c == '-' || (c >= '0' && c <= '9')) {
    if (!_zelL_number_text(ps, &t)) return false;
  } else {
    return _zelL_fail(ps, "json expected a number");
  }
  const char *after = ps.at;
  ps.at = at;  // failures below point at the value
  if (info.view == VIEW_REAL) {
    double v = 0;
    if (!real_of(ps, t, quoted, info.form == FORM_FLOAT, &v)) return false;
    ps.at = after;
    if (zel_wmessage_field_real(writer, handle(field), v) != 0)
      return _zelL_fail(ps, "json write failed");
    return true;
  }
  json_integer iv{};
  if (!_zelL_read_integer(t.p, t.n, &iv)) return _zelL_fail(ps, "json expected an integer");
  uint64_t bits = 0;
  if (!fits(field->type, iv, &bits)) return _zelL_fail(ps, "json integer out of range");
  ps.at = after;
  return set_integer_value(ps, writer, field, bits);
}

// Sets a string or bytes field from a JSON string.
static bool set_text(json_parser &ps, zel_wmessage *writer, const field_def *field) {
  json_text t{};
  const char *after = nullptr;
  if (!_zelL_read_value_string(ps, &t, &after)) return false;
  if (field->type == TYPE_BYTES && !_zelL_decode_base64(ps, t, &t)) return false;
  ps.at = after;
  if (t.n > INT32_MAX) return _zelL_fail(ps, "json string too long");
  const int32_t r =
      t.n == 0 ? zel_wmessage_field_string(writer, handle(field), "", 0)
               : zel_wmessage_field_string(writer, handle(field), t.p, static_cast<int32_t>(t.n));
  if (r != 0) return _zelL_fail(ps, "json write failed");
  return true;
}

// Sets an enum field from a value name or a number. *skipped is set when
// the name is unknown and unknown values are ignored.
static bool set_enum(json_parser &ps, zel_wmessage *writer, const field_def *field, bool *skipped) {
  const char *at = ps.at;
  int32_t number = 0;
  if (_zelL_peek(ps) == '"') {
    json_text t{};
    if (_zelL_enum_at(ps, field->enum_type, &number)) {
      // The value the enum took last, as it lies.
    } else if (!_zelL_read_string(ps, &t)) {
      return false;
    } else if (!_zelL_enum_value(ps, field->enum_type, t, &number)) {
      if ((ps.options & ZEL_JSON_IGNORE_UNKNOWN) != 0) {
        *skipped = true;
        return true;
      }
      ps.at = at;
      return _zelL_fail(ps, "json unknown enum value");
    }
  } else {
    json_text t{};
    const char c = _zelL_peek(ps);
    if (c != '-' && (c < '0' || c > '9')) return _zelL_fail(ps, "json expected an enum value");
    if (!_zelL_number_text(ps, &t)) return false;
    json_integer iv{};
    uint64_t bits = 0;
    if (!_zelL_read_integer(t.p, t.n, &iv) || !fits(TYPE_ENUM, iv, &bits)) {
      ps.at = at;
      return _zelL_fail(ps, "json enum number out of range");
    }
    number = static_cast<int32_t>(bits);
  }
  if (zel_wmessage_field_integer(writer, handle(field), static_cast<uint32_t>(number),
                                 number < 0 ? 0xFFFFFFFFu : 0) != 0) {
    return _zelL_fail(ps, "json write failed");
  }
  return true;
}

static bool set_bool(json_parser &ps, zel_wmessage *writer, const field_def *field) {
  const char c = _zelL_peek(ps);
  bool v = false;
  if (c == 't') {
    if (!_zelL_literal(ps, "true", 4)) return false;
    v = true;
  } else if (c == 'f') {
    if (!_zelL_literal(ps, "false", 5)) return false;
  } else {
    return _zelL_fail(ps, "json expected true or false");
  }
  if (zel_wmessage_field_integer(writer, handle(field), v ? 1 : 0, 0) != 0)
    return _zelL_fail(ps, "json write failed");
  return true;
}

bool _zelL_parse_value(json_parser &ps, zel_wmessage *writer, const field_def *field, uint8_t kind,
                       bool *skipped) {
  switch (field->type) {
    case TYPE_MESSAGE: {
      if (field->message_type == nullptr)
        return _zelL_fail(ps, "json field of an unregistered type");
      zel_wmessage *child = zel_wmessage_field_message(writer, handle(field));
      if (child == nullptr) return _zelL_fail(ps, "json write failed");
      return kind == WKT_NONE ? _zelL_parse_message(ps, child, false)
                              : _zelL_parse_special(ps, child, kind);
    }
    case TYPE_STRING:
    case TYPE_BYTES:
      return set_text(ps, writer, field);
    case TYPE_ENUM:
      return set_enum(ps, writer, field, skipped);
    case TYPE_BOOL:
      return set_bool(ps, writer, field);
    case TYPE_GROUP:
      return _zelL_fail(ps, "json group fields are not supported");
    default:
      return set_number(ps, writer, field);
  }
}

bool _zelL_takes_null(const field_def *field, uint8_t kind) {
  if (field->type == TYPE_ENUM) return _zelJ_is_null_enum(field->enum_type);
  return field->type == TYPE_MESSAGE && kind == WKT_VALUE;
}

// null as the value of `field`: NullValue's 0, or a Value holding null.
static bool set_null(json_parser &ps, zel_wmessage *writer, const field_def *field) {
  if (!_zelL_literal(ps, "null", 4)) return false;
  if (field->type == TYPE_ENUM) {
    if (zel_wmessage_field_integer(writer, handle(field), 0, 0) != 0)
      return _zelL_fail(ps, "json write failed");
    return true;
  }
  zel_wmessage *child = zel_wmessage_field_message(writer, handle(field));
  if (child == nullptr || zel_wmessage_integer(child, "null_value", 0, 0) != 0)
    return _zelL_fail(ps, "json write failed");
  return true;
}

// One element of an array or one map value: null only where the field takes
// it (a Value, NullValue), else `null_error`.
// `kind` and `takes_null` are the field's _zelL_kind_of and _zelL_takes_null.
static bool parse_element(json_parser &ps, zel_wmessage *writer, const field_def *field,
                          uint8_t kind, bool takes_null, const char *null_error) {
  if (_zelL_peek(ps) == 'n')
    return takes_null ? set_null(ps, writer, field) : _zelL_fail(ps, null_error);
  bool skipped = false;
  return _zelL_parse_value(ps, writer, field, kind, &skipped);
}

// A map key text as the value of the entry's key field.
static bool set_map_key(json_parser &ps, zel_wmessage *entry, const field_def *key, json_text t) {
  if (key->type == TYPE_STRING) {
    const int32_t r =
        t.n == 0 ? zel_wmessage_field_string(entry, handle(key), "", 0)
                 : zel_wmessage_field_string(entry, handle(key), t.p, static_cast<int32_t>(t.n));
    return r == 0 || _zelL_fail(ps, "json write failed");
  }
  if (key->type == TYPE_BOOL) {
    const bool yes = t.n == 4 && std::memcmp(t.p, "true", 4) == 0;
    if (!yes && !(t.n == 5 && std::memcmp(t.p, "false", 5) == 0))
      return _zelL_fail(ps, "json invalid map key");
    return zel_wmessage_field_integer(entry, handle(key), yes ? 1 : 0, 0) == 0 ||
           _zelL_fail(ps, "json write failed");
  }
  // An integer key: a plain decimal integer, no fraction or exponent.
  json_integer iv{};
  uint64_t bits = 0;
  const bool plain = t.n > 0 && std::strspn(t.p, "-0123456789") >= t.n;
  if (!plain || !_zelL_read_integer(t.p, t.n, &iv) || !fits(key->type, iv, &bits))
    return _zelL_fail(ps, "json invalid map key");
  return set_integer_value(ps, entry, key, bits);
}

// True when the map value after the key at ps.at (its ':' not yet read) is
// an enum name the enum does not have and unknown values are ignored;
// ps.at then stands at the value. Otherwise ps.at is unchanged.
static bool skips_entry(json_parser &ps, const field_def *value) {
  if (value->type != TYPE_ENUM || (ps.options & ZEL_JSON_IGNORE_UNKNOWN) == 0) return false;
  const char *at = ps.at;
  json_text name{};
  int32_t number = 0;
  if (_zelL_peek(ps) == ':') {
    ++ps.at;
    if (_zelL_peek(ps) == '"' && _zelL_read_string(ps, &name) &&
        !_zelL_enum_value(ps, value->enum_type, name, &number)) {
      // Back to the value's start, for skip_value.
      ps.at = at;
      (void)_zelL_expect(ps, ':', "json expected ':'");
      return true;
    }
  }
  ps.at = at;
  ps.error = nullptr;  // a malformed value is reported by the ordinary path
  return false;
}

static bool parse_map(json_parser &ps, zel_wmessage *writer, const field_def *field,
                      const field_def *key, const field_def *value) {
  if (!_zelL_open_container(ps, '{', "json expected an object for a map")) return false;
  const uint8_t kind = _zelL_kind_of(value);
  const bool takes_null = _zelL_takes_null(value, kind);
  if (_zelL_peek(ps) == '}') {
    ++ps.at;
    --ps.depth;
    return true;
  }
  for (bool more = true; more;) {
    const char *at = ps.at;
    json_text t{};
    if (!_zelL_read_string(ps, &t)) return false;
    if (skips_entry(ps, value)) {
      // An unknown enum name, ignored on request, drops its whole entry.
      if (!_zelL_skip_value(ps) || !_zelL_next_member(ps, '}', &more)) return false;
      continue;
    }
    zel_wmessage *entry = zel_wmessage_field_message(writer, handle(field));
    if (entry == nullptr) return _zelL_fail(ps, "json write failed");
    const char *after = ps.at;
    ps.at = at;
    if (!set_map_key(ps, entry, key, t)) return false;
    ps.at = after;
    if (!_zelL_expect(ps, ':', "json expected ':'")) return false;
    if (!parse_element(ps, entry, value, kind, takes_null, "json null map value") ||
        !_zelL_next_member(ps, '}', &more))
      return false;
  }
  return true;
}

// The values an array of numbers holds back for one bulk call of the
// writer: integers as their 64 bits, or reals.
struct number_run {
  union {
    int64_t integers[64];
    double reals[64];
  };
  int32_t count;
  bool real;
  // The field's _zelI_range, found once for the array.
  uint64_t positive_max;
  uint64_t negative_max;
};

static bool flush(json_parser &ps, zel_wmessage *writer, const field_def *field, number_run *run) {
  const int32_t n = run->count;
  run->count = 0;
  if (n == 0) return true;
  const int32_t r = run->real
                        ? zel_wmessage_field_reals(writer, handle(field), run->reals, n)
                        : zel_wmessage_field_integers(writer, handle(field), run->integers, n);
  return r == 0 || _zelL_fail(ps, "json write failed");
}

// The next element of an array of numbers when it is a plain number (an
// integer without fraction or exponent for an integer field, any number
// for a real one), held back in `run`: true with ps.at past it. False
// when it is no such number (ps.at unchanged), for parse_element, or when
// set_number would refuse it (*refused set, the failure stored).
// Twin of set_number's unquoted forms; JsonArrays.PlainNumbersAsTheGeneralPath
// holds them to the same answer.
static bool plain_element(json_parser &ps, zel_wmessage *writer, const field_def *field, char c,
                          number_run *run, bool *refused) {
  const char *at = ps.at;
  const char *error = nullptr;
  if (run->real) {
    if (c != '-' && static_cast<uint8_t>(c - '0') >= 10) return false;
    // set_number reads such a number the same way, and fails where this
    // fails.
    json_text t{};
    if (!_zelL_number_text(ps, &t)) {
      *refused = true;
      return false;
    }
    const double v = _zelL_read_real(t.p, t.n);
    if (std::isinf(v) || (field->type == TYPE_FLOAT && std::isinf(static_cast<float>(v)))) {
      error = "json number out of range";
    } else {
      run->reals[run->count++] = v;
    }
  } else {
    json_integer iv{};
    if (!plain_integer(ps, &iv)) return false;
    // As _zelI_fit, with the range found once.
    if (iv.magnitude > (iv.negative ? run->negative_max : run->positive_max)) {
      error = "json integer out of range";
    } else {
      run->integers[run->count++] =
          static_cast<int64_t>(iv.negative ? 0 - iv.magnitude : iv.magnitude);
    }
  }
  if (error != nullptr) {
    *refused = true;
    ps.at = at;
    return _zelL_fail(ps, error);
  }
  return run->count < 64 || flush(ps, writer, field, run);
}

// The elements of a repeated number field, plain numbers held back and
// written in bulk; any other element through parse_element.
static bool number_array(json_parser &ps, zel_wmessage *writer, const json_field_card &card) {
  number_run run;
  run.count = 0;
  run.real = _zelV_type_info(card.field->type).view == VIEW_REAL;
  (void)_zelI_range(card.field->type, &run.positive_max, &run.negative_max);
  for (bool more = true; more;) {
    bool refused = false;
    const char c = _zelL_peek(ps);
    if (c != '"' && plain_element(ps, writer, card.field, c, &run, &refused)) {
      if (_zelL_next_member(ps, ']', &more)) continue;
      (void)flush(ps, writer, card.field, &run);
      return false;
    }
    // What came before a refused element is written, as the general path
    // writes it.
    if (!flush(ps, writer, card.field, &run) || refused) return false;
    if (!parse_element(ps, writer, card.field, card.kind, card.takes_null,
                       "json null in an array") ||
        !_zelL_next_member(ps, ']', &more))
      return false;
  }
  return flush(ps, writer, card.field, &run);
}

static bool parse_array(json_parser &ps, zel_wmessage *writer, const json_field_card &card) {
  if (!_zelL_open_container(ps, '[', "json expected an array")) return false;
  if (_zelL_peek(ps) == ']') {
    ++ps.at;
    --ps.depth;
    return true;
  }
  const uint8_t view = _zelV_type_info(card.field->type).view;
  if (((view == VIEW_INTEGER && card.field->type != TYPE_ENUM && card.field->type != TYPE_BOOL) ||
       view == VIEW_REAL) &&
      ZEL_FAST_PATHS) {
    return number_array(ps, writer, card);
  }
  for (bool more = true; more;) {
    if (!parse_element(ps, writer, card.field, card.kind, card.takes_null,
                       "json null in an array") ||
        !_zelL_next_member(ps, ']', &more))
      return false;
  }
  return true;
}

// The value of a member whose field is known.
bool _zelL_parse_field(json_parser &ps, zel_wmessage *writer, const json_field_card &card) {
  const field_def *field = card.field;
  const char c = _zelL_peek(ps);
  if (c == 'n' && !card.takes_null) return _zelL_literal(ps, "null", 4);
  if (_zelP_is_repeated(field->label)) {
    if (c == 'n') return _zelL_literal(ps, "null", 4);
    if (card.map) return parse_map(ps, writer, field, card.map_key, card.map_value);
    return parse_array(ps, writer, card);
  }
  if (c == 'n') return set_null(ps, writer, field);
  bool skipped = false;
  return _zelL_parse_value(ps, writer, field, card.kind, &skipped);
}
