// The message reader against hand-pushed types, fed with bytes from the
// test-side wire builder: stored forms of every type, strings in place or
// copied, defaults and default instances, repeated and packed fields in both
// encodings, iteration, the lenient errors with their texts, nesting bounds,
// and hostile input read from exactly sized blocks under the sanitizers.
#include "rmessage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "alloc.h"
#include "context.h"
#include "map.h"
#include "message_schema.h"
#include "support/descriptor_set.h"
#include "support/read.h"
#include "wire_builder.h"

namespace {

// ---- fixture ----

class Reader : public testing::Test {
 protected:
  void SetUp() override { registry_ = make_registry(); }
  void TearDown() override { zel_delete(registry_); }

  // Decodes a copy of `bytes` held in a block of exactly its size, so that a
  // read past the end is caught by the sanitizer. The copy lives as long as
  // the fixture.
  Message read(const std::string &bytes, const char *type = "t.All") {
    const char *copy = keep(bytes);
    const zel_slice slice{const_cast<char *>(copy), static_cast<int32_t>(bytes.size())};
    return Message(zel_rmessage_new(registry_, type, &slice));
  }
  const char *keep(const std::string &bytes) {
    inputs_.emplace_back(new char[bytes.size()]);
    std::memcpy(inputs_.back().get(), bytes.data(), bytes.size());
    return inputs_.back().get();
  }
  Message read_strict(const std::string &bytes, const char *type = "t.All") {
    const char *copy = keep(bytes);
    const zel_slice slice{const_cast<char *>(copy), static_cast<int32_t>(bytes.size())};
    return Message(zel_rmessage_new_flags(registry_, type, &slice, ZEL_DECODE_STRICT));
  }
  std::string error() { return zel_error(registry_); }

  zel_registry *registry_ = nullptr;
  std::vector<std::unique_ptr<char[]>> inputs_;
};

// The names present, in iteration order, each with its type code.
std::vector<std::pair<std::string, int32_t>> fields_of(zel_rmessage *message) {
  std::vector<std::pair<std::string, int32_t>> out;
  const char *key = nullptr;
  while (int32_t type = zel_rmessage_next(message, &key)) {
    EXPECT_NE(key, nullptr);
    out.emplace_back(key, type);
    if (out.size() > 1000) break;  // a broken iteration must not hang the test
  }
  EXPECT_EQ(key, nullptr);
  return out;
}

// ---- stored forms ----

struct IntegerCase {
  const char *name;
  std::string bytes;
  const char *key;
  uint64_t expected;  // hi:low
};

// As protobuf reads them: int32, uint32 and enums cut to 32 bits (int32
// sign-extended), bools 0 or 1 from any varint.
TEST_F(Reader, IntegersReadAsProtobufReadsThem) {
  const IntegerCase cases[] = {
      {"int32 -1 in ten bytes", Wire().varint(5, ~uint64_t{0}).str(), "i32", ~uint64_t{0}},
      {"int32 -1 in five bytes is sign-extended", Wire().varint(5, 0xFFFFFFFF).str(), "i32",
       ~uint64_t{0}},
      {"int32 high half dropped", Wire().varint(5, uint64_t{7} << 32 | 5).str(), "i32", 5},
      {"uint32 high half dropped", Wire().varint(13, uint64_t{1} << 40 | 9).str(), "u32", 9},
      {"bool low 0, high 1 is true", Wire().varint(8, uint64_t{1} << 32).str(), "b", 1},
      {"int64 large", Wire().varint(3, uint64_t{1} << 62).str(), "i64", uint64_t{1} << 62},
      {"uint64 all ones", Wire().varint(4, ~uint64_t{0}).str(), "u64", ~uint64_t{0}},
      {"uint32", Wire().varint(13, 4000000000u).str(), "u32", 4000000000u},
      {"bool 2 is true", Wire().varint(8, 2).str(), "b", 1},
      {"sint32 -1 is sign-extended", Wire().varint(17, 1).str(), "s32", ~uint64_t{0}},
      {"sint32 +2", Wire().varint(17, 4).str(), "s32", 2},
      {"sint64 -2^40", Wire().varint(18, (uint64_t{1} << 41) - 1).str(), "s64",
       static_cast<uint64_t>(-(int64_t{1} << 40))},
      {"fixed64", Wire().fixed64(6, 0x0123456789ABCDEF).str(), "fx64", 0x0123456789ABCDEF},
      {"fixed32", Wire().fixed32(7, 0xDEADBEEF).str(), "fx32", 0xDEADBEEF},
      {"sfixed32 -1 has hi 0", Wire().fixed32(15, 0xFFFFFFFF).str(), "sf32", 0xFFFFFFFF},
      {"sfixed64 -1", Wire().fixed64(16, ~uint64_t{0}).str(), "sf64", ~uint64_t{0}},
      {"enum by number", Wire().varint(14, 2).str(), "e", 2},
      {"enum -1 reads id with hi 0", Wire().varint(14, ~uint64_t{0}).str(), "e", 0xFFFFFFFF},
  };
  for (const IntegerCase &c : cases) {
    SCOPED_TRACE(c.name);
    Message message = read(c.bytes);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(integer(message.get(), c.key), c.expected);
    EXPECT_EQ(zel_rmessage_size(message.get(), c.key), 1);
    EXPECT_EQ(error(), "");
  }
}

TEST_F(Reader, RealsAndEnumNames) {
  Message message = read(Wire().dbl(1, -3.25).flt(2, 1.5f).varint(14, 1).varint(70, 7).str());
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(zel_rmessage_real(message.get(), "d", 0), -3.25);
  EXPECT_EQ(zel_rmessage_real(message.get(), "f", 0), 1.5);
  EXPECT_EQ(text(message.get(), "e"), "GREEN");
  // A number the enum does not name reads as its id with no name.
  EXPECT_EQ(integer(message.get(), "req_e"), 7u);
  EXPECT_EQ(text(message.get(), "req_e"), "<null>");
  // Other types hold no text.
  EXPECT_EQ(text(message.get(), "d"), "<null>");
}

TEST_F(Reader, StringsPointIntoTheInputOnlyWhenZeroEnded) {
  const std::string bytes = Wire()
                                .bytes(9, std::string("abc\0", 4))
                                .bytes(29, "xyz")
                                .bytes(29, std::string("uv\0", 3))
                                .bytes(29, "")
                                .bytes(12, std::string("a\0b", 3))
                                .str();
  Message message = read(bytes);
  ASSERT_NE(message, nullptr);
  const char *input = inputs_.back().get();
  const auto inside = [&](const char *p) { return p >= input && p < input + bytes.size(); };

  int32_t length = 0;
  const char *s = zel_rmessage_string(message.get(), "s", 0, &length);
  EXPECT_TRUE(inside(s));
  EXPECT_EQ(length, 4);  // the final zero is counted
  EXPECT_STREQ(s, "abc");

  s = zel_rmessage_string(message.get(), "r_s", 0, &length);
  EXPECT_FALSE(inside(s)) << "a string without a final zero is copied";
  EXPECT_EQ(length, 3);
  EXPECT_STREQ(s, "xyz");
  s = zel_rmessage_string(message.get(), "r_s", 1, &length);
  EXPECT_TRUE(inside(s));
  EXPECT_EQ(length, 3);
  s = zel_rmessage_string(message.get(), "r_s", 2, &length);
  EXPECT_EQ(length, 0);
  EXPECT_STREQ(s, "");

  s = zel_rmessage_string(message.get(), "by", 0, &length);
  EXPECT_TRUE(inside(s));
  EXPECT_EQ(std::string(s, static_cast<size_t>(length)), std::string("a\0b", 3));
}

// A string without a final zero byte is copied when it is first read, not
// when it is decoded: every read returns that one copy, the input stays as
// it was, and a field or element never read is never copied.
TEST_F(Reader, CopiesOfStringsAreMadeOnFirstReadAndKept) {
  const std::string bytes =
      Wire().bytes(9, "singular").bytes(29, "first").bytes(29, "second").bytes(29, "third").str();
  Message message = read(bytes);
  ASSERT_NE(message, nullptr);
  zel_rmessage *m = message.get();
  const char *input = inputs_.back().get();
  const auto inside = [&](const char *p) { return p >= input && p < input + bytes.size(); };
  struct Case {
    const char *key;
    int32_t element;
    const char *want;
  };
  const Case cases[] = {{"s", 0, "singular"}, {"r_s", 2, "third"}, {"r_s", 0, "first"}};
  std::vector<const char *> first;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.want);
    int32_t length = 0;
    const char *p = zel_rmessage_string(m, c.key, c.element, &length);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(inside(p));
    EXPECT_EQ(length, static_cast<int32_t>(std::strlen(c.want)));
    EXPECT_STREQ(p, c.want);
    first.push_back(p);
  }
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].want);
    int32_t length = 0;
    EXPECT_EQ(zel_rmessage_string(m, cases[i].key, cases[i].element, &length), first[i])
        << "the same copy on every later read";
    EXPECT_EQ(length, static_cast<int32_t>(std::strlen(cases[i].want)));
  }
  EXPECT_EQ(std::memcmp(input, bytes.data(), bytes.size()), 0) << "the input is not written";
  EXPECT_EQ(text(m, "r_s", 1), "second");
  EXPECT_EQ(error(), "");
}

TEST_F(Reader, SmallMessageCostsTheArenaAlone) {
  const std::string bytes = Wire().varint(5, 123).varint(3, 456).bytes(9, "test string!").str();
  const int32_t before = _g;
  Message message = read(bytes);
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(_g - before, 1) << "the arena record and its page are one block";
  EXPECT_EQ(text(message.get(), "s"), "test string!");

  // A larger input gets a first page sized from it (6000 bytes: 8192); the
  // arena then grows by pages of its own, each one counted block.
  std::string big;
  for (int i = 0; i < 500; ++i) big += Wire().bytes(29, "0123456789").str();
  const int32_t before_large = _g;
  Message large = read(big);
  ASSERT_NE(large, nullptr);
  int32_t pages = 0;
  for (zel_heap_page *page = large->heap->current; page != nullptr; page = page->next) ++pages;
  EXPECT_EQ(_g - before_large, pages);
  EXPECT_GE(large->heap->page_size, 8192);
  EXPECT_EQ(zel_rmessage_size(large.get(), "r_s"), 500);
}

// ---- defaults ----

