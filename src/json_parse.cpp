// The JSON parser: one pass over untrusted text straight into a message
// writer, with no tree in between. Each value is checked against its field
// as it is read and handed to the writer's setters; strings without escapes
// are passed where they lie, others are decoded into one scratch buffer.
// Only an Any reads part of its object twice (to find "@type" first), and
// nesting is bounded, so time and memory stay linear in the input.
#include <cstring>

#include "alloc.h"
#include "json_parse.h"
#include "wmessage.h"

// ---- messages ----

// True when the input at p (`room` bytes) names the field of `card` as it
// lies: its key and the closing quote.
// How many fields after the last one found a key is compared with as it
// lies: JSON printed in field order skips the absent ones.
constexpr int32_t KEY_LOOKAHEAD = 8;

static inline bool key_at(json_parser &ps, const char *p, size_t room, json_field_card &card) {
  if ((card.state & JSON_CARD_KEY) == 0) _zelL_card_key(ps, &card);
  return card.fast && _zelL_key_at(p, room, card.key, card.key_len + size_t{1});
}

// Reads a member's key and its ':'. *index receives the place in number
// order of the field it names, or -1 for a key to skip (an Any's "@type";
// an unknown key when unknown keys are ignored). False when the key cannot
// be read or names no field. The next fields in number order are tried on
// the input itself first, so a key printed in field order is matched as it
// lies (a compare of 8 bytes tells most keys apart); any other is read as a
// string and found in the card's table.
static bool read_key(json_parser &ps, json_type_card *card, bool any_fields, int32_t *next,
                     int32_t *index) {
  const char *at = ps.at;
  if (_zelL_peek(ps) == '"') {
    const char *p = ps.at + 1;
    const auto room = static_cast<size_t>(ps.end - p);
    const int32_t last = card->count - *next > KEY_LOOKAHEAD ? *next + KEY_LOOKAHEAD : card->count;
    for (int32_t i = *next; i < last; ++i) {
      if (key_at(ps, p, room, card->fields[i])) {
        ps.at = p + card->fields[i].key_len + 1;
        *next = i + 1;
        *index = i;
        return _zelL_expect(ps, ':', "json expected ':'");
      }
    }
  }
  json_text key{};
  if (!_zelL_read_string(ps, &key) || !_zelL_expect(ps, ':', "json expected ':'")) return false;
  *index = -1;
  if (any_fields && key.n == 5 && std::memcmp(key.p, "@type", 5) == 0) return true;
  *index = _zelL_find_key(ps, card, key);
  if (*index >= 0) {
    *next = *index + 1;
    return true;
  }
  if ((ps.options & ZEL_JSON_IGNORE_UNKNOWN) != 0) return true;
  ps.at = at;
  return _zelL_fail(ps, "json unknown field");
}

// Which fields (by their place in number order) and oneofs an object has
// set, to refuse a second value for either.
struct seen_set {
  uint64_t fixed[8];
  uint64_t *bits;
  int32_t oneof_base;
};

static void seen_open(seen_set *seen, const message_def *type) {
  const auto total = static_cast<size_t>(type->field_count) * 2 + 1;
  const size_t words = (total + 63) / 64;
  seen->bits = words <= 8 ? seen->fixed : static_cast<uint64_t *>(_zelM_malloc(words * 8));
  std::memset(seen->bits, 0, words * 8);
  seen->oneof_base = type->field_count;
}

static void seen_close(seen_set *seen) {
  if (seen->bits != seen->fixed) _zelM_free(seen->bits);
}

// Marks bit i; false when it was set already.
static bool seen_mark(seen_set *seen, int32_t i) {
  uint64_t &word = seen->bits[static_cast<uint32_t>(i) / 64];
  const uint64_t bit = uint64_t{1} << (static_cast<uint32_t>(i) % 64);
  if ((word & bit) != 0) return false;
  word |= bit;
  return true;
}

