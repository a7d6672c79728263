// A message type's indexes: its fields by name (the address memos in front
// of the name table), the checks of field handles, and the reader's key
// tables.
#include <atomic>
#include <cstring>

#include "alloc.h"
#include "proto.h"
#include "wire_ops.h"

// The two cells of message->wide_memo (which must exist) that a name at
// this address may use: its home, the address's Fibonacci hash (so that the
// literals of one caller, a few bytes apart, spread over the whole table),
// and the cell after it, so that two names sharing a home both stay.
static std::atomic_ref<const field_def *> wide_cell(const message_def *message, const char *name,
                                                    uint64_t second) {
  const auto at = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(name));
  const uint64_t home = (at * 0x9E3779B97F4A7C15ull) >> message->wide_memo_shift;
  const uint64_t mask = ~uint64_t{0} >> message->wide_memo_shift;
  return std::atomic_ref<const field_def *>(message->wide_memo[(home + second) & mask]);
}

// The field a wide memo holds for a name at this address, or null.
static const field_def *wide_hit(const message_def *message, const char *name) {
  for (uint64_t second = 0; second < 2; ++second) {
    const field_def *hit = wide_cell(message, name, second).load(std::memory_order_relaxed);
    if (hit != nullptr && (hit->name == name || _zelM_same_text(hit->name, name))) return hit;
  }
  return nullptr;
}

// Remembers `field` for a name at this address: in its home when that is
// free, else in the cell after it.
static void wide_store(const message_def *message, const char *name, const field_def *field) {
  const bool home_free = wide_cell(message, name, 0).load(std::memory_order_relaxed) == nullptr;
  wide_cell(message, name, home_free ? 0 : 1).store(field, std::memory_order_relaxed);
}

// The field the name index finds for a text of `len` bytes and `hash`,
// or, when an imperfect index does not confirm it, the one by_name finds.
static const field_def *indexed(const message_def *message, const char *name, size_t len,
                                uint64_t hash) {
  if (message->name_index != nullptr) {
    const field_def *cell = message->name_index[_zelP_name_cell(message, hash)];
    if (cell != nullptr && cell->name_hash == hash && cell->name_len == len &&
        _zelM_same_bytes(cell->name, name, len)) {
      return cell;
    }
    // Every name has a cell of its own: this text is none of them.
    if (message->name_perfect) return nullptr;
  }
  return static_cast<const field_def *>(_zelM_sp_query_len(message->by_name, name, len, hash));
}

const field_def *_zelP_find_field_slow(const message_def *message, const char *name) {
  if (message->wide_memo != nullptr) {
    if (const field_def *hit = wide_hit(message, name)) {
      _zelP_memo_cell(message, name).store(hit, std::memory_order_relaxed);
      return hit;
    }
  }
  size_t len;
  const uint64_t hash = _zelM_hash_len(name, &len);
  const field_def *field = indexed(message, name, len, hash);
  if (field != nullptr) {
    _zelP_memo_cell(message, name).store(field, std::memory_order_relaxed);
    if (message->wide_memo != nullptr) wide_store(message, name, field);
  }
  return field;
}

// Sizes the type's wide memo for `count` fields, empty: registration has the
// registry to itself, so no reader holds the old one.
void _zelP_rebuild_wide_memo(message_def *message, int32_t count) {
  _zelM_free(message->wide_memo);
  message->wide_memo = nullptr;
  message->wide_memo_shift = 0;
  if (!ZEL_FAST_PATHS || count <= ZEL_NAME_MEMO) return;
  int32_t bits = 1;
  while ((int64_t{1} << bits) < int64_t{4} * count) ++bits;
  const size_t cells = size_t{1} << bits;
  // NOLINTNEXTLINE(bugprone-sizeof-expression): a table of pointers
  const size_t bytes = sizeof(field_def *) * cells;
  message->wide_memo = static_cast<const field_def **>(_zelM_malloc(bytes));
  for (size_t i = 0; i < cells; ++i) message->wide_memo[i] = nullptr;
  message->wide_memo_shift = 64 - bits;
}

