// The message writer's life and the state its setters share: a writer made,
// its sub-messages linked, its buffer grown, its packed entries kept, its
// failures told, its options and unknown fields held. Directly set fields are
// encoded at once into a buffer that doubles inside the writer's arena;
// packed values and sub-messages are held back and placed by
// zel_wmessage_buffer (wmessage_tree.cpp).
#include "wmessage.h"

#include <bit>
#include <cstring>

#include "alloc.h"
#include "map.h"
#include "proto.h"
#include "varint.h"

// The writer and its first buffer share one allocation, with the buffer directly behind the
// struct. last_child is not set here because it is read only once first_child is non-null, and
// split gets its value when the writer is linked to a parent.
zel_wmessage *_zelW_new(zel_heap *heap, message_def *type, zel_wmessage *parent) {
  // Keeps the buffer that follows the struct on the heap's alignment.
  static_assert(sizeof(zel_wmessage) % ZEL_HEAP_ALIGN == 0);
  auto *writer =
      static_cast<zel_wmessage *>(_zelH_alloc(heap, sizeof(zel_wmessage) + ZEL_WRITER_BUFFER));
  writer->type = type;
  writer->start = reinterpret_cast<uint8_t *>(writer + 1);
  writer->cursor = writer->start;
  writer->end = writer->start + ZEL_WRITER_BUFFER;
  writer->heap = heap;
  writer->parent = parent;
  writer->field = nullptr;
  writer->first_child = nullptr;
  writer->next_sibling = nullptr;
  writer->packed = nullptr;
  writer->unknown = nullptr;
  writer->order = 0;
  writer->disordered = false;
  writer->held_back = false;
  writer->sealed = false;
  writer->options = 0;
  return writer;
}

// ---- output order ----

void _zelW_link_child(zel_wmessage *writer, zel_wmessage *child) {
  // Kept as an offset, not a pointer, so that it survives _zelW_grow moving the buffer: a child
  // linked after 12 own bytes gets split 12.
  child->split = static_cast<size_t>(writer->cursor - writer->start);
  if (writer->first_child == nullptr) {
    writer->first_child = child;
  } else {
    writer->last_child->next_sibling = child;
  }
  writer->last_child = child;
  writer->held_back = true;
}

// The child lives in its parent's heap, so it is released with the whole tree and never alone.
zel_wmessage *_zelW_start_child(zel_wmessage *writer, const field_def *field) {
  zel_wmessage *child = _zelW_new(writer->heap, field->message_type, writer);
  child->field = field;
  _zelW_link_child(writer, child);
  return child;
}
// Unlinks the children that belong to other fields of the same oneof and keeps those of `field`
// itself. `link` addresses the pointer leading to the current child, so removing the head needs no
// special case.
void _zelW_drop_other_members(zel_wmessage *writer, const field_def *field) {
  zel_wmessage *last = nullptr;
  for (zel_wmessage **link = &writer->first_child; *link != nullptr;) {
    zel_wmessage *child = *link;
    if (child->field != field && child->field->oneof_index == field->oneof_index) {
      *link = child->next_sibling;
      // `link` stays put: it already leads to the next child, which may have to go too.
      continue;
    }
    last = child;
    link = &child->next_sibling;
  }
  // Without this, a removed tail would still be last_child and the next child would be appended to
  // an unlinked one. When the list empties, both ends are null.
  writer->last_child = last;
}

[[gnu::noinline]] void _zelW_grow(zel_wmessage *writer, size_t n) {
  const size_t used = static_cast<size_t>(writer->cursor - writer->start);
  const size_t old = static_cast<size_t>(writer->end - writer->start);
  // At least old + 1, so the buffer grows even if n would still fit. With old 256, used 250 and n
  // 10 give 260, rounded up to 512; used 10 and n 5 give 257, also 512.
  size_t capacity = std::bit_ceil(used + n > old ? used + n : old + 1);
  if (capacity < ZEL_WRITER_BUFFER) capacity = ZEL_WRITER_BUFFER;
  auto *block = static_cast<uint8_t *>(_zelH_alloc(writer->heap, capacity));
  if (used != 0) std::memcpy(block, writer->start, used);
  // Pointers into the former block are stale from here on; callers must reload start, cursor and
  // end.
  writer->start = block;
  writer->cursor = block + used;
  writer->end = block + capacity;
}

void _zelW_grow_sink(wire_sink *sink, size_t n) {
  auto *writer = static_cast<zel_wmessage *>(sink->owner);
  // While a sink is writing, its own position is the current one. It must be stored first, or
  // _zelW_grow would copy too few bytes and lose the latest.
  writer->cursor = sink->at;
  _zelW_grow(writer, n);
  *sink = wire_sink{writer->start, writer->cursor, writer->end, _zelW_grow_sink, writer};
}

