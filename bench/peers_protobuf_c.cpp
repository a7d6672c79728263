// protobuf-c's generated code as a peer: its structs, pack into a caller's
// buffer and unpack into a fresh struct tree.
#include <benchmark/benchmark.h>

#include <cstring>

#include "at.pb-c.h"
#include "bench.h"
#include "google/protobuf/descriptor.pb-c.h"
#include "record.pb-c.h"
#include "reference.h"
#include "wide.pb-c.h"
#include "wide_fields.h"

namespace zelbench {
namespace {

// A C string cannot carry its terminator, so protobuf-c sends the 12 bytes of
// the text (the other peers send 13).
constexpr char kText[] = "test string!";

// Sets the presence flag where the schema's syntax gives the field one.
template <class T>
void set_present(T &m) {
  if constexpr (requires { m.has_aa; }) m.has_aa = 1;
  if constexpr (requires { m.has_bb; }) m.has_bb = 1;
}

// With `Read`, the three fields are read back after the decode.
template <bool Read>
struct Driver {
  template <class Inspect>
  void once(Inspect inspect) {
    At a = AT__INIT;
    set_present(a);
    a.aa = 123;
    a.bb = 456;
    a.cc = const_cast<char *>(kText);
    uint8_t out[64];
    size_t size = at__pack(&a, out);
    At *b = at__unpack(nullptr, size, out);
    inspect(b, out, size);
    at__free_unpacked(b, nullptr);
  }
  void op() {
    once([](At *b, const uint8_t *, size_t) {
      if (Read) {
        benchmark::DoNotOptimize(b->aa + b->bb + static_cast<unsigned char>(b->cc[0]));
      } else {
        benchmark::DoNotOptimize(b);
      }
    });
  }
  std::string check() {
    std::string why;
    once([&](At *b, const uint8_t *out, size_t size) {
      if (b == nullptr || b->aa != 123 || b->bb != 456 || std::strcmp(b->cc, kText) != 0) {
        why = "decoded at differs";
        return;
      }
      std::string bytes(reinterpret_cast<const char *>(out), size);
      why = check_at_bytes(bytes, false);
    });
    return why;
  }
  size_t bytes() const { return 0; }
};

// ---- the generic walk over a protobuf-c struct tree ----

size_t element_size(ProtobufCType type) {
  switch (type) {
    case PROTOBUF_C_TYPE_INT64:
    case PROTOBUF_C_TYPE_SINT64:
    case PROTOBUF_C_TYPE_SFIXED64:
    case PROTOBUF_C_TYPE_UINT64:
    case PROTOBUF_C_TYPE_FIXED64:
    case PROTOBUF_C_TYPE_DOUBLE:
      return 8;
    case PROTOBUF_C_TYPE_STRING:
    case PROTOBUF_C_TYPE_MESSAGE:
      return sizeof(void *);
    case PROTOBUF_C_TYPE_BYTES:
      return sizeof(ProtobufCBinaryData);
    default:
      return 4;
  }
}

void walk(const ProtobufCMessage *m, WalkSum &sum) {
  const ProtobufCMessageDescriptor *d = m->descriptor;
  const char *base = reinterpret_cast<const char *>(m);
  for (unsigned i = 0; i < d->n_fields; ++i) {
    const ProtobufCFieldDescriptor *f = &d->fields[i];
    const char *member = base + f->offset;
    const char *elements = member;
    size_t n = 1;
    if (f->label == PROTOBUF_C_LABEL_REPEATED) {
      std::memcpy(&n, base + f->quantifier_offset, sizeof n);
      std::memcpy(&elements, member, sizeof elements);
    } else if (f->flags & PROTOBUF_C_FIELD_FLAG_ONEOF) {
      uint32_t which;
      std::memcpy(&which, base + f->quantifier_offset, sizeof which);
      if (which != f->id) continue;
    } else if (f->label == PROTOBUF_C_LABEL_OPTIONAL) {
      if (f->type == PROTOBUF_C_TYPE_STRING || f->type == PROTOBUF_C_TYPE_MESSAGE) {
        const void *p;
        std::memcpy(&p, member, sizeof p);
        if (p == nullptr || p == f->default_value) continue;
      } else {
        protobuf_c_boolean has;
        std::memcpy(&has, base + f->quantifier_offset, sizeof has);
        if (!has) continue;
      }
    }
    if (n == 0) continue;
    ++sum.fields;
    for (size_t k = 0; k < n; ++k) {
      const char *e = elements + k * element_size(f->type);
      switch (f->type) {
        case PROTOBUF_C_TYPE_INT32:
        case PROTOBUF_C_TYPE_SINT32:
        case PROTOBUF_C_TYPE_SFIXED32:
        case PROTOBUF_C_TYPE_ENUM: {
          int32_t v;
          std::memcpy(&v, e, sizeof v);
          sum.integer(static_cast<uint64_t>(static_cast<int64_t>(v)));
          break;
        }
        case PROTOBUF_C_TYPE_UINT32:
        case PROTOBUF_C_TYPE_FIXED32:
        case PROTOBUF_C_TYPE_BOOL: {
          uint32_t v;
          std::memcpy(&v, e, sizeof v);
          sum.integer(v);
          break;
        }
        case PROTOBUF_C_TYPE_INT64:
        case PROTOBUF_C_TYPE_SINT64:
        case PROTOBUF_C_TYPE_SFIXED64:
        case PROTOBUF_C_TYPE_UINT64:
        case PROTOBUF_C_TYPE_FIXED64: {
          uint64_t v;
          std::memcpy(&v, e, sizeof v);
          sum.integer(v);
          break;
        }
        case PROTOBUF_C_TYPE_FLOAT: {
          float v;
          std::memcpy(&v, e, sizeof v);
          sum.real(v);
          break;
        }
        case PROTOBUF_C_TYPE_DOUBLE: {
          double v;
          std::memcpy(&v, e, sizeof v);
          sum.real(v);
          break;
        }
        case PROTOBUF_C_TYPE_STRING: {
          const char *s;
          std::memcpy(&s, e, sizeof s);
          sum.text(std::strlen(s));
          break;
        }
        case PROTOBUF_C_TYPE_BYTES: {
          ProtobufCBinaryData b;
          std::memcpy(&b, e, sizeof b);
          sum.text(b.len);
          break;
        }
        case PROTOBUF_C_TYPE_MESSAGE: {
          const ProtobufCMessage *sub;
          std::memcpy(&sub, e, sizeof sub);
          ++sum.elements;
          walk(sub, sum);
          break;
        }
      }
    }
  }
}

// ---- parse only: the descriptor set of descriptor.proto ----

template <bool Walk>
struct Desc {
  const std::string &in = descriptor_set_bytes();
  template <class Inspect>
  void once(Inspect inspect) {
    Google__Protobuf__FileDescriptorSet *m = google__protobuf__file_descriptor_set__unpack(
        nullptr, in.size(), reinterpret_cast<const uint8_t *>(in.data()));
    inspect(m);
    google__protobuf__file_descriptor_set__free_unpacked(m, nullptr);
  }
  void op() {
    once([](Google__Protobuf__FileDescriptorSet *m) {
      if (Walk) {
        WalkSum sum;
        walk(&m->base, sum);
        benchmark::DoNotOptimize(sum);
      } else {
        benchmark::DoNotOptimize(m->n_file);
      }
    });
  }
  std::string check() {
    if (in.empty()) return "no descriptor set";
    std::string why;
    once([&](Google__Protobuf__FileDescriptorSet *m) {
      if (m == nullptr) {
        why = "unpack failed";
        return;
      }
      WalkSum sum, want = reference_descriptor_walk(nullptr, nullptr);
      walk(&m->base, sum);
      if (!(sum == want)) why = "walk " + sum.str() + ", expected " + want.str();
    });
    return why;
  }
  size_t bytes() const { return in.size(); }
};

// ---- the 1 KB record ----

template <class Sink>
void read_point(const Zelbench__Point *p, Sink &d) {
  d.add(static_cast<uint64_t>(static_cast<int64_t>(p->x)));
  d.add(static_cast<uint64_t>(static_cast<int64_t>(p->y)));
  d.add_bytes(p->label, std::strlen(p->label));
}

template <class Sink>
void read_record(const Zelbench__Record *m, Sink &d) {
  d.add(static_cast<uint64_t>(m->id));
  d.add_bytes(m->name, std::strlen(m->name));
  d.add_real(m->score);
  d.add(m->active != 0);
  for (size_t i = 0; i < m->n_samples; ++i)
    d.add(static_cast<uint64_t>(static_cast<int64_t>(m->samples[i])));
  for (size_t i = 0; i < m->n_tags; ++i) d.add_bytes(m->tags[i], std::strlen(m->tags[i]));
  for (size_t i = 0; i < m->n_points; ++i) read_point(m->points[i], d);
  read_point(m->origin, d);
  d.add_bytes(reinterpret_cast<const char *>(m->blob.data), m->blob.len);
  d.add(m->stamp);
  for (size_t i = 0; i < m->n_weights; ++i) d.add_real(m->weights[i]);
  d.add(m->flags);
  d.add(static_cast<uint64_t>(static_cast<int64_t>(m->kind)));
}

template <bool Read>
struct RecordParse {
  const std::string &in = record_bytes();
  template <class Inspect>
  void once(Inspect inspect) {
    Zelbench__Record *m =
        zelbench__record__unpack(nullptr, in.size(), reinterpret_cast<const uint8_t *>(in.data()));
    inspect(m);
    zelbench__record__free_unpacked(m, nullptr);
  }
  void op() {
    once([](Zelbench__Record *m) {
      if (Read) {
        LightSum sum;
        read_record(m, sum);
        benchmark::DoNotOptimize(sum.s);
      } else {
        benchmark::DoNotOptimize(m->n_samples);
      }
    });
  }
  std::string check() {
    std::string why;
    once([&](Zelbench__Record *m) {
      if (m == nullptr) {
        why = "unpack failed";
        return;
      }
      Digest got, want = record_digest(record_values());
      read_record(m, got);
      if (!(got == want)) why = "decoded record digest " + got.str() + ", expected " + want.str();
    });
    return why;
  }
  size_t bytes() const { return in.size(); }
};

// The struct tree of a record, pointing into the plain values.
struct RecordTree {
  static constexpr size_t kMax = 64;
  Zelbench__Record m;
  Zelbench__Point points[kMax];
  Zelbench__Point *point_ptrs[kMax];
  Zelbench__Point origin;
  char *tags[kMax];

