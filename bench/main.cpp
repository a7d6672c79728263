// The benchmark program: every case of every linked peer under Google
// Benchmark in one process, then a summary table with zel's ratio to each
// peer of the same group in the same run.
//
//   zel_bench [benchmark flags]        time every case, print the summary
//   zel_bench --list                   the case names
//   zel_bench --fixed=NAME --iterations=N
//                                      run one case N times in
//                                      zel_bench_measured_loop (for callgrind)
//   zel_bench --instructions=FILE      add the instruction counts of FILE
//                                      ("name instructions-per-op" lines)
//                                      to the summary
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include <unistd.h>

#include "bench.h"

namespace zelbench {
namespace {

struct Slot {
  std::unique_ptr<Runner> runner;
  std::string error;
  bool made = false;
};

std::vector<Slot> &slots() {
  static std::vector<Slot> all(cases().size());
  return all;
}

// Sets the case up and checks it once; null (with the reason kept) when it
// cannot run.
Runner *ensure(size_t index) {
  Slot &slot = slots()[index];
  if (!slot.made) {
    slot.made = true;
    std::string why;
    slot.runner = cases()[index].make(why);
    if (slot.runner == nullptr) {
      slot.error = why.empty() ? "setup failed" : why;
    } else {
      slot.error = slot.runner->check();
      if (!slot.error.empty()) slot.runner.reset();
    }
  }
  return slot.runner.get();
}

constexpr int64_t kBatch = 16;

void run_case(benchmark::State &state, size_t index) {
  Runner *runner = ensure(index);
  if (runner == nullptr) {
    state.SkipWithError(slots()[index].error.c_str());
    return;
  }
  const uint64_t before = allocations();
  while (state.KeepRunningBatch(kBatch)) runner->run(kBatch);
  const uint64_t after = allocations();
  const double iterations = static_cast<double>(state.iterations());
  state.counters["allocs/op"] = static_cast<double>(after - before) / iterations;
  if (runner->bytes() != 0) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * runner->bytes()));
    state.counters["bytes/op"] = static_cast<double>(runner->bytes());
  }
}

struct Result {
  double ns = 0;
  double mb_per_s = 0;
  double allocs = 0;
  bool have = false;
};

class Collector : public benchmark::ConsoleReporter {
 public:
  Collector() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
  std::map<std::string, Result> results;
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &run : runs) {
      if (run.error_occurred) continue;
      const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      const bool fastest = run.run_type == Run::RT_Aggregate && run.aggregate_name == "min";
      if (!single && !fastest) continue;
      Result &r = results[run.run_name.function_name];
      r.have = true;
      r.ns = run.GetAdjustedCPUTime() * time_unit_ns(run.time_unit);
      auto bytes = run.counters.find("bytes/op");
      if (bytes != run.counters.end() && r.ns > 0) r.mb_per_s = bytes->second.value / r.ns * 1e3;
      auto allocs = run.counters.find("allocs/op");
      if (allocs != run.counters.end()) r.allocs = allocs->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }

 private:
  static double time_unit_ns(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kSecond:
        return 1e9;
      case benchmark::kMillisecond:
        return 1e6;
      case benchmark::kMicrosecond:
        return 1e3;
      default:
        return 1;
    }
  }
};

std::map<std::string, double> read_instructions(const char *path) {
  std::map<std::string, double> counts;
  FILE *file = std::fopen(path, "r");
  if (file == nullptr) {
    std::fprintf(stderr, "zel_bench: cannot read %s\n", path);
    return counts;
  }
  char name[256];
  double value;
  while (std::fscanf(file, "%255s %lf", name, &value) == 2) counts[name] = value;
  std::fclose(file);
  return counts;
}

bool is_zel(const std::string &impl) { return impl.compare(0, 3, "zel") == 0; }

void print_summary(const Collector &collector, const std::map<std::string, double> &instructions) {
  std::vector<std::string> groups;
  for (const Case &c : cases())
    if (std::find(groups.begin(), groups.end(), c.group) == groups.end()) groups.push_back(c.group);

  auto result = [&](const Case &c) -> const Result * {
    auto it = collector.results.find(c.name());
    return it == collector.results.end() || !it->second.have ? nullptr : &it->second;
  };
  auto instr = [&](const Case &c) -> double {
    auto it = instructions.find(c.name());
    return it == instructions.end() ? 0 : it->second;
  };

  // CPU time leaves out the time the process was descheduled, and the fastest
  // repetition the time it shared a busy machine: both matter on shared hosts.
  std::printf("\n==== summary (CPU time per operation; the fastest repetition) ====\n");
  std::printf("%-11s %-24s %12s %9s %10s %12s\n", "group", "case", "ns/op", "MB/s", "allocs/op",
              "instr/op");
  for (const std::string &group : groups) {
    bool any = false;
    for (size_t i = 0; i < cases().size(); ++i)
      any |= cases()[i].group == group && (result(cases()[i]) || !slots()[i].error.empty());
    if (!any) continue;
    std::printf("\n");
    for (size_t i = 0; i < cases().size(); ++i) {
      const Case &c = cases()[i];
      if (c.group != group) continue;
      const Result *r = result(c);
      if (r == nullptr) {
        const std::string &why = slots()[i].error;
        if (!why.empty())
          std::printf("%-11s %-24s   FAILED: %s\n", group.c_str(), c.impl.c_str(), why.c_str());
        continue;
      }
      char mb[32] = "-", in[32] = "-";
      if (r->mb_per_s > 0) std::snprintf(mb, sizeof mb, "%.1f", r->mb_per_s);
      if (instr(c) > 0) std::snprintf(in, sizeof in, "%.0f", instr(c));
      std::printf("%-11s %-24s %12.1f %9s %10.2f %12s\n", group.c_str(), c.impl.c_str(), r->ns, mb,
                  r->allocs, in);
    }
    // zel against each peer of the group.
    for (const Case &z : cases()) {
      if (z.group != group || !is_zel(z.impl) || result(z) == nullptr) continue;
      std::string line, iline;
      for (const Case &p : cases()) {
        if (p.group != group || is_zel(p.impl) || result(p) == nullptr) continue;
        char cell[64];
        std::snprintf(cell, sizeof cell, "  %s %.2fx", p.impl.c_str(), result(p)->ns / result(z)->ns);
        line += cell;
        if (instr(z) > 0 && instr(p) > 0) {
          std::snprintf(cell, sizeof cell, "  %s %.2fx", p.impl.c_str(), instr(p) / instr(z));
          iline += cell;
        }
      }
      if (!line.empty())
        std::printf("%-11s   %s speed-up, time:%s\n", "", z.impl.c_str(), line.c_str());
      if (!iline.empty())
        std::printf("%-11s   %s speed-up, instr:%s\n", "", z.impl.c_str(), iline.c_str());
    }
  }
  std::printf("\n(speed-up = peer / zel, above 1 means zel is faster)\n");
}

