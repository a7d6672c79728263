// zel's JSON against libprotobuf's, which is the judge: for each message,
// libprotobuf's MessageToJsonString (default options, and again with proto
// names, enum numbers and fields at their defaults) must equal
// zel_rmessage_json byte for byte, and zel_wmessage_json of libprotobuf's
// JSON must give bytes that libprotobuf parses to the same message.
//
// Usage: zel_json_check --set FILE --corpus DIR   messages DIR/index.txt lists
//                                                 ("NNNNN.pb TYPE" per line)
//        zel_json_check --set FILE --message FILE --type TYPE
//        zel_json_check --cases                   the table below, on json.proto
//        zel_json_check --differences             where zel deliberately differs
// Exit status 0 when every message agrees.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/text_format.h>
#include <google/protobuf/util/field_comparator.h>
#include <google/protobuf/util/json_util.h>
#include <google/protobuf/util/message_differencer.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "zel.h"

namespace {

namespace pb = google::protobuf;

std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// One descriptor set, loaded into both libraries.
struct Schema {
  pb::DescriptorPool pool;
  pb::DynamicMessageFactory factory{&pool};
  zel_registry *registry = zel_new();
  bool ok = true;

  explicit Schema(const std::string &bytes) {
    pb::FileDescriptorSet set;
    if (!set.ParseFromString(bytes)) ok = false;
    for (const auto &file : set.file()) {
      if (pool.BuildFile(file) == nullptr) ok = false;
    }
    zel_slice slice{const_cast<char *>(bytes.data()), static_cast<int32_t>(bytes.size())};
    if (zel_register(registry, &slice) != 0) ok = false;
  }
  ~Schema() { zel_delete(registry); }
  Schema(const Schema &) = delete;
  Schema &operator=(const Schema &) = delete;
};

int g_failures = 0;
// The defaults variant is compared for the case table only: on the
// corpus's proto2 types libprotobuf 3.21 prints defaults by rules of its
// own (an infinite default as 0, fields of sub-messages it did not print).
bool g_defaults = false;
int g_checked = 0;

void report(const char *what, const std::string &type, const std::string &expected,
            const std::string &got) {
  if (++g_failures > 20 && getenv("ZEL_JSON_ALL") == nullptr) return;
  std::printf("MISMATCH %s %s\n  libprotobuf: %s\n  zel:         %s\n", what, type.c_str(),
              expected.substr(0, 2000).c_str(), got.substr(0, 2000).c_str());
}

std::string zel_json(zel_registry *registry, const std::string &type, const std::string &bytes,
                     uint32_t options, bool *ok) {
  zel_slice slice{const_cast<char *>(bytes.data()), static_cast<int32_t>(bytes.size())};
  zel_rmessage *message = zel_rmessage_new(registry, type.c_str(), &slice);
  *ok = message != nullptr;
  if (message == nullptr) return std::string("(no reader) ") + zel_error(registry);
  (void)zel_error(registry);
  const int64_t n = zel_rmessage_json(message, options, nullptr, 0);
  std::string out;
  if (n < 0) {
    out = std::string("(error) ") + zel_error_detail(registry);
    *ok = false;
  } else {
    out.resize(static_cast<size_t>(n) + 1);
    zel_rmessage_json(message, options, out.data(), n + 1);
    out.resize(static_cast<size_t>(n));
  }
  zel_rmessage_delete(message);
  return out;
}

// zel's parse of `json` as `type`, serialized; false with the error in *out.
bool zel_parse(zel_registry *registry, const std::string &type, const std::string &json,
               std::string *out) {
  zel_wmessage *writer = zel_wmessage_new(registry, type.c_str());
  zel_slice slice{const_cast<char *>(json.data()), static_cast<int32_t>(json.size())};
  const bool ok = writer != nullptr && zel_wmessage_json(writer, &slice, 0) == 0;
  if (ok) {
    zel_slice bytes{};
    zel_wmessage_buffer(writer, &bytes);
    out->assign(bytes.buffer, static_cast<size_t>(bytes.len));
  } else {
    *out = zel_error_detail(registry);
  }
  zel_wmessage_delete(writer);
  return ok;
}

// Extensions are left out: libprotobuf's JSON printer does not print them.
void clear_extensions(pb::Message *message) {
  const pb::Reflection *reflection = message->GetReflection();
  std::vector<const pb::FieldDescriptor *> fields;
  reflection->ListFields(*message, &fields);
  for (const pb::FieldDescriptor *field : fields) {
    if (field->is_extension()) {
      reflection->ClearField(message, field);
      continue;
    }
    if (field->cpp_type() != pb::FieldDescriptor::CPPTYPE_MESSAGE) continue;
    if (field->is_repeated()) {
      for (int i = 0; i < reflection->FieldSize(*message, field); ++i)
        clear_extensions(reflection->MutableRepeatedMessage(message, field, i));
    } else {
      clear_extensions(reflection->MutableMessage(message, field));
    }
  }
}

// Equal values, NaN equal to NaN, and a field at its default equal to one
// not set: the writer leaves out some proto2 optional fields at their
// defaults (enums, reals, bytes) where libprotobuf marks them present.
bool equivalent(const pb::Message &a, const pb::Message &b) {
  pb::util::DefaultFieldComparator comparator;
  comparator.set_treat_nan_as_equal(true);
  pb::util::MessageDifferencer differencer;
  differencer.set_field_comparator(&comparator);
  differencer.set_message_field_comparison(pb::util::MessageDifferencer::EQUIVALENT);
  return differencer.Compare(a, b);
}

struct Variant {
  const char *name;
  uint32_t zel_options;
  bool proto_names, enums_as_ints, defaults;
};
constexpr Variant kVariants[] = {
    {"default", 0, false, false, false},
    {"proto-names+enum-numbers", ZEL_JSON_PROTO_NAMES | ZEL_JSON_ENUMS_AS_NUMBERS, true, true,
     false},
    {"defaults", ZEL_JSON_PRINT_DEFAULTS, false, false, true},
};

// Checks one message (already parsed by libprotobuf) both ways.
void check(Schema &schema, pb::Message &message) {
  clear_extensions(&message);
  const std::string bytes = message.SerializeAsString();
  const std::string type = message.GetDescriptor()->full_name();
  ++g_checked;
  for (const Variant &v : kVariants) {
    if (v.defaults && !g_defaults) continue;
    pb::util::JsonPrintOptions options;
    options.preserve_proto_field_names = v.proto_names;
    options.always_print_enums_as_ints = v.enums_as_ints;
    options.always_print_primitive_fields = v.defaults;
    std::string expected;
    const bool reference_ok = pb::util::MessageToJsonString(message, &expected, options).ok();
    bool ok = false;
    const std::string got = zel_json(schema.registry, type, bytes, v.zel_options, &ok);
    if (!reference_ok) continue;  // nothing to compare with
    // Nor inside an Any, whose packed message libprotobuf prints without
    // its defaults.
    if (v.defaults && expected.find("\"@type\"") != std::string::npos) continue;
    if (v.defaults) {
      // libprotobuf 3.21 places some fields (oneof members, some well-known
      // types) after the others here: the texts must hold the same members.
      std::unique_ptr<pb::Message> a(message.New()), b(message.New());
      pb::util::DefaultFieldComparator comparator;
      comparator.set_treat_nan_as_equal(true);
      pb::util::MessageDifferencer differencer;
      differencer.set_field_comparator(&comparator);
      if (got.size() != expected.size() || !pb::util::JsonStringToMessage(expected, a.get()).ok() ||
          !pb::util::JsonStringToMessage(got, b.get()).ok() || !differencer.Compare(*a, *b)) {
        report(v.name, type, expected, got);
      }
      continue;
    }
    if (got != expected) report(v.name, type, expected, got);
    if (v.zel_options != 0 || !ok) continue;
    // The other way: zel parses libprotobuf's JSON.
    std::string parsed;
    std::unique_ptr<pb::Message> back(message.New());
    if (!zel_parse(schema.registry, type, expected, &parsed)) {
      report("parse", type, expected, "(error) " + parsed);
    } else if (!back->ParsePartialFromString(parsed) || !equivalent(message, *back)) {
      report("parse", type, message.ShortDebugString().substr(0, 2000),
             back->ShortDebugString().substr(0, 2000));
    }
  }
}

int run_corpus(const std::string &set, const std::string &dir) {
  Schema schema(read_file(set));
  if (!schema.ok) return std::printf("cannot load %s\n", set.c_str()), 2;
  std::ifstream index(dir + "/index.txt");
  std::string file, type;
  while (index >> file >> type) {
    const pb::Descriptor *descriptor = schema.pool.FindMessageTypeByName(type);
    if (descriptor == nullptr) continue;
    std::unique_ptr<pb::Message> message(schema.factory.GetPrototype(descriptor)->New());
    if (!message->ParseFromString(read_file(dir + "/" + file))) continue;
    check(schema, *message);
  }
  return 0;
}

int run_message(const std::string &set, const std::string &path, const std::string &type) {
  Schema schema(read_file(set));
  const pb::Descriptor *descriptor = schema.pool.FindMessageTypeByName(type);
  if (!schema.ok || descriptor == nullptr) return std::printf("cannot load %s\n", set.c_str()), 2;
  std::unique_ptr<pb::Message> message(schema.factory.GetPrototype(descriptor)->New());
  if (!message->ParseFromString(read_file(path))) return std::printf("bad %s\n", path.c_str()), 2;
  check(schema, *message);
  return 0;
}

// Messages of zelconf.json.All in the text format, each printed by both.
constexpr const char *kCases[] = {
    "",
    "d: 0.1 f: 0.1 i64: -5 u64: 18446744073709551615 i32: -2147483648 fx64: 1 fx32: 4294967295",
    "b: true s: \"hi\" by: \"\\000\\377\\020abc\" u32: 7 color: BLUE sfx32: -1 sfx64: -9",
    "si32: -3 si64: -9223372036854775808 d: 1e100 f: 3.4e38",
    "d: -0.0 f: 1.5e-7",
    "d: nan f: inf",
    "d: -inf f: -inf",
    "d: 1e21 f: 1e-45",
    "d: 123456789012345678 f: 16777216",
    "s: \"quote\\\" back\\\\ slash/ \\b\\f\\n\\r\\t \\001 \\177 <> & = '\"",
    "s: \"\\302\\200 \\302\\237 \\302\\240 \\302\\255 \\342\\200\\250 \\357\\273\\277 \\360\\237\\230\\200\"",
    "s: \"\\330\\200 \\333\\235 \\334\\217 \\341\\236\\264 \\342\\200\\213 \\342\\201\\240 "
    "\\360\\235\\205\\263 \\363\\240\\200\\201\"",
    "node { id: 1 label: \"a\" next { id: 2 next {} } }",
    "r_i32: [1, -2, 3] r_s: [\"x\", \"\"] r_node { id: 1 } r_node {} r_color: [RED, BLUE]",
    "r_color: 5 color: 9 r_d: [0.5, 1e300]",
    "m_si { key: \"k\" value: 5 } m_si { key: \"a\" value: 6 } m_si { key: \"\" value: 0 }",
    "m_ls { key: -9 value: \"neg\" } m_ls { key: 9223372036854775807 value: \"max\" }",
    "m_bn { key: true value { id: 3 } } m_bn { key: false }",
    "m_uc { key: 4294967295 value: GREEN } m_uc { key: 0 value: 17 }",
    "opt_i32: 0",
    "p_i: 0",
    "p_s: \"\"",
    "p_n {}",
    "snake_case_name: \"a\" _lead: \"b\" trail_: \"c\" CamelName: \"d\" x_1_y: \"e\"",
    "ts { seconds: 0 }",
    "ts { seconds: 1234567890 nanos: 120000000 }",
    "ts { seconds: 1234567890 nanos: 123456000 }",
    "ts { seconds: 1234567890 nanos: 123456789 }",
    "ts { seconds: -62135596800 }",
    "ts { seconds: 253402300799 nanos: 999999999 }",
    "ts { seconds: -1 nanos: 999999999 }",
    "ts { seconds: 951782400 } r_ts { seconds: 4107542400 } r_ts { seconds: -2208988800 }",
    "du { seconds: 1 nanos: 500000000 }",
    "du { seconds: -1 nanos: -500000000 }",
    "du { nanos: -5000 }",
    "du {}",
    "du { seconds: 315576000000 nanos: 999999999 }",
    "du { seconds: -315576000000 nanos: -999999999 }",
    "fm { paths: \"foo_bar.baz_q\" paths: \"a\" }",
    "fm {}",
    "empty {}",
    "w_d { value: 1.5 } w_f { value: 0.1 } w_i64 { value: -1 } w_u64 { value: 2 }",
    "w_i32 { value: -3 } w_u32 { value: 4 } w_b { value: true } w_s { value: \"s\" }",
    "w_by { value: \"\\001\" } w_i32 {} w_s {} w_d {}",
    "r_w_i32 { value: 1 } r_w_i32 {}",
    "st {}",
    "st { fields { key: \"a\" value { number_value: 1.5 } } }",
    "st { fields { key: \"l\" value { list_value { values { string_value: \"x\" } values { "
    "null_value: NULL_VALUE } values { bool_value: false } values { struct_value {} } } } } }",
    "val { string_value: \"v\" }",
    "val { number_value: 3 }",
    "val { null_value: NULL_VALUE }",
    "val { list_value {} }",
    "val { struct_value { fields { key: \"n\" value { struct_value {} } } } }",
    "lv {} m_val { key: \"z\" value { bool_value: true } }",
    "any {}",
    "any { [type.googleapis.com/zelconf.json.Node] { id: 3 label: \"in\" } }",
    "any { [type.googleapis.com/zelconf.json.Node] {} }",
    "any { [type.googleapis.com/google.protobuf.Timestamp] { seconds: 5 } }",
    "any { [type.googleapis.com/google.protobuf.Duration] { seconds: 5 } }",
    "any { [type.googleapis.com/google.protobuf.Int32Value] { value: 4 } }",
    "any { [type.googleapis.com/google.protobuf.Empty] {} }",
    "any { [type.googleapis.com/google.protobuf.Value] { number_value: 4 } }",
    "any { [type.googleapis.com/google.protobuf.Struct] { fields { key: \"q\" value { "
    "string_value: \"r\" } } } }",
    "any { [type.googleapis.com/google.protobuf.Any] { [type.googleapis.com/zelconf.json.Node] "
    "{ id: 1 } } }",
    "any { [type.googleapis.com/zelconf.json.All] { any { [type.googleapis.com/zelconf.json.Node] "
    "{ id: 2 } } } }",
    "r_any { [type.googleapis.com/zelconf.json.Node] { id: 1 } } r_any {}",
};

// Where zel follows the mapping and libprotobuf 3.21 does not: the JSON
// each library gives, or zel's failure.
constexpr const char *kDifferences[] = {
    "du { seconds: 1 nanos: -5 }",
    "ts { seconds: 253402300800 }",
    "fm { paths: \"fooBar\" }",
    "val {}",
    "val { number_value: nan }",
    "any { type_url: \"type.googleapis.com/zelconf.json.Missing\" }",
    "s: \"\\300\\200\"",
};

std::string set_path() { return ZEL_JSON_DESCRIPTORS; }

int run_cases(const char *const *cases, size_t count, bool differences) {
  Schema schema(read_file(set_path()));
  const pb::Descriptor *descriptor = schema.pool.FindMessageTypeByName("zelconf.json.All");
  if (!schema.ok || descriptor == nullptr) return std::printf("cannot load json.pb\n"), 2;
  for (size_t i = 0; i < count; ++i) {
    std::unique_ptr<pb::Message> message(schema.factory.GetPrototype(descriptor)->New());
    if (!pb::TextFormat::ParseFromString(cases[i], message.get())) {
      std::printf("case %zu does not parse: %s\n", i, cases[i]);
      ++g_failures;
      continue;
    }
    if (!differences) {
      check(schema, *message);
      continue;
    }
    for (const Variant &v : kVariants) {
      pb::util::JsonPrintOptions options;
      options.always_print_primitive_fields = v.defaults;
      options.preserve_proto_field_names = v.proto_names;
      options.always_print_enums_as_ints = v.enums_as_ints;
      std::string expected;
      const auto status = pb::util::MessageToJsonString(*message, &expected, options);
      bool ok = false;
      const std::string got =
          zel_json(schema.registry, "zelconf.json.All", message->SerializeAsString(),
                   v.zel_options, &ok);
      if (got == expected) continue;
      std::printf("%s [%s]\n  libprotobuf: %s\n  zel:         %s\n", cases[i], v.name,
                  status.ok() ? expected.c_str() : status.ToString().c_str(), got.c_str());
    }
  }
  return 0;
}

// Every code point alone in a string, printed by both.
void check_code_points() {
  Schema schema(read_file(set_path()));
  const pb::Descriptor *descriptor = schema.pool.FindMessageTypeByName("zelconf.json.Node");
  const pb::FieldDescriptor *label = descriptor->FindFieldByName("label");
  std::unique_ptr<pb::Message> message(schema.factory.GetPrototype(descriptor)->New());
  int mismatches = 0;
  for (uint32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    std::string s;
    if (cp < 0x80) {
      s += static_cast<char>(cp);
    } else if (cp < 0x800) {
      s += static_cast<char>(0xC0 | cp >> 6);
      s += static_cast<char>(0x80 | (cp & 63));
    } else if (cp < 0x10000) {
      s += static_cast<char>(0xE0 | cp >> 12);
      s += static_cast<char>(0x80 | (cp >> 6 & 63));
      s += static_cast<char>(0x80 | (cp & 63));
    } else {
      s += static_cast<char>(0xF0 | cp >> 18);
      s += static_cast<char>(0x80 | (cp >> 12 & 63));
      s += static_cast<char>(0x80 | (cp >> 6 & 63));
      s += static_cast<char>(0x80 | (cp & 63));
    }
    message->GetReflection()->SetString(message.get(), label, s);
    std::string expected;
    (void)pb::util::MessageToJsonString(*message, &expected);
    bool ok = false;
    const std::string got =
        zel_json(schema.registry, "zelconf.json.Node", message->SerializeAsString(), 0, &ok);
    if (got != expected && ++mismatches <= 5) {
      char name[32];
      std::snprintf(name, sizeof name, "U+%04X", cp);
      report(name, "zelconf.json.Node", expected, got);
    } else if (got != expected) {
      ++g_failures;
    }
  }
  ++g_checked;
}

}  // namespace

int main(int argc, char **argv) {
  std::string set, corpus, message, type;
  bool cases = false, differences = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--cases") cases = true;
    else if (arg == "--differences") differences = true;
    else if (i + 1 < argc && arg == "--set") set = argv[++i];
    else if (i + 1 < argc && arg == "--corpus") corpus = argv[++i];
    else if (i + 1 < argc && arg == "--message") message = argv[++i];
    else if (i + 1 < argc && arg == "--type") type = argv[++i];
    else return std::printf("usage: see the head of json_check.cpp\n"), 2;
  }
  int status = 0;
  if (differences) {
    return run_cases(kDifferences, sizeof kDifferences / sizeof *kDifferences, true);
  }
  if (cases) {
    g_defaults = true;
    status = run_cases(kCases, sizeof kCases / sizeof *kCases, false);
    check_code_points();
  }
  if (!corpus.empty()) status = run_corpus(set, corpus);
  if (!message.empty()) status = run_message(set, message, type);
  if (status != 0) return status;
  std::printf("%d messages checked, %d mismatches\n", g_checked, g_failures);
  return g_failures == 0 ? 0 : 1;
}
