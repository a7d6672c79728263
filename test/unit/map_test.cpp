// The three map kinds: hash reference values, map_si, the direct and hashed
// forms of map_ip and their combination, map_sp growth, chains, query-insert
// and iteration.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "alloc.h"
#include "map.h"

namespace {

// "prefix" + i, built without operator+ (GCC 12 warns falsely on it).
std::string named(const char *prefix, int i) {
  std::string text = prefix;
  text += std::to_string(i);
  return text;
}

// ---- hash ----

// Every one-byte change of a text, at every position, changes its hash: each
// byte enters, whatever the text's length.
TEST(Hash, EveryByteOfAnyLengthEnters) {
  for (size_t length : {1u, 2u, 31u, 32u, 33u, 64u, 100u, 1000u}) {
    SCOPED_TRACE(length);
    const std::string base(length, 'q');
    const uint64_t h = _zelM_hash(base.c_str());
    for (size_t i = 0; i < length; ++i) {
      std::string changed = base;
      changed[i] = 'r';
      ASSERT_NE(_zelM_hash(changed.c_str()), h) << i;
    }
  }
}

// Texts of 32 bytes and more hash apart: a few thousand distinct long texts
// (a number written somewhere into a run of one letter, and every prefix of
// a long text) give as many hashes.
TEST(Hash, LongTextsDoNotCollide) {
  std::set<std::string> texts;
  for (size_t length : {32u, 40u, 64u, 200u}) {
    for (int i = 0; i < 1000; ++i) {
      std::string text(length, 'x');
      const std::string n = std::to_string(i);
      text.replace(static_cast<size_t>(i * 7) % (length - n.size()), n.size(), n);
      texts.insert(text);
    }
  }
  const std::string long_text(300, 'z');
  for (size_t cut = 32; cut <= long_text.size(); ++cut) texts.insert(long_text.substr(0, cut));
  ASSERT_GT(texts.size(), 3000u);
  std::set<uint64_t> hashes;
  for (const std::string &text : texts) hashes.insert(_zelM_hash(text.c_str()));
  EXPECT_EQ(hashes.size(), texts.size());
}

// Bytes 0x80 to 0xFF are bytes like the others: they enter, and apart.
TEST(Hash, HighBytesEnterAndDiffer) {
  std::set<uint64_t> seen;
  for (int c = 1; c < 256; ++c) {
    const char text[2] = {static_cast<char>(c), '\0'};
    seen.insert(_zelM_hash(text));
  }
  EXPECT_EQ(seen.size(), 255u);
  EXPECT_NE(_zelM_hash(""), _zelM_hash("\x80"));
}

// The hash depends on the text, not on where it lies.
TEST(Hash, CopiesHashAlike) {
  const std::string copy = "google.protobuf.FieldDescriptorProto";
  EXPECT_EQ(_zelM_hash(copy.c_str()), _zelM_hash("google.protobuf.FieldDescriptorProto"));
}

// Names that differ only near their end, like generated field names, spread
// over the low bits that pick a home slot: a thousand of them leave no home
// of a 1024-slot table with more than a handful.
TEST(Hash, SimilarNamesSpreadOverHomes) {
  std::map<uint64_t, int> per_home;
  for (int i = 0; i < 1000; ++i) ++per_home[_zelM_hash(named("field_", i).c_str()) & 1023];
  int longest = 0;
  for (const auto &[home, n] : per_home) longest = std::max(longest, n);
  EXPECT_GT(per_home.size(), 550u);  // a uniform hash fills about 63 %
  EXPECT_LE(longest, 8);
}

TEST(SameText, ComparesWholeTexts) {
  struct Row {
    const char *a, *b;
    bool same;
  };
  constexpr Row rows[] = {{"", "", true},        {"a", "a", true},       {"a", "", false},
                          {"", "a", false},      {"ab", "a", false},     {"a", "ab", false},
                          {"abc", "abd", false}, {"\xFF", "\x7F", false}};
  for (const Row &row : rows) {
    SCOPED_TRACE(std::string(row.a) + " / " + row.b);
    EXPECT_EQ(_zelM_same_text(row.a, row.b), row.same);
  }
}

// Texts of every length up to past two words: equal copies compare equal,
// and a change of any one byte, first, last or in between, is seen.
TEST(SameBytes, SeesEveryByteOfAnyLength) {
  for (size_t n : {0u, 1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 15u, 16u, 17u, 24u, 31u, 33u}) {
    SCOPED_TRACE(n);
    std::string a;
    for (size_t i = 0; i < n; ++i) a += static_cast<char>('a' + i % 26);
    const std::string b = a;  // another copy at another address
    EXPECT_TRUE(_zelM_same_bytes(a.data(), b.data(), n));
    for (size_t i = 0; i < n; ++i) {
      std::string changed = a;
      changed[i] = '\xFF';
      ASSERT_FALSE(_zelM_same_bytes(a.data(), changed.data(), n)) << i;
    }
  }
}

// The hash's one pass also measures the text.
TEST(Hash, HashLenGivesTheHashAndTheLength) {
  for (const char *text : {"", "a", "field_name", "google.protobuf.FieldDescriptorProto"}) {
    SCOPED_TRACE(text);
    size_t len = 99;
    EXPECT_EQ(_zelM_hash_len(text, &len), _zelM_hash(text));
    EXPECT_EQ(len, std::strlen(text));
  }
}

// ---- map_si ----

TEST(MapSi, FindsEveryKeyAndRejectsOthers) {
  std::vector<std::string> names;
  for (int i = 0; i < 50; ++i) names.push_back(named("value_", i));
  std::vector<map_item> items;
  for (int i = 0; i < 50; ++i) items.push_back({i * 3 - 20, names[i].c_str()});
  const int32_t before = _g;
  map_si *map = _zelM_si_new(items.data(), 50);
  EXPECT_EQ(_g, before + 1);  // one block
  EXPECT_EQ(map->count, 50);
  for (int i = 0; i < 50; ++i) {
    int32_t out = 12345;
    ASSERT_EQ(_zelM_si_query(map, names[i].c_str(), &out), 0) << names[i];
    EXPECT_EQ(out, i * 3 - 20);
  }
  int32_t out = 777;
  EXPECT_EQ(_zelM_si_query(map, "value_50", &out), 1);
  EXPECT_EQ(_zelM_si_query(map, "", &out), 1);
  EXPECT_EQ(out, 777);  // untouched when absent
  _zelM_si_delete(map);
  EXPECT_EQ(_g, before);
}

// Keys whose home in a map of `size` slots is `home`, from "k0", "k1", ...
std::vector<std::string> keys_of_home(uint64_t size, uint64_t home, size_t n) {
  std::vector<std::string> keys;
  for (int i = 0; keys.size() < n; ++i) {
    std::string key = named("k", i);
    if (_zelM_hash(key.c_str()) % size == home) keys.push_back(key);
  }
  return keys;
}

TEST(MapSi, ChainsThroughOtherHomeSlots) {
  // Four keys, three of home 0 and one of home 1: the cursor fills free slots
  // in order.
  const std::vector<std::string> zero = keys_of_home(4, 0, 3);
  const std::vector<std::string> one = keys_of_home(4, 1, 1);
  const char *keys[] = {zero[0].c_str(), zero[1].c_str(), zero[2].c_str(), one[0].c_str()};
  map_item items[4];
  for (int i = 0; i < 4; ++i) items[i] = {i + 1, keys[i]};
  map_si *map = _zelM_si_new(items, 4);
  EXPECT_EQ(map->slots[0].key, keys[0]);
  EXPECT_EQ(map->slots[1].key, keys[1]);  // took the home of keys[3]
  EXPECT_EQ(map->slots[2].key, keys[2]);
  EXPECT_EQ(map->slots[3].key, keys[3]);  // chained behind slot 1
  EXPECT_EQ(map->slots[0].next, 3);       // 0 -> 2 -> 1 -> 3
  EXPECT_EQ(map->slots[2].next, 2);
  EXPECT_EQ(map->slots[1].next, 4);
  for (int i = 0; i < 4; ++i) {
    int32_t out = 0;
    ASSERT_EQ(_zelM_si_query(map, keys[i], &out), 0) << keys[i];
    EXPECT_EQ(out, i + 1);
  }
  int32_t out = 0;
  const std::string absent = keys_of_home(4, 0, 4)[3];
  EXPECT_EQ(_zelM_si_query(map, absent.c_str(), &out), 1);  // home 0, not on the chain
  _zelM_si_delete(map);
}

TEST(MapSi, EmptyMapFindsNothing) {
  map_si *map = _zelM_si_new(nullptr, 0);
  int32_t out = 5;
  EXPECT_EQ(_zelM_si_query(map, "x", &out), 1);
  EXPECT_EQ(out, 5);
  _zelM_si_delete(map);
}

// ---- map_ip ----

int tag[64];  // distinct addresses to store

// `count` distinct positive keys that share one home in a hashed map of
// 2 * count slots or more (the top bits of the multiplicative hash), found
// by search as an attacker would.
std::vector<int32_t> keys_sharing_a_home(int32_t count) {
  int32_t bits = 1;
  while ((int64_t{1} << bits) < 2 * static_cast<int64_t>(count)) ++bits;
  std::vector<int32_t> keys;
  for (int32_t k = 1; static_cast<int32_t>(keys.size()) < count; ++k)
    if (_zelM_ip_home(k, 64 - bits) == 0) keys.push_back(k);
  return keys;
}

TEST(MapIp, DenseKeysGiveTheDirectForm) {
  const map_item items[] = {{1, &tag[1]}, {2, &tag[2]}, {3, &tag[3]}};
  const int32_t before = _g;
  map_ip *map = _zelM_ip_new(items, 3);
  EXPECT_EQ(_g, before + 2);  // record and array
  EXPECT_EQ(map->dense_size, 4);
  EXPECT_EQ(map->slots, nullptr);
  EXPECT_EQ(map->count, 3);
  EXPECT_EQ(_zelM_ip_query(map, 1), &tag[1]);
  EXPECT_EQ(_zelM_ip_query(map, 3), &tag[3]);
  EXPECT_EQ(_zelM_ip_query(map, 0), nullptr);
  EXPECT_EQ(_zelM_ip_query(map, 4), nullptr);
  EXPECT_EQ(_zelM_ip_query(map, -1), nullptr);
  EXPECT_EQ(_zelM_ip_query(map, INT32_MIN), nullptr);
  EXPECT_EQ(_zelM_ip_query(map, INT32_MAX), nullptr);
  _zelM_ip_delete(map);
  EXPECT_EQ(_g, before);
}

TEST(MapIp, FormChoice) {
  struct Row {
    const char *name;
    std::vector<int32_t> keys;
    bool direct;
    int64_t dense_size;
  };
  const Row rows[] = {
      {"1 2 3", {1, 2, 3}, true, 4},
      {"1 7 (7 > 4)", {1, 7}, false, 0},
      {"largest equals 2 count", {4, 1}, true, 5},
      {"negative", {0, -1, 2}, false, 0},
      {"negative last", {0, 1, 2, -5}, false, 0},
      {"single zero", {0}, true, 1},
      {"single 2", {2}, true, 3},
      {"single 3", {3}, false, 0},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<map_item> items;
    for (size_t i = 0; i < row.keys.size(); ++i) items.push_back({row.keys[i], &tag[i]});
    map_ip *map = _zelM_ip_new(items.data(), static_cast<int32_t>(items.size()));
    EXPECT_EQ(map->dense_size, row.dense_size);
    EXPECT_EQ(map->slots == nullptr, row.direct);
    for (size_t i = 0; i < row.keys.size(); ++i)
      EXPECT_EQ(_zelM_ip_query(map, row.keys[i]), &tag[i]) << row.keys[i];
    EXPECT_EQ(_zelM_ip_query(map, 1000), nullptr);
    EXPECT_EQ(_zelM_ip_query(map, -1000), nullptr);
    _zelM_ip_delete(map);
  }
}

// Of two items with one key the first in table order wins, in every form:
// an enum's first name for a number, a type's first field of a number.
TEST(MapIp, FirstItemWinsInEveryForm) {
  struct Row {
    const char *name;
    std::vector<int32_t> keys;  // the duplicated key is keys[0]
  };
  const Row rows[] = {
      {"direct", {2, 1, 2}},
      {"hashed", {1000, -3, 1000, 7}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<map_item> items;
    for (size_t i = 0; i < row.keys.size(); ++i) items.push_back({row.keys[i], &tag[i]});
    map_ip *map = _zelM_ip_new(items.data(), static_cast<int32_t>(items.size()));
    EXPECT_EQ(_zelM_ip_query(map, row.keys[0]), &tag[0]);
    EXPECT_EQ(_zelM_ip_query(map, row.keys[1]), &tag[1]);
    _zelM_ip_delete(map);
  }
  // The sorted form too: keys crafted into one home of the hashed form.
  std::vector<map_item> items;
  const std::vector<int32_t> crafted = keys_sharing_a_home(200);
  for (size_t i = 0; i < crafted.size(); ++i) items.push_back({crafted[i], &tag[i % 64]});
  items.push_back({crafted[5], &tag[63]});
  map_ip *map = _zelM_ip_new(items.data(), static_cast<int32_t>(items.size()));
  EXPECT_EQ(map->shift, 0);  // sorted
  EXPECT_EQ(_zelM_ip_query(map, crafted[5]), &tag[5]);
  _zelM_ip_delete(map);
}

TEST(MapIp, HashedFormWithNegativeKeysAndCollisions) {
  // Keys spread over many homes, with collisions modulo count, negative ones
  // too (homed as unsigned 32-bit).
  std::vector<map_item> items;
  std::vector<int32_t> keys;
  for (int i = 0; i < 40; ++i) keys.push_back(i % 2 ? -i * 40 : i * 40);
  keys.push_back(INT32_MIN);
  keys.push_back(INT32_MAX);
  for (size_t i = 0; i < keys.size(); ++i) items.push_back({keys[i], &tag[i]});
  const int32_t before = _g;
  map_ip *map = _zelM_ip_new(items.data(), static_cast<int32_t>(items.size()));
  EXPECT_EQ(_g, before + 2);  // record and slots
  EXPECT_EQ(map->dense_size, 0);
  EXPECT_EQ(map->dense, nullptr);
  EXPECT_EQ(map->count, static_cast<int64_t>(keys.size()));
  for (size_t i = 0; i < keys.size(); ++i)
    EXPECT_EQ(_zelM_ip_query(map, keys[i]), &tag[i]) << keys[i];
  for (int32_t absent : {1, -1, 41, 39, 1000000}) EXPECT_EQ(_zelM_ip_query(map, absent), nullptr);
  _zelM_ip_delete(map);
  EXPECT_EQ(_g, before);
}

// The longest chain walk a query makes in a hashed map (0 for other forms).
int64_t longest_walk(const map_ip *map) {
  if (map->dense_size > 0 || map->shift == 0) return 0;
  int64_t longest = 0;
  for (int64_t i = 0; i < map->slot_count; ++i) {
    if (map->slots[i].value == nullptr) continue;
    int64_t steps = 1;
    for (uint64_t at = _zelM_ip_home(map->slots[i].id, map->shift);
         map->slots[at].id != map->slots[i].id; at = static_cast<uint64_t>(map->slots[at].next - 1))
      ++steps;
    if (steps > longest) longest = steps;
  }
  return longest;
}

// Key sets that put every key into one chain of a table homed by key modulo
// the item count (what field numbers (i+3)*N did), or that share low or high
// bits: the multiplicative hash spreads them all.
TEST(MapIp, NoArithmeticKeySetMakesALongChain) {
  struct Row {
    const char *name;
    int32_t count;
    int64_t first, step;
  };
  const Row rows[] = {
      {"(i+3)*N, N = 100", 100, 300, 100},        {"(i+3)*N, N = 5000", 5000, 15000, 5000},
      {"multiples of 1024", 2000, 1 << 20, 1024}, {"multiples of 2^16", 8000, 1 << 16, 1 << 16},
      {"odd and sparse", 3000, 10001, 7919},      {"negative", 1000, -1, -4096},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<map_item> items;
    for (int32_t i = 0; i < row.count; ++i)
      items.push_back({static_cast<int32_t>(row.first + row.step * i), &tag[i % 64]});
    map_ip *map = _zelM_ip_new(items.data(), row.count);
    EXPECT_EQ(map->dense_size, 0);
    EXPECT_NE(map->shift, 0);  // hashed, not the sorted fallback
    EXPECT_LE(longest_walk(map), 12);
    for (const map_item &item : items) EXPECT_EQ(_zelM_ip_query(map, item.id), item.pointer);
    EXPECT_EQ(_zelM_ip_query(map, static_cast<int32_t>(row.first + 1)), nullptr);
    _zelM_ip_delete(map);
  }
}

// A key set searched out to share one home of the hashed form (which a fixed
// hash cannot prevent) makes the map sorted: lookups bisect instead of
// walking one chain.
TEST(MapIp, KeysCraftedIntoOneHomeGiveTheSortedForm) {
  const std::vector<int32_t> crafted = keys_sharing_a_home(300);
  std::vector<map_item> items;
  for (size_t i = 0; i < crafted.size(); ++i) items.push_back({crafted[i], &tag[i % 64]});
  const int32_t before = _g;
  map_ip *map = _zelM_ip_new(items.data(), static_cast<int32_t>(items.size()));
  EXPECT_EQ(_g, before + 2);  // record and slots
  EXPECT_EQ(map->dense_size, 0);
  EXPECT_EQ(map->shift, 0);
  EXPECT_EQ(map->slot_count, 300);
  for (int64_t i = 1; i < map->slot_count; ++i) EXPECT_LT(map->slots[i - 1].id, map->slots[i].id);
  for (const map_item &item : items) EXPECT_EQ(_zelM_ip_query(map, item.id), item.pointer);
  for (int32_t absent : {0, 1, -1, crafted[0] + 1, INT32_MAX, INT32_MIN})
    EXPECT_EQ(_zelM_ip_query(map, absent), nullptr);
  _zelM_ip_delete(map);
  EXPECT_EQ(_g, before);
}

TEST(MapIp, EmptyAndNullMaps) {
  map_ip *map = _zelM_ip_new(nullptr, 0);
  EXPECT_EQ(_zelM_ip_query(map, 0), nullptr);
  EXPECT_EQ(_zelM_ip_query(map, -1), nullptr);
  EXPECT_EQ(_zelM_ip_query(map, 5), nullptr);
  _zelM_ip_delete(map);
  EXPECT_EQ(_zelM_ip_query(nullptr, 1), nullptr);
  _zelM_ip_delete(nullptr);
}

TEST(MapIp, CombineKeepsBothAndLeavesThemUnchanged) {
  const map_item dense_items[] = {{0, &tag[0]}, {1, &tag[1]}, {1, &tag[2]}};  // 1 twice
  const map_item hashed_items[] = {{100, &tag[3]}, {-7, &tag[4]}};
  const map_item more_dense[] = {{2, &tag[5]}, {3, &tag[6]}};
  map_ip *dense = _zelM_ip_new(dense_items, 3);
  map_ip *hashed = _zelM_ip_new(hashed_items, 2);
  map_ip *other = _zelM_ip_new(more_dense, 2);

  map_ip *mixed = _zelM_ip_combine(dense, hashed);
  EXPECT_EQ(mixed->count, 5);
  EXPECT_NE(mixed->slots, nullptr);  // 100 and -7 force the hashed form
  EXPECT_EQ(_zelM_ip_query(mixed, 0), &tag[0]);
  EXPECT_EQ(_zelM_ip_query(mixed, 1), &tag[1]);
  EXPECT_EQ(_zelM_ip_query(mixed, 100), &tag[3]);
  EXPECT_EQ(_zelM_ip_query(mixed, -7), &tag[4]);
  EXPECT_EQ(_zelM_ip_query(mixed, 2), nullptr);

  // Two direct maps stay direct; the unused row of `dense` (its duplicate)
  // does not erase key 0.
  map_ip *both = _zelM_ip_combine(dense, other);
  EXPECT_EQ(both->slots, nullptr);
  EXPECT_EQ(both->dense_size, 4);
  for (int32_t key = 0; key < 4; ++key) EXPECT_NE(_zelM_ip_query(both, key), nullptr) << key;
  EXPECT_EQ(_zelM_ip_query(both, 0), &tag[0]);
  EXPECT_EQ(_zelM_ip_query(both, 3), &tag[6]);

  // For a key in both, a's entry comes first and wins.
  const map_item override_items[] = {{0, &tag[7]}};
  map_ip *override_map = _zelM_ip_new(override_items, 1);
  map_ip *later = _zelM_ip_combine(dense, override_map);
  EXPECT_EQ(_zelM_ip_query(later, 0), &tag[0]);

  EXPECT_EQ(_zelM_ip_query(dense, 1), &tag[1]);  // inputs unchanged
  EXPECT_EQ(_zelM_ip_query(hashed, 100), &tag[3]);
  EXPECT_EQ(_zelM_ip_query(override_map, 0), &tag[7]);
  for (map_ip *m : {dense, hashed, other, mixed, both, override_map, later}) _zelM_ip_delete(m);
}

// ---- map_sp ----

// Keys grouped by their home slot in a map of `size` slots.
std::map<uint64_t, std::vector<std::string>> keys_by_home(uint64_t size, int n) {
  std::map<uint64_t, std::vector<std::string>> homes;
  for (int i = 0; i < n; ++i) {
    std::string key = named("key", i);
    homes[_zelM_hash(key.c_str()) & (size - 1)].push_back(key);
  }
  return homes;
}

TEST(MapSp, SizeFromTheExpectedCount) {
  struct Row {
    int64_t expected;
    uint64_t size;
  };
  // The smallest power of two whose three quarters (all of 1 and 2) hold
  // the entries expected.
  constexpr Row rows[] = {{-3, 1}, {0, 1}, {1, 1},  {2, 2},   {3, 4},
                          {4, 8},  {6, 8}, {7, 16}, {12, 16}, {1000, 2048}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.expected);
    const int32_t before = _g;
    map_sp *map = _zelM_sp_new(row.expected, nullptr);
    EXPECT_EQ(map->size, row.size);
    EXPECT_EQ(map->count, 0u);
    EXPECT_EQ(map->heap, nullptr);
    EXPECT_EQ(_g, before + 2);
    _zelM_sp_delete(map);  // exactly two blocks
    EXPECT_EQ(_g, before);
  }
}

// Three quarters of a map's slots, all of a map of 1 or 2 slots: the most
// entries it holds before the next insertion grows it.
uint64_t three_quarters(uint64_t size) { return size - size / 4; }

TEST(MapSp, GrowsByDoublingBeforeItIsFull) {
  std::vector<std::string> keys;
  for (int i = 0; i < 300; ++i) keys.push_back(named("field_", i));
  map_sp *map = _zelM_sp_new(0, nullptr);
  const int32_t blocks = _g;
  for (size_t i = 0; i < keys.size(); ++i) {
    _zelM_sp_insert(map, keys[i].c_str(), &keys[i]);
    EXPECT_EQ(map->count, i + 1);
    // The smallest power of two that holds the entries, never more.
    EXPECT_EQ(std::popcount(map->size), 1) << i;
    EXPECT_LE(map->count, three_quarters(map->size)) << i;
    if (map->size > 1) {
      EXPECT_GT(map->count, three_quarters(map->size / 2)) << i;
    }
    EXPECT_EQ(_g, blocks);  // the old slot array is released on each rehash
    // Every key stays findable through every rehash.
    for (size_t j = 0; j <= i; j += 1 + i / 16)
      ASSERT_EQ(_zelM_sp_query(map, keys[j].c_str()), &keys[j]) << i << " " << j;
  }
  EXPECT_EQ(map->size, 512u);
  EXPECT_EQ(_zelM_sp_query(map, "field_300"), nullptr);
  _zelM_sp_delete(map);
}

TEST(MapSp, CollidingKeysSurviveRehashes) {
  // Keys that all share home slot 0 of an 8-slot map (and so of every smaller
  // map), inserted into a map that starts at 1 slot and grows past 8.
  auto homes = keys_by_home(8, 400);
  std::vector<std::string> &same = homes[0];
  ASSERT_GE(same.size(), 12u);
  same.resize(12);
  map_sp *map = _zelM_sp_new(0, nullptr);
  for (size_t i = 0; i < same.size(); ++i) {
    _zelM_sp_insert(map, same[i].c_str(), &same[i]);
    for (size_t j = 0; j <= i; ++j) ASSERT_EQ(_zelM_sp_query(map, same[j].c_str()), &same[j]);
  }
  EXPECT_EQ(map->size, 16u);
  _zelM_sp_delete(map);
}

TEST(MapSp, InsertLinksBehindHomeQueryInsertAppendsAtTheEnd) {
  // Three keys of one home in a 4-slot map, which holds three.
  auto homes = keys_by_home(4, 100);
  const auto it =
      std::find_if(homes.begin(), homes.end(), [](const auto &h) { return h.second.size() >= 3; });
  ASSERT_NE(it, homes.end());
  const uint64_t home = it->first;
  const std::vector<std::string> &k = it->second;
  int v[3];

  map_sp *inserted = _zelM_sp_new(3, nullptr);
  ASSERT_EQ(inserted->size, 4u);
  for (int i = 0; i < 3; ++i) _zelM_sp_insert(inserted, k[i].c_str(), &v[i]);
  // home -> k2 -> k1: each new entry goes directly behind the home slot.
  const map_sp_slot *s = inserted->slots;
  EXPECT_EQ(s[home].key, k[0].c_str());
  const uint64_t second = static_cast<uint64_t>(s[home].next - 1);
  EXPECT_EQ(s[second].key, k[2].c_str());
  const uint64_t third = static_cast<uint64_t>(s[second].next - 1);
  EXPECT_EQ(s[third].key, k[1].c_str());
  EXPECT_EQ(s[third].next, 0);
  EXPECT_EQ(third, (home + 1) & 3);  // linear probing from home
  EXPECT_EQ(second, (home + 2) & 3);

  map_sp *appended = _zelM_sp_new(3, nullptr);
  for (int i = 0; i < 3; ++i) *_zelM_sp_query_insert(appended, k[i].c_str()) = &v[i];
  // home -> k1 -> k2: each new entry is appended at the chain's end.
  s = appended->slots;
  EXPECT_EQ(s[home].key, k[0].c_str());
  const uint64_t a2 = static_cast<uint64_t>(s[home].next - 1);
  EXPECT_EQ(s[a2].key, k[1].c_str());
  const uint64_t a3 = static_cast<uint64_t>(s[a2].next - 1);
  EXPECT_EQ(s[a3].key, k[2].c_str());
  EXPECT_EQ(s[a3].next, 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(_zelM_sp_query(inserted, k[i].c_str()), &v[i]);
    EXPECT_EQ(_zelM_sp_query(appended, k[i].c_str()), &v[i]);
  }
  _zelM_sp_delete(inserted);
  _zelM_sp_delete(appended);
}

TEST(MapSp, QueryInsertCreatesOnceAndGrows) {
  map_sp *map = _zelM_sp_new(0, nullptr);
  void **cell = _zelM_sp_query_insert(map, "alpha");
  EXPECT_EQ(*cell, nullptr);
  EXPECT_EQ(map->count, 1u);
  int value = 0;
  *cell = &value;
  EXPECT_EQ(_zelM_sp_query_insert(map, "alpha"), cell);
  EXPECT_EQ(map->count, 1u);
  EXPECT_EQ(_zelM_sp_query(map, "alpha"), &value);

  std::vector<std::string> keys;
  for (int i = 0; i < 100; ++i) keys.push_back(named("k", i));
  for (int round = 0; round < 2; ++round) {
    for (std::string &key : keys) {
      void **c = _zelM_sp_query_insert(map, key.c_str());
      if (round == 0) {
        EXPECT_EQ(*c, nullptr);
        *c = &key;
      } else {
        EXPECT_EQ(*c, &key);
      }
    }
    EXPECT_EQ(map->count, 101u);  // the second round adds nothing
    EXPECT_EQ(map->size, 256u);   // 101 is more than three quarters of 128
  }
  for (std::string &key : keys) EXPECT_EQ(_zelM_sp_query(map, key.c_str()), &key);
  EXPECT_EQ(_zelM_sp_query(map, "alpha"), &value);
  _zelM_sp_delete(map);
}

TEST(MapSp, QueryInsertIntoAFullMapRehashesFirst) {
  // A full map whose home slot for the new key is taken, and one whose home
  // slot is free but no room is left (impossible: full means no free slot),
  // both end in a rehash.
  map_sp *map = _zelM_sp_new(2, nullptr);
  int v[3];
  *_zelM_sp_query_insert(map, "a") = &v[0];
  *_zelM_sp_query_insert(map, "b") = &v[1];
  ASSERT_EQ(map->count, map->size);
  *_zelM_sp_query_insert(map, "c") = &v[2];
  EXPECT_EQ(map->size, 4u);
  EXPECT_EQ(map->count, 3u);
  EXPECT_EQ(_zelM_sp_query(map, "a"), &v[0]);
  EXPECT_EQ(_zelM_sp_query(map, "b"), &v[1]);
  EXPECT_EQ(_zelM_sp_query(map, "c"), &v[2]);
  _zelM_sp_delete(map);
}

TEST(MapSp, DuplicateInsertAnswersTheFirstOnTheWalk) {
  map_sp *map = _zelM_sp_new(0, nullptr);
  int first = 1, second = 2;
  _zelM_sp_insert(map, "same", &first);
  _zelM_sp_insert(map, "same", &second);
  EXPECT_EQ(map->count, 2u);
  EXPECT_EQ(_zelM_sp_query(map, "same"), &first);
  _zelM_sp_delete(map);
}

TEST(MapSp, KnownHashVariantsAgree) {
  map_sp *map = _zelM_sp_new(0, nullptr);
  int a = 0, b = 0;
  _zelM_sp_insert_hash(map, "one", _zelM_hash("one"), &a);
  _zelM_sp_insert(map, "two", &b);
  EXPECT_EQ(_zelM_sp_query(map, "one"), &a);
  EXPECT_EQ(_zelM_sp_query_hash(map, "two", _zelM_hash("two")), &b);
  EXPECT_EQ(_zelM_sp_query_hash(map, "three", _zelM_hash("three")), nullptr);
  EXPECT_EQ(_zelM_sp_query_hash(nullptr, "one", _zelM_hash("one")), nullptr);
  _zelM_sp_delete(map);
}

TEST(MapSp, NullMapAnswersNull) {
  EXPECT_EQ(_zelM_sp_query(nullptr, "x"), nullptr);
  const char *key = "x";
  EXPECT_EQ(_zelM_sp_next(nullptr, &key), nullptr);
  EXPECT_EQ(key, nullptr);
  _zelM_sp_delete(nullptr);
}

// An arena map lives as long as one message: it is sized for exactly what
// it expects and grows only when no slot is left.
TEST(MapSp, ArenaMapRunsFull) {
  zel_heap *heap = _zelH_new(0);
  for (int64_t expected : {1, 2, 4, 8}) {
    SCOPED_TRACE(expected);
    map_sp *map = _zelM_sp_new(expected, heap);
    EXPECT_EQ(map->size, static_cast<uint64_t>(expected));
    std::vector<std::string> keys;
    for (int64_t i = 0; i <= expected; ++i) keys.push_back(named("e", static_cast<int>(i)));
    for (int64_t i = 0; i < expected; ++i) *_zelM_sp_query_insert(map, keys[i].c_str()) = &keys[i];
    EXPECT_EQ(map->size, static_cast<uint64_t>(expected));  // full, not grown
    _zelM_sp_insert(map, keys.back().c_str(), &keys.back());
    EXPECT_EQ(map->size, static_cast<uint64_t>(2 * expected));
    for (std::string &key : keys) EXPECT_EQ(_zelM_sp_query(map, key.c_str()), &key);
  }
  _zelH_delete(heap);
}

TEST(MapSp, ArenaMapCostsNoCountedBlocks) {
  zel_heap *heap = _zelH_new(0);
  const int32_t before = _g;
  map_sp *map = _zelM_sp_new(2, heap);
  EXPECT_EQ(map->heap, heap);
  std::vector<std::string> keys;
  for (int i = 0; i < 20; ++i) keys.push_back(named("arena", i));
  for (std::string &key : keys) _zelM_sp_insert(map, key.c_str(), &key);
  *_zelM_sp_query_insert(map, "extra") = &keys[0];
  for (std::string &key : keys) EXPECT_EQ(_zelM_sp_query(map, key.c_str()), &key);
  EXPECT_EQ(map->size, 32u);
  _zelM_sp_delete(map);  // ignored for an arena map
  EXPECT_EQ(_zelM_sp_query(map, "arena3"), &keys[3]);
  // Pages for the slot arrays may have been added, but they belong to the
  // arena and go with it.
  _zelH_delete(heap);
  EXPECT_LT(_g, before);
}

struct Visit {
  std::vector<void *> values;
};

void record(void *value, void *ud) { static_cast<Visit *>(ud)->values.push_back(value); }

int plain_calls = 0;
void count_call(void *) { ++plain_calls; }

TEST(MapSp, IterationIsInSlotOrderAndSkipsNullValues) {
  map_sp *map = _zelM_sp_new(8, nullptr);
  int v[4];
  const char *keys[] = {"alpha", "beta", "gamma", "delta"};
  for (int i = 0; i < 3; ++i) _zelM_sp_insert(map, keys[i], &v[i]);
  (void)_zelM_sp_query_insert(map, keys[3]);  // a null-valued entry

  std::vector<void *> in_slot_order;
  for (uint64_t i = 0; i < map->size; ++i)
    if (map->slots[i].value != nullptr) in_slot_order.push_back(map->slots[i].value);
  ASSERT_EQ(in_slot_order.size(), 3u);

  Visit visit;
  _zelM_sp_foreach_ud(map, record, &visit);
  EXPECT_EQ(visit.values, in_slot_order);
  plain_calls = 0;
  _zelM_sp_foreach(map, count_call);
  EXPECT_EQ(plain_calls, 3);

  std::vector<void *> stepped;
  const char *key = nullptr;
  for (void *value = _zelM_sp_next(map, &key); value != nullptr; value = _zelM_sp_next(map, &key)) {
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(_zelM_sp_query(map, key), value);
    EXPECT_STRNE(key, "delta");
    stepped.push_back(value);
  }
  EXPECT_EQ(stepped, in_slot_order);
  EXPECT_EQ(key, nullptr);
  _zelM_sp_delete(map);
}

TEST(MapSp, IterationOfAnEmptyMapEndsAtOnce) {
  map_sp *map = _zelM_sp_new(0, nullptr);
  const char *key = nullptr;
  EXPECT_EQ(_zelM_sp_next(map, &key), nullptr);
  EXPECT_EQ(key, nullptr);
  plain_calls = 0;
  _zelM_sp_foreach(map, count_call);
  EXPECT_EQ(plain_calls, 0);
  _zelM_sp_delete(map);
}

TEST(MapSp, IterationFromAnUnknownKeyEnds) {
  map_sp *map = _zelM_sp_new(0, nullptr);
  int v = 0;
  _zelM_sp_insert(map, "present", &v);
  const char *key = "absent";
  EXPECT_EQ(_zelM_sp_next(map, &key), nullptr);
  EXPECT_EQ(key, nullptr);
  _zelM_sp_delete(map);
}

TEST(MapSp, IterationOrderFollowsRehash) {
  map_sp *map = _zelM_sp_new(0, nullptr);
  std::vector<std::string> keys;
  for (int i = 0; i < 37; ++i) keys.push_back(named("iter", i));
  for (std::string &key : keys) _zelM_sp_insert(map, key.c_str(), &key);
  size_t seen = 0;
  const char *key = nullptr;
  uint64_t last_slot = 0;
  while (void *value = _zelM_sp_next(map, &key)) {
    EXPECT_EQ(static_cast<std::string *>(value)->c_str(), key);
    uint64_t slot = 0;
    while (map->slots[slot].key != key) ++slot;
    if (seen > 0) {
      EXPECT_GT(slot, last_slot);
    }
    last_slot = slot;
    ++seen;
  }
  EXPECT_EQ(seen, keys.size());
  _zelM_sp_delete(map);
}

}  // namespace
