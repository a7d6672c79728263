// The string pool: 256-byte pages for short texts, a block of its own for
// each long one, all chained from the pool handle.
#include "stringpool.h"

#include <cstring>

#include "alloc.h"

static char *data_of(zel_stringpool *block) { return reinterpret_cast<char *>(block + 1); }

// A block of the chain with a data area of `data_size` bytes, linked directly
// after the first block (the pool handle never moves).
static zel_stringpool *new_block(zel_stringpool *pool, uint64_t data_size) {
  auto *block = static_cast<zel_stringpool *>(_zelM_malloc(sizeof(zel_stringpool) + data_size));
  block->buffer = nullptr;
  block->used = 0;
  block->next = pool->next;
  pool->next = block;
  return block;
}

#ifdef ZEL_DEBUG_FILL
// Pages are filled with a pattern in debug builds: nothing may rely on the
// bytes behind a text's terminator.
static void debug_fill(char *data) { std::memset(data, 0xA5, ZEL_POOL_PAGE); }
#else
static void debug_fill(char *) {}
#endif

// A fresh page is poisoned whole under AddressSanitizer; each text copied
// into it is unpoisoned, so a read past a text's terminator into the unused
// tail is reported.
static void open_page(char *page) {
  debug_fill(page);
  _zelM_poison(page, ZEL_POOL_PAGE);
}

zel_stringpool *_zelS_new() {
  auto *pool = static_cast<zel_stringpool *>(_zelM_malloc(sizeof(zel_stringpool) + ZEL_POOL_PAGE));
  pool->buffer = data_of(pool);
  pool->used = 0;
  pool->next = nullptr;
  open_page(pool->buffer);
  return pool;
}

const char *_zelS_build(zel_stringpool *pool, const char *text, int32_t len) {
  const uint64_t n = static_cast<uint64_t>(len) + 1;  // the terminator is copied too
  // Strictly less: a page is never filled to its last byte by this path.
  ZEL_ASSERT(len >= 0 && pool->used <= ZEL_POOL_PAGE);
  if (n < ZEL_POOL_PAGE - pool->used) {
    char *copy = pool->buffer + pool->used;
    _zelM_unpoison(copy, n);
    std::memcpy(copy, text, n);
    pool->used += n;
    return copy;
  }
  if (n > ZEL_POOL_PAGE) {
    // A long text gets a block of exactly its size; the current page stays
    // current so later short texts still fill it.
    char *copy = data_of(new_block(pool, n));
    std::memcpy(copy, text, n);
    return copy;
  }
  // The text fits a fresh page; the rest of the old page is abandoned.
  char *page = data_of(new_block(pool, ZEL_POOL_PAGE));
  open_page(page);
  _zelM_unpoison(page, n);
  std::memcpy(page, text, n);
  pool->buffer = page;
  pool->used = n;
  return page;
}

void _zelS_delete(zel_stringpool *pool) {
  while (pool != nullptr) {
    zel_stringpool *next = pool->next;
    // Every data area holds at least a page's bytes (a long text's more), so
    // unpoisoning one page's worth covers whatever was poisoned.
    _zelM_unpoison(data_of(pool), ZEL_POOL_PAGE);
    _zelM_free(pool);
    pool = next;
  }
}
