// The atom reader of untrusted bytes: atoms of every wire type, malformed
// input, every truncation of valid messages, nested ranges, and the packed-run
// decoder. Inputs sit in exactly sized heap blocks so that AddressSanitizer
// sees any overread.
#include "context.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "support/malformed.h"
#include "wire_builder.h"

using namespace std::string_literals;

bool operator==(const wire_atom &a, const wire_atom &b) {
  return a.wire_id == b.wire_id && a.low == b.low && a.hi == b.hi;
}
void PrintTo(const wire_atom &a, std::ostream *os) {
  *os << "{" << a.wire_id << ", " << a.low << ", " << a.hi << "}";
}

namespace {

// An exactly sized heap copy of some bytes: nothing lies after the last one.
class Bytes {
 public:
  explicit Bytes(const std::string &bytes)
      : data_(new uint8_t[bytes.size()]), size_(static_cast<int32_t>(bytes.size())) {
    std::memcpy(data_.get(), bytes.data(), bytes.size());
  }
  const uint8_t *data() const { return data_.get(); }
  int32_t size() const { return size_; }

 private:
  std::unique_ptr<uint8_t[]> data_;
  int32_t size_;
};

// The atoms of a buffer read one after another with the checked atom reader,
// as every consumer reads them; each accepted atom is read again with the
// unchecked twin, which must agree. open() gives the count, or -k when atom
// k (k atoms after the start) is malformed.
struct Context {
  std::vector<wire_atom> read;
  int32_t open(const Bytes &bytes) { return open(bytes.data(), bytes.size()); }
  int32_t open(const uint8_t *buffer, int32_t size) {
    read.clear();
    const uint8_t *end = buffer + size;
    for (const uint8_t *p = buffer; p < end;) {
      wire_atom atom;
      const uint8_t *next = _zelC_atom(p, end, buffer, &atom);
      if (next == nullptr) return -static_cast<int32_t>(read.size());
      wire_atom again;
      EXPECT_EQ(_zelC_atom<false>(p, end, buffer, &again), next);
      EXPECT_EQ(again, atom);
      read.push_back(atom);
      p = next;
    }
    return static_cast<int32_t>(read.size());
  }
  const std::vector<wire_atom> &atoms() const { return read; }
};

constexpr int32_t key(uint32_t field, uint32_t wire_type) {
  return static_cast<int32_t>((field << 3) | wire_type);
}
constexpr uint32_t lo32(uint64_t v) { return static_cast<uint32_t>(v); }
constexpr uint32_t hi32(uint64_t v) { return static_cast<uint32_t>(v >> 32); }

// Wire bytes together with the atoms they must give and where each ends;
// content offsets come from the byte count, not from the code under test.
class Message {
 public:
  Message &varint(uint32_t f, uint64_t v) {
    return add(Wire().varint(f, v), {key(f, 0), lo32(v), hi32(v)});
  }
  Message &fixed64(uint32_t f, uint64_t v) {
    return add(Wire().fixed64(f, v), {key(f, 1), lo32(v), hi32(v)});
  }
  Message &fixed32(uint32_t f, uint32_t v) { return add(Wire().fixed32(f, v), {key(f, 5), v, 0}); }
  Message &bytes(uint32_t f, const std::string &content) {
    bytes_ += Wire().bytes(f, content).str();
    const auto end = static_cast<uint32_t>(bytes_.size());
    atoms_.push_back({key(f, 2), end - static_cast<uint32_t>(content.size()), end});
    ends_.push_back(bytes_.size());
    return *this;
  }

  const std::string &str() const { return bytes_; }
  const std::vector<wire_atom> &atoms() const { return atoms_; }
  const std::vector<size_t> &ends() const { return ends_; }

