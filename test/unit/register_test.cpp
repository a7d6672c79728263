// Descriptor-set registration, on sets protoc compiled (test/data, see its
// README) and on sets built by hand where protoc would refuse the input
// (cycles, an optional packed field, unresolvable references). Where
// libprotobuf is installed it is the judge of what a set declares and of what
// a default reads as on the wire.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "map.h"
#include "proto.h"
#include "support/descriptor_set.h"
#include "support/files.h"
#include "support/handles.h"
#include "wire_builder.h"

#ifdef ZEL_HAVE_LIBPROTOBUF
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#endif

namespace {

// Each call makes a new registry, so cases that call it in a loop share neither registered files
// nor a leftover error text.
Registry fresh() { return Registry(zel_new()); }

// Registers a copy of the bytes that is scribbled over and released right
// after the call, so a name left pointing into the caller's bytes shows up.
int32_t reg(zel_registry *r, const std::string &bytes) {
  // One byte more than the content, zeroed by make_unique and left outside the slice's length. An
  // empty string therefore reaches zel_register as a non-null buffer with length 0, which is a
  // different input from a null slice or a null buffer.
  auto copy = std::make_unique<char[]>(bytes.size() + 1);
  std::memcpy(copy.get(), bytes.data(), bytes.size());
  zel_slice s{copy.get(), static_cast<int32_t>(bytes.size())};
  const int32_t rc = zel_register(r, &s);
  // The copy is overwritten while it is still allocated. Memory that is only freed often keeps its
  // old contents, so a name wrongly kept as a pointer could still compare equal; after this it
  // reads as a run of X.
  std::memset(copy.get(), 'X', bytes.size());
  return rc;
}

// Looks a field up by the name it has in its type's table, which for an extension is the qualified
// one, as in field(r, "ext.Host", "user.mode"). An unknown type gives null, so a caller that
// dereferences the result at once relies on the type being registered by then.
const field_def *field(zel_registry *r, const char *type, const char *name) {
  message_def *m = _zelP_get_message(r, type);
  if (m == nullptr) return nullptr;
  return static_cast<const field_def *>(_zelM_sp_query(m->by_name, name));
}

// Scans the slots instead of querying the map, because a name being present is not enough: an
// entry with a key but a null value counts as not registered. The tests use this to tell a file
// that went in from one that was left out.
bool file_has_pool(zel_registry *r, const char *name) {
  for (uint64_t i = 0; i < r->files->size; ++i) {
    const map_sp_slot &slot = r->files->slots[i];
    if (slot.key != nullptr && slot.value != nullptr && std::strcmp(slot.key, name) == 0) return true;
  }
  return false;
}

// An unknown type gives 0, the same as a type without fields, so a caller that needs to tell them
// apart must check the type as well.
size_t field_count(zel_registry *r, const char *type) {
  message_def *m = _zelP_get_message(r, type);
  if (m == nullptr) return 0;
  size_t n = 0;
  // size is the number of slots, not of entries, so only slots with a key are counted; the
  // comparison adds 1 or 0.
  for (uint64_t i = 0; i < m->by_name->size; ++i) n += m->by_name->slots[i].key != nullptr;
  return n;
}

// Descriptor sets are built with support/descriptor_set.h.

}  // namespace

TEST(Register, InputThatIsNoSetFailsWithItsText) {
  struct Case {
    const char *what;
    std::string bytes;
    const char *error;
  };
  const Case cases[] = {
      {"empty buffer", "", "register empty"},
      {"truncated key", "\x80", "register open google.protobuf.FileDescriptorSet fail"},
      {"end group alone", "\x0c", "register open google.protobuf.FileDescriptorSet fail"},
      {"a group where the files go", "\x0b\x0c", "register empty"},
      {"set without files", Wire().varint(5, 1).str(), "register empty"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Registry r = fresh();
    EXPECT_EQ(reg(r.get(), c.bytes), 1);
    EXPECT_STREQ(zel_error(r.get()), c.error);
  }
  Registry r = fresh();
  zel_slice negative{nullptr, -1};
  EXPECT_EQ(zel_register(r.get(), &negative), 1);
  EXPECT_STREQ(zel_error(r.get()), "register open google.protobuf.FileDescriptorSet fail");
}

TEST(Register, FullNamesFollowPackagesAndNesting) {
  Registry r = fresh();
  // Both files go into one registry, where a.b.M and the package-less M must stay separate types
  // with separate nested types.
  ASSERT_EQ(reg(r.get(), data("nested.pb")), 0);
  ASSERT_EQ(reg(r.get(), data("nopkg.pb")), 0);
  EXPECT_STREQ(zel_error(r.get()), "");
  EXPECT_TRUE(file_has_pool(r.get(), "nested.proto"));
  EXPECT_TRUE(file_has_pool(r.get(), "nopkg.proto"));

  // code is what zel_type returns for the field, with the repeated flag added by OR, and ref is
  // the full name of the message or enum type it refers to, without a leading dot.
  struct Case {
    const char *type;
    const char *field;
    int32_t code;
    const char *ref;
  };
  constexpr Case cases[] = {
      {"a.b.M", "n", ZEL_TYPE_MESSAGE, "a.b.M.N"},
      {"a.b.M", "kind", ZEL_TYPE_ENUM, "a.b.M.Kind"},
      {"a.b.M", "es", ZEL_TYPE_ENUM | ZEL_TYPE_REPEATED, "a.b.M.N.E"},
      {"a.b.M", "top", ZEL_TYPE_ENUM, "a.b.Top"},
      {"a.b.M.N", "e", ZEL_TYPE_ENUM, "a.b.M.N.E"},
      {"a.b.M.N", "back", ZEL_TYPE_MESSAGE, "a.b.M"},
      {"M", "n", ZEL_TYPE_MESSAGE, "M.N"},
      {"M.N", "e", ZEL_TYPE_ENUM, "M.N.E"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.type) + "." + c.field);
    // Reset for each row, so that a call which leaves ref untouched cannot pass on the name stored
    // by the row before.
    const char *ref = nullptr;
    EXPECT_EQ(zel_type(r.get(), c.type, c.field, &ref), c.code);
    EXPECT_STREQ(ref, c.ref);
  }
  // With a null field name zel_type answers for the type itself: -1 when it is registered, even
  // without fields, and 0 when it is unknown. The rest of these tests rely on that difference.
  EXPECT_EQ(zel_type(r.get(), "a.b.Empty", nullptr, nullptr), -1);
  EXPECT_EQ(zel_enum_id(r.get(), "a.b.M.N.E", "E_SECOND"), 4);
  EXPECT_EQ(zel_enum_id(r.get(), "a.b.Top", "TOP_ONE"), 1);
  EXPECT_EQ(zel_enum_id(r.get(), "M.N.E", "Y"), 1);
  // Enum fields without a declared default read the enum's first value.
  zel_slice empty{nullptr, 0};
  // A null buffer with length 0 is a valid message with no fields, so what is read from it are the
  // defaults.
  Message m(zel_rmessage_new(r.get(), "a.b.M", &empty));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(zel_rmessage_integer(m.get(), "kind", 0, nullptr), 7u);
  EXPECT_STREQ(zel_rmessage_string(m.get(), "kind", 0, nullptr), "KIND_A");
  // A message read through a registered schema: nested type by name.
  const std::string bytes = Wire().message(1, Wire().varint(1, 4)).varint(2, 8).str();
  // A zel_slice holds just a pointer and a length, so the bytes are kept in a named string that
  // outlives the reader. They hold field 1 as a nested message with e = 4, which is E_SECOND, and
  // field 2 as kind = 8, which is KIND_B.
  zel_slice s = slice_of(bytes);
  m.reset(zel_rmessage_new(r.get(), "a.b.M", &s));
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(zel_rmessage_string(zel_rmessage_message(m.get(), "n", 0), "e", 0, nullptr),
               "E_SECOND");
  EXPECT_STREQ(zel_rmessage_string(m.get(), "kind", 0, nullptr), "KIND_B");
}

TEST(Register, ImportsAcrossThreeFilesInAnyOrder) {
  // base.proto is imported by both other files, so it has to go in first wherever it is listed.
  // The second and third rows below put importers ahead of what they import.
  const std::string base = data("base.pb"), middle = data("middle.pb"), top = data("top.pb");
  struct Case {
    const char *what;
    std::string set;
  };
  // Concatenated sets are one set with the files in that order.
  const Case cases[] = {
      {"protoc order", data("top_all.pb")},
      {"reverse order, one file per pass", top + middle + base},
      {"mixed", middle + top + base},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // A new registry per order; otherwise the files of the first row would already be there and
    // the later rows would skip them.
    Registry r = fresh();
    ASSERT_EQ(reg(r.get(), c.set), 0);
    for (const char *file : {"base.proto", "middle.proto", "top.proto"})
      EXPECT_TRUE(file_has_pool(r.get(), file)) << file;
    const char *ref = nullptr;
    // The references are checked from importer to imported file: top.Top.m leads to mid.Middle,
    // whose b leads to base.Base. With the files reversed, neither target has been met yet when
    // its user is first read.
    EXPECT_EQ(zel_type(r.get(), "top.Top", "m", &ref), ZEL_TYPE_MESSAGE);
    EXPECT_STREQ(ref, "mid.Middle");
    EXPECT_EQ(zel_type(r.get(), "mid.Middle", "b", &ref), ZEL_TYPE_MESSAGE);
    EXPECT_STREQ(ref, "base.Base");
    // An enum default from another file, resolved by name.
    const field_def *c_field = field(r.get(), "mid.Middle", "c");
    ASSERT_NE(c_field, nullptr);
    EXPECT_EQ(c_field->default_value.e.id, 2);
    EXPECT_STREQ(c_field->default_value.e.name, "GREEN");
  }
}

TEST(Register, UnmetDependenciesFailAndKeepWhatWasRegistered) {
  {
    SCOPED_TRACE("cycle");
    Registry r = fresh();
    // Each file waits for the other, so there is no order in which one could go in first. The call
    // must fail with neither file nor their types registered, which is why both types are expected
    // to give 0.
    const std::string set =
        set_of({file_proto("x.proto", "x", {"y.proto"}, {message_proto("X", {})}),
                file_proto("y.proto", "y", {"x.proto"}, {message_proto("Y", {})})});
    EXPECT_EQ(reg(r.get(), set), 1);
    EXPECT_STREQ(zel_error(r.get()), "register dependency error");
    EXPECT_FALSE(file_has_pool(r.get(), "x.proto"));
    EXPECT_EQ(zel_type(r.get(), "x.X", nullptr, nullptr), 0);
    EXPECT_EQ(zel_type(r.get(), "y.Y", nullptr, nullptr), 0);
  }
  {
    SCOPED_TRACE("missing dependency");
    Registry r = fresh();
    // One call with two outcomes: nopkg.proto imports nothing missing and goes in, middle.proto
    // lacks base.proto and stays out. A return value of 1 therefore does not mean that nothing was
    // registered.
    EXPECT_EQ(reg(r.get(), data("nopkg.pb") + data("middle.pb")), 1);
    EXPECT_STREQ(zel_error(r.get()), "register dependency error");
    EXPECT_TRUE(file_has_pool(r.get(), "nopkg.proto"));
    EXPECT_EQ(zel_type(r.get(), "M", nullptr, nullptr), -1);
    EXPECT_FALSE(file_has_pool(r.get(), "middle.proto"));
    EXPECT_EQ(zel_type(r.get(), "mid.Middle", nullptr, nullptr), 0);
    // The missing file arrives later: now the rest goes in.
    EXPECT_EQ(reg(r.get(), data("base.pb") + data("middle.pb")), 0);
    // middle.proto was refused by the first call, and that refusal must not mark it as already
    // known, or this second call would skip it.
    EXPECT_EQ(zel_type(r.get(), "mid.Middle", "c", nullptr), ZEL_TYPE_ENUM);
  }
  {
    SCOPED_TRACE("the built-in schema's file does not count as a dependency");
    Registry r = fresh();
    // The built-in schema is present under the file name "descriptor" from the start, yet an
    // import of that name is still treated as missing until a set brings such a file.
    const std::string set = set_of({file_proto("d.proto", "", {"descriptor"}, {message_proto("D", {})})});
    EXPECT_EQ(reg(r.get(), set), 1);
    EXPECT_STREQ(zel_error(r.get()), "register dependency error");
  }
}

TEST(Register, FilesAlreadyRegisteredAreSkipped) {
  Registry r = fresh();
  ASSERT_EQ(reg(r.get(), data("top_all.pb")), 0);
  // The count is taken before the second call, since fields added twice would show up as a larger
  // table even if both calls return 0.
  const size_t fields = field_count(r.get(), "top.Top");
  ASSERT_EQ(fields, 2u);
  EXPECT_EQ(reg(r.get(), data("top_all.pb")), 0);
  EXPECT_EQ(field_count(r.get(), "top.Top"), fields);

  Registry twice = fresh();
  // The duplicate is inside a single set here, so the skip has to work for a file that was not
  // registered when the call began.
  EXPECT_EQ(reg(twice.get(), data("base.pb") + data("base.pb")), 0);
  EXPECT_EQ(field_count(twice.get(), "base.Base"), 1u);

  // A user file that shares the built-in schema's file name is registered
  // once, and counts as registered from then on.
  Registry named = fresh();
  const std::string set = set_of({file_proto("descriptor", "u", {}, {message_proto("U", {})})});
  // The first call must not mistake the file for the built-in one and skip it, which the type
  // check below would show as 0 instead of -1. The second call must skip it.
  EXPECT_EQ(reg(named.get(), set), 0);
  EXPECT_EQ(reg(named.get(), set), 0);
  EXPECT_EQ(zel_type(named.get(), "u.U", nullptr, nullptr), -1);
  EXPECT_TRUE(file_has_pool(named.get(), "descriptor"));
}

