// The text printers, judged by libprotobuf's own text printer: messages that
// libprotobuf fills and serializes print through zel_rmessage_print exactly
// as TextFormat prints them, and raw bytes through zel_print_raw exactly as
// TextFormat prints the unknown fields of an empty message (what protoc
// --decode_raw does). Both printers also fill the buffer as snprintf does.
#include <gtest/gtest.h>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/empty.pb.h>
#include <google/protobuf/text_format.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "message_schema.h"
#include "support/files.h"
#include "support/handles.h"
#include "wire_builder.h"
#include "zel.h"

namespace {

namespace pb = google::protobuf;
using FD = pb::FieldDescriptor;

// Collects what zel_rmessage_print_to hands out, piece by piece.
struct Pieces {
  std::string text;
  int32_t calls = 0;
  int64_t longest = 0;
  int32_t stop_after = -1;  // calls before the writer refuses; -1 never
  static int32_t take(void *user, const char *text, int64_t n) {
    auto *pieces = static_cast<Pieces *>(user);
    if (pieces->calls++ == pieces->stop_after) return 1;
    pieces->text.append(text, static_cast<size_t>(n));
    pieces->longest = std::max(pieces->longest, n);
    return 0;
  }
};

// What zel prints for bytes of a type: measured first, then printed. The
// printer that writes as it goes hands out the same text. With `options`,
// through the calls that take them; without, also through the calls that
// take none, which must print the same.
std::string zel_text(zel_registry *registry, const char *type, const std::string &bytes,
                     uint32_t options = 0) {
  zel_slice in = slice_of(bytes);
  zel_rmessage *message = zel_rmessage_new(registry, type, &in);
  EXPECT_NE(message, nullptr) << zel_error(registry);
  if (message == nullptr) return "";
  const int64_t n = zel_rmessage_print_with(message, options, nullptr, 0);
  std::string text(static_cast<size_t>(n) + 1, '?');
  EXPECT_EQ(zel_rmessage_print_with(message, options, text.data(), n + 1), n);
  EXPECT_EQ(text[static_cast<size_t>(n)], '\0');
  text.resize(static_cast<size_t>(n));
  Pieces pieces;
  EXPECT_EQ(zel_rmessage_print_to_with(message, options, Pieces::take, &pieces), n);
  EXPECT_EQ(pieces.text, text);
  EXPECT_LE(pieces.longest, ZEL_PRINT_PIECE);
  if (options == 0) {
    std::string plain(static_cast<size_t>(n) + 1, '?');
    EXPECT_EQ(zel_rmessage_print(message, plain.data(), n + 1), n);
    EXPECT_EQ(plain.c_str(), text);
    Pieces plain_pieces;
    EXPECT_EQ(zel_rmessage_print_to(message, Pieces::take, &plain_pieces), n);
    EXPECT_EQ(plain_pieces.text, text);
  }
  zel_rmessage_delete(message);
  return text;
}

std::string zel_raw(const std::string &bytes, bool *ok) {
  zel_slice in = slice_of(bytes);
  const int64_t n = zel_print_raw(&in, nullptr, 0);
  *ok = n >= 0;
  if (n < 0) {
    Pieces none;
    EXPECT_EQ(zel_print_raw_to(&in, Pieces::take, &none), -1);
    EXPECT_EQ(none.calls, 0);
    return "";
  }
  std::string text(static_cast<size_t>(n) + 1, '?');
  EXPECT_EQ(zel_print_raw(&in, text.data(), n + 1), n);
  text.resize(static_cast<size_t>(n));
  Pieces pieces;
  EXPECT_EQ(zel_print_raw_to(&in, Pieces::take, &pieces), n);
  EXPECT_EQ(pieces.text, text);
  EXPECT_LE(pieces.longest, ZEL_PRINT_PIECE);
  return text;
}

// The printer schema (test/data/text.pb) in both libraries.
struct Schema {
  // Declared before the factory, which keeps a pointer to it: members are destroyed in reverse
  // order, so the factory goes first. Messages from make() depend on both and must be gone before
  // the Schema is, so tests declare the Schema first.
  pb::DescriptorPool pool;
  pb::DynamicMessageFactory factory{&pool};
  zel_registry *registry = zel_new();
  Schema() {
    const std::string set_bytes = data("text.pb");
    pb::FileDescriptorSet set;
    EXPECT_TRUE(set.ParseFromString(set_bytes));
    // BuildFile resolves imports against files already in the pool, so the set has to list a file
    // after those it imports.
    for (const auto &file : set.file()) EXPECT_NE(pool.BuildFile(file), nullptr);
    zel_slice in = slice_of(set_bytes);
    EXPECT_EQ(zel_register(registry, &in), 0) << zel_error(registry);
  }
  ~Schema() { zel_delete(registry); }
  // The type must be a full name that exists in the pool. New() without an arena gives a message
  // the caller owns, hence the unique_ptr.
  std::unique_ptr<pb::Message> make(const char *type) {
    return std::unique_ptr<pb::Message>(
        factory.GetPrototype(pool.FindMessageTypeByName(type))->New());
  }
};

// Reals whose shortest text takes both tries, or none, or is special.
// clang-format off
const double kDoubles[] = {0.1, 1.0 / 3, 5e-324, DBL_MAX, DBL_MIN, 1e15, 1e16, 1e21, 1e-7, 123456789012345678.0,
                           -0.0, 0.0, 100, 2.5, std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(), std::nan("")};
// Several literals are rounded: 16777217 is 2^24 + 1, which a float cannot hold, so it becomes
// 16777216, and 1e-45f becomes the smallest subnormal. 1.2e-40f is subnormal too.
const float kFloats[] = {0.1f, 1.0f / 3, 1e-45f, 1.2e-40f, FLT_MAX, FLT_MIN, 16777217.0f, 123456789.0f, 1e21f,
                         1e-5f, -0.0f, 100.0f, 3.4028235e38f, std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), std::nanf("")};
