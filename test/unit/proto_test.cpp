// The registry: its error slot, hand-pushed enum and message types, field
// lookup by name and number, the type codes, and release of all it owns.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "alloc.h"
#include "proto.h"
#include "stringpool.h"
#include "support/handles.h"

namespace {

// An open array without an arena, closed when the test ends.
struct Refs {
  // The array is handed to _zelP_push_message, which lists message and enum fields in it. Its
  // entries are pointers to records the registry holds, so closing the array releases the list and
  // leaves the fields alone.
  zel_array array;
  Refs() { _zelA_open(&array); }
  ~Refs() { _zelA_close(&array); }
  // The pointer sits in the first half of the entry's pair and is cast back to the type it was
  // pushed as. An index must be below zel_array_size, which is why the tests check the size before
  // calling this.
  const field_def *at(int32_t i) {
    return static_cast<const field_def *>(_zelA_index_p(&array, i)->p.first);
  }
};

// The record starts zeroed, so a field has an all-zero default unless a test sets one afterwards.
// Only the pointers to name and type_name are stored, so the texts must outlive every use the
// registry makes of them.
field_def make_field(int32_t number, const char *name, int32_t type, int32_t label = FIELD_OPTIONAL,
                     const char *type_name = nullptr) {
  field_def field{};
  field.number = number;
  field.name = name;
  field.type = type;
  field.label = label;
  field.type_name = type_name;
  return field;
}

TEST(Registry, NewHoldsTheBuiltInSchemaAndNoError) {
  // Sampled before zel_new, so that the comparison at the end covers everything the registry
  // allocates. Sampling after it would hide whatever zel_new itself left behind.
  const int32_t before = _g;
  zel_registry *registry = zel_new();
  EXPECT_EQ(registry->messages->count, 20u);
  EXPECT_EQ(registry->enums->count, 4u);
  EXPECT_EQ(registry->files->count, 0u);
  EXPECT_STREQ(registry->builtin_file, "descriptor");
  // Two of these maps already hold the built-in types, yet none has a heap in a fresh registry.
  for (map_sp *map : {registry->files, registry->enums, registry->messages}) {
    EXPECT_EQ(map->heap, nullptr);
  }
  // "No error" is an empty text and not a null pointer, so a caller can print or compare the
  // result without a check. Reading twice shows that an empty slot stays readable.
  ASSERT_NE(zel_error(registry), nullptr);
  EXPECT_STREQ(zel_error(registry), "");
  EXPECT_STREQ(zel_error(registry), "");
  zel_delete(registry);
  EXPECT_EQ(_g, before);
}

TEST(Registry, DeleteOfNullIsANoOp) { zel_delete(nullptr); }

TEST(Registry, ErrorSlotKeepsTheLatestTextOnce) {
  Registry registry(zel_new());
  // _zelP_error stores the text and hands back its last argument, so a failing function can record
  // and return in one statement. The result follows the argument: -1 here, a null pointer further
  // down.
  EXPECT_EQ(_zelP_error(registry.get(), "first failure", -1), -1);
  EXPECT_STREQ(zel_error(registry.get()), "first failure");
  EXPECT_STREQ(zel_error(registry.get()), "");
  // This text is deliberately left unread. The slot holds one failure and is not a queue, so the
  // next one replaces it and "one" does not turn up after "two".
  _zelP_set_error(registry.get(), "one");
  EXPECT_EQ(_zelP_error(registry.get(), "two", nullptr), nullptr);
  EXPECT_STREQ(zel_error(registry.get()), "two");
  EXPECT_STREQ(zel_error(registry.get()), "");
}

TEST(Registry, EachRegistryKeepsItsOwnFailure) {
  Registry a(zel_new()), b(zel_new());
  // The serial number is what tells registries apart when a failure is looked up, so two live
  // registries must not share one.
  EXPECT_NE(a->serial, b->serial);
  _zelP_set_error(a.get(), "failure of a");
  EXPECT_STREQ(zel_error(b.get()), "");  // neither seen nor cleared through b
  _zelP_set_error(b.get(), "failure of b");
  // The failure of a has by now survived a read through b and a failure of b. Each read below
  // clears only its own registry's text.
  EXPECT_STREQ(zel_error(a.get()), "failure of a");
  EXPECT_STREQ(zel_error(a.get()), "");
  EXPECT_STREQ(zel_error(b.get()), "failure of b");
  // "" clears, like zel_error.
  _zelP_set_error(a.get(), "cleared");
  // The text set just before is still pending here, so the empty result proves that "" removed it
  // and not that nothing was there.
  _zelP_set_error(a.get(), "");
  EXPECT_STREQ(zel_error(a.get()), "");
}

TEST(Registry, ErrorDetailComesWithItsFailureAndGoesWithZelError) {
  Registry registry(zel_new());
  zel_registry *r = registry.get();
  struct Case {
    const char *name;
    // The lambdas below capture nothing, so they convert to plain function pointers. The registry
    // therefore has to come in as a parameter instead of being taken from the enclosing test.
    void (*fail)(zel_registry *);
    const char *detail;  // what zel_error_detail returns
    const char *error;   // what zel_error returns instead
  } cases[] = {
      {"detail",
       [](zel_registry *r) { _zelP_set_error_detail(r, "text", "file %s, byte %d", "a.proto", 7); },
       "file a.proto, byte 7", "text"},
      {"no detail: the text", [](zel_registry *r) { _zelP_set_error(r, "plain text"); },
       "plain text", "plain text"},
      {"a later plain failure drops the detail",
       [](zel_registry *r) {
         // Were the detail kept when the second failure arrives, zel_error_detail would describe
         // the first failure while zel_error names the second.
         _zelP_set_error_detail(r, "first", "about %s", "it");
         _zelP_set_error(r, "second");
       },
       "second", "second"},
      {"nothing pending", [](zel_registry *) {}, "", ""},
  };
  // One registry serves all cases in turn, so each must leave the slot empty for the next. The
  // last case relies on this: it records nothing and expects to find nothing.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    c.fail(r);
    // Reading the detail, once or twice, leaves the failure pending.
    EXPECT_STREQ(zel_error_detail(r), c.detail);
    // Only zel_error consumes a failure. Code that wants both texts must therefore ask for the
    // detail first; after zel_error the detail is empty too.
    EXPECT_STREQ(zel_error_detail(r), c.detail);
    EXPECT_STREQ(zel_error(r), c.error);
    EXPECT_STREQ(zel_error_detail(r), "");  // cleared by zel_error
    EXPECT_STREQ(zel_error(r), "");
  }
  // Cut at 255 bytes.
  const std::string subject(400, 'x');
  // The 400-byte subject is cut to its first 255 bytes without disturbing the short text, which is
  // still returned whole.
  _zelP_set_error_detail(r, "long", "%s", subject.c_str());
  EXPECT_EQ(std::string(zel_error_detail(r)), subject.substr(0, 255));
  EXPECT_STREQ(zel_error(r), "long");
}

