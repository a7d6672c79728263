// Fuzz target: zel_pattern_unpack on arbitrary bytes through patterns over
// fz.Rich (every storage kind, arrays of every field type, sub-messages
// unpacked again from their slots), then pack of the record into buffers too
// small and large enough. Arrays are closed after every unpack. A pattern of
// arrays of every number type under one-byte keys (the type fzn.Numbers,
// registered beside) is also held to its hand-built twin, which takes the
// general path for every atom: the same result, text and elements.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_schema.h"
#include "pattern.h"
#include "zel.h"

namespace {

// Compiles three patterns over fz.Rich once, with natural, narrow and hand-picked slots, and runs
// each input through all of them. unpack fills a record and hands it to inspect, which reads the
// slices and arrays and calls unpack again on sub-message bytes. Only the top-level record goes on
// to pack. Rejected input is an ordinary result, but a broken expectation traps, which ends the
// run as a crash. Arrays stay open until inspect and pack are done with the record.
volatile uint32_t g_sink;
// Keeps the reads from being optimised away.
void consume(uint32_t v) { g_sink = g_sink + v; }

// Mirrors the record layout of the pattern: slots[k] and types[k] describe the same field, and
// size is one past the last slot.
struct Compiled {
  zel_pattern *pattern;
  std::vector<std::pair<int32_t, char>> slots;  // offset and storage letter
  std::vector<int> types;                       // descriptor type per slot
  int32_t size;
};

// Bytes a slot takes. The offsets summed in compile hold only while these widths agree with the
// ones the pattern itself uses.
int32_t room(char kind) {
  switch (kind) {
    case 'd': case 'f': return 4;
    case 'D': case 'F': return 8;
    case 'b': case 'c': return 1;
    case 'h': return 2;
    case 'a': return 64;
    default: return 16;
  }
}

// Natural kinds (narrow = false) or the narrowest ones the field allows.
Compiled compile(zel_registry *r, bool narrow) {
  Compiled c{};
  std::string format = "@";
  int32_t offset = 0;
  int i = 0;
  for (const FieldProto &f : fuzz_schema::rich_fields()) {
    if (f.type == 10) continue;  // a group takes no slot
    // When narrow, the floating types swap widths: a double goes to %f and a float to %F.
    char kind;
    if (f.label == fuzz_schema::REPEATED) kind = 'a';
    else if (f.type == 9 || f.type == 11 || f.type == 12) kind = 's';
    else if (f.type == 1 || f.type == 2) kind = narrow ? (f.type == 1 ? 'f' : 'F') : (f.type == 1 ? 'F' : 'f');
    else if (f.type == 14) kind = narrow ? "hc"[i % 2] : 'd';
    else if (narrow) kind = "chbd"[i % 4];
    else if (f.type == 8) kind = 'b';
    else kind = (f.type == 3 || f.type == 4 || f.type == 6 || f.type == 16 || f.type == 18) ? 'D' : 'd';
    ++i;
    if (format.size() > 1) format += narrow ? "\t" : " ";
    format += f.name + " %" + kind;
    c.slots.push_back({offset, kind});
    c.types.push_back(f.type);
    offset += room(kind);
  }
  format += " fz.ext %D";
  c.slots.push_back({offset, 'D'});
  c.types.push_back(17);
  offset += 8;
  c.size = offset;
  c.pattern = zel_pattern_new(r, fuzz_schema::kRich, format.c_str());
  if (!c.pattern) __builtin_trap();
  return c;
}

// fzn.Numbers: a repeated field of every number type but enums at numbers
// 1 to 13, two packed ones at 14 and 15, all in "%a" arrays.
constexpr int kNumberTypes[] = {1, 2, 3, 4, 5, 6, 7, 8, 13, 15, 16, 17, 18, 3, 2};

Compiled compile_numbers(zel_registry *r) {
  std::vector<FieldProto> fields;
  Compiled c{};
  std::string format = "@";
  for (int i = 0; i < 15; ++i) {
    const std::string name = fuzz_schema::numbered('n', i + 1);
    fields.push_back({.name = name,
                      .number = i + 1,
                      .label = fuzz_schema::REPEATED,
                      .type = kNumberTypes[i],
                      .packed = i >= 13 ? 1 : 0});
    format += " " + name + " %a";
    c.slots.push_back({64 * i, 'a'});
    c.types.push_back(kNumberTypes[i]);
  }
  const std::string set =
      set_of({file_proto("fzn.proto", "fzn", {}, {message_proto("Numbers", fields)})});
  zel_slice slice = slice_of(set);
  if (zel_register(r, &slice) != 0) __builtin_trap();
  c.size = 64 * 15;
  c.pattern = zel_pattern_new(r, "fzn.Numbers", format.c_str());
  if (!c.pattern) __builtin_trap();
  return c;
}

// The same entries in a hand-built pattern: no key tables, nothing planned.
zel_pattern *general_twin(zel_registry *r, const zel_pattern *compiled) {
  zel_pattern *twin = _zelP_new(r, compiled->count);
  for (int32_t i = 0; i < compiled->count; ++i) {
    twin->fields[i] = compiled->fields[i];
    twin->fields[i].store = 0;
    twin->fields[i].pack = pack_plan{};
  }
  return twin;
}

struct State {
  zel_registry *registry;
  Compiled wide, narrow, tiny, numbers;
  zel_pattern *numbers_general;
};

State &state() {
  static State s = [] {
    State st;
    st.registry = fuzz_schema::new_registry();
    st.wide = compile(st.registry, false);
    st.narrow = compile(st.registry, true);
    st.tiny = Compiled{};
    st.tiny.pattern = zel_pattern_new(st.registry, fuzz_schema::kRich, "@p5 %a o9 %s r11 %a o17 %c");
    st.tiny.slots = {{0, 'a'}, {64, 's'}, {80, 'a'}, {144, 'c'}};
    st.tiny.types = {5, 9, 11, 17};
    st.tiny.size = 145;
    if (!st.tiny.pattern) __builtin_trap();
    st.numbers = compile_numbers(st.registry);
    st.numbers_general = general_twin(st.registry, st.numbers.pattern);
    return st;
  }();
  return s;
}

void touch(const zel_slice &s) {
  if (s.len < 0) __builtin_trap();
  for (int32_t i = 0; i < s.len; ++i) consume(static_cast<unsigned char>(s.buffer[i]));
}

void unpack(const Compiled &c, const char *data, int32_t size, int depth);

void inspect(const Compiled &c, const unsigned char *record, int depth) {
  for (size_t k = 0; k < c.slots.size(); ++k) {
    const unsigned char *slot = record + c.slots[k].first;
    const int type = c.types[k];
    const bool slices = type == 9 || type == 11 || type == 12;
    if (c.slots[k].second == 'a') {
      zel_array a;
      // Slots are packed without padding, so one may be misaligned after a %c; copy it out instead
      // of casting.
      std::memcpy(&a, slot, sizeof a);
      for (int32_t i = 0; i < zel_array_size(&a); ++i) {
        if (slices) {
          const zel_slice *s = zel_array_slice(&a, i);
          touch(*s);
          // The bytes are read with this same pattern whatever the field's own type, at most three
          // levels below the input.
          if (type == 11 && depth < 3) unpack(c, s->buffer, s->len, depth + 1);
        } else {
          uint32_t hi = 0;
          consume(zel_array_integer(&a, i, &hi) + hi);
        }
      }
      if (zel_array_slice(&a, zel_array_size(&a)) != nullptr) __builtin_trap();
    } else if (c.slots[k].second == 's') {
      zel_slice s;
      std::memcpy(&s, slot, sizeof s);
      touch(s);
      if (type == 11 && depth < 3) unpack(c, s.buffer, s.len, depth + 1);
    }
  }
}

void pack(const Compiled &c, const unsigned char *record, int32_t room_left) {
  // A block of exactly the room offered, so that a write beyond it shows.
  std::unique_ptr<char[]> buffer(new char[room_left]);
  zel_slice out{buffer.get(), room_left};
  // The size pack announces is the size it writes: it fits exactly the room
  // that suffices, and not a byte less.
  const int64_t size = zel_pattern_pack_size(c.pattern, record);
  const int32_t left = zel_pattern_pack(c.pattern, record, &out);
  if (left < 0) {
    if (left != -1 || out.buffer != buffer.get() || out.len != room_left) __builtin_trap();
    if (size >= 0 && size <= room_left) __builtin_trap();
    return;
  }
  if (out.len < 0 || out.len > room_left || left != room_left - out.len) __builtin_trap();
  if (size != out.len) __builtin_trap();
  // What pack wrote unpacks again.
  std::vector<unsigned char> again(c.size + 1);
  zel_pattern_set_default(c.pattern, again.data());
  if (zel_pattern_unpack(c.pattern, &out, again.data()) != 0) __builtin_trap();
  zel_pattern_close_arrays(c.pattern, again.data());
}

void unpack(const Compiled &c, const char *data, int32_t size, int depth) {
  std::vector<unsigned char> record(c.size + 1, 0xA5);
  // Must come before unpack, since close_arrays below also runs on a record whose unpack failed.
  zel_pattern_set_default(c.pattern, record.data());
  zel_slice in{const_cast<char *>(data), size};
  const int32_t result = zel_pattern_unpack(c.pattern, &in, record.data());
  if (result == 0) {
    inspect(c, record.data(), depth);
    if (depth == 0) {
      pack(c, record.data(), size / 3);
      pack(c, record.data(), 4 * size + 4096);
    }
  } else if (result > 0) {
    __builtin_trap();
  }
  zel_pattern_close_arrays(c.pattern, record.data());
}

// The fused paths of `numbers` against the general path of its twin: the
// same result and text, and the same elements in the same arrays (their
// value's 8 bytes: a packed run's elements hold no more).
void compare_paths(const State &s, const char *data, int32_t size) {
  const Compiled &c = s.numbers;
  std::vector<unsigned char> fused(c.size), general(c.size);
  zel_pattern_set_default(c.pattern, fused.data());
  zel_pattern_set_default(c.pattern, general.data());
  zel_slice in{const_cast<char *>(data), size};
  const int32_t want = zel_pattern_unpack(s.numbers_general, &in, general.data());
  const std::string want_text = zel_error(s.registry);
  if (zel_pattern_unpack(c.pattern, &in, fused.data()) != want) __builtin_trap();
  if (want_text != zel_error(s.registry)) __builtin_trap();
  for (size_t k = 0; want == 0 && k < c.slots.size(); ++k) {
    zel_array a, b;
    std::memcpy(&a, fused.data() + c.slots[k].first, sizeof a);
    std::memcpy(&b, general.data() + c.slots[k].first, sizeof b);
    if (zel_array_size(&a) != zel_array_size(&b)) __builtin_trap();
    for (int32_t i = 0; i < zel_array_size(&a); ++i) {
      if (std::memcmp(zel_array_slice(&a, i), zel_array_slice(&b, i), 8) != 0) __builtin_trap();
    }
  }
  zel_pattern_close_arrays(c.pattern, fused.data());
  zel_pattern_close_arrays(c.pattern, general.data());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > (1u << 20)) return 0;
  State &s = state();
  const int32_t live = _g;
  std::vector<char> bytes(data, data + size);
  for (const Compiled *c : {&s.wide, &s.narrow, &s.tiny, &s.numbers}) {
    unpack(*c, bytes.data(), static_cast<int32_t>(size), 0);
    zel_error(s.registry);
  }
  compare_paths(s, bytes.data(), static_cast<int32_t>(size));
  if (_g != live) __builtin_trap();
  return 0;
}
