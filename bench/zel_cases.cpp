// zel's side of every group: the message writer and reader through the
// public API, types and fields named by text in every call, and patterns
// compiled once and then used to unpack into and pack from plain records.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "bench.h"
#include "reference.h"
#include "zel.h"

namespace zelbench {
namespace {

constexpr char kText[] = "test string!";

// The live-block count before zel made anything, to check it comes back.
const int32_t g_blocks_at_start = _g;

// One registry for every case: the built-in descriptor schema plus the bench
// schemas (at.proto and record.proto).
zel_registry *g_registry = nullptr;
std::string g_registry_error;

// A second registry with descriptor.proto itself registered: the built-in
// schema leaves out fields that protoc writes (json_name, a few options), and
// with this one zel decodes every field the peers decode.
zel_registry *g_full_registry = nullptr;

zel_registry *make_registry(const std::string &set, std::string &error) {
  if (set.empty()) {
    error = "build-time descriptor set missing";
    return nullptr;
  }
  zel_registry *r = zel_new();
  zel_slice slice{const_cast<char *>(set.data()), static_cast<int32_t>(set.size())};
  if (r == nullptr || zel_register(r, &slice) != 0) {
    error = std::string("zel_register: ") + (r ? zel_error(r) : "zel_new failed");
    if (r != nullptr) zel_delete(r);  // zel_delete takes no null
    return nullptr;
  }
  return r;
}

zel_registry *registry() {
  if (g_registry == nullptr && g_registry_error.empty())
    g_registry = make_registry(schema_set_bytes(), g_registry_error);
  return g_registry;
}

std::string g_full_registry_error;
zel_registry *full_registry() {
  if (g_full_registry == nullptr && g_full_registry_error.empty())
    g_full_registry = make_registry(descriptor_set_bytes(), g_full_registry_error);
  return g_full_registry;
}

std::string finish() {
  if (g_registry != nullptr) zel_delete(g_registry);
  if (g_full_registry != nullptr) zel_delete(g_full_registry);
  g_registry = g_full_registry = nullptr;
  return "";
}
Finisher f1(finish);

// After every case file's own release: what zel still holds is a leak.
std::string count_blocks() {
  char text[128];
  std::snprintf(text, sizeof text, "zel live blocks after teardown: %d (at start %d)%s", _g,
                g_blocks_at_start, _g == g_blocks_at_start ? "" : "  <-- LEAK");
  return text;
}
Finisher f2(count_blocks, /*last=*/true);

zel_slice slice_of(const std::string &bytes) {
  return zel_slice{const_cast<char *>(bytes.data()), static_cast<int32_t>(bytes.size())};
}

uint64_t integer(zel_rmessage *m, const char *key, int32_t element) {
  uint32_t hi = 0;
  uint32_t low = zel_rmessage_integer(m, key, element, &hi);
  return static_cast<uint64_t>(hi) << 32 | low;
}

uint32_t high_of(int64_t v) { return static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32); }

// ---- driver loop ----

// With `Read`, the three fields are read back after the decode, by name or,
// with `Handles`, through handles resolved once.
template <bool Read, bool Handles>
struct Driver {
  zel_registry *reg = registry();
  const zel_field *aa = zel_field_handle(reg, "at", "aa");
  const zel_field *bb = zel_field_handle(reg, "at", "bb");
  const zel_field *cc = zel_field_handle(reg, "at", "cc");
  template <class Inspect>
  void once(Inspect inspect) {
    zel_wmessage *w = zel_wmessage_new(reg, "at");
    zel_wmessage_integer(w, "aa", 123, 0);
    zel_wmessage_integer(w, "bb", 456, 0);
    zel_wmessage_string(w, "cc", kText, -1);
    zel_slice out;
    zel_wmessage_buffer(w, &out);
    zel_rmessage *r = zel_rmessage_new(reg, "at", &out);
    inspect(r, out);
    zel_rmessage_delete(r);
    zel_wmessage_delete(w);
  }
  void op() {
    once([this](zel_rmessage *r, const zel_slice &) {
      if (!Read) {
        benchmark::DoNotOptimize(r);
      } else if (Handles) {
        int32_t len = 0;
        const char *text = zel_rmessage_field_string(r, cc, 0, &len);
        benchmark::DoNotOptimize(zel_rmessage_field_integer(r, aa, 0, nullptr) +
                                 zel_rmessage_field_integer(r, bb, 0, nullptr) +
                                 static_cast<uint32_t>(len) + static_cast<unsigned char>(*text));
      } else {
        int32_t len = 0;
        const char *text = zel_rmessage_string(r, "cc", 0, &len);
        benchmark::DoNotOptimize(zel_rmessage_integer(r, "aa", 0, nullptr) +
                                 zel_rmessage_integer(r, "bb", 0, nullptr) +
                                 static_cast<uint32_t>(len) + static_cast<unsigned char>(*text));
      }
    });
  }
  std::string check() {
    std::string why;
    once([&](zel_rmessage *r, const zel_slice &out) {
      int32_t len = 0;
      const char *cc = r ? zel_rmessage_string(r, "cc", 0, &len) : nullptr;
      if (r == nullptr)
        why = "zel_rmessage_new failed";
      else if (integer(r, "aa", 0) != 123 || integer(r, "bb", 0) != 456 || cc == nullptr ||
               len != static_cast<int32_t>(sizeof kText) || std::memcmp(cc, kText, sizeof kText))
        why = "decoded at differs";
      else
        why = check_at_bytes(std::string(out.buffer, static_cast<size_t>(out.len)));
    });
    const char *error = zel_error(reg);
    if (why.empty() && *error) why = std::string("error text pending: ") + error;
    return why;
  }
  size_t bytes() const { return 0; }
};

// ---- the descriptor set: parse, and parse with a walk over every field ----

void walk(zel_rmessage *m, WalkSum &sum) {
  const char *key = nullptr;
  for (;;) {
    int32_t type = zel_rmessage_next(m, &key);
    if (key == nullptr) break;
    ++sum.fields;
    const int32_t n = (type & ZEL_TYPE_REPEATED) ? zel_rmessage_size(m, key) : 1;
    for (int32_t i = 0; i < n; ++i) {
      switch (type & ~ZEL_TYPE_REPEATED) {
        case ZEL_TYPE_REAL:
          sum.real(zel_rmessage_real(m, key, i));
          break;
        case ZEL_TYPE_STRING:
        case ZEL_TYPE_BYTES: {
          int32_t len = 0;
          zel_rmessage_string(m, key, i, &len);
          sum.text(static_cast<size_t>(len));
          break;
        }
        case ZEL_TYPE_MESSAGE:
          ++sum.elements;
          walk(zel_rmessage_message(m, key, i), sum);
          break;
        default:
          sum.integer(integer(m, key, i));
          break;
      }
    }
  }
}

// The same walk through the cursor and field handles: no name is looked up.
void walk_handles(zel_rmessage *m, WalkSum &sum) {
  int32_t at = 0;
  while (const zel_field *f = zel_rmessage_field_next(m, &at)) {
    const int32_t type = zel_field_type(f);
    ++sum.fields;
    const int32_t n = (type & ZEL_TYPE_REPEATED) ? zel_rmessage_field_size(m, f) : 1;
    for (int32_t i = 0; i < n; ++i) {
      switch (type & ~ZEL_TYPE_REPEATED) {
        case ZEL_TYPE_REAL:
          sum.real(zel_rmessage_field_real(m, f, i));
          break;
        case ZEL_TYPE_STRING:
        case ZEL_TYPE_BYTES: {
          int32_t len = 0;
          zel_rmessage_field_string(m, f, i, &len);
          sum.text(static_cast<size_t>(len));
          break;
        }
        case ZEL_TYPE_MESSAGE:
          ++sum.elements;
          walk_handles(zel_rmessage_field_message(m, f, i), sum);
          break;
        default: {
          uint32_t hi = 0;
          const uint32_t low = zel_rmessage_field_integer(m, f, i, &hi);
          sum.integer(uint64_t{hi} << 32 | low);
          break;
        }
      }
    }
  }
}

template <bool Handles>
void walk_by(zel_rmessage *m, WalkSum &sum) {
  if (Handles) {
    walk_handles(m, sum);
  } else {
    walk(m, sum);
  }
}

bool zel_knows(const std::string &type_name, const std::string &field_name, void *context) {
  return zel_type(static_cast<zel_registry *>(context), type_name.c_str(), field_name.c_str(),
                  nullptr) > 0;
}

template <bool Walk, bool Full, bool Handles = false>
struct Desc {
  zel_registry *reg = Full ? full_registry() : registry();
  const std::string &in = descriptor_set_bytes();
  template <class Inspect>
  void once(Inspect inspect) {
    zel_slice slice = slice_of(in);
    zel_rmessage *m = zel_rmessage_new(reg, "google.protobuf.FileDescriptorSet", &slice);
    inspect(m);
    zel_rmessage_delete(m);
  }
  void op() {
    once([](zel_rmessage *m) {
      if (Walk) {
        WalkSum sum;
        walk_by<Handles>(m, sum);
        benchmark::DoNotOptimize(sum);
      } else {
        benchmark::DoNotOptimize(zel_rmessage_size(m, "file"));
      }
    });
  }
  std::string check() {
    if (in.empty()) return "no descriptor set";
    if (reg == nullptr) return Full ? g_full_registry_error : g_registry_error;
    std::string why;
    once([&](zel_rmessage *m) {
      if (m == nullptr) {
        why = std::string("zel_rmessage_new failed: ") + zel_error(reg);
        return;
      }
      // The full schema must see everything; the built-in one what it knows.
      WalkSum sum, want = reference_descriptor_walk(Full ? nullptr : zel_knows, reg);
      walk_by<Handles>(m, sum);
      if (!(sum == want) || want.fields == 0)
        why = "walk " + sum.str() + ", expected " + want.str();
    });
    const char *error = zel_error(reg);
    if (why.empty() && *error) why = std::string("error text pending: ") + error;
    return why;
  }
  size_t bytes() const { return in.size(); }
};

// ---- the 1 KB record through the reader ----

template <class Sink>
void read_point(zel_rmessage *p, Sink &d) {
  d.add(static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(integer(p, "x", 0)))));
  d.add(static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(integer(p, "y", 0)))));
  int32_t len = 0;
  const char *label = zel_rmessage_string(p, "label", 0, &len);
  d.add_bytes(label, static_cast<size_t>(len));
}

