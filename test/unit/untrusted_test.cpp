// Every reader of untrusted bytes gives the same answer on the same bytes:
// the message reader through its typed stores and through its general path,
// pattern unpack, and registration (which decodes through the reader). The
// reader's typed stores are also held to its general path value by value.
// Inputs sit in exactly sized heap blocks so that AddressSanitizer sees any
// overread.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "message_schema.h"
#include "pattern.h"
#include "proto.h"
#include "support/descriptor_set.h"
#include "support/handles.h"
#include "support/malformed.h"
#include "wire_builder.h"

namespace {

// A heap copy of some bytes, exactly sized (so that AddressSanitizer sees
// any read past them) or followed inside the same block by `tail`, bytes
// outside the slice that would complete whatever the input cuts short (so
// that a read past the end shows as a wrong answer in any build).
class Bytes {
 public:
  explicit Bytes(const std::string &bytes, const std::string &tail = "")
      : data_(new char[bytes.size() + tail.size() + 1]),
        slice_{data_.get(), static_cast<int32_t>(bytes.size())} {
    std::memcpy(data_.get(), bytes.data(), bytes.size());
    std::memcpy(data_.get() + bytes.size(), tail.data(), tail.size());
  }
  const zel_slice *slice() const { return &slice_; }

 private:
  std::unique_ptr<char[]> data_;
  zel_slice slice_;
};

// The field numbers every test type declares: every one-byte key, the first
// two-byte one, and numbers with two- and three-byte keys.
constexpr int32_t kNumbers[] = {1,  2,  3,  4,  5,  6,  7,    8,    9,     10,
                                11, 12, 13, 14, 15, 16, 1000, 2048, 100000};

// One test type: all its fields of one type and label, so that each wire
// type meets a typed store in one of them and the general path in the rest.
struct Shape {
  const char *name;
  int32_t type;
  int32_t label;  // descriptor label: 1 optional, 3 repeated
  int packed;
  const char *ref;
  const char *ctype;  // the pattern's storage kind for the fields
};
constexpr Shape kShapes[] = {
    {"V", TYPE_INT64, 1, -1, "", "%D"},        {"Z", TYPE_SINT32, 1, -1, "", "%d"},
    {"Y", TYPE_SINT64, 1, -1, "", "%D"},       {"F64", TYPE_FIXED64, 1, -1, "", "%D"},
    {"F32", TYPE_FIXED32, 1, -1, "", "%d"},    {"D", TYPE_DOUBLE, 1, -1, "", "%F"},
    {"FL", TYPE_FLOAT, 1, -1, "", "%f"},       {"S", TYPE_STRING, 1, -1, "", "%s"},
    {"B", TYPE_BYTES, 1, -1, "", "%s"},        {"M", TYPE_MESSAGE, 1, -1, ".u.V", "%s"},
    {"P", TYPE_INT32, 3, 1, "", "%a"},         {"R", TYPE_STRING, 3, -1, "", "%a"},
    {"RM", TYPE_MESSAGE, 3, -1, ".u.V", "%a"}, {"None", 0, 0, -1, "", ""},
    // A closed enum: the numbers it does not name go to the unknown fields.
    {"E", TYPE_ENUM, 1, -1, ".u.E", "%d"},     {"RE", TYPE_ENUM, 3, -1, ".u.E", "%a"},
    {"PE", TYPE_ENUM, 3, 1, ".u.E", "%a"},
};

constexpr int32_t kWideFields = 600;

std::string test_set() {
  std::vector<std::string> messages;
  for (const Shape &shape : kShapes) {
    std::vector<FieldProto> fields;
    if (shape.type != 0) {
      for (const int32_t n : kNumbers) {
        fields.push_back(
            {"f" + std::to_string(n), n, shape.label, shape.type, shape.ref, "", shape.packed});
      }
    }
    messages.push_back(message_proto(shape.name, fields));
  }
  // A wide type of every shape's fields at the numbers 4i + 1 up to 2397, so
  // that keys of two and three bytes meet its table by number.
  std::vector<FieldProto> wide;
  std::vector<const Shape *> typed;
  for (const Shape &shape : kShapes) {
    if (shape.type != 0) typed.push_back(&shape);
  }
  for (int32_t i = 0; i < kWideFields; ++i) {
    const Shape &shape = *typed[static_cast<size_t>(i) % typed.size()];
    wide.push_back({"w" + std::to_string(i), 4 * i + 1, shape.label, shape.type, shape.ref, "",
                    shape.packed});
  }
  messages.push_back(message_proto("W", wide));
  const std::string closed = enum_proto("E", {{"Z", 0}, {"A", 1}, {"B", 150}, {"N", -1}});
  return set_of({file_proto("u.proto", "u", {}, messages, {}, {closed})});
}

// A registry of the test types; with `general`, every key of every type
// takes the reader's general path (its key tables and typed stores cleared).
Registry test_registry(bool general) {
  Registry registry(zel_new());
  const std::string set = test_set();
  const zel_slice slice = slice_of(set);
  EXPECT_EQ(zel_register(registry.get(), &slice), 0) << zel_error(registry.get());
  if (general) {
    std::vector<std::string> names{"u.W"};
    for (const Shape &shape : kShapes) names.push_back(std::string("u.") + shape.name);
    for (const std::string &name : names) {
      message_def *type = _zelP_get_message(registry.get(), name.c_str());
      EXPECT_NE(type, nullptr);
      std::memset(type->key_ops, 0, sizeof type->key_ops);
      type->number_limit = 0;
      for (int32_t i = 0; i < type->field_count; ++i) {
        auto *field = static_cast<field_def *>(const_cast<void *>(type->sorted_fields[i].pointer));
        field->reader_op = 0;
      }
    }
  }
  return registry;
}

std::string format_of(const Shape &shape) {
  std::string format = "@";
  if (shape.type == 0) return format;
  for (const int32_t n : kNumbers) format += " f" + std::to_string(n) + " " + shape.ctype;
  return format;
}

// What a decoded message holds, field by field in the reader's order, with
// every value's bytes, then its unknown fields; sub-messages nested in
// braces.
std::string dump(zel_rmessage *message) {
  std::string out;
  zel_unknown_field unknown;
  for (int32_t i = 0; zel_rmessage_unknown_at(message, i, &unknown) != 0; ++i) {
    out += "?" + hex(unknown.field.buffer, static_cast<size_t>(unknown.field.len)) + " ";
  }
  const char *key = nullptr;
  for (int32_t type = zel_rmessage_next(message, &key); type != 0;
       type = zel_rmessage_next(message, &key)) {
    out += std::string(key) + ":" + std::to_string(type) + "[";
    const bool repeated = (type & ZEL_TYPE_REPEATED) != 0;
    const int32_t base = type & ~ZEL_TYPE_REPEATED;
    const int32_t n = repeated ? zel_rmessage_size(message, key) : 1;
    for (int32_t i = 0; i < n; ++i) {
      if (base == ZEL_TYPE_MESSAGE) {
        out += "{" + dump(zel_rmessage_message(message, key, i)) + "}";
      } else if (base == ZEL_TYPE_STRING || base == ZEL_TYPE_BYTES) {
        int32_t len = 0;
        const char *text = zel_rmessage_string(message, key, i, &len);
        out += "'" + hex(text, static_cast<size_t>(len)) + "'";
      } else if (base == ZEL_TYPE_REAL) {
        const double real = zel_rmessage_real(message, key, i);
        uint64_t bits;
        std::memcpy(&bits, &real, sizeof bits);
        out += std::to_string(bits);
      } else {
        uint32_t hi = 0;
        const uint32_t low = zel_rmessage_integer(message, key, i, &hi);
        out += std::to_string(uint64_t{hi} << 32 | low);
      }
      out += " ";
    }
    out += "] ";
  }
  return out;
}

// The reader's answer on some bytes: null, or what it decoded; with the
// error text it left.
struct Decoded {
  bool ok;
  std::string fields;
  std::string error;
};
Decoded decode(zel_registry *registry, const char *type, const zel_slice *slice) {
  Message message(zel_rmessage_new(registry, type, slice));
  Decoded out{message != nullptr, message != nullptr ? dump(message.get()) : "", ""};
  out.error = zel_error(registry);
  return out;
}

class Untrusted : public testing::Test {
 protected:
  Registry fast_ = test_registry(false);
  Registry general_ = test_registry(true);
};

// The malformed-input table through every consumer: each says malformed
// exactly where the table does, and no consumer reads past the input.
TEST_F(Untrusted, EveryConsumerJudgesTheTableAlike) {
  // Zero bytes end a varint, fill a fixed value and give content.
  const std::string tails[] = {"", std::string(300, '\0')};
  for (const UntrustedCase &c : untrusted_cases()) {
    for (const std::string &tail : tails) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(tail.empty() ? "exactly sized" : "zero bytes after the end");
      const Bytes input(c.bytes, tail);
      for (const Shape &shape : kShapes) {
        SCOPED_TRACE(shape.name);
        const std::string type = std::string("u.") + shape.name;
        const Decoded fast = decode(fast_.get(), type.c_str(), input.slice());
        const Decoded general = decode(general_.get(), type.c_str(), input.slice());
        EXPECT_EQ(fast.ok, !c.malformed);
        if (c.malformed) {
          EXPECT_EQ(fast.error, "rmessage decode context error");
        }
        EXPECT_EQ(fast.ok, general.ok);
        EXPECT_EQ(fast.fields, general.fields);
        EXPECT_EQ(fast.error, general.error);

        Pattern pattern(zel_pattern_new(fast_.get(), type.c_str(), format_of(shape).c_str()));
        ASSERT_NE(pattern, nullptr) << zel_error(fast_.get());
        alignas(8) uint8_t record[2048];
        std::memset(record, 0xAA, sizeof record);
        const int32_t result = zel_pattern_unpack(pattern.get(), input.slice(), record);
        const std::string error = zel_error(fast_.get());
        if (c.malformed) {
          EXPECT_EQ(result, -(c.atoms + 1));
          EXPECT_EQ(error, "Pattern unpack open context error");
        } else if (result == 0) {
          zel_pattern_close_arrays(pattern.get(), record);
        } else {
          EXPECT_EQ(error, "Pattern unpack field error");
        }
      }
      Registry fresh(zel_new());
      EXPECT_EQ(zel_register(fresh.get(), input.slice()) != 0 &&
                    std::string(zel_error(fresh.get())) ==
                        "register open google.protobuf.FileDescriptorSet fail",
                c.malformed);
    }
  }
}

