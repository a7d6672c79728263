// The message writer against hand-pushed types: byte-exact encodings of every
// type, default skipping, how a string's length argument picks its bytes,
// enums by name, packed fields and their length prefixes at every width, bulk
// appends held to the single setters, field order, sub-messages, buffer
// growth, and round trips through the reader.
#include "wmessage.h"

#include <gtest/gtest.h>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "alloc.h"
#include "message_schema.h"
#include "rmessage.h"
#include "support/handles.h"
#include "support/read.h"
#include "wire_builder.h"

namespace {

class WriterTest : public testing::Test {
 protected:
  void SetUp() override { registry_ = make_registry(); }
  void TearDown() override { zel_delete(registry_); }

  Writer make(const char *type = "t.All") {
    zel_wmessage *writer = zel_wmessage_new(registry_, type);
    EXPECT_NE(writer, nullptr);
    return Writer(writer);
  }
  // Serializes and copies the span; the writer must not be used again.
  static std::string bytes(zel_wmessage *writer) {
    zel_slice out{nullptr, -1};
    zel_wmessage_buffer(writer, &out);
    return std::string(out.buffer, static_cast<size_t>(out.len));
  }
  static std::string hex_of(zel_wmessage *writer) { return hex(bytes(writer)); }
  // Reads the writer's output back with the reader.
  Message read_back(zel_wmessage *writer, const char *type = "t.All") {
    zel_slice out;
    zel_wmessage_buffer(writer, &out);
    zel_rmessage *message = zel_rmessage_new(registry_, type, &out);
    EXPECT_NE(message, nullptr);
    return Message(message);
  }
  std::string error() { return zel_error(registry_); }

