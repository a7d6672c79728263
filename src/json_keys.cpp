// The JSON parser's keys: for each message type a parse meets, a card that
// gives each field its JSON key (ready to compare with the input as it
// lies) and what its value takes, and a table that finds a field by either
// of its names; for each enum, a table of its value names. Each is made on
// its first need in a parse and lives until the parse ends, so a parse pays
// for the fields and enums it uses, once.
#include <cstring>

#include "alloc.h"
#include "field_names.h"
#include "json_parse.h"

static void *card_alloc(json_parser &ps, size_t size) {
  // The registry's spare pages serve the cards as they serve writers.
  if (ps.heap == nullptr) ps.heap = _zelH_new_first(&ps.registry->spare_pages);
  return _zelH_alloc(ps.heap, size);
}

// A hash of n bytes, read 8 at a time; the last 1 to 7 through loads that
// may overlap (the same bytes always hash the same).
static uint32_t text_hash(const char *p, size_t n) {
  constexpr uint64_t K = 0x9E3779B97F4A7C15ull;
  uint64_t h = (n + 1) * K;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w = 0;
    std::memcpy(&w, p + i, 8);
    h = (h ^ w) * K;
  }
  const size_t rest = n - i;
  const auto *q = reinterpret_cast<const uint8_t *>(p + i);
  uint64_t w = 0;
  if (rest >= 4) {
    uint32_t a = 0, b = 0;
    std::memcpy(&a, q, 4);
    std::memcpy(&b, q + rest - 4, 4);
    w = a | uint64_t{b} << 32;
  } else if (rest > 0) {
    w = q[0] | uint64_t{q[rest / 2]} << 8 | uint64_t{q[rest - 1]} << 16;
  }
  h = (h ^ w) * K;
  return static_cast<uint32_t>(h >> 32);
}

// A table of `count` names at most half full: its size less one.
static uint32_t table_mask(int32_t count) {
  uint32_t size = 8;
  while (size < 2 * static_cast<uint32_t>(count)) size *= 2;
  return size - 1;
}

static json_key_slot *new_table(json_parser &ps, uint32_t mask) {
  auto *slots = static_cast<json_key_slot *>(card_alloc(ps, sizeof(json_key_slot) * (mask + 1)));
  std::memset(slots, 0, sizeof(json_key_slot) * (mask + 1));
  return slots;
}

// Puts a name in a table; the first index to take a name keeps it.
static void insert(json_key_slot *slots, uint32_t mask, const char *text, uint32_t n,
                   int32_t index) {
  for (uint32_t h = text_hash(text, n) & mask;; h = (h + 1) & mask) {
    json_key_slot &slot = slots[h];
    if (slot.text == nullptr) {
      slot = json_key_slot{text, n, index};
      return;
    }
    if (slot.len == n && std::memcmp(slot.text, text, n) == 0) return;
  }
}

// The index a table gives the n bytes at p, or -1.
static int32_t lookup(const json_key_slot *slots, uint32_t mask, const char *p, size_t n) {
  if (n > UINT32_MAX) return -1;
  for (uint32_t h = text_hash(p, n) & mask;; h = (h + 1) & mask) {
    const json_key_slot &slot = slots[h];
    if (slot.text == nullptr) return -1;
    if (slot.len == n && std::memcmp(slot.text, p, n) == 0) return slot.index;
  }
}

// True for a key the walk may compare with the input's bytes as they lie:
// printable ASCII without a quote or a backslash, which JSON writes only
// as themselves.
static bool plain_key(const char *key, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (key[i] < 0x20 || key[i] > 0x7E || key[i] == '"' || key[i] == '\\') return false;
  }
  return true;
}

// ---- enum values ----

static json_enum_card *enum_card(json_parser &ps, const enum_def *def) {
  const auto at = reinterpret_cast<uintptr_t>(def);
  json_enum_card *&bucket = ps.enums[(at >> 4 ^ at >> 10) & (JSON_CARD_BUCKETS - 1)];
  json_enum_card *card = bucket;
  while (card != nullptr && card->type != def) card = card->next;
  if (card != nullptr) return card;
  card = static_cast<json_enum_card *>(card_alloc(ps, sizeof(json_enum_card)));
  const uint32_t mask = table_mask(def->value_count);
  const size_t quoted = sizeof(const char *) * static_cast<size_t>(def->value_count);
  *card = json_enum_card{
      def, bucket, new_table(ps, mask), mask, static_cast<const char **>(card_alloc(ps, quoted)),
      -1,  0};
  std::memset(static_cast<void *>(card->quoted), 0, quoted);
  bucket = card;
  for (int32_t i = 0; i < def->value_count; ++i) {
    const char *name = static_cast<const char *>(def->values[i].pointer);
    insert(card->slots, mask, name, static_cast<uint32_t>(std::strlen(name)), i);
  }
  return card;
}

bool _zelL_enum_at(json_parser &ps, const enum_def *def, int32_t *number) {
  if (def == nullptr) return false;
  const json_enum_card *card = enum_card(ps, def);
  if (card->last < 0 || card->quoted[card->last] == nullptr) return false;
  const char *key = card->quoted[card->last];
  const size_t n = card->last_len;
  const char *p = ps.at + 1;
  if (!_zelL_key_at(p, static_cast<size_t>(ps.end - p), key, n)) return false;
  ps.at = p + n;
  *number = def->values[card->last].id;
  return true;
}

