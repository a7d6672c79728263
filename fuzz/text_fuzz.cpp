// Fuzz target: the text format parser on arbitrary text against textin.All
// (test/data/text_in.pb), judged by libprotobuf's TextFormat. Whatever the
// text, zel_text_parse gives a writer or NULL with an error text. When it
// gives a writer, its bytes must parse with libprotobuf, and when the
// reference takes the text too, they must be the reference's bytes. When the
// reference takes the text, what its printer makes of the message must
// parse with zel into the bytes the reference reads from that print: a round
// trip through libprotobuf's TextFormat. The rules where zel follows the newer reference
// of the conformance suite (type URLs, escapes of surrogates, UTF-8 in
// proto3 strings, a group by its field's name) only make the two disagree
// on whether a text parses, never on the bytes. TEXT_FUZZ_VERBOSE=1 prints
// those disagreements.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/io/tokenizer.h>
#include <google/protobuf/stubs/logging.h>
#include <google/protobuf/text_format.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "zel.h"

namespace {

namespace pb = google::protobuf;

constexpr const char *kType = "textin.All";

class Quiet : public pb::io::ErrorCollector {
 public:
  void AddError(int, int, const std::string &) override {}
};

struct Schema {
  pb::LogSilencer silence;
  pb::DescriptorPool pool;
  pb::DynamicMessageFactory factory{&pool};
  const pb::Message *prototype = nullptr;
  zel_registry *registry = zel_new();
  Schema() {
    std::ifstream in(ZEL_TEXT_SCHEMA, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string set_bytes = bytes.str();
    pb::FileDescriptorSet set;
    if (!set.ParseFromString(set_bytes)) std::abort();
    for (const auto &file : set.file())
      if (pool.BuildFile(file) == nullptr) std::abort();
    prototype = factory.GetPrototype(pool.FindMessageTypeByName(kType));
    zel_slice s{const_cast<char *>(set_bytes.data()), static_cast<int32_t>(set_bytes.size())};
    if (zel_register(registry, &s) != 0) std::abort();
    (void)zel_error(registry);
  }
};

Schema &schema() {
  static Schema *s = new Schema();
  return *s;
}

const bool g_verbose = std::getenv("TEXT_FUZZ_VERBOSE") != nullptr;

// zel's bytes for the text, or false with the error text in *error.
bool zel_bytes(const std::string &text, std::string *out, std::string *error) {
  zel_registry *registry = schema().registry;
  zel_slice in{const_cast<char *>(text.data()), static_cast<int32_t>(text.size())};
  zel_wmessage *w = zel_text_parse(registry, kType, &in, 0);
  if (w == nullptr) {
    *error = zel_error(registry);
    if (error->empty()) __builtin_trap();  // a failure always says why
    return false;
  }
  zel_slice bytes{};
  zel_wmessage_buffer(w, &bytes);
  out->assign(bytes.buffer == nullptr ? "" : bytes.buffer, static_cast<size_t>(bytes.len));
  zel_wmessage_delete(w);
  return true;
}

[[noreturn]] void differ(const char *what, const std::string &text) {
  std::fprintf(stderr, "text_fuzz: %s for the text:\n%s\n", what, text.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 1 << 20) return 0;
  const std::string text(reinterpret_cast<const char *>(data), size);
  std::string zel, error;
  const bool zel_ok = zel_bytes(text, &zel, &error);

  std::unique_ptr<pb::Message> m(schema().prototype->New());
  pb::TextFormat::Parser parser;
  Quiet quiet;
  parser.RecordErrorsTo(&quiet);
  const bool reference_ok = parser.ParseFromString(text, m.get());

  if (zel_ok) {
    std::unique_ptr<pb::Message> back(schema().prototype->New());
    if (!back->ParseFromString(zel)) differ("zel's bytes do not parse with libprotobuf", text);
  }
  if (!reference_ok) {
    if (zel_ok && g_verbose) std::fprintf(stderr, "text_fuzz: only zel takes:\n%s\n", text.c_str());
    return 0;
  }
  const std::string expected = m->SerializeAsString();
  if (zel_ok && zel != expected) differ("zel's bytes are not the reference's", text);
  if (!zel_ok && g_verbose)
    std::fprintf(stderr, "text_fuzz: only the reference takes:\n%s\n", text.c_str());

  // The round trip: the reference's printed text through zel, judged by the
  // reference's own reading of it (a NaN prints without its sign).
  std::string printed;
  if (!pb::TextFormat::PrintToString(*m, &printed)) return 0;
  std::unique_ptr<pb::Message> reread(schema().prototype->New());
  if (!parser.ParseFromString(printed, reread.get()))
    differ("the reference refuses its own text", printed);
  // Held only for a message the reference can carry on the wire: its binary
  // parser refuses a proto3 string that is not UTF-8, which its text parser
  // takes (and zel, with the suite's newer reference, refuses).
  const std::string reread_bytes = reread->SerializeAsString();
  std::unique_ptr<pb::Message> wire(schema().prototype->New());
  if (!wire->ParseFromString(reread_bytes)) return 0;
  std::string again;
  if (zel_bytes(printed, &again, &error)) {
    if (again != reread_bytes)
      differ("zel's bytes of the reference's printed text differ", printed);
  } else {
    differ("zel refuses the reference's printed text", printed);
  }
  return 0;
}
