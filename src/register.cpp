// Registration of serialized FileDescriptorSets: the set is decoded with the
// message reader against the built-in descriptor schema, and its files are
// registered in dependency order, each with a string pool of its own that
// holds every name the registry keeps from it.
#include "register.h"

#include <charconv>
#include <cstring>
#include <system_error>

#include "alloc.h"
#include "array.h"
#include "bootstrap.h"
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
  const char *p = zel_rmessage_string(message, key, element, nullptr);
  if (p == nullptr) return text{EMPTY_TEXT, 0};
  // The reader's length may count a final zero byte that came with the
  // input; measuring the text keeps p[len] the terminator.
  return text{p, static_cast<int32_t>(std::strlen(p))};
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

// Reals as protoc writes them, "inf", "-inf" and "nan" included, read without
// regard to the process's locale.
static double parse_double(text t) {
  double d = 0.0;
  const auto [end, ec] = std::from_chars(t.p, t.p + t.len, d);
  (void)end;
  return ec == std::errc{} ? d : 0.0;
}

// A float default reads as the float nearest to its text, widened, which is
// what the same value sent on the wire as a float reads as.
static double parse_float(text t) {
  float f = 0.0f;
  const auto [end, ec] = std::from_chars(t.p, t.p + t.len, f);
  (void)end;
  if (ec == std::errc{}) return static_cast<double>(f);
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
      case 'n': c = '\n'; break;
      case 'r': c = '\r'; break;
      case 't': c = '\t'; break;
      case 'a': c = '\a'; break;
      case 'b': c = '\b'; break;
      case 'f': c = '\f'; break;
      case 'v': c = '\v'; break;
      default: break;  // \" \' \\ \? and unknown escapes stand for themselves
    }
    out[n++] = c;
  }
  return n;
}

// The default of a field of descriptor type `type` from its default_value
// text. Every default starts as 16 zero bytes and reads exactly as the same
// value sent on the wire would. Texts are copied into the pool, except an
// enum default, which type resolution replaces before the set is released.
static zel_value field_default(int32_t type, text t, zel_stringpool *pool) {
  zel_value v = zero_value();
  if (t.len == 0) {
    if (type == TYPE_STRING || type == TYPE_BYTES) v.s = zel_slice{EMPTY_TEXT, 0};
    return v;
  }
  switch (type) {
    case TYPE_DOUBLE:
      v.real = parse_double(t);
      break;
    case TYPE_FLOAT:
      v.real = parse_float(t);
      break;
    case TYPE_INT64:
    case TYPE_SFIXED64:
    case TYPE_SINT64: {
      int64_t n = 0;
      if (parse_int64(t, &n)) set_u64(&v, static_cast<uint64_t>(n));
      break;
    }
    case TYPE_UINT64:
    case TYPE_FIXED64: {
      uint64_t n = 0;
      if (parse_uint64(t, &n)) set_u64(&v, n);
      break;
    }
    case TYPE_INT32:
    case TYPE_SINT32: {
      // A negative int32 travels sign-extended to 64 bits, and an sint32
      // decodes sign-extended: the default has the same halves.
      int64_t n = 0;
      if (parse_int64(t, &n)) {
        v.i.low = static_cast<uint32_t>(n);
        v.i.hi = (v.i.low & 0x80000000u) != 0 ? 0xFFFFFFFFu : 0;
      }
      break;
    }
    case TYPE_SFIXED32: {
      // Four bytes on the wire: the high half is always 0.
      int64_t n = 0;
      if (parse_int64(t, &n)) v.i.low = static_cast<uint32_t>(n);
      break;
    }
    case TYPE_UINT32:
    case TYPE_FIXED32: {
      uint64_t n = 0;
      if (parse_uint64(t, &n)) v.i.low = static_cast<uint32_t>(n);
      break;
    }
    case TYPE_BOOL:
      v.i.low = std::strcmp(t.p, "true") == 0 ? 1 : 0;
      break;
    case TYPE_STRING: {
      char fixed[256];
      auto *copy = static_cast<char *>(scratch_alloc(fixed, sizeof fixed, static_cast<size_t>(t.len) + 1));
      std::memcpy(copy, t.p, static_cast<size_t>(t.len));
      copy[t.len] = '\0';
      v.s = zel_slice{const_cast<char *>(_zelS_build(pool, copy, t.len)), t.len};
      scratch_free(fixed, copy);
      break;
    }
    case TYPE_BYTES: {
      // Unescaping only shortens the text.
      char fixed[256];
      auto *bytes = static_cast<char *>(scratch_alloc(fixed, sizeof fixed, static_cast<size_t>(t.len) + 1));
      const int32_t n = unescape(t, bytes);
      bytes[n] = '\0';
      v.s = zel_slice{const_cast<char *>(_zelS_build(pool, bytes, n)), n};
      scratch_free(fixed, bytes);
      break;
    }
    case TYPE_ENUM:
      v.s = zel_slice{const_cast<char *>(t.p), t.len};
      break;
    default:  // messages, groups and unknown types have no default
      break;
  }
  return v;
}