template <class Sink>
void read_record(zel_rmessage *m, Sink &d) {
  int32_t len = 0;
  d.add(integer(m, "id", 0));
  const char *name = zel_rmessage_string(m, "name", 0, &len);
  d.add_bytes(name, static_cast<size_t>(len));
  d.add_real(zel_rmessage_real(m, "score", 0));
  d.add(integer(m, "active", 0) != 0);
  for (int32_t i = 0, n = zel_rmessage_size(m, "samples"); i < n; ++i)
    d.add(static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(integer(m, "samples", i)))));
  for (int32_t i = 0, n = zel_rmessage_size(m, "tags"); i < n; ++i) {
    const char *tag = zel_rmessage_string(m, "tags", i, &len);
    d.add_bytes(tag, static_cast<size_t>(len));
  }
  for (int32_t i = 0, n = zel_rmessage_size(m, "points"); i < n; ++i)
    read_point(zel_rmessage_message(m, "points", i), d);
  read_point(zel_rmessage_message(m, "origin", 0), d);
  const char *blob = zel_rmessage_string(m, "blob", 0, &len);
  d.add_bytes(blob, static_cast<size_t>(len));
  d.add(integer(m, "stamp", 0));
  for (int32_t i = 0, n = zel_rmessage_size(m, "weights"); i < n; ++i)
    d.add_real(zel_rmessage_real(m, "weights", i));
  d.add(integer(m, "flags", 0) & 0xffffffffu);
  d.add(static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(integer(m, "kind", 0)))));
}

