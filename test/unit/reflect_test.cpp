// Reflection, judged by libprotobuf's descriptors of the same sets: every
// message type's fields in number order with their number, type, label,
// packed flag, referenced type and default; enum values in declaration
// order; the type lists in name order; and that no query writes to the
// registry or takes memory.
#include <gtest/gtest.h>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "array.h"
#include "proto.h"
#include "support/files.h"
#include "support/handles.h"
#include "zel.h"

namespace {

namespace pb = google::protobuf;
using FD = pb::FieldDescriptor;

// A set registered in zel and built in a libprotobuf pool.
struct Both {
  pb::DescriptorPool pool;
  zel_registry *registry = zel_new();
  std::vector<const pb::FileDescriptor *> files;
  explicit Both(const std::string &bytes) {
    pb::FileDescriptorSet set;
    EXPECT_TRUE(set.ParseFromString(bytes));
    for (const auto &file : set.file()) files.push_back(pool.BuildFile(file));
    zel_slice in{const_cast<char *>(bytes.data()), static_cast<int32_t>(bytes.size())};
    EXPECT_EQ(zel_register(registry, &in), 0) << zel_error(registry);
  }
  ~Both() { zel_delete(registry); }
};

// The fields zel lists for a type: its own and the extensions declared for it.
std::vector<const FD *> fields_in_number_order(const pb::Descriptor *d) {
  std::vector<const FD *> fields;
  for (int i = 0; i < d->field_count(); ++i) fields.push_back(d->field(i));
  std::vector<const FD *> extensions;
  d->file()->pool()->FindAllExtensions(d, &extensions);
  fields.insert(fields.end(), extensions.begin(), extensions.end());
  std::sort(fields.begin(), fields.end(),
            [](const FD *a, const FD *b) { return a->number() < b->number(); });
  return fields;
}

void expect_default(const FD *f, const zel_field_info &info) {
  const zel_value &v = info.default_value;
  const uint64_t u64 = uint64_t{v.i.hi} << 32 | v.i.low;
  switch (f->cpp_type()) {
    case FD::CPPTYPE_INT32:
      EXPECT_EQ(static_cast<int32_t>(v.i.low), f->default_value_int32());
      break;
    case FD::CPPTYPE_UINT32:
      EXPECT_EQ(v.i.low, f->default_value_uint32());
      break;
    case FD::CPPTYPE_INT64:
      EXPECT_EQ(static_cast<int64_t>(u64), f->default_value_int64());
      break;
    case FD::CPPTYPE_UINT64:
      EXPECT_EQ(u64, f->default_value_uint64());
      break;
    case FD::CPPTYPE_BOOL:
      EXPECT_EQ(v.i.low != 0, f->default_value_bool());
      break;
    case FD::CPPTYPE_DOUBLE:
      if (std::isnan(f->default_value_double())) {
        EXPECT_TRUE(std::isnan(v.real));
      } else {
        EXPECT_EQ(v.real, f->default_value_double());
      }
      break;
    case FD::CPPTYPE_FLOAT:
      if (std::isnan(f->default_value_float())) {
        EXPECT_TRUE(std::isnan(v.real));
      } else {
        EXPECT_EQ(static_cast<float>(v.real), f->default_value_float());
      }
      break;
    case FD::CPPTYPE_STRING:
      EXPECT_EQ(std::string(v.s.buffer, static_cast<size_t>(v.s.len)), f->default_value_string());
      break;
    case FD::CPPTYPE_ENUM:
      EXPECT_EQ(v.e.id, f->default_value_enum()->number());
      EXPECT_STREQ(v.e.name, f->default_value_enum()->name().c_str());
      break;
    case FD::CPPTYPE_MESSAGE:
      EXPECT_EQ(v.p.first, nullptr);
      break;
  }
}

// The same field record: equal members, texts at the same addresses.
bool same(const zel_field_info &a, const zel_field_info &b) {
  return a.name == b.name && a.number == b.number && a.type == b.type && a.label == b.label &&
         a.packed == b.packed && a.oneof_index == b.oneof_index &&
         a.explicit_presence == b.explicit_presence && a.is_extension == b.is_extension &&
         a.type_name == b.type_name &&
         std::memcmp(&a.default_value, &b.default_value, sizeof a.default_value) == 0;
}

// True when a fresh registry's built-in schema declares the field: the one
// kind of field zel may list that the set itself lacks (the built-in schema
// keeps a field that today's descriptor.proto no longer declares).
bool built_in(const std::string &type, int32_t number) {
  zel_registry *fresh = zel_new();
  zel_field_info info;
  const bool found = zel_field_by_number(fresh, type.c_str(), number, &info) == 1;
  zel_delete(fresh);
  return found;
}

void expect_message(zel_registry *registry, const pb::Descriptor *d) {
  const std::string type = d->full_name();
  SCOPED_TRACE(type);
  const std::vector<const FD *> fields = fields_in_number_order(d);
  const int32_t count = zel_field_count(registry, type.c_str());
  size_t next = 0;
  for (int32_t i = 0; i < count; ++i) {
    zel_field_info info;
    ASSERT_EQ(zel_field_at(registry, type.c_str(), i, &info), 1);
    if (next == fields.size() || info.number != fields[next]->number()) {
      EXPECT_TRUE(built_in(type, info.number)) << info.name << " is not in the set";
      continue;
    }
    const FD *f = fields[next++];
    SCOPED_TRACE(f->full_name());
    const std::string name = f->is_extension() ? f->full_name() : f->name();
    EXPECT_EQ(info.name, name);
    EXPECT_EQ(info.number, f->number());
    EXPECT_EQ(info.type, static_cast<int32_t>(f->type()));
    EXPECT_EQ(info.label, static_cast<int32_t>(f->label()));
    EXPECT_EQ(info.packed != 0, f->is_packed() && f->options().packed());
    EXPECT_EQ(info.is_extension != 0, f->is_extension());
    if (f->type() == FD::TYPE_MESSAGE || f->type() == FD::TYPE_GROUP) {
      EXPECT_STREQ(info.type_name, f->message_type()->full_name().c_str());
    } else if (f->type() == FD::TYPE_ENUM) {
      EXPECT_STREQ(info.type_name, f->enum_type()->full_name().c_str());
    } else {
      EXPECT_EQ(info.type_name, nullptr);
    }
    expect_default(f, info);
    zel_field_info by_name, by_number;
    ASSERT_EQ(zel_field_by_name(registry, type.c_str(), name.c_str(), &by_name), 1);
    ASSERT_EQ(zel_field_by_number(registry, type.c_str(), f->number(), &by_number), 1);
    EXPECT_TRUE(same(by_name, info));
    EXPECT_TRUE(same(by_number, info));
  }
  EXPECT_EQ(next, fields.size()) << "fields of the set that zel does not list";
  zel_field_info info{};
  EXPECT_EQ(zel_field_at(registry, type.c_str(), count, &info), 0);
  EXPECT_EQ(zel_field_at(registry, type.c_str(), -1, &info), 0);
  EXPECT_EQ(info.name, nullptr);  // untouched
  for (int i = 0; i < d->nested_type_count(); ++i) expect_message(registry, d->nested_type(i));
}

void expect_enum(zel_registry *registry, const pb::EnumDescriptor *e) {
  const std::string type = e->full_name();
  SCOPED_TRACE(type);
  ASSERT_EQ(zel_enum_count(registry, type.c_str()), e->value_count());
  for (int i = 0; i < e->value_count(); ++i) {
    const char *name = nullptr;
    int32_t number = 0;
    ASSERT_EQ(zel_enum_value_at(registry, type.c_str(), i, &name, &number), 1);
    EXPECT_EQ(name, e->value(i)->name());
    EXPECT_EQ(number, e->value(i)->number());
    // The name a number prints as is the first declared one.
    EXPECT_EQ(zel_enum_name(registry, type.c_str(), number), e->FindValueByNumber(number)->name());
  }
  EXPECT_EQ(zel_enum_value_at(registry, type.c_str(), e->value_count(), nullptr, nullptr), 0);
}

void collect(const pb::Descriptor *d, std::vector<std::string> *messages,
             std::vector<std::string> *enums) {
  messages->push_back(d->full_name());
  for (int i = 0; i < d->enum_type_count(); ++i) enums->push_back(d->enum_type(i)->full_name());
  for (int i = 0; i < d->nested_type_count(); ++i) collect(d->nested_type(i), messages, enums);
}

struct SetCase {
  const char *file;
};
constexpr SetCase kSets[] = {
    {"descriptor.pb"}, {"text.pb"}, {"defaults.pb"}, {"top_all.pb"}, {"nested.pb"}};

TEST(Reflect, FieldsEnumsAndTypesAreWhatLibprotobufDescribes) {
  for (const SetCase &c : kSets) {
    SCOPED_TRACE(c.file);
    const std::string bytes = data(c.file);
    Both both(bytes);
    std::vector<std::string> messages, enums;
    for (const pb::FileDescriptor *file : both.files) {
      ASSERT_NE(file, nullptr);
      for (int i = 0; i < file->message_type_count(); ++i) {
        expect_message(both.registry, file->message_type(i));
        collect(file->message_type(i), &messages, &enums);
      }
      for (int i = 0; i < file->enum_type_count(); ++i) {
        expect_enum(both.registry, file->enum_type(i));
        enums.push_back(file->enum_type(i)->full_name());
      }
      for (int i = 0; i < file->message_type_count(); ++i) {
        std::vector<const pb::Descriptor *> todo{file->message_type(i)};
        while (!todo.empty()) {
          const pb::Descriptor *d = todo.back();
          todo.pop_back();
          for (int j = 0; j < d->enum_type_count(); ++j)
            expect_enum(both.registry, d->enum_type(j));
          for (int j = 0; j < d->nested_type_count(); ++j) todo.push_back(d->nested_type(j));
        }
      }
    }
    // The lists hold the set's types and the built-in schema's, sorted.
    const int32_t n = zel_message_types(both.registry, nullptr, 0);
    std::vector<const char *> names(static_cast<size_t>(n));
    // Too small: nothing written.
    EXPECT_EQ(zel_message_types(both.registry, names.data(), n - 1), n);
    EXPECT_EQ(names[0], nullptr);
    ASSERT_EQ(zel_message_types(both.registry, names.data(), n), n);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(),
                               [](const char *a, const char *b) { return std::strcmp(a, b) < 0; }));
    for (const std::string &m : messages) {
      EXPECT_TRUE(std::any_of(names.begin(), names.end(), [&](const char *x) { return m == x; }))
          << m;
    }
    const int32_t e = zel_enum_types(both.registry, nullptr, 0);
    std::vector<const char *> enum_names(static_cast<size_t>(e));
    ASSERT_EQ(zel_enum_types(both.registry, enum_names.data(), e), e);
    EXPECT_TRUE(std::is_sorted(enum_names.begin(), enum_names.end(),
                               [](const char *a, const char *b) { return std::strcmp(a, b) < 0; }));
    for (const std::string &m : enums) {
      EXPECT_TRUE(std::any_of(enum_names.begin(), enum_names.end(), [&](const char *x) {
        return m == x;
      })) << m;
    }
  }
}

