// Counted allocation and the heap arena.
#include "alloc.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
ZEL_API int32_t _g = 0;
}

// _g stays a plain int32_t for C callers; the library changes it only by
// atomic read-modify-writes, so blocks taken and released on many threads at
// once are all counted. Relaxed order is enough: the count orders nothing, and
// a program that has joined its threads reads the exact value.
static std::atomic_ref<int32_t> live_blocks() { return std::atomic_ref<int32_t>(_g); }
static_assert(std::atomic_ref<int32_t>::is_always_lock_free);
static_assert(alignof(int32_t) >= std::atomic_ref<int32_t>::required_alignment);

extern "C" ZEL_API void _zelM_memory(void) {
  std::printf("%d\n", live_blocks().load(std::memory_order_relaxed));
}

// The only place the library prints: a program cannot go on without memory,
// and no caller of the allocator checks for null.
[[noreturn]] static void out_of_memory(size_t size) {
  // Nothing is left to do should the message itself fail.
  (void)std::fprintf(stderr, "zel: out of memory allocating %zu bytes\n", size);
  std::abort();
}

void *_zelM_malloc(size_t size) {
  live_blocks().fetch_add(1, std::memory_order_relaxed);
  void *block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) out_of_memory(size);
  return block;
}

void _zelM_free(void *block) {
  if (block == nullptr) return;
  live_blocks().fetch_sub(1, std::memory_order_relaxed);
  std::free(block);
}

void *_zelM_realloc(void *block, size_t size) {
  void *moved = std::realloc(block, size == 0 ? 1 : size);
  if (moved == nullptr) out_of_memory(size);
  return moved;
}

static_assert(sizeof(zel_heap_page) % ZEL_HEAP_ALIGN == 0,
              "a page's data area must start 8-aligned after its link");

static char *page_data(zel_heap_page *page) { return reinterpret_cast<char *>(page + 1); }

#ifdef ZEL_DEBUG_FILL
// Fresh pages are filled with a pattern in debug builds, so code that relies
// on arena memory being cleared fails loudly.
static void debug_fill(void *data, size_t size) { std::memset(data, 0xA5, size); }
#else
static void debug_fill(void *, size_t) {}
#endif

#ifdef ZEL_DEBUG_FILL
void _zelM_assert_failed(const char *cond, const char *file, int line) {
  (void)std::fprintf(stderr, "zel: %s:%d: invariant failed: %s\n", file, line, cond);
  std::abort();
}
#endif

// Fills and poisons a page's data area: a fresh page, or a spare one taken
// back from a cache, reads as never used.
static void clear_page(zel_heap_page *page, size_t data_size) {
  _zelM_unpoison(page_data(page), data_size);
  debug_fill(page_data(page), data_size);
  _zelM_poison(page_data(page), data_size);
}

// A page whose data area is poisoned until blocks are cut from it.
static zel_heap_page *new_page(zel_heap_page *next, size_t data_size) {
  auto *page = static_cast<zel_heap_page *>(_zelM_malloc(sizeof(zel_heap_page) + data_size));
  page->next = next;
#ifdef ZEL_ASAN
  page->data_size = data_size;
#endif
  clear_page(page, data_size);
  return page;
}

// Frees a page; its data area is unpoisoned first, so the system allocator
// gets it back as it handed it out.
static void free_page(zel_heap_page *page) {
#ifdef ZEL_ASAN
  _zelM_unpoison(page_data(page), page->data_size);
#endif
  _zelM_free(page);
}

// The normal page size for a hint: 1024 doubled until it holds the hint.
static int32_t page_size_for(int32_t size_hint) {
  int32_t page_size = ZEL_HEAP_FIRST_PAGE;
  while (page_size < size_hint && page_size < (1 << 30)) page_size *= 2;
  return page_size;
}

zel_heap *_zelH_new(int32_t size_hint) {
  const int32_t page_size = page_size_for(size_hint);
  return _zelH_open(new_page(nullptr, static_cast<size_t>(page_size)), page_size);
}

// A slot is read plainly first, so a thread that finds it empty (or taken)
// costs no atomic read-modify-write; the exchange then decides. Acquire and
// release order the page's bytes: what one thread wrote into a page happens
// before the next owner's use.
static std::atomic_ref<zel_heap_page *> slot_of(zel_page_cache *cache, int32_t i) {
  return std::atomic_ref<zel_heap_page *>(cache->spare[i]);
}

static zel_heap_page *take_spare(zel_page_cache *cache) {
#ifdef ZEL_GENERAL_PATHS_ONLY
  if (cache == nullptr) return nullptr;  // an arena without spare pages
#endif
  for (int32_t i = 0; i < ZEL_SPARE_PAGES; ++i) {
    auto slot = slot_of(cache, i);
    if (slot.load(std::memory_order_relaxed) == nullptr) continue;
    zel_heap_page *page = slot.exchange(nullptr, std::memory_order_acquire);
    if (page != nullptr) return page;
  }
  return nullptr;
}

