// Fuzz target, structure-aware: the input bytes steer the building of a
// random valid schema and of a random message of it, both made with
// libprotobuf (the reference implementation): one to three files in
// dependency order, proto2 and proto3, message and enum graphs with nesting
// and recursion, extensions, enum aliases, defaults of every kind, oneofs,
// proto3 optional, packed and unpacked repeated fields and maps. The
// reference's DescriptorPool checks the schema (an input it rejects is
// dropped); its DynamicMessage, filled from the input, is serialized, once or
// twice in a row. zel then registers the set and must read back what the
// reference parses from those bytes, value by value, with its reader and with
// patterns; zel's writer writes the reference's message back, and pattern
// pack the record unpacked from it, and the reference must parse the same
// values. zel_rmessage_json must print the reference's JSON byte for byte
// (extensions aside, which its printer leaves out), and what
// zel_wmessage_json makes of that JSON must parse to the same values. Where the two differ by design (the README's "Wire compatibility"
// table) the difference is named in kDeliberate and skipped; any other
// difference prints the field's path and aborts. SCHEMA_FUZZ_VERBOSE=1 prints the schema and the message.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/message.h>
#include <google/protobuf/unknown_field_set.h>
#include <google/protobuf/util/json_util.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "zel.h"

// The bytes zel was given for the input (the set and the message), which the
// slow-input check holds its memory bound to.
extern "C" {
size_t fuzz_fed_bytes = 0;
}

namespace {

namespace pb = google::protobuf;
using FD = pb::FieldDescriptor;

// ---- the deliberate differences ----

// What zel does on purpose unlike the reference; each is skipped where it
// applies (see the function named), and nowhere else.
enum Deliberate {
  ONEOF_MEMBERS_PLAIN,   // check_record: a member the reference cleared is in its pattern slot
  SUBMESSAGE_LAST_WINS,  // expected_slice_sub: a pattern slot holds a sub-message's last occurrence
  MAP_DUPLICATE_KEYS,    // check_map: entries with equal keys are all kept; the reference keeps the last
  DEFAULT_NOT_WRITTEN,   // compare: an optional value equal to its default is not written (equals_default)
  REQUIRED_PACKED,       // compare: pattern pack writes a required field even when it was absent
  EXTENSION_NUMBER_TAKEN,  // fields_of: a later extension of a number already taken is not registered
  N_DELIBERATE
};
const char *const kDeliberate[N_DELIBERATE] = {
    "oneofs in patterns: members are plain slots; a member the reference cleared by a later one stays set",
    "a singular sub-message sent twice: a pattern slot holds the last occurrence; the reference merges them",
    "maps: read as repeated entries in wire order; duplicate keys are all kept",
    ("defaults: the writer leaves out an optional enum, real or bytes equal to its default, pattern pack any "
     "optional value equal to its default, so the reference sees it absent (with the same value)"),
    ("required fields are not enforced: pattern pack writes a required field from its slot, absent or not "
     "(a record holds a value, not an absence), so the reference sees the default present"),
    ("extensions: a later extension of a number that an earlier file took for the same message is not "
     "registered; the number reads as the first, as in the reference, which also keeps the later name"),
};
// Also deliberate and needing no skip here: required fields are not
// enforced (both sides parse partially); integers read as sent (int_bits
// models it); unknown fields and groups (never generated).

uint64_t g_skipped[N_DELIBERATE];
// Notes a skip (SCHEMA_FUZZ_VERBOSE=1 prints the counts per input); true.
bool skip(Deliberate why) {
  ++g_skipped[why];
  return true;
}
void print_skips() {
  for (int d = 0; d < N_DELIBERATE; ++d)
    if (g_skipped[d]) std::fprintf(stderr, "schema_fuzz: skipped %llu times: %s\n",
                                   static_cast<unsigned long long>(g_skipped[d]), kDeliberate[d]);
}

// Text then a number; appended, as operator+ on a literal makes g++ 12 report
// a false -Wrestrict.
template <class T>
std::string numbered(const char *text, T number) {
  std::string out(text);
  out += std::to_string(number);
  return out;
}

[[noreturn]] void mismatch(const std::string &path, const std::string &what) {
  std::fprintf(stderr, "schema_fuzz: %s: %s\n", path.c_str(), what.c_str());
  std::abort();
}
void expect(bool ok, const std::string &path, const std::string &what) {
  if (!ok) mismatch(path, what);
}

// ---- the input as a source of choices ----

// Hands out the input's bytes as choices; past the end every number is 0 and
// every chance false, so that whatever the input, building ends soon.
class Choices {
 public:
  Choices(const uint8_t *data, size_t size) : p_(data), end_(data + size) {}
  uint8_t byte() { return p_ < end_ ? *p_++ : 0; }
  // 0 .. n - 1 (n > 0).
  uint32_t below(uint32_t n) {
    uint32_t v = byte();
    if (n > 256) v |= uint32_t{byte()} << 8;
    if (n > 65536) v |= uint32_t{byte()} << 16 | uint32_t{byte()} << 24;
    return v % n;
  }
  // True with probability about k / 256.
  bool chance(int k) { return p_ < end_ && *p_++ < k; }
  uint32_t u32() { return below(65537) | uint32_t{byte()} << 16 | uint32_t{byte()} << 24; }
  uint64_t u64() { return uint64_t{u32()} << 32 | u32(); }

 private:
  const uint8_t *p_;
  const uint8_t *end_;
};

// ---- the random schema ----

struct TypeRef {
  std::string full;  // full name, without the leading dot
  int file;
  bool proto3;
  pb::DescriptorProto *proto;
  std::map<int, int> extension_numbers;  // taken in its range -> the file of the first taker
};
struct EnumRef {
  std::string full;
  int file;
  bool proto3;
  std::vector<std::string> names;
  bool zero_first;  // its first value is 0, as a map's value type needs
};

constexpr int kExtensionStart = 1000, kExtensionEnd = 2000;  // [start, end)

struct Schema {
  std::vector<pb::FileDescriptorProto> files;
  std::vector<TypeRef> types;
  std::vector<EnumRef> enums;
  int counter = 0;  // makes every type, enum, extension and oneof name unique
};

// The text protoc writes for a bytes default: C escapes, octal for the rest.
std::string c_escape(const std::string &bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '"': out += "\\\""; break;
      case '\'': out += "\\'"; break;
      case '\\': out += "\\\\"; break;
      default:
        if (c >= 0x20 && c < 0x7F) {
          out += static_cast<char>(c);
        } else {
          char octal[5];
          std::snprintf(octal, sizeof octal, "\\%03o", c);
          out += octal;
        }
    }
  }
  return out;
}

int64_t pick_signed(Choices &in, int bits) {
  switch (in.byte() % 8) {
    case 0: return 0;
    case 1: return 1;
    case 2: return -1;
    case 3: return bits == 32 ? INT32_MIN : INT64_MIN;
    case 4: return bits == 32 ? INT32_MAX : INT64_MAX;
    case 5: return static_cast<int8_t>(in.byte());
    default: return bits == 32 ? static_cast<int32_t>(in.u32()) : static_cast<int64_t>(in.u64());
  }
}
uint64_t pick_unsigned(Choices &in, int bits) {
  switch (in.byte() % 6) {
    case 0: return 0;
    case 1: return 1;
    case 2: return bits == 32 ? UINT32_MAX : UINT64_MAX;
    case 3: return in.byte();
    default: return bits == 32 ? in.u32() : in.u64();
  }
}
double pick_real(Choices &in) {
  switch (in.byte() % 10) {
    case 0: return 0.0;
    case 1: return -0.0;
    case 2: return INFINITY;
    case 3: return -INFINITY;
    case 4: return NAN;
    case 5: return 1.5;
    case 6: return 5e-324;
    case 7: return -static_cast<double>(in.byte()) / 8;
    default: {
      uint64_t bits = in.u64();
      double d;
      std::memcpy(&d, &bits, sizeof d);
      return d;
    }
  }
}
// Text of ASCII characters (valid UTF-8, as proto3 strings must be), NUL included.
std::string pick_text(Choices &in) {
  std::string s(in.chance(16) ? 20 + in.below(200) : in.below(8), '\0');
  for (char &c : s) c = static_cast<char>(in.byte() & 0x7F);
  return s;
}
std::string pick_bytes(Choices &in) {
  std::string s(in.chance(16) ? 20 + in.below(200) : in.below(8), '\0');
  for (char &c : s) c = static_cast<char>(in.byte());
  return s;
}

// A default as protoc spells it in default_value, for a singular field.
std::string default_text(Choices &in, FD::Type type, const EnumRef *e) {
  char text[64];
  switch (type) {
    case FD::TYPE_INT32: case FD::TYPE_SINT32: case FD::TYPE_SFIXED32:
      return std::to_string(pick_signed(in, 32));
    case FD::TYPE_INT64: case FD::TYPE_SINT64: case FD::TYPE_SFIXED64:
      return std::to_string(pick_signed(in, 64));
    case FD::TYPE_UINT32: case FD::TYPE_FIXED32:
      return std::to_string(pick_unsigned(in, 32));
    case FD::TYPE_UINT64: case FD::TYPE_FIXED64:
      return std::to_string(pick_unsigned(in, 64));
    case FD::TYPE_BOOL: return in.chance(128) ? "true" : "false";
    case FD::TYPE_FLOAT: case FD::TYPE_DOUBLE: {
      const double d = pick_real(in);
      if (std::isnan(d)) return "nan";
      if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
      if (type == FD::TYPE_FLOAT) {
        const float f = static_cast<float>(d);
        if (std::isinf(f)) return f > 0 ? "inf" : "-inf";
        std::snprintf(text, sizeof text, "%.9g", static_cast<double>(f));
      } else {
        std::snprintf(text, sizeof text, "%.17g", d);
      }
      return text;
    }
    case FD::TYPE_STRING: return pick_text(in);  // not escaped in a descriptor
    case FD::TYPE_BYTES: return c_escape(pick_bytes(in));
    case FD::TYPE_ENUM: return e->names[in.below(static_cast<uint32_t>(e->names.size()))];
    default: return "";
  }
}

