// zel: the command-line face of the library.
//
//   zel decode SET.pb TYPE [FILE]   print a TYPE message as protoc --decode does
//   zel decode --json SET.pb TYPE [FILE]
//                                   print it as proto3 JSON instead
//   zel encode --json SET.pb TYPE [FILE]
//                                   write the binary TYPE message that proto3
//                                   JSON describes
//   zel encode SET.pb TYPE [FILE]   encode a TYPE message read in text format,
//                                   as protoc --encode does
//   zel decode-raw [FILE]           print any message as protoc --decode_raw does
//   zel types SET.pb                list the set's messages with their fields and
//                                   its enums with their values, by name
//
// Input is read from FILE, or from standard input without one. Exit status:
// 0 success, 1 bad input (one line on stderr says what and where, or a
// warning that the set lacks types the message uses), 2 usage.
// Each command is one row of kCommands: its name, its arguments, one line of
// help and the function that runs it; the usage text is made from the table.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "zel.h"

namespace {

// ---- commands ----

struct command {
  const char *name;
  const char *args;  // as the usage line shows them
  const char *help;  // one line
  int min_args, max_args;
  int (*run)(char **args, int count);
};

int run_decode(char **args, int count);
int run_decode_raw(char **args, int count);
int run_encode(char **args, int count);
int run_types(char **args, int count);

const command kCommands[] = {
    {"decode", "[--json] SET.pb TYPE [FILE]", "print a TYPE message in text format (or JSON)", 2, 4,
     run_decode},
    {"decode-raw", "[FILE]", "print any message by field numbers", 0, 1, run_decode_raw},
    {"encode", "[--json] SET.pb TYPE [FILE]", "encode a TYPE message from text format (or JSON)", 2,
     4, run_encode},
    {"types", "SET.pb", "list the types of a descriptor set", 1, 1, run_types},
};

const char kUsageEnd[] =
    "SET.pb is a serialized google.protobuf.FileDescriptorSet (protoc\n"
    "--include_imports --descriptor_set_out=SET.pb ...); without FILE the\n"
    "message is read from standard input. The output is what protoc --decode\n"
    "and --decode_raw print; encode reads text format and writes the bytes\n"
    "protoc --encode writes; with --json, decode prints proto3 JSON and encode\n"
    "reads it. Exit status: 0 ok, 1 bad input (or a set that lacks types the\n"
    "message uses: decode warns and prints what it can), 2 usage.\n";

void print_usage(std::FILE *to) {
  const char *lead = "usage: ";
  for (const command &c : kCommands) {
    const std::string synopsis = std::string("zel ") + c.name + " " + c.args;
    std::fprintf(to, "%s%-38s %s\n", lead, synopsis.c_str(), c.help);
    lead = "       ";
  }
  std::fprintf(to, "%szel --help | --version\n%s", lead, kUsageEnd);
}

int usage(const std::string &problem) {
  if (!problem.empty()) std::fprintf(stderr, "zel: %s\n", problem.c_str());
  print_usage(stderr);
  return 2;
}

int bad_input(const std::string &line) {
  std::fprintf(stderr, "zel: %s\n", line.c_str());
  return 1;
}

// ---- input and output ----

const char *input_name(const char *path) { return path != nullptr ? path : "standard input"; }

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
    *error = std::string(input_name(path)) + ": read error";
    return false;
  }
  if (out->size() > 0x7FFFFFFF) {
    *error = std::string(input_name(path)) + ": larger than 2 GiB";
    return false;
  }
  return true;
}

zel_slice slice_of(std::string &bytes) {
  return zel_slice{bytes.data(), static_cast<int32_t>(bytes.size())};
}

// The printers' writer: each piece goes to standard output as it is made,
// so the text of a large message is never held whole.
int32_t to_stdout(void *, const char *text, int64_t n) {
  return std::fwrite(text, 1, static_cast<size_t>(n), stdout) == static_cast<size_t>(n) ? 0 : 1;
}

// 0, or 1 with a line on stderr when standard output could not take the text.
int finish_output(int64_t printed) {
  if (printed < 0 || std::fflush(stdout) != 0) return bad_input("standard output: write error");
  return 0;
}

// ---- the set ----