// Messages of every test type, made of random fields in their own and in
// other wire types, then cut and damaged: the typed stores give exactly what
// the general path gives, values, presence and error text alike.
// The wide type's messages hold more fields, after an unknown field long
// enough that their table is indexed by slot, which the typed stores take.
TEST_F(Untrusted, TypedStoresMatchTheGeneralPath) {
  std::mt19937 rng(2207);
  bool wide = false;
  const auto number = [&rng, &wide] {
    if (rng() % 8 == 0) return static_cast<uint32_t>(rng() % 200000);
    if (wide) return static_cast<uint32_t>(4 * (rng() % kWideFields) + 1 + (rng() % 16 == 0));
    return static_cast<uint32_t>(kNumbers[rng() % std::size(kNumbers)]);
  };
  const std::string inner = Wire().varint(1, 5).bytes(2, "in").str();
  for (int round = 0; round < 6000; ++round) {
    wide = round % 3 == 0;
    Wire w;
    if (wide) w.bytes(3, std::string(kWideFields, 'p'));
    for (int i = static_cast<int>(rng() % (wide ? 40 : 12)); i > 0; --i) {
      switch (rng() % 7) {
        case 0:
          w.varint(number(), rng() % 2 ? rng() % 300 : uint64_t{rng()} << 32 | rng());
          break;
        case 1:
          w.fixed64(number(), uint64_t{rng()} << 32 | rng());
          break;
        case 2:
          w.fixed32(number(), rng());
          break;
        case 3:
          w.bytes(number(), std::string(rng() % 4, static_cast<char>(rng() % 2 ? 0 : 'a')));
          break;
        case 4:
          w.bytes(number(), inner);
          break;
        case 5:
          w.bytes(number(), "\x01\x96\x01\x02");  // a packed run
          break;
        default:
          w.bytes(number(), std::string(rng() % 200, 'x'));
          break;
      }
    }
    std::string bytes = w.str();
    if (rng() % 3 == 0 && !bytes.empty()) bytes.resize(rng() % bytes.size());
    for (int k = static_cast<int>(rng() % 3); k > 0 && !bytes.empty(); --k) {
      bytes[rng() % bytes.size()] = static_cast<char>(rng());
    }
    const Bytes input(bytes);
    const std::string type =
        wide ? std::string("u.W") : std::string("u.") + kShapes[rng() % std::size(kShapes)].name;
    SCOPED_TRACE(testing::Message() << type << ": " << hex(bytes.data(), bytes.size()));
    const Decoded fast = decode(fast_.get(), type.c_str(), input.slice());
    const Decoded general = decode(general_.get(), type.c_str(), input.slice());
    ASSERT_EQ(fast.ok, general.ok);
    ASSERT_EQ(fast.fields, general.fields);
    ASSERT_EQ(fast.error, general.error);
  }
}

