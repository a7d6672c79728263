// Wire compatibility of zel with the reference protobuf implementation.
//
// libprotobuf builds messages (seeded random ones and fixed boundary values)
// and serializes them; zel registers the same descriptor set and reads every
// field with the message reader and with patterns; every value must be what
// the reference holds, read the way zel reports values (integers as sent,
// in low/hi halves). Then the same values go the other way, through the message writer
// and through pattern pack, and libprotobuf must parse exactly the values set.
// One checker walks every schema through the reference's reflection.
//
// Usage: zel_conformance [--messages N] [--seed S] [--descriptors FILE] [--corpus DIR]
//        (--corpus also writes every message to DIR/NNNNN.pb, listed in
//        DIR/index.txt as "NNNNN.pb TYPE", for the tool's text checks)
//        zel_conformance --differences   (lists where zel deliberately differs)
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/message.h>
#include <google/protobuf/unknown_field_set.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "all.pb.h"
#include "common.pb.h"
#include "legacy.pb.h"
#include "p3.pb.h"
#include "proto.h"
#include "zel.h"

namespace {

namespace pb = google::protobuf;
using FD = pb::FieldDescriptor;

// ---- tallies and mismatch reports ----

enum Direction { SCHEMA, READER, UNPACK, WRITER, PACK, REENCODE, DIFFERENCES, N_DIRECTIONS };
const char *const kDirectionName[N_DIRECTIONS] = {
    "registration", "peer -> zel reader", "peer -> zel pattern unpack",
    "zel writer -> peer", "zel pattern pack -> peer", "peer -> zel -> encoded again",
    "documented differences"};

struct Tally {
  int64_t messages = 0;
  int64_t values = 0;
};
Tally g_tally[N_DIRECTIONS];
int64_t g_mismatch_count = 0;
std::string g_case;  // the message under test, for reports
zel_registry *g_registry = nullptr;

// Mismatches grouped by direction and field path (element indexes left out),
// each group with its count and its first occurrence.
struct Group {
  int64_t count = 0;
  std::string first;
};
std::map<std::string, Group> g_groups;

void mismatch(Direction dir, const std::string &path, const std::string &what) {
  ++g_mismatch_count;
  std::string signature = std::string(kDirectionName[dir]) + " ";
  for (size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '[') {
      signature += "[]";
      while (i < path.size() && path[i] != ']') ++i;
    } else {
      signature += path[i];
    }
  }
  Group &group = g_groups[signature];
  if (group.count++ == 0) group.first = g_case + ": " + path + ": " + what;
}

bool expect(bool ok, Direction dir, const std::string &path, const std::string &what) {
  ++g_tally[dir].values;
  if (!ok) mismatch(dir, path, what);
  return ok;
}

std::string hex64(uint64_t v) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%016" PRIx64, v);
  return text;
}

std::string real_text(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

std::string quoted(const char *p, size_t n) {
  std::string out = "\"";
  for (size_t i = 0; i < n && i < 40; ++i) {
    unsigned char c = static_cast<unsigned char>(p[i]);
    if (c >= 32 && c < 127 && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\x%02X", c);
      out += esc;
    }
  }
  if (n > 40) out += "...";
  return out + "\" (" + std::to_string(n) + " bytes)";
}
std::string quoted(const std::string &s) { return quoted(s.data(), s.size()); }

// Equal reals: bit for bit (so -0.0 differs from 0.0), any NaN equal to any NaN.
bool same_real(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// ---- the schema seen from both sides ----

// Every field of the type, then its extensions known to the pool, by number.
const std::vector<const FD *> &fields_of(const pb::Descriptor *d) {
  static std::map<const pb::Descriptor *, std::vector<const FD *>> cache;
  auto it = cache.find(d);
  if (it != cache.end()) return it->second;
  std::vector<const FD *> fields;
  for (int i = 0; i < d->field_count(); ++i) fields.push_back(d->field(i));
  std::vector<const FD *> extensions;
  d->file()->pool()->FindAllExtensions(d, &extensions);
  std::sort(extensions.begin(), extensions.end(),
            [](const FD *a, const FD *b) { return a->number() < b->number(); });
  fields.insert(fields.end(), extensions.begin(), extensions.end());
  return cache[d] = fields;
}

// zel registers an extension under its scope-qualified name.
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
    case FD::TYPE_GROUP: code = ZEL_TYPE_MESSAGE; break;
  }
  return f->is_repeated() ? code | ZEL_TYPE_REPEATED : code;
}

bool is_map_entry(const pb::Descriptor *d) { return d->options().map_entry(); }

// Fields for which the message writer looks at `low` only: the 32-bit types
// (int32 and enums sign-extended from it); a bool is true when either half
// is not zero.
bool writer_low_only(const FD *f) {
  switch (f->type()) {
    case FD::TYPE_UINT32: case FD::TYPE_FIXED32: case FD::TYPE_SFIXED32: case FD::TYPE_INT32:
    case FD::TYPE_SINT32: case FD::TYPE_ENUM:
      return true;
    default:
      return false;
  }
}

// Fields for which the 32-bit packers look at `low` only.
bool low_only(const FD *f) {
  switch (f->type()) {
    case FD::TYPE_UINT32: case FD::TYPE_FIXED32: case FD::TYPE_SFIXED32:
    case FD::TYPE_SINT32: case FD::TYPE_BOOL: case FD::TYPE_ENUM:
      return true;
    default:
      return false;
  }
}

// The 64 bits zel reads for an integer, boolean or enum value that the
// reference sent: sign extension as sent. The reference sends negative int32
// and enum values as 10-byte varints (so `hi` is all ones), sint32 decodes
// sign-extended, sfixed32 travels in 4 bytes (so `hi` is 0), bool as 0 or 1.
// An absent field reads its default the same way.
uint64_t int_bits(const pb::Message &m, const FD *f, int i) {
  const pb::Reflection *r = m.GetReflection();
  switch (f->cpp_type()) {
    case FD::CPPTYPE_INT32: {
      int32_t v = i < 0 ? r->GetInt32(m, f) : r->GetRepeatedInt32(m, f, i);
      if (f->type() == FD::TYPE_SFIXED32) return static_cast<uint32_t>(v);
      return static_cast<uint64_t>(static_cast<int64_t>(v));
    }
    case FD::CPPTYPE_INT64:
      return static_cast<uint64_t>(i < 0 ? r->GetInt64(m, f) : r->GetRepeatedInt64(m, f, i));
    case FD::CPPTYPE_UINT32:
      return i < 0 ? r->GetUInt32(m, f) : r->GetRepeatedUInt32(m, f, i);
    case FD::CPPTYPE_UINT64:
      return i < 0 ? r->GetUInt64(m, f) : r->GetRepeatedUInt64(m, f, i);
    case FD::CPPTYPE_BOOL:
      return (i < 0 ? r->GetBool(m, f) : r->GetRepeatedBool(m, f, i)) ? 1 : 0;
    case FD::CPPTYPE_ENUM: {
      int v = i < 0 ? r->GetEnumValue(m, f) : r->GetRepeatedEnumValue(m, f, i);
      return static_cast<uint64_t>(static_cast<int64_t>(v));
    }
    default:
      return 0;
  }
}

// The default as zel holds it for an absent field: like the same value sent
// on the wire, except that an enum default is its number with `hi` 0.
uint64_t default_bits(const FD *f) {
  switch (f->cpp_type()) {
    case FD::CPPTYPE_INT32:
      if (f->type() == FD::TYPE_SFIXED32) return static_cast<uint32_t>(f->default_value_int32());
      return static_cast<uint64_t>(static_cast<int64_t>(f->default_value_int32()));
    case FD::CPPTYPE_INT64: return static_cast<uint64_t>(f->default_value_int64());
    case FD::CPPTYPE_UINT32: return f->default_value_uint32();
    case FD::CPPTYPE_UINT64: return f->default_value_uint64();
    case FD::CPPTYPE_BOOL: return f->default_value_bool() ? 1 : 0;
    case FD::CPPTYPE_ENUM: return static_cast<uint32_t>(f->default_value_enum()->number());
    default: return 0;
  }
}

double default_real(const FD *f) {
  return f->cpp_type() == FD::CPPTYPE_FLOAT ? static_cast<double>(f->default_value_float())
                                            : f->default_value_double();
}

// A float widened as zel widens one: a NaN keeps its bits (signalling ones
// too, which the hardware would quiet), so that it narrows back to them.
double widen(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  if (!std::isnan(value)) return value;
  const uint64_t wide = uint64_t{bits >> 31} << 63 | uint64_t{0x7FF} << 52 | uint64_t{bits & 0x7FFFFFu} << 29;
  double d;
  std::memcpy(&d, &wide, sizeof d);
  return d;
}

double real_value(const pb::Message &m, const FD *f, int i) {
  const pb::Reflection *r = m.GetReflection();
  if (f->cpp_type() == FD::CPPTYPE_FLOAT)
    return widen(i < 0 ? r->GetFloat(m, f) : r->GetRepeatedFloat(m, f, i));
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

// Map entries in the order the reference serializes them deterministically
// (by key); other repeated fields in their own order.
std::vector<int> element_order(const pb::Message &m, const FD *f) {
  const pb::Reflection *r = m.GetReflection();
  std::vector<int> order(r->FieldSize(m, f));
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  if (!f->is_map()) return order;
  const FD *key = f->message_type()->map_key();
  auto less = [&](int a, int b) {
    const pb::Message &ea = r->GetRepeatedMessage(m, f, a);
    const pb::Message &eb = r->GetRepeatedMessage(m, f, b);
    const pb::Reflection *er = ea.GetReflection();
    switch (key->cpp_type()) {
      case FD::CPPTYPE_INT32: return er->GetInt32(ea, key) < er->GetInt32(eb, key);
      case FD::CPPTYPE_INT64: return er->GetInt64(ea, key) < er->GetInt64(eb, key);
      case FD::CPPTYPE_UINT32: return er->GetUInt32(ea, key) < er->GetUInt32(eb, key);
      case FD::CPPTYPE_UINT64: return er->GetUInt64(ea, key) < er->GetUInt64(eb, key);
      case FD::CPPTYPE_BOOL: return er->GetBool(ea, key) < er->GetBool(eb, key);
      default: return er->GetString(ea, key) < er->GetString(eb, key);
    }
  };
  std::stable_sort(order.begin(), order.end(), less);
  return order;
}

std::string serialize(const pb::Message &m) {
  std::string out;
  {
    pb::io::StringOutputStream stream(&out);
    pb::io::CodedOutputStream coded(&stream);
    coded.SetSerializationDeterministic(true);
    m.SerializePartialToCodedStream(&coded);
  }
  return out;
}

zel_slice slice_of(const std::string &bytes) {
  return zel_slice{const_cast<char *>(bytes.data()), static_cast<int32_t>(bytes.size())};
}

// ---- the random generator ----

enum Mode { M_RANDOM, M_ZERO, M_ONE, M_MINUS_ONE, M_MIN, M_MAX, M_NAN, M_INF, M_NINF, M_NZERO, M_TINY, M_EMPTY, M_HUGE, N_MODES };
const char *const kModeName[N_MODES] = {"random", "zero", "one", "minus-one", "min", "max",
                                        "nan", "inf", "-inf", "-0.0", "tiny", "empty", "1MiB"};

struct Rng {
  std::mt19937_64 engine;
  explicit Rng(uint64_t seed) : engine(seed) {}
  uint64_t bits() { return engine(); }
  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(engine) < p; }
  int below(int n) { return static_cast<int>(bits() % static_cast<uint64_t>(n)); }
  bool coin() { return bits() & 1; }
};

