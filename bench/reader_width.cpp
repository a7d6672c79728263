// What reading a message costs per field as its type grows wide: one type of
// N distinct int32 fields f1 .. fN (N = 16, 256, 4096, 16384), a message with
// every field set, decoded and then read field by field by name.
//
//   zel_reader_width              the table: instructions per field (under
//                                 callgrind, when valgrind is installed),
//                                 nanoseconds per field, and the bytes a
//                                 decoded message holds per byte of input
//   zel_reader_width --one N PHASE
//                                 one measured run (PHASE decode or read),
//                                 what the table runs under callgrind
//   zel_reader_width --held SET.pb TYPE MESSAGE.pb
//                                 the bytes one decoded MESSAGE.pb of TYPE
//                                 holds, after registering SET.pb
//
// Each measured run handles about 64 Ki fields (4096 messages of 16 fields,
// 4 of 16384), after one warm-up message, so that per-field figures compare.
#include <malloc.h>
#include <unistd.h>

#include <cstddef>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "zel.h"

// Bytes handed out by malloc and realloc while `g_counting` is set, from
// their usable sizes; each call goes on to glibc's allocator.
extern "C" {
void *__libc_malloc(size_t size);
void *__libc_realloc(void *block, size_t size);
}
namespace {
bool g_counting = false;
size_t g_counted = 0;
}  // namespace
extern "C" {
void *malloc(size_t size) {
  void *block = __libc_malloc(size);
  if (g_counting && block != nullptr) g_counted += malloc_usable_size(block);
  return block;
}
void *realloc(void *block, size_t size) {
  const size_t old = block != nullptr ? malloc_usable_size(block) : 0;
  void *moved = __libc_realloc(block, size);
  if (g_counting && moved != nullptr) g_counted += malloc_usable_size(moved) - old;
  return moved;
}
}

namespace {

constexpr int32_t kWidths[] = {16, 256, 4096, 16384};
constexpr int64_t kFieldsPerRun = 65536;

// ---- a minimal wire writer for the schema and the message ----

void varint(std::string &out, uint64_t v) {
  while (v >= 0x80) {
    out += static_cast<char>(v | 0x80);
    v >>= 7;
  }
  out += static_cast<char>(v);
}
void key(std::string &out, uint32_t number, uint32_t wire_type) {
  varint(out, uint64_t{number} << 3 | wire_type);
}
void bytes(std::string &out, uint32_t number, const std::string &content) {
  key(out, number, 2);
  varint(out, content.size());
  out += content;
}

std::string field_name(int32_t i) {
  char name[16];
  std::snprintf(name, sizeof name, "f%d", static_cast<int>(i));
  return name;
}

// A FileDescriptorSet of one file "width.proto" in package "w" with the
// message w.Wide of `width` optional int32 fields f1 .. fN, numbered 1 .. N.
std::string schema(int32_t width) {
  std::string message;
  bytes(message, 1, "Wide");
  for (int32_t i = 1; i <= width; ++i) {
    std::string field;
    bytes(field, 1, field_name(i));
    key(field, 3, 0);
    varint(field, static_cast<uint64_t>(i));
    key(field, 4, 0);
    varint(field, 1);  // optional
    key(field, 5, 0);
    varint(field, 5);  // int32
    bytes(message, 2, field);
  }
  std::string file;
  bytes(file, 1, "width.proto");
  bytes(file, 2, "w");
  bytes(file, 4, message);
  std::string set;
  bytes(set, 1, file);
  return set;
}

// Every field set, in number order, to values of one to three bytes.
std::string message_bytes(int32_t width) {
  std::string out;
  for (int32_t i = 1; i <= width; ++i) {
    key(out, static_cast<uint32_t>(i), 0);
    varint(out, static_cast<uint64_t>(i) * 37 % 100000);
  }
  return out;
}

struct Setup {
  zel_registry *registry = nullptr;
  std::string input;
  std::vector<std::string> names;
  int32_t width = 0;
};

Setup make(int32_t width) {
  Setup s;
  s.width = width;
  s.registry = zel_new();
  const std::string set = schema(width);
  zel_slice slice{const_cast<char *>(set.data()), static_cast<int32_t>(set.size())};
  if (zel_register(s.registry, &slice) != 0) {
    std::fprintf(stderr, "zel_register: %s\n", zel_error(s.registry));
    std::exit(1);
  }
  s.input = message_bytes(width);
  for (int32_t i = 1; i <= width; ++i) s.names.push_back(field_name(i));
  return s;
}

// Decodes the message; with `read`, reads every field by name too. Returns
// a sum of the values, so that nothing is left out.
uint64_t once(const Setup &s, bool read) {
  zel_slice slice{const_cast<char *>(s.input.data()), static_cast<int32_t>(s.input.size())};
  zel_rmessage *m = zel_rmessage_new(s.registry, "w.Wide", &slice);
  if (m == nullptr) {
    std::fprintf(stderr, "zel_rmessage_new: %s\n", zel_error(s.registry));
    std::exit(1);
  }
  uint64_t sum = 0;
  if (read) {
    for (const std::string &name : s.names)
      sum += zel_rmessage_integer(m, name.c_str(), 0, nullptr);
  }
  zel_rmessage_delete(m);
  return sum;
}

int64_t runs_of(int32_t width) { return std::max<int64_t>(1, kFieldsPerRun / width); }

}  // namespace

