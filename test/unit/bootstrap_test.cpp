// The built-in descriptor schema: every type, field, reference and default a
// fresh registry holds, compared with a table written independently of the
// generator's input; the reader decoding a protoc-made set against it; and
// type resolution on hand-made references.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "array.h"
#include "bootstrap.h"
#include "map.h"
#include "proto.h"
#include "support/files.h"
#include "support/handles.h"

namespace {

// Each call builds its own registry, so references resolved in one test cannot show up in another.
// The one test that measures what deletion gives back calls zel_new and zel_delete directly
// instead.
Registry fresh() { return Registry(zel_new()); }

// PAK rows expect the label FIELD_PACKED itself, because the stored label is compared exactly. The
// public zel_type reports such a field as plain ZEL_TYPE_REPEATED, so the two views of
// SourceCodeInfo.Location.path differ on purpose.
constexpr int32_t OPT = FIELD_OPTIONAL, REQ = FIELD_REQUIRED, REP = FIELD_REPEATED,
                  PAK = FIELD_PACKED;

// One expected field. The set of expected message types is derived from the `message` column, so a
// type is only expected if at least one row names it.
struct FieldRow {
  const char *message;
  const char *name;
  int32_t number;
  int32_t label;
  int32_t type;
  const char *ref;       // referenced type, message and enum fields
  int32_t enum_default;  // enum fields: the resolved default {id, name}
  // Null for every field that is not an enum. The id alone cannot tell, since FieldOptions.ctype
  // has the real default 0 with the name "STRING".
  const char *enum_default_name;
};

// These are macros and not constants so that the compiler can join them with a neighbouring
// literal: DP ".ExtensionRange" becomes one full type name.
#define FDP "google.protobuf.FileDescriptorProto"
#define DP "google.protobuf.DescriptorProto"
#define FLD "google.protobuf.FieldDescriptorProto"
#define UO "google.protobuf.UninterpretedOption"

// clang-format off
constexpr FieldRow FIELDS[] = {
    {"google.protobuf.FileDescriptorSet", "file", 1, REP, TYPE_MESSAGE, FDP, 0, nullptr},
    {FDP, "name", 1, OPT, TYPE_STRING, nullptr, 0, nullptr},
    {FDP, "package", 2, OPT, TYPE_STRING, nullptr, 0, nullptr},
    {FDP, "dependency", 3, REP, TYPE_STRING, nullptr, 0, nullptr},
    {FDP, "message_type", 4, REP, TYPE_MESSAGE, DP, 0, nullptr},
    {FDP, "enum_type", 5, REP, TYPE_MESSAGE, "google.protobuf.EnumDescriptorProto", 0, nullptr},
    {FDP, "service", 6, REP, TYPE_MESSAGE, "google.protobuf.ServiceDescriptorProto", 0, nullptr},
    {FDP, "extension", 7, REP, TYPE_MESSAGE, FLD, 0, nullptr},
    {FDP, "options", 8, OPT, TYPE_MESSAGE, "google.protobuf.FileOptions", 0, nullptr},
    {FDP, "source_code_info", 9, OPT, TYPE_MESSAGE, "google.protobuf.SourceCodeInfo", 0, nullptr},
    {FDP, "syntax", 12, OPT, TYPE_STRING, nullptr, 0, nullptr},
    {FDP, "edition", 14, OPT, TYPE_INT32, nullptr, 0, nullptr},
    {DP, "name", 1, OPT, TYPE_STRING, nullptr, 0, nullptr},
    {DP, "field", 2, REP, TYPE_MESSAGE, FLD, 0, nullptr},
    {DP, "extension", 6, REP, TYPE_MESSAGE, FLD, 0, nullptr},
    {DP, "nested_type", 3, REP, TYPE_MESSAGE, DP, 0, nullptr},
    {DP, "enum_type", 4, REP, TYPE_MESSAGE, "google.protobuf.EnumDescriptorProto", 0, nullptr},
    {DP, "extension_range", 5, REP, TYPE_MESSAGE, DP ".ExtensionRange", 0, nullptr},
    {DP, "options", 7, OPT, TYPE_MESSAGE, "google.protobuf.MessageOptions", 0, nullptr},
    {DP, "reserved_name", 10, REP, TYPE_STRING, nullptr, 0, nullptr},
    {DP ".ExtensionRange", "start", 1, OPT, TYPE_INT32, nullptr, 0, nullptr},
    {DP ".ExtensionRange", "end", 2, OPT, TYPE_INT32, nullptr, 0, nullptr},
    {FLD, "name", 1, OPT, TYPE_STRING, nullptr, 0, nullptr},
    {FLD, "number", 3, OPT, TYPE_INT32, nullptr, 0, nullptr},
    {FLD, "label", 4, OPT, TYPE_ENUM, FLD ".Label", 1, "LABEL_OPTIONAL"},
    {FLD, "type", 5, OPT, TYPE_ENUM, FLD ".Type", 1, "TYPE_DOUBLE"},
    {FLD, "type_name", 6, OPT, TYPE_STRING, nullptr, 0, nullptr},
    {FLD, "extendee", 2, OPT, TYPE_STRING, nullptr, 0, nullptr},
    {FLD, "default_value", 7, OPT, TYPE_STRING, nullptr, 0, nullptr},
    {FLD, "options", 8, OPT, TYPE_MESSAGE, "google.protobuf.FieldOptions", 0, nullptr},
    {FLD, "oneof_index", 9, OPT, TYPE_INT32, nullptr, 0, nullptr},
    {FLD, "json_name", 10, OPT, TYPE_STRING, nullptr, 0, nullptr},
    {FLD, "proto3_optional", 17, OPT, TYPE_BOOL, nullptr, 0, nullptr},
    {"google.protobuf.EnumDescriptorProto", "name", 1, OPT, TYPE_STRING, nullptr, 0, nullptr},
    {"google.protobuf.EnumDescriptorProto", "value", 2, REP, TYPE_MESSAGE,
     "google.protobuf.EnumValueDescriptorProto", 0, nullptr},
    {"google.protobuf.EnumDescriptorProto", "options", 3, OPT, TYPE_MESSAGE,
     "google.protobuf.EnumOptions", 0, nullptr},
    {"google.protobuf.EnumValueDescriptorProto", "name", 1, OPT, TYPE_STRING, nullptr, 0, nullptr},
    {"google.protobuf.EnumValueDescriptorProto", "number", 2, OPT, TYPE_INT32, nullptr, 0, nullptr},
    {"google.protobuf.EnumValueDescriptorProto", "options", 3, OPT, TYPE_MESSAGE,
     "google.protobuf.EnumValueOptions", 0, nullptr},
    {"google.protobuf.ServiceDescriptorProto", "name", 1, OPT, TYPE_STRING, nullptr, 0, nullptr},
    {"google.protobuf.ServiceDescriptorProto", "method", 2, REP, TYPE_MESSAGE,
     "google.protobuf.MethodDescriptorProto", 0, nullptr},
    {"google.protobuf.ServiceDescriptorProto", "options", 3, OPT, TYPE_MESSAGE,
     "google.protobuf.ServiceOptions", 0, nullptr},
    {"google.protobuf.MethodDescriptorProto", "name", 1, OPT, TYPE_STRING, nullptr, 0, nullptr},
    {"google.protobuf.MethodDescriptorProto", "input_type", 2, OPT, TYPE_STRING, nullptr, 0, nullptr},
    {"google.protobuf.MethodDescriptorProto", "output_type", 3, OPT, TYPE_STRING, nullptr, 0, nullptr},
    {"google.protobuf.MethodDescriptorProto", "options", 4, OPT, TYPE_MESSAGE,
     "google.protobuf.MethodOptions", 0, nullptr},
    {"google.protobuf.FileOptions", "java_package", 1, OPT, TYPE_STRING, nullptr, 0, nullptr},
    {"google.protobuf.FileOptions", "java_outer_classname", 8, OPT, TYPE_STRING, nullptr, 0, nullptr},
    {"google.protobuf.FileOptions", "java_multiple_files", 10, OPT, TYPE_BOOL, nullptr, 0, nullptr},
    {"google.protobuf.FileOptions", "java_generate_equals_and_hash", 20, OPT, TYPE_BOOL, nullptr, 0,
     nullptr},
    {"google.protobuf.FileOptions", "optimize_for", 9, OPT, TYPE_ENUM,
     "google.protobuf.FileOptions.OptimizeMode", 1, "SPEED"},
    {"google.protobuf.FileOptions", "cc_generic_services", 16, OPT, TYPE_BOOL, nullptr, 0, nullptr},
    {"google.protobuf.FileOptions", "java_generic_services", 17, OPT, TYPE_BOOL, nullptr, 0, nullptr},
    {"google.protobuf.FileOptions", "py_generic_services", 18, OPT, TYPE_BOOL, nullptr, 0, nullptr},
    {"google.protobuf.FileOptions", "uninterpreted_option", 999, REP, TYPE_MESSAGE, UO, 0, nullptr},
    {"google.protobuf.MessageOptions", "message_set_wire_format", 1, OPT, TYPE_BOOL, nullptr, 0,
     nullptr},
    {"google.protobuf.MessageOptions", "no_standard_descriptor_accessor", 2, OPT, TYPE_BOOL, nullptr,
     0, nullptr},
    {"google.protobuf.MessageOptions", "map_entry", 7, OPT, TYPE_BOOL, nullptr, 0, nullptr},
    {"google.protobuf.MessageOptions", "uninterpreted_option", 999, REP, TYPE_MESSAGE, UO, 0, nullptr},
    {"google.protobuf.FieldOptions", "ctype", 1, OPT, TYPE_ENUM, "google.protobuf.FieldOptions.CType",
     0, "STRING"},
    {"google.protobuf.FieldOptions", "packed", 2, OPT, TYPE_BOOL, nullptr, 0, nullptr},
    {"google.protobuf.FieldOptions", "deprecated", 3, OPT, TYPE_BOOL, nullptr, 0, nullptr},
    {"google.protobuf.FieldOptions", "experimental_map_key", 9, OPT, TYPE_STRING, nullptr, 0, nullptr},
    {"google.protobuf.FieldOptions", "uninterpreted_option", 999, REP, TYPE_MESSAGE, UO, 0, nullptr},
    {"google.protobuf.EnumOptions", "uninterpreted_option", 999, REP, TYPE_MESSAGE, UO, 0, nullptr},
    {"google.protobuf.EnumValueOptions", "uninterpreted_option", 999, REP, TYPE_MESSAGE, UO, 0,
     nullptr},
    {"google.protobuf.ServiceOptions", "uninterpreted_option", 999, REP, TYPE_MESSAGE, UO, 0, nullptr},
    {"google.protobuf.MethodOptions", "uninterpreted_option", 999, REP, TYPE_MESSAGE, UO, 0, nullptr},
    {UO, "name", 2, REP, TYPE_MESSAGE, UO ".NamePart", 0, nullptr},
    {UO, "identifier_value", 3, OPT, TYPE_STRING, nullptr, 0, nullptr},
    {UO, "positive_int_value", 4, OPT, TYPE_UINT64, nullptr, 0, nullptr},
    {UO, "negative_int_value", 5, OPT, TYPE_INT64, nullptr, 0, nullptr},
    {UO, "double_value", 6, OPT, TYPE_DOUBLE, nullptr, 0, nullptr},
    {UO, "string_value", 7, OPT, TYPE_BYTES, nullptr, 0, nullptr},
    {UO, "aggregate_value", 8, OPT, TYPE_STRING, nullptr, 0, nullptr},
    {UO ".NamePart", "name_part", 1, REQ, TYPE_STRING, nullptr, 0, nullptr},
    {UO ".NamePart", "is_extension", 2, REQ, TYPE_BOOL, nullptr, 0, nullptr},
    {"google.protobuf.SourceCodeInfo", "location", 1, REP, TYPE_MESSAGE,
     "google.protobuf.SourceCodeInfo.Location", 0, nullptr},
    {"google.protobuf.SourceCodeInfo.Location", "path", 1, PAK, TYPE_INT32, nullptr, 0, nullptr},
    {"google.protobuf.SourceCodeInfo.Location", "span", 2, PAK, TYPE_INT32, nullptr, 0, nullptr},
};
// clang-format on

struct EnumRow {
  const char *name;
  // The order matters: the first item is also checked as the enum's default. Items are split at
  // white space and then at '=', so neither may appear inside a name.
  const char *values;  // "NAME=number ..." in declaration order
};

// The length of this table is compared with the number of enums in the registry, so a new enum in
// the schema needs a row here even if no field refers to it.
constexpr EnumRow ENUMS[] = {
    {FLD ".Type",
     "TYPE_DOUBLE=1 TYPE_FLOAT=2 TYPE_INT64=3 TYPE_UINT64=4 TYPE_INT32=5 TYPE_FIXED64=6 "
     "TYPE_FIXED32=7 TYPE_BOOL=8 TYPE_STRING=9 TYPE_GROUP=10 TYPE_MESSAGE=11 TYPE_BYTES=12 "
     "TYPE_UINT32=13 TYPE_ENUM=14 TYPE_SFIXED32=15 TYPE_SFIXED64=16 TYPE_SINT32=17 TYPE_SINT64=18"},
    {FLD ".Label", "LABEL_OPTIONAL=1 LABEL_REQUIRED=2 LABEL_REPEATED=3"},
    {"google.protobuf.FileOptions.OptimizeMode", "SPEED=1 CODE_SIZE=2 LITE_RUNTIME=3"},
    {"google.protobuf.FieldOptions.CType", "STRING=0 CORD=1 STRING_PIECE=2"},
};

// Compares the raw bytes and not one member, so a value left behind in any member is noticed,
// whichever one the field's type would use. A real of -0.0 would count as not zero, because its
// sign bit is set.
bool all_zero(const zel_value &v) {
  static const unsigned char zeros[sizeof(zel_value)] = {};
  return std::memcmp(&v, zeros, sizeof v) == 0;
}

// Entries of a map, those without a value included.
size_t entries(const map_sp *map) {
  size_t n = 0;
  // `size` is the number of slots and not of entries, so the loop visits every slot and counts
  // those with a key. The comparison adds 0 or 1.
  for (uint64_t i = 0; i < map->size; ++i) n += map->slots[i].key != nullptr;
  return n;
}

}  // namespace