// Hand-pushed types: numbers far apart (the hashed by-number form), a number
// given to two fields, and an enum whose values share numbers.
TEST(Reflect, HandPushedTablesListInNumberAndDeclarationOrder) {
  zel_registry *registry = zel_new();
  zel_array refs;
  _zelA_open(&refs);
  struct Row {
    int32_t number;
    const char *name;
  };
  const Row rows[] = {{536870911, "last"}, {7, "seven"},       {-3, "negative"},
                      {100000, "far"},     {7, "seven_again"}, {1, "one"}};
  for (const Row &row : rows) {
    field_def f{};
    f.number = row.number;
    f.name = row.name;
    f.type = TYPE_INT32;
    _zelP_push_message(registry, "hand.Type", &f, &refs);
  }
  _zelP_init_message(registry, "hand.Type");
  _zelA_close(&refs);
  const message_def *type = _zelP_get_message(registry, "hand.Type");
  // One entry per number: the field a lookup by number finds.
  const auto *seven = static_cast<const field_def *>(_zelM_ip_query(type->by_number, 7));
  const std::vector<std::pair<int32_t, std::string>> want = {
      {-3, "negative"}, {1, "one"}, {7, seven->name}, {100000, "far"}, {536870911, "last"}};
  ASSERT_EQ(zel_field_count(registry, "hand.Type"), static_cast<int32_t>(want.size()));
  for (size_t i = 0; i < want.size(); ++i) {
    zel_field_info info;
    ASSERT_EQ(zel_field_at(registry, "hand.Type", static_cast<int32_t>(i), &info), 1);
    EXPECT_EQ(info.number, want[i].first);
    EXPECT_EQ(info.name, want[i].second);
  }

  const map_item values[] = {
      {4, "FOUR"}, {-9, "MINUS_NINE"}, {4, "ALSO_FOUR"}, {70000, "BIG"}, {0, "ZERO"}};
  ASSERT_NE(_zelP_push_enum(registry, "hand.Enum", values, 5), nullptr);
  ASSERT_EQ(zel_enum_count(registry, "hand.Enum"), 5);
  for (int32_t i = 0; i < 5; ++i) {
    const char *name = nullptr;
    int32_t number = 0;
    ASSERT_EQ(zel_enum_value_at(registry, "hand.Enum", i, &name, &number), 1);
    EXPECT_STREQ(name, static_cast<const char *>(values[i].pointer));
    EXPECT_EQ(number, values[i].id);
  }
  EXPECT_STREQ(zel_enum_name(registry, "hand.Enum", 4), "FOUR");  // the first of the two
  EXPECT_STREQ(zel_enum_name(registry, "hand.Enum", 70000), "BIG");
  EXPECT_EQ(zel_enum_name(registry, "hand.Enum", 5), nullptr);
  zel_delete(registry);
}

