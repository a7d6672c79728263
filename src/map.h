// The three map kinds every lookup goes through: map_si (text -> int32, built
// once), map_ip (int32 -> pointer, built once, direct array or hashed) and
// map_sp (text -> pointer, growable, optionally in an arena). No map copies
// its keys: key texts must outlive the map unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct zel_heap;

// A table entry from which map_si and map_ip are built. For map_si `pointer`
// is the key text and `id` the value; for map_ip `id` is the key.
struct map_item {
  int32_t id;
  const void *pointer;
};

struct map_si_slot {
  const char *key;  // null: empty slot
  uint64_t hash;
  int32_t value;
  int32_t next;  // 1 + index of the next slot of the chain, 0 at its end
};

// One counted block: the header followed by `count` slots.
struct map_si {
  int64_t count;
  map_si_slot slots[];
};

struct map_ip_slot {
  int32_t id;
  const void *value;  // null: empty slot
  int32_t next;
};

// Three forms, chosen from the keys at construction:
//  - direct: dense[key] for 0 <= key < dense_size (small dense keys, the
//    common case for field and enum numbers);
//  - hashed: dense_size 0, `slot_count` chained slots (a power of two at
//    least twice the item count), each key homed by a multiplicative hash
//    taking its top bits (`shift` = 64 - log2 slot_count), so that keys in
//    arithmetic progression spread over all homes;
//  - sorted: dense_size 0, shift 0, `slot_count` slots sorted by id and
//    searched by bisection, used when some chain of the hashed form would
//    grow beyond ZEL_IP_CHAIN_LIMIT, so that no key set costs a lookup more
//    than about 32 steps.
struct map_ip {
  int64_t dense_size;
  const void **dense;
  int64_t count;  // items it was built from
  map_ip_slot *slots;
  int64_t slot_count;
  int32_t shift;
};

// Longest chain walk the hashed form accepts before it turns to the sorted form.
constexpr int32_t ZEL_IP_CHAIN_LIMIT = 32;

// The home slot of `id` in a hashed map_ip whose shift is `shift`.
inline uint64_t _zelM_ip_home(int32_t id, int32_t shift) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(id)) * 0x9E3779B97F4A7C15ull) >> shift;
}

struct map_sp_slot {
  const char *key;  // null: empty slot
  uint64_t hash;
  void *value;
  int32_t next;
  uint32_t key_len;  // strlen(key), so that a lookup compares by words
};

// A map_sp of `size` slots without an arena (the registry's long-lived
// tables) is grown before an insertion would take it past this many entries:
// three quarters of its slots from 4 slots on (maps of 1 and 2 slots may fill
// up), so chains stay short and a query for an absent key soon meets an empty
// slot. An arena map lives as long as one message and is sized by its maker
// for what it will hold; it runs full, so that it stays one small block.
inline uint64_t _zelM_sp_limit(uint64_t size, const zel_heap *heap) {
  return heap != nullptr ? size : size - size / 4;
}

struct map_sp {
  uint64_t size;   // a power of two, 1 at least
  uint64_t count;  // occupied slots
  zel_heap *heap;  // arena holding the map and its slots, or null
  map_sp_slot *slots;
};

// The hash of a zero-terminated text, in one pass over its bytes (no separate
// length count): every byte enters, so texts of any length that differ in one
// byte hash apart. Byte-wise FNV-1a, whose upper bits are well mixed, folded
// down so the low bits that pick a home slot depend on every byte. Inline:
// every lookup by name starts here.
// The same pass also gives the text's length (*len).
inline uint64_t _zelM_hash_len(const char *text, size_t *len) {
  uint64_t h = 0xCBF29CE484222325ull;
  const char *p = text;
  for (; *p != '\0'; ++p) h = (h ^ static_cast<uint8_t>(*p)) * 0x100000001B3ull;
  *len = static_cast<size_t>(p - text);
  return h ^ (h >> 29);
}
inline uint64_t _zelM_hash(const char *text) {
  size_t len;
  return _zelM_hash_len(text, &len);
}