bool packable(FD::Type type) {
  return type != FD::TYPE_STRING && type != FD::TYPE_BYTES && type != FD::TYPE_MESSAGE &&
         type != FD::TYPE_GROUP;
}

// A field number outside the extension range and the reserved 19000-19999.
int pick_number(Choices &in, const std::set<int> &used) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    int n;
    switch (in.byte() % 8) {
      case 0: n = 536870911; break;
      case 1: n = kExtensionEnd + static_cast<int>(in.u32() % (536870911u - kExtensionEnd)); break;
      case 2: n = 16 + static_cast<int>(in.below(2048 - 16)); break;
      default: n = 1 + static_cast<int>(in.below(15)); break;
    }
    if (n >= kExtensionStart && n < kExtensionEnd) n = 1 + (n - kExtensionStart) % (kExtensionStart - 1);
    if (n >= 19000 && n <= 19999) n += 1000;
    if (!used.count(n)) return n;
  }
  for (int n = 1;; ++n)
    if (!used.count(n) && n < kExtensionStart) return n;
}

// The enums a field of a file may use: proto3 messages take proto3 enums only.
std::vector<const EnumRef *> usable_enums(const Schema &s, int file, bool proto3) {
  std::vector<const EnumRef *> out;
  for (const EnumRef &e : s.enums)
    if (e.file <= file && (!proto3 || e.proto3)) out.push_back(&e);
  return out;
}

// Sets type (and type_name) of a field or map value; no groups, no maps.
void pick_type(Choices &in, Schema &s, int file, bool proto3, pb::FieldDescriptorProto *f,
               const EnumRef **enum_out) {
  *enum_out = nullptr;
  int t = 1 + static_cast<int>(in.below(18));
  if (t == FD::TYPE_GROUP) t = FD::TYPE_STRING;
  if (t == FD::TYPE_ENUM) {
    std::vector<const EnumRef *> enums = usable_enums(s, file, proto3);
    if (enums.empty()) {
      t = FD::TYPE_SINT32;
    } else {
      *enum_out = enums[in.below(static_cast<uint32_t>(enums.size()))];
      f->set_type_name("." + (*enum_out)->full);
    }
  }
  if (t == FD::TYPE_MESSAGE) {
    std::vector<const TypeRef *> types;
    for (const TypeRef &m : s.types)
      if (m.file <= file) types.push_back(&m);
    f->set_type_name("." + types[in.below(static_cast<uint32_t>(types.size()))]->full);
  }
  f->set_type(static_cast<pb::FieldDescriptorProto::Type>(t));
}

void declare_enum(Choices &in, Schema &s, int file, bool proto3, const std::string &scope,
                  pb::EnumDescriptorProto *e) {
  const std::string name = numbered("E", s.counter++);
  e->set_name(name);
  EnumRef ref{scope.empty() ? name : scope + "." + name, file, proto3, {}, false};
  std::vector<int> numbers;
  const int count = 1 + static_cast<int>(in.below(4));
  for (int i = 0; i < count; ++i) {
    pb::EnumValueDescriptorProto *v = e->add_value();
    v->set_name(name + numbered("_V", i));
    int number;
    if (i == 0 && proto3) {
      number = 0;
    } else if (i > 0 && in.chance(48)) {
      number = numbers[in.below(static_cast<uint32_t>(numbers.size()))];  // an alias
      e->mutable_options()->set_allow_alias(true);
    } else {
      number = static_cast<int>(pick_signed(in, 32));
      for (int n : numbers)
        if (n == number) number = static_cast<int>(in.below(1000)) + 1000 * i;
      for (int n : numbers)
        if (n == number) e->mutable_options()->set_allow_alias(true);
    }
    v->set_number(number);
    if (i == 0) ref.zero_first = number == 0;
    numbers.push_back(number);
    ref.names.push_back(v->name());
  }
  s.enums.push_back(ref);
}

void declare_message(Choices &in, Schema &s, int file, bool proto3, const std::string &scope,
                     pb::DescriptorProto *m, int depth) {
  const std::string name = numbered("M", s.counter++);
  m->set_name(name);
  const std::string full = scope.empty() ? name : scope + "." + name;
  if (!proto3 && in.chance(96)) {
    pb::DescriptorProto::ExtensionRange *range = m->add_extension_range();
    range->set_start(kExtensionStart);
    range->set_end(kExtensionEnd);
  }
  s.types.push_back(TypeRef{full, file, proto3, m, {}});
  const int enums = static_cast<int>(in.below(depth == 0 ? 2 : 1) + (in.chance(32) ? 1 : 0));
  for (int i = 0; i < enums; ++i) declare_enum(in, s, file, proto3, full, m->add_enum_type());
  if (depth < 2) {
    const int nested = in.chance(80) ? 1 + static_cast<int>(in.below(2)) : 0;
    for (int i = 0; i < nested; ++i) declare_message(in, s, file, proto3, full, m->add_nested_type(), depth + 1);
  }
}

void add_default(Choices &in, bool proto3, pb::FieldDescriptorProto *f, const EnumRef *e) {
  if (proto3 || f->label() == pb::FieldDescriptorProto::LABEL_REPEATED ||
      f->type() == pb::FieldDescriptorProto::TYPE_MESSAGE || !in.chance(80))
    return;
  f->set_default_value(default_text(in, static_cast<FD::Type>(f->type()), e));
}

void add_packed(Choices &in, bool proto3, pb::FieldDescriptorProto *f) {
  if (f->label() != pb::FieldDescriptorProto::LABEL_REPEATED || !packable(static_cast<FD::Type>(f->type())))
    return;
  if (proto3 ? in.chance(48) : in.chance(128)) f->mutable_options()->set_packed(proto3 ? in.chance(64) : true);
}

// The fields of one message: scalars, references, maps, then oneofs over runs
// of consecutive singular fields and proto3 optional fields last.
void fill_fields(Choices &in, Schema &s, TypeRef &type) {
  pb::DescriptorProto *m = type.proto;
  const bool proto3 = type.proto3;
  std::set<int> used;
  const int count = static_cast<int>(in.below(9));
  std::vector<pb::FieldDescriptorProto> fields;
  for (int j = 0; j < count; ++j) {
    pb::FieldDescriptorProto f;
    f.set_number(pick_number(in, used));
    used.insert(f.number());
    if (in.chance(24)) {  // a map
      const std::string field = numbered("m", j);
      const std::string entry_name = numbered("M", j) + "Entry";
      pb::DescriptorProto *entry = m->add_nested_type();
      entry->set_name(entry_name);
      entry->mutable_options()->set_map_entry(true);
      static const pb::FieldDescriptorProto::Type kKeys[] = {
          pb::FieldDescriptorProto::TYPE_INT32,    pb::FieldDescriptorProto::TYPE_INT64,
          pb::FieldDescriptorProto::TYPE_UINT32,   pb::FieldDescriptorProto::TYPE_UINT64,
          pb::FieldDescriptorProto::TYPE_SINT32,   pb::FieldDescriptorProto::TYPE_SINT64,
          pb::FieldDescriptorProto::TYPE_FIXED32,  pb::FieldDescriptorProto::TYPE_FIXED64,
          pb::FieldDescriptorProto::TYPE_SFIXED32, pb::FieldDescriptorProto::TYPE_SFIXED64,
          pb::FieldDescriptorProto::TYPE_BOOL,     pb::FieldDescriptorProto::TYPE_STRING};
      pb::FieldDescriptorProto *key = entry->add_field();
      key->set_name("key");
      key->set_number(1);
      key->set_label(pb::FieldDescriptorProto::LABEL_OPTIONAL);
      key->set_type(kKeys[in.below(12)]);
      pb::FieldDescriptorProto *value = entry->add_field();
      value->set_name("value");
      value->set_number(2);
      value->set_label(pb::FieldDescriptorProto::LABEL_OPTIONAL);
      const EnumRef *e = nullptr;
      pick_type(in, s, type.file, proto3, value, &e);
      if (e && !e->zero_first) {
        value->clear_type_name();
        value->set_type(pb::FieldDescriptorProto::TYPE_INT32);
      }
      f.set_name(field);
      f.set_label(pb::FieldDescriptorProto::LABEL_REPEATED);
      f.set_type(pb::FieldDescriptorProto::TYPE_MESSAGE);
      f.set_type_name("." + type.full + "." + entry_name);
      fields.push_back(f);
      continue;
    }
    f.set_name(numbered("f", j));
    const EnumRef *e = nullptr;
    pick_type(in, s, type.file, proto3, &f, &e);
    const uint8_t label = in.byte();
    if (label < 80) {
      f.set_label(pb::FieldDescriptorProto::LABEL_REPEATED);
    } else if (!proto3 && label < 100) {
      f.set_label(pb::FieldDescriptorProto::LABEL_REQUIRED);
    } else {
      f.set_label(pb::FieldDescriptorProto::LABEL_OPTIONAL);
      if (proto3 && label < 120) f.set_proto3_optional(true);
    }
    add_default(in, proto3, &f, e);
    add_packed(in, proto3, &f);
    fields.push_back(f);
  }
  int oneofs = 0;
  for (size_t i = 0; i < fields.size();) {
    auto eligible = [&](size_t k) {
      return k < fields.size() && fields[k].label() == pb::FieldDescriptorProto::LABEL_OPTIONAL &&
             !fields[k].proto3_optional();
    };
    if (!eligible(i) || !in.chance(64)) {
      ++i;
      continue;
    }
    m->add_oneof_decl()->set_name(numbered("o", s.counter++));
    const size_t run = 1 + in.below(3);
    for (size_t k = 0; k < run && eligible(i); ++k, ++i) fields[i].set_oneof_index(oneofs);
    ++oneofs;
  }
  for (pb::FieldDescriptorProto &f : fields) {
    if (f.proto3_optional()) {
      f.set_oneof_index(m->oneof_decl_size());
      m->add_oneof_decl()->set_name("_" + f.name());
    }
    *m->add_field() = f;
  }
}

