// The JSON printer and parser on the schema of test/data/json.pb (every
// scalar kind, maps, a oneof and the well-known types). libprotobuf judges
// the output byte for byte in conformance/json/json_check.cpp; these tests
// hold the two directions to each other, the forms the parser accepts
// beside the printed one, what each refuses and where it says it failed,
// and the snprintf contract.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "json.h"
#include "number_text.h"
#include "support/files.h"
#include "zel.h"
#include "zel.hpp"

namespace {

constexpr const char *ALL = "zelconf.json.All";

class Json : public ::testing::Test {
 protected:
  void SetUp() override {
    registry_ = zel_new();
    const std::string set = data("json.pb");
    zel_slice slice{const_cast<char *>(set.data()), static_cast<int32_t>(set.size())};
    ASSERT_EQ(zel_register(registry_, &slice), 0) << zel_error(registry_);
  }
  void TearDown() override { zel_delete(registry_); }

  // The bytes zel_wmessage_json makes of `json`, or "!" and the error detail.
  std::string parse(const std::string &json, uint32_t options = 0, const char *type = ALL) {
    zel_wmessage *writer = zel_wmessage_new(registry_, type);
    zel_slice in{const_cast<char *>(json.data()), static_cast<int32_t>(json.size())};
    std::string out;
    if (zel_wmessage_json(writer, &in, options) != 0) {
      out = std::string("!") + zel_error_detail(registry_);
    } else {
      zel_slice bytes{};
      zel_wmessage_buffer(writer, &bytes);
      out.assign(bytes.buffer, static_cast<size_t>(bytes.len));
    }
    zel_wmessage_delete(writer);
    return out;
  }

  // The JSON zel_rmessage_json prints for `bytes`, or "!" and the error.
  std::string print(const std::string &bytes, uint32_t options = 0, const char *type = ALL) {
    zel_slice in{const_cast<char *>(bytes.data()), static_cast<int32_t>(bytes.size())};
    zel_rmessage *message = zel_rmessage_new(registry_, type, &in);
    EXPECT_NE(message, nullptr);
    const int64_t n = zel_rmessage_json(message, options, nullptr, 0);
    std::string out;
    if (n < 0) {
      out = std::string("!") + zel_error(registry_);
    } else {
      out.assign(static_cast<size_t>(n) + 1, '?');
      EXPECT_EQ(zel_rmessage_json(message, options, out.data(), n + 1), n);
      EXPECT_EQ(out[static_cast<size_t>(n)], '\0');
      out.resize(static_cast<size_t>(n));
    }
    zel_rmessage_delete(message);
    return out;
  }

  // JSON through the parser and back through the printer.
  std::string round(const std::string &json, uint32_t print_options = 0) {
    const std::string bytes = parse(json);
    if (!bytes.empty() && bytes[0] == '!') return bytes;
    return print(bytes, print_options);
  }

  zel_registry *registry_ = nullptr;
};

// Canonical JSON reads and prints back byte for byte.
TEST_F(Json, CanonicalTextRoundTrips) {
  const char *const cases[] = {
      "{}",
      R"({"d":0.1,"f":0.1,"i64":"-5","u64":"18446744073709551615","i32":-2147483648})",
      R"({"fx64":"1","fx32":4294967295,"b":true,"s":"h\"i\\\n\u0001\u003c\u2028","by":"AP8QYWJj"})",
      R"({"u32":7,"color":"BLUE","sfx32":-1,"sfx64":"-9","si32":-3,"si64":"-9223372036854775808"})",
      R"({"d":"NaN","f":"-Infinity"})",
      R"({"d":1e+100,"f":1.5e-07})",
      R"({"node":{"id":1,"label":"a","next":{"id":2,"next":{}}}})",
      R"({"rI32":[1,-2,3],"rS":["x",""],"rNode":[{"id":1},{}],"rColor":["RED",5],"rD":[0.5]})",
      R"({"mSi":{"k":5,"a":6},"mLs":{"-9":"neg"},"mBn":{"true":{"id":3}},"mUc":{"4294967295":"GREEN"}})",
      R"({"optI32":0})",
      R"({"pS":""})",
      R"({"snakeCaseName":"a","Lead":"b","trail":"c","CamelName":"d","x1Y":"e"})",
      R"({"ts":"1970-01-01T00:00:00Z","du":"-1.500s","fm":"fooBar.bazQ,a"})",
      R"({"ts":"0001-01-01T00:00:00Z","rTs":["9999-12-31T23:59:59.999999999Z","2000-02-29T00:00:00.120Z"]})",
      R"({"du":"315576000000.000000001s"})",
      "{\"fm\":\"a\\\"b\\u0001,\xC3\xA9\"}",
      R"({"st":{"a":1.5,"l":["x",null,false,{}],"o":{"n":{}}},"val":"v","lv":[[],{}]})",
      R"({"empty":{},"wD":1.5,"wF":0.1,"wI64":"-1","wU64":"2","wI32":-3,"wU32":4})",
      R"({"wB":true,"wS":"s","wBy":"AQ==","rWI32":[1,0]})",
      R"({"mVal":{"z":true,"n":null}})",
      R"({"any":{"@type":"type.googleapis.com/zelconf.json.Node","id":3,"label":"in"}})",
      R"({"any":{"@type":"type.googleapis.com/google.protobuf.Duration","value":"5s"}})",
      R"({"any":{"@type":"type.googleapis.com/google.protobuf.Any","value":{"@type":"type.googleapis.com/zelconf.json.Node","id":1}}})",
      R"({"rAny":[{"@type":"type.googleapis.com/google.protobuf.Empty"},{}]})",
  };
  for (const char *json : cases) {
    SCOPED_TRACE(json);
    EXPECT_EQ(round(json), json);
  }
}