// A set of files "NAME.proto" with package NAME and the message types given,
// built with the library's own writer.
std::string set_of(const std::vector<std::pair<const char *, std::vector<const char *>>> &files) {
  // The builder needs no files of its own, since the descriptor types are part of each new
  // registry. It is declared before the writer so that the writer is destroyed first, while the
  // registry it was made from still exists.
  Registry builder(zel_new());
  Writer set(zel_wmessage_new(builder.get(), "google.protobuf.FileDescriptorSet"));
  // For example, {"shop", {"Order", "Outer"}} gives the file shop.proto with package shop, and so
  // the types shop.Order, shop.Outer and shop.Outer.Inner.
  for (const auto &[package, messages] : files) {
    zel_wmessage *file = zel_wmessage_message(set.get(), "file");
    const std::string name = std::string(package) + ".proto";
    // The length 0 goes with a zero-terminated text: the names still arrive whole, as the hints
    // expected in the test below show.
    zel_wmessage_string(file, "name", name.c_str(), 0);
    zel_wmessage_string(file, "package", package, 0);
    for (const char *message : messages) {
      zel_wmessage *type = zel_wmessage_message(file, "message_type");
      zel_wmessage_string(type, "name", message, 0);
      // A type called Outer also gets a nested type Inner, which gives the tests a full name with
      // more than one part after the package.
      if (std::strcmp(message, "Outer") == 0)
        zel_wmessage_string(zel_wmessage_message(type, "nested_type"), "name", "Inner", 0);
    }
  }
  // The encoded bytes are copied out by length, since they may contain zero bytes, and before the
  // writer and the builder go away at the end of the function.
  zel_slice out;
  zel_wmessage_buffer(set.get(), &out);
  return std::string(out.buffer, static_cast<size_t>(out.len));
}

// A type name without its package names the full name when one registered
// type ends in it, for every call that takes a type name.
TEST(Registry, ATypeNameWithoutItsPackageIsNamedInTheDetail) {
  Registry registry(zel_new());
  zel_registry *r = registry.get();
  // Twin exists in two packages on purpose: a short name that fits two types must give no
  // suggestion.
  const std::string set = set_of({{"shop", {"Order", "Outer"}}, {"a", {"Twin"}}, {"b", {"Twin"}}});
  const zel_slice bytes{const_cast<char *>(set.data()), static_cast<int32_t>(set.size())};
  ASSERT_EQ(zel_register(r, &bytes), 0) << zel_error_detail(r);
  // Static storage lets the lambdas below use this slice without capturing it. With a capture they
  // would no longer convert to the function pointer in Call.
  static const zel_slice empty{nullptr, 0};
  struct Call {
    const char *text;
    // Each callback checks that its call returned null, and leaves the failure pending for the
    // loop to inspect.
    void (*fail)(zel_registry *, const char *);
  };
  const Call calls[] = {
      {"Proto not found", [](zel_registry *r, const char *t) { EXPECT_EQ(zel_rmessage_new(r, t, &empty), nullptr); }},
      {"wmessage_new type not found",
       [](zel_registry *r, const char *t) { EXPECT_EQ(zel_wmessage_new(r, t), nullptr); }},
      {"Pattern new can't find proto",
       [](zel_registry *r, const char *t) { EXPECT_EQ(zel_pattern_new(r, t, ""), nullptr); }},
  };
  struct Case {
    const char *name;
    const char *hint;  // what follows "no message type 'NAME'"
  } cases[] = {
      {"Order", " (did you mean 'shop.Order'?)"},
      {"Inner", " (did you mean 'shop.Outer.Inner'?)"},
      {"Outer.Inner", " (did you mean 'shop.Outer.Inner'?)"},
      {"FileDescriptorSet", " (did you mean 'google.protobuf.FileDescriptorSet'?)"},
      {"Twin", ""},   // a.Twin and b.Twin: no guess
      {"rder", ""},   // a suffix of a name, not a name
      {"Nobody", ""},
      {"", ""},
  };
  // Every call is tried with every name, since the three entry points must word the hint alike and
  // differ only in the text before the colon.
  for (const Call &call : calls) {
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(call.text) + " / " + c.name);
      call.fail(r, c.name);
      // For the first call and "Order" the whole detail reads: Proto not found: no message type
      // 'Order' (did you mean 'shop.Order'?).
      EXPECT_EQ(std::string(zel_error_detail(r)),
                std::string(call.text) + ": no message type '" + c.name + "'" + c.hint);
      // This read also clears the failure, so the next name cannot pass on a detail left over from
      // this one.
      EXPECT_STREQ(zel_error(r), call.text);
    }
  }
}

