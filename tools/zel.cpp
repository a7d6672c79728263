// zel: the command-line face of the library.
//
//   zel decode SET.pb TYPE [FILE]   print a TYPE message as protoc --decode does
//   zel decode-raw [FILE]           print any message as protoc --decode_raw does
//   zel encode SET.pb TYPE          encode a TYPE message from text format on
//                                   standard input, as protoc --encode does
//   zel types SET.pb                list the set's messages with their fields and
//                                   its enums with their values, by name
//
// Input is read from FILE, or from standard input without one. Exit status:
// 0 success, 1 bad input (one line on stderr says what and where), 2 usage.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "zel.h"

namespace {

const char kUsage[] =
    "usage: zel decode SET.pb TYPE [FILE]   print a TYPE message in text format\n"
    "       zel decode-raw [FILE]           print any message by field numbers\n"
    "       zel encode SET.pb TYPE          encode a TYPE message from text format\n"
    "       zel types SET.pb                list the types of a descriptor set\n"
    "       zel --help | --version\n"
    "SET.pb is a serialized google.protobuf.FileDescriptorSet (protoc\n"
    "--include_imports --descriptor_set_out=SET.pb ...); without FILE the\n"
    "message is read from standard input. The output is what protoc --decode\n"
    "and --decode_raw print; encode reads text from standard input and writes\n"
    "the bytes protoc --encode writes. Exit status: 0 ok, 1 bad input, 2 usage.\n";

int usage(const char *problem) {
  if (problem != nullptr) std::fprintf(stderr, "zel: %s\n", problem);
  std::fputs(kUsage, stderr);
  return 2;
}

int bad_input(const std::string &line) {
  std::fprintf(stderr, "zel: %s\n", line.c_str());
  return 1;
}

// The whole of a file, or of standard input for null; false when it cannot be
// read (with the reason in *error).
bool read_all(const char *path, std::string *out, std::string *error) {
  std::FILE *in = path != nullptr ? std::fopen(path, "rb") : stdin;
  if (in == nullptr) {
    *error = std::string(path) + ": " + std::strerror(errno);
    return false;
  }
  char block[65536];
  size_t n;
  while ((n = std::fread(block, 1, sizeof block, in)) > 0) out->append(block, n);
  const bool failed = std::ferror(in) != 0;
  if (path != nullptr) std::fclose(in);
  if (failed) {
    *error = std::string(path != nullptr ? path : "standard input") + ": read error";
    return false;
  }
  if (out->size() > 0x7FFFFFFF) {
    *error = std::string(path != nullptr ? path : "standard input") + ": larger than 2 GiB";
    return false;
  }
  return true;
}

zel_slice slice_of(std::string &bytes) {
  return zel_slice{bytes.data(), static_cast<int32_t>(bytes.size())};
}

// Prints with one of the snprintf-style printers: measure, then print.
template <class Print>
void emit(Print print) {
  char fixed[4096];
  const int64_t n = print(fixed, static_cast<int64_t>(sizeof fixed));
  if (n < static_cast<int64_t>(sizeof fixed)) {
    std::fwrite(fixed, 1, static_cast<size_t>(n), stdout);
    return;
  }
  std::string text(static_cast<size_t>(n) + 1, '\0');
  print(text.data(), n + 1);
  std::fwrite(text.data(), 1, static_cast<size_t>(n), stdout);
}

// A registry holding the set at `path`, or null with the reason in *error.
zel_registry *load_set(const char *path, std::string *error) {
  std::string bytes;
  if (!read_all(path, &bytes, error)) return nullptr;
  zel_registry *registry = zel_new();
  zel_slice in = slice_of(bytes);
  if (zel_register(registry, &in) != 0) {
    *error = std::string(path) + ": not a descriptor set: " + zel_error_detail(registry);
    zel_delete(registry);
    return nullptr;
  }
  zel_error(registry);  // a field of the set that the reader dropped is no reason to stop
  return registry;
}

int decode(const char *set, const char *type, const char *file) {
  std::string error;
  zel_registry *registry = load_set(set, &error);
  if (registry == nullptr) return bad_input(error);
  if (zel_type(registry, type, nullptr, nullptr) != -1) {
    zel_delete(registry);
    return bad_input(std::string(set) + ": no message type " + type);
  }
  std::string bytes;
  if (!read_all(file, &bytes, &error)) {
    zel_delete(registry);
    return bad_input(error);
  }
  zel_slice in = slice_of(bytes);
  zel_rmessage *message = zel_rmessage_new(registry, type, &in);
  if (message == nullptr) {
    const std::string detail = zel_error_detail(registry);
    zel_delete(registry);
    return bad_input(std::string(file != nullptr ? file : "standard input") + ": not a " + type +
                     " message: " + detail);
  }
  // The reader drops a field it cannot decode and goes on; protoc refuses
  // the whole input, and so does the tool rather than print less than there is.
  const std::string dropped = zel_error_detail(registry);
  if (!dropped.empty()) {
    zel_rmessage_delete(message);
    zel_delete(registry);
    return bad_input(std::string(file != nullptr ? file : "standard input") + ": a field of " + type +
                     " does not decode: " + dropped);
  }
  emit([&](char *buffer, int64_t size) { return zel_rmessage_print(message, buffer, size); });
  zel_rmessage_delete(message);
  zel_delete(registry);
  return 0;
}

// Reads a TYPE message in text format from standard input and writes its
// encoding to standard output, as protoc --encode does.
int encode(const char *set, const char *type) {
  std::string error;
  zel_registry *registry = load_set(set, &error);
  if (registry == nullptr) return bad_input(error);
  if (zel_type(registry, type, nullptr, nullptr) != -1) {
    zel_delete(registry);
    return bad_input(std::string(set) + ": no message type " + type);
  }
  std::string text;
  if (!read_all(nullptr, &text, &error)) {
    zel_delete(registry);
    return bad_input(error);
  }
  zel_slice in = slice_of(text);
  // protoc --encode writes a message that lacks required fields, with a
  // warning: so does the tool.
  zel_wmessage *writer = zel_text_parse(registry, type, &in, 0);
  std::string detail = writer == nullptr ? zel_error_detail(registry) : "";
  (void)zel_error(registry);
  const char missing[] = "text_parse required field missing";
  if (writer == nullptr && detail.compare(0, sizeof missing - 1, missing) == 0) {
    std::fprintf(stderr, "zel: warning: %s\n", detail.c_str());
    writer = zel_text_parse(registry, type, &in, ZEL_TEXT_PARTIAL);
    detail = writer == nullptr ? zel_error_detail(registry) : "";
  }
  if (writer == nullptr) {
    zel_delete(registry);
    return bad_input(std::string("standard input: not a ") + type + " in text format: " + detail);
  }
  zel_slice bytes{};
  zel_wmessage_buffer(writer, &bytes);
  const bool written =
      std::fwrite(bytes.buffer, 1, static_cast<size_t>(bytes.len), stdout) == static_cast<size_t>(bytes.len) &&
      std::fflush(stdout) == 0;
  zel_wmessage_delete(writer);
  zel_delete(registry);
  return written ? 0 : bad_input("standard output: write error");
}

int decode_raw(const char *file) {
  std::string bytes, error;
  if (!read_all(file, &bytes, &error)) return bad_input(error);
  zel_slice in = slice_of(bytes);
  if (zel_print_raw(&in, nullptr, 0) < 0) {
    return bad_input(std::string(file != nullptr ? file : "standard input") +
                     ": not a protobuf message (malformed field)");
  }
  emit([&](char *buffer, int64_t size) { return zel_print_raw(&in, buffer, size); });
  return 0;
}

const char *const kTypeNames[] = {"?",      "double",  "float",    "int64",    "uint64", "int32",
                                  "fixed64", "fixed32", "bool",     "string",   "group",  "message",
                                  "bytes",  "uint32",  "enum",     "sfixed32", "sfixed64",
                                  "sint32", "sint64"};
const char *const kLabelNames[] = {"?", "optional", "required", "repeated"};

std::vector<const char *> names_of(int32_t (*list)(zel_registry *, const char **, int32_t),
                                   zel_registry *registry) {
  std::vector<const char *> names(static_cast<size_t>(list(registry, nullptr, 0)));
  list(registry, names.data(), static_cast<int32_t>(names.size()));
  return names;
}

// The full names of the message and enum types that the set's files declare,
// read from the set with the built-in descriptor schema.
struct declared_names {
  std::set<std::string> messages, enums;
};

std::string text_of(zel_rmessage *m, const char *key, int32_t i = 0) {
  int32_t length = 0;
  const char *text = zel_rmessage_string(m, key, i, &length);
  return text != nullptr ? std::string(text, static_cast<size_t>(length)) : std::string();
}

void collect(zel_rmessage *holder, const char *types_key, const std::string &scope, declared_names *out) {
  for (int32_t i = 0; i < zel_rmessage_size(holder, "enum_type"); ++i)
    out->enums.insert(scope + text_of(zel_rmessage_message(holder, "enum_type", i), "name"));
  for (int32_t i = 0; i < zel_rmessage_size(holder, types_key); ++i) {
    zel_rmessage *m = zel_rmessage_message(holder, types_key, i);
    const std::string name = scope + text_of(m, "name");
    out->messages.insert(name);
    collect(m, "nested_type", name + ".", out);
  }
}

declared_names declared_in(zel_registry *registry, std::string &bytes) {
  declared_names names;
  zel_slice in = slice_of(bytes);
  zel_rmessage *set = zel_rmessage_new(registry, "google.protobuf.FileDescriptorSet", &in);
  for (int32_t f = 0; set != nullptr && f < zel_rmessage_size(set, "file"); ++f) {
    zel_rmessage *file = zel_rmessage_message(set, "file", f);
    const std::string package = text_of(file, "package");
    collect(file, "message_type", package.empty() ? "" : package + ".", &names);
  }
  zel_rmessage_delete(set);
  zel_error(registry);
  return names;
}

int types(const char *set) {
  std::string error;
  zel_registry *registry = load_set(set, &error);
  if (registry == nullptr) return bad_input(error);
  std::string bytes;
  if (!read_all(set, &bytes, &error)) {
    zel_delete(registry);
    return bad_input(error);
  }
  // The registry also holds the built-in descriptor schema: list only what
  // the set declares.
  const declared_names declared = declared_in(registry, bytes);
  for (const char *type : names_of(zel_message_types, registry)) {
    if (declared.messages.count(type) == 0) continue;
    std::printf("message %s\n", type);
    zel_field_info f;
    for (int32_t i = 0; zel_field_at(registry, type, i, &f); ++i) {
      const char *type_name = f.type >= 1 && f.type <= 18 ? kTypeNames[f.type] : "?";
      std::printf("  %s %s %s = %d", kLabelNames[f.label >= 1 && f.label <= 3 ? f.label : 0],
                  f.type_name != nullptr ? f.type_name : type_name, f.name, f.number);
      if (f.packed) std::printf(" [packed]");
      if (f.is_extension) std::printf(" [extension]");
      if (f.oneof_index >= 0) std::printf(" [oneof %d]", f.oneof_index);
      std::printf("\n");
    }
  }
  for (const char *type : names_of(zel_enum_types, registry)) {
    if (declared.enums.count(type) == 0) continue;
    std::printf("enum %s\n", type);
    const char *name = nullptr;
    int32_t number = 0;
    for (int32_t i = 0; zel_enum_value_at(registry, type, i, &name, &number); ++i)
      std::printf("  %s = %d\n", name, number);
  }
  zel_delete(registry);
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) return usage(nullptr);
  const std::string command = argv[1];
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (command == "--version") {
    std::printf("zel %s\n", zel_version());
    return 0;
  }
  if (command == "decode") {
    if (argc < 4 || argc > 5) return usage("decode takes SET.pb TYPE [FILE]");
    return decode(argv[2], argv[3], argc == 5 ? argv[4] : nullptr);
  }
  if (command == "encode") {
    if (argc != 4) return usage("encode takes SET.pb TYPE");
    return encode(argv[2], argv[3]);
  }
  if (command == "decode-raw") {
    if (argc > 3) return usage("decode-raw takes [FILE]");
    return decode_raw(argc == 3 ? argv[2] : nullptr);
  }
  if (command == "types") {
    if (argc != 3) return usage("types takes SET.pb");
    return types(argv[2]);
  }
  return usage(("unknown command '" + command + "'").c_str());
}
