// Tests of the pattern unit: the packed-run decoder, pattern defaults,
// unpack into records, the format compiler and pack from records.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "alloc.h"
#include "array.h"
#include "pattern.h"
#include "proto.h"
#include "support/handles.h"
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
    {"int32 ten-byte negative",
     TYPE_INT32,
     "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x01"sv,
     1,
     1,
     false,
     {~uint64_t{0}},
     {}},
    {"int64 dropped bits of byte 9",
     TYPE_INT64,
     "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x7F"sv,
     1,
     1,
     false,
     {~uint64_t{0}},
     {}},
    {"uint64 two to the 32",
     TYPE_UINT64,
     "\x80\x80\x80\x80\x10"sv,
     1,
     1,
     false,
     {uint64_t{1} << 32},
     {}},
    {"uint32 all ones in five bytes",
     TYPE_UINT32,
     "\xFF\xFF\xFF\xFF\x0F"sv,
     1,
     1,
     false,
     {0xFFFFFFFFu},
     {}},
    {"bool", TYPE_BOOL, "\x01\x00\x02"sv, 3, 3, false, {1, 0, 2}, {}},
    {"enum", TYPE_ENUM, "\x05\xAC\x02"sv, 2, 2, false, {5, 300}, {}},
    {"sint32 zigzag sign-extends",
     TYPE_SINT32,
     "\x03\x01\x02\xFE\xFF\xFF\xFF\x0F"sv,
     4,
     4,
     false,
     {~uint64_t{1}, ~uint64_t{0}, 1, 0x7FFFFFFF},
     {}},
    {"sint64 zigzag",
     TYPE_SINT64,
     "\x03\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x01\x04"sv,
     3,
     3,
     false,
     {~uint64_t{1}, 0x7FFFFFFFFFFFFFFF, 2},
     {}},
    // Eight one-byte varints and a five-byte one: the last nine bytes are
    // decoded from the scratch copy.
    {"varint tail from scratch",
     TYPE_UINT32,
     "\x01\x02\x03\x04\x05\x06\x07\x08\xFF\xFF\xFF\xFF\x0F"sv,
     9,
     9,
     false,
     {1, 2, 3, 4, 5, 6, 7, 8, 0xFFFFFFFFu},
     {}},
    {"fixed32",
     TYPE_FIXED32,
     "\xFF\xFF\xFF\xFF\x01\x00\x00\x00"sv,
     2,
     2,
     false,
     {0xFFFFFFFFu, 1},
     {}},
    {"sfixed32 negative keeps hi 0",
     TYPE_SFIXED32,
     "\xFF\xFF\xFF\xFF"sv,
     1,
     1,
     false,
     {0xFFFFFFFFu},
     {}},
    {"fixed32 six bytes", TYPE_FIXED32, "\x01\x00\x00\x00\x02\x00"sv, -1, 0, false, {}, {}},
    {"sfixed32 five bytes", TYPE_SFIXED32, "\x01\x00\x00\x00\x02"sv, -1, 0, false, {}, {}},
    {"fixed64",
     TYPE_FIXED64,
     "\x01\x02\x03\x04\x05\x06\x07\x08"sv,
     1,
     1,
     false,
     {0x0807060504030201},
     {}},
    {"sfixed64 minus one",
     TYPE_SFIXED64,
     "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"sv,
     1,
     1,
     false,
     {~uint64_t{0}},
     {}},
    {"fixed64 twelve bytes",
     TYPE_FIXED64,
     "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C"sv,
     -1,
     0,
     false,
     {},
     {}},
    {"double",
     TYPE_DOUBLE,
     "\x00\x00\x00\x00\x00\x00\xF8\x3F\x00\x00\x00\x00\x00\x00\x00\x80"sv,
     2,
     2,
     true,
     {},
     {1.5, -0.0}},
    {"double seven bytes", TYPE_DOUBLE, "\x00\x00\x00\x00\x00\x00\xF8"sv, -1, 0, true, {}, {}},
    {"float widened",
     TYPE_FLOAT,
     "\xCD\xCC\xCC\x3D\x00\x00\xC0\xBF"sv,
     2,
     2,
     true,
     {},
     {double{0.1f}, -1.5}},
    {"float three bytes", TYPE_FLOAT, "\x00\x00\x80"sv, -1, 0, true, {}, {}},
    // Failures part-way keep what was appended before them.
    {"cut varint", TYPE_INT32, "\x07\x96"sv, -1, 1, false, {7}, {}},
    {"cut varint in the last nine bytes",
     TYPE_INT64,
     "\x07\x80\x80\x80\x80\x80\x80\x80\x80\x80"sv,
     -1,
     1,
     false,
     {7},
     {}},
    {"over-long varint",
     TYPE_INT64,
     "\x07\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x00"sv,
     -1,
     1,
     false,
     {7},
     {}},
    {"over-long varint at the end",
     TYPE_UINT64,
     "\x07\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80"sv,
     -1,
     1,
     false,
     {7},
     {}},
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

// ---- hand-built patterns ----

Pattern hand_pattern(zel_registry *registry, std::initializer_list<pattern_field> entries) {
  Pattern pattern(_zelP_new(registry, static_cast<int32_t>(entries.size())));
  int32_t i = 0;
  for (const pattern_field &e : entries) pattern->fields[i++] = e;
  return pattern;
}

zel_value int_value(uint64_t v) {
  zel_value value{};
  value.i.low = static_cast<uint32_t>(v);
  value.i.hi = static_cast<uint32_t>(v >> 32);
  return value;
}
zel_value real_value(double d) {
  zel_value value{};
  value.real = d;
  return value;
}
zel_value slice_value(const char *text) {
  zel_value value{};
  value.s.buffer = const_cast<char *>(text);
  value.s.len = static_cast<int32_t>(std::strlen(text));
  return value;
}
// An enum default {id, name} whose other bytes are all ones, so that a slot
// that read beyond the number would show it.
zel_value enum_value(int32_t id, const char *name) {
  zel_value value;
  std::memset(&value, 0xFF, sizeof value);
  value.e.id = id;
  value.e.name = name;
  return value;
}

template <class T>
T load(const uint8_t *p) {
  T value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

std::string bytes_hex(uint64_t v, int n) {
  uint8_t b[8];
  std::memcpy(b, &v, 8);
  return hex(b, static_cast<size_t>(n));
}

// A record of bytes filled with 0xAA, so that bytes a call did not write stay
// recognisable; slots sit at odd offsets on purpose.
struct Record {
  std::vector<uint8_t> bytes;
  explicit Record(size_t size = 256) : bytes(size, 0xAA) {}
  uint8_t *data() { return bytes.data(); }
  uint8_t *at(int32_t offset) { return bytes.data() + offset; }
  std::string hex_at(int32_t offset, int n) { return hex(at(offset), static_cast<size_t>(n)); }
  bool untouched(int32_t from, int32_t to) const {
    for (int32_t i = from; i < to; ++i) {
      if (bytes[static_cast<size_t>(i)] != 0xAA) return false;
    }
    return true;
  }
  zel_array array_at(int32_t offset) { return load<zel_array>(at(offset)); }
};

class PatternTest : public testing::Test {
 protected:
  zel_registry registry_{nullptr, nullptr, nullptr};
  std::string error() { return zel_error(&registry_); }
  std::string take_error() { return zel_error(&registry_); }
};

// ---- defaults ----

struct DefaultCase {
  const char *name;
  int32_t field_type;
  int32_t ctype;
  zel_value def;
  std::string_view slot;  // hex of the slot's bytes afterwards; "" for nothing written
};

const DefaultCase kDefaultCases[] = {
    {"int32", TYPE_INT32, CTYPE_INT32, int_value(0x12345678), "78 56 34 12"},
    {"int64", TYPE_INT64, CTYPE_INT64, int_value(0x0000000200000001), "01 00 00 00 02 00 00 00"},
    {"bool from 256", TYPE_INT32, CTYPE_BOOL, int_value(256), "01"},
    {"bool from hi only", TYPE_INT64, CTYPE_BOOL, int_value(uint64_t{1} << 32), "00"},
    {"int8 from 300", TYPE_INT32, CTYPE_INT8, int_value(300), "2C"},
    {"int16 from 300", TYPE_INT32, CTYPE_INT16, int_value(300), "2C 01"},
    {"int16 from 0x12345", TYPE_UINT32, CTYPE_INT16, int_value(0x12345), "45 23"},
    {"double", TYPE_DOUBLE, CTYPE_DOUBLE, real_value(0.1), "9A 99 99 99 99 99 B9 3F"},
    {"float from double 0.1", TYPE_DOUBLE, CTYPE_FLOAT, real_value(0.1), "CD CC CC 3D"},
    {"enum into int64", TYPE_ENUM, CTYPE_INT64, enum_value(7, "SEVEN"), "07 00 00 00 00 00 00 00"},
    {"negative enum into int64", TYPE_ENUM, CTYPE_INT64, enum_value(-1, "M"),
     "FF FF FF FF 00 00 00 00"},
    {"enum into int16", TYPE_ENUM, CTYPE_INT16, enum_value(0x10005, "X"), "05 00"},
    {"enum into int8", TYPE_ENUM, CTYPE_INT8, enum_value(0x102, "X"), "02"},
    {"enum into int32", TYPE_ENUM, CTYPE_INT32, enum_value(-2, "X"), "FE FF FF FF"},
    {"unregistered enum", TYPE_ENUM, CTYPE_INT32, enum_value(0, nullptr), "00 00 00 00"},
    {"kind 0 writes nothing", TYPE_INT32, 0, int_value(5), ""},
    {"kind 5 writes nothing", TYPE_INT32, 5, int_value(5), ""},
};

TEST_F(PatternTest, DefaultsFillTheirSlotInEachKindAndNothingAround) {
  for (const DefaultCase &c : kDefaultCases) {
    SCOPED_TRACE(c.name);
    auto pattern = hand_pattern(&registry_, {{1, 3, c.field_type, c.ctype, FIELD_OPTIONAL, c.def}});
    Record record(32);
    zel_pattern_set_default(pattern.get(), record.data());
    const int n = static_cast<int>((c.slot.size() + 1) / 3);
    if (n > 0) {
      EXPECT_EQ(record.hex_at(3, n), c.slot);
    }
    EXPECT_TRUE(record.untouched(0, 3));
    EXPECT_TRUE(record.untouched(3 + n, 32));
  }
}

TEST_F(PatternTest, DefaultSliceAndArraySlots) {
  static const char empty[] = "";
  auto pattern = hand_pattern(
      &registry_, {
                      {1, 1, TYPE_STRING, CTYPE_SLICE, FIELD_OPTIONAL, slice_value(empty)},
                      {2, 17, TYPE_BYTES, CTYPE_SLICE, FIELD_OPTIONAL, slice_value("abc")},
                      {3, 35, TYPE_INT32, CTYPE_ARRAY, FIELD_REPEATED, int_value(9)},
                      {4, 99, TYPE_INT32, CTYPE_PACKED, FIELD_PACKED, int_value(9)},
                  });
  Record record;
  zel_pattern_set_default(pattern.get(), record.data());
  const zel_slice s1 = load<zel_slice>(record.at(1));
  EXPECT_EQ(s1.buffer, empty);  // an empty text, not a null pointer
  EXPECT_EQ(s1.len, 0);
  const zel_slice s2 = load<zel_slice>(record.at(17));
  EXPECT_STREQ(s2.buffer, "abc");
  EXPECT_EQ(s2.len, 3);
  for (int32_t offset : {35, 99}) {
    zel_array array = record.array_at(offset);
    EXPECT_EQ(array.count, 0);
    EXPECT_EQ(array.heap, nullptr);
  }
  const int32_t before = _g;
  zel_pattern_close_arrays(pattern.get(), record.data());
  zel_pattern_close_arrays(pattern.get(), record.data());
  EXPECT_EQ(_g, before);
  // Closing touches array slots only.
  EXPECT_EQ(load<zel_slice>(record.at(17)).len, 3);
}

TEST_F(PatternTest, EmptyPatternChangesNothing) {
  Pattern pattern(_zelP_new(&registry_, 0));
  EXPECT_EQ(pattern->count, 0);
  EXPECT_EQ(pattern->registry, &registry_);
  Record record(16);
  zel_pattern_set_default(pattern.get(), record.data());
  zel_pattern_close_arrays(pattern.get(), record.data());
  EXPECT_TRUE(record.untouched(0, 16));
  const std::string input = Wire().varint(1, 5).str();
  const zel_slice slice = slice_of(input);
  EXPECT_EQ(zel_pattern_unpack(pattern.get(), &slice, record.data()), 0);
  EXPECT_TRUE(record.untouched(0, 16));
  zel_pattern_delete(nullptr);
}

TEST_F(PatternTest, NewPatternIsZeroFilled) {
  Pattern pattern(_zelP_new(&registry_, 3));
  // Zero bytes, padding included: a value-initialised entry need not have
  // zero padding, so it cannot stand for them.
  unsigned char zero[sizeof(pattern_field)] = {};
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(std::memcmp(&pattern->fields[i], zero, sizeof zero), 0);
  }
}

// ---- unpack: every field type into every valid kind ----

// One atom of field 1 and the value form it must give.
struct ScalarCase {
  const char *name;
  int32_t field_type;
  std::string wire;
  uint64_t value;  // the integer view (or the bits of the double)
};

const ScalarCase kIntegerCases[] = {
    {"int32 300", TYPE_INT32, Wire().varint(1, 300).str(), 300},
    {"int32 ten-byte -1", TYPE_INT32, Wire().varint(1, ~uint64_t{0}).str(), ~uint64_t{0}},
    {"int64 two to the 32", TYPE_INT64, Wire().varint(1, uint64_t{1} << 32).str(),
     uint64_t{1} << 32},
    {"uint32 all ones", TYPE_UINT32, Wire().varint(1, 0xFFFFFFFF).str(), 0xFFFFFFFF},
    {"uint64", TYPE_UINT64, Wire().varint(1, 0x123456789ABC).str(), 0x123456789ABC},
    {"bool", TYPE_BOOL, Wire().varint(1, 1).str(), 1},
    {"enum", TYPE_ENUM, Wire().varint(1, 0x10203).str(), 0x10203},
    {"fixed32", TYPE_FIXED32, Wire().fixed32(1, 0xDEADBEEF).str(), 0xDEADBEEF},
    {"sfixed32 -2 keeps hi 0", TYPE_SFIXED32, Wire().fixed32(1, 0xFFFFFFFE).str(), 0xFFFFFFFE},
    {"fixed64", TYPE_FIXED64, Wire().fixed64(1, 0x0102030405060708).str(), 0x0102030405060708},
    {"sfixed64 -2", TYPE_SFIXED64, Wire().fixed64(1, ~uint64_t{1}).str(), ~uint64_t{1}},
    {"sint32 1 is -1", TYPE_SINT32, Wire().varint(1, 1).str(), ~uint64_t{0}},
    {"sint32 4 is 2", TYPE_SINT32, Wire().varint(1, 4).str(), 2},
    {"sint64 3 is -2", TYPE_SINT64, Wire().varint(1, 3).str(), ~uint64_t{1}},
    {"int32 sent as fixed32", TYPE_INT32, Wire().fixed32(1, 77).str(), 77},
};

// The bytes an unpacked integer leaves in a slot of each kind, as hex: its
// low bytes little-endian to the slot's width, a boolean as 00 or 01.
std::string integer_slot_hex(int32_t ctype, uint64_t v) {
  switch (ctype) {
    case CTYPE_INT32:
      return bytes_hex(v, 4);
    case CTYPE_INT64:
      return bytes_hex(v, 8);
    case CTYPE_BOOL:
      return static_cast<uint32_t>(v) != 0 ? "01" : "00";
    case CTYPE_INT8:
      return bytes_hex(v, 1);
    case CTYPE_INT16:
      return bytes_hex(v, 2);
    case CTYPE_SLICE:
      return bytes_hex(v, 8);
    default:
      return "?";
  }
}

TEST_F(PatternTest, UnpacksIntegerTypesIntoEveryKind) {
  for (const ScalarCase &c : kIntegerCases) {
    for (int32_t ctype :
         {CTYPE_INT32, CTYPE_INT64, CTYPE_BOOL, CTYPE_INT8, CTYPE_INT16, CTYPE_SLICE}) {
      SCOPED_TRACE(std::string(c.name) + " into kind " + std::to_string(ctype));
      auto pattern = hand_pattern(&registry_, {{1, 5, c.field_type, ctype, FIELD_OPTIONAL, {}}});
      Record record(32);
      const zel_slice input = slice_of(c.wire);
      ASSERT_EQ(zel_pattern_unpack(pattern.get(), &input, record.data()), 0);
      const std::string expected = integer_slot_hex(ctype, c.value);
      const int n = static_cast<int>((expected.size() + 1) / 3);
      EXPECT_EQ(record.hex_at(5, n), expected);
      EXPECT_TRUE(record.untouched(0, 5));
      EXPECT_TRUE(record.untouched(5 + n, 32));
    }
    for (int32_t ctype : {CTYPE_ARRAY, CTYPE_PACKED}) {
      SCOPED_TRACE(std::string(c.name) + " into array kind " + std::to_string(ctype));
      const int32_t label = ctype == CTYPE_ARRAY ? FIELD_REPEATED : FIELD_PACKED;
      auto pattern = hand_pattern(&registry_, {{1, 5, c.field_type, ctype, label, {}}});
      Record record(80);
      const zel_slice input = slice_of(c.wire);
      ASSERT_EQ(zel_pattern_unpack(pattern.get(), &input, record.data()), 0);
      zel_array array = record.array_at(5);
      ASSERT_EQ(zel_array_size(&array), 1);
      uint32_t hi = 0;
      const uint32_t low = zel_array_integer(&array, 0, &hi);
      EXPECT_EQ(uint64_t{hi} << 32 | low, c.value);
      zel_pattern_close_arrays(pattern.get(), record.data());
    }
    for (int32_t ctype : {int32_t{CTYPE_DOUBLE}, int32_t{CTYPE_FLOAT}, int32_t{0}, int32_t{5}}) {
      SCOPED_TRACE(std::string(c.name) + " refused by kind " + std::to_string(ctype));
      auto pattern = hand_pattern(&registry_, {{1, 5, c.field_type, ctype, FIELD_OPTIONAL, {}}});
      Record record(32);
      const zel_slice input = slice_of(c.wire);
      EXPECT_EQ(zel_pattern_unpack(pattern.get(), &input, record.data()), -1);
      EXPECT_EQ(error(), "Pattern unpack field error");
      EXPECT_TRUE(record.untouched(0, 32));
    }
  }
}

