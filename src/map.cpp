// The three map kinds. All resolve collisions with chains threaded through
// the slot array: `next` is 1 + the index of the chain's next slot, 0 at its
// end, and a chain may pass through other keys' home slots.
#include "map.h"

#include <bit>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "alloc.h"

// Links slot `at` into the chain directly behind slot `home`.
template <class Slot>
static void link_behind(Slot *slots, uint64_t home, uint64_t at) {
  ZEL_ASSERT(at != home);
  slots[at].next = slots[home].next;
  slots[home].next = static_cast<int32_t>(at + 1);
}

// ---- map_si ----

map_si *_zelM_si_new(const map_item *items, int32_t count) {
  const auto n = static_cast<uint64_t>(count > 0 ? count : 0);
  auto *map = static_cast<map_si *>(_zelM_malloc(sizeof(map_si) + n * sizeof(map_si_slot)));
  map->count = static_cast<int64_t>(n);
  std::memset(map->slots, 0, n * sizeof(map_si_slot));
  // The free-slot cursor persists over the whole construction: every slot
  // before it is taken, so one is always free at or after it.
  uint64_t cursor = 0;
  for (uint64_t i = 0; i < n; ++i) {
    const char *key = static_cast<const char *>(items[i].pointer);
    const uint64_t hash = _zelM_hash(key);
    const uint64_t home = hash % n;
    uint64_t at = home;
    if (map->slots[home].key != nullptr) {
      while (map->slots[cursor].key != nullptr) ++cursor;
      at = cursor;
      link_behind(map->slots, home, at);
    }
    map->slots[at].key = key;
    map->slots[at].hash = hash;
    map->slots[at].value = items[i].id;
  }
#ifdef ZEL_DEBUG_FILL
  for (uint64_t i = 0; i < n; ++i) {
    int32_t found = 0;
    ZEL_ASSERT(_zelM_si_query(map, static_cast<const char *>(items[i].pointer), &found) == 0);
  }
#endif
  return map;
}

void _zelM_si_delete(map_si *map) { _zelM_free(map); }

int _zelM_si_query(const map_si *map, const char *key, int32_t *out) {
  const auto n = static_cast<uint64_t>(map->count);
  if (n == 0) return 1;
  const uint64_t hash = _zelM_hash(key);
  uint64_t at = hash % n;
  if (map->slots[at].key == nullptr) return 1;
  for (;;) {
    const map_si_slot &slot = map->slots[at];
    if (slot.hash == hash && _zelM_same_text(slot.key, key)) {
      *out = slot.value;
      return 0;
    }
    if (slot.next == 0) return 1;
    at = static_cast<uint64_t>(slot.next - 1);
  }
}

// ---- map_ip ----

// Sorted form: the items with a pointer, sorted by id, of equal ids only
// the first in table order. `next` holds an item's table position while
// sorting, so that the sort is stable, and is 0 afterwards.
static int by_id_then_position(const void *a, const void *b) {
  const auto *x = static_cast<const map_ip_slot *>(a);
  const auto *y = static_cast<const map_ip_slot *>(b);
  if (x->id != y->id) return x->id < y->id ? -1 : 1;
  return x->next < y->next ? -1 : (x->next > y->next ? 1 : 0);
}

static void ip_fill_sorted(map_ip *map, const map_item *items, uint64_t n) {
  _zelM_free(map->slots);
  map->slots = static_cast<map_ip_slot *>(_zelM_malloc(n * sizeof(map_ip_slot)));
  uint64_t used = 0;
  for (uint64_t i = 0; i < n; ++i) {
    if (items[i].pointer == nullptr) continue;
    map->slots[used++] = map_ip_slot{items[i].id, items[i].pointer, static_cast<int32_t>(i)};
  }
  std::qsort(map->slots, used, sizeof(map_ip_slot), by_id_then_position);
  uint64_t kept = 0;
  for (uint64_t i = 0; i < used; ++i) {
    if (kept > 0 && map->slots[kept - 1].id == map->slots[i].id) continue;
    map->slots[kept] = map->slots[i];
    map->slots[kept++].next = 0;
  }
  map->slot_count = static_cast<int64_t>(kept);
  map->shift = 0;
}

// What walking the chain from `home` found for `id`.
enum class chain_walk { absent, present, too_long };

static chain_walk walk_chain(const map_ip_slot *slots, uint64_t home, int32_t id) {
  int32_t steps = 0;
  for (uint64_t walk = home;; walk = static_cast<uint64_t>(slots[walk].next - 1)) {
    if (slots[walk].id == id) return chain_walk::present;
    if (slots[walk].next == 0) return chain_walk::absent;
    if (++steps > ZEL_IP_CHAIN_LIMIT) return chain_walk::too_long;
  }
}

