// Struct patterns: the pack plan, what pack writes for each entry, worked
// out once when the pattern is compiled; the defaults a slot is compared
// with; and the size of a pack and the reason it failed, which follow the
// plan as pack does. Pack itself is pattern_pack.cpp.
#include <cstddef>
#include <cstring>

#include "array.h"
#include "pattern.h"
#include "varint.h"

// The byte count of a slice with a negative length, or -1 when pack cannot
// take it: -1 on a string is a zero-terminated text and its terminator
// (strlen + 1 bytes). Below -1 the writer refuses a text too, so a record
// holding one is a mistake; bytes and sub-messages have no terminator.
[[gnu::noinline]] int32_t _zelP_negative_slice_length(int32_t field_type, const zel_slice &s) {
  if (s.len != -1 || field_type != TYPE_STRING) return -1;
  if (s.buffer == nullptr) return 0;
  const size_t n = std::strlen(s.buffer);
  return n < static_cast<size_t>(INT32_MAX) ? static_cast<int32_t>(n) + 1 : -1;
}

// ---- defaults ----

// The default's integer as the default writer stores it: for an enum its
// number with a zero high half.
static uint64_t default_integer(const pattern_field &entry) {
  const zel_value &d = entry.default_value;
  if (entry.field_type == TYPE_ENUM) return static_cast<uint32_t>(d.e.id);
  return uint64_t{d.i.hi} << 32 | d.i.low;
}

// Whether an optional slot holds its default and so is left out.
[[gnu::noinline]] bool _zelP_equals_default(const pattern_field &entry, const uint8_t *slot) {
  const uint64_t d = default_integer(entry);
  switch (entry.ctype) {
    case CTYPE_INT32:
      return _zelP_load_slot<uint32_t>(slot) == static_cast<uint32_t>(d);
    case CTYPE_INT64:
      return _zelP_load_slot<uint64_t>(slot) == d;
    case CTYPE_DOUBLE:
      return _zelP_same_real(_zelP_load_slot<double>(slot), entry.default_value.real);
    case CTYPE_FLOAT:
      return _zelP_same_real(_zelP_load_slot<float>(slot),
                             static_cast<float>(entry.default_value.real));
    case CTYPE_BOOL:
      // A false default is met by any byte but 1, a true one by any but 0.
      return static_cast<uint32_t>(d) != 0 ? *slot != 0 : *slot != 1;
    case CTYPE_INT8:
      return *slot == static_cast<uint8_t>(d);
    case CTYPE_INT16:
      return _zelP_load_slot<uint16_t>(slot) == static_cast<uint16_t>(d);
    case CTYPE_SLICE:
      break;
    default:
      return false;
  }
  const zel_slice s = _zelP_load_slot<zel_slice>(slot);
  if (entry.field_type != TYPE_STRING && entry.field_type != TYPE_BYTES) {
    // A sub-message slot is absent when null, what the default writer
    // leaves; a non-null one, even empty, is a sub-message the input carried
    // or the caller set, which the reader of the output must see present. A
    // hand-built slot of another type holds a number and is always written.
    return entry.field_type == TYPE_MESSAGE && s.buffer == nullptr;
  }
  // Strings and bytes: an empty slot (null, or length 0) equals an empty
  // default, as the default writer leaves an empty text; against a
  // non-empty default it is an explicit empty value and written.
  const zel_slice &def = entry.default_value.s;
  const int32_t def_len = def.buffer != nullptr && def.len > 0 ? def.len : 0;
  size_t len = static_cast<size_t>(s.len);
  if (s.len < 0) [[unlikely]] {
    // A zero-terminated string compares by its text, without the
    // terminator; other negative lengths are refused when written.
    if (s.len != -1 || entry.field_type != TYPE_STRING) return false;
    len = s.buffer != nullptr ? std::strlen(s.buffer) : 0;
  }
  if (s.buffer == nullptr || len == 0) return def_len == 0;
  return len == static_cast<size_t>(def_len) && std::memcmp(s.buffer, def.buffer, len) == 0;
}