int64_t random_signed(Rng &rng, int width) {
  const int64_t lo = width == 32 ? INT32_MIN : INT64_MIN;
  const int64_t hi = width == 32 ? INT32_MAX : INT64_MAX;
  if (rng.chance(0.25)) {
    const int64_t picks[] = {0, 1, -1, lo, hi, lo + 1, hi - 1, 127, 128, -128, 16384};
    return picks[rng.below(11)];
  }
  int length = 1 + rng.below(width - 1);
  int64_t v = static_cast<int64_t>(rng.bits() & ((uint64_t{1} << length) - 1));
  return rng.coin() ? -v : v;
}

uint64_t random_unsigned(Rng &rng, int width) {
  const uint64_t hi = width == 32 ? UINT32_MAX : UINT64_MAX;
  if (rng.chance(0.25)) {
    const uint64_t picks[] = {0, 1, hi, hi - 1, 127, 128, 16383, 16384, uint64_t{1} << (width - 1)};
    return picks[rng.below(9)];
  }
  int length = 1 + rng.below(width);
  uint64_t mask = length == 64 ? UINT64_MAX : (uint64_t{1} << length) - 1;
  return rng.bits() & mask;
}

template <class T>
T random_real(Rng &rng, Mode mode) {
  using L = std::numeric_limits<T>;
  switch (mode) {
    case M_ZERO: return 0;
    case M_ONE: return 1;
    case M_MINUS_ONE: return -1;
    case M_MIN: return L::lowest();
    case M_MAX: return L::max();
    case M_NAN: return L::quiet_NaN();
    case M_INF: return L::infinity();
    case M_NINF: return -L::infinity();
    case M_NZERO: return -0.0;
    case M_TINY: return L::denorm_min();
    default: break;
  }
  if (rng.chance(0.2)) {
    const T picks[] = {0, static_cast<T>(-0.0), 1, -1, L::infinity(), -L::infinity(), L::quiet_NaN(),
                       L::denorm_min(), L::min(), L::max(), L::lowest(), static_cast<T>(0.1)};
    return picks[rng.below(12)];
  }
  if (rng.coin()) {
    // Any bit pattern, NaNs with payloads included.
    using U = std::conditional_t<sizeof(T) == 8, uint64_t, uint32_t>;
    U u = static_cast<U>(rng.bits());
    T v;
    std::memcpy(&v, &u, sizeof v);
    return v;
  }
  return static_cast<T>(std::uniform_real_distribution<double>(-1e6, 1e6)(rng.engine));
}