// Hashed form: a power of two of at least 2n chained slots, each key homed by
// _zelM_ip_home. A key already present keeps its first entry. Should a chain
// walk exceed ZEL_IP_CHAIN_LIMIT (a key set crafted against the hash), the
// map takes the sorted form instead.
static void ip_fill_hashed(map_ip *map, const map_item *items, uint64_t n) {
  int32_t bits = 1;
  while ((uint64_t{1} << bits) < 2 * n) ++bits;
  const uint64_t size = uint64_t{1} << bits;
  map->slot_count = static_cast<int64_t>(size);
  map->shift = 64 - bits;
  map->slots = static_cast<map_ip_slot *>(_zelM_malloc(size * sizeof(map_ip_slot)));
  std::memset(map->slots, 0, size * sizeof(map_ip_slot));
  uint64_t cursor = 0;
  for (uint64_t i = 0; i < n; ++i) {
    // An item without a pointer would occupy a slot that still counts as
    // empty and could be overwritten while linked into a chain: skip it.
    if (items[i].pointer == nullptr) continue;
    const int32_t id = items[i].id;
    const uint64_t home = _zelM_ip_home(id, map->shift);
    uint64_t at = home;
    if (map->slots[home].value != nullptr) {
      const chain_walk found = walk_chain(map->slots, home, id);
      if (found == chain_walk::present) continue;
      if (found == chain_walk::too_long) {
        ip_fill_sorted(map, items, n);
        return;
      }
      while (map->slots[cursor].value != nullptr) ++cursor;
      at = cursor;
      link_behind(map->slots, home, at);
    }
    map->slots[at].id = id;
    map->slots[at].value = items[i].pointer;
  }
}

// Every item with a pointer can be found under its id (the first of two with
// one id wins, so the value is not compared).
static map_ip *checked(map_ip *map, const map_item *items, uint64_t n) {
#ifdef ZEL_DEBUG_FILL
  for (uint64_t i = 0; i < n; ++i)
    ZEL_ASSERT(items[i].pointer == nullptr || _zelM_ip_query(map, items[i].id) != nullptr);
#else
  (void)items, (void)n;
#endif
  return map;
}

map_ip *_zelM_ip_new(const map_item *items, int32_t count) {
  const auto n = static_cast<uint64_t>(count > 0 ? count : 0);
  auto *map = static_cast<map_ip *>(_zelM_malloc(sizeof(map_ip)));
  map->dense_size = 0;
  map->dense = nullptr;
  map->count = static_cast<int64_t>(n);
  map->slots = nullptr;
  map->slot_count = 0;
  map->shift = 0;
  // Direct form while every key lies in 0 .. 2 * count; the first key outside
  // decides for the hashed form.
  const int64_t limit = 2 * static_cast<int64_t>(n);
  int64_t largest = -1;
  for (uint64_t i = 0; i < n; ++i) {
    const int64_t id = items[i].id;
    if (id < 0 || id > limit) {
      ip_fill_hashed(map, items, n);
      return checked(map, items, n);
    }
    if (id > largest) largest = id;
  }
  map->dense_size = largest + 1;
  if (map->dense_size > 0) {
    const auto size = static_cast<uint64_t>(map->dense_size) * sizeof(const void *);
    map->dense = static_cast<const void **>(_zelM_malloc(size));
    std::memset(map->dense, 0, size);
  }
  for (uint64_t i = 0; i < n; ++i) {
    // The first of two items with one key wins; an item without a pointer is
    // no entry (a combined table's unused rows must not erase key 0).
    if (items[i].pointer != nullptr && map->dense[items[i].id] == nullptr)
      map->dense[items[i].id] = items[i].pointer;
  }
  return checked(map, items, n);
}

void _zelM_ip_delete(map_ip *map) {
  if (map == nullptr) return;
  _zelM_free(map->dense);
  _zelM_free(map->slots);
  _zelM_free(map);
}

void *_zelM_ip_query_hashed(const map_ip *map, int32_t id) {
  if (map->slots == nullptr) return nullptr;
  if (map->shift == 0) {
    // Sorted form: bisection over slot_count entries.
    int64_t low = 0, high = map->slot_count;
    while (low < high) {
      const int64_t mid = low + (high - low) / 2;
      if (map->slots[mid].id < id)
        low = mid + 1;
      else
        high = mid;
    }
    return low < map->slot_count && map->slots[low].id == id
               ? const_cast<void *>(map->slots[low].value)
               : nullptr;
  }
  uint64_t at = _zelM_ip_home(id, map->shift);
  if (map->slots[at].value == nullptr) return nullptr;
  for (;;) {
    const map_ip_slot &slot = map->slots[at];
    if (slot.id == id) return const_cast<void *>(slot.value);
    if (slot.next == 0) return nullptr;
    at = static_cast<uint64_t>(slot.next - 1);
  }
}

