// Resource limits: a 64 MiB message, a million repeated elements, nesting
// 100,000 levels deep and a descriptor set of 10,000 message types all decode
// (or are refused) cleanly, with every block returned (test_main checks _g),
// and the reader's peak memory stays proportional to its input.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "rmessage.h"
#include "support/descriptor_set.h"
#include "wire_builder.h"
#include "zel.h"

namespace {

constexpr int OPTIONAL = 1, REPEATED = 3;
constexpr int INT32 = 5, STRING = 9, MESSAGE = 11, BYTES = 12;

// lim.Big { bytes blob = 1; repeated int32 many = 2; repeated int32 packed = 3
// [packed]; Big child = 4; repeated string strs = 5; }
std::string big_schema() {
  const std::string big = message_proto("Big", {{"blob", 1, OPTIONAL, BYTES},
                                                {"many", 2, REPEATED, INT32},
                                                {"packed", 3, REPEATED, INT32, "", "", 1},
                                                {"child", 4, OPTIONAL, MESSAGE, ".lim.Big"},
                                                {"strs", 5, REPEATED, STRING}});
  return set_of({file_proto("lim.proto", "lim", {}, {big})});
}

// The process's peak resident size (VmHWM) in KiB, from /proc; 0 where
// that cannot be read.
int64_t peak_kib() {
  FILE *status = std::fopen("/proc/self/status", "r");
  if (!status) return 0;
  char line[256];
  long long kib = 0;
  while (std::fgets(line, sizeof line, status))
    if (std::sscanf(line, "VmHWM: %lld kB", &kib) == 1) break;
  std::fclose(status);
  return kib;
}

// Lowers the peak to the current resident size, so that what building the
// input cost is not counted. False where the kernel does not allow it.
bool reset_peak() {
  FILE *clear = std::fopen("/proc/self/clear_refs", "w");
  if (!clear) return false;
  const bool ok = std::fputs("5", clear) >= 0;
  return std::fclose(clear) == 0 && ok;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Reports the growth of the process's peak memory over a test and, outside
// the sanitizers (whose shadow memory and quarantine distort it), holds it to
// `factor` times the input plus 16 MiB. The factors leave room for what the
// design costs per input byte (a 16-byte value and a 12-byte atom per element
// of a few bytes, a record and index slots per decoded field), and none for
// growth faster than the input.
class PeakMemory {
 public:
  PeakMemory(size_t input, int factor)
      : input_(input), factor_(factor), measured_(reset_peak()), start_(peak_kib()) {}
  ~PeakMemory() {
    if (!measured_ || start_ == 0) return;
    const int64_t grown = peak_kib() - start_;
    std::printf("peak memory grew by %lld KiB over %lld KiB for %zu KiB of input\n",
                static_cast<long long>(grown), static_cast<long long>(start_), input_ / 1024);
    testing::Test::RecordProperty("peak_growth_kib", std::to_string(grown));
    if (!kSanitized) {
      EXPECT_LT(grown, static_cast<int64_t>(input_ / 1024) * factor_ + 16 * 1024);
    }
  }

 private:
  size_t input_;
  int factor_;
  bool measured_;
  int64_t start_;
};

class Limits : public testing::Test {
 protected:
  void SetUp() override {
    registry_ = zel_new();
    const std::string set = big_schema();
    zel_slice slice = slice_of(set);
    ASSERT_EQ(zel_register(registry_, &slice), 0) << zel_error(registry_);
  }
  void TearDown() override { zel_delete(registry_); }
  zel_registry *registry_ = nullptr;
};

TEST_F(Limits, SixtyFourMebibyteMessageReadsInPlaceAndUnpacks) {
  // 32 MiB of bytes (read in place) and 512 strings of 64 KiB (copied, as
  // they do not end in a zero byte).
  const std::string blob(32 << 20, 'b');
  const std::string piece(64 << 10, 's');
  Wire w;
  w.bytes(1, blob);
  for (int i = 0; i < 512; ++i) w.bytes(5, piece);
  const std::string &input = w.str();
  ASSERT_GE(input.size(), size_t{64} << 20);
  PeakMemory peak(input.size(), 2);

  zel_slice slice = slice_of(input);
  zel_rmessage *m = zel_rmessage_new(registry_, "lim.Big", &slice);
  ASSERT_NE(m, nullptr);
  int32_t length = 0;
  const char *text = zel_rmessage_string(m, "blob", 0, &length);
  EXPECT_EQ(length, 32 << 20);
  EXPECT_EQ(text, input.data() + (input.find('b')));
  EXPECT_EQ(zel_rmessage_size(m, "strs"), 512);
  text = zel_rmessage_string(m, "strs", 511, &length);
  ASSERT_EQ(length, 64 << 10);
  EXPECT_EQ(std::memcmp(text, piece.data(), piece.size()), 0);
  EXPECT_EQ(text[length], '\0');
  zel_rmessage_delete(m);

  zel_pattern *pattern = zel_pattern_new(registry_, "lim.Big", "@blob %s strs %a");
  ASSERT_NE(pattern, nullptr);
  unsigned char record[16 + 64];
  ASSERT_EQ(zel_pattern_unpack(pattern, &slice, record), 0);
  zel_array strs;
  std::memcpy(&strs, record + 16, sizeof strs);
  EXPECT_EQ(zel_array_size(&strs), 512);
  zel_pattern_close_arrays(pattern, record);
  zel_pattern_delete(pattern);
  EXPECT_STREQ(zel_error(registry_), "");
}

// A million elements as one packed run: read by the reader and unpacked into
// a pattern's array, which grows into counted storage.
TEST_F(Limits, MillionElementPackedRunReadsAndUnpacks) {
  constexpr int kCount = 1000000;
  Wire run;
  uint64_t sum = 0;
  for (int i = 0; i < kCount; ++i) {
    run.raw_varint(i);
    sum += i;
  }
  const std::string input = Wire().bytes(3, run.str()).str();
  PeakMemory peak(input.size(), 32);

  zel_slice slice = slice_of(input);
  zel_rmessage *m = zel_rmessage_new(registry_, "lim.Big", &slice);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(zel_rmessage_size(m, "packed"), kCount);
  uint64_t got = 0;
  for (int i = 0; i < kCount; ++i) got += zel_rmessage_integer(m, "packed", i, nullptr);
  EXPECT_EQ(got, sum);
  zel_rmessage_delete(m);

  zel_pattern *pattern = zel_pattern_new(registry_, "lim.Big", "@packed %a");
  ASSERT_NE(pattern, nullptr);
  unsigned char record[64];
  ASSERT_EQ(zel_pattern_unpack(pattern, &slice, record), 0);
  zel_array a;
  std::memcpy(&a, record, sizeof a);
  ASSERT_EQ(zel_array_size(&a), kCount);
  got = 0;
  for (int i = 0; i < kCount; ++i) got += zel_array_integer(&a, i, nullptr);
  EXPECT_EQ(got, sum);
  zel_pattern_close_arrays(pattern, record);
  zel_pattern_delete(pattern);
  EXPECT_STREQ(zel_error(registry_), "");
}

// A million elements as a million keyed atoms, so a million atoms in one
// message, read atom by atom.
TEST_F(Limits, MillionKeyedElementsRead) {
  constexpr int kCount = 1000000;
  Wire input;
  uint64_t sum = 0;
  for (int i = 0; i < kCount; ++i) {
    input.varint(2, i);
    sum += i;
  }
  PeakMemory peak(input.size(), 32);
  zel_slice slice = slice_of(input.str());
  zel_rmessage *m = zel_rmessage_new(registry_, "lim.Big", &slice);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(zel_rmessage_size(m, "many"), kCount);
  uint64_t got = 0;
  for (int i = 0; i < kCount; ++i) got += zel_rmessage_integer(m, "many", i, nullptr);
  EXPECT_EQ(got, sum);
  EXPECT_EQ(zel_rmessage_integer(m, "many", kCount - 1, nullptr), uint32_t{kCount - 1});
  zel_rmessage_delete(m);
  EXPECT_STREQ(zel_error(registry_), "");
}

// child { child { ... 100,000 levels ... } }, written outside in: each level
// is a key byte and the length of everything inside it.
std::string nested(int levels) {
  // inner[k]: the content length at depth k from the bottom.
  std::vector<uint64_t> inner(levels + 1, 0);
  auto varint_size = [](uint64_t v) {
    int n = 1;
    while (v > 0x7F) {
      v >>= 7;
      ++n;
    }
    return n;
  };
  for (int k = 1; k <= levels; ++k) inner[k] = 1 + varint_size(inner[k - 1]) + inner[k - 1];
  Wire w;
  for (int k = levels; k >= 1; --k) w.key(4, 2).raw_varint(inner[k - 1]);
  return w.str();
}

TEST_F(Limits, HundredThousandLevelsDecodeDownToTheDepthBound) {
  const std::string input = nested(100000);
  PeakMemory peak(input.size(), 8);
  zel_slice slice = slice_of(input);
  zel_rmessage *m = zel_rmessage_new(registry_, "lim.Big", &slice);
  ASSERT_NE(m, nullptr);
  // Nesting is decoded down to the bound; the level beyond it is dropped
  // with an error text.
  int depth = 0;
  for (zel_rmessage *level = m; zel_rmessage_size(level, "child") == 1; ++depth)
    level = zel_rmessage_message(level, "child", 0);
  EXPECT_GE(depth, ZEL_MAX_DEPTH - 1);
  EXPECT_LE(depth, ZEL_MAX_DEPTH + 1);
  EXPECT_STRNE(zel_error(registry_), "");
  zel_rmessage_delete(m);

  // Patterns do not descend: the outer slot holds the inner bytes.
  zel_pattern *pattern = zel_pattern_new(registry_, "lim.Big", "@child %s");
  ASSERT_NE(pattern, nullptr);
  zel_slice child{};
  ASSERT_EQ(zel_pattern_unpack(pattern, &slice, &child), 0);
  EXPECT_EQ(child.buffer, input.data() + input.size() - child.len);
  zel_pattern_delete(pattern);
}

TEST(LimitsRegistration, HundredThousandLevelsOfNestedTypesRegister) {
  // A DescriptorProto with nested_type 100,000 levels deep.
  std::vector<uint64_t> inner(100001, 0);
  auto varint_size = [](uint64_t v) {
    int n = 1;
    while (v > 0x7F) {
      v >>= 7;
      ++n;
    }
    return n;
  };
  const std::string name = Wire().bytes(1, "N").str();
  for (int k = 1; k <= 100000; ++k)
    inner[k] = name.size() + 1 + varint_size(inner[k - 1]) + inner[k - 1];
  Wire message;
  for (int k = 100000; k >= 1; --k) message.raw(name).key(3, 2).raw_varint(inner[k - 1]);
  const std::string file = Wire()
                               .bytes(1, "deep.proto")
                               .raw(Wire().key(4, 2).raw_varint(message.size()).str())
                               .raw(message.str())
                               .str();
  const std::string set = Wire().bytes(1, file).str();
  zel_registry *registry = zel_new();
  zel_slice slice = slice_of(set);
  EXPECT_EQ(zel_register(registry, &slice), 0) << zel_error(registry);
  EXPECT_EQ(zel_type(registry, "N", nullptr, nullptr), -1);
  EXPECT_EQ(zel_type(registry, "N.N.N", nullptr, nullptr), -1);
  zel_delete(registry);
}

TEST(LimitsRegistration, TenThousandTypesInReverseDependencyOrderRegisterAndResolve) {
  // 100 files of 100 types each, listed in reverse dependency order (one file
  // registers per pass); every type refers to one in the file before it.
  constexpr int kFiles = 100, kTypes = 100;
  Wire set;
  for (int f = kFiles - 1; f >= 0; --f) {
    std::vector<std::string> deps, types;
    if (f > 0) deps.push_back("f" + std::to_string(f - 1) + ".proto");
    for (int t = 0; t < kTypes; ++t) {
      std::vector<FieldProto> fields = {{"a", 1, OPTIONAL, INT32}};
      if (f > 0)
        fields.push_back({"prev", 2, OPTIONAL, MESSAGE,
                          ".p" + std::to_string(f - 1) + ".M" + std::to_string(t)});
      fields.push_back({"names", 3, REPEATED, STRING});
      types.push_back(message_proto("M" + std::to_string(t), fields));
    }
    set.bytes(1,
              file_proto("f" + std::to_string(f) + ".proto", "p" + std::to_string(f), deps, types));
  }
  PeakMemory peak(set.size(), 64);
  zel_registry *registry = zel_new();
  zel_slice slice = slice_of(set.str());
  ASSERT_EQ(zel_register(registry, &slice), 0) << zel_error(registry);
  const char *ref = nullptr;
  EXPECT_EQ(zel_type(registry, "p99.M99", "prev", &ref), ZEL_TYPE_MESSAGE);
  EXPECT_STREQ(ref, "p98.M99");
  EXPECT_EQ(zel_type(registry, "p0.M0", "prev", nullptr), 0);
  EXPECT_EQ(zel_type(registry, "p50.M7", "names", nullptr), ZEL_TYPE_STRING | ZEL_TYPE_REPEATED);
  int found = 0;
  for (int f = 0; f < kFiles; ++f)
    for (int t = 0; t < kTypes; ++t)
      found += zel_type(registry, ("p" + std::to_string(f) + ".M" + std::to_string(t)).c_str(),
                        nullptr, nullptr) == -1;
  EXPECT_EQ(found, kFiles * kTypes);

  // A chain through half the files, written and read back.
  constexpr int kChain = 50;
  zel_wmessage *w = zel_wmessage_new(registry, "p99.M0");
  ASSERT_NE(w, nullptr);
  zel_wmessage *level = w;
  for (int f = kFiles - 1; f >= kFiles - kChain; --f) {
    zel_wmessage_integer(level, "a", f, 0);
    level = zel_wmessage_message(level, "prev");
    ASSERT_NE(level, nullptr);
  }
  zel_slice out{};
  zel_wmessage_buffer(w, &out);
  zel_rmessage *m = zel_rmessage_new(registry, "p99.M0", &out);
  ASSERT_NE(m, nullptr);
  int depth = 0;
  for (zel_rmessage *r = m; zel_rmessage_size(r, "prev") == 1; ++depth) {
    EXPECT_EQ(zel_rmessage_integer(r, "a", 0, nullptr), uint32_t(kFiles - 1 - depth));
    r = zel_rmessage_message(r, "prev", 0);
  }
  EXPECT_EQ(depth, kChain);
  zel_rmessage_delete(m);
  zel_wmessage_delete(w);
  zel_delete(registry);
}

}  // namespace