TEST(Reflect, UnknownNamesAndNullsAnswerWithoutAnError) {
  zel_registry *registry = zel_new();
  zel_field_info info;
  EXPECT_EQ(zel_field_count(registry, "no.Such"), -1);
  EXPECT_EQ(zel_field_count(registry, nullptr), -1);
  EXPECT_EQ(zel_field_count(nullptr, "no.Such"), -1);
  EXPECT_EQ(zel_field_at(registry, "no.Such", 0, &info), 0);
  EXPECT_EQ(zel_field_at(registry, "google.protobuf.FileDescriptorSet", 0, nullptr), 0);
  EXPECT_EQ(zel_field_by_name(registry, "google.protobuf.FileDescriptorSet", "nope", &info), 0);
  EXPECT_EQ(zel_field_by_name(registry, "google.protobuf.FileDescriptorSet", nullptr, &info), 0);
  EXPECT_EQ(zel_field_by_number(registry, "google.protobuf.FileDescriptorSet", 2, &info), 0);
  EXPECT_EQ(zel_enum_count(registry, "no.Enum"), -1);
  EXPECT_EQ(zel_enum_value_at(registry, "no.Enum", 0, nullptr, nullptr), 0);
  EXPECT_EQ(zel_enum_name(registry, "google.protobuf.FieldDescriptorProto.Type", 99), nullptr);
  EXPECT_EQ(zel_message_types(nullptr, nullptr, 0), 0);
  EXPECT_EQ(zel_rmessage_type_name(nullptr), nullptr);
  EXPECT_EQ(zel_rmessage_registry(nullptr), nullptr);
  EXPECT_STREQ(zel_error(registry), "");
  zel_delete(registry);
}