// What the set's files declare, read from the set with the built-in
// descriptor schema: the full names of their message and enum types, and for
// every message or enum field "Type.field" the type it names.
struct declared_names {
  std::set<std::string> messages, enums;
  std::map<std::string, std::string> references;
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
    for (int32_t f = 0; f < zel_rmessage_size(m, "field"); ++f) {
      zel_rmessage *field = zel_rmessage_message(m, "field", f);
      std::string type = text_of(field, "type_name");
      if (!type.empty() && type[0] == '.') type.erase(0, 1);
      if (!type.empty()) out->references[name + "." + text_of(field, "name")] = type;
    }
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

// A registry holding the set at `path` (its bytes in *bytes), or null with
// the reason in *error.
zel_registry *load_set(const char *path, std::string *bytes, std::string *error) {
  if (!read_all(path, bytes, error)) return nullptr;
  zel_registry *registry = zel_new();
  zel_slice in = slice_of(*bytes);
  if (zel_register(registry, &in) != 0) {
    const std::string detail = zel_error_detail(registry);
    if (std::strcmp(zel_error(registry), "register dependency error") == 0) {
      // protoc leaves the imported files out unless asked for them.
      *error = std::string(path) + ": not a complete descriptor set: " + detail +
               " (was it made with --include_imports?)";
    } else {
      *error = std::string(path) + ": not a descriptor set: " + detail;
    }
    zel_delete(registry);
    return nullptr;
  }
  zel_error(registry);  // a field of the set that the reader dropped is no reason to stop
  return registry;
}

// The registered message types whose full name ends in "." + type: what a
// caller most likely meant by a name given without its package.
std::vector<std::string> types_ending_in(zel_registry *registry, const std::string &type) {
  std::vector<const char *> names(static_cast<size_t>(zel_message_types(registry, nullptr, 0)));
  zel_message_types(registry, names.data(), static_cast<int32_t>(names.size()));
  std::vector<std::string> found;
  for (const std::string name : names) {
    if (name.size() > type.size() && name.compare(name.size() - type.size(), type.size(), type) == 0 &&
        name[name.size() - type.size() - 1] == '.')
      found.push_back(name);
  }
  return found;
}

// The types that fields reachable from `type` name but the registry does not
// hold (the set lacks the file that declares them), sorted, with the first
// field that names each.
std::map<std::string, std::string> unresolved_from(zel_registry *registry, const char *type,
                                                   const declared_names &declared) {
  std::map<std::string, std::string> missing;
  std::set<std::string> seen{type};
  std::vector<std::string> pending{type};
  while (!pending.empty()) {
    const std::string at = pending.back();
    pending.pop_back();
    zel_field_info f;
    for (int32_t i = 0; zel_field_at(registry, at.c_str(), i, &f); ++i) {
      if (f.type != ZEL_DESC_MESSAGE && f.type != ZEL_DESC_ENUM) continue;
      if (f.type_name != nullptr) {
        if (f.type == ZEL_DESC_MESSAGE && seen.insert(f.type_name).second) pending.push_back(f.type_name);
        continue;
      }
      const std::string field = at + "." + f.name;
      const auto ref = declared.references.find(field);
      missing.emplace(ref != declared.references.end() ? ref->second : "?", field);
    }
  }
  return missing;
}

// The line that says the set has no message type `type`, with the full
// name when one type of the set ends in it.
std::string no_such_type(zel_registry *registry, const char *set, const char *type) {
  std::string line = std::string(set) + ": no message type " + type;
  const std::vector<std::string> guesses = types_ending_in(registry, type);
  if (guesses.size() == 1) line += " (did you mean " + guesses[0] + "?)";
  return line;
}

// ---- decode ----

// Prints the message as proto3 JSON on one line.
int print_json(zel_rmessage *message) {
  const int64_t n = zel_rmessage_json(message, 0, nullptr, 0);
  if (n < 0) return bad_input(std::string("no JSON form: ") + zel_error_detail(zel_rmessage_registry(message)));
  std::string text(static_cast<size_t>(n) + 1, '\0');
  (void)zel_rmessage_json(message, 0, text.data(), n + 1);
  text[static_cast<size_t>(n)] = '\n';
  return finish_output(std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : -1);
}

int decode(const char *set, const char *type, const char *file, bool json) {
  std::string set_bytes, error;
  zel_registry *registry = load_set(set, &set_bytes, &error);
  if (registry == nullptr) return bad_input(error);
  if (zel_type(registry, type, nullptr, nullptr) != -1) {
    const std::string line = no_such_type(registry, set, type);
    zel_delete(registry);
    return bad_input(line);
  }
  // A set without the files its types import registers, but the fields that
  // name their types cannot be read: say which, and fail after printing
  // what can be.
  int status = 0;
  const std::map<std::string, std::string> missing =
      unresolved_from(registry, type, declared_in(registry, set_bytes));
  if (!missing.empty()) {
    std::string names;
    for (const auto &[name, field] : missing) names += (names.empty() ? "" : ", ") + name + " (" + field + ")";
    std::fprintf(stderr, "zel: %s: warning: types not in the set: %s (was it made with --include_imports?)\n", set,
                 names.c_str());
    status = 1;
  }
  std::string bytes;
  if (!read_all(file, &bytes, &error)) {
    zel_delete(registry);
    return bad_input(error);
  }
  zel_slice in = slice_of(bytes);
  // Strictly, as protoc refuses the whole input rather than print less than
  // there is.
  zel_rmessage *message = zel_rmessage_new_flags(registry, type, &in, ZEL_DECODE_STRICT);
  if (message == nullptr) {
    const std::string detail = zel_error_detail(registry);
    zel_delete(registry);
    return bad_input(std::string(input_name(file)) + ": not a " + type + " message: " + detail);
  }
  const int written =
      json ? print_json(message) : finish_output(zel_rmessage_print_to(message, to_stdout, nullptr));
  zel_rmessage_delete(message);
  zel_delete(registry);
  return written != 0 ? written : status;
}

int run_decode(char **args, int count) {
  const bool json = std::strcmp(args[0], "--json") == 0;
  if (json) {
    ++args;
    --count;
  }
  if (count < 2 || count > 3) return usage("decode takes [--json] SET.pb TYPE [FILE]");
  return decode(args[0], args[1], count == 3 ? args[2] : nullptr, json);
}

// ---- encode ----

// Reads a TYPE message in proto3 JSON and writes its encoding.
int encode_json(const char *set, const char *type, const char *file) {
  std::string set_bytes, error;
  zel_registry *registry = load_set(set, &set_bytes, &error);
  if (registry == nullptr) return bad_input(error);
  zel_wmessage *writer = zel_wmessage_new(registry, type);
  if (writer == nullptr) {
    zel_delete(registry);
    return bad_input(std::string(set) + ": no message type " + type);
  }
  std::string json;
  if (!read_all(file, &json, &error)) {
    zel_wmessage_delete(writer);
    zel_delete(registry);
    return bad_input(error);
  }
  zel_slice in = slice_of(json);
  int status = 0;
  if (zel_wmessage_json(writer, &in, 0) != 0) {
    status = bad_input(std::string(input_name(file)) + ": " + zel_error_detail(registry));
  } else {
    zel_slice bytes{};
    zel_wmessage_buffer(writer, &bytes);
    const auto n = static_cast<size_t>(bytes.len);
    status = finish_output(n == 0 || std::fwrite(bytes.buffer, 1, n, stdout) == n ? 0 : -1);
  }
  zel_wmessage_delete(writer);
  zel_delete(registry);
  return status;
}

// Reads a TYPE message in text format and writes its encoding, as protoc
// --encode does: a message that lacks required fields is written too, with
// a warning.
int encode_text(const char *set, const char *type, const char *file) {
  std::string set_bytes, error;
  zel_registry *registry = load_set(set, &set_bytes, &error);
  if (registry == nullptr) return bad_input(error);
  std::string text;
  if (zel_type(registry, type, nullptr, nullptr) != -1 || !read_all(file, &text, &error)) {
    const std::string line = error.empty() ? no_such_type(registry, set, type) : error;
    zel_delete(registry);
    return bad_input(line);
  }
  zel_slice in = slice_of(text);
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
    return bad_input(std::string(input_name(file)) + ": not a " + type + " in text format: " + detail);
  }
  zel_slice bytes{};
  zel_wmessage_buffer(writer, &bytes);
  const auto size = static_cast<size_t>(bytes.len);
  const bool written = size == 0 || std::fwrite(bytes.buffer, 1, size, stdout) == size;
  zel_wmessage_delete(writer);
  zel_delete(registry);
  return finish_output(written ? 0 : -1);
}

