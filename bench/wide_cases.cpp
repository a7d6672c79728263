// A wide type, zelbench.Wide: 500 declared int64 fields of which 250 are set.
// wide_read decodes it and reads all 500 fields back (the absent ones as
// their default); wide_build sets the 250 fields and serializes. zel reads
// and writes by name (each name a literal of its own, as a caller's code
// holds them) and through field handles, libprotobuf's generated code through
// its accessors.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench.h"
#include "wide.pb.h"
#include "wide_fields.h"
#include "zel.h"

namespace zelbench {
namespace {

#define F(n) "f" #n,
const char *const kNames[kWideFields] = {WIDE_ALL};
#undef F

// What reading all 500 fields sums to.
int64_t wide_sum() {
  int64_t sum = 0;
  for (int32_t i = 0; i < kWideFields; i += 2) sum += wide_value(i);
  return sum;
}

std::string sum_mismatch(int64_t got) {
  return "wide sum " + std::to_string(got) + ", expected " + std::to_string(wide_sum());
}

// The bench schemas' registry, which holds zelbench.Wide and zelbench.Runs.
zel_registry *wide_registry() { return zel_schema_registry(); }

// zel: decode and read every field, by name or through handles.
template <bool Handles>
struct ZelRead {
  zel_registry *reg = wide_registry();
  const std::string &in = wide_bytes();
  const zel_field *fields[kWideFields] = {};
  ZelRead() {
    for (int32_t i = 0; i < kWideFields; ++i)
      fields[i] = zel_field_handle(reg, "zelbench.Wide", kNames[i]);
  }
  int64_t once() {
    zel_slice slice{const_cast<char *>(in.data()), static_cast<int32_t>(in.size())};
    zel_rmessage *m = zel_rmessage_new(reg, "zelbench.Wide", &slice);
    int64_t sum = 0;
    for (int32_t i = 0; i < kWideFields; ++i) {
      uint32_t hi = 0;
      const uint32_t low = Handles ? zel_rmessage_field_integer(m, fields[i], 0, &hi)
                                   : zel_rmessage_integer(m, kNames[i], 0, &hi);
      sum += static_cast<int64_t>(uint64_t{hi} << 32 | low);
    }
    zel_rmessage_delete(m);
    return sum;
  }
  void op() { benchmark::DoNotOptimize(once()); }
  std::string check() {
    if (reg == nullptr) return "zelbench.Wide not registered";
    const int64_t sum = once();
    const std::string error = zel_error(reg);
    if (!error.empty()) return "error text pending: " + error;
    return sum == wide_sum() ? "" : sum_mismatch(sum);
  }
  size_t bytes() const { return in.size(); }
};

// check() of a zel build case `c` (with `reg` and `once`): the bytes built
// are the reference's `want`, and no error text is pending.
template <class Case>
std::string check_built(Case &c, const char *type, const std::string &want) {
  if (c.reg == nullptr) return std::string(type) + " not registered";
  std::string why;
  c.once([&](const zel_slice &out) {
    if (std::string(out.buffer, static_cast<size_t>(out.len)) != want)
      why = "built bytes differ from the reference's";
  });
  const std::string error = zel_error(c.reg);
  if (why.empty() && !error.empty()) why = "error text pending: " + error;
  return why;
}

// zel: set the 250 fields, by name or through handles, and serialize.
template <bool Handles>
struct ZelBuild {
  zel_registry *reg = wide_registry();
  const zel_field *fields[kWideFields] = {};
  ZelBuild() {
    for (int32_t i = 0; i < kWideFields; ++i)
      fields[i] = zel_field_handle(reg, "zelbench.Wide", kNames[i]);
  }
  template <class Inspect>
  void once(Inspect inspect) {
    zel_wmessage *w = zel_wmessage_new(reg, "zelbench.Wide");
    for (int32_t i = 0; i < kWideFields; i += 2) {
      const auto v = static_cast<uint64_t>(wide_value(i));
      const auto low = static_cast<uint32_t>(v), hi = static_cast<uint32_t>(v >> 32);
      if (Handles) {
        zel_wmessage_field_integer(w, fields[i], low, hi);
      } else {
        zel_wmessage_integer(w, kNames[i], low, hi);
      }
    }
    zel_slice out{};
    zel_wmessage_buffer(w, &out);
    inspect(out);
    zel_wmessage_delete(w);
  }
  void op() {
    once([](const zel_slice &out) { benchmark::DoNotOptimize(out.len); });
  }
  std::string check() { return check_built(*this, "zelbench.Wide", wide_bytes()); }
  size_t bytes() const { return wide_bytes().size(); }
};

// libprotobuf's generated code: parse and read every field.
struct GeneratedRead {
  const std::string &in = wide_bytes();
  int64_t once() {
    zelbench::Wide m;
    m.ParseFromString(in);
    int64_t sum = 0;
#define F(n) sum += m.f##n();
    WIDE_ALL
#undef F
    return sum;
  }
  void op() { benchmark::DoNotOptimize(once()); }
  std::string check() {
    const int64_t sum = once();
    return sum == wide_sum() ? "" : sum_mismatch(sum);
  }
  size_t bytes() const { return in.size(); }
};

// libprotobuf's generated code: set the 250 fields and serialize.
struct GeneratedBuild {
  std::string once() {
    zelbench::Wide m;
#define F(n) \
  if (WIDE_INDEX(n) % 2 == 0) m.set_f##n(wide_value(WIDE_INDEX(n)));
    WIDE_ALL
#undef F
    std::string out;
    m.SerializeToString(&out);
    return out;
  }
  void op() { benchmark::DoNotOptimize(once()); }
  std::string check() { return once() == wide_bytes() ? "" : "built bytes differ"; }
  size_t bytes() const { return wide_bytes().size(); }
};

// ---- long packed runs: decoded and read, or built and serialized ----

// zel: decode the runs and copy every value out in bulk (or, without
// `Bulk`, one value at a time through the handle).
template <bool Bulk>
struct ZelRuns {
  zel_registry *reg = wide_registry();
  const std::string &in = runs_bytes();
  const zel_field *reals = zel_field_handle(reg, "zelbench.Runs", "reals");
  const zel_field *integers = zel_field_handle(reg, "zelbench.Runs", "integers");
  std::vector<double> real_out = std::vector<double>(kRunLength);
  std::vector<int64_t> integer_out = std::vector<int64_t>(kRunLength);
  double once() {
    zel_slice slice{const_cast<char *>(in.data()), static_cast<int32_t>(in.size())};
    zel_rmessage *m = zel_rmessage_new(reg, "zelbench.Runs", &slice);
    double sum = 0;
    if (Bulk) {
      const int32_t n = zel_rmessage_field_reals(m, reals, 0, real_out.data(), kRunLength);
      const int32_t k = zel_rmessage_field_integers(m, integers, 0, integer_out.data(), kRunLength);
      sum = real_out[static_cast<size_t>(n - 1)] +
            static_cast<double>(integer_out[static_cast<size_t>(k - 1)]) + n + k;
    } else {
      for (int32_t i = 0; i < kRunLength; ++i) sum += zel_rmessage_field_real(m, reals, i);
      for (int32_t i = 0; i < kRunLength; ++i)
        sum += static_cast<double>(zel_rmessage_field_integer(m, integers, i, nullptr));
    }
    zel_rmessage_delete(m);
    return sum;
  }
  void op() { benchmark::DoNotOptimize(once()); }
  std::string check() {
    if (reg == nullptr) return "zelbench.Runs not registered";
    once();
    if (!Bulk) return "";
    for (int32_t i = 0; i < kRunLength; ++i) {
      if (real_out[static_cast<size_t>(i)] != i + 0.5 ||
          integer_out[static_cast<size_t>(i)] != int64_t{i} * 977)
        return "run value " + std::to_string(i) + " differs";
    }
    const std::string error = zel_error(reg);
    return error.empty() ? "" : "error text pending: " + error;
  }
  size_t bytes() const { return in.size(); }
};

// zel: build the runs from arrays in bulk and serialize.
struct ZelRunsBuild {
  zel_registry *reg = wide_registry();
  const zel_field *reals = zel_field_handle(reg, "zelbench.Runs", "reals");
  const zel_field *integers = zel_field_handle(reg, "zelbench.Runs", "integers");
  std::vector<double> real_in;
  std::vector<int64_t> integer_in;
  ZelRunsBuild() {
    for (int32_t i = 0; i < kRunLength; ++i) {
      real_in.push_back(i + 0.5);
      integer_in.push_back(int64_t{i} * 977);
    }
  }
  template <class Inspect>
  void once(Inspect inspect) {
    zel_wmessage *w = zel_wmessage_new(reg, "zelbench.Runs");
    zel_wmessage_field_reals(w, reals, real_in.data(), kRunLength);
    zel_wmessage_field_integers(w, integers, integer_in.data(), kRunLength);
    zel_slice out{};
    zel_wmessage_buffer(w, &out);
    inspect(out);
    zel_wmessage_delete(w);
  }
  void op() {
    once([](const zel_slice &out) { benchmark::DoNotOptimize(out.len); });
  }
  std::string check() { return check_built(*this, "zelbench.Runs", runs_bytes()); }
  size_t bytes() const { return runs_bytes().size(); }
};

struct GeneratedRuns {
  const std::string &in = runs_bytes();
  double once() {
    zelbench::Runs m;
    m.ParseFromString(in);
    double sum = 0;
    for (double v : m.reals()) sum += v;
    for (int64_t v : m.integers()) sum += static_cast<double>(v);
    return sum;
  }
  void op() { benchmark::DoNotOptimize(once()); }
  std::string check() { return ""; }
  size_t bytes() const { return in.size(); }
};

struct GeneratedRunsBuild {
  std::string once() {
    zelbench::Runs m;
    for (int32_t i = 0; i < kRunLength; ++i) {
      m.add_reals(i + 0.5);
      m.add_integers(int64_t{i} * 977);
    }
    std::string out;
    m.SerializeToString(&out);
    return out;
  }
  void op() { benchmark::DoNotOptimize(once()); }
  std::string check() { return once() == runs_bytes() ? "" : "built runs differ"; }
  size_t bytes() const { return runs_bytes().size(); }
};

template <class Op>
std::unique_ptr<Runner> make(std::string &) {
  return make_runner<Op>();
}

Register r1("wide_read", "zel", make<ZelRead<false>>);
Register r2("wide_read", "zel_handle", make<ZelRead<true>>);
Register r3("wide_read", "libprotobuf", make<GeneratedRead>);
Register r4("wide_build", "zel", make<ZelBuild<false>>);
Register r5("wide_build", "zel_handle", make<ZelBuild<true>>);
Register r6("wide_build", "libprotobuf", make<GeneratedBuild>);
Register r7("runs_read", "zel_bulk", make<ZelRuns<true>>);
Register r8("runs_read", "zel_handle", make<ZelRuns<false>>);
Register r9("runs_read", "libprotobuf", make<GeneratedRuns>);
Register r10("runs_build", "zel_bulk", make<ZelRunsBuild>);
Register r11("runs_build", "libprotobuf", make<GeneratedRunsBuild>);

}  // namespace
}  // namespace zelbench
