// Value arrays: capacities across growth for both backings, values read back
// unchanged, close, and the public accessors on handles at any address.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "alloc.h"
#include "array.h"

namespace {

zel_value integer(uint32_t low, uint32_t hi = 0) {
  zel_value v{};
  v.i.low = low;
  v.i.hi = hi;
  return v;
}

struct Growth {
  int32_t pushes;
  int32_t capacity;
};
// Two values inline, then a block of 4 that doubles whenever it is full.
constexpr Growth kGrowth[] = {{1, 2},   {2, 2},   {3, 4},   {4, 4},    {5, 8},
                              {7, 8},   {8, 8},   {9, 16},  {15, 16},  {16, 16},
                              {17, 32}, {32, 32}, {33, 64}, {100, 128}};

TEST(Array, CapacityAcrossGrowthWithoutArena) {
  for (const Growth &row : kGrowth) {
    SCOPED_TRACE(row.pushes);
    const int32_t before = _g;
    zel_array array;
    _zelA_open(&array);
    EXPECT_EQ(_zelA_capacity(&array), 2);
    for (int32_t i = 0; i < row.pushes; ++i) {
      const zel_value v =
          integer(static_cast<uint32_t>(i) * 7u, 0xFFFF0000u | static_cast<uint32_t>(i));
      _zelA_push(&array, &v);
    }
    EXPECT_EQ(array.count, row.pushes);
    EXPECT_EQ(_zelA_capacity(&array), row.capacity);
    EXPECT_EQ(_g, before + (row.pushes > 2 ? 1 : 0));  // one block, grown in place
    for (int32_t i = 0; i < row.pushes; ++i) {
      zel_value out;
      _zelA_index(&array, i, &out);
      ASSERT_EQ(out.i.low, static_cast<uint32_t>(i) * 7u) << i;
      ASSERT_EQ(out.i.hi, 0xFFFF0000u | static_cast<uint32_t>(i)) << i;
    }
    _zelA_close(&array);
    EXPECT_EQ(_g, before);
  }
}

TEST(Array, CapacityAcrossGrowthInAnArena) {
  for (const Growth &row : kGrowth) {
    SCOPED_TRACE(row.pushes);
    const int32_t before = _g;
    zel_heap *heap = _zelH_new(0);
    const int32_t with_heap = _g;
    zel_array array;
    _zelA_open_heap(&array, heap);
    for (int32_t i = 0; i < row.pushes; ++i) {
      zel_value v{};
      v.real = i + 0.25;
      _zelA_push(&array, &v);
    }
    EXPECT_EQ(_zelA_capacity(&array), row.capacity);
    if (row.pushes > 2) {
      // The storage lies in the arena.
      EXPECT_NE(array.items, array.inline_slots);
    }
    for (int32_t i = 0; i < row.pushes; ++i) ASSERT_EQ(_zelA_index_p(&array, i)->real, i + 0.25);
    _zelA_close(&array);  // no effect for an arena-backed array
    EXPECT_GE(_g, with_heap);
    _zelH_delete(heap);
    EXPECT_EQ(_g, before);
  }
}

TEST(Array, ArenaGrowthAbandonsOldBlocksInTheArena) {
  zel_heap *heap = _zelH_new(0);
  const int32_t start = heap->used;
  zel_array array;
  _zelA_open_heap(&array, heap);
  for (uint32_t i = 0; i < 3; ++i) {
    const zel_value v = integer(i);
    _zelA_push(&array, &v);
  }
  const int32_t guard = static_cast<int32_t>(ZEL_HEAP_GUARD);  // under AddressSanitizer
  EXPECT_EQ(heap->used, start + 64 + guard);                   // 4 slots
  const zel_value v = integer(3);
  _zelA_push(&array, &v);
  EXPECT_EQ(heap->used, start + 64 + guard);  // the 4th value fills them
  _zelA_push(&array, &v);
  EXPECT_EQ(heap->used, start + 64 + 128 + 2 * guard);  // 8 more slots; the 4-slot block stays
  _zelH_delete(heap);
}

// Room reserved before the pushes, inline or grown, is taken in one block
// that the pushes up to that count never move.
TEST(Array, ReservedRoomTakesOneBlockForEveryPush) {
  struct Case {
    const char *name;
    int32_t before;  // values pushed before the reserve
    int32_t total;
  };
  constexpr Case kCases[] = {{"inline, then 3", 0, 3},
                             {"inline, then 1000", 0, 1000},
                             {"two inline, then 5", 2, 5},
                             {"grown to 4, then 700", 4, 700}};
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    for (const bool arena : {false, true}) {
      SCOPED_TRACE(arena ? "arena" : "counted");
      zel_heap *heap = arena ? _zelH_new(0) : nullptr;
      zel_array array;
      _zelA_open_heap(&array, heap);
      int32_t i = 0;
      for (; i < c.before; ++i) {
        const zel_value v = integer(static_cast<uint32_t>(i));
        _zelA_push(&array, &v);
      }
      _zelA_reserve(&array, c.total);
      const int32_t blocks = _g;
      const zel_value *block = nullptr;
      for (; i < c.total; ++i) {
        const zel_value v = integer(static_cast<uint32_t>(i));
        _zelA_push(&array, &v);
        if (i == 2 || (i == c.before && i > 2)) block = array.items;
        if (i > 2) {
          ASSERT_EQ(array.items, block) << i;
        }
      }
      EXPECT_EQ(_zelA_capacity(&array), c.total > 4 ? c.total : 4);  // a block holds 4 at least
      if (!arena) {
        EXPECT_EQ(_g, blocks + (c.before <= 2 ? 1 : 0));
      }
      for (int32_t j = 0; j < c.total; ++j)
        ASSERT_EQ(_zelA_index_p(&array, j)->i.low, static_cast<uint32_t>(j));
      _zelA_close(&array);
      if (heap != nullptr) _zelH_delete(heap);
    }
  }
}

