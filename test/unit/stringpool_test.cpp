// The string pool: short texts packed into 256-byte pages that are never
// filled to their last byte, long texts in blocks of their own, the block
// count it holds in _g, and (under AddressSanitizer) the poisoned unused
// tail of each page.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "alloc.h"
#include "stringpool.h"
#include "zel.h"

namespace {

// The pool takes the length apart from the text. c_str() always ends in a zero, so the size + 1
// bytes that get copied are all there to read.
const char *build(zel_stringpool *pool, const std::string &text) {
  return _zelS_build(pool, text.c_str(), static_cast<int32_t>(text.size()));
}

// Pages and long texts hang on the same next list, so this counts both; a null pool gives 0.
int blocks(const zel_stringpool *pool) {
  int n = 0;
  for (; pool != nullptr; pool = pool->next) ++n;
  return n;
}

TEST(StringPool, NewPoolIsOneBlock) {
  // _g is shared by the whole process, so each test compares with its value at the start, not with
  // a fixed number.
  const int32_t before = _g;
  zel_stringpool *pool = _zelS_new();
  EXPECT_EQ(_g, before + 1);
  EXPECT_EQ(pool->used, 0u);
  EXPECT_EQ(pool->next, nullptr);
  EXPECT_EQ(pool->buffer, reinterpret_cast<char *>(pool + 1));  // its own page
  _zelS_delete(pool);
  EXPECT_EQ(_g, before);
}

TEST(StringPool, DeleteOfNullIsANoOp) { _zelS_delete(nullptr); }

TEST(StringPool, EmptyTextCopiesItsTerminator) {
  zel_stringpool *pool = _zelS_new();
  const char *empty = _zelS_build(pool, "", 0);
  EXPECT_STREQ(empty, "");
  EXPECT_EQ(pool->used, 1u);
  _zelS_delete(pool);
}

TEST(StringPool, TextsArePackedByteByByte) {
  zel_stringpool *pool = _zelS_new();
  const char *a = build(pool, "ab");
  const char *b = build(pool, "xyz");
  EXPECT_EQ(b, a + 3);
  // Each text takes its length plus a zero: 3 bytes for "ab" and 4 for "xyz".
  EXPECT_EQ(pool->used, 7u);
  EXPECT_STREQ(a, "ab");
  EXPECT_STREQ(b, "xyz");
  _zelS_delete(pool);
}

TEST(StringPool, A254CharacterTextFitsTheFirstPage) {
  const int32_t before = _g;
  zel_stringpool *pool = _zelS_new();
  const std::string text(254, 'x');
  const char *copy = build(pool, text);
  EXPECT_EQ(copy, reinterpret_cast<char *>(pool + 1));
  // 255 < 256 - 0 still holds, so this is the longest text that the first page can take.
  EXPECT_EQ(pool->used, 255u);
  EXPECT_EQ(_g, before + 1);
  // Even the empty text no longer fits: 1 < 256 - 255 does not hold.
  const char *empty = _zelS_build(pool, "", 0);
  EXPECT_EQ(_g, before + 2);
  EXPECT_EQ(pool->used, 1u);
  EXPECT_EQ(empty, pool->buffer);
  // The first page is no longer current, yet its text must stay readable until the pool is
  // deleted.
  EXPECT_EQ(text, copy);
  _zelS_delete(pool);
  EXPECT_EQ(_g, before);
}

TEST(StringPool, A255CharacterTextOpensAPageAndFillsIt) {
  const int32_t before = _g;
  zel_stringpool *pool = _zelS_new();
  const std::string text(255, 'y');
  const char *copy = build(pool, text);
  // 256 bytes are not below 256 - 0, so even the untouched first page is passed over.
  EXPECT_EQ(_g, before + 2);
  EXPECT_EQ(pool->used, 256u);
  EXPECT_EQ(copy, pool->buffer);
  EXPECT_NE(copy, reinterpret_cast<char *>(pool + 1));
  EXPECT_EQ(text, copy);
  (void)build(pool, "a");  // the full page takes nothing more
  EXPECT_EQ(_g, before + 3);
  EXPECT_EQ(pool->used, 2u);
  _zelS_delete(pool);
  EXPECT_EQ(_g, before);
}

TEST(StringPool, LongTextGetsABlockAndThePageStaysCurrent) {
  const int32_t before = _g;
  zel_stringpool *pool = _zelS_new();
  const char *first = build(pool, "abc");
  const std::string text(256, 'z');
  const char *long_copy = build(pool, text);
  EXPECT_EQ(_g, before + 2);
  EXPECT_EQ(pool->used, 4u);
  // A long text has a header of its own right before it, linked in behind the current page, so
  // pool->buffer and pool->used keep describing that page.
  EXPECT_EQ(pool->next, reinterpret_cast<const zel_stringpool *>(long_copy) - 1);
  const char *after = build(pool, "de");
  EXPECT_EQ(after, first + 4);  // directly after the texts already there
  EXPECT_EQ(pool->used, 7u);
  EXPECT_EQ(text, long_copy);
  _zelS_delete(pool);
  EXPECT_EQ(_g, before);
}

TEST(StringPool, BlockCountIsOnePlusPagesPlusLongTexts) {
  const int32_t before = _g;
  zel_stringpool *pool = _zelS_new();
  std::vector<std::pair<const char *, std::string>> kept;
  int pages = 0, long_texts = 0;
  uint64_t used = 0;
  // The loop predicts where each text goes. The first lengths 0, 37, 74 and 111 bring used to 1,
  // 39, 114 and 226; 148 then needs 149 bytes where 30 are left and opens a page. Length 259 needs
  // 260, gets its own block and leaves used alone.
  for (int i = 0; i < 300; ++i) {
    // Lengths 0 to 399: short, page-opening and long texts mixed.
    const std::string text(static_cast<size_t>(i * 37 % 400), static_cast<char>('a' + i % 26));
    const uint64_t n = text.size() + 1;
    if (n < 256 - used) {
      used += n;
    } else if (n > 256) {
      ++long_texts;
    } else {
      ++pages;
      used = n;
    }
    kept.emplace_back(build(pool, text), text);
    // Stops at the first mismatch, since every later prediction builds on this value.
    ASSERT_EQ(pool->used, used) << i;
  }
  // Guards the test itself: the lengths must really produce plenty of both kinds.
  EXPECT_GT(pages, 10);
  EXPECT_GT(long_texts, 10);
  EXPECT_EQ(blocks(pool), 1 + pages + long_texts);
  EXPECT_EQ(_g, before + 1 + pages + long_texts);
  for (const auto &[copy, text] : kept) EXPECT_EQ(text, copy);  // terminators too
  _zelS_delete(pool);
  EXPECT_EQ(_g, before);
}

TEST(StringPool, CopiesTheTerminatorNotBeyond) {
  zel_stringpool *pool = _zelS_new();
  const char source[] = "name\0tail";
  const char *copy = _zelS_build(pool, source, 4);
  EXPECT_STREQ(copy, "name");
  EXPECT_EQ(pool->used, 5u);
  _zelS_delete(pool);
}

#ifdef ZEL_DEBUG_FILL
// Debug and sanitizer builds stop at a broken contract instead of copying
// four gigabytes.
TEST(StringPoolDeathTest, NegativeLengthStopsACheckedBuild) {
  // The statement runs in a child process, so its pool and count never reach this one.
  EXPECT_DEATH(
      {
        zel_stringpool *pool = _zelS_new();
        (void)_zelS_build(pool, "x", -1);
      },
      "invariant failed: len >= 0");
}
#endif

#ifdef ZEL_ASAN
TEST(StringPoolDeathTest, ReadPastATextsTerminatorIsReported) {
  // The text owns copy[0] to copy[4]; copy[5] is the page's first unused byte. volatile keeps the
  // compiler from dropping the reads.
  EXPECT_DEATH(
      {
        zel_stringpool *pool = _zelS_new();
        const volatile char *copy = _zelS_build(pool, "name", 4);
        std::printf("%d\n", copy[4]);  // the terminator is the text's own
        std::printf("%d\n", copy[5]);
      },
      "use-after-poison");
}

TEST(StringPool, EveryCopyIsUnpoisonedWhateverItsBlock) {
  zel_stringpool *pool = _zelS_new();
  // In order: two texts in the first page, a new page each for 254 and 255, own blocks for 256 and
  // 300, and another page for 3, as the current one is full.
  for (size_t length : {0, 10, 254, 255, 256, 300, 3}) {
    SCOPED_TRACE(length);
    const std::string text(length, 'x');
    const char *copy = build(pool, text);
    // The call returns the first poisoned address, or null if there is none; length + 1 takes in
    // the terminator.
    EXPECT_EQ(__asan_region_is_poisoned(const_cast<char *>(copy), length + 1), nullptr);
  }
  _zelS_delete(pool);
}
#endif

}  // namespace