TEST(Register, PackedOptionGivesThePackedLabel) {
  Registry r = fresh();
  ASSERT_EQ(reg(r.get(), data("defaults.pb")), 0);
  EXPECT_EQ(field(r.get(), "d.Defaults", "packed_ints")->label, FIELD_PACKED);
  EXPECT_EQ(field(r.get(), "d.Defaults", "packed_levels")->label, FIELD_PACKED);
  EXPECT_EQ(field(r.get(), "d.Defaults", "plain_ints")->label, FIELD_REPEATED);
  // Packing is visible in the field's label but not in the API type code: a packed repeated int32
  // reports the same code as an unpacked one.
  EXPECT_EQ(zel_type(r.get(), "d.Defaults", "packed_ints", nullptr), ZEL_TYPE_INT | ZEL_TYPE_REPEATED);

  // protoc refuses packed on a singular field; registration takes the option.
  const std::string set = set_of({file_proto(
      "p.proto", "p", {},
      {message_proto("P", {{"one", 1, 1, TYPE_INT32, "", "", 1}, {"off", 2, 3, TYPE_INT32, "", "", 0}})})});
  // Field "one" is declared optional with packed set to true, and "off" is repeated with packed
  // written out as false. So a true option overrides the label even on a singular field, while an
  // explicit false leaves the label as it was declared.
  ASSERT_EQ(reg(r.get(), set), 0);
  EXPECT_EQ(field(r.get(), "p.P", "one")->label, FIELD_PACKED);
  EXPECT_EQ(field(r.get(), "p.P", "off")->label, FIELD_REPEATED);
}

namespace {

// Chooses which member of zel_value a row is compared with, and which reader calls are made for
// it.
enum Kind { INT, REAL, BYTES, ENUM };

// One expected default of d.Defaults. Columns that the row's kind does not use are left zero or
// null, and expect_defaults does not look at them.
struct DefaultRow {
  const char *name;
  Kind kind;
  uint32_t low, hi;  // INT; ENUM: low is the number
  double real;       // REAL
  const char *text;  // BYTES contents, ENUM value name
  // Needed because text may contain NUL bytes: "a\0b" has length 3, while strlen would report 1.
  int32_t len;       // BYTES length
};

const double INF = std::numeric_limits<double>::infinity();
// The trailing underscore keeps the name apart from the NAN macro of <cmath>.
const double NAN_ = std::numeric_limits<double>::quiet_NaN();

// Integers are given as the two halves of a 64-bit value. i64_min is 0x8000000000000000, so low is
// 0 and hi is 0x80000000. The int32 value -5 is 0xFFFFFFFB with hi 0xFFFFFFFF, because a negative
// int32 is sign-extended to 64 bits on the wire, while unsigned 32-bit values have hi 0. The
// expected value of f_tenth is 0.1f widened to double, which differs from the double 0.1. Names
// must match fields of d.Defaults; a row for a field that is not there fails the null check.
const DefaultRow DEFAULTS[] = {
    {"d_plain", REAL, 0, 0, 2.5, nullptr, 0},
    {"d_exp", REAL, 0, 0, 1e10, nullptr, 0},
    {"d_inf", REAL, 0, 0, INF, nullptr, 0},
    {"d_ninf", REAL, 0, 0, -INF, nullptr, 0},
    {"d_nan", REAL, 0, 0, NAN_, nullptr, 0},
    {"d_tiny", REAL, 0, 0, std::numeric_limits<double>::denorm_min(), nullptr, 0},
    {"d_none", REAL, 0, 0, 0.0, nullptr, 0},
    {"f_tenth", REAL, 0, 0, static_cast<double>(0.1f), nullptr, 0},
    {"f_plain", REAL, 0, 0, 2.5, nullptr, 0},
    {"f_inf", REAL, 0, 0, -INF, nullptr, 0},
    {"i64_min", INT, 0, 0x80000000u, 0, nullptr, 0},
    {"i64_max", INT, 0xFFFFFFFFu, 0x7FFFFFFFu, 0, nullptr, 0},
    {"u64_max", INT, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, nullptr, 0},
    {"f64_max", INT, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, nullptr, 0},
    {"i32_neg", INT, 0xFFFFFFFBu, 0xFFFFFFFFu, 0, nullptr, 0},
    {"i32_min", INT, 0x80000000u, 0xFFFFFFFFu, 0, nullptr, 0},
    {"i32_none", INT, 0, 0, 0, nullptr, 0},
    {"u32_max", INT, 0xFFFFFFFFu, 0, 0, nullptr, 0},
    {"f32_max", INT, 0xFFFFFFFFu, 0, 0, nullptr, 0},
    {"sf32_neg", INT, 0xFFFFFFFBu, 0, 0, nullptr, 0},  // four bytes on the wire: hi 0
    {"sf64_neg", INT, 0xFFFFFFF9u, 0xFFFFFFFFu, 0, nullptr, 0},
    {"s32_neg", INT, 0xFFFFFFFDu, 0xFFFFFFFFu, 0, nullptr, 0},
    {"s64_neg", INT, 0xFFFFFFF7u, 0xFFFFFFFFu, 0, nullptr, 0},
    {"b_true", INT, 1, 0, 0, nullptr, 0},
    {"b_false", INT, 0, 0, 0, nullptr, 0},
    {"s_text", BYTES, 0, 0, 0, "he said \"hi\"\n", 13},
    {"s_none", BYTES, 0, 0, 0, "", 0},
    {"s_nul", BYTES, 0, 0, 0, "a\0b", 3},  // a string default keeps its NUL bytes
    {"s_nul_end", BYTES, 0, 0, 0, "ab\0", 3},
    {"y_escaped", BYTES, 0, 0, 0, "a\0b\n\\\x7f\xff'\"", 9},
    {"y_none", BYTES, 0, 0, 0, "", 0},
    {"level_named", ENUM, 3, 0, 0, "HIGH", 0},
    {"level_first", ENUM, 1, 0, 0, "LOW", 0},
};

// Bitwise comparison tells 0.0 from -0.0, which == would treat as equal. NaN needs its own branch:
// it is not equal to itself, and two NaNs may differ in their bits.
bool same_real(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

// Checks every default of d.Defaults, in the registry's table and through
// the reader on an empty message.
void expect_defaults(zel_registry *r) {
  // Nothing is set in this message, so every value read from it below has to come from the
  // registry's defaults.
  zel_slice empty{nullptr, 0};
  Message m(zel_rmessage_new(r, "d.Defaults", &empty));
  // ASSERT_NE returns from the enclosing function, which must therefore return void. It leaves
  // only this helper, not the test that called it.
  ASSERT_NE(m, nullptr);
  for (const DefaultRow &row : DEFAULTS) {
    SCOPED_TRACE(row.name);
    const field_def *f = field(r, "d.Defaults", row.name);
    ASSERT_NE(f, nullptr);
    const zel_value &v = f->default_value;
    // Both output variables start with values that no row expects, so a reader that forgets to
    // write them is noticed. Starting at 0 would hide that for the many rows whose hi is 0.
    uint32_t hi = 12345;
    int32_t len = -7;
    switch (row.kind) {
      case INT: {
        EXPECT_EQ(v.i.low, row.low);
        EXPECT_EQ(v.i.hi, row.hi);
        static const char zeros[8] = {};
        // The integer takes the first eight bytes, low and hi. The eight bytes after it must be
        // zero, so that nothing left from filling in another member of the value remains there.
        EXPECT_EQ(std::memcmp(reinterpret_cast<const char *>(&v) + 8, zeros, 8), 0);
        EXPECT_EQ(zel_rmessage_integer(m.get(), row.name, 0, &hi), row.low);
        EXPECT_EQ(hi, row.hi);
        break;
      }
      case REAL:
        // Checked twice, first in the registry's table and then through the reader. same_real is
        // used because == would reject the NaN row and accept a zero with the wrong sign.
        EXPECT_TRUE(same_real(v.real, row.real)) << v.real << " vs " << row.real;
        EXPECT_TRUE(same_real(zel_rmessage_real(m.get(), row.name, 0), row.real));
        break;
      case BYTES: {
        // Holds for an empty default too: s_none and y_none must have a buffer with length 0, not
        // a null pointer.
        ASSERT_NE(v.s.buffer, nullptr);
        EXPECT_EQ(std::string(v.s.buffer, v.s.len), std::string(row.text, row.len));
        const char *text = zel_rmessage_string(m.get(), row.name, 0, &len);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(text, len), std::string(row.text, row.len));
        // The byte just past the reported length must be a terminator, so that C callers can use
        // the text as a string even though its length is reported separately.
        EXPECT_EQ(text[len], '\0');
        break;
      }
      case ENUM:
        // id is signed while the table keeps numbers in an unsigned column, hence the cast. An
        // enum default carries both the number and the name, and the reader must give back each of
        // them.
        EXPECT_EQ(v.e.id, static_cast<int32_t>(row.low));
        EXPECT_STREQ(v.e.name, row.text);
        EXPECT_EQ(zel_rmessage_integer(m.get(), row.name, 0, &hi), row.low);
        EXPECT_STREQ(zel_rmessage_string(m.get(), row.name, 0, nullptr), row.text);
        break;
    }
  }
}

}  // namespace

TEST(Register, EveryDefaultForm) {
  Registry r = fresh();
  // reg() overwrites its input after the call, so the string, bytes and enum-name defaults
  // compared next can only match if the registry made copies of its own.
  ASSERT_EQ(reg(r.get(), data("defaults.pb")), 0);
  expect_defaults(r.get());
}