  zel_registry *registry_ = nullptr;
};

std::string repeat(const std::string &bytes, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += bytes;
  return out;
}

// ---- direct fields, byte-exact ----

TEST_F(WriterTest, EmptyWriterSpansNothingAtItsBufferStart) {
  Writer writer = make();
  EXPECT_EQ(writer->end - writer->start, 64);
  zel_slice out{nullptr, 99};
  zel_wmessage_buffer(writer.get(), &out);
  EXPECT_EQ(out.len, 0);
  EXPECT_EQ(out.buffer, reinterpret_cast<char *>(writer->start));
}

struct IntegerCase {
  const char *name;
  const char *key;
  uint32_t low, hi;
  const char *expected;
};

TEST_F(WriterTest, IntegersEncodeByFieldType) {
  constexpr IntegerCase cases[] = {
      {"int32 -1 sign-extended takes ten bytes", "i32", 0xFFFFFFFF, 0xFFFFFFFF,
       "28 FF FF FF FF FF FF FF FF FF 01"},
      {"int32 -1 takes ten bytes whatever hi holds", "i32", 0xFFFFFFFF, 0,
       "28 FF FF FF FF FF FF FF FF FF 01"},
      {"int32 ignores hi", "i32", 5, 7, "28 05"},
      {"int32 equal to its default is written", "i32", 0, 0, "28 00"},
      {"int32 150", "i32", 150, 0, "28 96 01"},
      {"int64 2^32", "i64", 0, 1, "18 80 80 80 80 10"},
      {"uint64 all ones", "u64", 0xFFFFFFFF, 0xFFFFFFFF, "20 FF FF FF FF FF FF FF FF FF 01"},
      {"fixed64 low then hi", "fx64", 0x89ABCDEF, 0x01234567, "31 EF CD AB 89 67 45 23 01"},
      {"sfixed64 -2", "sf64", 0xFFFFFFFE, 0xFFFFFFFF, "81 01 FE FF FF FF FF FF FF FF"},
      {"fixed32 ignores hi", "fx32", 0xDEADBEEF, 7, "3D EF BE AD DE"},
      {"sfixed32 -1", "sf32", 0xFFFFFFFF, 0, "7D FF FF FF FF"},
      {"bool 2 is written as true", "b", 2, 0, "40 01"},
      {"bool with only hi set is true", "b", 0, 1, "40 01"},
      {"uint32 ignores hi", "u32", 300, 5, "68 AC 02"},
      {"enum number", "e", 2, 0, "70 02"},
      {"negative enum takes ten bytes", "e", 0xFFFFFFFF, 0, "70 FF FF FF FF FF FF FF FF FF 01"},
      {"sint32 -1", "s32", 0xFFFFFFFF, 0, "88 01 01"},
      {"sint32 -64", "s32", static_cast<uint32_t>(-64), 0, "88 01 7F"},
      {"sint64 -2^40", "s64", 0, 0xFFFFFF00, "90 01 FF FF FF FF FF 3F"},
      {"repeated int32 twice", "r_i32", 7, 0, "C8 01 07"},
  };
  for (const IntegerCase &c : cases) {
    SCOPED_TRACE(c.name);
    Writer writer = make();
    EXPECT_EQ(zel_wmessage_integer(writer.get(), c.key, c.low, c.hi), 0);
    EXPECT_EQ(hex_of(writer.get()), c.expected);
  }
}

// A setter finds a key it was given before through its type's memo, which
// keys on the text's address: a key buffer rewritten in place still sets the
// field its text names, for the values written on the spot and for those
// that take the general path, and a text that names no field fails. Each
// field set again and again keeps its last value.
TEST_F(WriterTest, SettersThroughOneKeyBufferFollowItsText) {
  constexpr IntegerCase cases[] = {
      {"int32 150", "i32", 150, 0, "28 96 01"},
      {"int32 -1", "i32", 0xFFFFFFFF, 0xFFFFFFFF, "28 FF FF FF FF FF FF FF FF FF 01"},
      {"uint32 ignores hi", "u32", 300, 5, "68 AC 02"},
      {"sint32 -1", "s32", 0xFFFFFFFF, 0, "88 01 01"},
      {"enum number", "e", 2, 0, "70 02"},
      {"fixed32 ignores hi", "fx32", 0xDEADBEEF, 7, "3D EF BE AD DE"},
  };
  Writer writer = make();
  char key[16];
  for (int round = 0; round < 2; ++round) {
    for (const IntegerCase &c : cases) {
      SCOPED_TRACE(c.name);
      std::strcpy(key, c.key);
      for (int call = 0; call < 2; ++call) {
        EXPECT_EQ(zel_wmessage_integer(writer.get(), key, c.low, c.hi), 0);
      }
    }
    std::strcpy(key, "s");
    EXPECT_EQ(zel_wmessage_string(writer.get(), key, "ab", 2), 0);
    EXPECT_EQ(zel_wmessage_string(writer.get(), key, "ab", 2), 0);
    std::strcpy(key, "i3");
    EXPECT_EQ(zel_wmessage_integer(writer.get(), key, 1, 0), -1);
    EXPECT_EQ(error(), "wmessage_interger query key error");
    std::strcpy(key, "i32");
    EXPECT_EQ(zel_wmessage_string(writer.get(), key, "ab", 2), -1);
    EXPECT_EQ(error(), "wmessage_string field type mismatch");
  }
  // In number order: i32 (its last value), fx32, s, u32, e, s32.
  const std::string expected =
      "28 FF FF FF FF FF FF FF FF FF 01 3D EF BE AD DE 4A 02 61 62 68 AC 02 70 02 88 01 01";
  EXPECT_EQ(hex_of(writer.get()), expected);
}

struct RealCase {
  const char *name;
  const char *key;
  double value;
  const char *expected;
};

TEST_F(WriterTest, RealsEncodeAndSkipTheirDefault) {
  const RealCase cases[] = {
      {"double 1.5", "d", 1.5, "09 00 00 00 00 00 00 F8 3F"},
      {"float 1.5", "f", 1.5, "15 00 00 C0 3F"},
      {"double -0.0 equals its default 0.0", "d", -0.0, ""},
      {"float 0.0 is its default", "f", 0.0, ""},
      {"NaN is never the default", "d", std::numeric_limits<double>::quiet_NaN(),
       "09 00 00 00 00 00 00 F8 7F"},
      {"declared default 2.5 skipped", "def_d", 2.5, ""},
      {"0.0 against a default of 2.5 written", "def_d", 0.0, "F9 03 00 00 00 00 00 00 00 00"},
      {"float default 1.5 skipped", "def_f", 1.5, ""},
      {"repeated double at 0 written", "r_d", 0.0, "A9 01 00 00 00 00 00 00 00 00"},
  };
  for (const RealCase &c : cases) {
    SCOPED_TRACE(c.name);
    Writer writer = make();
    EXPECT_EQ(zel_wmessage_real(writer.get(), c.key, c.value), 0);
    EXPECT_EQ(hex_of(writer.get()), c.expected);
  }
}

struct SetCase {
  const char *name;
  std::function<int32_t(zel_wmessage *)> set;
  const char *expected;
};

struct MismatchCase {
  const char *name;
  std::function<int32_t(zel_wmessage *)> set;
  const char *error;
};

TEST_F(WriterTest, SettersOnAnotherKindOfFieldFailAndWriteNothing) {
  const auto integer_on = [](const char *key) {
    return [key](zel_wmessage *w) { return zel_wmessage_integer(w, key, 1, 0); };
  };
  const auto real_on = [](const char *key) {
    return [key](zel_wmessage *w) { return zel_wmessage_real(w, key, 1.0); };
  };
  const auto string_on = [](const char *key) {
    return [key](zel_wmessage *w) { return zel_wmessage_string(w, key, "x", 0); };
  };
  const char *integer_error = "wmessage_integer field type mismatch";
  const char *real_error = "wmessage_real field type mismatch";
  const char *string_error = "wmessage_string field type mismatch";
  const MismatchCase cases[] = {
      {"integer on double", integer_on("d"), integer_error},
      {"integer on float", integer_on("f"), integer_error},
      {"integer on string", integer_on("s"), integer_error},
      {"integer on bytes", integer_on("by"), integer_error},
      {"integer on message", integer_on("m"), integer_error},
      {"integer on group", integer_on("g"), integer_error},
      {"integer on repeated double", integer_on("r_d"), integer_error},
      {"integer on repeated string", integer_on("r_s"), integer_error},
      {"integer on repeated message", integer_on("r_m"), integer_error},
      {"integer on packed double", integer_on("p_d"), integer_error},
      {"integer on a string labelled packed", integer_on("p_s"), integer_error},
      {"real on int32", real_on("i32"), real_error},
      {"real on bool", real_on("b"), real_error},
      {"real on enum", real_on("e"), real_error},
      {"real on fixed32", real_on("fx32"), real_error},
      {"real on string", real_on("s"), real_error},
      {"real on message", real_on("m"), real_error},
      {"real on repeated int32", real_on("r_i32"), real_error},
      {"real on packed int32", real_on("p_i32"), real_error},
      {"real on packed enum", real_on("p_e"), real_error},
      {"string on int32", string_on("i32"), string_error},
      {"string on double", string_on("d"), string_error},
      {"string on bool", string_on("b"), string_error},
      {"string on message", string_on("m"), string_error},
      {"string on repeated int32", string_on("r_i32"), string_error},
      {"string on repeated message", string_on("r_m"), string_error},
      {"string on packed int32", string_on("p_i32"), string_error},
      {"string on packed double", string_on("p_d"), string_error},
  };
  for (const MismatchCase &c : cases) {
    SCOPED_TRACE(c.name);
    Writer writer = make();
    EXPECT_EQ(zel_wmessage_integer(writer.get(), "i32", 5, 0), 0);
    EXPECT_EQ(c.set(writer.get()), -1);
    EXPECT_EQ(error(), c.error);
    EXPECT_EQ(writer->packed, nullptr) << "no packed entry was made";
    EXPECT_EQ(hex_of(writer.get()), "28 05") << "the writer is unchanged";
  }
}

TEST_F(WriterTest, SettersOnTheKindsTheyFitSucceed) {
  const SetCase cases[] = {
      {"integer on bool", [](zel_wmessage *w) { return zel_wmessage_integer(w, "b", 1, 0); },
       "40 01"},
      {"integer on enum", [](zel_wmessage *w) { return zel_wmessage_integer(w, "e", 1, 0); },
       "70 01"},
      {"integer on sfixed64", [](zel_wmessage *w) { return zel_wmessage_integer(w, "sf64", 1, 0); },
       "81 01 01 00 00 00 00 00 00 00"},
      {"real on float", [](zel_wmessage *w) { return zel_wmessage_real(w, "f", 2.0); },
       "15 00 00 00 40"},
      {"string on bytes", [](zel_wmessage *w) { return zel_wmessage_string(w, "by", "x", 0); },
       "62 01 78"},
      {"string on enum", [](zel_wmessage *w) { return zel_wmessage_string(w, "e", "GREEN", 0); },
       "70 01"},
      {"string on a string labelled packed, written as repeated",
       [](zel_wmessage *w) { return zel_wmessage_string(w, "p_s", "ab", 0); }, "8A 03 02 61 62"},
  };
  for (const SetCase &c : cases) {
    SCOPED_TRACE(c.name);
    Writer writer = make();
    EXPECT_EQ(c.set(writer.get()), 0);
    EXPECT_EQ(hex_of(writer.get()), c.expected);
    EXPECT_EQ(error(), "");
  }
}

TEST_F(WriterTest, FailureDetailsNameTheTypeAndTheField) {
  EXPECT_EQ(zel_wmessage_new(registry_, "t.Nope"), nullptr);
  EXPECT_EQ(std::string(zel_error_detail(registry_)),
            "wmessage_new type not found: no message type 't.Nope'");
  EXPECT_EQ(zel_wmessage_new(registry_, nullptr), nullptr);
  EXPECT_EQ(error(), "wmessage_new type not found");
  EXPECT_EQ(zel_wmessage_new(nullptr, "t.All"), nullptr);
  Writer writer = make();
  EXPECT_EQ(zel_wmessage_integer(writer.get(), "nope", 1, 0), -1);
  EXPECT_EQ(std::string(zel_error_detail(registry_)),
            "wmessage_interger query key error: no field 'nope' in t.All");
  EXPECT_EQ(zel_wmessage_integer(writer.get(), "d", 1, 0), -1);
  EXPECT_EQ(std::string(zel_error_detail(registry_)),
            "wmessage_integer field type mismatch: field 'd' of t.All is of type double");
  EXPECT_EQ(zel_wmessage_real(writer.get(), "e", 1.0), -1);
  EXPECT_EQ(std::string(zel_error_detail(registry_)),
            "wmessage_real field type mismatch: field 'e' of t.All is of type enum");
  EXPECT_EQ(zel_wmessage_message(writer.get(), "lost"), nullptr);
  EXPECT_EQ(std::string(zel_error_detail(registry_)),
            "wmessage_message not a message field: field 'lost' of t.All is of type message "
            "(unregistered)");
  EXPECT_EQ(error(), "wmessage_message not a message field");  // left pending by the detail
}

struct NullCase {
  const char *name;
  std::function<bool(zel_wmessage *)> call;  // true when the failure value came back
  const char *error;                         // with a writer at hand
};

TEST_F(WriterTest, NullHandlesKeysAndTextsFailWithoutADereference) {
  const NullCase cases[] = {
      {"integer, null key",
       [](zel_wmessage *w) { return zel_wmessage_integer(w, nullptr, 1, 0) == -1; },
       "wmessage_integer null key"},
      {"real, null key", [](zel_wmessage *w) { return zel_wmessage_real(w, nullptr, 1.0) == -1; },
       "wmessage_real null key"},
      {"string, null key",
       [](zel_wmessage *w) { return zel_wmessage_string(w, nullptr, "x", 0) == -1; },
       "wmessage_string null key"},
      {"string, null text",
       [](zel_wmessage *w) { return zel_wmessage_string(w, "s", nullptr, 0) == -1; },
       "wmessage_string null text"},
      {"string, null text with a length",
       [](zel_wmessage *w) { return zel_wmessage_string(w, "by", nullptr, 4) == -1; },
       "wmessage_string null text"},
      {"enum by name, null text",
       [](zel_wmessage *w) { return zel_wmessage_string(w, "e", nullptr, -1) == -1; },
       "wmessage_string null text"},
      {"message, null key",
       [](zel_wmessage *w) { return zel_wmessage_message(w, nullptr) == nullptr; },
       "wmessage_message null key"},
      {"buffer, null slice",
       [](zel_wmessage *w) {
         zel_wmessage_buffer(w, nullptr);
         return true;
       },
       "wmessage_buffer null slice"},
  };
  for (const NullCase &c : cases) {
    SCOPED_TRACE(c.name);
    Writer writer = make();
    EXPECT_TRUE(c.call(writer.get()));
    EXPECT_EQ(error(), c.error);
    EXPECT_EQ(hex_of(writer.get()), "") << "the writer is unchanged";
    EXPECT_TRUE(c.call(nullptr)) << "a null writer";
    EXPECT_EQ(error(), "");
  }
  // A failed zel_wmessage_new left unchecked cannot crash the next calls.
  zel_wmessage *failed = zel_wmessage_new(registry_, "t.Nope");
  ASSERT_EQ(failed, nullptr);
  EXPECT_EQ(zel_wmessage_integer(failed, "i32", 1, 0), -1);
  EXPECT_EQ(zel_wmessage_real(failed, "d", 1.0), -1);
  EXPECT_EQ(zel_wmessage_string(failed, "s", "x", 0), -1);
  EXPECT_EQ(zel_wmessage_message(failed, "m"), nullptr);
  zel_slice out{reinterpret_cast<char *>(&out), 9};
  zel_wmessage_buffer(failed, &out);
  EXPECT_EQ(out.buffer, nullptr);
  EXPECT_EQ(out.len, 0);
  zel_wmessage_delete(failed);
}

TEST_F(WriterTest, OnlyOptionalEnumsAndBytesSkipTheirDefault) {
  const SetCase cases[] = {
      {"optional enum at its default number",
       [](zel_wmessage *w) { return zel_wmessage_integer(w, "e", 0, 0); }, ""},
      {"default number compares low only",
       [](zel_wmessage *w) { return zel_wmessage_integer(w, "e", 0, 5); }, ""},
      {"optional enum at its default name",
       [](zel_wmessage *w) { return zel_wmessage_string(w, "e", "RED", 0); }, ""},
      {"default name given with its zero",
       [](zel_wmessage *w) { return zel_wmessage_string(w, "e", "RED", -1); }, ""},
      {"declared enum default by number",
       [](zel_wmessage *w) { return zel_wmessage_integer(w, "def_e", 2, 0); }, ""},
      {"declared enum default by name",
       [](zel_wmessage *w) { return zel_wmessage_string(w, "def_e", "BLUE", 0); }, ""},
      {"first value against a declared default",
       [](zel_wmessage *w) { return zel_wmessage_integer(w, "def_e", 0, 0); }, "80 04 00"},
      {"required enum at its default",
       [](zel_wmessage *w) { return zel_wmessage_integer(w, "req_e", 0, 0); }, "B0 04 00"},
      {"repeated enum at its default",
       [](zel_wmessage *w) { return zel_wmessage_string(w, "r_e", "RED", 0); }, "90 02 00"},
      {"optional empty bytes", [](zel_wmessage *w) { return zel_wmessage_string(w, "by", "", 0); },
       ""},
      {"optional empty string is written",
       [](zel_wmessage *w) { return zel_wmessage_string(w, "s", "", 0); }, "4A 00"},
      {"repeated empty bytes are written",
       [](zel_wmessage *w) { return zel_wmessage_string(w, "r_by", "", 0); }, "82 02 00"},
  };
  for (const SetCase &c : cases) {
    SCOPED_TRACE(c.name);
    Writer writer = make();
    EXPECT_EQ(c.set(writer.get()), 0);
    EXPECT_EQ(hex_of(writer.get()), c.expected);
    EXPECT_EQ(error(), "");
  }
}

TEST_F(WriterTest, StringLengthArgumentPicksTheBytesWritten) {
  const SetCase cases[] = {
      {"-1 takes the terminating zero",
       [](zel_wmessage *w) { return zel_wmessage_string(w, "s", "test string!", -1); },
       "4A 0D 74 65 73 74 20 73 74 72 69 6E 67 21 00"},
      {"0 takes the text without it",
       [](zel_wmessage *w) { return zel_wmessage_string(w, "s", "test", 0); }, "4A 04 74 65 73 74"},
      {"a positive length takes that many bytes",
       [](zel_wmessage *w) { return zel_wmessage_string(w, "s", "test", 2); }, "4A 02 74 65"},
      {"a positive length takes zero bytes too",
       [](zel_wmessage *w) { return zel_wmessage_string(w, "s", "ab\0cd", 5); },
       "4A 05 61 62 00 63 64"},
      {"-1 on an enum name still finds the name",
       [](zel_wmessage *w) { return zel_wmessage_string(w, "e", "BLUE", -1); }, "70 02"},
      {"bytes keep their zero bytes",
       [](zel_wmessage *w) { return zel_wmessage_string(w, "by", "a\0b", 3); }, "62 03 61 00 62"},
  };
  for (const SetCase &c : cases) {
    SCOPED_TRACE(c.name);
    Writer writer = make();
    EXPECT_EQ(c.set(writer.get()), 0);
    EXPECT_EQ(hex_of(writer.get()), c.expected);
  }
}

TEST_F(WriterTest, LengthsBelowMinusOneFailAndReadNothing) {
  // A length below -1 would reach past the text's terminator.
  const int32_t lengths[] = {-2, -3, -100, INT32_MIN};
  for (const char *key : {"s", "by", "e", "r_s", "p_e"}) {
    for (int32_t len : lengths) {
      SCOPED_TRACE(std::string(key) + " " + std::to_string(len));
      Writer writer = make();
      // A text exactly its own size, so that a read past it shows.
      auto text = std::make_unique<char[]>(4);
      std::memcpy(text.get(), "RED", 4);
      EXPECT_EQ(zel_wmessage_string(writer.get(), key, text.get(), len), -1);
      EXPECT_EQ(error(), "wmessage_string invalid length");
      EXPECT_EQ(hex_of(writer.get()), "");
    }
  }
  Writer writer = make();
  EXPECT_EQ(zel_wmessage_string(writer.get(), "s", "x", -2), -1);
  EXPECT_EQ(std::string(zel_error_detail(registry_)),
            "wmessage_string invalid length: -2 for field 's' of t.All");
}

TEST_F(WriterTest, EnumsByName) {
  const SetCase cases[] = {
      {"a name", [](zel_wmessage *w) { return zel_wmessage_string(w, "e", "GREEN", 0); }, "70 01"},
      {"a name ending at the length, not terminated there",
       [](zel_wmessage *w) { return zel_wmessage_string(w, "e", "BLUEX", 4); }, "70 02"},
      {"a name ending at a zero within the length",
       [](zel_wmessage *w) { return zel_wmessage_string(w, "e", "GREEN\0junk", 10); }, "70 01"},
      {"a negative number by name, in ten bytes",
       [](zel_wmessage *w) { return zel_wmessage_string(w, "e", "DARK", 0); },
       "70 FF FF FF FF FF FF FF FF FF 01"},
  };
  for (const SetCase &c : cases) {
    SCOPED_TRACE(c.name);
    Writer writer = make();
    EXPECT_EQ(c.set(writer.get()), 0);
    EXPECT_EQ(hex_of(writer.get()), c.expected);
  }

  Writer writer = make();
  EXPECT_EQ(zel_wmessage_string(writer.get(), "e", "PURPLE", 0), -1);
  EXPECT_EQ(error(), "wmessage_string invalid enum");
  EXPECT_EQ(zel_wmessage_string(writer.get(), "e", "PURPLEX", 6), -1);
  EXPECT_EQ(std::string(zel_error_detail(registry_)),
            "wmessage_string invalid enum: no value 'PURPLE' in t.Color (field 'e' of t.All)");
  const std::string long_name(100, 'Q');  // longer than the stack copy
  EXPECT_EQ(zel_wmessage_string(writer.get(), "e", long_name.data(), 100), -1);
  EXPECT_EQ(error(), "wmessage_string invalid enum");
  EXPECT_EQ(zel_wmessage_string(writer.get(), "lost_e", "RED", 0), -1);
  EXPECT_EQ(error(), "wmessage_string invalid enum");
  EXPECT_EQ(zel_wmessage_string(writer.get(), "p_e", "PURPLE", 0), -1);
  EXPECT_EQ(error(), "wmessage_string packed invalid enum");
  EXPECT_EQ(hex_of(writer.get()), "") << "failed calls leave the writer unchanged";
}

TEST_F(WriterTest, UnknownFieldsFailWithTheirTexts) {
  Writer writer = make();
  EXPECT_EQ(zel_wmessage_integer(writer.get(), "nope", 1, 0), -1);
  EXPECT_EQ(error(), "wmessage_interger query key error");
  EXPECT_EQ(zel_wmessage_real(writer.get(), "nope", 1.0), -1);
  EXPECT_EQ(error(), "wmessage_real query key error");
  EXPECT_EQ(zel_wmessage_string(writer.get(), "nope", "x", 0), -1);
  EXPECT_EQ(error(), "wmessage_string query key error");
  EXPECT_EQ(zel_wmessage_message(writer.get(), "nope"), nullptr);
  EXPECT_EQ(error(), "wmessage_message query key error");
  // Only a resolved message field starts a sub-message.
  EXPECT_EQ(zel_wmessage_message(writer.get(), "i32"), nullptr);
  EXPECT_EQ(error(), "wmessage_message not a message field");
  EXPECT_EQ(zel_wmessage_message(writer.get(), "e"), nullptr);
  EXPECT_EQ(error(), "wmessage_message not a message field");
  EXPECT_EQ(zel_wmessage_message(writer.get(), "lost"), nullptr);
  EXPECT_EQ(error(), "wmessage_message not a message field");
  EXPECT_EQ(hex_of(writer.get()), "");
}

// ---- packed fields ----

struct PackedCase {
  const char *name;
  std::function<void(zel_wmessage *)> fill;
  std::string expected;  // hex
};

TEST_F(WriterTest, PackedFieldsGuessTheirLengthAndFixItUp) {
  const auto ints = [](const char *key, std::vector<uint32_t> values) {
    return [key, values](zel_wmessage *w) {
      for (uint32_t v : values) EXPECT_EQ(zel_wmessage_integer(w, key, v, 0), 0);
    };
  };
  const PackedCase cases[] = {
      {"guess exact: 150, 300", ints("p_i32", {150, 300}), "EA 02 04 96 01 AC 02"},
      {"prefix rewritten in place: 1, 2", ints("p_i32", {1, 2}), "EA 02 02 01 02"},
      {"payload moves down: 64 ones", ints("p_i32", std::vector<uint32_t>(64, 1)),
       "EA 02 40 " + hex(repeat("\x01", 64))},
      {"payload moves up: 50 three-byte values", ints("p_i32", std::vector<uint32_t>(50, 1 << 14)),
       "EA 02 96 01 " + hex(repeat(std::string("\x80\x80\x01"), 50))},
      {"fixed32", ints("p_fx32", {1, 2, 3}), "FA 02 0C 01 00 00 00 02 00 00 00 03 00 00 00"},
      {"bools guess one byte each", ints("p_b", {1, 0, 2}), "82 03 03 01 00 01"},
      {"sfixed32 -1", ints("p_sf32", {0xFFFFFFFF}), "BA 03 04 FF FF FF FF"},
      {"sint32 -1, 1", ints("p_s32", {0xFFFFFFFF, 1}), "CA 03 02 01 02"},
      {"negative int32 takes ten bytes whatever hi says",
       [](zel_wmessage *w) { zel_wmessage_integer(w, "p_i32", 0xFFFFFFFF, 0); },
       "EA 02 0A FF FF FF FF FF FF FF FF FF 01"},
      {"int64 -1 takes ten",
       [](zel_wmessage *w) { zel_wmessage_integer(w, "p_i64", 0xFFFFFFFF, 0xFFFFFFFF); },
       "DA 02 0A FF FF FF FF FF FF FF FF FF 01"},
      {"sint64 -2^40", [](zel_wmessage *w) { zel_wmessage_integer(w, "p_s64", 0, 0xFFFFFF00); },
       "D2 03 06 FF FF FF FF FF 3F"},
      {"fixed64 low then hi",
       [](zel_wmessage *w) { zel_wmessage_integer(w, "p_fx64", 0x89ABCDEF, 0x01234567); },
       "F2 02 08 EF CD AB 89 67 45 23 01"},
      {"double", [](zel_wmessage *w) { zel_wmessage_real(w, "p_d", 1.5); },
       "CA 02 08 00 00 00 00 00 00 F8 3F"},
      {"float",
       [](zel_wmessage *w) {
         zel_wmessage_real(w, "p_f", 1.5);
         zel_wmessage_real(w, "p_f", -2.0);
       },
       "D2 02 08 00 00 C0 3F 00 00 00 C0"},
      {"enums by name and number",
       [](zel_wmessage *w) {
         EXPECT_EQ(zel_wmessage_string(w, "p_e", "BLUE", 0), 0);
         EXPECT_EQ(zel_wmessage_string(w, "p_e", "DARK", -1), 0);
         EXPECT_EQ(zel_wmessage_integer(w, "p_e", 0, 0), 0);  // no default skipping
       },
       "B2 03 0C 02 FF FF FF FF FF FF FF FF FF 01 00"},
      {"packed fields interleaved keep their own values, in field-number order",
       [](zel_wmessage *w) {
         zel_wmessage_integer(w, "p_i32", 1, 0);
         zel_wmessage_integer(w, "p_fx32", 2, 0);
         zel_wmessage_integer(w, "p_i32", 3, 0);
         zel_wmessage_real(w, "p_d", 1.0);
         zel_wmessage_integer(w, "p_fx32", 4, 0);
       },
       "CA 02 08 00 00 00 00 00 00 F0 3F EA 02 02 01 03 FA 02 08 02 00 00 00 04 00 00 00"},
      {"a moved payload behind a direct field",
       [](zel_wmessage *w) {
         zel_wmessage_integer(w, "i32", 1, 0);
         for (int i = 0; i < 64; ++i) zel_wmessage_integer(w, "p_i32", 1, 0);
       },
       "28 01 EA 02 40 " + hex(repeat("\x01", 64))},
  };
  for (const PackedCase &c : cases) {
    SCOPED_TRACE(c.name);
    Writer writer = make();
    c.fill(writer.get());
    EXPECT_EQ(hex_of(writer.get()), c.expected);
    EXPECT_EQ(error(), "");
  }
}

TEST_F(WriterTest, PackedFieldGrowsTheBufferWhileItIsEncoded) {
  Writer writer = make();
  std::string payload;
  for (int i = 0; i < 1000; ++i) {
    zel_wmessage_integer(writer.get(), "p_i32", 1u << 28, 0);
    payload += "\x80\x80\x80\x80\x01";
  }
  EXPECT_EQ(bytes(writer.get()), Wire().bytes(45, payload).str());
}

TEST_F(WriterTest, TextFieldLabelledPackedIsWrittenAsARepeatedField) {
  // Texts have no packed form: their values are written one per key and read
  // back in order, never dropped.
  Writer writer = make();
  EXPECT_EQ(zel_wmessage_integer(writer.get(), "p_s", 5, 0), -1);
  EXPECT_EQ(error(), "wmessage_integer field type mismatch");
  EXPECT_EQ(zel_wmessage_string(writer.get(), "p_s", "one", 0), 0);
  EXPECT_EQ(zel_wmessage_string(writer.get(), "p_s", "two", -1), 0);
  EXPECT_EQ(hex_of(writer.get()), "8A 03 03 6F 6E 65 8A 03 04 74 77 6F 00");
  EXPECT_EQ(writer->packed, nullptr);
  Writer again = make();
  EXPECT_EQ(zel_wmessage_string(again.get(), "p_s", "one", 0), 0);
  EXPECT_EQ(zel_wmessage_string(again.get(), "p_s", "", 0), 0);
  Message message = read_back(again.get());
  ASSERT_NE(message, nullptr);
  ASSERT_EQ(zel_rmessage_size(message.get(), "p_s"), 2);
  EXPECT_EQ(text(message.get(), "p_s", 0), "one");
  EXPECT_EQ(text(message.get(), "p_s", 1), "");
  EXPECT_EQ(error(), "");
}

TEST_F(WriterTest, PackedFieldsAreKeyedByTheFieldsOwnName) {
  Writer writer = make();
  // The caller's key text is gone before the writer serializes.
  auto key = std::make_unique<char[]>(8);
  std::strcpy(key.get(), "p_i32");
  EXPECT_EQ(zel_wmessage_integer(writer.get(), key.get(), 1, 0), 0);
  key.reset();
  auto again = std::make_unique<char[]>(8);
  std::strcpy(again.get(), "p_i32");
  EXPECT_EQ(zel_wmessage_integer(writer.get(), again.get(), 2, 0), 0);
  again.reset();
  EXPECT_EQ(hex_of(writer.get()), "EA 02 02 01 02");
}

// A bulk append to a packed field encodes its values straight into the run;
// the single setters, value by value, are its general twin and must give
// the same bytes: runs longer than one chunk of the fast path, bulk and
// single values mixed in one run, runs of two fields taken in turn, an empty
// bulk (no field at all), and a sealed writer, which both refuse alike.
TEST_F(WriterTest, BulkAppendsWriteWhatTheSingleSettersWrite) {
  std::vector<int64_t> integers;
  for (int64_t i = 0; i < 1500; ++i) integers.push_back(i % 7 == 0 ? -i : i * i * 977);
  std::vector<double> reals;
  for (int i = 0; i < 1500; ++i) reals.push_back(i % 5 == 0 ? -0.0 : i * 0.25);
  const auto n = static_cast<int32_t>(integers.size());
  const auto field = [&](const char *name) { return zel_field_handle(registry_, "t.All", name); };
  struct Run {
    const char *name;
    bool real;
    int32_t from, count;
  };
  const Run runs[] = {
      {"p_i32", false, 0, n},    {"p_s64", false, 0, 600},   {"p_d", true, 0, 1000},
      {"p_i32", false, 3, 10},   {"p_s64", false, 600, 900}, {"p_f", true, 0, n},
      {"p_fx32", false, 0, 513}, {"p_sf32", false, 1, 2},    {"p_b", false, 0, 40},
      {"p_e", false, 0, 30},     {"p_fx64", false, 0, 7},    {"p_i64", false, 0, n},
      {"p_s32", false, 0, 0},    {"r_i32", false, 0, 5},     {"p_d", true, 1000, 500},
  };
  Writer bulk = make();
  Writer single = make();
  for (const Run &r : runs) {
    SCOPED_TRACE(std::string(r.name) + " from " + std::to_string(r.from));
    const zel_field *f = field(r.name);
    ASSERT_NE(f, nullptr);
    for (int32_t i = r.from; i < r.from + r.count; ++i) {
      const auto u = static_cast<uint64_t>(integers[static_cast<size_t>(i)]);
      ASSERT_EQ(r.real ? zel_wmessage_field_real(single.get(), f, reals[static_cast<size_t>(i)])
                       : zel_wmessage_field_integer(single.get(), f, static_cast<uint32_t>(u),
                                                    static_cast<uint32_t>(u >> 32)),
                0);
    }
    // Every other run starts with one single value on the bulk writer too.
    int32_t from = r.from;
    if (r.count > 0 && (&r - runs) % 2 == 1) {
      const auto u = static_cast<uint64_t>(integers[static_cast<size_t>(from)]);
      ASSERT_EQ(r.real ? zel_wmessage_field_real(bulk.get(), f, reals[static_cast<size_t>(from)])
                       : zel_wmessage_field_integer(bulk.get(), f, static_cast<uint32_t>(u),
                                                    static_cast<uint32_t>(u >> 32)),
                0);
      ++from;
    }
    const int32_t left = r.from + r.count - from;
    ASSERT_EQ(r.real
                  ? zel_wmessage_field_reals(bulk.get(), f, &reals[static_cast<size_t>(from)], left)
                  : zel_wmessage_field_integers(bulk.get(), f, &integers[static_cast<size_t>(from)],
                                                left),
              0);
  }
  EXPECT_EQ(error(), "");
  const std::string expected = bytes(single.get());
  EXPECT_EQ(bytes(bulk.get()), expected);
  Message message = read_back(bulk.get());
  EXPECT_EQ(zel_rmessage_size(message.get(), "p_s32"), 0);
  EXPECT_EQ(zel_rmessage_size(message.get(), "p_i32"), n + 10);
  // Sealed now: the bulk call and the single setter refuse alike.
  EXPECT_EQ(zel_wmessage_field_integers(bulk.get(), field("p_i32"), integers.data(), 2), -1);
  EXPECT_EQ(error(), "wmessage set after buffer");
  EXPECT_EQ(zel_wmessage_field_reals(bulk.get(), field("p_d"), reals.data(), 2), -1);
  EXPECT_EQ(error(), "wmessage set after buffer");
  EXPECT_EQ(bytes(bulk.get()), expected);
}

// A setter given the field's own name text, which its type's memo holds, must
// answer as it does for a copy of the name: every setter, the sub-message,
// the short and the long text, and a setter on a field of another kind.
TEST_F(WriterTest, KeysAtTheFieldsOwnNameSetWhatCopiesOfTheNameSet) {
  const auto own = [](zel_wmessage *w, const char *name) {
    const field_def *f = _zelP_find_field_slow(w->type, name);
    EXPECT_NE(f, nullptr);
    return f->name;
  };
  const auto fill = [](zel_wmessage *w, const std::function<const char *(const char *)> &key) {
    EXPECT_EQ(zel_wmessage_integer(w, key("i32"), 150, 0), 0);
    EXPECT_EQ(zel_wmessage_integer(w, key("e"), 2, 0), 0);
    EXPECT_EQ(zel_wmessage_real(w, key("d"), 1.5), 0);
    EXPECT_EQ(zel_wmessage_string(w, key("s"), "ab", 2), 0);
    EXPECT_EQ(zel_wmessage_string(w, key("s"), "a long text of more than thirty-two bytes", 0), 0);
    zel_wmessage *child = zel_wmessage_message(w, key("m"));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(zel_wmessage_integer(child, "x", 1, 0), 0);
    EXPECT_EQ(zel_wmessage_integer(w, key("p_i32"), 3, 0), 0);
    EXPECT_EQ(zel_wmessage_string(w, key("i32"), "ab", 2), -1);
  };
  Writer by_own = make();
  fill(by_own.get(), [&](const char *name) { return own(by_own.get(), name); });
  const std::string own_error = error();
  std::vector<std::string> copies;
  copies.reserve(16);
  Writer by_copy = make();
  fill(by_copy.get(), [&](const char *name) { return copies.emplace_back(name).c_str(); });
  EXPECT_EQ(error(), own_error);
  EXPECT_EQ(own_error, "wmessage_string field type mismatch");
  EXPECT_EQ(hex_of(by_own.get()), hex_of(by_copy.get()));
}

// ---- order, sub-messages, growth ----

// Whatever the order of the calls, the fields come out in number order.
TEST_F(WriterTest, FieldsComeOutInNumberOrder) {
  Writer writer = make();
  zel_wmessage *child = zel_wmessage_message(writer.get(), "m");
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(zel_wmessage_integer(child, "x", 1, 0), 0);
  EXPECT_EQ(zel_wmessage_integer(writer.get(), "p_i32", 1, 0), 0);
  EXPECT_EQ(zel_wmessage_integer(writer.get(), "i32", 2, 0), 0);
  EXPECT_EQ(zel_wmessage_string(writer.get(), "s", "a", 0), 0);
  EXPECT_EQ(zel_wmessage_integer(writer.get(), "p_i32", 2, 0), 0);
  EXPECT_EQ(hex_of(writer.get()), "28 02 4A 01 61 5A 02 08 01 EA 02 02 01 02");
}

// Sub-messages nest; a singular one asked for twice is one sub-message, a
// repeated one gets one per call.
TEST_F(WriterTest, SubMessagesNestAndASingularOneIsStartedOnce) {
  const int32_t before = _g;
  Writer writer = make();
  zel_wmessage *first = zel_wmessage_message(writer.get(), "m");
  zel_wmessage *node = zel_wmessage_message(writer.get(), "m");
  EXPECT_EQ(node, first);
  zel_wmessage_string(node, "name", "n", 0);
  zel_wmessage *child = zel_wmessage_message(node, "child");
  zel_wmessage_integer(child, "x", 3, 0);
  zel_wmessage_integer(zel_wmessage_message(child, "kids"), "x", 4, 0);
  zel_wmessage_integer(zel_wmessage_message(child, "kids"), "x", 5, 0);
  zel_wmessage_integer(zel_wmessage_message(writer.get(), "r_m"), "x", 6, 0);
  zel_wmessage_integer(node, "x", 2, 0);  // after its child was started
  int32_t pages = 0;
  for (zel_heap_page *page = writer->heap->current; page != nullptr; page = page->next) ++pages;
  EXPECT_EQ(_g - before, pages) << "the whole tree lives in the root's arena";
  EXPECT_EQ(child->heap, writer->heap);

  const Wire kids =
      Wire().varint(1, 3).message(3, Wire().varint(1, 4)).message(3, Wire().varint(1, 5));
  const std::string expected = Wire()
                                   .message(11, Wire().varint(1, 2).message(2, kids).bytes(4, "n"))
                                   .message(31, Wire().varint(1, 6))
                                   .str();
  EXPECT_EQ(hex_of(writer.get()), hex(expected));
}

TEST_F(WriterTest, ASecondBufferCallGivesTheSameBytes) {
  Writer writer = make();
  zel_wmessage_integer(writer.get(), "i32", 1, 0);
  zel_wmessage_integer(writer.get(), "p_i32", 5, 0);
  zel_wmessage_message(writer.get(), "m");
  zel_slice first, second;
  zel_wmessage_buffer(writer.get(), &first);
  zel_wmessage_buffer(writer.get(), &second);
  EXPECT_EQ(hex(std::string(first.buffer, static_cast<size_t>(first.len))), "28 01 5A 00 EA 02 01 05");
  EXPECT_EQ(second.buffer, first.buffer);
  EXPECT_EQ(second.len, first.len);
}

// zel_wmessage_buffer makes the bytes of the writer it is given, and of every
// writer under it, final: each setter fails on them, leaves the bytes as they
// were and says why. (Setters used to append behind the bytes, and the next
// buffer call appended the held-back fields and sub-messages once more.)
TEST_F(WriterTest, EverySetterFailsAfterBuffer) {
  struct Case {
    const char *name;
    const char *type;  // of the writer the case is run on
    const char *key;
    std::function<bool(zel_wmessage *)> fails;
  };
  const std::string long_text(5000, 't');
  const Case cases[] = {
      {"a 32-bit varint", "t.All", "i32", [](zel_wmessage *w) { return zel_wmessage_integer(w, "i32", 7, 0) == -1; }},
      {"a 64-bit varint", "t.All", "i64", [](zel_wmessage *w) { return zel_wmessage_integer(w, "i64", 7, 7) == -1; }},
      {"a packed integer", "t.All", "p_i32",
       [](zel_wmessage *w) { return zel_wmessage_integer(w, "p_i32", 7, 0) == -1; }},
      {"a real", "t.All", "d", [](zel_wmessage *w) { return zel_wmessage_real(w, "d", 1.5) == -1; }},
      {"a packed real", "t.All", "p_d", [](zel_wmessage *w) { return zel_wmessage_real(w, "p_d", 1.5) == -1; }},
      {"a short string", "t.All", "s", [](zel_wmessage *w) { return zel_wmessage_string(w, "s", "x", 0) == -1; }},
      {"a long string", "t.All", "s",
       [&](zel_wmessage *w) { return zel_wmessage_string(w, "s", long_text.data(), 5000) == -1; }},
      {"bytes", "t.All", "by", [](zel_wmessage *w) { return zel_wmessage_string(w, "by", "ab", 2) == -1; }},
      {"an enum by name", "t.All", "e", [](zel_wmessage *w) { return zel_wmessage_string(w, "e", "BLUE", 0) == -1; }},
      {"a sub-message", "t.All", "m", [](zel_wmessage *w) { return zel_wmessage_message(w, "m") == nullptr; }},
      {"a child's integer", "t.Node", "x", [](zel_wmessage *w) { return zel_wmessage_integer(w, "x", 7, 0) == -1; }},
      {"a child's string", "t.Node", "name",
       [](zel_wmessage *w) { return zel_wmessage_string(w, "name", "n", 0) == -1; }},
      {"a child's sub-message", "t.Node", "kids",
       [](zel_wmessage *w) { return zel_wmessage_message(w, "kids") == nullptr; }},
  };
  for (const char *which : {"root", "child", "grandchild"}) {
    for (const Case &c : cases) {
      if ((std::strcmp(which, "root") == 0) != (std::strcmp(c.type, "t.All") == 0)) continue;
      SCOPED_TRACE(std::string(which) + ", " + c.name);
      Writer writer = make();
      zel_wmessage_integer(writer.get(), "i32", 1, 0);
      zel_wmessage_integer(writer.get(), "p_i32", 5, 0);
      zel_wmessage *child = zel_wmessage_message(writer.get(), "m");
      zel_wmessage_string(child, "name", "c", 0);
      zel_wmessage *grandchild = zel_wmessage_message(child, "kids");
      zel_wmessage_integer(grandchild, "x", 2, 0);
      zel_slice out;
      zel_wmessage_buffer(writer.get(), &out);
      const std::string before(out.buffer, static_cast<size_t>(out.len));
      zel_wmessage *target = which[0] == 'r' ? writer.get() : which[0] == 'c' ? child : grandchild;
      EXPECT_TRUE(c.fails(target));
      EXPECT_EQ(std::string(zel_error_detail(registry_)), std::string("wmessage set after buffer: field '") + c.key +
                                                              "' of " + c.type + ", after zel_wmessage_buffer");
      EXPECT_EQ(error(), "wmessage set after buffer");
      EXPECT_EQ(std::string(out.buffer, static_cast<size_t>(out.len)), before);
      EXPECT_EQ(bytes(writer.get()), before);
    }
  }
}

TEST_F(WriterTest, BufferDoublesAndKeepsWhatWasWritten) {
  Writer writer = make();
  zel_wmessage_integer(writer.get(), "i32", 1, 0);
  const std::string hundred(100, 'h');
  zel_wmessage_string(writer.get(), "s", hundred.data(), 100);
  EXPECT_EQ(writer->end - writer->start, 128);
  const std::string big(5000, 'b');
  zel_wmessage_string(writer.get(), "by", big.data(), 5000);
  EXPECT_EQ(writer->end - writer->start, 8192);
  for (int i = 0; i < 2000; ++i) zel_wmessage_integer(writer.get(), "r_i32", uint32_t(i), 0);
  const auto capacity = static_cast<uint64_t>(writer->end - writer->start);
  EXPECT_EQ(capacity % 64, 0u);
  EXPECT_TRUE(std::has_single_bit(capacity / 64));

  Wire expected;
  expected.varint(5, 1).bytes(9, hundred).bytes(12, big);
  for (int i = 0; i < 2000; ++i) expected.varint(25, uint64_t(i));
  EXPECT_EQ(bytes(writer.get()), expected.str());
}

// ---- sizes computed before the bytes are placed ----

struct PrefixCase {
  size_t text;  // bytes in the innermost string
};

TEST_F(WriterTest, LengthPrefixesChangeWidthAtTheirBoundaries) {
  // Three levels; around each boundary the innermost, middle and outer
  // lengths cross it one after another, so every level's prefix is seen at
  // both widths.
  std::vector<PrefixCase> cases;
  for (size_t boundary : {size_t{1} << 7, size_t{1} << 14, size_t{1} << 21}) {
    for (size_t n = boundary - 9; n <= boundary + 1; ++n) cases.push_back({n});
  }
  for (const PrefixCase &c : cases) {
    SCOPED_TRACE(c.text);
    const std::string payload(c.text, 'z');
    Writer writer = make("t.Node");
    zel_wmessage *inner = zel_wmessage_message(zel_wmessage_message(writer.get(), "child"), "kids");
    ASSERT_EQ(zel_wmessage_string(inner, "name", payload.data(), static_cast<int32_t>(c.text)), 0);
    const std::string expected =
        Wire().message(2, Wire().message(3, Wire().bytes(4, payload))).str();
    const std::string got = bytes(writer.get());
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected);
  }
}

