// Counted allocation and the heap arena: the live-block counter (exact under
// threads), page sizes, 8-byte rounding and alignment, page filling and
// oversized requests, and (under AddressSanitizer) the poisoned guard behind
// each block and the poisoned tail of each page; the cache of spare first
// pages, alone and shared by threads.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <set>
#include <thread>
#include <vector>

#include "alloc.h"

namespace {

// Bytes each block cut from a normal page takes beyond its rounded size: the
// poisoned guard under AddressSanitizer, nothing elsewhere.
constexpr int32_t kGuard = static_cast<int32_t>(ZEL_HEAP_GUARD);

TEST(Alloc, MallocAndFreeCountBlocks) {
  const int32_t before = _g;
  void *a = _zelM_malloc(10);
  void *b = _zelM_malloc(0);  // a zero-byte request still yields a block
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(_g, before + 2);
  _zelM_free(a);
  EXPECT_EQ(_g, before + 1);
  _zelM_free(b);
  EXPECT_EQ(_g, before);
}

TEST(Alloc, FreeOfNullIsANoOp) {
  const int32_t before = _g;
  _zelM_free(nullptr);
  EXPECT_EQ(_g, before);
}

TEST(Alloc, ReallocKeepsTheCountAndTheBytes) {
  const int32_t before = _g;
  auto *block = static_cast<char *>(_zelM_malloc(4));
  std::memcpy(block, "abc", 4);
  block = static_cast<char *>(_zelM_realloc(block, 4096));
  EXPECT_EQ(_g, before + 1);
  EXPECT_STREQ(block, "abc");
  _zelM_free(block);
  EXPECT_EQ(_g, before);
}

TEST(Alloc, CountStaysExactWhenThreadsAllocateAtOnce) {
  constexpr int kThreads = 8, kBlocks = 20000, kKeepEvery = 100;
  const int32_t before = _g;
  std::vector<std::vector<void *>> kept(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&kept, t] {
      for (int i = 0; i < kBlocks; ++i) {
        void *block = _zelM_malloc(static_cast<size_t>(16 + i % 64));
        void *moved = _zelM_realloc(block, 128);  // uncounted either way
        if (i % kKeepEvery == 0) {
          kept[static_cast<size_t>(t)].push_back(moved);
        } else {
          _zelM_free(moved);
        }
      }
    });
  }
  for (std::thread &thread : threads) thread.join();
  EXPECT_EQ(_g, before + kThreads * (kBlocks / kKeepEvery));
  for (auto &blocks : kept) {
    for (void *block : blocks) _zelM_free(block);
  }
  EXPECT_EQ(_g, before);
}

TEST(Alloc, MemoryPrintsTheCounter) {
  testing::internal::CaptureStdout();
  _zelM_memory();
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed, std::to_string(_g) + "\n");
}

TEST(Heap, PageSizeFromTheHint) {
  struct Row {
    const char *name;
    int32_t hint;
    int32_t page_size;
  };
  constexpr Row rows[] = {
      {"zero", 0, 1024},        {"negative", -5, 1024}, {"exact", 1024, 1024},
      {"one past", 1025, 2048}, {"5000", 5000, 8192},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    const int32_t before = _g;
    zel_heap *heap = _zelH_new(row.hint);
    EXPECT_EQ(_g, before + 1);  // the record and its first page share one block
    EXPECT_EQ(heap->page_size, row.page_size);
    EXPECT_EQ(heap->used, 16);  // the record sits at the start of its first page
    _zelH_delete(heap);
    EXPECT_EQ(_g, before);
  }
}

