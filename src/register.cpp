// Registration of serialized FileDescriptorSets: the set is decoded with the
// message reader against the built-in descriptor schema, and its files are
// registered in dependency order, each with a string pool of its own that
// holds every name the registry keeps from it.
#include "register.h"

#include <locale.h>
#include <stdlib.h>

#include <atomic>
#include <charconv>
#include <cstring>
#include <limits>
#include <system_error>

#include "alloc.h"
#include "array.h"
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
[[nodiscard]] static const char *_concat_name(zel_stringpool *pool, text scope, const char *name,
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

template <class T>
[[nodiscard]] static bool parse_number(text t, T *out) {
  const auto [end, ec] = std::from_chars(t.p, t.p + t.len, *out);
  return ec == std::errc{} && end == t.p + t.len;
}

// A decimal integer as protoc writes it, with an optional minus sign; false
// for anything else or a value outside 64 bits.
[[nodiscard]] static bool parse_int64(text t, int64_t *out) { return parse_number(t, out); }
[[nodiscard]] static bool parse_uint64(text t, uint64_t *out) { return parse_number(t, out); }

static void set_u64(zel_value *v, uint64_t n) {
  v->i.low = static_cast<uint32_t>(n);
  v->i.hi = static_cast<uint32_t>(n >> 32);
}

// ---- reals ----

// The process-independent "C" locale that reals are read in, made once and
// kept for the process (glibc hands out a static object for it). Threads
// that race to make it keep the first one.
static constinit std::atomic<locale_t> c_locale_cache{nullptr};

static locale_t c_locale() {
  locale_t locale = c_locale_cache.load(std::memory_order_acquire);
  if (locale != nullptr) return locale;
  locale_t made = newlocale(LC_ALL_MASK, "C", nullptr);
  if (made == nullptr) return nullptr;
  if (c_locale_cache.compare_exchange_strong(locale, made, std::memory_order_acq_rel)) return made;
  freelocale(made);
  return locale;
}

// The length of the `word` (lower case) that `t` starts with from `at`,
// ignoring case, or 0.
static int32_t starts_with_word(text t, int32_t at, const char *word) {
  int32_t n = 0;
  for (; word[n] != '\0'; ++n) {
    if (at + n >= t.len) return 0;
    const char c = t.p[at + n];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != word[n]) return 0;
  }
  return n;
}

static bool is_digit(char c) { return c >= '0' && c <= '9'; }

// How a real's text starts: a decimal number (the bytes p .. p + len, sign
// included), an infinity or a NaN, or nothing a real can start with.
struct real_text {
  enum { NONE, NUMBER, INF, NAN_ } kind;
  bool negative;
  int32_t len;         // NUMBER: the bytes that make it
  bool nonzero_digit;  // NUMBER: a digit other than 0 occurs
};

// The decimal number at `at`: digits, an optional point and digits (one
// digit at least), then an exponent only when it is complete.
static real_text scan_number(text t, int32_t at, real_text r) {
  int32_t i = at, digits = 0;
  for (; i < t.len && is_digit(t.p[i]); ++i, ++digits) r.nonzero_digit |= t.p[i] != '0';
  if (i < t.len && t.p[i] == '.')
    for (++i; i < t.len && is_digit(t.p[i]); ++i, ++digits) r.nonzero_digit |= t.p[i] != '0';
  if (digits == 0) return r;
  if (i < t.len && (t.p[i] == 'e' || t.p[i] == 'E')) {
    int32_t e = i + 1;
    if (e < t.len && (t.p[e] == '+' || t.p[e] == '-')) ++e;
    if (e < t.len && is_digit(t.p[e])) {
      while (e < t.len && is_digit(t.p[e])) ++e;
      i = e;
    }
  }
  r.kind = real_text::NUMBER;
  r.len = i;
  return r;
}

// The longest start of `t` that reads as a real in the form protoc writes
// ("-" only as a sign, "inf", "infinity" and "nan" in any case, "nan(...)",
// no spaces, no "+" sign, no hexadecimal); what follows it is ignored.
static real_text scan_real(text t) {
  real_text r{real_text::NONE, false, 0, false};
  int32_t at = 0;
  if (t.len > 0 && t.p[0] == '-') r.negative = true, at = 1;
  if (starts_with_word(t, at, "inf") != 0) return r.kind = real_text::INF, r;
  if (starts_with_word(t, at, "nan") != 0) return r.kind = real_text::NAN_, r;
  return scan_number(t, at, r);
}

