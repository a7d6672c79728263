// Fuzz target: the message reader on arbitrary bytes against fz.Rich. Every
// field of the result is read with the accessors, recursively, also with
// element indexes outside the field; every text must lie in readable memory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_schema.h"
#include "proto.h"
#include "zel.h"

namespace {

zel_registry *registry() {
  static zel_registry *r = [] {
    zel_registry *made = fuzz_schema::new_registry();
    // The default instances that reads outside a repeated sub-message field
    // give are made once here, before any live-block count is taken.
    const zel_slice empty{nullptr, 0};
    const std::pair<const char *, const char *> fields[] = {
        {fuzz_schema::kRich, "r11"}, {fuzz_schema::kRich, "entries"}, {fuzz_schema::kSmall, "kids"}};
    for (const auto &[type, key] : fields) {
      zel_rmessage *m = zel_rmessage_new(made, type, &empty);
      (void)zel_rmessage_message(m, key, 0);
      zel_rmessage_delete(m);
    }
    return made;
  }();
  return r;
}

volatile uint32_t g_sink;
// Keeps the reads from being optimised away.
void consume(uint32_t v) { g_sink = g_sink + v; }

void touch(const char *text, int32_t length, bool terminated) {
  if (!text) return;
  if (length < 0) __builtin_trap();
  uint32_t sum = 0;
  for (int32_t i = 0; i < length; ++i) sum += static_cast<unsigned char>(text[i]);
  if (terminated && !(length > 0 && text[length - 1] == 0) && text[length] != 0) __builtin_trap();
  consume(sum);
}

void read_value(zel_rmessage *m, const char *key, int32_t code, int32_t element, int depth);

// The input being decoded, which every unknown field must lie in.
const char *g_begin;
const char *g_end;

// The message's unknown fields: each lies in the input with its value
// inside it, and (for the root, which has a writer of its own) a writer
// given them writes exactly their bytes in order.
void check_unknown(zel_rmessage *m, bool root) {
  const int32_t count = zel_rmessage_unknown_count(m);
  std::string expected;
  zel_unknown_field u;
  for (int32_t i = 0; i < count; ++i) {
    if (zel_rmessage_unknown_at(m, i, &u) != 1) __builtin_trap();
    // A field aliases the input, except the number a closed enum does not
    // name, which the reader keeps as a varint field in the message's memory.
    const bool in_input = u.field.buffer >= g_begin && u.field.buffer + u.field.len <= g_end;
    if (u.field.len <= 0 || (!in_input && u.wire_type != 0)) __builtin_trap();
    if (u.value.buffer < u.field.buffer || u.value.len < 0 ||
        u.value.buffer + u.value.len > u.field.buffer + u.field.len)
      __builtin_trap();
    if (u.number < 1 || u.wire_type == 4 || u.wire_type > 5) __builtin_trap();
    expected.append(u.field.buffer, static_cast<size_t>(u.field.len));
  }
  if (zel_rmessage_unknown_at(m, count, &u) != 0) __builtin_trap();
  if (!root || count == 0) return;
  zel_wmessage *w = zel_wmessage_new(zel_rmessage_registry(m), zel_rmessage_type_name(m));
  if (zel_wmessage_unknown(w, m) != 0) __builtin_trap();
  zel_slice out{};
  zel_wmessage_buffer(w, &out);
  if (std::string(out.buffer, static_cast<size_t>(out.len)) != expected) __builtin_trap();
  zel_wmessage_delete(w);
}

void walk(zel_rmessage *m, int depth) {
  check_unknown(m, depth == 0);
  if (depth > 200) __builtin_trap();  // the reader bounds nesting well below this
  const char *key = nullptr;
  int visited = 0;
  while (int32_t code = zel_rmessage_next(m, &key)) {
    if (!key || ++visited > 1000) __builtin_trap();
    const int32_t size = zel_rmessage_size(m, key);
    if (size < 1) __builtin_trap();
    const bool repeated = code & ZEL_TYPE_REPEATED;
    const int32_t count = repeated ? size : 1;
    for (int32_t e = -1; e <= count; ++e) read_value(m, key, code & ~ZEL_TYPE_REPEATED, e, depth);
  }
  if (key) __builtin_trap();
}

void read_value(zel_rmessage *m, const char *key, int32_t code, int32_t element, int depth) {
  uint32_t hi = 0;
  int32_t length = 0;
  const char *text;
  switch (code) {
    case ZEL_TYPE_MESSAGE: {
      zel_rmessage *sub = zel_rmessage_message(m, key, element);
      if (sub) walk(sub, depth + 1);
      break;
    }
    case ZEL_TYPE_REAL:
      consume(static_cast<uint32_t>(zel_rmessage_real(m, key, element) != 0));
      break;
    case ZEL_TYPE_STRING:
      text = zel_rmessage_string(m, key, element, &length);
      touch(text, length, true);
      break;
    case ZEL_TYPE_BYTES:
    case ZEL_TYPE_ENUM:
      text = zel_rmessage_string(m, key, element, &length);
      touch(text, length, false);
      consume(zel_rmessage_integer(m, key, element, &hi));
      break;
    default:
      consume(zel_rmessage_integer(m, key, element, &hi) + hi);
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > (1u << 24)) return 0;
  zel_registry *r = registry();
  // Spare arena pages the registry keeps are counted in _g until zel_delete.
  const int32_t live = _g - _zelH_cache_count(&r->spare_pages);
  // A copy of exactly the input's size, so that a read past its end shows.
  std::vector<char> bytes(data, data + size);
  g_begin = bytes.data();
  g_end = bytes.data() + size;
  for (const char *type : {fuzz_schema::kRich, fuzz_schema::kSmall, fuzz_schema::kDup}) {
    zel_slice slice{bytes.data(), static_cast<int32_t>(size)};
    // What the strict reader takes, the lenient one takes without a fault.
    zel_rmessage *strict = zel_rmessage_new_flags(r, type, &slice, ZEL_DECODE_STRICT);
    const bool strict_took = strict != nullptr;
    zel_rmessage_delete(strict);  // before the next, so that the peak memory stays one message's
    zel_error(r);
    zel_rmessage *m = zel_rmessage_new(r, type, &slice);
    if (strict_took && (m == nullptr || zel_error(r)[0] != '\0')) __builtin_trap();
    if (m) {
      walk(m, 0);
      // Absent fields and keys the type does not declare read as defaults.
      for (const FieldProto &f : fuzz_schema::rich_fields()) {
        int32_t length = 0;
        uint32_t hi = 0;
        const char *text = zel_rmessage_string(m, f.name.c_str(), 0, &length);
        touch(text, length, false);
        consume(zel_rmessage_integer(m, f.name.c_str(), 0, &hi));
        consume(static_cast<uint32_t>(zel_rmessage_real(m, f.name.c_str(), 0) > 0));
      }
      (void)zel_rmessage_message(m, "no such field", 0);
    }
    zel_rmessage_delete(m);
    zel_error(r);
  }
  if (_g - _zelH_cache_count(&r->spare_pages) != live) __builtin_trap();
  return 0;
}
