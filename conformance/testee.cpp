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
// zel_rmessage_json from the decoded message; text requests are answered
// "skipped".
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
  // conformance.WireFormat: PROTOBUF 1, JSON 2; TestCategory
  // JSON_IGNORE_UNKNOWN_PARSING_TEST 3.
  const bool json_in = zel_rmessage_size(request.get(), "json_payload") > 0;
  const uint32_t json_options =
      zel_rmessage_integer(request.get(), "test_category", 0, nullptr) == 3
          ? ZEL_JSON_IGNORE_UNKNOWN
          : 0;
  if (!json_in && zel_rmessage_size(request.get(), "protobuf_payload") == 0) {
    text = "only binary and JSON input are supported";
  } else if (output != 1 && output != 2) {
    text = "only binary and JSON output are supported";
  } else {
    // The input as binary: the payload itself, or what zel parsed of the JSON.
    int32_t length = 0;
    const char *payload = zel_rmessage_string(
        request.get(), json_in ? "json_payload" : "protobuf_payload", 0, &length);
    std::string parsed;
    std::string failure;
    if (json_in) {
      wmessage_ptr writer(zel_wmessage_new(registry, type));
      zel_slice json{const_cast<char *>(length == 0 ? "" : payload), length};
      if (!writer || zel_wmessage_json(writer.get(), &json, json_options) != 0) {
        failure = zel_error_detail(registry);
        if (failure.empty()) failure = "the JSON does not parse";
      } else {
        zel_slice bytes{};
        zel_wmessage_buffer(writer.get(), &bytes);
        parsed.assign(bytes.buffer == nullptr ? "" : bytes.buffer, static_cast<size_t>(bytes.len));
      }
    }
    zel_slice input{const_cast<char *>(length == 0 ? "" : payload), length};
    if (json_in) input = zel_slice{parsed.data(), static_cast<int32_t>(parsed.size())};
    rmessage_ptr message(failure.empty() ? decode_payload(registry, type, input, failure)
                                         : nullptr);
    if (!message) {
      result = "parse_error";
      text = failure;
    } else if (output == 2) {
      failure = print_json(message.get(), text);
      result = failure.empty() ? "json_payload" : "serialize_error";
      if (!failure.empty()) text = failure;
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
