// The benchmark harness: a table of cases (one per group and implementation),
// the shared inputs every case runs on, and the counted system allocations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct zel_registry;  // zel.h

namespace zelbench {

// ---- counted system allocations (alloc_count.cpp) ----

// Calls to malloc, calloc, realloc and the aligned allocators made by anyone
// in the process since it started; operator new lands here too.
uint64_t allocations();

// ---- cases ----

// One benchmark case made ready: its inputs built, its objects set up.
class Runner {
 public:
  virtual ~Runner() = default;
  // Runs the operation once and checks every value it decoded or encoded;
  // "" when right, otherwise what was wrong. Called before any timing.
  virtual std::string check() = 0;
  // Runs the operation `n` times.
  virtual void run(int64_t n) = 0;
  // Bytes parsed or encoded per operation, 0 where MB/s does not apply.
  virtual size_t bytes() const { return 0; }
};

// The operation inlined into its own loop: `Op` has `void op()` and
// `std::string check()`, and `size_t bytes() const`.
template <class Op>
class RunnerOf final : public Runner {
 public:
  template <class... Args>
  explicit RunnerOf(Args &&...args) : op_(static_cast<Args &&>(args)...) {}
  std::string check() override { return op_.check(); }
  void run(int64_t n) override {
    for (int64_t i = 0; i < n; ++i) op_.op();
  }
  size_t bytes() const override { return op_.bytes(); }

 private:
  Op op_;
};

struct Case {
  std::string group;  // "driver", "parse_desc", ...
  std::string impl;   // "zel", "libprotobuf", "libprotobuf_arena", "dynamic_message", "protobuf_c", ...
  // Builds the runner, or null with `why` set when its setup failed.
  std::unique_ptr<Runner> (*make)(std::string &why);
  std::string name() const { return group + "/" + impl; }
};

// The cases of every linked translation unit, in registration order.
std::vector<Case> &cases();

struct Register {
  Register(const char *group, const char *impl,
           std::unique_ptr<Runner> (*make)(std::string &why)) {
    cases().push_back(Case{group, impl, make});
  }
};

// Work to do once every runner is gone (releasing shared objects, checking
// for leaks); main runs them in registration order, those made `last` after
// all others (a leak check after every release), and prints what they say.
std::vector<std::string (*)()> &finishers();
std::vector<std::string (*)()> &last_finishers();
struct Finisher {
  explicit Finisher(std::string (*finish)(), bool last = false) {
    (last ? last_finishers() : finishers()).push_back(finish);
  }
};

template <class Op, class... Args>
std::unique_ptr<Runner> make_runner(Args &&...args) {
  return std::make_unique<RunnerOf<Op>>(static_cast<Args &&>(args)...);
}

// ---- inputs shared by all cases (inputs.cpp) ----

// The bytes of a file produced at build time, or empty when unreadable.
std::string read_file(const std::string &path);
// Build-time data: the descriptor set of descriptor.proto (with imports) and
// the descriptor set of the bench schemas (at.proto, record.proto).
const std::string &descriptor_set_bytes();
const std::string &schema_set_bytes();
// zel's registry of the bench schemas (zel_cases.cpp), made on first use and
// deleted before the leak check; null when registration failed.
::zel_registry *zel_schema_registry();

// The 1 KB record as plain values: what every encoder writes and every
// decoder must give back.
struct PointValues {
  int32_t x, y;
  std::string label;
};
struct RecordValues {
  int64_t id;
  std::string name;
  double score;
  bool active;
  std::vector<int32_t> samples;
  std::vector<std::string> tags;
  std::vector<PointValues> points;
  PointValues origin;
  std::string blob;
  uint64_t stamp;
  std::vector<double> weights;
  uint32_t flags;
  int32_t kind;
};
const RecordValues &record_values();
// The wide type zelbench.Wide: kWideFields int64 fields f000 .. f499 (field
// i numbered i + 1), the even ones set to wide_value(i), serialized by the
// reference library.
constexpr int32_t kWideFields = 500;
int64_t wide_value(int32_t index);
const std::string &wide_bytes();

// zelbench.Runs with kRunLength doubles (i + 0.5) and as many int64 values
// (i * 977, of one to three varint bytes), serialized by the reference library.
constexpr int32_t kRunLength = 1000000;
const std::string &runs_bytes();

// The record serialized by the reference library's generated code.
const std::string &record_bytes();

// A digest of every value of a record, so that decoders can be compared:
// each decoder feeds what it decoded, in field order, element by element.
struct Digest {
  uint64_t h = 1469598103934665603ull;
  uint64_t n = 0;
  void add(uint64_t v) {
    h = (h ^ v) * 1099511628211ull;
    ++n;
  }
  void add_bytes(const char *p, size_t len);
  void add_real(double d);
  bool operator==(const Digest &o) const { return h == o.h && n == o.n; }
  std::string str() const;
};
// The cheap stand-in for Digest inside timed loops: it touches every value
// (and the last byte of every text) at the cost of an add.
struct LightSum {
  uint64_t s = 0;
  void add(uint64_t v) { s += v; }
  void add_bytes(const char *p, size_t len) {
    s += len;
    if (len != 0) s += static_cast<unsigned char>(p[len - 1]);
  }
  void add_real(double d) { s += static_cast<uint64_t>(static_cast<int64_t>(d * 1024)); }
};

// The digest of record_values(), fed in the order of the fields:
// id, name, score, active, samples..., tags..., points (x, y, label)...,
// origin (x, y, label), blob, stamp, weights..., flags, kind.
Digest record_digest(const RecordValues &values);

// A digest of a decoded descriptor set, taken by a generic walk over the
// fields present: per field (in whichever order the walker visits them) the
// count of elements, and per element its integer value, the bits of its
// double, the length of its text, or the walk of its sub-message. Integers
// are widened as the wire carried them (signed ones sign-extended). Digests
// of walks in different orders are compared as sums so that order does not
// matter.
struct WalkSum {
  void integer(uint64_t v) {
    ++elements;
    integers += v;
  }
  void real(double d);
  void text(size_t len) {
    ++elements;
    text_bytes += len;
  }
  uint64_t fields = 0, elements = 0, integers = 0, text_bytes = 0, reals = 0;
  bool operator==(const WalkSum &o) const {
    return fields == o.fields && elements == o.elements &&
           integers == o.integers && text_bytes == o.text_bytes &&
           reals == o.reals;
  }
  std::string str() const;
};

}  // namespace zelbench
