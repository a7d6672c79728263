// Field handles: every read and write by handle gives what the same call by
// name gives (values, defaults, failures and their texts), the cursor walks
// what zel_rmessage_next walks, and handles used on the wrong message fail
// with their own texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "message_schema.h"
#include "proto.h"
#include "rmessage.h"
#include "support/descriptor_set.h"
#include "support/handles.h"
#include "wire_builder.h"

namespace {

class FieldHandle : public testing::Test {
 protected:
  void SetUp() override { registry_ = make_registry(); }
  void TearDown() override { zel_delete(registry_); }

  Message read(const std::string &bytes, const char *type = "t.All") {
    inputs_.push_back(bytes);
    const std::string &kept = inputs_.back();
    const zel_slice slice{const_cast<char *>(kept.data()), static_cast<int32_t>(kept.size())};
    return Message(zel_rmessage_new(registry_, type, &slice));
  }
  const zel_field *handle(const char *name, const char *type = "t.All") const {
    return zel_field_handle(registry_, type, name);
  }
  std::string error() { return zel_error(registry_); }
  std::string detail() { return zel_error_detail(registry_); }

  zel_registry *registry_ = nullptr;
  std::vector<std::string> inputs_;
};

// Every field of t.All and t.Node present in some form: singular values of
// each type, repeated and packed runs, strings with and without a final zero,
// sub-messages single and repeated, a bytes field sent with the wrong wire
// type (dropped with its text).
std::string full_input() {
  return Wire()
      .dbl(1, 1.25)
      .flt(2, -2.5f)
      .varint(3, 0xFFFFFFFFFFFFFFFFull)
      .varint(4, uint64_t{1} << 40)
      .varint(5, 300)
      .fixed64(6, 0x0102030405060708ull)
      .fixed32(7, 0xCAFEBABEu)
      .varint(8, 1)
      .bytes(9, "text")
      .message(11, Wire().varint(1, 7).bytes(4, std::string("nul\0", 4)))
      .varint(12, 3)
      .varint(13, 42)
      .varint(14, 2)
      .fixed32(15, 0xFFFFFFFEu)
      .varint(17, 3)
      .varint(18, 4)
      .dbl(21, 0.5)
      .dbl(21, -0.5)
      .varint(25, 1)
      .varint(25, 2)
      .bytes(29, "a")
      .bytes(29, std::string("b\0", 2))
      .message(31, Wire().varint(1, 1))
      .message(31, Wire().varint(1, 2))
      .bytes(32, "raw")
      .varint(34, 9)
      .varint(34, 0xFFFFFFFFFFFFFFFFull)  // an enum's -1
      .bytes(41, std::string("\0\0\0\0\0\0\xf0\x3f", 8))
      .bytes(43, "\x01\x7f\x80\x01")
      .bytes(45, "\x05\x06")
      .bytes(54, "\x01\x02\x09")
      .varint(61, 5)
      .str();
}

// One read of every accessor on one field and element, with the error text
// and detail each left.
struct Reads {
  uint64_t integer;
  double real;
  std::string text;
  int32_t text_length;
  bool has_text;
  const zel_rmessage *message;
  int32_t size;
  std::vector<std::string> errors;

