// The writer's tree serialized: fields put in number order, packed runs and
// sub-messages placed. zel_wmessage_buffer sizes the whole tree of writers
// first so that every sub-message is copied once, to its final place.
#include <bit>
#include <cstdlib>
#include <cstring>

#include "alloc.h"
#include "proto.h"
#include "varint.h"
#include "wmessage.h"

// Appends one pending packed field: key, length, elements.
static void pack_packed(zel_wmessage *writer, const packed_entry *entry) {
  const int32_t count = entry->values.count;
  _zelW_reserve(writer, 10);
  _zelW_put_varint32(writer, _zelV_make_key(entry->number, WIRETYPE_LENGTH_DELIMITED));
  if (_zelV_type_info(entry->type).packed_width < 0) [[unlikely]] {
    // No packed form: the field still goes out, with zero bytes for payload.
    _zelW_reserve(writer, static_cast<size_t>(count) + 5);
    _zelW_put_varint32(writer, static_cast<uint32_t>(count));
    std::memset(writer->cursor, 0, static_cast<size_t>(count));
    writer->cursor += count;
    return _zelP_set_error(writer->type->registry, "wmessage type error when pack packed");
  }
  wire_sink sink{writer->start, writer->cursor, writer->end, _zelW_grow_sink, writer};
  // A growing sink never falls short.
  static_cast<void>(_zelV_put_packed(&sink, entry->type, _zelA_slots(&entry->values), count));
  writer->cursor = sink.at;
}

// ---- putting fields in order ----
//
// A writer that is `disordered` has its own bytes (fields set directly, in
// call order), its sub-messages and its packed fields put in field-number
// order once, by normalize: each is a record with its number and its place
// in time (own bytes by their offset, a sub-message by the offset at which
// it was started, before a field set at that same offset), the records are
// sorted, only the last of each singular field and of each oneof stays, and
// the own bytes are written again in that order, with the packed fields
// among them and each sub-message's split at its place.

namespace {
enum : uint8_t { RECORD_BYTES, RECORD_CHILD, RECORD_PACKED };
struct field_record {
  int32_t number;
  uint8_t kind;
  bool dropped;
  // The order in time: the offset, then whether a field set there (after a
  // sub-message started there), then the sub-message's place in the list.
  uint64_t when;
  uint32_t offset, length;    // RECORD_BYTES: the field's bytes in the old own bytes
  const field_def *field;     // null for a number the type does not declare
  zel_wmessage *child;        // RECORD_CHILD
  const packed_entry *entry;  // RECORD_PACKED
};
}  // namespace

static int by_number_then_time(const void *a, const void *b) {
  const auto *x = static_cast<const field_record *>(a);
  const auto *y = static_cast<const field_record *>(b);
  if (x->number != y->number) return x->number < y->number ? -1 : 1;
  return x->when < y->when ? -1 : x->when > y->when;
}

static int by_oneof_then_time(const void *a, const void *b) {
  const auto *x = *static_cast<field_record *const *>(a);
  const auto *y = *static_cast<field_record *const *>(b);
  if (x->field->oneof_index != y->field->oneof_index)
    return x->field->oneof_index < y->field->oneof_index ? -1 : 1;
  return x->when < y->when ? -1 : x->when > y->when;
}

// The end of the field the writer wrote at `p` (its own encoding, so well
// formed), with its number in *number.
static const uint8_t *own_field_end(const uint8_t *p, int32_t *number) {
  uint32_t key, hi;
  p += _zelV_decode(p, &key, &hi);
  *number = static_cast<int32_t>(key >> 3);
  uint32_t low;
  switch (key & 7) {
    case WIRETYPE_VARINT:
      return p + _zelV_decode(p, &low, &hi);
    case WIRETYPE_FIXED64:
      return p + 8;
    case WIRETYPE_FIXED32:
      return p + 4;
    default:  // length-delimited
      p += _zelV_decode(p, &low, &hi);
      return p + low;
  }
}

