// The JSON printer: a decoded message walked in field-number order straight
// from the reader's table, written into the caller's buffer with snprintf
// semantics. Numbers are formatted here (integers by hand, reals through
// number_text), strings escaped and checked as UTF-8 in one pass, and the
// well-known types take their own forms.
#include <cstdlib>
#include <cstring>

#include "alloc.h"
#include "field_names.h"
#include "json_print.h"
#include "print.h"
#include "rmessage.h"

static void print_message(json_printer &p, const zel_rmessage *message);

// A message value: a well-known type's own form or an object of fields.
void _zelO_print_sub(json_printer &p, const zel_rmessage *m) {
  if (p.depth >= JSON_MAX_DEPTH) return _zelO_fail(p, "json message nested too deeply");
  ++p.depth;
  const uint8_t kind = _zelJ_wkt(m->type);
  if (kind == WKT_NONE) {
    print_message(p, m);
  } else {
    _zelO_print_wkt(p, m, kind);
  }
  --p.depth;
}

// ---- fields ----

// A map key as a JSON object key: always a string.
static void put_map_key(json_printer &p, const field_def *key, const zel_value &value) {
  const uint8_t view = _zelV_type_info(key->type).view;
  if (view == VIEW_STRING) {
    const zel_slice text = _zelO_text_of(value);
    return _zelO_put_string(p, text.buffer, static_cast<size_t>(text.len));
  }
  _zelO_put_char(p, '"');
  if (view == VIEW_INTEGER && _zelV_type_info(key->type).range != RANGE_INT64 &&
      _zelV_type_info(key->type).range != RANGE_UINT64) {
    _zelO_print_scalar(p, key, value);
  } else if (_zelV_type_info(key->type).range == RANGE_INT64) {
    _zelO_put_signed(p, static_cast<int64_t>(uint64_t{value.i.hi} << 32 | value.i.low));
  } else if (view == VIEW_INTEGER) {
    _zelO_put_unsigned(p, uint64_t{value.i.hi} << 32 | value.i.low);
  }
  _zelO_put_char(p, '"');
}

static void print_value_of(json_printer &p, const field_def *field, const zel_value &value) {
  if (field->type == TYPE_MESSAGE) {
    const auto *sub = static_cast<const zel_rmessage *>(value.p.first);
    if (sub == nullptr) {
      // An absent message value of a map entry prints as its default.
      if (field->message_type == nullptr) return _zelO_put_literal(p, "{}");
      const zel_rmessage empty{field->message_type, nullptr, 0, 0, nullptr};
      return _zelO_print_sub(p, &empty);
    }
    return _zelO_print_sub(p, sub);
  }
  _zelO_print_scalar(p, field, value);
}

static map_key key_of(const field_def *key, const zel_value &value, int32_t index) {
  const field_type_info &info = _zelV_type_info(key->type);
  if (info.view == VIEW_STRING) {
    const zel_slice text = _zelO_text_of(value);
    return map_key{0, text.buffer != nullptr ? text.buffer : "", text.len, index};
  }
  constexpr uint64_t SIGN = uint64_t{1} << 63;
  const uint64_t u64 = uint64_t{value.i.hi} << 32 | value.i.low;
  switch (info.range) {
    case RANGE_INT32:
      return map_key{
          static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(value.i.low))) ^ SIGN,
          nullptr, 0, index};
    case RANGE_INT64:
      return map_key{u64 ^ SIGN, nullptr, 0, index};
    case RANGE_UINT32:
      return map_key{value.i.low, nullptr, 0, index};
    case RANGE_BOOL:
      return map_key{u64 != 0 ? 1u : 0u, nullptr, 0, index};
    default:
      return map_key{u64, nullptr, 0, index};
  }
}

static const zel_rmessage *entry_at(const reader_slot *slot, int32_t i) {
  return static_cast<const zel_rmessage *>(_zelR_element(slot->list, TYPE_MESSAGE, i)->p.first);
}

static const zel_value &key_value(const zel_rmessage *entry, const field_def *key) {
  const reader_slot *k = _zelO_present(entry, key);
  return k != nullptr ? k->value : key->default_value;
}