// The 13 bytes are 1 for the key, 1 for the length and 11 for the payload. The length is passed to
// std::string because the text contains a zero, where a plain C string would end. Octal escapes
// stop after three digits; a hex escape for the 11 would swallow the "de" of "descriptor" as
// further digits.
TEST(Bootstrap, BlobIs4445BytesAndOpensWithTheFileNameRecord) {
  EXPECT_EQ(zel_descriptor_size, 4445);
  // Texts keep their zero inside the payload: the file name's record is
  // key 0x0A, length 11, "descriptor" and the zero byte.
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(zel_descriptor), 13),
            std::string("\012\013descriptor\0", 13));
}

// Compares in both directions. The walk over the registry finds types that the table lacks, and
// the later loop over the table checks every field's content and its resolved reference.
TEST(Bootstrap, FreshRegistryHoldsExactlyTheTabledMessageTypes) {
  Registry r = fresh();
  std::set<std::string> expected_types;
  for (const FieldRow &row : FIELDS) expected_types.insert(row.message);
  // The set drops repeated names, so the 80 rows shrink to 20 types. Both counts guard the table
  // itself: a row deleted by accident fails here and not as a puzzling mismatch further down.
  ASSERT_EQ(expected_types.size(), 20u);
  ASSERT_EQ(std::size(FIELDS), 80u);

  // Every registered type is a tabled one, and has exactly its tabled fields.
  std::set<std::string> seen;
  const char *key = nullptr;
  // The walk starts with a null key, and each call moves `key` on. The end is told by the key
  // turning null and not by the returned value, so an entry without a value would not stop the
  // loop early.
  for (void *value = _zelM_sp_next(r->messages, &key); key != nullptr;
       value = _zelM_sp_next(r->messages, &key)) {
    SCOPED_TRACE(key);
    auto *message = static_cast<message_def *>(value);
    EXPECT_TRUE(expected_types.count(key));
    EXPECT_STREQ(message->key, key);
    EXPECT_EQ(message->registry, r.get());
    // Counts the rows of this type, for example 11 for FileDescriptorProto and 2 for
    // ExtensionRange. Equal counts here, together with the lookup of each row by name below, rule
    // out extra fields without listing what the registry holds.
    size_t tabled = 0;
    for (const FieldRow &row : FIELDS) tabled += std::strcmp(row.message, key) == 0;
    EXPECT_EQ(entries(message->by_name), tabled);
    seen.insert(key);
  }
  // Catches a tabled type that the registry lacks; the walk above cannot notice it, as it only
  // visits what is there. Using sets makes the order of the walk irrelevant.
  EXPECT_EQ(seen, expected_types);

  for (const FieldRow &row : FIELDS) {
    SCOPED_TRACE(std::string(row.message) + "." + row.name);
    message_def *message = _zelP_get_message(r.get(), row.message);
    ASSERT_NE(message, nullptr);
    auto *f = static_cast<const field_def *>(_zelM_sp_query(message->by_name, row.name));
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->name, row.name);
    EXPECT_EQ(f->number, row.number);
    EXPECT_EQ(f->label, row.label);
    EXPECT_EQ(f->type, row.type);
    // Findable by number as well.
    EXPECT_EQ(_zelM_ip_query(message->by_number, row.number), f);

    if (row.type == TYPE_MESSAGE) {
      ASSERT_NE(f->message_type, nullptr);
      // The reference must be the registered message itself. This also covers types that refer to
      // themselves, such as nested_type in DescriptorProto, and references to types that stand
      // later in the table.
      EXPECT_EQ(f->message_type, _zelP_get_message(r.get(), row.ref));
      EXPECT_EQ(f->enum_type, nullptr);
      EXPECT_TRUE(all_zero(f->default_value));
    } else if (row.type == TYPE_ENUM) {
      const enum_def *e = f->enum_type;
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(f->message_type, nullptr);
      EXPECT_STREQ(e->key, row.ref);
      // In all four enum rows the default is the first value of the enum as listed in ENUMS, for
      // example 1 with "LABEL_OPTIONAL" for the field `label`.
      EXPECT_EQ(f->default_value.e.id, row.enum_default);
      EXPECT_STREQ(f->default_value.e.name, row.enum_default_name);
    } else if (row.type == TYPE_STRING) {
      EXPECT_EQ(f->message_type, nullptr);
      EXPECT_EQ(f->enum_type, nullptr);
      // A string field's default is a real pointer to an empty text, so it can be handed out as a
      // C string. Bytes fields differ: UninterpretedOption.string_value takes the last branch,
      // where the whole default must be zero.
      ASSERT_NE(f->default_value.s.buffer, nullptr);
      EXPECT_STREQ(f->default_value.s.buffer, "");
      EXPECT_EQ(f->default_value.s.len, 0);
    } else {
      // Numbers, booleans (explicit default 0 or none) and bytes: all zero.
      EXPECT_EQ(f->message_type, nullptr);
      EXPECT_EQ(f->enum_type, nullptr);
      EXPECT_TRUE(all_zero(f->default_value));
    }
  }
}