TEST_F(PatternTest, UnpacksRealTypes) {
  const std::string d = Wire().dbl(1, 0.1).str();
  const std::string f = Wire().flt(1, 0.1f).str();
  struct Case {
    const char *name;
    int32_t field_type;
    const std::string &wire;
    int32_t ctype;
    std::string slot;  // hex; "" when the store fails
  } cases[] = {
      {"double into double", TYPE_DOUBLE, d, CTYPE_DOUBLE,
       bytes_hex(std::bit_cast<uint64_t>(0.1), 8)},
      {"double into float", TYPE_DOUBLE, d, CTYPE_FLOAT, "CD CC CC 3D"},
      {"double into slice", TYPE_DOUBLE, d, CTYPE_SLICE,
       bytes_hex(std::bit_cast<uint64_t>(0.1), 8)},
      {"float into float", TYPE_FLOAT, f, CTYPE_FLOAT, "CD CC CC 3D"},
      {"float into double", TYPE_FLOAT, f, CTYPE_DOUBLE,
       bytes_hex(std::bit_cast<uint64_t>(double{0.1f}), 8)},
      {"float into slice", TYPE_FLOAT, f, CTYPE_SLICE,
       bytes_hex(std::bit_cast<uint64_t>(double{0.1f}), 8)},
      {"double into int32", TYPE_DOUBLE, d, CTYPE_INT32, ""},
      {"double into int64", TYPE_DOUBLE, d, CTYPE_INT64, ""},
      {"float into bool", TYPE_FLOAT, f, CTYPE_BOOL, ""},
      {"float into int16", TYPE_FLOAT, f, CTYPE_INT16, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    auto pattern = hand_pattern(&registry_, {{1, 7, c.field_type, c.ctype, FIELD_OPTIONAL, {}}});
    Record record(32);
    const zel_slice input = slice_of(c.wire);
    if (c.slot.empty()) {
      EXPECT_EQ(zel_pattern_unpack(pattern.get(), &input, record.data()), -1);
      EXPECT_TRUE(record.untouched(0, 32));
      continue;
    }
    ASSERT_EQ(zel_pattern_unpack(pattern.get(), &input, record.data()), 0);
    const int n = static_cast<int>((c.slot.size() + 1) / 3);
    EXPECT_EQ(record.hex_at(7, n), c.slot);
    EXPECT_TRUE(record.untouched(7 + n, 32));
  }
  // Array elements are in the real view, floats widened.
  auto pattern = hand_pattern(&registry_, {{1, 3, TYPE_FLOAT, CTYPE_ARRAY, FIELD_REPEATED, {}}});
  Record record(80);
  const std::string two = f + Wire().flt(1, -2.5f).str();
  const zel_slice input = slice_of(two);
  ASSERT_EQ(zel_pattern_unpack(pattern.get(), &input, record.data()), 0);
  zel_array array = record.array_at(3);
  ASSERT_EQ(zel_array_size(&array), 2);
  EXPECT_EQ(zel_array_real(&array, 0), double{0.1f});
  EXPECT_EQ(zel_array_real(&array, 1), -2.5);
  zel_pattern_close_arrays(pattern.get(), record.data());
}

TEST_F(PatternTest, UnpacksSlicesIntoTheInput) {
  const std::string inner = Wire().varint(1, 150).str();
  const std::string wire = Wire()
                               .bytes(1, "text")
                               .bytes(2, std::string("\x00\x01", 2))
                               .message(3, Wire().varint(1, 150))
                               .bytes(4, "")
                               .str();
  auto pattern =
      hand_pattern(&registry_, {
                                   {1, 1, TYPE_STRING, CTYPE_SLICE, FIELD_OPTIONAL, {}},
                                   {2, 17, TYPE_BYTES, CTYPE_SLICE, FIELD_OPTIONAL, {}},
                                   {3, 33, TYPE_MESSAGE, CTYPE_SLICE, FIELD_OPTIONAL, {}},
                                   {4, 49, TYPE_STRING, CTYPE_SLICE, FIELD_OPTIONAL, {}},
                               });
  Record record(80);
  const zel_slice input = slice_of(wire);
  ASSERT_EQ(zel_pattern_unpack(pattern.get(), &input, record.data()), 0);
  const zel_slice s1 = load<zel_slice>(record.at(1));
  EXPECT_EQ(s1.buffer, input.buffer + 2);  // not copied
  EXPECT_EQ(std::string(s1.buffer, static_cast<size_t>(s1.len)), "text");
  const zel_slice s2 = load<zel_slice>(record.at(17));
  EXPECT_EQ(std::string(s2.buffer, static_cast<size_t>(s2.len)), std::string("\x00\x01", 2));
  const zel_slice s3 = load<zel_slice>(record.at(33));
  EXPECT_EQ(std::string(s3.buffer, static_cast<size_t>(s3.len)), inner);  // undecoded
  const zel_slice s4 = load<zel_slice>(record.at(49));
  EXPECT_EQ(s4.len, 0);
  EXPECT_NE(s4.buffer, nullptr);
}

TEST_F(PatternTest, RefusedAtomsAreFieldErrors) {
  struct Case {
    const char *name;
    int32_t field_type;
    int32_t ctype;
    int32_t label;
    std::string wire;
  } cases[] = {
      {"string as varint", TYPE_STRING, CTYPE_SLICE, FIELD_OPTIONAL, Wire().varint(1, 1).str()},
      {"bytes as fixed32", TYPE_BYTES, CTYPE_SLICE, FIELD_OPTIONAL, Wire().fixed32(1, 1).str()},
      {"message as fixed64", TYPE_MESSAGE, CTYPE_SLICE, FIELD_OPTIONAL, Wire().fixed64(1, 1).str()},
      {"repeated string as varint", TYPE_STRING, CTYPE_ARRAY, FIELD_REPEATED,
       Wire().varint(1, 1).str()},
      // Words that would overflow as offsets (a fuzz finding: no slice is
      // made of them).
      {"repeated string as a wide varint", TYPE_STRING, CTYPE_ARRAY, FIELD_REPEATED,
       Wire().varint(1, 0x8080808064000000).str()},
      {"group", TYPE_GROUP, CTYPE_INT32, FIELD_OPTIONAL, Wire().varint(1, 1).str()},
      {"group into array", TYPE_GROUP, CTYPE_ARRAY, FIELD_REPEATED, Wire().bytes(1, "\x01").str()},
      {"unknown type 19", 19, CTYPE_INT32, FIELD_OPTIONAL, Wire().varint(1, 1).str()},
      {"packed fixed32 run of 6 bytes", TYPE_FIXED32, CTYPE_PACKED, FIELD_PACKED,
       Wire().bytes(1, "123456").str()},
      {"packed string as varint", TYPE_STRING, CTYPE_PACKED, FIELD_PACKED,
       Wire().varint(1, 1).str()},
      {"packed run with a cut varint", TYPE_INT32, CTYPE_PACKED, FIELD_PACKED,
       Wire().bytes(1, "\x01\x80").str()},
      {"repeated run with a cut varint", TYPE_INT32, CTYPE_ARRAY, FIELD_REPEATED,
       Wire().bytes(1, "\x01\x80").str()},
      // A length-delimited atom's words are offsets, never a number's value.
      {"int32 as length-delimited", TYPE_INT32, CTYPE_INT32, FIELD_OPTIONAL,
       Wire().bytes(1, "\x01").str()},
      {"double as length-delimited", TYPE_DOUBLE, CTYPE_DOUBLE, FIELD_OPTIONAL,
       Wire().bytes(1, "12345678").str()},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    auto pattern = hand_pattern(&registry_, {{1, 0, c.field_type, c.ctype, c.label, {}}});
    alignas(zel_array) uint8_t record[64];
    std::memset(record, 0xAA, sizeof record);
    const zel_slice input = slice_of(c.wire);
    const int32_t before = _g;
    EXPECT_EQ(zel_pattern_unpack(pattern.get(), &input, record), -1);
    EXPECT_EQ(take_error(), std::string("Pattern unpack field error"));
    EXPECT_EQ(_g, before);
  }
}

// ---- unpack: arrays, occurrences, failures ----

TEST_F(PatternTest, RepeatedAndPackedArraysGrowBeyondTwo) {
  auto pattern =
      hand_pattern(&registry_, {
                                   {1, 1, TYPE_STRING, CTYPE_ARRAY, FIELD_REPEATED, {}},
                                   {2, 65, TYPE_SINT32, CTYPE_PACKED, FIELD_PACKED, {}},
                                   {3, 129, TYPE_UINT32, CTYPE_ARRAY, FIELD_REPEATED, {}},
                               });
  // Field 2 comes as two packed runs and one single varint; field 3 as
  // single values and a packed run, interleaved with the others.
  const std::string wire = Wire()
                               .bytes(1, "a")
                               .bytes(2, "\x01\x02\x03")
                               .varint(3, 10)
                               .bytes(1, "bb")
                               .varint(2, 8)
                               .bytes(3, "\x0B\x0C\xAC\x02")
                               .bytes(1, "ccc")
                               .bytes(2, "\x05\x06")
                               .str();
  Record record;
  const zel_slice input = slice_of(wire);
  const int32_t before = _g;
  ASSERT_EQ(zel_pattern_unpack(pattern.get(), &input, record.data()), 0);
  EXPECT_EQ(_g, before + 3);  // one block per array grown past two values

  zel_array strings = record.array_at(1);
  ASSERT_EQ(zel_array_size(&strings), 3);
  const char *expected[] = {"a", "bb", "ccc"};
  for (int32_t i = 0; i < 3; ++i) {
    const zel_slice *s = zel_array_slice(&strings, i);
    EXPECT_EQ(std::string(s->buffer, static_cast<size_t>(s->len)), expected[i]);
    EXPECT_GE(s->buffer, input.buffer);
    EXPECT_LT(s->buffer, input.buffer + input.len);
  }
  zel_array packed = record.array_at(65);
  const int64_t sints[] = {-1, 1, -2, 4, -3, 3};
  ASSERT_EQ(zel_array_size(&packed), 6);
  for (int32_t i = 0; i < 6; ++i) {
    uint32_t hi;
    const uint32_t low = zel_array_integer(&packed, i, &hi);
    EXPECT_EQ(static_cast<int64_t>(uint64_t{hi} << 32 | low), sints[i]) << i;
  }
  zel_array uints = record.array_at(129);
  const uint32_t values[] = {10, 11, 12, 300};
  ASSERT_EQ(zel_array_size(&uints), 4);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(zel_array_integer(&uints, i, nullptr), values[i]);

  zel_pattern_close_arrays(pattern.get(), record.data());
  EXPECT_EQ(_g, before);
  zel_pattern_close_arrays(pattern.get(), record.data());
  EXPECT_EQ(_g, before);
}

// A hand-built packed slot of a string, bytes or message field (types with no
// packed form) takes each length-delimited atom as one element, as a plain
// repeated slot does, and packs them back one occurrence each.
TEST_F(PatternTest, PackedSlotsOfSliceTypesHoldOneElementPerAtom) {
  auto pattern =
      hand_pattern(&registry_, {
                                   {1, 0, TYPE_STRING, CTYPE_PACKED, FIELD_PACKED, {}},
                                   {2, 64, TYPE_BYTES, CTYPE_PACKED, FIELD_PACKED, {}},
                                   {3, 128, TYPE_MESSAGE, CTYPE_PACKED, FIELD_PACKED, {}},
                               });
  const std::string wire =
      Wire().bytes(1, "ab").bytes(1, "").bytes(1, "c").bytes(2, "\x01").bytes(3, "\x08\x01").str();
  const zel_slice input = slice_of(wire);
  alignas(zel_array) uint8_t record[192];
  ASSERT_EQ(zel_pattern_unpack(pattern.get(), &input, record), 0) << error();
  std::vector<std::string> got;
  for (int32_t offset : {0, 64, 128}) {
    zel_array array = load<zel_array>(record + offset);
    for (int32_t i = 0; i < array.count; ++i) {
      const zel_value &v = _zelA_slots(&array)[i];
      got.emplace_back(v.s.buffer, static_cast<size_t>(v.s.len));
    }
  }
  EXPECT_EQ(got, (std::vector<std::string>{"ab", "", "c", "\x01", "\x08\x01"}));
  char buffer[64];
  zel_slice out{buffer, 64};
  ASSERT_GE(zel_pattern_pack(pattern.get(), record, &out), 0);
  EXPECT_EQ(hex(buffer, static_cast<size_t>(out.len)), hex(wire));
  zel_pattern_close_arrays(pattern.get(), record);
}

TEST_F(PatternTest, EmptyPackedRunOpensAnEmptyArray) {
  auto pattern = hand_pattern(&registry_, {{1, 3, TYPE_INT32, CTYPE_PACKED, FIELD_PACKED, {}}});
  Record record(80);
  const std::string wire = Wire().bytes(1, "").str();
  const zel_slice input = slice_of(wire);
  ASSERT_EQ(zel_pattern_unpack(pattern.get(), &input, record.data()), 0);
  zel_array array = record.array_at(3);
  EXPECT_EQ(zel_array_size(&array), 0);
  zel_pattern_close_arrays(pattern.get(), record.data());
}

TEST_F(PatternTest, LastOccurrenceWinsAndUnknownFieldsAreSkipped) {
  auto pattern =
      hand_pattern(&registry_, {
                                   {2, 0, TYPE_INT32, CTYPE_INT32, FIELD_OPTIONAL, int_value(9)},
                                   {5, 4, TYPE_MESSAGE, CTYPE_SLICE, FIELD_OPTIONAL, {}},
                                   {7, 20, TYPE_INT64, CTYPE_INT64, FIELD_OPTIONAL, int_value(42)},
                               });
  const std::string wire = Wire()
                               .varint(2, 1)
                               .message(5, Wire().varint(1, 1))
                               .bytes(3, "unknown")
                               .fixed64(9, 1)
                               .varint(2, 2)
                               .fixed32(1, 3)
                               .message(5, Wire().varint(1, 2))
                               .varint(100, 1)
                               .str();
  alignas(8) uint8_t record[28];
  std::memset(record, 0xAA, sizeof record);
  const zel_slice input = slice_of(wire);
  ASSERT_EQ(zel_pattern_unpack(pattern.get(), &input, record), 0);
  EXPECT_EQ(load<int32_t>(record), 2);
  const zel_slice message = load<zel_slice>(record + 4);
  EXPECT_EQ(std::string(message.buffer, static_cast<size_t>(message.len)), "\x08\x02");
  EXPECT_EQ(load<int64_t>(record + 20), 42);  // absent: its default
  EXPECT_EQ(error(), "");
}

TEST_F(PatternTest, EmptyInputWritesEveryDefault) {
  auto pattern =
      hand_pattern(&registry_, {
                                   {1, 0, TYPE_INT32, CTYPE_INT32, FIELD_OPTIONAL, int_value(7)},
                                   {2, 4, TYPE_INT32, CTYPE_ARRAY, FIELD_REPEATED, {}},
                               });
  Record record(80);
  zel_slice input{nullptr, 0};
  ASSERT_EQ(zel_pattern_unpack(pattern.get(), &input, record.data()), 0);
  EXPECT_EQ(load<int32_t>(record.at(0)), 7);
  EXPECT_EQ(record.array_at(4).count, 0);
}

TEST_F(PatternTest, UntokenizableInputLeavesTheRecordUntouched) {
  auto pattern =
      hand_pattern(&registry_, {
                                   {1, 0, TYPE_INT32, CTYPE_INT32, FIELD_OPTIONAL, int_value(7)},
                                   {2, 4, TYPE_INT32, CTYPE_ARRAY, FIELD_REPEATED, {}},
                               });
  const std::string good = Wire().varint(1, 1).varint(2, 2).varint(2, 3).str();
  struct Case {
    const char *name;
    std::string wire;
    int32_t len;  // -1: the wire's own length
    int32_t result;
  } cases[] = {
      {"first key cut short", "\x88", -1, -1},
      {"group at the start", "\x0B", -1, -1},
      {"fourth atom malformed", good + "\x0D\x01\x02", -1, -4},
      {"length past the end", good + Wire().key(9, 2).raw_varint(5).str() + "ab", -1, -4},
      {"negative length", good, -3, -1},
      {"null buffer", "", 5, -1},
      {"malformed after the array grew", good + Wire().varint(2, 4).varint(2, 5).str() + "\x0D\x01",
       -1, -6},
      {"malformed after a field error", Wire().bytes(1, "x").str() + "\x0D\x01", -1, -2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Record record(80);
    zel_slice input = slice_of(c.wire);
    if (c.len != -1) input.len = c.len;
    if (c.wire.empty()) input.buffer = nullptr;
    const int32_t before = _g;
    EXPECT_EQ(zel_pattern_unpack(pattern.get(), &input, record.data()), c.result);
    EXPECT_EQ(take_error(), std::string("Pattern unpack open context error"));
    EXPECT_TRUE(record.untouched(0, 80));
    EXPECT_EQ(_g, before);  // what the array grew into is released
  }
}

// Storability is decided before anything is stored: an atom that its slot
// cannot take fails the unpack with the record exactly as it was, even after
// atoms that could be stored, an array grown past two values among them.
TEST_F(PatternTest, FieldErrorLeavesTheRecordUntouched) {
  auto pattern =
      hand_pattern(&registry_, {
                                   {1, 0, TYPE_INT32, CTYPE_ARRAY, FIELD_REPEATED, {}},
                                   {2, 64, TYPE_STRING, CTYPE_SLICE, FIELD_OPTIONAL, {}},
                                   {3, 80, TYPE_INT32, CTYPE_ARRAY, FIELD_REPEATED, {}},
                                   {4, 144, TYPE_INT32, CTYPE_INT32, FIELD_OPTIONAL, int_value(5)},
                                   {5, 148, TYPE_INT32, CTYPE_ARRAY, FIELD_PACKED, {}},
                               });
  struct Case {
    const char *name;
    std::string wire;
    int32_t result;
  };
  const Case cases[] = {
      // The string field arrives as a varint at atom 3, after field 1 grew
      // past two values; fields 3 and 4 come later.
      {"string field as a varint after a grown array",
       Wire().varint(1, 1).varint(1, 2).varint(1, 3).varint(2, 1).varint(3, 1).varint(4, 1).str(),
       -4},
      {"08 05 18 07 10 01: two slots before a varint string", "\x08\x05\x18\x07\x10\x01"s, -3},
      {"a malformed packed run after stored atoms",
       Wire().varint(4, 9).varint(1, 1).bytes(5, "\x01\x80").str(), -3},
      {"a varint after the string field's own value", Wire().varint(4, 9).bytes(2, "x").varint(2, 1).str(),
       -3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    alignas(zel_array) uint8_t record[220];
    std::memset(record, 0xAA, sizeof record);
    const zel_slice input = slice_of(c.wire);
    const int32_t before = _g;
    EXPECT_EQ(zel_pattern_unpack(pattern.get(), &input, record), c.result);
    EXPECT_EQ(error(), "Pattern unpack field error");
    EXPECT_EQ(_g, before);  // no array was opened
    for (size_t i = 0; i < sizeof record; ++i) EXPECT_EQ(record[i], 0xAA) << i;
  }
}

TEST_F(PatternTest, SameFieldTwiceFillsOneEntryAndDefaultsTheOther) {
  auto pattern =
      hand_pattern(&registry_, {
                                   {1, 0, TYPE_INT32, CTYPE_INT32, FIELD_OPTIONAL, int_value(7)},
                                   {1, 4, TYPE_INT32, CTYPE_INT32, FIELD_OPTIONAL, int_value(7)},
                               });
  const std::string wire = Wire().varint(1, 3).str();
  int32_t record[2] = {0, 0};
  const zel_slice input = slice_of(wire);
  ASSERT_EQ(zel_pattern_unpack(pattern.get(), &input, record), 0);
  EXPECT_TRUE((record[0] == 3 && record[1] == 7) || (record[0] == 7 && record[1] == 3))
      << record[0] << " " << record[1];
}

// A compiled pattern finds most numbers in its number -> entry table and the
// rest by bisection: for numbers at and past the table's end, sparse ones,
// the largest a key can carry, a number named twice and numbers in no
// entry, the record comes out as with bisection alone.
TEST_F(PatternTest, NumberTableAndBisectionFillTheSameSlots) {
  const int32_t numbers[] = {1, 2, 15, 16, 16, 17, 63, 64, 100, 2047, 2048, 100000, 536870911};
  constexpr int32_t kCount = static_cast<int32_t>(std::size(numbers));
  Pattern bisected(_zelP_new(&registry_, kCount));
  Pattern indexed(_zelP_new_indexed(&registry_, kCount));
  for (int32_t i = 0; i < kCount; ++i) {
    const pattern_field entry{numbers[i],  4 * i,          TYPE_UINT32,
                              CTYPE_INT32, FIELD_OPTIONAL, int_value(static_cast<uint64_t>(i))};
    bisected->fields[i] = entry;
    indexed->fields[i] = entry;
  }
  _zelP_index(indexed.get());
  if (ZEL_FAST_PATHS) {
    EXPECT_GT(indexed->direct_count, 100);  // 1 .. 100 through the table
  }
  EXPECT_LE(indexed->direct_count, 2047);  // the large ones bisected
  Wire wire;
  for (const int32_t n : {0, 3, 18, 65, 99, 2049, 536870910})
    wire.varint(static_cast<uint32_t>(n), 1);
  for (const int32_t n : numbers)
    wire.varint(static_cast<uint32_t>(n), static_cast<uint64_t>(n) + 7);
  const std::string bytes = wire.str();
  const zel_slice input = slice_of(bytes);
  Record by_bisection(4 * static_cast<size_t>(kCount)), by_table(4 * static_cast<size_t>(kCount));
  ASSERT_EQ(zel_pattern_unpack(bisected.get(), &input, by_bisection.data()), 0);
  ASSERT_EQ(zel_pattern_unpack(indexed.get(), &input, by_table.data()), 0);
  EXPECT_EQ(by_table.bytes, by_bisection.bytes);
  for (int32_t i = 0; i < kCount; ++i) {
    SCOPED_TRACE(numbers[i]);
    const auto got = load<uint32_t>(by_table.at(4 * i));
    if (numbers[i] == 16) {
      EXPECT_TRUE(got == 23 || got == static_cast<uint32_t>(i)) << got;  // one of the two
    } else {
      EXPECT_EQ(got, static_cast<uint32_t>(numbers[i]) + 7);
    }
  }
}

// An array takes its room once for a packed run and once for a run of
// single elements, however many elements they hold; a field that comes back
// later in the input grows its array for that run.
TEST_F(PatternTest, ArraysTakeTheirRoomOnceForEachRun) {
  auto pattern =
      hand_pattern(&registry_, {
                                   {1, 0, TYPE_STRING, CTYPE_ARRAY, FIELD_REPEATED, {}},
                                   {2, 64, TYPE_INT32, CTYPE_PACKED, FIELD_PACKED, {}},
                                   {3, 128, TYPE_SINT32, CTYPE_ARRAY, FIELD_REPEATED, {}},
                               });
  Wire wire;
  for (int i = 0; i < 1000; ++i) wire.bytes(1, "s" + std::to_string(i));
  Wire run;
  for (int i = 0; i < 1000; ++i) run.raw_varint(static_cast<uint64_t>(i) * 37);  // 1 and 2 bytes
  wire.bytes(2, run.str());
  for (int i = 0; i < 5; ++i) wire.varint(3, static_cast<uint64_t>(2 * i));
  wire.varint(4, 1);
  for (int i = 5; i < 10; ++i) wire.varint(3, static_cast<uint64_t>(2 * i));
  const std::string bytes = wire.str();
  const zel_slice input = slice_of(bytes);
  Record record(192);
  ASSERT_EQ(zel_pattern_unpack(pattern.get(), &input, record.data()), 0);
  const zel_array strings = record.array_at(0);
  const zel_array packed = record.array_at(64);
  const zel_array sints = record.array_at(128);
  ASSERT_EQ(strings.count, 1000);
  ASSERT_EQ(packed.count, 1000);
  ASSERT_EQ(sints.count, 10);
  EXPECT_EQ(_zelA_capacity(&strings), 1000);
  EXPECT_EQ(_zelA_capacity(&packed), 1000);
  EXPECT_EQ(_zelA_capacity(&sints), 10);  // 5, then room for the second five
  for (int32_t i = 0; i < 1000; ++i) {
    const zel_slice &s = _zelA_slots(&strings)[i].s;
    ASSERT_EQ(std::string(s.buffer, static_cast<size_t>(s.len)), "s" + std::to_string(i));
    ASSERT_EQ(_zelA_slots(&packed)[i].i.low, static_cast<uint32_t>(i) * 37);
  }
  for (int32_t i = 0; i < 10; ++i)
    EXPECT_EQ(_zelA_slots(&sints)[i].i.low, static_cast<uint32_t>(i));
  zel_pattern_close_arrays(pattern.get(), record.data());
}

TEST_F(PatternTest, UnalignedSlotsAndCopiedRecords) {
  // The layout of "@a %c b %d c %a d %h e %a f %s g %D": no alignment anywhere.
  auto pattern =
      hand_pattern(&registry_, {
                                   {1, 0, TYPE_INT32, CTYPE_INT8, FIELD_OPTIONAL, {}},
                                   {2, 1, TYPE_INT32, CTYPE_INT32, FIELD_OPTIONAL, {}},
                                   {3, 5, TYPE_INT32, CTYPE_ARRAY, FIELD_REPEATED, {}},
                                   {4, 69, TYPE_INT32, CTYPE_INT16, FIELD_OPTIONAL, {}},
                                   {5, 71, TYPE_INT64, CTYPE_PACKED, FIELD_PACKED, {}},
                                   {6, 135, TYPE_STRING, CTYPE_SLICE, FIELD_OPTIONAL, {}},
                                   {7, 151, TYPE_SINT64, CTYPE_INT64, FIELD_OPTIONAL, {}},
                               });
  Wire wire;
  wire.varint(1, 1).varint(2, 0x12345678).varint(4, 0xBEEF).bytes(6, "six").varint(7, 3);
  for (int i = 0; i < 5; ++i) wire.varint(3, static_cast<uint64_t>(i));
  wire.bytes(5, "\x01\x02");  // two values: inline in the handle
  Record record(159 + 1);
  const zel_slice input = slice_of(wire.str());
  ASSERT_EQ(zel_pattern_unpack(pattern.get(), &input, record.data()), 0);
  EXPECT_EQ(record.bytes[0], 1);
  EXPECT_EQ(load<int32_t>(record.at(1)), 0x12345678);
  EXPECT_EQ(load<uint16_t>(record.at(69)), 0xBEEF);
  EXPECT_EQ(load<int64_t>(record.at(151)), -2);
  // The caller copies the record elsewhere: both arrays read the same from
  // the copy, the one with two values from its own inline room.
  Record copy(record.bytes.size() + 3);
  std::memcpy(copy.at(3), record.data(), record.bytes.size());
  std::vector<uint8_t>().swap(record.bytes);  // the original is gone
  zel_array repeated = copy.array_at(3 + 5);
  ASSERT_EQ(zel_array_size(&repeated), 5);
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(zel_array_integer(&repeated, i, nullptr), uint32_t(i));
  zel_array packed = copy.array_at(3 + 71);
  ASSERT_EQ(zel_array_size(&packed), 2);
  EXPECT_EQ(zel_array_integer(&packed, 0, nullptr), 1u);
  EXPECT_EQ(zel_array_integer(&packed, 1, nullptr), 2u);
  const zel_slice six = load<zel_slice>(copy.at(3 + 135));
  EXPECT_EQ(std::string(six.buffer, static_cast<size_t>(six.len)), "six");
  zel_pattern_close_arrays(pattern.get(), copy.at(3));
}

TEST_F(PatternTest, LargePatternsUnpackAndDefault) {
  // More entries than the seen flags' inline room.
  constexpr int32_t kCount = 1000;
  Pattern pattern(_zelP_new(&registry_, kCount));
  for (int32_t i = 0; i < kCount; ++i) {
    pattern->fields[i] = {i + 1, i, TYPE_UINT32, CTYPE_INT8, FIELD_OPTIONAL, int_value(7)};
  }
  const std::string wire = Wire().varint(1, 1).varint(500, 2).varint(1000, 3).str();
  Record record(kCount);
  const zel_slice input = slice_of(wire);
  const int32_t before = _g;
  ASSERT_EQ(zel_pattern_unpack(pattern.get(), &input, record.data()), 0);
  EXPECT_EQ(_g, before);
  for (int32_t i = 0; i < kCount; ++i) {
    const int expected = i == 0 ? 1 : i == 499 ? 2 : i == 999 ? 3 : 7;
    ASSERT_EQ(record.bytes[static_cast<size_t>(i)], expected) << i;
  }
  // A failure frees the flags too.
  const std::string bad = Wire().varint(3, 1).bytes(4, "x").str();
  pattern->fields[3].field_type = TYPE_GROUP;
  const zel_slice bad_input = slice_of(bad);
  EXPECT_EQ(zel_pattern_unpack(pattern.get(), &bad_input, record.data()), -2);
  EXPECT_EQ(_g, before);
}

// ---- a registry with hand-pushed types, for the compiler and pack ----

struct FieldSpec {
  const char *name;
  int32_t number;
  int32_t type;
  int32_t label;
  zel_value def;
};

const char kEmpty[] = "";

zel_value enum_default(int32_t id, const char *name) {
  zel_value value{};
  value.e.id = id;
  value.e.name = name;
  return value;
}

const FieldSpec kPackFields[] = {
    {"d", 1, TYPE_DOUBLE, FIELD_OPTIONAL, real_value(0.0)},
    {"f", 2, TYPE_FLOAT, FIELD_OPTIONAL, real_value(0.0)},
    {"i64", 3, TYPE_INT64, FIELD_OPTIONAL, {}},
    {"packed", 4, TYPE_INT32, FIELD_PACKED, {}},
    {"i32", 5, TYPE_INT32, FIELD_OPTIONAL, {}},
    {"fx64", 6, TYPE_FIXED64, FIELD_OPTIONAL, {}},
    {"fx32", 7, TYPE_FIXED32, FIELD_OPTIONAL, {}},
    {"b", 8, TYPE_BOOL, FIELD_OPTIONAL, {}},
    {"s", 9, TYPE_STRING, FIELD_OPTIONAL, slice_value(kEmpty)},
    {"m", 11, TYPE_MESSAGE, FIELD_OPTIONAL, {}},
    {"by", 12, TYPE_BYTES, FIELD_OPTIONAL, slice_value(kEmpty)},
    {"u32", 13, TYPE_UINT32, FIELD_OPTIONAL, {}},
    {"e", 14, TYPE_ENUM, FIELD_OPTIONAL, enum_default(2, "TWO")},
    {"sf32", 15, TYPE_SFIXED32, FIELD_OPTIONAL, {}},
    {"sf64", 16, TYPE_SFIXED64, FIELD_OPTIONAL, {}},
    {"s32", 17, TYPE_SINT32, FIELD_OPTIONAL, {}},
    {"s64", 18, TYPE_SINT64, FIELD_OPTIONAL, {}},
    {"req", 20, TYPE_INT32, FIELD_REQUIRED, {}},
    {"rep", 21, TYPE_INT32, FIELD_REPEATED, {}},
    {"pfx32", 22, TYPE_FIXED32, FIELD_PACKED, {}},
    {"pd", 23, TYPE_DOUBLE, FIELD_PACKED, {}},
    {"rs", 24, TYPE_STRING, FIELD_REPEATED, {}},
    {"ps", 25, TYPE_STRING, FIELD_PACKED, {}},
    {"sdef", 26, TYPE_STRING, FIELD_OPTIONAL, slice_value("abc")},
    {"bt", 27, TYPE_BOOL, FIELD_OPTIONAL, int_value(1)},
    {"i32d", 28, TYPE_INT32, FIELD_OPTIONAL, int_value(7)},
    {"ddef", 29, TYPE_DOUBLE, FIELD_OPTIONAL, real_value(1.5)},
    {"pe", 30, TYPE_ENUM, FIELD_PACKED, enum_default(1, "ONE")},
    {"psint", 31, TYPE_SINT64, FIELD_PACKED, {}},
    {"group", 32, TYPE_GROUP, FIELD_OPTIONAL, {}},
    {"fdef", 33, TYPE_FLOAT, FIELD_OPTIONAL, real_value(double{0.1f})},
    {"orphan", 34, TYPE_ENUM, FIELD_OPTIONAL, {}},  // its enum type is not registered
    // Packed labels on types without a packed form, as a hand-made set may
    // carry them.
    {"pby", 35, TYPE_BYTES, FIELD_PACKED, {}},
    {"pm", 36, TYPE_MESSAGE, FIELD_PACKED, {}},
    {"bdef", 37, TYPE_BYTES, FIELD_OPTIONAL, slice_value("abc")},
};

class SchemaTest : public testing::Test {
 protected:
  void SetUp() override {
    registry_ = zel_new();
    zel_array refs;
    _zelA_open(&refs);
    static const map_item values[] = {{1, "ONE"}, {2, "TWO"}, {3, "THREE"}};
    const enum_def *e = _zelP_push_enum(registry_, "test.E", values, 3);
    message_def *self = _zelP_init_message(registry_, "test.Pack");
    for (const FieldSpec &declared : kPackFields) {
      field_def field{};
      field.number = declared.number;
      field.name = declared.name;
      field.type = declared.type;
      field.label = declared.label;
      field.default_value = declared.def;
      // Resolved by hand: what type resolution leaves in a registered set.
      if (declared.type == TYPE_MESSAGE) field.message_type = self;
      if (declared.type == TYPE_ENUM)
        field.enum_type = std::strcmp(declared.name, "orphan") ? e : nullptr;
      _zelP_push_message(registry_, "test.Pack", &field, &refs);
    }
    _zelP_init_message(registry_, "test.Pack");
    const char *names[] = {"aa", "bb", "cc"};
    const int32_t types[] = {TYPE_INT32, TYPE_INT32, TYPE_STRING};
    for (int32_t i = 0; i < 3; ++i) {
      field_def field{};
      field.number = i + 1;
      field.name = names[i];
      field.type = types[i];
      field.default_value = types[i] == TYPE_STRING ? slice_value(kEmpty) : zel_value{};
      _zelP_push_message(registry_, "test.at", &field, &refs);
    }
    _zelP_init_message(registry_, "test.at");
    _zelA_close(&refs);
  }
  void TearDown() override { zel_delete(registry_); }

  std::string error() { return zel_error(registry_); }

  zel_registry *registry_ = nullptr;
};

// ---- compiler ----

struct EntryShape {
  int32_t number;
  int32_t offset;
  int32_t ctype;
};

struct CompileCase {
  const char *name;
  const char *type;
  const char *format;
  std::vector<EntryShape> entries;  // in the pattern's order
  const char *error;                // null: compiles
};

// Plain-form rows are called with the offsets 100, 200, 300, 400.
const CompileCase kCompileCases[] = {
    {"three pairs",
     "test.at",
     "aa %d bb %d cc %s",
     {{1, 100, 1}, {2, 200, 1}, {3, 300, 10}},
     nullptr},
    {"sorted by number",
     "test.at",
     "cc %s aa %d bb %d",
     {{1, 200, 1}, {2, 300, 1}, {3, 100, 10}},
     nullptr},
    {"automatic offsets",
     "test.at",
     "@aa %d bb %d cc %s",
     {{1, 0, 1}, {2, 4, 1}, {3, 8, 10}},
     nullptr},
    {"separator runs",
     "test.at",
     "aa\t \r\n%d\n\n\tbb  %d\r\rcc\t%s",
     {{1, 100, 1}, {2, 200, 1}, {3, 300, 10}},
     nullptr},
    {"leading separators", "test.at", " \t\n\raa %d", {{1, 100, 1}}, nullptr},
    {"automatic leading separators", "test.at", "@ \taa %h bb %D", {{1, 0, 8}, {2, 2, 2}}, nullptr},
    {"trailing separator", "test.at", "aa %d ", {{1, 100, 1}}, nullptr},
    {"one pair per line",
     "test.at",
     "aa %d\nbb %h\r\n\tcc %s\n\n",
     {{1, 100, 1}, {2, 200, 8}, {3, 300, 10}},
     nullptr},
    {"automatic, one pair per line",
     "test.Pack",
     "@i32 %d\nu32 %d\n",
     {{5, 0, CTYPE_INT32}, {13, 4, CTYPE_INT32}},
     nullptr},
    {"name without token", "test.at", "aa %d bb", {}, "Pattern new use an invalid ctype"},
    {"name without token before trailing separators",
     "test.at",
     "aa %d bb \n",
     {},
     "Pattern new use an invalid ctype"},
    {"lone name", "test.at", "aa", {}, "Pattern new use an invalid ctype"},
    {"unknown lone name", "test.at", "zz", {}, "Pattern new query none exist field"},
    {"empty", "test.at", "", {}, nullptr},
    {"separators only", "test.at", " \t\r\n", {}, "Pattern new format has no pair"},
    {"automatic empty", "test.at", "@", {}, nullptr},
    {"automatic separators only", "test.at", "@ \n", {}, "Pattern @new format has no pair"},
    {"automatic trailing separator", "test.at", "@aa %d   ", {{1, 0, 1}}, nullptr},
    {"automatic name without token",
     "test.at",
     "@aa %d bb\n",
     {},
     "Pattern @new use an invalid ctype"},
    {"a letter after the token", "test.at", "aa %dd bb %D", {}, "Pattern new token too long"},
    {"a comma after the token", "test.at", "aa %s, bb %D", {}, "Pattern new token too long"},
    {"a letter after the last token", "test.at", "aa %d bb %Dxyz", {}, "Pattern new token too long"},
    {"automatic, a letter after the token", "test.at", "@aa %sx", {}, "Pattern @new token too long"},
    {"unknown name before a trailing separator",
     "test.at",
     "zz %d ",
     {},
     "Pattern new query none exist field"},
    {"empty storage token", "test.at", "aa ", {}, "Pattern new use an invalid ctype"},
    {"no percent", "test.at", "aa d", {}, "Pattern new use an invalid ctype"},
    {"letter outside the table", "test.at", "aa %x", {}, "Pattern new use an invalid ctype"},
    {"percent alone", "test.at", "aa %", {}, "Pattern new use an invalid ctype"},
    {"letter just below the table", "test.at", "aa %C", {}, "Pattern new use an invalid ctype"},
    {"letter just above the table", "test.at", "aa %t", {}, "Pattern new use an invalid ctype"},
    {"hole inside the table", "test.at", "aa %A", {}, "Pattern new use an invalid ctype"},
    {"byte above 127", "test.at", "aa %\xC3\xA4", {}, "Pattern new use an invalid ctype"},
    {"unknown field", "test.at", "aa %d zz %d", {}, "Pattern new query none exist field"},
    {"unknown field before a bad token",
     "test.at",
     "zz %x",
     {},
     "Pattern new query none exist field"},
    {"bad token before a later unknown field",
     "test.at",
     "aa %x zz %d",
     {},
     "Pattern new use an invalid ctype"},
    {"mismatch before a later unknown field",
     "test.at",
     "cc %d zz %d",
     {},
     "Pattern new ctype check error"},
    {"names are case-sensitive", "test.at", "AA %d", {}, "Pattern new query none exist field"},
    {"@ after a separator is a name",
     "test.at",
     " @aa %d",
     {},
     "Pattern new query none exist field"},
    {"automatic unknown field",
     "test.at",
     "@aa %d zz %d",
     {},
     "Pattern @new query none exist field"},
    {"automatic bad token", "test.at", "@aa %q", {}, "Pattern @new use an invalid ctype"},
    {"automatic empty token", "test.at", "@aa ", {}, "Pattern @new use an invalid ctype"},
    {"automatic mismatch", "test.at", "@aa %s", {}, "Pattern @new ctype check error"},
    {"unknown type", "test.nope", "aa %d", {}, "Pattern new can't find proto"},
    {"unknown type, automatic", "test.nope", "@aa %d", {}, "Pattern new can't find proto"},
    {"same field twice", "test.at", "@aa %d aa %c", {{1, 0, 1}, {1, 4, 7}}, nullptr},
    {"packed field takes a packed array",
     "test.Pack",
     "@packed %a pfx32 %a rep %a",
     {{4, 0, CTYPE_PACKED}, {21, 128, CTYPE_ARRAY}, {22, 64, CTYPE_PACKED}},
     nullptr},
    {"packed label on strings, bytes, messages: plain arrays",
     "test.Pack",
     "@ps %a pby %a pm %a",
     {{25, 0, CTYPE_ARRAY}, {35, 64, CTYPE_ARRAY}, {36, 128, CTYPE_ARRAY}},
     nullptr},
    {"no alignment",
     "test.Pack",
     "@b %c i32 %d",
     {{5, 1, CTYPE_INT32}, {8, 0, CTYPE_INT8}},
     nullptr},
    {"array after an int",
     "test.Pack",
     "@i32 %d rep %a s %s",
     {{5, 0, CTYPE_INT32}, {9, 68, CTYPE_SLICE}, {21, 4, CTYPE_ARRAY}},
     nullptr},
    {"every room",
     "test.Pack",
     "@i32 %d i64 %D d %F f %f b %b u32 %c s32 %h rep %a s %s sf32 %d",
     {{1, 12, CTYPE_DOUBLE},
      {2, 20, CTYPE_FLOAT},
      {3, 4, CTYPE_INT64},
      {5, 0, CTYPE_INT32},
      {8, 24, CTYPE_BOOL},
      {9, 92, CTYPE_SLICE},
      {13, 25, CTYPE_INT8},
      {15, 108, CTYPE_INT32},
      {17, 26, CTYPE_INT16},
      {21, 28, CTYPE_ARRAY}},
     nullptr},
};

TEST_F(SchemaTest, CompilesFormats) {
  for (const CompileCase &c : kCompileCases) {
    SCOPED_TRACE(c.name);
    const int32_t before = _g;
    Pattern pattern(zel_pattern_new(registry_, c.type, c.format, 100, 200, 300, 400));
    if (c.error != nullptr) {
      EXPECT_EQ(pattern, nullptr);
      EXPECT_EQ(error(), c.error);
      EXPECT_EQ(_g, before);
      continue;
    }
    ASSERT_NE(pattern, nullptr);
    EXPECT_EQ(error(), "");
    EXPECT_EQ(pattern->registry, registry_);
    ASSERT_EQ(pattern->count, static_cast<int32_t>(c.entries.size()));
    for (int32_t i = 0; i < pattern->count; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(pattern->fields[i].number, c.entries[static_cast<size_t>(i)].number);
      EXPECT_EQ(pattern->fields[i].offset, c.entries[static_cast<size_t>(i)].offset);
      EXPECT_EQ(pattern->fields[i].ctype, c.entries[static_cast<size_t>(i)].ctype);
    }
  }
}

TEST_F(SchemaTest, EntriesCopyTheField) {
  Pattern pattern(zel_pattern_new(registry_, "test.Pack", "@sdef %s e %D pe %a req %d"));
  ASSERT_NE(pattern, nullptr);
  const pattern_field &e = pattern->fields[0];
  EXPECT_EQ(e.number, 14);
  EXPECT_EQ(e.field_type, TYPE_ENUM);
  EXPECT_EQ(e.label, FIELD_OPTIONAL);
  EXPECT_EQ(e.default_value.e.id, 2);
  EXPECT_STREQ(e.default_value.e.name, "TWO");
  const pattern_field &req = pattern->fields[1];
  EXPECT_EQ(req.label, FIELD_REQUIRED);
  const pattern_field &sdef = pattern->fields[2];
  EXPECT_EQ(sdef.field_type, TYPE_STRING);
  EXPECT_EQ(std::string(sdef.default_value.s.buffer, 3), "abc");
  const pattern_field &pe = pattern->fields[3];
  EXPECT_EQ(pe.label, FIELD_PACKED);
  EXPECT_EQ(pe.ctype, CTYPE_PACKED);
}

// Which format tokens each field type accepts, one row per field type.
TEST_F(SchemaTest, EachFieldTypeAcceptsExactlyItsTokens) {
  struct Row {
    const char *field;
    const char *accepted;  // letters of "dDFfbchas"
  } rows[] = {
      {"d", "Ff"},        {"f", "Ff"},       {"i64", "dDbch"}, {"i32", "dDbch"}, {"u32", "dDbch"},
      {"fx64", "dDbch"},  {"sf32", "dDbch"}, {"s64", "dDbch"}, {"b", "dDbch"},   {"req", "dDbch"},
      {"group", ""},      {"e", "dDch"},     {"s", "s"},       {"m", "s"},       {"by", "s"},
      {"rep", "a"},       {"rs", "a"},       {"packed", "a"},  {"pfx32", "a"},   {"ps", "a"},
  };
  for (const Row &row : rows) {
    for (const char letter : std::string_view("dDFfbchas")) {
      const std::string format = std::string(row.field) + " %" + letter;
      SCOPED_TRACE(format);
      Pattern pattern(zel_pattern_new(registry_, "test.Pack", format.c_str(), 0));
      const bool accepted = std::strchr(row.accepted, letter) != nullptr;
      EXPECT_EQ(pattern != nullptr, accepted);
      EXPECT_EQ(error(), accepted ? "" : "Pattern new ctype check error");
    }
  }
}

TEST_F(SchemaTest, LongFormatsUseAHeapScratch) {
  std::string format = "@";
  for (int i = 0; i < 200; ++i) format += "i32 %d\t";
  format += "i32 %c";
  const int32_t before = _g;
  Pattern pattern(zel_pattern_new(registry_, "test.Pack", format.c_str()));
  ASSERT_NE(pattern, nullptr);
  EXPECT_EQ(pattern->count, 201);
  EXPECT_EQ(_g, before + 1);  // the pattern alone
  std::string bad = format + " nope %d";
  EXPECT_EQ(zel_pattern_new(registry_, "test.Pack", bad.c_str()), nullptr);
  EXPECT_EQ(error(), "Pattern @new query none exist field");
  // The plain form stops at its first pair, having read one offset.
  bad = "i32 %z " + format.substr(1);
  EXPECT_EQ(zel_pattern_new(registry_, "test.Pack", bad.c_str(), 0), nullptr);
  EXPECT_EQ(error(), "Pattern new use an invalid ctype");
  EXPECT_EQ(_g, before + 1);
}

// ---- pack ----

// Packs into a roomy buffer; the bytes written as hex, or "FAIL". The size
// pack announces is what it writes, or -1 where pack fails for another
// reason than its room.
std::string pack_hex(const zel_pattern *pattern, const void *record) {
  std::vector<char> buffer(4096);
  zel_slice out{buffer.data(), static_cast<int32_t>(buffer.size())};
  const int64_t size = zel_pattern_pack_size(pattern, record);
  const int32_t left = zel_pattern_pack(pattern, record, &out);
  if (left < 0) {
    if (size >= 0) {
      EXPECT_GT(size, static_cast<int64_t>(buffer.size()));
    }
    return "FAIL";
  }
  EXPECT_EQ(size, out.len);
  EXPECT_EQ(left + out.len, static_cast<int32_t>(buffer.size()));
  EXPECT_EQ(out.buffer, buffer.data());
  return hex(buffer.data(), static_cast<size_t>(out.len));
}

struct PackCase {
  const char *name;
  const char *format;  // one automatic pair: the slot is at offset 0
  std::string slot;    // the slot's bytes
  const char *wire;
};

std::string le(uint64_t v, int n) {
  return std::string(reinterpret_cast<const char *>(&v), static_cast<size_t>(n));
}
std::string f32(float f) { return le(std::bit_cast<uint32_t>(f), 4); }
std::string f64(double d) { return le(std::bit_cast<uint64_t>(d), 8); }
const char kHi[] = "hi";
const char kAbc[] = "abc";
const char kAbd[] = "abd";
std::string slice_bytes(const char *p, int32_t len) {
  const zel_slice s{const_cast<char *>(p), len};
  return std::string(reinterpret_cast<const char *>(&s), sizeof s);
}

const PackCase kPackCases[] = {
    {"int32 at default", "@i32 %d", le(0, 4), ""},
    {"int32", "@i32 %d", le(5, 4), "28 05"},
    {"int32 -1 zero-extended", "@i32 %d", le(0xFFFFFFFF, 4), "28 FF FF FF FF 0F"},
    {"int32 with default 7 at 7", "@i32d %d", le(7, 4), ""},
    {"int32 with default 7 at 0", "@i32d %d", le(0, 4), "E0 01 00"},
    {"required at default", "@req %d", le(0, 4), "A0 01 00"},
    {"sint64 from int32 -1", "@s64 %d", le(0xFFFFFFFF, 4), "90 01 FE FF FF FF 1F"},
    {"int8 FF", "@i32 %c", le(0xFF, 1), "28 FF 01"},
    {"int16 at default", "@i32 %h", le(0, 2), ""},
    {"int16 300", "@i32 %h", le(300, 2), "28 AC 02"},
    {"int64 -1", "@i64 %D", le(~uint64_t{0}, 8), "18 FF FF FF FF FF FF FF FF FF 01"},
    {"bool byte 0, false default", "@b %b", le(0, 1), ""},
    {"bool byte 1, false default", "@b %b", le(1, 1), "40 01"},
    {"bool byte 2, false default", "@b %b", le(2, 1), ""},
    {"bool byte 0, true default", "@bt %b", le(0, 1), "D8 01 00"},
    {"bool byte 1, true default", "@bt %b", le(1, 1), ""},
    {"bool byte 2, true default", "@bt %b", le(2, 1), ""},
    {"bool field in an int slot", "@b %d", le(5, 4), "40 05"},
    {"double 0.0", "@d %F", f64(0.0), ""},
    {"double -0.0", "@d %F", f64(-0.0), ""},
    {"double NaN", "@d %F", f64(std::nan("")), "09 00 00 00 00 00 00 F8 7F"},
    {"double 1.5", "@d %F", f64(1.5), "09 00 00 00 00 00 00 F8 3F"},
    {"double at default 1.5", "@ddef %F", f64(1.5), ""},
    {"double 0.0 against 1.5", "@ddef %F", f64(0.0), "E9 01 00 00 00 00 00 00 00 00"},
    {"double field in a float slot", "@d %f", f32(1.5f), "09 00 00 00 00 00 00 F8 3F"},
    {"double NaN in a float slot", "@d %f", f32(std::nanf("")), "09 00 00 00 00 00 00 F8 7F"},
    {"float", "@f %f", f32(0.1f), "15 CD CC CC 3D"},
    {"float from a double slot", "@f %F", f64(0.1), "15 CD CC CC 3D"},
    {"float at default 0.1f", "@fdef %f", f32(0.1f), ""},
    {"float -0.0", "@f %f", f32(-0.0f), ""},
    {"fixed64", "@fx64 %D", le(0x0102030405060708, 8), "31 08 07 06 05 04 03 02 01"},
    {"fixed32", "@fx32 %d", le(0xDEADBEEF, 4), "3D EF BE AD DE"},
    {"sfixed32 -2", "@sf32 %d", le(0xFFFFFFFE, 4), "7D FE FF FF FF"},
    {"sfixed64 -2", "@sf64 %D", le(~uint64_t{1}, 8), "81 01 FE FF FF FF FF FF FF FF"},
    {"sint32 -1", "@s32 %d", le(0xFFFFFFFF, 4), "88 01 01"},
    {"sint64 -2", "@s64 %D", le(~uint64_t{1}, 8), "90 01 03"},
    {"uint32 all ones", "@u32 %d", le(0xFFFFFFFF, 4), "68 FF FF FF FF 0F"},
    {"enum at default", "@e %d", le(2, 4), ""},
    {"enum", "@e %d", le(3, 4), "70 03"},
    {"enum int64 at default", "@e %D", le(2, 8), ""},
    {"enum int64 with a high half", "@e %D", le(0x100000002, 8), "70 02"},
    {"enum int16 at default", "@e %h", le(2, 2), ""},
    {"enum int8", "@e %c", le(3, 1), "70 03"},
    {"unregistered enum at 0", "@orphan %d", le(0, 4), ""},
    {"unregistered enum at 1", "@orphan %d", le(1, 4), "90 02 01"},
    {"string null, empty default", "@s %s", slice_bytes(nullptr, 0), ""},
    {"string null, non-empty default", "@sdef %s", slice_bytes(nullptr, 0), "D2 01 00"},
    {"string empty, empty default", "@s %s", slice_bytes(kHi, 0), ""},
    {"string empty, non-empty default", "@sdef %s", slice_bytes(kHi, 0), "D2 01 00"},
    {"string", "@s %s", slice_bytes(kHi, 2), "4A 02 68 69"},
    {"string -1 takes its terminator", "@s %s", slice_bytes(kHi, -1), "4A 03 68 69 00"},
    {"string at default", "@sdef %s", slice_bytes(kAbc, 3), ""},
    {"string at default, zero-terminated", "@sdef %s", slice_bytes(kAbc, -1), ""},
    {"string prefix of default", "@sdef %s", slice_bytes(kAbc, 2), "D2 01 02 61 62"},
    {"string other than default", "@sdef %s", slice_bytes(kAbd, 3), "D2 01 03 61 62 64"},
    {"bytes null", "@by %s", slice_bytes(nullptr, 0), ""},
    {"bytes empty equals the empty default", "@by %s", slice_bytes(kHi, 0), ""},
    {"bytes", "@by %s", slice_bytes("\x00\x01", 2), "62 02 00 01"},
    {"bytes null, non-empty default", "@bdef %s", slice_bytes(nullptr, 0), "AA 02 00"},
    {"bytes empty, non-empty default", "@bdef %s", slice_bytes(kHi, 0), "AA 02 00"},
    {"bytes at default", "@bdef %s", slice_bytes(kAbc, 3), ""},
    {"bytes other than default", "@bdef %s", slice_bytes(kAbd, 3), "AA 02 03 61 62 64"},
    {"bytes prefix of default", "@bdef %s", slice_bytes(kAbc, 2), "AA 02 02 61 62"},
    {"message null is absent", "@m %s", slice_bytes(nullptr, 0), ""},
    {"message empty is present", "@m %s", slice_bytes(kHi, 0), "5A 00"},
    {"message", "@m %s", slice_bytes("\x08\x01", 2), "5A 02 08 01"},
};

TEST_F(SchemaTest, PacksScalarSlotsByteExact) {
  for (const PackCase &c : kPackCases) {
    SCOPED_TRACE(c.name);
    Pattern pattern(zel_pattern_new(registry_, "test.Pack", c.format));
    ASSERT_NE(pattern, nullptr) << error();
    // One byte in front, so the slot sits at an odd address.
    std::vector<uint8_t> record(1 + c.slot.size());
    std::memcpy(record.data() + 1, c.slot.data(), c.slot.size());
    EXPECT_EQ(pack_hex(pattern.get(), record.data() + 1), c.wire);
  }
}

// An array slot in a record filled through the public pushes, at an odd
// offset behind a one-byte slot that stays at its default.
struct ArrayRecord {
  Pattern pattern;
  std::vector<uint8_t> bytes;
  ArrayRecord(zel_registry *registry, const char *field) : bytes(1 + sizeof(zel_array)) {
    const std::string format = std::string("@b %b ") + field + " %a";
    pattern.reset(zel_pattern_new(registry, "test.Pack", format.c_str()));
    zel_pattern_set_default(pattern.get(), bytes.data());
  }
  ~ArrayRecord() { zel_pattern_close_arrays(pattern.get(), bytes.data()); }
  zel_array *array() { return reinterpret_cast<zel_array *>(bytes.data() + 1); }
};

TEST_F(SchemaTest, PacksArraysByteExact) {
  struct Case {
    const char *name;
    const char *field;
    std::vector<uint64_t> ints;
    std::vector<double> reals;
    std::vector<std::string> texts;
    std::string wire;
  } cases[] = {
      {"packed, guess exact", "packed", {1, 2, 3}, {}, {}, "22 03 01 02 03"},
      {"packed, prefix rewritten in place", "packed", {300, 300}, {}, {}, "22 04 AC 02 AC 02"},
      {"packed ten-byte element",
       "packed",
       {~uint64_t{0}},
       {},
       {},
       "22 0A FF FF FF FF FF FF FF FF FF 01"},
      {"empty packed array", "packed", {}, {}, {}, ""},
      {"packed fixed32",
       "pfx32",
       {1, 0xFFFFFFFF, 0x01020304},
       {},
       {},
       "B2 01 0C 01 00 00 00 FF FF FF FF 04 03 02 01"},
      {"packed double",
       "pd",
       {},
       {1.5, -2.0},
       {},
       "BA 01 10 00 00 00 00 00 00 F8 3F 00 00 00 00 00 00 00 C0"},
      {"packed enum", "pe", {1, 3}, {}, {}, "F2 01 02 01 03"},
      {"packed sint64",
       "psint",
       {~uint64_t{0}, 1, ~uint64_t{63}, ~uint64_t{64}},
       {},
       {},
       "FA 01 05 01 02 7F 81 01"},
      {"repeated ints", "rep", {1, 2, 3}, {}, {}, "A8 01 01 A8 01 02 A8 01 03"},
      {"repeated strings", "rs", {}, {}, {"a", "", "bc"}, "C2 01 01 61 C2 01 00 C2 01 02 62 63"},
      {"packed strings go one per element",
       "ps",
       {},
       {},
       {"a", "bc"},
       "CA 01 01 61 CA 01 02 62 63"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ArrayRecord record(registry_, c.field);
    ASSERT_NE(record.pattern, nullptr) << error();
    for (uint64_t v : c.ints) {
      zel_array_push_integer(record.array(), static_cast<uint32_t>(v),
                             static_cast<uint32_t>(v >> 32));
    }
    for (double v : c.reals) zel_array_push_real(record.array(), v);
    for (const std::string &t : c.texts) {
      const zel_slice s = slice_of(t);
      zel_array_push_slice(record.array(), &s);
    }
    EXPECT_EQ(pack_hex(record.pattern.get(), record.bytes.data()), c.wire);
  }
}

TEST_F(SchemaTest, PackedRunMovesItsPayloadWhenTheGuessIsShort) {
  ArrayRecord record(registry_, "packed");
  for (int i = 0; i < 100; ++i) zel_array_push_integer(record.array(), 200, 0);
  std::string expected = "22 C8 01";
  for (int i = 0; i < 100; ++i) expected += " C8 01";
  EXPECT_EQ(pack_hex(record.pattern.get(), record.bytes.data()), expected);
}

// Packs into a slice of every size from 0 to a little past the message, with a
// guard region behind the slice: too small gives -1 with the slice unchanged,
// and no byte beyond the slice is ever written.
void check_every_room(const zel_pattern *pattern, const void *record, const std::string &wire) {
  const int32_t size = static_cast<int32_t>((wire.size() + 1) / 3);
  EXPECT_EQ(zel_pattern_pack_size(pattern, record), size);
  for (int32_t room = 0; room <= size + 12; ++room) {
    SCOPED_TRACE(room);
    std::vector<char> buffer(static_cast<size_t>(room) + 32, '\xEE');
    zel_slice out{buffer.data(), room};
    const int32_t left = zel_pattern_pack(pattern, record, &out);
    if (room < size) {
      EXPECT_EQ(left, -1);
      EXPECT_EQ(out.len, room);
      EXPECT_STREQ(zel_error(pattern->registry), "Pattern pack buffer too small");
    } else {
      EXPECT_STREQ(zel_error(pattern->registry), "");
      EXPECT_EQ(left, room - size);
      ASSERT_EQ(out.len, size);
      EXPECT_EQ(hex(buffer.data(), static_cast<size_t>(size)), wire);
    }
    EXPECT_EQ(out.buffer, buffer.data());
    for (size_t i = static_cast<size_t>(room); i < buffer.size(); ++i) {
      ASSERT_EQ(buffer[i], '\xEE') << "byte " << i << " beyond the slice";
    }
  }
}

TEST_F(SchemaTest, PackNeverWritesBeyondTheSlice) {
  {
    SCOPED_TRACE("100 x 200: the run needs 202 bytes of room after its key");
    ArrayRecord record(registry_, "packed");
    for (int i = 0; i < 100; ++i) zel_array_push_integer(record.array(), 200, 0);
    check_every_room(record.pattern.get(), record.bytes.data(),
                     pack_hex(record.pattern.get(), record.bytes.data()));
  }
  {
    SCOPED_TRACE("fixed32 run: fits with exactly 13 bytes after its key");
    ArrayRecord record(registry_, "pfx32");
    for (uint32_t v : {1u, 2u, 3u}) zel_array_push_integer(record.array(), v, 0);
    const std::string wire = pack_hex(record.pattern.get(), record.bytes.data());
    EXPECT_EQ((wire.size() + 1) / 3, 15u);
    check_every_room(record.pattern.get(), record.bytes.data(), wire);
  }
  {
    SCOPED_TRACE("one of each kind");
    Pattern pattern(zel_pattern_new(registry_, "test.Pack",
                                    "@i64 %D d %F f %f s %s req %d u32 %d by %s rs %a pd %a"));
    ASSERT_NE(pattern, nullptr);
    std::vector<uint8_t> record(8 + 8 + 4 + 16 + 4 + 4 + 16 + 64 + 64);
    zel_pattern_set_default(pattern.get(), record.data());
    const int64_t big = -5;
    std::memcpy(record.data(), &big, 8);
    const double d = 2.5;
    std::memcpy(record.data() + 8, &d, 8);
    const float f = 3.25f;
    std::memcpy(record.data() + 16, &f, 4);
    const zel_slice s{const_cast<char *>("some text"), -1};
    std::memcpy(record.data() + 20, &s, sizeof s);
    const uint32_t u = 0x12345678;
    std::memcpy(record.data() + 40, &u, 4);
    const zel_slice by{const_cast<char *>("\x01\x02\x03"), 3};
    std::memcpy(record.data() + 44, &by, sizeof by);
    auto *rs = reinterpret_cast<zel_array *>(record.data() + 60);
    for (const char *t : {"x", "yy", "zzz"}) {
      const zel_slice e{const_cast<char *>(t), static_cast<int32_t>(std::strlen(t))};
      zel_array_push_slice(rs, &e);
    }
    auto *pd = reinterpret_cast<zel_array *>(record.data() + 124);
    zel_array_push_real(pd, 1.0);
    const std::string wire = pack_hex(pattern.get(), record.data());
    check_every_room(pattern.get(), record.data(), wire);
    // The same entries built by hand carry no pack plan: each pack works it
    // out, and must write the same bytes and fail at the same rooms.
    Pattern hand(_zelP_new(registry_, pattern->count));
    for (int32_t i = 0; i < pattern->count; ++i) {
      hand->fields[i] = pattern->fields[i];
      hand->fields[i].pack = pack_plan{};
    }
    check_every_room(hand.get(), record.data(), wire);
    zel_pattern_close_arrays(pattern.get(), record.data());
  }
}

TEST_F(SchemaTest, PackEdgeCases) {
  Pattern empty(_zelP_new(registry_, 0));
  char buffer[8];
  std::memset(buffer, 0xEE, sizeof buffer);
  zel_slice out{buffer, 8};
  const int32_t value = 1;
  EXPECT_EQ(zel_pattern_pack(empty.get(), &value, &out), 8);
  EXPECT_EQ(out.len, 0);

  Pattern pattern(zel_pattern_new(registry_, "test.Pack", "@req %d"));
  out = {buffer, -1};
  EXPECT_EQ(zel_pattern_pack(pattern.get(), &value, &out), -1);
  EXPECT_EQ(out.len, -1);
  EXPECT_EQ(error(), "Pattern pack invalid output");
  out = {buffer, -100};
  EXPECT_EQ(zel_pattern_pack(empty.get(), &value, &out), -1);
  EXPECT_EQ(out.len, -100);
  EXPECT_EQ(error(), "Pattern pack invalid output");
  for (char c : buffer) EXPECT_EQ(c, '\xEE');

  // No slot holds a group: the pattern is refused, naming the field.
  EXPECT_EQ(zel_pattern_new(registry_, "test.Pack", "@group %d req %d"), nullptr);
  EXPECT_STREQ(zel_error_detail(registry_),
               "Pattern @new ctype check error: field \"group\" is a group, which patterns do "
               "not hold");
}

// Every public pattern call given a null object or pointer fails with its
// failure value, an error text where a registry is reachable, and touches
// neither the record nor the output.
TEST_F(SchemaTest, NullArgumentsFailWithATextAndTouchNothing) {
  Pattern pattern(zel_pattern_new(registry_, "test.at", "@aa %d bb %d cc %s"));
  ASSERT_NE(pattern, nullptr);
  const zel_pattern *p = pattern.get();
  uint8_t record[24];
  std::memset(record, 0xAA, sizeof record);
  char buffer[16];
  std::memset(buffer, 0xEE, sizeof buffer);
  const std::string wire = Wire().varint(1, 5).str();
  const zel_slice input = slice_of(wire);
  const zel_slice empty{nullptr, 0};
  // Packs into {buffer, len}; the slice must come back unchanged.
  auto pack_into = [&](char *to, int32_t len) {
    zel_slice out{to, len};
    const int32_t result = zel_pattern_pack(p, record, &out);
    EXPECT_EQ(out.buffer, to);
    EXPECT_EQ(out.len, len);
    return result;
  };
  struct Case {
    const char *name;
    std::function<int32_t()> call;  // a pointer result counts as 0 when null
    int32_t result;
    const char *error;
  } cases[] = {
      {"new, null registry",
       [&] { return zel_pattern_new(nullptr, "test.at", "aa %d", 0) ? 1 : 0; }, 0, ""},
      {"new, null type name",
       [&] { return zel_pattern_new(registry_, nullptr, "aa %d", 0) ? 1 : 0; }, 0,
       "Pattern new can't find proto"},
      {"new, null format", [&] { return zel_pattern_new(registry_, "test.at", nullptr) ? 1 : 0; },
       0, "Pattern new null format"},
      {"delete, null",
       [&] {
         zel_pattern_delete(nullptr);
         return 0;
       },
       0, ""},
      {"set_default, null pattern",
       [&] {
         zel_pattern_set_default(nullptr, record);
         return 0;
       },
       0, ""},
      {"set_default, null record",
       [&] {
         zel_pattern_set_default(p, nullptr);
         return 0;
       },
       0, "Pattern set_default null record"},
      {"close_arrays, null pattern",
       [&] {
         zel_pattern_close_arrays(nullptr, record);
         return 0;
       },
       0, ""},
      {"close_arrays, null record",
       [&] {
         zel_pattern_close_arrays(p, nullptr);
         return 0;
       },
       0, "Pattern close_arrays null record"},
      {"unpack, null pattern", [&] { return zel_pattern_unpack(nullptr, &input, record); }, -1, ""},
      {"unpack, null input", [&] { return zel_pattern_unpack(p, nullptr, record); }, -1,
       "Pattern unpack null input"},
      {"unpack, null record", [&] { return zel_pattern_unpack(p, &input, nullptr); }, -1,
       "Pattern unpack null record"},
      {"unpack, null record, empty input", [&] { return zel_pattern_unpack(p, &empty, nullptr); },
       -1, "Pattern unpack null record"},
      {"unpack, null bytes with a length",
       [&] {
         const zel_slice null_bytes{nullptr, 4};
         return zel_pattern_unpack(p, &null_bytes, record);
       },
       -1, "Pattern unpack open context error"},
      {"pack, null pattern",
       [&] {
         zel_slice out{buffer, 16};
         return zel_pattern_pack(nullptr, record, &out);
       },
       -1, ""},
      {"pack, null record",
       [&] {
         zel_slice out{buffer, 16};
         return zel_pattern_pack(p, nullptr, &out);
       },
       -1, "Pattern pack null record"},
      {"pack, null output", [&] { return zel_pattern_pack(p, record, nullptr); }, -1,
       "Pattern pack invalid output"},
      {"pack, null buffer with room", [&] { return pack_into(nullptr, 16); }, -1,
       "Pattern pack invalid output"},
      {"pack, negative room", [&] { return pack_into(buffer, -1); }, -1,
       "Pattern pack invalid output"},
      {"pack, null buffer without room", [&] { return pack_into(nullptr, 0); }, -1,
       "Pattern pack invalid output"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t before = _g;
    EXPECT_EQ(c.call(), c.result);
    EXPECT_EQ(error(), c.error);
    EXPECT_EQ(_g, before);
    for (uint8_t b : record) ASSERT_EQ(b, 0xAA);
    for (char b : buffer) ASSERT_EQ(b, '\xEE');
  }
}

// zel_error keeps the plain text; zel_error_detail adds what it was about.
TEST_F(SchemaTest, ErrorDetailsNameTheSubject) {
  uint8_t record[64] = {};
  char buffer[4];
  struct Case {
    const char *name;
    std::function<void()> call;
    const char *detail;
  } cases[] = {
      {"unknown type",
       [&] { EXPECT_EQ(zel_pattern_new(registry_, "test.nope", "aa %d", 0), nullptr); },
       "Pattern new can't find proto: no message type 'test.nope'"},
      {"null type name",
       [&] { EXPECT_EQ(zel_pattern_new(registry_, nullptr, "aa %d", 0), nullptr); },
       "Pattern new can't find proto: no type name given"},
      {"unknown field",
       [&] { EXPECT_EQ(zel_pattern_new(registry_, "test.at", "aa %d zz %d", 0, 4), nullptr); },
       "Pattern new query none exist field: test.at has no field \"zz\""},
      {"unknown field, automatic",
       [&] { EXPECT_EQ(zel_pattern_new(registry_, "test.at", "@zz %d"), nullptr); },
       "Pattern @new query none exist field: test.at has no field \"zz\""},
      {"name without its token",
       [&] { EXPECT_EQ(zel_pattern_new(registry_, "test.at", "aa %d\nbb\n", 0, 4), nullptr); },
       "Pattern new use an invalid ctype: field \"bb\" lacks its storage token"},
      {"bad token", [&] { EXPECT_EQ(zel_pattern_new(registry_, "test.at", "@aa %q"), nullptr); },
       "Pattern @new use an invalid ctype: field \"aa\": \"%q\" is not a storage token"},
      {"mismatch",
       [&] { EXPECT_EQ(zel_pattern_new(registry_, "test.at", "cc %d", 0), nullptr); },
       "Pattern new ctype check error: field \"cc\" cannot be held by \"%d\""},
      {"token too long",
       [&] { EXPECT_EQ(zel_pattern_new(registry_, "test.at", "aa %d,", 0), nullptr); },
       "Pattern new token too long: field \"aa\": \"%d,\" has \",\" after \"%d\""},
      {"no pair", [&] { EXPECT_EQ(zel_pattern_new(registry_, "test.at", " \n"), nullptr); },
       "Pattern new format has no pair: the format for test.at holds only separators"},
      {"unpack, field error at byte 2",
       [&] {
         Pattern pattern(zel_pattern_new(registry_, "test.at", "@cc %s aa %d"));
         const std::string wire = Wire().varint(1, 1).varint(3, 7).str();
         const zel_slice input = slice_of(wire);
         EXPECT_EQ(zel_pattern_unpack(pattern.get(), &input, record), -2);
       },
       "Pattern unpack field error: field 3 (wire type 0) at byte 2 cannot be stored"},
      {"unpack, atom 2 at byte 5 cannot be decoded",
       [&] {
         Pattern pattern(zel_pattern_new(registry_, "test.at", "@aa %d"));
         const std::string wire = Wire().varint(1, 1).varint(2, 300).str() + "\x88";
         const zel_slice input = slice_of(wire);
         EXPECT_EQ(zel_pattern_unpack(pattern.get(), &input, record), -3);
       },
       "Pattern unpack open context error: atom 2 at byte 5 cannot be decoded"},
      {"unpack, first atom",
       [&] {
         Pattern pattern(zel_pattern_new(registry_, "test.at", "@aa %d"));
         const zel_slice input{const_cast<char *>("\x0B"), 1};
         EXPECT_EQ(zel_pattern_unpack(pattern.get(), &input, record), -1);
       },
       "Pattern unpack open context error: atom 0 at byte 0 cannot be decoded"},
      {"pack, too small",
       [&] {
         Pattern pattern(zel_pattern_new(registry_, "test.at", "@aa %d bb %d"));
         const int32_t values[2] = {1, 300};
         zel_slice out{buffer, 4};
         EXPECT_EQ(zel_pattern_pack(pattern.get(), values, &out), -1);
         EXPECT_EQ(out.len, 4);
       },
       "Pattern pack buffer too small: field 2 does not fit in 4 bytes"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    c.call();
    EXPECT_STREQ(zel_error_detail(registry_), c.detail);
    // The detail begins with the text, which stays pending until zel_error.
    const std::string text = zel_error(registry_);
    EXPECT_EQ(std::string(c.detail).substr(0, text.size() + 1), text + ":");
    EXPECT_STREQ(zel_error(registry_), "");
  }
}

// A string slot's length as the writer takes a text's: above 0 the byte
// count, -1 a zero-terminated text with its terminator; a length of 0 is an
// empty value (an unpacked empty string is not zero-terminated). Any other
// negative length, and a negative one on bytes and sub-messages, is refused.
TEST_F(SchemaTest, SliceLengthsFollowTheWriter) {
  struct Case {
    const char *name;
    const char *format;  // one automatic pair
    zel_slice slot;
    const char *wire;  // null: refused
  } cases[] = {
      {"byte count", "@s %s", {const_cast<char *>(kHi), 2}, "4A 02 68 69"},
      {"zero is empty", "@sdef %s", {const_cast<char *>(kHi), 0}, "D2 01 00"},
      {"-1 takes the terminator", "@s %s", {const_cast<char *>(kHi), -1}, "4A 03 68 69 00"},
      {"-1, null pointer", "@sdef %s", {nullptr, -1}, "D2 01 00"},
      {"-2", "@s %s", {const_cast<char *>(kHi), -2}, nullptr},
      {"-2 on text equal to the default", "@sdef %s", {const_cast<char *>(kAbc), -2}, nullptr},
      {"-2, null pointer", "@s %s", {nullptr, -2}, nullptr},
      {"INT32_MIN", "@s %s", {const_cast<char *>(kHi), INT32_MIN}, nullptr},
      {"INT32_MIN + 1", "@s %s", {const_cast<char *>(kHi), INT32_MIN + 1}, nullptr},
      {"bytes -1", "@by %s", {const_cast<char *>(kHi), -1}, nullptr},
      {"message -1", "@m %s", {const_cast<char *>(kHi), -1}, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Pattern pattern(zel_pattern_new(registry_, "test.Pack", c.format));
    ASSERT_NE(pattern, nullptr);
    if (c.wire != nullptr) {
      EXPECT_EQ(pack_hex(pattern.get(), &c.slot), c.wire);
      EXPECT_EQ(error(), "");
      continue;
    }
    char buffer[64];
    zel_slice out{buffer, 64};
    EXPECT_EQ(zel_pattern_pack(pattern.get(), &c.slot, &out), -1);
    EXPECT_EQ(out.len, 64);
    EXPECT_EQ(zel_error_detail(registry_), "Pattern pack slice length error: field " +
                                               std::to_string(pattern->fields[0].number) +
                                               " holds a slice of length " +
                                               std::to_string(c.slot.len));
  }
  SCOPED_TRACE("an array element");
  ArrayRecord record(registry_, "rs");
  const zel_slice good{const_cast<char *>(kHi), 2};
  const zel_slice bad{const_cast<char *>(kHi), -3};
  zel_array_push_slice(record.array(), &good);
  zel_array_push_slice(record.array(), &bad);
  EXPECT_EQ(pack_hex(record.pattern.get(), record.bytes.data()), "FAIL");
  EXPECT_EQ(error(), "Pattern pack slice length error");
}

// A format written over several lines keeps every pair (it used to compile
// to a pattern with no entries that packed nothing).
TEST_F(SchemaTest, MultiLineFormatsPackEveryPair) {
  Pattern pattern(zel_pattern_new(registry_, "test.Pack", "@i32 %d\nu32 %d\n"));
  ASSERT_NE(pattern, nullptr) << error();
  const int32_t values[2] = {5, 6};
  EXPECT_EQ(pack_hex(pattern.get(), values), "28 05 68 06");
}

// set_default leaves an empty, non-null text in a bytes slot and a null
// slice in a message slot; a record at its defaults packs to nothing.
TEST_F(SchemaTest, RecordAtItsDefaultsPacksToNothing) {
  Pattern pattern(
      zel_pattern_new(registry_, "test.Pack", "@by %s m %s s %s sdef %s bdef %s i32 %d e %d"));
  ASSERT_NE(pattern, nullptr);
  uint8_t record[5 * 16 + 8];
  zel_pattern_set_default(pattern.get(), record);
  EXPECT_NE(load<zel_slice>(record).buffer, nullptr);
  EXPECT_EQ(load<zel_slice>(record + 16).buffer, nullptr);
  EXPECT_EQ(pack_hex(pattern.get(), record), "");
}

// Unpack and pack again give the input back for absent and for present,
// empty sub-messages and bytes without a default: an absent sub-message is
// not written, an empty one still is; empty bytes equal their empty default.
TEST_F(SchemaTest, UnpackThenPackKeepsSubMessagePresence) {
  Pattern pattern(zel_pattern_new(registry_, "test.Pack", "@m %s by %s i32 %d"));
  ASSERT_NE(pattern, nullptr);
  struct Case {
    const char *name;
    std::string wire;
    const char *packed;
  } cases[] = {
      {"all absent", "", ""},
      {"empty sub-message", Wire().bytes(11, "").str(), "5A 00"},
      {"sub-message", Wire().bytes(11, "\x28\x01").varint(5, 2).str(), "28 02 5A 02 28 01"},
      {"empty bytes", Wire().bytes(12, "").varint(5, 2).str(), "28 02"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    uint8_t record[36];
    const zel_slice input = slice_of(c.wire);
    ASSERT_EQ(zel_pattern_unpack(pattern.get(), &input, record), 0);
    EXPECT_EQ(pack_hex(pattern.get(), record), c.packed);
  }
}

// oneof { uint64 a = 1; bytes b = 2; } in a set as protoc writes it: after
// unpacking a = 5, packing again carries a alone, so that a reader does not
// take an empty b for the member that is set.
TEST(PatternOneof, UnsetBytesMemberIsNotWritten) {
  auto field = [](const char *name, int number, int type) {
    return Wire().bytes(1, name).varint(3, number).varint(4, 1).varint(5, type).varint(9, 0).bytes(
        10, name);
  };
  const Wire message = Wire()
                           .bytes(1, "O")
                           .message(2, field("a", 1, TYPE_UINT64))
                           .message(2, field("b", 2, TYPE_BYTES))
                           .message(8, Wire().bytes(1, "choice"));
  const std::string set =
      Wire().message(1, Wire().bytes(1, "oneof.proto").bytes(2, "t").message(4, message)).str();
  zel_registry *registry = zel_new();
  const zel_slice set_slice = slice_of(set);
  ASSERT_EQ(zel_register(registry, &set_slice), 0) << zel_error(registry);
  {
    Pattern pattern(zel_pattern_new(registry, "t.O", "@a %D b %s"));
    ASSERT_NE(pattern, nullptr) << zel_error(registry);
    const std::string wire = Wire().varint(1, 5).str();
    const zel_slice input = slice_of(wire);
    uint8_t record[24];
    ASSERT_EQ(zel_pattern_unpack(pattern.get(), &input, record), 0);
    EXPECT_EQ(load<uint64_t>(record), 5u);
    EXPECT_EQ(load<zel_slice>(record + 8).len, 0);
    char buffer[32];
    zel_slice out{buffer, 32};
    ASSERT_GE(zel_pattern_pack(pattern.get(), record, &out), 0);
    EXPECT_EQ(hex(buffer, static_cast<size_t>(out.len)), "08 05");
    zel_rmessage *read = zel_rmessage_new(registry, "t.O", &out);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(zel_rmessage_size(read, "b"), 0);
    EXPECT_EQ(zel_rmessage_integer(read, "a", 0, nullptr), 5u);
    zel_rmessage_delete(read);
  }
  zel_delete(registry);
}

// The bytes of every field of a type and of the type itself, and the counts
// of the registry's tables: what a read-only use of the registry must leave
// as it was.
std::vector<uint8_t> type_snapshot(zel_registry *registry, const char *type) {
  std::vector<uint8_t> bytes;
  auto add = [&](const void *p, size_t n) {
    const auto *b = static_cast<const uint8_t *>(p);
    bytes.insert(bytes.end(), b, b + n);
  };
  // The name memo is a cache that lookups fill, so it is left out.
  message_def message = *_zelP_get_message(registry, type);
  for (const field_def *&cell : message.name_memo) cell = nullptr;
  add(&message, sizeof message);
  add(message.by_name, sizeof *message.by_name);
  for (const FieldSpec &declared : kPackFields) {
    const void *field = _zelM_sp_query(message.by_name, declared.name);
    if (field != nullptr) add(field, sizeof(field_def));
  }
  add(registry->messages, sizeof *registry->messages);
  add(registry->enums, sizeof *registry->enums);
  add(registry->files, sizeof *registry->files);
  return bytes;
}

// Compiling, defaults, unpack and pack, failing or not, write nothing into
// the registry or its types but the error slot.
TEST_F(SchemaTest, PatternsWriteNothingIntoTheRegistry) {
  const std::vector<uint8_t> before = type_snapshot(registry_, "test.Pack");
  const char *format =
      "@d %F i32 %d s %s sdef %s by %s bdef %s m %s e %d rep %a packed %a ps %a pm %a";
  Pattern pattern(zel_pattern_new(registry_, "test.Pack", format));
  ASSERT_NE(pattern, nullptr) << error();
  EXPECT_EQ(zel_pattern_new(registry_, "test.Pack", "i32 %d nope %d", 0, 4), nullptr);
  EXPECT_EQ(zel_pattern_new(registry_, "test.Pack", "@s %d"), nullptr);
  EXPECT_EQ(zel_pattern_new(registry_, "test.Pack", " "), nullptr);
  alignas(zel_array) uint8_t record[8 + 4 + 5 * 16 + 16 + 4 + 4 * 64];
  zel_pattern_set_default(pattern.get(), record);
  const std::string wire = Wire()
                               .dbl(1, 2.5)
                               .varint(5, 7)
                               .bytes(9, "text")
                               .bytes(11, "\x28\x01")
                               .varint(14, 3)
                               .varint(21, 1)
                               .bytes(4, "\x01\x02")
                               .bytes(25, "a")
                               .bytes(36, "")
                               .str();
  const zel_slice input = slice_of(wire);
  zel_pattern_close_arrays(pattern.get(), record);
  ASSERT_EQ(zel_pattern_unpack(pattern.get(), &input, record), 0) << error();
  EXPECT_NE(pack_hex(pattern.get(), record), "FAIL");
  char small[4];
  zel_slice out{small, 4};
  EXPECT_EQ(zel_pattern_pack(pattern.get(), record, &out), -1);
  zel_pattern_close_arrays(pattern.get(), record);
  const std::string bad = Wire().varint(9, 1).str();
  const zel_slice bad_input = slice_of(bad);
  EXPECT_EQ(zel_pattern_unpack(pattern.get(), &bad_input, record), -1);
  EXPECT_NE(error(), "");
  EXPECT_EQ(type_snapshot(registry_, "test.Pack"), before);
}

TEST_F(SchemaTest, FieldsComeOutInNumberOrder) {
  struct Rec {
    int32_t late;
    int32_t early;
    int32_t middle;
  } rec{3, 1, 2};
  Pattern pattern(zel_pattern_new(registry_, "test.at", "cc %d", 0));
  EXPECT_EQ(pattern, nullptr);  // cc is a string
  pattern.reset(zel_pattern_new(
      registry_, "test.Pack", "sf32 %d i32 %d u32 %d", static_cast<int>(offsetof(Rec, late)),
      static_cast<int>(offsetof(Rec, early)), static_cast<int>(offsetof(Rec, middle))));
  ASSERT_NE(pattern, nullptr);
  EXPECT_EQ(pack_hex(pattern.get(), &rec), "28 01 68 02 7D 03 00 00 00");
}

// ---- round trips ----

struct Full {
  double d;
  float f;
  int64_t i64;
  zel_array packed;
  int32_t i32;
  uint64_t fx64;
  uint32_t fx32;
  uint8_t b;
  zel_slice s;
  zel_slice m;
  zel_slice by;
  uint32_t u32;
  int16_t e;
  int32_t sf32;
  int64_t sf64;
  int32_t s32;
  int64_t s64;
  int32_t req;
  zel_array rep;
  zel_array pfx32;
  zel_array pd;
  zel_array rs;
  zel_array psint;
  int8_t i32d;
};

#define OFF(member) static_cast<int>(offsetof(Full, member))

Pattern full_pattern(zel_registry *registry) {
  return Pattern(zel_pattern_new(
      registry, "test.Pack",
      "d %F f %f i64 %D packed %a i32 %d fx64 %D fx32 %d b %b s %s m %s by %s u32 %d e %h "
      "sf32 %d sf64 %D s32 %d s64 %D req %d rep %a pfx32 %a pd %a rs %a psint %a i32d %c",
      OFF(d), OFF(f), OFF(i64), OFF(packed), OFF(i32), OFF(fx64), OFF(fx32), OFF(b), OFF(s), OFF(m),
      OFF(by), OFF(u32), OFF(e), OFF(sf32), OFF(sf64), OFF(s32), OFF(s64), OFF(req), OFF(rep),
      OFF(pfx32), OFF(pd), OFF(rs), OFF(psint), OFF(i32d)));
}

#undef OFF

void fill(const zel_pattern *pattern, Full *full) {
  zel_pattern_set_default(pattern, full);
  full->d = -1.25;
  full->f = 0.5f;
  full->i64 = -1234567890123;
  for (int i = 0; i < 5; ++i)
    zel_array_push_integer(&full->packed, static_cast<uint32_t>(i * 1000), 0);
  full->i32 = -7;
  full->fx64 = 0xFEDCBA9876543210;
  full->fx32 = 0x80000001;
  full->b = 1;
  full->s = {const_cast<char *>("hello"), 5};
  full->m = {const_cast<char *>("\x28\x96\x01"), 3};
  full->by = {const_cast<char *>("\x00\xFF"), 2};
  full->u32 = 4000000000u;
  full->e = 3;
  full->sf32 = -100;
  full->sf64 = -100000000000;
  full->s32 = -65;
  full->s64 = INT64_MIN;
  full->req = 0;
  for (int i = 0; i < 3; ++i) zel_array_push_integer(&full->rep, static_cast<uint32_t>(-i), ~0u);
  zel_array_push_integer(&full->pfx32, 9, 0);
  zel_array_push_real(&full->pd, 0.25);
  zel_array_push_real(&full->pd, -8.0);
  zel_array_push_real(&full->pd, 1e300);
  for (const char *t : {"one", "two", "three", "four"}) {
    const zel_slice s{const_cast<char *>(t), static_cast<int32_t>(std::strlen(t))};
    zel_array_push_slice(&full->rs, &s);
  }
  zel_array_push_integer(&full->psint, 0xFFFFFFFF, 0x7FFFFFFF);
  zel_array_push_integer(&full->psint, 0, 0x80000000);
  full->i32d = -3;
}

std::vector<uint64_t> ints_of(const zel_array &array) {
  std::vector<uint64_t> out;
  for (int32_t i = 0; i < zel_array_size(&array); ++i) {
    uint32_t hi;
    const uint32_t low = zel_array_integer(&array, i, &hi);
    out.push_back(uint64_t{hi} << 32 | low);
  }
  return out;
}
std::vector<std::string> texts_of(zel_array &array) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < zel_array_size(&array); ++i) {
    const zel_slice *s = zel_array_slice(&array, i);
    out.emplace_back(s->buffer, static_cast<size_t>(s->len));
  }
  return out;
}
std::string text_of(const zel_slice &s) {
  return std::string(s.buffer, static_cast<size_t>(s.len));
}

void expect_same(Full &a, Full &b) {
  EXPECT_EQ(a.d, b.d);
  EXPECT_EQ(a.f, b.f);
  EXPECT_EQ(a.i64, b.i64);
  EXPECT_EQ(ints_of(a.packed), ints_of(b.packed));
  EXPECT_EQ(a.i32, b.i32);
  EXPECT_EQ(a.fx64, b.fx64);
  EXPECT_EQ(a.fx32, b.fx32);
  EXPECT_EQ(a.b, b.b);
  EXPECT_EQ(text_of(a.s), text_of(b.s));
  EXPECT_EQ(text_of(a.m), text_of(b.m));
  EXPECT_EQ(text_of(a.by), text_of(b.by));
  EXPECT_EQ(a.u32, b.u32);
  EXPECT_EQ(a.e, b.e);
  EXPECT_EQ(a.sf32, b.sf32);
  EXPECT_EQ(a.sf64, b.sf64);
  EXPECT_EQ(a.s32, b.s32);
  EXPECT_EQ(a.s64, b.s64);
  EXPECT_EQ(a.req, b.req);
  EXPECT_EQ(ints_of(a.rep), ints_of(b.rep));
  EXPECT_EQ(ints_of(a.pfx32), ints_of(b.pfx32));
  ASSERT_EQ(zel_array_size(&a.pd), zel_array_size(&b.pd));
  for (int32_t i = 0; i < zel_array_size(&a.pd); ++i) {
    EXPECT_EQ(zel_array_real(&a.pd, i), zel_array_real(&b.pd, i));
  }
  EXPECT_EQ(texts_of(a.rs), texts_of(b.rs));
  EXPECT_EQ(ints_of(a.psint), ints_of(b.psint));
  EXPECT_EQ(a.i32d, b.i32d);
}

TEST_F(SchemaTest, PackThenUnpackGivesTheRecordBack) {
  Pattern pattern = full_pattern(registry_);
  ASSERT_NE(pattern, nullptr) << error();
  Full source;
  fill(pattern.get(), &source);
  std::vector<char> buffer(1024);
  zel_slice out{buffer.data(), 1024};
  ASSERT_GE(zel_pattern_pack(pattern.get(), &source, &out), 0);
  Full target;
  std::memset(&target, 0xAA, sizeof target);
  ASSERT_EQ(zel_pattern_unpack(pattern.get(), &out, &target), 0);
  expect_same(source, target);
  // Packing the unpacked record gives the same bytes.
  std::vector<char> again(1024);
  zel_slice out2{again.data(), 1024};
  ASSERT_GE(zel_pattern_pack(pattern.get(), &target, &out2), 0);
  EXPECT_EQ(hex(again.data(), static_cast<size_t>(out2.len)),
            hex(buffer.data(), static_cast<size_t>(out.len)));
  zel_pattern_close_arrays(pattern.get(), &source);
  zel_pattern_close_arrays(pattern.get(), &target);
}

TEST_F(SchemaTest, UnalignedRecordsRoundTrip) {
  Pattern pattern(
      zel_pattern_new(registry_, "test.Pack", "@b %b i32 %d rep %a s %s i64 %D packed %a"));
  ASSERT_NE(pattern, nullptr);
  EXPECT_EQ(pattern->fields[0].number, 3);  // i64, at the running offset 85
  EXPECT_EQ(pattern->fields[0].offset, 85);
  std::vector<uint8_t> source(157 + 3);
  uint8_t *rec = source.data() + 3;
  zel_pattern_set_default(pattern.get(), rec);
  rec[0] = 1;
  const int32_t i32 = -9;
  std::memcpy(rec + 1, &i32, 4);
  for (uint32_t v : {5u, 6u, 7u, 8u})
    zel_array_push_integer(reinterpret_cast<zel_array *>(rec + 5), v, 0);
  const zel_slice s{const_cast<char *>("odd"), 3};
  std::memcpy(rec + 69, &s, sizeof s);
  const int64_t i64 = 1LL << 40;
  std::memcpy(rec + 85, &i64, 8);
  zel_array_push_integer(reinterpret_cast<zel_array *>(rec + 93), 150, 0);
  std::vector<char> buffer(256);
  zel_slice out{buffer.data(), 256};
  ASSERT_GE(zel_pattern_pack(pattern.get(), rec, &out), 0);
  std::vector<uint8_t> target(157 + 7, 0xAA);
  uint8_t *back = target.data() + 7;
  ASSERT_EQ(zel_pattern_unpack(pattern.get(), &out, back), 0);
  EXPECT_EQ(back[0], 1);
  EXPECT_EQ(load<int32_t>(back + 1), -9);
  EXPECT_EQ(ints_of(load<zel_array>(back + 5)), (std::vector<uint64_t>{5, 6, 7, 8}));
  EXPECT_EQ(text_of(load<zel_slice>(back + 69)), "odd");
  EXPECT_EQ(load<int64_t>(back + 85), 1LL << 40);
  EXPECT_EQ(ints_of(load<zel_array>(back + 93)), (std::vector<uint64_t>{150}));
  zel_pattern_close_arrays(pattern.get(), rec);
  zel_pattern_close_arrays(pattern.get(), back);
}

TEST_F(SchemaTest, MessageReaderReadsWhatPackWrote) {
  Pattern pattern = full_pattern(registry_);
  ASSERT_NE(pattern, nullptr);
  Full source;
  fill(pattern.get(), &source);
  std::vector<char> buffer(1024);
  zel_slice out{buffer.data(), 1024};
  ASSERT_GE(zel_pattern_pack(pattern.get(), &source, &out), 0);
  zel_rmessage *message = zel_rmessage_new(registry_, "test.Pack", &out);
  ASSERT_NE(message, nullptr) << error();
  uint32_t hi = 0;
  EXPECT_EQ(zel_rmessage_real(message, "d", 0), -1.25);
  EXPECT_EQ(zel_rmessage_real(message, "f", 0), 0.5);
  EXPECT_EQ(zel_rmessage_integer(message, "i64", 0, &hi), static_cast<uint32_t>(source.i64));
  EXPECT_EQ(hi, static_cast<uint32_t>(static_cast<uint64_t>(source.i64) >> 32));
  ASSERT_EQ(zel_rmessage_size(message, "packed"), 5);
  EXPECT_EQ(zel_rmessage_integer(message, "packed", 4, nullptr), 4000u);
  EXPECT_EQ(zel_rmessage_integer(message, "i32", 0, nullptr), static_cast<uint32_t>(-7));
  EXPECT_EQ(zel_rmessage_integer(message, "b", 0, nullptr), 1u);
  int32_t len = 0;
  EXPECT_STREQ(zel_rmessage_string(message, "s", 0, &len), "hello");
  EXPECT_EQ(len, 5);
  EXPECT_EQ(zel_rmessage_integer(message, "e", 0, nullptr), 3u);
  EXPECT_EQ(zel_rmessage_integer(message, "s32", 0, &hi), static_cast<uint32_t>(-65));
  EXPECT_EQ(hi, 0xFFFFFFFFu);
  EXPECT_EQ(zel_rmessage_integer(message, "s64", 0, &hi), 0u);
  EXPECT_EQ(hi, 0x80000000u);
  EXPECT_EQ(zel_rmessage_size(message, "rep"), 3);
  EXPECT_EQ(zel_rmessage_size(message, "rs"), 4);
  EXPECT_STREQ(zel_rmessage_string(message, "rs", 2, &len), "three");
  ASSERT_EQ(zel_rmessage_size(message, "pd"), 3);
  EXPECT_EQ(zel_rmessage_real(message, "pd", 2), 1e300);
  ASSERT_EQ(zel_rmessage_size(message, "psint"), 2);
  EXPECT_EQ(zel_rmessage_integer(message, "psint", 1, &hi), 0u);
  EXPECT_EQ(hi, 0x80000000u);
  zel_rmessage *sub = zel_rmessage_message(message, "m", 0);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(zel_rmessage_integer(sub, "i32", 0, nullptr), 150u);
  EXPECT_EQ(zel_rmessage_integer(message, "i32d", 0, nullptr), static_cast<uint32_t>(-3) & 0xFF);
  zel_rmessage_delete(message);
  zel_pattern_close_arrays(pattern.get(), &source);
}

TEST_F(SchemaTest, UnpackReadsWhatTheMessageWriterWrote) {
  zel_wmessage *writer = zel_wmessage_new(registry_, "test.Pack");
  ASSERT_NE(writer, nullptr);
  EXPECT_EQ(zel_wmessage_real(writer, "d", -1.25), 0);
  EXPECT_EQ(zel_wmessage_real(writer, "f", 0.5), 0);
  EXPECT_EQ(zel_wmessage_integer(writer, "i64", 0xFFFFFFFF, 0xFFFFFFFE), 0);
  for (uint32_t v : {7u, 300u, 70000u}) EXPECT_EQ(zel_wmessage_integer(writer, "packed", v, 0), 0);
  EXPECT_EQ(zel_wmessage_integer(writer, "i32", 0xFFFFFFF9, 0xFFFFFFFF), 0);
  EXPECT_EQ(zel_wmessage_string(writer, "s", "hello", 5), 0);
  EXPECT_EQ(zel_wmessage_integer(writer, "e", 3, 0), 0);
  EXPECT_EQ(zel_wmessage_integer(writer, "s32", 0xFFFFFFBF, 0xFFFFFFFF), 0);
  EXPECT_EQ(zel_wmessage_integer(writer, "sf64", 0, 0x80000000), 0);
  for (const char *t : {"one", "two", "three"})
    EXPECT_EQ(zel_wmessage_string(writer, "rs", t, 0), 0);
  for (double v : {0.25, -8.0}) EXPECT_EQ(zel_wmessage_real(writer, "pd", v), 0);
  zel_wmessage *sub = zel_wmessage_message(writer, "m");
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(zel_wmessage_integer(sub, "i32", 150, 0), 0);
  zel_slice out{};
  zel_wmessage_buffer(writer, &out);

  Pattern pattern = full_pattern(registry_);
  Full target;
  std::memset(&target, 0xAA, sizeof target);
  ASSERT_EQ(zel_pattern_unpack(pattern.get(), &out, &target), 0) << error();
  EXPECT_EQ(target.d, -1.25);
  EXPECT_EQ(target.f, 0.5f);
  EXPECT_EQ(target.i64, -4294967297);
  EXPECT_EQ(ints_of(target.packed), (std::vector<uint64_t>{7, 300, 70000}));
  EXPECT_EQ(target.i32, -7);
  EXPECT_EQ(text_of(target.s), "hello");
  EXPECT_EQ(target.e, 3);
  EXPECT_EQ(target.s32, -65);
  EXPECT_EQ(target.sf64, INT64_MIN);
  EXPECT_EQ(texts_of(target.rs), (std::vector<std::string>{"one", "two", "three"}));
  ASSERT_EQ(zel_array_size(&target.pd), 2);
  EXPECT_EQ(zel_array_real(&target.pd, 1), -8.0);
  EXPECT_EQ(text_of(target.m), "\x28\x96\x01");
  // Absent fields carry their defaults.
  EXPECT_EQ(target.i32d, 7);
  EXPECT_EQ(target.b, 0);
  EXPECT_EQ(zel_array_size(&target.rep), 0);
  zel_pattern_close_arrays(pattern.get(), &target);
  zel_wmessage_delete(writer);
}

// Strings, bytes and messages have no packed encoding: a packed label on them
// compiles to a plain repeated field, whose pack the unpacker reads back.
TEST_F(SchemaTest, PackedLabelWithoutAPackedFormRoundTrips) {
  Pattern pattern(zel_pattern_new(registry_, "test.Pack", "@ps %a pby %a pm %a"));
  ASSERT_NE(pattern, nullptr) << error();
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(pattern->fields[i].label, FIELD_REPEATED);
    EXPECT_EQ(pattern->fields[i].ctype, CTYPE_ARRAY);
  }
  alignas(zel_array) uint8_t source[3 * sizeof(zel_array)];
  zel_pattern_set_default(pattern.get(), source);
  auto *arrays = reinterpret_cast<zel_array *>(source);
  const std::vector<std::vector<std::string>> values = {
      {"a", "", "bc"}, {"\x00\xFF"s}, {"\x08\x01", ""}};
  for (size_t f = 0; f < values.size(); ++f) {
    for (const std::string &v : values[f]) {
      const zel_slice s = slice_of(v);
      zel_array_push_slice(&arrays[f], &s);
    }
  }
  const std::string wire = pack_hex(pattern.get(), source);
  EXPECT_EQ(wire, "CA 01 01 61 CA 01 00 CA 01 02 62 63 9A 02 02 00 FF A2 02 02 08 01 A2 02 00");
  std::vector<char> buffer(64);
  zel_slice out{buffer.data(), 64};
  ASSERT_GE(zel_pattern_pack(pattern.get(), source, &out), 0);
  alignas(zel_array) uint8_t target[sizeof source];
  ASSERT_EQ(zel_pattern_unpack(pattern.get(), &out, target), 0) << error();
  auto *back = reinterpret_cast<zel_array *>(target);
  for (size_t f = 0; f < values.size(); ++f) EXPECT_EQ(texts_of(back[f]), values[f]);
  EXPECT_EQ(pack_hex(pattern.get(), target), wire);
  zel_pattern_close_arrays(pattern.get(), source);
  zel_pattern_close_arrays(pattern.get(), target);
}

}  // namespace

// ---- one-byte keys: fused stores against the general path ----

namespace {

// Two patterns of the same two entries: one hand-built, which takes the
// general path for every atom, and one indexed, whose one-byte keys take
// the fused stores.
struct GeneralAndFused {
  Pattern general;
  Pattern fused;
};
GeneralAndFused general_and_fused(zel_registry *registry, const pattern_field (&entries)[2]) {
  GeneralAndFused both{Pattern(_zelP_new(registry, 2)), Pattern(_zelP_new_indexed(registry, 2))};
  for (int32_t i = 0; i < 2; ++i) {
    both.general->fields[i] = entries[i];
    both.fused->fields[i] = entries[i];
    _zelP_plan_unpack(&both.fused->fields[i]);
  }
  _zelP_index(both.fused.get());
  return both;
}

// Unpacks `wire` with both patterns into their records, which must give the
// same result and error text; the result.
int32_t unpack_alike(const zel_pattern *general, const zel_pattern *fused, const std::string &wire,
                     Record *by_general, Record *by_fused) {
  const zel_slice input = slice_of(wire);
  const int32_t want = zel_pattern_unpack(general, &input, by_general->data());
  const std::string want_error = want != 0 ? zel_error(general->registry) : "";
  EXPECT_EQ(zel_pattern_unpack(fused, &input, by_fused->data()), want);
  EXPECT_EQ(want != 0 ? zel_error(fused->registry) : "", want_error);
  return want;
}

// An indexed pattern stores the atoms of numbers 1 to 15 by the fused op of
// their first key byte where one applies; a hand-built pattern of the same
// entries takes the general path for every atom. For every field type,
// storage kind and wire type, alone and after a field already stored, both
// give the same result, error text and record bytes.
TEST_F(PatternTest, FusedStoresMatchTheGeneralPath) {
  const int32_t kinds[] = {CTYPE_NONE, CTYPE_INT32, CTYPE_INT64, CTYPE_DOUBLE, CTYPE_FLOAT,
                           CTYPE_BOOL, CTYPE_INT8,  CTYPE_INT16, CTYPE_SLICE};
  const std::string values[] = {
      Wire().varint(15, 1).str(),
      Wire().varint(15, 0x80).str(),
      Wire().varint(15, 0x1234567).str(),
      Wire().varint(15, 0xFFFFFFFFu).str(),
      Wire().varint(15, ~uint64_t{0} - 2).str(),
      Wire().varint(15, uint64_t{1} << 32).str(),
      Wire().fixed64(15, 0x8877665544332211u).str(),
      Wire().fixed32(15, 0x80000001u).str(),
      Wire().bytes(15, "ab").str(),
      Wire().bytes(15, "").str(),
  };
  // A slice at 0 that a first atom fills before the one under test fails.
  const std::string before = Wire().bytes(1, "x").str();
  for (int32_t type = TYPE_DOUBLE; type <= TYPE_SINT64; ++type) {
    for (const int32_t kind : kinds) {
      const pattern_field entries[] = {
          {1, 0, TYPE_STRING, CTYPE_SLICE, FIELD_OPTIONAL, slice_value("d")},
          {15, 19, type, kind, FIELD_OPTIONAL, int_value(0x7F)},
      };
      auto [general, fused] = general_and_fused(&registry_, entries);
      for (const std::string &value : values) {
        for (const std::string &wire : {value, before + value}) {
          SCOPED_TRACE(testing::Message()
                       << "type " << type << " kind " << kind << " wire "
                       << hex(reinterpret_cast<const uint8_t *>(wire.data()), wire.size()));
          const zel_slice input = slice_of(wire);
          Record by_general(40), by_fused(40);
          const int32_t want = zel_pattern_unpack(general.get(), &input, by_general.data());
          const std::string want_error = want != 0 ? error() : "";
          EXPECT_EQ(zel_pattern_unpack(fused.get(), &input, by_fused.data()), want);
          if (want != 0) {
            EXPECT_EQ(error(), want_error);
          }
          // The padding after a slice's length holds whatever the copy had.
          for (Record *r : {&by_general, &by_fused}) {
            std::memset(r->at(12), 0, 4);
            std::memset(r->at(19 + 12), 0, 4);
          }
          EXPECT_EQ(by_fused.bytes, by_general.bytes);
        }
      }
    }
  }
}

// Runs of a repeated string, bytes or message field with a one-byte key are
// appended by the fused path, sized once per run; the array comes out as by
// the general path: the same elements and the same capacity, runs apart,
// after other fields, and before a field that fails.
TEST_F(PatternTest, FusedRunsMatchTheGeneralPath) {
  const std::string three = Wire().bytes(15, "a").bytes(15, "").bytes(15, "ccc").str();
  const std::string other = Wire().varint(1, 9).str();
  const std::string bad = Wire().bytes(1, "q").str();  // field 1 takes no slice
  struct Case {
    const char *name;
    std::string wire;
  } cases[] = {
      {"one", Wire().bytes(15, "x").str()},
      {"two", Wire().bytes(15, "x").bytes(15, "y").str()},
      {"three", three},
      {"runs apart", three + other + three + other + Wire().bytes(15, "z").str()},
      {"run then failure", three + three + bad},
      {"number at the end", other + three + Wire().varint(15, 5).str()},
  };
  for (const int32_t type : {TYPE_STRING, TYPE_BYTES, TYPE_MESSAGE}) {
    const pattern_field entries[] = {
        {1, 0, TYPE_UINT32, CTYPE_INT32, FIELD_OPTIONAL, int_value(3)},
        {15, 5, type, CTYPE_ARRAY, FIELD_REPEATED, {}},
    };
    auto [general, fused] = general_and_fused(&registry_, entries);
    for (const Case &c : cases) {
      SCOPED_TRACE(testing::Message() << "type " << type << ": " << c.name);
      Record by_general(80), by_fused(80);
      const int32_t want = unpack_alike(general.get(), fused.get(), c.wire, &by_general, &by_fused);
      EXPECT_EQ(load<int32_t>(by_fused.at(0)), load<int32_t>(by_general.at(0)));
      if (want != 0) continue;  // the arrays are closed
      zel_array got = by_fused.array_at(5);
      zel_array expected = by_general.array_at(5);
      EXPECT_EQ(_zelA_capacity(&got), _zelA_capacity(&expected));
      ASSERT_EQ(got.count, expected.count);
      for (int32_t i = 0; i < got.count; ++i) {
        const zel_slice a = _zelA_slots(&got)[i].s;
        const zel_slice b = _zelA_slots(&expected)[i].s;
        EXPECT_EQ(std::string_view(a.buffer, static_cast<size_t>(a.len)),
                  std::string_view(b.buffer, static_cast<size_t>(b.len)));
      }
      zel_pattern_close_arrays(general.get(), by_general.data());
      zel_pattern_close_arrays(fused.get(), by_fused.data());
    }
  }
}

// Single values of a number field in its own wire type, one element each:
// the values given (those of a fixed width cut to it), keyed as field
// `number`.
std::string number_atoms(int32_t type, uint32_t number, std::initializer_list<uint64_t> values) {
  Wire w;
  for (const uint64_t v : values) {
    switch (_zelV_type_info(type).wire_type) {
      case WIRETYPE_FIXED64:
        w.fixed64(number, v);
        break;
      case WIRETYPE_FIXED32:
        w.fixed32(number, static_cast<uint32_t>(v));
        break;
      default:
        w.varint(number, v);
        break;
    }
  }
  return w.str();
}

// The values of every width and shape that a number type's element keeps as
// it came and packs back to the same bytes: varints of one to ten bytes
// (within 32 bits for the types pack writes from their low half), NaNs with
// payloads, the signalling float NaN.
std::vector<uint64_t> number_values(int32_t type) {
  const uint8_t form = _zelV_type_info(type).form;
  if (form == FORM_VARINT32 || form == FORM_ENUM || form == FORM_ZIGZAG32 || form == FORM_BOOL) {
    return {1, 0x80, 0x3FFF, 0x12345678, 0xFFFFFFFF, 0, 7};
  }
  return {1, 0x80, 0x7F800001, 0xFFFFFFFF, ~uint64_t{0} - 2, uint64_t{1} << 40, 0x7FF0000000000001};
}

// Runs of single values of a repeated number field with a one-byte key are
// checked as a run and decoded straight into the array by the fused path,
// sized once; the array comes out as by the general path, element by element
// in all its bytes and in its room, for every number type in both array
// kinds: runs of every length around the inline slots and the first block,
// runs apart, beside packed runs of the same field, and runs whose last atom
// is malformed or refused, or whose key comes over-long (where only the
// elements must agree).
TEST_F(PatternTest, FusedNumberRunsMatchTheGeneralPath) {
  for (int32_t type = TYPE_DOUBLE; type <= TYPE_SINT64; ++type) {
    const field_type_info &info = _zelV_type_info(type);
    if (info.packed_width < 0) continue;  // strings, bytes, messages and groups
    const std::vector<uint64_t> values = number_values(type);
    auto run = [&](size_t n, size_t from = 0) {
      std::string wire;
      for (size_t i = 0; i < n; ++i) {
        wire += number_atoms(type, 15, {values[(from + i) % values.size()]});
      }
      return wire;
    };
    const std::string atom = run(1, 3);
    const auto key = static_cast<char>(15 << 3 | info.wire_type);
    std::string payload;  // three of the values packed: each atom without its key
    for (size_t i = 0; i < 3; ++i) payload += run(1, i).substr(1);
    const std::string packed = Wire().bytes(15, payload).str();
    const std::string other = Wire().varint(1, 9).str();
    const std::string cut =
        std::string(1, key) + (info.packed_width == 0 ? "\x80\x80" : "\x01\x02");
    const std::string overlong =
        std::string(1, static_cast<char>(key | 0x80)) + '\0' + atom.substr(1);
    const std::string other_wire = info.wire_type == WIRETYPE_VARINT ? Wire().fixed32(15, 5).str()
                                                                     : Wire().varint(15, 5).str();
    struct Case {
      const char *name;
      std::string wire;
      bool same_room;
    } cases[] = {
        {"one", run(1), true},
        // Its last byte (of a fixed64, or of the fixed32 it is cut to) is the key's.
        {"one ending in the key's byte", number_atoms(type, 15, {0x790000007D000000}), true},
        {"two", run(2), true},
        {"three", run(3), true},
        {"four", run(4), true},
        {"five", run(5), true},
        {"nine", run(9), true},
        {"forty", run(40), true},
        {"runs apart", run(3) + other + run(5, 2) + other + run(1), true},
        {"after a packed run", packed + run(4), true},
        {"before a packed run", run(2) + packed + run(3), true},
        {"another wire type inside", run(2) + other_wire + run(3), true},
        {"last one cut short", run(3) + cut, true},
        {"cut short alone", cut, true},
        {"run then failure", run(4) + Wire().bytes(1, "q").str(), true},
        {"over-long key inside", run(2) + overlong + run(2), false},
    };
    for (const int32_t kind : {CTYPE_ARRAY, CTYPE_PACKED}) {
      const pattern_field entries[] = {
          {1, 0, TYPE_UINT32, CTYPE_INT32, FIELD_OPTIONAL, int_value(3)},
          {15, 5, type, kind, kind == CTYPE_ARRAY ? FIELD_REPEATED : FIELD_PACKED, {}},
      };
      auto [general, fused] = general_and_fused(&registry_, entries);
      if (ZEL_FAST_PATHS) {
        // The fused path is the one under test.
        ASSERT_EQ(_zelP_key_paths(fused.get())[static_cast<uint8_t>(key)].op, SLOT_NUMBERS);
      }
      for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << type << " kind " << kind << ": " << c.name);
        Record by_general(80), by_fused(80);
        const int32_t want =
            unpack_alike(general.get(), fused.get(), c.wire, &by_general, &by_fused);
        if (want != 0) {
          EXPECT_TRUE(by_fused.untouched(0, 80));
          continue;
        }
        EXPECT_EQ(load<int32_t>(by_fused.at(0)), load<int32_t>(by_general.at(0)));
        zel_array got = by_fused.array_at(5);
        zel_array expected = by_general.array_at(5);
        if (c.same_room) {
          EXPECT_EQ(_zelA_capacity(&got), _zelA_capacity(&expected));
        }
        ASSERT_EQ(got.count, expected.count);
        // Every byte of an element is the value's: a number's 8 and zeros
        // past them, whichever path and run stored it.
        for (int32_t i = 0; i < got.count; ++i) {
          EXPECT_EQ(hex(&_zelA_slots(&got)[i], 16), hex(&_zelA_slots(&expected)[i], 16))
              << "element " << i;
          EXPECT_EQ(hex(reinterpret_cast<const uint8_t *>(&_zelA_slots(&got)[i]) + 8, 8),
                    "00 00 00 00 00 00 00 00")
              << "element " << i;
        }
        zel_pattern_close_arrays(general.get(), by_general.data());
        zel_pattern_close_arrays(fused.get(), by_fused.data());
      }
    }
  }
}

// A repeated number array of a one-byte key packs by stretches that fit the
// room, the rest element by element: at every room, and for every number
// type, what it writes is the single values it was unpacked from, or nothing
// but the failure when they do not fit; the entry planned by each call, and
// a two-byte key (element by element only), write the same.
TEST_F(PatternTest, NumberArraysPackTheirSingleValuesAtEveryRoom) {
  for (int32_t type = TYPE_DOUBLE; type <= TYPE_SINT64; ++type) {
    if (_zelV_type_info(type).packed_width < 0) continue;
    const std::vector<uint64_t> values = number_values(type);
    for (const uint32_t number : {15u, 16u}) {
      for (const size_t n : {size_t{1}, size_t{3}, size_t{7}, size_t{30}}) {
        SCOPED_TRACE(testing::Message() << "type " << type << " field " << number << ", " << n);
        std::string wire;
        for (size_t i = 0; i < n; ++i) {
          wire += number_atoms(type, number, {values[i % values.size()]});
        }
        const pattern_field entry{
            static_cast<int32_t>(number), 0, type, CTYPE_ARRAY, FIELD_REPEATED, {}};
        Pattern planned = hand_pattern(&registry_, {entry});
        _zelP_plan_pack(&planned->fields[0]);
        Pattern unplanned = hand_pattern(&registry_, {entry});
        alignas(zel_array) uint8_t record[sizeof(zel_array)];
        const zel_slice input = slice_of(wire);
        ASSERT_EQ(zel_pattern_unpack(unplanned.get(), &input, record), 0) << error();
        check_every_room(planned.get(), record, hex(wire));
        check_every_room(unplanned.get(), record, hex(wire));
        zel_pattern_close_arrays(planned.get(), record);
      }
    }
  }
}

}  // namespace

// ---- pack: every op at every room ----

namespace {

// Each kind of entry pack writes, near the end of the buffer as well as
// with room to spare: pairs of slot kind and value form the tokens give
// and others, sub-messages, slices against a non-empty default, repeated
// and packed numbers. Every room below the size fails, every room from it
// writes the same bytes, and the entry built by hand does the same.
TEST_F(SchemaTest, PackEveryKindAtEveryRoom) {
  struct Case {
    const char *format;  // one automatic pair: the slot is at offset 0
    std::function<void(uint8_t *slot)> fill;
  };
  auto value = [](auto v) { return [v](uint8_t *slot) { std::memcpy(slot, &v, sizeof v); }; };
  auto integers = [](std::vector<std::pair<uint32_t, uint32_t>> items) {
    return [items](uint8_t *slot) {
      for (const auto &[low, hi] : items)
        zel_array_push_integer(reinterpret_cast<zel_array *>(slot), low, hi);
    };
  };
  const Case cases[] = {
      {"@i32 %d", value(int32_t{-300})},
      {"@u32 %d", value(uint32_t{0xDEADBEEF})},
      {"@s32 %d", value(int32_t{-70000})},
      {"@fx32 %d", value(uint32_t{0xDEADBEEF})},
      {"@sf32 %d", value(int32_t{-2})},
      {"@e %d", value(int32_t{3})},
      {"@i64 %D", value(int64_t{-5000000000})},
      {"@s64 %D", value(int64_t{-5000000000})},
      {"@fx64 %D", value(uint64_t{0x0102030405060708})},
      {"@sf64 %D", value(int64_t{-3})},
      {"@u32 %D", value(int64_t{0x123456})},
      {"@i32 %c", value(uint8_t{0x85})},
      {"@i64 %h", value(uint16_t{0x1234})},
      {"@b %b", value(uint8_t{1})},
      {"@bt %b", value(uint8_t{0})},
      {"@b %d", value(int32_t{1})},
      {"@d %F", value(2.5)},
      {"@f %f", value(0.5f)},
      {"@f %F", value(0.5)},
      {"@d %f", value(2.5f)},
      {"@m %s", value(zel_slice{const_cast<char *>("\x08\x01"), 2})},
      {"@m %s", value(zel_slice{const_cast<char *>(kHi), 0})},
      {"@s %s", value(zel_slice{const_cast<char *>("0123456789abcdef0123456789abcdef"), 32})},
      {"@s %s", value(zel_slice{const_cast<char *>("0123456789abcdef0123456789abcdefX"), 33})},
      {"@sdef %s", value(zel_slice{const_cast<char *>("xyz"), 3})},
      {"@bdef %s", value(zel_slice{const_cast<char *>(kAbc), 0})},
      {"@req %d", value(int32_t{0})},
      {"@rep %a", integers({{1, 0}, {300, 0}, {0xFFFFFFFF, 0xFFFFFFFF}})},
      {"@psint %a", integers({{static_cast<uint32_t>(-5), 0xFFFFFFFF}, {7, 0}})},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.format);
    Pattern pattern(zel_pattern_new(registry_, "test.Pack", c.format));
    ASSERT_NE(pattern, nullptr) << error();
    std::vector<uint8_t> record(sizeof(zel_array));
    zel_pattern_set_default(pattern.get(), record.data());
    c.fill(record.data());
    const std::string wire = pack_hex(pattern.get(), record.data());
    ASSERT_NE(wire, "FAIL") << error();
    ASSERT_NE(wire, "") << "the case must write something";
    check_every_room(pattern.get(), record.data(), wire);
    Pattern hand(_zelP_new(registry_, 1));
    hand->fields[0] = pattern->fields[0];
    hand->fields[0].pack = pack_plan{};
    check_every_room(hand.get(), record.data(), wire);
    zel_pattern_close_arrays(pattern.get(), record.data());
  }
}

// A refused slice length is reported whatever the room, unless an earlier
// occurrence of the same entry did not fit: pack stops at the first one.
TEST_F(SchemaTest, PackReportsTheFirstFailureOfAnEntryAtEveryRoom) {
  ArrayRecord record(registry_, "rs");
  const zel_slice good{const_cast<char *>(kHi), 2};
  const zel_slice bad{const_cast<char *>(kHi), -3};
  zel_array_push_slice(record.array(), &good);
  zel_array_push_slice(record.array(), &bad);
  const int32_t first = 5;  // key of field 24 (two bytes), length and "hi"
  for (int32_t room = 0; room <= first + 8; ++room) {
    SCOPED_TRACE(room);
    std::vector<char> buffer(static_cast<size_t>(room) + 1);
    zel_slice out{buffer.data(), room};
    EXPECT_EQ(zel_pattern_pack(record.pattern.get(), record.bytes.data(), &out), -1);
    EXPECT_EQ(out.len, room);
    EXPECT_EQ(error(),
              room < first ? "Pattern pack buffer too small" : "Pattern pack slice length error");
  }
  Pattern single(zel_pattern_new(registry_, "test.Pack", "@s %s"));
  ASSERT_NE(single, nullptr);
  for (int32_t room : {0, 1, 64}) {
    SCOPED_TRACE(room);
    char buffer[64];
    zel_slice out{buffer, room};
    EXPECT_EQ(zel_pattern_pack(single.get(), &bad, &out), -1);
    EXPECT_EQ(zel_error_detail(registry_),
              std::string("Pattern pack slice length error: field 9 holds a slice of length -3"));
  }
  // pack_size refuses the same slices, with the same detail.
  EXPECT_EQ(zel_pattern_pack_size(single.get(), &bad), -1);
  EXPECT_EQ(zel_error_detail(registry_),
            std::string("Pattern pack slice length error: field 9 holds a slice of length -3"));
  EXPECT_EQ(zel_pattern_pack_size(record.pattern.get(), record.bytes.data()), -1);
  EXPECT_EQ(error(), "Pattern pack slice length error");
  EXPECT_EQ(zel_pattern_pack_size(single.get(), nullptr), -1);
  EXPECT_EQ(error(), "Pattern pack null record");
  EXPECT_EQ(zel_pattern_pack_size(nullptr, &bad), -1);
  EXPECT_EQ(error(), "");
}

// A float slot's value goes out as it comes back from double: a signaling
// NaN quiet, its payload kept; other values bit for bit.
TEST_F(SchemaTest, PackWritesAFloatSlotAsItsDoubleGivesItBack) {
  Pattern pattern(zel_pattern_new(registry_, "test.Pack", "@f %f"));
  ASSERT_NE(pattern, nullptr);
  const struct {
    uint32_t bits;
    const char *wire;
  } cases[] = {
      {0x7F800001, "15 01 00 C0 7F"},  // signaling NaN, made quiet
      {0xFFC00002, "15 02 00 C0 FF"},  // quiet NaN
      {0x7F800000, "15 00 00 80 7F"},  // infinity
      {0x00000001, "15 01 00 00 00"},  // the least subnormal
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.wire);
    EXPECT_EQ(pack_hex(pattern.get(), &c.bits), c.wire);
  }
}

}  // namespace

