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

// One zero-filled block: the header, `count` entries, room for a number ->
// entry table of `direct` numbers.
static zel_pattern *new_block(zel_registry *registry, int32_t count, int32_t direct) {
  const size_t size = sizeof(zel_pattern) + sizeof(pattern_field) * static_cast<size_t>(count) +
                      sizeof(uint16_t) * static_cast<size_t>(direct);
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

static void _pattern_set_default(const pattern_field *entry, uint8_t *record) {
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
    _pattern_set_default(&pattern->fields[i], static_cast<uint8_t *>(record));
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
  entry->store = static_cast<uint8_t>(store_op_of(*entry) + 1);
}

// The slice of the input a length-delimited atom holds.
static zel_slice atom_slice(const uint8_t *input, const wire_atom &atom) {
  return zel_slice{const_cast<char *>(reinterpret_cast<const char *>(input)) + _zelC_start(atom),
                   _zelC_end(atom) - _zelC_start(atom)};
}

// ---- packed runs ----

// The elements of a packed run of a number field appended to the array,
// all put in use at once, decoded as the field's type says: false when the
// run is malformed (the elements before the fault stay).
[[nodiscard]] static bool unpack_run(const uint8_t *run, int32_t size, int32_t field_type,
                                     zel_array *array) {
  const int32_t count = _zelC_packed_count(run, size, field_type);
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
// of single values of the field that follow this one, sized for at once. A
// string, bytes or message field has no packed form, so its atom is always
// one element, even in a packed slot.
[[nodiscard]] static bool store_element(uint8_t *slot, int32_t field_type, const uint8_t *input,
                                        const wire_atom &atom, int32_t more) {
  zel_array array = _zelA_load(slot);
  const bool delimited = _zelC_wiretype(atom) == WIRETYPE_LENGTH_DELIMITED;
  bool stored = true;
  zel_value value{};
  if (_zelV_is_delimited(field_type)) {
    // A number's words are no offsets: nothing is taken from them.
    if (!delimited) return false;
    value.s = atom_slice(input, atom);
  } else if (delimited) {
    const zel_slice run = atom_slice(input, atom);
    const auto *bytes = reinterpret_cast<const uint8_t *>(run.buffer);
    stored = unpack_run(bytes, run.len, field_type, &array);
    more = -1;
  } else {
    _zelV_number_value(_zelV_type_info(field_type).form, atom.low, atom.hi, &value);
  }
  if (more >= 0 && stored) {
    _zelA_reserve(&array, array.count + 1 + more);
    _zelA_push(&array, &value);
  }
  _zelA_store(slot, array);
  return stored;
}

// Stores one atom into its slot by the entry's store op: false when it
// cannot be stored (nothing is written then, but the elements of a packed
// run decoded before its failure). For the numeric field types the wire type
// is not examined beyond refusing a length-delimited atom.
[[nodiscard]] static bool store_atom(uint8_t op, int32_t field_type, const uint8_t *input,
                                     const wire_atom &atom, uint8_t *slot, int32_t more) {
  if (op == STORE_ARRAY) return store_element(slot, field_type, input, atom, more);
  const bool delimited = _zelC_wiretype(atom) == WIRETYPE_LENGTH_DELIMITED;
  if (op == STORE_SLICE) {
    if (delimited) _zelP_store_slot(slot, atom_slice(input, atom));
    return delimited;
  }
  if (delimited || op == STORE_FAIL) return false;
  zel_value value;
  _zelV_number_value(_zelV_type_info(field_type).form, atom.low, atom.hi, &value);
  switch (op) {
    case STORE_DOUBLE:
      _zelP_store_slot(slot, value.real);
      return true;
    case STORE_FLOAT:
      // A float field's single goes in with its own bits.
      if (field_type == TYPE_FLOAT) {
        _zelP_store_slot(slot, atom.low);
      } else {
        _zelP_store_slot(slot, static_cast<float>(value.real));
      }
      return true;
    case STORE_VALUE8:
      std::memcpy(slot, &value, 8);  // the integer or real view
      return true;
    default:
      set_default_v(slot, op, value);  // an integer kind
      return true;
  }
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

// ---- the number -> entry table ----
//
// A compiled pattern holds, after its entries, a table of `direct_count`
// numbers from 0, each the index + 1 of the entry with that number, or 0 for
// none: most fields are found with one load. Numbers past the table, and
// every number of a hand-built pattern (direct_count 0), are bisected.

// The numbers a pattern of `count` entries may index directly: a few per
// entry, so that the table stays small next to the entries whatever the
// numbers are; none when an index would not fit the table's 16 bits.
static int32_t direct_room(int32_t count) { return count < 0xFFFF ? 4 * count + 64 : 0; }

static uint16_t *direct_table(const zel_pattern *pattern) {
  return reinterpret_cast<uint16_t *>(
      const_cast<pattern_field *>(pattern->fields + pattern->count));
}

zel_pattern *_zelP_new_indexed(zel_registry *registry, int32_t count) {
  return new_block(registry, count, direct_room(count));
}

void _zelP_index(zel_pattern *pattern) {
  int32_t top = -1;
  for (int32_t i = 0; i < pattern->count; ++i) {
    top = pattern->fields[i].number > top ? pattern->fields[i].number : top;
  }
  const int32_t room = direct_room(pattern->count);
  pattern->direct_count = top < room ? top + 1 : room;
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
}

// ---- reading the input ----

// _zelV_read, with varints of up to four bytes decoded in place wherever
// four bytes remain, and within the last four bytes of the input too.
[[gnu::always_inline]] static inline int read_varint(const uint8_t *p, int32_t remain,
                                                     uint32_t *low, uint32_t *hi) {
  if (remain >= 4) [[likely]] {
    // Each byte's top bit lands on the next byte's lowest, which the mask
    // clears once that next byte is taken.
    uint32_t v = p[0];
    int n = 1;
    if (v >= 0x80) {
      v = (v & 0x7Fu) | uint32_t{p[1]} << 7;
      n = 2;
      if (p[1] >= 0x80) {
        v = (v & 0x3FFFu) | uint32_t{p[2]} << 14;
        n = 3;
        if (p[2] >= 0x80) {
          v = (v & 0x1FFFFFu) | uint32_t{p[3]} << 21;
          n = 4;
          if (p[3] >= 0x80) return _zelV_read(p, remain, low, hi);
        }
      }
    }
    *low = v;
    *hi = 0;
    return n;
  }
  uint32_t v = 0;
  for (int32_t i = 0; i < remain; ++i) {
    v |= uint32_t{p[i] & 0x7Fu} << (7 * i);
    if (p[i] < 0x80) {
      *low = v;
      *hi = 0;
      return i + 1;
    }
  }
  return 0;  // cut short by the end
}

// Reads the atom at p (p < end) into *atom, offsets counted from `base`: its
// key, then a varint or fixed value, or the start and end of a
// length-delimited content. The position after it, or null when it is
// malformed: a key or length beyond 32 bits or running past the end, a value
// cut short, a group or a wire type that does not exist.
[[gnu::always_inline]] static inline const uint8_t *next_atom(const uint8_t *p, const uint8_t *end,
                                                              const uint8_t *base,
                                                              wire_atom *atom) {
  uint32_t key = *p;
  uint32_t high = 0;
  int n = 1;
  if (key >= 0x80) {
    n = _zelV_read(p, static_cast<int32_t>(end - p), &key, &high);
    if (n == 0 || high != 0) return nullptr;
  }
  p += n;
  atom->wire_id = static_cast<int32_t>(key);
  const auto remain = static_cast<int32_t>(end - p);
  switch (key & 7) {
    case WIRETYPE_VARINT:
      n = read_varint(p, remain, &atom->low, &atom->hi);
      return n != 0 ? p + n : nullptr;
    case WIRETYPE_FIXED64:
      if (remain < 8) return nullptr;
      atom->low = _zelV_load32(p);
      atom->hi = _zelV_load32(p + 4);
      return p + 8;
    case WIRETYPE_FIXED32:
      if (remain < 4) return nullptr;
      atom->low = _zelV_load32(p);
      atom->hi = 0;
      return p + 4;
    case WIRETYPE_LENGTH_DELIMITED: {
      uint32_t len = 0;
      n = read_varint(p, remain, &len, &high);
      if (n == 0 || high != 0 || len > static_cast<uint32_t>(remain - n)) return nullptr;
      atom->low = static_cast<uint32_t>(p + n - base);
      atom->hi = atom->low + len;
      return p + n + len;
    }
    default:
      return nullptr;
  }
}

// How many atoms from p on carry `key`, one after the other: the elements
// still to come of a repeated field's run, for sizing its array once.
static int32_t same_key_run(const uint8_t *p, const uint8_t *end, const uint8_t *base,
                            int32_t key) {
  int32_t n = 0;
  wire_atom atom;
  while (p < end) {
    p = next_atom(p, end, base, &atom);
    if (p == nullptr || atom.wire_id != key) break;
    ++n;
  }
  return n;
}

// ---- one call's state ----

// Seen flags up to this many entries live on the stack; larger patterns take
// one counted block for the call.
constexpr int32_t SEEN_INLINE = 256;
// Bytes of slot copies kept on the stack before the log moves to a block.
constexpr size_t UNDO_INLINE = 1024;

// The bytes of every slot as they were before the call first wrote it, each
// copy followed by its entry's index, so that input found malformed part way
// through leaves the record as it was.
struct undo_log {
  uint8_t *start;
  uint8_t *at;
  uint8_t *end;
  uint8_t inline_room[UNDO_INLINE];
};

struct unpack_call {
  const zel_pattern *pattern;
  const uint16_t *direct;  // the pattern's number -> entry table
  uint32_t direct_count;
  const uint8_t *bytes;  // the input, `end` just past it
  const uint8_t *end;
  uint8_t *record;
  uint8_t *seen;  // one flag per entry, rounded up to 8
  alignas(8) uint8_t seen_inline[SEEN_INLINE];
  undo_log log;
};

// The bytes unpack may write into an entry's slot.
static int32_t slot_room(const pattern_field &entry) {
  switch (entry.ctype) {
    case CTYPE_BOOL:
    case CTYPE_INT8:
      return 1;
    case CTYPE_INT16:
      return 2;
    case CTYPE_INT32:
    case CTYPE_FLOAT:
      return 4;
    case CTYPE_INT64:
    case CTYPE_DOUBLE:
      return 8;
    case CTYPE_ARRAY:
    case CTYPE_PACKED:
      return static_cast<int32_t>(sizeof(zel_array));
    default:  // a slice, also in a slot of a kind that holds no number
      return _zelV_is_delimited(entry.field_type) || entry.ctype == CTYPE_SLICE
                 ? static_cast<int32_t>(sizeof(zel_slice))
                 : 0;
  }
}

[[gnu::noinline]] static void grow_log(undo_log *log, size_t need) {
  const auto used = static_cast<size_t>(log->at - log->start);
  const size_t size = 2 * static_cast<size_t>(log->end - log->start) + need;
  auto *block = static_cast<uint8_t *>(_zelM_malloc(size));
  std::memcpy(block, log->start, used);
  if (log->start != log->inline_room) _zelM_free(log->start);
  log->start = block;
  log->at = block + used;
  log->end = block + size;
}

// Copies the `room` bytes of a slot (see slot_room: 0 or a power of two up
// to 64) with a copy of fixed size.
static void copy_slot(uint8_t *to, const uint8_t *from, int32_t room) {
  if ((room & 64) != 0) std::memcpy(to, from, 64);
  if ((room & 16) != 0) std::memcpy(to, from, 16);
  if ((room & 8) != 0) std::memcpy(to, from, 8);
  if ((room & 4) != 0) std::memcpy(to, from, 4);
  if ((room & 2) != 0) std::memcpy(to, from, 2);
  if ((room & 1) != 0) *to = *from;
}

static void log_slot(undo_log *log, uint32_t index, const uint8_t *slot, int32_t room) {
  const size_t need = static_cast<size_t>(room) + sizeof index;
  if (static_cast<size_t>(log->end - log->at) < need) [[unlikely]]
    grow_log(log, need);
  copy_slot(log->at, slot, room);
  std::memcpy(log->at + room, &index, sizeof index);
  log->at += need;
}

// Puts every slot the call wrote back as it was, latest first (so slots that
// overlap come back right too), closing the arrays it opened on the way.
[[gnu::cold]] static void undo(unpack_call *call) {
  undo_log &log = call->log;
  while (log.at != log.start) {
    uint32_t index = 0;
    log.at -= sizeof index;
    std::memcpy(&index, log.at, sizeof index);
    const pattern_field &entry = call->pattern->fields[index];
    const int32_t room = slot_room(entry);
    log.at -= room;
    uint8_t *slot = call->record + entry.offset;
    if (_zelP_is_array_kind(entry.ctype)) close_array_slot(slot);
    copy_slot(slot, log.at, room);
  }
}

static void open_call(unpack_call *call, const zel_pattern *pattern, const zel_slice &input,
                      uint8_t *record) {
  call->pattern = pattern;
  call->direct = direct_table(pattern);
  call->direct_count = static_cast<uint32_t>(pattern->direct_count);
  call->bytes = reinterpret_cast<const uint8_t *>(input.buffer);
  call->end = call->bytes + input.len;
  call->record = record;
  const auto flags = (static_cast<size_t>(pattern->count) + 7) / 8 * 8;
  call->seen =
      flags <= SEEN_INLINE ? call->seen_inline : static_cast<uint8_t *>(_zelM_malloc(flags));
  for (size_t i = 0; i < flags; i += 8) std::memset(call->seen + i, 0, 8);
  call->log.start = call->log.at = call->log.inline_room;
  call->log.end = call->log.inline_room + UNDO_INLINE;
}

static void close_call(unpack_call *call) {
  if (call->seen != call->seen_inline) _zelM_free(call->seen);
  if (call->log.start != call->log.inline_room) _zelM_free(call->log.start);
}

// The index of the entry with `number`, or -1.
[[gnu::always_inline]] static inline int32_t index_of(const unpack_call *call, uint32_t number) {
  if (number < call->direct_count) return call->direct[number] - 1;
  const pattern_field *entry = find_entry(call->pattern, number);
  return entry != nullptr ? static_cast<int32_t>(entry - call->pattern->fields) : -1;
}

// ---- the decode loop ----

// The first atom of entry `index`: the slot's bytes are logged, an array is
// opened.
static void first_seen(unpack_call *call, int32_t index, uint8_t *slot) {
  const pattern_field &entry = call->pattern->fields[index];
  call->seen[index] = 1;
  log_slot(&call->log, static_cast<uint32_t>(index), slot, slot_room(entry));
  if (_zelP_is_array_kind(entry.ctype)) open_array_slot(slot);
}

[[gnu::cold]] static int32_t malformed(unpack_call *call, int32_t k, const uint8_t *at) {
  undo(call);
  _zelP_error_subject(call->pattern->registry, "Pattern unpack open context error",
                      "atom %d at byte %d cannot be decoded", k,
                      static_cast<int32_t>(at - call->bytes));
  return -(k + 1);
}

// Atom k, at `at`, could not be stored. The input after it is still read
// through: malformed input fails as such wherever the malformed atom lies.
[[gnu::cold]] static int32_t field_failure(unpack_call *call, const pattern_field &entry, int32_t k,
                                           const uint8_t *at, const uint8_t *next) {
  const auto wire_type = static_cast<int32_t>(*at & 7);
  int32_t j = k + 1;
  for (const uint8_t *p = next; p < call->end; ++j) {
    wire_atom skipped;
    const uint8_t *after = next_atom(p, call->end, call->bytes, &skipped);
    if (after == nullptr) return malformed(call, j, p);
    p = after;
  }
  // Release what this call opened, so a failed record needs no closing.
  const zel_pattern *pattern = call->pattern;
  for (int32_t i = 0; i < pattern->count; ++i) {
    if (call->seen[i] != 0 && _zelP_is_array_kind(pattern->fields[i].ctype)) {
      close_array_slot(call->record + pattern->fields[i].offset);
    }
  }
  _zelP_error_subject(pattern->registry, "Pattern unpack field error",
                      "field %d (wire type %d) at byte %d cannot be stored", entry.number,
                      wire_type, static_cast<int32_t>(at - call->bytes));
  return -(k + 1);
}

// Decodes every atom into its entry's slot: 0, or the failure's result.
static int32_t decode_atoms(unpack_call *call) {
  const uint8_t *p = call->bytes;
  int32_t previous_key = -1;
  for (int32_t k = 0; p < call->end; ++k) {
    wire_atom atom;
    const uint8_t *next = next_atom(p, call->end, call->bytes, &atom);
    if (next == nullptr) [[unlikely]]
      return malformed(call, k, p);
    const int32_t index = index_of(call, static_cast<uint32_t>(atom.wire_id) >> 3);
    if (index >= 0) {
      const pattern_field &entry = call->pattern->fields[index];
      uint8_t *slot = call->record + entry.offset;
      if (call->seen[index] == 0) first_seen(call, index, slot);
      const uint8_t op = entry.store != 0 ? entry.store - 1 : store_op_of(entry);
      // The first of a run of single elements (not a packed run) sizes the
      // array for the whole run.
      int32_t more = 0;
      if (op == STORE_ARRAY && atom.wire_id != previous_key &&
          (_zelC_wiretype(atom) != WIRETYPE_LENGTH_DELIMITED ||
           _zelV_is_delimited(entry.field_type))) {
        more = same_key_run(next, call->end, call->bytes, atom.wire_id);
      }
      if (!store_atom(op, entry.field_type, call->bytes, atom, slot, more)) [[unlikely]] {
        return field_failure(call, entry, k, p, next);
      }
    }
    previous_key = atom.wire_id;
    p = next;
  }
  return 0;
}

// Defaults go in after decoding, and only where no atom arrived.
static void default_unseen(const unpack_call *call) {
  const zel_pattern *pattern = call->pattern;
  for (int32_t i = 0; i < pattern->count; ++i) {
    if (call->seen[i] == 0) _pattern_set_default(&pattern->fields[i], call->record);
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
  const int32_t result = decode_atoms(&call);
  if (result == 0) default_unseen(&call);
  close_call(&call);
  return result;
}