// Writes the map's entries into `table` and returns how many.
static int64_t inject(map_item *table, const map_ip *map) {
  int64_t written = 0;
  for (int64_t key = 0; key < map->dense_size; ++key) {
    if (map->dense[key] != nullptr)
      table[written++] = map_item{static_cast<int32_t>(key), map->dense[key]};
  }
  if (map->slots != nullptr) {
    for (int64_t i = 0; i < map->slot_count; ++i) {
      if (map->slots[i].value != nullptr)
        table[written++] = map_item{map->slots[i].id, map->slots[i].value};
    }
  }
  return written;
}

map_ip *_zelM_ip_combine(const map_ip *a, const map_ip *b) {
  // A map holds at most `count` entries, so the table has room for both;
  // rows left unused stay {0, null}, which _zelM_ip_new ignores.
  const int64_t total = a->count + b->count;
  const auto size = static_cast<uint64_t>(total) * sizeof(map_item);
  auto *table = static_cast<map_item *>(_zelM_malloc(size));
  std::memset(static_cast<void *>(table), 0, size);
  inject(table, a);
  inject(table + a->count, b);
  map_ip *combined = _zelM_ip_new(table, static_cast<int32_t>(total));
  _zelM_free(table);
  return combined;
}

// ---- map_sp ----

static map_sp_slot *new_slots(zel_heap *heap, uint64_t size) {
  const uint64_t bytes = size * sizeof(map_sp_slot);
  void *slots = heap != nullptr ? _zelH_alloc(heap, bytes) : _zelM_malloc(bytes);
  std::memset(slots, 0, bytes);
  return static_cast<map_sp_slot *>(slots);
}

map_sp *_zelM_sp_new(int64_t expected, zel_heap *heap) {
  map_sp *map = nullptr;
  uint64_t size = 1;
  if (heap != nullptr) {
    // An arena map runs full, and its first slots share the record's block.
    if (expected > 1) size = std::bit_ceil(static_cast<uint64_t>(expected));
    const uint64_t bytes = size * sizeof(map_sp_slot);
    map = static_cast<map_sp *>(_zelH_alloc(heap, sizeof(map_sp) + bytes));
    map->slots = reinterpret_cast<map_sp_slot *>(map + 1);
    std::memset(static_cast<void *>(map->slots), 0, bytes);
  } else {
    while (static_cast<int64_t>(_zelM_sp_limit(size, nullptr)) < expected) size <<= 1;
    map = static_cast<map_sp *>(_zelM_malloc(sizeof(map_sp)));
    map->slots = new_slots(nullptr, size);
  }
  map->size = size;
  map->count = 0;
  map->heap = heap;
  return map;
}

void _zelM_sp_delete(map_sp *map) {
  if (map == nullptr || map->heap != nullptr) return;
  _zelM_free(map->slots);
  _zelM_free(map);
}

// Places an entry in a map that has a free slot: at its home slot when that
// is empty, else in the first empty slot probing on from home (wrapping),
// linked directly behind home.
static void place(map_sp *map, const char *key, uint32_t len, uint64_t hash, void *value) {
  ZEL_ASSERT(map->count < map->size && key != nullptr);
  const uint64_t mask = map->size - 1;
  const uint64_t home = hash & mask;
  uint64_t at = home;
  if (map->slots[home].key != nullptr) {
    do at = (at + 1) & mask;
    while (map->slots[at].key != nullptr);
    link_behind(map->slots, home, at);
  } else {
    map->slots[at].next = 0;
  }
  map->slots[at].key = key;
  map->slots[at].hash = hash;
  map->slots[at].value = value;
  map->slots[at].key_len = len;
  ++map->count;
}

// Doubles the slot array and re-places every entry in old slot order with its
// stored hash. An arena map leaves its old array in the arena.
static void rehash(map_sp *map) {
  map_sp_slot *old = map->slots;
  const uint64_t old_size = map->size;
  map->size = old_size * 2;
  map->count = 0;
  map->slots = new_slots(map->heap, map->size);
  for (uint64_t i = 0; i < old_size; ++i) {
    if (old[i].key != nullptr) place(map, old[i].key, old[i].key_len, old[i].hash, old[i].value);
  }
  if (map->heap == nullptr) _zelM_free(old);
}