// The table of fields by number covers the numbers up to the largest one
// within its bound, four entries per field and 32 more: a wide dense type
// gets its three-byte keys in it, a schema of huge or sparse numbers a small
// table, whose numbers beyond it are still found (by hash).
TEST_F(Untrusted, TheTableByNumberStaysWithinTheTypesSize) {
  const struct {
    const char *type;
    int32_t limit;
  } kLimits[] = {{"u.W", 4 * (kWideFields - 1) + 2}, {"u.V", 17}, {"u.None", 0}};
  for (const auto &row : kLimits) {
    SCOPED_TRACE(row.type);
    const message_def *type = _zelP_get_message(fast_.get(), row.type);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->number_limit, ZEL_FAST_PATHS ? row.limit : 0);
  }
  Registry registry(zel_new());
  const std::string set = set_of({file_proto(
      "h.proto", "h", {},
      {message_proto("H", {{"a", 1, 1, TYPE_INT32},
                           {"b", 17, 1, TYPE_INT32},
                           {"c", 100000, 1, TYPE_INT32},
                           {"d", 536870911, 1, TYPE_STRING}})})});
  const zel_slice slice = slice_of(set);
  ASSERT_EQ(zel_register(registry.get(), &slice), 0) << zel_error(registry.get());
  EXPECT_EQ(_zelP_get_message(registry.get(), "h.H")->number_limit, ZEL_FAST_PATHS ? 18 : 0);
  const std::string wire =
      Wire().varint(1, 1).varint(17, 2).varint(100000, 3).bytes(536870911, "d").str();
  const Bytes input(wire);
  Message message(zel_rmessage_new(registry.get(), "h.H", input.slice()));
  ASSERT_NE(message, nullptr) << zel_error(registry.get());
  EXPECT_EQ(zel_rmessage_integer(message.get(), "a", 0, nullptr), 1u);
  EXPECT_EQ(zel_rmessage_integer(message.get(), "b", 0, nullptr), 2u);
  EXPECT_EQ(zel_rmessage_integer(message.get(), "c", 0, nullptr), 3u);
  EXPECT_STREQ(zel_rmessage_string(message.get(), "d", 0, nullptr), "d");
  EXPECT_EQ(zel_rmessage_unknown_count(message.get()), 0);
}

