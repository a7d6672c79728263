// The JSON parser's field values: numbers, strings, bytes, enums and bools
// checked against their field and handed to the writer's setters; arrays of
// repeated fields and objects of map fields.
#include <cmath>
#include <cstring>

#include "json_parse.h"
#include "wmessage.h"

// ---- fields ----

// The name a setter takes for `field` of `writer`'s type. The field is put
// in the type's memo for that name first, so that the setter finds it there
// without hashing the name (the memo is a hint, checked by name).
static inline const char *name_of(const zel_wmessage *writer, const field_def *field) {
  _zelP_memo_cell(writer->type, field->name).store(field, std::memory_order_relaxed);
  return field->name;
}

// True when the integer fits the RANGE_* of its field.
static bool fits_range(uint8_t range, const json_integer &iv) {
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

static bool set_integer_value(json_parser &ps, zel_wmessage *writer, const field_def *field,
                              const json_integer &iv) {
  const uint64_t u = iv.negative ? 0 - iv.magnitude : iv.magnitude;
  if (zel_wmessage_integer(writer, name_of(writer, field), static_cast<uint32_t>(u),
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
static bool plain_integer(json_parser &ps, json_integer *iv) {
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
      if (fits_range(info.range, plain)) return set_integer_value(ps, writer, field, plain);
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
    if (zel_wmessage_real(writer, name_of(writer, field), v) != 0)
      return _zelL_fail(ps, "json write failed");
    return true;
  }
  json_integer iv{};
  if (!_zelL_read_integer(t.p, t.n, &iv)) return _zelL_fail(ps, "json expected an integer");
  if (!fits_range(info.range, iv)) return _zelL_fail(ps, "json integer out of range");
  ps.at = after;
  return set_integer_value(ps, writer, field, iv);
}

// Sets a string or bytes field from a JSON string.
static bool set_text(json_parser &ps, zel_wmessage *writer, const field_def *field) {
  json_text t{};
  const char *after = nullptr;
  if (!_zelL_read_value_string(ps, &t, &after)) return false;
  if (field->type == TYPE_BYTES && !_zelL_decode_base64(ps, t, &t)) return false;
  ps.at = after;
  if (t.n > INT32_MAX) return _zelL_fail(ps, "json string too long");
  const int32_t r = t.n == 0 ? zel_wmessage_string(writer, name_of(writer, field), "", 0)
                             : zel_wmessage_string(writer, name_of(writer, field), t.p,
                                                   static_cast<int32_t>(t.n));
  if (r != 0) return _zelL_fail(ps, "json write failed");
  return true;
}

static inline bool value_name_is(const char *value, json_text t) {
  return std::strncmp(value, t.p, t.n) == 0 && value[t.n] == '\0';
}

// The number of the enum value named by t, or false: through the key
// cache, else by comparing the values in order.
static bool enum_value(json_parser &ps, const enum_def *def, json_text t, int32_t *number) {
  if (def == nullptr || t.n == 0) return false;
  const uint64_t hash = _zelL_key_hash(def, t);
  json_key_entry &entry = _zelL_key_cell(ps, hash);
  const auto *cached = static_cast<const map_item *>(entry.item);
  if (entry.owner == def && entry.hash == hash &&
      value_name_is(static_cast<const char *>(cached->pointer), t)) {
    *number = cached->id;
    return true;
  }
  for (int32_t i = 0; i < def->value_count; ++i) {
    const char *value = static_cast<const char *>(def->values[i].pointer);
    if (value[0] == t.p[0] && value_name_is(value, t)) {
      entry = json_key_entry{def, hash, &def->values[i]};
      *number = def->values[i].id;
      return true;
    }
  }
  return false;
}

// Sets an enum field from a value name or a number. *skipped is set when
// the name is unknown and unknown values are ignored.
static bool set_enum(json_parser &ps, zel_wmessage *writer, const field_def *field, bool *skipped) {
  const char *at = ps.at;
  int32_t number = 0;
  if (_zelL_peek(ps) == '"') {
    json_text t{};
    if (!_zelL_read_string(ps, &t)) return false;
    if (!enum_value(ps, field->enum_type, t, &number)) {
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
    if (!_zelL_read_integer(t.p, t.n, &iv) || !fits_range(RANGE_INT32, iv)) {
      ps.at = at;
      return _zelL_fail(ps, "json enum number out of range");
    }
    number = static_cast<int32_t>(iv.negative ? 0 - iv.magnitude : iv.magnitude);
  }
  if (zel_wmessage_integer(writer, name_of(writer, field), static_cast<uint32_t>(number),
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
  if (zel_wmessage_integer(writer, name_of(writer, field), v ? 1 : 0, 0) != 0)
    return _zelL_fail(ps, "json write failed");
  return true;
}

// One value (not null, not an array of a repeated field) of `field`.
bool _zelL_parse_value(json_parser &ps, zel_wmessage *writer, const field_def *field,
                       bool *skipped) {
  switch (field->type) {
    case TYPE_MESSAGE: {
      if (field->message_type == nullptr)
        return _zelL_fail(ps, "json field of an unregistered type");
      zel_wmessage *child = zel_wmessage_message(writer, name_of(writer, field));
      if (child == nullptr) return _zelL_fail(ps, "json write failed");
      const uint8_t kind = _zelJ_wkt(field->message_type);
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

// True for a field whose JSON null is a value: google.protobuf.Value (null)
// and the NullValue enum.
static bool takes_null(const field_def *field) {
  if (field->type == TYPE_ENUM) return _zelJ_is_null_enum(field->enum_type);
  return field->type == TYPE_MESSAGE && field->message_type != nullptr &&
         _zelJ_wkt(field->message_type) == WKT_VALUE;
}

// null as the value of `field`: NullValue's 0, or a Value holding null.
static bool set_null(json_parser &ps, zel_wmessage *writer, const field_def *field) {
  if (!_zelL_literal(ps, "null", 4)) return false;
  if (field->type == TYPE_ENUM) {
    if (zel_wmessage_integer(writer, name_of(writer, field), 0, 0) != 0)
      return _zelL_fail(ps, "json write failed");
    return true;
  }
  zel_wmessage *child = zel_wmessage_message(writer, name_of(writer, field));
  if (child == nullptr || zel_wmessage_integer(child, "null_value", 0, 0) != 0)
    return _zelL_fail(ps, "json write failed");
  return true;
}

// One element of an array or one map value: null only where the field takes
// it (a Value, NullValue), else `null_error`.
static bool parse_element(json_parser &ps, zel_wmessage *writer, const field_def *field,
                          const char *null_error) {
  if (_zelL_peek(ps) == 'n')
    return takes_null(field) ? set_null(ps, writer, field) : _zelL_fail(ps, null_error);
  bool skipped = false;
  return _zelL_parse_value(ps, writer, field, &skipped);
}

bool _zelL_open_container(json_parser &ps, char open, const char *message) {
  if (_zelL_peek(ps) != open) return _zelL_fail(ps, message);
  if (ps.depth >= JSON_MAX_DEPTH) return _zelL_fail(ps, "json nested too deeply");
  ++ps.depth;
  ++ps.at;
  return true;
}

// After a member or element: true with *more when a ',' follows, true
// without when the container closes.
bool _zelL_next_member(json_parser &ps, char close, bool *more) {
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

// A map key text as the value of the entry's key field.
static bool set_map_key(json_parser &ps, zel_wmessage *entry, const field_def *key, json_text t) {
  if (key->type == TYPE_STRING) {
    const int32_t r = t.n == 0 ? zel_wmessage_string(entry, "key", "", 0)
                               : zel_wmessage_string(entry, "key", t.p, static_cast<int32_t>(t.n));
    return r == 0 || _zelL_fail(ps, "json write failed");
  }
  if (key->type == TYPE_BOOL) {
    const bool yes = t.n == 4 && std::memcmp(t.p, "true", 4) == 0;
    if (!yes && !(t.n == 5 && std::memcmp(t.p, "false", 5) == 0))
      return _zelL_fail(ps, "json invalid map key");
    return zel_wmessage_integer(entry, "key", yes ? 1 : 0, 0) == 0 ||
           _zelL_fail(ps, "json write failed");
  }
  // An integer key: a plain decimal integer, no fraction or exponent.
  json_integer iv{};
  const bool plain = t.n > 0 && std::strspn(t.p, "-0123456789") >= t.n;
  if (!plain || !_zelL_read_integer(t.p, t.n, &iv) ||
      !fits_range(_zelV_type_info(key->type).range, iv))
    return _zelL_fail(ps, "json invalid map key");
  return set_integer_value(ps, entry, key, iv);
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
        !enum_value(ps, value->enum_type, name, &number)) {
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
    zel_wmessage *entry = zel_wmessage_message(writer, name_of(writer, field));
    if (entry == nullptr) return _zelL_fail(ps, "json write failed");
    const char *after = ps.at;
    ps.at = at;
    if (!set_map_key(ps, entry, key, t)) return false;
    ps.at = after;
    if (!_zelL_expect(ps, ':', "json expected ':'")) return false;
    if (!parse_element(ps, entry, value, "json null map value") ||
        !_zelL_next_member(ps, '}', &more))
      return false;
  }
  return true;
}

static bool parse_array(json_parser &ps, zel_wmessage *writer, const field_def *field) {
  if (!_zelL_open_container(ps, '[', "json expected an array")) return false;
  if (_zelL_peek(ps) == ']') {
    ++ps.at;
    --ps.depth;
    return true;
  }
  for (bool more = true; more;) {
    if (!parse_element(ps, writer, field, "json null in an array") ||
        !_zelL_next_member(ps, ']', &more))
      return false;
  }
  return true;
}

// The value of a member whose field is known.
bool _zelL_parse_field(json_parser &ps, zel_wmessage *writer, const field_def *field) {
  const char c = _zelL_peek(ps);
  if (c == 'n' && !takes_null(field)) return _zelL_literal(ps, "null", 4);
  if (_zelP_is_repeated(field->label)) {
    if (c == 'n') return _zelL_literal(ps, "null", 4);
    const field_def *key = nullptr;
    const field_def *value = nullptr;
    if (_zelJ_map_entry(writer->type, field, &key, &value))
      return parse_map(ps, writer, field, key, value);
    return parse_array(ps, writer, field);
  }
  if (c == 'n') return set_null(ps, writer, field);
  bool skipped = false;
  return _zelL_parse_value(ps, writer, field, &skipped);
}
