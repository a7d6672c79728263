// The text format parser, judged by libprotobuf: every text of the tables
// below goes through zel_text_parse and through TextFormat::Parser into a
// DynamicMessage of the same schema (test/data/text_in.pb); where the
// reference takes the text, zel must give the bytes the reference
// serializes, and where the reference refuses it, zel must refuse it too,
// with the error text the row names.
#include <gtest/gtest.h>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/io/tokenizer.h>
#include <google/protobuf/stubs/logging.h>
#include <google/protobuf/text_format.h>

#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>

#include "support/files.h"
#include "zel.h"

namespace {

namespace pb = google::protobuf;

zel_slice slice_of(const std::string &bytes) {
  return zel_slice{const_cast<char *>(bytes.data()), static_cast<int32_t>(bytes.size())};
}

// Collects the reference parser's complaints instead of logging them.
class Quiet : public pb::io::ErrorCollector {
 public:
  void AddError(int, int, const std::string &message) override { last = message; }
  std::string last;
};

struct Schema {
  // The reference logs strings that are not UTF-8 as it serializes them.
  pb::LogSilencer silence;
  pb::DescriptorPool pool;
  pb::DynamicMessageFactory factory{&pool};
  zel_registry *registry = zel_new();
  Schema() {
    const std::string set_bytes = data("text_in.pb");
    pb::FileDescriptorSet set;
    EXPECT_TRUE(set.ParseFromString(set_bytes));
    for (const auto &file : set.file()) EXPECT_NE(pool.BuildFile(file), nullptr);
    zel_slice in = slice_of(set_bytes);
    EXPECT_EQ(zel_register(registry, &in), 0) << zel_error(registry);
    zel_error(registry);
  }
  ~Schema() { zel_delete(registry); }
  Schema(const Schema &) = delete;
  Schema &operator=(const Schema &) = delete;

  // The reference's bytes for the text, or false (with its complaint).
  bool reference(const char *type, const std::string &text, std::string *bytes, std::string *why,
                 bool partial = false) {
    std::unique_ptr<pb::Message> m(factory.GetPrototype(pool.FindMessageTypeByName(type))->New());
    pb::TextFormat::Parser parser;
    parser.AllowPartialMessage(partial);
    Quiet quiet;
    parser.RecordErrorsTo(&quiet);
    if (!parser.ParseFromString(text, m.get())) {
      *why = quiet.last;
      return false;
    }
    *bytes = m->SerializePartialAsString();
    return true;
  }