TEST_F(Reader, EmptyBufferReadsDefaultsEverywhere) {
  Message message = read("");
  ASSERT_NE(message, nullptr);
  zel_rmessage *m = message.get();
  EXPECT_TRUE(fields_of(m).empty());
  EXPECT_EQ(integer(m, "i32"), 0u);
  EXPECT_EQ(integer(m, "def_i32"), static_cast<uint64_t>(int64_t{-7}));
  EXPECT_EQ(integer(m, "def_b"), 1u);
  EXPECT_EQ(integer(m, "def_u64"), (uint64_t{1} << 40) + 3);
  EXPECT_EQ(zel_rmessage_real(m, "def_d", 0), 2.5);
  EXPECT_EQ(zel_rmessage_real(m, "def_f", 0), 1.5);
  EXPECT_EQ(zel_rmessage_real(m, "d", 0), 0.0);
  EXPECT_EQ(text(m, "s"), "");
  EXPECT_EQ(text(m, "def_s"), "hello");
  EXPECT_EQ(text(m, "e"), "RED");  // the enum's first value
  EXPECT_EQ(text(m, "def_e"), "BLUE");
  EXPECT_EQ(integer(m, "def_e"), 2u);
  EXPECT_EQ(text(m, "lost_e"), "<null>");  // unresolved enum: no default pair
  for (const FieldSpec &declared : SCHEMA) {
    if (std::strcmp(declared.message, "t.All") == 0) {
      EXPECT_EQ(zel_rmessage_size(m, declared.name), 0) << declared.name;
    }
  }
  EXPECT_EQ(error(), "");
}

// An empty message, root or nested, holds no table: a field present with
// no content costs its record alone, and still counts as present.
TEST_F(Reader, EmptyMessagesHoldNoTable) {
  Message root = read("");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->slot_count, 0);
  Message message = read(Wire().message(11, Wire()).message(31, Wire()).str());
  ASSERT_NE(message, nullptr);
  EXPECT_GT(message->slot_count, 0);
  for (const char *key : {"m", "r_m"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(zel_rmessage_size(message.get(), key), 1);
    zel_rmessage *sub = zel_rmessage_message(message.get(), key, 0);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->slot_count, 0);
    EXPECT_NE(sub->heap, nullptr) << "decoded, not the default instance";
    EXPECT_EQ(integer(sub, "x"), 0u);
    EXPECT_TRUE(fields_of(sub).empty());
  }
  EXPECT_EQ(error(), "");
}

// A type of 1,000 int32 fields w1 .. w1000 (numbers 1 .. 1000), declared by
// hand; the names live as long as the process.
message_def *wide_type(zel_registry *registry) {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (int i = 1; i <= 1000; ++i) out.push_back("w" + std::to_string(i));
    return out;
  }();
  zel_array refs;
  _zelA_open(&refs);
  for (int i = 1; i <= 1000; ++i) {
    field_def field{};
    field.number = i;
    field.name = names[static_cast<size_t>(i - 1)].c_str();
    field.type = TYPE_INT32;
    field.label = FIELD_OPTIONAL;
    EXPECT_TRUE(_zelP_push_message(registry, "t.Wide", &field, &refs));
  }
  _zelA_close(&refs);
  return _zelP_init_message(registry, "t.Wide");
}

TEST_F(Reader, WideTypesGetATableSizedByTheirInput) {
  ASSERT_EQ(wide_type(registry_)->slot_count, 1000);
  // A few fields of a wide type: a hashed table of fewer entries than the
  // input has bytes (rounded up), which still finds every slot.
  const std::string sparse = Wire().varint(1000, 4).varint(17, 3).varint(1, 1).varint(513, 2).str();
  Message few = read(sparse, "t.Wide");
  ASSERT_NE(few, nullptr);
  ASSERT_NE(few->hashed_shift, 0);
  EXPECT_LE(uint64_t{1} << (32 - few->hashed_shift), 2 * (sparse.size() + 2));
  const std::vector<std::pair<std::string, int32_t>> order = {
      {"w1", ZEL_TYPE_INT}, {"w17", ZEL_TYPE_INT}, {"w513", ZEL_TYPE_INT}, {"w1000", ZEL_TYPE_INT}};
  EXPECT_EQ(fields_of(few.get()), order) << "declaration order, not wire order";
  for (int i = 1; i <= 1000; ++i) {
    const std::string key = "w" + std::to_string(i);
    const uint64_t want = i == 1 ? 1 : i == 17 ? 3 : i == 513 ? 2 : i == 1000 ? 4 : 0;
    ASSERT_EQ(integer(few.get(), key.c_str()), want) << key;
    ASSERT_EQ(zel_rmessage_size(few.get(), key.c_str()), want != 0 ? 1 : 0) << key;
  }
  // Every field set: the table is indexed by slot.
  Wire all;
  for (uint32_t i = 1; i <= 1000; ++i) all.varint(i, i % 100);
  Message dense = read(all.str(), "t.Wide");
  ASSERT_NE(dense, nullptr);
  EXPECT_EQ(dense->hashed_shift, 0);
  EXPECT_EQ(fields_of(dense.get()).size(), 1000u);
  EXPECT_EQ(integer(dense.get(), "w999"), 99u);
  EXPECT_EQ(error(), "");
}

// Field numbers at the edges of each key width: one byte up to 15, two up
// to 2047, three up to 262143, then four and five bytes.
struct KeyWidthCase {
  const char *name;
  uint32_t number;
  int32_t type;
  int32_t label;
};
constexpr KeyWidthCase KEY_WIDTHS[] = {
    {"k1", 1, TYPE_INT64, FIELD_OPTIONAL},
    {"k15", 15, TYPE_STRING, FIELD_OPTIONAL},
    {"k16", 16, TYPE_SINT32, FIELD_OPTIONAL},
    {"k2047", 2047, TYPE_FIXED64, FIELD_OPTIONAL},
    {"k2048", 2048, TYPE_DOUBLE, FIELD_OPTIONAL},
    {"k100000", 100000, TYPE_STRING, FIELD_REPEATED},
    {"k262143", 262143, TYPE_INT32, FIELD_PACKED},
    {"k262144", 262144, TYPE_BYTES, FIELD_OPTIONAL},
    {"k536870911", 536870911, TYPE_SINT64, FIELD_OPTIONAL},
};

TEST_F(Reader, KeysOfEveryWidthReachTheirFields) {
  zel_array refs;
  _zelA_open(&refs);
  for (const KeyWidthCase &c : KEY_WIDTHS) {
    field_def field{};
    field.number = static_cast<int32_t>(c.number);
    field.name = c.name;
    field.type = c.type;
    field.label = c.label;
    ASSERT_TRUE(_zelP_push_message(registry_, "t.Keys", &field, &refs));
  }
  _zelA_close(&refs);
  _zelP_init_message(registry_, "t.Keys");
  const std::string bytes = Wire()
                                .varint(536870911, 9)  // zigzag: -5
                                .varint(1, 0x123456789ull)
                                .bytes(15, "fifteen")
                                .varint(16, 7)  // zigzag: -4
                                .fixed64(2047, 0xF00DF00DF00Dull)
                                .dbl(2048, 0.25)
                                .bytes(100000, "a")
                                .bytes(262143, "\x01\x96\x01")
                                .bytes(100000, "b")
                                .bytes(262144, "blob")
                                .str();
  Message message = read(bytes, "t.Keys");
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(fields_of(message.get()).size(), std::size(KEY_WIDTHS)) << "declaration order";
  EXPECT_EQ(integer(message.get(), "k536870911"), static_cast<uint64_t>(-5));
  EXPECT_EQ(integer(message.get(), "k1"), 0x123456789ull);
  EXPECT_EQ(text(message.get(), "k15"), "fifteen");
  EXPECT_EQ(integer(message.get(), "k16"), static_cast<uint64_t>(-4));
  EXPECT_EQ(integer(message.get(), "k2047"), 0xF00DF00DF00Dull);
  EXPECT_EQ(zel_rmessage_real(message.get(), "k2048", 0), 0.25);
  ASSERT_EQ(zel_rmessage_size(message.get(), "k100000"), 2);
  EXPECT_EQ(text(message.get(), "k100000", 1), "b");
  ASSERT_EQ(zel_rmessage_size(message.get(), "k262143"), 2);
  EXPECT_EQ(integer(message.get(), "k262143", 1), 150u);
  EXPECT_EQ(bytes_text(message.get(), "k262144"), "blob");
  EXPECT_EQ(error(), "");

  // A key cut short by the end of the input fails the whole message, at
  // every width; a known field's number in a wire type the field does not
  // take (a varint for a double) is an unknown field.
  for (const char *cut : {"\x80", "\x80\x80", "\x80\x80\x80", "\x80\x80\x80\x80\x80"}) {
    SCOPED_TRACE(std::strlen(cut));
    EXPECT_EQ(read(Wire().varint(1, 1).raw(cut).str(), "t.Keys"), nullptr);
    EXPECT_EQ(error(), "rmessage decode context error");
  }
  Message odd = read(Wire().varint(2048, 3).str(), "t.Keys");
  ASSERT_NE(odd, nullptr);
  EXPECT_EQ(zel_rmessage_size(odd.get(), "k2048"), 0);
  EXPECT_EQ(zel_rmessage_unknown_count(odd.get()), 1);
}

TEST_F(Reader, FieldsAddedLaterBelowSixteenTakeTheOneByteKeyTable) {
  // t.Node declares 1 .. 4; number 5 arrives later, as an extension would.
  const std::string bytes = Wire().varint(1, 5).varint(5, 6).str();
  Message before = read(bytes, "t.Node");
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(fields_of(before.get()).size(), 1u);
  message_def *node = _zelP_get_message(registry_, "t.Node");
  ASSERT_EQ(node->key_fields[5], nullptr);
  zel_array refs;
  _zelA_open(&refs);
  field_def late{};
  late.number = 5;
  late.name = "late5";
  late.type = TYPE_UINT32;
  late.label = FIELD_OPTIONAL;
  ASSERT_TRUE(_zelP_push_message(registry_, "t.Node", &late, &refs));
  _zelA_close(&refs);
  _zelP_init_message(registry_, "t.Node");
  EXPECT_NE(node->key_fields[5], nullptr);
  Message after = read(bytes, "t.Node");
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(integer(after.get(), "late5"), 6u);
  EXPECT_EQ(integer(after.get(), "x"), 5u);
  EXPECT_EQ(zel_rmessage_size(before.get(), "late5"), 0) << "the older reader is unchanged";
}

