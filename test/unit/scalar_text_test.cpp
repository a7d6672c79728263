// The scalar rules the text parsers share: integers by base and by the range
// of each field type, and UTF-8 written from code points and checked.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "scalar_text.h"
#include "wire.h"

namespace {

TEST(ScalarText, UnsignedReadsEachBaseUpToTheLimit) {
  struct Row {
    const char *digits;
    int base;
    uint64_t max;
    bool ok;
    uint64_t value;
  };
  const Row rows[] = {
      {"0", 10, 0, true, 0},
      {"18446744073709551615", 10, UINT64_MAX, true, UINT64_MAX},
      {"18446744073709551616", 10, UINT64_MAX, false, 0},
      {"99999999999999999999", 10, UINT64_MAX, false, 0},
      {"ffffffffffffffff", 16, UINT64_MAX, true, UINT64_MAX},
      {"FfFf", 16, UINT64_MAX, true, 0xFFFF},
      {"10000000000000000", 16, UINT64_MAX, false, 0},
      {"1777777777777777777777", 8, UINT64_MAX, true, UINT64_MAX},
      {"2000000000000000000000", 8, UINT64_MAX, false, 0},
      {"1", 10, 1, true, 1},
      {"2", 10, 1, false, 0},
      {"10", 10, 9, false, 0},
      {"8", 8, UINT64_MAX, false, 0},
      {"g", 16, UINT64_MAX, false, 0},
      {"1a", 10, UINT64_MAX, false, 0},
      {"", 10, UINT64_MAX, false, 0},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.digits);
    uint64_t v = 12345;
    EXPECT_EQ(_zelI_unsigned(r.digits, std::strlen(r.digits), r.base, r.max, &v), r.ok);
    if (r.ok) {
      EXPECT_EQ(v, r.value);
    }
  }
}

TEST(ScalarText, FitKeepsEachTypeInItsRange) {
  struct Row {
    const char *name;
    int32_t type;
    bool negative;
    uint64_t magnitude;
    bool ok;
    uint64_t bits;
  };
  constexpr uint64_t T31 = uint64_t{1} << 31, T63 = uint64_t{1} << 63;
  const Row rows[] = {
      {"int32 max", TYPE_INT32, false, T31 - 1, true, T31 - 1},
      {"int32 above", TYPE_INT32, false, T31, false, 0},
      {"int32 min sign-extended", TYPE_INT32, true, T31, true, 0xFFFFFFFF80000000},
      {"int32 below", TYPE_INT32, true, T31 + 1, false, 0},
      {"sint32 min", TYPE_SINT32, true, T31, true, 0xFFFFFFFF80000000},
      {"sfixed32 -1", TYPE_SFIXED32, true, 1, true, UINT64_MAX},
      {"enum below int32", TYPE_ENUM, true, T31 + 1, false, 0},
      {"int64 min", TYPE_INT64, true, T63, true, T63},
      {"int64 above", TYPE_SINT64, false, T63, false, 0},
      {"sfixed64 max", TYPE_SFIXED64, false, T63 - 1, true, T63 - 1},
      {"uint32 max", TYPE_UINT32, false, UINT32_MAX, true, UINT32_MAX},
      {"fixed32 above", TYPE_FIXED32, false, uint64_t{UINT32_MAX} + 1, false, 0},
      {"uint32 negative", TYPE_UINT32, true, 1, false, 0},
      {"uint64 max", TYPE_UINT64, false, UINT64_MAX, true, UINT64_MAX},
      {"minus zero fits fixed64", TYPE_FIXED64, true, 0, true, 0},
      {"bool 1", TYPE_BOOL, false, 1, true, 1},
      {"bool 2", TYPE_BOOL, false, 2, false, 0},
      {"double takes no integer", TYPE_DOUBLE, false, 1, false, 0},
      {"string takes no integer", TYPE_STRING, false, 1, false, 0},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    uint64_t bits = 7;
    EXPECT_EQ(_zelI_fit(r.type, r.negative, r.magnitude, &bits), r.ok);
    if (r.ok) {
      EXPECT_EQ(bits, r.bits);
    }
  }
}

TEST(ScalarText, Utf8WrittenAndChecked) {
  struct Row {
    uint32_t code;
    const char *bytes;
  };
  const Row rows[] = {
      {0x24, "\x24"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0x20AC, "\xE2\x82\xAC"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0x1FFFFF, "\xF7\xBF\xBF\xBF"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.code);
    char out[4];
    const int n = _zelI_put_utf8(r.code, out);
    EXPECT_EQ(std::string(out, static_cast<size_t>(n)), r.bytes);
    EXPECT_EQ(_zelI_valid_utf8(out, static_cast<size_t>(n)), r.code <= 0x10FFFF);
    // Read back as one sequence, with the bytes after it left alone; cut by
    // one byte it is none.
    const std::string padded = std::string(out, static_cast<size_t>(n)) + "\x80";
    uint32_t code = 0;
    EXPECT_EQ(_zelI_utf8_sequence(padded.data(), padded.size(), &code),
              r.code <= 0x10FFFF ? static_cast<size_t>(n) : 0);
    if (r.code <= 0x10FFFF) {
      EXPECT_EQ(code, r.code);
    }
    EXPECT_EQ(_zelI_utf8_sequence(out, static_cast<size_t>(n) - 1, &code), 0u);
  }
  char out[4];
  EXPECT_EQ(_zelI_put_utf8(0x200000, out), 0);

  struct Check {
    const char *name;
    std::string bytes;
    bool valid;
  };
  const Check checks[] = {
      {"empty", "", true},
      {"ascii with a zero byte", std::string("a\0b", 3), true},
      {"mixed", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true},
      {"lone continuation", "\x80", false},
      {"overlong two bytes", "\xC0\xAF", false},
      {"overlong three bytes", "\xE0\x80\xAF", false},
      {"overlong four bytes", "\xF0\x80\x80\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false},
      {"F5 lead byte", "\xF5\x80\x80\x80", false},
      {"cut short", "\xE2\x82", false},
      {"bad continuation", "\xE2\x28\xAC", false},
      {"bad last continuation", "\xF0\x9F\x98\x28", false},
  };
  for (const Check &c : checks) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(_zelI_valid_utf8(c.bytes.data(), c.bytes.size()), c.valid);
  }
}

}  // namespace