TEST(Registry, AFailureIsNotSeenByANewRegistryAtTheSameAddress) {
  // A bare record without maps is enough, because only the error calls are made on it. Keeping it
  // in a local variable guarantees that the "old" and the "new" registry have the same address.
  zel_registry registry{nullptr, nullptr, nullptr};
  _zelP_set_error(&registry, "failure of the old registry");
  // What zel_new does for a registry that lands where a deleted one was.
  registry.serial = _zelP_new_serial();
  // The address still matches the stored failure but the serial does not, so the failure stays
  // hidden. Matching by address alone would report an error that the new registry did not have.
  EXPECT_STREQ(zel_error(&registry), "");
  _zelP_set_error(&registry, "failure of the new one");
  EXPECT_STREQ(zel_error(&registry), "failure of the new one");
}

TEST(Registry, AThreadKeepsTheLatestFailuresOfItsRegistries) {
  static const char *const kTexts[] = {"f0", "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9"};
  // The tests below index kTexts up to kCount - 1, which is ZEL_ERROR_SLOTS + 1. With ten texts
  // this holds for up to eight slots; raising the constant beyond that stops the build here until
  // more texts are added.
  static_assert(sizeof kTexts / sizeof kTexts[0] > ZEL_ERROR_SLOTS + 1);
  constexpr int kCount = ZEL_ERROR_SLOTS + 2;
  zel_registry registries[kCount] = {};
  // The records are zeroed and not made by zel_new, so each needs its own serial by hand before it
  // can fail.
  for (int i = 0; i < kCount; ++i) registries[i].serial = _zelP_new_serial();
  for (int i = 0; i < kCount; ++i) _zelP_set_error(&registries[i], kTexts[i]);
  // The two oldest failures made room for the last two.
  for (int i = 0; i < kCount; ++i) {
    SCOPED_TRACE(i);
    // kCount - ZEL_ERROR_SLOTS is 2, so registries 0 and 1 have lost their texts and the rest
    // still have theirs. These reads also empty the table for the second half of the test.
    EXPECT_STREQ(zel_error(&registries[i]), i < kCount - ZEL_ERROR_SLOTS ? "" : kTexts[i]);
  }
  // Failing again makes a registry's failure the newest: with the table
  // full, registry 0 fails again, so the next one in pushes out registry 1.
  for (int i = 0; i < ZEL_ERROR_SLOTS; ++i) _zelP_set_error(&registries[i], kTexts[i]);
  // Before this call registry 0 is the oldest. Afterwards the order from oldest to newest is 1, 2,
  // and so on, with 0 at the end, so the next newcomer replaces registry 1.
  _zelP_set_error(&registries[0], "again 0");
  _zelP_set_error(&registries[ZEL_ERROR_SLOTS], kTexts[ZEL_ERROR_SLOTS]);
  EXPECT_STREQ(zel_error(&registries[0]), "again 0");
  EXPECT_STREQ(zel_error(&registries[1]), "");
  // The upper bound is inclusive: the last index is the newcomer, which must have been stored as
  // well as having displaced registry 1.
  for (int i = 2; i <= ZEL_ERROR_SLOTS; ++i) EXPECT_STREQ(zel_error(&registries[i]), kTexts[i]);
}

TEST(Registry, NullRegistryGivesFailureValues) {
  EXPECT_STREQ(zel_error(nullptr), "");
  EXPECT_STREQ(zel_error_detail(nullptr), "");
  // A marker text shows whether the call wrote to ref at all; starting from null could not tell
  // "left alone" from "set to null".
  const char *ref = "untouched";
  EXPECT_EQ(zel_type(nullptr, "google.protobuf.FileDescriptorSet", "file", &ref), 0);
  EXPECT_STREQ(ref, "untouched");
  EXPECT_EQ(zel_enum_id(nullptr, "google.protobuf.FieldDescriptorProto.Type", "TYPE_STRING"), -1);
  // Without a registry there is nowhere to keep the text. Both calls must simply return, and
  // _zelP_error still passes its last argument through.
  _zelP_set_error(nullptr, "nowhere to go");
  EXPECT_EQ(_zelP_error(nullptr, "nowhere either", -1), -1);
}

TEST(Registry, UnknownNamesAnswerZeroOrMinusOne) {
  Registry registry(zel_new());
  // A null field name asks about the type itself. The answer is 0 for an unknown type and -1 for a
  // known one, so 0 means "not found" in either form of the question.
  EXPECT_EQ(zel_type(registry.get(), "no.Such", nullptr, nullptr), 0);
  EXPECT_EQ(zel_type(registry.get(), "no.Such", "field", nullptr), 0);
  EXPECT_EQ(zel_type(registry.get(), nullptr, "field", nullptr), 0);
  EXPECT_EQ(zel_enum_id(registry.get(), "no.Enum", "VALUE"), -1);
  EXPECT_EQ(zel_enum_id(registry.get(), nullptr, "VALUE"), -1);
  EXPECT_EQ(_zelP_get_message(registry.get(), "no.Such"), nullptr);
  EXPECT_STREQ(zel_error(registry.get()), "");  // queries leave the slot alone
}

