// conformance_testee: the program the official conformance runner drives.
//
// The runner writes requests to our standard input and reads answers from our
// standard output, each framed as a 4-byte little-endian length followed by a
// serialized conformance.ConformanceRequest or conformance.ConformanceResponse.
// Both envelopes are read and written with zel itself, against a descriptor
// set of conformance.proto and the test messages that protoc made at build
// time (ZEL_TESTEE_DESCRIPTORS). A binary payload is decoded with zel and
// encoded again from the decoded message (encode_again below), so every byte
// the runner checks went through the reader and the writer. A JSON payload is
// parsed with zel_wmessage_json, and JSON output printed with
// zel_rmessage_json from the decoded message; a text-format payload is parsed
// with zel_text_parse, and text-format output printed with
// zel_rmessage_print_with, with the unknown fields when the request asks.
#include <zel.h>

#include <unistd.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace {

struct registry_free {
  void operator()(zel_registry *registry) const { zel_delete(registry); }
};
struct rmessage_free {
  void operator()(zel_rmessage *message) const { zel_rmessage_delete(message); }
};
struct wmessage_free {
  void operator()(zel_wmessage *writer) const { zel_wmessage_delete(writer); }
};
using registry_ptr = std::unique_ptr<zel_registry, registry_free>;
using rmessage_ptr = std::unique_ptr<zel_rmessage, rmessage_free>;
using wmessage_ptr = std::unique_ptr<zel_wmessage, wmessage_free>;

// ---- re-encoding a decoded message ----

// Encodes a decoded message again into `out` with the library's own
// re-encoding (zel_rmessage_encode): known fields with their presence in
// number order, then the unknown fields as they came. The result comes from
// the decoded message only, never from the input bytes. Empty text on
// success.
std::string encode_again(zel_registry *registry, zel_rmessage *message, std::string &out) {
  const int64_t size = zel_rmessage_encode(message, nullptr, 0);
  if (size < 0) return std::string("zel_rmessage_encode: ") + zel_error(registry);
  out.assign(static_cast<size_t>(size), '\0');
  if (zel_rmessage_encode(message, out.data(), size) != size)
    return std::string("zel_rmessage_encode: ") + zel_error(registry);
  return {};
}

// The message as JSON into `out`; empty text on success, else why not.
std::string print_json(zel_rmessage *message, std::string &out) {
  const int64_t n = zel_rmessage_json(message, 0, nullptr, 0);
  if (n < 0) return zel_error_detail(zel_rmessage_registry(message));
  out.assign(static_cast<size_t>(n) + 1, '\0');
  (void)zel_rmessage_json(message, 0, out.data(), n + 1);
  out.resize(static_cast<size_t>(n));
  return {};
}

// ---- decoding a payload ----

// Decodes `input` as a message of `type` with the strict reader, which
// refuses malformed input as a whole. NULL with `failure` set when the bytes
// are not a valid message of the type.
zel_rmessage *decode_payload(zel_registry *registry, const char *type, const zel_slice &input,
                             std::string &failure) {
  (void)zel_error(registry);
  zel_rmessage *message = zel_rmessage_new_flags(registry, type, &input, ZEL_DECODE_STRICT);
  if (message != nullptr) return message;
  failure = zel_error_detail(registry);
  if (failure.empty()) failure = "not a message of this type";
  return nullptr;
}

// ---- one request ----

constexpr const char *kRequest = "conformance.ConformanceRequest";
// conformance.WireFormat values.
constexpr uint32_t kProtobuf = 1;
constexpr uint32_t kJson = 2;
constexpr uint32_t kTextFormat = 4;