// Valid UTF-8 (the reference checks strings), NUL bytes included.
std::string random_text(Rng &rng, Mode mode, int depth) {
  if (mode == M_EMPTY) return "";
  if (mode == M_HUGE && depth == 0) {
    std::string big;
    big.reserve(1 << 20);
    const char piece[] = "zel \xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80";  // 16 bytes with its NUL
    while (big.size() < (1u << 20)) big.append(piece, sizeof piece);
    big.resize(1 << 20);
    return big;
  }
  // Piece 4 stands for a NUL byte.
  static const char *const pieces[] = {"a", "Z", "0", " ", "", "\xC3\xA9",
                                       "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "\x7F", "\n"};
  int length;
  if (rng.chance(0.15)) length = 0;
  else if (rng.chance(0.05)) length = 200 + rng.below(4000);
  else length = 1 + rng.below(24);
  std::string text;
  for (int i = 0; i < length; ++i) {
    int k = rng.below(10);
    if (k == 4) text += '\0';
    else text += pieces[k];
  }
  if (rng.chance(0.1)) text += '\0';  // ends with one NUL: read in place by zel
  return text;
}

std::string random_bytes(Rng &rng, Mode mode, int depth) {
  if (mode == M_EMPTY) return "";
  if (mode == M_HUGE && depth == 0) {
    std::string big(1 << 20, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 131 + (i >> 9));
    return big;
  }
  int length = rng.chance(0.15) ? 0 : rng.chance(0.05) ? 300 + rng.below(3000) : 1 + rng.below(20);
  std::string bytes;
  for (int i = 0; i < length; ++i) bytes += static_cast<char>(rng.bits());
  if (length && rng.chance(0.2)) bytes.back() = '\0';
  return bytes;
}

const pb::EnumValueDescriptor *pick_enum(Rng &rng, Mode mode, const pb::EnumDescriptor *e) {
  const pb::EnumValueDescriptor *lo = e->value(0), *hi = e->value(0);
  for (int i = 0; i < e->value_count(); ++i) {
    if (e->value(i)->number() < lo->number()) lo = e->value(i);
    if (e->value(i)->number() > hi->number()) hi = e->value(i);
  }
  switch (mode) {
    case M_MIN: return lo;
    case M_MAX: return hi;
    case M_ZERO: return e->FindValueByNumber(0) ? e->FindValueByNumber(0) : e->value(0);
    case M_MINUS_ONE: if (e->FindValueByNumber(-1)) return e->FindValueByNumber(-1); break;
    default: break;
  }
  return e->value(rng.below(e->value_count()));
}

bool open_enum(const FD *f) {
  return f->enum_type()->file()->syntax() == pb::FileDescriptor::SYNTAX_PROTO3;
}

constexpr int kMaxDepth = 4;       // nesting of random messages
constexpr int kBoundaryDepth = 2;  // nesting of boundary messages, whose every field is set

void fill(pb::Message *m, Rng &rng, Mode mode, int depth);

void add_value(pb::Message *m, const FD *f, Rng &rng, Mode mode, int depth) {
  const pb::Reflection *r = m->GetReflection();
  const bool rep = f->is_repeated();
  switch (f->cpp_type()) {
    case FD::CPPTYPE_INT32: {
      int32_t v = mode == M_ZERO ? 0 : mode == M_ONE ? 1 : mode == M_MINUS_ONE ? -1 : mode == M_MIN ? INT32_MIN
                : mode == M_MAX ? INT32_MAX : static_cast<int32_t>(random_signed(rng, 32));
      rep ? r->AddInt32(m, f, v) : r->SetInt32(m, f, v);
      break;
    }
    case FD::CPPTYPE_INT64: {
      int64_t v = mode == M_ZERO ? 0 : mode == M_ONE ? 1 : mode == M_MINUS_ONE ? -1 : mode == M_MIN ? INT64_MIN
                : mode == M_MAX ? INT64_MAX : random_signed(rng, 64);
      rep ? r->AddInt64(m, f, v) : r->SetInt64(m, f, v);
      break;
    }
    case FD::CPPTYPE_UINT32: {
      uint32_t v = mode == M_ZERO || mode == M_MIN ? 0 : mode == M_ONE ? 1 : mode == M_MINUS_ONE || mode == M_MAX
                 ? UINT32_MAX : static_cast<uint32_t>(random_unsigned(rng, 32));
      rep ? r->AddUInt32(m, f, v) : r->SetUInt32(m, f, v);
      break;
    }
    case FD::CPPTYPE_UINT64: {
      uint64_t v = mode == M_ZERO || mode == M_MIN ? 0 : mode == M_ONE ? 1 : mode == M_MINUS_ONE || mode == M_MAX
                 ? UINT64_MAX : random_unsigned(rng, 64);
      rep ? r->AddUInt64(m, f, v) : r->SetUInt64(m, f, v);
      break;
    }
    case FD::CPPTYPE_BOOL: {
      bool v = mode == M_ZERO ? false : mode == M_RANDOM ? rng.coin() : true;
      rep ? r->AddBool(m, f, v) : r->SetBool(m, f, v);
      break;
    }
    case FD::CPPTYPE_FLOAT: {
      float v = random_real<float>(rng, mode);
      rep ? r->AddFloat(m, f, v) : r->SetFloat(m, f, v);
      break;
    }
    case FD::CPPTYPE_DOUBLE: {
      double v = random_real<double>(rng, mode);
      rep ? r->AddDouble(m, f, v) : r->SetDouble(m, f, v);
      break;
    }
    case FD::CPPTYPE_STRING: {
      std::string v = f->type() == FD::TYPE_BYTES ? random_bytes(rng, mode, depth)
                                                  : random_text(rng, mode, depth);
      rep ? r->AddString(m, f, std::move(v)) : r->SetString(m, f, std::move(v));
      break;
    }
    case FD::CPPTYPE_ENUM: {
      if (open_enum(f) && mode == M_RANDOM && rng.chance(0.1)) {
        // A number the enum does not name: kept by open enums.
        int v = static_cast<int>(random_signed(rng, 32));
        rep ? r->AddEnumValue(m, f, v) : r->SetEnumValue(m, f, v);
      } else {
        const pb::EnumValueDescriptor *v = pick_enum(rng, mode, f->enum_type());
        rep ? r->AddEnum(m, f, v) : r->SetEnum(m, f, v);
      }
      break;
    }
    case FD::CPPTYPE_MESSAGE: {
      pb::Message *sub = rep ? r->AddMessage(m, f) : r->MutableMessage(m, f);
      fill(sub, rng, mode, depth + 1);
      break;
    }
  }
}

void fill(pb::Message *m, Rng &rng, Mode mode, int depth) {
  for (const FD *f : fields_of(m->GetDescriptor())) {
    const bool message = f->cpp_type() == FD::CPPTYPE_MESSAGE;
    if (message && depth >= (mode == M_RANDOM ? kMaxDepth : kBoundaryDepth) && !f->is_required()) continue;
    double p = mode == M_RANDOM ? 0.5 : 1.0;
    if (message && depth > 0) p *= 0.6;
    if (!f->is_required() && !rng.chance(p)) continue;
    if (!f->is_repeated()) {
      add_value(m, f, rng, mode, depth);
      continue;
    }
    int n;
    if (mode != M_RANDOM) n = mode == M_HUGE ? 1 : 2;
    else if (message) n = rng.below(4);
    else if (rng.chance(0.03)) n = 50 + rng.below(400);
    else if (rng.chance(0.3)) n = 4 + rng.below(20);
    else n = rng.below(4);
    for (int i = 0; i < n; ++i) add_value(m, f, rng, mode, depth);
  }
}

// A round trip through the peer's own parser, so that map entries set with
// equal keys collapse into one, as they do on the wire.
void normalize(pb::Message *m) {
  const std::string bytes = serialize(*m);
  m->Clear();
  m->ParsePartialFromString(bytes);
}

// ---- registration: every type, field, reference and enum value ----

void check_schema_message(const pb::Descriptor *d) {
  const std::string name = d->full_name();
  ++g_tally[SCHEMA].messages;
  expect(zel_type(g_registry, name.c_str(), nullptr, nullptr) == -1, SCHEMA, name, "type not registered");
  for (const FD *f : fields_of(d)) {
    const std::string key = key_of(f);
    const char *ref = nullptr;
    int32_t code = zel_type(g_registry, name.c_str(), key.c_str(), &ref);
    expect(code == zel_code(f), SCHEMA, name + "." + key,
           "type code " + std::to_string(code) + ", expected " + std::to_string(zel_code(f)));
    std::string want;
    if (f->type() == FD::TYPE_MESSAGE) want = f->message_type()->full_name();
    if (f->cpp_type() == FD::CPPTYPE_ENUM) want = f->enum_type()->full_name();
    if (!want.empty())
      expect(ref && want == ref, SCHEMA, name + "." + key,
             std::string("referenced type ") + (ref ? ref : "(none)") + ", expected " + want);
  }
  for (int i = 0; i < d->nested_type_count(); ++i) check_schema_message(d->nested_type(i));
}

void check_schema_enum(const pb::EnumDescriptor *e) {
  for (int i = 0; i < e->value_count(); ++i) {
    const pb::EnumValueDescriptor *v = e->value(i);
    int32_t id = zel_enum_id(g_registry, e->full_name().c_str(), v->name().c_str());
    // -1 doubles as "unknown", so a value numbered -1 is also recognisable by it.
    expect(id == v->number(), SCHEMA, e->full_name() + "." + v->name(),
           "enum id " + std::to_string(id) + ", expected " + std::to_string(v->number()));
  }
}

void check_schema(const pb::FileDescriptor *file) {
  for (int i = 0; i < file->message_type_count(); ++i) {
    const pb::Descriptor *d = file->message_type(i);
    check_schema_message(d);
    std::vector<const pb::Descriptor *> stack{d};
    while (!stack.empty()) {
      const pb::Descriptor *t = stack.back();
      stack.pop_back();
      for (int k = 0; k < t->enum_type_count(); ++k) check_schema_enum(t->enum_type(k));
      for (int k = 0; k < t->nested_type_count(); ++k) stack.push_back(t->nested_type(k));
    }
  }
  for (int i = 0; i < file->enum_type_count(); ++i) check_schema_enum(file->enum_type(i));
}

// ---- peer -> zel: the message reader ----

void check_reader(const pb::Message &m, zel_rmessage *z, const std::string &path);

void check_reader_value(const pb::Message &m, const FD *f, int i, zel_rmessage *z,
                        const std::string &key, int32_t element, const std::string &path) {
  const char *k = key.c_str();
  switch (f->cpp_type()) {
    case FD::CPPTYPE_MESSAGE: {
      zel_rmessage *sub = zel_rmessage_message(z, k, element);
      if (!expect(sub != nullptr, READER, path, "no sub-message handle")) return;
      if (i < 0 && !m.GetReflection()->HasField(m, f)) {
        const char *next = nullptr;
        if (is_map_entry(m.GetDescriptor())) {
          check_reader(message_value(m, f, i), sub, path);
        } else {
          expect(zel_rmessage_next(sub, &next) == 0 && next == nullptr, READER, path,
                 "absent sub-message is not an empty default instance");
        }
        return;
      }
      check_reader(message_value(m, f, i), sub, path);
      return;
    }
    case FD::CPPTYPE_FLOAT:
    case FD::CPPTYPE_DOUBLE: {
      double want = real_value(m, f, i);
      double got = zel_rmessage_real(z, k, element);
      expect(same_real(got, want), READER, path, real_text(got) + ", expected " + real_text(want));
      return;
    }
    case FD::CPPTYPE_STRING: {
      std::string want = string_value(m, f, i);
      int32_t length = -7;
      const char *got = zel_rmessage_string(z, k, element, &length);
      if (!expect(got != nullptr && length >= 0, READER, path, "no text")) return;
      bool ok = static_cast<size_t>(length) == want.size() && std::memcmp(got, want.data(), want.size()) == 0;
      expect(ok, READER, path, quoted(got, length) + ", expected " + quoted(want));
      // Texts end in a zero byte: the content's own last byte, or one after it.
      if (f->type() == FD::TYPE_STRING && ok)
        expect((length > 0 && got[length - 1] == 0) || got[length] == 0, READER, path,
               "text not zero-terminated");
      return;
    }
    case FD::CPPTYPE_ENUM: {
      int number = i < 0 ? m.GetReflection()->GetEnumValue(m, f)
                         : m.GetReflection()->GetRepeatedEnumValue(m, f, i);
      uint32_t hi = 7;
      uint32_t low = zel_rmessage_integer(z, k, element, &hi);
      expect(low == static_cast<uint32_t>(number) && hi == 0, READER, path,
             "enum " + hex64((uint64_t{hi} << 32) | low) + ", expected number " + std::to_string(number));
      int32_t length = -7;
      const char *name = zel_rmessage_string(z, k, element, &length);
      const pb::EnumValueDescriptor *v = f->enum_type()->FindValueByNumber(number);
      if (v)
        expect(name && length >= 0 && std::string(name, length) == v->name(), READER, path,
               std::string("enum name ") + (name ? name : "(null)") + ", expected " + v->name());
      else
        expect(name == nullptr, READER, path, "a name for an unnamed enum number");
      return;
    }
    default: {
      uint64_t want = int_bits(m, f, i);
      uint32_t hi = 7;
      uint32_t low = zel_rmessage_integer(z, k, element, &hi);
      uint64_t got = (uint64_t{hi} << 32) | low;
      expect(got == want, READER, path, hex64(got) + ", expected " + hex64(want));
      return;
    }
  }
}

void check_reader(const pb::Message &m, zel_rmessage *z, const std::string &path) {
  const pb::Descriptor *d = m.GetDescriptor();
  const pb::Reflection *r = m.GetReflection();
  const bool entry = is_map_entry(d);  // the reference writes both entry fields always
  std::map<std::string, const FD *> present;
  std::map<std::string, const FD *> by_key;
  for (const FD *f : fields_of(d)) {
    const std::string key = key_of(f);
    const std::string field_path = path + "." + key;
    by_key[key] = f;
    const int32_t size = zel_rmessage_size(z, key.c_str());
    if (f->is_repeated()) {
      const int n = r->FieldSize(m, f);
      if (n) present[key] = f;
      if (!expect(size == n, READER, field_path,
                  "size " + std::to_string(size) + ", expected " + std::to_string(n)))
        continue;
      std::vector<int> order = element_order(m, f);
      for (int e = 0; e < n; ++e)
        check_reader_value(m, f, order[e], z, key, e, field_path + "[" + std::to_string(e) + "]");
    } else {
      const bool has = r->HasField(m, f);
      if (has) present[key] = f;
      if (!entry)
        expect(size == (has ? 1 : 0), READER, field_path,
               "size " + std::to_string(size) + ", expected " + std::to_string(has ? 1 : 0));
      check_reader_value(m, f, -1, z, key, 0, field_path);
    }
  }
  // Iteration visits each field present once, with its type code.
  const char *key = nullptr;
  std::set<std::string> seen;
  for (int guard = 0; guard <= static_cast<int>(by_key.size()); ++guard) {
    int32_t code = zel_rmessage_next(z, &key);
    if (code == 0) break;
    if (!expect(key != nullptr, READER, path, "iteration gave a null name")) break;
    auto it = by_key.find(key);
    if (!expect(it != by_key.end(), READER, path, std::string("iteration gave unknown field ") + key)) continue;
    expect(code == zel_code(it->second), READER, path + "." + key,
           "iteration type code " + std::to_string(code));
    expect(seen.insert(key).second, READER, path + "." + key, "visited twice");
  }
  expect(key == nullptr, READER, path, "iteration did not end");
  if (!entry) {
    std::set<std::string> want;
    for (auto &p : present) want.insert(p.first);
    expect(seen == want, READER, path,
           "iteration visited " + std::to_string(seen.size()) + " fields, expected " +
               std::to_string(want.size()));
  }
}

// ---- patterns ----

enum Flavour { WIDE, NATURAL, NARROW, N_FLAVOURS };
const char *const kFlavourName[N_FLAVOURS] = {"@ %D", "offsets %d", "@ narrow"};

struct Slot {
  const FD *f;
  int32_t offset;
  char kind;  // the storage token's letter
};

struct Pat {
  zel_pattern *pattern = nullptr;
  std::vector<Slot> slots;
  int32_t size = 0;
  bool tried = false;
};

int32_t room(char kind) {
  switch (kind) {
    case 'd': case 'f': return 4;
    case 'D': case 'F': return 8;
    case 'b': case 'c': return 1;
    case 'h': return 2;
    case 'a': return 64;
    case 's': return 16;
  }
  return 0;
}

char kind_for(const FD *f, Flavour flavour, size_t index) {
  if (f->is_repeated()) return 'a';
  switch (f->cpp_type()) {
    case FD::CPPTYPE_STRING:
    case FD::CPPTYPE_MESSAGE: return 's';
    case FD::CPPTYPE_DOUBLE: return flavour == NARROW ? 'f' : 'F';
    case FD::CPPTYPE_FLOAT: return flavour == NATURAL ? 'F' : 'f';
    case FD::CPPTYPE_BOOL: return flavour == WIDE ? 'D' : flavour == NATURAL ? 'b' : 'c';
    case FD::CPPTYPE_ENUM: return flavour == WIDE ? 'D' : flavour == NATURAL ? 'd' : "hc"[index % 2];
    case FD::CPPTYPE_INT32:
    case FD::CPPTYPE_UINT32: return flavour == WIDE ? 'D' : flavour == NATURAL ? 'd' : "hcbd"[index % 4];
    default: return flavour == NARROW ? "dhcb"[index % 4] : 'D';
  }
}

template <size_t... I>
zel_pattern *pattern_new_plain(const char *type, const char *format, const int *offsets,
                               std::index_sequence<I...>) {
  return zel_pattern_new(g_registry, type, format, offsets[I]...);
}
constexpr size_t kMaxPlainSlots = 96;

// Compiled once per type and flavour; freed before the registry.
std::map<std::pair<const pb::Descriptor *, int>, Pat> g_patterns;

Pat &pattern_for(const pb::Descriptor *d, Flavour flavour) {
  Pat &pat = g_patterns[{d, flavour}];
  if (pat.tried) return pat;
  pat.tried = true;
  const std::vector<const FD *> &fields = fields_of(d);
  std::string format = flavour == NATURAL ? "" : "@";
  std::vector<int> offsets;
  int32_t offset = 0;
  const char *const separators[] = {" ", "\t", "  \n", "\r "};
  for (size_t i = 0; i < fields.size(); ++i) {
    char kind = kind_for(fields[i], flavour, i);
    if (flavour == NATURAL) {
      int32_t align = std::min<int32_t>(room(kind), 8);
      offset = (offset + align - 1) / align * align;
    }
    pat.slots.push_back({fields[i], offset, kind});
    offsets.push_back(offset);
    offset += room(kind);
    if (i) format += separators[i % 4];
    format += key_of(fields[i]) + separators[(i + 1) % 4] + "%" + kind;
  }
  pat.size = offset;
  const std::string name = d->full_name();
  if (flavour == NATURAL) {
    if (offsets.size() > kMaxPlainSlots) return pat;
    offsets.resize(kMaxPlainSlots, 0);
    pat.pattern = pattern_new_plain(name.c_str(), format.c_str(), offsets.data(),
                                    std::make_index_sequence<kMaxPlainSlots>());
  } else {
    pat.pattern = zel_pattern_new(g_registry, name.c_str(), format.c_str());
  }
  if (!pat.pattern)
    mismatch(UNPACK, name, std::string("pattern \"") + format + "\" does not compile: " + zel_error(g_registry));
  return pat;
}

// ---- peer -> zel: pattern unpack ----

void unpack_and_check(const pb::Message &m, const char *data, int32_t len, Flavour flavour,
                      const std::string &path);

void check_array(const pb::Message &m, const Slot &s, zel_array *a, Flavour flavour,
                 const std::string &path) {
  const FD *f = s.f;
  const int n = m.GetReflection()->FieldSize(m, f);
  if (!expect(zel_array_size(a) == n, UNPACK, path,
              "array size " + std::to_string(zel_array_size(a)) + ", expected " + std::to_string(n)))
    return;
  std::vector<int> order = element_order(m, f);
  for (int e = 0; e < n; ++e) {
    const std::string element_path = path + "[" + std::to_string(e) + "]";
    const int i = order[e];
    switch (f->cpp_type()) {
      case FD::CPPTYPE_MESSAGE: {
        zel_slice *sl = zel_array_slice(a, e);
        if (expect(sl != nullptr, UNPACK, element_path, "no slice"))
          unpack_and_check(message_value(m, f, i), sl->buffer, sl->len, flavour, element_path);
        break;
      }
      case FD::CPPTYPE_STRING: {
        std::string want = string_value(m, f, i);
        zel_slice *sl = zel_array_slice(a, e);
        bool ok = sl && sl->len == static_cast<int32_t>(want.size()) &&
                  std::memcmp(sl->buffer, want.data(), want.size()) == 0;
        expect(ok, UNPACK, element_path,
               (sl ? quoted(sl->buffer, sl->len) : std::string("no slice")) + ", expected " + quoted(want));
        break;
      }
      case FD::CPPTYPE_FLOAT:
      case FD::CPPTYPE_DOUBLE: {
        double want = real_value(m, f, i);
        double got = zel_array_real(a, e);
        expect(same_real(got, want), UNPACK, element_path, real_text(got) + ", expected " + real_text(want));
        break;
      }
      default: {
        uint64_t want = int_bits(m, f, i);
        uint32_t hi = 7;
        uint32_t low = zel_array_integer(a, e, &hi);
        uint64_t got = (uint64_t{hi} << 32) | low;
        expect(got == want, UNPACK, element_path, hex64(got) + ", expected " + hex64(want));
        break;
      }
    }
  }
}

void check_record(const pb::Message &m, const Pat &pat, const unsigned char *record, Flavour flavour,
                  const std::string &path) {
  const pb::Reflection *r = m.GetReflection();
  for (const Slot &s : pat.slots) {
    const FD *f = s.f;
    const unsigned char *slot = record + s.offset;
    const std::string field_path = path + "." + key_of(f) + " %" + s.kind;
    if (s.kind == 'a') {
      zel_array a;  // the handle may sit at any offset: read a copy
      std::memcpy(&a, slot, sizeof a);
      check_array(m, s, &a, flavour, field_path);
      continue;
    }
    switch (f->cpp_type()) {
      case FD::CPPTYPE_MESSAGE: {
        zel_slice sl;
        std::memcpy(&sl, slot, sizeof sl);
        if (r->HasField(m, f) || is_map_entry(m.GetDescriptor())) {
          unpack_and_check(r->GetMessage(m, f), sl.buffer, sl.len, flavour, field_path);
        } else {
          expect(sl.len == 0, UNPACK, field_path, "absent sub-message has " + std::to_string(sl.len) + " bytes");
        }
        break;
      }
      case FD::CPPTYPE_STRING: {
        zel_slice sl;
        std::memcpy(&sl, slot, sizeof sl);
        std::string want = r->GetString(m, f);
        bool ok = sl.len == static_cast<int32_t>(want.size()) &&
                  (want.empty() || std::memcmp(sl.buffer, want.data(), want.size()) == 0);
        expect(ok, UNPACK, field_path,
               (sl.len >= 0 && (sl.buffer || !sl.len) ? quoted(sl.buffer, sl.len) : "len " + std::to_string(sl.len)) +
                   ", expected " + quoted(want));
        break;
      }
      case FD::CPPTYPE_FLOAT:
      case FD::CPPTYPE_DOUBLE: {
        double want = real_value(m, f, -1);
        double got;
        if (s.kind == 'F') {
          std::memcpy(&got, slot, sizeof got);
        } else {
          float single;
          std::memcpy(&single, slot, sizeof single);
          got = single;
          want = static_cast<float>(want);
        }
        expect(same_real(got, want), UNPACK, field_path, real_text(got) + ", expected " + real_text(want));
        break;
      }
      default: {
        uint64_t want = int_bits(m, f, -1);
        if (f->cpp_type() == FD::CPPTYPE_ENUM && !r->HasField(m, f)) want = static_cast<uint32_t>(want);
        uint64_t got = 0;
        switch (s.kind) {
          case 'D': std::memcpy(&got, slot, 8); break;
          case 'd': { uint32_t v; std::memcpy(&v, slot, 4); got = v; want = static_cast<uint32_t>(want); break; }
          case 'h': { uint16_t v; std::memcpy(&v, slot, 2); got = v; want = static_cast<uint16_t>(want); break; }
          case 'c': got = slot[0]; want = static_cast<uint8_t>(want); break;
          case 'b': got = slot[0]; want = static_cast<uint32_t>(want) != 0; break;
        }
        expect(got == want, UNPACK, field_path, hex64(got) + ", expected " + hex64(want));
        break;
      }
    }
  }
}

void unpack_and_check(const pb::Message &m, const char *data, int32_t len, Flavour flavour,
                      const std::string &path) {
  Pat &pat = pattern_for(m.GetDescriptor(), flavour);
  if (!pat.pattern) return;
  // A hostile fill, so that a slot left unwritten shows.
  std::vector<unsigned char> record(pat.size + 8, 0xA5);
  zel_slice in{const_cast<char *>(data), len};
  int32_t result = zel_pattern_unpack(pat.pattern, &in, record.data());
  if (!expect(result == 0, UNPACK, path,
              "unpack returned " + std::to_string(result) + " (" + zel_error(g_registry) + ")"))
    return;
  check_record(m, pat, record.data(), flavour, path);
  zel_pattern_close_arrays(pat.pattern, record.data());
}

// ---- zel -> peer: comparing what the peer parsed with what was set ----

void compare(const pb::Message &e, const pb::Message &a, Direction dir, const std::string &path);

void compare_value(const pb::Message &e, int ie, const pb::Message &a, int ia, const FD *f, Direction dir,
                   const std::string &path) {
  switch (f->cpp_type()) {
    case FD::CPPTYPE_MESSAGE:
      compare(message_value(e, f, ie), message_value(a, f, ia), dir, path);
      return;
    case FD::CPPTYPE_FLOAT:
    case FD::CPPTYPE_DOUBLE: {
      double want = real_value(e, f, ie), got = real_value(a, f, ia);
      expect(same_real(got, want), dir, path, real_text(got) + ", expected " + real_text(want));
      return;
    }
    case FD::CPPTYPE_STRING: {
      std::string want = string_value(e, f, ie), got = string_value(a, f, ia);
      expect(got == want, dir, path, quoted(got) + ", expected " + quoted(want));
      return;
    }
    default: {
      uint64_t want = int_bits(e, f, ie), got = int_bits(a, f, ia);
      expect(got == want, dir, path, hex64(got) + ", expected " + hex64(want));
      return;
    }
  }
}

// Field by field, presence included (map entries, whose fields the
// reference always writes, are compared by value only).
void compare(const pb::Message &e, const pb::Message &a, Direction dir, const std::string &path) {
  const pb::Reflection *re = e.GetReflection();
  const pb::Reflection *ra = a.GetReflection();
  const bool entry = is_map_entry(e.GetDescriptor());
  expect(ra->GetUnknownFields(a).empty(), dir, path,
         "the peer found " + std::to_string(ra->GetUnknownFields(a).field_count()) + " unknown fields");
  for (const FD *f : fields_of(e.GetDescriptor())) {
    const std::string field_path = path + "." + key_of(f);
    if (f->is_repeated()) {
      int ne = re->FieldSize(e, f), na = ra->FieldSize(a, f);
      if (!expect(ne == na, dir, field_path, "size " + std::to_string(na) + ", expected " + std::to_string(ne)))
        continue;
      std::vector<int> oe = element_order(e, f), oa = element_order(a, f);
      for (int i = 0; i < ne; ++i)
        compare_value(e, oe[i], a, oa[i], f, dir, field_path + "[" + std::to_string(i) + "]");
      continue;
    }
    if (f->has_presence() && !entry) {
      bool he = re->HasField(e, f), ha = ra->HasField(a, f);
      if (!expect(he == ha, dir, field_path,
                  std::string(ha ? "present" : "absent") + ", expected " + (he ? "present" : "absent")))
        continue;
      if (!he) continue;
    }
    compare_value(e, -1, a, -1, f, dir, field_path);
  }
}

bool parse_as(const pb::Message &like, const char *data, int32_t len, std::unique_ptr<pb::Message> *out) {
  out->reset(like.New());
  return (*out)->ParsePartialFromArray(data, len);
}

// How a string or bytes value is handed over: a length, or -1 for a text that
// ends in its only NUL, or 0 for a text without NUL (read up to its end).
int32_t text_length(const std::string &s, Rng &rng, bool allow_terminated) {
  if (s.empty()) return 0;
  size_t nul = s.find('\0');
  if (allow_terminated && nul == s.size() - 1 && nul > 0 && rng.coin()) return -1;
  if (allow_terminated && nul == std::string::npos && rng.coin()) return 0;
  return static_cast<int32_t>(s.size());
}

// Rebuilds map field f of `e` from `m` with the entries in the order in which
// `m` lists them, so that entry i of both is the same entry (two maps with
// equal contents need not list them alike).
// Entries go in key order, so that a run does not depend on how the peer's
// hash maps happen to list them.
std::vector<int> align_map(const pb::Message &m, pb::Message *e, const FD *f) {
  std::vector<int> order = element_order(m, f);
  if (!f->is_map()) return order;
  const pb::Reflection *r = m.GetReflection();
  e->GetReflection()->ClearField(e, f);
  for (int i : order) e->GetReflection()->AddMessage(e, f)->CopyFrom(r->GetRepeatedMessage(m, f, i));
  return order;
}

// ---- zel -> peer: the message writer ----

// Writes the fields present in `m`; clears in `e` (the expected result) the
// optional fields the writer leaves out by design: an enum equal to its
// default, a real equal to its default, bytes equal to their default. Fields
// that track presence (oneof members, proto3 optional) are always written;
// proto3 fields without presence are left out at their zero value (not at
// -0.0), as the peer leaves them.
void write_message(const pb::Message &m, zel_wmessage *w, pb::Message *e, Rng &rng, const std::string &path) {
  const pb::Reflection *r = m.GetReflection();
  std::vector<const FD *> fields;
  r->ListFields(m, &fields);
  for (const FD *f : fields) {
    const std::string key = key_of(f);
    const char *k = key.c_str();
    const int n = f->is_repeated() ? r->FieldSize(m, f) : 1;
    const bool optional =
        f->label() == FD::LABEL_OPTIONAL && f->containing_oneof() == nullptr && f->has_presence();
    const std::vector<int> order = f->is_repeated() ? align_map(m, e, f) : std::vector<int>{-1};
    for (int j = 0; j < n; ++j) {
      const int i = order[j];
      const std::string field_path = path + "." + key + (i < 0 ? "" : "[" + std::to_string(j) + "]");
      int32_t result = 0;
      switch (f->cpp_type()) {
        case FD::CPPTYPE_MESSAGE: {
          zel_wmessage *child = zel_wmessage_message(w, k);
          if (!expect(child != nullptr, WRITER, field_path, std::string("no child writer: ") + zel_error(g_registry)))
            break;
          pb::Message *sub = i < 0 ? e->GetReflection()->MutableMessage(e, f)
                                   : e->GetReflection()->MutableRepeatedMessage(e, f, j);
          write_message(message_value(m, f, i), child, sub, rng, field_path);
          break;
        }
        case FD::CPPTYPE_FLOAT:
        case FD::CPPTYPE_DOUBLE: {
          double v = real_value(m, f, i);
          result = zel_wmessage_real(w, k, v);
          if (optional && i < 0 && v == default_real(f)) e->GetReflection()->ClearField(e, f);
          break;
        }
        case FD::CPPTYPE_STRING: {
          const std::string v = string_value(m, f, i);
          result = zel_wmessage_string(w, k, v.c_str(), text_length(v, rng, true));
          if (optional && i < 0 && f->type() == FD::TYPE_BYTES && v == f->default_value_string())
            e->GetReflection()->ClearField(e, f);
          break;
        }
        case FD::CPPTYPE_ENUM: {
          int number = i < 0 ? r->GetEnumValue(m, f) : r->GetRepeatedEnumValue(m, f, i);
          const pb::EnumValueDescriptor *v = f->enum_type()->FindValueByNumber(number);
          if (v && rng.coin()) {
            const std::string &name = v->name();
            int32_t len = rng.below(3) == 0 ? 0 : rng.coin() ? -1 : static_cast<int32_t>(name.size());
            result = zel_wmessage_string(w, k, name.c_str(), len);
          } else {
            uint32_t hi = rng.coin() ? (number < 0 ? UINT32_MAX : 0) : static_cast<uint32_t>(rng.bits());
            result = zel_wmessage_integer(w, k, static_cast<uint32_t>(number), hi);
          }
          if (optional && i < 0 && number == f->default_value_enum()->number())
            e->GetReflection()->ClearField(e, f);
          break;
        }
        default: {
          uint64_t v = int_bits(m, f, i);
          uint32_t hi = static_cast<uint32_t>(v >> 32);
          if (writer_low_only(f) && rng.coin()) hi = static_cast<uint32_t>(rng.bits());
          result = zel_wmessage_integer(w, k, static_cast<uint32_t>(v), hi);
          break;
        }
      }
      expect(result == 0, WRITER, field_path, "setter returned " + std::to_string(result) + " (" +
                                                  zel_error(g_registry) + ")");
    }
  }
}

// ---- zel -> peer: pattern pack ----

// Does the slot count as the field's default, so that an optional entry is
// left out? What the packer compares with the default, per storage kind.
bool slot_is_default(const Slot &s, const unsigned char *slot) {
  const FD *f = s.f;
  if (f->cpp_type() == FD::CPPTYPE_MESSAGE || f->cpp_type() == FD::CPPTYPE_STRING) {
    zel_slice sl;
    std::memcpy(&sl, slot, sizeof sl);
    if (f->cpp_type() == FD::CPPTYPE_MESSAGE) return sl.buffer == nullptr;
    const std::string &d = f->default_value_string();
    if (sl.buffer == nullptr) return d.empty();
    if (sl.len == 0) return d.empty();
    if (sl.len > 0) return static_cast<size_t>(sl.len) == d.size() && std::memcmp(sl.buffer, d.data(), d.size()) == 0;
    return std::strcmp(sl.buffer, d.c_str()) == 0;
  }
  const uint64_t d = default_bits(f);
  switch (s.kind) {
    case 'D': { uint64_t v; std::memcpy(&v, slot, 8); return v == d; }
    case 'd': { uint32_t v; std::memcpy(&v, slot, 4); return v == static_cast<uint32_t>(d); }
    case 'b': return static_cast<uint32_t>(d) ? slot[0] != 0 : slot[0] != 1;
    // Equal, or the same bits: a NaN default is met by the same NaN.
    case 'F': {
      double v, w = default_real(f);
      std::memcpy(&v, slot, 8);
      return v == w || std::memcmp(&v, &w, 8) == 0;
    }
    case 'f': {
      float v, w = static_cast<float>(default_real(f));
      std::memcpy(&v, slot, 4);
      return v == w || std::memcmp(&v, &w, 4) == 0;
    }
  }
  return false;
}

// Sets field f of `e` to the value an unchanged slot held: its default.
void set_to_default(pb::Message *e, const FD *f) {
  const pb::Reflection *r = e->GetReflection();
  switch (f->cpp_type()) {
    case FD::CPPTYPE_DOUBLE: r->SetDouble(e, f, f->default_value_double()); break;
    case FD::CPPTYPE_FLOAT: r->SetFloat(e, f, f->default_value_float()); break;
    case FD::CPPTYPE_INT32: r->SetInt32(e, f, f->default_value_int32()); break;
    case FD::CPPTYPE_INT64: r->SetInt64(e, f, f->default_value_int64()); break;
    case FD::CPPTYPE_UINT32: r->SetUInt32(e, f, f->default_value_uint32()); break;
    case FD::CPPTYPE_UINT64: r->SetUInt64(e, f, f->default_value_uint64()); break;
    case FD::CPPTYPE_BOOL: r->SetBool(e, f, f->default_value_bool()); break;
    case FD::CPPTYPE_ENUM: r->SetEnum(e, f, f->default_value_enum()); break;
    case FD::CPPTYPE_STRING: r->SetString(e, f, f->default_value_string()); break;
    case FD::CPPTYPE_MESSAGE: r->MutableMessage(e, f); break;
  }
}

void put_integer_slot(const Slot &s, unsigned char *slot, uint64_t v, Rng &rng) {
  switch (s.kind) {
    case 'D': {
      if (low_only(s.f) && rng.coin()) v = (v & 0xFFFFFFFFu) | (rng.bits() << 32);
      else if (s.f->type() == FD::TYPE_INT32 && rng.coin()) v &= 0xFFFFFFFFu;
      std::memcpy(slot, &v, 8);
      break;
    }
    case 'd': { uint32_t x = static_cast<uint32_t>(v); std::memcpy(slot, &x, 4); break; }
    case 'b': slot[0] = v ? 1 : 0; break;
  }
}

// Builds a record from `m` through the pattern and packs it into `out`.
// `e` becomes what the peer must parse: optional entries equal to their
// default are left out, a sub-message whenever its slot is not null.
bool pack_message(const pb::Message &m, pb::Message *e, Flavour flavour, Rng &rng, std::string *out,
                  const std::string &path, bool root) {
  Pat &pat = pattern_for(m.GetDescriptor(), flavour);
  if (!pat.pattern) return false;
  const pb::Reflection *r = m.GetReflection();
  const pb::Reflection *re = e->GetReflection();
  std::vector<unsigned char> record(pat.size + 8, 0x5A);
  zel_pattern_set_default(pat.pattern, record.data());
  std::deque<std::string> keep;  // texts and packed sub-messages the record points at
  bool ok = true;
  // The packer emits entries by field number; a later member of a oneof wins.
  std::vector<const Slot *> slots;
  for (const Slot &s : pat.slots) slots.push_back(&s);
  std::sort(slots.begin(), slots.end(), [](const Slot *a, const Slot *b) { return a->f->number() < b->f->number(); });
  for (const Slot *sp : slots) {
    const Slot &s = *sp;
    const FD *f = s.f;
    unsigned char *slot = record.data() + s.offset;
    const std::string field_path = path + "." + key_of(f);
    if (s.kind == 'a') {
      zel_array a;
      std::memcpy(&a, slot, sizeof a);
      const int n = r->FieldSize(m, f);
      const std::vector<int> order = align_map(m, e, f);
      for (int j = 0; j < n; ++j) {
        const int i = order[j];
        switch (f->cpp_type()) {
          case FD::CPPTYPE_MESSAGE: {
            keep.emplace_back();
            ok &= pack_message(message_value(m, f, i), re->MutableRepeatedMessage(e, f, j), flavour, rng,
                               &keep.back(), field_path + "[" + std::to_string(j) + "]", false);
            zel_slice sl = slice_of(keep.back());
            zel_array_push_slice(&a, &sl);
            break;
          }
          case FD::CPPTYPE_STRING: {
            keep.push_back(string_value(m, f, i));
            zel_slice sl{keep.back().data(), text_length(keep.back(), rng, f->type() == FD::TYPE_STRING)};
            if (sl.len == 0) sl.len = static_cast<int32_t>(keep.back().size());
            zel_array_push_slice(&a, &sl);
            break;
          }
          case FD::CPPTYPE_FLOAT:
          case FD::CPPTYPE_DOUBLE:
            zel_array_push_real(&a, real_value(m, f, i));
            break;
          default: {
            uint64_t v = int_bits(m, f, i);
            uint32_t hi = static_cast<uint32_t>(v >> 32);
            if (low_only(f) && rng.coin()) hi = static_cast<uint32_t>(rng.bits());
            else if (f->type() == FD::TYPE_INT32 && rng.coin()) hi = 0;
            zel_array_push_integer(&a, static_cast<uint32_t>(v), hi);
            break;
          }
        }
      }
      std::memcpy(slot, &a, sizeof a);
      continue;
    }
    const bool has = f->has_presence() ? r->HasField(m, f) : true;
    if (has) {
      switch (f->cpp_type()) {
        case FD::CPPTYPE_MESSAGE: {
          keep.emplace_back();
          ok &= pack_message(r->GetMessage(m, f), re->MutableMessage(e, f), flavour, rng, &keep.back(), field_path,
                             false);
          zel_slice sl = slice_of(keep.back());
          std::memcpy(slot, &sl, sizeof sl);
          break;
        }
        case FD::CPPTYPE_STRING: {
          keep.push_back(r->GetString(m, f));
          const bool text = f->type() == FD::TYPE_STRING;
          // Only against an empty default, where the rule for -1 is plain.
          int32_t len = text_length(keep.back(), rng, text && f->default_value_string().empty());
          if (len == 0) len = static_cast<int32_t>(keep.back().size());
          zel_slice sl{keep.back().data(), len};
          std::memcpy(slot, &sl, sizeof sl);
          break;
        }
        case FD::CPPTYPE_FLOAT:
        case FD::CPPTYPE_DOUBLE: {
          double v = real_value(m, f, -1);
          if (s.kind == 'F') std::memcpy(slot, &v, 8);
          else { float x = static_cast<float>(v); std::memcpy(slot, &x, 4); }
          break;
        }
        default:
          put_integer_slot(s, slot, int_bits(m, f, -1), rng);
          break;
      }
    }
    // Otherwise the slot keeps the default that zel_pattern_set_default wrote.
    if (f->is_required() && !has) {
      set_to_default(e, f);  // required entries are always written
    } else if (f->label() == FD::LABEL_OPTIONAL) {
      if (slot_is_default(s, slot)) {
        re->ClearField(e, f);
      } else if (!has) {
        set_to_default(e, f);
      }
    }
  }
  int32_t capacity = 64;
  std::vector<char> buffer;
  int32_t left = -1;
  zel_slice o{};
  while (capacity <= (1 << 28)) {
    buffer.assign(capacity, 0);
    o = zel_slice{buffer.data(), capacity};
    left = zel_pattern_pack(pat.pattern, record.data(), &o);
    if (left >= 0) break;
    expect(o.buffer == buffer.data() && o.len == capacity, PACK, path, "a failed pack changed the slice");
    expect(std::strcmp(zel_error(g_registry), "Pattern pack buffer too small") == 0, PACK, path,
           "a pack into a small buffer set no error text");
    capacity *= 2;
  }
  if (!expect(left >= 0 && left == capacity - o.len, PACK, path, "pack returned " + std::to_string(left))) {
    ok = false;
  } else {
    out->assign(buffer.data(), o.len);
    if (root) {
      // Exactly the room needed fits; a byte less does not, and nothing is
      // written beyond the slice (the blocks are exactly that long).
      std::unique_ptr<char[]> exact(new char[o.len]);
      zel_slice x{exact.get(), o.len};
      int32_t fit = zel_pattern_pack(pat.pattern, record.data(), &x);
      expect(fit == 0 && x.len == o.len && std::memcmp(exact.get(), out->data(), o.len) == 0, PACK, path,
             "exact room: result " + std::to_string(fit));
      if (o.len > 0) {
        std::unique_ptr<char[]> shorter(new char[o.len - 1]);
        zel_slice y{shorter.get(), o.len - 1};
        int32_t miss = zel_pattern_pack(pat.pattern, record.data(), &y);
        const bool text = std::strcmp(zel_error(g_registry), "Pattern pack buffer too small") == 0;
        expect(miss == -1 && y.len == o.len - 1 && y.buffer == shorter.get() && text, PACK, path,
               "one byte short: result " + std::to_string(miss));
      }
    }
  }
  zel_pattern_close_arrays(pat.pattern, record.data());
  return ok;
}

// The same fields in another order: each field number's occurrences keep
// their order (so repeated values stay in sequence), the numbers are shuffled.
std::string shuffled(const std::string &bytes, Rng &rng) {
  pb::UnknownFieldSet fields;
  if (!fields.ParseFromString(bytes)) return bytes;
  std::map<int, uint64_t> rank;
  for (int i = 0; i < fields.field_count(); ++i) rank.emplace(fields.field(i).number(), rng.bits());
  std::vector<int> order(fields.field_count());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return rank[fields.field(a).number()] < rank[fields.field(b).number()];
  });
  pb::UnknownFieldSet out;
  for (int i : order) out.AddField(fields.field(i));
  std::string result;
  out.SerializeToString(&result);
  return result;
}