TEST_F(Reader, UndeclaredKeyReadsAsNothingWithAText) {
  Message message = read(Wire().varint(5, 1).str());
  ASSERT_NE(message, nullptr);
  zel_rmessage *m = message.get();
  EXPECT_EQ(integer(m, "nope"), 0u);
  EXPECT_EQ(error(), "rmessage_integer query key error");
  EXPECT_EQ(zel_rmessage_real(m, "nope", 0), 0.0);
  EXPECT_EQ(error(), "rmessage_real query key error");
  EXPECT_EQ(text(m, "nope"), "<null>");
  EXPECT_EQ(zel_error_detail(registry_),
            std::string("rmessage_string query key error: no field 'nope' in t.All"));
  EXPECT_EQ(zel_rmessage_size(m, "nope"), 0);
  EXPECT_EQ(error(), "rmessage_size query key error");
  EXPECT_EQ(zel_rmessage_size(m, "d"), 0);
  EXPECT_EQ(error(), "") << "a declared field that is absent is no mistake";
  EXPECT_EQ(zel_rmessage_message(m, "nope", 0), nullptr);
  EXPECT_EQ(zel_error_detail(registry_),
            std::string("Invalid key for sub-message: no field 'nope' in t.All"));
  // A field that is not a message field, present or absent, is refused too.
  EXPECT_EQ(zel_rmessage_message(m, "i32", 0), nullptr);
  EXPECT_EQ(error(), "Invalid key for sub-message");
  EXPECT_EQ(zel_rmessage_message(m, "s", 0), nullptr);
  EXPECT_EQ(error(), "Invalid key for sub-message");
  EXPECT_EQ(zel_rmessage_message(m, "lost", 0), nullptr);
  EXPECT_EQ(error(), "Invalid key for sub-message");
}

TEST_F(Reader, AbsentSubMessageIsTheCachedDefaultInstance) {
  Message message = read(Wire().varint(5, 1).str());
  ASSERT_NE(message, nullptr);
  const int32_t before = _g;
  zel_rmessage *instance = zel_rmessage_message(message.get(), "m", 0);
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(_g, before + 1) << "one counted block, owned by the type";
  EXPECT_EQ(zel_rmessage_message(message.get(), "m", 0), instance);
  EXPECT_EQ(instance->type, _zelP_get_message(registry_, "t.Node"));
  EXPECT_EQ(instance->type->default_instance, instance);
  EXPECT_EQ(instance->slot_count, 0) << "no table";
  EXPECT_TRUE(fields_of(instance).empty());
  EXPECT_EQ(integer(instance, "x"), 0u);
  EXPECT_EQ(text(instance, "name"), "");
  EXPECT_EQ(zel_rmessage_size(instance, "x"), 0);
  // Its own sub-messages are default instances again (here: itself).
  EXPECT_EQ(zel_rmessage_message(instance, "child", 0), instance);
  // An absent repeated field reads as the same default instance, like an
  // absent singular one, so the next accessor has a message to read.
  EXPECT_EQ(zel_rmessage_message(message.get(), "r_m", 0), instance);
  EXPECT_EQ(zel_rmessage_message(message.get(), "r_m", 5), instance);
  EXPECT_EQ(integer(zel_rmessage_message(message.get(), "r_m", 0), "x"), 0u);
  EXPECT_EQ(_g, before + 1) << "made once per type";
  EXPECT_EQ(error(), "");
}

// Threads sharing a registry race for the first request of a default
// instance: each must get the one record that was published. Run in a child
// process, so that the live-block count of this process stays its own while
// the threads allocate at once.
bool every_thread_gets_one_instance() {
  constexpr int THREADS = 8;
  for (int round = 0; round < 50; ++round) {
    zel_registry *registry = make_registry();
    const zel_slice empty{nullptr, 0};
    std::vector<Message> messages;
    for (int t = 0; t < THREADS; ++t)
      messages.emplace_back(zel_rmessage_new(registry, "t.All", &empty));
    std::atomic<int> ready{0};
    std::vector<zel_rmessage *> got(THREADS, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
      threads.emplace_back([&, t] {
        ready.fetch_add(1);
        while (ready.load() < THREADS) {}
        got[static_cast<size_t>(t)] =
            zel_rmessage_message(messages[static_cast<size_t>(t)].get(), "m", 0);
      });
    }
    for (std::thread &thread : threads) thread.join();
    const message_def *node = _zelP_get_message(registry, "t.Node");
    for (zel_rmessage *instance : got) {
      if (instance == nullptr || instance != node->default_instance) return false;
    }
    messages.clear();
    zel_delete(registry);
  }
  return true;
}

TEST_F(Reader, DefaultInstanceIsPublishedOnceUnderConcurrentFirstRequests) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(every_thread_gets_one_instance() ? 0 : 1), testing::ExitedWithCode(0), "");
}

// ---- repeated and packed ----

TEST_F(Reader, RepeatedAtomsKeepWireOrderAcrossOtherFields) {
  Message message =
      read(Wire().varint(25, 1).varint(5, 9).varint(25, 2).bytes(9, "x").varint(25, 3).str());
  ASSERT_NE(message, nullptr);
  zel_rmessage *m = message.get();
  ASSERT_EQ(zel_rmessage_size(m, "r_i32"), 3);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(integer(m, "r_i32", i), uint64_t(i + 1));
  // Outside 0 .. size - 1 an element reads as the field's default.
  EXPECT_EQ(integer(m, "r_i32", 3), 0u);
  EXPECT_EQ(integer(m, "r_i32", -1), 0u);
  EXPECT_EQ(text(m, "r_s", 5), "");
  EXPECT_EQ(integer(m, "i32"), 9u);
}

TEST_F(Reader, RunsAndSingleAtomsMixForAnyRepeatedScalar) {
  // A repeated field sent packed (what proto3 writers do), a packed field
  // sent as single atoms, and both mixed within one field.
  Message message = read(Wire()
                             .bytes(25, "\x01\x96\x01\x02")
                             .varint(25, 7)
                             .varint(45, 5)
                             .bytes(45, "\x06")
                             .fixed32(47, 1)
                             .bytes(47, std::string("\x02\0\0\0\x03\0\0\0", 8))
                             .bytes(37, "\x03\x04")
                             .str());
  ASSERT_NE(message, nullptr);
  zel_rmessage *m = message.get();
  EXPECT_EQ(error(), "");
  const std::vector<std::pair<const char *, std::vector<uint64_t>>> expected = {
      {"r_i32", {1, 150, 2, 7}},
      {"p_i32", {5, 6}},
      {"p_fx32", {1, 2, 3}},
      {"r_s32", {~uint64_t{1}, 2}},  // -2 sign-extended, then +2
  };
  for (const auto &[key, values] : expected) {
    SCOPED_TRACE(key);
    ASSERT_EQ(zel_rmessage_size(m, key), static_cast<int32_t>(values.size()));
    for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(integer(m, key, int32_t(i)), values[i]);
  }
}

TEST_F(Reader, PackedRunsOfEveryFamily) {
  std::string doubles, floats;
  for (double d : {1.5, -2.0}) doubles += std::string(reinterpret_cast<const char *>(&d), 8);
  for (float f : {0.25f, 3.0f}) floats += std::string(reinterpret_cast<const char *>(&f), 4);
  Message message = read(Wire()
                             .bytes(41, doubles)
                             .bytes(42, floats)
                             .bytes(43, Wire().raw_varint(~uint64_t{0}).raw_varint(5).str())
                             .bytes(48, std::string("\x00\x01\x02", 3))
                             .bytes(55, "\xFF\xFF\xFF\xFF")
                             .bytes(57, "\x03")
                             .bytes(58, "\x05")
                             .bytes(46, std::string("\x01\0\0\0\x02\0\0\0", 8))
                             .str());
  ASSERT_NE(message, nullptr);
  zel_rmessage *m = message.get();
  EXPECT_EQ(error(), "");
  EXPECT_EQ(zel_rmessage_real(m, "p_d", 1), -2.0);
  EXPECT_EQ(zel_rmessage_real(m, "p_f", 0), 0.25);
  EXPECT_EQ(integer(m, "p_i64", 0), ~uint64_t{0});
  EXPECT_EQ(integer(m, "p_i64", 1), 5u);
  EXPECT_EQ(zel_rmessage_size(m, "p_b"), 3);
  EXPECT_EQ(integer(m, "p_b", 2), 1u) << "a packed bool 2 reads as true";
  EXPECT_EQ(integer(m, "p_sf32", 0), 0xFFFFFFFFu);
  EXPECT_EQ(integer(m, "p_s32", 0), ~uint64_t{1});
  EXPECT_EQ(integer(m, "p_s64", 0), ~uint64_t{2});
  EXPECT_EQ(integer(m, "p_fx64", 0), 0x0000000200000001u);
}

TEST_F(Reader, PackedEnumElementsCarryIdAndName) {
  Message message = read(Wire()
                             .bytes(54, "\x01\x02")
                             .varint(54, 0)
                             .bytes(54, Wire().raw_varint(~uint64_t{0}).raw_varint(9).str())
                             .bytes(34, "\x02")
                             .str());
  ASSERT_NE(message, nullptr);
  zel_rmessage *m = message.get();
  const char *names[] = {"GREEN", "BLUE", "RED", "DARK", "<null>"};
  const uint32_t ids[] = {1, 2, 0, 0xFFFFFFFF, 9};
  ASSERT_EQ(zel_rmessage_size(m, "p_e"), 5);
  for (int32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(text(m, "p_e", i), names[i]);
    EXPECT_EQ(integer(m, "p_e", i), ids[i]);
  }
  EXPECT_EQ(text(m, "r_e", 0), "BLUE");
}

TEST_F(Reader, RepeatedSubMessagesAreHandlesIntoTheArray) {
  Message message = read(Wire()
                             .message(31, Wire().varint(1, 10))
                             .message(31, Wire())
                             .message(31, Wire().varint(1, 30).bytes(4, "n"))
                             .str());
  ASSERT_NE(message, nullptr);
  zel_rmessage *m = message.get();
  ASSERT_EQ(zel_rmessage_size(m, "r_m"), 3);
  const uint64_t xs[] = {10, 0, 30};
  for (int32_t i = 0; i < 3; ++i) {
    zel_rmessage *node = zel_rmessage_message(m, "r_m", i);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(integer(node, "x"), xs[i]);
  }
  EXPECT_EQ(text(zel_rmessage_message(m, "r_m", 2), "name"), "n");
  EXPECT_TRUE(fields_of(zel_rmessage_message(m, "r_m", 1)).empty());
  // An element outside the field reads as the default instance.
  zel_rmessage *instance = zel_rmessage_message(m, "m", 0);  // absent: the default
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(instance->slot_count, 0) << "no table";
  EXPECT_EQ(zel_rmessage_message(m, "r_m", 3), instance);
  EXPECT_EQ(zel_rmessage_message(m, "r_m", -1), instance);
  EXPECT_EQ(integer(zel_rmessage_message(m, "r_m", 3), "x"), 0u);
  EXPECT_EQ(error(), "");
}

// ---- occurrences, iteration, unknown fields ----