// Other spellings the parser takes, and the canonical text they print as.
TEST_F(Json, ParserAcceptsEveryForm) {
  const struct {
    const char *in;
    const char *out;
  } cases[] = {
      {" \t\r\n{ \"i32\" : 5 } \n", R"({"i32":5})"},
      {R"({"i32":"5","i64":7,"u64":"8","fx32":"9"})", R"({"i64":"7","u64":"8","i32":5,"fx32":9})"},
      {R"({"i32":1e2,"u32":100.000,"i64":"-0"})", R"({"i32":100,"u32":100})"},
      {R"({"i64":9223372036854775807,"u64":18446744073709551615})",
       R"({"i64":"9223372036854775807","u64":"18446744073709551615"})"},
      {R"({"d":"1.5","f":"-2","d":1})", "!"},  // a duplicate: see the next test
      {R"({"d":"1.5","f":"-2"})", R"({"d":1.5,"f":-2})"},
      {R"({"snake_case_name":"a","_lead":"b","CamelName":"c"})",
       R"({"snakeCaseName":"a","Lead":"b","CamelName":"c"})"},
      {R"({"by":"-_8"})", R"({"by":"+/8="})"},
      {R"({"by":"AQ"})", R"({"by":"AQ=="})"},
      // Escapes first (decoded where the base64 is then decoded in place).
      {R"({"by":"\u0041P8Q\u0059WJj","rS":["\u0041"]})", R"({"by":"AP8QYWJj","rS":["A"]})"},
      {R"({"by":"AP8QYWJjZA"})", R"({"by":"AP8QYWJjZA=="})"},
      {R"({"s":"\u00e9\ud83d\ude00\/"})", "{\"s\":\"\xC3\xA9\xF0\x9F\x98\x80/\"}"},
      {R"({"i32":null,"node":null,"rI32":null,"mSi":null,"wI32":null,"pI":null,"pS":"x"})",
       R"({"pS":"x"})"},
      {R"({"color":-7,"rColor":[1,"GREEN"]})", R"({"color":"BLUE","rColor":["RED","GREEN"]})"},
      {R"({"ts":"1970-01-01T01:00:00+01:00"})", R"({"ts":"1970-01-01T00:00:00Z"})"},
      {R"({"ts":"2000-01-01T00:00:00.5-00:30"})", R"({"ts":"2000-01-01T00:30:00.500Z"})"},
      {R"({"du":"1s","fm":""})", R"({"du":"1s","fm":""})"},
      {R"({"val":null})", R"({"val":null})"},
      {R"({"any":{"id":3,"@type":"type.googleapis.com/zelconf.json.Node"}})",
       R"({"any":{"@type":"type.googleapis.com/zelconf.json.Node","id":3}})"},
      {R"({"[zelconf.json.ext]":1})", "!"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.in);
    const std::string got = round(c.in);
    if (c.out[0] == '!') {
      EXPECT_EQ(got.substr(0, 1), "!");
    } else {
      EXPECT_EQ(got, c.out);
    }
  }
}