static bool give_spare(zel_page_cache *cache, zel_heap_page *page) {
#ifdef ZEL_GENERAL_PATHS_ONLY
  if (cache == nullptr) return false;
#endif
  for (int32_t i = 0; i < ZEL_SPARE_PAGES; ++i) {
    auto slot = slot_of(cache, i);
    zel_heap_page *empty = nullptr;
    if (slot.load(std::memory_order_relaxed) != nullptr) continue;
    if (slot.compare_exchange_strong(empty, page, std::memory_order_release,
                                     std::memory_order_relaxed))
      return true;
  }
  return false;
}

// A spare page comes back as it was given: the first page of its arena, with
// no link, so only its data area is made to read as never used.
zel_heap_page *_zelH_first_page(zel_page_cache *cache) {
  zel_heap_page *page = take_spare(cache);
  if (page == nullptr) [[unlikely]]
    return new_page(nullptr, static_cast<size_t>(ZEL_HEAP_FIRST_PAGE));
  ZEL_ASSERT(page->next == nullptr);
  clear_page(page, static_cast<size_t>(ZEL_HEAP_FIRST_PAGE));
  return page;
}

// Normal pages double in size up to this, so a message that outgrows its
// first page costs a few allocations, not one per kilobyte, while the arena
// never holds more than about twice what it handed out.
constexpr int32_t GROWN_PAGE_LIMIT = 64 * 1024;

void *_zelH_alloc_page(zel_heap *heap, size_t size) {
  ZEL_ASSERT(size % ZEL_HEAP_ALIGN == 0);
  if (size > static_cast<size_t>(heap->page_size)) {
    // A request larger than a normal page gets a page of exactly its size,
    // which is then full, so the next request opens another page.
    heap->current = new_page(heap->current, size);
    heap->used = heap->page_size;
    _zelM_unpoison(page_data(heap->current), size);
    return page_data(heap->current);
  }
  if (heap->page_size < GROWN_PAGE_LIMIT) heap->page_size *= 2;
  heap->current = new_page(heap->current, static_cast<size_t>(heap->page_size));
  // The guard is kept only where the page has room for it; past the page's
  // end lies the allocator's red zone.
  const auto page_size = static_cast<size_t>(heap->page_size);
  const size_t taken = size + ZEL_HEAP_GUARD;
  heap->used = static_cast<int32_t>(taken < page_size ? taken : page_size);
  ZEL_ASSERT(heap->used <= heap->page_size);
  _zelM_unpoison(page_data(heap->current), size);
  return page_data(heap->current);
}

// Releases every page but the first, which holds the record, and returns
// the first.
static zel_heap_page *release_later_pages(zel_heap *heap) {
  zel_heap_page *page = heap->current;
  while (page->next != nullptr) {
    zel_heap_page *next = page->next;
    free_page(page);
    page = next;
  }
  return page;
}

void _zelH_delete(zel_heap *heap) {
  if (heap == nullptr) return;
  free_page(release_later_pages(heap));
}

// Gives an arena's first page of ZEL_HEAP_FIRST_PAGE bytes, its last one
// left, to the cache, or releases it when every slot is taken. A kept page
// is poisoned whole: arena memory read after the arena's deletion is
// reported, as it would be for a freed page.
static void keep_first_page(zel_page_cache *cache, zel_heap_page *first) {
  _zelM_poison(page_data(first), static_cast<size_t>(ZEL_HEAP_FIRST_PAGE));
  if (!give_spare(cache, first)) free_page(first);
}

// _zelH_delete_cached for an arena that has more than one page or a larger
// normal page.
[[gnu::noinline]] static void delete_grown(zel_page_cache *cache, zel_heap *heap) {
  zel_heap_page *first = release_later_pages(heap);
  if (heap->page_size != ZEL_HEAP_FIRST_PAGE) return free_page(first);
  keep_first_page(cache, first);
}

void _zelH_delete_cached(zel_page_cache *cache, zel_heap *heap) {
  if (heap == nullptr) return;
  if (heap->current->next != nullptr || heap->page_size != ZEL_HEAP_FIRST_PAGE) [[unlikely]]
    return delete_grown(cache, heap);
  keep_first_page(cache, heap->current);
}

void _zelH_cache_release(zel_page_cache *cache) {
  for (int32_t i = 0; i < ZEL_SPARE_PAGES; ++i) {
    zel_heap_page *page = slot_of(cache, i).exchange(nullptr, std::memory_order_acquire);
    if (page != nullptr) free_page(page);
  }
}
