// Fuzz target: zel_register on arbitrary bytes, into a fresh registry or into
// one that already holds fz.Rich. Whatever registers is then used: every
// message type is read from a sample message, written field by field and
// compiled into a pattern, so that odd schemas (unresolved references, field
// numbers of any value, unknown types and labels) are exercised too.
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > (1u << 22)) return 0;
  const int32_t live = _g;
  std::vector<char> bytes(data, data + size);
  zel_slice slice{bytes.data(), static_cast<int32_t>(size)};

  // Making a registry costs more than most registrations, so each input
  // goes to one of the two (chosen by its length).
  if (size % 2 == 0) {
    zel_registry *fresh = zel_new();
    const std::set<const void *> built_in = types_of(fresh);
    if (zel_register(fresh, &slice) == 0) {
      // Registering the same set again skips every file.
      if (zel_register(fresh, &slice) != 0) __builtin_trap();
    }
    exercise(fresh, built_in, 0);
    zel_delete(fresh);
  } else {
    zel_registry *rich = fuzz_schema::new_registry();
    const std::set<const void *> known = types_of(rich);
    const uint64_t rich_fields = field_count(rich, fuzz_schema::kRich);
    (void)zel_register(rich, &slice);
    exercise(rich, known, rich_fields);
    zel_delete(rich);
  }

  if (_g != live) __builtin_trap();
  return 0;
}