namespace {
// The pilots tried for a bucket: each places the bucket's names anew, so a
// bucket that none parts (names whose hashes are equal) costs this many
// passes over its names, and the whole build stays linear in the names.
constexpr int32_t NAME_PILOTS = 256;

struct name_list {
  const field_def **at;
  int32_t count;
};
void list_name(void *value, void *ud) {
  auto *list = static_cast<name_list *>(ud);
  list->at[list->count++] = static_cast<const field_def *>(value);
}
void count_name(void *, void *ud) { ++*static_cast<int32_t *>(ud); }

// Places the `n` names at `names` (one bucket) with the first pilot that
// gives each a free cell of its own; false (the pilot 0 and each name
// whose cell is free placed) when none does.
bool place_bucket(message_def *message, uint8_t *pilots, uint64_t bucket,
                  const field_def *const *names, int32_t n) {
  const field_def **cells = message->name_index;
  for (int32_t pilot = 0; pilot < NAME_PILOTS; ++pilot) {
    pilots[bucket] = static_cast<uint8_t>(pilot);
    int32_t placed = 0;
    for (; placed < n; ++placed) {
      const field_def *&cell = cells[_zelP_name_cell(message, names[placed]->name_hash)];
      if (cell != nullptr) break;
      cell = names[placed];
    }
    if (placed == n) return true;
    while (placed > 0) cells[_zelP_name_cell(message, names[--placed]->name_hash)] = nullptr;
  }
  pilots[bucket] = 0;
  for (int32_t i = 0; i < n; ++i) {
    const field_def *&cell = cells[_zelP_name_cell(message, names[i]->name_hash)];
    if (cell == nullptr) cell = names[i];
  }
  return false;
}
}  // namespace

void _zelP_index_names(message_def *message) {
  _zelM_free(message->name_index);
  message->name_index = nullptr;
  message->name_pilots = nullptr;
  message->name_perfect = false;
  int32_t count = 0;
  _zelM_sp_foreach_ud(message->by_name, count_name, &count);
  if (!ZEL_FAST_PATHS || count == 0) return;
  // Twice the names' cells, and a bucket per two names (two at least).
  int32_t bits = 1;
  while ((int64_t{1} << bits) < int64_t{2} * count) ++bits;
  const int32_t bucket_bits = bits > 2 ? bits - 2 : 1;
  const size_t cells = size_t{1} << bits;
  const size_t buckets = size_t{1} << bucket_bits;
  // NOLINTNEXTLINE(bugprone-sizeof-expression): a table of pointers
  const size_t cell_bytes = sizeof(field_def *) * cells;
  auto *block = static_cast<char *>(_zelM_malloc(cell_bytes + buckets));
  message->name_index = reinterpret_cast<const field_def **>(block);
  auto *pilots = reinterpret_cast<uint8_t *>(block + cell_bytes);
  message->name_pilots = pilots;
  message->name_shift = 64 - bits;
  message->name_bucket_shift = 64 - bucket_bits;
  for (size_t i = 0; i < cells; ++i) message->name_index[i] = nullptr;
  for (size_t i = 0; i < buckets; ++i) pilots[i] = 0;
  // The names grouped by bucket (a counting sort), the fullest buckets
  // placed first, while most cells are free.
  const auto n = static_cast<size_t>(count);
  // NOLINTNEXTLINE(bugprone-sizeof-expression): tables of pointers
  auto **names = static_cast<const field_def **>(_zelM_malloc(sizeof(field_def *) * n * 2));
  const field_def **grouped = names + n;
  name_list list{names, 0};
  _zelM_sp_foreach_ud(message->by_name, list_name, &list);
  auto *starts = static_cast<int32_t *>(_zelM_malloc(sizeof(int32_t) * (buckets + 1)));
  for (size_t i = 0; i <= buckets; ++i) starts[i] = 0;
  int32_t fullest = 0;
  for (size_t i = 0; i < n; ++i) {
    const int32_t size = ++starts[_zelP_name_bucket(message, names[i]->name_hash) + 1];
    if (size > fullest) fullest = size;
  }
  for (size_t i = 0; i < buckets; ++i) starts[i + 1] += starts[i];
  for (size_t i = 0; i < n; ++i) {
    const uint64_t bucket = _zelP_name_bucket(message, names[i]->name_hash);
    grouped[starts[bucket]++] = names[i];
  }
  // starts[b] is now the end of bucket b, and the start of bucket b + 1.
  // The buckets ordered by their size, fullest first (a counting sort too).
  const auto sizes = static_cast<size_t>(fullest) + 2;
  auto *by_size = static_cast<int32_t *>(_zelM_malloc(sizeof(int32_t) * (sizes + buckets)));
  int32_t *order = by_size + sizes;
  for (size_t i = 0; i < sizes; ++i) by_size[i] = 0;
  const auto size_of = [&](size_t b) { return starts[b] - (b == 0 ? 0 : starts[b - 1]); };
  for (size_t b = 0; b < buckets; ++b) ++by_size[fullest - size_of(b) + 1];
  for (size_t i = 1; i < sizes; ++i) by_size[i] += by_size[i - 1];
  for (size_t b = 0; b < buckets; ++b)
    order[by_size[fullest - size_of(b)]++] = static_cast<int32_t>(b);
  bool perfect = true;
  for (size_t i = 0; i < buckets; ++i) {
    const auto b = static_cast<size_t>(order[i]);
    const int32_t size = size_of(b);
    if (size == 0) break;
    if (!place_bucket(message, pilots, b, grouped + (b == 0 ? 0 : starts[b - 1]), size))
      perfect = false;
  }
  message->name_perfect = perfect;
  _zelM_free(by_size);
  _zelM_free(starts);
  _zelM_free(names);
}