TEST(Registry, PushedEnumAnswersByNameAndNumber) {
  Registry registry(zel_new());
  // Each item is a number followed by a name. The list is unsorted and includes a negative number,
  // so the default has to come from the list order and not from the smallest value.
  const map_item items[] = {{3, "RED"}, {-1, "GREEN"}, {7, "BLUE"}};
  enum_def *def = _zelP_push_enum(registry.get(), "pkg.Color", items, 3);
  ASSERT_NE(def, nullptr);
  EXPECT_STREQ(def->key, "pkg.Color");
  EXPECT_EQ(def->default_value.e.id, 3);  // the first value listed
  EXPECT_STREQ(def->default_value.e.name, "RED");
  EXPECT_EQ(zel_enum_id(registry.get(), "pkg.Color", "RED"), 3);
  EXPECT_EQ(zel_enum_id(registry.get(), "pkg.Color", "GREEN"), -1);  // its number is -1
  EXPECT_EQ(zel_enum_id(registry.get(), "pkg.Color", "BLUE"), 7);
  EXPECT_EQ(zel_enum_id(registry.get(), "pkg.Color", "PURPLE"), -1);
  // Looking up by number tells a real value -1 from a missing one, which zel_enum_id cannot do: it
  // returns -1 for both GREEN and PURPLE.
  EXPECT_STREQ(static_cast<const char *>(_zelM_ip_query(def->by_number, -1)), "GREEN");
  EXPECT_STREQ(static_cast<const char *>(_zelM_ip_query(def->by_number, 7)), "BLUE");
  EXPECT_EQ(_zelM_ip_query(def->by_number, 0), nullptr);
}

TEST(Registry, DuplicateEnumIsRefusedAndChangesNothing) {
  Registry registry(zel_new());
  const map_item first[] = {{1, "ONE"}};
  // The second list reuses ONE with another number and adds THREE, so either overwriting or
  // merging would show in the lookups below.
  const map_item second[] = {{2, "ONE"}, {3, "THREE"}};
  enum_def *def = _zelP_push_enum(registry.get(), "pkg.E", first, 1);
  ASSERT_NE(def, nullptr);
  const int32_t before = _g;
  const uint64_t enums = registry->enums->count;
  EXPECT_EQ(_zelP_push_enum(registry.get(), "pkg.E", second, 2), nullptr);
  // The refusal must leave no partly built enum behind, and the map must still lead to the very
  // record made by the first push.
  EXPECT_EQ(_g, before);
  EXPECT_EQ(registry->enums->count, enums);
  EXPECT_EQ(zel_enum_id(registry.get(), "pkg.E", "ONE"), 1);
  EXPECT_EQ(zel_enum_id(registry.get(), "pkg.E", "THREE"), -1);
  EXPECT_EQ(_zelM_sp_query(registry->enums, "pkg.E"), def);
}

TEST(Registry, EnumWithoutValuesDefaultsToZeroAndEmptyName) {
  Registry registry(zel_new());
  enum_def *def = _zelP_push_enum(registry.get(), "pkg.Empty", nullptr, 0);
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->default_value.e.id, 0);
  // The default name is an empty text and not null, so it can be read like any other default name.
  ASSERT_NE(def->default_value.e.name, nullptr);
  EXPECT_STREQ(def->default_value.e.name, "");
  // The empty default name is not a value of the enum, so asking for it finds nothing, just as
  // number 0 is not in by_number.
  EXPECT_EQ(zel_enum_id(registry.get(), "pkg.Empty", ""), -1);
  EXPECT_EQ(zel_enum_id(registry.get(), "pkg.Empty", "ANY"), -1);
  EXPECT_EQ(_zelM_ip_query(def->by_number, 0), nullptr);
}

TEST(Registry, PushedMessageAnswersZelType) {
  Registry registry(zel_new());
  Refs refs;
  field_def field = make_field(1, "id", TYPE_INT32);
  // Pushing a field to an unknown type name creates the type; the later pushes under the same name
  // add to it. The registry stores a copy of the record, which is why one local variable can serve
  // for all four.
  _zelP_push_message(registry.get(), "pkg.M", &field, &refs.array);
  field = make_field(2, "tags", TYPE_STRING, FIELD_REPEATED);  // the record is reused
  _zelP_push_message(registry.get(), "pkg.M", &field, &refs.array);
  field = make_field(3, "samples", TYPE_SINT64, FIELD_PACKED);
  _zelP_push_message(registry.get(), "pkg.M", &field, &refs.array);
  field = make_field(4, "must", TYPE_BOOL, FIELD_REQUIRED);
  _zelP_push_message(registry.get(), "pkg.M", &field, &refs.array);
  EXPECT_EQ(zel_array_size(&refs.array), 0);  // no message or enum fields

  zel_registry *r = registry.get();
  // With no field name the answer for a known type is -1, which cannot be confused with a type
  // code or with the 0 for "not found".
  EXPECT_EQ(zel_type(r, "pkg.M", nullptr, nullptr), -1);
  EXPECT_EQ(zel_type(r, "pkg.M", "id", nullptr), ZEL_TYPE_INT);
  EXPECT_EQ(zel_type(r, "pkg.M", "tags", nullptr), ZEL_TYPE_STRING | ZEL_TYPE_REPEATED);
  // A packed field reports the same repeated flag as a plain repeated one. A required field,
  // below, gets no flag and looks like an optional one.
  EXPECT_EQ(zel_type(r, "pkg.M", "samples", nullptr), ZEL_TYPE_INT64 | ZEL_TYPE_REPEATED);
  EXPECT_EQ(zel_type(r, "pkg.M", "must", nullptr), ZEL_TYPE_BOOL);
  EXPECT_EQ(zel_type(r, "pkg.M", "missing", nullptr), 0);
  message_def *message = _zelP_get_message(r, "pkg.M");
  ASSERT_NE(message, nullptr);
  EXPECT_STREQ(message->key, "pkg.M");
  EXPECT_EQ(message->registry, r);
  EXPECT_EQ(message->by_number, nullptr);  // until _zelP_init_message
}