TEST(Bootstrap, FreshRegistryHoldsExactlyTheTabledEnums) {
  Registry r = fresh();
  // With equal counts, finding each tabled name below also proves that there is no enum beyond the
  // table.
  EXPECT_EQ(entries(r->enums), std::size(ENUMS));
  for (const EnumRow &row : ENUMS) {
    SCOPED_TRACE(row.name);
    auto *e = static_cast<const enum_def *>(_zelM_sp_query(r->enums, row.name));
    ASSERT_NE(e, nullptr);
    std::istringstream values(row.values);
    bool first = true;
    for (std::string item; values >> item;) {
      // "TYPE_INT64=3" is cut into the name "TYPE_INT64" and the number 3. The two checks that
      // follow go opposite ways: from name to number through the public call, and from number to
      // name through the map, whose value is the name's text itself.
      const std::string name = item.substr(0, item.find('='));
      const int32_t number = std::stoi(item.substr(item.find('=') + 1));
      EXPECT_EQ(zel_enum_id(r.get(), row.name, name.c_str()), number) << name;
      EXPECT_STREQ(static_cast<const char *>(_zelM_ip_query(e->by_number, number)), name.c_str());
      // Only the first item of a row is compared with the enum's own default, which gives 1 with
      // "TYPE_DOUBLE" for Type but 0 with "STRING" for CType. A default is therefore not simply
      // the number 0.
      if (first) {
        EXPECT_EQ(e->default_value.e.id, number);
        EXPECT_STREQ(e->default_value.e.name, name.c_str());
        first = false;
      }
    }
  }
  // An unknown name gives -1 and not 0, since 0 is a real number in CType.
  EXPECT_EQ(zel_enum_id(r.get(), FLD ".Type", "TYPE_NONE"), -1);
}