TEST(Reflect, QueriesWriteNothingAndTakeNoMemory) {
  const std::string bytes = data("text.pb");
  Both both(bytes);
  const int32_t live = _g;
  // Every query of a registered type, twice, leaves the registry's bytes
  // (its record and the type tables' sizes) as they were, but for the
  // lookup caches that queries fill.
  const auto without_caches = [](zel_registry r) {
    r.last_message = nullptr;
    return r;
  };
  const auto without_memo = [](message_def m) {
    for (const field_def *&cell : m.name_memo) cell = nullptr;
    return m;
  };
  const zel_registry before = without_caches(*both.registry);
  const message_def copy = without_memo(*_zelP_get_message(both.registry, "text.All"));
  for (int round = 0; round < 2; ++round) {
    zel_field_info info;
    for (int32_t i = 0; zel_field_at(both.registry, "text.All", i, &info); ++i) {
      ASSERT_EQ(zel_field_by_name(both.registry, "text.All", info.name, &info), 1);
    }
    const char *names[128];
    ASSERT_LE(zel_message_types(both.registry, names, 128), 128);
    EXPECT_EQ(zel_enum_name(both.registry, "text.Level", 5), std::string("HIGH"));
  }
  EXPECT_EQ(_g, live);
  const zel_registry after = without_caches(*both.registry);
  const message_def copy_after = without_memo(*_zelP_get_message(both.registry, "text.All"));
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  EXPECT_EQ(std::memcmp(&copy, &copy_after, sizeof copy), 0);
}

TEST(Reflect, DecodedMessagesNameTheirTypeAndRegistry) {
  zel_registry *registry = zel_new();
  const std::string bytes = data("nested.pb");
  zel_slice in{const_cast<char *>(bytes.data()), static_cast<int32_t>(bytes.size())};
  zel_rmessage *set = zel_rmessage_new(registry, "google.protobuf.FileDescriptorSet", &in);
  ASSERT_NE(set, nullptr);
  EXPECT_STREQ(zel_rmessage_type_name(set), "google.protobuf.FileDescriptorSet");
  EXPECT_EQ(zel_rmessage_registry(set), registry);
  zel_rmessage *file = zel_rmessage_message(set, "file", 0);
  EXPECT_STREQ(zel_rmessage_type_name(file), "google.protobuf.FileDescriptorProto");
  // An absent sub-message reads as the default instance of its type.
  EXPECT_STREQ(zel_rmessage_type_name(zel_rmessage_message(file, "options", 0)),
               "google.protobuf.FileOptions");
  zel_rmessage_delete(set);
  zel_delete(registry);
}

TEST(Reflect, VersionMatchesTheMacros) {
  const std::string want = std::to_string(ZEL_VERSION_MAJOR) + "." +
                           std::to_string(ZEL_VERSION_MINOR) + "." +
                           std::to_string(ZEL_VERSION_PATCH);
  EXPECT_EQ(zel_version(), want);
  EXPECT_EQ(ZEL_VERSION, ZEL_VERSION_MAJOR * 10000 + ZEL_VERSION_MINOR * 100 + ZEL_VERSION_PATCH);
}

}  // namespace