// The record's fields and its points', resolved once.
struct RecordFields {
  explicit RecordFields(zel_registry *reg) {
    auto f = [reg](const char *type, const char *name) { return zel_field_handle(reg, type, name); };
    const char *r = "zelbench.Record", *p = "zelbench.Point";
    id = f(r, "id"), name = f(r, "name"), score = f(r, "score"), active = f(r, "active");
    samples = f(r, "samples"), tags = f(r, "tags"), points = f(r, "points");
    origin = f(r, "origin"), blob = f(r, "blob"), stamp = f(r, "stamp");
    weights = f(r, "weights"), flags = f(r, "flags"), kind = f(r, "kind");
    x = f(p, "x"), y = f(p, "y"), label = f(p, "label");
  }
  const zel_field *id, *name, *score, *active, *samples, *tags, *points, *origin, *blob, *stamp,
      *weights, *flags, *kind, *x, *y, *label;
};

inline uint64_t integer(zel_rmessage *m, const zel_field *f, int32_t i) {
  uint32_t hi = 0;
  const uint32_t low = zel_rmessage_field_integer(m, f, i, &hi);
  return uint64_t{hi} << 32 | low;
}
inline uint64_t int32_of(zel_rmessage *m, const zel_field *f, int32_t i) {
  return static_cast<uint64_t>(
      static_cast<int64_t>(static_cast<int32_t>(zel_rmessage_field_integer(m, f, i, nullptr))));
}

