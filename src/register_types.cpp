// The types of one file, registered from its decoded FileDescriptorProto
// (messages, fields, enums, extensions), and the checks that refuse a file
// before any of it is registered.
#include "register.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "field_names.h"
#include "proto.h"
#include "stringpool.h"

// ---- types ----

// True for the field types that have a packed encoding: the numbers, bool
// and enums (all but string, group, message and bytes).
static bool packable(int32_t type) {
  return type >= TYPE_DOUBLE && type <= TYPE_SINT64 && (type < TYPE_STRING || type > TYPE_BYTES);
}

// ---- the rules of a file's syntax ----

// The edition a FileDescriptorProto's rules follow: its "syntax" ("proto2"
// or none, "proto3", "editions" with the number in "edition").
int32_t _zelG_file_edition(zel_rmessage *file) {
  const text syntax = _zelG_text(file, "syntax");
  if (std::strcmp(syntax.p, "proto3") == 0) return ZEL_EDITION_PROTO3;
  if (std::strcmp(syntax.p, "editions") == 0) {
    const auto edition = static_cast<int32_t>(_zelG_uint(file, "edition"));
    return edition >= ZEL_EDITION_2023 ? edition : ZEL_EDITION_2023;
  }
  return ZEL_EDITION_PROTO2;
}

// True when the field's options say `packed` at all, with the value in *on.
static bool packed_option(zel_rmessage *field, bool *on) {
  if (zel_rmessage_size(field, "options") == 0) return false;
  zel_rmessage *options = zel_rmessage_message(field, "options", 0);
  if (options == nullptr || zel_rmessage_size(options, "packed") == 0) return false;
  uint32_t hi = 0;
  *on = (zel_rmessage_integer(options, "packed", 0, &hi) | hi) != 0;
  return true;
}

// What a field's edition adds to its declaration: after proto2, repeated
// scalars are packed unless their options say `packed = false`; in proto3 a
// singular field outside a oneof that is no message has no presence. (The
// features of editions files are not read: they follow the 2023 defaults,
// which are proto3's packing with proto2's presence.)
static void apply_edition(zel_rmessage *field, field_def *record, int32_t edition) {
  if (edition == ZEL_EDITION_PROTO2) return;
  bool on = false;
  if (record->label == FIELD_REPEATED && packable(record->type) && !packed_option(field, &on))
    record->label = FIELD_PACKED;
  record->implicit_presence = edition == ZEL_EDITION_PROTO3 && record->label == FIELD_OPTIONAL &&
                              record->oneof_index < 0 && record->type != TYPE_MESSAGE &&
                              !record->is_extension;
}

// True for the entry type protoc makes for a map field (its options say
// map_entry).
static bool is_map_entry(zel_rmessage *message) {
  if (zel_rmessage_size(message, "options") == 0) return false;
  zel_rmessage *options = zel_rmessage_message(message, "options", 0);
  return options != nullptr && _zelG_uint(options, "map_entry") != 0;
}

// The JSON name a field declares, kept (in the pool) only when it is not
// the one derived from its proto name, which protoc also writes: null then.
static const char *declared_json_name(zel_stringpool *pool, const char *name, text json_name) {
  char derived[128];
  const int32_t n = _zelJ_json_name(name, derived, sizeof derived);
  if (n == json_name.len && std::memcmp(derived, json_name.p, static_cast<size_t>(n)) == 0)
    return nullptr;
  return _zelS_build(pool, json_name.p, json_name.len);
}

// Fills *record from a FieldDescriptorProto, all but its name. A message or
// enum field's type_name is the referenced type's name in the decoded set,
// which type resolution replaces before the set is released; other fields
// refer to nothing. The packed option counts only for packable types; a
// oneof member (proto3 `optional` fields included) tracks presence.
static bool register_field(zel_rmessage *field, field_def *record, zel_stringpool *pool,
                           int32_t edition) {
  record->number = static_cast<int32_t>(_zelG_uint(field, "number"));
  record->type = static_cast<int32_t>(_zelG_uint(field, "type"));
  record->label = static_cast<int32_t>(_zelG_uint(field, "label")) - 1;
  bool packed = false;
  if (packable(record->type) && packed_option(field, &packed) && packed)
    record->label = FIELD_PACKED;
  // A oneof member tracks presence. So does a proto3 `optional` field, which
  // descriptor.proto requires to sit in a (synthetic) oneof of its own: its
  // oneof index, kept as declared, says so, and proto3_optional adds nothing.
  record->oneof_index = -1;
  if (zel_rmessage_size(field, "oneof_index") > 0) {
    const auto index = static_cast<int32_t>(_zelG_uint(field, "oneof_index"));
    if (index >= 0) record->oneof_index = index;
  }
  record->explicit_presence = record->oneof_index >= 0;
  const bool refers =
      record->type == TYPE_MESSAGE || record->type == TYPE_GROUP || record->type == TYPE_ENUM;
  record->type_name = refers ? _zelG_strip_dot(_zelG_text(field, "type_name")) : nullptr;
  record->message_type = nullptr;
  record->enum_type = nullptr;
  bool readable = true;
  record->default_value =
      _zelG_field_default(record->type, _zelG_content(field, "default_value"), pool, &readable);
  apply_edition(field, record, edition);
  record->checks_utf8 = edition == ZEL_EDITION_PROTO3 && record->type == TYPE_STRING;
  return readable;
}