TEST_F(WriterTest, AChildSerializedAloneGoesIntoTheRootOnce) {
  // Serializing a child appends its held-back sub-messages to it, as for any
  // writer, and makes its bytes final; serializing the root then places
  // them as they are, not its sub-messages a second time.
  Writer writer = make();
  zel_wmessage_integer(writer.get(), "i32", 1, 0);
  zel_wmessage *child = zel_wmessage_message(writer.get(), "m");
  zel_wmessage_integer(child, "x", 1, 0);
  zel_wmessage_integer(zel_wmessage_message(child, "kids"), "x", 2, 0);
  zel_slice alone;
  zel_wmessage_buffer(child, &alone);
  const std::string first(alone.buffer, static_cast<size_t>(alone.len));
  EXPECT_EQ(hex(first), "08 01 1A 02 08 02");
  EXPECT_EQ(zel_wmessage_integer(child, "x", 3, 0), -1);
  EXPECT_EQ(error(), "wmessage set after buffer");
  // The root is not final yet.
  EXPECT_EQ(zel_wmessage_integer(writer.get(), "u32", 9, 0), 0);
  const std::string once = Wire().varint(5, 1).bytes(11, first).varint(13, 9).str();
  zel_slice out;
  zel_wmessage_buffer(writer.get(), &out);
  const std::string got(out.buffer, static_cast<size_t>(out.len));
  EXPECT_EQ(hex(got), hex(once));
  EXPECT_EQ(std::string(alone.buffer, static_cast<size_t>(alone.len)), first)
      << "the child's first span is left as it was";
  EXPECT_EQ(hex_of(writer.get()), hex(once));
}

