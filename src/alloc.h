// Counted allocation and the heap arena: every block the library takes from
// the system allocator goes through here, and _g counts the live ones
// (atomically, so the count stays exact under threads).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "zel.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZEL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZEL_ASAN 1
#endif
#endif
#ifdef ZEL_ASAN
#include <sanitizer/asan_interface.h>
#endif

// ZEL_ASSERT(cond): an invariant that is cheap to state, checked in Debug and
// sanitizer builds (the ones that define ZEL_DEBUG_FILL), where a false one
// stops the program with the condition and its place on stderr. A release
// build does not evaluate `cond` and never aborts on it.
#ifdef ZEL_DEBUG_FILL
[[noreturn]] void _zelM_assert_failed(const char *cond, const char *file, int line);
#define ZEL_ASSERT(cond) \
  ((cond) ? static_cast<void>(0) : _zelM_assert_failed(#cond, __FILE__, __LINE__))
#else
#define ZEL_ASSERT(cond) static_cast<void>(sizeof(cond))
#endif

// Marks failure paths (of the accessors, the setters, the decoders). GCC
// would otherwise hand them fields of the reader or writer instead of its
// address, loading those fields early on the fast path; clang has no such
// transformation.
#if defined(__GNUC__) && !defined(__clang__)
#define ZEL_COLD [[gnu::cold, gnu::noipa]]
#else
#define ZEL_COLD [[gnu::cold]]
#endif

// Memory that is not handed out yet (the tail of an arena page or of a
// string-pool page, the guard behind each arena block) is poisoned under
// AddressSanitizer, so an overflow that stays inside a page is reported too.
#ifdef ZEL_ASAN
inline void _zelM_poison(const void *p, size_t n) { ASAN_POISON_MEMORY_REGION(p, n); }
inline void _zelM_unpoison(const void *p, size_t n) { ASAN_UNPOISON_MEMORY_REGION(p, n); }
#else
inline void _zelM_poison(const void *, size_t) {}
inline void _zelM_unpoison(const void *, size_t) {}
#endif

// One counted block of `size` bytes; never null (an exhausted system
// allocator stops the program with a one-line message on stderr).
[[nodiscard]] void *_zelM_malloc(size_t size);
// Releases a block from _zelM_malloc/_zelM_realloc; null is a no-op.
void _zelM_free(void *block);
// Resizes a counted block; the count is unchanged. Never returns null.
[[nodiscard]] void *_zelM_realloc(void *block, size_t size);

// A page of an arena: the link to the page made before it, then its data
// area, which starts 8-aligned. Under AddressSanitizer the page also records
// its data size, so that it can be unpoisoned whole before it is freed.
struct zel_heap_page {
  zel_heap_page *next;
#ifdef ZEL_ASAN
  size_t data_size;
#endif
};

// A bump allocator over a chain of pages. Everything cut from it lives until
// _zelH_delete; nothing is freed on its own.
struct zel_heap {
  zel_heap_page *current;
  int32_t page_size;  // data area of a normal page: 1024 * 2^k
  int32_t used;       // bytes of current's data area handed out
};

// The data area of an arena's smallest first page: what a writer, and a
// reader of up to that many bytes, start with.
constexpr int32_t ZEL_HEAP_FIRST_PAGE = 1024;
// How many spare first pages a cache keeps.
constexpr int32_t ZEL_SPARE_PAGES = 8;

// Spare first pages of ZEL_HEAP_FIRST_PAGE bytes, kept by whoever makes many
// short-lived arenas (a registry for its readers and writers), so that such
// an arena costs no system allocation once a page has been returned. Any
// number of threads may take and return pages at once: each slot is one
// pointer, claimed by an atomic exchange, so no page is handed out twice.
// The pages stay counted in _g until _zelH_cache_release. Zero-initialised
// it is empty.
struct zel_page_cache {
  zel_heap_page *spare[ZEL_SPARE_PAGES];
};

// Blocks are rounded up to this and start at this alignment.
constexpr size_t ZEL_HEAP_ALIGN = 8;
// Bytes left poisoned behind each block cut from a normal page under
// AddressSanitizer (0 elsewhere), so a write just past a block is reported
// even when another block follows it. A block that ends its page, and an
// oversized page, have the allocator's own red zone behind them instead.
#ifdef ZEL_ASAN
constexpr size_t ZEL_HEAP_GUARD = ZEL_HEAP_ALIGN;
#else
constexpr size_t ZEL_HEAP_GUARD = 0;
#endif

// A new arena whose normal page holds at least `size_hint` bytes (1024 at
// least). The record itself takes the first 16 bytes of the first page, so
// the arena costs one counted block until that page is full. Free it with
// _zelH_delete.
[[nodiscard]] zel_heap *_zelH_new(int32_t size_hint);
// The slow half of _zelH_alloc: opens a new page for a rounded `size`.
[[nodiscard]] void *_zelH_alloc_page(zel_heap *heap, size_t size);

// `size` bytes (rounded up to 8), 8-aligned, not cleared; live until the
// arena is deleted. The bump itself is inline: it runs for every record a
// reader or writer makes.
[[nodiscard]] inline void *_zelH_alloc(zel_heap *heap, size_t size) {
  size = (size + ZEL_HEAP_ALIGN - 1) & ~(ZEL_HEAP_ALIGN - 1);
  ZEL_ASSERT(heap->used >= 0 && heap->used <= heap->page_size);
  if (static_cast<size_t>(heap->page_size - heap->used) >= size + ZEL_HEAP_GUARD) [[likely]] {
    char *block = reinterpret_cast<char *>(heap->current + 1) + heap->used;
    heap->used += static_cast<int32_t>(size + ZEL_HEAP_GUARD);
    _zelM_unpoison(block, size);
    return block;
  }
  return _zelH_alloc_page(heap, size);
}
// Releases every page and the arena record.
void _zelH_delete(zel_heap *heap);
// The record lives at the start of its own first page, so a reader or writer
// that fits one page costs a single system allocation, and a 1024-byte page
// with its link stays within the system allocator's fast size classes.
constexpr int32_t ZEL_HEAP_RECORD =
    static_cast<int32_t>((sizeof(zel_heap) + ZEL_HEAP_ALIGN - 1) & ~(ZEL_HEAP_ALIGN - 1));
// An arena whose record sits at the start of `first`, a page of `page_size`
// bytes with no link whose data area is poisoned. Inline, so that a caller's
// first blocks are cut without testing the room a fresh page has.
[[nodiscard]] inline zel_heap *_zelH_open(zel_heap_page *first, int32_t page_size) {
  _zelM_unpoison(first + 1, static_cast<size_t>(ZEL_HEAP_RECORD));
  auto *heap = reinterpret_cast<zel_heap *>(first + 1);
  heap->page_size = page_size;
  heap->used = ZEL_HEAP_RECORD;
  heap->current = first;
  return heap;
}
// A first page of ZEL_HEAP_FIRST_PAGE bytes for _zelH_open: a spare one
// taken from `cache` when it holds one, else a fresh one.
[[nodiscard]] zel_heap_page *_zelH_first_page(zel_page_cache *cache);
// An arena of ZEL_HEAP_FIRST_PAGE bytes whose first page comes from `cache`
// when the cache holds one; a fresh page otherwise. In a build of general
// paths only, a null cache holds nothing and keeps nothing in these calls.
[[nodiscard]] inline zel_heap *_zelH_new_first(zel_page_cache *cache) {
  return _zelH_open(_zelH_first_page(cache), ZEL_HEAP_FIRST_PAGE);
}
// _zelH_new that takes its first page from `cache` when the cache has one of
// the size needed.
[[nodiscard]] inline zel_heap *_zelH_new_cached(zel_page_cache *cache, int32_t size_hint) {
  if (size_hint > ZEL_HEAP_FIRST_PAGE) return _zelH_new(size_hint);
  return _zelH_new_first(cache);
}
// _zelH_delete that gives the first page back to `cache` when a slot is free
// and the arena's normal page size is still ZEL_HEAP_FIRST_PAGE (page sizes
// only grow, so its first page has that size); every other page is released.
void _zelH_delete_cached(zel_page_cache *cache, zel_heap *heap);
// How many spare pages the cache holds: blocks that _g counts and that the
// cache's owner releases, for callers that check _g while the cache lives.
// Inline, so that test programs linked to a shared libzel (which exports the
// API alone) can call it.
[[nodiscard]] inline int32_t _zelH_cache_count(const zel_page_cache *cache) {
  int32_t held = 0;
  for (zel_heap_page *const &spare : cache->spare) {
    if (std::atomic_ref<zel_heap_page *>(const_cast<zel_heap_page *&>(spare))
            .load(std::memory_order_relaxed) != nullptr)
      ++held;
  }
  return held;
}
// Releases every spare page of the cache, which is empty afterwards. No
// thread may be using the cache meanwhile.
void _zelH_cache_release(zel_page_cache *cache);

// Typed arena allocation of `n` objects of a trivially copyable T.
template <class T>
[[nodiscard]] inline T *_zelH_new_array(zel_heap *heap, size_t n = 1) {
  return static_cast<T *>(_zelH_alloc(heap, sizeof(T) * n));
}