// The bits of an integer slot's value, as _zelP_slot_number reads it: an integer
// slot equals its default when the two agree in them. For a bool slot the
// low half, which says whether the default is true. 0 for the other kinds.
uint64_t _zelP_integer_mask(int32_t ctype) {
  switch (ctype) {
    case CTYPE_INT32:
    case CTYPE_BOOL:
      return 0xFFFFFFFFu;
    case CTYPE_INT64:
      return ~uint64_t{0};
    case CTYPE_INT8:
      return 0xFFu;
    case CTYPE_INT16:
      return 0xFFFFu;
    default:
      return 0;
  }
}

// ---- the plan of an entry ----

// The number ops of the pairs of slot kind and form that the tokens give;
// forms that write the same bytes count as one.
struct number_pair {
  int32_t ctype;
  uint8_t form;
  uint8_t op;
};
constexpr number_pair NUMBER_OPS[] = {
    {CTYPE_INT32, FORM_VARINT64, SLOT_INT32_VARINT},
    {CTYPE_INT32, FORM_VARINT32, SLOT_INT32_VARINT},
    {CTYPE_INT32, FORM_ENUM, SLOT_INT32_VARINT},
    {CTYPE_INT32, FORM_ZIGZAG32, SLOT_INT32_ZIGZAG},
    {CTYPE_INT32, FORM_FIXED32, SLOT_INT32_FIXED},
    {CTYPE_INT64, FORM_VARINT64, SLOT_INT64_VARINT},
    {CTYPE_INT64, FORM_ZIGZAG64, SLOT_INT64_ZIGZAG},
    {CTYPE_INT64, FORM_FIXED64, SLOT_INT64_FIXED},
    {CTYPE_DOUBLE, FORM_DOUBLE, SLOT_DOUBLE},
    {CTYPE_FLOAT, FORM_FLOAT, SLOT_FLOAT},
    {CTYPE_BOOL, FORM_VARINT32, SLOT_BOOL},
};

static uint8_t number_op(int32_t ctype, uint8_t form) {
  for (const number_pair &pair : NUMBER_OPS) {
    if (pair.ctype == ctype && pair.form == form) return pair.op;
  }
  return SLOT_NUMBER_ANY;
}

// The op of a string, bytes or sub-message slot; `optional` when a slot at
// its default is left out.
static uint8_t slice_op(const pattern_field &entry, bool optional) {
  if (!optional) return SLOT_SLICE;
  if (entry.ctype == CTYPE_SLICE) {
    if (entry.field_type == TYPE_MESSAGE) return SLOT_MESSAGE;
    const zel_slice &def = entry.default_value.s;
    if (def.buffer == nullptr || def.len <= 0) return SLOT_TEXT;
  }
  return SLOT_SLICE_DEFAULT;
}

// Whether a plan may keep a hot op: its key is one byte, and the fast paths
// are on.
static bool takes_hot_op(const pack_plan &plan) { return ZEL_FAST_PATHS && plan.key_size == 1; }

// What pack writes for an entry, by its field type, storage kind and label:
// nothing (no slot, a group, a repeated label on a scalar slot), one number
// or slice occurrence (optional ones only when the slot differs from the
// default), every array element as an occurrence, or one packed run.
// The form pack writes a value of form `form` in: patterns widen slots with
// zeros and write bools and enums from their low 32 bits, so int32 goes
// out as the 64-bit value and bools and enums as uint32.
static uint8_t pack_form(uint8_t form) {
  if (form == FORM_INT32) return FORM_VARINT64;
  return form == FORM_BOOL || form == FORM_ENUM ? uint8_t{FORM_VARINT32} : form;
}

