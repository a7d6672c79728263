// The cost of one registration (and optionally one read) of a descriptor
// set: instructions under callgrind, time, memory held and peak.
//
//   zel_register_cost SET.pb [TYPE MESSAGE.pb]
//   zel_register_cost --libprotobuf SET.pb
//
// The first form registers SET.pb on a fresh registry inside
// zel_register_cost_measured() and, when TYPE and MESSAGE.pb are given,
// decodes the message as TYPE there too; prints the result, the error text,
// the bytes the registry holds afterwards (heap in use, from mallinfo2), the
// growth of the peak resident size in KiB, and the time the measured part
// took. The second form (built where libprotobuf is) does what zel_register
// does, with libprotobuf: parses the set and builds every file with
// DescriptorPool::BuildFile, inside libprotobuf_register_cost_measured()
// (the builds alone inside libprotobuf_build_cost_measured()). Instructions
// of the
// measured part alone:
//
//   valgrind --tool=callgrind --toggle-collect=zel_register_cost_measured
//     zel_register_cost SET.pb   (one command line; likewise with
//     libprotobuf_register_cost_measured and --libprotobuf)
//
// bench/register_compare.sh runs both on the sets protoc makes from the
// .proto files of Debian's grpc-proto and golang-gitaly-proto-dev. The
// hostile inputs come from test/data/hostile/make.py.
#include <malloc.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "zel.h"

#ifdef ZEL_BENCH_LIBPROTOBUF
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#endif

static std::string slurp(const char *path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

static long peak_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

extern "C" __attribute__((noinline)) int zel_register_cost_measured(zel_registry *r, zel_slice *set,
                                                                     const char *type,
                                                                     zel_slice *message) {
  int rc = zel_register(r, set);
  if (type != nullptr) {
    zel_rmessage *m = zel_rmessage_new(r, type, message);
    if (m == nullptr) rc |= 2;
    zel_rmessage_delete(m);
  }
  return rc;
}

#ifdef ZEL_BENCH_LIBPROTOBUF
// BuildFile of every file of a parsed set: 0 when every file built.
extern "C" __attribute__((noinline)) int libprotobuf_build_cost_measured(
    google::protobuf::DescriptorPool *pool, const google::protobuf::FileDescriptorSet *set) {
  int rc = 0;
  for (const google::protobuf::FileDescriptorProto &file : set->file())
    if (pool->BuildFile(file) == nullptr) rc = 1;
  return rc;
}

// What zel_register does with the same bytes: parse the set, then build
// every file. 1 when the set does not parse or a file fails.
extern "C" __attribute__((noinline)) int libprotobuf_register_cost_measured(
    google::protobuf::DescriptorPool *pool, const std::string *bytes) {
  google::protobuf::FileDescriptorSet set;
  if (!set.ParseFromString(*bytes)) return 1;
  return libprotobuf_build_cost_measured(pool, &set);
}

static int run_libprotobuf(const char *path) {
  const std::string bytes = slurp(path);
  google::protobuf::DescriptorPool pool;
  const auto start = std::chrono::steady_clock::now();
  const int rc = libprotobuf_register_cost_measured(&pool, &bytes);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf("libprotobuf: input %zu bytes, result %d, %.6f s\n", bytes.size(), rc, took.count());
  return 0;
}
#endif

int main(int argc, char **argv) {
  if (argc == 3 && std::strcmp(argv[1], "--libprotobuf") == 0) {
#ifdef ZEL_BENCH_LIBPROTOBUF
    return run_libprotobuf(argv[2]);
#else
    std::fprintf(stderr, "%s: built without libprotobuf\n", argv[0]);
    return 2;
#endif
  }
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: %s SET.pb [TYPE MESSAGE.pb]\n       %s --libprotobuf SET.pb\n", argv[0],
                 argv[0]);
    return 2;
  }
  const std::string set = slurp(argv[1]);
  const std::string message = argc == 4 ? slurp(argv[3]) : std::string();
  zel_registry *r = zel_new();
  zel_slice s{const_cast<char *>(set.data()), static_cast<int32_t>(set.size())};
  zel_slice m{const_cast<char *>(message.data()), static_cast<int32_t>(message.size())};
  const size_t held_before = mallinfo2().uordblks;
  const long before = peak_kib();
  const auto start = std::chrono::steady_clock::now();
  const int rc = zel_register_cost_measured(r, &s, argc == 4 ? argv[2] : nullptr, &m);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  const long after = peak_kib();
  const size_t held = mallinfo2().uordblks - held_before;
  std::printf("input %zu bytes, result %d, error \"%s\", held %zu bytes (%.1f x input), peak growth %ld KiB, "
              "%.6f s (%.1f ns per byte)\n",
              set.size(), rc, zel_error(r), held, static_cast<double>(held) / static_cast<double>(set.size()),
              after - before, took.count(), took.count() * 1e9 / static_cast<double>(set.size()));
  zel_delete(r);
  return 0;
}