template <class Sink>
void read_point(zel_rmessage *p, Sink &d, const RecordFields &k) {
  d.add(int32_of(p, k.x, 0));
  d.add(int32_of(p, k.y, 0));
  int32_t len = 0;
  const char *label = zel_rmessage_field_string(p, k.label, 0, &len);
  d.add_bytes(label, static_cast<size_t>(len));
}

template <class Sink>
void read_record(zel_rmessage *m, Sink &d, const RecordFields &k) {
  int32_t len = 0;
  d.add(integer(m, k.id, 0));
  const char *name = zel_rmessage_field_string(m, k.name, 0, &len);
  d.add_bytes(name, static_cast<size_t>(len));
  d.add_real(zel_rmessage_field_real(m, k.score, 0));
  d.add(integer(m, k.active, 0) != 0);
  // Repeated numbers in bulk, a window at a time.
  int64_t window[64];
  for (int32_t from = 0, got; (got = zel_rmessage_field_integers(m, k.samples, from, window, 64)) > 0;
       from += got) {
    for (int32_t i = 0; i < got; ++i) d.add(static_cast<uint64_t>(window[i]));
  }
  for (int32_t i = 0, n = zel_rmessage_field_size(m, k.tags); i < n; ++i) {
    const char *tag = zel_rmessage_field_string(m, k.tags, i, &len);
    d.add_bytes(tag, static_cast<size_t>(len));
  }
  for (int32_t i = 0, n = zel_rmessage_field_size(m, k.points); i < n; ++i)
    read_point(zel_rmessage_field_message(m, k.points, i), d, k);
  read_point(zel_rmessage_field_message(m, k.origin, 0), d, k);
  const char *blob = zel_rmessage_field_string(m, k.blob, 0, &len);
  d.add_bytes(blob, static_cast<size_t>(len));
  d.add(integer(m, k.stamp, 0));
  double reals[64];
  for (int32_t from = 0, got; (got = zel_rmessage_field_reals(m, k.weights, from, reals, 64)) > 0;
       from += got) {
    for (int32_t i = 0; i < got; ++i) d.add_real(reals[i]);
  }
  d.add(integer(m, k.flags, 0) & 0xffffffffu);
  d.add(int32_of(m, k.kind, 0));
}

std::string digest_mismatch(const Digest &got, const Digest &want) {
  return "decoded record digest " + got.str() + ", expected " + want.str();
}

