// The text format parser. One pass over the text, by recursive descent, with
// the lexer folded in: each value is encoded at once into a scratch buffer as
// an item (its key and value bytes, or a packed element's value bytes), and
// when a message closes its items are put in field-number order (a stable
// order: equal numbers keep their order in the text), checked (a singular
// field or a oneof given twice, a required field missing) and written as the
// message's content in place of the items' bytes. What comes out is the
// encoding libprotobuf gives for what its TextFormat parser reads.
//
// The input is untrusted: every byte is read through bounds-checked cursor
// steps, nesting stops at ZEL_TEXT_MAX_DEPTH, and each input byte costs a
// bounded amount of work and memory (a message's bytes move once per
// enclosing message, at most ZEL_TEXT_MAX_DEPTH times).
#include "text_parse.h"

#include <cstdlib>
#include <cstring>

#include "alloc.h"
#include "print.h"
#include "rmessage.h"
#include "text_lex.h"
#include "varint.h"

// ---- messages ----

// The required fields of `type`, from the parser's table (found on first
// need).
static const required_entry &required_of(text_parser *P, const message_def *type) {
  if (2 * (P->required_used + 1) > P->required_size) {
    required_entry *old = P->required;
    const size_t old_size = P->required_size;
    P->required_size = old_size == 0 ? 16 : 2 * old_size;
    P->required =
        static_cast<required_entry *>(_zelM_malloc(sizeof(required_entry) * P->required_size));
    for (size_t i = 0; i < P->required_size; ++i)
      P->required[i] = required_entry{nullptr, 0, nullptr};
    for (size_t i = 0; i < old_size; ++i) {
      if (old[i].type == nullptr) continue;
      size_t h = (reinterpret_cast<uintptr_t>(old[i].type) >> 4) & (P->required_size - 1);
      while (P->required[h].type != nullptr) h = (h + 1) & (P->required_size - 1);
      P->required[h] = old[i];
    }
    _zelM_free(old);
  }
  size_t h = (reinterpret_cast<uintptr_t>(type) >> 4) & (P->required_size - 1);
  while (P->required[h].type != nullptr) {
    if (P->required[h].type == type) return P->required[h];
    h = (h + 1) & (P->required_size - 1);
  }
  required_entry &entry = P->required[h];
  entry.type = type;
  ++P->required_used;
  for (int32_t i = 0; i < type->field_count; ++i) {
    const auto *f = static_cast<const field_def *>(type->sorted_fields[i].pointer);
    if (f->label == FIELD_REQUIRED) ++entry.count;
  }
  if (entry.count > 0) {
    // NOLINTNEXTLINE(bugprone-sizeof-expression): a table of pointers
    const size_t bytes = sizeof(const field_def *) * static_cast<size_t>(entry.count);
    entry.fields = static_cast<const field_def **>(_zelM_malloc(bytes));
    int32_t k = 0;
    for (int32_t i = 0; i < type->field_count; ++i) {
      const auto *f = static_cast<const field_def *>(type->sorted_fields[i].pointer);
      if (f->label == FIELD_REQUIRED) entry.fields[k++] = f;
    }
  }
  return entry;
}

static int by_number_then_seq(const void *a, const void *b) {
  const auto *x = static_cast<const text_item *>(a);
  const auto *y = static_cast<const text_item *>(b);
  if (x->field->number != y->field->number) return x->field->number < y->field->number ? -1 : 1;
  return x->seq < y->seq ? -1 : x->seq > y->seq;
}

// Fails when two items of `n` (in number order) are members of one oneof.
static bool check_oneofs(text_parser *P, const message_def *type, const text_item *items,
                         size_t n) {
  size_t count = 0;  // the oneofs seen, at P->oneofs
  for (size_t i = 0; i < n; ++i) {
    const field_def *f = items[i].field;
    if (f->oneof_index < 0) continue;
    size_t k = 0;
    while (k < count && P->oneofs[k] != f->oneof_index) ++k;
    if (k == count) {
      if (P->oneof_capacity <= count)
        P->oneofs = static_cast<int32_t *>(
            _zelL_grow(P->oneofs, &P->oneof_capacity, count + 1, sizeof(int32_t)));
      P->oneofs[count++] = f->oneof_index;
      continue;
    }
    // Another member came before in number order: name the later in the text.
    const text_item *other = items;
    while (other->field->oneof_index != f->oneof_index) ++other;
    const text_item *later = other->seq > items[i].seq ? other : &items[i];
    const text_item *earlier = later == other ? &items[i] : other;
    return _zelL_fail(P, "text_parse oneof given twice", P->start + later->at,
                      "field '%s' of %s shares a oneof with '%s'", later->field->name, type->key,
                      earlier->field->name);
  }
  return true;
}