// ---- one message, both directions ----

std::string g_corpus;  // --corpus DIR, or empty
int g_corpus_count = 0;

void write_corpus(const std::string &bytes, const std::string &type) {
  char file[32];
  std::snprintf(file, sizeof file, "%05d.pb", g_corpus_count++);
  std::ofstream(g_corpus + "/" + file, std::ios::binary) << bytes;
  std::ofstream(g_corpus + "/index.txt", std::ios::app) << file << " " << type << "\n";
}

// The blocks the library holds but for the spare arena pages the registry
// keeps (counted in _g until zel_delete): balanced over every case.
int32_t held_blocks() { return _g - _zelH_cache_count(&g_registry->spare_pages); }

// True when the type or one it holds has a map field: a concatenation of
// two such messages merges maps by key on the peer's side.
bool has_map(const pb::Descriptor *d, std::set<const pb::Descriptor *> *seen) {
  if (!seen->insert(d).second) return false;
  for (int i = 0; i < d->field_count(); ++i) {
    const FD *f = d->field(i);
    if (f->is_map()) return true;
    if (f->type() == FD::TYPE_MESSAGE && has_map(f->message_type(), seen)) return true;
  }
  return false;
}
bool has_map(const pb::Descriptor *d) {
  std::set<const pb::Descriptor *> seen;
  return has_map(d, &seen);
}