TEST(Register, BoolDefaultIsTrueOnlyForTheTextTrue) {
  // protoc writes only "true" and "false"; other texts come from other writers.
  struct Case {
    const char *text;
    uint32_t low;
  };
  // The comparison is exact and case-sensitive: "True" and "1" do not count as true, and they do
  // not make registration fail either, they just give 0.
  constexpr Case cases[] = {{"true", 1}, {"True", 0}, {"1", 0}, {"false", 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    Registry r = fresh();
    // A FieldDescriptorProto written by hand: 1 is the name, 3 the number, 4 the label (1 is
    // optional), 5 the type and 7 the default text. Writing it directly allows texts that protoc
    // would refuse.
    const std::string b = Wire().bytes(1, "b").varint(3, 1).varint(4, 1).varint(5, TYPE_BOOL)
                              .bytes(7, c.text).str();
    const std::string set = set_of({file_proto("b.proto", "", {}, {Wire().bytes(1, "B").bytes(2, b).str()})});
    ASSERT_EQ(reg(r.get(), set), 0);
    // The file has an empty package, so the type's full name is just "B", without a dot in front.
    EXPECT_EQ(field(r.get(), "B", "b")->default_value.i.low, c.low);
  }
}

// Under a locale whose decimal point is a comma, reals still read as protoc
// wrote them. Skipped when no such locale can be had: the build makes
// de_DE.UTF-8 under ZEL_TEST_BINARY_DATA/locale when it can.
TEST(Register, DefaultsIgnoreTheProcessLocale) {
  // setlocale returns a pointer to storage that later calls may overwrite, so the name is copied
  // before any other locale is tried.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  const char *names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"};
  bool comma = false;
  // The first round tries the locales installed on the system. The second points LOCPATH at the
  // directory made by the build and tries the same names again.
  for (int attempt = 0; attempt < 2 && !comma; ++attempt) {
    if (attempt == 1) setenv("LOCPATH", ZEL_TEST_BINARY_DATA "/locale", 1);
    for (const char *name : names) {
      // A successful setlocale is not enough; the locale must really use a comma, or the test
      // would pass without testing anything.
      if (std::setlocale(LC_ALL, name) != nullptr && std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
        comma = true;
        break;
      }
    }
  }
  if (!comma) {
    unsetenv("LOCPATH");
    GTEST_SKIP() << "no locale with a decimal comma is installed";
  }
  // The locale is in force: the C library reads "2.5" as 2.
  EXPECT_EQ(std::strtod("2.5", nullptr), 2.0);
  Registry r = fresh();
  // The result is kept and asserted only after the locale and LOCPATH are restored. An ASSERT here
  // would return early on failure and leave the comma locale in force for the tests that run later
  // in this process.
  const int32_t rc = reg(r.get(), data("defaults.pb"));
  std::setlocale(LC_ALL, saved.c_str());
  unsetenv("LOCPATH");
  ASSERT_EQ(rc, 0);
  // Runs under the restored locale, so only the parsing during registration happened with the
  // decimal comma.
  expect_defaults(r.get());
}

#ifdef ZEL_HAVE_LIBPROTOBUF
namespace pb = google::protobuf;

namespace {

// Sets a singular field of a libprotobuf message to its default value, so
// that it goes on the wire.
void set_to_default(pb::Message *message, const pb::FieldDescriptor *f) {
  const pb::Reflection *reflection = message->GetReflection();
  switch (f->cpp_type()) {
    case pb::FieldDescriptor::CPPTYPE_INT32: reflection->SetInt32(message, f, f->default_value_int32()); break;
    case pb::FieldDescriptor::CPPTYPE_INT64: reflection->SetInt64(message, f, f->default_value_int64()); break;
    case pb::FieldDescriptor::CPPTYPE_UINT32: reflection->SetUInt32(message, f, f->default_value_uint32()); break;
    case pb::FieldDescriptor::CPPTYPE_UINT64: reflection->SetUInt64(message, f, f->default_value_uint64()); break;
    case pb::FieldDescriptor::CPPTYPE_DOUBLE: reflection->SetDouble(message, f, f->default_value_double()); break;
    case pb::FieldDescriptor::CPPTYPE_FLOAT: reflection->SetFloat(message, f, f->default_value_float()); break;
    case pb::FieldDescriptor::CPPTYPE_BOOL: reflection->SetBool(message, f, f->default_value_bool()); break;
    case pb::FieldDescriptor::CPPTYPE_ENUM: reflection->SetEnum(message, f, f->default_value_enum()); break;
    case pb::FieldDescriptor::CPPTYPE_STRING: reflection->SetString(message, f, f->default_value_string()); break;
    default: break;
  }
}

// A pool of libprotobuf built from a serialized set.
struct Reference {
  // Owns the descriptors that its Find calls return, so the Reference has to live as long as those
  // pointers are used.
  pb::DescriptorPool pool;
  explicit Reference(const std::string &bytes) {
    pb::FileDescriptorSet set;
    // EXPECT is used because gtest's ASSERT macros contain a return and cannot stand in a
    // constructor. BuildFile needs each file's imports to be in the pool already, so the set must
    // list imported files first, the order protoc writes.
    EXPECT_TRUE(set.ParseFromString(bytes));
    for (const pb::FileDescriptorProto &file : set.file()) EXPECT_NE(pool.BuildFile(file), nullptr);
  }
};

}  // namespace

// A default must read exactly as the same value sent on the wire. libprotobuf
// sets every field to its default and serializes; zel reads those bytes and
// an empty message of the type, and the two must agree.
TEST(Register, DefaultsReadAsTheSameValueOnTheWire) {
  const std::string bytes = data("defaults.pb");
  Reference ref(bytes);
  const pb::Descriptor *type = ref.pool.FindMessageTypeByName("d.Defaults");
  ASSERT_NE(type, nullptr);
  pb::DynamicMessageFactory factory;
  std::unique_ptr<pb::Message> message(factory.GetPrototype(type)->New());
  for (int i = 0; i < type->field_count(); ++i) {
    const pb::FieldDescriptor *f = type->field(i);
    if (f->is_repeated()) continue;
    set_to_default(message.get(), f);
  }
  const std::string wire = message->SerializeAsString();

  Registry r = fresh();
  ASSERT_EQ(reg(r.get(), bytes), 0);
  zel_slice sent = slice_of(wire), none{nullptr, 0};
  Message on_wire(zel_rmessage_new(r.get(), "d.Defaults", &sent));
  Message absent(zel_rmessage_new(r.get(), "d.Defaults", &none));
  ASSERT_NE(on_wire, nullptr);
  ASSERT_NE(absent, nullptr);
  for (int i = 0; i < type->field_count(); ++i) {
    const pb::FieldDescriptor *f = type->field(i);
    if (f->is_repeated()) continue;
    const char *name = f->name().c_str();
    SCOPED_TRACE(name);
    ASSERT_EQ(zel_rmessage_size(on_wire.get(), name), 1);
    ASSERT_EQ(zel_rmessage_size(absent.get(), name), 0);
    switch (f->cpp_type()) {
      case pb::FieldDescriptor::CPPTYPE_DOUBLE:
      case pb::FieldDescriptor::CPPTYPE_FLOAT:
        EXPECT_TRUE(same_real(zel_rmessage_real(on_wire.get(), name, 0), zel_rmessage_real(absent.get(), name, 0)));
        break;
      case pb::FieldDescriptor::CPPTYPE_STRING:
      case pb::FieldDescriptor::CPPTYPE_ENUM: {
        int32_t a = 0, b = 0;
        const char *x = zel_rmessage_string(on_wire.get(), name, 0, &a);
        const char *y = zel_rmessage_string(absent.get(), name, 0, &b);
        EXPECT_EQ(std::string(x, a), std::string(y, b));
        if (f->cpp_type() == pb::FieldDescriptor::CPPTYPE_ENUM) {
          EXPECT_EQ(zel_rmessage_integer(on_wire.get(), name, 0, nullptr),
                    zel_rmessage_integer(absent.get(), name, 0, nullptr));
        }
        break;
      }
      default: {
        uint32_t hi_wire = 0, hi_default = 0;
        EXPECT_EQ(zel_rmessage_integer(on_wire.get(), name, 0, &hi_wire),
                  zel_rmessage_integer(absent.get(), name, 0, &hi_default));
        EXPECT_EQ(hi_wire, hi_default);
      }
    }
  }
}
#endif

namespace {

// The API type code a field of descriptor type `type` reports.
int32_t code_of(int type, bool repeated) {
  // Indexed by descriptor type number, 1 to 18. Slot 0 is no type and slot 10 is the group type;
  // both give 0. For example type 13, uint32, gives ZEL_TYPE_UINT and type 18, sint64, gives
  // ZEL_TYPE_INT64. There is no range check, so the caller must pass a number from 0 to 18.
  constexpr int32_t codes[] = {0,  ZEL_TYPE_REAL, ZEL_TYPE_REAL, ZEL_TYPE_INT64, ZEL_TYPE_UINT,
                               ZEL_TYPE_INT, ZEL_TYPE_FIXED64, ZEL_TYPE_FIXED32, ZEL_TYPE_BOOL,
                               ZEL_TYPE_STRING, 0, ZEL_TYPE_MESSAGE, ZEL_TYPE_BYTES, ZEL_TYPE_UINT,
                               ZEL_TYPE_ENUM, ZEL_TYPE_FIXED32, ZEL_TYPE_FIXED64, ZEL_TYPE_INT,
                               ZEL_TYPE_INT64};
  const int32_t code = codes[type];
  // The repeated flag is added only to a real code. A repeated group stays 0, rather than becoming
  // the flag with no type in it.
  return code != 0 && repeated ? code | ZEL_TYPE_REPEATED : code;
}

// Goes through a decoded file and asks the registry about each message and field it finds,
// counting as it goes. The counters take in nested messages, so they can be compared with totals
// gathered in another way.
struct Walk {
  zel_registry *r;
  int messages = 0;
  int fields = 0;
  // m is a message descriptor that was read as data, and scope is the full name of its parent or
  // the package. The type must be registered before the walk starts. The checks are EXPECTs, so
  // one mismatch does not stop the walk or spoil the counts.
  void message(zel_rmessage *m, const std::string &scope) {
    const std::string full = scope.empty() ? zel_rmessage_string(m, "name", 0, nullptr)
                                           : scope + "." + zel_rmessage_string(m, "name", 0, nullptr);
    ++messages;
    EXPECT_EQ(zel_type(r, full.c_str(), nullptr, nullptr), -1) << full;
    for (int32_t i = 0; i < zel_rmessage_size(m, "field"); ++i) {
      zel_rmessage *f = zel_rmessage_message(m, "field", i);
      const char *name = zel_rmessage_string(f, "name", 0, nullptr);
      const int type = static_cast<int>(zel_rmessage_integer(f, "type", 0, nullptr));
      // Label 3 is repeated in the descriptor schema.
      const bool repeated = zel_rmessage_integer(f, "label", 0, nullptr) == 3;
      const char *ref = nullptr;
      EXPECT_EQ(zel_type(r, full.c_str(), name, &ref), code_of(type, repeated)) << full << "." << name;
      if (type == TYPE_MESSAGE || type == TYPE_ENUM) {
        // The descriptor writes references with a leading dot, as in ".a.B", while the registry
        // reports them without it; the + 1 skips the dot. Only message and enum fields have a type
        // name.
        EXPECT_STREQ(ref, zel_rmessage_string(f, "type_name", 0, nullptr) + 1) << full << "." << name;
      }
      ++fields;
    }
    for (int32_t i = 0; i < zel_rmessage_size(m, "nested_type"); ++i)
      message(zel_rmessage_message(m, "nested_type", i), full);
  }
};

}  // namespace

// protoc's own descriptor.proto: decoded against the built-in schema and then
// registered, every message and field is found with its type code.
TEST(Register, ProtocsOwnDescriptorSchema) {
  const std::string bytes = data("descriptor.pb");
  Registry r = fresh();
  zel_slice s = slice_of(bytes);
  // Decoded while only the built-in schema is known. The walk reads this same message again after
  // the registration below has added to those very types.
  Message set(zel_rmessage_new(r.get(), "google.protobuf.FileDescriptorSet", &s));
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(zel_rmessage_size(set.get(), "file"), 1);
  zel_rmessage *file = zel_rmessage_message(set.get(), "file", 0);
  EXPECT_STREQ(zel_rmessage_string(file, "name", 0, nullptr), "google/protobuf/descriptor.proto");
  EXPECT_STREQ(zel_rmessage_string(file, "package", 0, nullptr), "google.protobuf");

  // The set describes types that the registry already has, so this call must extend the built-in
  // types with the fields they lack and not fail.
  ASSERT_EQ(reg(r.get(), bytes), 0);
  Walk walk{r.get()};
  // Only the top-level messages are listed here; Walk reaches the nested ones itself.
  for (int32_t i = 0; i < zel_rmessage_size(file, "message_type"); ++i)
    walk.message(zel_rmessage_message(file, "message_type", i), "google.protobuf");
  // Fields the built-in schema lacks are there now.
  EXPECT_EQ(zel_type(r.get(), "google.protobuf.FieldDescriptorProto", "json_name", nullptr), ZEL_TYPE_STRING);
  EXPECT_EQ(zel_enum_id(r.get(), "google.protobuf.FieldDescriptorProto.Type", "TYPE_SINT64"), 18);

#ifdef ZEL_HAVE_LIBPROTOBUF
  // libprotobuf counts the same messages and fields, and agrees on each.
  Reference ref(bytes);
  const pb::FileDescriptor *fd = ref.pool.FindFileByName("google/protobuf/descriptor.proto");
  ASSERT_NE(fd, nullptr);
  int messages = 0, fields = 0;
  // An explicit stack in place of recursion. The order in which messages come off it does not
  // matter, as only totals and independent checks depend on it.
  std::vector<const pb::Descriptor *> todo;
  for (int i = 0; i < fd->message_type_count(); ++i) todo.push_back(fd->message_type(i));
  while (!todo.empty()) {
    const pb::Descriptor *d = todo.back();
    todo.pop_back();
    ++messages;
    for (int i = 0; i < d->nested_type_count(); ++i) todo.push_back(d->nested_type(i));
    for (int i = 0; i < d->field_count(); ++i) {
      const pb::FieldDescriptor *f = d->field(i);
      ++fields;
      EXPECT_EQ(zel_type(r.get(), d->full_name().c_str(), f->name().c_str(), nullptr),
                code_of(f->type(), f->is_repeated()))
          << f->full_name();
    }
  }
  // The walk's list came from zel's own decoding, so a message or field lost there would not be
  // missed by the walk itself. The separate count from libprotobuf would show it.
  EXPECT_EQ(walk.messages, messages);
  EXPECT_EQ(walk.fields, fields);
#endif
}

TEST(Register, ExtensionsAreFoundByNumberUnderQualifiedNames) {
  Registry r = fresh();
  // ext_user.pb extends a type from the first file, so the extension has to be attached to a type
  // declared in another file.
  ASSERT_EQ(reg(r.get(), data("extensions.pb") + data("ext_user.pb")), 0);
  struct Case {
    const char *type;
    const char *name;
    int32_t number;
    int32_t code;
  };
  // An extension is named after the place that declares it, not the type it extends:
  // ext.Holder.inside is declared within the message Holder, and user.mode takes the package of
  // its own file. Numbers belong to the extended type, which is why 100 and 101 appear under both
  // Host and Other.
  constexpr Case cases[] = {
      {"ext.Host", "ext.file_level", 100, ZEL_TYPE_INT},
      {"ext.Host", "ext.again", 101, ZEL_TYPE_MESSAGE},
      {"ext.Host", "ext.Holder.inside", 102, ZEL_TYPE_STRING},
      {"ext.Host", "user.mode", 110, ZEL_TYPE_ENUM},
      {"ext.Other", "ext.other_level", 100, ZEL_TYPE_STRING},
      {"ext.Other", "ext.Holder.inside_other", 101, ZEL_TYPE_INT | ZEL_TYPE_REPEATED},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(zel_type(r.get(), c.type, c.name, nullptr), c.code);
    message_def *m = _zelP_get_message(r.get(), c.type);
    ASSERT_NE(m, nullptr);
    // The name lookup went through zel_type; this one goes by number. Both have to lead to the
    // same field, since decoding starts from numbers.
    auto *f = static_cast<const field_def *>(_zelM_ip_query(m->by_number, c.number));
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->name, c.name);
  }
  // The extension from a dependent file, with its enum default resolved.
  const field_def *mode = field(r.get(), "ext.Host", "user.mode");
  EXPECT_EQ(mode->default_value.e.id, 1);
  EXPECT_STREQ(mode->default_value.e.name, "ON");
  // Compares pointers: the field must refer to the registry's own enum object, not to a separate
  // one of the same name.
  EXPECT_EQ(mode->enum_type, _zelP_get_enum(r.get(), "user.Mode"));

  const std::string bytes =
      Wire().varint(1, 5).varint(100, 7).message(101, Wire().varint(1, 9)).bytes(102, "x").varint(110, 0).str();
  zel_slice s = slice_of(bytes);
  Message host(zel_rmessage_new(r.get(), "ext.Host", &s));
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(zel_rmessage_integer(host.get(), "id", 0, nullptr), 5u);
  EXPECT_EQ(zel_rmessage_integer(host.get(), "ext.file_level", 0, nullptr), 7u);
  EXPECT_EQ(zel_rmessage_integer(zel_rmessage_message(host.get(), "ext.again", 0), "id", 0, nullptr), 9u);
  EXPECT_STREQ(zel_rmessage_string(host.get(), "ext.Holder.inside", 0, nullptr), "x");
  // The number 0 was sent explicitly and must read as OFF. Were the value lost, the default
  // checked above, ON, would appear instead.
  EXPECT_STREQ(zel_rmessage_string(host.get(), "user.mode", 0, nullptr), "OFF");
  EXPECT_STREQ(zel_error(r.get()), "");
}

