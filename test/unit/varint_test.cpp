// The varint and zigzag codec: byte-exact cases at every threshold, and a
// seeded round trip against a plain encoder and decoder written here; the
// scalar codec and the packed-run encoder over both kinds of sink.
#include "varint.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "wire_builder.h"

namespace {

// The plain forms: one 7-bit group per loop step, nothing clever.
std::string reference_encode(uint64_t v) {
  std::string out;
  do {
    uint8_t b = v & 0x7F;
    v >>= 7;
    if (v != 0) b |= 0x80;
    out += static_cast<char>(b);
  } while (v != 0);
  return out;
}

uint64_t reference_decode(const std::string &bytes, int *count) {
  uint64_t v = 0;
  for (size_t i = 0; i < bytes.size() && i < 10; ++i) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    v |= static_cast<uint64_t>(b & 0x7F) << (7 * i);  // bits past 63 shift out
    if (b < 0x80) {
      *count = static_cast<int>(i + 1);
      return v;
    }
  }
  *count = 10;
  return 0;
}

uint64_t reference_zigzag(int64_t n) {
  return n >= 0 ? static_cast<uint64_t>(n) * 2 : (static_cast<uint64_t>(-(n + 1)) * 2) + 1;
}

// Runs an encoder into a sentinel-filled buffer and checks that nothing past
// the room it may claim was touched.
template <class F>
std::string encoded(F encode, size_t room) {
  uint8_t out[16];
  std::memset(out, 0xEE, sizeof out);
  const int n = encode(out);
  EXPECT_GE(n, 1);
  EXPECT_LE(n, static_cast<int>(room));
  for (size_t i = room; i < sizeof out; ++i) EXPECT_EQ(out[i], 0xEE) << "wrote past byte " << room;
  return hex(out, static_cast<size_t>(n));
}

std::string enc32(uint32_t v) {
  return encoded([v](uint8_t *o) { return _zelV_encode32(v, o); }, 5);
}
std::string enc64(uint64_t v) {
  return encoded([v](uint8_t *o) { return _zelV_encode(v, o); }, 10);
}
std::string zz32(int32_t v) {
  return encoded([v](uint8_t *o) { return _zelV_zigzag32(v, o); }, 5);
}
std::string zz64(int64_t v) {
  return encoded([v](uint8_t *o) { return _zelV_zigzag(v, o); }, 10);
}

struct EncodeCase {
  const char *name;
  uint64_t value;
  const char *bytes;
};

TEST(Varint, Encode32WritesOneMoreBytePerSevenBits) {
  constexpr EncodeCase cases[] = {
      {"zero", 0, "00"},
      {"largest 1 byte", 0x7F, "7F"},
      {"smallest 2 bytes", 0x80, "80 01"},
      {"300", 300, "AC 02"},
      {"largest 2 bytes", 0x3FFF, "FF 7F"},
      {"smallest 3 bytes", 0x4000, "80 80 01"},
      {"largest 3 bytes", 0x1FFFFF, "FF FF 7F"},
      {"smallest 4 bytes", 0x200000, "80 80 80 01"},
      {"largest 4 bytes", 0xFFFFFFF, "FF FF FF 7F"},
      {"smallest 5 bytes", 0x10000000, "80 80 80 80 01"},
      {"all ones", 0xFFFFFFFF, "FF FF FF FF 0F"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(enc32(static_cast<uint32_t>(c.value)), c.bytes);
    // The 64-bit form gives the same bytes whenever the high half is 0.
    EXPECT_EQ(enc64(c.value), c.bytes);
  }
}

TEST(Varint, Encode64WritesUpToTenBytes) {
  constexpr EncodeCase cases[] = {
      {"2^32", uint64_t{1} << 32, "80 80 80 80 10"},
      {"largest 5 bytes", (uint64_t{1} << 35) - 1, "FF FF FF FF 7F"},
      {"smallest 6 bytes", uint64_t{1} << 35, "80 80 80 80 80 01"},
      {"2^63", uint64_t{1} << 63, "80 80 80 80 80 80 80 80 80 01"},
      {"all ones", ~uint64_t{0}, "FF FF FF FF FF FF FF FF FF 01"},
      // A negative int32 sign-extended to 64 bits takes ten bytes.
      {"-1 sign-extended", static_cast<uint64_t>(int64_t{-1}), "FF FF FF FF FF FF FF FF FF 01"},
      {"-2^31 sign-extended", static_cast<uint64_t>(int64_t{INT32_MIN}),
       "80 80 80 80 F8 FF FF FF FF 01"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(enc64(c.value), c.bytes);
  }
  // The same negative int32 handed over as its 32-bit pattern takes five.
  EXPECT_EQ(enc32(static_cast<uint32_t>(-1)), "FF FF FF FF 0F");
}

TEST(Varint, ZigzagWritesSmallMagnitudesShort) {
  struct Case32 {
    int32_t value;
    const char *bytes;
  };
  constexpr Case32 cases32[] = {
      {0, "00"},
      {-1, "01"},
      {1, "02"},
      {-2, "03"},
      {-64, "7F"},
      {64, "80 01"},
      {INT32_MAX, "FE FF FF FF 0F"},
      {INT32_MIN, "FF FF FF FF 0F"},
  };
  for (const auto &c : cases32) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(zz32(c.value), c.bytes);
  }
  struct Case64 {
    int64_t value;
    const char *bytes;
  };
  constexpr Case64 cases64[] = {
      {0, "00"},
      {-1, "01"},
      {1, "02"},
      {INT32_MIN, "FF FF FF FF 0F"},
      {int64_t{INT32_MAX} + 1, "80 80 80 80 10"},
      {INT64_MAX, "FE FF FF FF FF FF FF FF FF 01"},
      {INT64_MIN, "FF FF FF FF FF FF FF FF FF 01"},
  };
  for (const auto &c : cases64) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(zz64(c.value), c.bytes);
  }
}

