// The C++ header: owning handles that move and free, typed accessors that read
// back what the typed setters wrote, the ranges over present and declared
// fields, patterns through the wrapper, and byte inputs as string_view (and
// std::span from C++20). Built twice, as C++20 and as C++17.
#include "zel.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace {

static_assert(!std::is_copy_constructible_v<zel::registry> && std::is_nothrow_move_constructible_v<zel::registry>);
static_assert(!std::is_copy_constructible_v<zel::reader> && std::is_nothrow_move_constructible_v<zel::reader>);
static_assert(!std::is_copy_constructible_v<zel::writer> && std::is_nothrow_move_constructible_v<zel::writer>);
static_assert(!std::is_copy_constructible_v<zel::pattern> && std::is_nothrow_move_constructible_v<zel::pattern>);

// A reader or an unpacked record points into its bytes: none is made from a
// temporary string, while lvalues, views and literals are taken.
static_assert(!std::is_constructible_v<zel::reader, zel::registry &, const char *, std::string>);
static_assert(!std::is_constructible_v<zel::reader, zel::registry &, const char *, const std::string>);
static_assert(std::is_constructible_v<zel::reader, zel::registry &, const char *, std::string &>);
static_assert(std::is_constructible_v<zel::reader, zel::registry &, const char *, const std::string &>);
static_assert(std::is_constructible_v<zel::reader, zel::registry &, const char *, std::string_view>);
static_assert(std::is_constructible_v<zel::reader, zel::registry &, const char *, const char (&)[1]>);
static_assert(std::is_constructible_v<zel::reader, zel::registry &, const char *, zel::own_t, std::string>);
template <class Bytes, class = void>
constexpr bool unpacks_from = false;
template <class Bytes>
constexpr bool unpacks_from<Bytes, std::void_t<decltype(std::declval<const zel::pattern &>().unpack(
                                        std::declval<Bytes>(), nullptr))>> = true;
static_assert(!unpacks_from<std::string> && unpacks_from<std::string &> && unpacks_from<std::string_view>);

