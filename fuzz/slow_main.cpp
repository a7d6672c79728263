// The slow-input check: runs a fuzz target once on every file under 64 KiB of
// the directories (or files) named on the command line and fails each input
// that takes longer than a second or whose peak of live library memory
// outgrows its size:
//
//   peak bytes  <= fixed bytes  + kBytesPerByte  * size + kByteSlack
//   peak blocks <= fixed blocks + kBlocksPerByte * size + kBlockSlack
//
// Peaks are taken over the input's run, above what was live when it began.
// The fixed cost is the most the empty and the one-byte inputs take (a
// registry with the built-in schema, the target's own sets), less what their
// size allows. kBytesPerByte = 128: an input byte becomes at most a wire atom
// (12 bytes), a value slot (16) in an array grown by doubling (so up to 32),
// a by-name map entry and a share of arena pages that also grow by doubling;
// the targets read an input several times over but one copy at a time, and a
// registered descriptor set keeps its names once plus fixed-size records per
// type, field and value, each described by at least two input bytes.
// Measured: 30,000 one-byte packed, repeated or sub-message elements cost the
// reader up to 53 bytes per byte and pattern unpack 35; the committed corpora
// and the long runs' corpora stay under 71. kByteSlack = 16 KiB covers the
// first arena pages of a small input. A schema whose names are copied once
// per enclosing scope exceeds the bound by orders of magnitude (1,506 bytes
// per byte, before names were bounded, for
// fuzz/corpus/register/regress-memory-deep-enums). kBlocksPerByte = 1:
// a block costs at least one input byte's worth of structure (a type, a
// file's pool, a page).
//
// A target may also grow shapes of its own (fuzz_grow): each is run at a
// scale and at kGrowScale times that scale, and fails when its time per
// input byte grows by more than kGrowRatio, the mark of a cost that is not
// linear (a quadratic one grows by kGrowScale). Each size is timed
// kGrowRuns times and the fastest run counts. These inputs are larger than
// the corpus's, so that a cost quadratic in the input shows above the
// constant ones.
//
// Memory is counted by wrapping malloc, realloc and free at link time
// (-Wl,--wrap), which catches the library's counted allocator and nothing
// that goes through operator new (the targets' own containers, libprotobuf);
// blocks are read from _g, the allocator's live-block count.
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "inputs.h"
#include "zel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
// A target that builds what it hands the library from its input (the schema
// target) says here how many bytes it handed over; the bound is then taken
// from that count instead of the input's size.
extern "C" size_t fuzz_fed_bytes __attribute__((weak));
// A target that has shapes to grow makes shape `shape` at `scale` into *out
// and returns true; false when it has no such shape (shapes are numbered
// from 0).
bool fuzz_grow(int shape, int scale, std::string *out) __attribute__((weak));
// A target whose input bytes each may start a larger structure than the
// reader's (a JSON bracket that opens sub-message writers) gives its own
// bytes-per-byte bound here, with the measurement that sets it.
extern "C" const int64_t fuzz_bytes_per_byte __attribute__((weak));

namespace {

constexpr size_t kMaxInput = 64 * 1024;
constexpr double kSeconds = 1.0;
constexpr int64_t kBytesPerByte = 128;
constexpr int64_t kByteSlack = 16 * 1024;
constexpr int64_t kBlocksPerByte = 1;
constexpr int64_t kBlockSlack = 16;
constexpr int kGrowBase = 2000;
constexpr int kGrowScale = 8;
constexpr double kGrowRatio = 3.0;
constexpr int kGrowRuns = 3;

int64_t g_live_bytes = 0;
int64_t g_peak_bytes = 0;
int64_t g_peak_blocks = 0;

void note() {
  if (g_live_bytes > g_peak_bytes) g_peak_bytes = g_live_bytes;
  if (_g > g_peak_blocks) g_peak_blocks = _g;
}

}  // namespace

extern "C" {
void *__real_malloc(size_t size);
void *__real_realloc(void *block, size_t size);
void __real_free(void *block);

void *__wrap_malloc(size_t size) {
  void *block = __real_malloc(size);
  if (block) g_live_bytes += static_cast<int64_t>(malloc_usable_size(block));
  note();
  return block;
}
void *__wrap_realloc(void *block, size_t size) {
  const int64_t before = block ? static_cast<int64_t>(malloc_usable_size(block)) : 0;
  void *moved = __real_realloc(block, size);
  if (moved) g_live_bytes += static_cast<int64_t>(malloc_usable_size(moved)) - before;
  note();
  return moved;
}
void __wrap_free(void *block) {
  if (block) g_live_bytes -= static_cast<int64_t>(malloc_usable_size(block));
  __real_free(block);
}
}

