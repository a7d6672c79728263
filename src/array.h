// Value arrays: the 64-byte zel_array handle with two inline slots, growing
// into an arena or into counted storage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "alloc.h"
#include "zel.h"

static_assert(sizeof(zel_value) == 16, "zel_value is a 16-byte slot");
static_assert(sizeof(zel_array) == 64, "zel_array is a 64-byte handle");

// An empty array whose further storage comes from the counted allocator;
// close it with _zelA_close once it may have grown past two values.
void _zelA_open(zel_array *array);
// An empty array whose further storage comes from `heap` (never closed).
void _zelA_open_heap(zel_array *array, zel_heap *heap);
// Releases the out-of-line storage of an array opened without an arena.
// Safe to call again; the array must be opened again before reuse.
void _zelA_close(zel_array *array);
// The general case of _zelA_push: the first three values and every growth.
void _zelA_push_slow(zel_array *array, const zel_value *value);
// Makes room for `total` values in all, so that pushes up to that count take
// no further growth. While the array is inline the room is only noted, and
// taken when the third value arrives; the inline handle owns no block then,
// so copying it stays harmless.
void _zelA_reserve(zel_array *array, int32_t total);

// Puts `n` more values in use at the array's end and returns the first of
// them, which the caller fills, all `n`, before any other use of the array:
// one growth at most, to exactly the room needed when it must grow.
[[nodiscard]] zel_value *_zelA_extend(zel_array *array, int32_t n);
// Drops the values past the first `count` (at most the array's count). An
// array cut back to two values or fewer takes them into its handle again and
// releases a counted block.
void _zelA_truncate(zel_array *array, int32_t count);

// The slots of the array's block (its capacity) past two values, and while
// inline the room noted by _zelA_reserve; kept in the handle's reserved bytes.
inline int32_t _zelA_room(const zel_array *array) {
  int32_t room;
  std::memcpy(&room, array->reserved, sizeof room);
  return room;
}
inline void _zelA_set_room(zel_array *array, int32_t room) {
  std::memcpy(array->reserved, &room, sizeof room);
}

// Appends a copy of *value. Pointers into the array die with the push.
// Inline for the common case, a value that fits the current block; a full
// block doubles.
inline void _zelA_push(zel_array *array, const zel_value *value) {
  const int32_t n = array->count;
  ZEL_ASSERT(n >= 0);
  if (n > 2 && n < _zelA_room(array)) [[likely]] {
    array->items[n] = *value;
    array->count = n + 1;
    return;
  }
  _zelA_push_slow(array, value);
}

// The slots in use. While the array holds at most two values they are the
// handle's own inline slots, whatever `items` says, so a handle copied to
// another address (a caller copying its record) stays valid.
inline zel_value *_zelA_slots(zel_array *array) {
  return array->count <= 2 ? array->inline_slots : array->items;
}
inline const zel_value *_zelA_slots(const zel_array *array) {
  return array->count <= 2 ? array->inline_slots : array->items;
}
// Copies slot `index` (0 .. count - 1, not tested) into *out.
inline void _zelA_index(const zel_array *array, int32_t index, zel_value *out) {
  *out = _zelA_slots(array)[index];
}
// Slot `index` (0 .. count - 1, not tested), valid until the next push.
inline zel_value *_zelA_index_p(zel_array *array, int32_t index) {
  return &_zelA_slots(array)[index];
}
// Number of slots the array can hold before it grows again (for tests).
int32_t _zelA_capacity(const zel_array *array);

// Handles at any address: a caller's record may hold one at any offset (no
// alignment), so it is worked on in an aligned copy read with _zelA_load and
// written back with _zelA_store.
inline zel_array _zelA_load(const void *at) {
  zel_array array;
  std::memcpy(&array, at, sizeof array);
  return array;
}
// Stores `array` at `at`. While the array is inline its `items` is made to
// name the inline room at `at`, not the copy's (the array never relies on it
// then, but a stored handle should hold no dangling pointer).
inline void _zelA_store(void *at, const zel_array &array) {
  std::memcpy(at, &array, sizeof array);
  if (array.count <= 2) {
    uint8_t *own = static_cast<uint8_t *>(at) + offsetof(zel_array, inline_slots);
    std::memcpy(static_cast<uint8_t *>(at) + offsetof(zel_array, items), &own, sizeof own);
  }
}
// Moves a handle to another place: its inline slots travel with it, any
// out-of-line block stays the array's. The old place must not be used again.
inline void _zelA_move(zel_array *to, const zel_array &from) { _zelA_store(to, from); }