 private:
  Message &add(const Wire &w, wire_atom atom) {
    bytes_ += w.str();
    atoms_.push_back(atom);
    ends_.push_back(bytes_.size());
    return *this;
  }
  std::string bytes_;
  std::vector<wire_atom> atoms_;
  std::vector<size_t> ends_;
};

// A message of n atoms cycling through the four accepted wire types.
Message mixed(int n) {
  Message m;
  for (int i = 0; i < n; ++i) {
    const auto f = static_cast<uint32_t>(i + 1);
    switch (i % 4) {
      case 0:
        m.varint(f, uint64_t{0x9E3779B97F4A7C15} >> (i % 64));
        break;
      case 1:
        m.fixed64(f, 0x0102030405060708u * static_cast<uint64_t>(i));
        break;
      case 2:
        m.bytes(f, std::string(static_cast<size_t>(i % 7), 'x'));
        break;
      default:
        m.fixed32(f, 0xA0B0C0D0u + static_cast<uint32_t>(i));
        break;
    }
  }
  return m;
}

std::vector<wire_atom> prefix(const std::vector<wire_atom> &atoms, size_t n) {
  return std::vector<wire_atom>(atoms.begin(), atoms.begin() + static_cast<std::ptrdiff_t>(n));
}

TEST(Context, EveryWireType) {
  Message m;
  m.varint(1, 150)
      .fixed64(2, 0x1122334455667788)
      .bytes(3, "hi")
      .fixed32(4, 0xAABBCCDD)
      .varint(5, ~uint64_t{0})
      .bytes(6, "")                         // length 0: start == end
      .varint(0, 7)                         // field number 0 is left to the consumer
      .varint(536870911, 1)                 // the largest field number: negative wire_id
      .bytes(1000, std::string(300, 'z'));  // two-byte key and length
  const Bytes input(m.str());
  Context ctx;
  ASSERT_EQ(ctx.open(input), 9);
  EXPECT_EQ(ctx.atoms(), m.atoms());
  EXPECT_LT(ctx.read[7].wire_id, 0);
  EXPECT_EQ(_zelC_number(ctx.read[7]), 536870911);
  EXPECT_EQ(_zelC_wiretype(ctx.read[8]), WIRETYPE_LENGTH_DELIMITED);
  EXPECT_EQ(_zelC_end(ctx.read[8]) - _zelC_start(ctx.read[8]), 300);
  EXPECT_EQ(_zelC_start(ctx.read[5]), _zelC_end(ctx.read[5]));
}

TEST(Context, KeyLimits) {
  struct Case {
    const char *name;
    std::string bytes;
    int32_t wire_id;  // expected key when accepted
    int32_t result;
  };
  const Case cases[] = {
      {"key 0x80000000 gives a negative wire_id", Wire().raw_varint(0x80000000).raw("\x01").str(),
       INT32_MIN, 1},
      {"largest 32-bit varint key", Wire().raw_varint(0xFFFFFFF8).raw("\x01").str(), -8, 1},
      {"key padded to 10 bytes", "\x88\x80\x80\x80\x80\x80\x80\x80\x80\x00\x01"s, key(1, 0), 1},
      {"key of 2^32", Wire().raw_varint(uint64_t{1} << 32).raw("\x01").str(), 0, 0},
      {"key of 2^32 + 8", Wire().raw_varint((uint64_t{1} << 32) | 8).raw("\x01").str(), 0, 0},
      {"over-long key", std::string(10, '\x88') + "\x01\x01", 0, 0},
      {"over-long key after an atom",
       std::string("\x08\x01") + std::string(10, '\x88') + "\x01\x01", 0, -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes input(c.bytes);
    Context ctx;
    ASSERT_EQ(ctx.open(input), c.result);
    if (c.result > 0) {
      EXPECT_EQ(ctx.read[0].wire_id, c.wire_id);
      EXPECT_EQ(ctx.read[0].low, 1u);
    }
  }
}

// The table every reader of untrusted bytes is held to (untrusted_test.cpp
// runs it through the reader, pattern unpack and registration).
TEST(Context, MalformedAndWellFormed) {
  for (const UntrustedCase &c : untrusted_cases()) {
    SCOPED_TRACE(c.name);
    const Bytes input(c.bytes);
    Context ctx;
    EXPECT_EQ(ctx.open(input), c.malformed ? -c.atoms : c.atoms);
  }
}

// Every prefix of a valid message either ends on an atom boundary, and then
// tokenizes as the shorter message, or is rejected with the number of whole
// atoms before the cut. Run at 6 atoms (inline) and 45 (a grown block).
TEST(Context, EveryTruncation) {
  Message small;
  small.varint(1, 300)
      .bytes(1000, std::string(130, 'a'))
      .fixed64(3, 0x8877665544332211)
      .varint(4, ~uint64_t{0})
      .fixed32(5, 42)
      .varint(6, 1);
  for (const Message &m : {small, mixed(45)}) {
    const std::string &full = m.str();
    size_t whole = 0;  // atoms that end at or before the cut
    for (size_t cut = 0; cut <= full.size(); ++cut) {
      SCOPED_TRACE(testing::Message() << "cut at " << cut << " of " << full.size());
      while (whole < m.ends().size() && m.ends()[whole] <= cut) ++whole;
      const Bytes input(full.substr(0, cut));
      Context ctx;
      const int32_t result = ctx.open(input);
      if ((whole == 0 ? 0 : m.ends()[whole - 1]) == cut) {
        ASSERT_EQ(result, static_cast<int32_t>(whole));
        EXPECT_EQ(ctx.atoms(), prefix(m.atoms(), whole));
      } else {
        ASSERT_EQ(result, -static_cast<int32_t>(whole));
      }
    }
  }
}

TEST(Context, NestedOffsetsAreRelativeToTheOuterBuffer) {
  Message inner;
  inner.varint(1, 150).bytes(2, "abc").fixed32(3, 9);
  Message middle;
  middle.varint(1, 1).bytes(2, inner.str());
  Message outer;
  outer.varint(1, 5).bytes(2, "pad").bytes(3, middle.str()).varint(4, 7);
  const Bytes input(outer.str());
  Context ctx;
  ASSERT_EQ(ctx.open(input), 4);
  EXPECT_EQ(ctx.atoms(), outer.atoms());
  const wire_atom m_atom = ctx.read[2];
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(input.data()) + _zelC_start(m_atom),
                        static_cast<size_t>(_zelC_end(m_atom) - _zelC_start(m_atom))),
            middle.str());