// Where two byte strings first differ, with a few bytes of each from there.
std::string first_difference(const std::string &got, const std::string &want) {
  size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  const auto hex_from = [at](const std::string &s) {
    std::string out;
    for (size_t i = at; i < s.size() && i < at + 12; ++i) {
      char byte[4];
      std::snprintf(byte, sizeof byte, "%02X ", static_cast<unsigned char>(s[i]));
      out += byte;
    }
    return out;
  };
  return "at byte " + std::to_string(at) + ": zel " + hex_from(got) + "/ peer " + hex_from(want);
}

// zel reads `input` as a message of `name` and encodes it again, through
// zel_rmessage_encode and through a writer copied from it: both must give
// `expected`, the peer's serialization of the message it reads there.
void check_reencode(const std::string &input, const std::string &expected, const std::string &name) {
  ++g_tally[REENCODE].messages;
  zel_slice in = slice_of(input);
  zel_rmessage *z = zel_rmessage_new(g_registry, name.c_str(), &in);
  if (!expect(z != nullptr, REENCODE, name, std::string("does not decode: ") + zel_error(g_registry))) return;
  const int64_t length = zel_rmessage_encode(z, nullptr, 0);
  std::string encoded(static_cast<size_t>(length > 0 ? length : 0), '\0');
  expect(zel_rmessage_encode(z, encoded.data(), length) == length, REENCODE, name, "a second length");
  ++g_tally[REENCODE].values;
  expect(encoded == expected, REENCODE, name,
         "encoded again as " + std::to_string(encoded.size()) + " bytes, the peer writes " +
             std::to_string(expected.size()) + "; " + first_difference(encoded, expected));
  zel_wmessage *copy = zel_wmessage_from_rmessage(z);
  zel_slice out{};
  zel_wmessage_buffer(copy, &out);
  ++g_tally[REENCODE].values;
  expect(std::string(out.buffer, static_cast<size_t>(out.len)) == expected, REENCODE, name,
         "the copied writer's bytes differ");
  zel_wmessage_delete(copy);
  zel_rmessage_delete(z);
}