// Fails when a required field of `type` has no item among the `n` (in
// number order).
static bool check_required(text_parser *P, const message_def *type, const text_item *items,
                           size_t n, const char *close_at) {
  if (P->partial) return true;
  const required_entry &req = required_of(P, type);
  size_t i = 0;
  for (int32_t k = 0; k < req.count; ++k) {
    const field_def *f = req.fields[k];
    while (i < n && items[i].field->number < f->number) ++i;
    if (i == n || items[i].field->number != f->number) {
      return _zelL_fail(P, "text_parse required field missing", close_at,
                        "required field '%s' of %s is not given", f->name, type->key);
    }
  }
  return true;
}

// Puts the items from `first` on in field-number order and checks them: a
// field that is not repeated given twice, two members of one oneof, a
// required field missing (`close_at` is where the message ends).
static bool order_and_check(text_parser *P, const message_def *type, size_t first,
                            const char *close_at) {
  text_item *items = P->items + first;
  const size_t n = P->item_count - first;
  bool sorted = true;
  for (size_t i = 1; i < n && sorted; ++i)
    sorted = items[i - 1].field->number <= items[i].field->number;
  if (!sorted) std::qsort(items, n, sizeof(text_item), by_number_then_seq);
  for (size_t i = 1; i < n; ++i) {
    const field_def *f = items[i].field;
    if (items[i - 1].field == f && !_zelP_is_repeated(f->label) &&
        (items[i - 1].flags & ITEM_ZERO) == 0) {
      return _zelL_fail(P, "text_parse field given twice", P->start + items[i].at,
                        "field '%s' of %s is not repeated", f->name, type->key);
    }
  }
  return check_oneofs(P, type, items, n) && check_required(P, type, items, n, close_at);
}

// The size of the content that the `n` items (in number order) make:
// packed runs, adjacent now, get one key and length.
static size_t content_size(const text_item *items, size_t n) {
  size_t total = 0;
  for (size_t i = 0; i < n;) {
    if ((items[i].flags & ITEM_PACKED) == 0) {
      total += items[i].length;
      ++i;
      continue;
    }
    size_t run = 0;
    const field_def *f = items[i].field;
    for (; i < n && items[i].field == f; ++i) run += items[i].length;
    total += _zelL_varint_size(_zelV_make_key(f->number, WIRETYPE_LENGTH_DELIMITED)) +
             _zelL_varint_size(run) + run;
  }
  return total;
}

// Writes the content of the `n` items at `out` and returns its end.
static uint8_t *write_content(const text_parser *P, const text_item *items, size_t n,
                              uint8_t *out) {
  for (size_t i = 0; i < n;) {
    if ((items[i].flags & ITEM_PACKED) == 0) {
      // A zero value without presence has no bytes (and maybe no buffer).
      if (items[i].length != 0) std::memcpy(out, P->bytes + items[i].offset, items[i].length);
      out += items[i].length;
      ++i;
      continue;
    }
    const field_def *f = items[i].field;
    size_t run = 0;
    for (size_t j = i; j < n && items[j].field == f; ++j) run += items[j].length;
    out += _zelV_encode32(_zelV_make_key(f->number, WIRETYPE_LENGTH_DELIMITED), out);
    out += _zelV_encode32(static_cast<uint32_t>(run), out);
    for (; i < n && items[i].field == f; ++i) {
      std::memcpy(out, P->bytes + items[i].offset, items[i].length);
      out += items[i].length;
    }
  }
  return out;
}

