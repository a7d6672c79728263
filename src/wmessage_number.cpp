// The writer's setters of numbers: integers and reals by name, by handle
// and in bulk, packed fields' values held back for zel_wmessage_buffer.
#include <bit>
#include <cstring>

#include "alloc.h"
#include "proto.h"
#include "varint.h"
#include "wmessage.h"

ZEL_COLD static int32_t integer_mismatch(const zel_wmessage *writer, const char *key,
                                         const field_def *field) {
  return _zelW_setter_error(writer, key, field, "wmessage_integer field type mismatch");
}

// zel_wmessage_integer on a packed field.
[[gnu::noinline]] static int32_t add_packed_integer(zel_wmessage *writer, const char *key,
                                                    const field_def *field, uint32_t low,
                                                    uint32_t hi) {
  if (writer->sealed) [[unlikely]]
    return _zelW_sealed_error(writer, key);
  if (!_zelV_fits(field->type, FITS_INTEGER)) [[unlikely]] {
    return integer_mismatch(writer, key, field);
  }
  zel_value value;
  value.i.low = low;
  value.i.hi = hi;
  _zelW_push_packed(writer, field, value);
  return 0;
}

// zel_wmessage_integer on the field `key` names, in every case.
[[gnu::noinline]] static int32_t set_field_integer(zel_wmessage *writer, const char *key,
                                                   const field_def *field, uint32_t low,
                                                   uint32_t hi) {
  if (writer->sealed) [[unlikely]]
    return _zelW_sealed_error(writer, key);
  if (field->label == FIELD_PACKED) return add_packed_integer(writer, key, field, low, hi);
  if (field->type == TYPE_ENUM && field->enum_type != nullptr &&
      static_cast<int32_t>(low) == field->default_value.e.id &&
      _zelW_leaves_out_default(writer, field)) {
    return 0;
  }
  const field_type_info &info = _zelV_type_info(field->type);
  if (info.view != VIEW_INTEGER) [[unlikely]]
    return integer_mismatch(writer, key, field);
  if (field->implicit_presence) {
    zel_value settled;
    _zelV_number_value(info.form, low, hi, &settled);
    if ((settled.i.low | settled.i.hi) == 0) return 0;  // a zero without presence
  }
  _zelW_note_field(writer, field);
  _zelW_reserve(writer, ZEL_WRITER_INTEGER_ROOM);
  writer->cursor = _zelW_put_key(writer->cursor, field);
  writer->cursor += _zelV_put_form(info.form, uint64_t{hi} << 32 | low, writer->cursor);
  return 0;
}

static inline int32_t integer_to(zel_wmessage *writer, const char *key, const field_def *field,
                                 uint32_t low, uint32_t hi);

// zel_wmessage_integer for a key the type's memo does not hold, and for the
// null cases. The field found takes the setter's whole path, fast cases
// included.
[[gnu::noinline]] static int32_t set_integer(zel_wmessage *writer, const char *key, uint32_t low,
                                             uint32_t hi) {
  if (writer == nullptr) return -1;
  if (key == nullptr) [[unlikely]] {
    return _zelW_setter_error(writer, key, nullptr, "wmessage_integer null key");
  }
  const field_def *field = _zelP_find_field_slow(writer->type, key);  // the memo missed
  if (field == nullptr) [[unlikely]] {
    return _zelW_setter_error(writer, key, field, "wmessage_interger query key error");
  }
  return integer_to(writer, key, field, low, hi);
}

// The setters by name and by handle share one body each: `field` is the
// field found, `key` the name their error texts give.
static inline int32_t integer_to(zel_wmessage *writer, const char *key, const field_def *field,
                                 uint32_t low, uint32_t hi) {
  // A varint of 32 bits, the most common value, of a field that comes
  // next in number order, goes out here; every other value and field
  // (packed, enums, a short buffer, a field out of order) takes the general
  // path. Either way the call stays a leaf or a tail call.
  // Below 2^31, an int32, uint32, int64 or uint64 is the varint of `low`.
  if (field->integer_form != WRITE_SHORT_VARINT || (hi | low >> 31) != 0 ||
      _zelW_short_of(writer, ZEL_WRITER_INTEGER_ROOM) || field->number <= writer->order) {
    if (field->label == FIELD_PACKED) return add_packed_integer(writer, key, field, low, hi);
    return set_field_integer(writer, key, field, low, hi);
  }
  writer->order = field->number;
  uint8_t *at = _zelW_put_key(writer->cursor, field);
  writer->cursor = at + _zelV_encode32(low, at);
  return 0;
}

int32_t zel_wmessage_integer(zel_wmessage *writer, const char *key, uint32_t low, uint32_t hi) {
  const field_def *field = _zelW_remembered(writer, key);
  if (field == nullptr) [[unlikely]]
    return set_integer(writer, key, low, hi);
  return integer_to(writer, key, field, low, hi);
}