  bool operator==(const Reads &o) const {
    // Compared bit for bit: NaN is no double here.
    return integer == o.integer && std::memcmp(&real, &o.real, sizeof real) == 0 &&
           text == o.text && text_length == o.text_length && has_text == o.has_text &&
           message == o.message && size == o.size && errors == o.errors;
  }
};

template <class Integer, class Real, class Text, class Sub, class Size>
Reads reads_of(zel_registry *registry, Integer integer, Real real, Text text, Sub sub, Size size) {
  Reads out{};
  auto note = [&] {
    out.errors.emplace_back(zel_error_detail(registry));
    out.errors.emplace_back(zel_error(registry));
  };
  uint32_t hi = 0xDEADBEEF;
  const uint32_t low = integer(&hi);
  out.integer = uint64_t{hi} << 32 | low;
  note();
  out.real = real();
  note();
  out.text_length = -99;
  const char *p = text(&out.text_length);
  out.has_text = p != nullptr;
  if (p != nullptr) out.text.assign(p, static_cast<size_t>(out.text_length));
  note();
  out.message = sub();
  note();
  out.size = size();
  note();
  return out;
}

TEST_F(FieldHandle, EveryReadByHandleEqualsTheReadByName) {
  // A full message (a table indexed by slot) and a sparse one of the same
  // type (a hashed table), and a sub-message type.
  struct Input {
    const char *type;
    std::string bytes;
  };
  const Input inputs[] = {
      {"t.All", full_input()},
      {"t.All", Wire().varint(5, 9).bytes(29, "only").str()},
      {"t.All", ""},
      {"t.Node", Wire().varint(1, 3).message(2, Wire().varint(1, 4)).str()},
  };
  for (const Input &input : inputs) {
    Message message = read(input.bytes, input.type);
    ASSERT_NE(message, nullptr);
    (void)error();
    const int32_t count = zel_field_count(registry_, input.type);
    ASSERT_GT(count, 0);
    for (int32_t i = 0; i < count; ++i) {
      zel_field_info info{};
      ASSERT_EQ(zel_field_at(registry_, input.type, i, &info), 1);
      const zel_field *field = handle(info.name, input.type);
      ASSERT_NE(field, nullptr);
      EXPECT_EQ(zel_field_handle_number(registry_, input.type, info.number), field);
      EXPECT_STREQ(zel_field_name(field), info.name);
      EXPECT_EQ(zel_field_number(field), info.number);
      EXPECT_EQ(zel_field_type(field), zel_type(registry_, input.type, info.name, nullptr));
      for (int32_t element : {0, 1, 2, 5, -1}) {
        SCOPED_TRACE(std::string(input.type) + "." + info.name + "[" + std::to_string(element) +
                     "]");
        zel_rmessage *m = message.get();
        const char *key = info.name;
        const Reads by_name = reads_of(
            registry_, [&](uint32_t *hi) { return zel_rmessage_integer(m, key, element, hi); },
            [&] { return zel_rmessage_real(m, key, element); },
            [&](int32_t *n) { return zel_rmessage_string(m, key, element, n); },
            [&] { return zel_rmessage_message(m, key, element); },
            [&] { return zel_rmessage_size(m, key); });
        const Reads by_handle = reads_of(
            registry_,
            [&](uint32_t *hi) { return zel_rmessage_field_integer(m, field, element, hi); },
            [&] { return zel_rmessage_field_real(m, field, element); },
            [&](int32_t *n) { return zel_rmessage_field_string(m, field, element, n); },
            [&] { return zel_rmessage_field_message(m, field, element); },
            [&] { return zel_rmessage_field_size(m, field); });
        // The fast twin, which both reads take, against the general path.
        const zel_value *general = _zelR_general_value(m, _zelP_handle_field(field), element);
        const int32_t base = zel_field_type(field) & ~ZEL_TYPE_REPEATED;
        if (base == ZEL_TYPE_REAL) {
          EXPECT_EQ(std::memcmp(&by_handle.real, &general->real, sizeof(double)), 0);
        } else if (base == ZEL_TYPE_STRING || base == ZEL_TYPE_BYTES) {
          EXPECT_EQ(by_handle.text, std::string(general->s.buffer,
                                                static_cast<size_t>(general->s.len)));
        } else if (base == ZEL_TYPE_ENUM) {
          EXPECT_EQ(by_handle.integer, uint64_t{static_cast<uint32_t>(general->e.id)});
        } else if (base == ZEL_TYPE_MESSAGE) {
          // A decoded sub-message is the entry's own (an absent one, the
          // type's default instance, is the general path's alone).
          if (general->p.first != nullptr) {
            EXPECT_EQ(by_handle.message, general->p.first);
          }
        } else if (base != 0) {
          EXPECT_EQ(by_handle.integer, uint64_t{general->i.hi} << 32 | general->i.low);
        }
        EXPECT_TRUE(by_name == by_handle);
        EXPECT_EQ(by_handle.integer, by_name.integer);
        EXPECT_EQ(by_handle.text, by_name.text);
        EXPECT_EQ(by_handle.text_length, by_name.text_length);
        EXPECT_EQ(by_handle.size, by_name.size);
        EXPECT_EQ(by_handle.errors, by_name.errors);
      }
    }
  }
  // The full input holds values (not only defaults) where it should.
  Message full = read(full_input());
  EXPECT_EQ(zel_rmessage_field_integer(full.get(), handle("i32"), 0, nullptr), 300u);
  EXPECT_EQ(zel_rmessage_field_size(full.get(), handle("p_i64")), 3);
  EXPECT_EQ(zel_rmessage_field_real(full.get(), handle("p_d"), 0), 1.0);
  EXPECT_STREQ(zel_rmessage_field_string(full.get(), handle("r_e"), 0, nullptr), nullptr);
  EXPECT_STREQ(zel_rmessage_field_string(full.get(), handle("p_e"), 2, nullptr), nullptr);
  EXPECT_STREQ(zel_rmessage_field_string(full.get(), handle("p_e"), 1, nullptr), "BLUE");
}

TEST_F(FieldHandle, CursorWalksWhatNextWalks) {
  const std::string inputs[] = {
      full_input(),
      Wire().varint(5, 9).bytes(29, "x").varint(25, 1).str(),  // a hashed table
      "",
  };
  for (const std::string &bytes : inputs) {
    Message message = read(bytes);
    ASSERT_NE(message, nullptr);
    (void)error();  // the full input's dropped field
    std::vector<std::pair<std::string, int32_t>> by_next, by_cursor;
    const char *key = nullptr;
    while (int32_t type = zel_rmessage_next(message.get(), &key)) {
      by_next.emplace_back(key, type);
      if (by_next.size() > 100) break;
    }
    int32_t position = 0;
    while (const zel_field *field = zel_rmessage_field_next(message.get(), &position)) {
      by_cursor.emplace_back(zel_field_name(field), zel_field_type(field));
      EXPECT_GT(zel_rmessage_field_size(message.get(), field), 0);
      if (by_cursor.size() > 100) break;
    }
    EXPECT_EQ(by_cursor, by_next);
    // At the end it stays at the end.
    EXPECT_EQ(zel_rmessage_field_next(message.get(), &position), nullptr);
  }
  EXPECT_EQ(error(), "");
  Message message = read(full_input());
  EXPECT_EQ(zel_rmessage_field_next(message.get(), nullptr), nullptr);
  EXPECT_EQ(error(), "rmessage_field_next null position");
  int32_t position = 0;
  EXPECT_EQ(zel_rmessage_field_next(nullptr, &position), nullptr);
}

// The calls a writer takes by name and by handle, as one step each.
struct WriteStep {
  const char *key;
  enum { INTEGER, REAL, TEXT, CHILD } kind;
  uint64_t integer;
  double real;
  const char *text;
  int32_t len;
};

TEST_F(FieldHandle, EveryWriteByHandleEqualsTheWriteByName) {
  const WriteStep steps[] = {
      {"i32", WriteStep::INTEGER, 0xFFFFFFFFFFFFFFFFull, 0, nullptr, 0},
      {"d", WriteStep::REAL, 0, 3.5, nullptr, 0},
      {"s", WriteStep::TEXT, 0, 0, "hello", -1},
      {"e", WriteStep::TEXT, 0, 0, "GREEN", 0},
      {"e", WriteStep::TEXT, 0, 0, "NONE", 0},  // no such value
      {"e", WriteStep::INTEGER, 2, 0, nullptr, 0},
      {"p_i32", WriteStep::INTEGER, 5, 0, nullptr, 0},
      {"p_i32", WriteStep::INTEGER, 6, 0, nullptr, 0},
      {"p_d", WriteStep::REAL, 0, 1.5, nullptr, 0},
      {"def_d", WriteStep::REAL, 0, 2.5, nullptr, 0},  // the default: left out
      {"u64", WriteStep::INTEGER, uint64_t{1} << 40, 0, nullptr, 0},
      {"i64", WriteStep::INTEGER, 7, 0, nullptr, 0},  // out of number order
      {"s", WriteStep::INTEGER, 1, 0, nullptr, 0},    // mismatch
      {"i32", WriteStep::REAL, 0, 1.0, nullptr, 0},   // mismatch
      {"d", WriteStep::TEXT, 0, 0, "x", 0},           // mismatch
      {"s", WriteStep::TEXT, 0, 0, "x", -2},          // invalid length
      {"s", WriteStep::TEXT, 0, 0, nullptr, 0},       // null text
      {"by", WriteStep::TEXT, 0, 0, "\x01\x02", 2},
      {"m", WriteStep::CHILD, 0, 0, nullptr, 0},
      {"r_m", WriteStep::CHILD, 0, 0, nullptr, 0},
      {"r_m", WriteStep::CHILD, 0, 0, nullptr, 0},
      {"i32", WriteStep::CHILD, 0, 0, nullptr, 0},  // not a message field
      {"lost", WriteStep::CHILD, 0, 0, nullptr, 0},
      {"r_s", WriteStep::TEXT, 0, 0, "a", 0},
      {"r_s", WriteStep::TEXT, 0, 0, "b", 1},
  };
  Writer by_name(zel_wmessage_new(registry_, "t.All"));
  Writer by_handle(zel_wmessage_new(registry_, "t.All"));
  ASSERT_NE(by_name, nullptr);
  ASSERT_NE(by_handle, nullptr);
  auto run = [&](const WriteStep &step, zel_wmessage *w, const zel_field *field) {
    const auto low = static_cast<uint32_t>(step.integer);
    const auto hi = static_cast<uint32_t>(step.integer >> 32);
    switch (step.kind) {
      case WriteStep::INTEGER:
        return field != nullptr ? zel_wmessage_field_integer(w, field, low, hi)
                                : zel_wmessage_integer(w, step.key, low, hi);
      case WriteStep::REAL:
        return field != nullptr ? zel_wmessage_field_real(w, field, step.real)
                                : zel_wmessage_real(w, step.key, step.real);
      case WriteStep::TEXT:
        return field != nullptr ? zel_wmessage_field_string(w, field, step.text, step.len)
                                : zel_wmessage_string(w, step.key, step.text, step.len);
      case WriteStep::CHILD: {
        zel_wmessage *child = field != nullptr ? zel_wmessage_field_message(w, field)
                                               : zel_wmessage_message(w, step.key);
        if (child == nullptr) return -1;
        // The child's field written by handle too, to show handles of a
        // child's type work on the child.
        const zel_field *x = zel_field_handle(registry_, "t.Node", "x");
        return field != nullptr ? zel_wmessage_field_integer(child, x, 11, 0)
                                : zel_wmessage_integer(child, "x", 11, 0);
      }
    }
    return -2;
  };
  for (const WriteStep &step : steps) {
    SCOPED_TRACE(step.key);
    const zel_field *field = handle(step.key);
    ASSERT_NE(field, nullptr);
    const int32_t named = run(step, by_name.get(), nullptr);
    const std::string named_detail = detail(), named_error = error();
    const int32_t handled = run(step, by_handle.get(), field);
    EXPECT_EQ(handled, named);
    EXPECT_EQ(detail(), named_detail);
    EXPECT_EQ(error(), named_error);
  }
  zel_slice a{}, b{};
  zel_wmessage_buffer(by_name.get(), &a);
  zel_wmessage_buffer(by_handle.get(), &b);
  ASSERT_GT(a.len, 0);
  EXPECT_EQ(std::string(b.buffer, static_cast<size_t>(b.len)),
            std::string(a.buffer, static_cast<size_t>(a.len)));
  // After the buffer, both refuse alike.
  EXPECT_EQ(zel_wmessage_field_integer(by_handle.get(), handle("i32"), 1, 0), -1);
  EXPECT_EQ(error(), "wmessage set after buffer");
}

TEST_F(FieldHandle, MisusedHandlesFailWithTheirText) {
  Registry other(make_registry());
  const zel_field *node_x = zel_field_handle(registry_, "t.Node", "x");
  const zel_field *foreign = zel_field_handle(other.get(), "t.All", "i32");
  ASSERT_NE(node_x, nullptr);
  ASSERT_NE(foreign, nullptr);
  Message message = read(Wire().varint(5, 9).str());
  Writer writer(zel_wmessage_new(registry_, "t.All"));
  ASSERT_NE(message, nullptr);
  ASSERT_NE(writer, nullptr);
  struct Misuse {
    const zel_field *field;
    const char *text;
  };
  const Misuse misuses[] = {
      {nullptr, "null field handle"},
      {node_x, "field handle of another message type"},
      {foreign, "field handle of another registry"},
  };
  zel_rmessage *m = message.get();
  zel_wmessage *w = writer.get();
  for (const Misuse &misuse : misuses) {
    SCOPED_TRACE(misuse.text);
    const zel_field *f = misuse.field;
    uint32_t hi = 7;
    EXPECT_EQ(zel_rmessage_field_integer(m, f, 0, &hi), 0u);
    EXPECT_EQ(hi, 0u);
    EXPECT_EQ(error(), misuse.text);
    EXPECT_EQ(zel_rmessage_field_real(m, f, 0), 0.0);
    EXPECT_EQ(error(), misuse.text);
    int32_t length = 7;
    EXPECT_EQ(zel_rmessage_field_string(m, f, 0, &length), nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(error(), misuse.text);
    EXPECT_EQ(zel_rmessage_field_message(m, f, 0), nullptr);
    EXPECT_EQ(error(), misuse.text);
    EXPECT_EQ(zel_rmessage_field_size(m, f), 0);
    EXPECT_EQ(error(), misuse.text);
    EXPECT_EQ(zel_wmessage_field_integer(w, f, 1, 0), -1);
    EXPECT_EQ(error(), misuse.text);
    EXPECT_EQ(zel_wmessage_field_real(w, f, 1.0), -1);
    EXPECT_EQ(error(), misuse.text);
    EXPECT_EQ(zel_wmessage_field_string(w, f, "x", 0), -1);
    EXPECT_EQ(error(), misuse.text);
    EXPECT_EQ(zel_wmessage_field_message(w, f), nullptr);
    EXPECT_EQ(error(), misuse.text);
  }
  // The detail names the field, its type and the message's type.
  (void)zel_rmessage_field_size(m, node_x);
  EXPECT_EQ(detail(),
            "field handle of another message type: field 'x' of t.Node used on t.All");
  EXPECT_EQ(error(), "field handle of another message type");
  // The writer is unchanged by every failure.
  zel_slice out{};
  zel_wmessage_buffer(w, &out);
  EXPECT_EQ(out.len, 0);
  // Null objects and unknown names give their failure values without a text.
  EXPECT_EQ(zel_rmessage_field_size(nullptr, handle("i32")), 0);
  EXPECT_EQ(zel_wmessage_field_integer(nullptr, handle("i32"), 1, 0), -1);
  EXPECT_EQ(zel_field_handle(registry_, "t.All", "nope"), nullptr);
  EXPECT_EQ(zel_field_handle(registry_, "t.Nope", "i32"), nullptr);
  EXPECT_EQ(zel_field_handle(registry_, "t.All", nullptr), nullptr);
  EXPECT_EQ(zel_field_handle(nullptr, "t.All", "i32"), nullptr);
  EXPECT_EQ(zel_field_handle_number(registry_, "t.All", 999), nullptr);
  EXPECT_EQ(zel_field_name(nullptr), nullptr);
  EXPECT_EQ(zel_field_number(nullptr), 0);
  EXPECT_EQ(zel_field_type(nullptr), 0);
  EXPECT_EQ(error(), "");
}

// Every repeated number field of t.All, packed and not, written value by
// value through handles and in bulk, gives the same bytes; read back, a bulk
// read of any window gives what the single reads give.
TEST_F(FieldHandle, BulkValuesEqualValueByValue) {
  const char *const integer_fields[] = {"r_i32", "r_e",    "r_s32", "p_i64", "p_i32", "p_fx64",
                                        "p_fx32", "p_b",   "p_e",   "p_sf32", "p_s32", "p_s64"};
  const char *const real_fields[] = {"r_d", "r_f", "p_d", "p_f"};
  const std::vector<int64_t> integers = {0, 1, -1, 2, 300, -300, int64_t{1} << 40, INT64_MIN, 7};
  const std::vector<double> reals = {0.0, -0.0, 1.5, -2.25, 1e300, 3.0};
  Writer single(zel_wmessage_new(registry_, "t.All"));
  Writer bulk(zel_wmessage_new(registry_, "t.All"));
  for (const char *name : integer_fields) {
    SCOPED_TRACE(name);
    for (int64_t v : integers) {
      const auto u = static_cast<uint64_t>(v);
      ASSERT_EQ(zel_wmessage_field_integer(single.get(), handle(name), static_cast<uint32_t>(u),
                                           static_cast<uint32_t>(u >> 32)),
                0);
    }
    ASSERT_EQ(zel_wmessage_field_integers(bulk.get(), handle(name), integers.data(),
                                          static_cast<int32_t>(integers.size())),
              0);
  }
  for (const char *name : real_fields) {
    SCOPED_TRACE(name);
    for (double v : reals) ASSERT_EQ(zel_wmessage_field_real(single.get(), handle(name), v), 0);
    ASSERT_EQ(zel_wmessage_field_reals(bulk.get(), handle(name), reals.data(),
                                       static_cast<int32_t>(reals.size())),
              0);
  }
  EXPECT_EQ(zel_wmessage_field_integers(bulk.get(), handle("r_i32"), nullptr, 0), 0);
  zel_slice a{}, b{};
  zel_wmessage_buffer(single.get(), &a);
  zel_wmessage_buffer(bulk.get(), &b);
  const std::string bytes(a.buffer, static_cast<size_t>(a.len));
  ASSERT_EQ(std::string(b.buffer, static_cast<size_t>(b.len)), bytes);
  EXPECT_EQ(error(), "");

  Message message = read(bytes);
  ASSERT_NE(message, nullptr);
  zel_rmessage *m = message.get();
  const std::pair<int32_t, int32_t> windows[] = {{0, 100}, {0, 3}, {2, 4}, {5, 100}, {8, 1},
                                                 {9, 5},   {50, 2}, {0, 0}};
  for (const char *name : integer_fields) {
    const zel_field *f = handle(name);
    const int32_t size = zel_rmessage_field_size(m, f);
    ASSERT_EQ(size, static_cast<int32_t>(integers.size())) << name;
    for (auto [from, n] : windows) {
      SCOPED_TRACE(std::string(name) + " from " + std::to_string(from) + " n " +
                   std::to_string(n));
      std::vector<int64_t> got(static_cast<size_t>(n) + 1, 0x5A5A);
      const int32_t copied = zel_rmessage_field_integers(m, f, from, got.data(), n);
      const int32_t want = std::max(0, std::min(n, size - from));
      ASSERT_EQ(copied, want);
      for (int32_t i = 0; i < copied; ++i) {
        uint32_t hi = 0;
        const uint32_t low = zel_rmessage_field_integer(m, f, from + i, &hi);
        EXPECT_EQ(got[static_cast<size_t>(i)], static_cast<int64_t>(uint64_t{hi} << 32 | low));
      }
      EXPECT_EQ(got[static_cast<size_t>(copied)], 0x5A5A);  // nothing written past the count
    }
  }
  for (const char *name : real_fields) {
    const zel_field *f = handle(name);
    const int32_t size = zel_rmessage_field_size(m, f);
    ASSERT_EQ(size, static_cast<int32_t>(reals.size())) << name;
    for (auto [from, n] : windows) {
      SCOPED_TRACE(std::string(name) + " from " + std::to_string(from));
      std::vector<double> got(static_cast<size_t>(n) + 1, 42.0);
      const int32_t copied = zel_rmessage_field_reals(m, f, from, got.data(), n);
      ASSERT_EQ(copied, std::max(0, std::min(n, size - from)));
      for (int32_t i = 0; i < copied; ++i) {
        const double one = zel_rmessage_field_real(m, f, from + i);
        EXPECT_EQ(std::memcmp(&got[static_cast<size_t>(i)], &one, sizeof one), 0);
      }
      EXPECT_EQ(got[static_cast<size_t>(copied)], 42.0);
    }
  }
  EXPECT_EQ(error(), "");
  // An absent repeated field copies nothing.
  Message empty = read("");
  int64_t out[2] = {9, 9};
  EXPECT_EQ(zel_rmessage_field_integers(empty.get(), handle("p_i64"), 0, out, 2), 0);
  EXPECT_EQ(out[0], 9);
}

TEST_F(FieldHandle, BulkMisuseFailsWithItsText) {
  Message message = read(Wire().bytes(43, "\x01\x02").varint(5, 1).str());
  Writer writer(zel_wmessage_new(registry_, "t.All"));
  ASSERT_NE(message, nullptr);
  int64_t integers[2] = {};
  double reals[2] = {};
  struct Case {
    const char *field;
    int32_t from, n;
    bool null_out;
    const char *integers_text, *reals_text;
  };
  const Case cases[] = {
      {"i32", 0, 1, false, "rmessage_field_integers field not repeated",
       "rmessage_field_reals field not repeated"},
      {"r_s", 0, 1, false, "rmessage_field_integers field type mismatch",
       "rmessage_field_reals field type mismatch"},
      {"p_i64", -1, 1, false, "rmessage_field_integers invalid range", nullptr},
      {"p_i64", 0, -1, false, "rmessage_field_integers invalid range", nullptr},
      {"p_i64", 0, 1, true, "rmessage_field_integers invalid range", nullptr},
      {"p_d", 0, 1, true, "rmessage_field_integers field type mismatch",
       "rmessage_field_reals invalid range"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.from) + " " + std::to_string(c.n));
    const zel_field *f = handle(c.field);
    EXPECT_EQ(zel_rmessage_field_integers(message.get(), f, c.from, c.null_out ? nullptr : integers,
                                          c.n),
              -1);
    EXPECT_EQ(error(), c.integers_text);
    if (c.reals_text != nullptr) {
      EXPECT_EQ(
          zel_rmessage_field_reals(message.get(), f, c.from, c.null_out ? nullptr : reals, c.n), -1);
      EXPECT_EQ(error(), c.reals_text);
    }
  }
  EXPECT_EQ(zel_rmessage_field_integers(message.get(), nullptr, 0, integers, 1), -1);
  EXPECT_EQ(error(), "null field handle");
  const int64_t values[2] = {1, 2};
  const double doubles[2] = {1.0, 2.0};
  EXPECT_EQ(zel_wmessage_field_integers(writer.get(), handle("i32"), values, 2), -1);
  EXPECT_EQ(error(), "wmessage bulk values not repeated");
  EXPECT_EQ(zel_wmessage_field_integers(writer.get(), handle("r_i32"), nullptr, 2), -1);
  EXPECT_EQ(error(), "wmessage bulk values invalid count");
  EXPECT_EQ(zel_wmessage_field_reals(writer.get(), handle("r_d"), doubles, -1), -1);
  EXPECT_EQ(error(), "wmessage bulk values invalid count");
  EXPECT_EQ(zel_wmessage_field_integers(writer.get(), handle("r_s"), values, 2), -1);
  EXPECT_EQ(error(), "wmessage_integer field type mismatch");
  EXPECT_EQ(zel_wmessage_field_reals(writer.get(), handle("p_i32"), doubles, 2), -1);
  EXPECT_EQ(error(), "wmessage_real field type mismatch");
  EXPECT_EQ(zel_wmessage_field_integers(writer.get(), nullptr, values, 2), -1);
  EXPECT_EQ(error(), "null field handle");
  zel_slice out{};
  zel_wmessage_buffer(writer.get(), &out);
  EXPECT_EQ(out.len, 0);  // every failure left the writer unchanged
}

// Lookups by name go through memos keyed by the text's address (a small one
// for every type, a wide one for a type of many fields): a text at an address
// that held another name before must still find its own field, and a text
// that names no field must find none.
TEST_F(FieldHandle, NamesFindTheirFieldWhateverTheirAddressHeldBefore) {
  const int32_t count = zel_field_count(registry_, "t.All");
  ASSERT_GT(count, 8);  // wide enough for the wide memo
  char reused[32];
  std::vector<std::string> own(static_cast<size_t>(count));
  for (int round = 0; round < 2; ++round) {
    for (int32_t i = 0; i < count; ++i) {
      zel_field_info info{};
      ASSERT_EQ(zel_field_at(registry_, "t.All", i, &info), 1);
      SCOPED_TRACE(info.name);
      const zel_field *want = zel_field_handle_number(registry_, "t.All", info.number);
      ASSERT_NE(want, nullptr);
      std::snprintf(reused, sizeof reused, "%s", info.name);
      EXPECT_EQ(zel_field_handle(registry_, "t.All", reused), want);
      own[static_cast<size_t>(i)] = info.name;
      EXPECT_EQ(zel_field_handle(registry_, "t.All", own[static_cast<size_t>(i)].c_str()), want);
      // The same address now holding no field's name.
      std::snprintf(reused, sizeof reused, "%s_not", info.name);
      EXPECT_EQ(zel_field_handle(registry_, "t.All", reused), nullptr);
      own[static_cast<size_t>(i)] += "_not";
      EXPECT_EQ(zel_field_handle(registry_, "t.All", own[static_cast<size_t>(i)].c_str()), nullptr);
      own[static_cast<size_t>(i)] = info.name;
    }
  }
}

// The name index finds a field from its text's bytes in one probe: for
// types of 3, 500 and of names that differ only in their middle, every
// name, every near name and every other text gets what the type's name
// table answers, through a perfect index and through one whose cells no
// longer part the names (the table then answers what they miss).
TEST(NameIndex, AnswersWhatTheNameTableAnswers) {
  std::vector<FieldProto> narrow{{"a", 1, 1, TYPE_INT32}, {"b", 2, 1, TYPE_INT32},
                                 {"c", 3, 1, TYPE_STRING}};
  std::vector<FieldProto> wide;
  std::vector<FieldProto> alike;
  for (int i = 0; i < 500; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "f%03d", i);
    wide.push_back({name, i + 1, 1, TYPE_INT64});
  }
  for (int i = 0; i < 40; ++i) {
    alike.push_back({"a_long_shared_prefix_" + std::to_string(i) + "_and_a_long_shared_suffix",
                     i + 1, 1, TYPE_INT32});
  }
  const std::string set = set_of({file_proto(
      "n.proto", "n", {},
      {message_proto("Narrow", narrow), message_proto("Wide", wide),
       message_proto("Alike", alike)})});
  Registry registry(zel_new());
  const zel_slice slice = slice_of(set);
  ASSERT_EQ(zel_register(registry.get(), &slice), 0) << zel_error(registry.get());
  const struct {
    const char *type;
    const std::vector<FieldProto> &fields;
  } kTypes[] = {{"n.Narrow", narrow}, {"n.Wide", wide}, {"n.Alike", alike}};
  for (const auto &row : kTypes) {
    SCOPED_TRACE(row.type);
    message_def *type = _zelP_get_message(registry.get(), row.type);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->name_index != nullptr && type->name_perfect, ZEL_FAST_PATHS);
    std::vector<std::string> texts{"", "z", "f", "f5000", "a_long_shared_prefix_"};
    for (const FieldProto &field : row.fields) {
      texts.push_back(field.name);
      texts.push_back(field.name + "x");
      texts.push_back(field.name.substr(0, field.name.size() - 1));
      texts.push_back("_" + field.name.substr(1));
    }
    // The index alone, without the wide memo in front of it.
    const field_def **memo = type->wide_memo;
    type->wide_memo = nullptr;
    for (int imperfect = 0; imperfect < 2; ++imperfect) {
      SCOPED_TRACE(imperfect ? "cells that no longer part the names" : "a perfect index");
      if (imperfect && type->name_index != nullptr) {
        // Every field one cell on, the last one dropped.
        const size_t cells = size_t{1} << (64 - type->name_shift);
        for (size_t i = cells - 1; i > 0; --i) type->name_index[i] = type->name_index[i - 1];
        type->name_index[0] = nullptr;
        type->name_perfect = false;
      }
      for (const std::string &text : texts) {
        SCOPED_TRACE(text);
        const std::string copy = text;  // a text at an address no memo holds
        EXPECT_EQ(_zelP_find_field_slow(type, copy.c_str()),
                  _zelM_sp_query(type->by_name, copy.c_str()));
      }
    }
    type->wide_memo = memo;
  }
}

}  // namespace
