// Threads: one registry shared by many threads after registration, and a
// registry per thread. Every thread writes, reads, walks, packs and unpacks
// messages of several types, checks every value it reads, and fails on
// purpose so that each thread's error slot can be seen to hold only its own
// failures. Run under ThreadSanitizer by the thread sanitizer build.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "message_schema.h"
#include "pattern.h"
#include "proto.h"
#include "support/files.h"
#include "support/handles.h"
#include "support/read.h"
#include "wire_builder.h"
#include "zel.h"

namespace {

constexpr int kThreads = 8;

// The schemas a server would register at start-up: the hand-pushed t.All and
// t.Node, the driver's "at" from protoc's test.pb, and the built-in
// descriptor types that descriptor.pb (protoc's set of descriptor.proto) is
// decoded with.
struct Inputs {
  std::string at_set = read_file(ZEL_TEST_DATA "/../test.pb");
  std::string descriptor_set = read_file(ZEL_TEST_DATA "/descriptor.pb");
};

const Inputs &inputs() {
  static const Inputs loaded;
  return loaded;
}

zel_registry *make_server_registry() {
  zel_registry *registry = make_registry();
  zel_slice set = slice_of(inputs().at_set);
  if (zel_register(registry, &set) != 0) {
    zel_delete(registry);
    return nullptr;
  }
  return registry;
}

// Failures of one thread, collected and reported by the test's own thread.
struct Faults {
  int count = 0;
  std::string first;
  void add(const std::string &what) {
    if (count++ == 0) first = what;
  }
};

#define THREAD_CHECK(faults, cond, what)                          \
  do {                                                            \
    if (!(cond)) (faults).add(std::string(#cond " : ") + (what)); \
  } while (0)

// A text dump of every field present, depth first, through zel_rmessage_next:
// what a generic tool sees of a message.
void walk(zel_rmessage *message, std::string &out) {
  const char *key = nullptr;
  for (int32_t type = zel_rmessage_next(message, &key); key != nullptr;
       type = zel_rmessage_next(message, &key)) {
    const int32_t count = (type & ZEL_TYPE_REPEATED) ? zel_rmessage_size(message, key) : 1;
    out += key;
    out += '[' + std::to_string(count) + "]{";
    for (int32_t i = 0; i < count; ++i) {
      switch (type & ~ZEL_TYPE_REPEATED) {
        case ZEL_TYPE_REAL:
          out += std::to_string(zel_rmessage_real(message, key, i));
          break;
        case ZEL_TYPE_STRING:
        case ZEL_TYPE_BYTES: {
          int32_t length = 0;
          const char *text = zel_rmessage_string(message, key, i, &length);
          out.append(text, static_cast<size_t>(length));
          break;
        }
        case ZEL_TYPE_ENUM: {
          int32_t length = 0;
          out += zel_rmessage_string(message, key, i, &length);
          out += '=' + std::to_string(zel_rmessage_integer(message, key, i, nullptr));
          break;
        }
        case ZEL_TYPE_MESSAGE:
          walk(zel_rmessage_message(message, key, i), out);
          break;
        default: {
          uint32_t hi = 0;
          const uint32_t low = zel_rmessage_integer(message, key, i, &hi);
          out += std::to_string(uint64_t{hi} << 32 | low);
        }
      }
      out += ';';
    }
    out += '}';
  }
}

// The values thread `t` writes in iteration `i`: different on every thread,
// so a value read from another thread's message would not pass.
struct Values {
  int32_t i32;
  int64_t i64;
  uint64_t u64;
  double d;
  float f;
  bool b;
  int32_t color;  // number of a t.Color value
  const char *color_name;
  std::string s;
  int32_t r_i32[3];
  int32_t p_i32[4];
  int32_t kids;

  Values(int t, int i)
      : i32(t * 1000000 + i),
        i64(-(int64_t{t + 1} << 40) - i),
        u64((uint64_t{static_cast<uint32_t>(i)} << 33) | static_cast<uint32_t>(t)),
        d(i + t / 8.0),
        f(static_cast<float>(i) * 0.25f),
        b(((i + t) & 1) != 0),
        s("thread " + std::to_string(t) + " iteration " + std::to_string(i)),
        r_i32{i, t, -i},
        p_i32{i, 2 * i, -3 * i, t},
        kids(1 + (i + t) % 3) {
    static const struct {
      int32_t number;
      const char *name;
    } colors[] = {{0, "RED"}, {1, "GREEN"}, {2, "BLUE"}, {-1, "DARK"}};
    color = colors[(i + t) % 4].number;
    color_name = colors[(i + t) % 4].name;
  }
};

// A signed value as the writer's two halves, sign-extended to 64 bits.
void put(zel_wmessage *writer, const char *key, int64_t value) {
  zel_wmessage_integer(writer, key, static_cast<uint32_t>(value),
                       static_cast<uint32_t>(static_cast<uint64_t>(value) >> 32));
}

void write_all(zel_wmessage *writer, const Values &v) {
  put(writer, "i32", v.i32);
  put(writer, "i64", v.i64);
  zel_wmessage_integer(writer, "u64", static_cast<uint32_t>(v.u64),
                       static_cast<uint32_t>(v.u64 >> 32));
  zel_wmessage_real(writer, "d", v.d);
  zel_wmessage_real(writer, "f", v.f);
  zel_wmessage_integer(writer, "b", v.b ? 1 : 0, 0);
  zel_wmessage_string(writer, "s", v.s.c_str(), static_cast<int32_t>(v.s.size()));
  zel_wmessage_string(writer, "e", v.color_name, 0);
  for (int32_t value : v.r_i32) put(writer, "r_i32", value);
  for (int32_t value : v.p_i32) put(writer, "p_i32", value);
  zel_wmessage *m = zel_wmessage_message(writer, "m");
  put(m, "x", v.i32 ^ 0x5555);
  zel_wmessage_string(m, "name", v.s.c_str(), -1);  // with its terminator
  for (int k = 0; k < v.kids; ++k) put(zel_wmessage_message(writer, "r_m"), "x", v.i32 + k);
}

// Reads back what write_all wrote, every value, and the defaults of what it
// did not write. `node_default` receives the default instance of t.Node.
void check_all(zel_rmessage *message, const Values &v, Faults &faults,
               zel_rmessage **node_default) {
  const std::string where = v.s;
  THREAD_CHECK(faults, integer32(message, "i32") == v.i32, where);
  THREAD_CHECK(faults, integer(message, "i64") == static_cast<uint64_t>(v.i64), where);
  THREAD_CHECK(faults, integer(message, "u64") == v.u64, where);
  THREAD_CHECK(faults, zel_rmessage_real(message, "d", 0) == v.d, where);
  THREAD_CHECK(faults, zel_rmessage_real(message, "f", 0) == static_cast<double>(v.f), where);
  THREAD_CHECK(faults, integer(message, "b") == (v.b ? 1u : 0u), where);
  THREAD_CHECK(faults, text(message, "s") == v.s, where);
  THREAD_CHECK(faults, text(message, "e") == v.color_name, where);
  THREAD_CHECK(faults,
               static_cast<int32_t>(zel_rmessage_integer(message, "e", 0, nullptr)) == v.color,
               where);
  THREAD_CHECK(faults, zel_rmessage_size(message, "r_i32") == 3, where);
  for (int32_t k = 0; k < 3; ++k)
    THREAD_CHECK(faults, integer32(message, "r_i32", k) == v.r_i32[k], where);
  THREAD_CHECK(faults, zel_rmessage_size(message, "p_i32") == 4, where);
  for (int32_t k = 0; k < 4; ++k)
    THREAD_CHECK(faults, integer32(message, "p_i32", k) == v.p_i32[k], where);
  zel_rmessage *m = zel_rmessage_message(message, "m", 0);
  THREAD_CHECK(faults, m != nullptr, where);
  if (m != nullptr) {
    THREAD_CHECK(faults, integer32(m, "x") == (v.i32 ^ 0x5555), where);
    THREAD_CHECK(faults, text(m, "name") == std::string(v.s.c_str(), v.s.size() + 1), where);
    // Absent: the type's default instance, the same one on every thread.
    zel_rmessage *child = zel_rmessage_message(m, "child", 0);
    THREAD_CHECK(faults,
                 child != nullptr && integer32(child, "x") == 0 && text(child, "name").empty(),
                 where);
    *node_default = child;
  }
  THREAD_CHECK(faults, zel_rmessage_size(message, "r_m") == v.kids, where);
  for (int32_t k = 0; k < v.kids; ++k) {
    zel_rmessage *kid = zel_rmessage_message(message, "r_m", k);
    THREAD_CHECK(faults, kid != nullptr && integer32(kid, "x") == v.i32 + k, where);
  }
  // Never written: the declared defaults.
  THREAD_CHECK(faults, integer32(message, "def_i32") == -7, where);
  THREAD_CHECK(faults, text(message, "def_s") == "hello", where);
  THREAD_CHECK(faults, zel_rmessage_real(message, "def_d", 0) == 2.5, where);
  THREAD_CHECK(faults, text(message, "def_e") == "BLUE", where);
}

// The record a pattern maps t.All to.
struct Record {
  int32_t i32;
  int64_t i64;
  uint64_t u64;
  double d;
  float f;
  bool b;
  int32_t e;
  zel_slice s;
  zel_slice m;  // the sub-message's bytes
  zel_array r_i32;
  zel_array p_i32;
};

zel_pattern *make_pattern(zel_registry *registry) {
  return zel_pattern_new(
      registry, "t.All", "i32 %d i64 %D u64 %D d %F f %f b %b e %d s %s m %s r_i32 %a p_i32 %a",
      static_cast<int>(offsetof(Record, i32)), static_cast<int>(offsetof(Record, i64)),
      static_cast<int>(offsetof(Record, u64)), static_cast<int>(offsetof(Record, d)),
      static_cast<int>(offsetof(Record, f)), static_cast<int>(offsetof(Record, b)),
      static_cast<int>(offsetof(Record, e)), static_cast<int>(offsetof(Record, s)),
      static_cast<int>(offsetof(Record, m)), static_cast<int>(offsetof(Record, r_i32)),
      static_cast<int>(offsetof(Record, p_i32)));
}

void check_record(const Record &record, const Values &v, Faults &faults) {
  const std::string where = v.s + " (record)";
  THREAD_CHECK(faults, record.i32 == v.i32, where);
  THREAD_CHECK(faults, record.i64 == v.i64, where);
  THREAD_CHECK(faults, record.u64 == v.u64, where);
  THREAD_CHECK(faults, record.d == v.d, where);
  THREAD_CHECK(faults, record.f == v.f, where);
  THREAD_CHECK(faults, record.b == v.b, where);
  THREAD_CHECK(faults, record.e == v.color, where);
  THREAD_CHECK(faults, std::string(record.s.buffer, static_cast<size_t>(record.s.len)) == v.s,
               where);
  THREAD_CHECK(faults, zel_array_size(&record.r_i32) == 3 && zel_array_size(&record.p_i32) == 4,
               where);
  if (zel_array_size(&record.r_i32) == 3 && zel_array_size(&record.p_i32) == 4) {
    for (int32_t k = 0; k < 3; ++k)
      THREAD_CHECK(faults,
                   static_cast<int32_t>(zel_array_integer(&record.r_i32, k, nullptr)) == v.r_i32[k],
                   where);
    for (int32_t k = 0; k < 4; ++k)
      THREAD_CHECK(faults,
                   static_cast<int32_t>(zel_array_integer(&record.p_i32, k, nullptr)) == v.p_i32[k],
                   where);
  }
}

// A failure every thread provokes, and the text it must leave in that
// thread's slot. Rows are picked by thread and iteration, so at any moment
// the threads are failing in different ways on the one registry.
struct Failure {
  const char *name;
  const char *text;
  bool (*provoke)(zel_registry *registry, zel_pattern *pattern);  // true: failed as it should
};

const std::string kTruncated = Wire().key(9, 2).raw_varint(40).raw("short").str();

const Failure kFailures[] = {
    {"reader of an unknown type", "Proto not found",
     [](zel_registry *registry, zel_pattern *) {
       const zel_slice input = slice_of(kTruncated);
       return zel_rmessage_new(registry, "t.Nope", &input) == nullptr;
     }},
    {"reader of bytes that do not tokenize", "rmessage decode context error",
     [](zel_registry *registry, zel_pattern *) {
       const zel_slice input = slice_of(kTruncated);
       return zel_rmessage_new(registry, "t.All", &input) == nullptr;
     }},
    {"sub-message of a number field", "Invalid key for sub-message",
     [](zel_registry *registry, zel_pattern *) {
       const zel_slice input = {nullptr, 0};
       zel_rmessage *message = zel_rmessage_new(registry, "t.All", &input);
       const bool failed = message != nullptr && zel_rmessage_message(message, "i32", 0) == nullptr;
       zel_rmessage_delete(message);
       return failed;
     }},
    {"writer integer of an unknown field", "wmessage_interger query key error",
     [](zel_registry *registry, zel_pattern *) {
       zel_wmessage *writer = zel_wmessage_new(registry, "t.All");
       const bool failed = zel_wmessage_integer(writer, "nope", 1, 0) == -1;
       zel_wmessage_delete(writer);
       return failed;
     }},
    {"writer real of an unknown field", "wmessage_real query key error",
     [](zel_registry *registry, zel_pattern *) {
       zel_wmessage *writer = zel_wmessage_new(registry, "at");
       const bool failed = zel_wmessage_real(writer, "nope", 1.0) == -1;
       zel_wmessage_delete(writer);
       return failed;
     }},
    {"writer string of an unknown field", "wmessage_string query key error",
     [](zel_registry *registry, zel_pattern *) {
       zel_wmessage *writer = zel_wmessage_new(registry, "t.Node");
       const bool failed = zel_wmessage_string(writer, "nope", "x", 0) == -1;
       zel_wmessage_delete(writer);
       return failed;
     }},
    {"unpack of bytes that do not tokenize", "Pattern unpack open context error",
     [](zel_registry *, zel_pattern *pattern) {
       const zel_slice input = slice_of(kTruncated);
       Record record{};
       zel_pattern_set_default(pattern, &record);
       const bool failed = zel_pattern_unpack(pattern, &input, &record) < 0;
       zel_pattern_close_arrays(pattern, &record);
       return failed;
     }},
    {"pattern of an unknown type", "Pattern new can't find proto",
     [](zel_registry *registry, zel_pattern *) {
       return zel_pattern_new(registry, "t.Nope", "i32 %d", 0) == nullptr;
     }},
};
constexpr int kFailureCount = static_cast<int>(sizeof kFailures / sizeof kFailures[0]);

// What one thread saw, for the checks made after the join.
struct ThreadResult {
  Faults faults;
  zel_rmessage *node_default = nullptr;
  int failures_seen = 0;
};

// One thread's work on `registry` for `iterations` rounds. `reference` is
// the walk of descriptor.pb made before the threads started.
void work(zel_registry *registry, int t, int iterations, const std::string &reference,
          ThreadResult &result) {
  Faults &faults = result.faults;
  zel_pattern *pattern = make_pattern(registry);
  THREAD_CHECK(faults, pattern != nullptr, zel_error(registry));
  if (pattern == nullptr) return;
  const zel_slice descriptor_set = slice_of(inputs().descriptor_set);
  for (int i = 0; i < iterations; ++i) {
    const Values v(t, i);
    // A failure first, read back only after the valid work below, during
    // which the other threads fail and clear their own slots many times.
    const Failure &failure = kFailures[(t + i) % kFailureCount];
    THREAD_CHECK(faults, failure.provoke(registry, pattern), failure.name);

    // Write t.All, read every value back.
    zel_wmessage *writer = zel_wmessage_new(registry, "t.All");
    write_all(writer, v);
    zel_slice encoded{};
    zel_wmessage_buffer(writer, &encoded);
    zel_rmessage *message = zel_rmessage_new(registry, "t.All", &encoded);
    THREAD_CHECK(faults, message != nullptr, v.s);
    if (message != nullptr) check_all(message, v, faults, &result.node_default);
    zel_rmessage_delete(message);

    // Unpack the same bytes into a record, pack it again, read that back.
    Record record{};
    THREAD_CHECK(faults, zel_pattern_unpack(pattern, &encoded, &record) == 0, v.s);
    check_record(record, v, faults);
    char packed_bytes[512];
    zel_slice packed{packed_bytes, sizeof packed_bytes};
    THREAD_CHECK(faults, zel_pattern_pack(pattern, &record, &packed) >= 0, v.s);
    zel_rmessage *repacked = zel_rmessage_new(registry, "t.All", &packed);
    THREAD_CHECK(faults, repacked != nullptr, v.s);
    if (repacked != nullptr) {
      THREAD_CHECK(faults,
                   integer32(repacked, "i32") == v.i32 &&
                       integer(repacked, "i64") == static_cast<uint64_t>(v.i64) &&
                       text(repacked, "s") == v.s && integer32(repacked, "p_i32", 3) == t,
                   v.s);
      zel_rmessage *m = zel_rmessage_message(repacked, "m", 0);
      THREAD_CHECK(faults, m != nullptr && integer32(m, "x") == (v.i32 ^ 0x5555), v.s);
    }
    zel_rmessage_delete(repacked);
    zel_pattern_close_arrays(pattern, &record);
    zel_wmessage_delete(writer);

    // The driver's message.
    zel_wmessage *at = zel_wmessage_new(registry, "at");
    put(at, "aa", v.i32);
    zel_wmessage_string(at, "cc", v.s.c_str(), -1);
    zel_slice at_bytes{};
    zel_wmessage_buffer(at, &at_bytes);
    zel_rmessage *at_read = zel_rmessage_new(registry, "at", &at_bytes);
    THREAD_CHECK(faults,
                 at_read != nullptr && integer32(at_read, "aa") == v.i32 &&
                     integer32(at_read, "bb") == 0 &&
                     std::string(text(at_read, "cc").c_str()) == v.s,
                 v.s);
    zel_rmessage_delete(at_read);
    zel_wmessage_delete(at);

    // Lookups.
    const char *ref = nullptr;
    THREAD_CHECK(faults,
                 zel_type(registry, "t.All", "r_m", &ref) == (ZEL_TYPE_MESSAGE | ZEL_TYPE_REPEATED),
                 v.s);
    THREAD_CHECK(faults, ref != nullptr && std::strcmp(ref, "t.Node") == 0, v.s);
    THREAD_CHECK(faults, zel_enum_id(registry, "t.Color", v.color_name) == v.color, v.s);

    // A large real message now and then: descriptor.pb, walked whole.
    if (i % 64 == t) {
      zel_rmessage *set =
          zel_rmessage_new(registry, "google.protobuf.FileDescriptorSet", &descriptor_set);
      std::string dump;
      if (set != nullptr) walk(set, dump);
      THREAD_CHECK(faults, dump == reference, v.s);
      zel_rmessage_delete(set);
    }

    // The failure made at the top is still this thread's pending one: no
    // other thread's failure replaced it, no other thread's zel_error
    // cleared it, and none of the valid calls above left a text.
    const std::string pending = zel_error(registry);
    THREAD_CHECK(faults, pending == failure.text,
                 v.s + ": " + failure.name + " left \"" + pending + "\"");
    THREAD_CHECK(faults, std::string(zel_error(registry)).empty(), v.s);
    ++result.failures_seen;

    // A failure with a detail naming this thread and iteration.
    _zelP_set_error_detail(registry, "threads test failure", "thread %d iteration %d", t, i);
    const std::string detail = zel_error_detail(registry);
    THREAD_CHECK(faults,
                 detail == "thread " + std::to_string(t) + " iteration " + std::to_string(i),
                 detail);
    THREAD_CHECK(faults, std::string(zel_error(registry)) == "threads test failure", v.s);
    THREAD_CHECK(faults, std::string(zel_error(registry)).empty(), v.s);
  }
  zel_pattern_delete(pattern);
}

std::string reference_walk(zel_registry *registry) {
  const zel_slice set = slice_of(inputs().descriptor_set);
  zel_rmessage *message = zel_rmessage_new(registry, "google.protobuf.FileDescriptorSet", &set);
  std::string dump;
  if (message != nullptr) walk(message, dump);
  zel_rmessage_delete(message);
  return dump;
}

void report(const std::vector<ThreadResult> &results, int iterations) {
  for (int t = 0; t < static_cast<int>(results.size()); ++t) {
    SCOPED_TRACE("thread " + std::to_string(t));
    EXPECT_EQ(results[static_cast<size_t>(t)].faults.count, 0)
        << "first: " << results[static_cast<size_t>(t)].faults.first;
    EXPECT_EQ(results[static_cast<size_t>(t)].failures_seen, iterations);
  }
}

TEST(Threads, ShareOneRegistryAfterRegistration) {
  const int32_t before = _g;
  {
    zel_registry *registry = make_server_registry();
    ASSERT_NE(registry, nullptr);
    const std::string reference = reference_walk(registry);
    ASSERT_GT(reference.size(), 5000u);  // descriptor.proto's messages, fields, options
    ASSERT_NE(reference.find("name[1]{FieldDescriptorProto;}"), std::string::npos);
    constexpr int kIterations = 4000;
    std::vector<ThreadResult> results(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back(work, registry, t, kIterations, std::cref(reference),
                           std::ref(results[static_cast<size_t>(t)]));
    }
    for (std::thread &thread : threads) thread.join();
    report(results, kIterations);
    // One default instance of t.Node, whichever thread asked first.
    for (const ThreadResult &result : results)
      EXPECT_EQ(result.node_default, results[0].node_default);
    EXPECT_STREQ(zel_error(registry), "");  // nothing of theirs on this thread
    zel_delete(registry);
  }
  EXPECT_EQ(_g, before);
}

TEST(Threads, ARegistryPerThread) {
  const int32_t before = _g;
  std::string reference;
  {
    zel_registry *registry = make_server_registry();
    ASSERT_NE(registry, nullptr);
    reference = reference_walk(registry);
    zel_delete(registry);
  }
  constexpr int kRounds = 5;
  constexpr int kIterations = 400;
  std::vector<ThreadResult> results(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &reference, &results] {
      ThreadResult &result = results[static_cast<size_t>(t)];
      Faults &faults = result.faults;
      // Registries made and deleted again and again: blocks are taken and
      // released on every thread at once, and addresses are reused.
      for (int round = 0; round < kRounds; ++round) {
        zel_registry *registry = make_server_registry();
        zel_registry *other = zel_new();
        THREAD_CHECK(faults, registry != nullptr, "registration");
        if (registry == nullptr) return;
        ThreadResult round_result;
        work(registry, t, kIterations, reference, round_result);
        if (round_result.faults.count > 0) faults.add(round_result.faults.first);
        result.failures_seen += round_result.failures_seen;
        // One thread, two registries: each keeps its own failure.
        (void)_zelP_error(registry, "failure on the first", -1);
        (void)_zelP_error(other, "failure on the second", -1);
        THREAD_CHECK(faults, std::string(zel_error(other)) == "failure on the second", "second");
        THREAD_CHECK(faults, std::string(zel_error(registry)) == "failure on the first", "first");
        // A failure left pending when its registry goes must not reach the
        // next registry, wherever that lands.
        (void)_zelP_error(registry, "left pending", -1);
        zel_delete(registry);
        zel_delete(other);
      }
      zel_registry *fresh = zel_new();
      THREAD_CHECK(faults, std::string(zel_error(fresh)).empty(), "fresh registry");
      zel_delete(fresh);
    });
  }
  for (std::thread &thread : threads) thread.join();
  report(results, kRounds * kIterations);
  EXPECT_EQ(_g, before);
}

// A thread's pending failure on a registry that another thread deletes is
// not seen by a new registry at the same address.
TEST(Threads, AFailureOfADeletedRegistryNeverReachesItsSuccessor) {
  zel_registry *registry = zel_new();
  std::promise<void> failed, replaced;
  std::string seen = "<not read>";
  std::thread worker([&] {
    (void)_zelP_error(registry, "pending on the old one", -1);
    failed.set_value();
    replaced.get_future().wait();
    seen = zel_error(registry);  // the new registry, maybe at the old address
  });
  failed.get_future().wait();
  const zel_registry *old_address = registry;
  zel_delete(registry);
  // The system allocator usually hands the same block straight back.
  registry = zel_new();
  RecordProperty("address_reused", registry == old_address ? "yes" : "no");
  replaced.set_value();
  worker.join();
  EXPECT_EQ(seen, "");
  zel_delete(registry);
}

// One decoded message read by many threads at once: strings that arrived
// without a final zero byte (so that their first read copies them) read
// back whole on every thread, whichever thread copied them, and the
// printer, which copies nothing, prints the same text on every thread.
TEST(Threads, ManyThreadsReadOneMessage) {
  zel_registry *registry = make_registry();
  constexpr int kStrings = 2000;
  const auto text_of = [](int i) { return "string " + std::to_string(i) + std::string(40, 'x'); };
  Wire wire;
  wire.bytes(9, "single");
  for (int i = 0; i < kStrings; ++i) wire.bytes(29, text_of(i));
  const std::string bytes = wire.str();
  zel_slice in = slice_of(bytes);
  zel_rmessage *message = zel_rmessage_new(registry, "t.All", &in);
  ASSERT_NE(message, nullptr);
  std::vector<Faults> faults(kThreads);
  std::vector<std::string> prints(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      Faults &f = faults[static_cast<size_t>(t)];
      // Every thread starts at another element, so that first reads meet,
      // and prints while others copy.
      for (int k = 0; k < kStrings; ++k) {
        const int i = (k + t * kStrings / kThreads) % kStrings;
        int32_t length = -1;
        const char *text = zel_rmessage_string(message, "r_s", i, &length);
        THREAD_CHECK(f, text != nullptr && std::string(text, static_cast<size_t>(length)) == text_of(i) &&
                            text[length] == '\0',
                     std::to_string(i));
        if (k % 500 == 250) {
          std::string &mine = prints[static_cast<size_t>(t)];
          mine.assign(static_cast<size_t>(zel_rmessage_print(message, nullptr, 0)) + 1, '\0');
          (void)zel_rmessage_print(message, mine.data(), static_cast<int64_t>(mine.size()));
        }
      }
      const char *single = zel_rmessage_string(message, "s", 0, nullptr);
      THREAD_CHECK(f, single != nullptr && std::string(single) == "single", "single");
    });
  }
  for (std::thread &thread : threads) thread.join();
  std::string printed(static_cast<size_t>(zel_rmessage_print(message, nullptr, 0)) + 1, '\0');
  (void)zel_rmessage_print(message, printed.data(), static_cast<int64_t>(printed.size()));
  ASSERT_NE(printed.find("r_s: \"string 1999"), std::string::npos);
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(faults[static_cast<size_t>(t)].count, 0) << "thread " << t << ": " << faults[static_cast<size_t>(t)].first;
    EXPECT_EQ(prints[static_cast<size_t>(t)], printed) << "thread " << t;
  }
  zel_rmessage_delete(message);
  zel_delete(registry);
}

}  // namespace