// clang-format on

class Filler {
 public:
  // A fixed seed gives the same messages on every run. The engine's output is set by the C++
  // standard, and below() takes a plain remainder instead of a library distribution, whose results
  // may differ between implementations.
  explicit Filler(uint32_t seed) : rng_(seed) {}

  // Gives each field of the message an even chance of being set, with 0 to 4 elements if it is
  // repeated. Message fields recurse through add() with depth + 1 and are skipped from depth 3 on,
  // which ends the recursion for types that contain themselves.
  void fill(pb::Message *m, int depth) {
    const pb::Descriptor *d = m->GetDescriptor();
    std::vector<const FD *> fields;
    for (int i = 0; i < d->field_count(); ++i) fields.push_back(d->field(i));
    std::vector<const FD *> extensions;
    // Extensions are not among the descriptor's own fields, so they are looked up in the pool and
    // then treated like the rest.
    m->GetDescriptor()->file()->pool()->FindAllExtensions(d, &extensions);
    fields.insert(fields.end(), extensions.begin(), extensions.end());
    for (const FD *f : fields) {
      if (f->type() == FD::TYPE_MESSAGE && depth >= 3) continue;
      if (below(2) == 0) continue;
      const int n = f->is_repeated() ? below(5) : 1;
      for (int i = 0; i < n; ++i) add(m, f, depth);
    }
  }