TEST_F(Reader, LastOccurrenceOfASingularFieldWinsAndSubMessagesMerge) {
  Message message = read(Wire()
                             .varint(5, 1)
                             .bytes(9, "first")
                             .message(11, Wire().varint(1, 1).bytes(4, "a"))
                             .varint(5, 2)
                             .bytes(9, "second")
                             .message(11, Wire().varint(1, 2))
                             .varint(9, 3)  // not a string's wire type: an unknown field
                             .str());
  ASSERT_NE(message, nullptr);
  zel_rmessage *m = message.get();
  EXPECT_EQ(error(), "");
  EXPECT_EQ(zel_rmessage_unknown_count(m), 1);
  EXPECT_EQ(integer(m, "i32"), 2u);
  EXPECT_EQ(text(m, "s"), "second");
  zel_rmessage *node = zel_rmessage_message(m, "m", 0);
  EXPECT_EQ(integer(node, "x"), 2u);
  EXPECT_EQ(text(node, "name"), "a") << "sub-messages are merged";
  const auto fields = fields_of(m);
  EXPECT_EQ(fields.size(), 3u) << "one index entry per name";
}

// Occurrences of a singular sub-message read as their concatenation, one
// message: singular fields of a later one win, repeated ones append, nested
// sub-messages merge in turn. An empty first occurrence (no table) and a
// later one that does not split into fields are the edges.
TEST_F(Reader, SubMessageOccurrencesMergeIntoOne) {
  struct Case {
    const char *name;
    std::string bytes;
    uint32_t x;
    std::vector<uint32_t> kids;
    uint32_t child_x;
    const char *child_name;
    const char *error;
  };
  const Case cases[] = {
      {"empty, then a field", Wire().message(11, Wire()).message(11, Wire().varint(1, 4)).str(), 4,
       {}, 0, "", ""},
      {"repeated fields append",
       Wire()
           .message(11, Wire().message(3, Wire().varint(1, 1)))
           .message(11, Wire().varint(1, 9).message(3, Wire().varint(1, 2)))
           .message(11, Wire().message(3, Wire().varint(1, 3)))
           .str(),
       9, {1, 2, 3}, 0, "", ""},
      {"nested sub-messages merge",
       Wire()
           .message(11, Wire().message(2, Wire().varint(1, 5)))
           .message(11, Wire().message(2, Wire().bytes(4, "n")))
           .str(),
       0, {}, 5, "n", ""},
      {"a later occurrence that does not split leaves the message",
       Wire().message(11, Wire().varint(1, 6)).bytes(11, "\x08").str(), 6, {}, 0, "",
       "rmessage decode context error"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Message message = read(c.bytes);
    ASSERT_NE(message, nullptr);
    zel_rmessage *node = zel_rmessage_message(message.get(), "m", 0);
    EXPECT_EQ(integer(node, "x"), c.x);
    std::vector<uint32_t> kids;
    for (int32_t i = 0; i < zel_rmessage_size(node, "kids"); ++i)
      kids.push_back(static_cast<uint32_t>(integer(zel_rmessage_message(node, "kids", i), "x")));
    EXPECT_EQ(kids, c.kids);
    zel_rmessage *child = zel_rmessage_message(node, "child", 0);
    EXPECT_EQ(integer(child, "x"), c.child_x);
    EXPECT_EQ(text(child, "name"), c.child_name);
    EXPECT_EQ(error(), c.error);
  }
}

// Fields of one type that share a name: registration and the type tables
// keep only the first field of a name, but the reader must not depend on
// that: such fields share a slot, and the field that stored last owns it. Before it did not, the
// register fuzz target found a heap overflow there (input
// fuzz/corpus/register/regress-duplicate-field-name): the reader recorded an atom of one field into
// the record another field of that name had left, whose shape differs. Here t.All's repeated fields
// r_s and r_m are renamed in place to the names (and slots) of the singular fields i32 and d; the
// field an atom belongs to owns the name's entry from then on.
TEST_F(Reader, FieldsSharingANameEachKeepTheirOwnRecord) {
  message_def *all = _zelP_get_message(registry_, "t.All");
  ASSERT_NE(all, nullptr);
  const auto field_named = [all](const char *name) {
    return static_cast<field_def *>(_zelM_sp_query(all->by_name, name));
  };
  for (const auto &[from, to] : {std::pair{"r_s", "i32"}, std::pair{"r_m", "d"}}) {
    field_def *renamed = field_named(from);
    const field_def *owner = field_named(to);
    ASSERT_NE(renamed, nullptr);
    ASSERT_NE(owner, nullptr);
    renamed->name = owner->name;
    renamed->name_hash = owner->name_hash;
    renamed->slot = owner->slot;  // one slot per name, as registration gives them
  }
  struct Case {
    const char *name;
    std::string bytes;
    std::function<void(zel_rmessage *)> check;
  };
  const Case cases[] = {
      {"singular int then repeated strings",
       Wire().varint(5, 7).bytes(29, "abc").bytes(29, "de").str(),
       [](zel_rmessage *m) {
         EXPECT_EQ(zel_rmessage_size(m, "i32"), 2);
         EXPECT_EQ(text(m, "i32", 0), "abc");
         EXPECT_EQ(text(m, "i32", 1), "de");
       }},
      {"repeated strings then singular int",
       Wire().bytes(29, "abc").bytes(29, "de").varint(5, 7).str(),
       [](zel_rmessage *m) {
         EXPECT_EQ(zel_rmessage_size(m, "i32"), 1);
         EXPECT_EQ(integer(m, "i32"), 7u);
       }},
      {"double then repeated messages",
       Wire()
           .dbl(1, 2.5)
           .message(31, Wire().varint(1, 1))
           .message(31, Wire().varint(1, 2))
           .message(31, Wire())
           .str(),
       [](zel_rmessage *m) {
         EXPECT_EQ(zel_rmessage_size(m, "d"), 3);
         zel_rmessage *second = zel_rmessage_message(m, "d", 1);
         ASSERT_NE(second, nullptr);
         EXPECT_EQ(integer(second, "x"), 2u);
       }},
      {"repeated messages then double",
       Wire()
           .message(31, Wire().varint(1, 1))
           .message(31, Wire())
           .message(31, Wire())
           .dbl(1, 2.5)
           .str(),
       [](zel_rmessage *m) {
         EXPECT_EQ(zel_rmessage_size(m, "d"), 1);
         EXPECT_EQ(zel_rmessage_real(m, "d", 0), 2.5);
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Message message = read(c.bytes);
    ASSERT_NE(message, nullptr);
    c.check(message.get());
    EXPECT_EQ(fields_of(message.get()).size(), 1u) << "one index entry per name";
  }
}

// A reader keeps the table its type had when it was decoded. Fields pushed
// into the type later (as registration does for extensions) get slots beyond
// it: the old reader reads them as absent, with their defaults and no text,
// while a reader made afterwards has them, after the fields declared before.
TEST_F(Reader, ReadersMadeBeforeAnExtensionReadItsFieldsAsAbsent) {
  const std::string bytes = Wire().varint(5, 7).varint(1500, 9).bytes(1501, "late").str();
  Message before = read(bytes);
  ASSERT_NE(before, nullptr);
  message_def *all = _zelP_get_message(registry_, "t.All");
  const int32_t slots = all->slot_count;
  EXPECT_EQ(before->slot_count, slots);
  EXPECT_EQ(fields_of(before.get()).size(), 1u) << "1500 and 1501 are not declared yet";

  zel_array refs;
  _zelA_open(&refs);
  field_def number{};
  number.number = 1500;
  number.name = "t.late_i32";
  number.type = TYPE_INT32;
  number.label = FIELD_OPTIONAL;
  number.default_value.i.low = 42;
  field_def text_field = number;
  text_field.number = 1501;
  text_field.name = "t.late_s";
  text_field.type = TYPE_STRING;
  text_field.default_value.s = zel_slice{const_cast<char *>("dflt"), 4};
  field_def list = number;
  list.number = 1502;
  list.name = "t.late_r";
  list.label = FIELD_REPEATED;
  ASSERT_TRUE(_zelP_push_message(registry_, "t.All", &number, &refs));
  ASSERT_TRUE(_zelP_push_message(registry_, "t.All", &text_field, &refs));
  ASSERT_TRUE(_zelP_push_message(registry_, "t.All", &list, &refs));
  ASSERT_EQ(_zelP_init_message(registry_, "t.All"), all);
  _zelA_close(&refs);
  ASSERT_EQ(all->slot_count, slots + 3);

  zel_rmessage *old = before.get();
  EXPECT_EQ(integer(old, "i32"), 7u);
  EXPECT_EQ(integer(old, "t.late_i32"), 42u);
  EXPECT_EQ(text(old, "t.late_s"), "dflt");
  EXPECT_EQ(zel_rmessage_size(old, "t.late_i32"), 0);
  EXPECT_EQ(zel_rmessage_size(old, "t.late_r"), 0);
  EXPECT_EQ(integer(old, "t.late_r", 0), 42u);
  const std::vector<std::pair<std::string, int32_t>> old_fields = {{"i32", ZEL_TYPE_INT}};
  EXPECT_EQ(fields_of(old), old_fields);
  EXPECT_EQ(error(), "");

  Message after = read(bytes + Wire().varint(1502, 3).varint(1502, 4).str());
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->slot_count, slots + 3);
  EXPECT_EQ(integer(after.get(), "t.late_i32"), 9u);
  EXPECT_EQ(text(after.get(), "t.late_s"), "late");
  EXPECT_EQ(zel_rmessage_size(after.get(), "t.late_r"), 2);
  EXPECT_EQ(integer(after.get(), "t.late_r", 1), 4u);
  const std::vector<std::pair<std::string, int32_t>> new_fields = {
      {"i32", ZEL_TYPE_INT},
      {"t.late_i32", ZEL_TYPE_INT},
      {"t.late_s", ZEL_TYPE_STRING},
      {"t.late_r", ZEL_TYPE_INT | ZEL_TYPE_REPEATED}};
  EXPECT_EQ(fields_of(after.get()), new_fields) << "declaration order";
  EXPECT_EQ(error(), "");
}

TEST_F(Reader, IterationVisitsEachFieldPresentOnce) {
  Message message = read(Wire()
                             .varint(5, 1)
                             .varint(25, 1)
                             .varint(25, 2)
                             .bytes(9, "s")
                             .message(11, Wire())
                             .bytes(45, "\x01")
                             .varint(99, 5)  // undeclared: skipped without a trace
                             .bytes(1000, "zz")
                             .str());
  ASSERT_NE(message, nullptr);
  // In declaration order (the order of t.All's fields), not wire order.
  const std::vector<std::pair<std::string, int32_t>> want = {
      {"i32", ZEL_TYPE_INT},
      {"s", ZEL_TYPE_STRING},
      {"m", ZEL_TYPE_MESSAGE},
      {"r_i32", ZEL_TYPE_INT | ZEL_TYPE_REPEATED},
      {"p_i32", ZEL_TYPE_INT | ZEL_TYPE_REPEATED},
  };
  EXPECT_EQ(fields_of(message.get()), want);
  EXPECT_EQ(error(), "");
}

TEST_F(Reader, OnlyUndeclaredFieldsGiveAnEmptyMessage) {
  Message message = read(Wire().varint(99, 1).fixed64(98, 2).bytes(97, "x").fixed32(96, 3).str());
  ASSERT_NE(message, nullptr);
  EXPECT_TRUE(fields_of(message.get()).empty());
  EXPECT_EQ(error(), "");
}

// ---- lenient errors ----

struct DroppedCase {
  const char *name;
  std::string bytes;
  const char *key;  // reads as absent afterwards
  const char *error;
};

TEST_F(Reader, FieldsThatCannotBeDecodedAreDroppedWithTheirText) {
  const DroppedCase cases[] = {
      {"unresolved message type", Wire().message(71, Wire().varint(1, 1)).str(), "lost",
       "rmessage decode data error"},
      {"unresolved repeated message type", Wire().message(73, Wire()).str(), "r_lost",
       "rmessage decode repeated data error"},
      {"unresolved group type", std::string("\x53\x08\x01\x54"), "g", "rmessage decode data error"},
      {"field number 0", std::string("\x00\x01", 2), "i32", "rmessage field number 0"},
      {"repeated message that does not tokenize", Wire().bytes(31, "\x0B").str(), "r_m",
       "rmessage decode repeated data error"},
      {"packed fixed32 run of 6 bytes", Wire().bytes(47, "123456").str(), "p_fx32",
       "rmessage decode packed data error"},
      {"packed double run of 7 bytes", Wire().bytes(41, "1234567").str(), "p_d",
       "rmessage decode packed data error"},
      {"packed run cut in its only varint", Wire().bytes(45, "\x80").str(), "p_i32",
       "rmessage decode packed data error"},
      {"empty packed run", Wire().bytes(45, "").str(), "p_i32", ""},
      {"empty packed run on a repeated field", Wire().bytes(25, "").str(), "r_i32", ""},
  };
  for (const DroppedCase &c : cases) {
    SCOPED_TRACE(c.name);
    // The good fields around the bad one still decode.
    Message message = read(Wire().varint(13, 7).raw(c.bytes).bytes(62, "ok").str());
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(error(), c.error);
    zel_rmessage *m = message.get();
    EXPECT_EQ(zel_rmessage_size(m, c.key), 0);
    for (const auto &[name, type] : fields_of(m)) EXPECT_NE(name, c.key);
    EXPECT_EQ(integer(m, "u32"), 7u);
    EXPECT_EQ(text(m, "def_s"), "ok");
  }
}

TEST_F(Reader, ElementsBeforeAFailureStay) {
  // A run cut after one good varint keeps it; a bad atom after good elements
  // of a repeated field is dropped without a text.
  Message message = read(Wire()
                             .bytes(45, "\x01\x80")
                             .bytes(29, "a")
                             .varint(29, 5)
                             .bytes(47, std::string("\x01\0\0\0", 4))
                             .bytes(47, "xyz")
                             .str());
  ASSERT_NE(message, nullptr);
  zel_rmessage *m = message.get();
  EXPECT_EQ(error(), "Unpack packed field error");
  EXPECT_EQ(zel_rmessage_size(m, "p_i32"), 1);
  EXPECT_EQ(integer(m, "p_i32", 0), 1u);
  EXPECT_EQ(zel_rmessage_size(m, "r_s"), 1);
  EXPECT_EQ(zel_rmessage_size(m, "p_fx32"), 1);
}

TEST_F(Reader, SubMessageThatDoesNotTokenizeReadsAsDefault) {
  Message message = read(Wire().bytes(11, "\x08").varint(5, 3).str());
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(error(), "rmessage decode context error");
  zel_rmessage *m = message.get();
  EXPECT_EQ(zel_rmessage_size(m, "m"), 0);
  EXPECT_EQ(zel_rmessage_message(m, "m", 0),
            _zelP_get_message(registry_, "t.Node")->default_instance);
  EXPECT_EQ(integer(m, "i32"), 3u);
}

TEST_F(Reader, RootFailuresReturnNullAndLeaveNothing) {
  EXPECT_EQ(read(Wire().varint(5, 1).str(), "t.Nope"), nullptr);
  EXPECT_EQ(error(), "Proto not found");
  EXPECT_EQ(read("\x0B"), nullptr);  // a group key
  EXPECT_EQ(error(), "rmessage decode context error");
  EXPECT_EQ(read(Wire().varint(5, 1).raw("\x12\x05\x01").str()), nullptr);  // cut short
  EXPECT_EQ(error(), "rmessage decode context error");
  const zel_slice negative{const_cast<char *>("\x08\x01"), -2};
  EXPECT_EQ(zel_rmessage_new(registry_, "t.All", &negative), nullptr);
  EXPECT_EQ(error(), "rmessage decode context error");
  EXPECT_EQ(zel_rmessage_new(registry_, "t.All", nullptr), nullptr);
  EXPECT_EQ(error(), "rmessage decode context error");
  zel_rmessage_delete(nullptr);
}

// ---- misuse: wrong kinds, null handles and keys, details ----

struct KindCase {
  const char *name;
  const char *key;
  const char *error;  // "" for a pair that fits
};

// Every field present, so that a mismatch cannot hide behind a default.
std::string every_kind() {
  return Wire()
      .dbl(1, 1.5)
      .flt(2, 2.5f)
      .varint(5, 7)
      .varint(8, 1)
      .bytes(9, "text")
      .message(11, Wire().varint(1, 3))
      .bytes(12, "by")
      .varint(14, 2)
      .fixed32(15, 9)
      .dbl(21, 0.5)
      .varint(25, 4)
      .bytes(29, "rs")
      .message(31, Wire())
      .bytes(45, "\x05")
      .bytes(41, std::string("\0\0\0\0\0\0\xF8\x3F", 8))
      .str();
}

TEST_F(Reader, IntegerAccessorOnAnotherKindReadsZeroWithAText) {
  const KindCase cases[] = {
      {"double", "d", "rmessage_integer field type mismatch"},
      {"float", "f", "rmessage_integer field type mismatch"},
      {"string (not the text's address)", "s", "rmessage_integer field type mismatch"},
      {"bytes", "by", "rmessage_integer field type mismatch"},
      {"message", "m", "rmessage_integer field type mismatch"},
      {"repeated double", "r_d", "rmessage_integer field type mismatch"},
      {"repeated string", "r_s", "rmessage_integer field type mismatch"},
      {"repeated message", "r_m", "rmessage_integer field type mismatch"},
      {"packed double", "p_d", "rmessage_integer field type mismatch"},
      {"absent string", "def_s", "rmessage_integer field type mismatch"},
      {"absent double", "def_d", "rmessage_integer field type mismatch"},
      {"group", "g", "rmessage_integer field type mismatch"},
      {"int32 fits", "i32", ""},
      {"bool fits", "b", ""},
      {"enum fits", "e", ""},
      {"sfixed32 fits", "sf32", ""},
      {"packed int32 fits", "p_i32", ""},
  };
  Message message = read(every_kind());
  ASSERT_NE(message, nullptr);
  ASSERT_EQ(error(), "");
  for (const KindCase &c : cases) {
    SCOPED_TRACE(c.name);
    const uint64_t value = integer(message.get(), c.key);
    EXPECT_EQ(error(), c.error);
    if (*c.error != 0) {
      EXPECT_EQ(value, 0u) << "no raw words";
    }
  }
  EXPECT_EQ(integer(message.get(), "i32"), 7u);
  EXPECT_EQ(integer(message.get(), "e"), 2u);
  EXPECT_EQ(integer(message.get(), "p_i32"), 5u);
}

TEST_F(Reader, RealAccessorOnAnotherKindReadsZeroWithAText) {
  const KindCase cases[] = {
      {"int32 (not its bits)", "i32", "rmessage_real field type mismatch"},
      {"enum", "e", "rmessage_real field type mismatch"},
      {"bool", "b", "rmessage_real field type mismatch"},
      {"sfixed32", "sf32", "rmessage_real field type mismatch"},
      {"string", "s", "rmessage_real field type mismatch"},
      {"bytes", "by", "rmessage_real field type mismatch"},
      {"message", "m", "rmessage_real field type mismatch"},
      {"repeated int32", "r_i32", "rmessage_real field type mismatch"},
      {"packed int32", "p_i32", "rmessage_real field type mismatch"},
      {"absent int32 with a default", "def_i32", "rmessage_real field type mismatch"},
      {"absent enum with a default", "def_e", "rmessage_real field type mismatch"},
      {"double fits", "d", ""},
      {"float fits", "f", ""},
      {"repeated double fits", "r_d", ""},
      {"packed double fits", "p_d", ""},
  };
  Message message = read(every_kind());
  ASSERT_NE(message, nullptr);
  for (const KindCase &c : cases) {
    SCOPED_TRACE(c.name);
    const double value = zel_rmessage_real(message.get(), c.key, 0);
    EXPECT_EQ(error(), c.error);
    if (*c.error != 0) {
      EXPECT_EQ(value, 0.0);
    }
  }
  EXPECT_EQ(zel_rmessage_real(message.get(), "d", 0), 1.5);
  EXPECT_EQ(zel_rmessage_real(message.get(), "f", 0), 2.5);
  EXPECT_EQ(zel_rmessage_real(message.get(), "p_d", 0), 1.5);
}

TEST_F(Reader, StringAccessorOnAnotherKindReadsNullWithAText) {
  const KindCase cases[] = {
      {"double", "d", "rmessage_string field type mismatch"},
      {"int32", "i32", "rmessage_string field type mismatch"},
      {"bool", "b", "rmessage_string field type mismatch"},
      {"message", "m", "rmessage_string field type mismatch"},
      {"repeated message", "r_m", "rmessage_string field type mismatch"},
      {"packed int32", "p_i32", "rmessage_string field type mismatch"},
      {"absent int32", "def_i32", "rmessage_string field type mismatch"},
      {"string fits", "s", ""},
      {"bytes fit", "by", ""},
      {"enum fits", "e", ""},
      {"repeated string fits", "r_s", ""},
  };
  Message message = read(every_kind());
  ASSERT_NE(message, nullptr);
  for (const KindCase &c : cases) {
    SCOPED_TRACE(c.name);
    int32_t length = -99;
    const char *value = zel_rmessage_string(message.get(), c.key, 0, &length);
    EXPECT_EQ(error(), c.error);
    if (*c.error != 0) {
      EXPECT_EQ(value, nullptr);
      EXPECT_EQ(length, 0);
    } else {
      EXPECT_NE(value, nullptr);
    }
  }
  EXPECT_EQ(text(message.get(), "e"), "BLUE");
  int32_t length = 0;
  const char *bytes = zel_rmessage_string(message.get(), "by", 0, &length);
  EXPECT_EQ(std::string(bytes, static_cast<size_t>(length)), "by");
}

TEST_F(Reader, MismatchDetailNamesTheFieldAndItsType) {
  Message message = read(every_kind());
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(integer(message.get(), "s"), 0u);
  EXPECT_EQ(std::string(zel_error_detail(registry_)),
            "rmessage_integer field type mismatch: field 's' of t.All is of type string");
  EXPECT_EQ(zel_rmessage_real(message.get(), "e", 0), 0.0);
  EXPECT_EQ(std::string(zel_error_detail(registry_)),
            "rmessage_real field type mismatch: field 'e' of t.All is of type enum");
  EXPECT_EQ(error(), "rmessage_real field type mismatch") << "the detail call left it pending";
  EXPECT_EQ(error(), "");
}

struct NullCase {
  const char *name;
  std::function<bool(zel_rmessage *)> call;  // true when the failure value came back
  const char *error;                         // the text with a message at hand, "" without one
};

TEST_F(Reader, NullHandlesAndKeysFailWithoutADereference) {
  const NullCase cases[] = {
      {"integer, null key",
       [](zel_rmessage *m) {
         uint32_t hi = 7;
         return zel_rmessage_integer(m, nullptr, 0, &hi) == 0 && hi == 0;
       },
       "rmessage_integer null key"},
      {"real, null key", [](zel_rmessage *m) { return zel_rmessage_real(m, nullptr, 0) == 0.0; },
       "rmessage_real null key"},
      {"string, null key",
       [](zel_rmessage *m) {
         int32_t length = 7;
         return zel_rmessage_string(m, nullptr, 0, &length) == nullptr && length == 0;
       },
       "rmessage_string null key"},
      {"message, null key",
       [](zel_rmessage *m) { return zel_rmessage_message(m, nullptr, 0) == nullptr; },
       "rmessage_message null key"},
      {"size, null key", [](zel_rmessage *m) { return zel_rmessage_size(m, nullptr) == 0; },
       "rmessage_size null key"},
      {"next, null key pointer", [](zel_rmessage *m) { return zel_rmessage_next(m, nullptr) == 0; },
       "rmessage_next null key"},
  };
  Message message = read(every_kind());
  ASSERT_NE(message, nullptr);
  for (const NullCase &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(c.call(message.get()));
    EXPECT_EQ(error(), c.error);
    EXPECT_TRUE(c.call(nullptr)) << "a null message";
    EXPECT_EQ(error(), "");
  }
  // A failed zel_rmessage_new left unchecked cannot crash the next call.
  zel_rmessage *failed = zel_rmessage_new(registry_, "t.Nope", nullptr);
  ASSERT_EQ(failed, nullptr);
  uint32_t hi = 7;
  EXPECT_EQ(zel_rmessage_integer(failed, "i32", 0, &hi), 0u);
  EXPECT_EQ(hi, 0u);
  EXPECT_EQ(zel_rmessage_real(failed, "d", 0), 0.0);
  int32_t length = 7;
  EXPECT_EQ(zel_rmessage_string(failed, "s", 0, &length), nullptr);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(zel_rmessage_message(failed, "m", 0), nullptr);
  EXPECT_EQ(zel_rmessage_size(failed, "i32"), 0);
  const char *key = "i32";
  EXPECT_EQ(zel_rmessage_next(failed, &key), 0);
  EXPECT_EQ(key, nullptr);
  zel_rmessage_delete(failed);

  const zel_slice slice = slice_of(every_kind());
  EXPECT_EQ(zel_rmessage_new(nullptr, "t.All", &slice), nullptr);
  EXPECT_EQ(zel_rmessage_new(registry_, nullptr, &slice), nullptr);
  EXPECT_EQ(error(), "Proto not found");
  const zel_slice no_buffer{nullptr, 4};
  EXPECT_EQ(zel_rmessage_new(registry_, "t.All", &no_buffer), nullptr);
  EXPECT_EQ(error(), "rmessage decode context error");
  const zel_slice empty{nullptr, 0};
  Message nothing(zel_rmessage_new(registry_, "t.All", &empty));
  EXPECT_NE(nothing, nullptr) << "no bytes at all is an empty message";
}

TEST_F(Reader, DetailsNameTheTypeTheFieldAndTheOffset) {
  EXPECT_EQ(read(Wire().varint(5, 1).str(), "t.Nope"), nullptr);
  EXPECT_EQ(std::string(zel_error_detail(registry_)), "Proto not found: no message type 't.Nope'");
  // Three good atoms (2 + 3 + 4 bytes), then a group key at byte 9.
  EXPECT_EQ(read(Wire().varint(5, 1).varint(5, 300).bytes(9, "ab").raw("\x0B").str()), nullptr);
  EXPECT_EQ(std::string(zel_error_detail(registry_)),
            "rmessage decode context error: t.All: bytes cannot be split into fields at byte "
            "offset 9 of 10");
  EXPECT_EQ(read("\x0B"), nullptr);
  EXPECT_EQ(std::string(zel_error_detail(registry_)),
            "rmessage decode context error: t.All: bytes cannot be split into fields at byte "
            "offset 0 of 1");
  // A sub-message cut short: its own type and its own offset (a strict call
  // counts from the start of the whole input instead).
  Message outer = read(Wire().varint(5, 1).bytes(11, "\x08\x01\x12\x05x").str());
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(std::string(zel_error_detail(registry_)),
            "rmessage decode context error: t.Node: bytes cannot be split into fields at byte "
            "offset 2 of 5");
  Message dropped = read(Wire().varint(5, 1).bytes(47, "123456").str());
  ASSERT_NE(dropped, nullptr);
  EXPECT_EQ(std::string(zel_error_detail(registry_)),
            "rmessage decode packed data error: field 'p_fx32' (47) of t.All: malformed packed "
            "run at byte offset 5");
  Message unresolved = read(Wire().message(73, Wire()).str());
  ASSERT_NE(unresolved, nullptr);
  EXPECT_EQ(std::string(zel_error_detail(registry_)),
            "rmessage decode repeated data error: field 'r_lost' (73) of t.All: its message type "
            "is not registered at byte offset 3");
}

// ---- nesting ----

// A chain of `levels` nodes below the root, each holding x = its depth, built
// outside-in so that a deep chain costs linear time.
std::string chain(int levels, uint32_t field, bool with_x) {
  std::vector<uint64_t> length(static_cast<size_t>(levels) + 1, 0);
  const auto varint_size = [](uint64_t v) { return Wire().raw_varint(v).size(); };
  const auto x_size = [&](int depth) { return with_x ? 1 + varint_size(uint64_t(depth)) : 0; };
  length[static_cast<size_t>(levels)] = x_size(levels);
  for (int depth = levels - 1; depth >= 0; --depth) {
    const uint64_t inner = length[static_cast<size_t>(depth) + 1];
    length[static_cast<size_t>(depth)] =
        x_size(depth) + varint_size((field << 3) | 2) + varint_size(inner) + inner;
  }
  Wire out;
  for (int depth = 0; depth < levels; ++depth) {
    if (with_x) out.varint(1, uint64_t(depth));
    out.key(field, 2).raw_varint(length[static_cast<size_t>(depth) + 1]);
  }
  if (with_x) out.varint(1, uint64_t(levels));
  return out.str();
}

TEST_F(Reader, NestedLevelsUpToTheBoundAreDecoded) {
  Message message = read(chain(ZEL_MAX_DEPTH, 2, true), "t.Node");
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(error(), "");
  zel_rmessage *node = message.get();
  for (int depth = 0; depth <= ZEL_MAX_DEPTH; ++depth) {
    ASSERT_EQ(integer(node, "x"), uint64_t(depth));
    node = zel_rmessage_message(node, "child", 0);
  }
  EXPECT_EQ(node->slot_count, 0) << "below the last level: the default instance";
}

TEST_F(Reader, LevelBeyondTheBoundIsDroppedAndDecodingGoesOn) {
  for (uint32_t field : {2u, 3u}) {  // singular and repeated sub-messages
    SCOPED_TRACE(field);
    Message message = read(chain(ZEL_MAX_DEPTH + 1, field, true), "t.Node");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(error(), "rmessage nesting too deep");
    zel_rmessage *node = message.get();
    for (int depth = 0; depth < ZEL_MAX_DEPTH; ++depth) {
      node = field == 2 ? zel_rmessage_message(node, "child", 0)
                        : zel_rmessage_message(node, "kids", 0);
      ASSERT_NE(node, nullptr);
    }
    EXPECT_EQ(integer(node, "x"), uint64_t(ZEL_MAX_DEPTH));
    EXPECT_EQ(zel_rmessage_size(node, field == 2 ? "child" : "kids"), 0);
  }
}

TEST_F(Reader, HundredThousandLevelsReturnCleanly) {
  const std::string bytes = chain(100000, 2, false);
  Message message = read(bytes, "t.Node");
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(error(), "rmessage nesting too deep");
  Message repeated = read(chain(100000, 3, false), "t.Node");
  ASSERT_NE(repeated, nullptr);
  EXPECT_EQ(error(), "rmessage nesting too deep");
}

// ---- hostile input ----

// Reads everything a message offers, descending into sub-messages.
void walk(zel_rmessage *message, int depth) {
  const char *key = nullptr;
  while (int32_t type = zel_rmessage_next(message, &key)) {
    const int32_t size = zel_rmessage_size(message, key);
    EXPECT_GE(size, 1);
    for (int32_t i = 0; i < size; ++i) {
      int32_t length = 0;
      (void)zel_rmessage_integer(message, key, i, nullptr);
      (void)zel_rmessage_real(message, key, i);
      if (const char *s = zel_rmessage_string(message, key, i, &length)) {
        volatile char sink = 0;
        for (int32_t j = 0; j < length; ++j) sink = sink + s[j];
      }
      if ((type & ~ZEL_TYPE_REPEATED) == ZEL_TYPE_MESSAGE && depth < 8) {
        walk(zel_rmessage_message(message, key, i), depth + 1);
      }
    }
  }
}

TEST_F(Reader, MutatedInputNeverReadsOutside) {
  const std::string seed = Wire()
                               .varint(5, 300)
                               .bytes(9, "hello")
                               .message(11, Wire().varint(1, 1).message(2, Wire().bytes(4, "deep")))
                               .bytes(45, "\x01\x96\x01")
                               .bytes(54, "\x01\x02")
                               .message(31, Wire().message(3, Wire().varint(1, 5)))
                               .bytes(29, "abc")
                               .fixed64(16, 1)
                               .fixed32(47, 9)
                               .bytes(41, "12345678")
                               .str();
  std::mt19937 random(12345);
  int decoded = 0;
  for (int round = 0; round < 4000; ++round) {
    std::string bytes = seed;
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) {
      const size_t at = random() % bytes.size();
      switch (random() % 4) {
        case 0:
          bytes[at] = static_cast<char>(random());
          break;
        case 1:
          bytes[at] = static_cast<char>(bytes[at] ^ (1 << (random() % 8)));
          break;
        case 2:
          bytes.resize(at);
          break;
        default:
          bytes.insert(at, 1, static_cast<char>(random()));
          break;
      }
      if (bytes.empty()) break;
    }
    Message message = read(bytes);
    if (message != nullptr) {
      ++decoded;
      walk(message.get(), 0);
    }
    message.reset();
    inputs_.clear();
    zel_error(registry_);
  }
  EXPECT_GT(decoded, 100);  // the mutations leave much of the input readable
}

}  // namespace