int run_encode(char **args, int count) {
  const bool json = std::strcmp(args[0], "--json") == 0;
  if (json) {
    ++args;
    --count;
  }
  if (count < 2 || count > 3) return usage("encode takes [--json] SET.pb TYPE [FILE]");
  const char *file = count == 3 ? args[2] : nullptr;
  return json ? encode_json(args[0], args[1], file) : encode_text(args[0], args[1], file);
}

// ---- decode-raw ----

int run_decode_raw(char **args, int count) {
  const char *file = count == 1 ? args[0] : nullptr;
  std::string bytes, error;
  if (!read_all(file, &bytes, &error)) return bad_input(error);
  zel_slice in = slice_of(bytes);
  if (zel_print_raw(&in, nullptr, 0) < 0)
    return bad_input(std::string(input_name(file)) + ": not a protobuf message (malformed field)");
  return finish_output(zel_print_raw_to(&in, to_stdout, nullptr));
}

// ---- types ----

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

int run_types(char **args, int) {
  const char *set = args[0];
  std::string bytes, error;
  zel_registry *registry = load_set(set, &bytes, &error);
  if (registry == nullptr) return bad_input(error);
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
  return finish_output(0);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) return usage("");
  const std::string name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    print_usage(stdout);
    return 0;
  }
  if (name == "--version") {
    std::printf("zel %s\n", zel_version());
    return 0;
  }
  for (const command &c : kCommands) {
    if (name != c.name) continue;
    const int count = argc - 2;
    if (count < c.min_args || count > c.max_args) return usage(name + " takes " + c.args);
    return c.run(argv + 2, count);
  }
  return usage("unknown command '" + name + "'");
}