 private:
  std::mt19937_64 rng_;
  // Gives 0 to n - 1. n must be positive, since a remainder by zero is undefined.
  int below(int n) { return static_cast<int>(rng_() % static_cast<uint64_t>(n)); }
  uint64_t bits() {
    // Mostly edge values: small numbers, all ones, the sign bits.
    switch (below(6)) {
      case 0:
        return static_cast<uint64_t>(below(3));
      case 1:
        // Becomes -1 in the signed types and the largest value in the unsigned ones.
        return ~uint64_t{0};
      case 2:
        // The smallest int64. Cast to 32 bits it is 0, as only the low half is kept.
        return uint64_t{1} << 63;
      case 3:
        // The smallest int32 after the cast, but plain 2147483648 in a 64-bit field.
        return uint64_t{1} << 31;
      default:
        // Shifting by 0 to 63 spreads the values over all bit lengths, and so over short and long
        // varints. A shift by 64 would be undefined.
        return rng_() >> below(64);
    }
  }
  // Up to 11 bytes, possibly none. About a quarter can be any byte, NUL and non-ASCII included, so
  // that escaping is exercised; the others lie between ' ' and '~' (32 + 94 = 126).
  std::string text() {
    std::string s;
    const int n = below(12);
    for (int i = 0; i < n; ++i)
      s += static_cast<char>(below(4) == 0 ? below(256) : ' ' + below(95));
    return s;
  }
  void add(pb::Message *m, const FD *f, int depth) {
    const pb::Reflection *r = m->GetReflection();
    const bool rep = f->is_repeated();
    switch (f->cpp_type()) {
// Expands to one case of the switch. VALUE draws from the generator, so it is evaluated once into
// v before the choice between adding an element and setting the field.
#define ZEL_SET(CPP, SET, ADD, VALUE)        \
  case FD::CPP: {                            \
    auto v = VALUE;                          \
    rep ? r->ADD(m, f, v) : r->SET(m, f, v); \
    break;                                   \
  }
      ZEL_SET(CPPTYPE_INT32, SetInt32, AddInt32, static_cast<int32_t>(bits()))
      ZEL_SET(CPPTYPE_INT64, SetInt64, AddInt64, static_cast<int64_t>(bits()))
      ZEL_SET(CPPTYPE_UINT32, SetUInt32, AddUInt32, static_cast<uint32_t>(bits()))
      ZEL_SET(CPPTYPE_UINT64, SetUInt64, AddUInt64, bits())
      ZEL_SET(CPPTYPE_BOOL, SetBool, AddBool, below(2) == 1)
      ZEL_SET(CPPTYPE_DOUBLE, SetDouble, AddDouble, kDoubles[below(std::size(kDoubles))])
      ZEL_SET(CPPTYPE_FLOAT, SetFloat, AddFloat, kFloats[below(std::size(kFloats))])
      ZEL_SET(CPPTYPE_STRING, SetString, AddString, text())
      ZEL_SET(CPPTYPE_ENUM, SetEnum, AddEnum,
              f->enum_type()->value(below(f->enum_type()->value_count())))
#undef ZEL_SET
      case FD::CPPTYPE_MESSAGE: {
        // The parent message owns the returned submessage. Either call makes it present, so it is
        // printed even when fill() sets nothing in it.
        pb::Message *sub = rep ? r->AddMessage(m, f) : r->MutableMessage(m, f);
        fill(sub, depth + 1);
        break;
      }
    }
  }
};

// 300 random text.All messages, each read as `type` by both libraries and
// printed by both: zel's text must be libprotobuf's. Returns libprotobuf's
// texts, so that a test can check that they hold what it is about.
// With ZEL_PRINT_SKIP_UNKNOWN in `options`, libprotobuf's printer skips
// the unknown fields too.
std::vector<std::string> print_random_alls(Schema &schema, uint32_t seed, const char *type,
                                           uint32_t options = 0) {
  Filler filler(seed);
  std::vector<std::string> texts;
  for (int i = 0; i < 300; ++i) {
    SCOPED_TRACE("message " + std::to_string(i));
    auto m = schema.make("text.All");
    filler.fill(m.get(), 0);
    std::string bytes;
    EXPECT_TRUE(m->SerializeToString(&bytes));
    // Parsed back so that map entries with equal keys are one, as on the wire.
    auto expected = schema.make(type);
    EXPECT_TRUE(expected->ParseFromString(bytes));
    std::string want;
    pb::TextFormat::Printer printer;
    printer.SetHideUnknownFields((options & ZEL_PRINT_SKIP_UNKNOWN) != 0);
    EXPECT_TRUE(printer.PrintToString(*expected, &want));
    EXPECT_EQ(zel_text(schema.registry, type, bytes, options), want);
    texts.push_back(want);
  }
  return texts;
}

// How many of the texts hold `part`.
int holding(const std::vector<std::string> &texts, const char *part) {
  int n = 0;
  for (const std::string &text : texts) n += text.find(part) != std::string::npos;
  return n;
}

TEST(Print, MessagesPrintAsLibprotobufPrintsThem) {
  Schema schema;
  const std::vector<std::string> texts = print_random_alls(schema, 20260101, "text.All");
  // The messages hold what the comparison is about.
  EXPECT_GT(holding(texts, "[text.Scope.scoped_level]"), 10);
  EXPECT_GT(holding(texts, "m_sfixed32 {"), 10);
  EXPECT_GT(holding(texts, "RGrp {"), 10);
}

