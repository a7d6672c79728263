// The writer's setters of texts and sub-messages: strings, bytes and enums
// by name, and the writers of sub-messages.
#include <cstring>

#include "alloc.h"
#include "map.h"
#include "proto.h"
#include "varint.h"
#include "wmessage.h"

// The number of the enum value named by the `n` bytes at `name`, which end at
// a zero byte when `terminated`; false when the enum has no such value.
static bool enum_number(const field_def *field, const char *name, size_t n, bool terminated,
                        int32_t *number) {
  const enum_def *def = field->enum_type;
  if (def == nullptr) return false;
  if (terminated) return _zelM_si_query(def->by_name, name, number) == 0;
  // The map wants a zero-terminated key: copy the name, on the stack when short.
  char small[64];
  char *copy = n < sizeof small ? small : static_cast<char *>(_zelM_malloc(n + 1));
  std::memcpy(copy, name, n);
  copy[n] = 0;
  const bool found = _zelM_si_query(def->by_name, copy, number) == 0;
  if (copy != small) _zelM_free(copy);
  return found;
}

// zel_wmessage_string spells out the types that _zelV_fits_of lets texts fit.
static constexpr bool text_types_are(int32_t a, int32_t b, int32_t c) {
  for (int32_t type = 0; type <= TYPE_SINT64; ++type) {
    if (((_zelV_fits_of(type) & FITS_TEXT) != 0) != (type == a || type == b || type == c))
      return false;
  }
  return true;
}
static_assert(text_types_are(TYPE_STRING, TYPE_BYTES, TYPE_ENUM));

// The byte count that `len` picks from `text` (len > 0: len bytes; 0: the
// zero-terminated text; -1: the text and its terminator), or -1 after storing
// the failure: a null text, a length that would reach past the terminator,
// or a count beyond int32.
static int64_t text_size(const zel_wmessage *writer, const char *key, const char *text,
                         int32_t len) {
  zel_registry *registry = writer->type->registry;
  if (text == nullptr) [[unlikely]]
    return _zelP_error(registry, "wmessage_string null text", -1);
  if (len < -1) [[unlikely]] {
    _zelP_set_error_detail(registry, "wmessage_string invalid length",
                           "wmessage_string invalid length: %d for field '%s' of %s", len, key,
                           writer->type->key);
    return -1;
  }
  const int64_t size = len > 0 ? int64_t{len} : static_cast<int64_t>(std::strlen(text)) - len;
  if (size > INT32_MAX) [[unlikely]] {
    return _zelP_error(registry, "wmessage_string text too long", int64_t{-1});
  }
  return size;
}

// True when an optional enum field is given its default's name (`n` bytes).
static bool is_default_name(const zel_wmessage *writer, const field_def *field, const char *name,
                            size_t n) {
  if (!_zelW_skips_default(field) || field->enum_type == nullptr) return false;
  const char *default_name = field->default_value.e.name;
  return default_name != nullptr && std::strlen(default_name) == n &&
         std::memcmp(default_name, name, n) == 0 && !_zelW_marks_present(writer);
}

ZEL_COLD static int32_t enum_name_error(const zel_wmessage *writer, const char *key,
                                        const field_def *field, const char *name, size_t n) {
  const char *error = field->label == FIELD_PACKED ? "wmessage_string packed invalid enum"
                                                   : "wmessage_string invalid enum";
  const enum_def *def = field->enum_type;
  _zelP_set_error_detail(
      writer->type->registry, error, "%s: no value '%.*s' in %s (field '%s' of %s)", error,
      static_cast<int>(n < 200 ? n : 200), name, def != nullptr ? def->key : "an unregistered enum",
      key, writer->type->key);
  return -1;
}

// Sets an enum field by the name in the first `size` bytes of `text`, ending
// at a zero byte if one comes earlier; a text given without a length
// (`len` <= 0) is zero-terminated at `size` at the latest.
static int32_t set_enum_name(zel_wmessage *writer, const char *key, const field_def *field,
                             const char *text, size_t size, int32_t len) {
  const void *zero = std::memchr(text, 0, size);
  const size_t n =
      zero != nullptr ? static_cast<size_t>(static_cast<const char *>(zero) - text) : size;
  if (is_default_name(writer, field, text, n)) return 0;
  int32_t number;
  if (!enum_number(field, text, n, zero != nullptr || len <= 0, &number)) [[unlikely]] {
    return enum_name_error(writer, key, field, text, n);
  }
  if (field->label == FIELD_PACKED) {
    zel_value value;
    value.i.low = static_cast<uint32_t>(number);
    value.i.hi = 0;
    _zelW_push_packed(writer, field, value);
    return 0;
  }
  if (_zelW_implicit_zero(field, static_cast<uint32_t>(number))) return 0;
  _zelW_note_field(writer, field);
  _zelW_reserve(writer, 20);
  _zelW_put_varint32(writer, _zelV_make_key(field->number, WIRETYPE_VARINT));
  writer->cursor += _zelV_put_form(FORM_ENUM, static_cast<uint32_t>(number), writer->cursor);
  return 0;
}