  void fill(const RecordValues &v) {
    m = ZELBENCH__RECORD__INIT;
    m.has_id = 1;
    m.id = v.id;
    m.name = const_cast<char *>(v.name.c_str());
    m.has_score = 1;
    m.score = v.score;
    m.has_active = 1;
    m.active = v.active;
    m.n_samples = v.samples.size();
    m.samples = const_cast<int32_t *>(v.samples.data());
    m.n_tags = v.tags.size();
    for (size_t i = 0; i < v.tags.size(); ++i) tags[i] = const_cast<char *>(v.tags[i].c_str());
    m.tags = tags;
    m.n_points = v.points.size();
    for (size_t i = 0; i < v.points.size(); ++i) {
      fill_point(&points[i], v.points[i]);
      point_ptrs[i] = &points[i];
    }
    m.points = point_ptrs;
    fill_point(&origin, v.origin);
    m.origin = &origin;
    m.has_blob = 1;
    m.blob.len = v.blob.size();
    m.blob.data = reinterpret_cast<uint8_t *>(const_cast<char *>(v.blob.data()));
    m.has_stamp = 1;
    m.stamp = v.stamp;
    m.n_weights = v.weights.size();
    m.weights = const_cast<double *>(v.weights.data());
    m.has_flags = 1;
    m.flags = v.flags;
    m.has_kind = 1;
    m.kind = static_cast<Zelbench__Kind>(v.kind);
  }
  static void fill_point(Zelbench__Point *p, const PointValues &v) {
    *p = ZELBENCH__POINT__INIT;
    p->has_x = 1;
    p->x = v.x;
    p->has_y = 1;
    p->y = v.y;
    p->label = const_cast<char *>(v.label.c_str());
  }
};

// Encode only: pack a struct tree built beforehand.
struct RecordEncode {
  RecordTree tree;
  uint8_t out[4096];
  size_t size = 0;
  RecordEncode() { tree.fill(record_values()); }
  void op() {
    size = zelbench__record__pack(&tree.m, out);
    benchmark::DoNotOptimize(out);
  }
  std::string check() {
    const RecordValues &v = record_values();
    if (v.tags.size() > RecordTree::kMax || v.points.size() > RecordTree::kMax)
      return "record larger than the struct tree";
    op();
    return check_record_bytes(std::string(reinterpret_cast<char *>(out), size));
  }
  size_t bytes() const { return record_bytes().size(); }
};

// Build and encode: fill the struct tree from the plain values, then pack.
struct RecordBuild {
  RecordTree tree;
  uint8_t out[4096];
  size_t size = 0;
  void op() {
    tree.fill(record_values());
    size = zelbench__record__pack(&tree.m, out);
    benchmark::DoNotOptimize(out);
  }
  std::string check() {
    const RecordValues &v = record_values();
    if (v.tags.size() > RecordTree::kMax || v.points.size() > RecordTree::kMax)
      return "record larger than the struct tree";
    op();
    return check_record_bytes(std::string(reinterpret_cast<char *>(out), size));
  }
  size_t bytes() const { return record_bytes().size(); }
};

template <class Op>
std::unique_ptr<Runner> make(std::string &) {
  return make_runner<Op>();
}

// ---- the wide type: unpack and read all 500 fields; set 250 and pack ----

struct WideRead {
  const std::string &in = wide_bytes();
  int64_t once() {
    Zelbench__Wide *m =
        zelbench__wide__unpack(nullptr, in.size(), reinterpret_cast<const uint8_t *>(in.data()));
    int64_t sum = 0;
#define F(n) sum += m->f##n;
    WIDE_ALL
#undef F
    zelbench__wide__free_unpacked(m, nullptr);
    return sum;
  }
  void op() { benchmark::DoNotOptimize(once()); }
  std::string check() {
    int64_t want = 0;
    for (int32_t i = 0; i < kWideFields; i += 2) want += wide_value(i);
    return once() == want ? "" : "wide sum differs";
  }
  size_t bytes() const { return in.size(); }
};

struct WideBuild {
  std::string once() {
    Zelbench__Wide m = ZELBENCH__WIDE__INIT;
#define F(n)                                 \
  if (WIDE_INDEX(n) % 2 == 0) {              \
    m.has_f##n = 1;                          \
    m.f##n = wide_value(WIDE_INDEX(n));      \
  }
    WIDE_ALL
#undef F
    uint8_t out[4096];
    const size_t size = zelbench__wide__pack(&m, out);
    return std::string(reinterpret_cast<const char *>(out), size);
  }
  void op() { benchmark::DoNotOptimize(once()); }
  std::string check() { return once() == wide_bytes() ? "" : "built bytes differ"; }
  size_t bytes() const { return wide_bytes().size(); }
};

Register r1("driver", "protobuf_c", make<Driver<false>>);
Register r1r("driver_read", "protobuf_c", make<Driver<true>>);
Register r2("parse_desc", "protobuf_c", make<Desc<false>>);
Register r3("walk_desc", "protobuf_c", make<Desc<true>>);
Register r4("parse_1k", "protobuf_c", make<RecordParse<false>>);
Register r5("read_1k", "protobuf_c", make<RecordParse<true>>);
Register r6("encode_1k", "protobuf_c", make<RecordEncode>);
Register r7("build_1k", "protobuf_c", make<RecordBuild>);
Register r8("wide_read", "protobuf_c", make<WideRead>);
Register r9("wide_build", "protobuf_c", make<WideBuild>);

}  // namespace
}  // namespace zelbench