TEST(Bootstrap, BuiltInSchemaFileIsNamedButHasNoPool) {
  Registry r = fresh();
  // Only files registered from descriptor sets, each with its pool, are in
  // `files`; the built-in one is named by the registry itself.
  EXPECT_EQ(entries(r->files), 0u);
  const char *key = r->builtin_file;
  ASSERT_NE(key, nullptr);
  EXPECT_STREQ(key, "descriptor");
  EXPECT_EQ(_zelP_file_pool(r.get(), "descriptor"), nullptr);
  // The names point into the blob itself: nothing was copied.
  const auto *blob = reinterpret_cast<const char *>(zel_descriptor);
  // The range includes the start of the blob and excludes its end. The text can be used in place
  // because its closing zero is stored too: in the blob's first record bytes 2 to 11 hold
  // "descriptor" and byte 12 the zero.
  EXPECT_GE(key, blob);
  EXPECT_LT(key, blob + zel_descriptor_size);
  EXPECT_STREQ(zel_error(r.get()), "");
}

TEST(Bootstrap, NewAndDeleteLeaveLiveBlocksAlone) {
  const int32_t before = _g;
  // Deleted by hand and not through a Registry, because the counter has to be read after the
  // deletion and a handle would still be alive at that point.
  zel_delete(zel_new());
  EXPECT_EQ(_g, before);
}