// zel_wmessage_string on the field `key` names, in every case.
[[gnu::noinline]] static int32_t set_field_text(zel_wmessage *writer, const char *key,
                                                const field_def *field, const char *text,
                                                int32_t len) {
  if (writer->sealed) [[unlikely]]
    return _zelW_sealed_error(writer, key);
  // Texts fit strings, bytes and enums (_zelV_fits_of), tested here as two
  // comparisons, the cheapest form for the common string field.
  const int32_t type = field->type;
  if (type != TYPE_STRING && type != TYPE_BYTES && type != TYPE_ENUM) [[unlikely]] {
    return _zelW_setter_error(writer, key, field, "wmessage_string field type mismatch");
  }
  const int64_t wanted = text_size(writer, key, text, len);
  if (wanted < 0) [[unlikely]]
    return -1;
  const auto size = static_cast<size_t>(wanted);
  if (type == TYPE_ENUM) return set_enum_name(writer, key, field, text, size, len);
  // Bytes equal to their default are left out; strings are always written.
  // Texts have no packed form, so a string or bytes field labelled packed in
  // a hand-made schema is written as a plain repeated field.
  if (type == TYPE_BYTES && _zelW_skips_default(field) &&
      size == static_cast<size_t>(field->default_value.s.len) &&
      (size == 0 || std::memcmp(text, field->default_value.s.buffer, size) == 0) &&
      !_zelW_marks_present(writer)) {
    return 0;
  }
  if (_zelW_implicit_zero(field, size)) return 0;
  _zelW_note_field(writer, field);
  _zelW_reserve(writer, size + 10);
  _zelW_put_text(writer, field, text, size);
  return 0;
}

static inline int32_t text_to(zel_wmessage *writer, const char *key, const field_def *field,
                              const char *text, int32_t len);

// zel_wmessage_string for a key the type's memo does not hold, and for the
// null cases. The field found takes the setter's whole path, fast cases
// included.
[[gnu::noinline]] static int32_t set_text(zel_wmessage *writer, const char *key, const char *text,
                                          int32_t len) {
  if (writer == nullptr) return -1;
  if (key == nullptr) [[unlikely]] {
    return _zelW_setter_error(writer, key, nullptr, "wmessage_string null key");
  }
  const field_def *field = _zelP_find_field_slow(writer->type, key);  // the memo missed
  if (field == nullptr) [[unlikely]] {
    return _zelW_setter_error(writer, key, field, "wmessage_string query key error");
  }
  return text_to(writer, key, field, text, len);
}

static inline int32_t text_to(zel_wmessage *writer, const char *key, const field_def *field,
                              const char *text, int32_t len) {
  if (field->integer_form != WRITE_TEXT || text == nullptr || len < -1 ||
      field->number <= writer->order)
    return set_field_text(writer, key, field, text, len);
  // len -1 and 0 count the terminator in and out.
  const size_t size =
      len > 0 ? static_cast<size_t>(len) : std::strlen(text) + static_cast<size_t>(-len);
  // Short room (a sealed writer has none) is the general path's to handle.
  if (size > INT32_MAX || _zelW_short_of(writer, size + 10)) [[unlikely]]
    return set_field_text(writer, key, field, text, len);
  writer->order = field->number;
  _zelW_put_text(writer, field, text, size);
  return 0;
}

int32_t zel_wmessage_string(zel_wmessage *writer, const char *key, const char *text, int32_t len) {
  const field_def *field = _zelW_remembered(writer, key);
  if (field == nullptr) [[unlikely]]
    return set_text(writer, key, text, len);
  return text_to(writer, key, field, text, len);
}

int32_t zel_wmessage_field_string(zel_wmessage *writer, const zel_field *handle, const char *text,
                                  int32_t len) {
  const field_def *field = _zelW_handle_on(writer, handle);
  if (field == nullptr) [[unlikely]]
    return -1;
  return text_to(writer, field->name, field, text, len);
}

static zel_wmessage *child_to(zel_wmessage *writer, const char *key, const field_def *field);

zel_wmessage *zel_wmessage_message(zel_wmessage *writer, const char *key) {
  if (writer == nullptr) return nullptr;
  if (key == nullptr) {
    (void)_zelW_setter_error(writer, key, nullptr, "wmessage_message null key");
    return nullptr;
  }
  const field_def *field = _zelP_find_field(writer->type, key);
  if (field == nullptr) {
    (void)_zelW_setter_error(writer, key, field, "wmessage_message query key error");
    return nullptr;
  }
  return child_to(writer, key, field);
}

zel_wmessage *zel_wmessage_field_message(zel_wmessage *writer, const zel_field *handle) {
  const field_def *field = _zelW_handle_on(writer, handle);
  return field != nullptr ? child_to(writer, field->name, field) : nullptr;
}

static zel_wmessage *child_to(zel_wmessage *writer, const char *key, const field_def *field) {
  if (field->message_type == nullptr) {
    (void)_zelW_setter_error(writer, key, field, "wmessage_message not a message field");
    return nullptr;
  }
  if (writer->sealed) [[unlikely]] {
    (void)_zelW_sealed_error(writer, key);
    return nullptr;
  }
  // A singular sub-message asked for again is the one started before.
  if (!_zelP_is_repeated(field->label) && (writer->disordered || field->number <= writer->order)) {
    for (zel_wmessage *child = writer->first_child; child != nullptr; child = child->next_sibling)
      if (child->field == field) return child;
  }
  _zelW_note_field(writer, field);
  return _zelW_start_child(writer, field);
}