// An All read as a Few, which declares a few of its fields (one in another
// wire type): every other field, groups included, is an unknown field,
// printed after the known ones as libprotobuf prints them.
TEST(Print, UnknownFieldsPrintAsLibprotobufPrintsThem) {
  Schema schema;
  const std::vector<std::string> texts = print_random_alls(schema, 20270101, "text.Few");
  EXPECT_GT(holding(texts, "\n48 {"), 10);     // an unknown group
  EXPECT_GT(holding(texts, "\n  39 {"), 10);   // an unknown message inside an unknown one
  EXPECT_GT(holding(texts, "child {\n"), 10);  // a known sub-message with unknown fields
  EXPECT_GT(holding(texts, "\n14: "), 10);     // a known number in another wire type
}

// The same messages printed without their unknown fields, at every level,
// as libprotobuf's printer skips them; an option that is not one is refused.
TEST(Print, UnknownFieldsLeftOutAsLibprotobufLeavesThemOut) {
  Schema schema;
  const std::vector<std::string> texts =
      print_random_alls(schema, 20270101, "text.Few", ZEL_PRINT_SKIP_UNKNOWN);
  EXPECT_GT(holding(texts, "child {\n"), 10);  // a known sub-message that had unknown fields
  EXPECT_EQ(holding(texts, "\n48 {"), 0);
  EXPECT_EQ(holding(texts, "\n14: "), 0);

  const std::string bytes = Wire().varint(1, 5).varint(900, 1).str();
  zel_slice in = slice_of(bytes);
  zel_rmessage *message = zel_rmessage_new(schema.registry, "text.Few", &in);
  ASSERT_NE(message, nullptr);
  char buffer[16] = "untouched";
  Pieces pieces;
  for (uint32_t bad : {2u, 0x80000000u}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(zel_rmessage_print_with(message, bad, buffer, sizeof buffer), -1);
    EXPECT_STREQ(zel_error(schema.registry), "print bad option");
    EXPECT_EQ(zel_rmessage_print_to_with(message, bad | ZEL_PRINT_SKIP_UNKNOWN, Pieces::take,
                                         &pieces),
              -1);
    EXPECT_STREQ(zel_error(schema.registry), "print bad option");
  }
  EXPECT_STREQ(buffer, "untouched");
  EXPECT_EQ(pieces.calls, 0);
  EXPECT_EQ(zel_rmessage_print_with(nullptr, 0, buffer, sizeof buffer), -1);
  EXPECT_EQ(zel_rmessage_print_to_with(message, 0, nullptr, nullptr), -1);
  zel_rmessage_delete(message);
}

TEST(Print, LargeMapsPrintInKeyOrder) {
  // More entries than the printer sorts on its stack: the one temporary
  // block it then takes is returned (the test listener checks _g).
  Schema schema;
  // 63, 64 and 65 lie on both sides of the stack limit; 300 is well past it.
  for (int entries : {63, 64, 65, 300}) {
    SCOPED_TRACE(entries);
    auto m = schema.make("text.All");
    const pb::Descriptor *t = m->GetDescriptor();
    const FD *map = t->FindFieldByName("m_sint64");
    for (int i = 0; i < entries; ++i) {
      pb::Message *entry = m->GetReflection()->AddMessage(m.get(), map);
      const pb::Descriptor *e = entry->GetDescriptor();
      // 7919 shares no factor with 1000, so the keys are distinct for all 300 entries. They run
      // from -500 to 499 and arrive unsorted: -500, 419, 338 and so on.
      entry->GetReflection()->SetInt64(entry, e->FindFieldByName("key"), (i * 7919) % 1000 - 500);
      entry->GetReflection()->SetString(entry, e->FindFieldByName("value"), std::to_string(i));
    }
    std::string bytes, want;
    ASSERT_TRUE(m->SerializeToString(&bytes));
    auto expected = schema.make("text.All");
    ASSERT_TRUE(expected->ParseFromString(bytes));
    ASSERT_TRUE(pb::TextFormat::PrintToString(*expected, &want));
    EXPECT_EQ(zel_text(schema.registry, "text.All", bytes), want);
  }
}