// ---- unknown fields, groups, strict decoding ----

using namespace std::string_literals;

// Each unknown field as "number/wire type: value | field" in hex.
std::vector<std::string> unknowns_of(zel_rmessage *message) {
  std::vector<std::string> out;
  zel_unknown_field u;
  for (int32_t i = 0; zel_rmessage_unknown_at(message, i, &u) != 0; ++i) {
    out.push_back(std::to_string(u.number) + "/" + std::to_string(u.wire_type) + ": " +
                  hex(u.value.buffer, static_cast<size_t>(u.value.len)) + " | " +
                  hex(u.field.buffer, static_cast<size_t>(u.field.len)));
  }
  return out;
}

TEST_F(Reader, UnknownFieldsAreKeptInArrivalOrderWithTheirBytes) {
  struct Case {
    const char *name;
    std::string bytes;
    std::vector<std::string> unknowns;
  };
  const Case cases[] = {
      {"varint", Wire().varint(90, 300).str(), {"90/0: AC 02 | D0 05 AC 02"}},
      {"fixed64", Wire().fixed64(90, 1).str(), {"90/1: 01 00 00 00 00 00 00 00 | D1 05 01 00 00 00 00 00 00 00"}},
      {"length-delimited", Wire().bytes(90, "ab").str(), {"90/2: 61 62 | D2 05 02 61 62"}},
      {"group", Wire().group(90, Wire().varint(1, 1)).str(), {"90/3: 08 01 | D3 05 08 01 D4 05"}},
      {"fixed32", Wire().fixed32(90, 2).str(), {"90/5: 02 00 00 00 | D5 05 02 00 00 00"}},
      {"a known number in a wire type its field does not take",
       Wire().fixed32(5, 7).varint(9, 1).str(),
       {"5/5: 07 00 00 00 | 2D 07 00 00 00", "9/0: 01 | 48 01"}},
      {"a one-byte key with no field", Wire().varint(15, 1).str(), {"15/0: 01 | 78 01"}},
      {"in arrival order, around known fields",
       Wire().varint(91, 1).varint(13, 7).varint(90, 2).bytes(62, "ok").varint(91, 3).str(),
       {"91/0: 01 | D8 05 01", "90/0: 02 | D0 05 02", "91/0: 03 | D8 05 03"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Message message = read(c.bytes);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(error(), "");
    EXPECT_EQ(zel_rmessage_unknown_count(message.get()), static_cast<int32_t>(c.unknowns.size()));
    EXPECT_EQ(unknowns_of(message.get()), c.unknowns);
    // Each field points into the input.
    zel_unknown_field u;
    ASSERT_EQ(zel_rmessage_unknown_at(message.get(), 0, &u), 1);
    EXPECT_GE(u.field.buffer, inputs_.back().get());
    EXPECT_LT(u.field.buffer, inputs_.back().get() + c.bytes.size());
  }
  Message mixed = read(Wire().varint(91, 1).varint(13, 7).bytes(62, "ok").str());
  EXPECT_EQ(integer(mixed.get(), "u32"), 7u);
  EXPECT_EQ(text(mixed.get(), "def_s"), "ok");
}

TEST_F(Reader, UnknownFieldsBelongToTheirOwnMessage) {
  Message message = read(Wire().message(11, Wire().varint(1, 4).varint(50, 5)).varint(90, 6).str());
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(unknowns_of(message.get()), std::vector<std::string>{"90/0: 06 | D0 05 06"});
  zel_rmessage *node = zel_rmessage_message(message.get(), "m", 0);
  EXPECT_EQ(integer(node, "x"), 4u);
  EXPECT_EQ(unknowns_of(node), std::vector<std::string>{"50/0: 05 | 90 03 05"});
  // None: a message without them, a default instance, NULL, an index outside.
  Message plain = read(Wire().varint(13, 7).str());
  zel_unknown_field u{};
  EXPECT_EQ(zel_rmessage_unknown_count(plain.get()), 0);
  EXPECT_EQ(zel_rmessage_unknown_at(plain.get(), 0, &u), 0);
  EXPECT_EQ(zel_rmessage_unknown_count(zel_rmessage_message(plain.get(), "m", 0)), 0);
  EXPECT_EQ(zel_rmessage_unknown_count(nullptr), 0);
  EXPECT_EQ(zel_rmessage_unknown_at(node, 1, &u), 0);
  EXPECT_EQ(zel_rmessage_unknown_at(node, -1, &u), 0);
  EXPECT_EQ(zel_rmessage_unknown_at(node, 0, nullptr), 0);
}

// A chain of `levels` groups of t.Outer's field "deep", the innermost
// holding a = 7.
std::string deep_groups(int levels) {
  std::string bytes = Wire().varint(1, 7).str();
  for (int i = 0; i < levels; ++i) bytes = "\x23" + bytes + "\x24";
  return bytes;
}

TEST_F(Reader, GroupsReadAsSubMessages) {
  Message message = read(Wire()
                             .varint(1, 1)
                             .group(2, Wire().varint(1, 5).bytes(4, "in").varint(90, 1))
                             .group(3, Wire().varint(1, 6))
                             .group(3, Wire())
                             .group(4, Wire().group(2, Wire().varint(1, 8)))
                             .str(),
                         "t.Outer");
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(error(), "");
  zel_rmessage *m = message.get();
  EXPECT_EQ(zel_type(registry_, "t.Outer", "grp", nullptr), ZEL_TYPE_MESSAGE);
  EXPECT_EQ(zel_type(registry_, "t.Outer", "r_grp", nullptr), ZEL_TYPE_MESSAGE | ZEL_TYPE_REPEATED);
  zel_rmessage *grp = zel_rmessage_message(m, "grp", 0);
  EXPECT_EQ(integer(grp, "x"), 5u);
  EXPECT_EQ(text(grp, "name"), "in");
  EXPECT_EQ(unknowns_of(grp), std::vector<std::string>{"90/0: 01 | D0 05 01"});
  ASSERT_EQ(zel_rmessage_size(m, "r_grp"), 2);
  EXPECT_EQ(integer(zel_rmessage_message(m, "r_grp", 0), "x"), 6u);
  EXPECT_EQ(zel_rmessage_size(zel_rmessage_message(m, "r_grp", 1), "x"), 0);
  EXPECT_EQ(integer(zel_rmessage_message(zel_rmessage_message(m, "deep", 0), "grp", 0), "x"), 8u);
  EXPECT_EQ(zel_rmessage_unknown_count(m), 0);

  // A group's value sent length-delimited is an unknown field, not a group.
  Message delimited = read(Wire().message(2, Wire().varint(1, 5)).str(), "t.Outer");
  EXPECT_EQ(zel_rmessage_size(delimited.get(), "grp"), 0);
  EXPECT_EQ(unknowns_of(delimited.get()), std::vector<std::string>{"2/2: 08 05 | 12 02 08 05"});

  // Groups nest as deep as sub-messages do: 100 levels read, the 101st is
  // refused with the input.
  Message hundred = read(deep_groups(100), "t.Outer");
  ASSERT_NE(hundred, nullptr);
  zel_rmessage *inner = hundred.get();
  for (int i = 0; i < 100; ++i) inner = zel_rmessage_message(inner, "deep", 0);
  EXPECT_EQ(integer(inner, "a"), 7u);
  EXPECT_EQ(read(deep_groups(101), "t.Outer"), nullptr);
  EXPECT_EQ(error(), "rmessage decode context error");
}

// What the lenient and the strict reader make of input with a fault: the
// lenient one leaves the field out with its text and keeps the rest, the
// strict one refuses the message with the first fault's text and offset.
TEST_F(Reader, StrictDecodingFailsTheWholeMessageOnAnyFault) {
  struct Case {
    const char *name;
    std::string bytes;
    const char *lenient;  // the lenient reader's text; null: it refuses the input too
    const char *strict;   // null: the strict reader takes the input as well
    const char *detail;   // the strict reader's detail
  };
  const std::string good = Wire().varint(13, 7).str();  // 2 bytes before every fault
  const Case cases[] = {
      {"field number 0", good + "\x00\x01"s, "rmessage field number 0", "rmessage field number 0",
       "rmessage field number 0: t.All: a key of field number 0 at byte offset 2"},
      {"a key of 6 bytes", good + "\x88\x80\x80\x80\x80\x00\x01"s, "", "rmessage key too long",
       "rmessage key too long: t.All: a key of more than 5 bytes at byte offset 2"},
      {"a key of 10 bytes for an unknown field", good + "\xD0\x85\x80\x80\x80\x80\x80\x80\x80\x00\x01"s,
       "", "rmessage key too long",
       "rmessage key too long: t.All: a key of more than 5 bytes at byte offset 2"},
      {"a malformed packed run", good + Wire().bytes(47, "123456").str(),
       "rmessage decode packed data error", "rmessage decode packed data error",
       "rmessage decode packed data error: field 'p_fx32' (47) of t.All: malformed packed run at "
       "byte offset 5"},
      {"a sub-message that does not split into fields", good + Wire().bytes(11, "\x08").str(),
       "rmessage decode context error", "rmessage decode context error",
       "rmessage decode context error: t.Node: bytes cannot be split into fields at byte offset 4 "
       "of 5"},
      {"an unregistered message type", good + Wire().message(71, Wire()).str(),
       "rmessage decode data error", "rmessage decode data error",
       "rmessage decode data error: field 'lost' (71) of t.All: its message type is not "
       "registered at byte offset 5"},
      {"the first of two faults", good + "\x00\x01"s + Wire().bytes(47, "123456").str(),
       "rmessage decode packed data error", "rmessage field number 0",
       "rmessage field number 0: t.All: a key of field number 0 at byte offset 2"},
      {"an end-group key of another number", good + "\x53\x08\x01\x5C"s, nullptr,
       "rmessage decode context error",
       "rmessage decode context error: t.All: bytes cannot be split into fields at byte offset 2 "
       "of 6"},
      {"unknown fields and wire types are no fault",
       good + Wire().varint(90, 1).fixed32(5, 1).group(91, Wire()).str(), "", nullptr, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Message lenient = read(c.bytes);
    EXPECT_EQ(lenient != nullptr, c.lenient != nullptr);
    EXPECT_EQ(error(), c.lenient != nullptr ? c.lenient : "rmessage decode context error");
    if (lenient != nullptr) {
      EXPECT_EQ(integer(lenient.get(), "u32"), 7u);
    }
    Message strict = read_strict(c.bytes);
    EXPECT_EQ(strict == nullptr, c.strict != nullptr);
    if (c.strict != nullptr) {
      EXPECT_EQ(std::string(zel_error_detail(registry_)), c.detail);
      EXPECT_EQ(error(), c.strict);
    } else {
      EXPECT_EQ(error(), "");
      ASSERT_NE(strict, nullptr);
      EXPECT_EQ(integer(strict.get(), "u32"), 7u);
    }
  }
  // Flags 0 is the lenient reader.
  const std::string bytes = good + "\x00\x01"s;
  const zel_slice slice = slice_of(bytes);
  Message lenient(zel_rmessage_new_flags(registry_, "t.All", &slice, 0));
  EXPECT_NE(lenient, nullptr);
  EXPECT_EQ(error(), "rmessage field number 0");
}

namespace {

// The strict reader refuses a string of a proto3 file that is not
// well-formed UTF-8, as protobuf's parsers do; proto2 strings, bytes, and
// the lenient reader take any bytes.
TEST(StrictReader, Proto3StringsMustBeUtf8) {
  const auto file = [](const char *name, const char *package, bool proto3) {
    const std::string bytes = file_proto(
        name, package, {},
        {message_proto("M", {{"s", 1, 1, TYPE_STRING}, {"r", 2, 3, TYPE_STRING},
                             {"b", 3, 1, TYPE_BYTES}})});
    return proto3 ? bytes + Wire().bytes(12, "proto3").str() : bytes;  // its "syntax"
  };
  Registry registry(zel_new());
  const std::string set = set_of({file("p3.proto", "p3", true), file("p2.proto", "p2", false)});
  const zel_slice set_slice = slice_of(set);
  ASSERT_EQ(zel_register(registry.get(), &set_slice), 0) << zel_error(registry.get());

  struct Case {
    const char *name;
    std::string text;
    bool utf8;
  };
  const Case cases[] = {
      {"ASCII", "plain text, longer than eight bytes", true},
      {"two, three and four bytes", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", true},
      {"the last code point", "\xF4\x8F\xBF\xBF", true},
      {"empty", "", true},
      {"a continuation byte alone", "ab\x80", false},
      {"an over-long slash", "\xC0\xAF", false},
      {"an over-long three-byte form", "\xE0\x80\xAF", false},
      {"a surrogate", "\xED\xA0\x80", false},
      {"past U+10FFFF", "\xF4\x90\x80\x80", false},
      {"cut short at the end", "abcdefgh\xE2\x82", false},
      {"F5 and above", "\xF5\x80\x80\x80", false},
  };
  const std::pair<uint32_t, const char *> fields[] = {{1, "s"}, {2, "r"}, {3, "b"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto &[number, key] : fields) {
      SCOPED_TRACE(key);
      const std::string bytes = Wire().bytes(number, c.text).str();
      const zel_slice in = slice_of(bytes);
      for (const char *type : {"p3.M", "p2.M"}) {
        SCOPED_TRACE(type);
        const bool refused = !c.utf8 && number != 3 && std::strcmp(type, "p3.M") == 0;
        Message strict(zel_rmessage_new_flags(registry.get(), type, &in, ZEL_DECODE_STRICT));
        EXPECT_EQ(strict == nullptr, refused);
        EXPECT_EQ(std::string(zel_error(registry.get())), refused ? "rmessage invalid UTF-8" : "");
        Message lenient(zel_rmessage_new(registry.get(), type, &in));
        ASSERT_NE(lenient, nullptr);
        EXPECT_EQ(zel_rmessage_size(lenient.get(), key), 1);
        EXPECT_EQ(std::string(zel_error(registry.get())), "");
      }
    }
  }
  // The detail names the field and the offset of its bytes.
  const std::string bytes = Wire().bytes(3, "ok").bytes(1, "\xFF").str();
  const zel_slice in = slice_of(bytes);
  EXPECT_EQ(zel_rmessage_new_flags(registry.get(), "p3.M", &in, ZEL_DECODE_STRICT), nullptr);
  EXPECT_STREQ(zel_error_detail(registry.get()),
               "rmessage invalid UTF-8: field 's' (1) of p3.M: not well-formed UTF-8 at byte "
               "offset 6");
}

// A number a closed enum does not name goes to the unknown fields, as
// libprotobuf reads it (the conformance harness holds the same inputs to
// it); an open enum keeps every number. Fields: e (1, singular), r (2,
// repeated), p (3, packed) of an enum naming 0, 1 and -1.
TEST(ClosedEnums, UnnamedNumbersGoToTheUnknownFields) {
  const auto file = [](const char *name, const char *package, bool proto3) {
    const std::string e = std::string(".") + package + ".E";
    const std::string bytes = file_proto(name, package, {},
                                         {message_proto("M", {{"e", 1, 1, TYPE_ENUM, e},
                                                              {"r", 2, 3, TYPE_ENUM, e},
                                                              {"p", 3, 3, TYPE_ENUM, e, "", 1}})},
                                         {}, {enum_proto("E", {{"Z", 0}, {"A", 1}, {"N", -1}})});
    return proto3 ? bytes + Wire().bytes(12, "proto3").str() : bytes;  // its "syntax"
  };
  Registry registry(zel_new());
  const std::string set = set_of({file("c.proto", "c", false), file("o.proto", "o", true)});
  const zel_slice set_slice = slice_of(set);
  ASSERT_EQ(zel_register(registry.get(), &set_slice), 0) << zel_error(registry.get());
  ASSERT_EQ(zel_enum_closed(registry.get(), "c.E"), 1);
  ASSERT_EQ(zel_enum_closed(registry.get(), "o.E"), 0);

  // The fields' values as int32, then the unknown fields whole.
  const auto describe = [](zel_rmessage *m) {
    std::string out;
    for (const char *key : {"e", "r", "p"}) {
      out += std::string(key) + "=";
      for (int32_t i = 0; i < zel_rmessage_size(m, key); ++i) {
        out += (i ? "," : "") +
               std::to_string(static_cast<int32_t>(zel_rmessage_integer(m, key, i, nullptr)));
      }
      out += " ";
    }
    zel_unknown_field unknown;
    for (int32_t i = 0; zel_rmessage_unknown_at(m, i, &unknown) != 0; ++i) {
      EXPECT_EQ(unknown.wire_type, 0);
      out += "[" + hex(unknown.field.buffer, static_cast<size_t>(unknown.field.len)) + "]";
    }
    return out;
  };
  struct Case {
    const char *name;
    std::string input;
    const char *closed;   // what c.M reads
    std::string encoded;  // c.M encoded again
    const char *open;     // what o.M reads
  };
  const std::string minus_two = "\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x01";
  const Case cases[] = {
      {"a later unnamed number keeps the value", "\x08\x01\x08\x07", "e=1 r= p= [08 07]",
       "\x08\x01\x08\x07", "e=7 r= p= "},
      {"an unnamed number alone", "\x08\x07", "e= r= p= [08 07]", "\x08\x07", "e=7 r= p= "},
      {"a named number after it", std::string("\x08\x07\x08\x00", 4), "e=0 r= p= [08 07]",
       std::string("\x08\x00\x08\x07", 4), "e=0 r= p= "},
      {"negative numbers", "\x08" + minus_two + "\x08\xFF\xFF\xFF\xFF\x0F",
       "e=-1 r= p= [08 FE FF FF FF FF FF FF FF FF 01]",
       "\x08\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x01\x08" + minus_two, "e=-1 r= p= "},
      {"the low 32 bits are checked, the varint kept whole",
       "\x08\x81\x80\x80\x80\x10\x08\x87\x80\x80\x80\x10", "e=1 r= p= [08 87 80 80 80 10]",
       "\x08\x01\x08\x87\x80\x80\x80\x10", "e=7 r= p= "},
      {"an over-long varint written anew", std::string("\x08\x85\x00", 3), "e= r= p= [08 05]",
       "\x08\x05", "e=5 r= p= "},
      {"repeated", std::string("\x10\x01\x10\x05\x10\x00", 6), "e= r=1,0 p= [10 05]",
       std::string("\x10\x01\x10\x00\x10\x05", 6), "e= r=1,5,0 p= "},
      {"packed: each unnamed element on its own", std::string("\x1A\x04\x01\x07\x00\x02", 6),
       "e= r= p=1,0 [18 07][18 02]", std::string("\x1A\x02\x01\x00\x18\x07\x18\x02", 8),
       "e= r= p=1,7,0,2 "},
      {"packed: unnamed elements only", "\x1A\x02\x07\x09", "e= r= p= [18 07][18 09]",
       "\x18\x07\x18\x09", "e= r= p=7,9 "},
      {"among other unknown fields", "\x20\x01\x08\x07\x20\x02", "e= r= p= [20 01][08 07][20 02]",
       "\x20\x01\x08\x07\x20\x02", "e=7 r= p= [20 01][20 02]"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const zel_slice in = slice_of(c.input);
    for (const uint32_t flags : {0u, ZEL_DECODE_STRICT}) {
      Message closed(zel_rmessage_new_flags(registry.get(), "c.M", &in, flags));
      ASSERT_NE(closed, nullptr) << zel_error(registry.get());
      EXPECT_EQ(describe(closed.get()), c.closed);
      char out[64];
      const int64_t n = zel_rmessage_encode(closed.get(), out, sizeof out);
      ASSERT_GE(n, 0);
      EXPECT_EQ(hex(out, static_cast<size_t>(n)), hex(c.encoded));
      Message open(zel_rmessage_new_flags(registry.get(), "o.M", &in, flags));
      ASSERT_NE(open, nullptr) << zel_error(registry.get());
      EXPECT_EQ(describe(open.get()), c.open);
    }
  }
}

}  // namespace