TEST(Bootstrap, PublicQueriesSeeTheSchema) {
  Registry r = fresh();
  const char *ref = nullptr;
  // The result joins the kind and the repeated flag in one number, and the full name of the
  // referenced type comes back through `ref`. Each call with a reference overwrites `ref`, so it
  // is checked before the next query.
  EXPECT_EQ(zel_type(r.get(), "google.protobuf.FileDescriptorSet", "file", &ref),
            ZEL_TYPE_MESSAGE | ZEL_TYPE_REPEATED);
  EXPECT_STREQ(ref, FDP);
  EXPECT_EQ(zel_type(r.get(), FDP, "source_code_info", &ref), ZEL_TYPE_MESSAGE);
  EXPECT_STREQ(ref, "google.protobuf.SourceCodeInfo");
  // Null is accepted for the reference when the caller does not want it.
  EXPECT_EQ(zel_type(r.get(), "google.protobuf.SourceCodeInfo.Location", "path", nullptr),
            ZEL_TYPE_INT | ZEL_TYPE_REPEATED);
  EXPECT_EQ(zel_type(r.get(), FLD, "type", &ref), ZEL_TYPE_ENUM);
  EXPECT_STREQ(ref, FLD ".Type");
  EXPECT_EQ(zel_enum_id(r.get(), "google.protobuf.FieldOptions.CType", "STRING"), 0);
  EXPECT_EQ(zel_enum_id(r.get(), "google.protobuf.FileOptions.OptimizeMode", "LITE_RUNTIME"), 3);
}