// A reserve on an inline array only notes the room: a copy of the handle
// owns nothing and closing either frees nothing.
TEST(Array, RoomNotedInlineOwnsNoBlock) {
  zel_array original;
  _zelA_open(&original);
  const zel_value a = integer(1);
  _zelA_push(&original, &a);
  const int32_t before = _g;
  _zelA_reserve(&original, 50);
  EXPECT_EQ(_g, before);
  zel_array copy = original;
  _zelA_close(&copy);
  _zelA_close(&original);
  EXPECT_EQ(_g, before);
  // Smaller or inline totals change nothing.
  _zelA_reserve(&original, 2);
  _zelA_reserve(&original, 10);
  for (uint32_t i = 0; i < 60; ++i) _zelA_push(&original, &a);
  EXPECT_EQ(_zelA_capacity(&original), 100);  // the noted 50, then doubled once
  _zelA_close(&original);
  EXPECT_EQ(_g, before);
}

TEST(Array, CloseReleasesNothingForAnInlineArray) {
  const int32_t before = _g;
  zel_array array;
  _zelA_open(&array);
  const zel_value v = integer(1);
  _zelA_push(&array, &v);
  _zelA_push(&array, &v);
  EXPECT_EQ(_g, before);
  _zelA_close(&array);
  EXPECT_EQ(_g, before);
}

TEST(Array, CloseReleasesOneBlockAndIsSafeToRepeat) {
  zel_array array;
  _zelA_open(&array);
  for (uint32_t i = 0; i < 9; ++i) {
    const zel_value v = integer(i);
    _zelA_push(&array, &v);
  }
  const int32_t grown = _g;
  _zelA_close(&array);
  EXPECT_EQ(_g, grown - 1);
  _zelA_close(&array);
  EXPECT_EQ(_g, grown - 1);
}

TEST(Array, PushOfAnOwnSlotCopiesItFirst) {
  zel_array array;
  _zelA_open(&array);
  for (uint32_t i = 0; i < 4; ++i) {
    const zel_value v = integer(i + 10);
    _zelA_push(&array, &v);
  }
  // Four values fill the block of 4, so the next push moves the storage;
  // push slot 0 of the array itself across that move.
  for (int i = 0; i < 4; ++i) _zelA_push(&array, _zelA_index_p(&array, 0));
  EXPECT_EQ(array.count, 8);
  for (int32_t i = 4; i < 8; ++i) EXPECT_EQ(_zelA_index_p(&array, i)->i.low, 10u);
  _zelA_close(&array);
}

TEST(Array, CopiedInlineHandleReadsItsOwnSlots) {
  zel_array original;
  _zelA_open(&original);
  const zel_value a = integer(11), b = integer(22);
  _zelA_push(&original, &a);
  _zelA_push(&original, &b);
  zel_array copy;
  std::memcpy(&copy, &original, sizeof copy);
  // The original is overwritten: the copy must not read it through `items`.
  std::memset(&original, 0xEE, sizeof original);
  EXPECT_EQ(zel_array_size(&copy), 2);
  EXPECT_EQ(zel_array_integer(&copy, 0, nullptr), 11u);
  EXPECT_EQ(zel_array_integer(&copy, 1, nullptr), 22u);
  zel_value out;
  _zelA_index(&copy, 1, &out);
  EXPECT_EQ(out.i.low, 22u);
  // Growing the copy takes its own slots along, and closing it frees only
  // what it grew.
  const int32_t before = _g;
  zel_array_push_integer(&copy, 33, 0);
  EXPECT_EQ(_g, before + 1);
  EXPECT_EQ(zel_array_integer(&copy, 0, nullptr), 11u);
  EXPECT_EQ(zel_array_integer(&copy, 2, nullptr), 33u);
  _zelA_close(&copy);
  EXPECT_EQ(_g, before);
}