// Ends the message whose items start at `first` and whose bytes start at
// `first_byte`: its content, in field-number order, replaces those bytes,
// preceded by `key` and the content's length unless `key` is 0.
static bool close_message(text_parser *P, const message_def *type, size_t first, size_t first_byte,
                          uint32_t key, const char *close_at) {
  if (!order_and_check(P, type, first, close_at)) return false;
  const text_item *items = P->items + first;
  const size_t n = P->item_count - first;
  if (key == 0 && n > 0) P->last_number = items[n - 1].field->number;
  const size_t total = content_size(items, n);
  if (total > INT32_MAX)
    return _zelL_fail(P, "text_parse message too long", close_at, "%s over 2 GiB", type->key);
  // A group's content goes between its start key and its end key; a
  // sub-message's after its key and length.
  const bool group = (key & 7) == WIRETYPE_START_GROUP;
  const uint32_t end_key = group ? (key & ~uint32_t{7}) | WIRETYPE_END_GROUP : 0;
  const size_t prefix =
      key == 0 ? 0 : _zelL_varint_size(key) + (group ? 0 : _zelL_varint_size(total));
  const size_t suffix = group ? _zelL_varint_size(end_key) : 0;
  // Written behind everything, then moved down to first_byte.
  uint8_t *out = _zelL_room(P, prefix + total + suffix);
  uint8_t *const tail = out;
  if (key != 0) out += _zelV_encode32(key, out);
  if (key != 0 && !group) out += _zelV_encode32(static_cast<uint32_t>(total), out);
  out = write_content(P, items, n, out);
  if (group) out += _zelV_encode32(end_key, out);
  // An empty text leaves the buffer unmade.
  const size_t size = prefix + total + suffix;
  if (size != 0) std::memmove(P->bytes + first_byte, tail, size);
  P->size = first_byte + size;
  P->item_count = first;
  return true;
}

static bool fields(text_parser *P, const message_def *type, char close, int depth);

// True when `field` of `owner` is a map field: a repeated field of the entry
// type protoc makes for it ("m_si" -> "<owner>.MSiEntry"), whose only
// fields are key 1 and value 2.
static bool is_map_field(const message_def *owner, const field_def *field) {
  const message_def *entry = field->message_type;
  if (field->label != FIELD_REPEATED || entry == nullptr || entry->field_count != 2 ||
      !_zelT_map_entry_name(owner->key, field->name, entry->key))
    return false;
  const field_def *key = _zelP_field_by_number(entry, 1);
  const field_def *value = _zelP_field_by_number(entry, 2);
  return key != nullptr && value != nullptr && std::strcmp(key->name, "key") == 0 &&
         std::strcmp(value->name, "value") == 0;
}

// Appends the default value of `field` as an item: libprotobuf writes a map
// entry's key and value even when the text leaves them out.
static void put_default(text_parser *P, const field_def *field, size_t at) {
  const field_type_info &info = _zelV_type_info(field->type);
  if (info.wire_type == WIRETYPE_LENGTH_DELIMITED) {
    const size_t offset = P->size;
    uint8_t *out = _zelL_room(P, 6);
    out += _zelV_encode32(_zelV_make_key(field->number, WIRETYPE_LENGTH_DELIMITED), out);
    *out++ = 0;
    P->size = static_cast<size_t>(out - P->bytes);
    _zelL_add_item(P, field, offset, at, 0);
    return;
  }
  uint64_t v = 0;
  if (field->type == TYPE_ENUM && field->enum_type != nullptr)
    v = static_cast<uint64_t>(static_cast<int64_t>(field->enum_type->default_value.e.id));
  _zelL_put_number(P, field, info.form == FORM_ENUM ? uint8_t{FORM_VARINT64} : info.form, v, at);
}

// Adds the key or value that a map entry's text (its items from `first`)
// leaves out.
static void complete_entry(text_parser *P, const message_def *entry, size_t first, size_t at) {
  bool has_key = false, has_value = false;
  for (size_t i = first; i < P->item_count; ++i) {
    has_key = has_key || P->items[i].field->number == 1;
    has_value = has_value || P->items[i].field->number == 2;
  }
  if (!has_key) put_default(P, _zelP_field_by_number(entry, 1), at);
  if (!has_value) put_default(P, _zelP_field_by_number(entry, 2), at);
}