template <bool Read, bool Handles = false>
struct RecordReader {
  zel_registry *reg = registry();
  RecordFields fields{reg};
  template <class Sink>
  void read_all(zel_rmessage *m, Sink &d) const {
    if (Handles) {
      read_record(m, d, fields);
    } else {
      read_record(m, d);
    }
  }
  const std::string &in = record_bytes();
  template <class Inspect>
  void once(Inspect inspect) {
    zel_slice slice = slice_of(in);
    zel_rmessage *m = zel_rmessage_new(reg, "zelbench.Record", &slice);
    inspect(m);
    zel_rmessage_delete(m);
  }
  void op() {
    once([this](zel_rmessage *m) {
      if (Read) {
        LightSum sum;
        read_all(m, sum);
        benchmark::DoNotOptimize(sum.s);
      } else {
        benchmark::DoNotOptimize(zel_rmessage_size(m, "samples"));
      }
    });
  }
  std::string check() {
    std::string why;
    once([&](zel_rmessage *m) {
      if (m == nullptr) {
        why = std::string("zel_rmessage_new failed: ") + zel_error(reg);
        return;
      }
      Digest got, want = record_digest(record_values());
      read_all(m, got);
      if (!(got == want)) why = digest_mismatch(got, want);
    });
    const char *error = zel_error(reg);
    if (why.empty() && *error) why = std::string("error text pending: ") + error;
    return why;
  }
  size_t bytes() const { return in.size(); }
};

// ---- the 1 KB record through patterns ----

struct PointRec {
  int32_t x;
  int32_t y;
  zel_slice label;
};

struct RecordRec {
  int64_t id;
  zel_slice name;
  double score;
  uint8_t active;
  zel_array samples;
  zel_array tags;
  zel_array points;
  zel_slice origin;
  zel_slice blob;
  uint64_t stamp;
  zel_array weights;
  int32_t flags;
  int32_t kind;
};

#define OFF(type, member) static_cast<int>(offsetof(type, member))

// The two patterns, compiled once against the registry.
struct Patterns {
  zel_pattern *record = nullptr;
  zel_pattern *point = nullptr;
  std::string error;
  explicit Patterns(zel_registry *reg) {
    if (reg == nullptr) {
      error = g_registry_error;
      return;
    }
    record = zel_pattern_new(
        reg, "zelbench.Record",
        "id %D name %s score %F active %b samples %a tags %a points %a origin %s blob %s "
        "stamp %D weights %a flags %d kind %d",
        OFF(RecordRec, id), OFF(RecordRec, name), OFF(RecordRec, score), OFF(RecordRec, active),
        OFF(RecordRec, samples), OFF(RecordRec, tags), OFF(RecordRec, points),
        OFF(RecordRec, origin), OFF(RecordRec, blob), OFF(RecordRec, stamp),
        OFF(RecordRec, weights), OFF(RecordRec, flags), OFF(RecordRec, kind));
    if (record == nullptr) {
      error = std::string("zel_pattern_new Record: ") + zel_error(reg);
      return;
    }
    point = zel_pattern_new(reg, "zelbench.Point", "x %d y %d label %s", OFF(PointRec, x),
                            OFF(PointRec, y), OFF(PointRec, label));
    if (point == nullptr) error = std::string("zel_pattern_new Point: ") + zel_error(reg);
  }
  ~Patterns() {
    zel_pattern_delete(record);
    zel_pattern_delete(point);
  }
  Patterns(const Patterns &) = delete;
  Patterns &operator=(const Patterns &) = delete;
};

constexpr int32_t kMaxPoints = 64;

template <class Sink>
void read_point_rec(const PointRec &p, Sink &d) {
  d.add(static_cast<uint64_t>(static_cast<int64_t>(p.x)));
  d.add(static_cast<uint64_t>(static_cast<int64_t>(p.y)));
  d.add_bytes(p.label.buffer, static_cast<size_t>(p.label.len));
}