TEST_F(WriterTest, SerializingAgainKeepsTheFirstSpan) {
  Writer writer = make();
  zel_wmessage *child = zel_wmessage_message(writer.get(), "m");
  zel_wmessage_string(child, "name", "abc", 0);
  zel_slice first;
  zel_wmessage_buffer(writer.get(), &first);
  const std::string copy(first.buffer, static_cast<size_t>(first.len));
  EXPECT_EQ(hex(copy), "5A 05 22 03 61 62 63");
  const std::string big(3000, 'q');
  EXPECT_EQ(zel_wmessage_string(writer.get(), "s", big.data(), 3000), -1);  // would move the root
  EXPECT_EQ(zel_wmessage_string(child, "name", big.data(), 3000), -1);      // would move the child
  EXPECT_EQ(bytes(writer.get()), copy);
  EXPECT_EQ(std::string(first.buffer, static_cast<size_t>(first.len)), copy);
}

// ---- a decoded message copied, changed and encoded again ----

// A decoded message copied into a writer holds every field it read, settled
// (int32 sign-extended, bools 0 or 1, sub-message occurrences merged) and in
// number order; setters then change the copy: a singular field replaced, the
// copied sub-message given back and changed in place.
TEST_F(WriterTest, DecodedMessageCopiedChangedAndEncodedAgain) {
  const std::string input = Wire()
                                .message(11, Wire().varint(1, 1))
                                .varint(25, 1)
                                .varint(5, 0xFFFFFFFF)  // -1 in five bytes
                                .varint(8, 2)
                                .bytes(9, "x")
                                .message(11, Wire().bytes(4, "n"))
                                .varint(25, 2)
                                .str();
  zel_slice in{const_cast<char *>(input.data()), static_cast<int32_t>(input.size())};
  Message message(zel_rmessage_new(registry_, "t.All", &in));
  ASSERT_NE(message, nullptr);
  const std::string canonical = Wire()
                                    .varint(5, ~uint64_t{0})
                                    .varint(8, 1)
                                    .bytes(9, "x")
                                    .message(11, Wire().varint(1, 1).bytes(4, "n"))
                                    .varint(25, 1)
                                    .varint(25, 2)
                                    .str();
  const int64_t length = zel_rmessage_encode(message.get(), nullptr, 0);
  ASSERT_EQ(length, static_cast<int64_t>(canonical.size()));
  std::string encoded(canonical.size(), 'z');
  EXPECT_EQ(zel_rmessage_encode(message.get(), encoded.data(), length - 1), length);
  EXPECT_EQ(encoded, std::string(canonical.size(), 'z')) << "nothing written when it does not fit";
  EXPECT_EQ(zel_rmessage_encode(message.get(), encoded.data(), length), length);
  EXPECT_EQ(hex(encoded), hex(canonical));
  EXPECT_EQ(zel_rmessage_encode(nullptr, encoded.data(), length), -1);
  EXPECT_EQ(zel_wmessage_from_rmessage(nullptr), nullptr);

  Writer copy(zel_wmessage_from_rmessage(message.get()));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(zel_wmessage_integer(copy.get(), "i32", 7, 0), 0);
  zel_wmessage *node = zel_wmessage_message(copy.get(), "m");
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(zel_wmessage_integer(node, "x", 9, 0), 0);
  EXPECT_EQ(zel_wmessage_integer(copy.get(), "r_i32", 3, 0), 0);
  const std::string changed = Wire()
                                  .varint(5, 7)
                                  .varint(8, 1)
                                  .bytes(9, "x")
                                  .message(11, Wire().varint(1, 9).bytes(4, "n"))
                                  .varint(25, 1)
                                  .varint(25, 2)
                                  .varint(25, 3)
                                  .str();
  EXPECT_EQ(hex_of(copy.get()), hex(changed));
  EXPECT_EQ(error(), "");
}