// A message value: "{" fields "}" or "<" fields ">", encoded as a value of
// `field` (key `key`) of `owner` and recorded as an item of `item_field`.
bool _zelL_message_value(text_parser *P, const field_def *item_field, const message_def *value_type,
                         uint32_t key, const message_def *owner, size_t at, int depth) {
  const char open = _zelL_peek(P);
  if (open != '{' && open != '<')
    return _zelL_field_fail(P, SYNTAX, P->p, item_field, owner, "expected '{' or '<'");
  ++P->p;
  if (depth >= ZEL_TEXT_MAX_DEPTH)
    return _zelL_fail(P, "text_parse too deep", P->p - 1, "messages nested over %d deep",
                      ZEL_TEXT_MAX_DEPTH);
  const size_t first = P->item_count;
  const size_t first_byte = P->size;
  if (!fields(P, value_type, open == '{' ? '}' : '>', depth + 1)) return false;
  if (item_field->type == TYPE_MESSAGE && item_field->message_type == value_type &&
      is_map_field(owner, item_field))
    complete_entry(P, value_type, first, at);
  if (!close_message(P, value_type, first, first_byte, key, P->p - 1)) return false;
  _zelL_add_item(P, item_field, first_byte, at, 0);
  return true;
}

// One value of `field`: a message, a group or a scalar.
static bool value(text_parser *P, const field_def *field, const message_def *type, size_t at,
                  int depth) {
  if (field->type != TYPE_MESSAGE && field->type != TYPE_GROUP)
    return _zelL_scalar(P, field, type, at);
  if (field->message_type == nullptr)
    return _zelL_field_fail(P, UNKNOWN_FIELD, P->start + at, field, type,
                            "its message type is not registered");
  const int32_t wire_type =
      field->type == TYPE_GROUP ? WIRETYPE_START_GROUP : WIRETYPE_LENGTH_DELIMITED;
  return _zelL_message_value(P, field, field->message_type,
                             _zelV_make_key(field->number, wire_type), type, at, depth);
}

// The extension named "[full.name]" (after its "["), or null after a
// failure.
static const field_def *extension(text_parser *P, const message_def *type, const char *name_at) {
  const char *name = nullptr;
  size_t n = 0;
  if (!_zelL_full_name(P, &name, &n)) return nullptr;
  if (!_zelL_take(P, ']')) return static_cast<void>(_zelL_expected(P, P->p, "']'")), nullptr;
  const field_def *f = _zelP_find_field(type, name);
  if (f == nullptr || !f->is_extension) {
    (void)_zelL_fail(P, "text_parse unknown extension", name_at, "no extension '%.*s' of %s",
                     static_cast<int>(n < 100 ? n : 100), name, type->key);
    return nullptr;
  }
  return f;
}

// The field a plain name names, or null after a failure. A group is
// written under its type's name: the field's name with capitals.
// A name the type reserves gives null with *reserved set and no failure.
static const field_def *named_field(text_parser *P, const message_def *type, bool *reserved) {
  const char *s;
  size_t n;
  if (!_zelL_identifier(P, &s, &n))
    return static_cast<void>(_zelL_expected(P, P->p, "a field name")), nullptr;
  const field_def *f = _zelP_find_field(type, _zelL_zname(P, s, n));
  if (f == nullptr) {
    for (size_t i = 0; i < n; ++i) {
      if (P->name[i] >= 'A' && P->name[i] <= 'Z') P->name[i] = static_cast<char>(P->name[i] + 32);
    }
    const field_def *lower = _zelP_find_field(type, P->name);
    if (lower != nullptr && lower->type == TYPE_GROUP) f = lower;
  }
  if (f == nullptr && _zelP_reserved_name(type, s, n)) {
    *reserved = true;
  } else if (f == nullptr) {
    (void)_zelL_fail(P, UNKNOWN_FIELD, s, "%s has no field '%.*s'", type->key,
                     static_cast<int>(n < 100 ? n : 100), s);
  }
  return f;
}

// The values of `f` after its name: ":" (optional before a message), then
// one value or a list "[v, ...]" of a repeated field.
static bool values(text_parser *P, const field_def *f, const message_def *type, size_t at,
                   int depth) {
  if (!_zelL_take(P, ':') && f->type != TYPE_MESSAGE && f->type != TYPE_GROUP)
    return _zelL_expected_in(P, f, type, "':'");
  if (!_zelP_is_repeated(f->label) || !_zelL_take(P, '[')) return value(P, f, type, at, depth);
  if (_zelL_take(P, ']')) return true;
  for (;;) {
    if (!value(P, f, type, at, depth)) return false;
    if (_zelL_take(P, ']')) return true;
    if (!_zelL_take(P, ',')) return _zelL_expected_in(P, f, type, "',' or ']'");
  }
}