  // One level down, offsets count from the start of the range read.
  Context mid;
  const uint8_t *middle_bytes = input.data() + _zelC_start(m_atom);
  ASSERT_EQ(mid.open(middle_bytes, _zelC_end(m_atom) - _zelC_start(m_atom)), 2);
  EXPECT_EQ(mid.atoms(), middle.atoms());
  const wire_atom i_atom = mid.read[1];
  Context in;
  ASSERT_EQ(in.open(middle_bytes + _zelC_start(i_atom), _zelC_end(i_atom) - _zelC_start(i_atom)),
            3);
  EXPECT_EQ(in.atoms(), inner.atoms());
}

// A run of n little-endian fixed-width elements of `width` bytes, plus
// `extra` stray bytes.
std::string fixed_run(int n, int width, int extra, std::vector<wire_atom> *expected) {
  std::string run;
  for (int i = 0; i < n; ++i) {
    const uint64_t v = 0x0807060504030201u * static_cast<uint64_t>(i + 1) + 0xF0;
    for (int b = 0; b < width; ++b) run += static_cast<char>(v >> (8 * b));
    expected->push_back(width == 8 ? wire_atom{1, lo32(v), hi32(v)} : wire_atom{5, lo32(v), 0});
  }
  return run + std::string(static_cast<size_t>(extra), '\x7F');
}