// A set protoc made (test/data/nested.proto) read by name against the
// built-in schema.
TEST(Bootstrap, ReaderDecodesAProtocDescriptorSet) {
  Registry r = fresh();
  const std::string bytes = read_file(ZEL_TEST_DATA "/nested.pb");
  // The slice's buffer is not const, hence the cast. `bytes` is declared before the message and so
  // is destroyed after it, which keeps the input alive for as long as the message may read from
  // it.
  zel_slice slice{const_cast<char *>(bytes.data()), static_cast<int32_t>(bytes.size())};
  Message set(zel_rmessage_new(r.get(), "google.protobuf.FileDescriptorSet", &slice));
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(zel_rmessage_size(set.get(), "file"), 1);
  // A plain pointer, reached through `set` and not wrapped in a handle of its own. `set` has to
  // stay alive while this and the messages below it are used.
  zel_rmessage *file = zel_rmessage_message(set.get(), "file", 0);
  EXPECT_STREQ(zel_rmessage_string(file, "name", 0, nullptr), "nested.proto");
  EXPECT_STREQ(zel_rmessage_string(file, "package", 0, nullptr), "a.b");
  ASSERT_EQ(zel_rmessage_size(file, "message_type"), 2);
  ASSERT_EQ(zel_rmessage_size(file, "enum_type"), 1);
  EXPECT_STREQ(zel_rmessage_string(zel_rmessage_message(file, "enum_type", 0), "name", 0, nullptr),
               "Top");

  zel_rmessage *m = zel_rmessage_message(file, "message_type", 0);
  EXPECT_STREQ(zel_rmessage_string(m, "name", 0, nullptr), "M");
  struct Expected {
    const char *name;
    // The numbers are unsigned because zel_rmessage_integer returns the low 32 bits as unsigned;
    // signed members would make the comparisons mix signs.
    uint32_t number;
    uint32_t type;
    uint32_t label;
    const char *type_name;
  };
  // The type names start with a dot, which marks a fully qualified name in a descriptor set. The
  // registry's own keys carry no such dot. The rows follow the order of the fields in the message,
  // as they are compared by index.
  constexpr Expected fields[] = {
      {"n", 1, TYPE_MESSAGE, 1, ".a.b.M.N"},
      {"kind", 2, TYPE_ENUM, 1, ".a.b.M.Kind"},
      {"es", 3, TYPE_ENUM, 3, ".a.b.M.N.E"},
      {"top", 4, TYPE_ENUM, 1, ".a.b.Top"},
  };
  ASSERT_EQ(zel_rmessage_size(m, "field"), 4);
  for (int32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(fields[i].name);
    zel_rmessage *f = zel_rmessage_message(m, "field", i);
    EXPECT_STREQ(zel_rmessage_string(f, "name", 0, nullptr), fields[i].name);
    EXPECT_EQ(zel_rmessage_integer(f, "number", 0, nullptr), fields[i].number);
    EXPECT_EQ(zel_rmessage_integer(f, "type", 0, nullptr), fields[i].type);
    EXPECT_EQ(zel_rmessage_integer(f, "label", 0, nullptr), fields[i].label);
    EXPECT_STREQ(zel_rmessage_string(f, "type_name", 0, nullptr), fields[i].type_name);
    // Absent strings read as the empty text; the label's name comes with it.
    EXPECT_STREQ(zel_rmessage_string(f, "default_value", 0, nullptr), "");
    // An enum field read as a string gives the name of its value: the stored 3 of "es" reads as
    // "LABEL_REPEATED", and the 1 of the others as "LABEL_OPTIONAL".
    EXPECT_STREQ(zel_rmessage_string(f, "label", 0, nullptr),
                 fields[i].label == 3 ? "LABEL_REPEATED" : "LABEL_OPTIONAL");
  }
  ASSERT_EQ(zel_rmessage_size(m, "nested_type"), 1);
  zel_rmessage *n = zel_rmessage_message(m, "nested_type", 0);
  EXPECT_STREQ(zel_rmessage_string(n, "name", 0, nullptr), "N");
  ASSERT_EQ(zel_rmessage_size(n, "enum_type"), 1);
  zel_rmessage *e = zel_rmessage_message(n, "enum_type", 0);
  ASSERT_EQ(zel_rmessage_size(e, "value"), 2);
  EXPECT_STREQ(zel_rmessage_string(zel_rmessage_message(e, "value", 1), "name", 0, nullptr),
               "E_SECOND");
  // Index 1 is the second value in the list, while its number is 4, so a mix-up of position and
  // number would show here.
  EXPECT_EQ(zel_rmessage_integer(zel_rmessage_message(e, "value", 1), "number", 0, nullptr), 4u);
  EXPECT_STREQ(
      zel_rmessage_string(zel_rmessage_message(file, "message_type", 1), "name", 0, nullptr),
      "Empty");
}

