// Fuzz target: the JSON parser and printer on zelconf.json.All (every
// scalar kind, maps, a oneof, the well-known types; test/data/json.pb).
// The input is read twice: as JSON, which must parse or fail with a text,
// and as the binary form of the message, which must print or fail with a
// text. Whatever prints must parse again (unless it nests deeper than the
// parser takes: repeated fields add a JSON level the reader's depth does not
// count), and from then on print and parse must agree: the text of the
// second parse prints the same as the first.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "zel.h"

namespace {

zel_registry *registry() {
  static zel_registry *r = [] {
    zel_registry *made = zel_new();
    std::ifstream in(ZEL_JSON_SCHEMA, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string set = s.str();
    zel_slice slice{const_cast<char *>(set.data()), static_cast<int32_t>(set.size())};
    if (set.empty() || zel_register(made, &slice) != 0) {
      std::fprintf(stderr, "json_fuzz: cannot register %s\n", ZEL_JSON_SCHEMA);
      __builtin_trap();
    }
    return made;
  }();
  return r;
}

constexpr const char *kType = "zelconf.json.All";

// The bytes of `json` parsed; false when it is refused, with the failure's
// text in *error (when given).
bool parse(const std::string &json, uint32_t options, std::string *bytes,
           const char **error = nullptr) {
  zel_registry *reg = registry();
  zel_wmessage *writer = zel_wmessage_new(reg, kType);
  zel_slice in{const_cast<char *>(json.data()), static_cast<int32_t>(json.size())};
  const bool ok = zel_wmessage_json(writer, &in, options) == 0;
  if (ok) {
    zel_slice out{};
    zel_wmessage_buffer(writer, &out);
    bytes->assign(out.buffer, static_cast<size_t>(out.len));
  } else {
    const char *text = zel_error(reg);
    if (text[0] == '\0') __builtin_trap();  // a refusal always says why
    if (error != nullptr) *error = text;
  }
  zel_wmessage_delete(writer);
  return ok;
}

// The JSON of `bytes`; false when it does not print (error text read).
bool print(const std::string &bytes, uint32_t options, std::string *json) {
  zel_registry *reg = registry();
  zel_slice in{const_cast<char *>(bytes.data()), static_cast<int32_t>(bytes.size())};
  zel_rmessage *message = zel_rmessage_new(reg, kType, &in);
  (void)zel_error(reg);  // the reader's lenient drops
  if (message == nullptr) return false;
  const int64_t n = zel_rmessage_json(message, options, nullptr, 0);
  if (n >= 0) {
    json->assign(static_cast<size_t>(n) + 1, '\0');
    if (zel_rmessage_json(message, options, json->data(), n + 1) != n) __builtin_trap();
    json->resize(static_cast<size_t>(n));
  } else if (zel_error(reg)[0] == '\0') {
    __builtin_trap();
  }
  zel_rmessage_delete(message);
  return n >= 0;
}

// From printed JSON on, parse and print agree.
void settle(const std::string &first_json) {
  std::string bytes, json, again_bytes, again_json;
  const char *error = "";
  if (!parse(first_json, 0, &bytes, &error)) {
    // Only depth may stop what the printer wrote from parsing.
    if (std::strcmp(error, "json nested too deeply") != 0) __builtin_trap();
    return;
  }
  if (!print(bytes, 0, &json)) __builtin_trap();
  if (!parse(json, 0, &again_bytes)) __builtin_trap();
  if (!print(again_bytes, 0, &again_json)) __builtin_trap();
  if (json != again_json) __builtin_trap();
}

}  // namespace

// The slow-input check's bound: in a google.protobuf.Struct, each "[" or "{"
// of a nested value starts two sub-message writers (a Value and its
// ListValue or Struct), about 980 bytes a level with the arena's growth
// (fuzz/corpus/json/regress-slow-nested-list-in-struct: 78 "[" in 98 bytes,
// 744 bytes per input byte; regress-slow-nested-list-values: 357). The
// nesting limit of 100 bounds a chain, so the cost stays linear; the bound
// is eight times the reader's.
extern "C" const int64_t fuzz_bytes_per_byte = 1024;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > (1u << 20)) return 0;
  const std::string input(reinterpret_cast<const char *>(data), size);
  std::string bytes, json;
  for (uint32_t options : {0u, static_cast<uint32_t>(ZEL_JSON_IGNORE_UNKNOWN)}) {
    if (parse(input, options, &bytes) && print(bytes, 0, &json)) settle(json);
  }
  if (print(input, 0, &json)) settle(json);
  (void)print(input, ZEL_JSON_PROTO_NAMES | ZEL_JSON_ENUMS_AS_NUMBERS | ZEL_JSON_PRINT_DEFAULTS,
              &json);
  return 0;
}