template <class Sink>
void read_record_rec(RecordRec &r, const PointRec *points, const PointRec &origin, Sink &d) {
  d.add(static_cast<uint64_t>(r.id));
  d.add_bytes(r.name.buffer, static_cast<size_t>(r.name.len));
  d.add_real(r.score);
  d.add(r.active != 0);
  for (int32_t i = 0, n = zel_array_size(&r.samples); i < n; ++i)
    d.add(static_cast<uint64_t>(
        static_cast<int64_t>(static_cast<int32_t>(zel_array_integer(&r.samples, i, nullptr)))));
  for (int32_t i = 0, n = zel_array_size(&r.tags); i < n; ++i) {
    zel_slice *tag = zel_array_slice(&r.tags, i);
    d.add_bytes(tag->buffer, static_cast<size_t>(tag->len));
  }
  for (int32_t i = 0, n = zel_array_size(&r.points); i < n && i < kMaxPoints; ++i)
    read_point_rec(points[i], d);
  read_point_rec(origin, d);
  d.add_bytes(r.blob.buffer, static_cast<size_t>(r.blob.len));
  d.add(r.stamp);
  for (int32_t i = 0, n = zel_array_size(&r.weights); i < n; ++i)
    d.add_real(zel_array_real(&r.weights, i));
  d.add(static_cast<uint32_t>(r.flags));
  d.add(static_cast<uint64_t>(static_cast<int64_t>(r.kind)));
}

template <bool Read>
struct RecordUnpack {
  Patterns patterns{registry()};
  const std::string &in = record_bytes();
  int32_t failures = 0;
  template <class Inspect>
  void once(Inspect inspect) {
    RecordRec r;
    PointRec points[kMaxPoints];
    PointRec origin;
    zel_slice slice = slice_of(in);
    failures += zel_pattern_unpack(patterns.record, &slice, &r) != 0;
    const int32_t n = zel_array_size(&r.points);
    for (int32_t i = 0; i < n && i < kMaxPoints; ++i)
      failures += zel_pattern_unpack(patterns.point, zel_array_slice(&r.points, i), &points[i]) != 0;
    failures += zel_pattern_unpack(patterns.point, &r.origin, &origin) != 0;
    inspect(r, points, origin);
    zel_pattern_close_arrays(patterns.record, &r);
  }
  void op() {
    once([](RecordRec &r, const PointRec *points, const PointRec &origin) {
      if (Read) {
        LightSum sum;
        read_record_rec(r, points, origin, sum);
        benchmark::DoNotOptimize(sum.s);
      } else {
        benchmark::DoNotOptimize(r.samples.count);
      }
    });
  }
  std::string check() {
    if (!patterns.error.empty()) return patterns.error;
    if (record_values().points.size() > kMaxPoints) return "more points than the record holds";
    std::string why;
    failures = 0;
    once([&](RecordRec &r, const PointRec *points, const PointRec &origin) {
      Digest got, want = record_digest(record_values());
      read_record_rec(r, points, origin, got);
      if (!(got == want)) why = digest_mismatch(got, want);
    });
    if (why.empty() && failures != 0) why = "zel_pattern_unpack failed";
    return why;
  }
  size_t bytes() const { return in.size(); }
};

// ---- encoding the 1 KB record ----

