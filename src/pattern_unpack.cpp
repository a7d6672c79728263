// Struct patterns: the pattern model and its defaults, and unpack of a
// message straight into a caller's record. Values go through the wire
// layer's scalar codec (varint.h), packed runs through its run decoder.
#include <bit>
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

static void open_array_slot(uint8_t *slot) {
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

// Where an atom whose key is one byte goes (see index_keys): its fused store
// op and its entry, one per first byte of a key.
struct key_path {
  uint8_t op;      // FAST_*, 0 for the general path
  uint8_t index;   // of the entry
  uint8_t stores;  // 1: every well-formed atom with this key is stored or skipped
  int32_t offset;  // of the entry's slot, for the fused op
};
constexpr size_t KEY_PATHS = 256;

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
static void set_default_v(uint8_t *slot, int32_t ctype, const zel_value &value) {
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

static void set_entry_default(const pattern_field *entry, uint8_t *record) {
  uint8_t *slot = record + entry->offset;
  if (_zelP_is_array_kind(entry->ctype)) {
    open_array_slot(slot);
  } else if (entry->field_type == TYPE_ENUM) {
    // Only the enum's number counts; its name pointer may be null when the
    // enum type was never registered.
    zel_value number{};
    number.i.low = static_cast<uint32_t>(entry->default_value.e.id);
    set_default_v(slot, entry->ctype, number);
  } else {
    set_default_v(slot, entry->ctype, entry->default_value);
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
    set_entry_default(&pattern->fields[i], static_cast<uint8_t *>(record));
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

// ---- pattern unpack: storing one atom ----

// What storing an atom does, decided by the entry's storage kind and field
// type (STORE_OPS): a number cut to an integer slot's width, a real in a
// double or float slot, a slice of the input, the value form's first 8 bytes
// (a slice slot of a number field, which only a hand-built pattern holds),
// an array element or packed run, or nothing but failure.
// The integer stores are the integer kinds' own codes, stored by the default
// writer's rule.
enum : uint8_t {
  STORE_FAIL = 0,
  STORE_INT32 = CTYPE_INT32,
  STORE_INT64 = CTYPE_INT64,
  STORE_BOOL = CTYPE_BOOL,
  STORE_INT8 = CTYPE_INT8,
  STORE_INT16 = CTYPE_INT16,
  STORE_DOUBLE = 16,
  STORE_FLOAT,
  STORE_SLICE,
  STORE_VALUE8,
  STORE_ARRAY,
};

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

static uint8_t store_op_of(const pattern_field &entry) {
  const auto kind = static_cast<uint32_t>(entry.ctype) < STORE_KINDS ? entry.ctype : CTYPE_NONE;
  const auto type = static_cast<uint32_t>(entry.field_type) <= TYPE_SINT64 ? entry.field_type : 0;
  return STORE_OPS.at[kind][type];
}

void _zelP_plan_unpack(pattern_field *entry) {
  entry->store = ZEL_FAST_PATHS ? static_cast<uint8_t>(store_op_of(*entry) + 1) : 0;
}

// The slice of the input a length-delimited atom holds.
static zel_slice atom_slice(const uint8_t *input, const wire_atom &atom) {
  return zel_slice{const_cast<char *>(reinterpret_cast<const char *>(input)) + _zelC_start(atom),
                   _zelC_end(atom) - _zelC_start(atom)};
}

// ---- packed runs ----

// The elements of a packed run of a number field appended to the array,
// all put in use at once, decoded as the field's type says: false when the
// run is malformed (the elements before the fault stay). `known` is its
// element count when the check pass counted it, else -1.
[[nodiscard]] static bool unpack_run(const uint8_t *run, int32_t size, int32_t field_type,
                                     zel_array *array, int32_t known) {
  const int32_t count = known >= 0 ? known : _zelC_packed_count(run, size, field_type);
  if (count < 0) return false;
  const int32_t before = array->count;
  const int32_t stored =
      _zelC_packed_values(run, size, field_type, count, _zelA_extend(array, count));
  if (stored == count) return true;
  _zelA_truncate(array, before - 1 - stored);
  return false;
}

// An atom into an array slot, the handle worked on in an aligned copy.
// Either form comes in: a number field sent as a packed run (as proto3
// writers do) gives the run's elements, sized for all of them first, and a
// packed field sent as single values gives each of them; `more` is the count
// of single values of the field that follow this one, sized for at once (for
// a packed run: its element count when known, else -1). A
// string, bytes or message field has no packed form, so its atom is always
// one element, even in a packed slot. With Write false nothing is written
// and the result says whether the atom would be stored.
template <bool Write>
[[nodiscard]] static bool store_element(uint8_t *slot, int32_t field_type, const uint8_t *input,
                                        const wire_atom &atom, int32_t more) {
  const bool delimited = _zelC_wiretype(atom) == WIRETYPE_LENGTH_DELIMITED;
  if (_zelV_is_delimited(field_type)) {
    // A number's words are no offsets: nothing is taken from them.
    if (!delimited) return false;
  } else if (delimited) {
    const zel_slice run = atom_slice(input, atom);
    const auto *bytes = reinterpret_cast<const uint8_t *>(run.buffer);
    if constexpr (!Write) {
      return _zelC_packed_check(bytes, run.len, field_type) >= 0;
    } else {
      zel_array array = _zelA_load(slot);
      const bool stored = unpack_run(bytes, run.len, field_type, &array, more);
      _zelA_store(slot, array);
      return stored;
    }
  }
  if constexpr (Write) {
    zel_value value{};
    if (delimited) {
      value.s = atom_slice(input, atom);
    } else {
      _zelV_number_value(_zelV_raw_form(_zelV_type_info(field_type).form), atom.low, atom.hi,
                         &value);
    }
    zel_array array = _zelA_load(slot);
    _zelA_reserve(&array, array.count + 1 + more);
    _zelA_push(&array, &value);
    _zelA_store(slot, array);
  }
  return true;
}

// Stores one atom into its slot by the entry's store op: false when it
// cannot be stored. With Write false nothing is written: the check pass
// asks it first, so that with Write true it never fails (nor writes a part
// of a value). For the numeric field types the wire type is not examined
// beyond refusing a length-delimited atom and a group.
template <bool Write>
[[nodiscard]] static bool store_atom(uint8_t op, int32_t field_type, const uint8_t *input,
                                     const wire_atom &atom, uint8_t *slot, int32_t more) {
  // A group's words are the offsets of its body, which no slot holds.
  if (_zelC_wiretype(atom) == WIRETYPE_START_GROUP) return false;
  if (op == STORE_ARRAY) return store_element<Write>(slot, field_type, input, atom, more);
  const bool delimited = _zelC_wiretype(atom) == WIRETYPE_LENGTH_DELIMITED;
  if (op == STORE_SLICE) {
    if (Write && delimited) _zelP_store_slot(slot, atom_slice(input, atom));
    return delimited;
  }
  if (delimited || op == STORE_FAIL) return false;
  if constexpr (Write) {
    zel_value value;
    _zelV_number_value(_zelV_raw_form(_zelV_type_info(field_type).form), atom.low, atom.hi, &value);
    switch (op) {
      case STORE_DOUBLE:
        _zelP_store_slot(slot, value.real);
        break;
      case STORE_FLOAT:
        // A float field's single goes in with its own bits.
        if (field_type == TYPE_FLOAT) {
          _zelP_store_slot(slot, atom.low);
        } else {
          _zelP_store_slot(slot, static_cast<float>(value.real));
        }
        break;
      case STORE_VALUE8:
        std::memcpy(slot, &value, 8);  // the integer or real view
        break;
      default:
        set_default_v(slot, op, value);  // an integer kind
        break;
    }
  }
  return true;
}

// Entry whose number is `number` by bisection over the sorted entries.
static const pattern_field *find_entry(const zel_pattern *pattern, uint32_t number) {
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
// that most atoms are stored with one load and one switch (FAST_NONE sends
// the rest down the general path; a hand-built pattern's table is all
// FAST_NONE). A compiled pattern also holds a table of `direct_count` numbers
// from 0, each the index + 1 of the entry with that number, or 0 for none:
// most other fields are found with one load. Numbers past it, and every
// number of a hand-built pattern (direct_count 0), are bisected.

// What storing the value of a one-byte key's atom does, when it is one of the
// common cases of STORE_OPS: the varint's low 32 bits, its 64 bits, its low
// 32 bits as a bool, its zigzag-decoded 32 or 64 bits; the 8 or 4 bytes of a
// fixed value; the slice of a length-delimited content; or the slices of a
// run of such atoms appended to an array.
enum : uint8_t {
  FAST_NONE = 0,
  FAST_INT32,
  FAST_INT64,
  FAST_BOOL,
  FAST_ZIGZAG32,
  FAST_ZIGZAG64,
  FAST_FIXED64,
  FAST_FIXED32,
  FAST_SLICE,
  FAST_RUN,
};

// The fused op for a varint atom stored by `op` for a number in `form`.
static uint8_t varint_fast_op(uint8_t op, uint8_t form) {
  switch (form) {
    case FORM_ZIGZAG32:
      return op == STORE_INT32 ? FAST_ZIGZAG32 : FAST_NONE;
    case FORM_ZIGZAG64:
      return op == STORE_INT64 ? FAST_ZIGZAG64 : FAST_NONE;
    case FORM_VARINT64:
    case FORM_VARINT32:
    case FORM_ENUM:
    case FORM_INT32:
    case FORM_BOOL:
      break;
    default:
      return FAST_NONE;
  }
  switch (op) {
    case STORE_INT32:
      return FAST_INT32;
    case STORE_INT64:
      return FAST_INT64;
    case STORE_BOOL:
      return FAST_BOOL;
    default:
      return FAST_NONE;
  }
}

// The fused op that stores an atom of `wire_type` into the entry exactly as
// store_atom would, or FAST_NONE.
static uint8_t fast_op(const pattern_field &entry, uint32_t wire_type) {
  const uint8_t op = store_op_of(entry);
  const uint8_t form = _zelV_type_info(entry.field_type).form;
  switch (wire_type) {
    case WIRETYPE_VARINT:
      return varint_fast_op(op, form);
    case WIRETYPE_FIXED64: {
      const bool raw = (op == STORE_INT64 && form == FORM_FIXED64) ||
                       (op == STORE_DOUBLE && form == FORM_DOUBLE);
      return raw ? FAST_FIXED64 : FAST_NONE;
    }
    case WIRETYPE_FIXED32: {
      const bool raw = (op == STORE_INT32 && form == FORM_FIXED32) ||
                       (op == STORE_FLOAT && entry.field_type == TYPE_FLOAT);
      return raw ? FAST_FIXED32 : FAST_NONE;
    }
    case WIRETYPE_LENGTH_DELIMITED:
      if (op == STORE_ARRAY) return _zelV_is_delimited(entry.field_type) ? FAST_RUN : FAST_NONE;
      return op == STORE_SLICE ? FAST_SLICE : FAST_NONE;
    default:
      return FAST_NONE;
  }
}

// True when every well-formed atom of `wire_type` is stored into the entry
// whatever its content, so that the check pass need not look: all but a
// packed run into a number array (which may be malformed inside) and the
// atoms its store op refuses.
static bool storable_by_key(const pattern_field &entry, uint32_t wire_type) {
  const uint8_t op = entry.store != 0 ? static_cast<uint8_t>(entry.store - 1) : store_op_of(entry);
  if (wire_type == WIRETYPE_LENGTH_DELIMITED && op == STORE_ARRAY &&
      !_zelV_is_delimited(entry.field_type)) {
    return false;
  }
  const wire_atom atom{static_cast<int32_t>(wire_type), 0, 0};
  return store_atom<false>(op, entry.field_type, nullptr, atom, nullptr, 0);
}

// The numbers a pattern of `count` entries may index directly: a few per
// entry, so that the table stays small next to the entries whatever the
// numbers are; none when an index would not fit the table's 16 bits.
static int32_t direct_room(int32_t count) { return count < 0xFFFF ? 4 * count + 64 : 0; }

static key_path *key_paths(const zel_pattern *pattern) {
  return reinterpret_cast<key_path *>(
      const_cast<pattern_field *>(pattern->fields + pattern->count));
}

static uint16_t *direct_table(const zel_pattern *pattern) {
  return reinterpret_cast<uint16_t *>(key_paths(pattern) + KEY_PATHS);
}

zel_pattern *_zelP_new_indexed(zel_registry *registry, int32_t count) {
  return new_block(registry, count, direct_room(count));
}

// Fills the key paths from the number -> entry table, so that a number
// named twice goes where the general path sends it.
static void index_keys(zel_pattern *pattern) {
  key_path *paths = key_paths(pattern);
  const uint16_t *table = direct_table(pattern);
  // The table, when there is one, reaches the largest number or at least 64
  // numbers, so every entry of a number up to 15 is in it. A one-byte key
  // of no entry's number is skipped, so it always stores.
  const bool indexed = ZEL_FAST_PATHS && pattern->direct_count > 0;
  for (uint32_t key = 0; key < KEY_PATHS; ++key) {
    paths[key] = key_path{FAST_NONE, 0, key < 0x80 && indexed ? uint8_t{1} : uint8_t{0}, 0};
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
      path.stores = storable_by_key(entry, wire_type) ? 1 : 0;
      if (i > UINT8_MAX) continue;
      path.op = fast_op(entry, wire_type);
      path.index = static_cast<uint8_t>(i);
      path.offset = entry.offset;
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
                                     : find_entry(pattern, static_cast<uint32_t>(number));
    table[number] = static_cast<uint16_t>(entry - pattern->fields + 1);
  }
  index_keys(pattern);
}

// ---- reading the input ----
//
// The check pass reads every atom with the checked atom reader (context.h);
// the store pass reads the same bytes again with its unchecked twin, which
// tests no bound because the checked one passed them.

// How many atoms from p on carry `key`, one after the other: the elements
// still to come of a repeated field's run, for sizing its array once.
static int32_t same_key_run(const uint8_t *p, const uint8_t *end, const uint8_t *base,
                            int32_t key) {
  int32_t n = 0;
  wire_atom atom;
  while (p < end) {
    p = _zelC_atom<false>(p, end, base, &atom);
    if (atom.wire_id != key) break;
    ++n;
  }
  return n;
}

// ---- one call's state ----

// Seen flags up to this many entries live on the stack; larger patterns take
// one counted block for the call.
constexpr int32_t SEEN_INLINE = 256;
// Eight seen flags all set, read as one word.
constexpr uint64_t ALL_SEEN = 0x0101010101010101u;
// The last eight flags of a call whose entry count leaves `r` of them to
// entries (none: all eight are entries'): r clear, the rest set.
constexpr uint8_t LAST_FLAGS[8][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 1, 1, 1, 1, 1, 1}, {0, 0, 1, 1, 1, 1, 1, 1},
    {0, 0, 0, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 1, 1, 1},
    {0, 0, 0, 0, 0, 0, 1, 1}, {0, 0, 0, 0, 0, 0, 0, 1},
};

constexpr int32_t RUN_COUNTS = 8;

struct unpack_call {
  const zel_pattern *pattern;
  const key_path *keys;    // the pattern's one-byte key table
  const uint16_t *direct;  // the pattern's number -> entry table, after it
  uint32_t direct_count;
  const uint8_t *bytes;  // the input, `end` just past it
  const uint8_t *end;
  uint8_t *record;
  uint8_t *seen;  // one flag per entry, then set ones up to a multiple of 8
  // The element counts of the first RUN_COUNTS packed runs of number fields
  // in input order, as the check pass found them, for the store pass, which
  // meets the same runs in the same order.
  int32_t run_counts[RUN_COUNTS];
  int32_t runs_checked;
  int32_t runs_stored;
  alignas(8) uint8_t seen_inline[SEEN_INLINE];
};

static void open_call(unpack_call *call, const zel_pattern *pattern, const zel_slice &input,
                      uint8_t *record) {
  call->pattern = pattern;
  call->keys = key_paths(pattern);
  call->direct = reinterpret_cast<const uint16_t *>(call->keys + KEY_PATHS);
  call->direct_count = static_cast<uint32_t>(pattern->direct_count);
  call->bytes = reinterpret_cast<const uint8_t *>(input.buffer);
  call->end = call->bytes + input.len;
  call->record = record;
  call->runs_checked = 0;
  call->runs_stored = 0;
  const auto count = static_cast<size_t>(pattern->count);
  const size_t flags = (count + 7) / 8 * 8;
  call->seen =
      flags <= SEEN_INLINE ? call->seen_inline : static_cast<uint8_t *>(_zelM_malloc(flags));
  for (size_t i = 0; i + 8 < flags; i += 8) std::memset(call->seen + i, 0, 8);
  // The flags past the entries read as seen, so that a word of flags tells
  // at once that no default is due (default_unseen).
  if (flags != 0) std::memcpy(call->seen + flags - 8, LAST_FLAGS[count % 8], 8);
}

static void close_call(unpack_call *call) {
  if (call->seen != call->seen_inline) _zelM_free(call->seen);
}

// The index of the entry with `number`, or -1.
[[gnu::always_inline]] static inline int32_t index_of(const unpack_call *call, uint32_t number) {
  if (number < call->direct_count) return call->direct[number] - 1;
  const pattern_field *entry = find_entry(call->pattern, number);
  return entry != nullptr ? static_cast<int32_t>(entry - call->pattern->fields) : -1;
}

// ---- checking the input ----

// The store op of an entry: planned by the compiler, else decided here.
static uint8_t op_of(const pattern_field &entry) {
  return entry.store != 0 ? static_cast<uint8_t>(entry.store - 1) : store_op_of(entry);
}

[[gnu::cold]] static int32_t malformed(const zel_pattern *pattern, const uint8_t *bytes, int32_t k,
                                       const uint8_t *at) {
  _zelP_error_subject(pattern->registry, "Pattern unpack open context error",
                      "atom %d at byte %d cannot be decoded", k, static_cast<int32_t>(at - bytes));
  return -(k + 1);
}

// The number of atoms of checked input before `at`.
static int32_t atoms_before(const unpack_call *call, const uint8_t *at) {
  int32_t k = 0;
  wire_atom atom;
  for (const uint8_t *p = call->bytes; p < at; ++k)
    p = _zelC_atom<false>(p, at, call->bytes, &atom);
  return k;
}

// True for an atom that an array slot of a number field takes as a packed
// run.
static bool number_run(uint8_t op, const pattern_field &entry, const wire_atom &atom) {
  return op == STORE_ARRAY && _zelC_wiretype(atom) == WIRETYPE_LENGTH_DELIMITED &&
         !_zelV_is_delimited(entry.field_type);
}

// The entry that takes `atom` but cannot store it, or -1. A packed run's
// element count is kept for the store pass.
static int32_t refusing_entry(unpack_call *call, const wire_atom &atom) {
  const int32_t i = index_of(call, static_cast<uint32_t>(atom.wire_id) >> 3);
  if (i < 0) return -1;
  const pattern_field &entry = call->pattern->fields[i];
  const uint8_t op = op_of(entry);
  if (number_run(op, entry, atom)) {
    const zel_slice run = atom_slice(call->bytes, atom);
    const int32_t count = _zelC_packed_check(reinterpret_cast<const uint8_t *>(run.buffer), run.len,
                                             entry.field_type);
    if (count < 0) return i;
    if (call->runs_checked < RUN_COUNTS) call->run_counts[call->runs_checked] = count;
    ++call->runs_checked;
    return -1;
  }
  return store_atom<false>(op, entry.field_type, call->bytes, atom, nullptr, 0) ? -1 : i;
}

// The input up to `at` is well formed and the atom at `at` cannot be stored
// by entry `index`: the result is the first malformed atom after it, if any
// (its text names the input, not the record), else this field's failure.
[[gnu::cold]] static int32_t unstorable(const unpack_call *call, const uint8_t *at, int32_t index) {
  const int32_t k = atoms_before(call, at);
  wire_atom atom;
  const uint8_t *p = at;
  for (int32_t j = k; p < call->end; ++j) {
    const uint8_t *next = _zelC_atom(p, call->end, call->bytes, &atom);
    if (next == nullptr) return malformed(call->pattern, call->bytes, j, p);
    p = next;
  }
  _zelP_error_subject(call->pattern->registry, "Pattern unpack field error",
                      "field %d (wire type %d) at byte %d cannot be stored",
                      call->pattern->fields[index].number, static_cast<int32_t>(*at & 7),
                      static_cast<int32_t>(at - call->bytes));
  return -(k + 1);
}

// Every atom of the input is read and checked before anything is stored, so
// that a failing unpack leaves the record untouched: each must be well
// formed, and each that an entry takes must be storable in its slot. 0, or
// the failure's result with its text set.
static int32_t check_atoms(unpack_call *call) {
  const key_path *const keys = call->keys;
  const uint8_t *const end = call->end;
  const uint8_t *p = call->bytes;
  while (p < end) {
    wire_atom atom;
    const uint8_t *next;
    // Most one-byte keys always store, and their atom's words are not kept;
    // the others ask their entry's op.
    if (keys[*p].stores != 0) [[likely]] {
      next = _zelC_atom(p, end, call->bytes, &atom);
    } else {
      next = _zelC_atom(p, end, call->bytes, &atom);
      const int32_t i = next != nullptr ? refusing_entry(call, atom) : -1;
      if (i >= 0) [[unlikely]]
        return unstorable(call, p, i);
    }
    if (next == nullptr) [[unlikely]]
      return malformed(call->pattern, call->bytes, atoms_before(call, p), p);
    p = next;
  }
  return 0;
}

// ---- the decode loop ----

// Stores the value at p (just past its one-byte key) by the fused op; the
// position after it. The input has passed the check.
[[gnu::always_inline]] static inline const uint8_t *store_fast(uint8_t op, const uint8_t *p,
                                                               const uint8_t *end, uint8_t *slot) {
  // Written by every read before any use; left unset so that no stores to
  // clear them sit on the hot path.
  uint32_t low;
  uint32_t hi;
  switch (op) {
    case FAST_INT32:
      p = _zelC_varint<false>(p, end, &low, &hi);
      _zelP_store_slot(slot, low);
      return p;
    case FAST_INT64:
      p = _zelC_varint<false>(p, end, &low, &hi);
      _zelP_store_slot(slot, uint64_t{hi} << 32 | low);
      return p;
    case FAST_BOOL:
      p = _zelC_varint<false>(p, end, &low, &hi);
      *slot = low != 0 ? 1 : 0;
      return p;
    case FAST_ZIGZAG32:
      p = _zelC_varint<false>(p, end, &low, &hi);
      _zelV_dezigzag32(&low, &hi);
      _zelP_store_slot(slot, low);
      return p;
    case FAST_ZIGZAG64:
      p = _zelC_varint<false>(p, end, &low, &hi);
      _zelV_dezigzag64(&low, &hi);
      _zelP_store_slot(slot, uint64_t{hi} << 32 | low);
      return p;
    case FAST_FIXED64:
      p = _zelC_fixed<8, false>(p, end, &low, &hi);
      _zelP_store_slot(slot, uint64_t{hi} << 32 | low);
      return p;
    case FAST_FIXED32:
      p = _zelC_fixed<4, false>(p, end, &low, &hi);
      _zelP_store_slot(slot, low);
      return p;
    default: {  // FAST_SLICE
      int32_t n = 0;
      p = _zelC_length<false>(p, end, &n);
      _zelP_store_slot(slot, zel_slice{const_cast<char *>(reinterpret_cast<const char *>(p)), n});
      return p + n;
    }
  }
}

// Appends to the array slot the slices of the run of length-delimited atoms
// from p on whose key is the one byte at p, sized once for the whole run as
// the general path sizes it; the position after the run. The input has passed the check.
[[gnu::noinline]] static const uint8_t *store_run(const uint8_t *p, const uint8_t *end,
                                                  uint8_t *slot) {
  const uint8_t key = *p;
  int32_t len = 0;
  int32_t n = 0;
  for (const uint8_t *q = p; q < end && *q == key; ++n) {
    q = _zelC_length<false>(q + 1, end, &len);
    q += len;
  }
  zel_array array = _zelA_load(slot);
  _zelA_reserve(&array, array.count + n);
  for (int32_t i = 0; i < n; ++i) {
    p = _zelC_length<false>(p + 1, end, &len);
    zel_value value{};
    value.s = zel_slice{const_cast<char *>(reinterpret_cast<const char *>(p)), len};
    _zelA_push(&array, &value);
    p += len;
  }
  _zelA_store(slot, array);
  return p;
}

// Stores the atom at p (of checked input) by the general path, the key of
// the atom before it being `previous_key` (-1 for none): the position after
// it, with its key in *key.
[[gnu::noinline]] static const uint8_t *store_general(unpack_call *call, const uint8_t *p,
                                                      int32_t previous_key, int32_t *key) {
  wire_atom atom;
  const uint8_t *next = _zelC_atom<false>(p, call->end, call->bytes, &atom);
  *key = atom.wire_id;
  const int32_t i = index_of(call, static_cast<uint32_t>(atom.wire_id) >> 3);
  if (i < 0) return next;
  const pattern_field &entry = call->pattern->fields[i];
  uint8_t *slot = call->record + entry.offset;
  if (call->seen[i] == 0) {
    call->seen[i] = 1;
    if (_zelP_is_array_kind(entry.ctype)) open_array_slot(slot);
  }
  const uint8_t op = op_of(entry);
  // A packed run takes the count the check pass found; the first of a run
  // of single elements sizes the array for the whole run.
  int32_t more = 0;
  if (number_run(op, entry, atom)) {
    const int32_t run = call->runs_stored++;
    more = run < RUN_COUNTS ? call->run_counts[run] : -1;
  } else if (op == STORE_ARRAY && atom.wire_id != previous_key) {
    more = same_key_run(next, call->end, call->bytes, atom.wire_id);
  }
  const bool stored = store_atom<true>(op, entry.field_type, call->bytes, atom, slot, more);
  ZEL_ASSERT(stored);  // the check pass said so
  static_cast<void>(stored);
  return next;
}

// The Debug cross-check of a fused store against the general path: the
// general reader's atom at p ends where the fused store ended.
[[maybe_unused]] static bool ends_as_general(const unpack_call *call, const uint8_t *p,
                                             const uint8_t *next) {
  wire_atom atom;
  return _zelC_atom(p, call->end, call->bytes, &atom) == next;
}

// Decodes every atom of checked input into its entry's slot. An atom whose
// key path has a fused op takes it (only a run opens an array); every other
// goes down the general path.
static void decode_atoms(unpack_call *call) {
  // Locals, not members: the stores into slots may alias any byte.
  const key_path *const keys = call->keys;
  uint8_t *const record = call->record;
  uint8_t *const seen = call->seen;
  const uint8_t *const end = call->end;
  const uint8_t *p = call->bytes;
  int32_t previous_key = -1;
  while (p < end) {
    const uint8_t first = *p;
    const key_path path = keys[first];
    if (path.op != FAST_NONE) {
      uint8_t *slot = record + path.offset;
      previous_key = first;
      if (path.op == FAST_RUN) {
        if (seen[path.index] == 0) open_array_slot(slot);
        seen[path.index] = 1;
        p = store_run(p, end, slot);
        continue;
      }
      seen[path.index] = 1;
      const uint8_t *next = store_fast(path.op, p + 1, end, slot);
      ZEL_ASSERT(ends_as_general(call, p, next));
      p = next;
      continue;
    }
    int32_t key = 0;
    p = store_general(call, p, previous_key, &key);
    previous_key = key;
  }
}

// Defaults go in after decoding, and only where no atom arrived.
static void default_unseen(const unpack_call *call) {
  const zel_pattern *pattern = call->pattern;
  for (int32_t i = 0; i < pattern->count; i += 8) {
    uint64_t word = 0;
    std::memcpy(&word, call->seen + i, sizeof word);
    if (word == ALL_SEEN) continue;
    const int32_t stop = pattern->count - i < 8 ? pattern->count : i + 8;
    for (int32_t j = i; j < stop; ++j) {
      if (call->seen[j] == 0) set_entry_default(&pattern->fields[j], call->record);
    }
  }
}

// The text of an unpack refused before it began: a null pattern, input or
// record.
[[gnu::cold]] static int32_t unpack_misuse(const zel_pattern *pattern, const zel_slice *input) {
  if (pattern == nullptr) return -1;
  if (input == nullptr) return _zelP_error(pattern->registry, "Pattern unpack null input", -1);
  return _zelP_error(pattern->registry, "Pattern unpack null record", -1);
}

int32_t zel_pattern_unpack(const zel_pattern *pattern, const zel_slice *input, void *record) {
  if (pattern == nullptr || input == nullptr || record == nullptr) [[unlikely]] {
    return unpack_misuse(pattern, input);
  }
  if (input->len == 0) {
    zel_pattern_set_default(pattern, record);
    return 0;
  }
  if (input->len < 0 || input->buffer == nullptr) [[unlikely]] {
    return _zelP_error(pattern->registry, "Pattern unpack open context error", -1);
  }
  unpack_call call;
  open_call(&call, pattern, *input, static_cast<uint8_t *>(record));
  const int32_t result = check_atoms(&call);
  if (result == 0) [[likely]] {
    decode_atoms(&call);
    default_unseen(&call);
  }
  close_call(&call);
  return result;
}
