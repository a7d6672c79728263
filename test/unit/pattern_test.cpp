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

// ---- hand-built patterns ----

struct PatternDeleter {
  void operator()(zel_pattern *p) const { zel_pattern_delete(p); }
};
using Pattern = std::unique_ptr<zel_pattern, PatternDeleter>;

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
  zel_registry registry_{nullptr, nullptr, nullptr, ""};
  std::string error() { return registry_.last_error; }
  std::string take_error() {
    std::string text = registry_.last_error;
    registry_.last_error = "";
    return text;
  }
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

TEST_F(PatternTest, DefaultsFollowTheStoreRule) {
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
  auto pattern = hand_pattern(&registry_, {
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
  const pattern_field zero{};
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(std::memcmp(&pattern->fields[i], &zero, sizeof zero), 0);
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

// What the integer rule leaves in a slot of each kind, as hex.
std::string integer_rule(int32_t ctype, uint64_t v) {
  switch (ctype) {
    case CTYPE_INT32: return bytes_hex(v, 4);
    case CTYPE_INT64: return bytes_hex(v, 8);
    case CTYPE_BOOL: return static_cast<uint32_t>(v) != 0 ? "01" : "00";
    case CTYPE_INT8: return bytes_hex(v, 1);
    case CTYPE_INT16: return bytes_hex(v, 2);
    case CTYPE_SLICE: return bytes_hex(v, 8);
    default: return "?";
  }
}

TEST_F(PatternTest, UnpacksIntegerTypesIntoEveryKind) {
  for (const ScalarCase &c : kIntegerCases) {
    for (int32_t ctype : {CTYPE_INT32, CTYPE_INT64, CTYPE_BOOL, CTYPE_INT8, CTYPE_INT16,
                          CTYPE_SLICE}) {
      SCOPED_TRACE(std::string(c.name) + " into kind " + std::to_string(ctype));
      auto pattern = hand_pattern(&registry_, {{1, 5, c.field_type, ctype, FIELD_OPTIONAL, {}}});
      Record record(32);
      const zel_slice input = slice_of(c.wire);
      ASSERT_EQ(zel_pattern_unpack(pattern.get(), &input, record.data()), 0);
      const std::string expected = integer_rule(ctype, c.value);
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
      {"double into double", TYPE_DOUBLE, d, CTYPE_DOUBLE, bytes_hex(std::bit_cast<uint64_t>(0.1), 8)},
      {"double into float", TYPE_DOUBLE, d, CTYPE_FLOAT, "CD CC CC 3D"},
      {"double into slice", TYPE_DOUBLE, d, CTYPE_SLICE, bytes_hex(std::bit_cast<uint64_t>(0.1), 8)},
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
  const std::string wire =
      Wire().bytes(1, "text").bytes(2, std::string("\x00\x01", 2)).message(3, Wire().varint(1, 150))
          .bytes(4, "").str();
  auto pattern = hand_pattern(&registry_, {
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
      {"group", TYPE_GROUP, CTYPE_INT32, FIELD_OPTIONAL, Wire().varint(1, 1).str()},
      {"group into array", TYPE_GROUP, CTYPE_ARRAY, FIELD_REPEATED, Wire().bytes(1, "\x01").str()},
      {"unknown type 19", 19, CTYPE_INT32, FIELD_OPTIONAL, Wire().varint(1, 1).str()},
      {"packed fixed32 run of 6 bytes", TYPE_FIXED32, CTYPE_PACKED, FIELD_PACKED,
       Wire().bytes(1, "123456").str()},
      {"packed string run", TYPE_STRING, CTYPE_PACKED, FIELD_PACKED, Wire().bytes(1, "ab").str()},
      {"packed string as varint", TYPE_STRING, CTYPE_PACKED, FIELD_PACKED,
       Wire().varint(1, 1).str()},
      {"packed run with a cut varint", TYPE_INT32, CTYPE_PACKED, FIELD_PACKED,
       Wire().bytes(1, "\x01\x80").str()},
      {"repeated run with a cut varint", TYPE_INT32, CTYPE_ARRAY, FIELD_REPEATED,
       Wire().bytes(1, "\x01\x80").str()},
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
  auto pattern = hand_pattern(&registry_, {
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
  auto pattern = hand_pattern(&registry_, {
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
  auto pattern = hand_pattern(&registry_, {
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
  auto pattern = hand_pattern(&registry_, {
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
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Record record(80);
    zel_slice input = slice_of(c.wire);
    if (c.len != -1) input.len = c.len;
    if (c.wire.empty()) input.buffer = nullptr;
    EXPECT_EQ(zel_pattern_unpack(pattern.get(), &input, record.data()), c.result);
    EXPECT_EQ(take_error(), std::string("Pattern unpack open context error"));
    EXPECT_TRUE(record.untouched(0, 80));
  }
}

TEST_F(PatternTest, FieldErrorAtTheFailingAtomReleasesArrays) {
  auto pattern = hand_pattern(&registry_, {
      {1, 0, TYPE_INT32, CTYPE_ARRAY, FIELD_REPEATED, {}},
      {2, 64, TYPE_STRING, CTYPE_SLICE, FIELD_OPTIONAL, {}},
      {3, 80, TYPE_INT32, CTYPE_ARRAY, FIELD_REPEATED, {}},
      {4, 144, TYPE_INT32, CTYPE_INT32, FIELD_OPTIONAL, int_value(5)},
  });
  // Field 1 grows past two values before the string field arrives as a
  // varint at atom position 3; fields 3 and 4 come later and stay untouched.
  const std::string wire =
      Wire().varint(1, 1).varint(1, 2).varint(1, 3).varint(2, 1).varint(3, 1).varint(4, 1).str();
  alignas(zel_array) uint8_t record[160];
  std::memset(record, 0xAA, sizeof record);
  const zel_slice input = slice_of(wire);
  const int32_t before = _g;
  EXPECT_EQ(zel_pattern_unpack(pattern.get(), &input, record), -4);
  EXPECT_EQ(error(), "Pattern unpack field error");
  EXPECT_EQ(_g, before);  // the grown array was closed
  zel_array first = load<zel_array>(record);
  EXPECT_EQ(first.count, 3);  // values stored before the failure stay
  for (int i = 80; i < 160; ++i) EXPECT_EQ(record[i], 0xAA) << i;
  for (int i = 64; i < 80; ++i) EXPECT_EQ(record[i], 0xAA) << i;
}

TEST_F(PatternTest, SameFieldTwiceFillsOneEntryAndDefaultsTheOther) {
  auto pattern = hand_pattern(&registry_, {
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

TEST_F(PatternTest, UnalignedSlotsAndCopiedRecords) {
  // The layout of "@a %c b %d c %a d %h e %a f %s g %D": no alignment anywhere.
  auto pattern = hand_pattern(&registry_, {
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

}  // namespace