// One field: its name, "[extension]" or an Any's "[type URL]", its values
// (skipped for a name its type reserves), and an optional ";" or ",".
static bool field(text_parser *P, const message_def *type, int depth) {
  const char *name_at = P->p;
  const auto at = static_cast<size_t>(name_at - P->start);
  bool ok;
  if (!_zelL_take(P, '[')) {
    bool reserved = false;
    const field_def *f = named_field(P, type, &reserved);
    ok = f != nullptr ? values(P, f, type, at, depth) : reserved && _zelL_skip_reserved(P, depth);
  } else if (_zelL_is_any(type)) {
    ok = _zelL_any_value(P, type, at, depth);
  } else {
    const field_def *f = extension(P, type, name_at);
    ok = f != nullptr && values(P, f, type, at, depth);
  }
  if (ok) (void)(_zelL_take(P, ';') || _zelL_take(P, ','));
  return ok;
}

// The fields of a message of `type` up to `close` ('}' or '>'), or up to
// the end of the text for `close` 0.
static bool fields(text_parser *P, const message_def *type, char close, int depth) {
  for (;;) {
    const char c = _zelL_peek(P);
    if (P->p >= P->end) {
      if (close == '\0') return true;
      return _zelL_fail(P, SYNTAX, P->p, "the text ends inside a message of %s", type->key);
    }
    if (c == close && close != '\0') {
      ++P->p;
      return true;
    }
    if (!field(P, type, depth)) return false;
  }
}

static void release(text_parser *P) {
  _zelM_free(P->bytes);
  _zelM_free(P->items);
  _zelM_free(P->name);
  _zelM_free(P->oneofs);
  for (size_t i = 0; i < P->required_size; ++i) _zelM_free(P->required[i].fields);
  _zelM_free(P->required);
}

bool _zelX_parse(zel_wmessage *writer, const char *text, size_t n, bool partial) {
  text_parser P{};
  P.partial = partial;
  P.registry = writer->type->registry;
  P.start = text;
  P.p = text;
  P.end = text + n;
  const bool ok =
      fields(&P, writer->type, '\0', 0) && close_message(&P, writer->type, 0, 0, 0, P.end);
  ZEL_ASSERT(writer->cursor == writer->start && writer->order == 0);
  if (ok && P.size > 0) {
    // The writer's own bytes, in number order up to the last field: a
    // setter that comes after, or sets a singular field again, makes the
    // writer put its fields in order again (zel_wmessage_buffer).
    writer->order = P.last_number;
    const auto used = static_cast<size_t>(writer->cursor - writer->start);
    if (static_cast<size_t>(writer->end - writer->cursor) < P.size) {
      size_t capacity = 2 * static_cast<size_t>(writer->end - writer->start);
      if (capacity < 64) capacity = 64;
      while (capacity < used + P.size) capacity *= 2;
      auto *block = static_cast<uint8_t *>(_zelH_alloc(writer->heap, capacity));
      if (used != 0) std::memcpy(block, writer->start, used);
      writer->start = block;
      writer->cursor = block + used;
      writer->end = block + capacity;
    }
    std::memcpy(writer->cursor, P.bytes, P.size);
    writer->cursor += P.size;
  }
  release(&P);
  return ok;
}

zel_wmessage *zel_text_parse(zel_registry *registry, const char *type_name, const zel_slice *text,
                             int32_t flags) {
  if (registry == nullptr) return nullptr;
  if ((flags & ~ZEL_TEXT_PARTIAL) != 0)
    return _zelP_error(registry, "text_parse invalid flags", static_cast<zel_wmessage *>(nullptr));
  if (text == nullptr || text->len < 0 || (text->len > 0 && text->buffer == nullptr))
    return _zelP_error(registry, "text_parse invalid text", static_cast<zel_wmessage *>(nullptr));
  if (type_name == nullptr || _zelP_get_message(registry, type_name) == nullptr) {
    const char *error = "text_parse type not found";
    _zelP_set_error_detail(registry, error, "%s: no message type '%.200s'", error,
                           type_name != nullptr ? type_name : "(null)");
    return nullptr;
  }
  zel_wmessage *writer = zel_wmessage_new(registry, type_name);
  if (!_zelX_parse(writer, text->buffer, static_cast<size_t>(text->len),
                   (flags & ZEL_TEXT_PARTIAL) != 0)) {
    zel_wmessage_delete(writer);
    return nullptr;
  }
  return writer;
}