TEST(Varint, DecodeStopsAtTheLastByteAndDropsBitsAbove63) {
  struct Case {
    const char *name;
    std::string bytes;
    uint32_t low, hi;
    int count;
  };
  const Case cases[] = {
      {"one byte", "\x05", 5, 0, 1},
      {"300", "\xAC\x02", 300, 0, 2},
      {"3 bytes", "\x80\x80\x01", 0x4000, 0, 3},
      {"4 bytes", "\xFF\xFF\xFF\x7F", 0xFFFFFFF, 0, 4},
      // A negative 32-bit number sent in 5 bytes is not sign-extended.
      {"int32 -1 in 5 bytes", "\xFF\xFF\xFF\xFF\x0F", 0xFFFFFFFF, 0, 5},
      {"2^32", std::string("\x80\x80\x80\x80\x10", 5), 0, 1, 5},
      {"byte 4 spans both halves", "\x80\x80\x80\x80\x7F", 0xF0000000, 7, 5},
      {"6 bytes", std::string("\x80\x80\x80\x80\x80\x01", 6), 0, 8, 6},
      {"int64 -1 in 10 bytes", "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x01", 0xFFFFFFFF, 0xFFFFFFFF,
       10},
      // Of byte 9 only bit 0 (bit 63 of the value) counts.
      {"byte 9 extra bits dropped", "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 0xFFFFFFFF,
       0xFFFFFFFF, 10},
      {"2^63 with byte 9 = 7F", std::string("\x80\x80\x80\x80\x80\x80\x80\x80\x80\x7F", 10), 0,
       0x80000000, 10},
      {"byte 9 = 7E keeps bit 63 clear", "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x7E", 0xFFFFFFFF,
       0x7FFFFFFF, 10},
      {"padded zero", std::string("\x80\x80\x00", 3), 0, 0, 3},
      {"over-long", std::string(10, '\x80'), 0, 0, 10},
      {"over-long all ones", std::string(10, '\xFF'), 0, 0, 10},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Pad with continuation bytes: the decoder must stop at the last byte.
    std::string input = c.bytes + std::string(16, '\xFF');
    uint32_t low = 0xDEAD, hi = 0xBEEF;
    EXPECT_EQ(_zelV_decode(reinterpret_cast<const uint8_t *>(input.data()), &low, &hi), c.count);
    EXPECT_EQ(low, c.low);
    EXPECT_EQ(hi, c.hi);
  }
}

