// JSON both ways, zel beside libprotobuf's JsonStringToMessage and
// MessageToJsonString, on descriptor.proto's set and the 1 KB record, and
// memcpy of the same JSON bytes as the floor. Every case's MB/s counts the
// JSON text.
//
//   json_print_desc, json_print_1k: a decoded message to JSON (zel from a
//     zel_rmessage, libprotobuf from its generated message)
//   json_parse_desc, json_parse_1k: JSON to a message (zel into a writer,
//     serialized; libprotobuf into its generated message)
#include <benchmark/benchmark.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/util/json_util.h>
#include <google/protobuf/util/message_differencer.h>

#include <cstring>
#include <string>

#include "bench.h"
#include "record.pb.h"
#include "zel.h"

namespace zelbench {
namespace {

namespace pb = google::protobuf;

// A registry for the JSON cases: descriptor.proto and the bench schemas.
zel_registry *g_json_registry = nullptr;

// The lambda runs once, and a failed registration leaves null for good. The pointer is also stored
// in g_json_registry so that finish() can see whether a registry exists without creating one. The
// static here is not cleared by finish(), so this must not be called after it.
zel_registry *json_registry() {
  static zel_registry *r = g_json_registry = [] {
    zel_registry *made = zel_new();
    for (const std::string *set : {&descriptor_set_bytes(), &schema_set_bytes()}) {
      // The slice only points at the bytes; the strings behind it are statics that outlive the
      // registry.
      zel_slice slice{const_cast<char *>(set->data()), static_cast<int32_t>(set->size())};
      if (zel_register(made, &slice) != 0) {
        zel_delete(made);
        return static_cast<zel_registry *>(nullptr);
      }
    }
    return made;
  }();
  return r;
}

// Reads the global rather than calling json_registry(), which would build a registry just to
// delete it. Runners must be gone by now, since ZelPrint holds a message made from this registry.
std::string finish() {
  if (g_json_registry != nullptr) zel_delete(g_json_registry);
  g_json_registry = nullptr;
  return "";
}
// Registered without `last`, so the registry is released before the last finishers run.
Finisher f(finish);

// The message of each input, in libprotobuf's generated form.
template <class Message>
struct Input;
template <>
struct Input<pb::FileDescriptorSet> {
  static const char *type() { return "google.protobuf.FileDescriptorSet"; }
  static const std::string &bytes() { return descriptor_set_bytes(); }
};
template <>
struct Input<Record> {
  static const char *type() { return "zelbench.Record"; }
  static const std::string &bytes() { return record_bytes(); }
};

// Serves both as the text zel's printer must reproduce and as the input of the parse cases. It is
// called while a runner is being built, outside the timed loop.
template <class Message>
std::string reference_json() {
  Message m;
  m.ParseFromString(Input<Message>::bytes());
  std::string json;
  (void)pb::util::MessageToJsonString(m, &json);
  return json;
}

// Members initialize in declaration order and depend on it: slice points into wire, message is
// read from slice, and out is sized from expected. Copying is deleted because a copy would delete
// the same message twice and keep a slice into the other object's string.
template <class Message>
struct ZelPrint {
  std::string wire = Input<Message>::bytes();
  zel_slice slice{wire.data(), static_cast<int32_t>(wire.size())};
  zel_rmessage *message = zel_rmessage_new(json_registry(), Input<Message>::type(), &slice);
  std::string expected = reference_json<Message>();
  // Allocated once, with 64 bytes to spare over the expected text, so that op() reuses the same
  // buffer.
  std::string out = std::string(expected.size() + 64, '\0');
  ~ZelPrint() { zel_rmessage_delete(message); }
  ZelPrint() = default;
  ZelPrint(const ZelPrint &) = delete;
  ZelPrint &operator=(const ZelPrint &) = delete;
  void op() {
    const int64_t n =
        zel_rmessage_json(message, 0, out.data(), static_cast<int64_t>(out.size()));
    benchmark::DoNotOptimize(n);
  }
  std::string check() {
    if (message == nullptr) return "zel cannot read the input";
    const int64_t n = zel_rmessage_json(message, 0, out.data(), static_cast<int64_t>(out.size()));
    // A negative n is ruled out before the cast to size_t, which would turn it into a huge length.
    // The comparison is byte for byte, so spacing and field order count as well as values.
    if (n < 0 || std::string(out.data(), static_cast<size_t>(n)) != expected)
      return "zel's JSON differs from libprotobuf's";
    return "";
  }
  size_t bytes() const { return expected.size(); }
};

// The reference has nothing to be compared with but itself, so check() only confirms that the
// length matches a separate print of the same input.
template <class Message>
struct ReferencePrint {
  Message m;
  std::string out;
  size_t size = 0;
  ReferencePrint() {
    m.ParseFromString(Input<Message>::bytes());
    size = reference_json<Message>().size();
  }
  void op() {
    // Clearing instead of making a new string lets later iterations reuse its storage.
    out.clear();
    (void)pb::util::MessageToJsonString(m, &out);
    benchmark::DoNotOptimize(out.data());
  }
  std::string check() {
    op();
    return out.size() == size ? "" : "libprotobuf's JSON changed";
  }
  size_t bytes() const { return size; }
};

template <class Message>
struct ZelParse {
  std::string json = reference_json<Message>();
  zel_slice slice{json.data(), static_cast<int32_t>(json.size())};
  int32_t last = 0;
  zel_slice encoded{};
  std::string bytes_out;
  // One operation is the whole cycle of making a writer, parsing, encoding and deleting, so writer
  // setup and teardown are part of the time. With `keep` the encoded bytes are copied out before
  // the writer is deleted; the timed loop passes false and skips that copy.
  void once(bool keep) {
    zel_wmessage *writer = zel_wmessage_new(json_registry(), Input<Message>::type());
    last = zel_wmessage_json(writer, &slice, 0);
    zel_wmessage_buffer(writer, &encoded);
    benchmark::DoNotOptimize(encoded.len);
    if (keep) bytes_out.assign(encoded.buffer, static_cast<size_t>(encoded.len));
    zel_wmessage_delete(writer);
  }
  void op() { once(false); }
  std::string check() {
    once(true);
    // op() never looks at `last`, so a refusal is caught here, before timing starts.
    if (last != 0) return std::string("zel refuses libprotobuf's JSON: ") + zel_error(json_registry());
    Message a, b;
    a.ParseFromString(Input<Message>::bytes());
    // The writer orders fields its own way: the values must be the same.
    if (!b.ParseFromString(bytes_out) || !pb::util::MessageDifferencer::Equivalent(a, b))
      return "zel's parse of the JSON differs from the message";
    return "";
  }
  size_t bytes() const { return json.size(); }
};

template <class Message>
struct ReferenceParse {
  std::string json = reference_json<Message>();
  Message m;
  void op() {
    // The message is reused across iterations, unlike the writer in ZelParse, which is made anew
    // each time.
    m.Clear();
    (void)pb::util::JsonStringToMessage(json, &m);
    // ByteSizeLong() walks the parsed message, so its cost is part of the measured time.
    benchmark::DoNotOptimize(m.ByteSizeLong());
  }
  std::string check() {
    op();
    Message a;
    a.ParseFromString(Input<Message>::bytes());
    return pb::util::MessageDifferencer::Equivalent(a, m) ? "" : "libprotobuf's parse differs";
  }
  size_t bytes() const { return json.size(); }
};

// The floor: the JSON bytes copied once.
template <class Message>
struct Copy {
  std::string json = reference_json<Message>();
  std::string out = std::string(json.size(), '\0');
  void op() {
    std::memcpy(out.data(), json.data(), json.size());
    // Tells the compiler that memory may be read here, so it cannot drop the copy as unused.
    benchmark::ClobberMemory();
  }
  std::string check() { return ""; }
  size_t bytes() const { return json.size(); }
};

// The registry is tested first because the zel operations use it as soon as they are built or run.
// The test covers the libprotobuf and memcpy cases too, so a failed registration fails all the
// JSON cases.
template <class Op>
std::unique_ptr<Runner> make(std::string &why) {
  if (json_registry() == nullptr) {
    why = "zel_register failed";
    return nullptr;
  }
  return make_runner<Op>();
}

using Desc = pb::FileDescriptorSet;
// Registration stores only a function pointer; no input is read or printed to JSON until make() is
// called for that case.
Register r1("json_print_desc", "zel", make<ZelPrint<Desc>>);
Register r2("json_print_desc", "libprotobuf", make<ReferencePrint<Desc>>);
Register r3("json_print_desc", "memcpy", make<Copy<Desc>>);
Register r4("json_parse_desc", "zel", make<ZelParse<Desc>>);
Register r5("json_parse_desc", "libprotobuf", make<ReferenceParse<Desc>>);
Register r6("json_parse_desc", "memcpy", make<Copy<Desc>>);
Register r7("json_print_1k", "zel", make<ZelPrint<Record>>);
Register r8("json_print_1k", "libprotobuf", make<ReferencePrint<Record>>);
Register r9("json_print_1k", "memcpy", make<Copy<Record>>);
Register r10("json_parse_1k", "zel", make<ZelParse<Record>>);
Register r11("json_parse_1k", "libprotobuf", make<ReferenceParse<Record>>);
Register r12("json_parse_1k", "memcpy", make<Copy<Record>>);

}  // namespace
}  // namespace zelbench
