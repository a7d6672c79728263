// The JSON printer's well-known types: Timestamp, Duration, FieldMask,
// Struct, Value, ListValue, Any and the wrappers in their own forms.
#include <cstring>

#include "alloc.h"
#include "json_print.h"
#include "rmessage.h"

// The value of field `number` of a message, or the field's default; null
// when the type has no such field.
static const zel_value *value_of(const zel_rmessage *message, int32_t number,
                                 const field_def **out) {
  const field_def *field = _zelP_field_by_number(message->type, number);
  *out = field;
  if (field == nullptr) return nullptr;
  if (const reader_slot *slot = _zelO_present(message, field)) {
    *out = slot->field;
    if (!_zelP_is_repeated(slot->field->label)) return &slot->value;
  }
  return &field->default_value;
}

static int64_t int64_of(const zel_rmessage *message, int32_t number) {
  const field_def *field = nullptr;
  const zel_value *v = value_of(message, number, &field);
  if (v == nullptr || _zelV_type_info(field->type).view != VIEW_INTEGER) return 0;
  if (_zelV_type_info(field->type).range == RANGE_INT32) return static_cast<int32_t>(v->i.low);
  return static_cast<int64_t>(uint64_t{v->i.hi} << 32 | v->i.low);
}

static zel_slice text_field(const zel_rmessage *message, int32_t number) {
  const field_def *field = nullptr;
  const zel_value *v = value_of(message, number, &field);
  if (v == nullptr) return zel_slice{nullptr, 0};
  const uint8_t view = _zelV_type_info(field->type).view;
  if (view != VIEW_STRING && view != VIEW_BYTES) return zel_slice{nullptr, 0};
  return _zelO_text_of(*v);
}

// ---- well-known types ----