TEST(Print, EveryRealPrintsInItsShortestForm) {
  Schema schema;
  for (double d : kDoubles) {
    for (float f : kFloats) {
      auto m = schema.make("text.All");
      const pb::Descriptor *t = m->GetDescriptor();
      m->GetReflection()->SetDouble(m.get(), t->FindFieldByName("f_double"), d);
      m->GetReflection()->SetFloat(m.get(), t->FindFieldByName("f_float"), f);
      std::string bytes, want;
      ASSERT_TRUE(m->SerializeToString(&bytes));
      // Printed from the message itself, without parsing it back: only two singular fields are
      // set, so there are no map entries to merge.
      ASSERT_TRUE(pb::TextFormat::PrintToString(*m, &want));
      SCOPED_TRACE(want);
      EXPECT_EQ(zel_text(schema.registry, "text.All", bytes), want);
    }
  }
}

TEST(Print, DescriptorSetPrintsAsLibprotobufPrintsIt) {
  const std::string set_bytes = data("descriptor.pb");
  pb::FileDescriptorSet set;
  ASSERT_TRUE(set.ParseFromString(set_bytes));
  std::string want;
  ASSERT_TRUE(pb::TextFormat::PrintToString(set, &want));
  zel_registry *registry = zel_new();
  // The same bytes serve twice, as the schema to register and as the message to print.
  zel_slice in = slice_of(set_bytes);
  ASSERT_EQ(zel_register(registry, &in), 0);
  EXPECT_EQ(zel_text(registry, "google.protobuf.FileDescriptorSet", set_bytes), want);
  zel_delete(registry);
}

TEST(Print, AliasedEnumValuesPrintTheirFirstName) {
  Schema schema;
  // HIGH and TOP share 5: protoc prints the first declared. Level is
  // closed, so 3 (no name) is an unknown field and HIGH stays, as protoc
  // --decode prints it.
  const std::string bytes("\x70\x05\x70\x03", 4);  // f_level 5, then 3
  EXPECT_EQ(zel_text(schema.registry, "text.All", bytes), "f_level: HIGH\n14: 3\n");
  EXPECT_EQ(zel_text(schema.registry, "text.All", std::string("\x70\x05", 2)), "f_level: HIGH\n");
}

TEST(Print, TheBufferIsFilledLikeSnprintf) {
  Schema schema;
  const std::string bytes("\x28\x07\x4a\x03\x61\x62\x63", 7);  // f_int32 7, f_string "abc"
  const std::string full = "f_int32: 7\nf_string: \"abc\"\n";
  zel_slice in = slice_of(bytes);
  zel_rmessage *message = zel_rmessage_new(schema.registry, "text.All", &in);
  ASSERT_NE(message, nullptr);
  // Taken once the message exists, so that a later difference could come only from printing.
  const int32_t live = _g;
  for (size_t size :
       {size_t{0}, size_t{1}, size_t{5}, full.size(), full.size() + 1, full.size() + 10}) {
    SCOPED_TRACE(size);
    char buffer[64];
    std::memset(buffer, '#', sizeof buffer);
    // The result is the full length, 27, whatever the size. Size 27 loses the final newline to the
    // terminator, 28 is the exact fit, and size 5 keeps "f_in".
    EXPECT_EQ(zel_rmessage_print(message, size == 0 ? nullptr : buffer, static_cast<int64_t>(size)),
              static_cast<int64_t>(full.size()));
    if (size > 0) {
      const size_t kept = std::min(size - 1, full.size());
      EXPECT_EQ(std::string(buffer, kept), full.substr(0, kept));
      EXPECT_EQ(buffer[kept], '\0');
      EXPECT_EQ(buffer[kept + 1], '#');  // nothing beyond the terminator
    } else {
      EXPECT_EQ(buffer[0], '#');
    }
  }
  EXPECT_EQ(_g, live);  // printing takes no memory
  zel_rmessage_delete(message);
  EXPECT_EQ(zel_rmessage_print(nullptr, nullptr, 0), -1);
}