void _zelP_handle_error(const message_def *type, const zel_field *handle) {
  const field_def *field = _zelP_handle_field(handle);
  zel_registry *registry = type->registry;
  if (field == nullptr) return _zelP_set_error(registry, "null field handle");
  const char *text = field->owner->registry == registry ? "field handle of another message type"
                                                        : "field handle of another registry";
  _zelP_set_error_detail(registry, text, "%s: field '%s' of %s used on %s", text, field->name,
                         field->owner->key, type->key);
}

// The reader's op for a value of `field` that came with `wire_type`: a
// singular field of a closed enum takes the store that checks its number.
static uint8_t op_of(const field_def *field, uint32_t wire_type) {
  const auto type = static_cast<uint32_t>(field->type);
  if (type > TYPE_SINT64) return OP_GENERAL;
  const uint8_t op = OPS.at[type][_zelP_is_repeated(field->label) ? 1 : 0][wire_type];
  return op == OP_INT32 && field->closed_enum ? uint8_t{OP_CLOSED_ENUM} : op;
}

// The type's table of fields by number for keys longer than one byte,
// over the numbers up to the largest one its bound admits (see
// message_def::number_fields). Fields are numbered from 1, so a table
// that ends at 15 or below has nothing for a longer key and is not made.
static void index_numbers(message_def *type) {
  _zelM_free(type->number_fields);
  type->number_fields = nullptr;
  type->number_limit = 0;
  const int64_t bound = ZEL_NUMBER_SPREAD * type->field_count + ZEL_NUMBER_BASE;
  int32_t top = 0;  // the largest number within the bound
  for (int32_t i = 0; i < type->field_count; ++i) {
    if (type->sorted_fields[i].id <= bound) top = type->sorted_fields[i].id;
  }
  if (!ZEL_FAST_PATHS || top < 16) return;
  const auto cells = static_cast<size_t>(top) + 1;
  // NOLINTNEXTLINE(bugprone-sizeof-expression): a table of pointers
  auto **table = static_cast<const field_def **>(_zelM_malloc(sizeof(field_def *) * cells));
  for (size_t i = 0; i < cells; ++i) table[i] = nullptr;
  for (int32_t i = 0; i < type->field_count; ++i) {
    const map_item &item = type->sorted_fields[i];
    if (item.id >= 0 && item.id <= top)
      table[item.id] = static_cast<const field_def *>(item.pointer);
  }
  type->number_fields = table;
  type->number_limit = top + 1;
}

void _zelP_index_keys(message_def *type) {
  for (int32_t i = 0; i < type->field_count; ++i) {
    // Fields are owned by their type; sorted_fields holds them as const.
    auto *field = static_cast<field_def *>(const_cast<void *>(type->sorted_fields[i].pointer));
    field->closed_enum =
        field->type == TYPE_ENUM && field->enum_type != nullptr && field->enum_type->closed;
    field->reader_op = OP_GENERAL;
    for (uint8_t wire_type = 0; wire_type < 8; ++wire_type) {
      const uint8_t op = op_of(field, wire_type);
      if (op != OP_GENERAL) {
        field->reader_op = op;  // at most one wire type has a typed store
        field->reader_wire = wire_type;
      }
    }
  }
  index_numbers(type);
  for (int32_t number = 0; number < 16; ++number) {
    const field_def *field = _zelP_field_by_number(type, number);
    type->key_fields[number] = field;
    for (uint32_t wire_type = 0; wire_type < 8; ++wire_type) {
      type->key_ops[static_cast<uint32_t>(number) << 3 | wire_type] =
          field != nullptr ? op_of(field, wire_type) : uint8_t{OP_GENERAL};
    }
  }
}
