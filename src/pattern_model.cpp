// Struct patterns: the pattern model, one counted block of entries and the
// tables unpack finds them by, and the defaults of its slots. Unpack is
// pattern_unpack.cpp, which runs the ops these tables hold.
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "alloc.h"
#include "array.h"
#include "context.h"
#include "pattern.h"
#include "varint.h"

// ---- packed-run decoder ----

int32_t _zelP_unpack_packed(const uint8_t *run, int32_t size, int32_t field_type,
                            zel_array *array) {
  return _zelC_unpack_packed(run, size, field_type, array);
}

// ---- error texts ----

void _zelP_error_subject(zel_registry *registry, const char *text, const char *format, ...) {
  char subject[200];
  va_list args;
  va_start(args, format);
  static_cast<void>(std::vsnprintf(subject, sizeof subject, format, args));
  va_end(args);
  _zelP_set_error_detail(registry, text, "%s: %s", text, subject);
}

// ---- record slots ----

void _zelP_open_array_slot(uint8_t *slot) {
  zel_array array;
  _zelA_open(&array);
  _zelA_store(slot, array);
}

static void close_array_slot(uint8_t *slot) {
  zel_array array = _zelA_load(slot);
  _zelA_close(&array);
  _zelA_store(slot, array);
}

// ---- pattern model and defaults ----

// One zero-filled block: the header, `count` entries, the key paths, room for
// a number -> entry table of `direct` numbers.
static zel_pattern *new_block(zel_registry *registry, int32_t count, int32_t direct) {
  const size_t size = sizeof(zel_pattern) + sizeof(pattern_field) * static_cast<size_t>(count) +
                      sizeof(key_path) * KEY_PATHS + sizeof(uint16_t) * static_cast<size_t>(direct);
  auto *pattern = static_cast<zel_pattern *>(_zelM_malloc(size));
  std::memset(static_cast<void *>(pattern), 0, size);  // every member is plain bytes
  pattern->registry = registry;
  pattern->count = count;
  return pattern;
}

zel_pattern *_zelP_new(zel_registry *registry, int32_t count) {
  return new_block(registry, count, 0);
}

void zel_pattern_delete(zel_pattern *pattern) { _zelM_free(pattern); }

// Writes a default `value` into a slot of kind `ctype`, in the slot's width.
void _zelP_set_default_v(uint8_t *slot, int32_t ctype, const zel_value &value) {
  switch (ctype) {
    case CTYPE_INT32:
      _zelP_store_slot(slot, value.i.low);
      break;
    case CTYPE_INT64:
      _zelP_store_slot(slot, uint64_t{value.i.hi} << 32 | value.i.low);
      break;
    case CTYPE_DOUBLE:
      _zelP_store_slot(slot, value.real);
      break;
    case CTYPE_FLOAT:
      _zelP_store_slot(slot, static_cast<float>(value.real));
      break;
    case CTYPE_BOOL:
      *slot = value.i.low != 0 ? 1 : 0;
      break;
    case CTYPE_INT8:
      *slot = static_cast<uint8_t>(value.i.low);
      break;
    case CTYPE_INT16:
      _zelP_store_slot(slot, static_cast<uint16_t>(value.i.low));
      break;
    case CTYPE_SLICE:
      _zelP_store_slot(slot, value.s);
      break;
    default:
      break;  // arrays are opened by the caller; kinds 0 and 5 hold nothing
  }
}

void _zelP_set_entry_default(const pattern_field *entry, uint8_t *record) {
  uint8_t *slot = record + entry->offset;
  if (_zelP_is_array_kind(entry->ctype)) {
    _zelP_open_array_slot(slot);
  } else if (entry->field_type == TYPE_ENUM) {
    // Only the enum's number counts; its name pointer may be null when the
    // enum type was never registered.
    zel_value number{};
    number.i.low = static_cast<uint32_t>(entry->default_value.e.id);
    _zelP_set_default_v(slot, entry->ctype, number);
  } else {
    _zelP_set_default_v(slot, entry->ctype, entry->default_value);
  }
}

// Stores a misuse text in the pattern's registry, when it has one (a pattern
// built by hand may have none).
static void pattern_error(const zel_pattern *pattern, const char *text) {
  if (pattern->registry != nullptr) _zelP_set_error(pattern->registry, text);
}

void zel_pattern_set_default(const zel_pattern *pattern, void *record) {
  if (pattern == nullptr) return;
  if (record == nullptr) return pattern_error(pattern, "Pattern set_default null record");
  for (int32_t i = 0; i < pattern->count; ++i) {
    _zelP_set_entry_default(&pattern->fields[i], static_cast<uint8_t *>(record));
  }
}

void zel_pattern_close_arrays(const zel_pattern *pattern, void *record) {
  if (pattern == nullptr) return;
  if (record == nullptr) return pattern_error(pattern, "Pattern close_arrays null record");
  for (int32_t i = 0; i < pattern->count; ++i) {
    const pattern_field &entry = pattern->fields[i];
    if (_zelP_is_array_kind(entry.ctype))
      close_array_slot(static_cast<uint8_t *>(record) + entry.offset);
  }
}