// Text longer than one piece goes out in whole pieces but the last; a writer
// that refuses a piece is not called again, and the call fails.
TEST(Print, PrintingAsItGoesHandsOutPiecesAndStopsWhenTold) {
  zel_registry *registry = zel_new();
  // A descriptor set whose text is several pieces long.
  const std::string set_bytes = data("descriptor.pb");
  zel_slice in = slice_of(set_bytes);
  zel_rmessage *message = zel_rmessage_new(registry, "google.protobuf.FileDescriptorSet", &in);
  ASSERT_NE(message, nullptr);
  const int64_t n = zel_rmessage_print(message, nullptr, 0);
  ASSERT_GT(n, 3 * ZEL_PRINT_PIECE);
  const int32_t live = _g;
  Pieces all;
  EXPECT_EQ(zel_rmessage_print_to(message, Pieces::take, &all), n);
  EXPECT_EQ(all.calls, (n + ZEL_PRINT_PIECE - 1) / ZEL_PRINT_PIECE);
  EXPECT_EQ(all.longest, ZEL_PRINT_PIECE);
  for (int32_t stop : {0, 1, 2}) {
    SCOPED_TRACE(stop);
    Pieces some;
    some.stop_after = stop;
    EXPECT_EQ(zel_rmessage_print_to(message, Pieces::take, &some), -1);
    EXPECT_EQ(some.calls, stop + 1);
    EXPECT_EQ(some.text, all.text.substr(0, static_cast<size_t>(stop) * ZEL_PRINT_PIECE));
  }
  EXPECT_EQ(_g, live);  // printing takes no memory
  EXPECT_EQ(zel_rmessage_print_to(message, nullptr, nullptr), -1);
  EXPECT_EQ(zel_rmessage_print_to(nullptr, Pieces::take, &all), -1);
  zel_rmessage_delete(message);
  zel_delete(registry);
}

// protoc --decode_raw parses the input as an empty message and prints its
// unknown fields.
std::string libprotobuf_raw(const std::string &bytes, bool *ok) {
  // Empty declares no fields, so whatever parses ends up in its unknown fields.
  pb::Empty empty;
  *ok = empty.ParseFromString(bytes);
  std::string text;
  if (*ok) pb::TextFormat::PrintToString(empty, &text);
  return text;
}

TEST(PrintRaw, MessagesPrintAsLibprotobufPrintsTheirUnknownFields) {
  Schema schema;
  Filler filler(7);
  for (int i = 0; i < 200; ++i) {
    SCOPED_TRACE("message " + std::to_string(i));
    auto m = schema.make("text.All");
    filler.fill(m.get(), 0);
    std::string bytes;
    ASSERT_TRUE(m->SerializeToString(&bytes));
    bool peer_ok = false, ok = false;
    const std::string want = libprotobuf_raw(bytes, &peer_ok);
    ASSERT_TRUE(peer_ok);
    EXPECT_EQ(zel_raw(bytes, &ok), want);
    EXPECT_TRUE(ok);
  }
}