// ---- round trips through the reader ----

TEST_F(WriterTest, SingularFieldsOfEveryTypeRoundTrip) {
  Writer writer = make();
  zel_wmessage *w = writer.get();
  zel_wmessage_real(w, "d", -2.75);
  zel_wmessage_real(w, "f", 0.5);
  zel_wmessage_integer(w, "i64", 0xFFFFFFFB, 0xFFFFFFFF);
  zel_wmessage_integer(w, "u64", 1, 0x80000000);
  zel_wmessage_integer(w, "i32", 0xFFFFFF9C, 0xFFFFFFFF);
  zel_wmessage_integer(w, "fx64", 0x89ABCDEF, 0x01234567);
  zel_wmessage_integer(w, "fx32", 0xFEDCBA98, 0);
  zel_wmessage_integer(w, "b", 1, 0);
  zel_wmessage_string(w, "s", "text", 0);
  zel_wmessage_string(w, "by", "a\0b", 3);
  zel_wmessage_integer(w, "u32", 4000000000u, 0);
  zel_wmessage_string(w, "e", "BLUE", -1);
  zel_wmessage_integer(w, "sf32", 0xFFFFFFFD, 0);
  zel_wmessage_integer(w, "sf64", 0xFFFFFFFD, 0xFFFFFFFF);
  zel_wmessage_integer(w, "s32", static_cast<uint32_t>(-100), 0);
  zel_wmessage_integer(w, "s64", 0, 0xFFFFFF00);
  zel_wmessage_integer(w, "req_e", 0xFFFFFFFF, 0);
  Message message = read_back(w);
  ASSERT_NE(message, nullptr);
  zel_rmessage *m = message.get();
  EXPECT_EQ(error(), "");
  EXPECT_EQ(zel_rmessage_real(m, "d", 0), -2.75);
  EXPECT_EQ(zel_rmessage_real(m, "f", 0), 0.5);
  EXPECT_EQ(integer(m, "i64"), static_cast<uint64_t>(int64_t{-5}));
  EXPECT_EQ(integer(m, "u64"), (uint64_t{1} << 63) + 1);
  EXPECT_EQ(integer(m, "i32"), static_cast<uint64_t>(int64_t{-100}));
  EXPECT_EQ(integer(m, "fx64"), 0x0123456789ABCDEFu);
  EXPECT_EQ(integer(m, "fx32"), 0xFEDCBA98u);
  EXPECT_EQ(integer(m, "b"), 1u);
  EXPECT_EQ(text(m, "s"), "text");
  EXPECT_EQ(bytes_text(m, "by"), std::string("a\0b", 3));
  EXPECT_EQ(integer(m, "u32"), 4000000000u);
  EXPECT_EQ(integer(m, "e"), 2u);
  EXPECT_EQ(text(m, "e"), "BLUE");
  EXPECT_EQ(integer(m, "sf32"), 0xFFFFFFFDu);  // sfixed32 reads with hi 0
  EXPECT_EQ(integer(m, "sf64"), static_cast<uint64_t>(int64_t{-3}));
  EXPECT_EQ(integer(m, "s32"), static_cast<uint64_t>(int64_t{-100}));  // sign-extended
  EXPECT_EQ(integer(m, "s64"), static_cast<uint64_t>(-(int64_t{1} << 40)));
  EXPECT_EQ(text(m, "req_e"), "DARK");
}

TEST_F(WriterTest, RepeatedAndPackedFieldsRoundTrip) {
  Writer writer = make();
  zel_wmessage *w = writer.get();
  const uint32_t ints[] = {0, 1, 0xFFFFFFFF, 300, 1u << 31};
  for (uint32_t v : ints) {
    zel_wmessage_integer(w, "r_i32", v, 0);
    zel_wmessage_integer(w, "p_i32", v, 0);
    zel_wmessage_integer(w, "p_fx32", v, 0);
    zel_wmessage_integer(w, "p_sf32", v, 0);
    zel_wmessage_integer(w, "p_s32", v, 0);
    zel_wmessage_integer(w, "p_i64", v, v);
    zel_wmessage_integer(w, "p_fx64", v, ~v);
    zel_wmessage_integer(w, "p_s64", v, v);
    zel_wmessage_integer(w, "p_b", v & 1, 0);
    zel_wmessage_integer(w, "r_s32", v, 0);
  }
  const double reals[] = {0.0, -1.5, 1e300, 0.25};
  for (double v : reals) {
    zel_wmessage_real(w, "r_d", v);
    zel_wmessage_real(w, "p_d", v);
    zel_wmessage_real(w, "p_f", v == 1e300 ? 3.0 : v);
    zel_wmessage_real(w, "r_f", v == 1e300 ? 3.0 : v);
  }
  zel_wmessage_string(w, "r_s", "one", 0);
  zel_wmessage_string(w, "r_s", "", 0);
  zel_wmessage_string(w, "r_s", "three", -1);
  zel_wmessage_string(w, "r_by", "\0\1", 2);
  zel_wmessage_string(w, "r_e", "GREEN", 0);
  zel_wmessage_integer(w, "r_e", 2, 0);
  zel_wmessage_string(w, "p_e", "DARK", 0);
  zel_wmessage_integer(w, "p_e", 1, 0);
  zel_wmessage_integer(w, "p_e", 7, 0);
  Message message = read_back(w);
  ASSERT_NE(message, nullptr);
  zel_rmessage *m = message.get();
  EXPECT_EQ(error(), "");

  ASSERT_EQ(zel_rmessage_size(m, "p_i32"), 5);
  for (int32_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const uint32_t v = ints[i];
    const auto sign = [](uint32_t x) {
      return static_cast<uint64_t>(int64_t{static_cast<int32_t>(x)});
    };
    EXPECT_EQ(integer(m, "r_i32", i), sign(v));  // int32 values travel sign-extended
    EXPECT_EQ(integer(m, "p_i32", i), sign(v));
    EXPECT_EQ(integer(m, "p_fx32", i), v);
    EXPECT_EQ(integer(m, "p_sf32", i), v);
    EXPECT_EQ(integer(m, "p_s32", i), sign(v));
    EXPECT_EQ(integer(m, "r_s32", i), sign(v));
    EXPECT_EQ(integer(m, "p_i64", i), uint64_t{v} << 32 | v);
    EXPECT_EQ(integer(m, "p_fx64", i), uint64_t{~v} << 32 | v);
    EXPECT_EQ(integer(m, "p_s64", i), uint64_t{v} << 32 | v);
    EXPECT_EQ(integer(m, "p_b", i), v & 1);
  }
  ASSERT_EQ(zel_rmessage_size(m, "p_d"), 4);
  for (int32_t i = 0; i < 4; ++i) {
    const double v = reals[i];
    EXPECT_EQ(zel_rmessage_real(m, "r_d", i), v);
    EXPECT_EQ(zel_rmessage_real(m, "p_d", i), v);
    EXPECT_EQ(zel_rmessage_real(m, "p_f", i), v == 1e300 ? 3.0 : v);
    EXPECT_EQ(zel_rmessage_real(m, "r_f", i), v == 1e300 ? 3.0 : v);
  }
  ASSERT_EQ(zel_rmessage_size(m, "r_s"), 3);
  EXPECT_EQ(text(m, "r_s", 0), "one");
  EXPECT_EQ(text(m, "r_s", 1), "");
  EXPECT_EQ(text(m, "r_s", 2), std::string("three\0", 6));
  EXPECT_EQ(bytes_text(m, "r_by", 0), std::string("\0\1", 2));
  EXPECT_EQ(text(m, "r_e", 0), "GREEN");
  EXPECT_EQ(text(m, "r_e", 1), "BLUE");
  ASSERT_EQ(zel_rmessage_size(m, "p_e"), 3);
  EXPECT_EQ(text(m, "p_e", 0), "DARK");
  EXPECT_EQ(integer(m, "p_e", 0), 0xFFFFFFFFu);
  EXPECT_EQ(text(m, "p_e", 1), "GREEN");
  EXPECT_EQ(text(m, "p_e", 2), "<null>");
  EXPECT_EQ(integer(m, "p_e", 2), 7u);
}