namespace {

struct Run {
  double seconds;
  int64_t bytes;   // peak above the start
  int64_t blocks;  // peak above the start
  int64_t size;    // the bytes the library was given
};

Run run(const std::vector<char> &bytes) {
  uint8_t empty = 0;
  const uint8_t *data = bytes.empty() ? &empty : reinterpret_cast<const uint8_t *>(bytes.data());
  const int64_t start_bytes = g_live_bytes, start_blocks = _g;
  g_peak_bytes = start_bytes;
  g_peak_blocks = start_blocks;
  const auto begin = std::chrono::steady_clock::now();
  LLVMFuzzerTestOneInput(data, bytes.size());
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
  const int64_t size = static_cast<int64_t>(&fuzz_fed_bytes ? fuzz_fed_bytes : bytes.size());
  return Run{took.count(), g_peak_bytes - start_bytes, g_peak_blocks - start_blocks, size};
}

}  // namespace

int main(int argc, char **argv) {
  std::vector<std::filesystem::path> inputs;
  if (!list_inputs("slow", argc, argv, &inputs)) return 2;

  // The first run makes whatever state the target keeps; then the empty and
  // one-byte inputs give the fixed cost of an input (a target may take a
  // different path for each, as the register target does by parity).
  (void)run({});
  Run base = run({});
  for (int b = 0; b < 256; ++b) {
    const Run r = run(std::vector<char>(1, static_cast<char>(b)));
    base.bytes = std::max(base.bytes, r.bytes - kBytesPerByte * r.size);
    base.blocks = std::max(base.blocks, r.blocks - kBlocksPerByte * r.size);
  }

  int failed = 0, checked = 0;
  double worst_ratio = 0, worst_seconds = 0;
  std::string worst_ratio_input, worst_seconds_input;
  for (const auto &path : inputs) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() >= kMaxInput) continue;
    ++checked;
    const Run r = run(bytes);
    const int64_t size = r.size;
    const int64_t per_byte = &fuzz_bytes_per_byte != nullptr ? fuzz_bytes_per_byte : kBytesPerByte;
    const int64_t byte_bound = base.bytes + per_byte * size + kByteSlack;
    const int64_t block_bound = base.blocks + kBlocksPerByte * size + kBlockSlack;
    if (size > 0) {
      const double ratio = static_cast<double>(std::max<int64_t>(r.bytes - base.bytes, 0)) / static_cast<double>(size);
      if (ratio > worst_ratio) worst_ratio = ratio, worst_ratio_input = path.string();
    }
    if (r.seconds > worst_seconds) worst_seconds = r.seconds, worst_seconds_input = path.string();
    if (r.seconds > kSeconds || r.bytes > byte_bound || r.blocks > block_bound) {
      ++failed;
      std::printf("slow: FAILED %s: %lld bytes given, %.3f s, peak %lld bytes (bound %lld), %lld blocks (bound %lld)\n",
                  path.c_str(), static_cast<long long>(size), r.seconds, static_cast<long long>(r.bytes),
                  static_cast<long long>(byte_bound), static_cast<long long>(r.blocks),
                  static_cast<long long>(block_bound));
    }
  }
  // The grown shapes: time per byte at two scales.
  for (int shape = 0; &fuzz_grow != nullptr; ++shape) {
    double per_byte[2] = {0, 0};
    size_t sizes[2] = {0, 0};
    bool made = true;
    for (int k = 0; k < 2 && made; ++k) {
      std::string grown;
      made = fuzz_grow(shape, k == 0 ? kGrowBase : kGrowBase * kGrowScale, &grown);
      if (!made) break;
      const std::vector<char> bytes(grown.begin(), grown.end());
      double best = 0;
      for (int run_index = 0; run_index < kGrowRuns; ++run_index) {
        const double seconds = run(bytes).seconds;
        if (run_index == 0 || seconds < best) best = seconds;
      }
      sizes[k] = bytes.size();
      per_byte[k] = best / static_cast<double>(bytes.size());
    }
    if (!made) break;
    const double ratio = per_byte[1] / per_byte[0];
    const bool bad = ratio > kGrowRatio;
    failed += bad;
    std::printf("slow: %sshape %d grown from %zu to %zu bytes: %.1f then %.1f ns per byte (%.2fx, bound %.1fx)\n",
                bad ? "FAILED " : "", shape, sizes[0], sizes[1], per_byte[0] * 1e9, per_byte[1] * 1e9, ratio,
                kGrowRatio);
  }

  std::printf("slow: %d inputs, %d failed; fixed cost %lld bytes, %lld blocks; "
              "worst %.1f bytes per input byte (%s), worst %.3f s (%s)\n",
              checked, failed, static_cast<long long>(base.bytes), static_cast<long long>(base.blocks), worst_ratio,
              worst_ratio_input.empty() ? "-" : worst_ratio_input.c_str(), worst_seconds,
              worst_seconds_input.empty() ? "-" : worst_seconds_input.c_str());
  return failed ? 1 : 0;
}
