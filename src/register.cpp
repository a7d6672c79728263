// Registration of serialized FileDescriptorSets: the set is decoded with the
// message reader against the built-in descriptor schema, and its files are
// registered in dependency order, each with a string pool of its own that
// holds every name the registry keeps from it.
#include "register.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "alloc.h"
#include "array.h"
#include "field_names.h"
#include "number_text.h"
#include "proto.h"
#include "stringpool.h"

namespace {

// A text with its length; texts read from the decoded set are zero-terminated
// and the length never counts the terminator, so text.p[text.len] == 0.
struct text {
  const char *p;
  int32_t len;
};

// Temporary storage of a call: the caller's fixed buffer when `size` bytes
// fit in it, else a counted block. Release it with scratch_free.
void *scratch_alloc(void *fixed, size_t fixed_size, size_t size) {
  return size <= fixed_size ? fixed : _zelM_malloc(size);
}
void scratch_free(void *fixed, void *block) {
  if (block != fixed) _zelM_free(block);
}

char EMPTY_TEXT[] = "";

}  // namespace

// The string `key` (element `element` of a repeated one) of a decoded
// message; an absent field reads as the empty text.
static text read_text(zel_rmessage *message, const char *key, int32_t element = 0) {
  int32_t len = 0;
  const char *p = zel_rmessage_string(message, key, element, &len);
  if (p == nullptr || len < 0) return text{EMPTY_TEXT, 0};
  // The reader's text is followed by a zero byte, and its length counts a
  // final zero byte that came with the input: without it, p[len] is the
  // terminator. (A name holding zero bytes inside stays one text of that
  // length; as a key it reads up to its first zero.)
  if (len > 0 && p[len - 1] == '\0') --len;
  return text{p, len};
}

// The content of string field `key` with its exact length, which may count
// zero bytes inside it (a string default may hold NUL). The byte after the
// content is readable only when the reader copied it, so callers copy by
// length.
static text read_content(zel_rmessage *message, const char *key) {
  int32_t len = 0;
  const char *p = zel_rmessage_string(message, key, 0, &len);
  if (p == nullptr) return text{EMPTY_TEXT, 0};
  return text{p, len};
}

static uint32_t read_uint(zel_rmessage *message, const char *key) {
  return zel_rmessage_integer(message, key, 0, nullptr);
}

static zel_value zero_value() {
  zel_value v;
  std::memset(&v, 0, sizeof v);
  return v;
}

// A type reference as the registry names types: fully qualified references
// lose their leading dot; any other text (also an empty one) stays as it is.
static const char *strip_dot(text name) { return name.p[0] == '.' ? name.p + 1 : name.p; }

// The full name of `name` in `scope` (scope.name, or the name alone for an
// empty scope), copied into the pool; *full_len, when given, receives its
// length.
[[nodiscard]] static const char *concat_name(zel_stringpool *pool, text scope, const char *name,
                                             int32_t len, int32_t *full_len) {
  if (scope.len == 0) {
    if (full_len != nullptr) *full_len = len;
    return _zelS_build(pool, name, len);
  }
  const size_t total = static_cast<size_t>(scope.len) + 1 + static_cast<size_t>(len);
  char fixed[256];
  auto *buffer = static_cast<char *>(scratch_alloc(fixed, sizeof fixed, total + 1));
  std::memcpy(buffer, scope.p, static_cast<size_t>(scope.len));
  buffer[scope.len] = '.';
  std::memcpy(buffer + scope.len + 1, name, static_cast<size_t>(len));
  buffer[total] = '\0';
  if (full_len != nullptr) *full_len = static_cast<int32_t>(total);
  const char *copy = _zelS_build(pool, buffer, static_cast<int32_t>(total));
  scratch_free(fixed, buffer);
  return copy;
}

// ---- default values ----
//
// A default text reads as libprotobuf's descriptor builder reads it, and the
// value then reads exactly as the same value sent on the wire would. A text
// that builder refuses reads as zero (default_readable says which).

// The C library's white space in the "C" locale, which strtol and strtod skip
// before a number.
static bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