// Each refusal names its failure, with line, column and byte of the value
// at fault and the path of fields it lies in.
TEST_F(Json, ParserRefusesWithPlace) {
  const struct {
    const char *in;
    const char *detail;
  } cases[] = {
      {"", "json expected an object at line 1, column 1 (byte 0)"},
      {"[]", "json expected an object at line 1, column 1"},
      {R"({"i32":1} x)", "json trailing data at line 1, column 11"},
      {"{\n  \"nope\": 1}", "json unknown field at line 2, column 3 (byte 4)"},
      {R"({"i32":1,"i32":2})", "json duplicate field at line 1, column 10"},
      {R"({"i32":1,"i_32":2})", "json unknown field"},
      {R"({"snakeCaseName":"a","snake_case_name":"b"})", "json duplicate field"},
      {R"({"pI":1,"pS":"x"})", "json second member of a oneof at line 1, column 9"},
      {R"({"i32":2147483648})",
       "json integer out of range at line 1, column 8 (byte 7), field i32"},
      {R"({"u32":-1})", "json integer out of range"},
      {R"({"u64":"-1"})", "json integer out of range"},
      {R"({"i64":"9223372036854775808"})", "json integer out of range"},
      {R"({"i32":0.5})", "json expected an integer"},
      {R"({"i32":01})", "json expected ',' or '}'"},
      {R"({"i32":+1})", "json expected a number"},
      {R"({"i32":" 1"})", "json expected an integer"},
      {R"({"i32":true})", "json expected a number"},
      {R"({"d":1e400})", "json number out of range"},
      {R"({"f":3.5e38})", "json number out of range"},
      {R"({"d":"nan"})", "json invalid number"},
      {R"({"b":"true"})", "json expected true or false"},
      {R"({"b":1})", "json expected true or false"},
      {R"({"s":5})", "json expected a string"},
      {R"({"s":"\x"})", "json invalid escape"},
      {R"({"s":"\ud800"})", "json unpaired surrogate"},
      {R"({"s":"\udc00"})", "json unpaired surrogate"},
      {"{\"s\":\"\xC0\x80\"}", "json invalid UTF-8"},
      {"{\"s\":\"a\x01\"}", "json control character in string"},
      {R"({"s":"abc)", "json unterminated string"},
      {"\n{\"", "json unterminated string at line 2, column 3 (byte 3)"},
      {R"({"by":"A"})", "json invalid base64"},
      {R"({"by":"AQ=x"})", "json invalid base64"},
      {R"({"color":"PURPLE"})", "json unknown enum value"},
      {R"({"rI32":[1,null]})", "json null in an array"},
      {R"({"mSi":{"k":null}})", "json null map value"},
      {R"({"mLs":{"x":"y"}})", "json invalid map key"},
      {R"({"mBn":{"1":{}}})", "json invalid map key"},
      {R"({"node":{"id":1,"next":{"nope":1}}})",
       "json unknown field at line 1, column 25 (byte 24), field node.next"},
      {R"({"ts":"1970-01-01T00:00:00z"})", "json invalid timestamp"},
      {R"({"ts":"1970-01-01t00:00:00Z"})", "json invalid timestamp"},
      {R"({"ts":"1970-02-30T00:00:00Z"})", "json invalid timestamp"},
      {R"({"ts":"1970-01-01T00:00:00.1234567890Z"})", "json invalid timestamp"},
      {R"({"ts":"0000-12-31T23:59:59Z"})", "json invalid timestamp"},
      {R"({"ts":"0001-01-01T00:00:00+00:01"})", "json timestamp out of range"},
      {R"({"du":"1"})", "json invalid duration"},
      {R"({"du":"315576000001s"})", "json duration out of range"},
      {R"({"fm":"a_b"})", "json invalid field mask"},
      {R"({"wI32":"x"})", "json expected an integer"},
      {R"({"empty":{"a":1}})", "json unknown field"},
      {R"({"any":{"id":1}})", "json Any without @type"},
      {R"({"any":{"@type":"zelconf.json.Node"}})", "json Any type URL without a type name"},
      {R"({"any":{"@type":"x/zelconf.json.Missing"}})", "json Any type not registered"},
      {R"({"any":{"@type":"x/google.protobuf.Duration"}})", "json Any without value"},
      {R"({"any":{"@type":"x/google.protobuf.Duration","value":"1s","x":1})",
       "json unknown field in Any"},
      {R"({"any":{"@type":"x/google.protobuf.Empty","value":{}})", "json unknown field"},
      {R"({"i32":1,})", "json expected a string"},
      {R"({"i32" 1})", "json expected ':'"},
      {R"({"val":tru})", "json invalid literal"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.in);
    const std::string got = parse(c.in);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0], '!');
    EXPECT_NE(got.find(c.detail), std::string::npos) << got;
  }
}