TEST(Heap, RequestsRoundUpToEightAndStayAligned) {
  zel_heap *heap = _zelH_new(0);
  const int32_t start = heap->used;
  void *one = _zelH_alloc(heap, 1);
  EXPECT_EQ(heap->used, start + 8 + kGuard);
  void *nine = _zelH_alloc(heap, 9);
  EXPECT_EQ(heap->used, start + 24 + 2 * kGuard);
  void *zero = _zelH_alloc(heap, 0);
  EXPECT_EQ(heap->used, start + 24 + 3 * kGuard);
  EXPECT_EQ(static_cast<char *>(nine) - static_cast<char *>(one), 8 + kGuard);
  for (void *p : {one, nine, zero}) EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
  // A double and a pointer stored in arena blocks are aligned.
  auto *real = _zelH_new_array<double>(heap);
  *real = 1.5;
  auto *pointers = _zelH_new_array<void *>(heap, 3);
  pointers[2] = real;
  EXPECT_EQ(*static_cast<double *>(pointers[2]), 1.5);
  _zelH_delete(heap);
}

TEST(Heap, EightByteRequestsFillAPageExactly) {
  zel_heap *heap = _zelH_new(0);
  const int32_t before = _g;
  zel_heap_page *first = heap->current;
  // 1024 bytes less the 16 of the record: 126 blocks, 63 with guards.
  const int fitting = (1024 - 16) / (8 + kGuard);
  for (int i = 0; i < fitting; ++i) {
    char *block = static_cast<char *>(_zelH_alloc(heap, 8));
    std::memset(block, i, 8);
  }
  EXPECT_EQ(heap->used, 1024);
  EXPECT_EQ(heap->current, first);
  EXPECT_EQ(_g, before);
  (void)_zelH_alloc(heap, 8);  // the next one opens a new page
  EXPECT_NE(heap->current, first);
  EXPECT_EQ(heap->current->next, first);
  EXPECT_EQ(heap->used, 8 + kGuard);
  EXPECT_EQ(_g, before + 1);
  _zelH_delete(heap);
}

TEST(Heap, OversizedRequestGetsAPageOfItsOwn) {
  zel_heap *heap = _zelH_new(0);
  const int32_t before = _g;
  auto *big = static_cast<char *>(_zelH_alloc(heap, 2000));
  std::memset(big, 1, 2000);  // all of it is writable (ASan checks)
  EXPECT_EQ(_g, before + 1);
  EXPECT_GE(heap->used, heap->page_size);  // the oversized page counts as full
  (void)_zelH_alloc(heap, 4);              // so the next request opens a normal page
  EXPECT_EQ(_g, before + 2);
  EXPECT_EQ(heap->page_size, 2048);  // normal pages double as the arena grows
  EXPECT_EQ(heap->used, 8 + kGuard);
  _zelH_delete(heap);
}

TEST(Heap, OversizedRequestIsRoundedToEight) {
  zel_heap *heap = _zelH_new(0);
  auto *big = static_cast<char *>(_zelH_alloc(heap, 2001));
  std::memset(big, 1, 2008);  // the whole rounded block is usable (ASan checks)
  EXPECT_EQ(reinterpret_cast<uintptr_t>(big) % 8, 0u);
  _zelH_delete(heap);
}

TEST(Heap, RestOfAPageIsAbandonedForALargerRequest) {
  zel_heap *heap = _zelH_new(0);
  (void)_zelH_alloc(heap, 1000);
  zel_heap_page *first = heap->current;
  (void)_zelH_alloc(heap, 100);  // 8 bytes or none left: a new normal page
  EXPECT_NE(heap->current, first);
  EXPECT_EQ(heap->used, 104 + kGuard);
  (void)_zelH_alloc(heap, 16);  // cut from the new page, not the old one
  EXPECT_EQ(heap->used, 120 + 2 * kGuard);
  _zelH_delete(heap);
}

TEST(Heap, DeleteReleasesEveryPage) {
  const int32_t before = _g;
  zel_heap *heap = _zelH_new(0);
  for (int i = 0; i < 50; ++i) (void)_zelH_alloc(heap, 300);
  int32_t pages = 0;
  for (zel_heap_page *page = heap->current; page != nullptr; page = page->next) ++pages;
  EXPECT_EQ(_g, before + pages);
  EXPECT_EQ(pages, 5);  // 1024, 2048, 4096, 8192 and 16384 bytes hold 15000
  _zelH_delete(heap);
  EXPECT_EQ(_g, before);
}