void run_case(const pb::Message &m, Rng &rng) {
  const int32_t live = held_blocks();
  const std::string name = m.GetDescriptor()->full_name();
  const std::string bytes = serialize(m);
  if (!g_corpus.empty()) write_corpus(bytes, name);
  zel_error(g_registry);

  // Peer -> zel, through the reader.
  zel_slice in = slice_of(bytes);
  zel_rmessage *z = zel_rmessage_new(g_registry, name.c_str(), &in);
  ++g_tally[READER].messages;
  if (expect(z != nullptr, READER, name, std::string("does not decode: ") + zel_error(g_registry))) {
    check_reader(m, z, name);
    const std::string pending = zel_error(g_registry);
    expect(pending.empty(), READER, name, "the reader reported \"" + pending + "\" for valid input");
    zel_rmessage_delete(z);
  }

  // The same, with the fields in another order.
  const std::string reordered = shuffled(bytes, rng);
  in = slice_of(reordered);
  z = zel_rmessage_new(g_registry, name.c_str(), &in);
  ++g_tally[READER].messages;
  if (expect(z != nullptr, READER, name, std::string("reordered, does not decode: ") + zel_error(g_registry))) {
    check_reader(m, z, name + " (reordered)");
    zel_rmessage_delete(z);
  }

  // Peer -> zel, through patterns.
  for (int flavour = 0; flavour < N_FLAVOURS; ++flavour) {
    ++g_tally[UNPACK].messages;
    unpack_and_check(m, bytes.data(), static_cast<int32_t>(bytes.size()), static_cast<Flavour>(flavour),
                     name + " (" + kFlavourName[flavour] + ")");
  }

  ++g_tally[UNPACK].messages;
  unpack_and_check(m, reordered.data(), static_cast<int32_t>(reordered.size()), WIDE, name + " (reordered)");

  // Peer -> zel -> bytes: the decoded message encodes as the peer's own
  // bytes, in field order or not; so does a concatenation of two messages,
  // which both read as one, merged.
  check_reencode(bytes, bytes, name);
  check_reencode(reordered, bytes, name);
  if (!has_map(m.GetDescriptor())) {
    std::unique_ptr<pb::Message> other(m.New());
    fill(other.get(), rng, M_RANDOM, 0);
    const std::string both = bytes + serialize(*other);
    std::unique_ptr<pb::Message> merged(m.New());
    merged->ParsePartialFromString(both);
    check_reencode(both, serialize(*merged), name);
  }

  // Zel -> peer, through the writer.
  {
    ++g_tally[WRITER].messages;
    zel_wmessage *w = zel_wmessage_new(g_registry, name.c_str());
    if (expect(w != nullptr, WRITER, name, "no writer")) {
      std::unique_ptr<pb::Message> e(m.New());
      e->CopyFrom(m);
      write_message(m, w, e.get(), rng, name);
      zel_slice out{};
      zel_wmessage_buffer(w, &out);
      std::unique_ptr<pb::Message> a;
      if (expect(parse_as(m, out.buffer, out.len, &a), WRITER, name, "the peer cannot parse the writer's bytes"))
        compare(*e, *a, WRITER, name);
      // In number order, each value as the peer writes it: the same bytes
      // (but for map entries, whose key and value the peer writes also when
      // the writer was given neither).
      const std::string written(out.buffer, static_cast<size_t>(out.len));
      if (!has_map(m.GetDescriptor()))
        expect(written == serialize(*e), WRITER, name,
             "the writer's bytes differ from the peer's " + first_difference(written, serialize(*e)));
      zel_wmessage_delete(w);
    }
  }

  // Zel -> peer, through pattern pack.
  for (int flavour = 0; flavour < NARROW; ++flavour) {
    ++g_tally[PACK].messages;
    const std::string path = name + " (" + kFlavourName[flavour] + ")";
    std::unique_ptr<pb::Message> e(m.New());
    e->CopyFrom(m);
    std::string packed;
    if (!pack_message(m, e.get(), static_cast<Flavour>(flavour), rng, &packed, path, true)) continue;
    std::unique_ptr<pb::Message> a;
    if (expect(parse_as(m, packed.data(), static_cast<int32_t>(packed.size()), &a), PACK, path,
               "the peer cannot parse the packed bytes"))
      compare(*e, *a, PACK, path);
  }
  const std::string pending = zel_error(g_registry);
  expect(pending.empty(), WRITER, name, "pending error \"" + pending + "\"");
  expect(held_blocks() == live, WRITER, name,
         "live blocks " + std::to_string(held_blocks() - live) + " after the case");
}