// Key texts are names from a registration, which is shorter than 2 GiB.
static uint32_t key_length(size_t len) {
  ZEL_ASSERT(len <= UINT32_MAX);
  return static_cast<uint32_t>(len);
}

void _zelM_sp_insert_len(map_sp *map, const char *key, size_t len, uint64_t hash, void *value) {
  // A table without an arena runs at up to 75 % load, an arena one full.
  while (map->count >= _zelM_sp_limit(map->size, map->heap)) rehash(map);
  place(map, key, key_length(len), hash, value);
  ZEL_ASSERT(_zelM_sp_find_len(map, key, len, hash) != nullptr);
}

void _zelM_sp_insert_hash(map_sp *map, const char *key, uint64_t hash, void *value) {
  _zelM_sp_insert_len(map, key, std::strlen(key), hash, value);
}

void _zelM_sp_insert(map_sp *map, const char *key, void *value) {
  size_t len;
  const uint64_t hash = _zelM_hash_len(key, &len);
  _zelM_sp_insert_len(map, key, len, hash, value);
}

static map_sp_slot *find(const map_sp *map, const char *key, uint64_t hash) {
  return const_cast<map_sp_slot *>(_zelM_sp_find(map, key, hash));
}

void *_zelM_sp_query(const map_sp *map, const char *key) {
  if (map == nullptr) return nullptr;
  size_t len;
  const uint64_t hash = _zelM_hash_len(key, &len);
  return _zelM_sp_query_len(map, key, len, hash);
}

void **_zelM_sp_query_insert(map_sp *map, const char *key) {
  size_t len;
  const uint64_t hash = _zelM_hash_len(key, &len);
  return _zelM_sp_query_insert_len(map, key, len, hash);
}

void **_zelM_sp_query_insert_slow(map_sp *map, const char *key, size_t len, uint64_t hash) {
  for (;;) {
    const uint64_t mask = map->size - 1;
    const uint64_t home = hash & mask;
    map_sp_slot *slots = map->slots;
    const bool room = map->count < _zelM_sp_limit(map->size, map->heap);
    if (slots[home].key == nullptr) {
      if (room) {
        slots[home] = map_sp_slot{key, hash, nullptr, 0, key_length(len)};
        ++map->count;
        return &slots[home].value;
      }
      rehash(map);
      continue;
    }
    uint64_t last = home;
    for (;;) {
      map_sp_slot &slot = slots[last];
      if (slot.hash == hash && slot.key_len == len &&
          (slot.key == key || _zelM_same_bytes(slot.key, key, len))) {
        ZEL_ASSERT(_zelM_sp_find(map, key, hash) == &slot);
        return &slot.value;
      }
      if (slot.next == 0) break;
      last = static_cast<uint64_t>(slot.next - 1);
    }
    if (room) {
      // A new key is appended at the chain's end (unlike _zelM_sp_insert).
      uint64_t at = home;
      do at = (at + 1) & mask;
      while (slots[at].key != nullptr);
      slots[at] = map_sp_slot{key, hash, nullptr, 0, key_length(len)};
      slots[last].next = static_cast<int32_t>(at + 1);
      ++map->count;
      ZEL_ASSERT(_zelM_sp_find(map, key, hash) == &slots[at]);
      return &slots[at].value;
    }
    rehash(map);
  }
}

void _zelM_sp_foreach(const map_sp *map, void (*fn)(void *value)) {
  for (uint64_t i = 0; i < map->size; ++i) {
    if (map->slots[i].value != nullptr) fn(map->slots[i].value);
  }
}

void _zelM_sp_foreach_ud(const map_sp *map, void (*fn)(void *value, void *ud), void *ud) {
  for (uint64_t i = 0; i < map->size; ++i) {
    if (map->slots[i].value != nullptr) fn(map->slots[i].value, ud);
  }
}

void *_zelM_sp_next(const map_sp *map, const char **key) {
  uint64_t from = 0;
  if (map != nullptr && *key != nullptr) {
    const map_sp_slot *current = find(map, *key, _zelM_hash(*key));
    from = current != nullptr ? static_cast<uint64_t>(current - map->slots) + 1 : map->size;
  }
  if (map != nullptr) {
    for (uint64_t i = from; i < map->size; ++i) {
      if (map->slots[i].value != nullptr) {
        *key = map->slots[i].key;
        return map->slots[i].value;
      }
    }
  }
  *key = nullptr;
  return nullptr;
}