// References that protoc would not write: no leading dot, an empty name, a
// type nobody registered, an extendee nobody registered.
TEST(Register, UnusualReferencesRegisterSafely) {
  Registry r = fresh();
  // The import is met by an earlier call here, not by a file in the same set.
  ASSERT_EQ(reg(r.get(), data("base.pb")), 0);
  const std::string set = set_of({file_proto(
      "odd.proto", "odd", {"base.proto"},
      {message_proto("O", {{"undotted", 1, 1, TYPE_MESSAGE, "base.Base", ""},
                           {"empty", 2, 1, TYPE_MESSAGE, "", ""},
                           {"missing", 3, 1, TYPE_MESSAGE, ".no.Such", ""},
                           {"missing_enum", 4, 1, TYPE_ENUM, ".no.Enum", ""},
                           {"dotted_enum", 5, 1, TYPE_ENUM, ".base.Color", ""}})},
      {{"stray", 50, 1, TYPE_INT32, "", ".far.Away"}, {"bare", 51, 1, TYPE_INT32, "", "odd.O"}})});
  // A reference that cannot be resolved does not make the call fail; the field is registered with
  // a null type.
  ASSERT_EQ(reg(r.get(), set), 0);

  // "base.Base" without its leading dot is resolved as a full name and gives the same type object
  // that a dotted reference would.
  EXPECT_EQ(field(r.get(), "odd.O", "undotted")->message_type,
            _zelP_get_message(r.get(), "base.Base"));
  EXPECT_EQ(field(r.get(), "odd.O", "empty")->message_type, nullptr);
  EXPECT_EQ(field(r.get(), "odd.O", "missing")->message_type, nullptr);
  const field_def *missing_enum = field(r.get(), "odd.O", "missing_enum");
  EXPECT_EQ(missing_enum->enum_type, nullptr);
  // Without an enum there is no first value to take as the default, so the number is 0 and the
  // name is null.
  EXPECT_EQ(missing_enum->default_value.e.id, 0);
  EXPECT_EQ(missing_enum->default_value.e.name, nullptr);
  // This field declares no default, so the enum's first value is used; its number here is 1, not
  // 0.
  EXPECT_EQ(field(r.get(), "odd.O", "dotted_enum")->default_value.e.id, 1);

  // The unregistered extendee now exists, under a name of its own.
  EXPECT_EQ(zel_type(r.get(), "far.Away", "odd.stray", nullptr), ZEL_TYPE_INT);
  // The extendee was written "odd.O", without a dot, and the extension still lands on the type
  // declared in this same file. Its name gets the file's package, as in odd.bare.
  EXPECT_EQ(zel_type(r.get(), "odd.O", "odd.bare", nullptr), ZEL_TYPE_INT);
  message_def *far = _zelP_get_message(r.get(), "far.Away");
  ASSERT_NE(far, nullptr);
  EXPECT_NE(_zelM_ip_query(far->by_number, 50), nullptr);

  // Fields whose type is unknown read safely.
  const std::string bytes = Wire().message(3, Wire().varint(1, 1)).varint(4, 2).str();
  zel_slice s = slice_of(bytes);
  Message m(zel_rmessage_new(r.get(), "odd.O", &s));
  ASSERT_NE(m, nullptr);
  // An enum field without its enum type still gives the number that was sent. The bytes also hold
  // a value for field 3, whose message type is unknown, and that must not stop the message from
  // being opened.
  EXPECT_EQ(zel_rmessage_integer(m.get(), "missing_enum", 0, nullptr), 2u);
}

// Sizes beyond the fixed temporary buffers: more files than its file list
// holds (registered in reverse order, one per pass), an enum with more values
// than its item table, a full name and a bytes default longer than the join
// and unescape buffers.
TEST(Register, LargeSetsUseTheCountedFallbacks) {
  std::vector<std::string> files;
  constexpr int kFiles = 20;
  // Lists f19 first and f0 last, with each file importing the one numbered just below it. Every
  // import except that of f0, which has none, therefore points to a file further on in the set.
  for (int i = kFiles - 1; i >= 0; --i) {
    std::vector<std::string> deps;
    if (i > 0) deps.push_back("f" + std::to_string(i - 1) + ".proto");
    files.push_back(file_proto("f" + std::to_string(i) + ".proto", "chain", deps,
                               {message_proto("T" + std::to_string(i), {})}));
  }
  const std::string package(300, 'p');
  // The expected value has 300 bytes, 200 letters and 100 newlines. Its escaped form below has 400
  // characters, because each newline is written as a backslash and an n.
  const std::string long_bytes = std::string(200, 'a') + std::string(100, '\n');
  std::string escaped = std::string(200, 'a');
  for (int i = 0; i < 100; ++i) escaped += "\\n";
  Wire values;
  values.bytes(1, "Big");
  // Forty values, V0 to V39, each numbered like its name, so the last one can be checked by its
  // number.
  for (int i = 0; i < 40; ++i) values.bytes(2, Wire().bytes(1, "V" + std::to_string(i)).varint(2, i).str());
  const std::string long_field = Wire().bytes(1, "blob").varint(3, 1).varint(4, 1).varint(5, TYPE_BYTES)
                                     .bytes(7, escaped).str();
  // In a FileDescriptorProto 1 is the name, 2 the package, 4 a message type and 5 an enum type.
  files.push_back(Wire().bytes(1, "big.proto").bytes(2, package).bytes(5, values.str())
                      .bytes(4, Wire().bytes(1, "L").bytes(2, long_field).str()).str());

  Registry r = fresh();
  ASSERT_EQ(reg(r.get(), set_of(files)), 0);
  for (int i = 0; i < kFiles; ++i)
    EXPECT_EQ(zel_type(r.get(), ("chain.T" + std::to_string(i)).c_str(), nullptr, nullptr), -1) << i;
  // The last value is the one that would be missing if the list were cut off at the size of a
  // fixed table. The 300-letter package makes the full name long as well.
  EXPECT_EQ(zel_enum_id(r.get(), (package + ".Big").c_str(), "V39"), 39);
  const field_def *blob = field(r.get(), (package + ".L").c_str(), "blob");
  ASSERT_NE(blob, nullptr);
  EXPECT_EQ(std::string(blob->default_value.s.buffer, blob->default_value.s.len), long_bytes);
}

// ---- misuse, presence, packed labels, failure details ----

TEST(Register, NullRegistryOrSliceFails) {
  const std::string bytes = data("base.pb");
  zel_slice s = slice_of(bytes);
  // There is no registry to hold an error text, so the return value is the only signal.
  EXPECT_EQ(zel_register(nullptr, &s), 1);
  EXPECT_EQ(zel_register(nullptr, nullptr), 1);
  Registry r = fresh();
  // A null slice gives the text for an empty set, while a null buffer that claims five bytes gives
  // the text for bytes that do not open.
  EXPECT_EQ(zel_register(r.get(), nullptr), 1);
  EXPECT_STREQ(zel_error(r.get()), "register empty");
  zel_slice no_buffer{nullptr, 5};
  EXPECT_EQ(zel_register(r.get(), &no_buffer), 1);
  EXPECT_STREQ(zel_error(r.get()), "register open google.protobuf.FileDescriptorSet fail");
  EXPECT_EQ(zel_register(r.get(), &s), 0);  // the registry still works
}

// Only numbers, bools and enums have a packed encoding: the option on a
// string, bytes or message field (which protoc refuses) leaves the declared
// label, so the writer and the patterns treat it as a plain repeated field.
TEST(Register, PackedLabelOnlyForPackableTypes) {
  struct Row {
    const char *name;
    int type;
    int label;  // descriptor label
    int32_t want;
  };
  // Each of these fields is written with packed set to true. The numeric, bool and enum ones
  // become FIELD_PACKED, even one_int, which is optional. The string, bytes and message ones keep
  // the label they declared: repeated, or optional for one_text.
  const Row rows[] = {
      {"ints", TYPE_INT32, 3, FIELD_PACKED},      {"reals", TYPE_DOUBLE, 3, FIELD_PACKED},
      {"flags", TYPE_BOOL, 3, FIELD_PACKED},      {"kinds", TYPE_ENUM, 3, FIELD_PACKED},
      {"wide", TYPE_SINT64, 3, FIELD_PACKED},     {"fixed", TYPE_SFIXED32, 3, FIELD_PACKED},
      {"texts", TYPE_STRING, 3, FIELD_REPEATED},  {"blobs", TYPE_BYTES, 3, FIELD_REPEATED},
      {"subs", TYPE_MESSAGE, 3, FIELD_REPEATED},  {"one_text", TYPE_STRING, 1, FIELD_OPTIONAL},
      {"one_int", TYPE_INT32, 1, FIELD_PACKED},
  };
  std::vector<FieldProto> fields;
  int number = 1;
  for (const Row &row : rows) {
    // Numbers are handed out in row order starting at 1, and the final 1 sets the packed option.
    // The type name is filled in afterwards for the two kinds that need one; the message field
    // refers to its own type.
    FieldProto f{row.name, number++, row.label, row.type, "", "", 1};
    if (row.type == TYPE_MESSAGE) f.type_name = ".pk.P";
    if (row.type == TYPE_ENUM) f.type_name = ".pk.K";
    fields.push_back(f);
  }
  Wire file;
  file.bytes(1, "pk.proto").bytes(2, "pk").bytes(4, message_proto("P", fields));
  // The enum that "kinds" refers to has to exist, or registration would leave a type-not-found
  // error and the check for an empty error text would fail.
  file.bytes(5, Wire().bytes(1, "K").bytes(2, Wire().bytes(1, "K0").varint(2, 0).str()).str());
  Registry r = fresh();
  ASSERT_EQ(reg(r.get(), set_of({file.str()})), 0);
  EXPECT_STREQ(zel_error(r.get()), "");
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    const field_def *f = field(r.get(), "pk.P", row.name);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->label, row.want);
  }
  // A repeated string marked packed writes and reads back as plain repeated.
  zel_wmessage *w = zel_wmessage_new(r.get(), "pk.P");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(zel_wmessage_string(w, "texts", "ab", 2), 0);
  EXPECT_EQ(zel_wmessage_string(w, "texts", "cd", 2), 0);
  zel_slice out{};
  zel_wmessage_buffer(w, &out);
  Message m(zel_rmessage_new(r.get(), "pk.P", &out));
  ASSERT_NE(m, nullptr);
  // Two elements show that each string was written as a field of its own. Written as one packed
  // block, they would not come back as two strings.
  EXPECT_EQ(zel_rmessage_size(m.get(), "texts"), 2);
  EXPECT_STREQ(zel_rmessage_string(m.get(), "texts", 1, nullptr), "cd");
  // The reader was opened on the slice the writer handed out, and the test does not own those
  // bytes, so the reader is released before the writer is deleted.
  m.reset();
  zel_wmessage_delete(w);
}

// A oneof member and a proto3 `optional` field (which protoc puts into a
// synthetic oneof of its own) track presence and keep their oneof index;
// plain proto3 fields do not.
// A file's syntax decides how its fields are written and read: in proto3
// repeated numbers are packed unless declared otherwise and singular fields
// outside a oneof (messages excepted) have no presence; map entries keep
// theirs. Enums of proto3 files are open, of proto2 files closed.
// libprotobuf's descriptors judge packing and presence.
TEST(Register, FileSyntaxGivesPackingPresenceAndEnumKind) {
  struct Row {
    const char *name;
    bool packed;
    bool presence;
  };
  const Row rows[] = {
      {"i", false, false},       {"s", false, false},        {"d", false, false},
      {"e", false, false},       {"b", false, false},        {"by", false, false},
      {"packed_default", true, false}, {"unpacked", false, false}, {"texts", false, false},
      {"child", false, true},    {"maybe", false, true},     {"p_i", false, true},
      {"p_s", false, true},      {"counts", false, false},
  };
  const std::string bytes = data("rules.pb");
  Registry r = fresh();
  ASSERT_EQ(reg(r.get(), bytes), 0);
#ifdef ZEL_HAVE_LIBPROTOBUF
  Reference ref(bytes);
  const pb::Descriptor *type = ref.pool.FindMessageTypeByName("rules.R");
  ASSERT_NE(type, nullptr);
#endif
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    zel_field_info info;
    ASSERT_EQ(zel_field_by_name(r.get(), "rules.R", row.name, &info), 1);
    EXPECT_EQ(info.packed != 0, row.packed);
    EXPECT_EQ(info.explicit_presence != 0, row.presence);
#ifdef ZEL_HAVE_LIBPROTOBUF
    const pb::FieldDescriptor *judge = type->FindFieldByName(row.name);
    ASSERT_NE(judge, nullptr);
    EXPECT_EQ(info.packed != 0, judge->is_packed());
    EXPECT_EQ(info.explicit_presence != 0, judge->has_presence());
#endif
  }
  zel_field_info key;
  ASSERT_EQ(zel_field_by_name(r.get(), "rules.R.CountsEntry", "value", &key), 1);
  EXPECT_EQ(key.explicit_presence, 1) << "a map entry writes its value whatever it holds";
  EXPECT_EQ(_zelP_get_message(r.get(), "rules.R")->edition, ZEL_EDITION_PROTO3);
  EXPECT_EQ(zel_enum_closed(r.get(), "rules.Open"), 0);
  ASSERT_EQ(reg(r.get(), data("bare.pb")), 0);
  EXPECT_EQ(zel_enum_closed(r.get(), "Closed"), 1);
  EXPECT_EQ(zel_enum_closed(r.get(), "NoSuchEnum"), -1);
  EXPECT_EQ(_zelP_get_message(r.get(), "Open")->edition, ZEL_EDITION_PROTO2);
}