TEST(Heap, NormalPagesDoubleUpToALimit) {
  zel_heap *heap = _zelH_new(0);
  int32_t sizes[12];
  for (int32_t &page_size : sizes) {
    (void)_zelH_alloc(heap, static_cast<size_t>(heap->page_size));  // fills the page
    page_size = heap->page_size;
  }
  EXPECT_EQ(sizes[0], 2048);
  EXPECT_EQ(sizes[5], 65536);
  EXPECT_EQ(sizes[11], 65536);
  _zelH_delete(heap);
}

TEST(Heap, DeleteOfNullIsANoOp) { _zelH_delete(nullptr); }

// ---- spare first pages ----

TEST(PageCache, ADeletedArenasFirstPageServesTheNextArena) {
  zel_page_cache cache{};
  const int32_t before = _g;
  zel_heap *first = _zelH_new_cached(&cache, 0);
  zel_heap_page *page = first->current;
  (void)_zelH_alloc(first, 100);
  _zelH_delete_cached(&cache, first);
  EXPECT_EQ(_g, before + 1);  // the spare is still held, and counted
  EXPECT_EQ(_zelH_cache_count(&cache), 1);
  zel_heap *second = _zelH_new_cached(&cache, 1024);
  EXPECT_EQ(_g, before + 1);  // no block taken
  EXPECT_EQ(second->current, page);
  EXPECT_EQ(second->current->next, nullptr);
  EXPECT_EQ(second->page_size, 1024);
  EXPECT_EQ(second->used, 16);  // a fresh arena: only its record is taken
  EXPECT_EQ(_zelH_cache_count(&cache), 0);
  _zelH_delete_cached(&cache, second);
  _zelH_cache_release(&cache);
  EXPECT_EQ(_zelH_cache_count(&cache), 0);
  EXPECT_EQ(_g, before);
}

// Arenas of a larger first page, or that grew their normal page, do not
// enter the cache, and arenas asking for more than a spare holds do not
// take one; pages beyond the first are released at deletion either way.
TEST(PageCache, OnlyFirstPagesOfTheSmallestSizeAreKept) {
  zel_page_cache cache{};
  const int32_t before = _g;
  _zelH_delete_cached(&cache, _zelH_new_cached(&cache, 5000));
  EXPECT_EQ(_g, before);
  zel_heap *grown = _zelH_new_cached(&cache, 0);
  for (int i = 0; i < 10; ++i) (void)_zelH_alloc(grown, 500);
  ASSERT_GT(grown->page_size, 1024);
  _zelH_delete_cached(&cache, grown);
  EXPECT_EQ(_g, before);
  zel_heap *oversized = _zelH_new_cached(&cache, 0);
  (void)_zelH_alloc(oversized, 4000);  // a page of its own; the page size stays
  _zelH_delete_cached(&cache, oversized);
  EXPECT_EQ(_g, before + 1);
  zel_heap *large = _zelH_new_cached(&cache, 1025);
  EXPECT_EQ(_g, before + 2);  // the spare is too small for it
  EXPECT_EQ(_zelH_cache_count(&cache), 1);
  _zelH_delete_cached(&cache, large);
  _zelH_cache_release(&cache);
  EXPECT_EQ(_g, before);
}