// True when the two zero-terminated texts are equal. Inline and byte-wise:
// the names compared here are short, and a call would cost more than the loop.
inline bool _zelM_same_text(const char *a, const char *b) {
  for (;; ++a, ++b) {
    if (*a != *b) return false;
    if (*a == '\0') return true;
  }
}

// True when the `n` bytes at `a` and at `b` are equal. Inline and by words
// (two overlapping loads for any n from 4 to 16): the lengths of two names
// are compared first, so this runs on names known to be n bytes long.
inline bool _zelM_same_bytes(const char *a, const char *b, size_t n) {
  const auto differ = [](const char *x, const char *y, auto word) {
    std::memcpy(&word, x, sizeof word);
    decltype(word) other;
    std::memcpy(&other, y, sizeof other);
    return word != other;
  };
  if (n >= 8) {
    for (size_t i = 0; i + 8 < n; i += 8)
      if (differ(a + i, b + i, uint64_t{})) return false;
    return !differ(a + n - 8, b + n - 8, uint64_t{});
  }
  if (n >= 4) return !differ(a, b, uint32_t{}) && !differ(a + n - 4, b + n - 4, uint32_t{});
  if (n >= 2) return !differ(a, b, uint16_t{}) && !differ(a + n - 2, b + n - 2, uint16_t{});
  return n == 0 || *a == *b;
}

// Built from `count` items (the table is only read). Free with _zelM_si_delete.
[[nodiscard]] map_si *_zelM_si_new(const map_item *items, int32_t count);
void _zelM_si_delete(map_si *map);
// 0 when found (the value goes to *out), 1 when absent (*out untouched).
[[nodiscard]] int _zelM_si_query(const map_si *map, const char *key, int32_t *out);

// Built from `count` items (items without a pointer are no entries); of two
// items with one key the first in table order wins, in every form. Free with
// _zelM_ip_delete (null accepted).
[[nodiscard]] map_ip *_zelM_ip_new(const map_item *items, int32_t count);
void _zelM_ip_delete(map_ip *map);
// The hashed- and sorted-form half of _zelM_ip_query.
[[nodiscard]] void *_zelM_ip_query_hashed(const map_ip *map, int32_t id);
// The pointer stored under `id`, or null (also for a null map). The direct
// form, the common one for field and enum numbers, is one bounds test and one
// load (negative ids wrap past dense_size); the other forms have dense_size 0.
[[nodiscard]] inline void *_zelM_ip_query(const map_ip *map, int32_t id) {
  if (map == nullptr) return nullptr;
  if (static_cast<uint64_t>(static_cast<int64_t>(id)) < static_cast<uint64_t>(map->dense_size))
    return const_cast<void *>(map->dense[id]);
  return _zelM_ip_query_hashed(map, id);
}
// A new map with the entries of both maps, which stay unchanged; for a key
// in both, a's entry wins.
[[nodiscard]] map_ip *_zelM_ip_combine(const map_ip *a, const map_ip *b);