// ---- unpack's store ops ----

static constexpr uint8_t store_op(int32_t ctype, int32_t field_type) {
  const field_type_info &info = _zelV_type_info(field_type);
  if (_zelP_is_array_kind(ctype)) return info.view == VIEW_NONE ? STORE_FAIL : STORE_ARRAY;
  if (_zelV_is_delimited(field_type)) return STORE_SLICE;  // whatever the kind
  if (info.view == VIEW_NONE) return STORE_FAIL;           // groups, unknown types
  if (ctype == CTYPE_SLICE) return STORE_VALUE8;
  if (info.view == VIEW_REAL) {
    return ctype == CTYPE_DOUBLE ? STORE_DOUBLE : ctype == CTYPE_FLOAT ? STORE_FLOAT : STORE_FAIL;
  }
  switch (ctype) {
    case CTYPE_INT32:
    case CTYPE_INT64:
    case CTYPE_BOOL:
    case CTYPE_INT8:
    case CTYPE_INT16:
      return static_cast<uint8_t>(ctype);
    default:
      return STORE_FAIL;
  }
}

// Indexed by storage kind (kinds past CTYPE_PACKED read as CTYPE_NONE) and
// descriptor type (types past TYPE_SINT64 read as 0).
constexpr int32_t STORE_KINDS = CTYPE_PACKED + 1;
constexpr auto STORE_OPS = [] {
  struct table {
    uint8_t at[STORE_KINDS][TYPE_SINT64 + 1];
  } t{};
  for (int32_t k = 0; k < STORE_KINDS; ++k) {
    for (int32_t f = 0; f <= TYPE_SINT64; ++f) t.at[k][f] = store_op(k, f);
  }
  return t;
}();
static_assert(STORE_OPS.at[CTYPE_INT32][TYPE_SINT32] == STORE_INT32 &&
              STORE_OPS.at[CTYPE_BOOL][TYPE_DOUBLE] == STORE_FAIL &&
              STORE_OPS.at[CTYPE_NONE][TYPE_STRING] == STORE_SLICE &&
              STORE_OPS.at[CTYPE_SLICE][TYPE_FIXED64] == STORE_VALUE8 &&
              STORE_OPS.at[CTYPE_PACKED][TYPE_GROUP] == STORE_FAIL);

uint8_t _zelP_store_op_of(const pattern_field &entry) {
  const auto kind = static_cast<uint32_t>(entry.ctype) < STORE_KINDS ? entry.ctype : CTYPE_NONE;
  const auto type = static_cast<uint32_t>(entry.field_type) <= TYPE_SINT64 ? entry.field_type : 0;
  return STORE_OPS.at[kind][type];
}

void _zelP_plan_unpack(pattern_field *entry) {
  entry->store = ZEL_FAST_PATHS ? static_cast<uint8_t>(_zelP_store_op_of(*entry) + 1) : 0;
}

// Entry whose number is `number` by bisection over the sorted entries.
const pattern_field *_zelP_find_entry(const zel_pattern *pattern, uint32_t number) {
  int32_t lo = 0;
  int32_t hi = pattern->count;
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    const int32_t at = pattern->fields[mid].number;
    if (static_cast<uint32_t>(at) == number && at >= 0) return &pattern->fields[mid];
    if (at < 0 || number > static_cast<uint32_t>(at)) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return nullptr;
}

// ---- the entry tables ----
//
// Every pattern holds, after its entries, a table indexed by an atom's first
// byte: for the keys of one byte (numbers up to 15) whose wire type is the
// one their entry usually takes, a fused store op and the entry's index, so
// that most atoms are stored with one load and one switch (SLOT_GENERAL sends
// the rest down the general path; a hand-built pattern's table is all
// SLOT_GENERAL). A compiled pattern also holds a table of `direct_count` numbers
// from 0, each the index + 1 of the entry with that number, or 0 for none:
// most other fields are found with one load. Numbers past it, and every
// number of a hand-built pattern (direct_count 0), are bisected.

// The fused op for a varint atom stored by `op` for a number in `form`.
static uint8_t varint_fast_op(uint8_t op, uint8_t form) {
  switch (form) {
    case FORM_ZIGZAG32:
      return op == STORE_INT32 ? SLOT_INT32_ZIGZAG : SLOT_GENERAL;
    case FORM_ZIGZAG64:
      return op == STORE_INT64 ? SLOT_INT64_ZIGZAG : SLOT_GENERAL;
    case FORM_VARINT64:
    case FORM_VARINT32:
    case FORM_ENUM:
    case FORM_INT32:
    case FORM_BOOL:
      break;
    default:
      return SLOT_GENERAL;
  }
  switch (op) {
    case STORE_INT32:
      return SLOT_INT32_VARINT;
    case STORE_INT64:
      return SLOT_INT64_VARINT;
    case STORE_BOOL:
      return SLOT_BOOL;
    default:
      return SLOT_GENERAL;
  }
}

