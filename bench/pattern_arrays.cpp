// What a pattern array of numbers costs per element: a message holding one
// repeated number field of 4096 elements, unpacked into a record's "%a"
// array, and the record packed back, for each number family (packed runs
// of double, float, fixed64, int64 and sint64 varints, int32 varints, and a
// repeated double and int64 sent as single values).
//
//   zel_pattern_arrays            the table: instructions per element (under
//                                 callgrind, when valgrind is installed) and
//                                 nanoseconds per element
//   zel_pattern_arrays --one CASE PHASE
//                                 one measured run (PHASE unpack or pack),
//                                 what the table runs under callgrind
//
// A measured run handles 64 messages after one warm-up message; the counts
// include each call's own cost (about 1/4096 of one call per element).
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "zel.h"

namespace {

constexpr int32_t kElements = 4096;
constexpr int64_t kRuns = 64;

// ---- a small wire builder for the schema and the inputs ----

void varint(std::string *out, uint64_t v) {
  while (v >= 0x80) {
    out->push_back(static_cast<char>(v | 0x80));
    v >>= 7;
  }
  out->push_back(static_cast<char>(v));
}
void key(std::string *out, uint32_t number, uint32_t wire) {
  varint(out, uint64_t{number} << 3 | wire);
}
void bytes(std::string *out, uint32_t number, const std::string &content) {
  key(out, number, 2);
  varint(out, content.size());
  *out += content;
}
void fixed(std::string *out, uint64_t v, int width) {
  for (int i = 0; i < width; ++i) out->push_back(static_cast<char>(v >> (8 * i)));
}

struct Family {
  const char *name;  // the case's name, also the field's
  int32_t type;      // descriptor type
  bool packed;
  int32_t number;
};
constexpr Family kFamilies[] = {
    {"double", 1, true, 1},         {"float", 2, true, 2},         {"fixed64", 6, true, 3},
    {"int64", 3, true, 4},          {"sint64", 18, true, 5},       {"int32", 5, true, 6},
    {"double_single", 1, false, 7}, {"int64_single", 3, false, 8},
};

// The set of one file with type pa.Arrays, a field per family.
std::string schema() {
  std::string message;
  bytes(&message, 1, "Arrays");
  for (const Family &f : kFamilies) {
    std::string field;
    bytes(&field, 1, f.name);
    key(&field, 3, 0);
    varint(&field, static_cast<uint64_t>(f.number));
    key(&field, 4, 0);
    varint(&field, 3);  // repeated
    key(&field, 5, 0);
    varint(&field, static_cast<uint64_t>(f.type));
    if (f.packed) {
      std::string options;
      key(&options, 2, 0);
      varint(&options, 1);
      bytes(&field, 8, options);
    }
    bytes(&message, 2, field);
  }
  std::string file;
  bytes(&file, 1, "pa.proto");
  bytes(&file, 2, "pa");
  bytes(&file, 4, message);
  std::string set;
  bytes(&set, 1, file);
  return set;
}

// The element i of a family: values of one to three varint bytes, and
// negative ones for the signed types.
uint64_t element(const Family &f, int32_t i) {
  const int64_t v = (i % 3 == 0 ? -1 : 1) * int64_t{i} * 7;
  switch (f.type) {
    case 1: {
      const double d = i + 0.5;
      uint64_t bits;
      std::memcpy(&bits, &d, sizeof bits);
      return bits;
    }
    case 2: {
      const float x = static_cast<float>(i) + 0.25f;
      uint32_t bits;
      std::memcpy(&bits, &x, sizeof bits);
      return bits;
    }
    case 18:
      return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
    case 5:
      return static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(v)));
    default:
      return static_cast<uint64_t>(i < 2048 ? int64_t{i} * 7 : v);
  }
}

std::string input(const Family &f) {
  const int width = f.type == 1 || f.type == 6 ? 8 : f.type == 2 ? 4 : 0;
  const uint32_t wire = width == 8 ? 1 : width == 4 ? 5 : 0;
  std::string out;
  if (f.packed) {
    std::string run;
    for (int32_t i = 0; i < kElements; ++i) {
      if (width != 0) {
        fixed(&run, element(f, i), width);
      } else {
        varint(&run, element(f, i));
      }
    }
    bytes(&out, static_cast<uint32_t>(f.number), run);
    return out;
  }
  for (int32_t i = 0; i < kElements; ++i) {
    key(&out, static_cast<uint32_t>(f.number), wire);
    if (width != 0) {
      fixed(&out, element(f, i), width);
    } else {
      varint(&out, element(f, i));
    }
  }
  return out;
}

struct Setup {
  zel_registry *registry;
  zel_pattern *pattern;
  std::string in;
  std::vector<char> out;
  alignas(8) unsigned char record[sizeof(zel_array)];
};