// Drops all but the last record of each singular field (the records are in
// order, those of one field together) and all but the last member of each
// oneof set.
static void keep_last_values(zel_heap *heap, field_record *records, int32_t count) {
  int32_t members = 0;
  for (int32_t i = 0; i < count; ++i) {
    field_record &r = records[i];
    if (r.field == nullptr) continue;
    if (!_zelP_is_repeated(r.field->label) && i + 1 < count && records[i + 1].number == r.number)
      r.dropped = true;
    if (!r.dropped && r.field->oneof_index >= 0) ++members;
  }
  if (members < 2) return;
  // NOLINTNEXTLINE(bugprone-sizeof-expression): a table of pointers
  const size_t bytes = sizeof(field_record *) * static_cast<size_t>(members);
  auto **set = static_cast<field_record **>(_zelH_alloc(heap, bytes));
  int32_t n = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (records[i].field != nullptr && !records[i].dropped && records[i].field->oneof_index >= 0)
      set[n++] = &records[i];
  }
  // NOLINTNEXTLINE(bugprone-sizeof-expression): a table of pointers
  std::qsort(static_cast<void *>(set), static_cast<size_t>(n), sizeof *set, by_oneof_then_time);
  for (int32_t i = 0; i + 1 < n; ++i) {
    if (set[i]->field->oneof_index == set[i + 1]->field->oneof_index) set[i]->dropped = true;
  }
}

static void pack_packed(zel_wmessage *writer, const packed_entry *entry);

// The records of everything the writer holds (see above), in a table of
// the arena; their count in *count.
static field_record *records_of(zel_wmessage *writer, int32_t *count) {
  const uint8_t *old = writer->start;
  const auto old_len = static_cast<size_t>(writer->cursor - writer->start);
  int32_t total = 0;
  for (const uint8_t *p = old; p < old + old_len; ++total) {
    int32_t number;
    p = own_field_end(p, &number);
  }
  for (zel_wmessage *c = writer->first_child; c != nullptr; c = c->next_sibling) ++total;
  if (writer->packed != nullptr) {
    for (const packed_entry *e = writer->packed->first; e != nullptr; e = e->next) ++total;
  }
  auto *records = static_cast<field_record *>(
      _zelH_alloc(writer->heap, sizeof(field_record) * static_cast<size_t>(total > 0 ? total : 1)));
  int32_t n = 0;
  for (const uint8_t *p = old; p < old + old_len;) {
    int32_t number;
    const uint8_t *end = own_field_end(p, &number);
    const auto offset = static_cast<uint32_t>(p - old);
    records[n++] = field_record{number,
                                RECORD_BYTES,
                                false,
                                uint64_t{offset} << 33 | uint64_t{1} << 32,
                                offset,
                                static_cast<uint32_t>(end - p),
                                _zelP_field_by_number(writer->type, number),
                                nullptr,
                                nullptr};
    p = end;
  }
  uint32_t started = 0;
  for (zel_wmessage *c = writer->first_child; c != nullptr; c = c->next_sibling) {
    records[n++] = field_record{c->field->number,
                                RECORD_CHILD,
                                false,
                                uint64_t{c->split} << 33 | started++,
                                0,
                                0,
                                c->field,
                                c,
                                nullptr};
  }
  if (writer->packed != nullptr) {
    for (const packed_entry *e = writer->packed->first; e != nullptr; e = e->next) {
      records[n++] = field_record{e->number,
                                  RECORD_PACKED,
                                  false,
                                  UINT64_MAX,
                                  0,
                                  0,
                                  _zelP_field_by_number(writer->type, e->number),
                                  nullptr,
                                  e};
    }
  }
  *count = n;
  return records;
}

// Puts the writer's own bytes, packed fields and sub-messages in order (see
// above); afterwards it is in order, with no packed fields pending.
static void normalize(zel_wmessage *writer) {
  const uint8_t *old = writer->start;
  const auto old_len = static_cast<size_t>(writer->cursor - writer->start);
  int32_t n = 0;
  field_record *records = records_of(writer, &n);
  std::qsort(records, static_cast<size_t>(n), sizeof *records, by_number_then_time);
  keep_last_values(writer->heap, records, n);

  // The own bytes again, in order, into a buffer of their own.
  const size_t capacity = std::bit_ceil(old_len + ZEL_WRITER_BUFFER);
  writer->start = static_cast<uint8_t *>(_zelH_alloc(writer->heap, capacity));
  writer->cursor = writer->start;
  writer->end = writer->start + capacity;
  writer->packed = nullptr;
  writer->first_child = nullptr;
  writer->last_child = nullptr;
  for (int32_t i = 0; i < n; ++i) {
    const field_record &r = records[i];
    if (r.dropped) continue;
    if (r.kind == RECORD_BYTES) {
      _zelW_reserve(writer, r.length);
      std::memcpy(writer->cursor, old + r.offset, r.length);
      writer->cursor += r.length;
    } else if (r.kind == RECORD_PACKED) {
      pack_packed(writer, r.entry);
    } else {
      r.child->next_sibling = nullptr;
      _zelW_link_child(writer, r.child);
    }
  }
  writer->disordered = false;
  writer->order = n > 0 ? records[n - 1].number : 0;
}