static int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// An integer as strtoll (`is_signed`) or strtoull read it with base 0 in the
// "C" locale, from a zero-terminated text: white space, a sign, then "0x"
// and hexadecimal digits, "0" and octal digits, or decimal digits. A value
// beyond the type's range is clamped to it; strtoull negates a value after
// "-" in 64 bits. False when the text holds anything after the number, or no
// number.
static bool read_integer(const char *p, bool is_signed, uint64_t *out) {
  while (is_space(*p)) ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  int base = 10;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && hex_digit(p[2]) >= 0) {
    base = 16;
    p += 2;
  } else if (p[0] == '0') {
    base = 8;
  }
  const uint64_t limit = !is_signed ? ~uint64_t{0}
                         : negative ? uint64_t{1} << 63
                                    : (uint64_t{1} << 63) - 1;
  uint64_t n = 0;
  bool overflow = false;
  const char *digits = p;
  for (int d; (d = hex_digit(*p)) >= 0 && d < base; ++p) {
    const auto digit = static_cast<uint64_t>(d);
    if (n > (limit - digit) / static_cast<uint64_t>(base)) overflow = true;
    n = n * static_cast<uint64_t>(base) + digit;
  }
  if (p == digits || *p != '\0') return false;
  if (overflow) {
    *out = limit;
    if (is_signed && negative) *out = uint64_t{1} << 63;
    return true;
  }
  *out = negative ? ~n + 1 : n;
  return true;
}

static void set_u64(zel_value *v, uint64_t n) {
  v->i.low = static_cast<uint32_t>(n);
  v->i.hi = static_cast<uint32_t>(n >> 32);
}

// An integer default of a field whose type is described by `info` from a
// zero-terminated text, as libprotobuf reads it: strtol for
// the signed 32-bit types, cut to 32 bits; strtoull for the unsigned 32-bit
// ones, cut likewise; strtoll and strtoull for the 64-bit ones. The value is
// stored as the field's reader stores it from the wire: a negative int32
// travels in 64 bits, sint32 reads sign-extended, the fixed 32-bit forms and
// uint32 in 32 bits. False, with *v left zero, for a text it refuses.
static bool integer_default(const field_type_info &info, const char *t, zel_value *v) {
  const bool is_signed = info.range == RANGE_INT32 || info.range == RANGE_INT64;
  uint64_t n = 0;
  if (!read_integer(t, is_signed, &n)) return false;
  if (info.range == RANGE_INT32) {
    // Its low 32 bits as a signed number, sign-extended.
    n = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(n))));
  }
  // int32 and sint32 read sign-extended, as n already is.
  const bool wide = info.form == FORM_VARINT64 || info.form == FORM_INT32 ||
                    info.form == FORM_FIXED64 || info.form == FORM_ZIGZAG64 ||
                    info.form == FORM_ZIGZAG32;
  if (wide) {
    set_u64(v, n);
  } else {
    v->i.low = static_cast<uint32_t>(n);
  }
  return true;
}

// A real default from a zero-terminated text, as libprotobuf reads it: the C
// library's strtod in the "C" locale (so "0x1p3", "+1.5", " 2", "1e999" as
// infinity and "nan(...)" read too), with nothing after the number; a float
// is the double narrowed, an infinity beyond the float range. False, with
// *out left 0, for a text it refuses.
static bool real_default(bool is_float, const char *t, double *out) {
  const char *end = nullptr;
  const double d = _zelN_read_double(t, &end);
  if (end == t || *end != '\0') return false;
  if (!is_float) {
    *out = d;
  } else {
    constexpr auto MAX = static_cast<double>(std::numeric_limits<float>::max());
    const float f = d > MAX    ? std::numeric_limits<float>::infinity()
                    : d < -MAX ? -std::numeric_limits<float>::infinity()
                               : static_cast<float>(d);
    *out = static_cast<double>(f);
  }
  return true;
}