// Registration reads its set through the reader, so a table row given as
// the second file of a set is judged as the reader judges a nested message:
// a malformed one is dropped and the good file registers; a well-formed one
// is read as a file (and refused or not on what it holds), never as bytes
// that cannot be split.
TEST_F(Untrusted, RegistrationReadsEachFileAsTheReaderDoes) {
  for (const UntrustedCase &c : untrusted_cases()) {
    SCOPED_TRACE(c.name);
    const std::string set =
        set_of({file_proto("ok.proto", "ok", {}, {message_proto("A", {})}), c.bytes});
    const Bytes input(set);
    Registry registry(zel_new());
    const int32_t result = zel_register(registry.get(), input.slice());
    const std::string error = zel_error(registry.get());
    EXPECT_NE(error, "register open google.protobuf.FileDescriptorSet fail");
    if (c.malformed) {
      EXPECT_EQ(result, 0) << error;
      EXPECT_EQ(zel_type(registry.get(), "ok.A", nullptr, nullptr), -1);
    }
  }
}

// A compiled pattern whose numbers below 16 leave gaps: a key of a number in
// a gap (in every wire type) is skipped, on the fast key table as on the
// general path, and the entries around it take their own values.
TEST(UntrustedUnpack, NumbersInAGapBelowSixteenAreSkipped) {
  Registry registry(zel_new());
  const std::string set = set_of({file_proto("g.proto", "g", {},
                                             {message_proto("Gap", {{"a", 1, 1, TYPE_INT32},
                                                                    {"b", 4, 1, TYPE_INT32},
                                                                    {"c", 9, 1, TYPE_STRING},
                                                                    {"d", 15, 1, TYPE_INT32}})})});
  const zel_slice slice = slice_of(set);
  ASSERT_EQ(zel_register(registry.get(), &slice), 0) << zel_error(registry.get());
  Pattern pattern(zel_pattern_new(registry.get(), "g.Gap", "@a %d b %d c %s d %d"));
  ASSERT_NE(pattern, nullptr);
  for (uint32_t gap : {0u, 2u, 3u, 5u, 8u, 10u, 14u}) {
    SCOPED_TRACE(gap);
    const std::string wire = Wire()
                                 .varint(1, 11)
                                 .varint(gap, 7)
                                 .fixed32(gap, 8)
                                 .fixed64(gap, 9)
                                 .bytes(gap, "xy")
                                 .varint(4, 44)
                                 .bytes(9, "c")
                                 .varint(15, 150)
                                 .str();
    const Bytes input(wire);
#pragma pack(push, 1)
    struct {
      int32_t a, b;
      zel_slice c;
      int32_t d;
    } record;
#pragma pack(pop)
    std::memset(&record, 0xAA, sizeof record);
    ASSERT_EQ(zel_pattern_unpack(pattern.get(), input.slice(), &record), 0);
    EXPECT_EQ(record.a, 11);
    EXPECT_EQ(record.b, 44);
    zel_slice c;
    std::memcpy(&c, &record.c, sizeof c);
    EXPECT_EQ(std::string(c.buffer, static_cast<size_t>(c.len)), "c");
    EXPECT_EQ(record.d, 150);
  }
}