// ---- serialization ----
//
// zel_wmessage_buffer appends, to the writer it is given, what it holds back:
// its packed fields, then its sub-messages, each serialized the same way
// first and each at its place among the writer's own bytes (in field-number
// order). That is done in two walks over the tree, without recursion: the
// first puts every writer in order and computes its size from its
// children's; the second writes each sub-message's bytes, its own and its
// children's, to their final place behind its key and length: behind the
// root's own bytes when every sub-message of the root comes after them, else
// in a new buffer for the root. Every placed sub-message then spans its
// bytes there, as if it had been serialized into its own buffer.

// The number of bytes of the varint of `v`.
static inline size_t varint_size(uint64_t v) {
  if (v < 1u << 7) return 1;
  if (v < 1u << 14) return 2;
  if (v < 1u << 21) return 3;
  return v < 1u << 28 ? 4 : static_cast<size_t>(std::bit_width(v) + 6) / 7;
}

// Writes the packed runs of a writer in order at their places among its own
// bytes (each at its split, after a sub-message started at the same split
// with a lower number), moving the splits of the sub-messages behind them.
// Runs that all go at the end are appended in place.
static void insert_packed(zel_wmessage *writer) {
  const packed_entry *entry = writer->packed->first;
  writer->packed = nullptr;
  const auto old_len = static_cast<size_t>(writer->cursor - writer->start);
  const uint8_t *old = writer->start;
  size_t copied = old_len;
  if (entry->split != old_len) {
    const size_t capacity = std::bit_ceil(old_len + ZEL_WRITER_BUFFER);
    writer->start = static_cast<uint8_t *>(_zelH_alloc(writer->heap, capacity));
    writer->cursor = writer->start;
    writer->end = writer->start + capacity;
    copied = 0;
  }
  size_t inserted = 0;
  zel_wmessage *child = writer->first_child;
  const auto put_old = [&](size_t until) {
    if (until <= copied) return;
    _zelW_reserve(writer, until - copied);
    std::memcpy(writer->cursor, old + copied, until - copied);
    writer->cursor += until - copied;
    copied = until;
  };
  for (; entry != nullptr; entry = entry->next) {
    for (; child != nullptr &&
           (child->split < entry->split ||
            (child->split == entry->split && child->field->number < entry->number));
         child = child->next_sibling)
      child->split += inserted;
    put_old(entry->split);
    // Offsets: packing may move the buffer.
    const auto before = static_cast<size_t>(writer->cursor - writer->start);
    pack_packed(writer, entry);
    inserted += static_cast<size_t>(writer->cursor - writer->start) - before;
  }
  for (; child != nullptr; child = child->next_sibling) child->split += inserted;
  put_old(old_len);
}

// Puts the writer in order (or places its packed fields in a writer in
// order) and starts its size with its own bytes.
static void begin_measure(zel_wmessage *writer) {
  if (writer->sealed) {
    // Serialized on its own before: its bytes, sub-messages included, are
    // final and counted as they are.
    writer->size = static_cast<size_t>(writer->cursor - writer->start);
    writer->visit = nullptr;
    return;
  }
  if (writer->disordered) {
    normalize(writer);
  } else if (writer->packed != nullptr) {
    insert_packed(writer);
  }
  // Behind the own bytes, and so behind every sub-message too, whose places
  // lie among them.
  if (writer->unknown != nullptr) [[unlikely]] {
    _zelW_reserve(writer, writer->unknown->size);
    std::memcpy(writer->cursor, writer->unknown->bytes, writer->unknown->size);
    writer->cursor += writer->unknown->size;
  }
  writer->size = static_cast<size_t>(writer->cursor - writer->start);
  writer->visit = writer->first_child;
}

// The key of a sub-message started through `field`: a group's start-group
// key, else a length-delimited one.
static inline uint32_t child_key(const field_def *field) {
  return _zelV_make_key(field->number,
                        _zelW_is_group(field) ? WIRETYPE_START_GROUP : WIRETYPE_LENGTH_DELIMITED);
}
static inline uint32_t end_key(const field_def *field) {
  return _zelV_make_key(field->number, WIRETYPE_END_GROUP);
}