// Build and encode with the writer: every value set by field name.
struct RecordWriter {
  zel_registry *reg = registry();
  template <class Inspect>
  void once(Inspect inspect) {
    const RecordValues &v = record_values();
    zel_wmessage *w = zel_wmessage_new(reg, "zelbench.Record");
    zel_wmessage_integer(w, "id", static_cast<uint32_t>(v.id), high_of(v.id));
    zel_wmessage_string(w, "name", v.name.data(), static_cast<int32_t>(v.name.size()));
    zel_wmessage_real(w, "score", v.score);
    zel_wmessage_integer(w, "active", v.active, 0);
    for (int32_t s : v.samples) zel_wmessage_integer(w, "samples", static_cast<uint32_t>(s), high_of(s));
    for (const std::string &t : v.tags)
      zel_wmessage_string(w, "tags", t.data(), static_cast<int32_t>(t.size()));
    for (const PointValues &p : v.points) {
      zel_wmessage *c = zel_wmessage_message(w, "points");
      zel_wmessage_integer(c, "x", static_cast<uint32_t>(p.x), high_of(p.x));
      zel_wmessage_integer(c, "y", static_cast<uint32_t>(p.y), high_of(p.y));
      zel_wmessage_string(c, "label", p.label.data(), static_cast<int32_t>(p.label.size()));
    }
    zel_wmessage *o = zel_wmessage_message(w, "origin");
    zel_wmessage_integer(o, "x", static_cast<uint32_t>(v.origin.x), high_of(v.origin.x));
    zel_wmessage_integer(o, "y", static_cast<uint32_t>(v.origin.y), high_of(v.origin.y));
    zel_wmessage_string(o, "label", v.origin.label.data(),
                        static_cast<int32_t>(v.origin.label.size()));
    zel_wmessage_string(w, "blob", v.blob.data(), static_cast<int32_t>(v.blob.size()));
    zel_wmessage_integer(w, "stamp", static_cast<uint32_t>(v.stamp),
                         static_cast<uint32_t>(v.stamp >> 32));
    for (double x : v.weights) zel_wmessage_real(w, "weights", x);
    zel_wmessage_integer(w, "flags", v.flags, 0);
    zel_wmessage_integer(w, "kind", static_cast<uint32_t>(v.kind), 0);
    zel_slice out;
    zel_wmessage_buffer(w, &out);
    inspect(out);
    zel_wmessage_delete(w);
  }
  void op() {
    once([](const zel_slice &out) { benchmark::DoNotOptimize(out.buffer); });
  }
  std::string check() {
    if (reg == nullptr) return g_registry_error;
    std::string why;
    once([&](const zel_slice &out) {
      why = check_record_bytes(std::string(out.buffer, static_cast<size_t>(out.len)));
    });
    const char *error = zel_error(reg);
    if (why.empty() && *error) why = std::string("error text pending: ") + error;
    return why;
  }
  size_t bytes() const { return record_bytes().size(); }
};

// A record and its points filled from the plain values; the points' bytes
// are packed afresh by every operation.
struct RecordSource {
  RecordRec r;
  PointRec points[kMaxPoints];
  PointRec origin;
  int32_t n_points = 0;

  static zel_slice text(const std::string &s) {
    return zel_slice{const_cast<char *>(s.data()), static_cast<int32_t>(s.size())};
  }
  static void fill_point(PointRec *p, const PointValues &v) {
    p->x = v.x;
    p->y = v.y;
    p->label = text(v.label);
  }
  // Opens the record's arrays; close them with zel_pattern_close_arrays.
  void fill(const Patterns &patterns, const RecordValues &v) {
    zel_pattern_set_default(patterns.record, &r);
    r.id = v.id;
    r.name = text(v.name);
    r.score = v.score;
    r.active = v.active;
    for (int32_t s : v.samples) zel_array_push_integer(&r.samples, static_cast<uint32_t>(s), high_of(s));
    for (const std::string &t : v.tags) {
      zel_slice s = text(t);
      zel_array_push_slice(&r.tags, &s);
    }
    n_points = 0;
    zel_slice empty{nullptr, 0};
    for (const PointValues &p : v.points) {
      if (n_points == kMaxPoints) break;
      fill_point(&points[n_points++], p);
      zel_array_push_slice(&r.points, &empty);
    }
    fill_point(&origin, v.origin);
    r.blob = text(v.blob);
    r.stamp = v.stamp;
    for (double x : v.weights) zel_array_push_real(&r.weights, x);
    r.flags = static_cast<int32_t>(v.flags);
    r.kind = v.kind;
  }
  // Packs the points into `scratch`, then the record into `out`; false when
  // something did not fit.
  bool pack(const Patterns &patterns, char *scratch, int32_t room, zel_slice *out) {
    bool ok = true;
    for (int32_t i = 0; i < n_points; ++i) {
      zel_slice piece{scratch, room};
      ok &= zel_pattern_pack(patterns.point, &points[i], &piece) >= 0;
      *zel_array_slice(&r.points, i) = piece;
      scratch += piece.len;
      room -= piece.len;
    }
    zel_slice piece{scratch, room};
    ok &= zel_pattern_pack(patterns.point, &origin, &piece) >= 0;
    r.origin = piece;
    return ok & (zel_pattern_pack(patterns.record, &r, out) >= 0);
  }
};