// Extensions of a file without a package are extensions, named without a
// dot; one named after a field of the type it extends is kept under its
// fully qualified ".x", and each is read by number.
TEST(Register, ExtensionsOfAFileWithoutAPackageKeepTheirOwnNames) {
  Registry r = fresh();
  ASSERT_EQ(reg(r.get(), data("bare.pb")), 0);
  struct Row {
    int32_t number;
    const char *name;
    bool extension;
  };
  const Row rows[] = {{1, "x", false}, {13, "bare", true}, {14, ".x", true}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.number);
    zel_field_info info;
    ASSERT_EQ(zel_field_by_number(r.get(), "Open", row.number, &info), 1);
    EXPECT_STREQ(info.name, row.name);
    EXPECT_EQ(info.is_extension != 0, row.extension);
  }
  const std::string message = Wire().varint(1, 1).varint(13, 128).varint(14, 5).str();
  zel_slice in{const_cast<char *>(message.data()), static_cast<int32_t>(message.size())};
  zel_rmessage *m = zel_rmessage_new(r.get(), "Open", &in);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(zel_rmessage_integer(m, "x", 0, nullptr), 1u);
  EXPECT_EQ(zel_rmessage_integer(m, "bare", 0, nullptr), 128u);
  EXPECT_EQ(zel_rmessage_integer(m, ".x", 0, nullptr), 5u);
  char text[64];
  zel_rmessage_print(m, text, sizeof text);
  EXPECT_STREQ(text, "x: 1\n[bare]: 128\n[x]: 5\n") << "as protoc --decode prints it";
  zel_rmessage_delete(m);
}

// A oneof member and a proto3 `optional` field (which protoc puts into a
// synthetic oneof of its own) track presence and keep their oneof index;
// plain proto3 fields do not.
TEST(Register, OneofMembersAndProto3OptionalFieldsTrackPresence) {
  struct Row {
    const char *name;
    int32_t oneof_index;
    bool presence;
  };
  // protoc orders the oneofs: choice 0, then the synthetic _maybe 1, _note 2.
  const Row rows[] = {
      {"plain", -1, false}, {"maybe", 1, true},  {"real", 0, true},
      {"raw", 0, true},     {"note", 2, true},   {"many", -1, false},
  };
  const std::string bytes = data("hostile/presence.pb");
  Registry r = fresh();
  ASSERT_EQ(reg(r.get(), bytes), 0);
#ifdef ZEL_HAVE_LIBPROTOBUF
  Reference ref(bytes);
  const pb::Descriptor *type = ref.pool.FindMessageTypeByName("presence.P");
  ASSERT_NE(type, nullptr);
#endif
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    const field_def *f = field(r.get(), "presence.P", row.name);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->oneof_index, row.oneof_index);
    EXPECT_EQ(f->explicit_presence, row.presence);
#ifdef ZEL_HAVE_LIBPROTOBUF
    const pb::FieldDescriptor *judge = type->FindFieldByName(row.name);
    ASSERT_NE(judge, nullptr);
    // explicit_presence is expected to be false for repeated fields, so the comparison leaves them
    // out explicitly.
    EXPECT_EQ(f->explicit_presence, judge->has_presence() && !judge->is_repeated());
    // containing_oneof also reports the synthetic oneof of an optional field, and that is the
    // index the registry keeps.
    const pb::OneofDescriptor *oneof = judge->containing_oneof();
    EXPECT_EQ(f->oneof_index, oneof != nullptr ? oneof->index() : -1);
#endif
  }
  // Hand-made: a negative oneof index is no oneof.
  const std::string neg = set_of({file_proto("n.proto", "n", {}, {Wire().bytes(1, "N").bytes(2,
      Wire().bytes(1, "x").varint(3, 1).varint(4, 1).varint(5, TYPE_INT32).varint(9, static_cast<uint64_t>(-2)).str()).str()})});
  // Field 9 of the descriptor is oneof_index. The -2 is written as a 64-bit varint, the wire form
  // of a negative int32. The index must be stored as -1, not -2, so one value stands for having no
  // oneof.
  ASSERT_EQ(reg(r.get(), neg), 0);
  EXPECT_EQ(field(r.get(), "n.N", "x")->oneof_index, -1);
  EXPECT_FALSE(field(r.get(), "n.N", "x")->explicit_presence);
}

// Failures name their subject in zel_error_detail while zel_error keeps its
// text. The common case: a set protoc wrote without --include_imports.
TEST(Register, FailureDetailsNameTheMissingFileOrType) {
  struct Case {
    const char *what;
    std::string set;
    int32_t result;
    const char *error;
    const char *detail;
  };
  const std::string cycle =
      set_of({file_proto("x.proto", "x", {"y.proto"}, {message_proto("X", {})}),
              file_proto("y.proto", "y", {"x.proto"}, {message_proto("Y", {})})});
  const std::string unresolved = set_of({file_proto(
      "u.proto", "u", {}, {message_proto("U", {{"gone", 1, 1, TYPE_MESSAGE, ".no.Such", ""}})})});
  const Case cases[] = {
      {"protoc without --include_imports", data("top.pb"), 1, "register dependency error",
       "register dependency error: top.proto imports base.proto, which is neither registered "
       "nor in the set"},
      {"a file missing for two", data("middle.pb") + data("top.pb") + data("nopkg.pb"), 1,
       "register dependency error",
       "register dependency error: middle.proto imports base.proto, which is neither registered "
       "nor in the set"},
      {"cycle", cycle, 1, "register dependency error",
       "register dependency error: y.proto imports x.proto, which depends on it in turn (a "
       "dependency cycle)"},
      {"the first failure is reported, after a soft error of a later file",
       data("top.pb") + unresolved, 1, "register dependency error",
       "register dependency error: top.proto imports base.proto, which is neither registered "
       "nor in the set"},
      {"type not found (registered all the same)", unresolved, 0, "register type not found",
       "register type not found: field u.U.gone of u.proto refers to type no.Such, which is not "
       "registered"},
      {"null slice", "", 1, "register empty", "register empty"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Registry r = fresh();
    EXPECT_EQ(reg(r.get(), c.set), c.result);
    EXPECT_STREQ(zel_error_detail(r.get()), c.detail);
    EXPECT_STREQ(zel_error(r.get()), c.error);  // still pending after the detail
    Registry again = fresh();
    EXPECT_EQ(reg(again.get(), c.set), c.result);
    EXPECT_STREQ(zel_error(again.get()), c.error);
  }
}

// ---- hostile schemas ----

// A set that redeclares the descriptor schema's own types cannot retype
// them: the built-in fields stay, the next set registers and reads as usual.
TEST(Register, RedeclaredDescriptorTypesKeepTheBuiltInFields) {
  for (const char *name : {"hostile/override.pb", "hostile/override_all.pb"}) {
    SCOPED_TRACE(name);
    Registry r = fresh();
    const char *ref = nullptr;
    ASSERT_EQ(reg(r.get(), data(name)), 0);
    EXPECT_EQ(zel_type(r.get(), "google.protobuf.DescriptorProto", "field", &ref),
              ZEL_TYPE_MESSAGE | ZEL_TYPE_REPEATED);
    EXPECT_STREQ(ref, "google.protobuf.FieldDescriptorProto");
    // pad1 comes from the set. New fields with free names and numbers are added to a built-in
    // type; only a clash with an existing field is turned away.
    EXPECT_EQ(zel_type(r.get(), "google.protobuf.DescriptorProto", "pad1", nullptr), ZEL_TYPE_INT);
    EXPECT_EQ(zel_type(r.get(), "google.protobuf.FieldDescriptorProto", "number", nullptr), ZEL_TYPE_INT);
    EXPECT_EQ(zel_type(r.get(), "google.protobuf.FileDescriptorSet", "file", &ref),
              ZEL_TYPE_MESSAGE | ZEL_TYPE_REPEATED);
    EXPECT_EQ(zel_type(r.get(), "google.protobuf.FieldOptions", "packed", nullptr), ZEL_TYPE_BOOL);
    // A field of a new name but a taken number is left out.
    EXPECT_EQ(zel_type(r.get(), "google.protobuf.FileDescriptorProto", "package_renumbered", nullptr), 0);

    // The next registrations decode with the built-in schema.
    ASSERT_EQ(reg(r.get(), data("top_all.pb")), 0);
    ASSERT_EQ(reg(r.get(), data("defaults.pb")), 0);
    ASSERT_EQ(reg(r.get(), data("nested.pb")), 0);
    EXPECT_EQ(zel_type(r.get(), "top.Top", "m", &ref), ZEL_TYPE_MESSAGE);
    EXPECT_STREQ(ref, "mid.Middle");
    EXPECT_EQ(field(r.get(), "d.Defaults", "packed_ints")->label, FIELD_PACKED);
    EXPECT_EQ(zel_enum_id(r.get(), "a.b.M.N.E", "E_SECOND"), 4);
    const std::string bytes = Wire().message(1, Wire().varint(1, 4)).varint(2, 8).str();
    zel_slice s = slice_of(bytes);
    Message m(zel_rmessage_new(r.get(), "a.b.M", &s));
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(zel_rmessage_string(zel_rmessage_message(m.get(), "n", 0), "e", 0, nullptr),
                 "E_SECOND");
    // And a set read as a message: its fields are messages, not integers.
    const std::string set = data("nested.pb");
    zel_slice ss = slice_of(set);
    Message decoded(zel_rmessage_new(r.get(), "google.protobuf.FileDescriptorSet", &ss));
    ASSERT_NE(decoded, nullptr);
    zel_rmessage *file = zel_rmessage_message(decoded.get(), "file", 0);
    zel_rmessage *type = zel_rmessage_message(file, "message_type", 0);
    // If the "field" entry had been retyped as an integer, no nested message would come back here.
    ASSERT_NE(zel_rmessage_message(type, "field", 0), nullptr);
    EXPECT_STREQ(zel_rmessage_string(zel_rmessage_message(type, "field", 0), "name", 0, nullptr), "n");
  }
}

// Every field of the built-in descriptor schema redeclared by a set as other
// kinds: under its own name and number, its name with a new number, and a
// new name on its number, beside a padding field. Registration keeps every
// built-in field, and the next set registers and reads as usual.
TEST(Register, NoSetRetypesABuiltInField) {
  struct Builtin {
    std::string type, name;
    int number;
    int32_t code;
    std::string ref;
  };
  std::vector<Builtin> builtins;
  {
    Registry base = fresh();
    const char *key = nullptr;
    for (void *value = _zelM_sp_next(base->messages, &key); key != nullptr;
         value = _zelM_sp_next(base->messages, &key)) {
      const auto *m = static_cast<const message_def *>(value);
      const char *field_key = nullptr;
      for (void *f = _zelM_sp_next(m->by_name, &field_key); field_key != nullptr;
           f = _zelM_sp_next(m->by_name, &field_key)) {
        const auto *def = static_cast<const field_def *>(f);
        const char *ref = "";
        const int32_t code = zel_type(base.get(), key, def->name, &ref);
        builtins.push_back({key, def->name, def->number, code, ref});
      }
    }
  }
  ASSERT_EQ(builtins.size(), 80u);
  struct Kind {
    int label, type;
    const char *type_name;
    int packed;
  };
  const Kind kinds[] = {{1, TYPE_INT32, "", -1},
                        {3, TYPE_STRING, "", -1},
                        {3, TYPE_MESSAGE, ".google.protobuf.FileDescriptorSet", -1},
                        {1, TYPE_BYTES, "", -1},
                        {3, TYPE_DOUBLE, "", 1}};
  const std::string next_set = data("nested.pb");
  const std::string message_bytes = Wire().message(1, Wire().varint(1, 4)).varint(2, 8).str();
  int sets = 0;
  for (const Builtin &b : builtins) {
    // The type's path below the package, innermost last.
    std::vector<std::string> path;
    std::string rest = b.type.substr(std::strlen("google.protobuf."));
    for (size_t dot; (dot = rest.find('.')) != std::string::npos; rest = rest.substr(dot + 1))
      path.push_back(rest.substr(0, dot));
    path.push_back(rest);
    for (const Kind &k : kinds) {
      for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(b.type + "." + b.name + " as type " + std::to_string(k.type) + ", variant " +
                     std::to_string(variant));
        const std::string name = variant == 2 ? "x_" + b.name : b.name;
        const int number = variant == 1 ? 300 : b.number;
        std::string inner = message_proto(path.back(), {{"pad1", 101, 1, TYPE_INT32, "", ""},
                                                        {name, number, k.label, k.type, k.type_name, "", k.packed}});
        for (size_t i = path.size() - 1; i-- > 0;)
          inner = Wire().bytes(1, path[i]).bytes(3, inner).str();
        const std::string set = set_of({Wire().bytes(1, "o.proto").bytes(2, "google.protobuf").bytes(4, inner).str()});
        Registry r = fresh();
        ASSERT_EQ(reg(r.get(), set), 0);
        const char *ref = "";
        ASSERT_EQ(zel_type(r.get(), b.type.c_str(), b.name.c_str(), &ref), b.code);
        ASSERT_EQ(std::string(ref), b.ref);
        ASSERT_EQ(reg(r.get(), next_set), 0);
        ASSERT_EQ(zel_type(r.get(), "a.b.M", "n", nullptr), ZEL_TYPE_MESSAGE);
        zel_slice s = slice_of(message_bytes);
        Message m(zel_rmessage_new(r.get(), "a.b.M", &s));
        ASSERT_NE(m, nullptr);
        ASSERT_STREQ(zel_rmessage_string(zel_rmessage_message(m.get(), "n", 0), "e", 0, nullptr),
                     "E_SECOND");
        ++sets;
      }
    }
  }
  EXPECT_EQ(sets, 80 * 5 * 3);
}

