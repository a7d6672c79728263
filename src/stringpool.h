// The string pool: an append-only store of zero-terminated texts, one per
// registered file, released as a whole with the registry.
#pragma once

#include <cstdint>

// The first block of the chain is the pool handle itself; `buffer` and `used`
// are meaningful only there and describe the current 256-byte page. Each
// block's data area follows its header.
struct zel_stringpool {
  char *buffer;
  uint64_t used;
  zel_stringpool *next;
};

constexpr uint64_t ZEL_POOL_PAGE = 256;

// A new, empty pool. Free it with _zelS_delete.
[[nodiscard]] zel_stringpool *_zelS_new();
// Copies the len + 1 bytes at `text` (text[len] must be the terminating zero)
// into the pool and returns the copy, valid until the pool is deleted.
// `len` must not be negative.
[[nodiscard]] const char *_zelS_build(zel_stringpool *pool, const char *text, int32_t len);
// Releases every block of the pool; null is accepted.
void _zelS_delete(zel_stringpool *pool);
