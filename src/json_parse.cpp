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

// ---- keys ----

// True when `name` (a proto field name) has the JSON name of t's bytes.
static bool json_name_is(const char *name, json_text t) {
  // The bytes up to the first "_" are the same in both names.
  size_t i = 0;
  while (i < t.n && name[i] == t.p[i] && name[i] != '_') ++i;
  if (name[i] != '_') return i == t.n && name[i] == '\0';
  const char *c = name + i;
  bool raise = false;
  for (; *c != '\0'; ++c) {
    if (*c == '_') {
      raise = true;
      continue;
    }
    const char want = raise && *c >= 'a' && *c <= 'z' ? static_cast<char>(*c - 'a' + 'A') : *c;
    if (i >= t.n || t.p[i] != want) return false;
    ++i;
    raise = false;
  }
  return i == t.n;
}

static bool proto_name_is(const char *name, json_text t) {
  return std::strncmp(name, t.p, t.n) == 0 && name[t.n] == '\0';
}

// True when t is the field's JSON name: the declared one, else the one
// derived from its proto name.
static bool json_key_is(const field_def *field, json_text t) {
  if (field->json_name != nullptr) return proto_name_is(field->json_name, t);
  return json_name_is(field->name, t);
}

// True when t names the field: its JSON name or its proto name.
static bool names_field(const field_def *field, json_text t) {
  return json_key_is(field, t) || proto_name_is(field->name, t);
}

// The field a key names: its JSON name, its proto name, or for an
// extension "[full.name]". `*next` is the index in number order to try
// first (JSON printed in field order names the fields one after another).
// The cache cell of a key's hash; the cache is made on first need.
json_key_entry &_zelL_key_cell(json_parser &ps, uint64_t hash) {
  if (ps.keys == nullptr) {
    ps.keys = static_cast<json_key_entry *>(_zelM_malloc(sizeof(json_key_entry) * KEY_CACHE_SIZE));
    std::memset(ps.keys, 0, sizeof(json_key_entry) * KEY_CACHE_SIZE);
  }
  return ps.keys[hash & (KEY_CACHE_SIZE - 1)];
}

// find_field's search of every field, from the guess on round to it again:
// keys printed in field order find their field at once or after the
// absent ones.
static const field_def *scan_fields(const message_def *type, json_text t, int32_t start) {
  const int32_t count = type->field_count;
  for (int32_t k = 0; k < count; ++k) {
    const int32_t i = start + k < count ? start + k : start + k - count;
    const auto *field = static_cast<const field_def *>(type->sorted_fields[i].pointer);
    if (names_field(field, t) && !field->is_extension) {
      return field;
    }
  }
  return nullptr;
}

uint64_t _zelL_key_hash(const void *type, json_text t) {
  uint64_t h = 0xCBF29CE484222325ull ^ reinterpret_cast<uintptr_t>(type);
  for (size_t i = 0; i < t.n; ++i) h = (h ^ static_cast<uint8_t>(t.p[i])) * 0x100000001B3ull;
  return h ^ (h >> 29);
}