int32_t zel_wmessage_field_integer(zel_wmessage *writer, const zel_field *handle, uint32_t low,
                                   uint32_t hi) {
  const field_def *field = _zelW_handle_on(writer, handle);
  if (field == nullptr) [[unlikely]]
    return -1;
  return integer_to(writer, field->name, field, low, hi);
}

static int32_t real_to(zel_wmessage *writer, const char *key, const field_def *field,
                       double value) {
  if (writer->sealed) [[unlikely]]
    return _zelW_sealed_error(writer, key);
  if (!_zelV_fits(field->type, FITS_REAL)) [[unlikely]] {
    return _zelW_setter_error(writer, key, field, "wmessage_real field type mismatch");
  }
  if (field->label == FIELD_PACKED) {
    zel_value slot;
    slot.real = value;
    _zelW_push_packed(writer, field, slot);
    return 0;
  }
  // Ordered comparison: -0.0 equals 0.0, a NaN is never skipped.
  if (value == field->default_value.real && _zelW_leaves_out_default(writer, field)) return 0;
  const field_type_info &info = _zelV_type_info(field->type);
  // Without presence only +0.0 is left out: -0.0 has bits.
  const uint64_t bits = info.form == FORM_FLOAT ? std::bit_cast<uint32_t>(static_cast<float>(value))
                                                : std::bit_cast<uint64_t>(value);
  if (_zelW_implicit_zero(field, bits)) return 0;
  _zelW_note_field(writer, field);
  _zelW_reserve(writer, 18);
  writer->cursor = _zelW_put_key(writer->cursor, field);
  writer->cursor += _zelV_put_form(info.form, std::bit_cast<uint64_t>(value), writer->cursor);
  return 0;
}

int32_t zel_wmessage_real(zel_wmessage *writer, const char *key, double value) {
  if (writer == nullptr) return -1;
  if (key == nullptr) [[unlikely]] {
    return _zelW_setter_error(writer, key, nullptr, "wmessage_real null key");
  }
  const field_def *field = _zelP_find_field(writer->type, key);
  if (field == nullptr) [[unlikely]] {
    return _zelW_setter_error(writer, key, field, "wmessage_real query key error");
  }
  return real_to(writer, key, field, value);
}

int32_t zel_wmessage_field_real(zel_wmessage *writer, const zel_field *handle, double value) {
  const field_def *field = _zelW_handle_on(writer, handle);
  if (field == nullptr) [[unlikely]]
    return -1;
  return real_to(writer, field->name, field, value);
}

// ---- bulk values ----

// Why a bulk append to `field` cannot start, or null: the checks that the
// single setters leave to the first value are theirs; these are the bulk
// call's own.
static const char *bulk_refusal(const field_def *field, const void *values, int32_t n) {
  if (!_zelP_is_repeated(field->label)) return "wmessage bulk values not repeated";
  if (n < 0 || (values == nullptr && n > 0)) return "wmessage bulk values invalid count";
  return nullptr;
}

// The field of a bulk append, or null with the reason stored.
static const field_def *bulk_field(zel_wmessage *writer, const zel_field *handle,
                                   const void *values, int32_t n) {
  const field_def *field = _zelW_handle_on(writer, handle);
  if (field == nullptr) [[unlikely]]
    return nullptr;
  if (const char *refusal = bulk_refusal(field, values, n)) [[unlikely]]
    return _zelP_error(writer->type->registry, refusal, nullptr);
  return field;
}

int32_t zel_wmessage_field_integers(zel_wmessage *writer, const zel_field *handle,
                                    const int64_t *values, int32_t n) {
  const field_def *field = bulk_field(writer, handle, values, n);
  if (field == nullptr) [[unlikely]]
    return -1;
  // Each value as its setter writes it: the first fails for every reason
  // the others would (a sealed writer, a type that does not fit), before
  // anything is appended.
  for (int32_t i = 0; i < n; ++i) {
    const auto v = static_cast<uint64_t>(values[i]);
    if (integer_to(writer, field->name, field, static_cast<uint32_t>(v),
                   static_cast<uint32_t>(v >> 32)) != 0)
      return -1;
  }
  return 0;
}

int32_t zel_wmessage_field_reals(zel_wmessage *writer, const zel_field *handle,
                                 const double *values, int32_t n) {
  const field_def *field = bulk_field(writer, handle, values, n);
  if (field == nullptr) [[unlikely]]
    return -1;
  for (int32_t i = 0; i < n; ++i) {
    if (real_to(writer, field->name, field, values[i]) != 0) return -1;
  }
  return 0;
}
