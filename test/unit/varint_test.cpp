// The varint and zigzag codec: byte-exact cases at every threshold, and a
// seeded round trip against a plain encoder and decoder written here.
#include "varint.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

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

TEST(Varint, Encode32Ladder) {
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

TEST(Varint, Encode64) {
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

TEST(Varint, Zigzag) {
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

TEST(Varint, Decode) {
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

TEST(Varint, Overlong) {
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

TEST(Varint, Dezigzag) {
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

}  // namespace