// A group field (here of an unregistered type) takes only a group: in every
// other wire type its atom is an unknown field, kept without a text; as a
// group it is dropped with its text. Singular or repeated, the fields around
// it are read.
TEST(UntrustedReader, GroupFieldsTakeOnlyAGroup) {
  Registry registry(make_registry());
  struct Case {
    const char *name;
    uint32_t number;
    const char *text;  // for a group atom
  };
  const Case cases[] = {
      {"singular", 10, "rmessage decode data error"},
      {"repeated", 30, "rmessage decode repeated data error"},
  };
  for (const Case &c : cases) {
    for (const int wire : {0, 1, 2, 3, 5}) {
      SCOPED_TRACE(testing::Message() << c.name << ", wire type " << wire);
      Wire w;
      w.varint(5, 7);
      if (wire == 0) w.varint(c.number, 1);
      if (wire == 1) w.fixed64(c.number, 2);
      if (wire == 2) w.bytes(c.number, "abcdefgh");
      if (wire == 3) w.group(c.number, Wire().varint(1, 1));
      if (wire == 5) w.fixed32(c.number, 3);
      w.bytes(9, "s");
      const Bytes input(w.str());
      Message message(zel_rmessage_new(registry.get(), "t.All", input.slice()));
      ASSERT_NE(message, nullptr);
      EXPECT_EQ(zel_error(registry.get()), std::string(wire == 3 ? c.text : ""));
      EXPECT_EQ(zel_rmessage_unknown_count(message.get()), wire == 3 ? 0 : 1);
      EXPECT_EQ(zel_rmessage_size(message.get(), c.number == 10 ? "g" : "r_g"), 0);
      EXPECT_EQ(zel_rmessage_integer(message.get(), "i32", 0, nullptr), 7u);
      EXPECT_STREQ(zel_rmessage_string(message.get(), "s", 0, nullptr), "s");
    }
  }
}

