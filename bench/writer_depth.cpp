// The writer's cost as sub-messages nest: one bytes field of BYTES bytes
// (64 KiB by default) at the bottom of DEPTH nested messages, built with
// zel_wmessage_* and serialized with zel_wmessage_buffer. The cost should
// not grow with the depth beyond the few bytes of each level.
//
//   zel_writer_depth                  the table for depths 1, 10, 100, 1000,
//                                     each case in a fresh process
//   zel_writer_depth DEPTH [BYTES]    one case: time per build, growth of the
//                                     peak resident size over the first build
//
// With valgrind on the PATH the table also gives the instructions of one
// build (callgrind, collecting only zel_writer_depth_measured); by hand:
//
//   valgrind --tool=callgrind --toggle-collect=zel_writer_depth_measured
//     zel_writer_depth DEPTH BYTES once   (one command line)
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "zel.h"

namespace {

// A descriptor set of one file declaring
//   message bench.Node { optional Node child = 1; optional bytes data = 2; }
// written with zel's own writer against the built-in descriptor schema.
std::string node_schema(zel_registry *r) {
  zel_wmessage *set = zel_wmessage_new(r, "google.protobuf.FileDescriptorSet");
  zel_wmessage *file = zel_wmessage_message(set, "file");
  zel_wmessage_string(file, "name", "bench_node.proto", 0);
  zel_wmessage_string(file, "package", "bench", 0);
  zel_wmessage *node = zel_wmessage_message(file, "message_type");
  zel_wmessage_string(node, "name", "Node", 0);
  struct Field {
    const char *name;
    uint32_t number, type;
    const char *type_name;
  };
  for (const Field &f : {Field{"child", 1, 11, ".bench.Node"}, Field{"data", 2, 12, nullptr}}) {
    zel_wmessage *field = zel_wmessage_message(node, "field");
    zel_wmessage_string(field, "name", f.name, 0);
    zel_wmessage_integer(field, "number", f.number, 0);
    zel_wmessage_integer(field, "label", 1, 0);  // LABEL_OPTIONAL
    zel_wmessage_integer(field, "type", f.type, 0);
    if (f.type_name != nullptr) zel_wmessage_string(field, "type_name", f.type_name, 0);
  }
  zel_slice out;
  zel_wmessage_buffer(set, &out);
  std::string bytes(out.buffer, static_cast<size_t>(out.len));
  zel_wmessage_delete(set);
  return bytes;
}

long peak_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

extern "C" int32_t zel_writer_depth_measured(zel_registry *r, int depth,
                                             const std::string *payload);

// One build: `depth` nested writers, the payload in the innermost, the root
// serialized. Returns the serialized length.
extern "C" __attribute__((noinline)) int32_t zel_writer_depth_measured(zel_registry *r, int depth,
                                                                       const std::string *payload) {
  zel_wmessage *root = zel_wmessage_new(r, "bench.Node");
  zel_wmessage *w = root;
  for (int level = 1; level < depth; ++level) w = zel_wmessage_message(w, "child");
  zel_wmessage_string(w, "data", payload->data(), static_cast<int32_t>(payload->size()));
  zel_slice out;
  zel_wmessage_buffer(root, &out);
  const int32_t len = out.len;
  zel_wmessage_delete(root);
  return len;
}

namespace {

// One case in this process; prints "ns/op peak-growth-KiB length".
int run_case(int depth, size_t bytes, bool once) {
  zel_registry *r = zel_new();
  std::string set = node_schema(r);
  zel_slice s{set.data(), static_cast<int32_t>(set.size())};
  if (zel_register(r, &s) != 0) {
    std::fprintf(stderr, "schema not registered: %s\n", zel_error(r));
    return 1;
  }
  const std::string payload(bytes, 'x');
  const long before = peak_kib();
  const int32_t len = zel_writer_depth_measured(r, depth, &payload);
  const long growth = peak_kib() - before;
  double ns = 0;
  if (!once) {
    using clock = std::chrono::steady_clock;
    long runs = 0;
    const auto start = clock::now();
    auto now = start;
    while (now - start < std::chrono::milliseconds(300) || runs < 3) {
      static_cast<void>(zel_writer_depth_measured(r, depth, &payload));
      ++runs;
      now = clock::now();
    }
    ns = std::chrono::duration<double, std::nano>(now - start).count() / static_cast<double>(runs);
  }
  std::printf("%.0f %ld %d\n", ns, growth, len);
  zel_delete(r);
  return len > 0 ? 0 : 1;
}

// Instructions of one build of the case under callgrind, or -1.
long instructions(const char *self, int depth, size_t bytes) {
  const std::string out = "/tmp/zel_writer_depth." + std::to_string(depth) + ".callgrind";
  const std::string command =
      "valgrind --tool=callgrind --toggle-collect=zel_writer_depth_measured "
      "--callgrind-out-file=" +
      out + " " + self + " " + std::to_string(depth) + " " + std::to_string(bytes) +
      " once >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return -1;
  FILE *f = std::fopen(out.c_str(), "r");
  if (f == nullptr) return -1;
  long count = -1;
  char line[256];
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::strncmp(line, "summary:", 8) == 0) count = std::atol(line + 8);
  }
  std::fclose(f);
  std::remove(out.c_str());
  return count;
}

int table(const char *self) {
  const size_t bytes = 64 * 1024;
  const bool callgrind = std::system("command -v valgrind >/dev/null 2>&1") == 0;
  std::printf("64 KiB bytes field under DEPTH nested messages\n");
  std::printf("%6s %12s %12s %16s %12s\n", "depth", "instr/build", "ns/build", "peak growth KiB",
              "bytes out");
  for (int depth : {1, 10, 100, 1000}) {
    const std::string command =
        std::string(self) + " " + std::to_string(depth) + " " + std::to_string(bytes);
    FILE *p = popen(command.c_str(), "r");
    double ns = 0;
    long growth = 0;
    int len = 0;
    const bool ok = p != nullptr && std::fscanf(p, "%lf %ld %d", &ns, &growth, &len) == 3;
    if (p != nullptr) pclose(p);
    if (!ok) {
      std::fprintf(stderr, "depth %d failed\n", depth);
      return 1;
    }
    const long instr = callgrind ? instructions(self, depth, bytes) : -1;
    std::printf("%6d %12ld %12.0f %16ld %12d\n", depth, instr, ns, growth, len);
  }
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 1) {
    // The table runs this program again for every case, by its full path.
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return 1;
    self[n] = 0;
    return table(self);
  }
  const int depth = std::atoi(argv[1]);
  const size_t bytes = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 64 * 1024;
  if (depth < 1) {
    std::fprintf(stderr, "usage: %s [DEPTH [BYTES [once]]]\n", argv[0]);
    return 2;
  }
  return run_case(depth, bytes, argc > 3 && std::strcmp(argv[3], "once") == 0);
}
