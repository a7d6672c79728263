// Fuzz target: zel_register on arbitrary bytes, into a fresh registry or into
// one that already holds fz.Rich. Whatever registers is then used: every
// message type is read from a sample message, written field by field and
// compiled into a pattern, so that odd schemas (unresolved references,
// fields sharing names or numbers, redeclared types) are exercised too;
// registration refuses numbers, labels, types and names the wire cannot
// carry. A fixed
// valid set registers on the same registry, after the fuzzed one or (into
// the fresh registry) before it, and a message of it must read back exactly
// afterwards: a set may add to existing types but never change what an
// earlier registration, or the built-in descriptor schema, declared.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "fuzz_schema.h"
#include "map.h"
#include "proto.h"
#include "zel.h"

namespace {

volatile uint32_t g_sink;
// Keeps the reads from being optimised away.
void consume(uint32_t v) { g_sink = g_sink + v; }

// A message with one field of each wire type under small numbers.
const std::string &sample() {
  static const std::string bytes =
      Wire().varint(1, 150).fixed64(2, 7).bytes(3, "abc").fixed32(4, 9).varint(5, ~uint64_t{0})
          .bytes(6, Wire().varint(1, 1).str()).bytes(7, std::string("\x01\x02\x03", 3)).str();
  return bytes;
}

void use_type(zel_registry *r, const message_def *type) {
  const char *name = type->key;
  zel_slice in = slice_of(sample());
  zel_rmessage *m = zel_rmessage_new(r, name, &in);
  if (m) {
    const char *key = nullptr;
    int visited = 0;
    while (int32_t code = zel_rmessage_next(m, &key)) {
      if (++visited > 64) break;
      int32_t length = 0;
      uint32_t hi = 0;
      if ((code & ~ZEL_TYPE_REPEATED) == ZEL_TYPE_MESSAGE) {
        zel_rmessage *sub = zel_rmessage_message(m, key, 0);
        if (sub) (void)zel_rmessage_next(sub, &key), key = nullptr, visited = 64;
        continue;
      }
      const char *text = zel_rmessage_string(m, key, 0, &length);
      if (text && length > 0) consume(static_cast<unsigned char>(text[length - 1]));
      consume(zel_rmessage_integer(m, key, 0, &hi));
    }
    zel_rmessage_delete(m);
  }

  zel_wmessage *w = zel_wmessage_new(r, name);
  std::string format = "@";
  const char *field_name = nullptr;
  int fields = 0;
  while (void *value = _zelM_sp_next(type->by_name, &field_name)) {
    if (++fields > 32) break;
    const field_def *f = static_cast<const field_def *>(value);
    const int32_t code = _zelP_type(f, nullptr) & ~ZEL_TYPE_REPEATED;
    if (w) {
      switch (code) {
        case ZEL_TYPE_MESSAGE: {
          zel_wmessage *child = zel_wmessage_message(w, f->name);
          if (child) zel_wmessage_integer(child, "a", 1, 0);
          break;
        }
        case ZEL_TYPE_REAL: zel_wmessage_real(w, f->name, 1.5); break;
        case ZEL_TYPE_STRING:
        case ZEL_TYPE_BYTES:
        case ZEL_TYPE_ENUM: zel_wmessage_string(w, f->name, "ZERO", -1); break;
        default: zel_wmessage_integer(w, f->name, 0xFFFFFFFFu, 1); break;
      }
    }
    const char *kind = _zelP_is_repeated(f->label) ? "%a"
                       : code == ZEL_TYPE_REAL ? "%F"
                       : code == ZEL_TYPE_STRING || code == ZEL_TYPE_BYTES || code == ZEL_TYPE_MESSAGE ? "%s"
                                                                                                         : "%D";
    format += std::string(f->name) + " " + kind + " ";
  }
  if (w) {
    zel_slice out{};
    zel_wmessage_buffer(w, &out);
    zel_rmessage *back = zel_rmessage_new(r, name, &out);
    zel_rmessage_delete(back);
    zel_wmessage_delete(w);
  }
  format.pop_back();  // a trailing separator would leave no pairs
  zel_pattern *pattern = zel_pattern_new(r, name, format.c_str());
  if (pattern) {
    std::vector<unsigned char> record(64 * 40, 0);
    zel_pattern_set_default(pattern, record.data());
    zel_slice in2 = slice_of(sample());
    // A failed unpack leaves closed arrays behind, which must not be packed.
    if (zel_pattern_unpack(pattern, &in2, record.data()) == 0) {
      std::vector<char> buffer(256);
      zel_slice out{buffer.data(), static_cast<int32_t>(buffer.size())};
      (void)zel_pattern_pack(pattern, record.data(), &out);
    }
    zel_pattern_close_arrays(pattern, record.data());
    zel_pattern_delete(pattern);
  }
  zel_error(r);
}

std::set<const void *> types_of(zel_registry *r) {
  std::set<const void *> types;
  const char *key = nullptr;
  while (void *value = _zelM_sp_next(r->messages, &key)) types.insert(value);
  return types;
}

// The fixed set: zfx/check.proto, package zfx, as protoc would describe
//   message Check {
//     optional int32 n = 1 [default = -7];  optional string s = 2;
//     repeated sint64 z = 3 [packed = true]; optional Kind kind = 4;
//     optional Inner inner = 5;  optional double d = 6;  optional fixed64 f = 7;
//     message Inner { optional bytes b = 1; }
//     extensions 100 to 199;
//   }
//   enum Kind { KIND_A = 0; KIND_B = 2; }
//   extend Check { optional uint32 ext = 100; }
const std::string &fixed_set() {
  static const std::string set = [] {
    const int opt = fuzz_schema::OPTIONAL, rep = fuzz_schema::REPEATED;
    const std::string inner = message_proto("Inner", {{"b", 1, opt, 12}});
    std::string check = message_proto("Check",
                                      {{.name = "n", .number = 1, .label = opt, .type = 5, .default_value = "-7"},
                                       {"s", 2, opt, 9},
                                       {.name = "z", .number = 3, .label = rep, .type = 18, .packed = 1},
                                       {"kind", 4, opt, 14, ".zfx.Kind"},
                                       {"inner", 5, opt, 11, ".zfx.Check.Inner"},
                                       {"d", 6, opt, 1},
                                       {"f", 7, opt, 6}},
                                      {inner});
    check += Wire().message(5, Wire().varint(1, 100).varint(2, 200)).str();  // extensions 100 to 199
    const std::string kind = enum_proto("Kind", {{"KIND_A", 0}, {"KIND_B", 2}});
    const FieldProto ext{.name = "ext", .number = 100, .label = opt, .type = 13, .extendee = ".zfx.Check"};
    return set_of({file_proto("zfx/check.proto", "zfx", {}, {check}, {ext}, {kind})});
  }();
  return set;
}

// A zfx.Check with every field set; read_fixed knows its values.
const std::string &fixed_message() {
  static const std::string bytes =
      Wire().varint(1, static_cast<uint64_t>(int64_t{-3})).bytes(2, "fixed")
          .bytes(3, Wire().raw_varint(1).raw_varint(10).str())  // zigzag -1, 5
          .varint(4, 2).message(5, Wire().bytes(1, std::string("\0x", 2))).dbl(6, 2.5)
          .fixed64(7, 0x0102030405060708ull).varint(100, 77).str();
  return bytes;
}

// Does the registry already hold a name of the fixed set (the fuzzed set
// may declare it too, and then its definition rightly wins)?
bool holds_fixed_names(zel_registry *r) {
  for (map_sp *table : {r->files, r->enums, r->messages}) {
    const char *key = nullptr;
    while (_zelM_sp_next(table, &key) || key)
      if (key && (std::strncmp(key, "zfx.", 4) == 0 || std::strcmp(key, "zfx/check.proto") == 0)) return true;
  }
  return false;
}

void expect(bool ok) {
  if (!ok) __builtin_trap();
}

// Reads the fixed message with the registered fixed set: every value as
// sent, absent ones as defaults.
void read_fixed(zel_registry *r) {
  expect(zel_type(r, "zfx.Check", "z", nullptr) == (ZEL_TYPE_INT64 | ZEL_TYPE_REPEATED));
  expect(zel_enum_id(r, "zfx.Kind", "KIND_B") == 2);
  zel_slice in = slice_of(fixed_message());
  zel_rmessage *m = zel_rmessage_new(r, "zfx.Check", &in);
  expect(m != nullptr);
  uint32_t hi = 0;
  int32_t length = 0;
  expect(zel_rmessage_integer(m, "n", 0, &hi) == static_cast<uint32_t>(-3) && hi == 0xFFFFFFFFu);
  const char *text = zel_rmessage_string(m, "s", 0, &length);
  expect(text && length == 5 && std::memcmp(text, "fixed", 6) == 0);
  expect(zel_rmessage_size(m, "z") == 2);
  expect(zel_rmessage_integer(m, "z", 0, &hi) == 0xFFFFFFFFu && hi == 0xFFFFFFFFu);
  expect(zel_rmessage_integer(m, "z", 1, &hi) == 5 && hi == 0);
  text = zel_rmessage_string(m, "kind", 0, &length);
  expect(zel_rmessage_integer(m, "kind", 0, &hi) == 2 && text && std::strcmp(text, "KIND_B") == 0);
  zel_rmessage *inner = zel_rmessage_message(m, "inner", 0);
  expect(inner != nullptr);
  text = zel_rmessage_string(inner, "b", 0, &length);
  expect(text && length == 2 && text[0] == 0 && text[1] == 'x');
  expect(zel_rmessage_real(m, "d", 0) == 2.5);
  expect(zel_rmessage_integer(m, "f", 0, &hi) == 0x05060708u && hi == 0x01020304u);
  expect(zel_rmessage_integer(m, "zfx.ext", 0, &hi) == 77 && hi == 0);
  zel_rmessage_delete(m);
  zel_slice empty{nullptr, 0};
  zel_rmessage *defaults = zel_rmessage_new(r, "zfx.Check", &empty);
  expect(defaults != nullptr);
  expect(zel_rmessage_integer(defaults, "n", 0, &hi) == static_cast<uint32_t>(-7));
  expect(zel_rmessage_next(defaults, &text) == 0);
  zel_rmessage_delete(defaults);
  zel_error(r);
}

// Registers the fixed set and reads its message, unless the registry
// already holds names of it (the fuzzed set declared them first, and then
// its definitions rightly win).
void register_fixed(zel_registry *r) {
  zel_error(r);
  const bool shadowed = holds_fixed_names(r);
  zel_slice set = slice_of(fixed_set());
  const int32_t result = zel_register(r, &set);
  zel_error(r);
  if (shadowed) return;
  expect(result == 0);
  read_fixed(r);
}

uint64_t field_count(zel_registry *r, const char *name) {
  const message_def *type = _zelP_get_message(r, name);
  return type ? type->by_name->count : 0;
}

// Uses the types that registration added, and fz.Rich when the input
// extended it.
void exercise(zel_registry *r, const std::set<const void *> &before, uint64_t rich_fields) {
  const char *key = nullptr;
  int types = 0;
  while (void *value = _zelM_sp_next(r->messages, &key)) {
    const message_def *type = static_cast<const message_def *>(value);
    const bool extended = std::strcmp(type->key, fuzz_schema::kRich) == 0 &&
                          type->by_name->count != rich_fields;
    if (before.count(value) && !extended) continue;
    if (++types > 32) break;
    use_type(r, type);
  }
}

}  // namespace