TEST(Varint, OverlongMeansTenBytesWithTheContinuationBit) {
  struct Case {
    const char *name;
    std::string bytes;
    bool overlong;
  };
  const Case cases[] = {
      {"ten continuation bytes", std::string(10, '\x80'), true},
      {"ten FF", std::string(10, '\xFF'), true},
      {"byte 9 ends it", std::string(9, '\xFF') + '\x01', false},
      {"byte 8 ends it", std::string(8, '\xFF') + "\x01\xFF", false},
      {"byte 0 ends it", '\x01' + std::string(9, '\xFF'), false},
      {"byte 4 ends it", "\xFF\xFF\xFF\xFF\x01\xFF\xFF\xFF\xFF\xFF", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(_zelV_overlong(reinterpret_cast<const uint8_t *>(c.bytes.data())), c.overlong);
  }
}

TEST(Varint, DezigzagUndoesTheMappingSignExtended) {
  struct Case {
    uint32_t low, hi;          // in
    uint32_t out_low, out_hi;  // out
  };
  constexpr Case cases32[] = {
      {0, 0, 0, 0},
      {1, 0, 0xFFFFFFFF, 0xFFFFFFFF},
      {2, 0, 1, 0},
      {0x80000000, 0, 0x40000000, 0},
      {0xFFFFFFFF, 0, 0x80000000, 0xFFFFFFFF},
      {0xFFFFFFFE, 0, 0x7FFFFFFF, 0},
      {2, 0x12345678, 1, 0},  // hi is ignored on the way in
  };
  for (const auto &c : cases32) {
    SCOPED_TRACE(testing::Message() << "dezigzag32 " << c.low << "/" << c.hi);
    uint32_t low = c.low, hi = c.hi;
    _zelV_dezigzag32(&low, &hi);
    EXPECT_EQ(low, c.out_low);
    EXPECT_EQ(hi, c.out_hi);
  }
  constexpr Case cases64[] = {
      {0, 0, 0, 0},
      {1, 0, 0xFFFFFFFF, 0xFFFFFFFF},
      {2, 0, 1, 0},
      {0, 1, 0x80000000, 0},  // bit 32 moves into low
      {0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFF, 0x7FFFFFFF},
      {0xFFFFFFFF, 0xFFFFFFFF, 0, 0x80000000},
  };
  for (const auto &c : cases64) {
    SCOPED_TRACE(testing::Message() << "dezigzag64 " << c.low << "/" << c.hi);
    uint32_t low = c.low, hi = c.hi;
    _zelV_dezigzag64(&low, &hi);
    EXPECT_EQ(low, c.out_low);
    EXPECT_EQ(hi, c.out_hi);
  }
}

// Random values of every bit width, through every function, compared with
// the plain forms above.
TEST(Varint, RandomRoundTrip) {
  std::mt19937_64 rng(20240611);
  for (int i = 0; i < 200000; ++i) {
    const uint64_t v = rng() >> (rng() % 64);
    const auto v32 = static_cast<uint32_t>(v);
    const auto s64 = static_cast<int64_t>(i % 2 ? v : ~v);
    const auto s32 = static_cast<int32_t>(s64);
    uint8_t out[16];
    int n;

    n = _zelV_encode(v, out);
    const std::string bytes(reinterpret_cast<char *>(out), static_cast<size_t>(n));
    ASSERT_EQ(bytes, reference_encode(v)) << v;
    n = _zelV_encode32(v32, out);
    ASSERT_EQ(std::string(reinterpret_cast<char *>(out), static_cast<size_t>(n)),
              reference_encode(v32))
        << v32;
    n = _zelV_zigzag(s64, out);
    ASSERT_EQ(std::string(reinterpret_cast<char *>(out), static_cast<size_t>(n)),
              reference_encode(reference_zigzag(s64)))
        << s64;
    n = _zelV_zigzag32(s32, out);
    ASSERT_EQ(std::string(reinterpret_cast<char *>(out), static_cast<size_t>(n)),
              reference_encode(reference_zigzag(s32)))
        << s32;

    // Decode the 64-bit form, padded with continuation bytes.
    std::string input = bytes + std::string(10, '\xFF');
    uint32_t low, hi;
    int expected_count;
    ASSERT_EQ(reference_decode(bytes, &expected_count), v);
    ASSERT_EQ(_zelV_decode(reinterpret_cast<const uint8_t *>(input.data()), &low, &hi),
              expected_count);
    ASSERT_EQ((uint64_t{hi} << 32) | low, v);

    // De-zigzag undoes zigzag: the 64-bit pair, and the 32-bit low half.
    const uint64_t z = reference_zigzag(s64);
    low = static_cast<uint32_t>(z);
    hi = static_cast<uint32_t>(z >> 32);
    _zelV_dezigzag64(&low, &hi);
    ASSERT_EQ(static_cast<int64_t>((uint64_t{hi} << 32) | low), s64);
    low = static_cast<uint32_t>(reference_zigzag(s32));
    hi = static_cast<uint32_t>(rng());
    _zelV_dezigzag32(&low, &hi);
    ASSERT_EQ(static_cast<int64_t>((uint64_t{hi} << 32) | low), int64_t{s32});
  }
}

// Random byte strings decode as the plain decoder says, including over-long
// ones and those whose byte 9 has stray bits.
TEST(Varint, RandomBytesDecode) {
  std::mt19937 rng(7);
  for (int i = 0; i < 100000; ++i) {
    std::string bytes(10, '\0');
    const int stop = static_cast<int>(rng() % 11);  // 10: no terminator at all
    for (int k = 0; k < 10; ++k) {
      auto b = static_cast<uint8_t>(rng());
      b = k < stop ? (b | 0x80) : k == stop ? (b & 0x7F) : b;
      bytes[static_cast<size_t>(k)] = static_cast<char>(b);
    }
    int expected_count;
    const uint64_t expected = reference_decode(bytes, &expected_count);
    uint32_t low, hi;
    ASSERT_EQ(_zelV_decode(reinterpret_cast<const uint8_t *>(bytes.data()), &low, &hi),
              expected_count)
        << hex(bytes);
    ASSERT_EQ((uint64_t{hi} << 32) | low, expected) << hex(bytes);
    ASSERT_EQ(_zelV_overlong(reinterpret_cast<const uint8_t *>(bytes.data())), stop == 10);
  }
}

// ---- the scalar codec and the packed-run encoder ----

// An atom's words become the stored value of each kind of field type; a
// length-delimited atom or a type without a number view gives none.
// The stored value of a number's atom words, by the form of its field type.
TEST(ScalarCodec, NumberValueByFieldType) {
  struct Case {
    const char *name;
    int32_t type;
    uint32_t low, hi;
    uint32_t want_low, want_hi;
  };
  constexpr Case cases[] = {
      {"int64 raw pair", TYPE_INT64, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
      {"sint32 3 is -2", TYPE_SINT32, 3, 0, 0xFFFFFFFE, 0xFFFFFFFF},
      {"sint64 2 is 1", TYPE_SINT64, 2, 0, 1, 0},
      {"sfixed32 keeps hi 0", TYPE_SFIXED32, 0xFFFFFFFF, 0, 0xFFFFFFFF, 0},
      {"enum by number", TYPE_ENUM, 7, 0, 7, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    zel_value v{};
    _zelV_number_value(_zelV_type_info(c.type).form, c.low, c.hi, &v);
    EXPECT_EQ(v.i.low, c.want_low);
    EXPECT_EQ(v.i.hi, c.want_hi);
  }
  zel_value real{};
  _zelV_number_value(_zelV_type_info(TYPE_FLOAT).form, 0x3FC00000, 0, &real);
  EXPECT_EQ(real.real, 1.5);
  _zelV_number_value(_zelV_type_info(TYPE_DOUBLE).form, 0, 0xC0000000, &real);
  EXPECT_EQ(real.real, -2.0);
}

// The value bytes of one number of each kind of field type.
TEST(ScalarCodec, PutValueByFieldType) {
  struct Case {
    const char *name;
    int32_t type;
    uint64_t v;
    const char *bytes;
  };
  const Case cases[] = {
      {"int32 -1 in 64 bits", TYPE_INT32, 0xFFFFFFFFFFFFFFFF, "FF FF FF FF FF FF FF FF FF 01"},
      {"uint32 from the low half", TYPE_UINT32, 0x1FFFFFFFF, "FF FF FF FF 0F"},
      {"bool", TYPE_BOOL, 1, "01"},
      {"sint32 -1", TYPE_SINT32, 0xFFFFFFFF, "01"},
      {"sint64 -2", TYPE_SINT64, 0xFFFFFFFFFFFFFFFE, "03"},
      {"fixed32", TYPE_FIXED32, 0x01020304, "04 03 02 01"},
      {"fixed64", TYPE_FIXED64, 0x0102030405060708, "08 07 06 05 04 03 02 01"},
      {"float narrowed", TYPE_FLOAT, std::bit_cast<uint64_t>(1.5), "00 00 C0 3F"},
      {"double", TYPE_DOUBLE, std::bit_cast<uint64_t>(-2.0), "00 00 00 00 00 00 00 C0"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(encoded([&c](uint8_t *o) { return _zelV_put_value(c.type, c.v, o); }, 10), c.bytes);
  }
  uint8_t out[10];
  EXPECT_EQ(_zelV_put_value(TYPE_STRING, 1, out), 0);
  EXPECT_EQ(_zelV_put_value(TYPE_MESSAGE, 1, out), 0);
}

// A growing sink over a std::string for the tests.
struct string_sink {
  wire_sink sink;
  std::string bytes;
};
void grow_string(wire_sink *sink, size_t n) {
  auto *owner = static_cast<string_sink *>(sink->owner);
  const size_t used = static_cast<size_t>(sink->at - sink->start);
  owner->bytes.resize(used + n);
  auto *start = reinterpret_cast<uint8_t *>(owner->bytes.data());
  *sink = wire_sink{start, start + used, start + owner->bytes.size(), grow_string, owner};
}

// A packed run comes out the same into a growing sink and into a bounded one
// of exactly its size, and a bounded sink one byte short fails; the varint
// runs cover a guessed length that was right and one rewritten wider, each
// written with a room test per element and, into a roomy sink, without.
TEST(ScalarCodec, PackedRunIntoBoundedAndGrowingSinks) {
  std::string hundred = "C8 01";
  for (int i = 0; i < 100; ++i) hundred += " AC 02";
  struct Case {
    const char *name;
    int32_t type;
    std::vector<uint64_t> values;  // integer pairs, or double bits
    std::string bytes;
  };
  const Case cases[] = {
      {"int32 varints", TYPE_INT32, {1, 150, 2}, "04 01 96 01 02"},
      {"sint32 -1", TYPE_SINT32, {0xFFFFFFFF}, "01 01"},
      {"fixed32 pair", TYPE_FIXED32, {1, 2}, "08 01 00 00 00 02 00 00 00"},
      {"double", TYPE_DOUBLE, {std::bit_cast<uint64_t>(1.0)}, "08 00 00 00 00 00 00 F0 3F"},
      {"float", TYPE_FLOAT, {std::bit_cast<uint64_t>(1.5)}, "04 00 00 C0 3F"},
      {"empty", TYPE_UINT64, {}, "00"},
      {"length rewritten wider", TYPE_UINT32, std::vector<uint64_t>(100, 300), hundred},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<zel_value> values(c.values.size());
    for (size_t i = 0; i < values.size(); ++i) {
      if (_zelV_type_info(c.type).view == VIEW_REAL) {
        values[i].real = std::bit_cast<double>(c.values[i]);
      } else {
        values[i].i.low = static_cast<uint32_t>(c.values[i]);
        values[i].i.hi = static_cast<uint32_t>(c.values[i] >> 32);
      }
    }
    const auto count = static_cast<int32_t>(values.size());
    string_sink grown{{}, std::string(1, '\0')};
    auto *first = reinterpret_cast<uint8_t *>(grown.bytes.data());
    grown.sink = wire_sink{first, first, first + 1, grow_string, &grown};
    const int32_t n = _zelV_put_packed(&grown.sink, c.type, values.data(), count);
    ASSERT_GT(n, 0);
    EXPECT_EQ(hex(grown.sink.start, static_cast<size_t>(n)), c.bytes);
    EXPECT_EQ(grown.sink.at - grown.sink.start, n);

    std::vector<uint8_t> exact(static_cast<size_t>(n));
    wire_sink bounded{exact.data(), exact.data(), exact.data() + n, nullptr, nullptr};
    ASSERT_EQ(_zelV_put_packed(&bounded, c.type, values.data(), count), n);
    EXPECT_EQ(hex(exact.data(), exact.size()), c.bytes);
    wire_sink short_sink{exact.data(), exact.data(), exact.data() + n - 1, nullptr, nullptr};
    EXPECT_EQ(_zelV_put_packed(&short_sink, c.type, values.data(), count), -1);
    // With room for the longest elements they go in without a test each.
    std::vector<uint8_t> roomy(static_cast<size_t>(n) + 10 * values.size() + 5);
    wire_sink wide{roomy.data(), roomy.data(), roomy.data() + roomy.size(), nullptr, nullptr};
    ASSERT_EQ(_zelV_put_packed(&wide, c.type, values.data(), count), n);
    EXPECT_EQ(wide.at - wide.start, n);
    EXPECT_EQ(hex(roomy.data(), static_cast<size_t>(n)), c.bytes);
  }
}

}  // namespace