// Parses the request's JSON payload as a message of `type` into `out`, with
// zel_wmessage_json. Empty text on success, otherwise what failed.
std::string parse_json(zel_registry *registry, zel_rmessage *request, const char *type,
                       uint32_t options, std::string &out) {
  int32_t length = 0;
  const char *payload = zel_rmessage_string(request, "json_payload", 0, &length);
  zel_slice json{const_cast<char *>(length == 0 ? "" : payload), length};
  wmessage_ptr writer(zel_wmessage_new(registry, type));
  if (!writer || zel_wmessage_json(writer.get(), &json, options) != 0) {
    std::string failure = zel_error_detail(registry);
    (void)zel_error(registry);
    return failure.empty() ? "the JSON does not parse" : failure;
  }
  zel_slice bytes{};
  zel_wmessage_buffer(writer.get(), &bytes);
  out.assign(bytes.buffer == nullptr ? "" : bytes.buffer, static_cast<size_t>(bytes.len));
  return {};
}

// Parses the request's text payload as a message of `type` into `out`, with
// zel_text_parse. Empty text on success, otherwise what failed.
std::string parse_text(zel_registry *registry, zel_rmessage *request, const char *type,
                       std::string &out) {
  int32_t length = 0;
  const char *payload = zel_rmessage_string(request, "text_payload", 0, &length);
  zel_slice input{const_cast<char *>(length == 0 ? "" : payload), length};
  wmessage_ptr writer(zel_text_parse(registry, type, &input, 0));
  if (!writer) {
    std::string failure = zel_error_detail(registry);
    (void)zel_error(registry);
    return failure;
  }
  zel_slice bytes{};
  zel_wmessage_buffer(writer.get(), &bytes);
  out.assign(bytes.buffer == nullptr ? "" : bytes.buffer, static_cast<size_t>(bytes.len));
  return {};
}

// The message in text format, as zel_rmessage_print_with prints it with
// `options`.
std::string print_text(zel_rmessage *message, uint32_t options) {
  std::string text(static_cast<size_t>(zel_rmessage_print_with(message, options, nullptr, 0)),
                   '\0');
  (void)zel_rmessage_print_with(message, options, text.data(),
                                static_cast<int64_t>(text.size()) + 1);
  return text;
}
constexpr const char *kResponse = "conformance.ConformanceResponse";

// The answer to one serialized request: a serialized response, or an empty
// text when the request itself cannot be read (the testee then stops).
std::string answer(zel_registry *registry, const std::string &request_bytes) {
  zel_slice request_slice{const_cast<char *>(request_bytes.data()),
                          static_cast<int32_t>(request_bytes.size())};
  rmessage_ptr request(zel_rmessage_new(registry, kRequest, &request_slice));
  if (!request) return {};
  wmessage_ptr response(zel_wmessage_new(registry, kResponse));
  if (!response) return {};

  // The result oneof: one field name and its text or bytes.
  const char *result = "skipped";
  std::string text;
  const uint32_t output =
      zel_rmessage_integer(request.get(), "requested_output_format", 0, nullptr);
  const char *type = zel_rmessage_string(request.get(), "message_type", 0, nullptr);
  const bool json_in = zel_rmessage_size(request.get(), "json_payload") > 0;
  const bool text_in = zel_rmessage_size(request.get(), "text_payload") != 0;
  // conformance.TestCategory JSON_IGNORE_UNKNOWN_PARSING_TEST is 3.
  const uint32_t json_options =
      zel_rmessage_integer(request.get(), "test_category", 0, nullptr) == 3
          ? ZEL_JSON_IGNORE_UNKNOWN
          : 0;
  if (!json_in && !text_in && zel_rmessage_size(request.get(), "protobuf_payload") == 0) {
    text = "only binary, JSON and text-format input are supported";
  } else if (output != kProtobuf && output != kJson && output != kTextFormat) {
    text = "only binary, JSON and text-format output are supported";
  } else {
    // JSON and text input are parsed into bytes; text input wanted as binary
    // is those bytes, everything else is answered from the decoded message.
    std::string failure, parsed;
    zel_slice input{};
    if (text_in || json_in) {
      failure = text_in ? parse_text(registry, request.get(), type, parsed)
                        : parse_json(registry, request.get(), type, json_options, parsed);
      input = zel_slice{parsed.data(), static_cast<int32_t>(parsed.size())};
    } else {
      int32_t length = 0;
      const char *payload = zel_rmessage_string(request.get(), "protobuf_payload", 0, &length);
      input = zel_slice{const_cast<char *>(length == 0 ? "" : payload), length};
    }
    rmessage_ptr message;
    if (failure.empty() && !(text_in && output == kProtobuf))
      message.reset(decode_payload(registry, type, input, failure));
    if (!failure.empty()) {
      result = "parse_error";
      text = failure;
    } else if (text_in && output == kProtobuf) {
      result = "protobuf_payload";
      text = parsed;
    } else if (output == kJson) {
      failure = print_json(message.get(), text);
      result = failure.empty() ? "json_payload" : "serialize_error";
      if (!failure.empty()) text = failure;
    } else if (output == kTextFormat) {
      result = "text_payload";
      // The request says whether the unknown fields are wanted.
      const bool unknown = zel_rmessage_integer(request.get(), "print_unknown_fields", 0, nullptr);
      text = print_text(message.get(), unknown ? 0 : ZEL_PRINT_SKIP_UNKNOWN);
    } else {
      failure = encode_again(registry, message.get(), text);
      if (!failure.empty()) {
        result = "serialize_error";
        text = failure;
      } else {
        result = "protobuf_payload";
      }
    }
  }
  if (zel_wmessage_string(response.get(), result, text.empty() ? "" : text.data(),
                          static_cast<int32_t>(text.size())) != 0)
    return {};
  zel_slice bytes{};
  zel_wmessage_buffer(response.get(), &bytes);
  return std::string(bytes.buffer == nullptr ? "" : bytes.buffer, static_cast<size_t>(bytes.len));
}