// Extensions print and parse under their full names in brackets.
TEST(JsonExtensions, ByFullNameInBrackets) {
  zel_registry *registry = zel_new();
  const std::string set = data("extensions.pb");
  zel_slice slice{const_cast<char *>(set.data()), static_cast<int32_t>(set.size())};
  ASSERT_EQ(zel_register(registry, &slice), 0);
  const std::string json =
      R"({"id":1,"[ext.file_level]":2,"[ext.again]":{"id":3},"[ext.Holder.inside]":"x"})";
  zel_wmessage *writer = zel_wmessage_new(registry, "ext.Host");
  zel_slice in{const_cast<char *>(json.data()), static_cast<int32_t>(json.size())};
  ASSERT_EQ(zel_wmessage_json(writer, &in, 0), 0) << zel_error_detail(registry);
  zel_slice bytes{};
  zel_wmessage_buffer(writer, &bytes);
  zel_rmessage *message = zel_rmessage_new(registry, "ext.Host", &bytes);
  char out[128];
  const int64_t n = zel_rmessage_json(message, 0, out, sizeof out);
  EXPECT_EQ(std::string(out, static_cast<size_t>(n)), json);
  zel_rmessage_delete(message);
  zel_wmessage_delete(writer);
  zel_delete(registry);
}

// A proto2 field the JSON names is present at its default too; the
// writer's own options are as the caller left them afterwards.
TEST(JsonPresence, Proto2FieldsAtTheirDefaultArePresent) {
  zel_registry *registry = zel_new();
  const std::string set = data("defaults.pb");
  zel_slice slice{const_cast<char *>(set.data()), static_cast<int32_t>(set.size())};
  ASSERT_EQ(zel_register(registry, &slice), 0);
  const std::string json = R"({"dPlain":2.5,"levelNamed":"HIGH","levelFirst":1,"yNone":""})";
  for (const int32_t options : {0, ZEL_WMESSAGE_MARK_PRESENT}) {
    SCOPED_TRACE(options);
    zel_wmessage *writer = zel_wmessage_new(registry, "d.Defaults");
    ASSERT_EQ(zel_wmessage_options(writer, options), 0);
    zel_slice in{const_cast<char *>(json.data()), static_cast<int32_t>(json.size())};
    ASSERT_EQ(zel_wmessage_json(writer, &in, 0), 0) << zel_error_detail(registry);
    EXPECT_EQ(zel_wmessage_options(writer, 0), options);
    zel_slice bytes{};
    zel_wmessage_buffer(writer, &bytes);
    EXPECT_EQ(std::string(bytes.buffer, static_cast<size_t>(bytes.len)),
              std::string("\x09\0\0\0\0\0\0\x04\x40\xB8\x01\x03\xC0\x01\x01\xD2\x01\x00", 18));
    zel_wmessage_delete(writer);
  }
  zel_delete(registry);
}

TEST_F(Json, UnknownFieldsAndEnumNamesSkippedOnRequest) {
  const std::string bytes =
      parse(R"({"nope":{"deep":[1,{"x":null}]},"color":"PURPLE","rColor":["RED","PURPLE"],"i32":4,)"
            R"("mUc":{"1":"PURPLE","2":"RED"}})",
            ZEL_JSON_IGNORE_UNKNOWN);
  EXPECT_EQ(print(bytes), R"({"i32":4,"rColor":["RED"],"mUc":{"2":"RED"}})");
}

// Of map entries with one key only the last prints, as a decoded map holds.
TEST_F(Json, MapKeysPrintOnceTheLastWins) {
  std::string bytes = parse(R"({"mSi":{"a":1,"b":2}})") + parse(R"({"mSi":{"a":3}})") +
                      parse(R"({"mLs":{"-1":"x","1":"y","-1":"z"}})");
  EXPECT_EQ(print(bytes), R"({"mSi":{"b":2,"a":3},"mLs":{"1":"y","-1":"z"}})");
  std::string many;
  for (int i = 0; i < 100; ++i) many += parse(R"({"mSi":{"k":)" + std::to_string(i) + "}}");
  EXPECT_EQ(print(many), R"({"mSi":{"k":99}})");
}