// The fused op that stores an atom of `wire_type` into the entry exactly as
// store_atom would, or SLOT_GENERAL.
static uint8_t fast_op(const pattern_field &entry, uint32_t wire_type) {
  const uint8_t op = _zelP_store_op_of(entry);
  const uint8_t form = _zelV_type_info(entry.field_type).form;
  if (op == STORE_ARRAY && !_zelV_is_delimited(entry.field_type)) {
    // Single values of a number field, each in its type's own wire type (a
    // packed run takes the general path, which checks it whole).
    const auto own = static_cast<uint32_t>(_zelV_type_info(entry.field_type).wire_type);
    return wire_type == own ? SLOT_NUMBERS : SLOT_GENERAL;
  }
  switch (wire_type) {
    case WIRETYPE_VARINT:
      return varint_fast_op(op, form);
    case WIRETYPE_FIXED64:
      if (op == STORE_INT64 && form == FORM_FIXED64) return SLOT_INT64_FIXED;
      return op == STORE_DOUBLE && form == FORM_DOUBLE ? SLOT_DOUBLE : SLOT_GENERAL;
    case WIRETYPE_FIXED32:
      if (op == STORE_INT32 && form == FORM_FIXED32) return SLOT_INT32_FIXED;
      return op == STORE_FLOAT && entry.field_type == TYPE_FLOAT ? SLOT_FLOAT : SLOT_GENERAL;
    case WIRETYPE_LENGTH_DELIMITED:
      if (op == STORE_ARRAY)
        return _zelV_is_delimited(entry.field_type) ? SLOT_SLICES : SLOT_GENERAL;
      return op == STORE_SLICE ? SLOT_SLICE : SLOT_GENERAL;
    default:
      return SLOT_GENERAL;
  }
}

// The numbers a pattern of `count` entries may index directly: a few per
// entry, so that the table stays small next to the entries whatever the
// numbers are; none when an index would not fit the table's 16 bits.
static int32_t direct_room(int32_t count) { return count < 0xFFFF ? 4 * count + 64 : 0; }

static uint16_t *direct_table(const zel_pattern *pattern) {
  return reinterpret_cast<uint16_t *>(_zelP_key_paths(pattern) + KEY_PATHS);
}

zel_pattern *_zelP_new_indexed(zel_registry *registry, int32_t count) {
  return new_block(registry, count, direct_room(count));
}

// Fills the key paths from the number -> entry table, so that a number
// named twice goes where the general path sends it.
static void index_keys(zel_pattern *pattern) {
  key_path *paths = _zelP_key_paths(pattern);
  const uint16_t *table = direct_table(pattern);
  // The table, when there is one, reaches the largest number or at least 64
  // numbers, so every entry of a number up to 15 is in it. A one-byte key
  // of no entry's number is skipped, so it always stores.
  const bool indexed = ZEL_FAST_PATHS && pattern->direct_count > 0;
  for (uint32_t key = 0; key < KEY_PATHS; ++key) {
    paths[key] = key_path{SLOT_GENERAL, 0, key < 0x80 && indexed ? KEY_STORES : KEY_ASKS, 0, 0};
  }
  if (!indexed) return;
  for (int32_t i = 0; i < pattern->count; ++i) {
    // A number named twice goes to the entry the table holds, the one
    // bisection meets.
    const int32_t number = pattern->fields[i].number;
    if (number < 0 || number > 15 || table[number] - 1 != i) continue;
    const pattern_field &entry = pattern->fields[i];
    for (uint32_t wire_type = 0; wire_type < 8; ++wire_type) {
      key_path &path = paths[static_cast<uint32_t>(number) << 3 | wire_type];
      path.stores = _zelP_storable_by_key(entry, wire_type) ? 1 : 0;
      if (i > UINT8_MAX) continue;
      path.op = fast_op(entry, wire_type);
      path.index = static_cast<uint8_t>(i);
      path.offset = entry.offset;
      if (path.op != SLOT_NUMBERS) continue;
      // Stored as the general path stores one element (unsettled).
      path.form = _zelV_raw_form(_zelV_type_info(entry.field_type).form);
      path.stores = KEY_RUN;
    }
  }
}

void _zelP_index(zel_pattern *pattern) {
  int32_t top = -1;
  for (int32_t i = 0; i < pattern->count; ++i) {
    top = pattern->fields[i].number > top ? pattern->fields[i].number : top;
  }
  const int32_t room = direct_room(pattern->count);
  pattern->direct_count = !ZEL_FAST_PATHS ? 0 : top < room ? top + 1 : room;
  uint16_t *table = direct_table(pattern);
  std::memset(table, 0, sizeof(uint16_t) * static_cast<size_t>(pattern->direct_count));
  for (int32_t i = 0; i < pattern->count; ++i) {
    const int32_t number = pattern->fields[i].number;
    if (number < 0 || number >= pattern->direct_count) continue;
    // A number named twice goes to the entry bisection meets, as it would
    // without the table.
    const pattern_field *entry = table[number] == 0
                                     ? &pattern->fields[i]
                                     : _zelP_find_entry(pattern, static_cast<uint32_t>(number));
    table[number] = static_cast<uint16_t>(entry - pattern->fields + 1);
  }
  index_keys(pattern);
}
