// Tests of the pattern unit: the packed-run decoder, pattern defaults,
// unpack into records, the format compiler and pack from records.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "alloc.h"
#include "array.h"
#include "pattern.h"
#include "wire_builder.h"

using namespace std::literals;

namespace {

// An open counted array that is closed when the test leaves its scope.
struct Array {
  zel_array a;
  Array() { _zelA_open(&a); }
  ~Array() { _zelA_close(&a); }
  int32_t size() const { return a.count; }
  uint64_t u64(int32_t i) const {
    const zel_value *v = _zelA_slots(&a) + i;
    return uint64_t{v->i.hi} << 32 | v->i.low;
  }
  double real(int32_t i) const { return _zelA_slots(&a)[i].real; }
};

// A copy of the bytes in a block of exactly their size, so that AddressSanitizer
// reports any read past the end.
std::unique_ptr<uint8_t[]> exact_copy(std::string_view bytes) {
  std::unique_ptr<uint8_t[]> block(new uint8_t[bytes.size() + (bytes.empty() ? 1 : 0)]);
  std::memcpy(block.get(), bytes.data(), bytes.size());
  return block;
}

int32_t unpack_packed(std::string_view run, int32_t field_type, zel_array *array) {
  auto block = exact_copy(run);
  return _zelP_unpack_packed(block.get(), static_cast<int32_t>(run.size()), field_type, array);
}

// ---- packed-run decoder ----

struct PackedCase {
  const char *name;
  int32_t field_type;
  std::string_view run;
  int32_t result;
  int32_t appended;  // elements in the array afterwards
  bool real;         // compare the real view, otherwise the integer view
  uint64_t ints[9];
  double reals[4];
};

constexpr PackedCase kPackedCases[] = {
    {"int32 three varints", TYPE_INT32, "\x01\x96\x01\x02"sv, 3, 3, false, {1, 150, 2}, {}},
    {"int32 ten-byte negative", TYPE_INT32, "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x01"sv, 1, 1,
     false, {~uint64_t{0}}, {}},
    {"int64 dropped bits of byte 9", TYPE_INT64, "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x7F"sv, 1,
     1, false, {~uint64_t{0}}, {}},
    {"uint64 two to the 32", TYPE_UINT64, "\x80\x80\x80\x80\x10"sv, 1, 1, false,
     {uint64_t{1} << 32}, {}},
    {"uint32 all ones in five bytes", TYPE_UINT32, "\xFF\xFF\xFF\xFF\x0F"sv, 1, 1, false,
     {0xFFFFFFFFu}, {}},
    {"bool", TYPE_BOOL, "\x01\x00\x02"sv, 3, 3, false, {1, 0, 2}, {}},
    {"enum", TYPE_ENUM, "\x05\xAC\x02"sv, 2, 2, false, {5, 300}, {}},
    {"sint32 zigzag sign-extends", TYPE_SINT32, "\x03\x01\x02\xFE\xFF\xFF\xFF\x0F"sv, 4, 4,
     false, {~uint64_t{1}, ~uint64_t{0}, 1, 0x7FFFFFFF}, {}},
    {"sint64 zigzag", TYPE_SINT64, "\x03\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x01\x04"sv, 3, 3,
     false, {~uint64_t{1}, 0x7FFFFFFFFFFFFFFF, 2}, {}},
    // Eight one-byte varints and a five-byte one: the last nine bytes are
    // decoded from the scratch copy.
    {"varint tail from scratch", TYPE_UINT32, "\x01\x02\x03\x04\x05\x06\x07\x08\xFF\xFF\xFF\xFF\x0F"sv,
     9, 9, false, {1, 2, 3, 4, 5, 6, 7, 8, 0xFFFFFFFFu}, {}},
    {"fixed32", TYPE_FIXED32, "\xFF\xFF\xFF\xFF\x01\x00\x00\x00"sv, 2, 2, false,
     {0xFFFFFFFFu, 1}, {}},
    {"sfixed32 negative keeps hi 0", TYPE_SFIXED32, "\xFF\xFF\xFF\xFF"sv, 1, 1, false,
     {0xFFFFFFFFu}, {}},
    {"fixed32 six bytes", TYPE_FIXED32, "\x01\x00\x00\x00\x02\x00"sv, -1, 0, false, {}, {}},
    {"sfixed32 five bytes", TYPE_SFIXED32, "\x01\x00\x00\x00\x02"sv, -1, 0, false, {}, {}},
    {"fixed64", TYPE_FIXED64, "\x01\x02\x03\x04\x05\x06\x07\x08"sv, 1, 1, false,
     {0x0807060504030201}, {}},
    {"sfixed64 minus one", TYPE_SFIXED64, "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"sv, 1, 1, false,
     {~uint64_t{0}}, {}},
    {"fixed64 twelve bytes", TYPE_FIXED64, "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C"sv,
     -1, 0, false, {}, {}},
    {"double", TYPE_DOUBLE, "\x00\x00\x00\x00\x00\x00\xF8\x3F\x00\x00\x00\x00\x00\x00\x00\x80"sv,
     2, 2, true, {}, {1.5, -0.0}},
    {"double seven bytes", TYPE_DOUBLE, "\x00\x00\x00\x00\x00\x00\xF8"sv, -1, 0, true, {}, {}},
    {"float widened", TYPE_FLOAT, "\xCD\xCC\xCC\x3D\x00\x00\xC0\xBF"sv, 2, 2, true, {},
     {double{0.1f}, -1.5}},
    {"float three bytes", TYPE_FLOAT, "\x00\x00\x80"sv, -1, 0, true, {}, {}},
    // Failures part-way keep what was appended before them.
    {"cut varint", TYPE_INT32, "\x07\x96"sv, -1, 1, false, {7}, {}},
    {"cut varint in the last nine bytes", TYPE_INT64, "\x07\x80\x80\x80\x80\x80\x80\x80\x80\x80"sv,
     -1, 1, false, {7}, {}},
    {"over-long varint", TYPE_INT64,
     "\x07\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x00"sv, -1, 1, false, {7}, {}},
    {"over-long varint at the end", TYPE_UINT64, "\x07\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80"sv,
     -1, 1, false, {7}, {}},
    {"string", TYPE_STRING, "\x01\x02"sv, -1, 0, false, {}, {}},
    {"bytes", TYPE_BYTES, "\x01"sv, -1, 0, false, {}, {}},
    {"message", TYPE_MESSAGE, "\x08\x01"sv, -1, 0, false, {}, {}},
    {"group", TYPE_GROUP, "\x01"sv, -1, 0, false, {}, {}},
    {"type 0", 0, "\x01"sv, -1, 0, false, {}, {}},
    {"type 19", 19, "\x01"sv, -1, 0, false, {}, {}},
};

TEST(PackedRun, DecodesEachFamily) {
  for (const PackedCase &c : kPackedCases) {
    SCOPED_TRACE(c.name);
    Array array;
    EXPECT_EQ(unpack_packed(c.run, c.field_type, &array.a), c.result);
    ASSERT_EQ(array.size(), c.appended);
    for (int32_t i = 0; i < c.appended; ++i) {
      if (c.real) {
        EXPECT_EQ(std::bit_cast<uint64_t>(array.real(i)), std::bit_cast<uint64_t>(c.reals[i]))
            << "element " << i;
      } else {
        EXPECT_EQ(array.u64(i), c.ints[i]) << "element " << i;
      }
    }
  }
}

TEST(PackedRun, EmptyRunAppendsNothingForPackableTypes) {
  for (int32_t type = 0; type <= 19; ++type) {
    SCOPED_TRACE(type);
    const bool packable = type >= 1 && type <= 18 && type != TYPE_STRING && type != TYPE_GROUP &&
                          type != TYPE_MESSAGE && type != TYPE_BYTES;
    Array array;
    EXPECT_EQ(unpack_packed(""sv, type, &array.a), packable ? 0 : -1);
    EXPECT_EQ(array.size(), 0);
  }
}

TEST(PackedRun, AppendsAfterExistingElementsAndGrows) {
  Array array;
  zel_value first{};
  first.i.low = 99;
  _zelA_push(&array.a, &first);
  // 30 varints, so the run is read in place until its last nine bytes.
  std::string run;
  for (int i = 0; i < 30; ++i) run += static_cast<char>(i);
  ASSERT_EQ(unpack_packed(run, TYPE_UINT32, &array.a), 30);
  ASSERT_EQ(array.size(), 31);
  EXPECT_EQ(array.u64(0), 99u);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(array.u64(i + 1), static_cast<uint64_t>(i));
  // A fixed-width run of 20 elements onto the same array.
  std::string fixed;
  for (int i = 0; i < 20; ++i) fixed += std::string("\x00\x00\x00", 3) + static_cast<char>(i);
  ASSERT_EQ(unpack_packed(fixed, TYPE_FIXED32, &array.a), 20);
  ASSERT_EQ(array.size(), 51);
  EXPECT_EQ(array.u64(50), uint64_t{19} << 24);
}

}  // namespace
