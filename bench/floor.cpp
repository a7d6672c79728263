// The floor of the driver loop: the same message encoded and decoded by hand,
// with no schema and no allocation. No library can do the loop for less.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench.h"
#include "reference.h"

namespace zelbench {
namespace {

constexpr char kText[] = "test string!";

inline uint8_t *put_varint(uint8_t *p, uint64_t v) {
  while (v >= 0x80) {
    *p++ = static_cast<uint8_t>(v | 0x80);
    v >>= 7;
  }
  *p++ = static_cast<uint8_t>(v);
  return p;
}

inline const uint8_t *get_varint(const uint8_t *p, const uint8_t *end, uint64_t *v) {
  uint64_t result = 0;
  for (int shift = 0; p < end && shift < 64; shift += 7) {
    uint8_t b = *p++;
    result |= static_cast<uint64_t>(b & 0x7f) << shift;
    if (b < 0x80) {
      *v = result;
      return p;
    }
  }
  return nullptr;
}

struct At {
  int32_t aa = 0, bb = 0;
  const char *cc = nullptr;
  uint32_t cc_len = 0;
};

bool decode(const uint8_t *p, const uint8_t *end, At *m) {
  while (p < end) {
    uint64_t key, v;
    if ((p = get_varint(p, end, &key)) == nullptr) return false;
    switch (key & 7) {
      case 0:
        if ((p = get_varint(p, end, &v)) == nullptr) return false;
        if (key >> 3 == 1) m->aa = static_cast<int32_t>(v);
        if (key >> 3 == 2) m->bb = static_cast<int32_t>(v);
        break;
      case 2:
        if ((p = get_varint(p, end, &v)) == nullptr || v > static_cast<uint64_t>(end - p))
          return false;
        if (key >> 3 == 3) {
          m->cc = reinterpret_cast<const char *>(p);
          m->cc_len = static_cast<uint32_t>(v);
        }
        p += v;
        break;
      case 1:
        if (end - p < 8) return false;
        p += 8;
        break;
      case 5:
        if (end - p < 4) return false;
        p += 4;
        break;
      default:
        return false;
    }
  }
  return true;
}

struct Driver {
  template <class Inspect>
  void once(Inspect inspect) {
    uint8_t out[64];
    uint8_t *p = out;
    *p++ = 0x08;
    p = put_varint(p, 123);
    *p++ = 0x10;
    p = put_varint(p, 456);
    *p++ = 0x1a;
    *p++ = sizeof kText;
    std::memcpy(p, kText, sizeof kText);
    p += sizeof kText;
    At m;
    bool ok = decode(out, p, &m);
    inspect(ok, m, out, p);
  }
  void op() {
    once([](bool ok, const At &m, const uint8_t *, const uint8_t *) {
      benchmark::DoNotOptimize(ok);
      benchmark::DoNotOptimize(m);
    });
  }
  std::string check() {
    std::string why;
    once([&](bool ok, const At &m, const uint8_t *out, const uint8_t *end) {
      if (!ok || m.aa != 123 || m.bb != 456 || m.cc_len != sizeof kText ||
          std::memcmp(m.cc, kText, sizeof kText) != 0)
        why = "decoded at differs";
      else
        why = check_at_bytes(std::string(reinterpret_cast<const char *>(out),
                                         static_cast<size_t>(end - out)));
    });
    return why;
  }
  size_t bytes() const { return 0; }
};

std::unique_ptr<Runner> make(std::string &) { return make_runner<Driver>(); }
Register r1("driver", "floor", make);

}  // namespace
}  // namespace zelbench