// The members of an object (after its "{"), up to and with its "}". An
// Any's fields skip its "@type" member (`any_fields`).
bool _zelL_parse_members(json_parser &ps, zel_wmessage *writer, bool any_fields) {
  const message_def *type = writer->type;
  if (_zelL_peek(ps) == '}') {
    ++ps.at;
    --ps.depth;
    return true;
  }
  json_type_card *card = _zelL_card(ps, type);
  seen_set seen{};
  seen_open(&seen, type);
  int32_t next = 0;
  bool ok = true;
  for (bool more = true; more && ok;) {
    const char *at = ps.at;
    int32_t index = -1;
    if (!read_key(ps, card, any_fields, &next, &index)) {
      ok = false;
      break;
    }
    if (index < 0) {
      ok = _zelL_skip_value(ps) && _zelL_next_member(ps, '}', &more);
      continue;
    }
    // By the field's place in number order: members of one oneof share
    // their slot in a decoded message, but each is a key of its own.
    if (!seen_mark(&seen, index)) {
      ps.at = at;
      ok = _zelL_fail(ps, "json duplicate field");
      break;
    }
    json_field_card &field = card->fields[index];
    if ((field.state & JSON_CARD_VALUE) == 0) _zelL_card_value(type, &field);
    // A oneof takes one member; a null one does not count.
    if (field.field->oneof_index >= 0 && _zelL_peek(ps) != 'n' &&
        !seen_mark(&seen, seen.oneof_base + field.field->oneof_index)) {
      ps.at = at;
      ok = _zelL_fail(ps, "json second member of a oneof");
      break;
    }
    ps.path[ps.depth] = field.field->name;
    ps.path[ps.depth + 1] = nullptr;
    ok = _zelL_parse_field(ps, writer, field) && _zelL_next_member(ps, '}', &more);
  }
  seen_close(&seen);
  return ok;
}

bool _zelL_parse_message(json_parser &ps, zel_wmessage *writer, bool any_fields) {
  if (!_zelL_open_container(ps, '{', "json expected an object")) return false;
  return _zelL_parse_members(ps, writer, any_fields);
}

// ---- the call ----

// Line and column (both from 1) of a position, counted in bytes.
static void line_column(const char *begin, const char *at, int64_t *line, int64_t *column) {
  *line = 1;
  const char *line_start = begin;
  for (const char *c = begin; c < at; ++c) {
    if (*c == '\n') {
      ++*line;
      line_start = c + 1;
    }
  }
  *column = at - line_start + 1;
}

int32_t zel_wmessage_json(zel_wmessage *writer, const zel_slice *json, uint32_t options) {
  if (writer == nullptr) return -1;
  zel_registry *registry = writer->type->registry;
  if (json == nullptr || json->len < 0 || (json->len > 0 && json->buffer == nullptr))
    return _zelP_error(registry, "json parse null input", -1);
  if ((options & ~ZEL_JSON_IGNORE_UNKNOWN) != 0)
    return _zelP_error(registry, "json parse bad option", -1);
  json_parser ps{};
  ps.begin = json->buffer;
  ps.at = json->buffer;
  ps.end = json->buffer + json->len;
  ps.registry = registry;
  ps.options = options;
  // A field the JSON gives is present, even at its default; the caller's
  // options come back afterwards.
  const int32_t kept = zel_wmessage_options(writer, ZEL_WMESSAGE_MARK_PRESENT);
  const uint8_t kind = _zelJ_wkt(writer->type);
  bool ok = kind == WKT_NONE ? _zelL_parse_message(ps, writer, false)
                             : _zelL_parse_special(ps, writer, kind);
  static_cast<void>(zel_wmessage_options(writer, kept));
  if (ok && _zelL_peek(ps) != '\0') ok = _zelL_fail(ps, "json trailing data");
  if (ps.scratch != ps.small) _zelM_free(ps.scratch);
  if (ps.heap != nullptr) _zelH_delete_cached(&registry->spare_pages, ps.heap);
  if (ok) return 0;
  int64_t line = 0, column = 0;
  const char *at = ps.error_at != nullptr ? ps.error_at : ps.at;
  line_column(ps.begin, at, &line, &column);
  // The path of fields the failure lies in.
  char path[128];
  size_t n = 0;
  for (int32_t i = 1; i <= JSON_MAX_DEPTH && ps.path[i] != nullptr; ++i) {
    const size_t len = std::strlen(ps.path[i]);
    if (n + len + 2 >= sizeof path) break;
    if (n > 0) path[n++] = '.';
    std::memcpy(path + n, ps.path[i], len);
    n += len;
  }
  path[n] = '\0';
  _zelP_set_error_detail(registry, ps.error, "%s at line %lld, column %lld (byte %lld)%s%s",
                         ps.error, static_cast<long long>(line), static_cast<long long>(column),
                         static_cast<long long>(at - ps.begin), n > 0 ? ", field " : "", path);
  return -1;
}