// A real of type T read from the start of `t` as libstdc++'s from_chars reads
// it: false, with *out untouched, for a text that starts with no real and for
// a number that is out of T's range (beyond its largest finite value, or not
// zero yet rounding to zero). The digits go to the C library's conversion,
// which rounds them correctly, in the "C" locale whatever the process's.
template <class T>
static bool read_real(text t, T *out) {
  const real_text r = scan_real(t);
  if (r.kind == real_text::INF || r.kind == real_text::NAN_) {
    const T value = r.kind == real_text::INF ? std::numeric_limits<T>::infinity()
                                             : std::numeric_limits<T>::quiet_NaN();
    *out = r.negative ? -value : value;
    return true;
  }
  if (r.kind != real_text::NUMBER) return false;
  const locale_t locale = c_locale();
  if (locale == nullptr) return false;
  char fixed[64];
  auto *copy =
      static_cast<char *>(scratch_alloc(fixed, sizeof fixed, static_cast<size_t>(r.len) + 1));
  std::memcpy(copy, t.p, static_cast<size_t>(r.len));
  copy[r.len] = '\0';
  T value;
  if constexpr (sizeof(T) == sizeof(float))
    value = strtof_l(copy, nullptr, locale);
  else
    value = strtod_l(copy, nullptr, locale);
  scratch_free(fixed, copy);
  if (__builtin_isinf(value) || (value == 0 && r.nonzero_digit)) return false;
  *out = value;
  return true;
}

// Reals as protoc writes them, "inf", "-inf" and "nan" included, read without
// regard to the process's locale.
static double parse_double(text t) {
  double d = 0.0;
  return read_real(t, &d) ? d : 0.0;
}

// A float default reads as the float nearest to its text, widened, which is
// what the same value sent on the wire as a float reads as.
static double parse_float(text t) {
  float f = 0.0f;
  if (read_real(t, &f)) return static_cast<double>(f);
  // Beyond the float range: the double narrowed, which gives an infinity.
  return static_cast<double>(static_cast<float>(parse_double(t)));
}

static int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Undoes the C-style escapes protoc writes into the default of a bytes field
// (\n \r \t \" \' \\, octal \ooo, hex \xHH and the other single-letter forms)
// into `out`, which has room for t.len bytes; returns the byte count. An
// unknown escape stands for the character after the backslash.
static int32_t unescape(text t, char *out) {
  int32_t n = 0;
  for (int32_t i = 0; i < t.len;) {
    char c = t.p[i++];
    if (c != '\\' || i == t.len) {
      out[n++] = c;
      continue;
    }
    c = t.p[i++];
    if (c >= '0' && c <= '7') {
      int value = c - '0';
      for (int k = 0; k < 2 && i < t.len && t.p[i] >= '0' && t.p[i] <= '7'; ++k)
        value = value * 8 + (t.p[i++] - '0');
      out[n++] = static_cast<char>(value);
      continue;
    }
    if (c == 'x' && i < t.len && hex_digit(t.p[i]) >= 0) {
      int value = hex_digit(t.p[i++]);
      if (i < t.len && hex_digit(t.p[i]) >= 0) value = value * 16 + hex_digit(t.p[i++]);
      out[n++] = static_cast<char>(value);
      continue;
    }
    switch (c) {
      case 'n':
        c = '\n';
        break;
      case 'r':
        c = '\r';
        break;
      case 't':
        c = '\t';
        break;
      case 'a':
        c = '\a';
        break;
      case 'b':
        c = '\b';
        break;
      case 'f':
        c = '\f';
        break;
      case 'v':
        c = '\v';
        break;
      default:
        break;  // \" \' \\ \? and unknown escapes stand for themselves
    }
    out[n++] = c;
  }
  return n;
}

// An integer default as the field's reader stores the same value sent on
// the wire: the 64 bits of the number for the 64-bit forms (a negative int32
// travels sign-extended, so it is one of them), the low 32 bits with the sign
// extended for sint32, and the low 32 bits alone for the other 32-bit forms.
// A text that is no integer within 64 bits leaves *v zero.
static void integer_default(uint8_t form, text t, zel_value *v) {
  uint64_t n = 0;
  if (t.p[0] == '-') {
    int64_t negative = 0;
    if (!parse_int64(t, &negative)) return;
    n = static_cast<uint64_t>(negative);
  } else if (!parse_uint64(t, &n)) {
    return;
  }
  switch (form) {
    case FORM_VARINT64:
    case FORM_INT32:
    case FORM_FIXED64:
    case FORM_ZIGZAG64:
      set_u64(v, n);
      break;
    case FORM_ZIGZAG32:
      v->i.low = static_cast<uint32_t>(n);
      v->i.hi = (v->i.low & 0x80000000u) != 0 ? 0xFFFFFFFFu : 0;
      break;
    default:
      v->i.low = static_cast<uint32_t>(n);
      break;
  }
}

