// Counted allocation and the heap arena: every block the library takes from
// the system allocator goes through here, and _g counts the live ones
// (atomically, so the count stays exact under threads).
#pragma once

#include <cstddef>
#include <cstdint>

#include "zel.h"

// One counted block of `size` bytes; never null (an exhausted system
// allocator stops the program with a one-line message on stderr).
[[nodiscard]] void *_zelM_malloc(size_t size);
// Releases a block from _zelM_malloc/_zelM_realloc; null is a no-op.
void _zelM_free(void *block);
// Resizes a counted block; the count is unchanged. Never returns null.
[[nodiscard]] void *_zelM_realloc(void *block, size_t size);

// A page of an arena: the link to the page made before it, then its data
// area, which starts 8-aligned.
struct zel_heap_page {
  zel_heap_page *next;
};

// A bump allocator over a chain of pages. Everything cut from it lives until
// _zelH_delete; nothing is freed on its own.
struct zel_heap {
  zel_heap_page *current;
  int32_t page_size;  // data area of a normal page: 1024 * 2^k
  int32_t used;       // bytes of current's data area handed out
};

// Blocks are rounded up to this and start at this alignment.
constexpr size_t ZEL_HEAP_ALIGN = 8;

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
  if (static_cast<size_t>(heap->page_size - heap->used) >= size) [[likely]] {
    char *block = reinterpret_cast<char *>(heap->current + 1) + heap->used;
    heap->used += static_cast<int32_t>(size);
    return block;
  }
  return _zelH_alloc_page(heap, size);
}
// Releases every page and the arena record.
void _zelH_delete(zel_heap *heap);

// Typed arena allocation of `n` objects of a trivially copyable T.
template <class T>
[[nodiscard]] inline T *_zelH_new_array(zel_heap *heap, size_t n = 1) {
  return static_cast<T *>(_zelH_alloc(heap, sizeof(T) * n));
}