// A name text the caller rewrites in place between lookups (one address,
// several texts) finds each text's own field: the memo cell its address picks
// is confirmed by comparing the text, never trusted by address alone.
TEST(Registry, FieldLookupByOneBufferFollowsItsText) {
  Registry registry(zel_new());
  Refs refs;
  // "alphabet" extends "alpha" and "alph" shortens it, so comparing only a prefix would find the
  // wrong field. The push loop stops after four names, which leaves "alph" unknown.
  const char *names[] = {"alpha", "beta", "gamma", "alphabet", "alph"};
  for (int32_t i = 0; i < 4; ++i) {
    field_def field = make_field(i + 1, names[i], TYPE_INT32);
    ASSERT_TRUE(_zelP_push_message(registry.get(), "pkg.M", &field, &refs.array));
  }
  const message_def *message = _zelP_get_message(registry.get(), "pkg.M");
  ASSERT_NE(message, nullptr);
  char buffer[16];
  // The first round fills the memo; the later ones meet cells that were filled for a different
  // text at this same address.
  for (int round = 0; round < 3; ++round) {
    for (int32_t i = 0; i < 5; ++i) {
      SCOPED_TRACE(names[i]);
      std::strcpy(buffer, names[i]);
      const field_def *field = _zelP_find_field(message, buffer);
      if (i == 4) {
        EXPECT_EQ(field, nullptr);  // a prefix of a known name is not that name
        continue;
      }
      ASSERT_NE(field, nullptr);
      EXPECT_EQ(field->number, i + 1);
      EXPECT_EQ(_zelP_find_field(message, names[i]), field);  // another address, one field
    }
  }
}

// Lookups through many different texts, more than the memo has cells, all
// answer right, whichever cells they share.
TEST(Registry, FieldLookupsSharingMemoCellsStayRight) {
  Registry registry(zel_new());
  Refs refs;
  std::vector<std::string> names;
  // All names are built before the first push takes a c_str(). The registry keeps those pointers,
  // and a vector that grew afterwards could move its strings and leave the pointers dangling.
  for (int32_t i = 0; i < 40; ++i) names.push_back("f" + std::to_string(i));
  for (int32_t i = 0; i < 40; ++i) {
    field_def field = make_field(i + 1, names[i].c_str(), TYPE_INT32);
    ASSERT_TRUE(_zelP_push_message(registry.get(), "pkg.M", &field, &refs.array));
  }
  const message_def *message = _zelP_get_message(registry.get(), "pkg.M");
  std::vector<std::string> copies = names;  // texts at other addresses
  for (int round = 0; round < 3; ++round) {
    for (int32_t i = 0; i < 40; ++i) {
      // Steps of 7 through 40 names visit each one once per round, since 7 and 40 share no factor,
      // but not in push order: 0, 7, 14, 21, 28, 35, 2 and so on. Index 7 is "f7", pushed with
      // number 8.
      const field_def *field = _zelP_find_field(message, copies[(i * 7) % 40].c_str());
      ASSERT_NE(field, nullptr);
      EXPECT_EQ(field->number, (i * 7) % 40 + 1);
    }
  }
}

// The type found last is tried first, and confirmed by its name: a name
// buffer rewritten in place, and types asked in turn, find the right type.
TEST(Registry, TypeLookupFollowsTheName) {
  Registry registry(zel_new());
  Refs refs;
  field_def field = make_field(1, "x", TYPE_INT32);
  ASSERT_TRUE(_zelP_push_message(registry.get(), "pkg.A", &field, &refs.array));
  ASSERT_TRUE(_zelP_push_message(registry.get(), "pkg.AB", &field, &refs.array));
  char buffer[16];
  // The order matters. The repeated "pkg.A" meets the type found last, "pkg.AB" then shares its
  // prefix, and the two unknown names are one longer than a known name and one shorter. A lookup
  // after a miss must still find its type.
  for (const char *name : {"pkg.A", "pkg.A", "pkg.AB", "pkg.A", "pkg.ABC", "pkg.AB", "pkg."}) {
    SCOPED_TRACE(name);
    std::strcpy(buffer, name);
    const message_def *message = _zelP_get_message(registry.get(), buffer);
    const bool known = std::strcmp(name, "pkg.A") == 0 || std::strcmp(name, "pkg.AB") == 0;
    if (!known) {
      EXPECT_EQ(message, nullptr);
      continue;
    }
    ASSERT_NE(message, nullptr);
    EXPECT_STREQ(message->key, name);
  }
}