// Encode only: the record is filled beforehand; each operation packs the
// sub-messages and then the record.
struct RecordPack {
  Patterns patterns{registry()};
  RecordSource source;
  char scratch[2048];
  char buffer[4096];
  zel_slice out{};
  bool ok = true;
  bool filled = false;
  RecordPack() {
    if (patterns.error.empty()) {
      source.fill(patterns, record_values());
      filled = true;
    }
  }
  ~RecordPack() {
    if (filled) zel_pattern_close_arrays(patterns.record, &source.r);
  }
  void op() {
    out = zel_slice{buffer, static_cast<int32_t>(sizeof buffer)};
    ok &= source.pack(patterns, scratch, static_cast<int32_t>(sizeof scratch), &out);
    benchmark::DoNotOptimize(buffer);
  }
  std::string check() {
    if (!patterns.error.empty()) return patterns.error;
    ok = true;
    op();
    if (!ok) return "zel_pattern_pack ran out of room";
    return check_record_bytes(std::string(out.buffer, static_cast<size_t>(out.len)));
  }
  size_t bytes() const { return record_bytes().size(); }
};

// Build and encode: fill the record from the plain values, pack, close.
struct RecordBuildPack {
  Patterns patterns{registry()};
  char scratch[2048];
  char buffer[4096];
  zel_slice out{};
  bool ok = true;
  void op() {
    RecordSource source;
    source.fill(patterns, record_values());
    out = zel_slice{buffer, static_cast<int32_t>(sizeof buffer)};
    ok &= source.pack(patterns, scratch, static_cast<int32_t>(sizeof scratch), &out);
    zel_pattern_close_arrays(patterns.record, &source.r);
    benchmark::DoNotOptimize(buffer);
  }
  std::string check() {
    if (!patterns.error.empty()) return patterns.error;
    ok = true;
    op();
    if (!ok) return "zel_pattern_pack ran out of room";
    return check_record_bytes(std::string(out.buffer, static_cast<size_t>(out.len)));
  }
  size_t bytes() const { return record_bytes().size(); }
};

template <class Op>
std::unique_ptr<Runner> make(std::string &why) {
  if (registry() == nullptr) {
    why = g_registry_error;
    return nullptr;
  }
  return make_runner<Op>();
}

Register r1("driver", "zel", make<Driver<false, false>>);
Register r1r("driver_read", "zel", make<Driver<true, false>>);
Register r1h("driver_read", "zel_handle", make<Driver<true, true>>);
Register r2("parse_desc", "zel", make<Desc<false, true>>);
Register r2b("parse_desc", "zel_builtin", make<Desc<false, false>>);
Register r3("walk_desc", "zel", make<Desc<true, true>>);
Register r3b("walk_desc", "zel_builtin", make<Desc<true, false>>);
Register r3h("walk_desc", "zel_handle", make<Desc<true, true, true>>);
Register r4("parse_1k", "zel", make<RecordReader<false>>);
Register r5("parse_1k", "zel_pattern", make<RecordUnpack<false>>);
Register r6("read_1k", "zel", make<RecordReader<true>>);
Register r6h("read_1k", "zel_handle", make<RecordReader<true, true>>);
Register r7("read_1k", "zel_pattern", make<RecordUnpack<true>>);
Register r8("encode_1k", "zel_pattern", make<RecordPack>);
Register r9("build_1k", "zel", make<RecordWriter>);
Register r10("build_1k", "zel_pattern", make<RecordBuildPack>);

}  // namespace

zel_registry *zel_schema_registry() { return registry(); }
}  // namespace zelbench