pack_plan _zelP_plan_of(const pattern_field &entry) {
  const field_type_info &info = _zelV_type_info(entry.field_type);
  const bool number = _zelV_is_number(info.view);
  const bool slice = !number && info.wire_type == WIRETYPE_LENGTH_DELIMITED;
  pack_plan plan{};
  plan.op = SLOT_NOTHING;
  plan.form = pack_form(info.form);
  int32_t wire_type = info.wire_type;
  if (_zelP_is_array_kind(entry.ctype)) {
    // Repeated, and arrays of hand-built optional entries: one occurrence per
    // element; types without a packed encoding go out so under a packed
    // label too.
    if (entry.label == FIELD_PACKED && info.packed_width >= 0) {
      plan.op = SLOT_RUN;
      wire_type = WIRETYPE_LENGTH_DELIMITED;
    } else if (number || slice) {
      plan.op = number ? SLOT_NUMBERS : SLOT_SLICES;
    }
  } else if ((entry.label == FIELD_OPTIONAL || entry.label == FIELD_REQUIRED) &&
             !_zelP_holds_nothing(entry.ctype) && (number || slice)) {
    plan.optional = entry.label == FIELD_OPTIONAL;
    plan.op = number ? number_op(entry.ctype, plan.form) : slice_op(entry, plan.optional);
    // Left out when equal to the default; a required entry never is (see
    // put_number).
    plan.fallback =
        plan.optional ? default_integer(entry) & _zelP_integer_mask(entry.ctype) : ~uint64_t{0};
  }
  if (plan.op != SLOT_NOTHING) {
    const wire_key key = _zelV_key_bytes(entry.number, wire_type);
    plan.key = key.bytes;
    plan.key_size = static_cast<uint8_t>(key.size);
  }
  if (!takes_hot_op(plan) && plan.op >= SLOT_INT32_VARINT && plan.op <= SLOT_MESSAGE) {
    plan.op = plan.op < SLOT_SLICE ? SLOT_NUMBER_ANY : SLOT_SLICE_DEFAULT;
  }
  return plan;
}

void _zelP_plan_pack(pattern_field *entry) { entry->pack = _zelP_plan_of(*entry); }

// ---- why a pack failed ----

// The bytes of a slice occurrence whose length pack takes.
static ptrdiff_t slice_bytes(const pack_plan &plan, int32_t field_type, const zel_slice &s) {
  int32_t n = s.buffer != nullptr ? s.len : 0;
  if (s.len < 0) n = _zelP_negative_slice_length(field_type, s);
  uint8_t length[5];
  return plan.key_size + _zelV_encode32(static_cast<uint32_t>(n), length) + n;
}

// Whether a failed entry stopped at a slice length pack refuses (stored in
// *len) rather than at the room: its slices are gone through in the order
// pack writes them, each taking its bytes from the `room` the entry had,
// until one is refused or does not fit.
[[gnu::cold]] static bool refused_length(const pattern_field &entry, const uint8_t *slot,
                                         ptrdiff_t room, int32_t *len) {
  const pack_plan plan = entry.pack.op != SLOT_GENERAL ? entry.pack : _zelP_plan_of(entry);
  // -1: the slice does not fit; 1: pack refuses it; 0: it goes in.
  auto stop = [&](const zel_slice &s) {
    if (s.len < 0 && _zelP_negative_slice_length(entry.field_type, s) < 0) {
      *len = s.len;
      return 1;
    }
    const ptrdiff_t bytes = slice_bytes(plan, entry.field_type, s);
    if (bytes > room) return -1;
    room -= bytes;
    return 0;
  };
  if (plan.op >= SLOT_SLICE && plan.op <= SLOT_SLICE_DEFAULT) {
    return stop(_zelP_load_slot<zel_slice>(slot)) > 0;
  }
  if (plan.op != SLOT_SLICES) return false;
  const zel_array array = _zelA_load(slot);
  const zel_value *items = _zelA_slots(&array);
  int why = 0;
  for (int32_t i = 0; i < array.count && why == 0; ++i) why = stop(items[i].s);
  return why > 0;
}

// Stores the text of a failed pack, with the field it stopped at, which had
// `left` of the `room` bytes.
[[gnu::cold]] int32_t _zelP_pack_failure(const zel_pattern *pattern, const pattern_field &entry,
                                         const uint8_t *record, ptrdiff_t left, int32_t room) {
  if (pattern->registry == nullptr) return -1;
  int32_t len = 0;
  if (refused_length(entry, record + entry.offset, left, &len)) {
    _zelP_error_subject(pattern->registry, "Pattern pack slice length error",
                        "field %d holds a slice of length %d", entry.number, len);
  } else {
    _zelP_error_subject(pattern->registry, "Pattern pack buffer too small",
                        "field %d does not fit in %d bytes", entry.number, room);
  }
  return -1;
}

// ---- the size of a pack ----
//
// zel_pattern_pack_size follows each entry's plan as zel_pattern_pack does,
// counting where pack writes: the same slot values, the same defaults left
// out, the same encoders run into a scratch for the width of each number.
// Pattern tests hold the two to the same answer.

// The bytes of one number occurrence, key and value.
static int64_t number_size(const pack_plan &plan, uint64_t v) {
  uint8_t scratch[10];
  return plan.key_size + _zelV_put_form(plan.form, v, scratch);
}