// Says that the default of `field` (a FieldDescriptorProto declared in
// `scope`) reads as zero, libprotobuf refusing its text. Registration goes
// on: the latest such field is the one named.
[[gnu::cold]] static void unreadable_default(zel_registry *registry, const char *what, text scope,
                                             zel_rmessage *field) {
  const text name = _zelG_text(field, "name");
  const text value = _zelG_content(field, "default_value");
  const auto type = static_cast<int32_t>(_zelG_uint(field, "type"));
  const char *kind = _zelV_type_info(type).view == VIEW_REAL ? "real"
                     : type == TYPE_BOOL                     ? "bool (true or false)"
                                                             : "integer";
  _zelP_set_error_detail(registry, "register default unreadable",
                         "register default unreadable: %s \"%.*s\"%s%.*s has the default \"%.*s\", "
                         "which is no %s; it reads as 0",
                         what, static_cast<int>(name.len), name.p, scope.len > 0 ? " in " : "",
                         static_cast<int>(scope.len), scope.p,
                         static_cast<int>(std::min<int32_t>(value.len, 64)), value.p, kind);
}

// Registers the enum under its full name in `scope`. An enum of that name
// that is already registered stays as it is.
void _zelG_register_enum(zel_registry *registry, zel_stringpool *pool, zel_rmessage *en, text scope,
                         int32_t edition) {
  if (en == nullptr) return;
  const int32_t count = zel_rmessage_size(en, "value");
  map_item fixed[32];
  auto *items = static_cast<map_item *>(
      _zelG_scratch_alloc(fixed, sizeof fixed, sizeof(map_item) * static_cast<size_t>(count)));
  int32_t used = 0;
  for (int32_t j = 0; j < count; ++j) {
    zel_rmessage *value = zel_rmessage_message(en, "value", j);
    if (value == nullptr) continue;
    const text name = _zelG_text(value, "name");
    items[used].id = static_cast<int32_t>(_zelG_uint(value, "number"));
    items[used++].pointer = _zelS_build(pool, name.p, name.len);
  }
  const text name = _zelG_text(en, "name");
  const char *full = _zelG_concat_name(pool, scope, name.p, name.len, nullptr);
  if (enum_def *def = _zelP_push_enum(registry, full, items, used)) {
    def->edition = edition;
    def->closed = edition == ZEL_EDITION_PROTO2;
  }
  _zelG_scratch_free(fixed, items);
}

// The name an extension named `full` (its scope-qualified name) is
// registered under in `target`: that name, or, when a field of the target
// already has it (a file without a package extends a type with a field of
// the extension's short name), its fully qualified form "." + full, so that
// both are kept and each is found by its own name.
static const char *extension_name(zel_stringpool *pool, const message_def *target,
                                  const char *full) {
  if (_zelM_sp_query(target->by_name, full) == nullptr) return full;
  const size_t len = std::strlen(full);
  char fixed[256];
  auto *dotted = static_cast<char *>(_zelG_scratch_alloc(fixed, sizeof fixed, len + 2));
  dotted[0] = '.';
  std::memcpy(dotted + 1, full, len + 1);
  const char *copy = _zelS_build(pool, dotted, static_cast<int32_t>(len + 1));
  _zelG_scratch_free(fixed, dotted);
  return copy;
}