// Extensions of a proto2 file, at file scope or in a message of it.
void add_extensions(Choices &in, Schema &s, int file) {
  const int count = static_cast<int>(in.below(4));
  for (int i = 0; i < count; ++i) {
    std::vector<TypeRef *> extendable;
    for (TypeRef &t : s.types)
      if (t.file <= file && t.proto->extension_range_size() > 0) extendable.push_back(&t);
    if (extendable.empty()) return;
    TypeRef *target = extendable[in.below(static_cast<uint32_t>(extendable.size()))];
    int number = kExtensionStart + static_cast<int>(in.below(kExtensionEnd - kExtensionStart));
    // A number an earlier file took for the same message: the reference
    // keeps the first extension (and only warns), so the later one is
    // never set and must read absent.
    int reused = 0;
    for (const auto &[taken, taker] : target->extension_numbers)
      if (taker < file) reused = taken;
    if (reused && in.chance(40)) {
      number = reused;
    } else {
      while (target->extension_numbers.count(number)) number = number + 1 < kExtensionEnd ? number + 1 : kExtensionStart;
      target->extension_numbers[number] = file;
    }
    pb::FieldDescriptorProto *x;
    std::vector<TypeRef *> scopes;
    for (TypeRef &t : s.types)
      if (t.file == file) scopes.push_back(&t);
    if (!scopes.empty() && in.chance(96))
      x = scopes[in.below(static_cast<uint32_t>(scopes.size()))]->proto->add_extension();
    else
      x = s.files[file].add_extension();
    x->set_name(numbered("x", s.counter++));
    x->set_number(number);
    x->set_extendee("." + target->full);
    const EnumRef *e = nullptr;
    pick_type(in, s, file, false, x, &e);
    x->set_label(in.chance(80) ? pb::FieldDescriptorProto::LABEL_REPEATED : pb::FieldDescriptorProto::LABEL_OPTIONAL);
    add_default(in, false, x, e);
    add_packed(in, false, x);
  }
}

void build_schema(Choices &in, Schema &s) {
  const int files = 1 + static_cast<int>(in.below(3));
  s.files.resize(files);
  for (int i = 0; i < files; ++i) {
    pb::FileDescriptorProto &file = s.files[i];
    const bool proto3 = in.chance(96);
    file.set_name(numbered("z", i) + ".proto");
    const uint8_t package = in.byte() % 4;
    const std::string name = package == 0 ? "" : package == 1 ? numbered("p", i) : numbered("q.r", i);
    if (!name.empty()) file.set_package(name);
    if (proto3) file.set_syntax("proto3");
    for (int j = 0; j < i; ++j) file.add_dependency(s.files[j].name());
    const int enums = static_cast<int>(in.below(3));
    for (int k = 0; k < enums; ++k) declare_enum(in, s, i, proto3, name, file.add_enum_type());
    const int messages = 1 + static_cast<int>(in.below(3));
    for (int k = 0; k < messages; ++k) declare_message(in, s, i, proto3, name, file.add_message_type(), 0);
  }
  // Fields once every type of every file is declared (references only go to
  // the same or an earlier file, which the later ones import).
  for (TypeRef &t : s.types) fill_fields(in, s, t);
  for (int i = 0; i < files; ++i)
    if (s.files[i].syntax() != "proto3") add_extensions(in, s, i);
}

class Silent : public pb::DescriptorPool::ErrorCollector {
 public:
  void AddError(const std::string &, const std::string &, const pb::Message *, ErrorLocation,
                const std::string &message) override {
    if (std::getenv("SCHEMA_FUZZ_VERBOSE")) std::fprintf(stderr, "schema_fuzz: rejected: %s\n", message.c_str());
  }
  void AddWarning(const std::string &, const std::string &, const pb::Message *, ErrorLocation,
                  const std::string &message) override {
    if (std::getenv("SCHEMA_FUZZ_VERBOSE")) std::fprintf(stderr, "schema_fuzz: warning: %s\n", message.c_str());
  }
};

// ---- the schema seen from both sides ----

// Every extension the input's files declare, in declaration order, also
// those whose number an earlier one took (which the pool does not index).
std::vector<const FD *> g_extensions;

void collect_extensions(const pb::Descriptor *d) {
  for (int i = 0; i < d->extension_count(); ++i) g_extensions.push_back(d->extension(i));
  for (int i = 0; i < d->nested_type_count(); ++i) collect_extensions(d->nested_type(i));
}
void collect_extensions(const pb::FileDescriptor *file) {
  for (int i = 0; i < file->extension_count(); ++i) g_extensions.push_back(file->extension(i));
  for (int i = 0; i < file->message_type_count(); ++i) collect_extensions(file->message_type(i));
}

// Is f an extension whose number an earlier extension of the type took? The
// reference never holds a value for it, and its reflection must not be asked.
bool shadowed(const FD *f) {
  return f->is_extension() && f->file()->pool()->FindExtensionByNumber(f->containing_type(), f->number()) != f;
}

// Every field of the type, then its extensions, by number.
std::vector<const FD *> fields_of(const pb::Descriptor *d) {
  std::vector<const FD *> fields;
  for (int i = 0; i < d->field_count(); ++i) fields.push_back(d->field(i));
  std::vector<const FD *> extensions;
  for (const FD *x : g_extensions)
    if (x->containing_type() == d && !shadowed(x)) extensions.push_back(x);
  std::stable_sort(extensions.begin(), extensions.end(),
                   [](const FD *a, const FD *b) { return a->number() < b->number(); });
  fields.insert(fields.end(), extensions.begin(), extensions.end());
  return fields;
}

// zel names an extension by its scope-qualified name.
std::string key_of(const FD *f) { return f->is_extension() ? f->full_name() : f->name(); }

int32_t zel_code(const FD *f) {
  int32_t code = 0;
  switch (f->type()) {
    case FD::TYPE_DOUBLE: case FD::TYPE_FLOAT: code = ZEL_TYPE_REAL; break;
    case FD::TYPE_INT64: case FD::TYPE_SINT64: code = ZEL_TYPE_INT64; break;
    case FD::TYPE_UINT64: case FD::TYPE_UINT32: code = ZEL_TYPE_UINT; break;
    case FD::TYPE_INT32: case FD::TYPE_SINT32: code = ZEL_TYPE_INT; break;
    case FD::TYPE_FIXED64: case FD::TYPE_SFIXED64: code = ZEL_TYPE_FIXED64; break;
    case FD::TYPE_FIXED32: case FD::TYPE_SFIXED32: code = ZEL_TYPE_FIXED32; break;
    case FD::TYPE_BOOL: code = ZEL_TYPE_BOOL; break;
    case FD::TYPE_STRING: code = ZEL_TYPE_STRING; break;
    case FD::TYPE_MESSAGE: code = ZEL_TYPE_MESSAGE; break;
    case FD::TYPE_BYTES: code = ZEL_TYPE_BYTES; break;
    case FD::TYPE_ENUM: code = ZEL_TYPE_ENUM; break;
    case FD::TYPE_GROUP: return 0;
  }
  return f->is_repeated() ? code | ZEL_TYPE_REPEATED : code;
}

// Is f a member of a oneof that another member holds? The reference keeps
// only the last member sent, so f may have been sent all the same.
bool cleared_member(const pb::Message &m, const FD *f) {
  const pb::OneofDescriptor *oneof = f->containing_oneof();
  return oneof && !oneof->is_synthetic() && m.GetReflection()->HasOneof(m, oneof) &&
         !m.GetReflection()->HasField(m, f);
}

std::string hex64(uint64_t v) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(v));
  return text;
}
std::string real_text(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}
std::string quoted(const char *p, size_t n) {
  std::string out = "\"";
  out += c_escape(std::string(p, n));
  out += '"';
  return out;
}
std::string quoted(const std::string &s) { return quoted(s.data(), s.size()); }