// The index in number order of a field of its type.
static int32_t index_of(const message_def *type, const field_def *field) {
  const int32_t count = type->field_count;
  int32_t lo = 0, hi = count;
  while (lo < hi) {
    const int32_t mid = (lo + hi) / 2;
    if (type->sorted_fields[mid].id < field->number) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

static const field_def *find_field(json_parser &ps, const message_def *type, json_text t,
                                   int32_t *next) {
  const int32_t count = type->field_count;
  if (t.n >= 3 && t.p[0] == '[' && t.p[t.n - 1] == ']') {
    t = json_text{t.p + 1, t.n - 2};
    for (int32_t i = 0; i < count; ++i) {
      const auto *field = static_cast<const field_def *>(type->sorted_fields[i].pointer);
      if (proto_name_is(field->name, t) && field->is_extension) return field;
    }
    return nullptr;
  }
  // The next few fields after the last one found (JSON printed in number
  // order skips only the absent ones), then the cache, then every field.
  const int32_t last = *next + 4 < count ? *next + 4 : count;
  for (int32_t i = *next; i < last; ++i) {
    const auto *field = static_cast<const field_def *>(type->sorted_fields[i].pointer);
    if ((field->json_name != nullptr || field->name[0] == t.p[0]) && json_key_is(field, t)) {
      *next = i + 1;
      return field;
    }
  }
  const uint64_t hash = _zelL_key_hash(type, t);
  json_key_entry &entry = _zelL_key_cell(ps, hash);
  const field_def *field = nullptr;
  const auto *cached = static_cast<const field_def *>(entry.item);
  if (entry.owner == type && entry.hash == hash && names_field(cached, t)) {
    field = cached;
  } else {
    field = scan_fields(type, t, *next < count ? *next : 0);
    if (field == nullptr) return nullptr;
    entry = json_key_entry{type, hash, field};
  }
  *next = index_of(type, field) + 1;
  return field;
}

// ---- messages ----

// True when the key at ps.at (its opening quote) is the field's JSON name in
// plain bytes, closing quote included; ps.at then moves past it. A declared
// name with escapes in the input is left to find_field.
static bool key_is(json_parser &ps, const field_def *field) {
  const char *p = ps.at + 1;
  if (field->json_name != nullptr) {
    const size_t n = std::strlen(field->json_name);
    if (static_cast<size_t>(ps.end - p) <= n || std::memcmp(p, field->json_name, n) != 0 ||
        p[n] != '"')
      return false;
    ps.at = p + n + 1;
    return true;
  }
  const char *name = field->name;
  bool raise = false;
  for (const char *c = name; *c != '\0'; ++c) {
    if (*c == '_') {
      raise = true;
      continue;
    }
    const char want = raise && *c >= 'a' && *c <= 'z' ? static_cast<char>(*c - 'a' + 'A') : *c;
    if (p >= ps.end || *p != want) return false;
    ++p;
    raise = false;
  }
  if (p >= ps.end || *p != '"') return false;
  ps.at = p + 1;
  return true;
}

// Reads a member's key and its ':'. *field receives the field it names, or
// null for a key to skip (an Any's "@type"; an unknown key when unknown
// keys are ignored). False when the key cannot be read or names no field.
// The next two fields in number order are tried on the input itself, so a
// key printed in field order is matched as it is read.
static bool read_key(json_parser &ps, const message_def *type, bool any_fields, int32_t *next,
                     const field_def **field) {
  const char *at = ps.at;
  if (_zelL_peek(ps) == '"') {
    for (int32_t i = *next; i < type->field_count && i < *next + 2; ++i) {
      const auto *guess = static_cast<const field_def *>(type->sorted_fields[i].pointer);
      if (!guess->is_extension && key_is(ps, guess)) {
        *next = i + 1;
        *field = guess;
        return _zelL_expect(ps, ':', "json expected ':'");
      }
    }
  }
  json_text key{};
  if (!_zelL_read_string(ps, &key) || !_zelL_expect(ps, ':', "json expected ':'")) return false;
  if (any_fields && key.n == 5 && std::memcmp(key.p, "@type", 5) == 0) return true;
  *field = find_field(ps, type, key, next);
  if (*field != nullptr || (ps.options & ZEL_JSON_IGNORE_UNKNOWN) != 0) return true;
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
  seen_set seen{};
  seen_open(&seen, type);
  int32_t next = 0;
  bool ok = true;
  for (bool more = true; more && ok;) {
    const char *at = ps.at;
    const field_def *field = nullptr;
    if (!read_key(ps, type, any_fields, &next, &field)) {
      ok = false;
      break;
    }
    if (field == nullptr) {
      ok = _zelL_skip_value(ps) && _zelL_next_member(ps, '}', &more);
      continue;
    }
    // By the field's place in number order: members of one oneof share
    // their slot in a decoded message, but each is a key of its own.
    if (!seen_mark(&seen, index_of(type, field))) {
      ps.at = at;
      ok = _zelL_fail(ps, "json duplicate field");
      break;
    }
    // A oneof takes one member; a null one does not count.
    if (field->oneof_index >= 0 && _zelL_peek(ps) != 'n' &&
        !seen_mark(&seen, seen.oneof_base + field->oneof_index)) {
      ps.at = at;
      ok = _zelL_fail(ps, "json second member of a oneof");
      break;
    }
    ps.path[ps.depth] = field->name;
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
  _zelM_free(ps.scratch);
  _zelM_free(ps.keys);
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