static void put_nanos(json_printer &p, int32_t nanos) {
  if (nanos == 0) return;
  char text[10];
  text[0] = '.';
  int32_t v = nanos;
  for (int32_t i = 9; i >= 1; --i) {
    text[i] = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  const size_t n = nanos % 1000000 == 0 ? 4 : nanos % 1000 == 0 ? 7 : 10;
  _zelO_put(p, text, n);
}

static void put_padded(char *at, int64_t v, int32_t width) {
  for (int32_t i = width - 1; i >= 0; --i) {
    at[i] = static_cast<char>('0' + v % 10);
    v /= 10;
  }
}

static void print_timestamp(json_printer &p, const zel_rmessage *m) {
  const int64_t seconds = int64_of(m, 1);
  const int64_t nanos = int64_of(m, 2);
  if (seconds < JSON_TIMESTAMP_MIN || seconds > JSON_TIMESTAMP_MAX)
    return _zelO_fail(p, "json timestamp out of range");
  if (nanos < 0 || nanos > 999999999) return _zelO_fail(p, "json timestamp nanos out of range");
  const int64_t days = (seconds >= 0 ? seconds : seconds - 86399) / 86400;
  const int64_t in_day = seconds - days * 86400;
  int64_t year = 0;
  int32_t month = 0, day = 0;
  _zelJ_civil_from_days(days, &year, &month, &day);
  char text[21] = "\"0000-00-00T00:00:00";
  put_padded(text + 1, year, 4);
  put_padded(text + 6, month, 2);
  put_padded(text + 9, day, 2);
  put_padded(text + 12, in_day / 3600, 2);
  put_padded(text + 15, in_day / 60 % 60, 2);
  put_padded(text + 18, in_day % 60, 2);
  _zelO_put(p, text, 20);
  put_nanos(p, static_cast<int32_t>(nanos));
  _zelO_put_literal(p, "Z\"");
}

static void print_duration(json_printer &p, const zel_rmessage *m) {
  const int64_t seconds = int64_of(m, 1);
  const int64_t nanos = int64_of(m, 2);
  if (seconds < -JSON_DURATION_MAX || seconds > JSON_DURATION_MAX)
    return _zelO_fail(p, "json duration out of range");
  if (nanos < -999999999 || nanos > 999999999 || (seconds > 0 && nanos < 0) ||
      (seconds < 0 && nanos > 0)) {
    return _zelO_fail(p, "json duration nanos out of range");
  }
  _zelO_put_char(p, '"');
  if (seconds < 0 || nanos < 0) _zelO_put_char(p, '-');
  _zelO_put_unsigned(p, static_cast<uint64_t>(seconds < 0 ? -seconds : seconds));
  put_nanos(p, static_cast<int32_t>(nanos < 0 ? -nanos : nanos));
  _zelO_put_literal(p, "s\"");
}

// One path from snake_case to lowerCamel, appended at `out`; the position
// after it, or null for a path that would not come back the same way (an
// upper-case letter, "_" before anything but a lower-case letter).
static char *camel_path(zel_slice path, char *out) {
  for (int32_t j = 0; j < path.len; ++j) {
    char c = path.buffer[j];
    if (c >= 'A' && c <= 'Z') return nullptr;
    if (c == '_') {
      if (j + 1 >= path.len || path.buffer[j + 1] < 'a' || path.buffer[j + 1] > 'z') return nullptr;
      c = static_cast<char>(path.buffer[++j] - 'a' + 'A');
    }
    *out++ = c;
  }
  return out;
}

// The paths joined by commas, each in lowerCamel, as one JSON string (so
// escaped and held to UTF-8 like any other).
static void print_field_mask(json_printer &p, const zel_rmessage *m) {
  const field_def *field = _zelP_field_by_number(m->type, 1);
  const reader_slot *slot = field != nullptr ? _zelO_present(m, field) : nullptr;
  if (slot == nullptr || !_zelP_is_repeated(slot->field->label) ||
      slot->field->type != TYPE_STRING) {
    return _zelO_put_literal(p, "\"\"");
  }
  size_t total = 0;
  for (int32_t i = 0; i < slot->list.count; ++i)
    total += static_cast<size_t>(_zelO_text_of(*_zelR_element(slot->list, TYPE_STRING, i)).len) + 1;
  char fixed[256];
  char *text = total <= sizeof fixed ? fixed : static_cast<char *>(_zelM_malloc(total));
  char *at = text;
  for (int32_t i = 0; i < slot->list.count && at != nullptr; ++i) {
    if (i > 0) *at++ = ',';
    at = camel_path(_zelO_text_of(*_zelR_element(slot->list, TYPE_STRING, i)), at);
  }
  if (at == nullptr) {
    _zelO_fail(p, "json field mask path not in snake case");
  } else {
    _zelO_put_string(p, text, static_cast<size_t>(at - text));
  }
  if (text != fixed) _zelM_free(text);
}

static void print_struct(json_printer &p, const zel_rmessage *m);
static void print_list_value(json_printer &p, const zel_rmessage *m);

static void print_value_wkt(json_printer &p, const zel_rmessage *m) {
  // Value's oneof `kind`: the field present with the highest number on the
  // wire is the one set; the reader keeps each, so the last in number order
  // is taken when several came.
  const reader_slot *set = nullptr;
  for (int32_t i = 0; i < m->type->field_count; ++i) {
    const auto *field = static_cast<const field_def *>(m->type->sorted_fields[i].pointer);
    if (const reader_slot *slot = _zelO_present(m, field)) set = slot;
  }
  if (set == nullptr) return _zelO_fail(p, "json Value has no kind");
  const field_def *field = set->field;
  switch (field->number) {
    case 1:
      return _zelO_put_literal(p, "null");
    case 2:
      if (!(set->value.real - set->value.real == 0.0))
        return _zelO_fail(p, "json Value number not finite");
      return _zelO_put_real(p, set->value.real, false);
    case 5:
      return field->type == TYPE_MESSAGE ? print_struct(p, set->message)
                                         : _zelO_fail(p, "json bad Value");
    case 6:
      return field->type == TYPE_MESSAGE ? print_list_value(p, set->message)
                                         : _zelO_fail(p, "json bad Value");
    default:
      if (field->type == TYPE_MESSAGE || _zelP_is_repeated(field->label))
        return _zelO_fail(p, "json bad Value");
      return _zelO_print_scalar(p, field, set->value);
  }
}

static void print_list_value(json_printer &p, const zel_rmessage *m) {
  const field_def *field = _zelP_field_by_number(m->type, 1);
  const reader_slot *slot = field != nullptr ? _zelO_present(m, field) : nullptr;
  _zelO_put_char(p, '[');
  if (slot != nullptr && _zelP_is_repeated(slot->field->label) &&
      slot->field->type == TYPE_MESSAGE) {
    for (int32_t i = 0; i < slot->list.count; ++i) {
      if (i > 0) _zelO_put_char(p, ',');
      _zelO_print_sub(p, static_cast<const zel_rmessage *>(
                             _zelR_element(slot->list, TYPE_MESSAGE, i)->p.first));
    }
  }
  _zelO_put_char(p, ']');
}

static void print_struct(json_printer &p, const zel_rmessage *m) {
  const field_def *field = _zelP_field_by_number(m->type, 1);
  const reader_slot *slot = field != nullptr ? _zelO_present(m, field) : nullptr;
  const field_def *key = nullptr;
  const field_def *value = nullptr;
  if (slot == nullptr || !_zelJ_map_entry(m->type, slot->field, &key, &value))
    return _zelO_put_literal(p, "{}");
  _zelO_put_char(p, '{');
  _zelO_print_map_entries(p, slot, key, value);
  _zelO_put_char(p, '}');
}

// The fields of an Any's packed message, or its well-known form as "value".
static void print_any(json_printer &p, const zel_rmessage *m) {
  const zel_slice url = text_field(m, 1);
  const zel_slice bytes = text_field(m, 2);
  if (url.len == 0 && bytes.len == 0) return _zelO_put_literal(p, "{}");
  const char *slash = nullptr;
  for (int32_t i = url.len - 1; i >= 0 && slash == nullptr; --i) {
    if (url.buffer[i] == '/') slash = url.buffer + i;
  }
  if (slash == nullptr) return _zelO_fail(p, "json Any type URL without a type name");
  // The type name after the last "/", as a zero-terminated copy.
  char name[256];
  const auto name_len = static_cast<size_t>(url.buffer + url.len - slash - 1);
  if (name_len >= sizeof name) return _zelO_fail(p, "json Any type not registered");
  std::memcpy(name, slash + 1, name_len);
  name[name_len] = '\0';
  message_def *type = _zelP_get_message(m->type->registry, name);
  if (type == nullptr) return _zelO_fail(p, "json Any type not registered");
  zel_slice content{bytes.buffer, bytes.len};
  zel_rmessage *inner = zel_rmessage_new(m->type->registry, name, &content);
  if (inner == nullptr) return _zelO_fail(p, "json Any value does not decode");
  _zelO_put_literal(p, "{\"@type\":");
  _zelO_put_string(p, url.buffer, static_cast<size_t>(url.len));
  // Empty's form is an object of no fields: like any other message, its
  // (absent) fields stand beside "@type".
  const uint8_t kind = _zelJ_wkt(type);
  if (kind != WKT_NONE && kind != WKT_EMPTY) {
    _zelO_put_literal(p, ",\"value\":");
    _zelO_print_sub(p, inner);
    _zelO_put_char(p, '}');
  } else {
    // The packed message's fields follow "@type" in the same object, one
    // level of nesting with it.
    _zelO_print_fields(p, inner, false);
    _zelO_put_char(p, '}');
  }
  zel_rmessage_delete(inner);
}

void _zelO_print_wkt(json_printer &p, const zel_rmessage *m, uint8_t kind) {
  switch (kind) {
    case WKT_ANY:
      return print_any(p, m);
    case WKT_TIMESTAMP:
      return print_timestamp(p, m);
    case WKT_DURATION:
      return print_duration(p, m);
    case WKT_FIELD_MASK:
      return print_field_mask(p, m);
    case WKT_STRUCT:
      return print_struct(p, m);
    case WKT_VALUE:
      return print_value_wkt(p, m);
    case WKT_LIST_VALUE:
      return print_list_value(p, m);
    case WKT_EMPTY:
      return _zelO_put_literal(p, "{}");
    default: {
      // A wrapper: its field 1 in its own form, the default when absent.
      const field_def *field = nullptr;
      const zel_value *v = value_of(m, 1, &field);
      if (v == nullptr || field->type == TYPE_MESSAGE || _zelP_is_repeated(field->label))
        return _zelO_fail(p, "json bad wrapper");
      return _zelO_print_scalar(p, field, *v);
    }
  }
}
