// The JSON parser's well-known types: the forms of Timestamp, Duration,
// FieldMask, Struct, Value, ListValue, Any and the wrappers.
#include <cmath>
#include <cstring>

#include "alloc.h"
#include "json_parse.h"
#include "wmessage.h"

// ---- well-known types ----

static bool set_int(json_parser &ps, zel_wmessage *writer, const char *key, int64_t v) {
  const auto u = static_cast<uint64_t>(v);
  if (zel_wmessage_integer(writer, key, static_cast<uint32_t>(u), static_cast<uint32_t>(u >> 32)) !=
      0) {
    return _zelL_fail(ps, "json write failed");
  }
  return true;
}

// `count` decimal digits at s.
static bool digits_at(const char *s, size_t n, size_t at, size_t count, int64_t *out) {
  if (at + count > n) return false;
  int64_t v = 0;
  for (size_t i = 0; i < count; ++i) {
    const char c = s[at + i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *out = v;
  return true;
}

// A fraction ".d{1,9}" at s[*at]: its value in nanoseconds.
static bool fraction(const char *s, size_t n, size_t *at, int64_t *nanos) {
  *nanos = 0;
  if (*at >= n || s[*at] != '.') return true;
  ++*at;
  size_t count = 0;
  int64_t v = 0;
  while (*at < n && s[*at] >= '0' && s[*at] <= '9') {
    if (++count > 9) return false;
    v = v * 10 + (s[(*at)++] - '0');
  }
  if (count == 0) return false;
  for (size_t i = count; i < 9; ++i) v *= 10;
  *nanos = v;
  return true;
}

static bool parse_timestamp(json_parser &ps, zel_wmessage *writer) {
  json_text t{};
  const char *after = nullptr;
  if (!_zelL_read_value_string(ps, &t, &after)) return false;
  const char *s = t.p;
  const size_t n = t.n;
  int64_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, nanos = 0;
  if (n < 20 || !digits_at(s, n, 0, 4, &year) || s[4] != '-' || !digits_at(s, n, 5, 2, &month) ||
      s[7] != '-' || !digits_at(s, n, 8, 2, &day) || s[10] != 'T' ||
      !digits_at(s, n, 11, 2, &hour) || s[13] != ':' || !digits_at(s, n, 14, 2, &minute) ||
      s[16] != ':' || !digits_at(s, n, 17, 2, &second)) {
    return _zelL_fail(ps, "json invalid timestamp");
  }
  size_t i = 19;
  if (!fraction(s, n, &i, &nanos)) return _zelL_fail(ps, "json invalid timestamp");
  int64_t offset = 0;
  if (i < n && s[i] == 'Z') {
    ++i;
  } else if (i < n && (s[i] == '+' || s[i] == '-')) {
    int64_t oh = 0, om = 0;
    if (!digits_at(s, n, i + 1, 2, &oh) || i + 3 >= n || s[i + 3] != ':' ||
        !digits_at(s, n, i + 4, 2, &om) || oh > 23 || om > 59) {
      return _zelL_fail(ps, "json invalid timestamp");
    }
    offset = (oh * 60 + om) * 60 * (s[i] == '+' ? 1 : -1);
    i += 6;
  } else {
    return _zelL_fail(ps, "json invalid timestamp");
  }
  static constexpr int32_t DAYS[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (i != n || year < 1 || month < 1 || month > 12 || day < 1 || day > DAYS[month - 1] ||
      (month == 2 && day == 29 && !leap) || hour > 23 || minute > 59 || second > 59) {
    return _zelL_fail(ps, "json invalid timestamp");
  }
  const int64_t seconds =
      _zelJ_days_from_civil(year, static_cast<int32_t>(month), static_cast<int32_t>(day)) * 86400 +
      hour * 3600 + minute * 60 + second - offset;
  if (seconds < JSON_TIMESTAMP_MIN || seconds > JSON_TIMESTAMP_MAX)
    return _zelL_fail(ps, "json timestamp out of range");
  ps.at = after;
  return set_int(ps, writer, "seconds", seconds) && set_int(ps, writer, "nanos", nanos);
}

static bool parse_duration(json_parser &ps, zel_wmessage *writer) {
  json_text t{};
  const char *after = nullptr;
  if (!_zelL_read_value_string(ps, &t, &after)) return false;
  const char *s = t.p;
  const size_t n = t.n;
  size_t i = 0;
  const bool negative = n > 0 && s[0] == '-';
  if (negative) ++i;
  int64_t seconds = 0;
  size_t digits = 0;
  while (i < n && s[i] >= '0' && s[i] <= '9') {
    if (++digits > 12) return _zelL_fail(ps, "json duration out of range");
    seconds = seconds * 10 + (s[i++] - '0');
  }
  int64_t nanos = 0;
  if (digits == 0 || !fraction(s, n, &i, &nanos) || i + 1 != n || s[i] != 's')
    return _zelL_fail(ps, "json invalid duration");
  if (seconds > JSON_DURATION_MAX) return _zelL_fail(ps, "json duration out of range");
  if (negative) {
    seconds = -seconds;
    nanos = -nanos;
  }
  ps.at = after;
  return set_int(ps, writer, "seconds", seconds) && set_int(ps, writer, "nanos", nanos);
}

// "a.bC,d" -> paths "a.b_c" and "d".
static bool parse_field_mask(json_parser &ps, zel_wmessage *writer) {
  json_text t{};
  const char *after = nullptr;
  if (!_zelL_read_value_string(ps, &t, &after)) return false;
  // The snake_case paths take at most twice the bytes; t may lie in the
  // scratch buffer, so the paths are built in a block of their own.
  auto *out = static_cast<char *>(_zelM_malloc(t.n * 2 + 1));
  size_t start = 0;
  size_t o = 0;
  bool ok = true;
  for (size_t i = 0; i <= t.n && ok; ++i) {
    if (i == t.n || t.p[i] == ',') {
      if (i == t.n && t.n == 0) break;
      const int32_t r = o == start ? zel_wmessage_string(writer, "paths", "", 0)
                                   : zel_wmessage_string(writer, "paths", out + start,
                                                         static_cast<int32_t>(o - start));
      if (r != 0) ok = _zelL_fail(ps, "json write failed");
      start = o;
      continue;
    }
    const char c = t.p[i];
    if (c == '_') {
      ok = _zelL_fail(ps, "json invalid field mask");
    } else if (c >= 'A' && c <= 'Z') {
      out[o++] = '_';
      out[o++] = static_cast<char>(c - 'A' + 'a');
    } else {
      out[o++] = c;
    }
  }
  _zelM_free(out);
  if (ok) ps.at = after;
  return ok;
}

static bool parse_json_value(json_parser &ps, zel_wmessage *writer);

static bool parse_struct(json_parser &ps, zel_wmessage *writer) {
  if (!_zelL_open_container(ps, '{', "json expected an object")) return false;
  if (_zelL_peek(ps) == '}') {
    ++ps.at;
    --ps.depth;
    return true;
  }
  for (bool more = true; more;) {
    json_text t{};
    if (!_zelL_read_string(ps, &t)) return false;
    zel_wmessage *entry = zel_wmessage_message(writer, "fields");
    if (entry == nullptr) return _zelL_fail(ps, "json write failed");
    const int32_t r = t.n == 0 ? zel_wmessage_string(entry, "key", "", 0)
                               : zel_wmessage_string(entry, "key", t.p, static_cast<int32_t>(t.n));
    if (r != 0) return _zelL_fail(ps, "json write failed");
    if (!_zelL_expect(ps, ':', "json expected ':'")) return false;
    zel_wmessage *value = zel_wmessage_message(entry, "value");
    if (value == nullptr) return _zelL_fail(ps, "json write failed");
    if (!parse_json_value(ps, value) || !_zelL_next_member(ps, '}', &more)) return false;
  }
  return true;
}

static bool parse_list_value(json_parser &ps, zel_wmessage *writer) {
  if (!_zelL_open_container(ps, '[', "json expected an array")) return false;
  if (_zelL_peek(ps) == ']') {
    ++ps.at;
    --ps.depth;
    return true;
  }
  for (bool more = true; more;) {
    zel_wmessage *value = zel_wmessage_message(writer, "values");
    if (value == nullptr) return _zelL_fail(ps, "json write failed");
    if (!parse_json_value(ps, value) || !_zelL_next_member(ps, ']', &more)) return false;
  }
  return true;
}

// Any JSON value as a google.protobuf.Value.
static bool parse_json_value(json_parser &ps, zel_wmessage *writer) {
  json_text t{};
  switch (_zelL_peek(ps)) {
    case 'n':
      return _zelL_literal(ps, "null", 4) && set_int(ps, writer, "null_value", 0);
    case 't':
      return _zelL_literal(ps, "true", 4) && set_int(ps, writer, "bool_value", 1);
    case 'f':
      return _zelL_literal(ps, "false", 5) && set_int(ps, writer, "bool_value", 0);
    case '"':
      if (!_zelL_read_string(ps, &t)) return false;
      if ((t.n == 0 ? zel_wmessage_string(writer, "string_value", "", 0)
                    : zel_wmessage_string(writer, "string_value", t.p,
                                          static_cast<int32_t>(t.n))) != 0) {
        return _zelL_fail(ps, "json write failed");
      }
      return true;
    case '{': {
      zel_wmessage *child = zel_wmessage_message(writer, "struct_value");
      return child != nullptr ? parse_struct(ps, child) : _zelL_fail(ps, "json write failed");
    }
    case '[': {
      zel_wmessage *child = zel_wmessage_message(writer, "list_value");
      return child != nullptr ? parse_list_value(ps, child) : _zelL_fail(ps, "json write failed");
    }
    case '\0':
      return _zelL_fail(ps, "json unexpected end of input");
    default: {
      const char *at = ps.at;
      if (!_zelL_number_text(ps, &t)) return false;
      const double v = _zelL_read_real(t.p, t.n);
      if (std::isinf(v)) {
        ps.at = at;
        return _zelL_fail(ps, "json number out of range");
      }
      if (zel_wmessage_real(writer, "number_value", v) != 0)
        return _zelL_fail(ps, "json write failed");
      return true;
    }
  }
}

// The first pass over an Any's members (after its "{"): the "@type" URL,
// copied into a block of its own (null when there is none). ps.at ends
// past the object.
static bool find_type_url(json_parser &ps, char **url, size_t *url_len) {
  *url = nullptr;
  for (bool more = true; more;) {
    json_text key{};
    if (!_zelL_read_string(ps, &key) || !_zelL_expect(ps, ':', "json expected ':'")) return false;
    if (key.n == 5 && std::memcmp(key.p, "@type", 5) == 0 && *url == nullptr) {
      json_text t{};
      if (!_zelL_read_string(ps, &t)) return false;
      *url = static_cast<char *>(_zelM_malloc(t.n + 1));
      std::memcpy(*url, t.p, t.n);
      (*url)[t.n] = '\0';
      *url_len = t.n;
    } else if (!_zelL_skip_value(ps)) {
      return false;
    }
    if (!_zelL_next_member(ps, '}', &more)) return false;
  }
  return true;
}

// The members of an Any holding a well-known type of kind `kind`: "@type"
// and "value", the type's own form.
static bool parse_any_value(json_parser &ps, zel_wmessage *inner, uint8_t kind) {
  bool have_value = false;
  for (bool more = true; more;) {
    json_text key{};
    if (!_zelL_read_string(ps, &key) || !_zelL_expect(ps, ':', "json expected ':'")) return false;
    if (key.n == 5 && std::memcmp(key.p, "@type", 5) == 0) {
      if (!_zelL_skip_value(ps)) return false;
    } else if (key.n == 5 && std::memcmp(key.p, "value", 5) == 0 && !have_value) {
      have_value = true;
      if (!_zelL_parse_special(ps, inner, kind)) return false;
    } else {
      return _zelL_fail(ps, "json unknown field in Any");
    }
    if (!_zelL_next_member(ps, '}', &more)) return false;
  }
  return have_value || _zelL_fail(ps, "json Any without value");
}

// The packed message of an Any (its members at ps.at) into `writer`, the
// Any: read as the type `url` names into a writer of its own, whose bytes
// become the Any's value.
static bool parse_any_content(json_parser &ps, zel_wmessage *writer, const char *url,
                              size_t url_len) {
  const char *name = url;
  for (size_t i = 0; i < url_len; ++i) {
    if (url[i] == '/') name = url + i + 1;
  }
  if (name == url) return _zelL_fail(ps, "json Any type URL without a type name");
  message_def *type = _zelP_get_message(ps.registry, name);
  if (type == nullptr) return _zelL_fail(ps, "json Any type not registered");
  zel_wmessage *inner = zel_wmessage_new(ps.registry, name);
  static_cast<void>(zel_wmessage_options(inner, ZEL_WMESSAGE_MARK_PRESENT));
  // Empty's fields, none, stand beside "@type" as any message's do.
  const uint8_t kind = _zelJ_wkt(type);
  bool ok = kind == WKT_NONE || kind == WKT_EMPTY ? _zelL_parse_members(ps, inner, true)
                                                  : parse_any_value(ps, inner, kind);
  if (ok) {
    zel_slice bytes{};
    zel_wmessage_buffer(inner, &bytes);
    ok = (zel_wmessage_string(writer, "type_url", url, static_cast<int32_t>(url_len)) == 0 &&
          (bytes.len == 0 || zel_wmessage_string(writer, "value", bytes.buffer, bytes.len) == 0)) ||
         _zelL_fail(ps, "json write failed");
  }
  zel_wmessage_delete(inner);
  return ok;
}

// An Any: "@type" is found first wherever it stands in the object, then the
// object is read again as the type it names.
static bool parse_any(json_parser &ps, zel_wmessage *writer) {
  if (!_zelL_open_container(ps, '{', "json expected an object")) return false;
  const char *members = ps.at;
  const int32_t depth = ps.depth;
  if (_zelL_peek(ps) == '}') {
    ++ps.at;
    --ps.depth;
    return true;
  }
  char *url = nullptr;
  size_t url_len = 0;
  bool ok = find_type_url(ps, &url, &url_len);
  const char *after = ps.at;
  if (ok) {
    ps.at = members;
    ps.depth = depth;
    ok = url != nullptr ? parse_any_content(ps, writer, url, url_len)
                        : _zelL_fail(ps, "json Any without @type");
    if (ok) ps.at = after;
  }
  _zelM_free(url);
  return ok;
}

bool _zelL_parse_special(json_parser &ps, zel_wmessage *writer, uint8_t kind) {
  const field_def *field = nullptr;
  switch (kind) {
    case WKT_ANY:
      return parse_any(ps, writer);
    case WKT_TIMESTAMP:
      return parse_timestamp(ps, writer);
    case WKT_DURATION:
      return parse_duration(ps, writer);
    case WKT_FIELD_MASK:
      return parse_field_mask(ps, writer);
    case WKT_STRUCT:
      return parse_struct(ps, writer);
    case WKT_VALUE:
      return parse_json_value(ps, writer);
    case WKT_LIST_VALUE:
      return parse_list_value(ps, writer);
    case WKT_EMPTY:
      return _zelL_parse_message(ps, writer, false);
    default:
      // A wrapper: the bare value of its field 1.
      field = _zelP_field_by_number(writer->type, 1);
      if (field == nullptr || _zelP_is_repeated(field->label) || field->type == TYPE_MESSAGE)
        return _zelL_fail(ps, "json bad wrapper type");
      if (_zelL_peek(ps) == 'n') return _zelL_fail(ps, "json null wrapper value");
      bool skipped = false;
      return _zelL_parse_value(ps, writer, field, WKT_NONE, &skipped);
  }
}