TEST_F(WriterTest, NestedMessagesRoundTrip) {
  Writer writer = make();
  zel_wmessage *node = zel_wmessage_message(writer.get(), "m");
  for (int depth = 1; depth <= 5; ++depth) {
    zel_wmessage_integer(node, "x", uint32_t(depth), 0);
    for (int k = 0; k < depth; ++k) {
      zel_wmessage_integer(zel_wmessage_message(node, "kids"), "x", uint32_t(10 * depth + k), 0);
    }
    node = zel_wmessage_message(node, "child");
  }
  zel_wmessage_integer(zel_wmessage_message(writer.get(), "r_m"), "x", 99, 0);
  Message message = read_back(writer.get());
  ASSERT_NE(message, nullptr);
  zel_rmessage *m = zel_rmessage_message(message.get(), "m", 0);
  for (int depth = 1; depth <= 5; ++depth) {
    SCOPED_TRACE(depth);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(integer(m, "x"), uint64_t(depth));
    ASSERT_EQ(zel_rmessage_size(m, "kids"), depth);
    for (int k = 0; k < depth; ++k) {
      EXPECT_EQ(integer(zel_rmessage_message(m, "kids", k), "x"), uint64_t(10 * depth + k));
    }
    m = zel_rmessage_message(m, "child", 0);
  }
  EXPECT_EQ(zel_rmessage_size(m, "x"), 0);  // the empty last child
  EXPECT_EQ(integer(zel_rmessage_message(message.get(), "r_m", 0), "x"), 99u);
}

TEST_F(WriterTest, SkippedDefaultsReadBackAsDefaults) {
  Writer writer = make();
  zel_wmessage *w = writer.get();
  zel_wmessage_integer(w, "e", 0, 0);
  zel_wmessage_string(w, "def_e", "BLUE", 0);
  zel_wmessage_real(w, "def_d", 2.5);
  zel_wmessage_real(w, "d", 0.0);
  zel_wmessage_string(w, "by", "", 0);
  zel_wmessage_integer(w, "i32", 0, 0);                        // written
  zel_wmessage_integer(w, "def_i32", 0xFFFFFFF9, 0xFFFFFFFF);  // written
  zel_wmessage_string(w, "s", "", 0);                          // written
  Message message = read_back(w);
  ASSERT_NE(message, nullptr);
  zel_rmessage *m = message.get();
  for (const char *absent : {"e", "def_e", "def_d", "d", "by"}) {
    EXPECT_EQ(zel_rmessage_size(m, absent), 0) << absent;
  }
  EXPECT_EQ(text(m, "e"), "RED");
  EXPECT_EQ(text(m, "def_e"), "BLUE");
  EXPECT_EQ(zel_rmessage_real(m, "def_d", 0), 2.5);
  EXPECT_EQ(bytes_text(m, "by"), "");
  for (const char *present : {"i32", "def_i32", "s"}) {
    EXPECT_EQ(zel_rmessage_size(m, present), 1) << present;
  }
  EXPECT_EQ(integer(m, "def_i32"), static_cast<uint64_t>(int64_t{-7}));
}

TEST_F(WriterTest, DriverLoopReadsTheStringInPlace) {
  for (int round = 0; round < 3; ++round) {
    const int32_t before = _g;
    Writer writer = make();
    zel_wmessage_integer(writer.get(), "i32", 123, 0);
    zel_wmessage_integer(writer.get(), "u32", 456, 0);
    zel_wmessage_string(writer.get(), "s", "test string!", -1);
    zel_slice out;
    zel_wmessage_buffer(writer.get(), &out);
    Message message(zel_rmessage_new(registry_, "t.All", &out));
    ASSERT_NE(message, nullptr);
    // One arena block each in the first round; later rounds take the pages
    // the first gave back to the registry (a build of general paths only
    // keeps no spares).
    EXPECT_EQ(_g - before, round == 0 || !ZEL_FAST_PATHS ? 2 : 0)
        << "one arena block each, or spares";
    int32_t length = 0;
    const char *s = zel_rmessage_string(message.get(), "s", 0, &length);
    EXPECT_EQ(length, 13);
    EXPECT_STREQ(s, "test string!");
    EXPECT_TRUE(s > out.buffer && s < out.buffer + out.len) << "points into the writer's buffer";
    EXPECT_EQ(integer(message.get(), "i32"), 123u);
    EXPECT_EQ(integer(message.get(), "u32"), 456u);
  }
}

// ---- explicit presence and bytes defaults ----

// t.Presence: oneof members and proto3 optional fields, marked as
// registration marks them (explicit_presence), next to plain optional fields
// and a bytes field with a non-empty default.
struct PresenceSpec {
  const char *name;
  int32_t number;
  int32_t type;
  int32_t oneof_index;
  bool presence;
  const char *ref;   // enum type
  const char *text;  // bytes default
};

constexpr PresenceSpec PRESENCE[] = {
    {"o_d", 1, TYPE_DOUBLE, 0, true, nullptr, nullptr},
    {"o_f", 2, TYPE_FLOAT, 0, true, nullptr, nullptr},
    {"o_by", 3, TYPE_BYTES, 0, true, nullptr, ""},
    {"o_e", 4, TYPE_ENUM, 0, true, "t.Color", nullptr},
    {"o_i32", 5, TYPE_INT32, 0, true, nullptr, nullptr},
    {"opt_d", 6, TYPE_DOUBLE, 1, true, nullptr, nullptr},  // proto3 optional: its own oneof
    {"opt_e", 7, TYPE_ENUM, 2, true, "t.Color", nullptr},
    {"opt_by", 8, TYPE_BYTES, 3, true, nullptr, ""},
    {"plain_d", 9, TYPE_DOUBLE, -1, false, nullptr, nullptr},
    {"plain_e", 10, TYPE_ENUM, -1, false, "t.Color", nullptr},
    {"plain_by", 11, TYPE_BYTES, -1, false, nullptr, ""},
    {"abc_by", 12, TYPE_BYTES, -1, false, nullptr, "abc"},
    {"abc_opt_by", 13, TYPE_BYTES, 4, true, nullptr, "abc"},
};

void push_presence(zel_registry *registry) {
  zel_array refs;
  _zelA_open(&refs);
  for (const PresenceSpec &row : PRESENCE) {
    field_def field{};
    field.number = row.number;
    field.name = row.name;
    field.type = row.type;
    field.label = FIELD_OPTIONAL;
    field.type_name = row.ref;
    field.oneof_index = row.oneof_index;
    field.explicit_presence = row.presence;
    if (row.type == TYPE_BYTES) {
      field.default_value.s =
          zel_slice{const_cast<char *>(row.text), static_cast<int32_t>(std::strlen(row.text))};
    }
    _zelP_push_message(registry, "t.Presence", &field, &refs);
  }
  _zelP_init_message(registry, "t.Presence");
  _zelB_register_fields(registry, &refs);
  _zelA_close(&refs);
}

class PresenceTest : public WriterTest {
 protected:
  void SetUp() override {
    WriterTest::SetUp();
    push_presence(registry_);
  }
};

// A singular field set again keeps its last value; of a oneof's members the
// one set last stays; fields come out in number order whatever the calls'.
TEST_F(PresenceTest, SettingAgainReplacesAndAOneofKeepsItsLastMember) {
  const SetCase cases[] = {
      {"a singular field set twice",
       [](zel_wmessage *w) { return zel_wmessage_real(w, "plain_d", 1.5) | zel_wmessage_real(w, "plain_d", 2.5); },
       "49 00 00 00 00 00 00 04 40"},
      {"a later member clears an earlier one",
       [](zel_wmessage *w) { return zel_wmessage_integer(w, "o_i32", 7, 0) | zel_wmessage_real(w, "o_d", 0.0); },
       "09 00 00 00 00 00 00 00 00"},
      {"a member of a lower number set last",
       [](zel_wmessage *w) { return zel_wmessage_real(w, "o_d", 1.0) | zel_wmessage_integer(w, "o_i32", 3, 0); },
       "28 03"},
      {"a member set again after another field",
       [](zel_wmessage *w) {
         return zel_wmessage_integer(w, "o_i32", 1, 0) | zel_wmessage_integer(w, "plain_e", 1, 0) |
                zel_wmessage_integer(w, "o_i32", 2, 0);
       },
       "28 02 50 01"},
      {"numbers out of order",
       [](zel_wmessage *w) { return zel_wmessage_string(w, "plain_by", "ab", 2) | zel_wmessage_real(w, "plain_d", 1.0); },
       "49 00 00 00 00 00 00 F0 3F 5A 02 61 62"},
  };
  for (const SetCase &c : cases) {
    SCOPED_TRACE(c.name);
    Writer writer = make("t.Presence");
    EXPECT_EQ(c.set(writer.get()), 0);
    EXPECT_EQ(hex_of(writer.get()), c.expected);
    EXPECT_EQ(error(), "");
  }
}