TEST(Registry, MessageAndEnumFieldsAreListedForResolution) {
  Registry registry(zel_new());
  zel_registry *r = registry.get();
  Refs refs;
  const map_item values[] = {{0, "ZERO"}, {1, "ONE"}};
  // The enum exists before the field that refers to it, while pkg.Child is only pushed after its
  // parent. Both fields are listed all the same, because pushing does not resolve references.
  enum_def *kind = _zelP_push_enum(r, "pkg.Kind", values, 2);
  field_def field = make_field(1, "child", TYPE_MESSAGE, FIELD_REPEATED, "pkg.Child");
  _zelP_push_message(r, "pkg.Parent", &field, &refs.array);
  field = make_field(2, "kind", TYPE_ENUM, FIELD_OPTIONAL, "pkg.Kind");
  _zelP_push_message(r, "pkg.Parent", &field, &refs.array);
  field = make_field(3, "name", TYPE_STRING);
  _zelP_push_message(r, "pkg.Parent", &field, &refs.array);
  field = make_field(1, "x", TYPE_DOUBLE);
  _zelP_push_message(r, "pkg.Child", &field, &refs.array);

  // Only the child and kind fields are listed, in push order; the string and the double refer to
  // no type.
  ASSERT_EQ(zel_array_size(&refs.array), 2);
  // The stored copies are listed, holding the referenced names for now.
  EXPECT_EQ(refs.at(0), _zelM_sp_query(_zelP_get_message(r, "pkg.Parent")->by_name, "child"));
  EXPECT_STREQ(refs.at(0)->type_name, "pkg.Child");
  EXPECT_STREQ(refs.at(1)->type_name, "pkg.Kind");

  // Resolve by hand as type resolution would.
  auto *child = const_cast<field_def *>(refs.at(0));
  auto *kind_field = const_cast<field_def *>(refs.at(1));
  child->type_name = nullptr;
  child->message_type = _zelP_get_message(r, "pkg.Child");
  kind_field->type_name = nullptr;
  kind_field->enum_type = kind;
  // An enum field takes its default from the enum's first value, here 0 with the name ZERO, so
  // this can only be filled in once the enum is known.
  kind_field->default_value = kind->default_value;

  const char *ref = nullptr;
  EXPECT_EQ(zel_type(r, "pkg.Parent", "child", &ref), ZEL_TYPE_MESSAGE | ZEL_TYPE_REPEATED);
  EXPECT_STREQ(ref, "pkg.Child");
  ref = nullptr;
  EXPECT_EQ(zel_type(r, "pkg.Parent", "kind", &ref), ZEL_TYPE_ENUM);
  EXPECT_STREQ(ref, "pkg.Kind");
  // A field that refers to no type must leave the caller's pointer as it was, so the marker has to
  // survive this call and the unresolved case further down.
  ref = "untouched";
  EXPECT_EQ(zel_type(r, "pkg.Parent", "name", &ref), ZEL_TYPE_STRING);
  EXPECT_STREQ(ref, "untouched");
  EXPECT_EQ(zel_enum_id(r, "pkg.Kind", "ONE"), 1);

  // An unresolved reference (no such type) leaves ref_name alone.
  child->message_type = nullptr;
  EXPECT_EQ(zel_type(r, "pkg.Parent", "child", &ref), ZEL_TYPE_MESSAGE | ZEL_TYPE_REPEATED);
  EXPECT_STREQ(ref, "untouched");
}

TEST(Registry, InitMessageBuildsLookupByNumberAndRebuildsIt) {
  Registry registry(zel_new());
  zel_registry *r = registry.get();
  Refs refs;
  const char *names[] = {"a", "b", "c", "d"};
  // Only the first three names are pushed here; "d" is kept back for the extension.
  for (int32_t i = 0; i < 3; ++i) {
    field_def field = make_field(i + 1, names[i], TYPE_UINT32);
    _zelP_push_message(r, "pkg.T", &field, &refs.array);
  }
  message_def *message = _zelP_init_message(r, "pkg.T");
  ASSERT_EQ(message, _zelP_get_message(r, "pkg.T"));
  ASSERT_NE(message->by_number, nullptr);
  for (int32_t i = 0; i < 3; ++i) {
    const auto *field = static_cast<const field_def *>(_zelM_ip_query(message->by_number, i + 1));
    ASSERT_NE(field, nullptr);
    EXPECT_STREQ(field->name, names[i]);
  }
  EXPECT_EQ(_zelM_ip_query(message->by_number, 100), nullptr);

  // A field pushed later (an extension) is found by number after the next init.
  field_def extension = make_field(100, names[3], TYPE_FIXED32);
  _zelP_push_message(r, "pkg.T", &extension, &refs.array);
  // A push makes a field findable by name at once, but by number only after the next init. Code
  // that adds fields to an existing type must therefore initialise it again.
  EXPECT_EQ(_zelM_ip_query(message->by_number, 100), nullptr);
  // Sampled after the push, so the difference shows what the init alone does. It is a net figure:
  // a new map is made while the old one and the pending set go.
  const int32_t before = _g;
  EXPECT_EQ(_zelP_init_message(r, "pkg.T"), message);
  // The old by_number is released, and so is the set of pending numbers.
  EXPECT_EQ(_g, before - 1);
  EXPECT_EQ(message->pending, nullptr);
  const auto *found = static_cast<const field_def *>(_zelM_ip_query(message->by_number, 100));
  ASSERT_NE(found, nullptr);
  EXPECT_STREQ(found->name, "d");
  // Both maps lead to one and the same record, so a change made through either is seen through the
  // other.
  EXPECT_EQ(_zelM_ip_query(message->by_number, 2), _zelM_sp_query(message->by_name, "b"));
}

TEST(Registry, InitOfAnUnknownNameMakesAnEmptyType) {
  Registry registry(zel_new());
  zel_registry *r = registry.get();
  EXPECT_EQ(zel_type(r, "pkg.Blank", nullptr, nullptr), 0);
  // The first init of an unknown name registers the type with no fields. From here on zel_type
  // answers -1 for the type instead of 0, though any field name still gives 0.
  message_def *message = _zelP_init_message(r, "pkg.Blank");
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->by_number, nullptr);
  EXPECT_EQ(message->by_name->count, 0u);
  EXPECT_EQ(message->default_instance, nullptr);
  EXPECT_EQ(zel_type(r, "pkg.Blank", nullptr, nullptr), -1);
  EXPECT_EQ(zel_type(r, "pkg.Blank", "any", nullptr), 0);
  EXPECT_EQ(_zelP_get_message(r, "pkg.Blank"), message);
  // Initialised again, it gets an empty by-number map.
  EXPECT_EQ(_zelP_init_message(r, "pkg.Blank"), message);
  EXPECT_EQ(_zelM_ip_query(message->by_number, 1), nullptr);
}