TEST(PrintRaw, MalformedAndNestedBytesAreJudgedAsLibprotobufJudgesThem) {
  struct Case {
    const char *name;
    std::string bytes;
  };
  auto nest = [](int levels) {
    // Each level puts a tag and a one-byte length in front, so b grows by two bytes: the eleventh
    // level writes length 22. One byte is enough while b stays below 128 bytes, that is up to 63
    // levels.
    std::string b("\x08\x01", 2);
    for (int i = 0; i < levels; ++i) b = std::string(1, '\x0a') + static_cast<char>(b.size()) + b;
    return b;
  };
  // Cases with a NUL byte give their length, because a plain literal would end there.
  // "\012\003abc" is octal because a hex escape would swallow the letters a, b and c as digits.
  const Case cases[] = {
      {"varint, fixed32, fixed64",
       std::string("\x08\x96\x01\x15\x01\x00\x00\x00\x19\x01\x02\x03\x04\x05\x06\x07\x08", 17)},
      {"empty string", std::string("\x0a\x00", 2)},
      {"string", "\012\003abc"},
      {"bytes that are a message", "\x0a\x02\x08\x01"},
      {"group", "\x0b\x10\x05\x0c"},
      {"group end alone", "\x0c"},
      {"tag zero", std::string("\x00", 1)},
      {"ten-byte varint", "\x08\xff\xff\xff\xff\xff\xff\xff\xff\xff\x7f"},
      {"eleven-byte varint", "\x08\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01"},
      {"largest field number", "\xf8\xff\xff\xff\x0f\x01"},
      {"wire type 6", "\x0e"},
      {"group ended by another number", "\x0b\x14"},
      {"value cut short", "\x0d\x01\x02"},
      {"length beyond the end", "\x0a\x05\x01\x02"},
      {"nested ten deep", nest(10)},
      {"nested eleven deep", nest(11)},
      {"empty", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    bool peer_ok = false, ok = false;
    const std::string want = libprotobuf_raw(c.bytes, &peer_ok);
    const std::string got = zel_raw(c.bytes, &ok);
    // Acceptance is compared apart from the text, because a refusal and an empty message both give
    // an empty text.
    EXPECT_EQ(ok, peer_ok);
    EXPECT_EQ(got, want);
  }
}

TEST(PrintRaw, RandomBytesAreJudgedAsLibprotobufJudgesThem) {
  std::mt19937 rng(11);
  const unsigned char alphabet[] = {0x08, 0x0a, 0x0b, 0x0c, 0x0d, 0x09, 0x01, 0x02, 0x10, 0x12,
                                    0x80, 0xff, 0x00, 0x7f, 0x03, 0x05, 0x1a, 0x22, 0x14, 0x13};
  int parsed = 0;
  for (int i = 0; i < 5000; ++i) {
    std::string bytes;
    // 0 to 23 bytes. Empty input is valid and counts as parsed.
    const int n = static_cast<int>(rng() % 24);
    for (int j = 0; j < n; ++j) bytes += static_cast<char>(alphabet[rng() % sizeof alphabet]);
    bool peer_ok = false, ok = false;
    const std::string want = libprotobuf_raw(bytes, &peer_ok);
    const std::string got = zel_raw(bytes, &ok);
    parsed += ok;
    // Stops at the first disagreement instead of reporting thousands, and shows the bytes in
    // readable form.
    ASSERT_EQ(ok, peer_ok) << testing::PrintToString(bytes);
    ASSERT_EQ(got, want) << testing::PrintToString(bytes);
  }
  EXPECT_GT(parsed, 100);  // the alphabet makes many well-formed inputs
}

TEST(PrintRaw, TheBufferIsFilledLikeSnprintf) {
  const std::string bytes("\x08\x01\x10\x02", 4);
  zel_slice in = slice_of(bytes);
  char buffer[8];
  std::memset(buffer, '#', sizeof buffer);
  // Size 4 leaves room for three characters and the terminator, yet the result is the full length
  // of both lines, 5 + 5.
  EXPECT_EQ(zel_print_raw(&in, buffer, 4), 10);  // "1: 1\n2: 2\n"
  EXPECT_STREQ(buffer, "1: ");
  const std::string bad("\x0e", 1);
  zel_slice b = slice_of(bad);
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(zel_print_raw(&b, buffer, sizeof buffer), -1);
  // Refused input leaves the buffer as it was, without even a terminator, so callers must check
  // the result before reading it.
  EXPECT_EQ(buffer[0], '#');
  EXPECT_EQ(zel_print_raw(nullptr, buffer, sizeof buffer), -1);
}

}  // namespace

// Printing takes no memory and writes nothing to the message, also for
// strings that arrived without a final zero byte, which the first
// zel_rmessage_string copies: 2,000 of them print with _g unchanged, and
// read back whole afterwards.
TEST(Print, PrintingTakesNoMemory) {
  Registry registry(make_registry());
  Wire wire;
  for (int i = 0; i < 2000; ++i) wire.bytes(29, "text " + std::to_string(i) + std::string(100, 'y'));
  wire.bytes(9, "single").bytes(12, "bytes");
  const std::string bytes = wire.str();
  zel_slice in = slice_of(bytes);
  Message message(zel_rmessage_new(registry.get(), "t.All", &in));
  ASSERT_NE(message, nullptr);
  const int32_t before = _g;
  const int64_t length = zel_rmessage_print(message.get(), nullptr, 0);
  EXPECT_EQ(_g, before);
  std::vector<char> text(static_cast<size_t>(length) + 1);
  EXPECT_EQ(zel_rmessage_print(message.get(), text.data(), length + 1), length);
  EXPECT_EQ(_g, before);
  EXPECT_NE(std::string(text.data()).find("s: \"single\"\n"), std::string::npos);
  EXPECT_NE(std::string(text.data()).find("r_s: \"text 1999" + std::string(100, 'y') + "\"\n"), std::string::npos);
  int32_t len = 0;
  EXPECT_STREQ(zel_rmessage_string(message.get(), "r_s", 1999, &len), ("text 1999" + std::string(100, 'y')).c_str());
  EXPECT_EQ(len, 109);
}