// The part callgrind counts (--toggle-collect).
extern "C" __attribute__((noinline)) uint64_t zel_reader_width_measured(const Setup *s, bool read,
                                                                        int64_t runs) {
  uint64_t sum = 0;
  for (int64_t i = 0; i < runs; ++i) sum += once(*s, read);
  return sum;
}

namespace {

// Instructions per field of one phase, from a callgrind run of this program;
// -1 when valgrind is not there or the run failed.
double instructions_per_field(int32_t width, const char *phase) {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return -1;
  self[n] = '\0';
  char out[128];
  std::snprintf(out, sizeof out, "/tmp/zel_reader_width.%d.callgrind", static_cast<int>(getpid()));
  char command[4096 + 512];
  std::snprintf(command, sizeof command,
                "valgrind --tool=callgrind --toggle-collect=zel_reader_width_measured "
                "--callgrind-out-file=%s '%s' --one %d %s >/dev/null 2>&1",
                out, self, static_cast<int>(width), phase);
  if (std::system(command) != 0) return -1;
  std::ifstream in(out);
  std::string line;
  double total = -1;
  while (std::getline(in, line)) {
    if (line.rfind("totals:", 0) == 0) total = std::strtod(line.c_str() + 7, nullptr);
  }
  std::remove(out);
  if (total < 0) return -1;
  return total / static_cast<double>(runs_of(width) * width);
}

// The fastest of five timed runs, in nanoseconds per field.
double nanoseconds_per_field(const Setup &s, bool read) {
  double best = 1e300;
  for (int rep = 0; rep < 5; ++rep) {
    const auto start = std::chrono::steady_clock::now();
    volatile uint64_t sink = zel_reader_width_measured(&s, read, runs_of(s.width));
    (void)sink;
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count() / static_cast<double>(runs_of(s.width) * s.width));
  }
  return best;
}

// The bytes the system allocator handed out for one decoded message. The
// registry keeps a few spare first pages for its readers; readers of an
// empty message hold them meanwhile, so that the measured message's first
// page is allocated, and counted, too.
size_t held_by(zel_registry *registry, const char *type, const std::string &input) {
  zel_slice empty{nullptr, 0};
  std::vector<zel_rmessage *> holders;
  for (int i = 0; i < 32; ++i) holders.push_back(zel_rmessage_new(registry, type, &empty));
  zel_slice slice{const_cast<char *>(input.data()), static_cast<int32_t>(input.size())};
  g_counted = 0;
  g_counting = true;
  zel_rmessage *m = zel_rmessage_new(registry, type, &slice);
  g_counting = false;
  if (m == nullptr) {
    std::fprintf(stderr, "zel_rmessage_new: %s\n", zel_error(registry));
    std::exit(1);
  }
  zel_rmessage_delete(m);
  for (zel_rmessage *holder : holders) zel_rmessage_delete(holder);
  return g_counted;
}

std::string slurp(const char *path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

int held_of_files(const char *set_path, const char *type, const char *message_path) {
  const std::string set = slurp(set_path);
  const std::string input = slurp(message_path);
  zel_registry *registry = zel_new();
  zel_slice slice{const_cast<char *>(set.data()), static_cast<int32_t>(set.size())};
  if (zel_register(registry, &slice) != 0) {
    std::fprintf(stderr, "zel_register: %s\n", zel_error(registry));
    return 1;
  }
  (void)held_by(registry, type, input);  // first use of the type
  const size_t held = held_by(registry, type, input);
  std::printf("%s: input %zu bytes, held %zu bytes (%.1fx input)\n", type, input.size(), held,
              static_cast<double>(held) / static_cast<double>(input.size()));
  zel_delete(registry);
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 4 && std::string(argv[1]) == "--one") {
    const Setup s = make(std::atoi(argv[2]));
    const bool read = std::string(argv[3]) == "read";
    (void)once(s, read);  // first use: the type's default paths, the allocator
    const uint64_t sum = zel_reader_width_measured(&s, read, runs_of(s.width));
    std::printf("%llu\n", static_cast<unsigned long long>(sum));
    zel_delete(s.registry);
    return 0;
  }
  if (argc == 5 && std::string(argv[1]) == "--held")
    return held_of_files(argv[2], argv[3], argv[4]);
  if (argc != 1) {
    std::fprintf(stderr, "usage: %s [--one WIDTH decode|read | --held SET.pb TYPE MESSAGE.pb]\n",
                 argv[0]);
    return 2;
  }
  std::printf(
      "fields  bytes/field  instr/field decode  instr/field read  ns/field decode  "
      "ns/field read  held/input\n");
  for (const int32_t width : kWidths) {
    const Setup s = make(width);
    (void)once(s, true);
    const double decode_instr = instructions_per_field(width, "decode");
    const double read_instr = instructions_per_field(width, "read");
    std::printf("%6d  %11.2f  %18.1f  %16.1f  %15.1f  %13.1f  %9.1fx\n", width,
                static_cast<double>(s.input.size()) / width, decode_instr, read_instr,
                nanoseconds_per_field(s, false), nanoseconds_per_field(s, true),
                static_cast<double>(held_by(s.registry, "w.Wide", s.input)) /
                    static_cast<double>(s.input.size()));
    zel_delete(s.registry);
  }
  std::printf(
      "(instructions from callgrind, -1 without valgrind; read = decode + one "
      "zel_rmessage_integer per field by name; keys of fields from 2048 on take 3 bytes)\n");
  return 0;
}