// ---- pack: keys of every width under every label ----

namespace {

// Fields 1 to 15 take the ops that write a one-byte key; longer keys take
// the general op of their kind, which must leave out and write the same
// slots: required and optional numbers and slices, sub-messages, and a
// three-byte key. Checked at every room and as a hand-built entry too.
TEST_F(SchemaTest, PackWritesKeysOfEveryWidthUnderEveryLabel) {
  const FieldSpec fields[] = {
      {"r1", 1, TYPE_INT32, FIELD_REQUIRED, {}},
      {"rs2", 2, TYPE_STRING, FIELD_REQUIRED, slice_value(kEmpty)},
      {"rs16", 16, TYPE_STRING, FIELD_REQUIRED, slice_value(kEmpty)},
      {"m17", 17, TYPE_MESSAGE, FIELD_OPTIONAL, {}},
      {"s18", 18, TYPE_STRING, FIELD_OPTIONAL, slice_value(kEmpty)},
      {"z19", 19, TYPE_SINT32, FIELD_OPTIONAL, {}},
      {"i2048", 2048, TYPE_INT32, FIELD_OPTIONAL, {}},
  };
  zel_array refs;
  _zelA_open(&refs);
  message_def *self = _zelP_init_message(registry_, "test.Keys");
  for (const FieldSpec &declared : fields) {
    field_def field{};
    field.number = declared.number;
    field.name = declared.name;
    field.type = declared.type;
    field.label = declared.label;
    field.default_value = declared.def;
    if (declared.type == TYPE_MESSAGE) field.message_type = self;
    _zelP_push_message(registry_, "test.Keys", &field, &refs);
  }
  _zelP_init_message(registry_, "test.Keys");
  _zelA_close(&refs);

  auto slice = [](const char *text, int32_t len) { return slice_bytes(text, len); };
  const PackCase cases[] = {
      {"required int32 at 0", "@r1 %d", le(0, 4), "08 00"},
      {"required int32 -1", "@r1 %d", le(0xFFFFFFFF, 4), "08 FF FF FF FF 0F"},
      {"required int16 at 0", "@r1 %h", le(0, 2), "08 00"},
      {"required string null", "@rs2 %s", slice(nullptr, 0), "12 00"},
      {"required string, two-byte key, null", "@rs16 %s", slice(nullptr, 0), "82 01 00"},
      {"required string, two-byte key", "@rs16 %s", slice(kHi, 2), "82 01 02 68 69"},
      {"message, two-byte key, null", "@m17 %s", slice(nullptr, 0), ""},
      {"message, two-byte key, empty", "@m17 %s", slice(kHi, 0), "8A 01 00"},
      {"string, two-byte key, empty", "@s18 %s", slice(kHi, 0), ""},
      {"string, two-byte key", "@s18 %s", slice(kHi, 2), "92 01 02 68 69"},
      {"sint32, two-byte key, at default", "@z19 %d", le(0, 4), ""},
      {"sint32, two-byte key", "@z19 %d", le(0xFFFFFFFF, 4), "98 01 01"},
      {"int32, three-byte key, at default", "@i2048 %d", le(0, 4), ""},
      {"int32, three-byte key", "@i2048 %d", le(5, 4), "80 80 01 05"},
  };
  for (const PackCase &c : cases) {
    SCOPED_TRACE(c.name);
    Pattern pattern(zel_pattern_new(registry_, "test.Keys", c.format));
    ASSERT_NE(pattern, nullptr) << error();
    EXPECT_EQ(pack_hex(pattern.get(), c.slot.data()), c.wire);
    check_every_room(pattern.get(), c.slot.data(), c.wire);
    Pattern hand(_zelP_new(registry_, 1));
    hand->fields[0] = pattern->fields[0];
    hand->fields[0].pack = pack_plan{};
    check_every_room(hand.get(), c.slot.data(), c.wire);
  }
}

}  // namespace