// What protoc --include_imports writes for a schema with custom options: the
// real descriptor.proto first. It registers, the custom option is found, and
// sets still decode.
TEST(Register, SetWithTheRealDescriptorProtoRegisters) {
  const std::string bytes = data("hostile/options.pb");
  Registry r = fresh();
  ASSERT_EQ(reg(r.get(), bytes), 0);
  EXPECT_STREQ(zel_error(r.get()), "");
  // opts.weight is an extension of a built-in type, stored under its qualified name beside the
  // built-in fields such as packed.
  EXPECT_EQ(zel_type(r.get(), "google.protobuf.FieldOptions", "opts.weight", nullptr), ZEL_TYPE_INT);
  EXPECT_EQ(zel_type(r.get(), "google.protobuf.FieldOptions", "packed", nullptr), ZEL_TYPE_BOOL);
  EXPECT_EQ(zel_type(r.get(), "google.protobuf.FieldDescriptorProto", "json_name", nullptr),
            ZEL_TYPE_STRING);
  zel_slice s = slice_of(bytes);
  Message set(zel_rmessage_new(r.get(), "google.protobuf.FileDescriptorSet", &s));
  ASSERT_NE(set, nullptr);
  // The real descriptor.proto is file 0, and the schema that uses it is file 1.
  ASSERT_EQ(zel_rmessage_size(set.get(), "file"), 2);
  zel_rmessage *file = zel_rmessage_message(set.get(), "file", 1);
  EXPECT_STREQ(zel_rmessage_string(file, "name", 0, nullptr), "options.proto");
  zel_rmessage *a = zel_rmessage_message(zel_rmessage_message(file, "message_type", 0), "field", 0);
  zel_rmessage *options = zel_rmessage_message(a, "options", 0);
  // The same bytes that were registered are now read with the extended types, so the custom
  // option, unknown before the call, comes back by name with its value 5.
  EXPECT_EQ(zel_rmessage_integer(options, "opts.weight", 0, nullptr), 5u);
  // The standard option set on the same field must still be read as present next to the custom
  // one.
  EXPECT_EQ(zel_rmessage_size(options, "packed"), 1);
  ASSERT_EQ(reg(r.get(), data("top_all.pb")), 0);
  EXPECT_EQ(zel_type(r.get(), "top.Top", "m", nullptr), ZEL_TYPE_MESSAGE);
}

// 1,000 files each importing the one before, listed in reverse: registered
// in one topological pass (cost measured by bench/register_cost.cpp).
TEST(Register, ThousandFilesInReverseOrder) {
  const std::string bytes = data("hostile/chain_reverse_1000.pb");
  Registry r = fresh();
  ASSERT_EQ(reg(r.get(), bytes), 0);
  for (int i = 0; i < 1000; ++i) {
    const std::string name = "f" + std::to_string(i) + ".proto";
    ASSERT_TRUE(file_has_pool(r.get(), name.c_str())) << name;
    ASSERT_EQ(zel_type(r.get(), ("chain.T" + std::to_string(i)).c_str(), nullptr, nullptr), -1) << i;
  }
  EXPECT_EQ(reg(r.get(), bytes), 0);  // again: every file skipped

  // Without its first file (the last entry) nothing registers, and the
  // detail names the gap.
  size_t at = 0;
  for (int i = 0; i < 999; ++i) {
    // Each entry: key 0x0a, a varint length, the file.
    size_t len = 0, shift = 0, p = at + 1;
    for (;; ++p, shift += 7) {
      // Seven bits per byte, lowest first, until a byte without the high bit. The bytes 0xAC 0x02
      // give 44 + (2 << 7) = 300.
      len |= static_cast<size_t>(bytes[p] & 0x7f) << shift;
      if ((bytes[p] & 0x80) == 0) break;
    }
    // p stands on the last byte of the length, so the content starts at p + 1 and the next entry
    // len bytes after that.
    at = p + 1 + len;
  }
  Registry partial = fresh();
  EXPECT_EQ(reg(partial.get(), bytes.substr(0, at)), 1);
  // f999.proto is listed first, but the detail names f1.proto, the one file whose own import is
  // missing, and not a file further up that only depends on it.
  EXPECT_STREQ(zel_error_detail(partial.get()),
               "register dependency error: f1.proto imports f0.proto, which is neither "
               "registered nor in the set");
  EXPECT_FALSE(file_has_pool(partial.get(), "f999.proto"));
  EXPECT_FALSE(file_has_pool(partial.get(), "f1.proto"));
}

// A type whose N field numbers are (i+20)*N, with a message of atoms of an
// unknown number N: every field stays findable, the lookups stay short.
TEST(Register, SparseFieldNumbersStayFindable) {
  Registry r = fresh();
  ASSERT_EQ(reg(r.get(), data("hostile/sparse_1000.pb")), 0);
  message_def *m = _zelP_get_message(r.get(), "fm.Sparse");
  ASSERT_NE(m, nullptr);
  ASSERT_NE(m->by_number, nullptr);
  EXPECT_EQ(m->by_number->dense_size, 0);
  EXPECT_NE(m->by_number->shift, 0);  // hashed
  int64_t longest = 0;
  for (int32_t i = 0; i < 1000; ++i) {
    const int32_t number = (i + 20) * 1000;
    const auto *f = static_cast<const field_def *>(_zelM_ip_query(m->by_number, number));
    ASSERT_NE(f, nullptr) << number;
    EXPECT_EQ(f->name, std::string("f") + std::to_string(i));
    int64_t steps = 1;
    for (uint64_t at = _zelM_ip_home(number, m->by_number->shift); m->by_number->slots[at].id != number;
         at = static_cast<uint64_t>(m->by_number->slots[at].next - 1))
      ++steps;
    longest = std::max(longest, steps);
  }
  EXPECT_LE(longest, 12);
  const std::string atoms = data("hostile/atoms_1000.pb");
  zel_slice s = slice_of(atoms);
  Message read(zel_rmessage_new(r.get(), "fm.Sparse", &s));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(zel_rmessage_size(read.get(), "f0"), 0);
  uint32_t hi = 1;
  EXPECT_EQ(zel_rmessage_integer(read.get(), "f999", 0, &hi), 0u);
  EXPECT_EQ(hi, 0u);
}

// A few kilobytes nesting long names deep would hold gigabytes of full
// names: such a set is refused before anything of its file is kept; the same
// shape at a sane size registers.
TEST(Register, FullNamesBeyondTheBoundAreRefused) {
  Registry r = fresh();
  const int32_t before = _g;
  EXPECT_EQ(reg(r.get(), data("hostile/kdl_25000_90_100.pb")), 1);
  EXPECT_EQ(_g, before);  // nothing kept
  const std::string detail = zel_error_detail(r.get());
  EXPECT_EQ(detail.rfind("register names too long: the full names of kdl.proto take ", 0), 0u) << detail;
  EXPECT_EQ(reg(r.get(), data("hostile/kdl_25000_90_100.pb")), 1);
  EXPECT_STREQ(zel_error(r.get()), "register names too long");
  EXPECT_FALSE(file_has_pool(r.get(), "kdl.proto"));

  ASSERT_EQ(reg(r.get(), data("hostile/kdl_100_10_20.pb")), 0);
  std::string scope = "kdl";
  for (int level = 8; level >= 0; --level) scope += "." + std::string(20, static_cast<char>('A' + level));
  scope += "." + std::string(20, 'L');
  EXPECT_EQ(zel_type(r.get(), scope.c_str(), nullptr, nullptr), -1) << scope;
  EXPECT_NE(_zelM_sp_query(r->enums, (scope + ".E").c_str()), nullptr);
}

// An enum with aliases reads back the first declared name of a number, as
// libprotobuf, protoc and the text format do.
TEST(Register, EnumAliasReadsBackTheFirstName) {
  const std::string bytes = data("hostile/alias.pb");
  Registry r = fresh();
  ASSERT_EQ(reg(r.get(), bytes), 0);
  struct Row {
    uint32_t number;
    const char *name;
  };
  // The number 1 has three names, ONE, UNO and EINS, and 1000 has FAR and LEJOS. Only the one
  // declared first may be read back.
  const Row rows[] = {{0, "ZERO"}, {1, "ONE"}, {1000, "FAR"}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    // Sends the same number in the singular field and in the repeated one, because each reads the
    // name through a field of its own.
    const std::string msg = Wire().varint(1, row.number).varint(2, row.number).str();
    zel_slice s = slice_of(msg);
    Message m(zel_rmessage_new(r.get(), "alias.Holder", &s));
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(zel_rmessage_string(m.get(), "n", 0, nullptr), row.name);
    EXPECT_STREQ(zel_rmessage_string(m.get(), "many", 0, nullptr), row.name);
#ifdef ZEL_HAVE_LIBPROTOBUF
    Reference ref(bytes);
    const pb::EnumDescriptor *e = ref.pool.FindEnumTypeByName("alias.Number");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->FindValueByNumber(static_cast<int>(row.number))->name(), row.name);
#endif
  }
  // Every alias still names its number.
  for (const char *alias : {"ONE", "UNO", "EINS"}) EXPECT_EQ(zel_enum_id(r.get(), "alias.Number", alias), 1);
  EXPECT_EQ(zel_enum_id(r.get(), "alias.Number", "LEJOS"), 1000);
}

// One extension number of host.Host declared by two files: the first
// declaration stays, whichever call brings the second.
TEST(Register, ExtensionNumberDeclaredTwiceKeepsTheFirst) {
  const std::string host = data("hostile/host.pb"), first = data("hostile/ext_first.pb"),
                    second = data("hostile/ext_second.pb");
  struct Case {
    const char *what;
    std::vector<std::string> calls;
  };
  // In the first row the clash arises within one call, in the second with a field that an earlier
  // call already registered. Both must end the same way.
  const Case cases[] = {
      {"one set", {host + first + second}},
      {"two calls", {host + first, second}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Registry r = fresh();
    // A number that is already taken does not make the call fail. The second file is registered,
    // only its extension is left out.
    for (const std::string &call : c.calls) ASSERT_EQ(reg(r.get(), call), 0);
    EXPECT_TRUE(file_has_pool(r.get(), "ext_second.proto"));
    message_def *m = _zelP_get_message(r.get(), "host.Host");
    ASSERT_NE(m, nullptr);
    const auto *f = static_cast<const field_def *>(_zelM_ip_query(m->by_number, 100));
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->name, "first.value");
    // The losing extension must be missing by name as well. Found by name but not by number, it
    // would be a field that a decoded message could not fill.
    EXPECT_EQ(zel_type(r.get(), "host.Host", "second.value", nullptr), 0);
    const std::string msg = Wire().varint(100, 42).str();
    zel_slice s = slice_of(msg);
    Message read(zel_rmessage_new(r.get(), "host.Host", &s));
    ASSERT_NE(read, nullptr);
    // The bytes of field 100 are read with the first declaration, so the value appears under its
    // name.
    EXPECT_EQ(zel_rmessage_integer(read.get(), "first.value", 0, nullptr), 42u);
  }
#ifdef ZEL_HAVE_LIBPROTOBUF
  // libprotobuf keeps the first too: the second file does not build.
  pb::DescriptorPool pool;
  for (const std::string &bytes : {host, first, second}) {
    pb::FileDescriptorSet set;
    ASSERT_TRUE(set.ParseFromString(bytes));
    // The result is not checked, since the third file is expected to give null. The lookup below
    // shows which declaration the pool kept.
    pool.BuildFile(set.file(0));
  }
  const pb::Descriptor *type = pool.FindMessageTypeByName("host.Host");
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(pool.FindExtensionByNumber(type, 100)->full_name(), "first.value");
#endif
}

// ---- what registration refuses ----

namespace {

// A FieldDescriptorProto with the number, label and type sent as raw varints
// (so 4294967295 goes out in 5 bytes, as a uint32 would send it).
std::string raw_field(const std::string &name, uint64_t number, uint64_t label, uint64_t type) {
  return Wire().bytes(1, name).varint(3, number).varint(4, label).varint(5, type).str();
}

std::string one_field_file(const std::string &field) {
  return Wire().bytes(1, "x.proto").bytes(2, "p").bytes(4, Wire().bytes(1, "M").bytes(2, field).str()).str();
}

std::string one_message_file(const std::string &package, const std::string &message) {
  return Wire().bytes(1, "x.proto").bytes(2, package).bytes(4, message).str();
}

#ifdef ZEL_HAVE_LIBPROTOBUF
// Keeps the reference's complaints out of the test's output.
struct Quiet : pb::DescriptorPool::ErrorCollector {
  void AddError(const std::string &, const std::string &, const pb::Message *, ErrorLocation,
                const std::string &) override {}
};

// Whether libprotobuf's DescriptorPool builds every file of the set.
bool reference_builds(const std::string &bytes) {
  pb::FileDescriptorSet set;
  if (!set.ParseFromString(bytes)) return false;
  pb::DescriptorPool pool;
  Quiet quiet;
  for (const pb::FileDescriptorProto &file : set.file())
    if (pool.BuildFileCollectingErrors(file, &quiet) == nullptr) return false;
  return true;
}
#endif

}  // namespace