// Sets the size of every writer in the tree under `root`, post-order.
static void measure(zel_wmessage *root) {
  zel_wmessage *writer = root;
  begin_measure(writer);
  for (;;) {
    if (zel_wmessage *child = writer->visit) {
      writer->visit = child->next_sibling;
      writer = child;
      begin_measure(writer);
      continue;
    }
    if (writer == root) return;
    zel_wmessage *parent = writer->parent;
    // A group ends with its end-group key instead of starting with a length.
    const size_t frame = _zelW_is_group(writer->field) ? varint_size(end_key(writer->field))
                                                       : varint_size(writer->size);
    parent->size += varint_size(child_key(writer->field)) + frame + writer->size;
    writer = parent;
  }
}

// Copies the writer's own bytes up to `until` to `at`; the position after.
static inline uint8_t *copy_own(zel_wmessage *writer, size_t until, uint8_t *at) {
  ZEL_ASSERT(until <= writer->own_len);
  if (until > writer->copied) {
    std::memcpy(at, writer->own + writer->copied, until - writer->copied);
    at += until - writer->copied;
    writer->copied = until;
  }
  return at;
}

// Writes every sub-message of the tree under `root` (sized by measure) at
// its place, pre-order, each writer's own bytes copied piece by piece
// between its sub-messages.
static void place(zel_wmessage *root) {
  const auto own = static_cast<size_t>(root->cursor - root->start);
  uint8_t *at;
  if (root->first_child->split == own) {
    // Every sub-message comes after the own bytes, which stay where they are.
    _zelW_reserve(root, root->size - own);
    root->own = root->start;
    root->copied = own;
    at = root->cursor;
  } else {
    auto *block = static_cast<uint8_t *>(_zelH_alloc(root->heap, root->size));
    root->copied = 0;
    at = block;
    root->own = root->start;
    root->start = block;
    root->end = block + root->size;
  }
  root->own_len = own;
  root->visit = root->first_child;
  zel_wmessage *writer = root;
  for (;;) {
    if (zel_wmessage *child = writer->visit) {
      writer->visit = child->next_sibling;
      at = copy_own(writer, child->split, at);
      at += _zelV_encode32(child_key(child->field), at);
      if (!_zelW_is_group(child->field))
        at += _zelV_encode32(static_cast<uint32_t>(child->size), at);
      child->own = child->start;
      child->own_len = static_cast<size_t>(child->cursor - child->start);
      child->copied = 0;
      child->start = at;
      // A sealed child's own bytes hold its sub-messages already.
      child->visit = child->sealed ? nullptr : child->first_child;
      writer = child;
      continue;
    }
    at = copy_own(writer, writer->own_len, at);
    ZEL_ASSERT(at == writer->start + writer->size);
    writer->cursor = writer->start + writer->size;
    // No room of its own (zel_wmessage_buffer seals it).
    if (writer != root) writer->end = writer->cursor;
    if (writer == root) return;
    if (_zelW_is_group(writer->field)) at += _zelV_encode32(end_key(writer->field), at);
    writer = writer->parent;
  }
}

// Appends what the tree under `writer` holds back (see above) and sets *out.
[[gnu::noinline]] static void serialize_tree(zel_wmessage *writer, zel_slice *out) {
  measure(writer);
  if (writer->size > INT32_MAX) [[unlikely]] {
    *out = zel_slice{nullptr, 0};
    return _zelP_set_error(writer->type->registry, "wmessage_buffer message too long");
  }
  if (writer->first_child != nullptr) place(writer);
  out->buffer = reinterpret_cast<char *>(writer->start);
  out->len = static_cast<int32_t>(writer->cursor - writer->start);
}

// Seals the writer and every writer under it (see zel_wmessage::sealed).
static void seal(zel_wmessage *root) {
  zel_wmessage *writer = root;
  for (;;) {
    writer->sealed = true;
    writer->end = writer->cursor;
    if (writer->first_child != nullptr) {
      writer = writer->first_child;
      continue;
    }
    while (writer != root && writer->next_sibling == nullptr) writer = writer->parent;
    if (writer == root) return;
    writer = writer->next_sibling;
  }
}

void zel_wmessage_buffer(zel_wmessage *writer, zel_slice *out) {
  if (writer == nullptr) {
    if (out != nullptr) *out = zel_slice{nullptr, 0};
    return;
  }
  if (out == nullptr) return _zelP_set_error(writer->type->registry, "wmessage_buffer null slice");
  if (!writer->sealed) {
    if (writer->held_back) {
      serialize_tree(writer, out);
      if (out->buffer == nullptr) return;  // too long: nothing was made final
    }
    seal(writer);
  }
  // The bytes are in place: held-back fields appended, or none to append.
  out->buffer = reinterpret_cast<char *>(writer->start);
  out->len = static_cast<int32_t>(writer->cursor - writer->start);
}