// The bytes of one slice occurrence, or -1 when pack refuses its length.
static int64_t slice_size(const pack_plan &plan, int32_t field_type, const zel_slice &s) {
  if (s.len < 0 && _zelP_negative_slice_length(field_type, s) < 0) return -1;
  return slice_bytes(plan, field_type, s);
}

// The bytes of a slice slot by its plan: 0 when left out, as pack leaves it.
static int64_t slice_entry_size(const pattern_field &entry, const pack_plan &plan,
                                const uint8_t *slot, int32_t *refused) {
  const zel_slice s = _zelP_load_slot<zel_slice>(slot);
  bool left_out = false;
  if (plan.op == SLOT_TEXT) {
    left_out = (s.buffer == nullptr || s.len <= 0) && _zelP_equals_default(entry, slot);
  } else if (plan.op == SLOT_MESSAGE) {
    left_out = s.buffer == nullptr;
  } else if (plan.op == SLOT_SLICE_DEFAULT) {
    left_out = plan.optional && _zelP_equals_default(entry, slot);
  }
  if (left_out) return 0;
  const int64_t n = slice_size(plan, entry.field_type, s);
  if (n < 0) *refused = s.len;
  return n;
}

// The bytes of an array slot: an occurrence per element, or one packed run.
static int64_t array_entry_size(const pattern_field &entry, const pack_plan &plan,
                                const uint8_t *slot, int32_t *refused) {
  array_values array;
  _zelP_load_values(slot, &array);
  int64_t total = 0;
  for (int32_t i = 0; i < array.count; ++i) {
    const zel_value &item = array.items[i];
    if (plan.op == SLOT_SLICES) {
      const int64_t n = slice_size(plan, entry.field_type, item.s);
      if (n < 0) {
        *refused = item.s.len;
        return -1;
      }
      total += n;
    } else {
      total += number_size(
          plan, _zelP_slot_number(CTYPE_ELEMENT, reinterpret_cast<const uint8_t *>(&item)));
    }
  }
  if (plan.op != SLOT_RUN || array.count == 0) return total;
  // One key for the run, not one per element, and the payload's length.
  total -= int64_t{plan.key_size} * array.count;
  uint8_t length[10];
  return plan.key_size + _zelV_encode(static_cast<uint64_t>(total), length) + total;
}

// What one entry's slot packs into: its bytes, or -1 with *refused set to the
// slice length that pack refuses.
static int64_t entry_size(const pattern_field &entry, const uint8_t *slot, int32_t *refused) {
  const pack_plan plan = entry.pack.op != SLOT_GENERAL ? entry.pack : _zelP_plan_of(entry);
  switch (plan.op) {
    case SLOT_NOTHING:
      return 0;
    case SLOT_SLICE:
    case SLOT_TEXT:
    case SLOT_MESSAGE:
    case SLOT_SLICE_DEFAULT:
      return slice_entry_size(entry, plan, slot, refused);
    case SLOT_NUMBERS:
    case SLOT_SLICES:
    case SLOT_RUN:
      return array_entry_size(entry, plan, slot, refused);
    default: {  // the number ops: left out by put_number_any's rule, which the hot ops share
      const uint64_t v = _zelP_slot_number(entry.ctype, slot);
      const uint64_t mask = _zelP_integer_mask(entry.ctype);
      const bool left_out = plan.optional && (mask != 0 && entry.ctype != CTYPE_BOOL
                                                  ? v == plan.fallback
                                                  : _zelP_equals_default(entry, slot));
      return left_out ? 0 : number_size(plan, v);
    }
  }
}

int64_t zel_pattern_pack_size(const zel_pattern *pattern, const void *record) {
  if (pattern == nullptr) return -1;
  if (record == nullptr) return _zelP_error(pattern->registry, "Pattern pack null record", -1);
  const auto *base = static_cast<const uint8_t *>(record);
  int64_t total = 0;
  for (int32_t i = 0; i < pattern->count; ++i) {
    const pattern_field &entry = pattern->fields[i];
    int32_t refused = 0;
    const int64_t n = entry_size(entry, base + entry.offset, &refused);
    if (n < 0) {
      _zelP_error_subject(pattern->registry, "Pattern pack slice length error",
                          "field %d holds a slice of length %d", entry.number, refused);
      return -1;
    }
    total += n;
  }
  return total;
}