// A packed run through the check and the decoder: what the check says (the
// element count, or -1), and the elements decoded before any fault, as
// atoms of the width's wire type with their value's words.
struct DecodedRun {
  int32_t checked;
  std::vector<wire_atom> elements;
};
DecodedRun decode_run(int32_t type, const Bytes &bytes) {
  DecodedRun run{_zelC_packed_check(bytes.data(), bytes.size(), type), {}};
  const int32_t count = _zelC_packed_count(bytes.data(), bytes.size(), type);
  if (count < 0) return run;
  std::vector<zel_value> out(static_cast<size_t>(count));
  const int32_t result = _zelC_packed_values(bytes.data(), bytes.size(), type, count, out.data());
  const int32_t width = _zelV_type_info(type).packed_width;
  const int32_t wire = width == 8 ? 1 : width == 4 ? 5 : 0;
  for (int32_t i = 0; i < (result < 0 ? -1 - result : result); ++i) {
    const zel_value &v = out[static_cast<size_t>(i)];
    run.elements.push_back({wire, v.i.low, width == 4 ? 0 : v.i.hi});
  }
  return run;
}

// A fixed-width run holds size / width elements when nothing is left over;
// a remainder makes the whole run malformed.
TEST(ContextPacked, FixedWidth) {
  struct Case {
    int32_t type;
    int width;
    int elements;
    int extra;  // stray bytes after the last whole element
  };
  constexpr Case cases[] = {
      {TYPE_DOUBLE, 8, 2, 4},    {TYPE_DOUBLE, 8, 0, 7},    {TYPE_FIXED64, 8, 1, 0},
      {TYPE_SFIXED64, 8, 19, 1}, {TYPE_DOUBLE, 8, 20, 0},   {TYPE_FIXED64, 8, 70, 5},
      {TYPE_FIXED32, 4, 1, 3},   {TYPE_SFIXED32, 4, 0, 3},  {TYPE_FIXED32, 4, 19, 0},
      {TYPE_SFIXED32, 4, 20, 2}, {TYPE_FIXED32, 4, 130, 0}, {TYPE_SFIXED64, 8, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "type " << c.type << ", " << c.elements << " elements + " << c.extra);
    std::vector<wire_atom> expected;
    const Bytes input(fixed_run(c.elements, c.width, c.extra, &expected));
    const DecodedRun run = decode_run(c.type, input);
    EXPECT_EQ(run.checked, c.extra == 0 ? c.elements : -1);
    EXPECT_EQ(run.elements, c.extra == 0 ? expected : std::vector<wire_atom>{});
  }
}

TEST(ContextPacked, Varints) {
  const int32_t varint_types[] = {TYPE_INT64, TYPE_UINT64, TYPE_INT32,
                                  TYPE_BOOL,  TYPE_UINT32, TYPE_ENUM};
  for (const int n : {1, 19, 20, 25, 64, 65, 200}) {
    std::string run;
    std::vector<wire_atom> expected;
    for (int i = 0; i < n; ++i) {
      const uint64_t v = i % 3 == 0 ? static_cast<uint64_t>(i) : ~uint64_t{0} >> (i % 64);
      run += Wire().raw_varint(v).str();
      expected.push_back({WIRETYPE_VARINT, lo32(v), hi32(v)});
    }
    const Bytes input(run);
    for (const int32_t type : varint_types) {
      SCOPED_TRACE(testing::Message() << n << " varints of type " << type);
      const DecodedRun decoded = decode_run(type, input);
      EXPECT_EQ(decoded.checked, n);
      EXPECT_EQ(decoded.elements, expected);
    }
  }
}