// Nesting is bounded at 100 levels of objects and arrays, counted from the
// outer object, in both directions.
TEST_F(Json, NestingDeeperThan100Refused) {
  const auto nested = [](int levels) {
    std::string json = R"({"val":)";
    for (int i = 1; i < levels; ++i) json += "[";
    for (int i = 1; i < levels; ++i) json += "]";
    return json + "}";
  };
  EXPECT_EQ(round(nested(100)).substr(0, 9), R"({"val":[[)");
  EXPECT_NE(parse(nested(101)).find("json nested too deeply"), std::string::npos);
  EXPECT_NE(parse(R"({"nope":)" + std::string(100, '[') + std::string(100, ']') + "}",
                  ZEL_JSON_IGNORE_UNKNOWN)
                .find("json nested too deeply"),
            std::string::npos);
}

// An Any holds its message as bytes, decoded only when printed: a chain of
// Anys, each inside the last, is held to the same depth as nested fields.
TEST_F(Json, AnyChainsNestNoDeeperThan100) {
  const auto chain = [&](int levels) {
    std::string bytes;  // an Any of the Any of ... of an empty Node
    std::string url = "type.googleapis.com/zelconf.json.Node";
    for (int i = 0; i < levels; ++i) {
      zel_wmessage *w = zel_wmessage_new(registry_, "google.protobuf.Any");
      EXPECT_EQ(zel_wmessage_string(w, "type_url", url.data(), static_cast<int32_t>(url.size())),
                0);
      if (!bytes.empty()) {
        EXPECT_EQ(zel_wmessage_string(w, "value", bytes.data(), static_cast<int32_t>(bytes.size())),
                  0);
      }
      zel_slice out{};
      zel_wmessage_buffer(w, &out);
      bytes.assign(out.buffer, static_cast<size_t>(out.len));
      zel_wmessage_delete(w);
      url = "type.googleapis.com/google.protobuf.Any";
    }
    return bytes;
  };
  EXPECT_EQ(print(chain(2), 0, "google.protobuf.Any"),
            R"({"@type":"type.googleapis.com/google.protobuf.Any",)"
            R"("value":{"@type":"type.googleapis.com/zelconf.json.Node"}})");
  // 100 Anys are 100 objects, the innermost holding the Node's fields; the
  // text parses back (the parser's limit is the same).
  const std::string deepest = print(chain(100), 0, "google.protobuf.Any");
  EXPECT_EQ(deepest.substr(0, 9), R"({"@type":)");
  EXPECT_EQ(parse(deepest, 0, "google.protobuf.Any"), chain(100));
  EXPECT_EQ(print(chain(101), 0, "google.protobuf.Any"), "!json message nested too deeply");
  EXPECT_EQ(print(chain(5000), 0, "google.protobuf.Any"), "!json message nested too deeply");
}

// Messages the mapping cannot express fail to print, with nothing written
// but the terminating zero.
TEST_F(Json, PrinterRefusesWhatTheMappingCannotSay) {
  // Field 41 (ts), 42 (du), 43 (fm), 45 (val), 40 (any) of All, built by hand.
  const struct {
    std::string bytes;
    const char *error;
  } cases[] = {
      {std::string("\xCA\x02\x07\x08\x80\x83\xD1\xFF\xAF\x07", 10), "json timestamp out of range"},
      {std::string("\xCA\x02\x02\x10\x7F", 5), "json timestamp out of range"},  // 0 s, fine
      {std::string("\xCA\x02\x0B\x10\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x01", 14),
       "json timestamp nanos out of range"},
      {std::string("\xD2\x02\x0D\x08\x01\x10\xFB\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x01", 16),
       "json duration nanos out of range"},
      {std::string("\xDA\x02\x05\x0A\x03\x61\x42\x63", 8),
       "json field mask path not in snake case"},
      {std::string("\xEA\x02\x00", 3), "json Value has no kind"},
      {std::string("\xEA\x02\x09\x11\x00\x00\x00\x00\x00\x00\xF0\x7F", 12),
       "json Value number not finite"},
      {std::string("\xC2\x02\x05\x0A\x03x/y", 8), "json Any type not registered"},
      {std::string("\xC2\x02\x03\x0A\x01y", 6), "json Any type URL without a type name"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.error);
    const std::string got = print(c.bytes);
    if (c.bytes.size() == 5) {
      EXPECT_EQ(got, R"({"ts":"1970-01-01T00:00:00.000000127Z"})");
      continue;
    }
    EXPECT_EQ(got, std::string("!") + c.error);
  }
  // A failed print leaves the buffer empty.
  const std::string bad("\xEA\x02\x00", 3);
  zel_slice in{const_cast<char *>(bad.data()), static_cast<int32_t>(bad.size())};
  zel_rmessage *message = zel_rmessage_new(registry_, ALL, &in);
  char buffer[8] = "xxxxxxx";
  EXPECT_EQ(zel_rmessage_json(message, 0, buffer, sizeof buffer), -1);
  EXPECT_STREQ(buffer, "");
  EXPECT_STREQ(zel_error_detail(registry_),
               "json Value has no kind: field 'val' of zelconf.json.All");
  zel_rmessage_delete(message);
}

