// The text format parsers side by side: descriptor.proto's descriptor set,
// printed as text by libprotobuf's TextFormat, parsed back into a message
// (group parse_text). zel_text_parse encodes it into a writer's bytes;
// libprotobuf's TextFormat::Parser fills its generated FileDescriptorSet and
// a DynamicMessage of it. Every case must give back exactly the set's bytes.
#include <benchmark/benchmark.h>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/text_format.h>

#include <memory>
#include <string>

#include "bench.h"
#include "zel.h"

namespace zelbench {
namespace {

namespace protobuf = google::protobuf;

// The set's text, as protoc --decode prints it.
const std::string &set_text() {
  static const std::string text = [] {
    protobuf::FileDescriptorSet set;
    std::string out;
    if (set.ParseFromString(descriptor_set_bytes())) protobuf::TextFormat::PrintToString(set, &out);
    return out;
  }();
  return text;
}

std::string same_bytes(const std::string &got) {
  if (set_text().empty()) return "no descriptor set";
  return got == descriptor_set_bytes() ? "" : "the bytes are not the descriptor set's";
}

// zel reads google.protobuf.FileDescriptorSet with descriptor.proto itself
// registered (the built-in schema leaves out fields that protoc writes).
struct ZelText {
  zel_registry *registry = zel_new();
  const std::string &text = set_text();
  ZelText() {
    zel_slice set{const_cast<char *>(descriptor_set_bytes().data()),
                  static_cast<int32_t>(descriptor_set_bytes().size())};
    (void)zel_register(registry, &set);
  }
  ~ZelText() { zel_delete(registry); }
  ZelText(const ZelText &) = delete;
  ZelText &operator=(const ZelText &) = delete;
  // The bytes of one parse, handed to `use` while the writer lives.
  template <class Use>
  void once(Use use) {
    const zel_slice in{const_cast<char *>(text.data()), static_cast<int32_t>(text.size())};
    zel_wmessage *w = zel_text_parse(registry, "google.protobuf.FileDescriptorSet", &in, 0);
    zel_slice out{nullptr, 0};
    zel_wmessage_buffer(w, &out);
    use(out);
    zel_wmessage_delete(w);
  }
  void op() {
    once([](const zel_slice &out) { benchmark::DoNotOptimize(out.len); });
  }
  std::string check() {
    std::string got;
    once([&](const zel_slice &out) {
      if (out.buffer != nullptr) got.assign(out.buffer, static_cast<size_t>(out.len));
    });
    return same_bytes(got);
  }
  size_t bytes() const { return text.size(); }
};

struct ReferenceText {
  const std::string &text = set_text();
  void op() {
    protobuf::FileDescriptorSet set;
    protobuf::TextFormat::Parser parser;
    benchmark::DoNotOptimize(parser.ParseFromString(text, &set));
  }
  std::string check() {
    protobuf::FileDescriptorSet set;
    protobuf::TextFormat::Parser parser;
    if (!parser.ParseFromString(text, &set)) return "TextFormat::Parser refuses the text";
    return same_bytes(set.SerializeAsString());
  }
  size_t bytes() const { return text.size(); }
};

// A DynamicMessage of FileDescriptorSet, from a pool built from the set.
struct ReferenceDynamicText {
  const std::string &text = set_text();
  protobuf::DescriptorPool pool;
  protobuf::DynamicMessageFactory factory{&pool};
  const protobuf::Message *prototype = nullptr;
  ReferenceDynamicText() {
    protobuf::FileDescriptorSet set;
    if (!set.ParseFromString(descriptor_set_bytes())) return;
    for (const auto &file : set.file()) pool.BuildFile(file);
    const protobuf::Descriptor *d = pool.FindMessageTypeByName("google.protobuf.FileDescriptorSet");
    if (d != nullptr) prototype = factory.GetPrototype(d);
  }
  void op() {
    std::unique_ptr<protobuf::Message> m(prototype->New());
    protobuf::TextFormat::Parser parser;
    benchmark::DoNotOptimize(parser.ParseFromString(text, m.get()));
  }
  std::string check() {
    if (prototype == nullptr) return "no FileDescriptorSet in the pool";
    std::unique_ptr<protobuf::Message> m(prototype->New());
    protobuf::TextFormat::Parser parser;
    if (!parser.ParseFromString(text, m.get())) return "TextFormat::Parser refuses the text";
    return same_bytes(m->SerializeAsString());
  }
  size_t bytes() const { return text.size(); }
};

template <class Op>
std::unique_ptr<Runner> make(std::string &) {
  return make_runner<Op>();
}

Register r1("parse_text", "zel", make<ZelText>);
Register r2("parse_text", "libprotobuf", make<ReferenceText>);
Register r3("parse_text", "dynamic_message", make<ReferenceDynamicText>);

}  // namespace
}  // namespace zelbench
