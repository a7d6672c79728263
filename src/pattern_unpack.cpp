// Struct patterns: unpack of a message straight into a caller's record.
// Values go through the wire layer's scalar codec (varint.h), packed runs
// through its run decoder; the pattern's tables come from pattern_model.cpp.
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

// ---- pattern unpack: storing one atom ----

// The slice of the input a length-delimited atom holds.
static zel_slice atom_slice(const uint8_t *input, const wire_atom &atom) {
  return zel_slice{const_cast<char *>(reinterpret_cast<const char *>(input)) + _zelC_start(atom),
                   _zelC_end(atom) - _zelC_start(atom)};
}

// ---- packed runs ----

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
      const bool stored = _zelP_unpack_run(bytes, run.len, field_type, &array, more);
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
        _zelP_set_default_v(slot, op, value);  // an integer kind
        break;
    }
  }
  return true;
}

// True when every well-formed atom of `wire_type` is stored into the entry
// whatever its content, so that the check pass need not look: all but a
// packed run into a number array (which may be malformed inside) and the
// atoms its store op refuses.
bool _zelP_storable_by_key(const pattern_field &entry, uint32_t wire_type) {
  const uint8_t op =
      entry.store != 0 ? static_cast<uint8_t>(entry.store - 1) : _zelP_store_op_of(entry);
  if (wire_type == WIRETYPE_LENGTH_DELIMITED && op == STORE_ARRAY &&
      !_zelV_is_delimited(entry.field_type)) {
    return false;
  }
  const wire_atom atom{static_cast<int32_t>(wire_type), 0, 0};
  return store_atom<false>(op, entry.field_type, nullptr, atom, nullptr, 0);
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
  call->keys = _zelP_key_paths(pattern);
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
  const pattern_field *entry = _zelP_find_entry(call->pattern, number);
  return entry != nullptr ? static_cast<int32_t>(entry - call->pattern->fields) : -1;
}

// ---- checking the input ----

// The store op of an entry: planned by the compiler, else decided here.
static uint8_t op_of(const pattern_field &entry) {
  return entry.store != 0 ? static_cast<uint8_t>(entry.store - 1) : _zelP_store_op_of(entry);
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

// Checks the atom at p whose one-byte key is not known to always store: a
// run of a number array's single values is checked whole; any other atom
// asks its entry's op. The position after it, or null with *result set to
// the failure's result. Out of line, so that the loop over the keys that
// always store keeps its registers.
[[gnu::noinline]] static const uint8_t *check_asked(unpack_call *call, const uint8_t *p,
                                                    int32_t *result) {
  const uint8_t *const end = call->end;
  if (call->keys[*p].stores == KEY_RUN) {
    const uint8_t *at = p;
    const uint8_t *next = _zelP_check_numbers(p, end, &at);
    if (next == nullptr) [[unlikely]]
      *result = malformed(call->pattern, call->bytes, atoms_before(call, at), at);
    return next;
  }
  wire_atom atom;
  const uint8_t *next = _zelC_atom(p, end, call->bytes, &atom);
  if (next == nullptr) [[unlikely]] {
    *result = malformed(call->pattern, call->bytes, atoms_before(call, p), p);
    return nullptr;
  }
  const int32_t i = refusing_entry(call, atom);
  if (i >= 0) [[unlikely]] {
    *result = unstorable(call, p, i);
    return nullptr;
  }
  return next;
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
    // Most one-byte keys always store, and their atom's words are not kept;
    // the others are checked out of line.
    if (keys[*p].stores == KEY_STORES) [[likely]] {
      wire_atom atom;
      const uint8_t *next = _zelC_atom(p, end, call->bytes, &atom);
      if (next == nullptr) [[unlikely]]
        return malformed(call->pattern, call->bytes, atoms_before(call, p), p);
      p = next;
    } else {
      int32_t result = 0;
      const uint8_t *next = check_asked(call, p, &result);
      if (next == nullptr) [[unlikely]]
        return result;
      p = next;
    }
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
    case SLOT_INT32_VARINT:
      p = _zelC_varint<false>(p, end, &low, &hi);
      _zelP_store_slot(slot, low);
      return p;
    case SLOT_INT64_VARINT:
      p = _zelC_varint<false>(p, end, &low, &hi);
      _zelP_store_slot(slot, uint64_t{hi} << 32 | low);
      return p;
    case SLOT_BOOL:
      p = _zelC_varint<false>(p, end, &low, &hi);
      *slot = low != 0 ? 1 : 0;
      return p;
    case SLOT_INT32_ZIGZAG:
      p = _zelC_varint<false>(p, end, &low, &hi);
      _zelV_dezigzag32(&low, &hi);
      _zelP_store_slot(slot, low);
      return p;
    case SLOT_INT64_ZIGZAG:
      p = _zelC_varint<false>(p, end, &low, &hi);
      _zelV_dezigzag64(&low, &hi);
      _zelP_store_slot(slot, uint64_t{hi} << 32 | low);
      return p;
    case SLOT_INT64_FIXED:
    case SLOT_DOUBLE:
      p = _zelC_fixed<8, false>(p, end, &low, &hi);
      _zelP_store_slot(slot, uint64_t{hi} << 32 | low);
      return p;
    case SLOT_INT32_FIXED:
    case SLOT_FLOAT:
      p = _zelC_fixed<4, false>(p, end, &low, &hi);
      _zelP_store_slot(slot, low);
      return p;
    default: {  // SLOT_SLICE
      int32_t n = 0;
      p = _zelC_length<false>(p, end, &n);
      _zelP_store_slot(slot, zel_slice{const_cast<char *>(reinterpret_cast<const char *>(p)), n});
      return p + n;
    }
  }
}

// The Debug cross-check of a fused run against the general path: the
// general reader's atoms from p on whose key is the one byte at p end where
// the run ended (an over-long form of the same key is not of the run).
[[maybe_unused]] static bool run_ends_as_general(const unpack_call *call, const uint8_t *p,
                                                 const uint8_t *next) {
  const int32_t key = *p;
  wire_atom atom;
  while (p < call->end && *p == key) {
    const uint8_t *after = _zelC_atom(p, call->end, call->bytes, &atom);
    if (after == nullptr || atom.wire_id != key) break;
    p = after;
  }
  return p == next;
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
    if (_zelP_is_array_kind(entry.ctype)) _zelP_open_array_slot(slot);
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
    if (path.op != SLOT_GENERAL) {
      uint8_t *slot = record + path.offset;
      previous_key = first;
      if (path.op >= SLOT_NUMBERS) {
        // A run: SLOT_NUMBERS or SLOT_SLICES, the two ops of the table
        // past the single stores (one test for both).
        if (seen[path.index] == 0) _zelP_open_array_slot(slot);
        seen[path.index] = 1;
        const uint8_t *next = path.op == SLOT_SLICES
                                  ? _zelP_store_slices(p, end, slot)
                                  : _zelP_store_numbers(p, end, slot, keys + first);
        ZEL_ASSERT(run_ends_as_general(call, p, next));
        p = next;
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
      if (call->seen[j] == 0) _zelP_set_entry_default(&pattern->fields[j], call->record);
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