// ---- types ----

// Fills *record from a FieldDescriptorProto, all but its name. A message or
// enum field's type_ref is the referenced type's name in the decoded set,
// which type resolution replaces before the set is released; other fields
// refer to nothing.
static void _register_field(zel_rmessage *field, field_def *record, zel_stringpool *pool) {
  record->number = static_cast<int32_t>(read_uint(field, "number"));
  record->type = static_cast<int32_t>(read_uint(field, "type"));
  record->label = static_cast<int32_t>(read_uint(field, "label")) - 1;
  if (zel_rmessage_size(field, "options") > 0) {
    zel_rmessage *options = zel_rmessage_message(field, "options", 0);
    uint32_t hi = 0;
    if (options != nullptr && (zel_rmessage_integer(options, "packed", 0, &hi) | hi) != 0)
      record->label = FIELD_PACKED;
  }
  const bool refers = record->type == TYPE_MESSAGE || record->type == TYPE_ENUM;
  record->type_ref = refers ? strip_dot(read_text(field, "type_name")) : nullptr;
  record->default_value = field_default(record->type, read_content(field, "default_value"), pool);
}

// Registers the enum under its full name in `scope`. An enum of that name
// that is already registered stays as it is.
static void _register_enum(zel_registry *registry, zel_stringpool *pool, zel_rmessage *en,
                           text scope) {
  const int32_t count = zel_rmessage_size(en, "value");
  map_item fixed[32];
  auto *items = static_cast<map_item *>(
      scratch_alloc(fixed, sizeof fixed, sizeof(map_item) * static_cast<size_t>(count)));
  for (int32_t j = 0; j < count; ++j) {
    zel_rmessage *value = zel_rmessage_message(en, "value", j);
    const text name = read_text(value, "name");
    items[j].id = static_cast<int32_t>(read_uint(value, "number"));
    items[j].pointer = _zelS_build(pool, name.p, name.len);
  }
  const text name = read_text(en, "name");
  const char *full = _concat_name(pool, scope, name.p, name.len, nullptr);
  _zelP_push_enum(registry, full, items, count);
  scratch_free(fixed, items);
}

// Registers the extensions that `holder` (a FileDescriptorProto or a
// DescriptorProto) declares, each under its name qualified by `scope`, as
// fields of their extendee, whose by-number map is rebuilt once per run of
// extensions of one extendee.
static void _register_extension(zel_registry *registry, zel_stringpool *pool, text scope,
                                zel_rmessage *holder, zel_array *refs) {
  const int32_t count = zel_rmessage_size(holder, "extension");
  const char *previous = nullptr;  // the extendee of the run, a lasting text
  for (int32_t i = 0; i < count; ++i) {
    zel_rmessage *extension = zel_rmessage_message(holder, "extension", i);
    field_def record{};
    const text name = read_text(extension, "name");
    record.name = _concat_name(pool, scope, name.p, name.len, nullptr);
    _register_field(extension, &record, pool);

    const char *extendee = strip_dot(read_text(extension, "extendee"));
    const message_def *target = _zelP_get_message(registry, extendee);
    // An extendee that is not registered yet is created under its name, which
    // must then outlive the decoded set.
    const char *lasting = target != nullptr
                              ? target->key
                              : _zelS_build(pool, extendee, static_cast<int32_t>(std::strlen(extendee)));
    if (previous != nullptr && std::strcmp(previous, lasting) != 0)
      _zelP_init_message(registry, previous);
    _zelP_push_message(registry, lasting, &record, refs);
    previous = lasting;
  }
  if (previous != nullptr) _zelP_init_message(registry, previous);
}

