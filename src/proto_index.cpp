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
    if (hit != nullptr && _zelM_same_text(hit->name, name)) return hit;
  }
  return nullptr;
}

// Remembers `field` for a name at this address: in its home when that is
// free, else in the cell after it.
static void wide_store(const message_def *message, const char *name, const field_def *field) {
  const bool home_free = wide_cell(message, name, 0).load(std::memory_order_relaxed) == nullptr;
  wide_cell(message, name, home_free ? 0 : 1).store(field, std::memory_order_relaxed);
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
  const auto *field =
      static_cast<const field_def *>(_zelM_sp_query_len(message->by_name, name, len, hash));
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
  for (int32_t number = 0; number < 16; ++number) {
    const field_def *field = _zelP_field_by_number(type, number);
    type->key_fields[number] = field;
    for (uint32_t wire_type = 0; wire_type < 8; ++wire_type) {
      type->key_ops[static_cast<uint32_t>(number) << 3 | wire_type] =
          field != nullptr ? op_of(field, wire_type) : uint8_t{OP_GENERAL};
    }
  }
}