// Marks in `dropped` the entries whose key comes again later on the wire:
// as in a decoded map, the last entry of a key is the one that counts.
static void drop_repeated_keys(const reader_slot *slot, const field_def *key, uint8_t *dropped) {
  const int32_t count = slot->list.count;
  map_key fixed[64];
  map_key *keys = fixed;
  if (count > 64)
    keys = static_cast<map_key *>(_zelM_malloc(sizeof(map_key) * static_cast<size_t>(count)));
  for (int32_t i = 0; i < count; ++i) keys[i] = key_of(key, key_value(entry_at(slot, i), key), i);
  std::qsort(keys, static_cast<size_t>(count), sizeof(map_key), _zelT_by_key);
  for (int32_t i = 0; i + 1 < count; ++i) {
    map_key next = keys[i + 1];
    next.index = keys[i].index;
    if (_zelT_by_key(&keys[i], &next) == 0) dropped[keys[i].index] = 1;
  }
  if (keys != fixed) _zelM_free(keys);
}

// The entries of a map, in the order they came, each as "key":value; of
// entries with the same key only the last.
void _zelO_print_map_entries(json_printer &p, const reader_slot *slot, const field_def *key,
                             const field_def *value) {
  const int32_t count = slot->list.count;
  uint8_t fixed[64] = {};
  uint8_t *dropped = fixed;
  if (count > 64) {
    dropped = static_cast<uint8_t *>(_zelM_malloc(static_cast<size_t>(count)));
    std::memset(dropped, 0, static_cast<size_t>(count));
  }
  if (count > 1) drop_repeated_keys(slot, key, dropped);
  bool first = true;
  for (int32_t i = 0; i < count; ++i) {
    if (dropped[i] != 0) continue;
    if (!first) _zelO_put_char(p, ',');
    first = false;
    const zel_rmessage *entry = entry_at(slot, i);
    const reader_slot *v = _zelO_present(entry, value);
    put_map_key(p, key, key_value(entry, key));
    _zelO_put_char(p, ':');
    if (value->type == TYPE_MESSAGE) {
      zel_value sub{};
      sub.p.first = v != nullptr ? v->message : nullptr;
      print_value_of(p, value, sub);
    } else if (value->type == TYPE_ENUM && v == nullptr && value->enum_type == nullptr) {
      _zelO_put_literal(p, "0");
    } else {
      _zelO_print_scalar(p, value, v != nullptr ? v->value : value->default_value);
    }
  }
  if (dropped != fixed) _zelM_free(dropped);
}

static void put_key(json_printer &p, const field_def *field) {
  if (field->json_name != nullptr && !field->is_extension &&
      (p.options & ZEL_JSON_PROTO_NAMES) == 0) {
    // A declared JSON name may hold any text: escaped as a string value is.
    _zelO_put_string(p, field->json_name, std::strlen(field->json_name));
    _zelO_put_char(p, ':');
    return;
  }
  _zelO_put_char(p, '"');
  if (field->is_extension) {
    // An extension, by its full name.
    _zelO_put_char(p, '[');
    _zelO_put(p, field->name, std::strlen(field->name));
    _zelO_put_char(p, ']');
  } else if ((p.options & ZEL_JSON_PROTO_NAMES) != 0) {
    _zelO_put(p, field->name, std::strlen(field->name));
  } else {
    char name[128];
    const int32_t n = _zelJ_json_name(field->name, name, sizeof name);
    if (n >= 0) {
      _zelO_put(p, name, static_cast<size_t>(n));
    } else {
      // A name too long for the stack: written letter by letter.
      bool raise = false;
      for (const char *c = field->name; *c != '\0'; ++c) {
        if (*c == '_') {
          raise = true;
          continue;
        }
        _zelO_put_char(p, raise && *c >= 'a' && *c <= 'z' ? static_cast<char>(*c - 'a' + 'A') : *c);
        raise = false;
      }
    }
  }
  _zelO_put_literal(p, "\":");
}

// True for a singular field printed at its default under
// ZEL_JSON_PRINT_DEFAULTS: one without presence.
static bool prints_default(const field_def *field) { return field->implicit_presence; }