// Registers the extensions that `holder` (a FileDescriptorProto or a
// DescriptorProto) declares, each under its name qualified by `scope`, as
// fields of their extendee. The extendees' tables are rebuilt once, when the
// registration call ends (_zelP_init_pending).
void _zelG_register_extension(zel_registry *registry, zel_stringpool *pool, text scope,
                              zel_rmessage *holder, zel_array *refs, int32_t edition) {
  const int32_t count = zel_rmessage_size(holder, "extension");
  for (int32_t i = 0; i < count; ++i) {
    zel_rmessage *extension = zel_rmessage_message(holder, "extension", i);
    if (extension == nullptr) continue;
    field_def record{};
    const text name = _zelG_text(extension, "name");
    record.name = _zelG_concat_name(pool, scope, name.p, name.len, nullptr);
    record.is_extension = true;
    if (!register_field(extension, &record, pool, edition))
      unreadable_default(registry, "extension", scope, extension);

    const char *extendee = _zelG_strip_dot(_zelG_text(extension, "extendee"));
    message_def *target = _zelP_get_message(registry, extendee);
    // An extendee that is not registered yet is created under its name, which
    // must then outlive the decoded set.
    if (target == nullptr)
      target = _zelP_init_message(
          registry, _zelS_build(pool, extendee, static_cast<int32_t>(std::strlen(extendee))));
    record.name = extension_name(pool, target, record.name);
    // An extension number the extendee already declares (in this file or an
    // earlier one) keeps its first declaration.
    (void)_zelP_push_message(registry, target->key, &record, refs);
  }
}

static bool is_identifier(const char *p, int32_t len);

// Keeps the field names that a DescriptorProto reserves on its type, in the
// file's pool: those that are identifiers, the only names a text can give.
static void keep_reserved_names(zel_stringpool *pool, zel_rmessage *message, message_def *type) {
  const int32_t count = zel_rmessage_size(message, "reserved_name");
  size_t total = 0;
  for (int32_t i = 0; i < count; ++i) {
    const text name = _zelG_text(message, "reserved_name", i);
    if (is_identifier(name.p, name.len)) total += static_cast<size_t>(name.len) + 1;
  }
  // Every name is bytes of the set, which is shorter than 2 GiB.
  if (total == 0 || total > INT32_MAX) return;
  char fixed[256];
  auto *block = static_cast<char *>(_zelG_scratch_alloc(fixed, sizeof fixed, total));
  size_t at = 0;
  for (int32_t i = 0; i < count; ++i) {
    const text name = _zelG_text(message, "reserved_name", i);
    if (!is_identifier(name.p, name.len)) continue;
    std::memcpy(block + at, name.p, static_cast<size_t>(name.len) + 1);
    at += static_cast<size_t>(name.len) + 1;
  }
  type->reserved_names = _zelS_build(pool, block, static_cast<int32_t>(total - 1));
  type->reserved_size = static_cast<int32_t>(total);
  _zelG_scratch_free(fixed, block);
}

// Registers a DescriptorProto under its full name in `scope`, with its
// fields, its extensions and everything nested in it. The reader decodes
// only a bounded depth of nesting, which bounds this recursion too.
void _zelG_register_message(zel_registry *registry, zel_stringpool *pool, zel_rmessage *message,
                            text scope, zel_array *refs, int32_t edition) {
  if (message == nullptr) return;
  const text name = _zelG_text(message, "name");
  int32_t full_len = 0;
  const char *full = _zelG_concat_name(pool, scope, name.p, name.len, &full_len);

  field_def record;
  const bool map_entry = is_map_entry(message);
  const int32_t fields = zel_rmessage_size(message, "field");
  for (int32_t i = 0; i < fields; ++i) {
    zel_rmessage *field = zel_rmessage_message(message, "field", i);
    if (field == nullptr) continue;
    record = field_def{};
    const text field_name = _zelG_text(field, "name");
    record.name = _zelS_build(pool, field_name.p, field_name.len);
    if (zel_rmessage_size(field, "json_name") > 0)
      record.json_name = declared_json_name(pool, record.name, _zelG_text(field, "json_name"));
    if (!register_field(field, &record, pool, edition))
      unreadable_default(registry, "field", text{full, full_len}, field);
    // A map entry writes its key and value whatever they hold.
    if (map_entry) record.implicit_presence = false;
    // A name or number the type already declares keeps its first field.
    (void)_zelP_push_message(registry, full, &record, refs);
  }
  // A message without fields is registered too. Its tables are rebuilt when
  // the call ends, so a type that many files declare again is rebuilt once.
  message_def *type = _zelP_declare_message(registry, full);
  if (type->edition == 0) {
    // The first file to declare the type gives its edition and its
    // reserved names.
    type->edition = edition;
    keep_reserved_names(pool, message, type);
  }

  const text inner{full, full_len};
  _zelG_register_extension(registry, pool, inner, message, refs, edition);
  const int32_t enums = zel_rmessage_size(message, "enum_type");
  for (int32_t i = 0; i < enums; ++i)
    _zelG_register_enum(registry, pool, zel_rmessage_message(message, "enum_type", i), inner,
                        edition);
  const int32_t nested = zel_rmessage_size(message, "nested_type");
  for (int32_t i = 0; i < nested; ++i)
    _zelG_register_message(registry, pool, zel_rmessage_message(message, "nested_type", i), inner,
                           refs, edition);
}