// An empty map sized for `expected` entries (the smallest power of two whose
// _zelM_sp_limit holds them), in `heap` or (heap null) from the counted
// allocator.
[[nodiscard]] map_sp *_zelM_sp_new(int64_t expected, zel_heap *heap);
// Releases a map made without an arena; null and arena maps are ignored.
void _zelM_sp_delete(map_sp *map);
// Adds an entry without looking for an existing one of the same key.
void _zelM_sp_insert(map_sp *map, const char *key, void *value);
// The same with the key's hash already known.
void _zelM_sp_insert_hash(map_sp *map, const char *key, uint64_t hash, void *value);
// The same with the key's hash and length (strlen) already known.
void _zelM_sp_insert_len(map_sp *map, const char *key, size_t len, uint64_t hash, void *value);
// The value stored under `key`, or null (also for a null map).
[[nodiscard]] void *_zelM_sp_query(const map_sp *map, const char *key);
// The slot holding `key` (hash `hash`) in a map that is not null, or null.
// The stored hash is compared first, then the key's address, so the text
// comparison runs only for a hash match with a different copy of the text.
inline const map_sp_slot *_zelM_sp_find(const map_sp *map, const char *key, uint64_t hash) {
  uint64_t at = hash & (map->size - 1);
  if (map->slots[at].key == nullptr) return nullptr;
  for (;;) {
    const map_sp_slot *slot = &map->slots[at];
    if (slot->hash == hash && (slot->key == key || _zelM_same_text(slot->key, key))) return slot;
    if (slot->next == 0) return nullptr;
    at = static_cast<uint64_t>(slot->next - 1);
  }
}
// _zelM_sp_find for a key whose length (strlen) is known too: the stored
// hash and length are compared first, then the text by words.
inline const map_sp_slot *_zelM_sp_find_len(const map_sp *map, const char *key, size_t len,
                                            uint64_t hash) {
  uint64_t at = hash & (map->size - 1);
  if (map->slots[at].key == nullptr) return nullptr;
  for (;;) {
    const map_sp_slot *slot = &map->slots[at];
    if (slot->hash == hash && slot->key_len == len &&
        (slot->key == key || _zelM_same_bytes(slot->key, key, len)))
      return slot;
    if (slot->next == 0) return nullptr;
    at = static_cast<uint64_t>(slot->next - 1);
  }
}
// _zelM_sp_query with the key's hash already known; inline, as it is the
// per-field lookup of the reader and the writer.
[[nodiscard]] inline void *_zelM_sp_query_hash(const map_sp *map, const char *key, uint64_t hash) {
  if (map == nullptr) return nullptr;
  const map_sp_slot *slot = _zelM_sp_find(map, key, hash);
  return slot != nullptr ? slot->value : nullptr;
}
// _zelM_sp_query with the key's hash and length already known.
[[nodiscard]] inline void *_zelM_sp_query_len(const map_sp *map, const char *key, size_t len,
                                              uint64_t hash) {
  if (map == nullptr) return nullptr;
  const map_sp_slot *slot = _zelM_sp_find_len(map, key, len, hash);
  return slot != nullptr ? slot->value : nullptr;
}
// The address of key's value cell, creating the entry (value null) when the
// key is absent. Valid until the next insertion into the map.
[[nodiscard]] void **_zelM_sp_query_insert(map_sp *map, const char *key);
// The general case of _zelM_sp_query_insert_len.
[[nodiscard]] void **_zelM_sp_query_insert_slow(map_sp *map, const char *key, size_t len,
                                                uint64_t hash);
// _zelM_sp_query_insert with the key's hash and length (strlen) already
// known. Inline for the common case: the key's home slot is free, or holds
// the very key.
[[nodiscard]] inline void **_zelM_sp_query_insert_len(map_sp *map, const char *key, size_t len,
                                                      uint64_t hash) {
  map_sp_slot *home = &map->slots[hash & (map->size - 1)];
  if (home->key == nullptr && map->count < _zelM_sp_limit(map->size, map->heap)) {
    *home = map_sp_slot{key, hash, nullptr, 0, static_cast<uint32_t>(len)};
    ++map->count;
    return &home->value;
  }
  if (home->key == key) return &home->value;
  return _zelM_sp_query_insert_slow(map, key, len, hash);
}
// Calls fn(value [, ud]) for every entry whose value is not null, in slot order.
void _zelM_sp_foreach(const map_sp *map, void (*fn)(void *value));
void _zelM_sp_foreach_ud(const map_sp *map, void (*fn)(void *value, void *ud), void *ud);
// Steps an iteration in slot order: *key null starts it; on return *key is
// the key of the entry whose value is returned, or null at the end (result
// null). The map must not change during an iteration.
[[nodiscard]] void *_zelM_sp_next(const map_sp *map, const char **key);