// Finds the field's entry by name, or creates it on first use. Later values join the same entry,
// so its split stays where the first one put it.
[[gnu::noinline]] packed_entry *_zelW_find_packed(zel_wmessage *writer, const field_def *field) {
  packed_fields *packed = writer->packed;
  if (packed == nullptr) {
    packed = _zelH_new_array<packed_fields>(writer->heap);
    *packed = packed_fields{_zelM_sp_new(4, writer->heap), nullptr, nullptr, nullptr, nullptr};
    writer->packed = packed;
  }
  auto *entry = static_cast<packed_entry *>(
      _zelM_sp_query_hash(packed->by_name, field->name, field->name_hash));
  if (entry == nullptr) {
    entry = _zelH_new_array<packed_entry>(writer->heap);
    entry->number = field->number;
    entry->type = field->type;
    _zelA_open_heap(&entry->values, writer->heap);
    entry->next = nullptr;
    _zelM_sp_insert_hash(packed->by_name, field->name, field->name_hash, entry);
    // The run goes where the own bytes end now, in order while its number
    // follows.
    entry->split = static_cast<size_t>(writer->cursor - writer->start);
    // `order` is the highest number so far. After 3, field 5 raises it to 5; a following 4 leaves
    // it at 5 and marks the writer disordered, as a repeated 5 would.
    if (field->number > writer->order) {
      writer->order = field->number;
    } else {
      writer->disordered = true;
    }
    writer->held_back = true;
    // The list keeps entries in order of first use, beside the lookup by name.
    if (packed->newest != nullptr) {
      packed->newest->next = entry;
    } else {
      packed->first = entry;
    }
    packed->newest = entry;
  }
  // Set for found and new entries alike, so the pair always matches the latest lookup.
  packed->last_field = field;
  packed->last = entry;
  return entry;
}

ZEL_COLD static zel_wmessage *new_failed(zel_registry *registry, const char *type_name) {
  const char *text = "wmessage_new type not found";
  if (type_name == nullptr) {
    _zelP_set_error_detail(registry, text, "%s: null type name", text);
  } else {
    _zelP_type_not_found(registry, text, type_name);
  }
  return nullptr;
}

zel_wmessage *zel_wmessage_new(zel_registry *registry, const char *type_name) {
  // Without a registry there is nowhere to record an error, so the caller gets only null.
  if (registry == nullptr) return nullptr;
  if (type_name == nullptr) [[unlikely]]
    return new_failed(registry, type_name);
  // The type is looked up before a heap is made, so a failure has nothing to release.
  message_def *type = _zelP_get_message(registry, type_name);
  if (type == nullptr) [[unlikely]]
    return new_failed(registry, type_name);
  return _zelW_new(_zelH_new_first(_zelP_spare_pages(registry)), type, nullptr);
}

// Sub-messages share the root's heap, so this ends the whole tree. The registry must still be
// alive, since the pages go back to its spares.
void zel_wmessage_delete(zel_wmessage *writer) {
  if (writer == nullptr) return;
  _zelH_delete_cached(_zelP_spare_pages(writer->type->registry), writer->heap);  // holds the writer
}

// Tells three failures apart: no key, a key that names no field, and a field whose type does not
// fit. Returns -1 so that setters can return it directly.
ZEL_COLD int32_t _zelW_setter_error(const zel_wmessage *writer, const char *key,
                                    const field_def *field, const char *text) {
  zel_registry *registry = writer->type->registry;
  if (key == nullptr) return _zelP_error(registry, text, -1);
  if (field == nullptr) {
    _zelP_set_error_detail(registry, text, "%s: no field '%s' in %s", text, key, writer->type->key);
  } else {
    _zelP_set_error_detail(registry, text, "%s: field '%s' of %s is of type %s", text, key,
                           writer->type->key,
                           field->type == TYPE_MESSAGE && field->message_type == nullptr
                               ? "message (unregistered)"
                               : _zelV_type_name(field->type));
  }
  return -1;
}

ZEL_COLD int32_t _zelW_sealed_error(const zel_wmessage *writer, const char *key) {
  zel_registry *registry = writer->type->registry;
  const char *text = "wmessage set after buffer";
  _zelP_set_error_detail(registry, text, "%s: field '%s' of %s, after zel_wmessage_buffer", text,
                         key, writer->type->key);
  return -1;
}

// Options are kept on the root alone, so a sub-message at any depth climbs to it.
[[gnu::noinline]] bool _zelW_marks_present(const zel_wmessage *writer) {
  while (writer->parent != nullptr) writer = writer->parent;
  return (writer->options & ZEL_WMESSAGE_MARK_PRESENT) != 0;
}

// Replaces the whole option set of the tree, whichever of its writers is passed, and returns the
// former set; 0 clears it. A null writer or an unknown bit gives -1 and changes nothing.
int32_t zel_wmessage_options(zel_wmessage *writer, int32_t options) {
  if (writer == nullptr) return -1;
  if ((options & ~ZEL_WMESSAGE_MARK_PRESENT) != 0) [[unlikely]] {
    return _zelP_error(writer->type->registry, "wmessage_options unknown option", -1);
  }
  while (writer->parent != nullptr) writer = writer->parent;
  const int32_t previous = writer->options;
  writer->options = static_cast<uint8_t>(options);
  return previous;
}
