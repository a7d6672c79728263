// The reference C++ library as a peer: its generated code on the heap and on
// an arena, and DynamicMessage, its path without generated code, with types
// and fields looked up by name in every operation as zel does.
#include <benchmark/benchmark.h>
#include <google/protobuf/arena.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/message.h>

#include "at.pb.h"
#include "bench.h"
#include "record.pb.h"
#include "reference.h"

namespace protobuf = google::protobuf;

namespace zelbench {
namespace {

// "test string!" with its terminating zero: 13 bytes, as the driver sends it.
constexpr char kText[] = "test string!";
constexpr size_t kTextSize = sizeof kText;

// ---- pools for DynamicMessage, built from the build-time descriptor sets ----

struct DynamicPool {
  protobuf::DescriptorPool pool;
  protobuf::DynamicMessageFactory factory{&pool};
  bool ok = false;
  explicit DynamicPool(const std::string &set_bytes) {
    protobuf::FileDescriptorSet set;
    if (!set.ParseFromString(set_bytes)) return;
    for (const protobuf::FileDescriptorProto &file : set.file())
      if (pool.BuildFile(file) == nullptr) return;
    ok = true;
  }
  // The prototype of a type, found by name, as a caller without generated
  // code would reach it.
  const protobuf::Message *prototype(const char *type_name) {
    const protobuf::Descriptor *type = pool.FindMessageTypeByName(type_name);
    return type == nullptr ? nullptr : factory.GetPrototype(type);
  }
};

DynamicPool &schema_pool() {
  static DynamicPool pool(schema_set_bytes());
  return pool;
}

DynamicPool &descriptor_pool() {
  static DynamicPool pool(descriptor_set_bytes());
  return pool;
}

// ---- reading and building the record through the generated code ----

template <class Sink>
void read_point(const zelbench::Point &p, Sink &d) {
  d.add(static_cast<uint64_t>(static_cast<int64_t>(p.x())));
  d.add(static_cast<uint64_t>(static_cast<int64_t>(p.y())));
  d.add_bytes(p.label().data(), p.label().size());
}

template <class Sink>
void read_record(const zelbench::Record &m, Sink &d) {
  d.add(static_cast<uint64_t>(m.id()));
  d.add_bytes(m.name().data(), m.name().size());
  d.add_real(m.score());
  d.add(m.active());
  for (int32_t s : m.samples()) d.add(static_cast<uint64_t>(static_cast<int64_t>(s)));
  for (const std::string &t : m.tags()) d.add_bytes(t.data(), t.size());
  for (const zelbench::Point &p : m.points()) read_point(p, d);
  read_point(m.origin(), d);
  d.add_bytes(m.blob().data(), m.blob().size());
  d.add(m.stamp());
  for (double w : m.weights()) d.add_real(w);
  d.add(m.flags());
  d.add(static_cast<uint64_t>(static_cast<int64_t>(m.kind())));
}

void fill_record(zelbench::Record *m, const RecordValues &v) {
  m->set_id(v.id);
  m->set_name(v.name);
  m->set_score(v.score);
  m->set_active(v.active);
  m->mutable_samples()->Reserve(static_cast<int>(v.samples.size()));
  for (int32_t s : v.samples) m->add_samples(s);
  for (const std::string &t : v.tags) m->add_tags(t);
  for (const PointValues &p : v.points) {
    zelbench::Point *q = m->add_points();
    q->set_x(p.x);
    q->set_y(p.y);
    q->set_label(p.label);
  }
  zelbench::Point *o = m->mutable_origin();
  o->set_x(v.origin.x);
  o->set_y(v.origin.y);
  o->set_label(v.origin.label);
  m->set_blob(v.blob);
  m->set_stamp(v.stamp);
  m->mutable_weights()->Reserve(static_cast<int>(v.weights.size()));
  for (double w : v.weights) m->add_weights(w);
  m->set_flags(v.flags);
  m->set_kind(static_cast<zelbench::Kind>(v.kind));
}

std::string digest_mismatch(const Digest &got, const Digest &want) {
  return "decoded record digest " + got.str() + ", expected " + want.str();
}

// ---- reading and building the record through reflection, by name ----

const protobuf::FieldDescriptor *field(const protobuf::Message &m, const char *name) {
  return m.GetDescriptor()->FindFieldByName(name);
}

template <class Sink>
void read_point_dynamic(const protobuf::Message &p, Sink &d) {
  const protobuf::Reflection *r = p.GetReflection();
  d.add(static_cast<uint64_t>(static_cast<int64_t>(r->GetInt32(p, field(p, "x")))));
  d.add(static_cast<uint64_t>(static_cast<int64_t>(r->GetInt32(p, field(p, "y")))));
  const std::string &label = r->GetStringReference(p, field(p, "label"), nullptr);
  d.add_bytes(label.data(), label.size());
}

template <class Sink>
void read_record_dynamic(const protobuf::Message &m, Sink &d) {
  const protobuf::Reflection *r = m.GetReflection();
  d.add(static_cast<uint64_t>(r->GetInt64(m, field(m, "id"))));
  const std::string &name = r->GetStringReference(m, field(m, "name"), nullptr);
  d.add_bytes(name.data(), name.size());
  d.add_real(r->GetDouble(m, field(m, "score")));
  d.add(r->GetBool(m, field(m, "active")));
  const protobuf::FieldDescriptor *samples = field(m, "samples");
  for (int i = 0, n = r->FieldSize(m, samples); i < n; ++i)
    d.add(static_cast<uint64_t>(static_cast<int64_t>(r->GetRepeatedInt32(m, samples, i))));
  const protobuf::FieldDescriptor *tags = field(m, "tags");
  for (int i = 0, n = r->FieldSize(m, tags); i < n; ++i) {
    const std::string &t = r->GetRepeatedStringReference(m, tags, i, nullptr);
    d.add_bytes(t.data(), t.size());
  }
  const protobuf::FieldDescriptor *points = field(m, "points");
  for (int i = 0, n = r->FieldSize(m, points); i < n; ++i)
    read_point_dynamic(r->GetRepeatedMessage(m, points, i), d);
  read_point_dynamic(r->GetMessage(m, field(m, "origin")), d);
  const std::string &blob = r->GetStringReference(m, field(m, "blob"), nullptr);
  d.add_bytes(blob.data(), blob.size());
  d.add(r->GetUInt64(m, field(m, "stamp")));
  const protobuf::FieldDescriptor *weights = field(m, "weights");
  for (int i = 0, n = r->FieldSize(m, weights); i < n; ++i)
    d.add_real(r->GetRepeatedDouble(m, weights, i));
  d.add(r->GetUInt32(m, field(m, "flags")));
  d.add(static_cast<uint64_t>(static_cast<int64_t>(r->GetEnumValue(m, field(m, "kind")))));
}

void fill_point_dynamic(protobuf::Message *p, const PointValues &v) {
  const protobuf::Reflection *r = p->GetReflection();
  r->SetInt32(p, field(*p, "x"), v.x);
  r->SetInt32(p, field(*p, "y"), v.y);
  r->SetString(p, field(*p, "label"), v.label);
}

void fill_record_dynamic(protobuf::Message *m, const RecordValues &v) {
  const protobuf::Reflection *r = m->GetReflection();
  r->SetInt64(m, field(*m, "id"), v.id);
  r->SetString(m, field(*m, "name"), v.name);
  r->SetDouble(m, field(*m, "score"), v.score);
  r->SetBool(m, field(*m, "active"), v.active);
  const protobuf::FieldDescriptor *samples = field(*m, "samples");
  for (int32_t s : v.samples) r->AddInt32(m, samples, s);
  const protobuf::FieldDescriptor *tags = field(*m, "tags");
  for (const std::string &t : v.tags) r->AddString(m, tags, t);
  const protobuf::FieldDescriptor *points = field(*m, "points");
  for (const PointValues &p : v.points) fill_point_dynamic(r->AddMessage(m, points), p);
  fill_point_dynamic(r->MutableMessage(m, field(*m, "origin")), v.origin);
  r->SetString(m, field(*m, "blob"), v.blob);
  r->SetUInt64(m, field(*m, "stamp"), v.stamp);
  const protobuf::FieldDescriptor *weights = field(*m, "weights");
  for (double w : v.weights) r->AddDouble(m, weights, w);
  r->SetUInt32(m, field(*m, "flags"), v.flags);
  r->SetEnumValue(m, field(*m, "kind"), v.kind);
}

// ---- the generic walk over whatever a message holds ----

void walk(const protobuf::Message &m, WalkSum &sum, FieldFilter keep, void *context) {
  const protobuf::Reflection *r = m.GetReflection();
  std::vector<const protobuf::FieldDescriptor *> present;
  r->ListFields(m, &present);
  for (const protobuf::FieldDescriptor *f : present) {
    if (keep != nullptr && !keep(m.GetDescriptor()->full_name(), f->name(), context)) continue;
    ++sum.fields;
    const int n = f->is_repeated() ? r->FieldSize(m, f) : 1;
    const bool rep = f->is_repeated();
    for (int i = 0; i < n; ++i) {
      switch (f->cpp_type()) {
        case protobuf::FieldDescriptor::CPPTYPE_INT32:
          sum.integer(static_cast<uint64_t>(static_cast<int64_t>(
              rep ? r->GetRepeatedInt32(m, f, i) : r->GetInt32(m, f))));
          break;
        case protobuf::FieldDescriptor::CPPTYPE_INT64:
          sum.integer(static_cast<uint64_t>(rep ? r->GetRepeatedInt64(m, f, i) : r->GetInt64(m, f)));
          break;
        case protobuf::FieldDescriptor::CPPTYPE_UINT32:
          sum.integer(rep ? r->GetRepeatedUInt32(m, f, i) : r->GetUInt32(m, f));
          break;
        case protobuf::FieldDescriptor::CPPTYPE_UINT64:
          sum.integer(rep ? r->GetRepeatedUInt64(m, f, i) : r->GetUInt64(m, f));
          break;
        case protobuf::FieldDescriptor::CPPTYPE_BOOL:
          sum.integer(rep ? r->GetRepeatedBool(m, f, i) : r->GetBool(m, f));
          break;
        case protobuf::FieldDescriptor::CPPTYPE_ENUM:
          sum.integer(static_cast<uint64_t>(static_cast<int64_t>(
              rep ? r->GetRepeatedEnumValue(m, f, i) : r->GetEnumValue(m, f))));
          break;
        case protobuf::FieldDescriptor::CPPTYPE_FLOAT:
          sum.real(rep ? r->GetRepeatedFloat(m, f, i) : r->GetFloat(m, f));
          break;
        case protobuf::FieldDescriptor::CPPTYPE_DOUBLE:
          sum.real(rep ? r->GetRepeatedDouble(m, f, i) : r->GetDouble(m, f));
          break;
        case protobuf::FieldDescriptor::CPPTYPE_STRING: {
          std::string scratch;
          const std::string &s = rep ? r->GetRepeatedStringReference(m, f, i, &scratch)
                                     : r->GetStringReference(m, f, &scratch);
          sum.text(s.size());
          break;
        }
        case protobuf::FieldDescriptor::CPPTYPE_MESSAGE:
          ++sum.elements;
          walk(rep ? r->GetRepeatedMessage(m, f, i) : r->GetMessage(m, f), sum, keep, context);
          break;
      }
    }
  }
}

// ---- driver loop: build `at`, serialize, parse into a fresh object ----

// With `Read`, the three fields are read back after the decode.
template <bool Read>
struct DriverHeap {
  template <class Inspect>
  void once(Inspect inspect) {
    at *a = new at;
    a->set_aa(123);
    a->set_bb(456);
    a->set_cc(kText, kTextSize);
    std::string out;
    a->SerializeToString(&out);
    at *b = new at;
    b->ParseFromString(out);
    inspect(*b, out);
    delete b;
    delete a;
  }
  void op() {
    once([](const at &b, const std::string &) {
      if (Read) {
        benchmark::DoNotOptimize(b.aa() + b.bb() + static_cast<int32_t>(b.cc().size()));
      } else {
        benchmark::DoNotOptimize(&b);
      }
    });
  }
  std::string check() {
    std::string why;
    once([&](const at &b, const std::string &out) {
      if (b.aa() != 123 || b.bb() != 456 || b.cc() != std::string(kText, kTextSize))
        why = "decoded at differs";
      else
        why = check_at_bytes(out);
    });
    return why;
  }
  size_t bytes() const { return 0; }
};

template <bool StackBlock>
struct DriverArena {
  template <class Inspect>
  void once(Inspect inspect) {
    alignas(16) char block[StackBlock ? 1024 : 1];
    protobuf::ArenaOptions options;
    if (StackBlock) {
      options.initial_block = block;
      options.initial_block_size = sizeof block;
    }
    protobuf::Arena arena(options);
    at *a = protobuf::Arena::CreateMessage<at>(&arena);
    a->set_aa(123);
    a->set_bb(456);
    a->set_cc(kText, kTextSize);
    std::string out;
    a->SerializeToString(&out);
    at *b = protobuf::Arena::CreateMessage<at>(&arena);
    b->ParseFromString(out);
    inspect(*b, out);
  }
  void op() {
    once([](const at &b, const std::string &) { benchmark::DoNotOptimize(&b); });
  }
  std::string check() {
    std::string why;
    once([&](const at &b, const std::string &out) {
      if (b.aa() != 123 || b.bb() != 456 || b.cc() != std::string(kText, kTextSize))
        why = "decoded at differs";
      else
        why = check_at_bytes(out);
    });
    return why;
  }
  size_t bytes() const { return 0; }
};

// With `Read`, the three fields are read back by name after the decode, as
// reflection reads them.
template <bool Read>
struct DriverDynamic {
  DynamicPool &pools = schema_pool();
  template <class Inspect>
  void once(Inspect inspect) {
    const protobuf::Message *prototype = pools.prototype("at");
    protobuf::Message *a = prototype->New();
    const protobuf::Reflection *r = a->GetReflection();
    const protobuf::Descriptor *type = a->GetDescriptor();
    r->SetInt32(a, type->FindFieldByName("aa"), 123);
    r->SetInt32(a, type->FindFieldByName("bb"), 456);
    r->SetString(a, type->FindFieldByName("cc"), std::string(kText, kTextSize));
    std::string out;
    a->SerializeToString(&out);
    protobuf::Message *b = pools.prototype("at")->New();
    b->ParseFromString(out);
    inspect(*b, out);
    delete b;
    delete a;
  }
  void op() {
    once([](const protobuf::Message &b, const std::string &) {
      if (Read) {
        const protobuf::Reflection *r = b.GetReflection();
        const protobuf::Descriptor *type = b.GetDescriptor();
        benchmark::DoNotOptimize(
            r->GetInt32(b, type->FindFieldByName("aa")) +
            r->GetInt32(b, type->FindFieldByName("bb")) +
            static_cast<int32_t>(r->GetString(b, type->FindFieldByName("cc")).size()));
      } else {
        benchmark::DoNotOptimize(&b);
      }
    });
  }
  std::string check() {
    if (!pools.ok || pools.prototype("at") == nullptr) return "no dynamic type at";
    std::string why;
    once([&](const protobuf::Message &b, const std::string &out) {
      const protobuf::Reflection *r = b.GetReflection();
      if (r->GetInt32(b, field(b, "aa")) != 123 || r->GetInt32(b, field(b, "bb")) != 456 ||
          r->GetString(b, field(b, "cc")) != std::string(kText, kTextSize))
        why = "decoded at differs";
      else
        why = check_at_bytes(out);
    });
    return why;
  }
  size_t bytes() const { return 0; }
};

// ---- parse only: the descriptor set of descriptor.proto ----

const std::string &desc_bytes() { return descriptor_set_bytes(); }

WalkSum reference_walk() { return reference_descriptor_walk(nullptr, nullptr); }

std::string check_walk(const protobuf::Message &m) {
  WalkSum sum;
  walk(m, sum, nullptr, nullptr);
  WalkSum want = reference_walk();
  if (sum == want && want.fields != 0) return "";
  return "walk " + sum.str() + ", expected " + want.str();
}

template <bool Walk>
struct DescHeap {
  const std::string &in = desc_bytes();
  template <class Inspect>
  void once(Inspect inspect) {
    auto *m = new protobuf::FileDescriptorSet;
    m->ParseFromArray(in.data(), static_cast<int>(in.size()));
    inspect(*m);
    delete m;
  }
  void op() {
    once([](const protobuf::FileDescriptorSet &m) {
      if (Walk) {
        WalkSum sum;
        walk(m, sum, nullptr, nullptr);
        benchmark::DoNotOptimize(sum);
      } else {
        benchmark::DoNotOptimize(m.file_size());
      }
    });
  }
  std::string check() {
    if (in.empty()) return "no descriptor set";
    std::string why;
    once([&](const protobuf::FileDescriptorSet &m) { why = check_walk(m); });
    return why;
  }
  size_t bytes() const { return in.size(); }
};

struct DescArena {
  const std::string &in = desc_bytes();
  template <class Inspect>
  void once(Inspect inspect) {
    protobuf::Arena arena;
    auto *m = protobuf::Arena::CreateMessage<protobuf::FileDescriptorSet>(&arena);
    m->ParseFromArray(in.data(), static_cast<int>(in.size()));
    inspect(*m);
  }
  void op() {
    once([](const protobuf::FileDescriptorSet &m) { benchmark::DoNotOptimize(m.file_size()); });
  }
  std::string check() {
    if (in.empty()) return "no descriptor set";
    std::string why;
    once([&](const protobuf::FileDescriptorSet &m) { why = check_walk(m); });
    return why;
  }
  size_t bytes() const { return in.size(); }
};

template <bool Walk>
struct DescDynamic {
  const std::string &in = desc_bytes();
  DynamicPool &pools = descriptor_pool();
  template <class Inspect>
  void once(Inspect inspect) {
    protobuf::Message *m = pools.prototype("google.protobuf.FileDescriptorSet")->New();
    m->ParseFromArray(in.data(), static_cast<int>(in.size()));
    inspect(*m);
    delete m;
  }
  void op() {
    once([](const protobuf::Message &m) {
      if (Walk) {
        WalkSum sum;
        walk(m, sum, nullptr, nullptr);
        benchmark::DoNotOptimize(sum);
      } else {
        benchmark::DoNotOptimize(&m);
      }
    });
  }
  std::string check() {
    if (in.empty()) return "no descriptor set";
    if (!pools.ok) return "descriptor.proto does not build into a pool";
    std::string why;
    once([&](const protobuf::Message &m) { why = check_walk(m); });
    return why;
  }
  size_t bytes() const { return in.size(); }
};

// ---- the 1 KB record: parse, parse and read every value, encode ----

template <bool Read>
struct RecordParseHeap {
  const std::string &in = record_bytes();
  template <class Inspect>
  void once(Inspect inspect) {
    auto *m = new zelbench::Record;
    m->ParseFromArray(in.data(), static_cast<int>(in.size()));
    inspect(*m);
    delete m;
  }
  void op() {
    once([](const zelbench::Record &m) {
      if (Read) {
        LightSum sum;
        read_record(m, sum);
        benchmark::DoNotOptimize(sum.s);
      } else {
        benchmark::DoNotOptimize(m.samples_size());
      }
    });
  }
  std::string check() {
    Digest got, want = record_digest(record_values());
    once([&](const zelbench::Record &m) { read_record(m, got); });
    return got == want ? "" : digest_mismatch(got, want);
  }
  size_t bytes() const { return in.size(); }
};

template <bool Read>
struct RecordParseArena {
  const std::string &in = record_bytes();
  template <class Inspect>
  void once(Inspect inspect) {
    protobuf::Arena arena;
    auto *m = protobuf::Arena::CreateMessage<zelbench::Record>(&arena);
    m->ParseFromArray(in.data(), static_cast<int>(in.size()));
    inspect(*m);
  }
  void op() {
    once([](const zelbench::Record &m) {
      if (Read) {
        LightSum sum;
        read_record(m, sum);
        benchmark::DoNotOptimize(sum.s);
      } else {
        benchmark::DoNotOptimize(m.samples_size());
      }
    });
  }
  std::string check() {
    Digest got, want = record_digest(record_values());
    once([&](const zelbench::Record &m) { read_record(m, got); });
    return got == want ? "" : digest_mismatch(got, want);
  }
  size_t bytes() const { return in.size(); }
};

template <bool Read>
struct RecordParseDynamic {
  const std::string &in = record_bytes();
  DynamicPool &pools = schema_pool();
  template <class Inspect>
  void once(Inspect inspect) {
    protobuf::Message *m = pools.prototype("zelbench.Record")->New();
    m->ParseFromArray(in.data(), static_cast<int>(in.size()));
    inspect(*m);
    delete m;
  }
  void op() {
    once([](const protobuf::Message &m) {
      if (Read) {
        LightSum sum;
        read_record_dynamic(m, sum);
        benchmark::DoNotOptimize(sum.s);
      } else {
        benchmark::DoNotOptimize(&m);
      }
    });
  }
  std::string check() {
    if (!pools.ok) return "no dynamic pool";
    Digest got, want = record_digest(record_values());
    once([&](const protobuf::Message &m) { read_record_dynamic(m, got); });
    return got == want ? "" : digest_mismatch(got, want);
  }
  size_t bytes() const { return in.size(); }
};

// Encode only: serialize an object built beforehand.
struct RecordEncodeHeap {
  zelbench::Record m;
  char out[4096];
  size_t size = 0;
  RecordEncodeHeap() { fill_record(&m, record_values()); }
  void op() {
    size = m.ByteSizeLong();
    m.SerializeWithCachedSizesToArray(reinterpret_cast<uint8_t *>(out));
    benchmark::DoNotOptimize(out);
  }
  std::string check() {
    op();
    return check_record_bytes(std::string(out, size));
  }
  size_t bytes() const { return record_bytes().size(); }
};

struct RecordEncodeDynamic {
  DynamicPool &pools = schema_pool();
  protobuf::Message *m = nullptr;
  char out[4096];
  size_t size = 0;
  RecordEncodeDynamic() {
    if (!pools.ok) return;
    m = pools.prototype("zelbench.Record")->New();
    fill_record_dynamic(m, record_values());
  }
  ~RecordEncodeDynamic() { delete m; }
  void op() {
    size = m->ByteSizeLong();
    m->SerializeWithCachedSizesToArray(reinterpret_cast<uint8_t *>(out));
    benchmark::DoNotOptimize(out);
  }
  std::string check() {
    if (m == nullptr) return "no dynamic pool";
    op();
    return check_record_bytes(std::string(out, size));
  }
  size_t bytes() const { return record_bytes().size(); }
};

// Build and encode: set every value from the plain values, serialize into a
// string, destroy.
struct RecordBuildHeap {
  std::string last;
  template <class Inspect>
  void once(Inspect inspect) {
    auto *m = new zelbench::Record;
    fill_record(m, record_values());
    std::string out;
    m->SerializeToString(&out);
    inspect(out);
    delete m;
  }
  void op() {
    once([](const std::string &out) { benchmark::DoNotOptimize(out.data()); });
  }
  std::string check() {
    std::string why;
    once([&](const std::string &out) { why = check_record_bytes(out); });
    return why;
  }
  size_t bytes() const { return record_bytes().size(); }
};

struct RecordBuildArena {
  template <class Inspect>
  void once(Inspect inspect) {
    protobuf::Arena arena;
    auto *m = protobuf::Arena::CreateMessage<zelbench::Record>(&arena);
    fill_record(m, record_values());
    std::string out;
    m->SerializeToString(&out);
    inspect(out);
  }
  void op() {
    once([](const std::string &out) { benchmark::DoNotOptimize(out.data()); });
  }
  std::string check() {
    std::string why;
    once([&](const std::string &out) { why = check_record_bytes(out); });
    return why;
  }
  size_t bytes() const { return record_bytes().size(); }
};

struct RecordBuildDynamic {
  DynamicPool &pools = schema_pool();
  template <class Inspect>
  void once(Inspect inspect) {
    protobuf::Message *m = pools.prototype("zelbench.Record")->New();
    fill_record_dynamic(m, record_values());
    std::string out;
    m->SerializeToString(&out);
    inspect(out);
    delete m;
  }
  void op() {
    once([](const std::string &out) { benchmark::DoNotOptimize(out.data()); });
  }
  std::string check() {
    if (!pools.ok) return "no dynamic pool";
    std::string why;
    once([&](const std::string &out) { why = check_record_bytes(out); });
    return why;
  }
  size_t bytes() const { return record_bytes().size(); }
};

template <class Op>
std::unique_ptr<Runner> make(std::string &) {
  return make_runner<Op>();
}

Register r1("driver", "libprotobuf", make<DriverHeap<false>>);
Register r1r("driver_read", "libprotobuf", make<DriverHeap<true>>);
Register r2("driver", "libprotobuf_arena", make<DriverArena<false>>);
Register r3("driver", "libprotobuf_arena_stack", make<DriverArena<true>>);
Register r4("driver", "dynamic_message", make<DriverDynamic<false>>);
Register r4r("driver_read", "dynamic_message", make<DriverDynamic<true>>);

Register r5("parse_desc", "libprotobuf", make<DescHeap<false>>);
Register r6("parse_desc", "libprotobuf_arena", make<DescArena>);
Register r7("parse_desc", "dynamic_message", make<DescDynamic<false>>);
Register r8("walk_desc", "libprotobuf_reflection", make<DescHeap<true>>);
Register r9("walk_desc", "dynamic_message", make<DescDynamic<true>>);

Register r10("parse_1k", "libprotobuf", make<RecordParseHeap<false>>);
Register r11("parse_1k", "libprotobuf_arena", make<RecordParseArena<false>>);
Register r12("parse_1k", "dynamic_message", make<RecordParseDynamic<false>>);
Register r13("read_1k", "libprotobuf", make<RecordParseHeap<true>>);
Register r14("read_1k", "libprotobuf_arena", make<RecordParseArena<true>>);
Register r15("read_1k", "dynamic_message", make<RecordParseDynamic<true>>);

Register r16("encode_1k", "libprotobuf", make<RecordEncodeHeap>);
Register r17("encode_1k", "dynamic_message", make<RecordEncodeDynamic>);
Register r18("build_1k", "libprotobuf", make<RecordBuildHeap>);
Register r19("build_1k", "libprotobuf_arena", make<RecordBuildArena>);
Register r20("build_1k", "dynamic_message", make<RecordBuildDynamic>);

}  // namespace

std::string check_record_bytes(const std::string &bytes) {
  zelbench::Record m;
  if (!m.ParseFromString(bytes)) return "output does not parse as zelbench.Record";
  Digest got, want = record_digest(record_values());
  read_record(m, got);
  return got == want ? "" : digest_mismatch(got, want);
}

std::string check_at_bytes(const std::string &bytes, bool final_zero) {
  at m;
  if (!m.ParseFromString(bytes)) return "output does not parse as at";
  if (m.aa() != 123 || m.bb() != 456 ||
      m.cc() != std::string(kText, final_zero ? kTextSize : kTextSize - 1))
    return "output decodes to other values than 123, 456, \"test string!\\0\"";
  return "";
}

WalkSum reference_descriptor_walk(FieldFilter keep, void *context) {
  protobuf::FileDescriptorSet set;
  WalkSum sum;
  if (!set.ParseFromString(descriptor_set_bytes())) return sum;
  walk(set, sum, keep, context);
  return sum;
}

}  // namespace zelbench