// A proto3 field without presence sent at its zero value is not printed
// (-0.0 is no zero); one with presence is, zero or not.
TEST_F(Json, ZeroOfAFieldWithoutPresenceIsNotPrinted) {
  const std::string bytes("\x28\x00\x4A\x00\xD8\x01\x00\x09\x00\x00\x00\x00\x00\x00\x00\x80", 16);
  EXPECT_EQ(print(bytes), R"({"d":-0,"optI32":0})");
  EXPECT_EQ(print(bytes, ZEL_JSON_PRINT_DEFAULTS).substr(0, 32),
            R"({"d":-0,"f":0,"i64":"0","u64":"0)");
}

TEST_F(Json, PrintOptions) {
  const std::string bytes = parse(R"({"snakeCaseName":"a","color":"RED","mSi":{"k":1}})");
  EXPECT_EQ(print(bytes, ZEL_JSON_PROTO_NAMES | ZEL_JSON_ENUMS_AS_NUMBERS),
            R"({"color":1,"m_si":{"k":1},"snake_case_name":"a"})");
  // Defaults: every field without presence, messages and oneofs only when set.
  EXPECT_EQ(print(parse(R"({"i32":3})"), ZEL_JSON_PRINT_DEFAULTS, "zelconf.json.Node"),
            R"({"id":0,"label":""})");
  const std::string all = print(parse("{}"), ZEL_JSON_PRINT_DEFAULTS);
  EXPECT_NE(all.find(R"("color":"COLOR_NONE")"), std::string::npos);
  EXPECT_NE(all.find(R"("mVal":{})"), std::string::npos);
  EXPECT_EQ(all.find("optI32"), std::string::npos);
  EXPECT_EQ(all.find("node"), std::string::npos);
}

// The printer writes like snprintf: the whole length is returned whatever
// the room, and the text is cut with a terminating zero.
TEST_F(Json, PrinterFollowsSnprintf) {
  const std::string bytes = parse(R"({"s":"abcdef"})");
  zel_slice in{const_cast<char *>(bytes.data()), static_cast<int32_t>(bytes.size())};
  zel_rmessage *message = zel_rmessage_new(registry_, ALL, &in);
  const std::string full = R"({"s":"abcdef"})";
  for (int64_t size : {0, 1, 2, 7, 14, 15, 64}) {
    SCOPED_TRACE(size);
    char buffer[64];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(zel_rmessage_json(message, 0, size == 0 ? nullptr : buffer, size),
              static_cast<int64_t>(full.size()));
    if (size > 0) {
      EXPECT_EQ(std::string(buffer), full.substr(0, static_cast<size_t>(size - 1)));
    }
  }
  zel_rmessage_delete(message);
}

TEST_F(Json, MisuseFailsWithAText) {
  EXPECT_EQ(zel_rmessage_json(nullptr, 0, nullptr, 0), -1);
  EXPECT_EQ(zel_wmessage_json(nullptr, nullptr, 0), -1);
  zel_wmessage *writer = zel_wmessage_new(registry_, ALL);
  EXPECT_EQ(zel_wmessage_json(writer, nullptr, 0), -1);
  EXPECT_STREQ(zel_error(registry_), "json parse null input");
  zel_slice in{const_cast<char *>("{}"), 2};
  EXPECT_EQ(zel_wmessage_json(writer, &in, ZEL_JSON_PROTO_NAMES), -1);
  EXPECT_STREQ(zel_error(registry_), "json parse bad option");
  zel_wmessage_delete(writer);
  zel_slice empty{nullptr, 0};
  zel_rmessage *message = zel_rmessage_new(registry_, ALL, &empty);
  EXPECT_EQ(zel_rmessage_json(message, ZEL_JSON_IGNORE_UNKNOWN, nullptr, 0), -1);
  EXPECT_STREQ(zel_error(registry_), "json print bad option");
  zel_rmessage_delete(message);
}