TEST(Array, CloseOfACopiedInlineHandleFreesNothing) {
  zel_array original;
  _zelA_open(&original);
  const zel_value a = integer(1);
  _zelA_push(&original, &a);
  zel_array copy = original;
  const int32_t before = _g;
  _zelA_close(&copy);  // copy.items names original's slots: not freed
  EXPECT_EQ(_g, before);
}

TEST(Array, PublicAccessorsOnAnUnalignedHandle) {
  // A handle at an odd offset inside a byte buffer, as a "@" pattern lays
  // record slots out; UBSan must stay silent.
  alignas(16) unsigned char buffer[1 + sizeof(zel_array) + 16];
  for (size_t offset : {size_t{1}, size_t{3}, size_t{4}, size_t{12}}) {
    SCOPED_TRACE(offset);
    const int32_t before = _g;
    std::memset(buffer, 0x5A, sizeof buffer);
    zel_array opened;
    _zelA_open(&opened);
    std::memcpy(buffer + offset, &opened, sizeof opened);
    auto *array = reinterpret_cast<zel_array *>(buffer + offset);

    char text[] = "hello";
    const zel_slice slice{text, 5};
    zel_array_push_integer(array, 4294967295u, 4294967295u);
    zel_array_push_slice(array, &slice);
    EXPECT_EQ(zel_array_size(array), 2);
    uint32_t hi = 0;
    EXPECT_EQ(zel_array_integer(array, 0, &hi), 4294967295u);
    EXPECT_EQ(hi, 4294967295u);
    zel_slice *inline_slot = zel_array_slice(array, 1);
    // Inline slots lie inside the handle itself.
    EXPECT_EQ(reinterpret_cast<unsigned char *>(inline_slot),
              buffer + offset + offsetof(zel_array, inline_slots) + sizeof(zel_value));
    zel_slice read;
    std::memcpy(&read, inline_slot, sizeof read);  // unaligned here: copy out
    EXPECT_EQ(read.buffer, text);
    EXPECT_EQ(read.len, 5);

    for (int i = 0; i < 20; ++i) zel_array_push_real(array, i * 0.5);
    EXPECT_EQ(zel_array_size(array), 22);
    EXPECT_EQ(_g, before + 1);
    EXPECT_EQ(zel_array_integer(array, 0, nullptr), 4294967295u);
    EXPECT_EQ(zel_array_slice(array, 1)->len, 5);  // out-of-line: aligned
    for (int i = 0; i < 20; ++i) EXPECT_EQ(zel_array_real(array, i + 2), i * 0.5);

    zel_array local;
    std::memcpy(&local, buffer + offset, sizeof local);
    EXPECT_EQ(_zelA_capacity(&local), 32);
    _zelA_close(&local);
    EXPECT_EQ(_g, before);
    EXPECT_EQ(buffer[0], 0x5A);  // nothing outside the handle was written
    EXPECT_EQ(buffer[offset + sizeof(zel_array)], 0x5A);
  }
}

TEST(Array, SliceOutsideTheArrayIsNull) {
  zel_array array;
  _zelA_open(&array);
  EXPECT_EQ(zel_array_slice(&array, 0), nullptr);
  char text[] = "abc";
  for (int32_t len = 1; len <= 4; ++len) {
    const zel_slice s{text, len};
    zel_array_push_slice(&array, &s);
    SCOPED_TRACE(len);
    EXPECT_EQ(zel_array_slice(&array, -1), nullptr);
    EXPECT_EQ(zel_array_slice(&array, len), nullptr);
    ASSERT_NE(zel_array_slice(&array, len - 1), nullptr);
    EXPECT_EQ(zel_array_slice(&array, len - 1)->len, len);
    EXPECT_EQ(zel_array_slice(&array, len - 1)->buffer, text);
  }
  // The slice of an aligned handle is writable in place.
  zel_array_slice(&array, 0)->len = 9;
  EXPECT_EQ(zel_array_slice(&array, 0)->len, 9);
  _zelA_close(&array);
}

TEST(Array, IntegerAllOnesReadsBackWithItsHighHalf) {
  zel_array array;
  _zelA_open(&array);
  zel_array_push_integer(&array, 4294967295u, 4294967295u);
  uint32_t hi = 0;
  EXPECT_EQ(zel_array_integer(&array, 0, &hi), 4294967295u);
  EXPECT_EQ(hi, 4294967295u);
  int64_t whole;
  std::memcpy(&whole, _zelA_index_p(&array, 0), sizeof whole);
  EXPECT_EQ(whole, -1);
  _zelA_close(&array);
}

