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
#include "number_text.h"
#include "proto.h"
#include "stringpool.h"

// Temporary storage of a call: the caller's fixed buffer when `size` bytes
// fit in it, else a counted block. Release it with _zelG_scratch_free.
void *_zelG_scratch_alloc(void *fixed, size_t fixed_size, size_t size) {
  return size <= fixed_size ? fixed : _zelM_malloc(size);
}
void _zelG_scratch_free(void *fixed, void *block) {
  if (block != fixed) _zelM_free(block);
}

char _zelG_empty_text[] = "";

// The string `key` (element `element` of a repeated one) of a decoded
// message; an absent field reads as the empty text.
text _zelG_text(zel_rmessage *message, const char *key, int32_t element) {
  int32_t len = 0;
  const char *p = zel_rmessage_string(message, key, element, &len);
  if (p == nullptr || len < 0) return text{_zelG_empty_text, 0};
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
text _zelG_content(zel_rmessage *message, const char *key) {
  int32_t len = 0;
  const char *p = zel_rmessage_string(message, key, 0, &len);
  if (p == nullptr) return text{_zelG_empty_text, 0};
  return text{p, len};
}

uint32_t _zelG_uint(zel_rmessage *message, const char *key) {
  return zel_rmessage_integer(message, key, 0, nullptr);
}

zel_value _zelG_zero_value() {
  zel_value v;
  std::memset(&v, 0, sizeof v);
  return v;
}

// A type reference as the registry names types: fully qualified references
// lose their leading dot; any other text (also an empty one) stays as it is.
const char *_zelG_strip_dot(text name) { return name.p[0] == '.' ? name.p + 1 : name.p; }

// The full name of `name` in `scope` (scope.name, or the name alone for an
// empty scope), copied into the pool; *full_len, when given, receives its
// length.
const char *_zelG_concat_name(zel_stringpool *pool, text scope, const char *name, int32_t len,
                              int32_t *full_len) {
  if (scope.len == 0) {
    if (full_len != nullptr) *full_len = len;
    return _zelS_build(pool, name, len);
  }
  const size_t total = static_cast<size_t>(scope.len) + 1 + static_cast<size_t>(len);
  char fixed[256];
  auto *buffer = static_cast<char *>(_zelG_scratch_alloc(fixed, sizeof fixed, total + 1));
  std::memcpy(buffer, scope.p, static_cast<size_t>(scope.len));
  buffer[scope.len] = '.';
  std::memcpy(buffer + scope.len + 1, name, static_cast<size_t>(len));
  buffer[total] = '\0';
  if (full_len != nullptr) *full_len = static_cast<int32_t>(total);
  const char *copy = _zelS_build(pool, buffer, static_cast<int32_t>(total));
  _zelG_scratch_free(fixed, buffer);
  return copy;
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
  const int32_t edition = _zelG_file_edition(file);
  const int32_t enums = zel_rmessage_size(file, "enum_type");
  for (int32_t i = 0; i < enums; ++i)
    _zelG_register_enum(registry, pool, zel_rmessage_message(file, "enum_type", i), package,
                        edition);
  const int32_t messages = zel_rmessage_size(file, "message_type");
  for (int32_t i = 0; i < messages; ++i)
    _zelG_register_message(registry, pool, zel_rmessage_message(file, "message_type", i), package,
                           &refs, edition);
  _zelG_register_extension(registry, pool, package, file, &refs, edition);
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

// Registers the file of entry `e` when it is sound (_zelG_check_file) and its full
// names fit in what is left of the call's name budget; else returns the
// failure's text, having registered nothing of it.
static const char *register_sound_file(registration *call, const entry &e) {
  zel_registry *registry = call->registry;
  const text package = _zelG_text(e.file, "package");
  int64_t names = 0;
  if (const char *refused = _zelG_check_file(registry, e.file, e.name, package, &names))
    return refused;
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
      const char *dependency = _zelG_text(e.file, "dependency", e.next_dependency++).p;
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
    call.entries[i] = entry{files[i], _zelG_text(files[i], "name"), UNSEEN, 0, 0, -1};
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
    auto *files = static_cast<zel_rmessage **>(_zelG_scratch_alloc(
        fixed, sizeof fixed, sizeof(zel_rmessage *) * static_cast<size_t>(count)));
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
    _zelG_scratch_free(fixed, files);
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