// Registers a DescriptorProto under its full name in `scope`, with its
// fields, its extensions and everything nested in it. The reader decodes
// only a bounded depth of nesting, which bounds this recursion too.
static void _register_message(zel_registry *registry, zel_stringpool *pool, zel_rmessage *message,
                              text scope, zel_array *refs) {
  const text name = read_text(message, "name");
  int32_t full_len = 0;
  const char *full = _concat_name(pool, scope, name.p, name.len, &full_len);

  field_def record;
  const int32_t fields = zel_rmessage_size(message, "field");
  for (int32_t i = 0; i < fields; ++i) {
    zel_rmessage *field = zel_rmessage_message(message, "field", i);
    record = field_def{};
    const text field_name = read_text(field, "name");
    record.name = _zelS_build(pool, field_name.p, field_name.len);
    _register_field(field, &record, pool);
    _zelP_push_message(registry, full, &record, refs);
  }
  _zelP_init_message(registry, full);

  const text inner{full, full_len};
  _register_extension(registry, pool, inner, message, refs);
  const int32_t enums = zel_rmessage_size(message, "enum_type");
  for (int32_t i = 0; i < enums; ++i)
    _register_enum(registry, pool, zel_rmessage_message(message, "enum_type", i), inner);
  const int32_t nested = zel_rmessage_size(message, "nested_type");
  for (int32_t i = 0; i < nested; ++i)
    _register_message(registry, pool, zel_rmessage_message(message, "nested_type", i), inner, refs);
}

// ---- files ----

// True when `name` is a file registered from a descriptor set (one with a
// string pool). The built-in schema's entry has none and does not count.
static bool file_registered(const zel_registry *registry, const char *name) {
  if (_zelM_sp_query(registry->files, name) != nullptr) return true;
  // The query meets one of the entries of a name; should a registered file
  // share its name with the built-in one, look at them all.
  for (uint64_t i = 0; i < registry->files->size; ++i) {
    const map_sp_slot &slot = registry->files->slots[i];
    if (slot.key != nullptr && slot.value != nullptr && std::strcmp(slot.key, name) == 0) return true;
  }
  return false;
}

// Registers one FileDescriptorProto completely: types, fields, extensions,
// resolved references. The file counts as registered from its first step.
static void register_file(zel_registry *registry, zel_rmessage *file) {
  zel_stringpool *pool = _zelS_new();
  const text name = read_text(file, "name");
  _zelM_sp_insert(registry->files, _zelS_build(pool, name.p, name.len), pool);

  const text package = read_text(file, "package");
  zel_array refs;
  _zelA_open(&refs);
  const int32_t enums = zel_rmessage_size(file, "enum_type");
  for (int32_t i = 0; i < enums; ++i)
    _register_enum(registry, pool, zel_rmessage_message(file, "enum_type", i), package);
  const int32_t messages = zel_rmessage_size(file, "message_type");
  for (int32_t i = 0; i < messages; ++i)
    _register_message(registry, pool, zel_rmessage_message(file, "message_type", i), package,
                      &refs);
  _register_extension(registry, pool, package, file, &refs);
  // Type names and enum default texts still point into the decoded set.
  _zelB_register_fields(registry, &refs);
  _zelA_close(&refs);
}

// True when every dependency of the file is registered.
static bool dependencies_met(const zel_registry *registry, zel_rmessage *file) {
  const int32_t count = zel_rmessage_size(file, "dependency");
  for (int32_t i = 0; i < count; ++i)
    if (!file_registered(registry, read_text(file, "dependency", i).p)) return false;
  return true;
}

// Registers the files of the list in as many passes as their dependencies
// need; null on success, else the error text. Entries are cleared as their
// files are registered.
static const char *register_files(zel_registry *registry, zel_rmessage **files, int32_t count) {
  // Each pass registers every file whose dependencies are in place. The
  // number deferred falls from pass to pass, or the call ends.
  int32_t pending = count;
  for (;;) {
    int32_t deferred = 0;
    for (int32_t i = 0; i < count; ++i) {
      if (files[i] == nullptr) continue;
      // Already registered (earlier call, or an earlier entry of this set):
      // skipped and not counted.
      if (file_registered(registry, read_text(files[i], "name").p)) continue;
      if (!dependencies_met(registry, files[i])) {
        ++deferred;
        continue;
      }
      register_file(registry, files[i]);
      files[i] = nullptr;
    }
    if (deferred == pending) return "register dependency error";
    if (deferred == 0) return nullptr;
    pending = deferred;
  }
}

int32_t zel_register(zel_registry *registry, const zel_slice *slice) {
  const zel_slice empty{nullptr, 0};
  if (slice == nullptr) slice = &empty;
  // The reader takes no negative length: such bytes are not a set.
  zel_rmessage *set = slice->len < 0 ? nullptr
                                     : zel_rmessage_new(registry, "google.protobuf.FileDescriptorSet", slice);
  if (set == nullptr)
    return _zelP_error(registry, "register open google.protobuf.FileDescriptorSet fail", 1);

  const char *error = nullptr;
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
    if (error == nullptr) error = register_files(registry, files, count);
    scratch_free(fixed, files);
  }
  // The decoded set goes on every path, after resolution has used it.
  zel_rmessage_delete(set);
  if (error != nullptr) return _zelP_error(registry, error, 1);
  return 0;
}