// ---- pack: a packed run's length against its guess ----

namespace {

// The length of a varint run is guessed from its count and corrected once
// the elements are in: right as guessed, or one byte wider (the payload
// moves up by one) from one to two bytes and from two to three. Each comes
// out whole into a slice of exactly its size and fails one byte short.
TEST_F(SchemaTest, PackedRunLengthOfOneTwoOrThreeBytesAgainstTheGuess) {
  const struct {
    const char *name;
    int32_t count;
    uint32_t low, hi;     // every element
    const char *length;   // the length prefix, hex
    const char *element;  // one element's bytes, hex
  } cases[] = {
      {"one byte, as guessed", 100, 1, 0, "64", "01"},
      {"two bytes, guessed one", 100, 200, 0, "C8 01", "C8 01"},
      {"two bytes, as guessed", 2000, 1, 0, "D0 0F", "01"},
      {"three bytes, guessed two", 2000, 0xFFFFFFFF, 0xFFFFFFFF, "A0 9C 01",
       "FF FF FF FF FF FF FF FF FF 01"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ArrayRecord record(registry_, "packed");
    for (int32_t i = 0; i < c.count; ++i) zel_array_push_integer(record.array(), c.low, c.hi);
    std::string expected = std::string("22 ") + c.length;
    for (int32_t i = 0; i < c.count; ++i) expected += std::string(" ") + c.element;
    std::vector<char> buffer(expected.size() / 3 + 1);
    zel_slice out{buffer.data(), static_cast<int32_t>(buffer.size())};
    ASSERT_EQ(zel_pattern_pack(record.pattern.get(), record.bytes.data(), &out), 0) << error();
    EXPECT_EQ(zel_pattern_pack_size(record.pattern.get(), record.bytes.data()), out.len);
    EXPECT_EQ(hex(buffer.data(), buffer.size()), expected);
    zel_slice short_by_one{buffer.data(), out.len - 1};
    EXPECT_EQ(zel_pattern_pack(record.pattern.get(), record.bytes.data(), &short_by_one), -1);
    EXPECT_EQ(short_by_one.len, out.len - 1);
  }
}

}  // namespace