std::string data(const std::string &name) {
  std::ifstream in(std::string(ZEL_TEST_DATA) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

zel::registry text_schema() {
  zel::registry r;
  EXPECT_TRUE(r.add(data("text.pb"))) << r.error();
  return r;  // moved out
}

TEST(ZelHpp, HandlesMoveAndFreeWhatTheyHold) {
  const int32_t live = _g;
  {
    zel::registry a = text_schema();
    ASSERT_TRUE(a);
    zel::registry b(std::move(a));
    EXPECT_FALSE(a);  // NOLINT(bugprone-use-after-move): moved-from is empty
    EXPECT_TRUE(b.has_message("text.All"));
    zel::registry c;  // outlives the reader and writer made from b below
    zel::writer w(b, "text.All");
    ASSERT_TRUE(w);
    zel::writer w2 = std::move(w);
    EXPECT_FALSE(w);
    EXPECT_TRUE(w2.set("f_int32", -5));
    const std::string bytes(w2.bytes());
    zel::reader r(b, "text.All", bytes);
    zel::reader r2;
    r2 = std::move(r);
    EXPECT_FALSE(r);
    EXPECT_EQ(r2.int32("f_int32"), -5);
    c = std::move(b);  // the old registry of c is freed here
    EXPECT_TRUE(c.has_message("text.All"));
  }
  EXPECT_EQ(_g, live);
}

TEST(ZelHpp, TypedSettersAndAccessorsAgree) {
  zel::registry r = text_schema();
  zel::writer w(r, "text.All");
  EXPECT_TRUE(w.set("f_int64", int64_t{-9000000000}));
  EXPECT_TRUE(w.set("f_uint64", uint64_t{18000000000000000000u}));
  EXPECT_TRUE(w.set("f_int32", int32_t{-7}));
  EXPECT_TRUE(w.set("f_uint32", uint32_t{4000000000u}));
  EXPECT_TRUE(w.set("f_sint32", int32_t{-3}));
  EXPECT_TRUE(w.set("f_sfixed64", int64_t{-2}));
  EXPECT_TRUE(w.set("f_bool", true));
  EXPECT_TRUE(w.set("f_double", 2.5));
  EXPECT_TRUE(w.set("f_float", 0.25f));
  EXPECT_TRUE(w.set("f_string", std::string_view("h\0i", 3)));
  EXPECT_TRUE(w.set("f_level", "HIGH"));
  EXPECT_TRUE(w.set("r_int32", 1));
  EXPECT_TRUE(w.set("r_int32", 2));
  zel::writer_ref child = w.message("child");
  ASSERT_TRUE(child);
  EXPECT_TRUE(child.set("f_string", "inner"));
  EXPECT_FALSE(w.set("no_such_field", 1));
  const std::string bytes(w.bytes());

  zel::reader m(r, "text.All", bytes);
  ASSERT_TRUE(m);
  EXPECT_STREQ(m.type_name(), "text.All");
  EXPECT_EQ(m.int64("f_int64"), -9000000000);
  EXPECT_EQ(m.uint64("f_uint64"), 18000000000000000000u);
  EXPECT_EQ(m.int32("f_int32"), -7);
  EXPECT_EQ(m.uint32("f_uint32"), 4000000000u);
  EXPECT_EQ(m.int32("f_sint32"), -3);
  EXPECT_EQ(m.int64("f_sfixed64"), -2);
  EXPECT_TRUE(m.boolean("f_bool"));
  EXPECT_EQ(m.real("f_double"), 2.5);
  EXPECT_EQ(m.real("f_float"), 0.25);
  EXPECT_EQ(m.string("f_string"), std::string_view("h\0i", 3));
  EXPECT_EQ(m.string("f_level"), "HIGH");
  EXPECT_EQ(m.int32("f_level"), 5);
  ASSERT_EQ(m.size("r_int32"), 2);
  EXPECT_EQ(m.int32("r_int32", 1), 2);
  EXPECT_EQ(m.message("child").string("f_string"), "inner");
  // Absent fields read as defaults; an absent sub-message as an empty one.
  EXPECT_FALSE(m.has("f_fixed32"));
  EXPECT_EQ(m.uint32("f_fixed32"), 0u);
  EXPECT_EQ(m.message("child").message("child").size("f_int32"), 0);
  // The text form is the library printer's.
  const std::string text = m.text();
  EXPECT_NE(text.find("f_level: HIGH\n"), std::string::npos) << text;
  EXPECT_NE(text.find("child {\n  f_string: \"inner\"\n}\n"), std::string::npos) << text;
}

struct Record {
  int32_t id;
  double value;
  zel_slice name;
};

// One overload takes every integer type: long long, long, short, char and
// their unsigned kinds, each read back as the same number.
TEST(ZelHpp, IntegersOfEveryWidthSetTheirValue) {
  zel::registry r = text_schema();
  struct Case {
    const char *name;
    bool (*set)(zel::writer &);
    const char *field;
    int64_t want;
  };
  const Case cases[] = {
      {"long long", [](zel::writer &w) { return w.set("f_int64", 123456789012LL); }, "f_int64", 123456789012},
      {"negative long", [](zel::writer &w) { return w.set("f_int64", -123456789012L); }, "f_int64", -123456789012},
      {"unsigned long long",
       [](zel::writer &w) { return w.set("f_uint64", 18000000000000000000ULL); }, "f_uint64",
       static_cast<int64_t>(18000000000000000000ULL)},
      {"int", [](zel::writer &w) { return w.set("f_int64", -5); }, "f_int64", -5},
      {"unsigned, not sign-extended", [](zel::writer &w) { return w.set("f_int64", 4294967295u); }, "f_int64",
       4294967295},
      {"short", [](zel::writer &w) { return w.set("f_sint64", static_cast<short>(-300)); }, "f_sint64", -300},
      {"signed char", [](zel::writer &w) { return w.set("f_int64", static_cast<signed char>(-1)); }, "f_int64", -1},
      {"uint8_t", [](zel::writer &w) { return w.set("f_int32", uint8_t{255}); }, "f_int32", 255},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    zel::writer w(r, "text.All");
    ASSERT_TRUE(c.set(w)) << r.error_detail();
    zel::reader back(r, "text.All", w.bytes());
    EXPECT_EQ(back.int64(c.field), c.want);
  }
}

// A view longer than INT32_MAX is refused before the library sees it, not
// cut to its low 32 bits (2^32 + 3 bytes used to read as 3). The view is
// never read, so it may reach past the few bytes it starts at.
TEST(ZelHpp, ViewsLongerThanInt32MaxFail) {
  zel::registry r = text_schema();
  static const char bytes[] = "\x28\x07\x28\x07";
  for (const size_t size : {size_t{INT32_MAX} + 1, size_t{1} << 32, (size_t{1} << 32) - 1, (size_t{1} << 32) + 3}) {
    SCOPED_TRACE(size);
    const std::string_view huge(bytes, size);
    zel::writer w(r, "text.All");
    EXPECT_FALSE(w.set("f_string", huge));
    EXPECT_EQ(w.bytes(), "");
    zel::reader m(r, "text.All", huge);
    EXPECT_FALSE(m);
    EXPECT_FALSE(r.add(huge));
    zel::pattern p(r, "text.All", "f_int32 %d f_double %F f_string %s", offsetof(Record, id), offsetof(Record, value),
                   offsetof(Record, name));
    Record record{};
    EXPECT_EQ(p.unpack(huge, &record), -1);
    EXPECT_EQ(zel::raw_text(huge), "");
  }
  // INT32_MAX itself is a length the C API takes.
  EXPECT_TRUE(zel::detail::fits(std::string_view(bytes, size_t{INT32_MAX})));
}

TEST(ZelHpp, AReaderKeepsItsBytesWhenAsked) {
  zel::registry r = text_schema();
  zel::reader kept;
  {
    std::string bytes = "\x28\x07\x4a\x03" "abc";  // f_int32 7, f_string "abc"
    zel::reader m(r, "text.All", zel::own, std::move(bytes));
    kept = std::move(m);
  }
  EXPECT_EQ(kept.int32("f_int32"), 7);
  EXPECT_EQ(kept.string("f_string"), "abc");
}

TEST(ZelHpp, RangesVisitPresentAndDeclaredFields) {
  zel::registry r = text_schema();
  zel::writer w(r, "text.All");
  w.set("f_int32", 1);
  w.set("f_string", "x");
  w.set("text.ext_int32", 3);
  zel::reader m(r, "text.All", w.bytes());
  std::set<std::string> present;
  for (const zel::present_field &f : m.fields()) {
    present.insert(f.name);
    if (std::strcmp(f.name, "f_string") == 0) {
      EXPECT_EQ(f.type, ZEL_TYPE_STRING);
    }
  }
  EXPECT_EQ(present, (std::set<std::string>{"f_int32", "f_string", "text.ext_int32"}));

  std::vector<int32_t> numbers;
  bool extension_seen = false;
  for (const zel_field_info &f : r.fields("text.All")) {
    numbers.push_back(f.number);
    if (f.number == 150) {
      EXPECT_STREQ(f.name, "text.Scope.scoped_level");
      EXPECT_TRUE(f.is_extension);
      extension_seen = true;
    }
  }
  EXPECT_TRUE(extension_seen);
  EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
  EXPECT_EQ(static_cast<int32_t>(numbers.size()), zel_field_count(r.get(), "text.All"));
  EXPECT_EQ(r.fields("no.Such").begin(), r.fields("no.Such").end());
  zel::message_view none;
  EXPECT_EQ(none.fields().begin(), none.fields().end());
}

TEST(ZelHpp, PatternsPackAndUnpackThroughTheWrapper) {
  zel::registry r = text_schema();
  zel::pattern p(r, "text.All", "f_int32 %d f_double %F f_string %s", offsetof(Record, id), offsetof(Record, value),
                 offsetof(Record, name));
  ASSERT_TRUE(p) << r.error();
  Record in{42, 1.5, zel_slice{const_cast<char *>("abc"), 3}};
  char out[64];
  const int32_t n = p.pack(&in, out, sizeof out);
  ASSERT_GT(n, 0);
  EXPECT_EQ(p.pack(&in, out, 2), -1);
  EXPECT_EQ(p.pack_size(&in), n);
  EXPECT_EQ(p.pack(&in), std::string(out, static_cast<size_t>(n)));
  Record back{};
  p.set_default(&back);
  ASSERT_EQ(p.unpack(std::string_view(out, static_cast<size_t>(n)), &back), 0);
  EXPECT_EQ(back.id, 42);
  EXPECT_EQ(back.value, 1.5);
  EXPECT_EQ(std::string(back.name.buffer, static_cast<size_t>(back.name.len)), "abc");
  p.close_arrays(&back);
  zel::pattern bad(r, "text.All", "no_such %d", 0);
  EXPECT_FALSE(bad);
  EXPECT_STRNE(r.error(), "");
}

TEST(ZelHpp, FailuresGiveEmptyHandlesWithoutExceptions) {
  zel::registry r;
  EXPECT_FALSE(r.add(std::string_view("\x0a\x02\x08", 3)));
  EXPECT_STRNE(r.error(), "");
  zel::reader m(r, "no.Such", "");
  EXPECT_FALSE(m);
  EXPECT_STREQ(r.error_detail(), "Proto not found: no message type 'no.Such'");
  EXPECT_STREQ(r.error(), "Proto not found");
  zel::writer w(r, "no.Such");
  EXPECT_FALSE(w);
  EXPECT_EQ(zel::raw_text(std::string_view("\x08\x01", 2)), "1: 1\n");
  EXPECT_EQ(zel::raw_text(std::string_view("\x0e", 1)), "");
}

#ifdef ZEL_HPP_SPAN
TEST(ZelHpp, SpansOfBytesAreInputs) {
  zel::registry r = text_schema();
  const std::byte bytes[] = {std::byte{0x28}, std::byte{0x07}};
  zel::reader m(r, "text.All", zel::bytes(std::span<const std::byte>(bytes)));
  EXPECT_EQ(m.int32("f_int32"), 7);
  const std::vector<unsigned char> raw = {0x08, 0x02};
  EXPECT_EQ(zel::raw_text(zel::bytes(std::span<const unsigned char>(raw))), "1: 2\n");
}
#endif

}  // namespace