// What the wire cannot carry or no parser accepts is refused with a text that
// names the file and the declaration, and nothing of that file is kept: field
// and extension numbers outside 1 .. 2^29 - 1 or in 19000 .. 19999, labels
// and types outside their enums, names that are not identifiers. Where the
// reference can say, it refuses the same files (labels and types outside
// their enums it drops while parsing, so it cannot be asked about them).
TEST(Register, RefusesWhatTheWireCannotCarry) {
  struct Case {
    const char *what;
    std::string file;
    const char *error;  // null: registers
    const char *detail;
    bool judged;
  };
  const char *numbered = "register field number invalid";
  const char *named = "register invalid name";
  const std::string ext_holder = Wire().bytes(1, "M").str();
  const auto extension = [&](uint64_t number) {
    return Wire().bytes(1, "x.proto").bytes(2, "p").bytes(4, ext_holder)
        .bytes(7, Wire().bytes(1, "e").varint(3, number).varint(4, 1).varint(5, TYPE_INT32).bytes(2, ".p.M").str())
        .str();
  };
  const Case cases[] = {
      {"number 0", one_field_file(raw_field("f", 0, 1, TYPE_INT32)), numbered,
       "register field number invalid: field \"f\" in p.M of x.proto is numbered 0, outside 1 to 536870911 or in "
       "19000 to 19999",
       true},
      {"number 2^32 - 1 in 5 bytes", one_field_file(raw_field("f", 0xFFFFFFFFu, 1, TYPE_INT32)), numbered,
       "register field number invalid: field \"f\" in p.M of x.proto is numbered -1, outside 1 to 536870911 or in "
       "19000 to 19999",
       true},
      {"number -1 in 10 bytes", one_field_file(raw_field("f", ~uint64_t{0}, 1, TYPE_INT32)), numbered, nullptr, true},
      {"number 2^29", one_field_file(raw_field("f", 1u << 29, 1, TYPE_INT32)), numbered, nullptr, true},
      {"number 19000", one_field_file(raw_field("f", 19000, 1, TYPE_INT32)), numbered, nullptr, true},
      {"number 19999", one_field_file(raw_field("f", 19999, 1, TYPE_INT32)), numbered, nullptr, true},
      {"number 2^29 - 1", one_field_file(raw_field("f", (1u << 29) - 1, 1, TYPE_INT32)), nullptr, nullptr, true},
      {"number 18999", one_field_file(raw_field("f", 18999, 1, TYPE_INT32)), nullptr, nullptr, true},
      {"number 20000", one_field_file(raw_field("f", 20000, 1, TYPE_INT32)), nullptr, nullptr, true},
      {"extension number 0", extension(0), numbered,
       "register field number invalid: extension \"e\" in p of x.proto is numbered 0, outside 1 to 536870911 or "
       "in 19000 to 19999",
       false},  // the reference also wants extension ranges
      {"extension number 19500", extension(19500), numbered, nullptr, false},
      {"label 0", one_field_file(raw_field("s", 1, 0, TYPE_STRING)), "register field label invalid",
       "register field label invalid: field \"s\" in p.M of x.proto has label 0, not 1 to 3", false},
      {"label 4", one_field_file(raw_field("s", 1, 4, TYPE_STRING)), "register field label invalid", nullptr, false},
      {"type 0", one_field_file(raw_field("f", 1, 1, 0)), "register field type invalid",
       "register field type invalid: field \"f\" in p.M of x.proto has type 0, not 1 to 18", false},
      {"type 19", one_field_file(raw_field("f", 1, 1, 19)), "register field type invalid", nullptr, false},
      {"field name with a dash", one_field_file(raw_field("a-b", 1, 1, TYPE_INT32)), named,
       "register invalid name: field \"a-b\" in p.M of x.proto is not an identifier (letters, digits and _)",
       true},
      {"field name with a dot", one_field_file(raw_field("a.b", 1, 1, TYPE_INT32)), named, nullptr, true},
      {"field without a name", one_field_file(raw_field("", 1, 1, TYPE_INT32)), named, nullptr, true},
      {"field name of UTF-8", one_field_file(raw_field("\xc3\xa9", 1, 1, TYPE_INT32)), named, nullptr, true},
      {"field name starting with a digit", one_field_file(raw_field("1a", 1, 1, TYPE_INT32)), nullptr, nullptr,
       true},
      {"field name _x", one_field_file(raw_field("_x", 1, 1, TYPE_INT32)), nullptr, nullptr, true},
      {"message name with a dot", one_message_file("p", Wire().bytes(1, "A.B").str()), named,
       "register invalid name: message \"A.B\" in p of x.proto is not an identifier (letters, digits and _)", true},
      {"nested message without a name",
       one_message_file("p", Wire().bytes(1, "M").bytes(3, Wire().bytes(1, "").str()).str()), named,
       "register invalid name: message \"\" in p.M of x.proto is not an identifier (letters, digits and _)", true},
      {"enum value with a space",
       Wire().bytes(1, "x.proto").bytes(5, enum_proto("E", {{"V W", 0}})).str(), named,
       "register invalid name: enum value \"V W\" in E of x.proto is not an identifier (letters, digits and _)",
       true},
      {"enum without a name", Wire().bytes(1, "x.proto").bytes(5, enum_proto("", {{"V", 0}})).str(), named,
       nullptr, true},
      {"package with an empty part", one_message_file("a..b", Wire().bytes(1, "M").str()), named,
       "register invalid name: package \"a..b\" of x.proto is not identifiers joined by dots", true},
      {"package with a leading dot", one_message_file(".a", Wire().bytes(1, "M").str()), named, nullptr, true},
      {"package with a trailing dot", one_message_file("a.", Wire().bytes(1, "M").str()), named, nullptr, true},
      {"package a.1b", one_message_file("a.1b", Wire().bytes(1, "M").str()), nullptr, nullptr, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string set = set_of({c.file});
    Registry r = fresh();
    EXPECT_EQ(reg(r.get(), set), c.error != nullptr ? 1 : 0);
    if (c.error == nullptr) {
      EXPECT_STREQ(zel_error(r.get()), "");
      EXPECT_TRUE(file_has_pool(r.get(), "x.proto"));
    } else {
      const std::string detail = zel_error_detail(r.get());
      if (c.detail != nullptr) {
        EXPECT_EQ(detail, c.detail);
      } else {
        EXPECT_EQ(detail.rfind(std::string(c.error) + ": ", 0), 0u) << detail;
      }
      EXPECT_EQ(reg(r.get(), set), 1);
      EXPECT_STREQ(zel_error(r.get()), c.error);
      EXPECT_FALSE(file_has_pool(r.get(), "x.proto"));
      EXPECT_EQ(zel_type(r.get(), "p.M", nullptr, nullptr), 0);
    }
#ifdef ZEL_HAVE_LIBPROTOBUF
    if (c.judged) {
      EXPECT_EQ(reference_builds(set), c.error == nullptr);
    }
#endif
  }
}

// A refused file stops the call: the files before it stay registered, the
// ones after it are not registered, and the next call goes on as usual.
TEST(Register, ARefusedFileStopsTheCall) {
  const std::string good = data("base.pb"), bad = set_of({one_field_file(raw_field("f", 0, 1, TYPE_INT32))});
  Registry r = fresh();
  EXPECT_EQ(reg(r.get(), good + bad + data("nopkg.pb")), 1);
  EXPECT_STREQ(zel_error(r.get()), "register field number invalid");
  EXPECT_TRUE(file_has_pool(r.get(), "base.proto"));
  EXPECT_FALSE(file_has_pool(r.get(), "x.proto"));
  EXPECT_FALSE(file_has_pool(r.get(), "nopkg.proto"));
  // A file that imports the refused one cannot follow it.
  const std::string importer = set_of({file_proto("i.proto", "i", {"x.proto"}, {message_proto("I", {})})});
  EXPECT_EQ(reg(r.get(), bad + importer), 1);
  EXPECT_STREQ(zel_error(r.get()), "register field number invalid");
  EXPECT_EQ(reg(r.get(), data("nopkg.pb")), 0);
  EXPECT_EQ(zel_type(r.get(), "M", nullptr, nullptr), -1);
}

// Files are known by their names: a file without one, or with a zero byte in
// it, is refused before anything of the set is registered.
TEST(Register, AFileWithoutANameIsRefused) {
  struct Case {
    const char *what;
    std::string file;
    const char *detail;
  };
  const std::string body = Wire().bytes(2, "p").bytes(4, message_proto("M", {})).str();
  const Case cases[] = {
      {"no name", body, "register file without name: the file at index 1 of the set has no name"},
      {"empty name", Wire().bytes(1, "").str() + body, "register file without name: the file at index 1 of the set has no name"},
      {"zero byte", Wire().bytes(1, std::string("a\0b", 3)).str() + body,
       "register file without name: the file at index 1 of the set has a name holding a zero byte"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Registry r = fresh();
    EXPECT_EQ(reg(r.get(), data("base.pb") + set_of({c.file})), 1);
    EXPECT_STREQ(zel_error_detail(r.get()), c.detail);
    EXPECT_FALSE(file_has_pool(r.get(), "base.proto"));
    EXPECT_EQ(zel_type(r.get(), "p.M", nullptr, nullptr), 0);
  }
}

// Another message's bytes given as a set: a google.protobuf.Struct (made by
// protoc --encode, see test/data/hostile/README) reads as six "files" whose
// packages are the bytes of its values. Refused, as libprotobuf refuses it.
TEST(Register, AStructGivenAsASetIsRefused) {
  const std::string bytes = data("hostile/struct_as_set.pb");
  Registry r = fresh();
  EXPECT_EQ(reg(r.get(), bytes), 1);
  EXPECT_STREQ(zel_error(r.get()), "register invalid name");
  EXPECT_EQ(r->files->count, 0u);  // no file registered
#ifdef ZEL_HAVE_LIBPROTOBUF
  EXPECT_FALSE(reference_builds(bytes));
#endif
}

// Sets protoc writes for real schemas register whole, with every type that
// libprotobuf builds from them: the .proto files of Debian's grpc-proto and
// golang-gitaly-proto-dev, compiled when the build is configured (skipped
// without those packages or protoc).
TEST(Register, RealSetsRegisterWhole) {
  int found = 0;
  for (const char *name : {"grpc.pb", "gitaly.pb"}) {
    SCOPED_TRACE(name);
    std::ifstream in(std::string(ZEL_TEST_BINARY_DATA "/real_sets/") + name, std::ios::binary);
    if (!in) continue;
    ++found;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Registry r = fresh();
    ASSERT_EQ(reg(r.get(), bytes), 0) << zel_error_detail(r.get());
    EXPECT_STREQ(zel_error(r.get()), "");
#ifdef ZEL_HAVE_LIBPROTOBUF
    Reference ref(bytes);
    pb::FileDescriptorSet set;
    ASSERT_TRUE(set.ParseFromString(bytes));
    for (const pb::FileDescriptorProto &proto : set.file()) {
      const pb::FileDescriptor *file = ref.pool.FindFileByName(proto.name());
      ASSERT_NE(file, nullptr);
      EXPECT_TRUE(file_has_pool(r.get(), proto.name().c_str())) << proto.name();
      std::vector<const pb::Descriptor *> todo;
      for (int i = 0; i < file->message_type_count(); ++i) todo.push_back(file->message_type(i));
      while (!todo.empty()) {
        const pb::Descriptor *d = todo.back();
        todo.pop_back();
        for (int i = 0; i < d->nested_type_count(); ++i) todo.push_back(d->nested_type(i));
        for (int i = 0; i < d->field_count(); ++i) {
          const pb::FieldDescriptor *f = d->field(i);
          EXPECT_EQ(zel_type(r.get(), d->full_name().c_str(), f->name().c_str(), nullptr),
                    code_of(f->type(), f->is_repeated()))
              << f->full_name();
        }
      }
    }
#endif
  }
  if (found == 0) GTEST_SKIP() << "no real sets (grpc-proto, golang-gitaly-proto-dev or protoc missing)";
}

// ---- default texts ----

namespace {

struct DefaultText {
  int type;
  std::string text;
  bool readable;  // libprotobuf builds the file
  Kind kind;
  uint32_t low, hi;   // INT
  double real;        // REAL
  std::string bytes;  // BYTES
};

// Registers d.D with one optional field `f` of `type` whose default is
// `text`; the registry is left holding it.
Registry with_default(int type, const std::string &text) {
  FieldProto f{"f", 1, 1, type};
  f.default_value = text;
  Registry r = fresh();
  EXPECT_EQ(reg(r.get(), set_of({file_proto("d.proto", "d", {}, {message_proto("D", {f})})})), 0);
  return r;
}

}  // namespace

// Default texts read as libprotobuf's descriptor builder reads them: integers
// as strtol with base 0 reads them (octal, hexadecimal, a sign, white space
// before, cut to the field's width), reals as strtod (hexadecimal, "+",
// infinities beyond the range), bytes with every escape undone as it undoes
// it. A text it refuses reads as zero, with a soft error that names the
// field.
TEST(Register, DefaultTextsReadAsLibprotobufReadsThem) {
  const DefaultText rows[] = {
      {TYPE_INT32, "010", true, INT, 8, 0, 0, ""},
      {TYPE_INT32, "0x10", true, INT, 16, 0, 0, ""},
      {TYPE_INT32, "-0x10", true, INT, 0xFFFFFFF0u, 0xFFFFFFFFu, 0, ""},
      {TYPE_INT32, "+3", true, INT, 3, 0, 0, ""},
      {TYPE_INT32, " \t5", true, INT, 5, 0, 0, ""},
      {TYPE_INT32, "4294967295", true, INT, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, ""},
      {TYPE_INT32, "2147483648", true, INT, 0x80000000u, 0xFFFFFFFFu, 0, ""},
      {TYPE_INT32, "99999999999999999999", true, INT, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, ""},
      {TYPE_INT32, "5 ", false, INT, 0, 0, 0, ""},
      {TYPE_INT32, "08", false, INT, 0, 0, 0, ""},
      {TYPE_INT32, "0x", false, INT, 0, 0, 0, ""},
      {TYPE_INT32, "1e3", false, INT, 0, 0, 0, ""},
      {TYPE_SINT32, "-1", true, INT, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, ""},
      {TYPE_SFIXED32, "-1", true, INT, 0xFFFFFFFFu, 0, 0, ""},
      {TYPE_UINT32, "-1", true, INT, 0xFFFFFFFFu, 0, 0, ""},
      {TYPE_UINT32, "4294967296", true, INT, 0, 0, 0, ""},
      {TYPE_FIXED32, "0xFFFFFFFFF", true, INT, 0xFFFFFFFFu, 0, 0, ""},
      {TYPE_INT64, "9223372036854775808", true, INT, 0xFFFFFFFFu, 0x7FFFFFFFu, 0, ""},
      {TYPE_INT64, "-9223372036854775809", true, INT, 0, 0x80000000u, 0, ""},
      {TYPE_SINT64, "010", true, INT, 8, 0, 0, ""},
      {TYPE_UINT64, "-1", true, INT, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, ""},
      {TYPE_UINT64, "18446744073709551616", true, INT, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, ""},
      {TYPE_FIXED64, "-1", true, INT, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, ""},
      {TYPE_BOOL, "True", false, INT, 0, 0, 0, ""},
      {TYPE_BOOL, "false", true, INT, 0, 0, 0, ""},
      {TYPE_DOUBLE, "0x1p3", true, REAL, 0, 0, 8.0, ""},
      {TYPE_DOUBLE, "0x5", true, REAL, 0, 0, 5.0, ""},
      {TYPE_DOUBLE, "+1.5", true, REAL, 0, 0, 1.5, ""},
      {TYPE_DOUBLE, " 2.5", true, REAL, 0, 0, 2.5, ""},
      {TYPE_DOUBLE, "1e400", true, REAL, 0, 0, INF, ""},
      {TYPE_DOUBLE, "Infinity", true, REAL, 0, 0, INF, ""},
      {TYPE_DOUBLE, "nan(0x1)", true, REAL, 0, 0, NAN_, ""},
      {TYPE_DOUBLE, ".5", true, REAL, 0, 0, 0.5, ""},
      {TYPE_DOUBLE, "2.5 ", false, REAL, 0, 0, 0.0, ""},
      {TYPE_DOUBLE, "2,5", false, REAL, 0, 0, 0.0, ""},
      {TYPE_DOUBLE, "1e", false, REAL, 0, 0, 0.0, ""},
      {TYPE_FLOAT, "1e39", true, REAL, 0, 0, INF, ""},
      {TYPE_FLOAT, "0x1p3", true, REAL, 0, 0, 8.0, ""},
      // The double narrowed, not the nearest float: 1 + 2^-24 + a little
      // rounds to 1 + 2^-24 as a double, then to 1 as a float.
      {TYPE_FLOAT, "1.00000005960464477539062500001", true, REAL, 0, 0, 1.0, ""},
      {TYPE_BYTES, "\\x414", true, BYTES, 0, 0, 0, "\x14"},
      {TYPE_BYTES, "\\X41", true, BYTES, 0, 0, 0, "A"},
      {TYPE_BYTES, "\\x00ff", true, BYTES, 0, 0, 0, "\xff"},
      {TYPE_BYTES, "\\xg", true, BYTES, 0, 0, 0, "g"},
      {TYPE_BYTES, "\\q", true, BYTES, 0, 0, 0, ""},
      {TYPE_BYTES, "\\u0041", true, BYTES, 0, 0, 0, "0041"},
      {TYPE_BYTES, "ab\\", true, BYTES, 0, 0, 0, "ab"},
      {TYPE_BYTES, "\\7", true, BYTES, 0, 0, 0, "\x07"},
      {TYPE_BYTES, "\\1x", true, BYTES, 0, 0, 0, "\x01x"},
      {TYPE_BYTES, "\\tb", true, BYTES, 0, 0, 0, "\tb"},
      {TYPE_BYTES, "\\08", true, BYTES, 0, 0, 0, std::string("\0" "8", 2)},
      {TYPE_BYTES, "\\777", true, BYTES, 0, 0, 0, "\xff"},
      {TYPE_BYTES, "a\\?b", true, BYTES, 0, 0, 0, "a?b"},
      {TYPE_BYTES, std::string("a\0b", 3), true, BYTES, 0, 0, 0, "a"},
      {TYPE_STRING, std::string("a\0b", 3), true, BYTES, 0, 0, 0, std::string("a\0b", 3)},
      {TYPE_STRING, "\\n", true, BYTES, 0, 0, 0, "\\n"},
  };
  for (const DefaultText &row : rows) {
    SCOPED_TRACE(std::to_string(row.type) + " '" + row.text + "'");
    Registry r = with_default(row.type, row.text);
    const std::string detail = zel_error_detail(r.get());
    if (row.readable) {
      EXPECT_EQ(detail, "");
    } else {
      EXPECT_EQ(detail.rfind("register default unreadable: field \"f\" in d.D has the default \"" +
                                 row.text + "\"",
                             0),
                0u)
          << detail;
    }
    zel_slice none{nullptr, 0};
    Message m(zel_rmessage_new(r.get(), "d.D", &none));
    ASSERT_NE(m, nullptr);
    switch (row.kind) {
      case INT: {
        uint32_t hi = 7;
        EXPECT_EQ(zel_rmessage_integer(m.get(), "f", 0, &hi), row.low);
        EXPECT_EQ(hi, row.hi);
        break;
      }
      case REAL:
        EXPECT_TRUE(same_real(zel_rmessage_real(m.get(), "f", 0), row.real)) << zel_rmessage_real(m.get(), "f", 0);
        break;
      default: {
        int32_t len = -1;
        const char *text = zel_rmessage_string(m.get(), "f", 0, &len);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(text, static_cast<size_t>(len)), row.bytes);
        break;
      }
    }
#ifdef ZEL_HAVE_LIBPROTOBUF
    // The reference builds exactly the readable ones, and its default sent on
    // the wire reads as zel's.
    FieldProto f{"f", 1, 1, row.type};
    f.default_value = row.text;
    const std::string set = set_of({file_proto("d.proto", "d", {}, {message_proto("D", {f})})});
    ASSERT_EQ(reference_builds(set), row.readable);
    if (!row.readable) continue;
    Reference ref(set);
    const pb::Descriptor *type = ref.pool.FindMessageTypeByName("d.D");
    ASSERT_NE(type, nullptr);
    const pb::FieldDescriptor *fd = type->field(0);
    pb::DynamicMessageFactory factory;
    std::unique_ptr<pb::Message> message(factory.GetPrototype(type)->New());
    set_to_default(message.get(), fd);
    const std::string wire = message->SerializeAsString();
    zel_slice sent = slice_of(wire);
    Message on_wire(zel_rmessage_new(r.get(), "d.D", &sent));
    ASSERT_NE(on_wire, nullptr);
    if (row.kind == INT) {
      uint32_t hi = 0;
      EXPECT_EQ(zel_rmessage_integer(on_wire.get(), "f", 0, &hi), row.low);
      EXPECT_EQ(hi, row.hi);
    } else if (row.kind == REAL) {
      EXPECT_TRUE(same_real(zel_rmessage_real(on_wire.get(), "f", 0), row.real));
    } else {
      int32_t len = 0;
      const char *text = zel_rmessage_string(on_wire.get(), "f", 0, &len);
      EXPECT_EQ(std::string(text, static_cast<size_t>(len)), row.bytes);
    }
#endif
  }
}

// The name budget of a call (16 bytes of full names per input byte, and
// 1 MiB more) admits a set exactly at it and refuses one a byte shorter: a
// file whose 255-byte package is repeated by 6,000 enums named E, padded with
// an unknown field to the length that makes the two meet. A message's
// reserved names count with their zero bytes: with them a set is refused
// that the budget would admit without them.
TEST(Register, ASetExactlyAtTheNameBudgetRegisters) {
  const std::string package(255, 'p');
  Wire enums;
  for (int i = 0; i < 6000; ++i) enums.bytes(5, Wire().bytes(1, "E").str());
  const std::string reserved(46, 'r');  // 257 + 47 bytes: a multiple of 16, as the budget is
  struct Case {
    const char *name;
    std::string message;  // a DescriptorProto, or none
    int64_t names;        // the full names it adds
  };
  const Case cases[] = {
      {"enums", "", 0},
      {"enums and a message with a reserved name",
       Wire().bytes(1, "M").bytes(10, reserved).str(), 256 + 1 + 47},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const int64_t names = int64_t{256} * 6000 + c.names;  // "ppp...p." before each E
    const auto padded = [&](size_t pad) {
      Wire file;
      file.bytes(1, "b.proto").bytes(2, package);
      if (!c.message.empty()) file.bytes(4, c.message);
      return set_of({file.str() + enums.str() + Wire().bytes(99, std::string(pad, 'x')).str()});
    };
    const auto budget = [](const std::string &set) { return 16 * static_cast<int64_t>(set.size()) + (int64_t{1} << 20); };
    std::string at, below;
    for (size_t pad = 0; pad < 4096 && at.empty(); ++pad) {
      if (budget(padded(pad)) == names) at = padded(pad);
      if (budget(padded(pad)) == names - 16) below = padded(pad);
    }
    ASSERT_FALSE(at.empty());
    ASSERT_FALSE(below.empty());
    Registry r = fresh();
    EXPECT_EQ(reg(r.get(), below), 1);
    EXPECT_STREQ(zel_error(r.get()), "register names too long");
    EXPECT_EQ(reg(r.get(), at), 0);
    EXPECT_NE(_zelP_get_enum(r.get(), (package + ".E").c_str()), nullptr);
  }
}

// Each message type keeps the field names it reserves, those that are
// identifiers (the only names a text gives), from the first file that
// declares it; a nested type keeps its own.
TEST(Register, KeepsTheReservedNamesOfEachType) {
  const std::string first =
      Wire()
          .bytes(1, "a.proto")
          .bytes(2, "r")
          .bytes(4, Wire()
                        .bytes(1, "M")
                        .bytes(10, "gone")
                        .bytes(10, "not an identifier")
                        .bytes(10, "")
                        .bytes(10, std::string("z\0y", 3))
                        .bytes(10, "Old")
                        .bytes(3, Wire().bytes(1, "N").bytes(10, "inner").str())
                        .str())
          .str();
  const std::string again =
      Wire().bytes(1, "b.proto").bytes(2, "r").bytes(4, Wire().bytes(1, "M").bytes(10, "late").str()).str();
  Registry r = fresh();
  ASSERT_EQ(reg(r.get(), set_of({first, again})), 0) << zel_error(r.get());
  const message_def *m = _zelP_get_message(r.get(), "r.M");
  const message_def *n = _zelP_get_message(r.get(), "r.M.N");
  ASSERT_NE(m, nullptr);
  ASSERT_NE(n, nullptr);
  struct Row {
    const message_def *type;
    std::string name;
    bool reserved;
  };
  const Row rows[] = {{m, "gone", true},  {m, "Old", true},   {m, "old", false},
                      {m, "gon", false},  {m, "gonee", false}, {m, "not an identifier", false},
                      {m, "", false},     {m, std::string("z\0y", 3), false}, {m, "z", false},
                      {m, "late", false}, {m, "inner", false}, {n, "inner", true},
                      {n, "gone", false}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.type->key + std::string(" ") + row.name);
    EXPECT_EQ(_zelP_reserved_name(row.type, row.name.data(), row.name.size()), row.reserved);
  }
  EXPECT_EQ(m->reserved_size, 9);  // "gone" and "Old", each with its zero byte
  const message_def *bare = _zelP_get_message(r.get(), "google.protobuf.FileDescriptorSet");
  ASSERT_NE(bare, nullptr);
  EXPECT_FALSE(_zelP_reserved_name(bare, "file", 4));
}