TEST_F(PresenceTest, FieldsThatTrackPresenceAreWrittenAtTheirDefault) {
  const SetCase cases[] = {
      {"oneof double 0.0", [](zel_wmessage *w) { return zel_wmessage_real(w, "o_d", 0.0); },
       "09 00 00 00 00 00 00 00 00"},
      {"oneof double -0.0", [](zel_wmessage *w) { return zel_wmessage_real(w, "o_d", -0.0); },
       "09 00 00 00 00 00 00 00 80"},
      {"oneof float 0.0", [](zel_wmessage *w) { return zel_wmessage_real(w, "o_f", 0.0); },
       "15 00 00 00 00"},
      {"oneof empty bytes", [](zel_wmessage *w) { return zel_wmessage_string(w, "o_by", "", 0); },
       "1A 00"},
      {"oneof enum at its default number",
       [](zel_wmessage *w) { return zel_wmessage_integer(w, "o_e", 0, 0); }, "20 00"},
      {"oneof enum at its default name",
       [](zel_wmessage *w) { return zel_wmessage_string(w, "o_e", "RED", 0); }, "20 00"},
      {"oneof int32 0", [](zel_wmessage *w) { return zel_wmessage_integer(w, "o_i32", 0, 0); },
       "28 00"},
      {"proto3 optional double 0.0",
       [](zel_wmessage *w) { return zel_wmessage_real(w, "opt_d", 0.0); },
       "31 00 00 00 00 00 00 00 00"},
      {"proto3 optional enum at its default",
       [](zel_wmessage *w) { return zel_wmessage_string(w, "opt_e", "RED", -1); }, "38 00"},
      {"proto3 optional empty bytes",
       [](zel_wmessage *w) { return zel_wmessage_string(w, "opt_by", "", 0); }, "42 00"},
      {"a presence field equal to a non-empty default",
       [](zel_wmessage *w) { return zel_wmessage_string(w, "abc_opt_by", "abc", 0); },
       "6A 03 61 62 63"},
      // Plain optional fields keep their default skipping.
      {"plain double 0.0", [](zel_wmessage *w) { return zel_wmessage_real(w, "plain_d", 0.0); },
       ""},
      {"plain enum at its default",
       [](zel_wmessage *w) { return zel_wmessage_integer(w, "plain_e", 0, 0); }, ""},
      {"plain empty bytes",
       [](zel_wmessage *w) { return zel_wmessage_string(w, "plain_by", "", 0); }, ""},
  };
  for (const SetCase &c : cases) {
    SCOPED_TRACE(c.name);
    Writer writer = make("t.Presence");
    EXPECT_EQ(c.set(writer.get()), 0);
    EXPECT_EQ(hex_of(writer.get()), c.expected);
    EXPECT_EQ(error(), "");
  }
}

// With ZEL_WMESSAGE_MARK_PRESENT on the root, the plain optional fields that
// the setters leave out at their default are written, and read back present.
TEST_F(PresenceTest, MarkPresentWritesPlainOptionalFieldsAtTheirDefault) {
  const SetCase cases[] = {
      {"double 0.0", [](zel_wmessage *w) { return zel_wmessage_real(w, "plain_d", 0.0); },
       "49 00 00 00 00 00 00 00 00"},
      {"double -0.0", [](zel_wmessage *w) { return zel_wmessage_real(w, "plain_d", -0.0); },
       "49 00 00 00 00 00 00 00 80"},
      {"enum default by number",
       [](zel_wmessage *w) { return zel_wmessage_integer(w, "plain_e", 0, 0); }, "50 00"},
      {"enum default by name",
       [](zel_wmessage *w) { return zel_wmessage_string(w, "plain_e", "RED", 0); }, "50 00"},
      {"empty bytes", [](zel_wmessage *w) { return zel_wmessage_string(w, "plain_by", "", 0); },
       "5A 00"},
      {"bytes equal to a default of abc",
       [](zel_wmessage *w) { return zel_wmessage_string(w, "abc_by", "abc", 0); },
       "62 03 61 62 63"},
      {"a oneof member as before",
       [](zel_wmessage *w) { return zel_wmessage_integer(w, "o_e", 0, 0); }, "20 00"},
  };
  for (const SetCase &c : cases) {
    SCOPED_TRACE(c.name);
    Writer writer = make("t.Presence");
    EXPECT_EQ(zel_wmessage_options(writer.get(), ZEL_WMESSAGE_MARK_PRESENT), 0);
    EXPECT_EQ(c.set(writer.get()), 0);
    EXPECT_EQ(hex_of(writer.get()), c.expected);
    EXPECT_EQ(error(), "");
  }
  Writer writer = make("t.Presence");
  ASSERT_EQ(zel_wmessage_options(writer.get(), ZEL_WMESSAGE_MARK_PRESENT), 0);
  EXPECT_EQ(zel_wmessage_integer(writer.get(), "plain_e", 0, 0), 0);
  Message message = read_back(writer.get(), "t.Presence");
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(zel_rmessage_size(message.get(), "plain_e"), 1);
  EXPECT_EQ(text(message.get(), "plain_e"), "RED");
}

// The options are the root's: set through any writer of the tree, they hold
// for sub-messages started before and after; each call returns the options
// it replaced, and an unknown bit changes nothing.
TEST_F(WriterTest, OptionsAreTheRootsAndComeBackFromEachCall) {
  Writer writer = make("t.Node");
  zel_wmessage *before = zel_wmessage_message(writer.get(), "child");
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(zel_wmessage_options(before, ZEL_WMESSAGE_MARK_PRESENT), 0);
  EXPECT_EQ(zel_wmessage_options(writer.get(), ZEL_WMESSAGE_MARK_PRESENT), ZEL_WMESSAGE_MARK_PRESENT);
  EXPECT_EQ(zel_wmessage_options(writer.get(), 2), -1);
  EXPECT_EQ(error(), "wmessage_options unknown option");
  EXPECT_EQ(zel_wmessage_options(writer.get(), 0), ZEL_WMESSAGE_MARK_PRESENT);
  EXPECT_EQ(zel_wmessage_options(before, 0), 0);
  EXPECT_EQ(zel_wmessage_options(nullptr, 0), -1);
}

// A oneof member set to its default reads back present; of two members, the
// one set last is the one the message holds.
TEST_F(PresenceTest, OneofMemberSetToItsDefaultReadsBackPresent) {
  Writer writer = make("t.Presence");
  EXPECT_EQ(zel_wmessage_real(writer.get(), "o_d", 0.0), 0);
  Message message = read_back(writer.get(), "t.Presence");
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(zel_rmessage_size(message.get(), "o_d"), 1);
  Writer both = make("t.Presence");
  EXPECT_EQ(zel_wmessage_real(both.get(), "o_d", 0.0), 0);
  EXPECT_EQ(zel_wmessage_string(both.get(), "o_e", "RED", 0), 0);
  Message last = read_back(both.get(), "t.Presence");
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(zel_rmessage_size(last.get(), "o_d"), 0);
  EXPECT_EQ(zel_rmessage_size(last.get(), "o_e"), 1);
  EXPECT_EQ(text(last.get(), "o_e"), "RED");
}

TEST_F(PresenceTest, BytesAreSkippedOnlyWhenEqualToTheirDefault) {
  const SetCase cases[] = {
      {"empty against a default of abc is written",
       [](zel_wmessage *w) { return zel_wmessage_string(w, "abc_by", "", 0); }, "62 00"},
      {"abc equal to its default is skipped",
       [](zel_wmessage *w) { return zel_wmessage_string(w, "abc_by", "abc", 0); }, ""},
      {"abc given with a length is skipped",
       [](zel_wmessage *w) { return zel_wmessage_string(w, "abc_by", "abcdef", 3); }, ""},
      {"a prefix of the default is written",
       [](zel_wmessage *w) { return zel_wmessage_string(w, "abc_by", "ab", 0); }, "62 02 61 62"},
      {"the default and its terminator is written",
       [](zel_wmessage *w) { return zel_wmessage_string(w, "abc_by", "abc", -1); },
       "62 04 61 62 63 00"},
      {"the same length, other bytes, is written",
       [](zel_wmessage *w) { return zel_wmessage_string(w, "abc_by", "abd", 0); },
       "62 03 61 62 64"},
      {"empty against no default is skipped",
       [](zel_wmessage *w) { return zel_wmessage_string(w, "plain_by", "", 0); }, ""},
  };
  for (const SetCase &c : cases) {
    SCOPED_TRACE(c.name);
    Writer writer = make("t.Presence");
    EXPECT_EQ(c.set(writer.get()), 0);
    EXPECT_EQ(hex_of(writer.get()), c.expected);
  }
  // The value set is the value read: "" stays "", it does not become "abc".
  Writer writer = make("t.Presence");
  EXPECT_EQ(zel_wmessage_string(writer.get(), "abc_by", "", 0), 0);
  Message message = read_back(writer.get(), "t.Presence");
  ASSERT_NE(message, nullptr);
  int32_t length = -1;
  EXPECT_NE(zel_rmessage_string(message.get(), "abc_by", 0, &length), nullptr);
  EXPECT_EQ(length, 0);
}

}  // namespace

// ---- presence from a protoc-made set ----

namespace {
// A registry holding the descriptor set test/data/<file>, or null.
zel_registry *registry_of(const char *file) {
  std::ifstream in(std::string(ZEL_TEST_DATA "/") + file, std::ios::binary);
  const std::string set((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  zel_registry *registry = zel_new();
  zel_slice slice{const_cast<char *>(set.data()), static_cast<int32_t>(set.size())};
  if (set.empty() || zel_register(registry, &slice) != 0) {
    zel_delete(registry);
    return nullptr;
  }
  return registry;
}
}  // namespace

// protoc-made (test/data/hostile/presence.proto): proto3 with `optional`
// fields and a oneof. Registration marks their presence, so a member or an
// optional field set to its default still reaches the wire, where the
// reference reads it back as set.
TEST(PresenceFromRegisteredSet, OneofMembersAndOptionalFieldsAtTheirDefaultAreWritten) {
  zel_registry *registry = registry_of("hostile/presence.pb");
  ASSERT_NE(registry, nullptr);
  {
    Writer writer(zel_wmessage_new(registry, "presence.P"));
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(zel_wmessage_integer(writer.get(), "maybe", 0, 0), 0);
    EXPECT_EQ(zel_wmessage_real(writer.get(), "real", 0.0), 0);
    EXPECT_EQ(zel_wmessage_string(writer.get(), "note", "", 0), 0);
    zel_slice out{nullptr, 0};
    zel_wmessage_buffer(writer.get(), &out);
    EXPECT_EQ(hex(std::string(out.buffer, static_cast<size_t>(out.len))),
              "10 00 19 00 00 00 00 00 00 00 00 2A 00");
  }
  {
    Writer writer(zel_wmessage_new(registry, "presence.P"));
    EXPECT_EQ(zel_wmessage_string(writer.get(), "raw", "", 0), 0);
    zel_slice out{nullptr, 0};
    zel_wmessage_buffer(writer.get(), &out);
    EXPECT_EQ(hex(std::string(out.buffer, static_cast<size_t>(out.len))), "22 00");
    Message back(zel_rmessage_new(registry, "presence.P", &out));
    EXPECT_EQ(zel_rmessage_size(back.get(), "raw"), 1);
    EXPECT_EQ(zel_rmessage_size(back.get(), "real"), 0);
  }
  zel_delete(registry);
}

// protoc-made (test/data/rules.proto): proto3 fields without presence are
// left out at their zero value (-0.0 is not zero), repeated numbers go out
// packed unless declared otherwise; fields with presence are written.
TEST(ProtoRulesFromRegisteredSet, Proto3FieldsWithoutPresenceLeaveOutTheirZeroValue) {
  zel_registry *registry = registry_of("rules.pb");
  ASSERT_NE(registry, nullptr);
  struct Case {
    const char *name;
    std::function<int32_t(zel_wmessage *)> set;
    const char *expected;
  };
  const Case cases[] = {
      {"int32 0", [](zel_wmessage *w) { return zel_wmessage_integer(w, "i", 0, 0); }, ""},
      {"int32 5", [](zel_wmessage *w) { return zel_wmessage_integer(w, "i", 5, 0); }, "08 05"},
      {"empty string", [](zel_wmessage *w) { return zel_wmessage_string(w, "s", "", 0); }, ""},
      {"double 0.0", [](zel_wmessage *w) { return zel_wmessage_real(w, "d", 0.0); }, ""},
      {"double -0.0", [](zel_wmessage *w) { return zel_wmessage_real(w, "d", -0.0); },
       "19 00 00 00 00 00 00 00 80"},
      {"enum 0 by name", [](zel_wmessage *w) { return zel_wmessage_string(w, "e", "OPEN_ZERO", 0); },
       ""},
      {"bool false", [](zel_wmessage *w) { return zel_wmessage_integer(w, "b", 0, 0); }, ""},
      {"empty bytes", [](zel_wmessage *w) { return zel_wmessage_string(w, "by", "", 0); }, ""},
      {"repeated int32, packed by default",
       [](zel_wmessage *w) {
         return zel_wmessage_integer(w, "packed_default", 1, 0) |
                zel_wmessage_integer(w, "packed_default", 2, 0);
       },
       "3A 02 01 02"},
      {"repeated int32 declared unpacked",
       [](zel_wmessage *w) {
         return zel_wmessage_integer(w, "unpacked", 1, 0) | zel_wmessage_integer(w, "unpacked", 2, 0);
       },
       "40 01 40 02"},
      {"optional int32 0", [](zel_wmessage *w) { return zel_wmessage_integer(w, "maybe", 0, 0); },
       "58 00"},
      {"oneof int32 0", [](zel_wmessage *w) { return zel_wmessage_integer(w, "p_i", 0, 0); }, "60 00"},
  };
  // Marking fields present changes none of them: those without presence
  // have none to mark, the others are written anyway.
  for (const int32_t options : {0, ZEL_WMESSAGE_MARK_PRESENT}) {
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(c.name) + (options != 0 ? ", marking present" : ""));
      Writer writer(zel_wmessage_new(registry, "rules.R"));
      EXPECT_EQ(zel_wmessage_options(writer.get(), options), 0);
      EXPECT_EQ(c.set(writer.get()), 0);
      zel_slice out{nullptr, 0};
      zel_wmessage_buffer(writer.get(), &out);
      EXPECT_EQ(hex(std::string(out.buffer, static_cast<size_t>(out.len))), c.expected);
    }
  }
  // A zero that came on the wire is neither printed nor encoded again.
  const std::string zero = Wire().varint(1, 0).bytes(2, "").varint(11, 0).str();
  zel_slice bytes{const_cast<char *>(zero.data()), static_cast<int32_t>(zero.size())};
  zel_rmessage *m = zel_rmessage_new(registry, "rules.R", &bytes);
  ASSERT_NE(m, nullptr);
  char text[64];
  zel_rmessage_print(m, text, sizeof text);
  EXPECT_STREQ(text, "maybe: 0\n");
  char again[16];
  EXPECT_EQ(zel_rmessage_encode(m, again, sizeof again), 2);
  EXPECT_EQ(hex(std::string(again, 2)), "58 00");
  zel_rmessage_delete(m);
  zel_delete(registry);
}