// The C++ wrappers: JSON into a writer and out of a reader.
TEST_F(Json, CppWrappers) {
  zel::registry r;
  const std::string set = data("json.pb");
  ASSERT_TRUE(r.add(set));
  zel::writer w(r, ALL);
  ASSERT_TRUE(zel::from_json(r, w, R"({"i32":7,"rS":["a"]})"));
  EXPECT_FALSE(zel::from_json(r, w, R"({"i32":"x"})"));
  const std::string bytes(w.bytes());
  zel::reader m(r, ALL, bytes);
  EXPECT_EQ(zel::to_json(m), R"({"i32":7,"rS":["a"]})");
  EXPECT_EQ(zel::to_json(m, ZEL_JSON_PROTO_NAMES), R"({"i32":7,"r_s":["a"]})");
}

// A key is found however it is spelled and wherever it stands: in field
// order (matched on the input as it lies), out of order or under its proto
// name (through the type's table of names), or with escapes (decoded
// first). Each spelling gives the same bytes.
TEST_F(Json, KeysFoundInEverySpellingAndOrder) {
  const std::string in_order = parse(
      R"({"d":1.5,"i32":-2,"s":"x","node":{"id":1,"label":"l"},"snakeCaseName":"a","x1Y":"b"})");
  ASSERT_NE(in_order.substr(0, 1), "!") << in_order;
  const char *const spellings[] = {
      R"({"x1Y":"b","snakeCaseName":"a","node":{"label":"l","id":1},"s":"x","i32":-2,"d":1.5})",
      R"({"d":1.5,"i32":-2,"s":"x","node":{"id":1,"label":"l"},"snake_case_name":"a","x_1_y":"b"})",
      R"({"d":1.5,"i32":-2,"s":"x","node":{"id":1,"label":"l"},)"
      R"("snakeCaseName":"a","x1Y":"b"})",
      " {\"d\" :1.5, \"i32\"\t: -2 ,\"s\":\"x\",\"node\":{ \"id\":1 ,\"label\":\"l\"},"
      "\"snakeCaseName\":\"a\",\"x1Y\":\"b\"}",
  };
  for (const char *json : spellings) {
    SCOPED_TRACE(json);
    EXPECT_EQ(parse(json), in_order);
  }
  // A key that is a prefix of a field's, or runs past it, names no field.
  const char *const strangers[] = {R"({"i3":1})", R"({"i322":1})", R"({"snakeCase":"a"})",
                                   R"({"i32\u0000":1})", R"({"":1})"};
  for (const char *json : strangers) {
    SCOPED_TRACE(json);
    EXPECT_NE(parse(json).find("json unknown field"), std::string::npos);
  }
}

// Arrays of numbers take a fast path for their plain elements and the
// general one for any other (a string, an exponent, null); both give the
// same bytes and the same refusals, across the runs the fast path holds
// back for the writer.
TEST_F(Json, ArraysOfNumbersAsTheGeneralPath) {
  std::string plain_i, quoted_i, plain_d, quoted_d;
  for (int i = 0; i < 150; ++i) {
    const std::string n = std::to_string(i * 7919 - 500000);
    const std::string r = std::to_string(i) + ".25";
    plain_i += (i > 0 ? "," : "") + n;
    quoted_i += (i > 0 ? ",\"" : "\"") + n + "\"";
    plain_d += (i > 0 ? "," : "") + r;
    quoted_d += (i > 0 ? ",\"" : "\"") + r + "\"";
  }
  const std::string general = parse(R"({"rI32":[)" + quoted_i + R"(],"rD":[)" + quoted_d + "]}");
  ASSERT_NE(general.substr(0, 1), "!") << general;
  EXPECT_EQ(parse(R"({"rI32":[)" + plain_i + R"(],"rD":[)" + plain_d + "]}"), general);
  // Numbers of every length from 1 to 10 digits, some with leading digits
  // that a run of 8 reads at once.
  std::string lengths, quoted_lengths;
  for (int64_t n = 1, d = 1; d <= 10; ++d, n = n * 10 + d % 10) {
    for (const int64_t v : {n, -n, n % 2147483647, 2147483647 - n % 1000}) {
      const std::string text = std::to_string(v > 2147483647 ? v % 2147483647 : v);
      lengths += (lengths.empty() ? "" : ",") + text;
      quoted_lengths += (quoted_lengths.empty() ? "\"" : ",\"") + text + "\"";
    }
  }
  EXPECT_EQ(parse(R"({"rI32":[)" + lengths + "]}"), parse(R"({"rI32":[)" + quoted_lengths + "]}"))
      << lengths;
  EXPECT_EQ(parse(R"({"rI32":[-7,1e1,"3",4.0,2147483647,-2147483648],"rD":[1,"NaN",-0,1e300]})"),
            parse(R"({"rI32":["-7",10,3,"4",2147483647,"-2147483648"],)"
                  R"("rD":["1","NaN","-0","1e300"]})"));
  const struct {
    const char *in;
    const char *detail;
  } refusals[] = {
      {R"({"rI32":[1,2147483648]})",
       "json integer out of range at line 1, column 12 (byte 11), field r_i32"},
      {R"({"rI32":[1,"2147483648"]})", "json integer out of range at line 1, column 12"},
      {R"({"rI32":[1,-2147483649]})", "json integer out of range at line 1, column 12"},
      {R"({"rI32":[1,99999999999999999999]})", "json expected an integer at line 1, column 12"},
      {R"({"rI32":[1,0.5]})", "json expected an integer at line 1, column 12"},
      {R"({"rI32":[1,01]})", "json expected ',' or ']' at line 1, column 13"},
      {R"({"rI32":[1,-]})", "json invalid number at line 1, column 12"},
      {R"({"rI32":[1,null]})", "json null in an array at line 1, column 12"},
      {R"({"rI32":[1,true]})", "json expected a number at line 1, column 12"},
      {R"({"rI32":[1 2]})", "json expected ',' or ']' at line 1, column 12"},
      {R"({"rI32":[1,)", "json expected a number at line 1, column 12"},
      {R"({"rD":[1,1e400]})", "json number out of range at line 1, column 10"},
      {R"({"rD":[1,1.]})", "json invalid number at line 1, column 10"},
      {R"({"rD":[1,-]})", "json invalid number at line 1, column 10"},
      {R"({"rD":[1,"x"]})", "json invalid number at line 1, column 10"},
  };
  for (const auto &c : refusals) {
    SCOPED_TRACE(c.in);
    EXPECT_NE(parse(c.in).find(c.detail), std::string::npos) << parse(c.in);
  }
}