// Bit for bit (so -0.0 differs from 0.0); any NaN equals any NaN.
bool same_real(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The 64 bits zel reads for an integer, boolean or enum value the reference
// sent (i < 0: the singular value, or its default when absent): integers as
// sent, so negative int32 and sint32 values are sign-extended (the reference
// sends an int32 in 10 bytes), sfixed32 has hi 0, a bool is 0 or 1.
uint64_t int_bits(const pb::Message &m, const FD *f, int i) {
  const pb::Reflection *r = m.GetReflection();
  switch (f->cpp_type()) {
    case FD::CPPTYPE_INT32: {
      const int32_t v = i < 0 ? r->GetInt32(m, f) : r->GetRepeatedInt32(m, f, i);
      if (f->type() == FD::TYPE_SFIXED32) return static_cast<uint32_t>(v);
      return static_cast<uint64_t>(static_cast<int64_t>(v));
    }
    case FD::CPPTYPE_INT64: return static_cast<uint64_t>(i < 0 ? r->GetInt64(m, f) : r->GetRepeatedInt64(m, f, i));
    case FD::CPPTYPE_UINT32: return i < 0 ? r->GetUInt32(m, f) : r->GetRepeatedUInt32(m, f, i);
    case FD::CPPTYPE_UINT64: return i < 0 ? r->GetUInt64(m, f) : r->GetRepeatedUInt64(m, f, i);
    case FD::CPPTYPE_BOOL: return (i < 0 ? r->GetBool(m, f) : r->GetRepeatedBool(m, f, i)) ? 1 : 0;
    case FD::CPPTYPE_ENUM: {
      const int v = i < 0 ? r->GetEnumValue(m, f) : r->GetRepeatedEnumValue(m, f, i);
      return static_cast<uint64_t>(static_cast<int64_t>(v));
    }
    default: return 0;
  }
}
double real_value(const pb::Message &m, const FD *f, int i) {
  const pb::Reflection *r = m.GetReflection();
  if (f->cpp_type() == FD::CPPTYPE_FLOAT) return i < 0 ? r->GetFloat(m, f) : r->GetRepeatedFloat(m, f, i);
  return i < 0 ? r->GetDouble(m, f) : r->GetRepeatedDouble(m, f, i);
}
std::string string_value(const pb::Message &m, const FD *f, int i) {
  const pb::Reflection *r = m.GetReflection();
  return i < 0 ? r->GetString(m, f) : r->GetRepeatedString(m, f, i);
}
const pb::Message &message_value(const pb::Message &m, const FD *f, int i) {
  const pb::Reflection *r = m.GetReflection();
  return i < 0 ? r->GetMessage(m, f) : r->GetRepeatedMessage(m, f, i);
}
// The name the reference gives the enum value of (m, f, i); null for a
// number the enum does not name.
const pb::EnumValueDescriptor *enum_value(const pb::Message &m, const FD *f, int i) {
  const pb::Reflection *r = m.GetReflection();
  if (i < 0 && !r->HasField(m, f)) return f->default_value_enum();
  const int number = i < 0 ? r->GetEnumValue(m, f) : r->GetRepeatedEnumValue(m, f, i);
  return f->enum_type()->FindValueByNumber(number);
}

// A map key as comparable text, from the reference's entry or zel's.
std::string key_text(const pb::Message &entry) {
  const FD *key = entry.GetDescriptor()->map_key();
  if (key->cpp_type() == FD::CPPTYPE_STRING) {
    std::string out = "s";
    out += entry.GetReflection()->GetString(entry, key);
    return out;
  }
  return hex64(int_bits(entry, key, -1));
}
std::string key_text(zel_rmessage *entry, const FD *key) {
  if (key->cpp_type() == FD::CPPTYPE_STRING) {
    int32_t length = 0;
    const char *text = zel_rmessage_string(entry, "key", 0, &length);
    std::string out = "s";
    if (text) out.append(text, length);
    return out;
  }
  uint32_t hi = 0;
  const uint32_t low = zel_rmessage_integer(entry, "key", 0, &hi);
  return hex64(uint64_t{hi} << 32 | low);
}

// ---- registration ----

void check_schema_type(zel_registry *r, const pb::Descriptor *d) {
  const std::string name = d->full_name();
  expect(zel_type(r, name.c_str(), nullptr, nullptr) == -1, name, "type not registered");
  for (const FD *x : g_extensions) {
    if (x->containing_type() != d || !shadowed(x) || !skip(EXTENSION_NUMBER_TAKEN)) continue;
    expect(zel_type(r, name.c_str(), x->full_name().c_str(), nullptr) == 0, name + "." + x->full_name(),
           "registered, though an earlier extension took its number");
  }
  for (const FD *f : fields_of(d)) {
    const std::string key = key_of(f);
    const char *ref = nullptr;
    const int32_t code = zel_type(r, name.c_str(), key.c_str(), &ref);
    expect(code == zel_code(f), name + "." + key,
           numbered("type code ", code) + numbered(", expected ", zel_code(f)));
    std::string want;
    if (f->type() == FD::TYPE_MESSAGE) want = f->message_type()->full_name();
    if (f->type() == FD::TYPE_ENUM) want = f->enum_type()->full_name();
    if (!want.empty())
      expect(ref && want == ref, name + "." + key,
             std::string("refers to ") + (ref ? ref : "(none)") + ", expected " + want);
  }
  for (int i = 0; i < d->enum_type_count(); ++i) {
    const pb::EnumDescriptor *e = d->enum_type(i);
    for (int k = 0; k < e->value_count(); ++k) {
      const int32_t id = zel_enum_id(r, e->full_name().c_str(), e->value(k)->name().c_str());
      expect(id == e->value(k)->number(), e->value(k)->full_name(),
             numbered("enum id ", id) + numbered(", expected ", e->value(k)->number()));
    }
  }
  for (int i = 0; i < d->nested_type_count(); ++i) check_schema_type(r, d->nested_type(i));
}

void check_schema(zel_registry *r, const pb::FileDescriptor *file) {
  for (int i = 0; i < file->message_type_count(); ++i) check_schema_type(r, file->message_type(i));
  for (int i = 0; i < file->enum_type_count(); ++i) {
    const pb::EnumDescriptor *e = file->enum_type(i);
    for (int k = 0; k < e->value_count(); ++k) {
      const int32_t id = zel_enum_id(r, e->full_name().c_str(), e->value(k)->name().c_str());
      expect(id == e->value(k)->number(), e->value(k)->full_name(),
             numbered("enum id ", id) + numbered(", expected ", e->value(k)->number()));
    }
  }
}

// ---- the random message ----

void fill_message(Choices &in, pb::Message *m, int depth);

void add_value(Choices &in, pb::Message *m, const FD *f, int depth) {
  const pb::Reflection *r = m->GetReflection();
  const bool rep = f->is_repeated();
  switch (f->cpp_type()) {
    case FD::CPPTYPE_INT32: {
      const int32_t v = static_cast<int32_t>(pick_signed(in, 32));
      rep ? r->AddInt32(m, f, v) : r->SetInt32(m, f, v);
      break;
    }
    case FD::CPPTYPE_INT64: {
      const int64_t v = pick_signed(in, 64);
      rep ? r->AddInt64(m, f, v) : r->SetInt64(m, f, v);
      break;
    }
    case FD::CPPTYPE_UINT32: {
      const uint32_t v = static_cast<uint32_t>(pick_unsigned(in, 32));
      rep ? r->AddUInt32(m, f, v) : r->SetUInt32(m, f, v);
      break;
    }
    case FD::CPPTYPE_UINT64: {
      const uint64_t v = pick_unsigned(in, 64);
      rep ? r->AddUInt64(m, f, v) : r->SetUInt64(m, f, v);
      break;
    }
    case FD::CPPTYPE_BOOL: {
      const bool v = in.byte() & 1;
      rep ? r->AddBool(m, f, v) : r->SetBool(m, f, v);
      break;
    }
    case FD::CPPTYPE_FLOAT: {
      const float v = static_cast<float>(pick_real(in));
      rep ? r->AddFloat(m, f, v) : r->SetFloat(m, f, v);
      break;
    }
    case FD::CPPTYPE_DOUBLE: {
      const double v = pick_real(in);
      rep ? r->AddDouble(m, f, v) : r->SetDouble(m, f, v);
      break;
    }
    case FD::CPPTYPE_STRING: {
      std::string v = f->type() == FD::TYPE_BYTES ? pick_bytes(in) : pick_text(in);
      rep ? r->AddString(m, f, std::move(v)) : r->SetString(m, f, std::move(v));
      break;
    }
    case FD::CPPTYPE_ENUM: {
      const pb::EnumDescriptor *e = f->enum_type();
      // Only proto3 files keep numbers their enum does not name (and they use
      // proto3 enums only).
      if (f->file()->syntax() == pb::FileDescriptor::SYNTAX_PROTO3 && in.chance(24)) {
        const int v = static_cast<int>(pick_signed(in, 32));  // open: any number is kept
        rep ? r->AddEnumValue(m, f, v) : r->SetEnumValue(m, f, v);
      } else {
        const pb::EnumValueDescriptor *v = e->value(static_cast<int>(in.below(e->value_count())));
        rep ? r->AddEnum(m, f, v) : r->SetEnum(m, f, v);
      }
      break;
    }
    case FD::CPPTYPE_MESSAGE: {
      pb::Message *sub = rep ? r->AddMessage(m, f) : r->MutableMessage(m, f);
      fill_message(in, sub, depth + 1);
      break;
    }
  }
}

void fill_message(Choices &in, pb::Message *m, int depth) {
  const pb::Descriptor *d = m->GetDescriptor();
  const bool entry = d->options().map_entry();
  for (const FD *f : fields_of(d)) {
    if (shadowed(f)) continue;
    if (f->cpp_type() == FD::CPPTYPE_MESSAGE && depth >= 3 && !entry) continue;
    if (!entry && !in.chance(f->is_required() ? 200 : 110)) continue;
    if (!f->is_repeated()) {
      add_value(in, m, f, depth);
      continue;
    }
    const int n = in.chance(16) ? 8 + static_cast<int>(in.below(40)) : static_cast<int>(in.below(4));
    for (int i = 0; i < n; ++i) add_value(in, m, f, depth);
  }
}

std::string serialize(const pb::Message &m) {
  std::string out;
  m.SerializePartialToString(&out);
  return out;
}

// The reference's bytes for `m` with map entries in key order, as zel keeps
// the entries of bytes written so.
std::string serialize_ordered(const pb::Message &m) {
  std::string out;
  {
    pb::io::StringOutputStream stream(&out);
    pb::io::CodedOutputStream coded(&stream);
    coded.SetSerializationDeterministic(true);
    m.SerializePartialToCodedStream(&coded);
  }
  return out;
}

// True when `m`, or a message it holds, has a map field set or fields the
// reference keeps as unknown (numbers of a closed enum it does not name),
// which it writes elsewhere than zel: maps merged by key, unknown fields
// last.
bool written_apart(const pb::Message &m) {
  const pb::Reflection *r = m.GetReflection();
  if (r->GetUnknownFields(m).field_count() != 0) return true;
  std::vector<const FD *> fields;
  r->ListFields(m, &fields);
  for (const FD *f : fields) {
    if (f->is_map()) return true;
    if (f->cpp_type() != FD::CPPTYPE_MESSAGE) continue;
    if (!f->is_repeated()) {
      if (written_apart(r->GetMessage(m, f))) return true;
      continue;
    }
    for (int i = 0; i < r->FieldSize(m, f); ++i)
      if (written_apart(r->GetRepeatedMessage(m, f, i))) return true;
  }
  return false;
}

// zel_rmessage_encode of a decoded message, as bytes.
std::string encoded(zel_rmessage *z) {
  std::string out(static_cast<size_t>(zel_rmessage_encode(z, nullptr, 0)), '\0');
  zel_rmessage_encode(z, out.data(), static_cast<int64_t>(out.size()));
  return out;
}

// Decode, encode, decode: the bytes zel encodes for what it read decode to
// a message that encodes to the same bytes, and they are the reference's
// own bytes for the message it read (but where it writes apart).
void check_reencode(zel_registry *r, const pb::Message &merged, const std::string &bytes,
                    const std::string &type) {
  const std::string name = type + " (encoded again)";
  zel_slice slice{const_cast<char *>(bytes.data()), static_cast<int32_t>(bytes.size())};
  zel_rmessage *z = zel_rmessage_new(r, type.c_str(), &slice);
  expect(z != nullptr, name, std::string("the reader failed: ") + zel_error(r));
  const std::string once = encoded(z);
  zel_rmessage_delete(z);
  if (!written_apart(merged))
    expect(once == serialize_ordered(merged), name, "encoded again unlike the reference's bytes");
  zel_slice again{const_cast<char *>(once.data()), static_cast<int32_t>(once.size())};
  z = zel_rmessage_new(r, type.c_str(), &again);
  expect(z != nullptr, name, std::string("its own encoding does not decode: ") + zel_error(r));
  expect(encoded(z) == once, name, "decode, encode, decode is not the identity");
  zel_rmessage_delete(z);
}

// ---- reference -> zel: the message reader ----

// What zel holds for a singular sub-message when the bytes carried two
// messages in a row: what the reference holds, both merge them. `last` is
// the second message (or null); *below gets the `last` to use below it.
const pb::Message &expected_sub(const pb::Message &merged, const pb::Message *last, const FD *f,
                                const pb::Message **below) {
  (void)last;
  *below = nullptr;
  return message_value(merged, f, -1);
}

// What a pattern's slot holds for a singular sub-message when the bytes
// carried two messages in a row: the last occurrence's bytes
// (SUBMESSAGE_LAST_WINS). The result is the message the slot matches and
// *below the `last` to use below it.
const pb::Message &expected_slice_sub(const pb::Message &merged, const pb::Message *last, const FD *f,
                                      const pb::Message **below) {
  *below = nullptr;
  if (last && last->GetReflection()->HasField(*last, f) && merged.GetReflection()->HasField(merged, f) &&
      skip(SUBMESSAGE_LAST_WINS))
    return message_value(*last, f, -1);
  return message_value(merged, f, -1);
}

void check_reader(const pb::Message &m, const pb::Message *last, zel_rmessage *z, const std::string &path);

void check_reader_value(const pb::Message &m, const pb::Message *last, const FD *f, int i, zel_rmessage *z,
                        const char *key, int32_t element, const std::string &path) {
  switch (f->cpp_type()) {
    case FD::CPPTYPE_MESSAGE: {
      zel_rmessage *sub = zel_rmessage_message(z, key, element);
      expect(sub != nullptr, path, "no sub-message");
      if (i < 0 && !m.GetReflection()->HasField(m, f) && !m.GetDescriptor()->options().map_entry()) {
        const char *next = nullptr;
        expect(zel_rmessage_next(sub, &next) == 0 && next == nullptr, path,
               "an absent sub-message is not empty");
        return;
      }
      const pb::Message *below = nullptr;
      const pb::Message &want = i < 0 ? expected_sub(m, last, f, &below) : message_value(m, f, i);
      check_reader(want, below, sub, path);
      return;
    }
    case FD::CPPTYPE_FLOAT:
    case FD::CPPTYPE_DOUBLE: {
      const double want = real_value(m, f, i), got = zel_rmessage_real(z, key, element);
      expect(same_real(got, want), path, real_text(got) + ", expected " + real_text(want));
      return;
    }
    case FD::CPPTYPE_STRING: {
      const std::string want = string_value(m, f, i);
      int32_t length = -7;
      const char *got = zel_rmessage_string(z, key, element, &length);
      expect(got != nullptr && length >= 0, path, "no text");
      expect(static_cast<size_t>(length) == want.size() && std::memcmp(got, want.data(), want.size()) == 0, path,
             quoted(got, length) + ", expected " + quoted(want));
      if (f->type() == FD::TYPE_STRING)
        expect((length > 0 && got[length - 1] == 0) || got[length] == 0, path, "text not zero-terminated");
      return;
    }
    case FD::CPPTYPE_ENUM: {
      const pb::Reflection *r = m.GetReflection();
      const int number = i < 0 ? r->GetEnumValue(m, f) : r->GetRepeatedEnumValue(m, f, i);
      uint32_t hi = 7;
      const uint32_t low = zel_rmessage_integer(z, key, element, &hi);
      expect(low == static_cast<uint32_t>(number) && hi == 0, path,
             "enum " + hex64(uint64_t{hi} << 32 | low) + numbered(", expected ", number));
      int32_t length = -7;
      const char *name = zel_rmessage_string(z, key, element, &length);
      const pb::EnumValueDescriptor *v = enum_value(m, f, i);
      if (v)
        expect(name && length >= 0 && std::string(name, length) == v->name(), path,
               std::string("enum name ") + (name ? name : "(null)") + ", expected " + v->name());
      else
        expect(name == nullptr, path, std::string("enum name ") + (name ? name : "") + " for an unnamed number");
      return;
    }
    default: {
      const uint64_t want = int_bits(m, f, i);
      uint32_t hi = 7;
      const uint32_t low = zel_rmessage_integer(z, key, element, &hi);
      const uint64_t got = uint64_t{hi} << 32 | low;
      expect(got == want, path, hex64(got) + ", expected " + hex64(want));
      return;
    }
  }
}

// A map field: zel holds every entry in wire order, the reference the last
// of each key (MAP_DUPLICATE_KEYS); zel's last entry of each key must equal
// the reference's entry of that key.
void check_map(const pb::Message &m, const FD *f, zel_rmessage *z, const std::string &path) {
  const char *key = f->name().c_str();
  const FD *key_field = f->message_type()->map_key();
  std::map<std::string, int32_t> last_of;
  const int32_t size = zel_rmessage_size(z, key);
  for (int32_t e = 0; e < size; ++e) {
    zel_rmessage *entry = zel_rmessage_message(z, key, e);
    expect(entry != nullptr, path, numbered("no entry ", e));
    const std::string text = key_text(entry, key_field);
    if (last_of.count(text)) skip(MAP_DUPLICATE_KEYS);
    last_of[text] = e;
  }
  // The reference's reflection may list a key more than once too; a map's
  // value for a key is its last entry.
  const pb::Reflection *r = m.GetReflection();
  std::map<std::string, int> want_of;
  for (int i = 0; i < r->FieldSize(m, f); ++i) want_of[key_text(r->GetRepeatedMessage(m, f, i))] = i;
  expect(last_of.size() == want_of.size(), path,
         numbered("", last_of.size()) + " keys, expected " + std::to_string(want_of.size()));
  for (const auto &[text, i] : want_of) {
    auto it = last_of.find(text);
    expect(it != last_of.end(), path, "key " + text + " missing");
    check_reader(r->GetRepeatedMessage(m, f, i), nullptr, zel_rmessage_message(z, key, it->second),
                 path + "[" + text + "]");
  }
}

void check_reader(const pb::Message &m, const pb::Message *last, zel_rmessage *z, const std::string &path) {
  const pb::Descriptor *d = m.GetDescriptor();
  const pb::Reflection *r = m.GetReflection();
  const bool entry = d->options().map_entry();  // the reference writes both entry fields always
  std::set<std::string> want_present;
  std::map<std::string, const FD *> by_key;
  for (const FD *f : fields_of(d)) {
    const std::string key = key_of(f);
    const std::string field_path = path + "." + key;
    by_key[key] = f;
    const int32_t size = zel_rmessage_size(z, key.c_str());
    if (f->is_map()) {
      if (size) want_present.insert(key);
      check_map(m, f, z, field_path);
    } else if (f->is_repeated()) {
      const int n = r->FieldSize(m, f);
      if (n) want_present.insert(key);
      expect(size == n, field_path, numbered("size ", size) + numbered(", expected ", n));
      for (int e = 0; e < n; ++e)
        check_reader_value(m, last, f, e, z, key.c_str(), e, field_path + numbered("[", e) + "]");
    } else {
      const bool has = r->HasField(m, f);  // a oneof keeps its last member on both sides
      if (has) want_present.insert(key);
      if (!entry)
        expect(size == (has ? 1 : 0), field_path,
               numbered("size ", size) + numbered(", expected ", has ? 1 : 0));
      check_reader_value(m, last, f, -1, z, key.c_str(), 0, field_path);
    }
  }
  // Iteration visits each field present once, with its type code.
  const char *key = nullptr;
  std::set<std::string> seen;
  for (size_t guard = 0; guard <= by_key.size(); ++guard) {
    const int32_t code = zel_rmessage_next(z, &key);
    if (code == 0) break;
    expect(key != nullptr, path, "iteration gave a null name");
    auto it = by_key.find(key);
    expect(it != by_key.end(), path, std::string("iteration gave unknown field ") + key);
    expect(code == zel_code(it->second), path + "." + key, numbered("iteration type code ", code));
    expect(seen.insert(key).second, path + "." + key, "visited twice");
  }
  expect(key == nullptr, path, "iteration did not end");
  if (!entry)
    for (const std::string &k : want_present) expect(seen.count(k) == 1, path + "." + k, "not visited");
}

// ---- reference -> zel: patterns ----

struct Slot {
  const FD *f;
  int32_t offset;
  char kind;  // the storage letter
};
struct Pattern {
  zel_pattern *pattern = nullptr;
  std::vector<Slot> slots;
  int32_t size = 0;
};

int32_t room(char kind) {
  switch (kind) {
    case 'd': case 'f': return 4;
    case 'D': case 'F': return 8;
    case 'b': case 'c': return 1;
    case 'h': return 2;
    case 'a': return 64;
    default: return 16;
  }
}

// The natural storage (wide) or a narrow one, as the field allows.
char kind_for(const FD *f, bool narrow, size_t index) {
  if (f->is_repeated()) return 'a';
  switch (f->cpp_type()) {
    case FD::CPPTYPE_STRING: case FD::CPPTYPE_MESSAGE: return 's';
    case FD::CPPTYPE_DOUBLE: return narrow ? 'f' : 'F';
    case FD::CPPTYPE_FLOAT: return 'f';
    case FD::CPPTYPE_BOOL: return narrow ? 'c' : 'D';
    case FD::CPPTYPE_ENUM: return narrow ? "hc"[index % 2] : 'D';
    case FD::CPPTYPE_INT32: case FD::CPPTYPE_UINT32: return narrow ? "hcbd"[index % 4] : 'D';
    default: return narrow ? "dhcb"[index % 4] : 'D';
  }
}

struct Patterns {
  zel_registry *registry;
  bool narrow;
  std::map<const pb::Descriptor *, Pattern> compiled;
  ~Patterns() {
    for (auto &p : compiled) zel_pattern_delete(p.second.pattern);
  }
  // Every field but maps; compiled once per type.
  Pattern &of(const pb::Descriptor *d) {
    auto it = compiled.find(d);
    if (it != compiled.end()) return it->second;
    Pattern &p = compiled[d];
    std::string format = "@";
    for (const FD *f : fields_of(d)) {
      if (f->is_map()) continue;
      const char kind = kind_for(f, narrow, p.slots.size());
      if (format.size() > 1) format += ' ';
      format += key_of(f) + " %" + kind;
      p.slots.push_back({f, p.size, kind});
      p.size += room(kind);
    }
    if (p.slots.empty()) return p;
    p.pattern = zel_pattern_new(registry, d->full_name().c_str(), format.c_str());
    expect(p.pattern != nullptr, d->full_name(), "pattern " + format + ": " + zel_error(registry));
    return p;
  }
};

void unpack_and_check(Patterns &ps, const pb::Message &m, const pb::Message *last, const char *data, int32_t len,
                      const std::string &path);

void check_slice_value(Patterns &ps, const FD *f, const pb::Message &want, const pb::Message *below,
                       const zel_slice &sl, const std::string &path) {
  if (f->cpp_type() == FD::CPPTYPE_MESSAGE) unpack_and_check(ps, want, below, sl.buffer, sl.len, path);
}

void check_record(Patterns &ps, const pb::Message &m, const pb::Message *last, const Pattern &p,
                  const unsigned char *record, const std::string &path) {
  const pb::Reflection *r = m.GetReflection();
  for (const Slot &s : p.slots) {
    const FD *f = s.f;
    const unsigned char *slot = record + s.offset;
    const std::string field_path = path + "." + key_of(f) + " %" + s.kind;
    if (s.kind == 'a') {
      zel_array a;
      std::memcpy(&a, slot, sizeof a);
      const int n = r->FieldSize(m, f);
      expect(zel_array_size(&a) == n, field_path,
             numbered("size ", zel_array_size(&a)) + numbered(", expected ", n));
      for (int e = 0; e < n; ++e) {
        const std::string element_path = field_path + numbered("[", e) + "]";
        switch (f->cpp_type()) {
          case FD::CPPTYPE_MESSAGE:
          case FD::CPPTYPE_STRING: {
            zel_slice *sl = zel_array_slice(&a, e);
            expect(sl != nullptr, element_path, "no slice");
            if (f->cpp_type() == FD::CPPTYPE_MESSAGE) {
              check_slice_value(ps, f, message_value(m, f, e), nullptr, *sl, element_path);
            } else {
              const std::string want = string_value(m, f, e);
              expect(sl->len == static_cast<int32_t>(want.size()) && std::memcmp(sl->buffer, want.data(), want.size()) == 0,
                     element_path, quoted(sl->buffer, sl->len) + ", expected " + quoted(want));
            }
            break;
          }
          case FD::CPPTYPE_FLOAT:
          case FD::CPPTYPE_DOUBLE: {
            const double want = real_value(m, f, e), got = zel_array_real(&a, e);
            expect(same_real(got, want), element_path, real_text(got) + ", expected " + real_text(want));
            break;
          }
          default: {
            uint32_t hi = 7;
            const uint32_t low = zel_array_integer(&a, e, &hi);
            const uint64_t got = uint64_t{hi} << 32 | low, want = int_bits(m, f, e);
            expect(got == want, element_path, hex64(got) + ", expected " + hex64(want));
          }
        }
      }
      continue;
    }
    const bool has = r->HasField(m, f);
    if (cleared_member(m, f) && skip(ONEOF_MEMBERS_PLAIN)) continue;
    switch (f->cpp_type()) {
      case FD::CPPTYPE_MESSAGE: {
        zel_slice sl;
        std::memcpy(&sl, slot, sizeof sl);
        if (!has) {
          expect(sl.len == 0, field_path, numbered("an absent sub-message has ", sl.len) + " bytes");
          break;
        }
        const pb::Message *below = nullptr;
        check_slice_value(ps, f, expected_slice_sub(m, last, f, &below), below, sl, field_path);
        break;
      }
      case FD::CPPTYPE_STRING: {
        zel_slice sl;
        std::memcpy(&sl, slot, sizeof sl);
        const std::string want = r->GetString(m, f);
        expect(sl.len == static_cast<int32_t>(want.size()) && (want.empty() || std::memcmp(sl.buffer, want.data(), want.size()) == 0),
               field_path, (sl.len >= 0 && (sl.buffer || !sl.len) ? quoted(sl.buffer, sl.len) : numbered("len ", sl.len)) +
                               ", expected " + quoted(want));
        break;
      }
      case FD::CPPTYPE_FLOAT:
      case FD::CPPTYPE_DOUBLE: {
        double want = real_value(m, f, -1), got;
        if (s.kind == 'F') {
          std::memcpy(&got, slot, sizeof got);
        } else {
          float single;
          std::memcpy(&single, slot, sizeof single);
          got = single;
          want = static_cast<float>(want);
        }
        expect(same_real(got, want), field_path, real_text(got) + ", expected " + real_text(want));
        break;
      }
      default: {
        uint64_t want = int_bits(m, f, -1), got = 0;
        if (f->cpp_type() == FD::CPPTYPE_ENUM && !has) want = static_cast<uint32_t>(want);
        switch (s.kind) {
          case 'D': std::memcpy(&got, slot, 8); break;
          case 'd': { uint32_t v; std::memcpy(&v, slot, 4); got = v; want = static_cast<uint32_t>(want); break; }
          case 'h': { uint16_t v; std::memcpy(&v, slot, 2); got = v; want = static_cast<uint16_t>(want); break; }
          case 'c': got = slot[0]; want = static_cast<uint8_t>(want); break;
          case 'b': got = slot[0]; want = static_cast<uint32_t>(want) != 0; break;
        }
        expect(got == want, field_path, hex64(got) + ", expected " + hex64(want));
      }
    }
  }
}

void unpack_and_check(Patterns &ps, const pb::Message &m, const pb::Message *last, const char *data, int32_t len,
                      const std::string &path) {
  Pattern &p = ps.of(m.GetDescriptor());
  if (!p.pattern) return;
  std::vector<unsigned char> record(p.size + 8, 0xA5);  // a hostile fill shows a slot left unwritten
  zel_slice in{const_cast<char *>(data), len};
  const int32_t result = zel_pattern_unpack(p.pattern, &in, record.data());
  if (result != 0) {
    zel_pattern_close_arrays(p.pattern, record.data());
    mismatch(path, numbered("unpack returned ", result) + " (" + zel_error(ps.registry) + ")");
  }
  check_record(ps, m, last, p, record.data(), path);
  zel_pattern_close_arrays(p.pattern, record.data());
}

// ---- zel -> reference: the writer ----

void write_message(Choices &in, const pb::Message &m, zel_wmessage *w, const std::string &path) {
  const pb::Reflection *r = m.GetReflection();
  std::vector<const FD *> fields;
  r->ListFields(m, &fields);
  for (const FD *f : fields) {
    const std::string key = key_of(f);
    const char *k = key.c_str();
    const int n = f->is_repeated() ? r->FieldSize(m, f) : 1;
    for (int j = 0; j < n; ++j) {
      const int i = f->is_repeated() ? j : -1;
      const std::string field_path = path + "." + key + (i < 0 ? "" : numbered("[", j) + "]");
      int32_t result = 0;
      switch (f->cpp_type()) {
        case FD::CPPTYPE_MESSAGE: {
          zel_wmessage *child = zel_wmessage_message(w, k);
          expect(child != nullptr, field_path, "no child writer");
          write_message(in, message_value(m, f, i), child, field_path);
          break;
        }
        case FD::CPPTYPE_FLOAT:
        case FD::CPPTYPE_DOUBLE: result = zel_wmessage_real(w, k, real_value(m, f, i)); break;
        case FD::CPPTYPE_STRING: {
          const std::string v = string_value(m, f, i);
          result = zel_wmessage_string(w, k, v.empty() ? "" : v.data(), static_cast<int32_t>(v.size()));
          break;
        }
        case FD::CPPTYPE_ENUM: {
          const int number = i < 0 ? r->GetEnumValue(m, f) : r->GetRepeatedEnumValue(m, f, i);
          const pb::EnumValueDescriptor *v = f->enum_type()->FindValueByNumber(number);
          if (v && in.chance(128))
            result = zel_wmessage_string(w, k, v->name().c_str(), static_cast<int32_t>(v->name().size()));
          else
            result = zel_wmessage_integer(w, k, static_cast<uint32_t>(number), number < 0 ? UINT32_MAX : 0);
          break;
        }
        default: {
          const uint64_t v = int_bits(m, f, i);
          result = zel_wmessage_integer(w, k, static_cast<uint32_t>(v), static_cast<uint32_t>(v >> 32));
        }
      }
      expect(result == 0, field_path, numbered("setter returned ", result));
    }
  }
}

// Who wrote the bytes the reference parsed: zel's writer leaves out optional
// enums, reals and bytes equal to their default; pattern pack any optional
// value equal to its default (a slot holds a value, never an absence).
enum Writer { WRITER, PACK };

bool equals_default(const pb::Message &m, const FD *f, Writer who) {
  if (f->label() != FD::LABEL_OPTIONAL) return false;
  const pb::Reflection *r = m.GetReflection();
  switch (f->cpp_type()) {
    case FD::CPPTYPE_FLOAT: case FD::CPPTYPE_DOUBLE: {
      const double d = f->cpp_type() == FD::CPPTYPE_FLOAT ? f->default_value_float() : f->default_value_double();
      const double v = real_value(m, f, -1);
      // Pack also takes the default's own bits as equal (a NaN default).
      return v == d || (who == PACK && std::memcmp(&v, &d, sizeof v) == 0);
    }
    case FD::CPPTYPE_ENUM: return r->GetEnumValue(m, f) == f->default_value_enum()->number();
    case FD::CPPTYPE_STRING:
      return (who == PACK || f->type() == FD::TYPE_BYTES) && string_value(m, f, -1) == f->default_value_string();
    case FD::CPPTYPE_MESSAGE: return false;
    case FD::CPPTYPE_BOOL: return who == PACK && r->GetBool(m, f) == f->default_value_bool();
    default: {
      if (who != PACK) return false;
      std::unique_ptr<pb::Message> fresh(m.New());
      return int_bits(m, f, -1) == int_bits(*fresh, f, -1);
    }
  }
}

void compare(const pb::Message &e, const pb::Message &a, Writer who, bool maps, const std::string &path);

void compare_value(const pb::Message &e, const pb::Message &a, const FD *f, int i, Writer who,
                   const std::string &path) {
  switch (f->cpp_type()) {
    case FD::CPPTYPE_MESSAGE: compare(message_value(e, f, i), message_value(a, f, i), who, true, path); return;
    case FD::CPPTYPE_FLOAT:
    case FD::CPPTYPE_DOUBLE: {
      const double want = real_value(e, f, i), got = real_value(a, f, i);
      // -0.0 equals a 0.0 default, so it may be left out and read back as 0.0.
      expect(same_real(got, want) || (i < 0 && want == got && equals_default(e, f, who) && skip(DEFAULT_NOT_WRITTEN)),
             path, real_text(got) + ", expected " + real_text(want));
      return;
    }
    case FD::CPPTYPE_STRING: {
      const std::string want = string_value(e, f, i), got = string_value(a, f, i);
      expect(got == want, path, quoted(got) + ", expected " + quoted(want));
      return;
    }
    default: {
      const uint64_t want = int_bits(e, f, i), got = int_bits(a, f, i);
      expect(got == want, path, hex64(got) + ", expected " + hex64(want));
    }
  }
}

// What the reference parsed from zel's bytes (a) against what was written
// (e); map fields only when `maps` (patterns hold no maps, but a sub-message
// slot carries its maps in its bytes).
void compare(const pb::Message &e, const pb::Message &a, Writer who, bool maps, const std::string &path) {
  const pb::Reflection *re = e.GetReflection(), *ra = a.GetReflection();
  expect(ra->GetUnknownFields(a).empty(), path, "the reference found unknown fields");
  const bool entry = e.GetDescriptor()->options().map_entry();
  for (const FD *f : fields_of(e.GetDescriptor())) {
    const std::string field_path = path + "." + key_of(f);
    if (shadowed(f)) continue;  // the reference never holds it
    if (f->is_map()) {  // the value of each key: its last entry, on both sides
      if (!maps) continue;
      std::map<std::string, int> ie, ia;
      for (int i = 0; i < re->FieldSize(e, f); ++i) ie[key_text(re->GetRepeatedMessage(e, f, i))] = i;
      for (int i = 0; i < ra->FieldSize(a, f); ++i) ia[key_text(ra->GetRepeatedMessage(a, f, i))] = i;
      expect(ie.size() == ia.size(), field_path, numbered("", ia.size()) + numbered(" keys, expected ", ie.size()));
      for (auto p = ie.begin(), q = ia.begin(); p != ie.end(); ++p, ++q) {
        expect(p->first == q->first, field_path, "key " + q->first + ", expected " + p->first);
        compare(re->GetRepeatedMessage(e, f, p->second), ra->GetRepeatedMessage(a, f, q->second), who, true,
                field_path + "[" + p->first + "]");
      }
      continue;
    }
    if (f->is_repeated()) {
      const int ne = re->FieldSize(e, f), na = ra->FieldSize(a, f);
      expect(ne == na, field_path, numbered("size ", na) + numbered(", expected ", ne));
      for (int i = 0; i < ne; ++i) compare_value(e, a, f, i, who, field_path + numbered("[", i) + "]");
      continue;
    }
    if (f->has_presence() && !entry) {
      const bool he = re->HasField(e, f), ha = ra->HasField(a, f);
      if (he && !ha && equals_default(e, f, who) && skip(DEFAULT_NOT_WRITTEN)) continue;
      if (who == PACK && !he && ha && f->is_required() && skip(REQUIRED_PACKED)) {
        compare_value(e, a, f, -1, who, field_path);  // the default
        continue;
      }
      expect(he == ha, field_path,
             std::string(ha ? "present" : "absent") + ", expected " + (he ? "present" : "absent") + " (" +
                 (f->is_required() ? "required " : "optional ") + f->type_name() +
                 (f->containing_oneof() ? ", in a oneof)" : ")"));
      if (!he) continue;
    }
    compare_value(e, a, f, -1, who, field_path);
  }
}

// ---- zel -> reference: pattern pack ----

// Unpacks the bytes (one message, so no oneof holds two members) with the
// wide pattern, packs the record again and has the reference parse it.
void pack_and_check(Patterns &ps, const pb::Message &m, const std::string &bytes, const std::string &path) {
  Pattern &p = ps.of(m.GetDescriptor());
  if (!p.pattern) return;
  std::vector<unsigned char> record(p.size + 8, 0xA5);
  zel_slice in{const_cast<char *>(bytes.data()), static_cast<int32_t>(bytes.size())};
  if (zel_pattern_unpack(p.pattern, &in, record.data()) != 0) {
    zel_pattern_close_arrays(p.pattern, record.data());
    mismatch(path, std::string("unpack failed: ") + zel_error(ps.registry));
  }
  std::vector<char> buffer(4 * bytes.size() + 1024);
  zel_slice out{buffer.data(), static_cast<int32_t>(buffer.size())};
  const int64_t size = zel_pattern_pack_size(p.pattern, record.data());
  const int32_t left = zel_pattern_pack(p.pattern, record.data(), &out);
  zel_pattern_close_arrays(p.pattern, record.data());
  expect(left >= 0, path, numbered("pack returned ", left) + " (" + zel_error(ps.registry) + ")");
  expect(size == out.len, path, numbered("pack_size gave ", size) + numbered(", pack wrote ", out.len));
  std::unique_ptr<pb::Message> parsed(m.New());
  expect(parsed->ParsePartialFromArray(out.buffer, out.len), path, "the reference cannot parse the packed bytes");
  compare(m, *parsed, PACK, false, path);
}

// ---- JSON: zel's printer and parser against the reference's ----

// Clears every extension, at every depth: the reference's JSON printer
// leaves them out.
void clear_extensions(pb::Message *m) {
  const pb::Reflection *r = m->GetReflection();
  std::vector<const FD *> fields;
  r->ListFields(*m, &fields);
  for (const FD *f : fields) {
    if (f->is_extension()) {
      r->ClearField(m, f);
    } else if (f->cpp_type() == FD::CPPTYPE_MESSAGE) {
      for (int i = 0; i < (f->is_repeated() ? r->FieldSize(*m, f) : 1); ++i)
        clear_extensions(f->is_repeated() ? r->MutableRepeatedMessage(m, f, i) : r->MutableMessage(m, f));
    }
  }
}

// Keeps of the map entries with one key only the last, at every depth, in
// their order: a map holds one value per key (zel prints it so), while the
// reference's dynamic message still lists every entry it read.
void last_keys_only(pb::Message *m) {
  const pb::Reflection *r = m->GetReflection();
  std::vector<const FD *> fields;
  r->ListFields(*m, &fields);
  for (const FD *f : fields) {
    if (f->cpp_type() != FD::CPPTYPE_MESSAGE) continue;
    if (f->is_map()) {
      const int n = r->FieldSize(*m, f);
      std::map<std::string, int> last;
      for (int i = 0; i < n; ++i) last[key_text(r->GetRepeatedMessage(*m, f, i))] = i;
      std::vector<std::unique_ptr<pb::Message>> kept;
      for (int i = 0; i < n; ++i) {
        const pb::Message &entry = r->GetRepeatedMessage(*m, f, i);
        if (last[key_text(entry)] != i) continue;
        kept.emplace_back(entry.New());
        kept.back()->CopyFrom(entry);
      }
      if (static_cast<int>(kept.size()) != n && skip(MAP_DUPLICATE_KEYS)) {
        r->ClearField(m, f);
        for (auto &entry : kept) r->AddMessage(m, f)->CopyFrom(*entry);
      }
    }
    for (int i = 0; i < (f->is_repeated() ? r->FieldSize(*m, f) : 1); ++i)
      last_keys_only(f->is_repeated() ? r->MutableRepeatedMessage(m, f, i) : r->MutableMessage(m, f));
  }
}

// The reference's JSON of the message (extensions cleared) must be what
// zel_rmessage_json prints for the message's bytes, byte for byte; and what
// zel_wmessage_json makes of that JSON must parse in the reference to the
// same values.
void check_json(zel_registry *r, const pb::Message &merged, const std::string &name) {
  std::unique_ptr<pb::Message> m(merged.New());
  m->CopyFrom(merged);
  clear_extensions(m.get());
  last_keys_only(m.get());
  // The reference's printer serializes first, which a message missing a
  // required field stops.
  if (!m->IsInitialized()) return;
  std::string expected;
  if (!pb::util::MessageToJsonString(*m, &expected).ok()) return;
  const std::string bytes = m->SerializePartialAsString();
  zel_slice in{const_cast<char *>(bytes.data()), static_cast<int32_t>(bytes.size())};
  zel_rmessage *z = zel_rmessage_new(r, name.c_str(), &in);
  expect(z != nullptr, name + " (json)", std::string("the reader failed: ") + zel_error(r));
  const int64_t n = zel_rmessage_json(z, 0, nullptr, 0);
  std::string got = n < 0 ? std::string("(fails: ") + zel_error_detail(r) + ")" : std::string(static_cast<size_t>(n) + 1, '\0');
  if (n >= 0) {
    zel_rmessage_json(z, 0, got.data(), n + 1);
    got.resize(static_cast<size_t>(n));
  }
  zel_rmessage_delete(z);
  expect(got == expected, name + " (json print)", got + ", expected " + expected);
  zel_wmessage *w = zel_wmessage_new(r, name.c_str());
  zel_slice json{const_cast<char *>(expected.data()), static_cast<int32_t>(expected.size())};
  expect(zel_wmessage_json(w, &json, 0) == 0, name + " (json parse)", zel_error_detail(r));
  zel_slice out{};
  zel_wmessage_buffer(w, &out);
  std::unique_ptr<pb::Message> parsed(m->New());
  expect(parsed->ParsePartialFromArray(out.buffer, out.len), name + " (json parse)",
         "the reference cannot parse the writer's bytes");
  compare(*m, *parsed, WRITER, true, name + " (json parse)");
  zel_wmessage_delete(w);
}

// ---- one input ----

void run(const uint8_t *data, size_t size) {
  Choices in(data, size);
  Schema schema;
  build_schema(in, schema);

  pb::DescriptorPool pool;
  Silent silent;
  for (const pb::FileDescriptorProto &file : schema.files)
    if (!pool.BuildFileCollectingErrors(file, &silent)) return;  // the reference rejects it

  pb::FileDescriptorSet set;
  const bool reversed = in.chance(64);  // zel orders files by their imports
  for (size_t i = 0; i < schema.files.size(); ++i)
    *set.add_file() = schema.files[reversed ? schema.files.size() - 1 - i : i];
  const std::string set_bytes = set.SerializeAsString();
  fuzz_fed_bytes = set_bytes.size();

  zel_registry *r = zel_new();
  zel_slice set_slice{const_cast<char *>(set_bytes.data()), static_cast<int32_t>(set_bytes.size())};
  if (zel_register(r, &set_slice) != 0) mismatch("registration", zel_error_detail(r));
  const std::string pending = zel_error(r);
  expect(pending.empty(), "registration", "pending error \"" + pending + "\"");
  g_extensions.clear();
  for (const pb::FileDescriptorProto &file : schema.files) collect_extensions(pool.FindFileByName(file.name()));
  for (const pb::FileDescriptorProto &file : schema.files) check_schema(r, pool.FindFileByName(file.name()));

  {
    const TypeRef &chosen = schema.types[in.below(static_cast<uint32_t>(schema.types.size()))];
    const pb::Descriptor *d = pool.FindMessageTypeByName(chosen.full);
    expect(d != nullptr, chosen.full, "the reference lost the type");
    pb::DynamicMessageFactory factory(&pool);
    const pb::Message *prototype = factory.GetPrototype(d);
    std::unique_ptr<pb::Message> first(prototype->New()), second;
    fill_message(in, first.get(), 0);
    std::string bytes = serialize(*first);
    if (in.chance(64)) {  // a second message in a row: merged by the reference
      second.reset(prototype->New());
      fill_message(in, second.get(), 0);
      bytes += serialize(*second);
    }
    fuzz_fed_bytes += bytes.size();
    std::unique_ptr<pb::Message> merged(prototype->New());
    expect(merged->ParsePartialFromString(bytes), d->full_name(), "the reference cannot parse its own bytes");
    if (std::getenv("SCHEMA_FUZZ_VERBOSE")) {  // what a finding's note needs
      std::fprintf(stderr, "%s\n%s: %s\n", set.DebugString().c_str(), d->full_name().c_str(),
                   merged->ShortDebugString().c_str());
      if (second) std::fprintf(stderr, "(sent as two messages, the second: %s)\n", second->ShortDebugString().c_str());
    }

    const std::string name = d->full_name();
    zel_slice slice{const_cast<char *>(bytes.data()), static_cast<int32_t>(bytes.size())};
    zel_rmessage *z = zel_rmessage_new(r, name.c_str(), &slice);
    expect(z != nullptr, name, std::string("the reader failed: ") + zel_error(r));
    check_reader(*merged, second.get(), z, name + " (reader)");
    zel_rmessage_delete(z);
    const std::string read_error = zel_error(r);
    expect(read_error.empty(), name + " (reader)", "pending error \"" + read_error + "\"");
    check_reencode(r, *merged, bytes, name);

    for (bool narrow : {false, true}) {
      Patterns ps{r, narrow, {}};
      unpack_and_check(ps, *merged, second.get(), bytes.data(), static_cast<int32_t>(bytes.size()),
                       name + (narrow ? " (pattern, narrow)" : " (pattern)"));
    }

    zel_wmessage *w = zel_wmessage_new(r, name.c_str());
    expect(w != nullptr, name, "no writer");
    write_message(in, *merged, w, name + " (writer)");
    zel_slice out{};
    zel_wmessage_buffer(w, &out);
    std::unique_ptr<pb::Message> parsed(prototype->New());
    expect(parsed->ParsePartialFromArray(out.buffer, out.len), name + " (writer)",
           "the reference cannot parse the writer's bytes");
    compare(*merged, *parsed, WRITER, true, name + " (writer)");
    zel_wmessage_delete(w);

    if (!second) {
      Patterns ps{r, false, {}};
      pack_and_check(ps, *merged, bytes, name + " (pack)");
    }
    check_json(r, *merged, name);
    if (std::getenv("SCHEMA_FUZZ_VERBOSE")) print_skips();
  }
  zel_delete(r);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > (1u << 16)) return 0;
  const int32_t live = _g;
  fuzz_fed_bytes = 0;
  run(data, size);
  if (_g != live) mismatch("memory", std::to_string(_g - live) + " blocks left live");
  return 0;
}