// ---- deep trees, judged by libprotobuf ----

namespace {

namespace pb = google::protobuf;

// deep.Node, registered in zel and built in a libprotobuf pool. The writer
// puts fields in number order as libprotobuf does, so libprotobuf's
// serialization of what it parsed must be the same bytes.
class DeepTreeTest : public testing::Test {
 protected:
  void SetUp() override {
    pb::FileDescriptorProto file;
    file.set_name("deep.proto");
    file.set_package("deep");
    pb::DescriptorProto *node = file.add_message_type();
    node->set_name("Node");
    const auto add = [node](const char *name, int number, pb::FieldDescriptorProto::Type type,
                            pb::FieldDescriptorProto::Label label) {
      pb::FieldDescriptorProto *field = node->add_field();
      field->set_name(name);
      field->set_number(number);
      field->set_type(type);
      field->set_label(label);
      return field;
    };
    using F = pb::FieldDescriptorProto;
    add("x", 1, F::TYPE_INT32, F::LABEL_OPTIONAL);
    add("data", 2, F::TYPE_BYTES, F::LABEL_OPTIONAL);
    add("p", 3, F::TYPE_SINT64, F::LABEL_REPEATED)->mutable_options()->set_packed(true);
    add("child", 4, F::TYPE_MESSAGE, F::LABEL_OPTIONAL)->set_type_name(".deep.Node");
    add("kids", 5, F::TYPE_MESSAGE, F::LABEL_REPEATED)->set_type_name(".deep.Node");
    pb::FileDescriptorSet set;
    *set.add_file() = file;
    const std::string bytes = set.SerializeAsString();
    zel_slice in{const_cast<char *>(bytes.data()), static_cast<int32_t>(bytes.size())};
    ASSERT_EQ(zel_register(registry_.get(), &in), 0) << zel_error(registry_.get());
    ASSERT_NE(pool_.BuildFile(file), nullptr);
    prototype_ = factory_.GetPrototype(pool_.FindMessageTypeByName("deep.Node"));
  }

  // libprotobuf's serialization of its parse of `bytes` (nesting allowed to
  // any depth), or "<parse failed>".
  std::string reserialized(const std::string &bytes) const {
    std::unique_ptr<pb::Message> message(prototype_->New());
    pb::io::ArrayInputStream raw(bytes.data(), static_cast<int>(bytes.size()));
    pb::io::CodedInputStream in(&raw);
    in.SetRecursionLimit(1 << 20);
    if (!message->MergePartialFromCodedStream(&in) || !in.ConsumedEntireMessage()) {
      return "<parse failed>";
    }
    return message->SerializePartialAsString();
  }

  Registry registry_{zel_new()};
  pb::DescriptorPool pool_;
  pb::DynamicMessageFactory factory_;
  const pb::Message *prototype_ = nullptr;
};

// Fills level `level` of a tree: its own fields, a packed run whose length
// varies with the level, and every seventh level a few siblings.
void fill_level(zel_wmessage *w, int level) {
  zel_wmessage_integer(w, "x", static_cast<uint32_t>(level), 0);
  const std::string data(static_cast<size_t>(level * 37 % 300 + 1),
                         static_cast<char>('a' + level % 26));
  zel_wmessage_string(w, "data", data.data(), static_cast<int32_t>(data.size()));
  for (int k = 0; k < level % 90; ++k) {
    const int64_t v = (k % 2 == 0 ? -1 : 1) * (int64_t{1} << (k % 60));
    zel_wmessage_integer(w, "p", static_cast<uint32_t>(v),
                         static_cast<uint32_t>(uint64_t(v) >> 32));
  }
}

TEST_F(DeepTreeTest, DeepTreeSerializesAsLibprotobufDoes) {
  for (int depth : {1, 2, 130, 700}) {
    SCOPED_TRACE(depth);
    Writer root(zel_wmessage_new(registry_.get(), "deep.Node"));
    zel_wmessage *w = root.get();
    for (int level = 0; level < depth; ++level) {
      fill_level(w, level);
      zel_wmessage *next = zel_wmessage_message(w, "child");
      if (level % 7 == 3) {
        for (int k = 0; k < 3; ++k) fill_level(zel_wmessage_message(w, "kids"), level + k);
      }
      w = next;
    }
    zel_slice out;
    zel_wmessage_buffer(root.get(), &out);
    const std::string got(out.buffer, static_cast<size_t>(out.len));
    const std::string judged = reserialized(got);
    ASSERT_EQ(got.size(), judged.size());
    EXPECT_TRUE(got == judged);
  }
}

}  // namespace

// ---- groups and unknown fields ----

namespace {

// A group field's sub-message goes out between its start-group and end-group
// keys, with no length; nested groups and sub-messages keep their framing,
// in field-number order.
TEST_F(WriterTest, GroupsGoOutBetweenTheirKeys) {
  Writer writer = make("t.Outer");
  zel_wmessage *w = writer.get();
  ASSERT_EQ(zel_wmessage_integer(w, "a", 1, 0), 0);
  zel_wmessage *grp = zel_wmessage_message(w, "grp");
  ASSERT_NE(grp, nullptr);
  ASSERT_EQ(zel_wmessage_integer(grp, "x", 5, 0), 0);
  zel_wmessage_message(w, "r_grp");
  zel_wmessage *deep = zel_wmessage_message(w, "deep");
  zel_wmessage_integer(zel_wmessage_message(deep, "m"), "a", 2, 0);
  zel_wmessage_integer(zel_wmessage_message(deep, "deep"), "a", 3, 0);
  const std::string expected = Wire()
                                   .varint(1, 1)
                                   .group(2, Wire().varint(1, 5))
                                   .group(3, Wire())
                                   .group(4, Wire()
                                                 .group(4, Wire().varint(1, 3))
                                                 .message(5, Wire().varint(1, 2)))
                                   .str();
  EXPECT_EQ(hex_of(w), hex(expected));
}

// The unknown fields of a decoded message go out after every other field of
// the writer they are given to, packed fields and sub-messages included, as
// they came; each writer of a tree takes its own.
TEST_F(WriterTest, UnknownFieldsGoOutLastAsTheyCame) {
  const std::string inner_unknown = Wire().fixed32(60, 9).str();
  const std::string outer_unknown =
      Wire().varint(90, 1).group(91, Wire().bytes(1, "g")).bytes(92, "x").str();
  const std::string input = Wire()
                                .varint(90, 1)
                                .varint(1, 4)
                                .group(91, Wire().bytes(1, "g"))
                                .message(5, Wire().varint(1, 8).raw(inner_unknown))
                                .bytes(92, "x")
                                .str();
  const zel_slice in = slice_of(input);
  Message decoded(zel_rmessage_new(registry_, "t.Outer", &in));
  ASSERT_NE(decoded, nullptr);
  zel_rmessage *sub = zel_rmessage_message(decoded.get(), "m", 0);

  struct Case {
    const char *name;
    bool packed;
    bool child;
    std::string expected;
  };
  const Case cases[] = {
      {"alone", false, false, Wire().varint(1, 4).raw(outer_unknown).str()},
      {"after a packed field", true, false,
       Wire().varint(1, 4).bytes(6, "\x03").raw(outer_unknown).str()},
      {"after sub-messages, each with its own", true, true,
       Wire()
           .varint(1, 4)
           .message(5, Wire().varint(1, 8).raw(inner_unknown))
           .bytes(6, "\x03")
           .raw(outer_unknown)
           .str()},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Writer writer = make("t.Outer");
    zel_wmessage *w = writer.get();
    ASSERT_EQ(zel_wmessage_unknown(w, decoded.get()), 0);  // set first, written last
    zel_wmessage_integer(w, "a", 4, 0);
    if (c.packed) zel_wmessage_integer(w, "p", 3, 0);
    if (c.child) {
      zel_wmessage *child = zel_wmessage_message(w, "m");
      zel_wmessage_integer(child, "a", 8, 0);
      ASSERT_EQ(zel_wmessage_unknown(child, sub), 0);
    }
    EXPECT_EQ(hex_of(w), hex(c.expected));
  }
  // Encoding the decoded message again keeps every message's unknown
  // fields after its known ones, and its groups.
  const std::string again =
      Wire().varint(1, 4).message(5, Wire().varint(1, 8).raw(inner_unknown)).raw(outer_unknown).str();
  std::string encoded(static_cast<size_t>(zel_rmessage_encode(decoded.get(), nullptr, 0)), '\0');
  EXPECT_EQ(zel_rmessage_encode(decoded.get(), encoded.data(), static_cast<int64_t>(encoded.size())),
            static_cast<int64_t>(encoded.size()));
  EXPECT_EQ(hex(encoded), hex(again));
  const std::string grouped =
      Wire().group(2, Wire().varint(1, 5).varint(90, 7)).group(3, Wire()).str();
  const zel_slice grouped_in = slice_of(grouped);
  Message with_groups(zel_rmessage_new(registry_, "t.Outer", &grouped_in));
  std::string regrouped(static_cast<size_t>(zel_rmessage_encode(with_groups.get(), nullptr, 0)),
                        '\0');
  zel_rmessage_encode(with_groups.get(), regrouped.data(),
                      static_cast<int64_t>(regrouped.size()));
  EXPECT_EQ(hex(regrouped), hex(grouped));

  // A message without unknown fields adds nothing; NULL is refused.
  Writer writer = make("t.Outer");
  const std::string plain = Wire().varint(1, 4).str();
  const zel_slice plain_in = slice_of(plain);
  Message known(zel_rmessage_new(registry_, "t.Outer", &plain_in));
  EXPECT_EQ(zel_wmessage_unknown(writer.get(), known.get()), 0);
  EXPECT_EQ(zel_wmessage_unknown(writer.get(), nullptr), -1);
  EXPECT_EQ(error(), "wmessage_unknown null message");
  EXPECT_EQ(zel_wmessage_unknown(nullptr, known.get()), -1);
  EXPECT_EQ(hex_of(writer.get()), "");
}

}  // namespace