// Many files that each add one field to the same type, as extensions from
// files importing its file and as the type declared again: every field is
// registered and found by number, and a message of the type reads. (The
// tables are rebuilt once per call, not once per file, which made such sets
// take time quadratic in their files; the slow-input check grows both
// shapes and holds their time per byte level.)
TEST(Register, ManyFilesAddingToOneTypeRegisterEveryField) {
  struct Case {
    const char *file;
    const char *prefix;
  };
  const Case cases[] = {{"hostile/extend_1000.pb", "ex.x"}, {"hostile/redeclare_1000.pb", "f"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    Registry r = fresh();
    ASSERT_EQ(reg(r.get(), data(c.file)), 0);
    EXPECT_STREQ(zel_error(r.get()), "");
    EXPECT_EQ(zel_field_count(r.get(), "ex.Host"), 1000);
    message_def *host = _zelP_get_message(r.get(), "ex.Host");
    ASSERT_NE(host, nullptr);
    for (int i = 0; i < 1000; ++i) {
      const auto *f = static_cast<const field_def *>(_zelM_ip_query(host->by_number, 20000 + i));
      ASSERT_NE(f, nullptr) << i;
      ASSERT_EQ(std::string(f->name), c.prefix + std::to_string(i));
    }
    const std::string name = c.prefix + std::string("999");
    const std::string msg = Wire().varint(20999, 42).varint(20000, 7).str();
    zel_slice s = slice_of(msg);
    Message m(zel_rmessage_new(r.get(), "ex.Host", &s));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(zel_rmessage_integer(m.get(), name.c_str(), 0, nullptr), 42u);
    EXPECT_EQ(zel_rmessage_integer(m.get(), (c.prefix + std::string("0")).c_str(), 0, nullptr), 7u);
  }
}