bool open_setup(const Family &f, Setup *s) {
  s->registry = zel_new();
  const std::string set = schema();
  zel_slice slice{const_cast<char *>(set.data()), static_cast<int32_t>(set.size())};
  if (zel_register(s->registry, &slice) != 0) {
    std::fprintf(stderr, "register: %s\n", zel_error(s->registry));
    return false;
  }
  const std::string format = std::string("@") + f.name + " %a";
  s->pattern = zel_pattern_new(s->registry, "pa.Arrays", format.c_str());
  if (s->pattern == nullptr) {
    std::fprintf(stderr, "pattern: %s\n", zel_error(s->registry));
    return false;
  }
  s->in = input(f);
  s->out.resize(s->in.size() + 64);
  return true;
}

void close_setup(Setup *s) {
  zel_pattern_delete(s->pattern);
  zel_delete(s->registry);
}

// One unpack, and with `pack` the pack of what it gave; the bytes written
// (pack) or the element count (unpack), -1 on failure.
int64_t once(Setup *s, bool pack) {
  zel_slice in{s->in.data(), static_cast<int32_t>(s->in.size())};
  if (zel_pattern_unpack(s->pattern, &in, s->record) != 0) return -1;
  zel_array array;
  std::memcpy(&array, s->record, sizeof array);
  int64_t result = zel_array_size(&array);
  if (pack) {
    zel_slice out{s->out.data(), static_cast<int32_t>(s->out.size())};
    result = zel_pattern_pack(s->pattern, s->record, &out) < 0 ? -1 : out.len;
  }
  zel_pattern_close_arrays(s->pattern, s->record);
  return result;
}

}  // namespace

// The part callgrind counts (--toggle-collect): unpack alone, or unpack and
// pack (the pack's share is the difference).
extern "C" __attribute__((noinline)) int64_t zel_pattern_arrays_measured(Setup *s, bool pack,
                                                                         int64_t runs) {
  int64_t sum = 0;
  for (int64_t i = 0; i < runs; ++i) sum += once(s, pack);
  return sum;
}

namespace {

// Instructions of one measured run, from a callgrind run of this program;
// -1 when valgrind is not there or the run failed.
double measured_instructions(const char *name, const char *phase) {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return -1;
  self[n] = '\0';
  char out[128];
  std::snprintf(out, sizeof out, "/tmp/zel_pattern_arrays.%d.callgrind",
                static_cast<int>(getpid()));
  char command[4096 + 512];
  std::snprintf(command, sizeof command,
                "valgrind --tool=callgrind --toggle-collect=zel_pattern_arrays_measured* "
                "--callgrind-out-file=%s '%s' --one %s %s >/dev/null 2>&1",
                out, self, name, phase);
  if (std::system(command) != 0) return -1;
  std::ifstream in(out);
  std::string line;
  double total = -1;
  while (std::getline(in, line)) {
    if (line.rfind("totals:", 0) == 0 || line.rfind("summary:", 0) == 0) {
      total = std::strtod(line.c_str() + line.find(':') + 1, nullptr);
    }
  }
  std::remove(out);
  return total;
}

const Family *family_named(const char *name) {
  for (const Family &f : kFamilies) {
    if (std::strcmp(f.name, name) == 0) return &f;
  }
  return nullptr;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 4 && std::strcmp(argv[1], "--one") == 0) {
    const Family *f = family_named(argv[2]);
    Setup s{};
    if (f == nullptr || !open_setup(*f, &s)) return 2;
    const bool pack = std::strcmp(argv[3], "pack") == 0;
    once(&s, pack);  // warm-up
    const int64_t sum = zel_pattern_arrays_measured(&s, pack, kRuns);
    close_setup(&s);
    return (pack ? sum > 0 : sum == kRuns * kElements) ? 0 : 1;
  }
  std::printf("%-14s %14s %14s %12s %12s\n", "elements of", "unpack instr", "pack instr",
              "unpack ns", "pack ns");
  const double per = static_cast<double>(kRuns) * kElements;
  for (const Family &f : kFamilies) {
    Setup s{};
    if (!open_setup(f, &s)) return 1;
    if (once(&s, false) != kElements || once(&s, true) != static_cast<int64_t>(s.in.size())) {
      std::fprintf(stderr, "%s: the round trip differs\n", f.name);
      return 1;
    }
    double ns[2];
    for (int phase = 0; phase < 2; ++phase) {
      double best = 1e300;
      for (int rep = 0; rep < 5; ++rep) {
        const auto start = std::chrono::steady_clock::now();
        zel_pattern_arrays_measured(&s, phase == 1, kRuns);
        const std::chrono::duration<double, std::nano> took =
            std::chrono::steady_clock::now() - start;
        best = took.count() < best ? took.count() : best;
      }
      ns[phase] = best / per;
    }
    close_setup(&s);
    const double unpack = measured_instructions(f.name, "unpack");
    const double both = measured_instructions(f.name, "pack");
    std::printf("%-14s %14.2f %14.2f %12.2f %12.2f\n", f.name, unpack < 0 ? -1 : unpack / per,
                both < 0 || unpack < 0 ? -1 : (both - unpack) / per, ns[0], ns[1] - ns[0]);
  }
  std::printf(
      "(per element of a %d-element array: unpack = zel_pattern_unpack into \"%%a\" and "
      "zel_pattern_close_arrays; pack = zel_pattern_pack of that record; instructions from "
      "callgrind, -1 without valgrind)\n",
      kElements);
  return 0;
}