// ---- documented differences, checked so that a change shows ----

void check_differences() {
  g_case = "differences";
  // Groups: read as sub-messages, and written between their start-group and
  // end-group keys, byte for byte as the reference writes them.
  {
    zelconf::legacy::WithGroup m;
    m.set_a(1);
    m.mutable_g()->set_b(3);
    const std::string bytes = serialize(m);
    zel_slice in = slice_of(bytes);
    zel_rmessage *z = zel_rmessage_new(g_registry, "zelconf.legacy.WithGroup", &in);
    if (expect(z != nullptr, DIFFERENCES, "WithGroup", "a message holding a group does not decode")) {
      expect(zel_rmessage_integer(z, "a", 0, nullptr) == 1, DIFFERENCES, "WithGroup.a", "value");
      expect(zel_rmessage_integer(zel_rmessage_message(z, "g", 0), "b", 0, nullptr) == 3, DIFFERENCES,
             "WithGroup.g.b", "value");
      zel_rmessage_delete(z);
    }
    expect(zel_type(g_registry, "zelconf.legacy.WithGroup", "g", nullptr) == ZEL_TYPE_MESSAGE, DIFFERENCES,
           "WithGroup.g", "type code");
    zel_wmessage *w = zel_wmessage_new(g_registry, "zelconf.legacy.WithGroup");
    zel_wmessage_integer(w, "a", 1, 0);
    zel_wmessage_integer(zel_wmessage_message(w, "g"), "b", 3, 0);
    zel_slice out{};
    zel_wmessage_buffer(w, &out);
    expect(std::string(out.buffer, static_cast<size_t>(out.len)) == bytes, DIFFERENCES, "WithGroup",
           "written group differs from the peer's");
    zel_wmessage_delete(w);
    ++g_tally[DIFFERENCES].messages;
  }
  // Fields the reader's type does not declare are kept as unknown fields and
  // written back after the known ones, as the reference does.
  {
    zelconf::Scalars m;
    m.set_f_double(2.5);
    m.set_f_int32(-3);
    m.set_f_string("kept");
    m.set_f_sint64(-4);
    m.set_f_bool(true);
    m.set_f_bytes(std::string("\0x", 2));
    m.mutable_f_leaf()->set_text("unknown");
    const std::string bytes = serialize(m);
    zelconf::legacy::ScalarsSubset peer;
    peer.ParseFromString(bytes);
    const std::string expected = serialize(peer);
    zel_slice in = slice_of(bytes);
    zel_rmessage *z = zel_rmessage_new(g_registry, "zelconf.legacy.ScalarsSubset", &in);
    if (expect(z != nullptr, DIFFERENCES, "ScalarsSubset", "does not decode")) {
      uint32_t hi = 0;
      expect(zel_rmessage_real(z, "f_double", 0) == 2.5, DIFFERENCES, "ScalarsSubset.f_double", "value");
      expect(zel_rmessage_integer(z, "f_int32", 0, &hi) == static_cast<uint32_t>(-3) && hi == UINT32_MAX,
             DIFFERENCES, "ScalarsSubset.f_int32", "value");
      expect(zel_rmessage_integer(z, "f_sint64", 0, &hi) == static_cast<uint32_t>(-4) && hi == UINT32_MAX,
             DIFFERENCES, "ScalarsSubset.f_sint64", "value");
      int32_t len = 0;
      const char *text = zel_rmessage_string(z, "f_string", 0, &len);
      expect(text && std::string(text, len) == "kept", DIFFERENCES, "ScalarsSubset.f_string", "value");
      int count = 0;
      for (const char *key = nullptr; zel_rmessage_next(z, &key) != 0;) ++count;
      expect(count == 4, DIFFERENCES, "ScalarsSubset", "fields present: " + std::to_string(count));
      expect(zel_rmessage_unknown_count(z) == peer.GetReflection()->GetUnknownFields(peer).field_count(),
             DIFFERENCES, "ScalarsSubset", "unknown field count");
      expect(std::string(zel_error(g_registry)).empty(), DIFFERENCES, "ScalarsSubset", "error for unknown fields");
      zel_wmessage *w = zel_wmessage_new(g_registry, "zelconf.legacy.ScalarsSubset");
      zel_wmessage_real(w, "f_double", zel_rmessage_real(z, "f_double", 0));
      uint32_t low = zel_rmessage_integer(z, "f_int32", 0, &hi);
      zel_wmessage_integer(w, "f_int32", low, hi);
      zel_wmessage_string(w, "f_string", text, len);
      low = zel_rmessage_integer(z, "f_sint64", 0, &hi);
      zel_wmessage_integer(w, "f_sint64", low, hi);
      zel_wmessage_unknown(w, z);
      zel_slice out{};
      zel_wmessage_buffer(w, &out);
      expect(std::string(out.buffer, static_cast<size_t>(out.len)) == expected, DIFFERENCES, "ScalarsSubset",
             "re-encoded bytes differ from the peer's");
      zel_wmessage_delete(w);
      zel_rmessage_delete(z);
    }
    ++g_tally[DIFFERENCES].messages;
  }
  // A singular sub-message sent twice: both merge the two.
  {
    zelconf::Node first, second;
    first.mutable_child()->set_id(1);
    second.mutable_child()->set_name("x");
    const std::string bytes = serialize(first) + serialize(second);
    zelconf::Node merged;
    merged.ParseFromString(bytes);
    expect(merged.child().id() == 1 && merged.child().name() == "x", DIFFERENCES, "Node.child", "peer merge");
    zel_slice in = slice_of(bytes);
    zel_rmessage *z = zel_rmessage_new(g_registry, "zelconf.Node", &in);
    if (expect(z != nullptr, DIFFERENCES, "Node", "does not decode")) {
      zel_rmessage *child = zel_rmessage_message(z, "child", 0);
      int32_t len = 0;
      const char *name = child ? zel_rmessage_string(child, "name", 0, &len) : nullptr;
      expect(child && zel_rmessage_integer(child, "id", 0, nullptr) == 1 && name && std::string(name, len) == "x",
             READER, "Node.child", "zel merges the occurrences");
      zel_rmessage_delete(z);
    }
    ++g_tally[DIFFERENCES].messages;
  }
  // Negative int32: both write ten bytes, whatever hi holds.
  {
    zel_wmessage *w = zel_wmessage_new(g_registry, "zelconf.Scalars");
    zel_wmessage_integer(w, "f_int32", UINT32_MAX, 0);
    zel_slice out{};
    zel_wmessage_buffer(w, &out);
    zelconf::Scalars m;
    m.set_f_int32(-1);
    expect(std::string(out.buffer, out.len) == serialize(m), WRITER, "Scalars.f_int32", "ten-byte -1");
    zel_wmessage_delete(w);
    ++g_tally[DIFFERENCES].messages;
  }
  // Map entries with equal keys: the reference keeps the last, zel all.
  {
    zelconf::p3::P3 first, second;
    (*first.mutable_m_si())["k"] = 1;
    (*second.mutable_m_si())["k"] = 2;
    const std::string bytes = serialize(first) + serialize(second);
    zelconf::p3::P3 peer;
    expect(peer.ParseFromString(bytes) && peer.m_si_size() == 1 && peer.m_si().at("k") == 2, DIFFERENCES,
           "P3.m_si", "peer keeps the last entry");
    zel_slice in = slice_of(bytes);
    zel_rmessage *z = zel_rmessage_new(g_registry, "zelconf.p3.P3", &in);
    if (expect(z != nullptr, DIFFERENCES, "P3", "does not decode")) {
      expect(zel_rmessage_size(z, "m_si") == 2 &&
                 zel_rmessage_integer(zel_rmessage_message(z, "m_si", 1), "value", 0, nullptr) == 2,
             DIFFERENCES, "P3.m_si", "zel keeps both entries, in wire order");
      zel_rmessage_delete(z);
    }
    ++g_tally[DIFFERENCES].messages;
  }
  // Oneof members: the writer keeps the last one it is given, as the peer
  // does. Required fields: nothing checks that they were set.
  {
    zel_wmessage *w = zel_wmessage_new(g_registry, "zelconf.p3.P3");
    zel_wmessage_integer(w, "c_i", 5, 0);
    zel_wmessage_string(w, "c_s", "last", 0);
    zel_slice out{};
    zel_wmessage_buffer(w, &out);
    zelconf::p3::P3 m;
    expect(m.ParseFromArray(out.buffer, out.len) && m.choice_case() == zelconf::p3::P3::kCS && m.c_s() == "last",
           DIFFERENCES, "P3.choice", "peer keeps the last member");
    zel_wmessage_delete(w);

    zel_wmessage *r = zel_wmessage_new(g_registry, "zelconf.Required");
    zel_wmessage_integer(r, "r_int32", 1, 0);
    zel_wmessage_buffer(r, &out);
    zelconf::Required required;
    expect(required.ParsePartialFromArray(out.buffer, out.len) && !required.IsInitialized(), DIFFERENCES,
           "Required", "zel writes a message lacking required fields");
    zel_slice in{out.buffer, out.len};
    zel_rmessage *z = zel_rmessage_new(g_registry, "zelconf.Required", &in);
    expect(z != nullptr, DIFFERENCES, "Required", "zel reads a message lacking required fields");
    zel_rmessage_delete(z);
    zel_wmessage_delete(r);
    ++g_tally[DIFFERENCES].messages;
  }
  // Repeated scalars of a proto3 file: both pack them.
  {
    zel_wmessage *w = zel_wmessage_new(g_registry, "zelconf.p3.P3");
    zel_wmessage_integer(w, "r_i32", 1, 0);
    zel_wmessage_integer(w, "r_i32", 2, 0);
    zel_slice out{};
    zel_wmessage_buffer(w, &out);
    zelconf::p3::P3 m;
    expect(m.ParseFromArray(out.buffer, out.len) && m.r_i32_size() == 2 && m.r_i32(1) == 2, DIFFERENCES,
           "P3.r_i32", "unpacked elements");
    zelconf::p3::P3 peer;
    peer.add_r_i32(1);
    peer.add_r_i32(2);
    expect(std::string(out.buffer, out.len) == serialize(peer), WRITER, "P3.r_i32",
           "written as " + std::to_string(out.len) + " bytes");
    zel_wmessage_delete(w);
    ++g_tally[DIFFERENCES].messages;
  }
}

// ---- closed enums: numbers without a name go to the unknown fields ----