int run_fixed(const char *name, int64_t iterations);

// Groups in the order of the summary, zel first within each, then the floor
// and the peers from the fastest kind to the slowest.
void sort_cases() {
  static const char *const groups[] = {"driver",   "parse_desc", "walk_desc", "parse_1k",
                                       "read_1k",  "encode_1k",  "build_1k"};
  static const char *const impls[] = {"zel",      "zel_builtin",    "zel_pattern",   "floor",
                                      "protobuf_c",      "libprotobuf",             "libprotobuf_arena",      "libprotobuf_arena_stack",
                                      "libprotobuf_reflection", "dynamic_message"};
  auto rank = [](const std::string &name, const char *const *table, size_t n) {
    for (size_t i = 0; i < n; ++i)
      if (name == table[i]) return i;
    return n;
  };
  std::stable_sort(cases().begin(), cases().end(), [&](const Case &a, const Case &b) {
    size_t ga = rank(a.group, groups, std::size(groups)), gb = rank(b.group, groups, std::size(groups));
    if (ga != gb) return ga < gb;
    return rank(a.impl, impls, std::size(impls)) < rank(b.impl, impls, std::size(impls));
  });
}

}  // namespace
}  // namespace zelbench

// The loop callgrind counts (--toggle-collect=zel_bench_measured_loop).
extern "C" __attribute__((noinline)) void zel_bench_measured_loop(zelbench::Runner *runner,
                                                                  int64_t iterations) {
  runner->run(iterations);
}

namespace zelbench {
namespace {

int run_fixed(const char *name, int64_t iterations) {
  for (size_t i = 0; i < cases().size(); ++i) {
    if (cases()[i].name() != name) continue;
    Runner *runner = ensure(i);
    if (runner == nullptr) {
      std::fprintf(stderr, "%s: %s\n", name, slots()[i].error.c_str());
      return 1;
    }
    runner->run(1);
    const uint64_t before = allocations();
    zel_bench_measured_loop(runner, iterations);
    const uint64_t after = allocations();
    std::printf("%s iterations %" PRId64 " allocs/op %.2f\n", name, iterations,
                static_cast<double>(after - before) / static_cast<double>(iterations));
    return 0;
  }
  std::fprintf(stderr, "no case %s\n", name);
  return 1;
}

std::string finish_all() {
  std::string report;
  for (Slot &slot : slots()) slot.runner.reset();
  for (auto finish : finishers()) report += finish() + "\n";
  for (auto finish : last_finishers()) report += finish() + "\n";
  return report;
}

}  // namespace
}  // namespace zelbench

int main(int argc, char **argv) {
  using namespace zelbench;
  const char *fixed = nullptr;
  const char *instructions_file = nullptr;
  int64_t iterations = 1000;
  bool list = false;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--fixed=", 8) == 0)
      fixed = argv[i] + 8;
    else if (std::strncmp(argv[i], "--iterations=", 13) == 0)
      iterations = std::atoll(argv[i] + 13);
    else if (std::strncmp(argv[i], "--instructions=", 15) == 0)
      instructions_file = argv[i] + 15;
    else if (std::strcmp(argv[i], "--list") == 0)
      list = true;
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  sort_cases();

  if (list) {
    for (const Case &c : cases()) std::printf("%s\n", c.name().c_str());
    return 0;
  }
  if (fixed != nullptr) {
    int status = run_fixed(fixed, iterations);
    std::fputs(finish_all().c_str(), stderr);
    return status;
  }

  for (size_t i = 0; i < cases().size(); ++i)
    benchmark::RegisterBenchmark(cases()[i].name().c_str(), run_case, i)
        ->Unit(benchmark::kNanosecond)
        ->ComputeStatistics("min", [](const std::vector<double> &v) {
          return *std::min_element(v.begin(), v.end());
        });
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  std::map<std::string, double> instructions;
  if (instructions_file != nullptr) instructions = read_instructions(instructions_file);
  print_summary(collector, instructions);
  std::printf("\n%s", finish_all().c_str());
  benchmark::Shutdown();
  return 0;
}