// One escape of a bytes default, the one whose letter is at `p` (after the
// backslash), as libprotobuf undoes it: \n \r \t \a \b \f \v \\ \? \' \",
// one to three octal digits, \x or \X and any number of hex digits (the low
// 8 bits kept). An unknown escape, and \x without a hex digit, stand for
// nothing. Appends what it stands for to out[*n]; returns the escape's last
// byte.
static const char *unescape_one(const char *p, const char *end, char *out, int32_t *n) {
  const char c = *p;
  if (c >= '0' && c <= '7') {
    int value = c - '0';
    for (int k = 0; k < 2 && p + 1 < end && p[1] >= '0' && p[1] <= '7'; ++k)
      value = value * 8 + (*++p - '0');
    out[(*n)++] = static_cast<char>(value);
    return p;
  }
  if (c == 'x' || c == 'X') {
    if (p + 1 >= end || hex_digit(p[1]) < 0) return p;
    unsigned value = 0;
    while (p + 1 < end && hex_digit(p[1]) >= 0)
      value = value << 4 | static_cast<unsigned>(hex_digit(*++p));
    out[(*n)++] = static_cast<char>(value & 0xFF);
    return p;
  }
  static constexpr char FROM[] = "abfnrtv\\?'\"";
  static constexpr char TO[] = "\a\b\f\n\r\t\v\\?'\"";
  if (const char *at = std::strchr(FROM, c)) out[(*n)++] = TO[at - FROM];
  return p;
}

// Undoes the C escapes of a bytes default into `out` (room for t.len bytes)
// as libprotobuf does, reading the text up to its first zero byte (see
// unescape_one); a backslash at the end ends the text. Returns the byte
// count.
static int32_t unescape(text t, char *out) {
  int32_t n = 0;
  const char *end = t.p + t.len;
  for (const char *p = t.p; p < end && *p != '\0'; ++p) {
    if (*p != '\\') {
      out[n++] = *p;
    } else if (++p == end || *p == '\0') {
      break;
    } else {
      p = unescape_one(p, end, out, &n);
    }
  }
  return n;
}

// A copy of the text in the pool, as a slice: as it is, or for a bytes
// default with its escapes undone (which only shortens it). The byte after
// a text read from the set need not be its terminator, so the text goes
// through a terminated copy first.
static zel_slice pooled(zel_stringpool *pool, text t, bool escaped) {
  char fixed[256];
  auto *copy =
      static_cast<char *>(scratch_alloc(fixed, sizeof fixed, static_cast<size_t>(t.len) + 1));
  int32_t n = t.len;
  if (escaped) {
    n = unescape(t, copy);
  } else {
    std::memcpy(copy, t.p, static_cast<size_t>(t.len));
  }
  copy[n] = '\0';
  const zel_slice slice{const_cast<char *>(_zelS_build(pool, copy, n)), n};
  scratch_free(fixed, copy);
  return slice;
}

// Reads a number or bool default of descriptor type `type` from `t` into *v
// (left zero on failure); false when libprotobuf would refuse the text. The
// number readers take the text up to its first zero byte, as that builder
// does.
static bool number_default(int32_t type, text t, zel_value *v) {
  if (type == TYPE_BOOL) {
    v->i.low = std::strcmp(t.p, "true") == 0 ? 1 : 0;
    return v->i.low == 1 || std::strcmp(t.p, "false") == 0;
  }
  const field_type_info &info = _zelV_type_info(type);
  if (info.view == VIEW_REAL) return real_default(info.form == FORM_FLOAT, t.p, &v->real);
  return integer_default(info, t.p, v);
}

// The default of a field of descriptor type `type` from its default_value
// text. Every default starts as 16 zero bytes and reads exactly as the same
// value sent on the wire would. Texts are copied into the pool. *readable
// becomes false for a text libprotobuf refuses, which reads as zero.
static zel_value field_default(int32_t type, text t, zel_stringpool *pool, bool *readable) {
  zel_value v = zero_value();
  const field_type_info &info = _zelV_type_info(type);
  if (t.len == 0) {
    if (info.view == VIEW_STRING || info.view == VIEW_BYTES) v.s = zel_slice{EMPTY_TEXT, 0};
    return v;
  }
  if (type == TYPE_ENUM) {
    // The value's name, which may be an alias the enum's by-number map does
    // not give back; type resolution turns it into the pair.
    v.s = pooled(pool, t, false);
  } else if (info.view == VIEW_INTEGER || info.view == VIEW_REAL) {
    *readable = number_default(type, t, &v);
  } else if (info.view == VIEW_STRING || info.view == VIEW_BYTES) {
    v.s = pooled(pool, t, info.view == VIEW_BYTES);  // strings keep their zero bytes
  }
  // Messages, groups and unknown types have no default.
  return v;
}

