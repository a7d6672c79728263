// blobgen: encodes the built-in descriptor schema table (descriptor_schema.txt)
// into the blob that src/bootstrap_blob.cpp carries as constant data.
//
//   blobgen INPUT.txt OUTPUT.cpp
//
// The output depends on nothing but the input, so a build can regenerate it
// and compare it byte for byte with the committed file.
//
// Blob layout, a Protocol Buffers message; every text keeps its zero byte
// inside its payload so the loader can point at it in place:
//   1 file name                      6 enum type name    7 its value count
//   3 message type name              8 value name        9 value number
//   4 its field count                5 one field record per field, grouped
//                                      by message type in type order
// A field record: 1 name, 2 number, 3 label (0 optional, 1 required,
// 2 repeated, 3 packed), 4 descriptor type, 5 referenced type (message and
// enum fields), then at most one default: 6 integer or bool, 7 text,
// 8 double (64-bit). Fields 1 to 4 are always written, 6 to 8 only for a
// declared default.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Field {
  std::string name;
  int64_t number = 0;
  int label = 0;
  int type = 0;
  std::string type_name;
  bool has_default = false;
  std::string default_text;
};

struct Message {
  std::string name;
  std::vector<Field> fields;
};

struct Value {
  std::string name;
  int64_t number = 0;
};

struct Enum {
  std::string name;
  std::vector<Value> values;
};

constexpr const char *kTypeNames[] = {
    nullptr,   "double",   "float",    "int64",  "uint64",  "int32",   "fixed64",
    "fixed32", "bool",     "string",   "group",  "message", "bytes",   "uint32",
    "enum",    "sfixed32", "sfixed64", "sint32", "sint64",
};
constexpr const char *kLabelNames[] = {"optional", "required", "repeated", "packed"};

constexpr int kTypeDouble = 1, kTypeFloat = 2, kTypeString = 9, kTypeMessage = 11,
              kTypeEnum = 14;

int find_name(const char *const *names, int count, const std::string &word) {
  for (int i = 0; i < count; ++i)
    if (names[i] != nullptr && word == names[i]) return i;
  return -1;
}