  // zel's bytes for the text, or false with the error text in *error and
  // its detail in *detail.
  bool zel(const char *type, const std::string &text, std::string *bytes, std::string *error,
           std::string *detail = nullptr, int32_t flags = 0) {
    zel_slice in = slice_of(text);
    zel_wmessage *w = zel_text_parse(registry, type, &in, flags);
    if (w == nullptr) {
      const std::string d = zel_error_detail(registry);
      (void)zel_error(registry);  // the detail may leave the failure pending
      *error = d.substr(0, d.find(':'));
      if (detail != nullptr) *detail = d;
      return false;
    }
    zel_slice out{};
    zel_wmessage_buffer(w, &out);
    bytes->assign(out.buffer, static_cast<size_t>(out.len));
    zel_wmessage_delete(w);
    EXPECT_STREQ(zel_error(registry), "");
    return true;
  }
};

std::string hex(const std::string &bytes) {
  std::string out;
  char b[4];
  for (unsigned char c : bytes) {
    std::snprintf(b, sizeof b, "%02x ", c);
    out += b;
  }
  return out;
}

struct Case {
  const char *name;
  const char *text;
};

// Texts the reference takes: zel must give its bytes.
const Case kAccepted[] = {
    {"empty", ""},
    {"blanks and comments", "  # a comment\n\t\v\f\r\n# another"},
    {"every scalar type",
     "f_double: 1.5 f_float: 2.25 f_int64: -7 f_uint64: 18446744073709551615 f_int32: -1 "
     "f_fixed64: 9 f_fixed32: 4294967295 f_bool: true f_string: \"s\" f_bytes: 'b' f_uint32: 7 "
     "f_level: HIGH f_sfixed32: -2147483648 f_sfixed64: -9223372036854775808 f_sint32: -5 "
     "f_sint64: 9223372036854775807"},
    {"fields out of number order", "f_sint64: 1 f_double: 2 child { f_int32: 3 } f_int32: 4"},
    {"integer bases", "f_int32: 0x7fffffff f_int64: -0x8000000000000000 f_uint32: 017 f_uint64: 0"},
    {"int32 limits", "r_int64: [-2147483648, 2147483647] f_int32: -2147483648"},
    {"uint64 in hex", "f_uint64: 0xFFFFFFFFFFFFFFFF"},
    {"negative with a comment before the number", "f_int32: -\n # c\n 3"},
    {"reals", "r_double: [1, -0, 1e10, 1E-5, .5, 5., 1.5e+3, 2f, 3.5F, 1e400, -1e400, 4e-330]"},
    {"real from a huge integer", "f_double: 123456789012345678901234567890"},
    {"inf and nan", "r_double: [inf, -inf, Infinity, -INFINITY, nan, -nan, NaN]"},
    {"float rounding and overflow",
     "r_float: [0.1, 3.4028235e38, 3.40282356e38, 3.5e38, -3.5e38, 1e-46, 1.4e-45, inf, nan]"},
    {"bools", "r_bool: [true, True, t, false, False, f, 0, 1, 0x1, 00]"},
    {"enum by name and number", "f_level: NEG r_level: [LOW, 5, -3, HIGH]"},
    {"packed fields in one run",
     "r_int32: 1 f_int32: 2 r_int32: [-1, 300] r_sint32: -64 r_int32: 5"},
    {"packed of every width",
     "r_float: [1, 2] r_uint64: [1, 99999999999] r_fixed32: [3] "
     "r_sfixed64: [-1] r_sint32: [-1, 1] r_level: [NEG]"},
    {"unpacked repeated",
     "r_double: 1 r_int64: [1, -1] r_fixed64: 2 r_uint32: [3, 4] "
     "r_sfixed32: [-5] r_sint64: [-6, 6] r_bool: [true]"},
    {"empty list", "r_int32: [] r_string: [] children: []"},
    {"escapes", "f_bytes: \"\\a\\b\\f\\n\\r\\t\\v\\\\\\?\\'\\\"\\0\\12\\123\\777\\x1\\xAb\\xfff\""},
    {"unicode escapes", "r_string: [\"\\u00e9\", \"\\u20AC\", \"\\U0001F600\", \"\\U0010FFFF\"]"},
    {"adjacent strings", "f_string: \"a\" 'b' # c\n \"c\" f_bytes: '' \"\""},
    {"quotes inside strings", "r_string: ['\"', \"'\", '\\'']"},
    {"raw bytes above 127", "f_bytes: \"\xff\xfe\" f_string: \"\xc3\xa9\""},
    {"a long string",
     "f_string: "
     "\"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
     "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\""},
    {"messages with and without colon",
     "child { f_int32: 1 } children: { f_int32: 2 } children < > "
     "children: < f_string: 'x' >"},
    {"list of messages", "children: [{f_int32: 1}, <f_int32: 2>, {}] children [{}]"},
    {"separators", "f_int32: 1; f_int64: 2, r_int32: [1, 2]; child { f_int32: 3, };"},
    {"nested deep", "child { child { child { r_int32: [1, 2] children { f_string: 'x' } } } }"},
    {"maps",
     "m_string { key: 'a' value: 1 } m_string { value: 2 key: 'b' } m_string {} "
     "m_int32 { key: 3 value { f_int32: 4 } }"},
    {"map entries lacking key or value",
     "m_int32 { key: 3 } m_int32 { value { } } m_int32 {} m_string { key: 'a' } "
     "m_string { value: 0 }"},
    {"map with a repeated key", "m_string { key: 'a' value: 1 } m_string { key: 'a' value: 2 }"},
    {"oneof", "o_all { f_int32: 1 }"},
    {"extensions",
     "[textin.ext_int32]: 5 [textin.ext_strings]: ['a', 'b'] "
     "[ textin . ext_all ] { f_int32: 1 } [textin.Scope.scoped_level]: HIGH "
     "[textin.ext_packed]: [-1, 2]"},
    {"extension with other fields", "f_int32: 1 [textin.ext_int32]: 5 r_int32: 3"},
    {"any", "any { [type.googleapis.com/textin.All] { f_int32: 1 child { f_string: 'x' } } }"},
    {"any with colon and angle brackets",
     "anys: [{ [type.googleprod.com/textin.Req]: < id: 7 > }]"},
    {"any in plain form", "any { type_url: 'x' value: '\\001' }"},
    {"any holding an any",
     "any { [type.googleapis.com/google.protobuf.Any] { [type.googleapis.com/textin.All] { "
     "f_int32: 1 } } }"},
    {"required present", "any { [type.googleapis.com/textin.Req] { id: 1 next { id: 2 } } }"},
    {"groups", "Grp { a: 1 } [textin.ext_int32]: 2"},
    {"a group with a colon and angle brackets", "Grp: < >"},
    {"proto2 default values written",
     "f_int32: 0 f_string: '' f_level: LOW f_double: 0 f_bool: false"},
};

// Texts the reference refuses: zel must refuse them with the error text given.
struct Refused {
  const char *name;
  const char *type;
  const char *text;
  const char *error;
};

// zel must take `text` as a `type` and give the bytes the reference gives
// for `reference_text` (the same text unless one is given).
void expect_bytes(Schema &schema, const char *type, const char *text,
                  const char *reference_text = nullptr) {
  std::string expected, actual, why, error;
  ASSERT_TRUE(schema.reference(type, reference_text != nullptr ? reference_text : text, &expected,
                               &why))
      << why;
  ASSERT_TRUE(schema.zel(type, text, &actual, &error)) << error;
  EXPECT_EQ(hex(actual), hex(expected));
}

// Both must refuse the row's text, zel with the row's error text.
void expect_refused(Schema &schema, const Refused &c) {
  SCOPED_TRACE(c.name);
  std::string bytes, why, error;
  EXPECT_FALSE(schema.reference(c.type, c.text, &bytes, &why)) << "the reference takes it";
  EXPECT_FALSE(schema.zel(c.type, c.text, &bytes, &error)) << hex(bytes);
  EXPECT_EQ(error, c.error) << "the reference says: " << why;
}

const Refused kRefused[] = {
    {"unknown field", "textin.All", "nope: 1", "text_parse unknown field"},
    {"field by number", "textin.All", "5: 1", "text_parse syntax error"},
    {"unknown extension", "textin.All", "[textin.nope]: 1", "text_parse unknown extension"},
    {"plain field as extension", "textin.All", "[f_int32]: 1", "text_parse unknown extension"},
    {"missing colon before a scalar", "textin.All", "f_int32 1", "text_parse syntax error"},
    {"missing value", "textin.All", "f_int32:", "text_parse invalid value"},
    {"unclosed message", "textin.All", "child { f_int32: 1", "text_parse syntax error"},
    {"mismatched delimiters", "textin.All", "child { f_int32: 1 >", "text_parse syntax error"},
    {"stray closing brace", "textin.All", "}", "text_parse syntax error"},
    {"scalar in braces", "textin.All", "f_int32 { }", "text_parse syntax error"},
    {"int32 too large", "textin.All", "f_int32: 2147483648", "text_parse value out of range"},
    {"int32 too small", "textin.All", "f_int32: -2147483649", "text_parse value out of range"},
    {"uint32 too large", "textin.All", "f_uint32: 0x100000000", "text_parse value out of range"},
    {"uint64 too large", "textin.All", "f_uint64: 18446744073709551616",
     "text_parse value out of range"},
    {"int64 too small", "textin.All", "f_int64: -9223372036854775809",
     "text_parse value out of range"},
    {"negative unsigned", "textin.All", "f_uint32: -1", "text_parse value out of range"},
    {"minus zero unsigned", "textin.All", "f_fixed64: -0", "text_parse value out of range"},
    {"real for an integer", "textin.All", "f_int32: 1.0", "text_parse invalid value"},
    {"exponent for an integer", "textin.All", "f_int64: 1e3", "text_parse invalid value"},
    {"f suffix for an integer", "textin.All", "f_int32: 1f", "text_parse invalid value"},
    {"octal with 8", "textin.All", "f_int32: 08", "text_parse syntax error"},
    {"bare 0x", "textin.All", "f_int32: 0x", "text_parse syntax error"},
    {"number glued to a name", "textin.All", "f_int32: 10f_int64: 2", "text_parse syntax error"},
    {"hex for a real", "textin.All", "f_double: 0x10", "text_parse invalid value"},
    {"octal for a real", "textin.All", "f_double: 010", "text_parse invalid value"},
    {"exponent without digits", "textin.All", "f_double: 1e", "text_parse syntax error"},
    {"two decimal points", "textin.All", "f_double: 1.2.3", "text_parse syntax error"},
    {"word for a real", "textin.All", "f_double: infinit", "text_parse invalid value"},
    {"bool 2", "textin.All", "f_bool: 2", "text_parse value out of range"},
    {"bool word", "textin.All", "f_bool: yes", "text_parse invalid value"},
    {"bool TRUE", "textin.All", "f_bool: TRUE", "text_parse invalid value"},
    {"unknown enum name", "textin.All", "f_level: MIDDLE", "text_parse invalid value"},
    {"enum number out of int32", "textin.All", "f_level: 2147483648",
     "text_parse value out of range"},
    {"string for an int", "textin.All", "f_int32: '1'", "text_parse invalid value"},
    {"number for a string", "textin.All", "f_string: 1", "text_parse invalid value"},
    {"unterminated string", "textin.All", "f_string: 'abc", "text_parse syntax error"},
    {"string across lines", "textin.All", "f_string: 'a\nb'", "text_parse syntax error"},
    {"unknown escape", "textin.All", "f_string: '\\q'", "text_parse syntax error"},
    {"hex escape without digits", "textin.All", "f_string: '\\xg'", "text_parse syntax error"},
    {"short \\u escape", "textin.All", "f_string: '\\u12'", "text_parse syntax error"},
    {"\\U escape beyond hex", "textin.All", "f_string: '\\U0010FFFG'", "text_parse syntax error"},
    {"singular given twice", "textin.All", "f_int32: 1 f_int32: 2", "text_parse field given twice"},
    {"message given twice", "textin.All", "child {} child {}", "text_parse field given twice"},
    {"extension given twice", "textin.All", "[textin.ext_int32]: 1 [textin.ext_int32]: 1",
     "text_parse field given twice"},
    {"list for a singular field", "textin.All", "f_int32: [1]", "text_parse invalid value"},
    {"list without comma", "textin.All", "r_int32: [1 2]", "text_parse syntax error"},
    {"list with trailing comma", "textin.All", "r_int32: [1, ]", "text_parse invalid value"},
    {"oneof given twice", "textin.All", "o_int: 1 o_string: 'a'", "text_parse oneof given twice"},
    {"oneof given twice, message first", "textin.All", "o_all {} o_int: 1",
     "text_parse oneof given twice"},
    {"required field missing", "textin.Req", "next { }", "text_parse required field missing"},
    {"required field missing at the top", "textin.Req", "", "text_parse required field missing"},
    {"required field missing inside any", "textin.All",
     "any { [type.googleapis.com/textin.Req] { next { id: 1 } } }",
     "text_parse required field missing"},
    {"any with an unknown type", "textin.All", "any { [type.googleapis.com/textin.Nope] {} }",
     "text_parse Any type not found"},
    {"any given twice", "textin.All",
     "any { [type.googleapis.com/textin.All] {} [type.googleapis.com/textin.All] {} }",
     "text_parse field given twice"},
    {"any mixed with its fields", "textin.All",
     "any { type_url: 'x' [type.googleapis.com/textin.All] {} }", "text_parse field given twice"},
    {"any type URL cut short", "textin.All", "any { [type.googleapis.com/textin.All",
     "text_parse syntax error"},
    {"any value is not a message", "textin.All", "any { [type.googleapis.com/textin.All]: 1 }",
     "text_parse syntax error"},
    {"a control byte", "textin.All", "f_int32: 1 \x01", "text_parse syntax error"},
    {"a lone minus", "textin.All", "f_int32: -", "text_parse invalid value"},
    {"a dot", "textin.All", "f_int32: 1 .", "text_parse syntax error"},
};

TEST(TextParse, TakesWhatTheReferenceTakesWithItsBytes) {
  Schema schema;
  for (const Case &c : kAccepted) {
    SCOPED_TRACE(c.name);
    expect_bytes(schema, "textin.All", c.text);
  }
}

TEST(TextParse, RefusesWhatTheReferenceRefuses) {
  Schema schema;
  for (const Refused &c : kRefused) expect_refused(schema, c);
}

// Proto3 (textin3.P3) by the reference's rules: zero values of fields
// without presence are left out and may be given again, repeated scalars
// are packed, enums are open, a proto3 optional field keeps its zero.
TEST(TextParse, Proto3FieldsByTheReferenceRules) {
  Schema schema;
  const Case accepted[] = {
      {"zero values left out", "i: 0 s: '' d: 0 b: '' m: ZERO f: 0 t: false"},
      {"minus zero kept", "d: -0 f: -0"},
      {"a zero then a value", "i: 0 i: 5 s: '' s: 'x'"},
      {"packed by default", "r: [1, -2, 300] r: 4 rs: ['a', '']"},
      {"open enum", "m: 7"},
      {"optional keeps its zero", "o: 0"},
      {"map entries", "mp { key: '' value: 0 } mp { }"},
      {"sub-message", "sub { i: 0 sub { } }"},
      {"valid UTF-8", "s: '\\303\\251\\xe2\\x82\\xac'"},
  };
  for (const Case &c : accepted) {
    SCOPED_TRACE(c.name);
    expect_bytes(schema, "textin3.P3", c.text);
  }
  const Refused refused[] = {
      {"a value then another", "textin3.P3", "i: 5 i: 0", "text_parse field given twice"},
      {"a value then a zero", "textin3.P3", "s: 'x' s: ''", "text_parse field given twice"},
      {"a closed enum's unknown number", "textin.All", "f_level: 4", "text_parse invalid value"},
      {"a closed enum's unknown number in a list", "textin.All", "r_level: [5, 6]",
       "text_parse invalid value"},
  };
  for (const Refused &c : refused) expect_refused(schema, c);
}

// A name the type reserves (textin3.P3 reserves "gone" and "Old") is
// skipped whatever its value holds, as the reference skips it: scalars,
// names, strings, lists, messages whose fields are unknown, extensions or
// Any, given more than once, inside sub-messages. What the reference
// refuses in a skipped value, zel refuses too.
TEST(TextParse, SkipsReservedFieldsAsTheReferenceDoes) {
  Schema schema;
  const Case accepted[] = {
      {"integer", "gone: 1 i: 2"},
      {"negative real with a suffix", "gone: -1.5f i: 2"},
      {"minus apart from its number", "gone : - 5"},
      {"wide and octal numbers", "gone: 0xFFFFFFFFFFFFFFFFFFFFFF gone: 0777 gone: 99999999999999999999"},
      {"infinities and nan", "gone: -inf gone: -Infinity gone: -NaN gone: inff"},
      {"a name", "gone: SOME_NAME gone: tRUE"},
      {"adjacent strings", "gone: 'a' \"b\" # c\n 'c' s: 'x'"},
      {"message", "gone { i: 1 } gone: { } gone < x: 2 > gone: <>"},
      {"list", "gone: [1, -2.5, 'x' 'y', name, -inf]"},
      {"list of messages and lists", "gone: [{ a: 1 }, < b { } >, [1, [2]]]"},
      {"anything inside its message",
       "gone { any_name: 1 [ext.name]: 2 [type.googleapis.com/x.Y] { z: 1 } [a/b/c] < > "
       "[ a . b ]: 'q' deep { deeper: [{ x: 1 }] } }"},
      {"separators inside its message", "gone { a: 1, b: 2; c { } , }"},
      {"given twice around a field", "i: 1 gone: 1 gone { } s: 's'"},
      {"inside a sub-message", "sub { gone: 1 i: 2 } i: 3"},
      {"exact case", "Old: 1"},
  };
  for (const Case &c : accepted) {
    SCOPED_TRACE(c.name);
    expect_bytes(schema, "textin3.P3", c.text);
  }
  const Refused refused[] = {
      {"no value", "textin3.P3", "gone", "text_parse syntax error"},
      {"nothing after the colon", "textin3.P3", "gone:", "text_parse syntax error"},
      {"a list without a colon", "textin3.P3", "gone [1]", "text_parse syntax error"},
      {"a name after a minus", "textin3.P3", "gone: -foo", "text_parse invalid value"},
      {"a string after a minus", "textin3.P3", "gone: -'a'", "text_parse syntax error"},
      {"two minus signs", "textin3.P3", "gone: - - 1", "text_parse syntax error"},
      {"a bad escape", "textin3.P3", "gone: '\\z'", "text_parse syntax error"},
      {"a decimal number with a leading zero", "textin3.P3", "gone: 08", "text_parse syntax error"},
      {"a number followed by a name", "textin3.P3", "gone: 1sub { }", "text_parse syntax error"},
      {"a list ending in a comma", "textin3.P3", "gone: [1,]", "text_parse syntax error"},
      {"a field without a value inside", "textin3.P3", "gone { a }", "text_parse syntax error"},
      {"a type URL with a dash inside", "textin3.P3", "gone { [a-b/c]: 1 }",
       "text_parse syntax error"},
      {"a message cut short", "textin3.P3", "gone { a: 1", "text_parse syntax error"},
      {"another case", "textin3.P3", "Gone: 1", "text_parse unknown field"},
      {"a name another type reserves", "textin.All", "gone: 1", "text_parse unknown field"},
  };
  for (const Refused &c : refused) expect_refused(schema, c);
  // libprotobuf 3.21 refuses a separator after a skipped field and an empty
  // list as its value, which it takes after and for any other field; zel
  // takes both, giving the reference's bytes for the text without them.
  struct Pair {
    const char *text;
    const char *without;
  };
  const Pair lenient[] = {
      {"gone: 1; i: 2", "i: 2"},
      {"sub { gone { }, i: 1 }", "sub { i: 1 }"},
      {"gone: [] i: 3", "i: 3"},
      {"gone { a: [] }", ""},
  };
  for (const Pair &p : lenient) {
    SCOPED_TRACE(p.text);
    expect_bytes(schema, "textin3.P3", p.text, p.without);
  }
}

// Where the conformance suite's newer reference rules differ from
// libprotobuf 3.21's, zel follows the suite: escapes of surrogates and of
// values beyond Unicode are refused, and an Any's type URL may have any
// prefix, with blanks and comments between its bytes. An expanded Any is
// judged by the reference's bytes for the plain form it stands for.
TEST(TextParse, FollowsTheConformanceSuiteWhereNewerRulesDiffer) {
  Schema schema;
  const char *const refused[] = {
      "f_string: '\\ud83d\\ude00'",
      "f_string: '\\ud800'",
      "f_bytes: '\\udc00'",
      "f_string: '\\U0000d800'",
      "f_string: '\\U00110000'",
      "f_bytes: '\\U001fffff'",
      "any { [a.b/%zz/textin.All] {} }",
      "any { [a.b/%2/textin.All] {} }",
  };
  // libprotobuf 3.21 takes a proto3 string that is not UTF-8 (and logs it);
  // the suite's reference refuses it, and so does zel.
  const Refused not_utf8[] = {
      {"string", "textin3.P3", "s: '\\xff'", "text_parse invalid value"},
      {"repeated string", "textin3.P3", "rs: ['a', '\\300\\200']", "text_parse invalid value"},
      {"map key", "textin3.P3", "mp { key: '\\xed\\xa0\\x80' }", "text_parse invalid value"},
      {"Any's type_url", "textin.All", "any { type_url: '\\xff' }", "text_parse invalid value"},
  };
  for (const Refused &r : not_utf8) {
    SCOPED_TRACE(r.name);
    std::string bytes, error;
    EXPECT_FALSE(schema.zel(r.type, r.text, &bytes, &error));
    EXPECT_EQ(error, r.error);
  }
  for (const char *text : refused) {
    SCOPED_TRACE(text);
    std::string bytes, error;
    EXPECT_FALSE(schema.zel("textin.All", text, &bytes, &error));
    EXPECT_EQ(error, "text_parse syntax error");
  }
  struct Pair {
    const char *expanded;
    const char *plain;
  };
  const Pair anys[] = {
      {"any { [example.com/textin.All] {} }",
       "any { type_url: 'example.com/textin.All' value: '' }"},
      {"any { [a.b/c-d_0/~!$&()*+,;=%2F:@/textin.All] { f_int32: 1 } }",
       "any { type_url: 'a.b/c-d_0/~!$&()*+,;=%2F:@/textin.All' value: '\\x28\\x01' }"},
      {"any { [ type.goo gleapis.com/\n text in.All # c\n ] { f_int32: 1 } }",
       "any { type_url: 'type.googleapis.com/textin.All' value: '\\x28\\x01' }"},
  };
  for (const Pair &p : anys) {
    SCOPED_TRACE(p.expanded);
    expect_bytes(schema, "textin.All", p.expanded, p.plain);
  }
  // A group by its field's name, as the suite's reference takes it.
  {
    std::string expected, actual, why, error;
    ASSERT_TRUE(schema.reference("textin.All", "Grp { a: 1 }", &expected, &why)) << why;
    ASSERT_TRUE(schema.zel("textin.All", "grp { a: 1 }", &actual, &error)) << error;
    EXPECT_EQ(hex(actual), hex(expected));
  }
  std::string bytes, error;
  EXPECT_FALSE(schema.zel("textin.All", "any { [textin.All] {} }", &bytes, &error));
  EXPECT_EQ(error, "text_parse Any type not found");
}

// Fills `m` with random values of every kind the text format carries
// (extreme integers, special reals, bytes of every value, enums, maps,
// nested messages, Any holding a message), leaving out groups.
void fill(pb::Message *m, std::mt19937_64 &rng, int depth) {
  using FD = pb::FieldDescriptor;
  const pb::Reflection *r = m->GetReflection();
  const pb::Descriptor *d = m->GetDescriptor();
  auto chance = [&](int percent) { return static_cast<int>(rng() % 100) < percent; };
  auto integer = [&]() -> uint64_t {
    const uint64_t edges[] = {
        0, 1, 0x7F, 0x80, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, UINT64_MAX, uint64_t{1} << 63};
    return chance(50) ? edges[rng() % 9] : rng() >> (rng() % 64);
  };
  auto real = [&]() {
    const double edges[] = {0.0,
                            -0.0,
                            0.1,
                            1e300,
                            -1e-300,
                            5e-324,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
    return chance(50) ? edges[rng() % 9]
                      : std::ldexp(static_cast<double>(rng() % 100000),
                                   static_cast<int>(rng() % 200) - 100);
  };
  auto text = [&]() {
    std::string t(rng() % 12, '\0');
    for (char &c : t) c = static_cast<char>(chance(70) ? 'a' + rng() % 26 : rng() % 256);
    return t;
  };
  for (int i = 0; i < d->field_count(); ++i) {
    const FD *f = d->field(i);
    if (f->type() == FD::TYPE_GROUP || !chance(40)) continue;
    if (f->containing_oneof() != nullptr && r->HasOneof(*m, f->containing_oneof())) continue;
    const int count = f->is_repeated() ? 1 + static_cast<int>(rng() % 3) : 1;
    for (int k = 0; k < count; ++k) {
      const bool rep = f->is_repeated();
      switch (f->cpp_type()) {
        case FD::CPPTYPE_INT32: {
          const auto v = static_cast<int32_t>(integer());
          rep ? r->AddInt32(m, f, v) : r->SetInt32(m, f, v);
          break;
        }
        case FD::CPPTYPE_INT64: {
          const auto v = static_cast<int64_t>(integer());
          rep ? r->AddInt64(m, f, v) : r->SetInt64(m, f, v);
          break;
        }
        case FD::CPPTYPE_UINT32: {
          const auto v = static_cast<uint32_t>(integer());
          rep ? r->AddUInt32(m, f, v) : r->SetUInt32(m, f, v);
          break;
        }
        case FD::CPPTYPE_UINT64:
          rep ? r->AddUInt64(m, f, integer()) : r->SetUInt64(m, f, integer());
          break;
        case FD::CPPTYPE_DOUBLE:
          rep ? r->AddDouble(m, f, real()) : r->SetDouble(m, f, real());
          break;
        case FD::CPPTYPE_FLOAT: {
          const auto v = static_cast<float>(real());
          rep ? r->AddFloat(m, f, v) : r->SetFloat(m, f, v);
          break;
        }
        case FD::CPPTYPE_BOOL:
          rep ? r->AddBool(m, f, chance(50)) : r->SetBool(m, f, chance(50));
          break;
        case FD::CPPTYPE_ENUM: {
          const pb::EnumValueDescriptor *v =
              f->enum_type()->value(static_cast<int>(rng() % f->enum_type()->value_count()));
          rep ? r->AddEnum(m, f, v) : r->SetEnum(m, f, v);
          break;
        }
        case FD::CPPTYPE_STRING:
          rep ? r->AddString(m, f, text()) : r->SetString(m, f, text());
          break;
        case FD::CPPTYPE_MESSAGE: {
          if (depth >= 3) break;
          pb::Message *sub = rep ? r->AddMessage(m, f) : r->MutableMessage(m, f);
          if (f->message_type()->full_name() == "google.protobuf.Any") {
            std::unique_ptr<pb::Message> value(m->New());
            fill(value.get(), rng, depth + 1);
            const pb::Reflection *ar = sub->GetReflection();
            ar->SetString(sub, sub->GetDescriptor()->FindFieldByNumber(1),
                          "type.googleapis.com/textin.All");
            ar->SetString(sub, sub->GetDescriptor()->FindFieldByNumber(2),
                          value->SerializeAsString());
          } else if (f->message_type()->full_name() != "textin.Req") {
            fill(sub, rng, depth + 1);
          } else {
            sub->GetReflection()->SetInt32(sub, sub->GetDescriptor()->FindFieldByNumber(1), 1);
          }
          break;
        }
      }
    }
  }
}

// libprotobuf's TextFormat prints random messages; zel reads each print
// into the bytes the reference reads from it.
TEST(TextParse, ReadsWhatTheReferencePrints) {
  Schema schema;
  std::mt19937_64 rng(20270101);
  const pb::Message *prototype =
      schema.factory.GetPrototype(schema.pool.FindMessageTypeByName("textin.All"));
  for (int i = 0; i < 300; ++i) {
    std::unique_ptr<pb::Message> m(prototype->New());
    fill(m.get(), rng, 0);
    std::string printed;
    ASSERT_TRUE(pb::TextFormat::PrintToString(*m, &printed));
    SCOPED_TRACE(printed);
    std::string expected, actual, why, error;
    ASSERT_TRUE(schema.reference("textin.All", printed, &expected, &why)) << why;
    ASSERT_TRUE(schema.zel("textin.All", printed, &actual, &error)) << error;
    ASSERT_EQ(hex(actual), hex(expected));
  }
}

TEST(TextParse, ErrorDetailNamesLineColumnAndField) {
  Schema schema;
  struct Row {
    const char *text;
    const char *detail;
  };
  const Row rows[] = {
      {"f_int32: 1\n  f_int32: 2",
       "text_parse field given twice: line 2 column 3: field 'f_int32' of textin.All is not "
       "repeated"},
      {"child {\n\tf_uint32: -1 }",
       "text_parse value out of range: line 2 column 12: field 'f_uint32' of textin.All: a "
       "negative number for an unsigned type"},
      {"child { f_int64: 99999999999999999999 }",
       "text_parse value out of range: line 1 column 18: field 'f_int64' of textin.All: "
       "99999999999999999999 is out of range"},
      {"# comment\nnope: 1",
       "text_parse unknown field: line 2 column 1: textin.All has no field 'nope'"},
      {"f_level: MIDDLE",
       "text_parse invalid value: line 1 column 10: field 'f_level' of textin.All: no value "
       "'MIDDLE' in its enum"},
      {"f_string: 'ab\\q'",
       "text_parse syntax error: line 1 column 14: an unknown escape in a string"},
      {"child {",
       "text_parse syntax error: line 1 column 8: the text ends inside a message of textin.All"},
      {"child { f_int32 7 }",
       "text_parse syntax error: line 1 column 17: field 'f_int32' of textin.All: expected ':', "
       "found '7'"},
      {"r_int32: [1 2]",
       "text_parse syntax error: line 1 column 13: field 'r_int32' of textin.All: expected ',' or "
       "']', found '2]'"},
      {"any { [type.googleapis.com/textin.Req] { } }",
       "text_parse required field missing: line 1 column 42: required field 'id' of textin.Req is "
       "not given"},
      {"any { [x.y/textin.Nope] {} }",
       "text_parse Any type not found: line 1 column 8: no registered type for \"x.y/textin.Nope\" "
       "in google.protobuf.Any"},
      {"o_int: 1 o_all {}",
       "text_parse oneof given twice: line 1 column 10: field 'o_all' of textin.All shares a oneof "
       "with 'o_int'"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.text);
    std::string bytes, error, detail;
    EXPECT_FALSE(schema.zel("textin.All", r.text, &bytes, &error, &detail));
    EXPECT_EQ(detail, r.detail);
  }
}

// The reference has no depth limit of its own; zel's is 100 levels below
// the top, and up to it zel gives the reference's bytes. A reserved field's
// messages and lists count as messages do.
TEST(TextParse, NestsOneHundredDeep) {
  Schema schema;
  struct Shape {
    const char *type;
    const char *first;  // the outermost level, then depth - 1 levels inside
    const char *open, *middle, *close, *last;
  };
  const Shape shapes[] = {
      {"textin.All", "child { f_int32: 1 ", "child { f_int32: 1 ", "", "}", "}"},
      {"textin3.P3", "gone { a: 1 ", "a { b: 2 ", "", "}", "}"},
      {"textin3.P3", "sub { gone: ", "[", "1", "]", " }"},
  };
  for (const Shape &shape : shapes) {
    for (int depth : {100, 101}) {
      SCOPED_TRACE(std::string(shape.first) + " " + std::to_string(depth));
      std::string text = shape.first;
      for (int i = 1; i < depth; ++i) text += shape.open;
      text += shape.middle;
      for (int i = 1; i < depth; ++i) text += shape.close;
      text += shape.last;
      std::string expected, actual, why, error;
      ASSERT_TRUE(schema.reference(shape.type, text, &expected, &why)) << why;
      if (depth <= 100) {
        ASSERT_TRUE(schema.zel(shape.type, text, &actual, &error)) << error;
        EXPECT_EQ(actual, expected);
      } else {
        EXPECT_FALSE(schema.zel(shape.type, text, &actual, &error));
        EXPECT_EQ(error, "text_parse too deep");
      }
    }
  }
}

TEST(TextParse, RefusesBadArgumentsAndBytesOutsideTheGrammar) {
  Schema schema;
  const std::string zero("f_int32: 1 \0", 12);
  std::string bytes, error, why;
  EXPECT_FALSE(schema.reference("textin.All", zero, &bytes, &why));
  EXPECT_FALSE(schema.zel("textin.All", zero, &bytes, &error));
  EXPECT_EQ(error, "text_parse syntax error");
  const std::string zero_in_comment("f_int32: 1 # a\0b\n", 17);
  EXPECT_FALSE(schema.reference("textin.All", zero_in_comment, &bytes, &why));
  EXPECT_FALSE(schema.zel("textin.All", zero_in_comment, &bytes, &error));
  EXPECT_EQ(error, "text_parse syntax error");
  const std::string zero_in_string("f_string: 'a\0b'", 16);
  EXPECT_FALSE(schema.reference("textin.All", zero_in_string, &bytes, &why));
  EXPECT_FALSE(schema.zel("textin.All", zero_in_string, &bytes, &error));
  EXPECT_EQ(error, "text_parse syntax error");

  EXPECT_FALSE(schema.zel("textin.Nope", "", &bytes, &error));
  EXPECT_EQ(error, "text_parse type not found");
  zel_slice in{nullptr, 3};
  EXPECT_EQ(zel_text_parse(schema.registry, "textin.All", &in, 0), nullptr);
  EXPECT_STREQ(zel_error(schema.registry), "text_parse invalid text");
  in.len = -1;
  EXPECT_EQ(zel_text_parse(schema.registry, "textin.All", &in, 0), nullptr);
  EXPECT_STREQ(zel_error(schema.registry), "text_parse invalid text");
  EXPECT_EQ(zel_text_parse(schema.registry, "textin.All", nullptr, 0), nullptr);
  EXPECT_STREQ(zel_error(schema.registry), "text_parse invalid text");
  EXPECT_EQ(zel_text_parse(schema.registry, nullptr, &in, 0), nullptr);
  EXPECT_EQ(zel_text_parse(nullptr, "textin.All", &in, 0), nullptr);
  // An empty slice with no buffer is the empty message.
  in = zel_slice{nullptr, 0};
  zel_wmessage *w = zel_text_parse(schema.registry, "textin.All", &in, 0);
  ASSERT_NE(w, nullptr);
  zel_slice out{};
  zel_wmessage_buffer(w, &out);
  EXPECT_EQ(out.len, 0);
  zel_wmessage_delete(w);
}

// With ZEL_TEXT_PARTIAL a message may lack required fields, as with the
// reference's AllowPartialMessage (what protoc --encode does).
TEST(TextParse, PartialTakesMessagesThatLackRequiredFields) {
  Schema schema;
  const Refused rows[] = {
      {"empty", "textin.Req", "", ""},
      {"nested", "textin.Req", "id: 1 next { more { } }", ""},
      {"inside any", "textin.All", "any { [type.googleapis.com/textin.Req] { next { id: 1 } } }",
       ""},
  };
  for (const Refused &r : rows) {
    SCOPED_TRACE(r.name);
    std::string expected, actual, why, error;
    ASSERT_TRUE(schema.reference(r.type, r.text, &expected, &why, true)) << why;
    ASSERT_TRUE(schema.zel(r.type, r.text, &actual, &error, nullptr, ZEL_TEXT_PARTIAL)) << error;
    EXPECT_EQ(hex(actual), hex(expected));
    EXPECT_FALSE(schema.zel(r.type, r.text, &actual, &error));
    EXPECT_EQ(error, "text_parse required field missing");
  }
  zel_slice in{const_cast<char *>(""), 0};
  EXPECT_EQ(zel_text_parse(schema.registry, "textin.All", &in, 2), nullptr);
  EXPECT_STREQ(zel_error(schema.registry), "text_parse invalid flags");
}

// The parsed message is a writer's content, which setters then change by
// protobuf's rules (fields in number order, a singular field set again
// replaced); the text is not needed once the call returns.
TEST(TextParse, WriterTakesMoreFieldsAfterTheText) {
  Schema schema;
  std::string text =
      "f_int32: 1 child { f_string: 'long enough to move the buffer once or twice over' }";
  zel_slice in = slice_of(text);
  zel_wmessage *w = zel_text_parse(schema.registry, "textin.All", &in, 0);
  ASSERT_NE(w, nullptr);
  text.assign(text.size(), '#');
  ASSERT_EQ(zel_wmessage_integer(w, "f_int64", 2, 0), 0);
  ASSERT_EQ(zel_wmessage_integer(w, "f_int32", 9, 0), 0);
  zel_wmessage *child = zel_wmessage_message(w, "children");
  ASSERT_EQ(zel_wmessage_integer(child, "f_int32", 3, 0), 0);
  zel_slice out{};
  zel_wmessage_buffer(w, &out);
  std::string expected, why;
  ASSERT_TRUE(schema.reference(
      "textin.All",
      "f_int64: 2 f_int32: 9 child { f_string: 'long enough to move the buffer once or twice "
      "over' } children { f_int32: 3 }",
      &expected, &why));
  EXPECT_EQ(hex(std::string(out.buffer, static_cast<size_t>(out.len))), hex(expected));
  zel_wmessage_delete(w);
}

}  // namespace