// The fast real conversions answer exactly as the general ones wherever
// they answer, and they answer for the short decimals they are there for.
TEST(JsonReals, FastTwinsAgreeWithTheGeneralPath) {
  std::mt19937_64 random(20270101);
  const double table[] = {0.0,
                          -0.0,
                          1.0,
                          -1.0,
                          0.5,
                          0.75,
                          0.1,
                          0.2,
                          0.3,
                          1e-4,
                          9.9e-5,
                          1e14,
                          1e15,
                          123.456,
                          3.14159265358979,
                          1e-3,
                          0.0625,
                          2.5e-4,
                          999999999999999.0,
                          1.7976931348623157e308,
                          5e-324,
                          100.0,
                          0.1 + 0.2};
  int answered = 0;
  const auto check_format = [&](double v) {
    char fast[32], general[32];
    if (_zelJ_format_short(fast, v) < 0) return;
    ++answered;
    (void)_zelN_format_double(general, v);
    EXPECT_STREQ(fast, general) << v;
  };
  for (double v : table) check_format(v);
  for (int i = 0; i < 100000; ++i) {
    // Short decimals and arbitrary bit patterns.
    const auto m = static_cast<int64_t>(random() % 2000000000) - 1000000000;
    check_format(static_cast<double>(m) / std::pow(10.0, static_cast<double>(random() % 12)));
    const uint64_t bits = random();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    if (std::isfinite(v)) check_format(v);
  }
  EXPECT_GT(answered, 90000);  // the short decimals take the fast path

  answered = 0;
  const char *const texts[] = {"0",
                               "-0",
                               "1.5",
                               "0.1",
                               "1e22",
                               "1e23",
                               "123456789012345",
                               "1234567890123456",
                               "0.000001",
                               "1e-22",
                               "9007199254740993",
                               "2.5e-3",
                               "-7E+2",
                               "100.000"};
  const auto check_read = [&](const std::string &text) {
    double fast = 0;
    if (!_zelJ_read_short(text.data(), text.size(), &fast)) return;
    ++answered;
    const double general = _zelN_read_double(text.c_str(), nullptr);
    EXPECT_EQ(std::memcmp(&fast, &general, sizeof fast), 0) << text;
  };
  for (const char *text : texts) check_read(text);
  for (int i = 0; i < 100000; ++i) {
    std::string text = random() % 2 ? "-" : "";
    text += std::to_string(random() % 100000000);
    if (random() % 2) text += "." + std::to_string(random() % 10000000);
    if (random() % 3 == 0) text += "e" + std::to_string(static_cast<int>(random() % 50) - 25);
    check_read(text);
  }
  EXPECT_GT(answered, 50000);
}

}  // namespace