bool _zelL_enum_value(json_parser &ps, const enum_def *def, json_text t, int32_t *number) {
  if (def == nullptr || t.n == 0) return false;
  json_enum_card *card = enum_card(ps, def);
  const int32_t i = lookup(card->slots, card->mask, t.p, t.n);
  if (i < 0) return false;
  if (card->quoted[i] == nullptr) {
    const size_t room = (t.n + 1 + 7) / 8 * 8;
    auto *quoted = static_cast<char *>(card_alloc(ps, room));
    std::memcpy(quoted, t.p, t.n);
    quoted[t.n] = '"';
    if (plain_key(quoted, t.n)) card->quoted[i] = quoted;
  }
  card->last = i;
  card->last_len = static_cast<uint32_t>(t.n + 1);
  *number = def->values[i].id;
  return true;
}

// ---- message keys ----

void _zelL_card_key(json_parser &ps, json_field_card *card) {
  const field_def *field = card->field;
  card->state |= JSON_CARD_KEY;
  // An extension is named only as "[full.name]".
  if (field->is_extension) return;
  const char *declared = field->json_name;
  const size_t name_len = std::strlen(declared != nullptr ? declared : field->name);
  // A derived name is never longer than the proto name; the room up to a
  // multiple of 8 bytes lets the walk compare 8 bytes at a time.
  const size_t room = (name_len + 1 + 7) / 8 * 8;
  auto *key = static_cast<char *>(card_alloc(ps, room));
  size_t len = name_len;
  if (declared != nullptr) {
    std::memcpy(key, declared, name_len);
  } else {
    len = static_cast<size_t>(_zelJ_json_name(field->name, key, static_cast<int32_t>(room)));
  }
  key[len] = '"';
  card->key = key;
  card->key_len = static_cast<uint32_t>(len);
  card->fast = plain_key(key, len);
}

void _zelL_card_value(const message_def *type, json_field_card *card) {
  const field_def *field = card->field;
  card->state |= JSON_CARD_VALUE;
  card->kind = _zelL_kind_of(field);
  card->takes_null = _zelL_takes_null(field, card->kind);
  card->map = _zelJ_map_entry(type, field, &card->map_key, &card->map_value);
}

json_type_card *_zelL_card(json_parser &ps, const message_def *type) {
  const auto at = reinterpret_cast<uintptr_t>(type);
  json_type_card *&bucket = ps.cards[(at >> 4 ^ at >> 10) & (JSON_CARD_BUCKETS - 1)];
  for (json_type_card *card = bucket; card != nullptr; card = card->next) {
    if (card->type == type) return card;
  }
  const int32_t count = type->field_count;
  auto *card = static_cast<json_type_card *>(card_alloc(ps, sizeof(json_type_card)));
  const size_t size = sizeof(json_field_card) * static_cast<size_t>(count);
  auto *fields = static_cast<json_field_card *>(card_alloc(ps, size));
  std::memset(fields, 0, size);
  for (int32_t i = 0; i < count; ++i)
    fields[i].field = static_cast<const field_def *>(type->sorted_fields[i].pointer);
  *card = json_type_card{type, bucket, fields, nullptr, 0, count};
  bucket = card;
  return card;
}

// The card's table of names, made on the first key the walk does not find
// where it looks first.
static void make_table(json_parser &ps, json_type_card *card) {
  // Room for two names of every field.
  card->mask = table_mask(2 * card->count);
  card->slots = new_table(ps, card->mask);
  json_field_card *fields = card->fields;
  for (int32_t i = 0; i < card->count; ++i) {
    if ((fields[i].state & JSON_CARD_KEY) == 0) _zelL_card_key(ps, &fields[i]);
  }
  // JSON keys first: where a hand-made type gives one field's proto name
  // as another's JSON name, the JSON name wins.
  for (int32_t i = 0; i < card->count; ++i) {
    if (fields[i].key != nullptr)
      insert(card->slots, card->mask, fields[i].key, fields[i].key_len, i);
  }
  for (int32_t i = 0; i < card->count; ++i) {
    if (fields[i].key == nullptr) continue;
    const char *name = fields[i].field->name;
    insert(card->slots, card->mask, name, static_cast<uint32_t>(std::strlen(name)), i);
  }
}

int32_t _zelL_find_key(json_parser &ps, json_type_card *card, json_text t) {
  if (t.n >= 3 && t.p[0] == '[' && t.p[t.n - 1] == ']') {
    const json_text name{t.p + 1, t.n - 2};
    for (int32_t i = 0; i < card->count; ++i) {
      const field_def *field = card->fields[i].field;
      if (field->is_extension && std::strncmp(field->name, name.p, name.n) == 0 &&
          field->name[name.n] == '\0')
        return i;
    }
    return -1;
  }
  if (card->slots == nullptr) make_table(ps, card);
  return lookup(card->slots, card->mask, t.p, t.n);
}