// A varint cut short by the end of the run, or over-long, makes the run
// malformed; the elements before it decode.
TEST(ContextPacked, BadVarintEndsTheRun) {
  const std::string many = [] {
    std::string s;
    for (int i = 0; i < 24; ++i) s += "\x96\x01";
    return s;
  }();
  struct Case {
    const char *name;
    std::string bytes;
    int32_t elements;
  };
  const Case cases[] = {
      {"only a cut varint", "\x80", 0},
      {"cut after two", "\x96\x01\x05\x80", 2},
      {"cut 9-byte tail", std::string("\x05") + std::string(9, '\xFF'), 1},
      {"over-long in the middle", std::string("\x05") + std::string(10, '\x80') + "\x06\x07", 1},
      {"over-long at the end", std::string("\x05\x06") + std::string(10, '\xFF'), 2},
      {"cut after 24", many + "\xFF\xFF", 24},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes input(c.bytes);
    const DecodedRun run = decode_run(TYPE_UINT64, input);
    EXPECT_EQ(run.checked, -1);
    ASSERT_EQ(run.elements.size(), static_cast<size_t>(c.elements));
    for (const wire_atom &element : run.elements) {
      EXPECT_LT(element.low, 200u);
      EXPECT_EQ(element.hi, 0u);
    }
  }
}

// Every prefix of a run: a cut on a varint boundary is a shorter run; any
// other cut is malformed, with the whole varints before it decoded.
TEST(ContextPacked, EveryTruncation) {
  std::string run;
  std::vector<size_t> ends;
  std::vector<wire_atom> all;
  for (int i = 0; i < 30; ++i) {
    const uint64_t v = uint64_t{0xFEDCBA9876543210} >> (i * 13 % 64);
    run += Wire().raw_varint(v).str();
    ends.push_back(run.size());
    all.push_back({WIRETYPE_VARINT, lo32(v), hi32(v)});
  }
  for (size_t cut = 0; cut <= run.size(); ++cut) {
    SCOPED_TRACE(testing::Message() << "cut at " << cut);
    size_t whole = 0;
    while (whole < ends.size() && ends[whole] <= cut) ++whole;
    const Bytes input(run.substr(0, cut));
    const DecodedRun decoded = decode_run(TYPE_INT64, input);
    const bool boundary = cut == (whole == 0 ? 0 : ends[whole - 1]);
    EXPECT_EQ(decoded.checked, boundary ? static_cast<int32_t>(whole) : -1);
    EXPECT_EQ(decoded.elements, prefix(all, whole));
  }
}

TEST(ContextPacked, NotPackable) {
  const Bytes input(std::string(40, '\x01'));
  const int32_t types[] = {0, TYPE_STRING, TYPE_GROUP, TYPE_MESSAGE, TYPE_BYTES, 19, 100, -1};
  for (const int32_t type : types) {
    SCOPED_TRACE(type);
    const int32_t before = _g;
    EXPECT_EQ(_zelC_packed_check(input.data(), input.size(), type), -1);
    EXPECT_EQ(_zelC_packed_count(input.data(), input.size(), type), -1);
    zel_array array;
    _zelA_open(&array);
    EXPECT_EQ(_zelC_unpack_packed(input.data(), input.size(), type, &array), -1);
    EXPECT_EQ(zel_array_size(&array), 0);
    _zelA_close(&array);
    EXPECT_EQ(_g, before);
  }
}