// The shapes the slow-input check grows (see slow_main.cpp): many files that
// each add one field to the same type, as extensions from files importing
// its file (shape 0) or as the type declared again (shape 1). A registration
// that rebuilt the type's tables per file took time quadratic in the files.
bool fuzz_grow(int shape, int scale, std::string *out) {
  if (shape > 1) return false;
  const int opt = fuzz_schema::OPTIONAL;
  std::vector<std::string> files;
  if (shape == 0) files.push_back(file_proto("host.proto", "ex", {}, {message_proto("Host", {})}));
  for (int i = 0; i < scale; ++i) {
    const std::string n = std::to_string(i);
    if (shape == 0) {
      const FieldProto ext{.name = "x" + n, .number = 20000 + i, .label = opt, .type = 5, .extendee = ".ex.Host"};
      files.push_back(file_proto("e" + n + ".proto", "ex", {"host.proto"}, {}, {ext}));
    } else {
      files.push_back(file_proto("r" + n + ".proto", "ex", {}, {message_proto("Host", {{"f" + n, 20000 + i, opt, 5}})}));
    }
  }
  *out = set_of(files);
  return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > (1u << 22)) return 0;
  const int32_t live = _g;
  std::vector<char> bytes(data, data + size);
  zel_slice slice{bytes.data(), static_cast<int32_t>(size)};

  // Making a registry costs more than most registrations, so each input
  // goes to one of the two (chosen by its length).
  if (size % 2 == 0) {
    zel_registry *fresh = zel_new();
    register_fixed(fresh);
    const std::set<const void *> built_in = types_of(fresh);
    if (zel_register(fresh, &slice) == 0) {
      // Registering the same set again skips every file.
      if (zel_register(fresh, &slice) != 0) __builtin_trap();
    }
    exercise(fresh, built_in, 0);
    read_fixed(fresh);
    zel_delete(fresh);
  } else {
    zel_registry *rich = fuzz_schema::new_registry();
    const std::set<const void *> known = types_of(rich);
    const uint64_t rich_fields = field_count(rich, fuzz_schema::kRich);
    (void)zel_register(rich, &slice);
    exercise(rich, known, rich_fields);
    register_fixed(rich);
    zel_delete(rich);
  }

  if (_g != live) __builtin_trap();
  return 0;
}