// A type keeps the first field of every name and number, whether the first
// is pending (pushed since the last init) or already findable by number.
TEST(Registry, FirstFieldOfANameOrNumberStays) {
  struct Push {
    int32_t number;
    const char *name;
    int32_t type;
    bool init_before;  // _zelP_init_message before this push
    bool accepted;
  };
  // The rows run in order against one type, so each outcome depends on the ones before it. {2,
  // "b"} is accepted because the earlier "b" with number 1 was refused as a whole and did not
  // reserve the name.
  const Push pushes[] = {
      {1, "a", TYPE_INT32, false, true},
      {1, "a", TYPE_STRING, false, false},  // same name and number, pending
      {2, "a", TYPE_STRING, false, false},  // same name, pending
      {1, "b", TYPE_STRING, false, false},  // same number, pending
      {2, "b", TYPE_STRING, false, true},
      {1, "c", TYPE_MESSAGE, true, false},  // same number, indexed
      {3, "b", TYPE_DOUBLE, false, false},  // same name, indexed
      {3, "c", TYPE_DOUBLE, false, true},
      {-5, "d", TYPE_INT64, false, true},  // the hashed form
      {-5, "e", TYPE_INT64, true, false},
  };
  Registry registry(zel_new());
  zel_registry *r = registry.get();
  Refs refs;
  for (const Push &p : pushes) {
    SCOPED_TRACE(std::string(p.name) + " " + std::to_string(p.number));
    // Init moves the pending fields into by_number, so the same clash is then detected through the
    // other lookup.
    if (p.init_before) _zelP_init_message(r, "pkg.D");
    field_def field = make_field(p.number, p.name, p.type);
    // Taken after the optional init, which changes the figure by itself; otherwise a refused push
    // could not be checked for leaving it alone.
    const int32_t before = _g;
    EXPECT_EQ(_zelP_push_message(r, "pkg.D", &field, &refs.array), p.accepted);
    if (!p.accepted) {
      EXPECT_EQ(_g, before);  // nothing stored
    }
  }
  EXPECT_EQ(refs.array.count, 0);  // the message field was refused
  message_def *message = _zelP_init_message(r, "pkg.D");
  EXPECT_EQ(message->by_name->count, 4u);
  EXPECT_EQ(zel_type(r, "pkg.D", "a", nullptr), ZEL_TYPE_INT);
  EXPECT_EQ(zel_type(r, "pkg.D", "b", nullptr), ZEL_TYPE_STRING);
  EXPECT_EQ(zel_type(r, "pkg.D", "c", nullptr), ZEL_TYPE_REAL);
  EXPECT_EQ(zel_type(r, "pkg.D", "e", nullptr), 0);
  // Only the first entry spells out std::pair. The element type of the list is deduced from it,
  // and the other braces are then converted to that type.
  for (const auto &[number, name] : {std::pair{1, "a"}, {2, "b"}, {3, "c"}, {-5, "d"}}) {
    const auto *f = static_cast<const field_def *>(_zelM_ip_query(message->by_number, number));
    ASSERT_NE(f, nullptr) << number;
    EXPECT_STREQ(f->name, name);
  }
}

// The built-in descriptor schema cannot be retyped by pushes either.
TEST(Registry, BuiltInFieldsKeepTheirDefinition) {
  Registry registry(zel_new());
  zel_registry *r = registry.get();
  Refs refs;
  const char *ref = nullptr;
  ASSERT_EQ(zel_type(r, "google.protobuf.DescriptorProto", "field", &ref),
            ZEL_TYPE_MESSAGE | ZEL_TYPE_REPEATED);
  // The three attempts cover each kind of clash: the same name and number with another type, the
  // same name with a new number, and a new name for the taken number 2.
  field_def retyped = make_field(2, "field", TYPE_INT32);
  EXPECT_FALSE(_zelP_push_message(r, "google.protobuf.DescriptorProto", &retyped, &refs.array));
  field_def renumbered = make_field(77, "field", TYPE_INT32);
  EXPECT_FALSE(_zelP_push_message(r, "google.protobuf.DescriptorProto", &renumbered, &refs.array));
  field_def other_name = make_field(2, "pad", TYPE_INT32);
  EXPECT_FALSE(_zelP_push_message(r, "google.protobuf.DescriptorProto", &other_name, &refs.array));
  // Rebuilding by_number would bring out a field that had been stored despite the refusal, so the
  // checks come after it.
  _zelP_init_message(r, "google.protobuf.DescriptorProto");
  EXPECT_EQ(zel_type(r, "google.protobuf.DescriptorProto", "field", &ref),
            ZEL_TYPE_MESSAGE | ZEL_TYPE_REPEATED);
  EXPECT_STREQ(ref, "google.protobuf.FieldDescriptorProto");
  EXPECT_EQ(zel_type(r, "google.protobuf.DescriptorProto", "pad", nullptr), 0);
}

TEST(Registry, MessageDefaultCopiesTheFieldsDefault) {
  Registry registry(zel_new());
  Refs refs;
  field_def field = make_field(1, "ratio", TYPE_DOUBLE);
  field.default_value.real = 2.5;
  _zelP_push_message(registry.get(), "pkg.Dflt", &field, &refs.array);
  field = make_field(2, "label", TYPE_STRING);
  // The cast is needed because a slice holds a non-const pointer; the literal itself is only read.
  field.default_value.s = zel_slice{const_cast<char *>("none"), 4};
  _zelP_push_message(registry.get(), "pkg.Dflt", &field, &refs.array);
  const message_def *message = _zelP_get_message(registry.get(), "pkg.Dflt");

  zel_value out{};
  EXPECT_EQ(_zelP_message_default(message, "ratio", &out), TYPE_DOUBLE);
  EXPECT_EQ(out.real, 2.5);
  // The result is the field's own TYPE_ value and not a ZEL_TYPE_ code as zel_type would give.
  EXPECT_EQ(_zelP_message_default(message, "label", &out), TYPE_STRING);
  EXPECT_EQ(out.s.len, 4);
  EXPECT_STREQ(out.s.buffer, "none");
  // Filling the value with a non-zero pattern first makes sure the zeros compared below were
  // written by the failed lookup and are not left over.
  std::memset(static_cast<void *>(&out), 0x77, sizeof out);
  EXPECT_EQ(_zelP_message_default(message, "missing", &out), -1);
  const zel_value zero{};
  EXPECT_EQ(std::memcmp(&out, &zero, sizeof out), 0);
}

