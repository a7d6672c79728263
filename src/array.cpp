// Value arrays: two slots inside the 64-byte handle, then a block from the
// arena or the counted allocator that doubles as the array grows.
#include "array.h"

#include <climits>
#include <cstddef>
#include <cstring>

#include "alloc.h"

void _zelA_open(zel_array *array) { _zelA_open_heap(array, nullptr); }

void _zelA_open_heap(zel_array *array, zel_heap *heap) {
  array->count = 0;
  array->heap = heap;
  array->items = array->inline_slots;
  _zelA_set_room(array, 0);
}

void _zelA_close(zel_array *array) {
  if (array->heap != nullptr) return;
  // `items` is only meaningful past two values: a handle copied while it was
  // inline still points at the original's slots, which are not ours to free.
  if (array->count > 2 && array->items != nullptr) {
    _zelM_free(array->items);
    array->items = nullptr;
  }
}

// Moves the array's values into a block of `slots` (more than it holds): a
// fresh block in the arena, where the old one stays abandoned, or the counted
// block resized.
static void move_to_block(zel_array *array, int32_t slots) {
  const int32_t n = array->count;
  const size_t size = static_cast<size_t>(slots) * sizeof(zel_value);
  if (n > 2 && array->heap == nullptr) {
    array->items = static_cast<zel_value *>(_zelM_realloc(array->items, size));
  } else {
    auto *block = static_cast<zel_value *>(array->heap != nullptr ? _zelH_alloc(array->heap, size)
                                                                  : _zelM_malloc(size));
    if (n <= 2) {
      // The two inline values, without a call.
      block[0] = array->inline_slots[0];
      block[1] = array->inline_slots[1];
    } else {
      std::memcpy(block, array->items, static_cast<size_t>(n) * sizeof(zel_value));
    }
    array->items = block;
  }
  _zelA_set_room(array, slots);
}

void _zelA_push_slow(zel_array *array, const zel_value *value) {
  const zel_value copy = *value;  // `value` may point into the array itself
  const int32_t n = array->count;
  if (n < 2) {
    if (n == 0) array->items = array->inline_slots;
    array->inline_slots[n] = copy;
  } else {
    // The third value takes a block of 4, or of the room reserved; a full
    // block doubles.
    if (n == 2) {
      const int32_t noted = _zelA_room(array);
      move_to_block(array, noted > 4 ? noted : 4);
    } else if (n == _zelA_room(array)) {
      move_to_block(array, n > INT32_MAX / 2 ? INT32_MAX : 2 * n);
    }
    ZEL_ASSERT(array->items != nullptr && array->items != array->inline_slots);
    array->items[n] = copy;
  }
  array->count = n + 1;
}

void _zelA_reserve(zel_array *array, int32_t total) {
  if (total <= 2) return;
  if (array->count <= 2) {
    if (total > _zelA_room(array)) _zelA_set_room(array, total);
  } else if (total > _zelA_room(array)) {
    move_to_block(array, total);
  }
}

zel_value *_zelA_extend(zel_array *array, int32_t n) {
  const int32_t old = array->count;
  ZEL_ASSERT(n >= 0 && old <= INT32_MAX - n);
  const int32_t total = old + n;
  if (total <= 2) {
    array->count = total;
    return array->inline_slots + old;
  }
  const int32_t room = _zelA_room(array);
  if (old <= 2) {
    // Into a first block: the room noted, or what the values need.
    move_to_block(array, room > total ? room : total);
  } else if (total > room) {
    move_to_block(array, total);
  }
  array->count = total;
  return array->items + old;
}

void _zelA_truncate(zel_array *array, int32_t count) {
  ZEL_ASSERT(count >= 0 && count <= array->count);
  if (array->count > 2 && count <= 2) {
    zel_value *block = array->items;
    for (int32_t i = 0; i < count; ++i) array->inline_slots[i] = block[i];
    if (array->heap == nullptr) _zelM_free(block);
    array->items = array->inline_slots;
    _zelA_set_room(array, 0);
  }
  array->count = count;
}

int32_t _zelA_capacity(const zel_array *array) { return array->count <= 2 ? 2 : _zelA_room(array); }

// ---- public accessors ----
//
// The handle may sit at any address (pattern records lay slots out back to
// back), so these never access it as a zel_array in place: they copy its 64
// bytes into an aligned local, work there and copy back. The address goes
// through an integer so that no compiler infers the handle's alignment from
// its type when it lowers the copies.

static unsigned char *bytes_of(const zel_array *array) {
  return reinterpret_cast<unsigned char *>(reinterpret_cast<uintptr_t>(array));
}

static zel_array load(const zel_array *array) {
  zel_array local;
  std::memcpy(&local, bytes_of(array), sizeof local);
  return local;
}

// Stores `local` back into the handle. While it is inline, `items` is made to
// name the handle's own slots again rather than the local's.
static void store(zel_array *array, zel_array *local) {
  if (local->count <= 2) {
    unsigned char *own = bytes_of(array) + offsetof(zel_array, inline_slots);
    std::memcpy(&local->items, &own, sizeof own);
  }
  std::memcpy(bytes_of(array), local, sizeof *local);
}

static void push(zel_array *array, const zel_value *value) {
  zel_array local = load(array);
  _zelA_push(&local, value);
  store(array, &local);
}

static zel_value read_slot(const zel_array *array, int32_t index) {
  zel_value value{};
  if (array == nullptr) return value;
  const zel_array local = load(array);
  if (static_cast<uint32_t>(index) < static_cast<uint32_t>(local.count)) {
    _zelA_index(&local, index, &value);
  }
  return value;
}

// Every public accessor takes a null handle as an empty array; an index
// outside the array reads as a zero value.

// The count of a handle, 0 for a null one, read without copying the handle.
static int32_t count_of(const zel_array *array) {
  if (array == nullptr) return 0;
  int32_t count;
  std::memcpy(&count, bytes_of(array) + offsetof(zel_array, count), sizeof count);
  return count;
}

int32_t zel_array_size(const zel_array *array) { return count_of(array); }

uint32_t zel_array_integer(const zel_array *array, int32_t index, uint32_t *hi) {
  const zel_value value = read_slot(array, index);
  if (hi != nullptr) *hi = value.i.hi;
  return value.i.low;
}

double zel_array_real(const zel_array *array, int32_t index) {
  return read_slot(array, index).real;
}

zel_slice *zel_array_slice(zel_array *array, int32_t index) {
  const int32_t count = count_of(array);  // never negative
  if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(count)) return nullptr;
  if (count <= 2) {
    // Inside the handle itself: aligned only when the handle is.
    return reinterpret_cast<zel_slice *>(bytes_of(array) + offsetof(zel_array, inline_slots) +
                                         static_cast<size_t>(index) * sizeof(zel_value));
  }
  void *items;
  std::memcpy(&items, bytes_of(array) + offsetof(zel_array, items), sizeof items);
  return &static_cast<zel_value *>(items)[index].s;
}

void zel_array_push_integer(zel_array *array, uint32_t low, uint32_t hi) {
  if (array == nullptr) return;
  zel_value value{};
  value.i.low = low;
  value.i.hi = hi;
  push(array, &value);
}

void zel_array_push_slice(zel_array *array, const zel_slice *slice) {
  if (array == nullptr || slice == nullptr) return;
  zel_value value{};
  std::memcpy(&value.s, slice, sizeof value.s);  // the caller's slice may be unaligned too
  push(array, &value);
}

void zel_array_push_real(zel_array *array, double real) {
  if (array == nullptr) return;
  zel_value value{};
  value.real = real;
  push(array, &value);
}