static void print_field(json_printer &p, const zel_rmessage *message, const field_def *declared,
                        const reader_slot *slot, bool *first) {
  const field_def *field = slot != nullptr ? slot->field : declared;
  if (field->type == TYPE_GROUP) return;
  if (!*first) _zelO_put_char(p, ',');
  *first = false;
  put_key(p, field);
  p.path[p.depth] = field->name;
  p.path[p.depth + 1] = nullptr;
  if (!_zelP_is_repeated(field->label)) {
    if (slot == nullptr) return _zelO_print_scalar(p, field, field->default_value);
    if (field->type == TYPE_MESSAGE) return _zelO_print_sub(p, slot->message);
    return _zelO_print_scalar(p, field, slot->value);
  }
  const field_def *key = nullptr;
  const field_def *value = nullptr;
  if (_zelJ_map_entry(message->type, field, &key, &value)) {
    _zelO_put_char(p, '{');
    if (slot != nullptr) _zelO_print_map_entries(p, slot, key, value);
    return _zelO_put_char(p, '}');
  }
  _zelO_put_char(p, '[');
  if (slot != nullptr) {
    for (int32_t i = 0; i < slot->list.count; ++i) {
      if (i > 0) _zelO_put_char(p, ',');
      const zel_value *element = _zelR_element(slot->list, field->type, i);
      if (field->type == TYPE_MESSAGE) {
        _zelO_print_sub(p, static_cast<const zel_rmessage *>(element->p.first));
      } else {
        zel_value v{};
        std::memcpy(&v, element, _zelR_stride(field->type));
        _zelO_print_scalar(p, field, v);
      }
    }
  }
  _zelO_put_char(p, ']');
}

// The entry of `field` when it is to be printed: present, and for a field
// without presence not at its zero value, which protobuf leaves out.
static inline const reader_slot *held(const zel_rmessage *message, const field_def *field) {
  const reader_slot *slot = _zelO_present(message, field);
  if (slot == nullptr || !field->implicit_presence || _zelP_is_repeated(field->label)) return slot;
  const uint8_t view = _zelV_type_info(field->type).view;
  if (view == VIEW_STRING || view == VIEW_BYTES)
    return _zelO_text_of(slot->value).len != 0 ? slot : nullptr;
  if (field->type == TYPE_ENUM) return slot->value.e.id != 0 ? slot : nullptr;
  // Integers, bools and reals: all bits zero (-0.0 is not zero here).
  return (slot->value.i.low | slot->value.i.hi) != 0 ? slot : nullptr;
}

// True for a field that ZEL_JSON_PRINT_DEFAULTS prints after the others:
// a singular message or a oneof member.
static bool prints_late(const field_def *field) {
  return !_zelP_is_repeated(field->label) &&
         (field->type == TYPE_MESSAGE || field->oneof_index >= 0);
}

// The fields of a message, in number order, without the braces; `first`
// is false when something is printed before them (an Any's "@type"). With
// ZEL_JSON_PRINT_DEFAULTS the fields without presence come first, present
// or not, then the singular messages and oneof members present, as
// libprotobuf orders them.
void _zelO_print_fields(json_printer &p, const zel_rmessage *message, bool first) {
  const message_def *type = message->type;
  if ((p.options & ZEL_JSON_PRINT_DEFAULTS) == 0) {
    for (int32_t i = 0; i < type->field_count; ++i) {
      const auto *field = static_cast<const field_def *>(type->sorted_fields[i].pointer);
      if (const reader_slot *slot = held(message, field))
        print_field(p, message, field, slot, &first);
    }
    return;
  }
  for (int32_t late = 0; late < 2; ++late) {
    for (int32_t i = 0; i < type->field_count; ++i) {
      const auto *field = static_cast<const field_def *>(type->sorted_fields[i].pointer);
      if (prints_late(field) != (late == 1)) continue;
      const reader_slot *slot = held(message, field);
      if (slot == nullptr && !_zelP_is_repeated(field->label) && !prints_default(field)) continue;
      print_field(p, message, field, slot, &first);
    }
  }
}

static void print_message(json_printer &p, const zel_rmessage *message) {
  _zelO_put_char(p, '{');
  _zelO_print_fields(p, message, true);
  _zelO_put_char(p, '}');
}

int64_t zel_rmessage_json(zel_rmessage *message, uint32_t options, char *buffer, int64_t size) {
  if (message == nullptr || message->type == nullptr) return -1;
  zel_registry *registry = message->type->registry;
  if ((options & ~(ZEL_JSON_PROTO_NAMES | ZEL_JSON_ENUMS_AS_NUMBERS | ZEL_JSON_PRINT_DEFAULTS)) !=
      0) {
    return _zelP_error(registry, "json print bad option", int64_t{-1});
  }
  json_printer p{};
  p.sink = print_sink{buffer, size > 0 && buffer != nullptr ? size : 0, 0};
  p.options = options;
  p.registry = registry;
  _zelO_print_sub(p, message);
  if (p.error != nullptr) {
    if (p.sink.size > 0) p.sink.buffer[0] = '\0';
    _zelP_set_error_detail(registry, p.error, "%s: field '%s' of %s", p.error, p.where,
                           message->type->key);
    return -1;
  }
  return _zelT_finish(&p.sink);
}