// Type resolution on references made by hand in a fresh registry.
TEST(Bootstrap, RegisterFieldsResolvesOrDropsReferences) {
  Registry r = fresh();
  char label_enum[] = FLD ".Label";
  char missing[] = "no.such.Type";
  // Holds the second label and not the first, whatever the variable's name suggests. Only so can a
  // default found by name (2) be told from the fallback to the enum's first value (1).
  char optional_text[] = "LABEL_REQUIRED";
  char unknown_text[] = "LABEL_NONE";

  struct Case {
    const char *what;
    int32_t type;
    const char *ref;
    char *default_text;  // enum fields
    const void *want_ref;  // the message_def or enum_def, or null
    int32_t want_id;
    const char *want_name;  // null: a zeroed default
  };
  const void *label_def = _zelM_sp_query(r->enums, label_enum);
  ASSERT_NE(label_def, nullptr);
  // An unknown default name falls back to the enum's first value, the same result as no default at
  // all. If the enum type itself is missing, there is nothing to fall back to, and the default
  // must end up zero even though a text was given.
  const Case cases[] = {
      {"message found", TYPE_MESSAGE, FDP, nullptr, _zelP_get_message(r.get(), FDP), 0, nullptr},
      {"message missing", TYPE_MESSAGE, missing, nullptr, nullptr, 0, nullptr},
      {"enum default by name", TYPE_ENUM, label_enum, optional_text, label_def, 2,
       "LABEL_REQUIRED"},
      {"enum default unknown name", TYPE_ENUM, label_enum, unknown_text, label_def, 1,
       "LABEL_OPTIONAL"},
      {"enum without default", TYPE_ENUM, label_enum, nullptr, label_def, 1, "LABEL_OPTIONAL"},
      {"enum type missing", TYPE_ENUM, missing, unknown_text, nullptr, 0, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The field lives on the stack and starts zeroed, so anything found in it after the call was
    // either set below or written by the call.
    field_def f{};
    f.type = c.type;
    f.name = "x";
    f.type_name = c.ref;
    // The default goes in as text in `s` and comes out as id and name in `e` of the same
    // default_value. Without a text the value stays zero, which stands for a field that declares
    // no default.
    if (c.default_text != nullptr)
      f.default_value.s =
          zel_slice{c.default_text, static_cast<int32_t>(std::strlen(c.default_text))};
    zel_array refs;
    _zelA_open(&refs);
    zel_value v;
    std::memset(&v, 0, sizeof v);
    // The array carries a pointer to the field and not a copy, so the results are read from `f`
    // after the array is closed.
    v.p.first = &f;
    _zelA_push(&refs, &v);
    // Left uninitialised on purpose of the checks below: the call has to fill it even when every
    // reference resolves, as a null `field` is then expected.
    zel_unresolved first;
    _zelB_register_fields(r.get(), &refs, &first);
    _zelA_close(&refs);

    const void *resolved = c.type == TYPE_MESSAGE ? static_cast<const void *>(f.message_type)
                                                  : static_cast<const void *>(f.enum_type);
    EXPECT_EQ(resolved, c.want_ref);
    EXPECT_EQ(f.type_name, nullptr);  // the name may point into released bytes
    // The reference that found no type is reported, with the name it held.
    EXPECT_EQ(first.field, c.want_ref == nullptr ? &f : nullptr);
    if (c.want_ref == nullptr) {
      // The reported name is the one the field held before the call, although the field's own
      // type_name has been cleared by now.
      EXPECT_STREQ(first.type_name, static_cast<const char *>(c.ref));
    }
    if (c.type == TYPE_ENUM && c.want_name != nullptr) {
      EXPECT_EQ(f.default_value.e.id, c.want_id);
      EXPECT_STREQ(f.default_value.e.name, c.want_name);
      // A default found by name keeps that text (which outlives the field), so
      // an alias reads back as the alias, not as the number's first name.
      if (c.default_text != nullptr && std::strcmp(c.default_text, c.want_name) == 0) {
        // Compares addresses and not texts. The condition above holds only for the case with
        // "LABEL_REQUIRED"; with the unknown name, the result is the enum's own text and not the
        // one passed in.
        EXPECT_EQ(f.default_value.e.name, c.default_text);
      }
    } else if (c.type == TYPE_ENUM) {
      // Reached only when the enum type is missing. The field went in with a text as its default,
      // so this shows that the text was wiped and not merely left unread.
      EXPECT_TRUE(all_zero(f.default_value));
    }
  }
}