class Encoder {
 public:
  void raw_varint(uint64_t v) {
    while (v > 0x7F) {
      out_.push_back(static_cast<uint8_t>((v & 0x7F) | 0x80));
      v >>= 7;
    }
    out_.push_back(static_cast<uint8_t>(v));
  }
  void key(uint32_t number, uint32_t wire_type) { raw_varint((uint64_t{number} << 3) | wire_type); }
  // Negative numbers go out as their 64-bit two's complement, as int32 does.
  void varint(uint32_t number, int64_t v) {
    key(number, 0);
    raw_varint(static_cast<uint64_t>(v));
  }
  void bytes(uint32_t number, const std::vector<uint8_t> &content) {
    key(number, 2);
    raw_varint(content.size());
    out_.insert(out_.end(), content.begin(), content.end());
  }
  // The text and its terminating zero.
  void text(uint32_t number, const std::string &s) {
    std::vector<uint8_t> content(s.begin(), s.end());
    content.push_back(0);
    bytes(number, content);
  }
  void fixed64(uint32_t number, uint64_t v) {
    key(number, 1);
    for (int i = 0; i < 8; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  const std::vector<uint8_t> &data() const { return out_; }

 private:
  std::vector<uint8_t> out_;
};

[[noreturn]] void fail(const std::string &where, int line, const std::string &what) {
  std::cerr << where << ":" << line << ": " << what << "\n";
  std::exit(1);
}

bool parse_int(const std::string &word, int64_t *out) {
  if (word.empty()) return false;
  size_t used = 0;
  try {
    *out = std::stoll(word, &used, 10);
  } catch (...) {
    return false;
  }
  return used == word.size();
}

std::vector<uint8_t> encode_field(const Field &f) {
  Encoder e;
  e.text(1, f.name);
  e.varint(2, f.number);
  e.varint(3, f.label);
  e.varint(4, f.type);
  if (f.type == kTypeMessage || f.type == kTypeEnum) e.text(5, f.type_name);
  if (f.has_default) {
    if (f.type == kTypeDouble || f.type == kTypeFloat) {
      double d = std::strtod(f.default_text.c_str(), nullptr);
      uint64_t bits;
      std::memcpy(&bits, &d, 8);
      e.fixed64(8, bits);
    } else if (f.type == kTypeString || f.type == kTypeEnum) {
      e.text(7, f.default_text);
    } else {
      int64_t v = 0;
      parse_int(f.default_text, &v);
      e.varint(6, v);
    }
  }
  return e.data();
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::cerr << "usage: blobgen INPUT.txt OUTPUT.cpp\n";
    return 2;
  }
  const std::string input = argv[1];
  std::ifstream in(input);
  if (!in) fail(input, 0, "cannot open");

  std::string file_name;
  std::vector<Enum> enums;
  std::vector<Message> messages;
  enum { NONE, IN_ENUM, IN_MESSAGE } block = NONE;

  std::string line;
  for (int line_no = 1; std::getline(in, line); ++line_no) {
    if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;
    const bool indented = line[0] == ' ' || line[0] == '\t';

    if (!indented) {
      if (w.size() != 2) fail(input, line_no, "expected: file|enum|message NAME");
      if (w[0] == "file") {
        file_name = w[1];
        block = NONE;
      } else if (w[0] == "enum") {
        enums.push_back(Enum{w[1], {}});
        block = IN_ENUM;
      } else if (w[0] == "message") {
        messages.push_back(Message{w[1], {}});
        block = IN_MESSAGE;
      } else {
        fail(input, line_no, "unknown keyword " + w[0]);
      }
      continue;
    }

    if (block == IN_ENUM) {
      Value v;
      if (w.size() != 2 || !parse_int(w[1], &v.number)) fail(input, line_no, "expected: NAME NUMBER");
      v.name = w[0];
      enums.back().values.push_back(v);
    } else if (block == IN_MESSAGE) {
      if (w.size() < 4) fail(input, line_no, "expected: NAME NUMBER LABEL TYPE ...");
      Field f;
      f.name = w[0];
      if (!parse_int(w[1], &f.number)) fail(input, line_no, "bad field number " + w[1]);
      f.label = find_name(kLabelNames, 4, w[2]);
      if (f.label < 0) fail(input, line_no, "bad label " + w[2]);
      f.type = find_name(kTypeNames, 19, w[3]);
      if (f.type < 0) fail(input, line_no, "bad type " + w[3]);
      size_t next = 4;
      if (f.type == kTypeMessage || f.type == kTypeEnum) {
        if (w.size() <= next) fail(input, line_no, "message and enum fields name their type");
        f.type_name = w[next++];
      }
      if (next < w.size()) {
        if (w[next] != "=" || next + 2 != w.size()) fail(input, line_no, "expected: = DEFAULT");
        f.has_default = true;
        f.default_text = w[next + 1];
        int64_t ignored;
        const bool textual = f.type == kTypeString || f.type == kTypeEnum ||
                             f.type == kTypeDouble || f.type == kTypeFloat;
        if (!textual && !parse_int(f.default_text, &ignored))
          fail(input, line_no, "integer default expected");
      }
      messages.back().fields.push_back(f);
    } else {
      fail(input, line_no, "value or field outside an enum or message");
    }
  }
  if (file_name.empty()) fail(input, 0, "no file name");

  Encoder blob;
  blob.text(1, file_name);
  for (const Enum &en : enums) {
    blob.text(6, en.name);
    blob.varint(7, static_cast<int64_t>(en.values.size()));
  }
  for (const Enum &en : enums) {
    for (const Value &v : en.values) {
      blob.text(8, v.name);
      blob.varint(9, v.number);
    }
  }
  for (const Message &m : messages) {
    blob.text(3, m.name);
    blob.varint(4, static_cast<int64_t>(m.fields.size()));
  }
  for (const Message &m : messages)
    for (const Field &f : m.fields) blob.bytes(5, encode_field(f));

  size_t value_count = 0, field_count = 0;
  for (const Enum &en : enums) value_count += en.values.size();
  for (const Message &m : messages) field_count += m.fields.size();

  std::ostringstream text;
  const auto &data = blob.data();
  text << "// Generated by tools/blobgen from tools/descriptor_schema.txt: do not edit.\n"
       << "// " << enums.size() << " enum types with " << value_count << " values, "
       << messages.size() << " message types with " << field_count << " fields.\n"
       << "#include \"bootstrap.h\"\n\n"
       << "const uint8_t zel_descriptor[" << data.size() << "] = {\n";
  for (size_t i = 0; i < data.size(); i += 12) {
    text << "   ";
    for (size_t j = i; j < data.size() && j < i + 12; ++j) {
      char cell[8];
      std::snprintf(cell, sizeof cell, " 0x%02x,", data[j]);
      text << cell;
    }
    text << "\n";
  }
  text << "};\n"
       << "const int32_t zel_descriptor_size = " << data.size() << ";\n";

  std::ofstream out(argv[2], std::ios::binary);
  out << text.str();
  if (!out.flush()) fail(argv[2], 0, "cannot write");
  return 0;
}