// A compiled pattern that names a field twice stores its atoms where a
// pattern of the same entries without key tables (the general path, by
// bisection) stores them, for one-byte keys and longer ones alike.
TEST(UntrustedUnpack, AFieldNamedTwiceGoesWhereTheGeneralPathSendsIt) {
  Registry registry(zel_new());
  const std::string set =
      set_of({file_proto("t.proto", "t", {},
                         {message_proto("Twice", {{"a", 1, 1, TYPE_INT32},
                                                  {"b", 2, 1, TYPE_INT32},
                                                  {"c", 16, 1, TYPE_INT32}})})});
  const zel_slice slice = slice_of(set);
  ASSERT_EQ(zel_register(registry.get(), &slice), 0) << zel_error(registry.get());
  const char *formats[] = {"@a %d b %d a %d c %d", "@b %d a %d a %d c %d c %d", "@a %d a %d a %d"};
  for (const char *format : formats) {
    SCOPED_TRACE(format);
    Pattern fused(zel_pattern_new(registry.get(), "t.Twice", format));
    ASSERT_NE(fused, nullptr) << zel_error(registry.get());
    Pattern general(_zelP_new(registry.get(), fused->count));
    for (int32_t i = 0; i < fused->count; ++i) general->fields[i] = fused->fields[i];
    const std::string wire =
        Wire().varint(1, 5).varint(2, 6).fixed32(1, 7).varint(16, 8).varint(1, 9).str();
    const Bytes input(wire);
    uint8_t by_fused[32], by_general[32];
    std::memset(by_fused, 0xAA, sizeof by_fused);
    std::memset(by_general, 0xAA, sizeof by_general);
    ASSERT_EQ(zel_pattern_unpack(fused.get(), input.slice(), by_fused), 0);
    ASSERT_EQ(zel_pattern_unpack(general.get(), input.slice(), by_general), 0);
    EXPECT_EQ(hex(by_fused, sizeof by_fused), hex(by_general, sizeof by_general));
  }
}

// A bytes default from the set reads up to its first zero byte, as
// libprotobuf reads it, also when a backslash comes just before that zero.
TEST(UntrustedRegister, ABytesDefaultEndsAtItsFirstZeroByte) {
  struct Case {
    const char *name;
    std::string text;
    std::string want;
  };
  const Case cases[] = {
      {"zero after a backslash", std::string("ab\\\0cd", 6), "ab"},
      {"zero after a letter", std::string("ab\0\\n", 5), "ab"},
      {"escapes before the zero", std::string("a\\tb\0c", 6), "a\tb"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Registry registry(zel_new());
    const std::string set = set_of({file_proto(
        "d.proto", "d", {}, {message_proto("D", {{"b", 1, 1, TYPE_BYTES, "", "", -1, c.text}})})});
    const zel_slice slice = slice_of(set);
    ASSERT_EQ(zel_register(registry.get(), &slice), 0) << zel_error(registry.get());
    const zel_slice empty{nullptr, 0};
    Message message(zel_rmessage_new(registry.get(), "d.D", &empty));
    ASSERT_NE(message, nullptr);
    int32_t len = -1;
    const char *text = zel_rmessage_string(message.get(), "b", 0, &len);
    ASSERT_GE(len, 0);
    EXPECT_EQ(std::string(text, static_cast<size_t>(len)), c.want);
  }
}

}  // namespace