TEST(Registry, TypeCodeFollowsTheFieldTypeAndTheRepeatedLabels) {
  struct Row {
    int32_t type;
    int32_t code;
  };
  // clang-format off
  constexpr Row rows[] = {
      {0, 0},
      {TYPE_DOUBLE, ZEL_TYPE_REAL},       {TYPE_FLOAT, ZEL_TYPE_REAL},
      {TYPE_INT64, ZEL_TYPE_INT64},       {TYPE_UINT64, ZEL_TYPE_UINT},
      {TYPE_INT32, ZEL_TYPE_INT},         {TYPE_FIXED64, ZEL_TYPE_FIXED64},
      {TYPE_FIXED32, ZEL_TYPE_FIXED32},   {TYPE_BOOL, ZEL_TYPE_BOOL},
      {TYPE_STRING, ZEL_TYPE_STRING},     {TYPE_GROUP, ZEL_TYPE_MESSAGE},
      {TYPE_MESSAGE, ZEL_TYPE_MESSAGE},   {TYPE_BYTES, ZEL_TYPE_BYTES},
      {TYPE_UINT32, ZEL_TYPE_UINT},       {TYPE_ENUM, ZEL_TYPE_ENUM},
      {TYPE_SFIXED32, ZEL_TYPE_FIXED32},  {TYPE_SFIXED64, ZEL_TYPE_FIXED64},
      {TYPE_SINT32, ZEL_TYPE_INT},        {TYPE_SINT64, ZEL_TYPE_INT64},
      {19, 0}, {-1, 0}, {1000, 0},
  };
  // clang-format on
  // The code is the registry's record of the field, made when it is pushed.
  Registry registry(_zelP_new_registry());
  Refs refs;
  // A deque does not move its elements when it grows at the end, so each c_str() stays valid while
  // more names are added. With a vector, the short texts stored inside the strings would move.
  std::deque<std::string> names;  // the registry holds names by reference
  int32_t number = 0;
  for (const Row &row : rows) {
    SCOPED_TRACE(row.type);
    // Each type is tried with all four labels under a fresh name and number, since a repeated name
    // or number would be refused and the ASSERT_TRUE on the push would stop the test.
    for (int32_t label : {FIELD_OPTIONAL, FIELD_REQUIRED, FIELD_REPEATED, FIELD_PACKED}) {
      SCOPED_TRACE(label);
      const std::string &name = names.emplace_back("f" + std::to_string(++number));
      field_def pushed = make_field(number, name.c_str(), row.type, label);
      pushed.type_name = nullptr;
      ASSERT_TRUE(_zelP_push_message(registry.get(), "pkg.Codes", &pushed, &refs.array));
      const message_def *type = _zelP_init_message(registry.get(), "pkg.Codes");
      const field_def &field = *_zelP_find_field(type, name.c_str());
      // The repeated flag is added only to a known type. TYPE_STRING with FIELD_PACKED gives
      // ZEL_TYPE_STRING | ZEL_TYPE_REPEATED, while type 19 with FIELD_REPEATED stays 0, so that 0
      // keeps meaning "no type".
      const int32_t expected =
          row.code != 0 && _zelP_is_repeated(label) ? row.code | ZEL_TYPE_REPEATED : row.code;
      const char *ref = "unset";
      EXPECT_EQ(_zelP_type(&field, &ref), expected);
      EXPECT_STREQ(ref, "unset");  // no resolved reference to report
    }
  }
  EXPECT_EQ(_zelP_type(nullptr, nullptr), 0);
}

TEST(Registry, DeleteReleasesPoolsDefaultInstancesAndFields) {
  const int32_t before = _g;
  zel_registry *registry = zel_new();
  Refs refs;
  // A file whose names live in its string pool.
  zel_stringpool *pool = _zelS_new();
  // The lengths are the exact text lengths without the terminator: 14 for "pkg/file.proto" and 9
  // for "pkg.Owned".
  const char *file_name = _zelS_build(pool, "pkg/file.proto", 14);
  // From here on the registry owns the pool: the test does not release it, yet the final
  // comparison expects it gone. No pooled name may be used after zel_delete.
  _zelP_add_file(registry, file_name, pool);
  const char *type_name = _zelS_build(pool, "pkg.Owned", 9);
  const char *enum_name = _zelS_build(pool, "pkg.Owned.Mode", 14);
  const char *value_name = _zelS_build(pool, "MODE_A", 6);
  const char *field_name = _zelS_build(pool, "mode", 4);
  const map_item values[] = {{5, value_name}};
  ASSERT_NE(_zelP_push_enum(registry, enum_name, values, 1), nullptr);
  field_def field = make_field(1, field_name, TYPE_ENUM, FIELD_OPTIONAL, enum_name);
  _zelP_push_message(registry, type_name, &field, &refs.array);
  // These 38 pushes repeat the name "mode" with new numbers, so by the first-field rule they are
  // refused and must not leave anything behind for the delete to miss.
  for (int32_t i = 2; i < 40; ++i) {
    field = make_field(i, field_name, TYPE_INT32);
    _zelP_push_message(registry, type_name, &field, &refs.array);
  }
  message_def *message = _zelP_init_message(registry, type_name);
  // The default instance is one counted block owned by the type.
  message->default_instance = static_cast<zel_rmessage *>(_zelM_malloc(24));
  // A type made by init alone, without fields, has to be released as well.
  _zelP_init_message(registry, "pkg.Other");
  // The lookup uses literals and not the pooled pointers, so it succeeds by comparing texts.
  EXPECT_EQ(zel_enum_id(registry, "pkg.Owned.Mode", "MODE_A"), 5);
  zel_delete(registry);
  EXPECT_EQ(_g, before);
}

}  // namespace