// ---- the pipe ----

// Reads exactly `size` bytes; false at end of input or on an error.
bool read_all(char *data, size_t size) {
  while (size > 0) {
    const ssize_t got = read(STDIN_FILENO, data, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    data += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

bool write_all(const char *data, size_t size) {
  while (size > 0) {
    const ssize_t put = write(STDOUT_FILENO, data, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    data += put;
    size -= static_cast<size_t>(put);
  }
  return true;
}

std::string read_file(const char *path) {
  std::string bytes;
  FILE *file = std::fopen(path, "rb");
  if (file == nullptr) return bytes;
  char chunk[65536];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
  std::fclose(file);
  return bytes;
}

}  // namespace

int main() {
  std::string set = read_file(ZEL_TESTEE_DESCRIPTORS);
  registry_ptr registry(zel_new());
  zel_slice set_slice{set.data(), static_cast<int32_t>(set.size())};
  if (set.empty() || zel_register(registry.get(), &set_slice) != 0) {
    std::fprintf(stderr, "conformance_testee: cannot register %s: %s\n", ZEL_TESTEE_DESCRIPTORS,
                 zel_error_detail(registry.get()));
    return 1;
  }
  for (;;) {
    unsigned char prefix[4];
    if (!read_all(reinterpret_cast<char *>(prefix), sizeof prefix)) return 0;  // the runner is done
    const uint32_t size =
        prefix[0] | (prefix[1] << 8) | (prefix[2] << 16) | (static_cast<uint32_t>(prefix[3]) << 24);
    std::string request(size, '\0');
    if (!read_all(request.data(), size)) {
      std::fprintf(stderr, "conformance_testee: request cut short\n");
      return 1;
    }
    const std::string response = answer(registry.get(), request);
    if (response.empty()) {
      std::fprintf(stderr, "conformance_testee: cannot read a request: %s\n",
                   zel_error_detail(registry.get()));
      return 1;
    }
    const auto length = static_cast<uint32_t>(response.size());
    const unsigned char out[4] = {
        static_cast<unsigned char>(length), static_cast<unsigned char>(length >> 8),
        static_cast<unsigned char>(length >> 16), static_cast<unsigned char>(length >> 24)};
    if (!write_all(reinterpret_cast<const char *>(out), sizeof out) ||
        !write_all(response.data(), response.size()))
      return 1;
  }
}