TEST(PageCache, KeepsAtMostItsSlotsAndReleasesTheRest) {
  zel_page_cache cache{};
  const int32_t before = _g;
  zel_heap *heaps[ZEL_SPARE_PAGES + 3];
  for (zel_heap *&heap : heaps) heap = _zelH_new_cached(&cache, 0);
  EXPECT_EQ(_g, before + ZEL_SPARE_PAGES + 3);
  for (zel_heap *heap : heaps) _zelH_delete_cached(&cache, heap);
  EXPECT_EQ(_zelH_cache_count(&cache), ZEL_SPARE_PAGES);
  EXPECT_EQ(_g, before + ZEL_SPARE_PAGES);
  // Every spare is handed out once, then fresh pages are made.
  std::set<zel_heap_page *> pages;
  for (zel_heap *&heap : heaps) {
    heap = _zelH_new_cached(&cache, 0);
    pages.insert(heap->current);
  }
  EXPECT_EQ(pages.size(), std::size(heaps));
  EXPECT_EQ(_g, before + ZEL_SPARE_PAGES + 3);
  for (zel_heap *heap : heaps) _zelH_delete_cached(&cache, heap);
  _zelH_cache_release(&cache);
  EXPECT_EQ(_g, before);
}

// Threads taking and returning pages of one cache at once never share a
// page: each writes its own mark over its arena and finds it intact.
TEST(PageCache, ThreadsNeverShareAPage) {
  zel_page_cache cache{};
  const int32_t before = _g;
  std::atomic<int> clashes{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&cache, &clashes, t] {
      for (int i = 0; i < 2000; ++i) {
        zel_heap *heap = _zelH_new_cached(&cache, 0);
        auto *mark = static_cast<unsigned char *>(_zelH_alloc(heap, 512));
        std::memset(mark, t, 512);
        for (int k = 0; k < 512; k += 64)
          if (mark[k] != t) ++clashes;
        _zelH_delete_cached(&cache, heap);
      }
    });
  }
  for (std::thread &thread : threads) thread.join();
  EXPECT_EQ(clashes.load(), 0);
  EXPECT_LE(_zelH_cache_count(&cache), ZEL_SPARE_PAGES);
  _zelH_cache_release(&cache);
  EXPECT_EQ(_g, before);
}

#ifdef ZEL_ASAN
// An overflow that stays inside a page is reported: the byte behind a block
// is its guard, even with another block cut right after it, and the unused
// tail of a page is poisoned until a block is cut from it.
TEST(HeapDeathTest, WriteJustPastABlockIsReported) {
  EXPECT_DEATH(
      {
        zel_heap *heap = _zelH_new(0);
        auto *block = static_cast<volatile char *>(_zelH_alloc(heap, 24));
        (void)_zelH_alloc(heap, 8);
        block[23] = 1;  // the block's last byte is fine
        block[24] = 1;
      },
      "use-after-poison");
}

TEST(HeapDeathTest, ReadOfAPagesUnusedTailIsReported) {
  EXPECT_DEATH(
      {
        zel_heap *heap = _zelH_new(0);
        auto *block = static_cast<volatile char *>(_zelH_alloc(heap, 8));
        std::printf("%d\n", block[100]);
      },
      "use-after-poison");
}

TEST(PageCacheDeathTest, ReadOfAKeptPageIsReported) {
  EXPECT_DEATH(
      {
        zel_page_cache cache{};
        zel_heap *heap = _zelH_new_cached(&cache, 0);
        auto *block = static_cast<volatile char *>(_zelH_alloc(heap, 8));
        block[0] = 1;
        _zelH_delete_cached(&cache, heap);
        std::printf("%d\n", block[0]);
      },
      "use-after-poison");
}

TEST(Heap, BlocksAreUnpoisonedAndPagesFreedClean) {
  zel_heap *heap = _zelH_new(0);
  for (size_t size : {1, 8, 100, 1000, 5000, 8}) {
    SCOPED_TRACE(size);
    auto *block = static_cast<char *>(_zelH_alloc(heap, size));
    EXPECT_EQ(__asan_region_is_poisoned(block, size), nullptr);
    EXPECT_NE(__asan_address_is_poisoned(block + ((size + 7) & ~size_t{7})), 0);
  }
  _zelH_delete(heap);
}
#endif

}  // namespace
