// A decoded message encoded again: zel_wmessage_from_rmessage copies a
// reader's fields into a writer, zel_rmessage_encode serializes them, and
// zel_wmessage_unknown keeps a reader's unknown fields in a writer. It
// sits above both the reader and the writer, so neither includes the other.
#include <cstring>

#include "alloc.h"
#include "proto.h"
#include "rmessage.h"
#include "varint.h"
#include "wmessage.h"

// ---- a decoded message copied into a writer ----

// Appends the unknown fields of `message` to those `writer` writes last.
static void keep_unknown_fields(zel_wmessage *writer, zel_rmessage *message) {
  const int32_t count = zel_rmessage_unknown_count(message);
  if (count == 0) [[likely]]
    return;
  size_t more = 0;
  zel_unknown_field field;
  for (int32_t i = 0; zel_rmessage_unknown_at(message, i, &field) != 0; ++i)
    more += static_cast<size_t>(field.field.len);
  if (writer->unknown == nullptr) {
    writer->unknown = _zelH_new_array<writer_unknown>(writer->heap);
    *writer->unknown = writer_unknown{nullptr, 0};
  }
  writer_unknown *unknown = writer->unknown;
  auto *bytes = static_cast<uint8_t *>(_zelH_alloc(writer->heap, unknown->size + more));
  if (unknown->size != 0) std::memcpy(bytes, unknown->bytes, unknown->size);
  uint8_t *at = bytes + unknown->size;
  for (int32_t i = 0; zel_rmessage_unknown_at(message, i, &field) != 0; ++i) {
    std::memcpy(at, field.field.buffer, static_cast<size_t>(field.field.len));
    at += field.field.len;
  }
  unknown->bytes = bytes;
  unknown->size += more;
  writer->held_back = true;
}

// Appends one value of `field` in its own wire type: a number's settled
// 64 bits, or a text.
static void copy_value(zel_wmessage *writer, const field_def *field, const zel_value &value) {
  const field_type_info &info = _zelV_type_info(field->type);
  if (info.view == VIEW_STRING || info.view == VIEW_BYTES) {
    // A string not yet copied out of the input holds ~length.
    const auto size = static_cast<size_t>(value.s.len < 0 ? ~value.s.len : value.s.len);
    _zelW_reserve(writer, size + 10);
    return _zelW_put_text(writer, field, value.s.buffer, size);
  }
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  _zelW_reserve(writer, ZEL_WRITER_INTEGER_ROOM);
  writer->cursor = _zelW_put_key(writer->cursor, field);
  writer->cursor += _zelV_put_form(info.form, bits, writer->cursor);
}

static void copy_message(zel_wmessage *writer, zel_rmessage *message);

// Starts a sub-message of `field` on `writer` filled from `message`.
static void copy_child(zel_wmessage *writer, const field_def *field, zel_rmessage *message) {
  copy_message(_zelW_start_child(writer, field), message);
}

// A packed run of the `count` elements of `list`, behind its key.
static void copy_packed(zel_wmessage *writer, const field_def *field, const reader_list &list) {
  auto *values = static_cast<zel_value *>(
      _zelH_alloc(writer->heap, sizeof(zel_value) * static_cast<size_t>(list.count)));
  for (int32_t i = 0; i < list.count; ++i)
    std::memcpy(&values[i], _zelR_element(list, field->type, i), 8);
  _zelW_reserve(writer, 10);
  _zelW_put_varint32(writer, _zelV_make_key(field->number, WIRETYPE_LENGTH_DELIMITED));
  wire_sink sink{writer->start, writer->cursor, writer->end, _zelW_grow_sink, writer};
  static_cast<void>(_zelV_put_packed(&sink, field->type, values, list.count));
  writer->cursor = sink.at;
}

// Copies the value of a singular field: a sub-message as a child writer,
// another value unless it is the zero of a field without presence.
static void copy_singular(zel_wmessage *writer, const field_def *field, const reader_slot &slot) {
  const uint8_t view = _zelV_type_info(field->type).view;
  if (view == VIEW_MESSAGE || _zelW_is_group(field)) {
    if (field->message_type != nullptr) copy_child(writer, field, slot.message);
    return;
  }
  if (view == VIEW_NONE) return;
  uint64_t bits;
  std::memcpy(&bits, &slot.value, sizeof bits);
  const bool text = view == VIEW_STRING || view == VIEW_BYTES;
  if (!_zelW_implicit_zero(field, text ? static_cast<uint64_t>(slot.value.s.len != 0) : bits))
    copy_value(writer, field, slot.value);
}

// Copies the elements of a repeated field: sub-messages as child writers,
// numbers as one packed run when the field is packed, else one by one.
static void copy_repeated(zel_wmessage *writer, const field_def *field, const reader_list &list) {
  const field_type_info &info = _zelV_type_info(field->type);
  if (info.view == VIEW_MESSAGE || _zelW_is_group(field)) {
    if (field->message_type == nullptr) return;
    for (int32_t e = 0; e < list.count; ++e)
      copy_child(writer, field,
                 static_cast<zel_rmessage *>(_zelR_element(list, field->type, e)->p.first));
    return;
  }
  if (field->label == FIELD_PACKED && info.packed_width >= 0)
    return copy_packed(writer, field, list);
  if (info.view == VIEW_NONE) return;
  for (int32_t e = 0; e < list.count; ++e) {
    zel_value value;
    std::memcpy(&value, _zelR_element(list, field->type, e), _zelR_stride(field->type));
    copy_value(writer, field, value);
  }
}

// Copies every field `message` holds into `writer`, in field-number order,
// as protobuf would write the message: its values as they read (settled),
// fields without presence only when not zero, repeated numbers packed when
// their field is. The writer stays in order.
static void copy_message(zel_wmessage *writer, zel_rmessage *message) {
  const message_def *type = message->type;
  for (int32_t i = 0; i < type->field_count; ++i) {
    const auto *field = static_cast<const field_def *>(type->sorted_fields[i].pointer);
    const reader_slot *slot = _zelR_held(message, field);
    if (slot == nullptr) continue;
    if (_zelP_is_repeated(field->label)) {
      copy_repeated(writer, field, slot->list);
    } else {
      copy_singular(writer, field, *slot);
    }
    writer->order = field->number;
  }
  keep_unknown_fields(writer, message);
}

zel_wmessage *zel_wmessage_from_rmessage(zel_rmessage *message) {
  if (message == nullptr) return nullptr;
  zel_registry *registry = message->type->registry;
  zel_wmessage *writer =
      _zelW_new(_zelH_new_first(_zelP_spare_pages(registry)), message->type, nullptr);
  copy_message(writer, message);
  return writer;
}

int64_t zel_rmessage_encode(zel_rmessage *message, char *buffer, int64_t size) {
  if (message == nullptr) return -1;
  zel_wmessage *writer = zel_wmessage_from_rmessage(message);
  zel_slice out{};
  zel_wmessage_buffer(writer, &out);
  const int64_t length = out.len;
  if (buffer != nullptr && size >= length && length > 0)
    std::memcpy(buffer, out.buffer, static_cast<size_t>(length));
  zel_wmessage_delete(writer);
  return length;
}

int32_t zel_wmessage_unknown(zel_wmessage *writer, zel_rmessage *message) {
  if (writer == nullptr) return -1;
  if (message == nullptr)
    return _zelP_error(writer->type->registry, "wmessage_unknown null message", -1);
  if (writer->sealed) [[unlikely]]
    return _zelW_sealed_error(writer, "(unknown fields)");
  keep_unknown_fields(writer, message);
  return 0;
}
