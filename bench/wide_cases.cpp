// A wide type, zelbench.Wide: 500 declared int64 fields of which 250 are set.
// wide_read decodes it and reads all 500 fields back (the absent ones as
// their default); wide_build sets the 250 fields and serializes. zel reads
// and writes by name (each name a literal of its own, as a caller's code
// holds them) and through field handles, libprotobuf's generated code through
// its accessors.
#include <benchmark/benchmark.h>

#include <string>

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

zel_registry *make_wide_registry() {
  const std::string set = read_file(std::string(ZEL_BENCH_DATA_DIR) + "/bench_schema.pb");
  zel_registry *r = zel_new();
  const zel_slice slice{const_cast<char *>(set.data()), static_cast<int32_t>(set.size())};
  if (set.empty() || zel_register(r, &slice) != 0) {
    zel_delete(r);
    return nullptr;
  }
  return r;
}

zel_registry *g_wide = nullptr;
zel_registry *wide_registry() {
  if (g_wide == nullptr) g_wide = make_wide_registry();
  return g_wide;
}
std::string finish_wide() {
  if (g_wide != nullptr) zel_delete(g_wide);
  g_wide = nullptr;
  return "";
}
Finisher f1(finish_wide);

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
  std::string check() {
    if (reg == nullptr) return "zelbench.Wide not registered";
    std::string why;
    once([&](const zel_slice &out) {
      if (std::string(out.buffer, static_cast<size_t>(out.len)) != wide_bytes())
        why = "built bytes differ from the reference's";
    });
    const std::string error = zel_error(reg);
    if (why.empty() && !error.empty()) why = "error text pending: " + error;
    return why;
  }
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

}  // namespace
}  // namespace zelbench