// A copy of `bytes` (n bytes) in the pool, as a slice.
static zel_slice pooled(zel_stringpool *pool, const char *bytes, int32_t n) {
  return zel_slice{const_cast<char *>(_zelS_build(pool, bytes, n)), n};
}

// A text default copied into the pool; a bytes default with its escapes
// undone first (which only shortens it).
static zel_slice text_default(bool escaped, text t, zel_stringpool *pool) {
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
  const zel_slice slice = pooled(pool, copy, n);
  scratch_free(fixed, copy);
  return slice;
}

// The default of a field of descriptor type `type` from its default_value
// text. Every default starts as 16 zero bytes and reads exactly as the same
// value sent on the wire would. Texts are copied into the pool.
static zel_value field_default(int32_t type, text t, zel_stringpool *pool) {
  zel_value v = zero_value();
  const field_type_info &info = _zelV_type_info(type);
  if (t.len == 0) {
    if (info.view == VIEW_STRING || info.view == VIEW_BYTES) v.s = zel_slice{EMPTY_TEXT, 0};
    return v;
  }
  if (type == TYPE_BOOL) {
    v.i.low = std::strcmp(t.p, "true") == 0 ? 1 : 0;
  } else if (type == TYPE_ENUM) {
    // The value's name, which may be an alias the enum's by-number map does
    // not give back; type resolution turns it into the pair.
    v.s = pooled(pool, t.p, t.len);
  } else if (info.view == VIEW_INTEGER) {
    integer_default(info.form, t, &v);
  } else if (info.view == VIEW_REAL) {
    v.real = info.form == FORM_FLOAT ? parse_float(t) : parse_double(t);
  } else if (info.view == VIEW_STRING || info.view == VIEW_BYTES) {
    v.s = text_default(info.view == VIEW_BYTES, t, pool);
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

// Fills *record from a FieldDescriptorProto, all but its name. A message or
// enum field's type_name is the referenced type's name in the decoded set,
// which type resolution replaces before the set is released; other fields
// refer to nothing. The packed option counts only for packable types; a
// oneof member (proto3 `optional` fields included) tracks presence.
static void _register_field(zel_rmessage *field, field_def *record, zel_stringpool *pool,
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
  const bool refers = record->type == TYPE_MESSAGE || record->type == TYPE_ENUM;
  record->type_name = refers ? strip_dot(read_text(field, "type_name")) : nullptr;
  record->message_type = nullptr;
  record->enum_type = nullptr;
  record->default_value = field_default(record->type, read_content(field, "default_value"), pool);
  apply_edition(field, record, edition);
}

// Registers the enum under its full name in `scope`. An enum of that name
// that is already registered stays as it is.
static void _register_enum(zel_registry *registry, zel_stringpool *pool, zel_rmessage *en,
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
  const char *full = _concat_name(pool, scope, name.p, name.len, nullptr);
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
// fields of their extendee. Every extendee's by-number map is rebuilt once,
// after the last extension, however the extendees alternate.
static void _register_extension(zel_registry *registry, zel_stringpool *pool, text scope,
                                zel_rmessage *holder, zel_array *refs, int32_t edition) {
  const int32_t count = zel_rmessage_size(holder, "extension");
  if (count == 0) return;
  message_def *fixed[16];
  // NOLINTNEXTLINE(bugprone-sizeof-expression): a table of pointers
  const size_t bytes = sizeof fixed[0] * static_cast<size_t>(count);
  auto *targets = static_cast<message_def **>(scratch_alloc(fixed, sizeof fixed, bytes));
  int32_t used = 0;
  for (int32_t i = 0; i < count; ++i) {
    zel_rmessage *extension = zel_rmessage_message(holder, "extension", i);
    if (extension == nullptr) continue;
    field_def record{};
    const text name = read_text(extension, "name");
    record.name = _concat_name(pool, scope, name.p, name.len, nullptr);
    record.is_extension = true;
    _register_field(extension, &record, pool, edition);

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
    targets[used++] = target;
  }
  // Rebuilding a type with nothing pending is free, so repeats cost nothing.
  for (int32_t i = 0; i < used; ++i) _zelP_init_message(registry, targets[i]->key);
  scratch_free(fixed, targets);
}

// Registers a DescriptorProto under its full name in `scope`, with its
// fields, its extensions and everything nested in it. The reader decodes
// only a bounded depth of nesting, which bounds this recursion too.
static void _register_message(zel_registry *registry, zel_stringpool *pool, zel_rmessage *message,
                              text scope, zel_array *refs, int32_t edition) {
  if (message == nullptr) return;
  const text name = read_text(message, "name");
  int32_t full_len = 0;
  const char *full = _concat_name(pool, scope, name.p, name.len, &full_len);

  field_def record;
  const bool map_entry = is_map_entry(message);
  const int32_t fields = zel_rmessage_size(message, "field");
  for (int32_t i = 0; i < fields; ++i) {
    zel_rmessage *field = zel_rmessage_message(message, "field", i);
    if (field == nullptr) continue;
    record = field_def{};
    const text field_name = read_text(field, "name");
    record.name = _zelS_build(pool, field_name.p, field_name.len);
    _register_field(field, &record, pool, edition);
    // A map entry writes its key and value whatever they hold.
    if (map_entry) record.implicit_presence = false;
    // A name or number the type already declares keeps its first field.
    (void)_zelP_push_message(registry, full, &record, refs);
  }
  message_def *type = _zelP_init_message(registry, full);
  if (type->edition == 0) type->edition = edition;

  const text inner{full, full_len};
  _register_extension(registry, pool, inner, message, refs, edition);
  const int32_t enums = zel_rmessage_size(message, "enum_type");
  for (int32_t i = 0; i < enums; ++i)
    _register_enum(registry, pool, zel_rmessage_message(message, "enum_type", i), inner, edition);
  const int32_t nested = zel_rmessage_size(message, "nested_type");
  for (int32_t i = 0; i < nested; ++i)
    _register_message(registry, pool, zel_rmessage_message(message, "nested_type", i), inner, refs,
                      edition);
}

// ---- files ----

// The bound on the full names one call may copy: every other text a file
// keeps is a copy of bytes of the set (at most the input once over), but a
// full name repeats its scope, so a set nesting long names deep could make
// a few kilobytes hold gigabytes. A call may copy NAME_BYTES_PER_INPUT_BYTE
// bytes of full names per input byte, plus NAME_SLACK.
constexpr int64_t NAME_BYTES_PER_INPUT_BYTE = 16;
constexpr int64_t NAME_SLACK = int64_t{1} << 20;

// The bytes by which the full names of what `holder` declares in a scope of
// `scope_len` bytes outgrow their own names: the scopes that its enums, its
// extensions and its messages (listed under `messages`) repeat, with
// everything nested in them.
static int64_t scoped_bytes(zel_rmessage *holder, int64_t scope_len, const char *messages) {
  const int64_t prefix = scope_len > 0 ? scope_len + 1 : 0;
  // Enums and extensions repeat the scope; their own names are bytes of the
  // set, copied once, and need no count here.
  int64_t total = prefix * (zel_rmessage_size(holder, "enum_type") +
                            static_cast<int64_t>(zel_rmessage_size(holder, "extension")));
  const int32_t count = zel_rmessage_size(holder, messages);
  for (int32_t i = 0; i < count; ++i) {
    zel_rmessage *message = zel_rmessage_message(holder, messages, i);
    if (message == nullptr) continue;
    const int64_t full = prefix + read_text(message, "name").len;
    total += full + scoped_bytes(message, full, "nested_type");
  }
  return total;
}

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
    _register_enum(registry, pool, zel_rmessage_message(file, "enum_type", i), package, edition);
  const int32_t messages = zel_rmessage_size(file, "message_type");
  for (int32_t i = 0; i < messages; ++i)
    _register_message(registry, pool, zel_rmessage_message(file, "message_type", i), package, &refs,
                      edition);
  _register_extension(registry, pool, package, file, &refs, edition);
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
    const text package = read_text(e.file, "package");
    const int64_t names = scoped_bytes(e.file, package.len, "message_type");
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
  for (int32_t i = 0; i < count; ++i) {
    call.entries[i] = entry{files[i], read_text(files[i], "name"), UNSEEN, 0, 0, -1};
    // A name listed twice stands for its first entry.
    void **cell = _zelM_sp_query_insert(call.by_name, call.entries[i].name.p);
    if (*cell == nullptr) *cell = reinterpret_cast<void *>(static_cast<intptr_t>(i) + 1);
  }
  const char *stop = nullptr;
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