// Inputs in which a field of a closed (proto2) enum carries numbers its enum
// does not name, singular, repeated, packed and in a oneof, beside other
// unknown fields: zel reads what the peer reads (the other numbers become
// unknown varint fields, in arrival order) and encodes it again as the peer
// serializes it.
void check_closed_enums() {
  const auto varint = [](uint32_t number, uint64_t value) {
    std::string out;
    for (uint64_t v = uint64_t{number} << 3; ; v >>= 7) {
      out += static_cast<char>((v & 0x7F) | (v > 0x7F ? 0x80 : 0));
      if (v <= 0x7F) break;
    }
    for (uint64_t v = value; ; v >>= 7) {
      out += static_cast<char>((v & 0x7F) | (v > 0x7F ? 0x80 : 0));
      if (v <= 0x7F) break;
    }
    return out;
  };
  const auto packed = [](uint32_t number, const std::string &run) {
    return std::string(1, static_cast<char>(number << 3 | 2)) + static_cast<char>(run.size()) + run;
  };
  const uint64_t minus_one = ~uint64_t{0};
  const uint64_t minus_five = static_cast<uint64_t>(int64_t{-5});
  struct Case {
    const char *what;
    const pb::Message *type;
    std::string input;
  };
  const Case cases[] = {
      {"a singular number without a name", &zelconf::Scalars::default_instance(), varint(14, 7)},
      {"a later unnamed number keeps the earlier value", &zelconf::Scalars::default_instance(),
       varint(14, 2) + varint(14, 7)},
      {"a later named number replaces it", &zelconf::Scalars::default_instance(),
       varint(14, 7) + varint(14, minus_five) + varint(14, 3) + varint(14, 0)},
      {"negative unnamed numbers", &zelconf::Scalars::default_instance(),
       varint(14, minus_one) + varint(19, minus_one)},
      {"an over-long unnamed number", &zelconf::Scalars::default_instance(), std::string("\x70\x87\x80\x00", 4)},
      {"high bits cut before the check", &zelconf::Scalars::default_instance(),
       varint(14, uint64_t{1} << 32 | 2) + varint(14, uint64_t{1} << 33 | 7)},
      {"among other unknown fields", &zelconf::Scalars::default_instance(),
       varint(1000, 1) + varint(14, 9) + varint(14, 2) + varint(1001, 2) + varint(14, 8)},
      {"repeated", &zelconf::Repeated::default_instance(),
       varint(14, 2) + varint(14, 7) + varint(14, 0) + varint(14, 9) + varint(14, minus_five)},
      {"packed", &zelconf::Packed::default_instance(),
       packed(14, std::string("\x02\x07\x00\x09\x01", 5)) + varint(14, 3) + varint(14, 0)},
      {"a packed run of unnamed numbers only", &zelconf::Packed::default_instance(),
       packed(14, std::string("\x07\x09", 2)) + varint(1000, 4)},
      {"a packed run into an unpacked field", &zelconf::Repeated::default_instance(),
       varint(14, 7) + packed(14, std::string("\x02\x0B\xFF\xFF\xFF\xFF\x0F\x00", 8))},
      {"a nested packed run", &zelconf::Node::Inner::default_instance(),
       packed(4, std::string("\x07\x01", 2)) + varint(3, 77)},
      {"a oneof member keeps the member before", &zelconf::Choice2::default_instance(),
       varint(1, 5) + varint(4, 7) + varint(5, 1)},
      {"a oneof member alone", &zelconf::Choice2::default_instance(), varint(4, 6)},
  };
  for (const Case &c : cases) {
    g_case = std::string("closed enums, ") + c.what;
    const std::string name = c.type->GetDescriptor()->full_name();
    std::unique_ptr<pb::Message> peer(c.type->New());
    if (!expect(peer->ParsePartialFromString(c.input), DIFFERENCES, name, "the peer refuses the input")) continue;
    zel_slice in = slice_of(c.input);
    zel_rmessage *z = zel_rmessage_new(g_registry, name.c_str(), &in);
    ++g_tally[READER].messages;
    if (expect(z != nullptr, READER, name, "does not decode")) {
      check_reader(*peer, z, name);
      ++g_tally[READER].values;
      expect(zel_rmessage_unknown_count(z) ==
                 static_cast<int32_t>(peer->GetReflection()->GetUnknownFields(*peer).field_count()),
             READER, name, "unknown fields");
      zel_rmessage_delete(z);
    }
    check_reencode(c.input, serialize(*peer), name);
  }
}

// Compiles every pattern up front, and has the reader make the default
// instance of every type (kept by the registry), so that the live-block
// count of each case is its own.
void prepare_type(const pb::Descriptor *d) {
  for (int flavour = 0; flavour < N_FLAVOURS; ++flavour) pattern_for(d, static_cast<Flavour>(flavour));
  zel_slice empty{const_cast<char *>(""), 0};
  zel_rmessage *z = zel_rmessage_new(g_registry, d->full_name().c_str(), &empty);
  for (const FD *f : fields_of(d))
    if (z && f->type() == FD::TYPE_MESSAGE) zel_rmessage_message(z, key_of(f).c_str(), 0);
  zel_rmessage_delete(z);
  for (int i = 0; i < d->nested_type_count(); ++i) prepare_type(d->nested_type(i));
}

// Where zel, as its README says, parts from the reference implementation;
// the checks above hold zel to each of these, and --differences prints them.
const char *const kDifferences[] = {
    "unknown fields: kept by the reader (zel_rmessage_unknown_at) and written back with "
    "zel_wmessage_unknown; patterns skip them",
    "required fields: neither enforced when reading nor when writing",
    "integers read as the reference reads them (int32 and enums sign-extended from 32 bits, uint32 "
    "cut to 32 bits, bools 0 or 1), but sfixed32 reads with hi 0",
    "writer default skipping (plain setters, which cannot say whether a field is present): a "
    "proto2 optional enum or real equal to its default, and optional bytes equal to their default, "
    "are not written, so the peer sees them absent (with the same value; -0.0 reads back as 0.0); "
    "oneof members and proto3 optional fields are written whenever set, proto3 fields without "
    "presence not at their zero value (as the peer writes them); a writer copied from a decoded "
    "message writes what it holds",
    "pattern pack: optional entries equal to their default are not written (an empty string or "
    "bytes slot equals an empty default, so an optional one set to \"\" arrives absent); a "
    "sub-message slot is written unless its pointer is null",
    "maps: read and written as repeated entry messages (key 1, value 2) in wire order; "
    "entries with equal keys are all kept",
    "oneofs in patterns: members are plain slots (the reader and the writer keep the last member, "
    "as the peer does)",
    "float NaNs through the setters: zel_wmessage_real takes a double, so a signalling float NaN "
    "comes through only when the caller widens it bit for bit as the reader does (the hardware "
    "quiets it)",
};

std::string read_file(const char *path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

int main(int argc, char **argv) {
  GOOGLE_PROTOBUF_VERIFY_VERSION;
  int messages = 1000;
  uint64_t seed = 20240601;
  const char *descriptors = ZEL_CONF_DESCRIPTORS;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--messages")) messages = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--seed")) seed = std::strtoull(argv[i + 1], nullptr, 10);
    else if (!std::strcmp(argv[i], "--descriptors")) descriptors = argv[i + 1];
    else if (!std::strcmp(argv[i], "--corpus")) g_corpus = argv[i + 1];
  }
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--differences")) {
      for (const char *line : kDifferences) std::printf("- %s\n", line);
      return 0;
    }
  }
  const int32_t live = _g;
  if (!g_corpus.empty()) std::ofstream(g_corpus + "/index.txt", std::ios::trunc);
  const std::string set = read_file(descriptors);
  if (set.empty()) {
    std::fprintf(stderr, "conformance: cannot read %s\n", descriptors);
    return 2;
  }
  g_registry = zel_new();
  zel_slice in = slice_of(set);
  if (zel_register(g_registry, &in) != 0) {
    std::fprintf(stderr, "conformance: zel_register failed: %s\n", zel_error(g_registry));
    zel_delete(g_registry);
    return 1;
  }
  zel_error(g_registry);  // a soft error while reading the set is not ours to judge here

  g_case = "schema";
  const pb::DescriptorPool *pool = pb::DescriptorPool::generated_pool();
  for (const char *file : {"common.proto", "all.proto", "p3.proto", "legacy.proto"})
    check_schema(pool->FindFileByName(file));
  g_case = "patterns";
  for (const char *file : {"common.proto", "all.proto", "p3.proto"}) {
    const pb::FileDescriptor *f = pool->FindFileByName(file);
    for (int i = 0; i < f->message_type_count(); ++i) prepare_type(f->message_type(i));
  }

  std::vector<const pb::Descriptor *> roots = {
      zelconf::Scalars::descriptor(),  zelconf::Required::descriptor(), zelconf::Repeated::descriptor(),
      zelconf::Packed::descriptor(),   zelconf::Defaults::descriptor(), zelconf::Node::descriptor(),
      zelconf::Everything::descriptor(), zelconf::common::Base::descriptor(),
      zelconf::common::Leaf::descriptor(), zelconf::p3::P3::descriptor(), zelconf::p3::Sub::descriptor(),
      zelconf::p3::Choice::descriptor(), zelconf::Choice2::descriptor()};
  pb::MessageFactory *factory = pb::MessageFactory::generated_factory();
  Rng rng(seed);
  int boundary = 0;

  // Boundary values: every field of every type set to one extreme, and each
  // type once with nothing set.
  for (const pb::Descriptor *d : roots) {
    for (int mode = -1; mode < N_MODES; ++mode) {
      if (mode == M_RANDOM) continue;
      std::unique_ptr<pb::Message> m(factory->GetPrototype(d)->New());
      if (mode >= 0) fill(m.get(), rng, static_cast<Mode>(mode), 0);
      normalize(m.get());
      g_case = std::string("boundary ") + (mode < 0 ? "empty" : kModeName[mode]) + " " + d->full_name();
      run_case(*m, rng);
      ++boundary;
    }
  }
  // Seeded random messages.
  for (int i = 0; i < messages; ++i) {
    const pb::Descriptor *d = roots[rng.below(static_cast<int>(roots.size()))];
    std::unique_ptr<pb::Message> m(factory->GetPrototype(d)->New());
    fill(m.get(), rng, M_RANDOM, 0);
    normalize(m.get());
    g_case = "random #" + std::to_string(i) + " " + d->full_name();
    run_case(*m, rng);
  }
  check_differences();
  check_closed_enums();

  for (auto &entry : g_patterns) zel_pattern_delete(entry.second.pattern);
  g_patterns.clear();
  std::printf("conformance: seed %" PRIu64 ", %d random and %d boundary messages\n", seed, messages, boundary);
  for (int dir = 0; dir < N_DIRECTIONS; ++dir)
    std::printf("  %-28s %7" PRId64 " messages %10" PRId64 " values checked\n", kDirectionName[dir],
                g_tally[dir].messages, g_tally[dir].values);
  std::printf("  mismatches: %" PRId64 " in %zu groups\n", g_mismatch_count, g_groups.size());
  int shown = 0;
  for (const auto &[signature, group] : g_groups) {
    if (++shown > 60) {
      std::printf("    ... %zu more groups\n", g_groups.size() - 60);
      break;
    }
    std::printf("    %6" PRId64 " x %s\n             first: %s\n", group.count, signature.c_str(),
                group.first.c_str());
  }
  zel_delete(g_registry);
  if (_g != live) {
    std::printf("  live blocks after zel_delete: %d\n", _g - live);
    return 1;
  }
  return g_mismatch_count ? 1 : 0;
}