// ---- types ----

// True for the field types that have a packed encoding: the numbers, bool
// and enums (all but string, group, message and bytes).
static bool packable(int32_t type) {
  return type >= TYPE_DOUBLE && type <= TYPE_SINT64 && (type < TYPE_STRING || type > TYPE_BYTES);
}

// ---- the rules of a file's syntax ----

// The edition a FileDescriptorProto's rules follow: its "syntax" ("proto2"
// or none, "proto3", "editions" with the number in "edition").
static int32_t file_edition(zel_rmessage *file) {
  const text syntax = read_text(file, "syntax");
  if (std::strcmp(syntax.p, "proto3") == 0) return ZEL_EDITION_PROTO3;
  if (std::strcmp(syntax.p, "editions") == 0) {
    const auto edition = static_cast<int32_t>(read_uint(file, "edition"));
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
  return options != nullptr && read_uint(options, "map_entry") != 0;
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
  record->number = static_cast<int32_t>(read_uint(field, "number"));
  record->type = static_cast<int32_t>(read_uint(field, "type"));
  record->label = static_cast<int32_t>(read_uint(field, "label")) - 1;
  bool packed = false;
  if (packable(record->type) && packed_option(field, &packed) && packed)
    record->label = FIELD_PACKED;
  // A oneof member tracks presence. So does a proto3 `optional` field, which
  // descriptor.proto requires to sit in a (synthetic) oneof of its own: its
  // oneof index, kept as declared, says so, and proto3_optional adds nothing.
  record->oneof_index = -1;
  if (zel_rmessage_size(field, "oneof_index") > 0) {
    const auto index = static_cast<int32_t>(read_uint(field, "oneof_index"));
    if (index >= 0) record->oneof_index = index;
  }
  record->explicit_presence = record->oneof_index >= 0;
  const bool refers =
      record->type == TYPE_MESSAGE || record->type == TYPE_GROUP || record->type == TYPE_ENUM;
  record->type_name = refers ? strip_dot(read_text(field, "type_name")) : nullptr;
  record->message_type = nullptr;
  record->enum_type = nullptr;
  bool readable = true;
  record->default_value =
      field_default(record->type, read_content(field, "default_value"), pool, &readable);
  apply_edition(field, record, edition);
  record->checks_utf8 = edition == ZEL_EDITION_PROTO3 && record->type == TYPE_STRING;
  return readable;
}

// Says that the default of `field` (a FieldDescriptorProto declared in
// `scope`) reads as zero, libprotobuf refusing its text. Registration goes
// on: the latest such field is the one named.
[[gnu::cold]] static void unreadable_default(zel_registry *registry, const char *what, text scope,
                                             zel_rmessage *field) {
  const text name = read_text(field, "name");
  const text value = read_content(field, "default_value");
  const auto type = static_cast<int32_t>(read_uint(field, "type"));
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
static void register_enum(zel_registry *registry, zel_stringpool *pool, zel_rmessage *en,
                          text scope, int32_t edition) {
  if (en == nullptr) return;
  const int32_t count = zel_rmessage_size(en, "value");
  map_item fixed[32];
  auto *items = static_cast<map_item *>(
      scratch_alloc(fixed, sizeof fixed, sizeof(map_item) * static_cast<size_t>(count)));
  int32_t used = 0;
  for (int32_t j = 0; j < count; ++j) {
    zel_rmessage *value = zel_rmessage_message(en, "value", j);
    if (value == nullptr) continue;
    const text name = read_text(value, "name");
    items[used].id = static_cast<int32_t>(read_uint(value, "number"));
    items[used++].pointer = _zelS_build(pool, name.p, name.len);
  }
  const text name = read_text(en, "name");
  const char *full = concat_name(pool, scope, name.p, name.len, nullptr);
  if (enum_def *def = _zelP_push_enum(registry, full, items, used)) {
    def->edition = edition;
    def->closed = edition == ZEL_EDITION_PROTO2;
  }
  scratch_free(fixed, items);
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
  auto *dotted = static_cast<char *>(scratch_alloc(fixed, sizeof fixed, len + 2));
  dotted[0] = '.';
  std::memcpy(dotted + 1, full, len + 1);
  const char *copy = _zelS_build(pool, dotted, static_cast<int32_t>(len + 1));
  scratch_free(fixed, dotted);
  return copy;
}

// Registers the extensions that `holder` (a FileDescriptorProto or a
// DescriptorProto) declares, each under its name qualified by `scope`, as
// fields of their extendee. The extendees' tables are rebuilt once, when the
// registration call ends (_zelP_init_pending).
static void register_extension(zel_registry *registry, zel_stringpool *pool, text scope,
                               zel_rmessage *holder, zel_array *refs, int32_t edition) {
  const int32_t count = zel_rmessage_size(holder, "extension");
  for (int32_t i = 0; i < count; ++i) {
    zel_rmessage *extension = zel_rmessage_message(holder, "extension", i);
    if (extension == nullptr) continue;
    field_def record{};
    const text name = read_text(extension, "name");
    record.name = concat_name(pool, scope, name.p, name.len, nullptr);
    record.is_extension = true;
    if (!register_field(extension, &record, pool, edition))
      unreadable_default(registry, "extension", scope, extension);

    const char *extendee = strip_dot(read_text(extension, "extendee"));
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

// Registers a DescriptorProto under its full name in `scope`, with its
// fields, its extensions and everything nested in it. The reader decodes
// only a bounded depth of nesting, which bounds this recursion too.
static void register_message(zel_registry *registry, zel_stringpool *pool, zel_rmessage *message,
                             text scope, zel_array *refs, int32_t edition) {
  if (message == nullptr) return;
  const text name = read_text(message, "name");
  int32_t full_len = 0;
  const char *full = concat_name(pool, scope, name.p, name.len, &full_len);

  field_def record;
  const bool map_entry = is_map_entry(message);
  const int32_t fields = zel_rmessage_size(message, "field");
  for (int32_t i = 0; i < fields; ++i) {
    zel_rmessage *field = zel_rmessage_message(message, "field", i);
    if (field == nullptr) continue;
    record = field_def{};
    const text field_name = read_text(field, "name");
    record.name = _zelS_build(pool, field_name.p, field_name.len);
    if (zel_rmessage_size(field, "json_name") > 0)
      record.json_name = declared_json_name(pool, record.name, read_text(field, "json_name"));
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
  if (type->edition == 0) type->edition = edition;

  const text inner{full, full_len};
  register_extension(registry, pool, inner, message, refs, edition);
  const int32_t enums = zel_rmessage_size(message, "enum_type");
  for (int32_t i = 0; i < enums; ++i)
    register_enum(registry, pool, zel_rmessage_message(message, "enum_type", i), inner, edition);
  const int32_t nested = zel_rmessage_size(message, "nested_type");
  for (int32_t i = 0; i < nested; ++i)
    register_message(registry, pool, zel_rmessage_message(message, "nested_type", i), inner, refs,
                     edition);
}

// ---- what registration refuses ----

// A failure found by check_file: its text and its subject (what kind of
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
  const text name = read_text(field, "name");
  if (!is_identifier(name.p, name.len))
    return refuse(r, "register invalid name", what, scope, name);
  const uint32_t number = read_uint(field, "number");
  if (!valid_number(number)) {
    (void)std::snprintf(r->why, sizeof r->why,
                        "is numbered %d, outside 1 to %u or in 19000 to 19999",
                        static_cast<int32_t>(number), MAX_FIELD_NUMBER);
    return refuse(r, "register field number invalid", what, scope, name);
  }
  const uint32_t label = read_uint(field, "label");
  if (label < 1 || label > 3) {
    (void)std::snprintf(r->why, sizeof r->why, "has label %d, not 1 to 3",
                        static_cast<int32_t>(label));
    return refuse(r, "register field label invalid", what, scope, name);
  }
  const uint32_t type = read_uint(field, "type");
  if (type < TYPE_DOUBLE || type > TYPE_SINT64) {
    (void)std::snprintf(r->why, sizeof r->why, "has type %d, not 1 to 18",
                        static_cast<int32_t>(type));
    return refuse(r, "register field type invalid", what, scope, name);
  }
  return true;
}

static bool check_enum(zel_rmessage *en, const scope_link *scope, refusal *r) {
  if (en == nullptr) return true;
  const text name = read_text(en, "name");
  if (!is_identifier(name.p, name.len))
    return refuse(r, "register invalid name", "enum", scope, name);
  const scope_link inner{scope, name, 0};
  const int32_t values = zel_rmessage_size(en, "value");
  for (int32_t j = 0; j < values; ++j) {
    zel_rmessage *value = zel_rmessage_message(en, "value", j);
    if (value == nullptr) continue;
    const text value_name = read_text(value, "name");
    if (!is_identifier(value_name.p, value_name.len))
      return refuse(r, "register invalid name", "enum value", &inner, value_name);
  }
  return true;
}

// Checks what `holder` (a file or a message) declares in `scope`: its
// extensions, its enums and the messages it lists under `messages`, with
// everything in them. Adds to r->name_bytes the bytes by which the full names
// of these outgrow their own names: the scopes that they repeat. The reader
// decodes only a bounded depth of nesting, which bounds this recursion too.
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
    const text name = read_text(message, "name");
    if (!is_identifier(name.p, name.len))
      return refuse(r, "register invalid name", "message", scope, name);
    const scope_link inner{scope, name, prefix + name.len};
    r->name_bytes += inner.len;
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
static const char *check_file(zel_registry *registry, zel_rmessage *file, text name, text package,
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

// ---- files ----

// The bound on the full names one call may copy: every other text a file
// keeps is a copy of bytes of the set (at most the input once over), but a
// full name repeats its scope, so a set nesting long names deep could make
// a few kilobytes hold gigabytes. A call may copy NAME_BYTES_PER_INPUT_BYTE
// bytes of full names per input byte, plus NAME_SLACK.
constexpr int64_t NAME_BYTES_PER_INPUT_BYTE = 16;
constexpr int64_t NAME_SLACK = int64_t{1} << 20;

// True when `name` is a file registered from a descriptor set. The built-in
// schema's file does not count: a set may bring a file of that name.
static bool file_registered(const zel_registry *registry, const char *name) {
  return _zelP_file_pool(registry, name) != nullptr;
}

// Registers one FileDescriptorProto, whose "name" and "package" are given,
// completely: types, fields, extensions, resolved references. The file
// counts as registered from its first step.
static void register_file(zel_registry *registry, zel_rmessage *file, text name, text package) {
  zel_stringpool *pool = _zelS_new();
  _zelP_add_file(registry, _zelS_build(pool, name.p, name.len), pool);

  zel_array refs;
  _zelA_open(&refs);
  const int32_t edition = file_edition(file);
  const int32_t enums = zel_rmessage_size(file, "enum_type");
  for (int32_t i = 0; i < enums; ++i)
    register_enum(registry, pool, zel_rmessage_message(file, "enum_type", i), package, edition);
  const int32_t messages = zel_rmessage_size(file, "message_type");
  for (int32_t i = 0; i < messages; ++i)
    register_message(registry, pool, zel_rmessage_message(file, "message_type", i), package, &refs,
                     edition);
  register_extension(registry, pool, package, file, &refs, edition);
  // Type names and enum default texts still point into the decoded set.
  zel_unresolved first;
  _zelB_register_fields(registry, &refs, &first);
  _zelA_close(&refs);
  // Registration goes on (the field reads as its type's absence), but the
  // reference that named no type leaves a soft error with its subject.
  if (first.field != nullptr)
    _zelP_set_error_detail(registry, "register type not found",
                           "register type not found: field %s.%s of %s refers to type %s, "
                           "which is not registered",
                           first.owner != nullptr ? first.owner : "?", first.field->name, name.p,
                           first.type_name);
}

namespace {

// A file of the set on its way to registration.
enum : int32_t { UNSEEN, VISITING, DONE, FAILED };

struct entry {
  zel_rmessage *file;
  text name;
  int32_t state;
  int32_t dependencies;     // how many, read when first VISITING
  int32_t next_dependency;  // the next dependency to look at while VISITING
  int32_t parent;           // the entry that led here while VISITING, or -1
};

// One registration call: the set's files, an index of them by name and the
// name budget.
struct registration {
  zel_registry *registry;
  entry *entries;
  int32_t count;
  map_sp *by_name;  // file name -> 1 + index of its first entry
  int64_t names_left;
  // The first file that could not be registered, the dependency that stopped
  // it and why; null while none failed.
  const char *failed_file;
  const char *failed_dependency;
  int32_t why;
};

}  // namespace

namespace {
// Why a file could not be registered.
enum failure : int32_t { MISSING, CYCLE, BROKEN };
}  // namespace

// Marks the entry at `at` and every entry that led to it as failed: each of
// them depends on it. The call reports the first failure.
static void fail_path(registration *call, int32_t at, const char *dependency, failure why) {
  if (call->failed_file == nullptr) {
    call->failed_file = call->entries[at].name.p;
    call->failed_dependency = dependency;
    call->why = why;
  }
  for (; at >= 0; at = call->entries[at].parent) call->entries[at].state = FAILED;
}

// Sets the dependency error with the detail of the call's first failure.
static void report_failure(const registration *call) {
  static const char *const because[] = {
      "is neither registered nor in the set",        // MISSING
      "depends on it in turn (a dependency cycle)",  // CYCLE
      "cannot be registered",                        // BROKEN: a dependency of its own failed
  };
  _zelP_set_error_detail(call->registry, "register dependency error",
                         "register dependency error: %s imports %s, which %s", call->failed_file,
                         call->failed_dependency, because[call->why]);
}

// Registers the file of entry `e` when it is sound (check_file) and its full
// names fit in what is left of the call's name budget; else returns the
// failure's text, having registered nothing of it.
static const char *register_sound_file(registration *call, const entry &e) {
  zel_registry *registry = call->registry;
  const text package = read_text(e.file, "package");
  int64_t names = 0;
  if (const char *refused = check_file(registry, e.file, e.name, package, &names)) return refused;
  if (names > call->names_left) {
    _zelP_set_error_detail(
        registry, "register names too long",
        "register names too long: the full names of %s take %lld bytes, "
        "more than the %lld left to this call (%lld per input byte, and "
        "%lld more)",
        e.name.p, static_cast<long long>(names), static_cast<long long>(call->names_left),
        static_cast<long long>(NAME_BYTES_PER_INPUT_BYTE), static_cast<long long>(NAME_SLACK));
    return "register names too long";
  }
  call->names_left -= names;
  register_file(registry, e.file, e.name, package);
  return nullptr;
}

// Registers the entry at `root` after the files of the set that it depends
// on, depth first: each file is registered once all its dependencies are,
// which gives one topological order of the set in time linear in its files
// and dependencies. A dependency that is neither registered nor in the set,
// or one that leads back to a file on the way to it, fails every file on
// the way. Null, or the error text that ends the whole call.
static const char *register_from(registration *call, int32_t root) {
  zel_registry *registry = call->registry;
  entry *entries = call->entries;
  entries[root].state = VISITING;
  entries[root].dependencies = zel_rmessage_size(entries[root].file, "dependency");
  entries[root].parent = -1;
  int32_t at = root;
  while (at >= 0) {
    entry &e = entries[at];
    if (e.next_dependency < e.dependencies) {
      const char *dependency = read_text(e.file, "dependency", e.next_dependency++).p;
      if (file_registered(registry, dependency)) continue;
      const auto found = reinterpret_cast<intptr_t>(_zelM_sp_query(call->by_name, dependency));
      entry *d = found > 0 ? &entries[found - 1] : nullptr;
      if (d == nullptr || d->state != UNSEEN) {
        fail_path(call, at, dependency,
                  d == nullptr           ? MISSING
                  : d->state == VISITING ? CYCLE
                                         : BROKEN);
        return nullptr;
      }
      d->state = VISITING;
      d->dependencies = zel_rmessage_size(d->file, "dependency");
      d->parent = at;
      at = static_cast<int32_t>(d - entries);
      continue;
    }
    // Every dependency is registered: now this file.
    if (const char *refused = register_sound_file(call, e)) return refused;
    e.state = DONE;
    at = e.parent;
  }
  return nullptr;
}

// Registers the files of the set in an order that puts every file after its
// dependencies; null on success, else the error text. Every file that can be
// registered is, also when others fail.
static const char *register_files(zel_registry *registry, zel_rmessage **files, int32_t count,
                                  int64_t input_len) {
  registration call{registry,
                    nullptr,
                    count,
                    _zelM_sp_new(count, nullptr),
                    NAME_BYTES_PER_INPUT_BYTE * input_len + NAME_SLACK,
                    nullptr,
                    nullptr,
                    0};
  call.entries = static_cast<entry *>(_zelM_malloc(sizeof(entry) * static_cast<size_t>(count)));
  const char *stop = nullptr;
  for (int32_t i = 0; i < count; ++i) {
    call.entries[i] = entry{files[i], read_text(files[i], "name"), UNSEEN, 0, 0, -1};
    // A file is known by its name: one without a name (or with a zero byte
    // in it, which would cut it short) cannot be imported or told apart.
    const text name = call.entries[i].name;
    if (stop == nullptr &&
        (name.len == 0 || std::memchr(name.p, 0, static_cast<size_t>(name.len)))) {
      _zelP_set_error_detail(registry, "register file without name",
                             "register file without name: the file at index %d of the set has %s",
                             i, name.len == 0 ? "no name" : "a name holding a zero byte");
      stop = "register file without name";
    }
    // A name listed twice stands for its first entry.
    void **cell = _zelM_sp_query_insert(call.by_name, call.entries[i].name.p);
    if (*cell == nullptr) *cell = reinterpret_cast<void *>(static_cast<intptr_t>(i) + 1);
  }
  for (int32_t i = 0; i < count && stop == nullptr; ++i) {
    // Already registered (earlier call, or an earlier entry of this set):
    // skipped without a word.
    if (call.entries[i].state != UNSEEN || file_registered(registry, call.entries[i].name.p))
      continue;
    stop = register_from(&call, i);
  }
  if (stop == nullptr && call.failed_file != nullptr) {
    // Reported last, after any soft error of the files registered meanwhile.
    report_failure(&call);
    stop = "register dependency error";
  }
  _zelM_sp_delete(call.by_name);
  _zelM_free(call.entries);
  return stop;
}

int32_t zel_register(zel_registry *registry, const zel_slice *slice) {
  if (registry == nullptr) return 1;
  if (slice == nullptr) {
    _zelP_set_error_detail(registry, "register empty", "register empty: no slice given");
    return 1;
  }
  // The reader takes no negative length, nor bytes without an address: such
  // input is not a set.
  if (slice->len < 0 || (slice->buffer == nullptr && slice->len != 0)) {
    _zelP_set_error_detail(registry, "register open google.protobuf.FileDescriptorSet fail",
                           "register open google.protobuf.FileDescriptorSet fail: a slice of "
                           "length %d at %p",
                           slice->len, static_cast<const void *>(slice->buffer));
    return 1;
  }
  zel_rmessage *set = zel_rmessage_new(registry, "google.protobuf.FileDescriptorSet", slice);
  if (set == nullptr)
    return _zelP_error(registry, "register open google.protobuf.FileDescriptorSet fail", 1);

  const char *error = nullptr;
  bool detailed = false;
  const int32_t count = zel_rmessage_size(set, "file");
  if (count == 0) {
    error = "register empty";
  } else {
    // The files still to register, one handle each.
    zel_rmessage *fixed[16];
    auto *files = static_cast<zel_rmessage **>(
        scratch_alloc(fixed, sizeof fixed, sizeof(zel_rmessage *) * static_cast<size_t>(count)));
    for (int32_t i = 0; i < count && error == nullptr; ++i) {
      files[i] = zel_rmessage_message(set, "file", i);
      if (files[i] == nullptr) error = "register open fail";
    }
    if (error == nullptr) {
      error = register_files(registry, files, count, slice->len);
      detailed = error != nullptr;
      // Every type the call added fields to, once, also when it failed: the
      // files registered before the failure stay.
      _zelP_init_pending(registry);
    }
    scratch_free(fixed, files);
  }
  // The decoded set goes on every path, after resolution has used it.
  zel_rmessage_delete(set);
  if (error != nullptr) {
    // register_files sets its failures with their details itself.
    if (!detailed) _zelP_set_error(registry, error);
    return 1;
  }
  return 0;
}
