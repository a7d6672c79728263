// Value arrays: two slots inside the 64-byte handle, then a block from the
// arena or the counted allocator that doubles as the array grows.
#include "array.h"

#include <bit>
#include <cstddef>
#include <cstring>

#include "alloc.h"

void _zelA_open(zel_array *array) {
  array->count = 0;
  array->heap = nullptr;
  array->items = array->inline_slots;
}

void _zelA_open_heap(zel_array *array, zel_heap *heap) {
  array->count = 0;
  array->heap = heap;
  array->items = array->inline_slots;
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

static zel_value *take_slots(zel_heap *heap, size_t slots) {
  const size_t size = slots * sizeof(zel_value);
  if (heap != nullptr) return static_cast<zel_value *>(_zelH_alloc(heap, size));
  return static_cast<zel_value *>(_zelM_malloc(size));
}

void _zelA_push_slow(zel_array *array, const zel_value *value) {
  const zel_value copy = *value;  // `value` may point into the array itself
  const int32_t n = array->count;
  if (n < 2) {
    if (n == 0) array->items = array->inline_slots;
    array->inline_slots[n] = copy;
  } else if (n == 2) {
    zel_value *block = take_slots(array->heap, 4);
    block[0] = array->inline_slots[0];
    block[1] = array->inline_slots[1];
    block[2] = copy;
    array->items = block;
  } else {
    // Grow when n + 1 is a power of two: 8 slots at the 4th value, 16 at the
    // 8th, 2^(k+1) at the 2^k-th.
    if ((n ^ (n + 1)) > n) {
      const size_t slots = 2 * (static_cast<size_t>(n) + 1);
      if (array->heap != nullptr) {
        zel_value *block = take_slots(array->heap, slots);
        std::memcpy(block, array->items, static_cast<size_t>(n) * sizeof(zel_value));
        array->items = block;  // the old block stays abandoned in the arena
      } else {
        array->items =
            static_cast<zel_value *>(_zelM_realloc(array->items, slots * sizeof(zel_value)));
      }
    }
    ZEL_ASSERT(array->items != nullptr && array->items != array->inline_slots);
    array->items[n] = copy;
  }
  array->count = n + 1;
}

int32_t _zelA_capacity(const zel_array *array) {
  const int32_t n = array->count;
  if (n <= 2) return 2;
  // The 3rd value brings 4 slots; the 2^k-th (k >= 2) brings 2^(k+1), which
  // last until the 2^(k+1)-th: twice the largest power of two not above n.
  return 2 * static_cast<int32_t>(std::bit_floor(static_cast<uint32_t>(n)));
}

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

int32_t zel_array_size(const zel_array *array) {
  if (array == nullptr) return 0;
  int32_t count;
  std::memcpy(&count, bytes_of(array) + offsetof(zel_array, count), sizeof count);
  return count;
}

uint32_t zel_array_integer(const zel_array *array, int32_t index, uint32_t *hi) {
  const zel_value value = read_slot(array, index);
  if (hi != nullptr) *hi = value.i.hi;
  return value.i.low;
}

double zel_array_real(const zel_array *array, int32_t index) {
  return read_slot(array, index).real;
}

zel_slice *zel_array_slice(zel_array *array, int32_t index) {
  if (array == nullptr) return nullptr;
  const zel_array local = load(array);
  if (index < 0 || index >= local.count) return nullptr;
  if (local.count <= 2) {
    // Inside the handle itself: aligned only when the handle is.
    return reinterpret_cast<zel_slice *>(bytes_of(array) + offsetof(zel_array, inline_slots) +
                                         static_cast<size_t>(index) * sizeof(zel_value));
  }
  return &local.items[index].s;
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