TEST(Array, PublicPushesReadBackAcrossGrowth) {
  zel_array array;
  _zelA_open(&array);
  for (uint32_t i = 0; i < 40; ++i) {
    if (i % 2)
      zel_array_push_integer(&array, i, ~i);
    else
      zel_array_push_real(&array, i / 4.0);
  }
  for (int32_t i = 0; i < 40; ++i) {
    if (i % 2) {
      uint32_t hi;
      ASSERT_EQ(zel_array_integer(&array, i, &hi), static_cast<uint32_t>(i));
      ASSERT_EQ(hi, ~static_cast<uint32_t>(i));
    } else {
      ASSERT_EQ(zel_array_real(&array, i), i / 4.0);
    }
  }
  _zelA_close(&array);
}

TEST(Array, NullHandleReadsEmptyAndIgnoresPushes) {
  uint32_t hi = 7;
  EXPECT_EQ(zel_array_size(nullptr), 0);
  EXPECT_EQ(zel_array_integer(nullptr, 0, &hi), 0u);
  EXPECT_EQ(hi, 0u);
  EXPECT_EQ(zel_array_real(nullptr, 0), 0.0);
  EXPECT_EQ(zel_array_slice(nullptr, 0), nullptr);
  zel_array_push_integer(nullptr, 1, 2);
  zel_array_push_real(nullptr, 1.0);
  char text[] = "x";
  const zel_slice s{text, 1};
  zel_array_push_slice(nullptr, &s);
  zel_array array;
  _zelA_open(&array);
  zel_array_push_slice(&array, nullptr);
  EXPECT_EQ(zel_array_size(&array), 0) << "a null slice pushes nothing";
}

TEST(Array, IndexOutsideTheArrayReadsZero) {
  // Inline and out of line: the slots beyond the count hold stale values
  // that must not be read.
  for (int32_t count : {0, 1, 2, 3, 9}) {
    SCOPED_TRACE(count);
    zel_array array;
    _zelA_open(&array);
    for (int32_t i = 0; i < count + 1; ++i) zel_array_push_integer(&array, 0xAAAAAAAA, 0xBBBBBBBB);
    --array.count;  // one stale slot right behind the last value
    for (int32_t index : {count, count + 1, -1, INT32_MIN}) {
      uint32_t hi = 7;
      EXPECT_EQ(zel_array_integer(&array, index, &hi), 0u) << index;
      EXPECT_EQ(hi, 0u);
      EXPECT_EQ(zel_array_real(&array, index), 0.0) << index;
    }
    ++array.count;
    _zelA_close(&array);
  }
}

}  // namespace

namespace {

// Extending by `add` values after `first` pushes, then cutting back to `keep`.
struct ExtendCase {
  int32_t first;
  int32_t add;
  int32_t keep;
  int32_t capacity;  // after the extension
};
constexpr ExtendCase kExtends[] = {
    {0, 2, 1, 2}, {0, 3, 3, 3}, {1, 5, 2, 6}, {2, 1, 0, 3}, {4, 1, 5, 5}, {5, 20, 2, 25},
};

TEST(Array, ExtendMakesExactRoomAndTruncateReturnsInline) {
  for (const ExtendCase &row : kExtends) {
    SCOPED_TRACE(row.first * 100 + row.add);
    const int32_t before = _g;
    zel_array array;
    _zelA_open(&array);
    for (int32_t i = 0; i < row.first; ++i) {
      const zel_value v = integer(static_cast<uint32_t>(i));
      _zelA_push(&array, &v);
    }
    zel_value *slots = _zelA_extend(&array, row.add);
    for (int32_t i = 0; i < row.add; ++i) slots[i] = integer(static_cast<uint32_t>(row.first + i));
    EXPECT_EQ(array.count, row.first + row.add);
    EXPECT_EQ(_zelA_capacity(&array), row.capacity);
    _zelA_truncate(&array, row.keep);
    EXPECT_EQ(array.count, row.keep);
    // Two values or fewer live in the handle again and hold no block.
    EXPECT_EQ(_g, before + (row.keep > 2 ? 1 : 0));
    for (int32_t i = 0; i < row.keep; ++i) {
      ASSERT_EQ(_zelA_index_p(&array, i)->i.low, static_cast<uint32_t>(i)) << i;
    }
    const zel_value next = integer(77);
    _zelA_push(&array, &next);
    EXPECT_EQ(_zelA_index_p(&array, row.keep)->i.low, 77u);
    _zelA_close(&array);
    EXPECT_EQ(_g, before);
  }
}

}  // namespace