// ---- what registration refuses ----

// A failure found by _zelG_check_file: its text and its subject (what kind of
// thing, its name, the scope it is declared in) and why.
namespace {
struct scope_link {
  const scope_link *up;  // the enclosing scope; null at the file's package
  text name;
  int64_t len;  // of the full name (up to the package); for messages only
};
struct refusal {
  const char *error;  // null: nothing refused
  const char *what;   // "field", "message", ...
  text name;
  char where[160];  // " in " and the full name of the scope, or ""
  char why[96];
  int64_t name_bytes;  // see check_scope
};
}  // namespace

// True for a name as .proto files spell one: letters, digits and
// underscores, at least one.
static bool is_identifier(const char *p, int32_t len) {
  if (len <= 0) return false;
  for (int32_t i = 0; i < len; ++i) {
    const char c = p[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
      return false;
  }
  return true;
}

// True for a package: identifiers joined by single dots (or none at all).
static bool is_package(text t) {
  int32_t start = 0;
  for (int32_t i = 0; i <= t.len; ++i) {
    if (i < t.len && t.p[i] != '.') continue;
    if (!is_identifier(t.p + start, i - start)) return t.len == 0;
    start = i + 1;
  }
  return true;
}

// Field numbers the wire can carry and every parser accepts: 1 to 2^29 - 1,
// without 19000 to 19999, which are reserved.
constexpr uint32_t MAX_FIELD_NUMBER = (uint32_t{1} << 29) - 1;
static bool valid_number(uint32_t number) {
  return number >= 1 && number <= MAX_FIELD_NUMBER && (number < 19000 || number > 19999);
}

// Appends the scope's names, outermost first, each followed by a dot.
static void put_scope(const scope_link *scope, char *out, size_t size, size_t *at) {
  if (scope == nullptr) return;
  put_scope(scope->up, out, size, at);
  const int n = std::snprintf(out + *at, size - *at, "%.*s.", static_cast<int>(scope->name.len),
                              scope->name.p);
  if (n > 0) *at = std::min(size - 1, *at + static_cast<size_t>(n));
}

// Records what is refused, while its scope is still on the stack.
static bool refuse(refusal *r, const char *error, const char *what, const scope_link *scope,
                   text name) {
  r->error = error;
  r->what = what;
  r->name = name;
  std::memcpy(r->where, " in ", 5);
  size_t at = 4;
  put_scope(scope, r->where, sizeof r->where, &at);
  r->where[at > 4 ? at - 1 : 0] = '\0';  // the last dot, or all of " in "
  return false;
}

// Checks a FieldDescriptorProto (a field, or an extension when `what` says
// so) declared in `scope`.
static bool check_field(zel_rmessage *field, const char *what, const scope_link *scope,
                        refusal *r) {
  if (field == nullptr) return true;
  const text name = _zelG_text(field, "name");
  if (!is_identifier(name.p, name.len))
    return refuse(r, "register invalid name", what, scope, name);
  const uint32_t number = _zelG_uint(field, "number");
  if (!valid_number(number)) {
    (void)std::snprintf(r->why, sizeof r->why,
                        "is numbered %d, outside 1 to %u or in 19000 to 19999",
                        static_cast<int32_t>(number), MAX_FIELD_NUMBER);
    return refuse(r, "register field number invalid", what, scope, name);
  }
  const uint32_t label = _zelG_uint(field, "label");
  if (label < 1 || label > 3) {
    (void)std::snprintf(r->why, sizeof r->why, "has label %d, not 1 to 3",
                        static_cast<int32_t>(label));
    return refuse(r, "register field label invalid", what, scope, name);
  }
  const uint32_t type = _zelG_uint(field, "type");
  if (type < TYPE_DOUBLE || type > TYPE_SINT64) {
    (void)std::snprintf(r->why, sizeof r->why, "has type %d, not 1 to 18",
                        static_cast<int32_t>(type));
    return refuse(r, "register field type invalid", what, scope, name);
  }
  return true;
}

static bool check_enum(zel_rmessage *en, const scope_link *scope, refusal *r) {
  if (en == nullptr) return true;
  const text name = _zelG_text(en, "name");
  if (!is_identifier(name.p, name.len))
    return refuse(r, "register invalid name", "enum", scope, name);
  const scope_link inner{scope, name, 0};
  const int32_t values = zel_rmessage_size(en, "value");
  for (int32_t j = 0; j < values; ++j) {
    zel_rmessage *value = zel_rmessage_message(en, "value", j);
    if (value == nullptr) continue;
    const text value_name = _zelG_text(value, "name");
    if (!is_identifier(value_name.p, value_name.len))
      return refuse(r, "register invalid name", "enum value", &inner, value_name);
  }
  return true;
}

// Checks what `holder` (a file or a message) declares in `scope`: its
// extensions, its enums and the messages it lists under `messages`, with
// everything in them. Adds to r->name_bytes the bytes by which the full names
// of these outgrow their own names (the scopes that they repeat), and the
// messages' reserved names with their zero bytes. The reader decodes only a
// bounded depth of nesting, which bounds this recursion too.
static bool check_scope(zel_rmessage *holder, const char *messages, const scope_link *scope,
                        refusal *r) {
  const int64_t prefix = scope != nullptr ? scope->len + 1 : 0;
  // Enums and extensions repeat the scope; their own names are bytes of the
  // set, copied once, and need no count here.
  const int32_t extensions = zel_rmessage_size(holder, "extension");
  const int32_t enums = zel_rmessage_size(holder, "enum_type");
  r->name_bytes += prefix * (static_cast<int64_t>(extensions) + enums);
  for (int32_t i = 0; i < extensions; ++i)
    if (!check_field(zel_rmessage_message(holder, "extension", i), "extension", scope, r))
      return false;
  for (int32_t i = 0; i < enums; ++i)
    if (!check_enum(zel_rmessage_message(holder, "enum_type", i), scope, r)) return false;
  const int32_t count = zel_rmessage_size(holder, messages);
  for (int32_t i = 0; i < count; ++i) {
    zel_rmessage *message = zel_rmessage_message(holder, messages, i);
    if (message == nullptr) continue;
    const text name = _zelG_text(message, "name");
    if (!is_identifier(name.p, name.len))
      return refuse(r, "register invalid name", "message", scope, name);
    const scope_link inner{scope, name, prefix + name.len};
    r->name_bytes += inner.len;
    // The reserved names are kept with their zero bytes.
    const int32_t reserved = zel_rmessage_size(message, "reserved_name");
    for (int32_t j = 0; j < reserved; ++j)
      r->name_bytes += _zelG_text(message, "reserved_name", j).len + 1;
    const int32_t fields = zel_rmessage_size(message, "field");
    for (int32_t j = 0; j < fields; ++j)
      if (!check_field(zel_rmessage_message(message, "field", j), "field", &inner, r)) return false;
    if (!check_scope(message, "nested_type", &inner, r)) return false;
  }
  return true;
}

// Null when the file declares only what the wire can carry and every parser
// accepts: names that are identifiers (the package dotted ones), field and
// extension numbers from 1 to 2^29 - 1 outside 19000 to 19999, labels 1 to 3
// and types 1 to 18; *name_bytes then receives what its full names add to
// the name budget (see check_scope). Otherwise sets the failure, naming the
// file and the declaration, and returns its text. Nothing of the file is
// registered yet.
const char *_zelG_check_file(zel_registry *registry, zel_rmessage *file, text name, text package,
                             int64_t *name_bytes) {
  refusal r{};
  const scope_link top{nullptr, package, package.len};
  if (!is_package(package)) {
    refuse(&r, "register invalid name", "package", nullptr, package);
    (void)std::snprintf(r.why, sizeof r.why, "is not identifiers joined by dots");
  } else {
    (void)check_scope(file, "message_type", package.len > 0 ? &top : nullptr, &r);
  }
  *name_bytes = r.name_bytes;
  if (r.error == nullptr) return nullptr;
  if (r.why[0] == '\0')
    (void)std::snprintf(r.why, sizeof r.why, "is not an identifier (letters, digits and _)");
  _zelP_set_error_detail(registry, r.error, "%s: %s \"%.*s\"%s of %s %s", r.error, r.what,
                         static_cast<int>(r.name.len), r.name.p, r.where, name.p, r.why);
  return r.error;
}