// Counting a run first and decoding it into room made once gives the
// elements the pushing decoder gives, and says where a bad run stops.
TEST(ContextPackedValues, CountThenDecode) {
  struct Case {
    const char *name;
    int32_t type;
    std::string bytes;
    int32_t count;   // _zelC_packed_count
    int32_t result;  // _zelC_packed_values
    std::vector<std::pair<uint32_t, uint32_t>> values;
  };
  const Case cases[] = {
      {"int32 1 150 2", TYPE_INT32, "\x01\x96\x01\x02", 3, 3, {{1, 0}, {150, 0}, {2, 0}}},
      {"sint32 -2", TYPE_SINT32, "\x03", 1, 1, {{0xFFFFFFFE, 0xFFFFFFFF}}},
      {"sint64 -1 1", TYPE_SINT64, "\x01\x02", 2, 2, {{0xFFFFFFFF, 0xFFFFFFFF}, {1, 0}}},
      {"uint64 of ten bytes",
       TYPE_UINT64,
       std::string(9, '\xFF') + "\x01",
       1,
       1,
       {{0xFFFFFFFF, 0xFFFFFFFF}}},
      {"empty", TYPE_INT64, "", 0, 0, {}},
      {"cut after one", TYPE_INT64, "\x05\x80", 1, -2, {{5, 0}}},
      {"only a cut varint", TYPE_ENUM, "\x80\x80", 0, -1, {}},
      {"over-long in the middle",
       TYPE_UINT64,
       "\x05"s + std::string(10, '\x80') + "\x06",
       2,
       -2,
       {{5, 0}}},
      {"fixed32 -1", TYPE_SFIXED32, "\xFF\xFF\xFF\xFF", 1, 1, {{0xFFFFFFFF, 0}}},
      {"fixed64",
       TYPE_FIXED64,
       "\x01\x02\x03\x04\x05\x06\x07\x08",
       1,
       1,
       {{0x04030201, 0x08070605}}},
      {"fixed32 of 6 bytes", TYPE_FIXED32, "\x01\x02\x03\x04\x05\x06", -1, 0, {}},
      {"string", TYPE_STRING, "\x01\x02", -1, 0, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes input(c.bytes);
    ASSERT_EQ(_zelC_packed_count(input.data(), input.size(), c.type), c.count);
    if (c.count < 0) continue;
    std::vector<zel_value> out(static_cast<size_t>(c.count) + 1);
    std::memset(out.data(), 0xCD, sizeof(zel_value) * out.size());
    ASSERT_EQ(_zelC_packed_values(input.data(), input.size(), c.type, c.count, out.data()),
              c.result);
    for (size_t i = 0; i < c.values.size(); ++i) {
      EXPECT_EQ(out[i].i.low, c.values[i].first) << i;
      EXPECT_EQ(out[i].i.hi, c.values[i].second) << i;
    }
    EXPECT_EQ(out[static_cast<size_t>(c.count)].i.low, 0xCDCDCDCDu) << "nothing past the room";
  }
  // Reals are widened or taken as they are.
  const Bytes floats("\x00\x00\xC0\x3F"s + "\x00\x00\x00\x00\x00\x00\x04\x40"s);
  zel_value real;
  ASSERT_EQ(_zelC_packed_values(floats.data(), 4, TYPE_FLOAT, 1, &real), 1);
  EXPECT_EQ(real.real, 1.5);
  ASSERT_EQ(_zelC_packed_values(floats.data() + 4, 8, TYPE_DOUBLE, 1, &real), 1);
  EXPECT_EQ(real.real, 2.5);
}

// On damaged runs of every packable type the two decoders agree: the same
// elements, and failure exactly where _zelC_unpack_packed fails.
TEST(ContextPackedValues, AgreeWithThePushingDecoder) {
  std::mt19937 rng(777);
  const int32_t types[] = {TYPE_INT64,   TYPE_SINT32, TYPE_SINT64, TYPE_ENUM,
                           TYPE_FIXED32, TYPE_DOUBLE, TYPE_FLOAT,  TYPE_SFIXED64};
  for (int round = 0; round < 2000; ++round) {
    std::string bytes(rng() % 40, '\0');
    for (char &b : bytes) b = static_cast<char>(rng() % 4 == 0 ? 0x80 | rng() : rng() & 0x7F);
    const Bytes input(bytes);
    const int32_t type = types[rng() % std::size(types)];
    SCOPED_TRACE(testing::Message() << "type " << type << ", " << bytes.size() << " bytes");
    zel_array array;
    _zelA_open(&array);
    const int32_t pushed = _zelC_unpack_packed(input.data(), input.size(), type, &array);
    const int32_t count = _zelC_packed_count(input.data(), input.size(), type);
    if (count < 0) {
      EXPECT_EQ(pushed, -1);
    } else {
      std::vector<zel_value> out(static_cast<size_t>(count));
      const int32_t result =
          _zelC_packed_values(input.data(), input.size(), type, count, out.data());
      const int32_t stored = result < 0 ? -1 - result : result;
      EXPECT_EQ(pushed, result < 0 ? -1 : result);
      ASSERT_EQ(zel_array_size(&array), stored);
      for (int32_t i = 0; i < stored; ++i) {
        zel_value v;
        _zelA_index(&array, i, &v);
        EXPECT_EQ(std::memcmp(&v, &out[static_cast<size_t>(i)], 8), 0) << i;
      }
    }
    _zelA_close(&array);
  }
}

// The check that pattern unpack makes before storing a packed run says
// exactly what decoding it says: for streaks of continuation bytes of every
// length around the over-long bound, at every offset across a word
// boundary, with the run's last byte ending a varint or not, and for
// fixed-width runs with and without a remainder.
TEST(ContextPackedValues, ValidityAgreesWithTheDecoder) {
  std::vector<std::pair<int32_t, std::string>> runs;
  for (int streak = 7; streak <= 12; ++streak) {
    for (int offset = 0; offset < 17; ++offset) {
      std::string run(static_cast<size_t>(offset), '\x05');
      run += std::string(static_cast<size_t>(streak), '\x81') + "\x01" + std::string(9, '\x06');
      runs.push_back({TYPE_INT64, run});
      runs.push_back({TYPE_SINT32, run + "\x80"});  // cut short at the end
    }
  }
  for (const int32_t type : {TYPE_FIXED32, TYPE_DOUBLE}) {
    for (size_t size = 0; size < 18; ++size) runs.push_back({type, std::string(size, '\xFF')});
  }
  runs.push_back({TYPE_STRING, "\x01"});
  runs.push_back({TYPE_ENUM, ""});
  std::mt19937 rng(4242);
  for (int round = 0; round < 3000; ++round) {
    std::string run(rng() % 40, '\0');
    for (char &b : run) b = static_cast<char>(rng() % 8 != 0 ? 0x80 | rng() : rng() & 0x7F);
    runs.push_back({TYPE_UINT64, run});
  }
  for (const auto &[type, bytes] : runs) {
    SCOPED_TRACE(testing::Message() << "type " << type << ": " << hex(bytes));
    const Bytes input(bytes);
    zel_array array;
    _zelA_open(&array);
    const int32_t decoded = _zelC_unpack_packed(input.data(), input.size(), type, &array);
    _zelA_close(&array);
    EXPECT_EQ(_zelC_packed_check(input.data(), input.size(), type), decoded < 0 ? -1 : decoded);
  }
}

// Seeded random damage to a valid message: whatever comes out, accepted
// atoms are well formed and every content range lies inside the buffer.
TEST(Context, RandomDamageStaysInBounds) {
  const std::string base = mixed(40).str();
  std::mt19937 rng(12345);
  for (int round = 0; round < 3000; ++round) {
    std::string bytes = base.substr(0, rng() % (base.size() + 1));
    for (int k = static_cast<int>(rng() % 4); k >= 0 && !bytes.empty(); --k)
      bytes[rng() % bytes.size()] = static_cast<char>(rng());
    const Bytes input(bytes);
    Context ctx;
    const int32_t result = ctx.open(input);
    if (result <= 0) continue;
    for (int32_t i = 0; i < result; ++i) {
      const wire_atom &a = ctx.read[static_cast<size_t>(i)];
      const int32_t type = _zelC_wiretype(a);
      ASSERT_TRUE(type == 0 || type == 1 || type == 2 || type == 5) << hex(bytes);
      if (type == WIRETYPE_LENGTH_DELIMITED) {
        ASSERT_LE(0, _zelC_start(a));
        ASSERT_LE(_zelC_start(a), _zelC_end(a));
        ASSERT_LE(_zelC_end(a), input.size());
      }
    }
  }
}

}  // namespace
