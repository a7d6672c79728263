// Raw bytes printed field by field with no schema, as protoc --decode_raw
// prints them, and the unknown fields of a decoded message in the same way.
#include "print.h"

#include <cstring>

#include "rmessage.h"
#include "varint.h"

// protoc reads raw bytes with two parsers. The outer one (the whole input)
// takes tags of at most 5 bytes and nests groups 100 deep; the one that tries
// a length-delimited value as a message takes tags of up to 10 bytes and
// nests groups only as deep as the printing budget left.
struct raw_limits {
  int32_t tag_bytes;    // longest tag varint
  int32_t size_bytes;   // longest length varint
  int32_t group_depth;  // groups allowed inside one another
};
constexpr raw_limits OUTER{5, 5, 100};
// Length-delimited values print as messages this many levels deep at most.
constexpr int32_t RAW_BUDGET = 10;

// One field as read: its number and wire type, and its value or content.
struct raw_field {
  uint32_t number;
  uint32_t wiretype;
  uint64_t value;        // varint, fixed32, fixed64
  const uint8_t *start;  // length-delimited content, or a group's body
  int32_t length;
};

// Reads the field at `*at` (in bytes [0, end)) into *field; for a group its
// body is checked and skipped, the end-group tag included. False when the
// bytes there are not a field; an end-group tag reads as wire type 4.
static bool raw_next(const uint8_t *bytes, int32_t end, int32_t *at, const raw_limits &limits,
                     int32_t depth, raw_field *field);

// True when the bytes from *at up to an end-group tag for `number` (a group
// body), or up to `end` (number 0), are whole fields; *at moves past them.
static bool raw_fields(const uint8_t *bytes, int32_t end, int32_t *at, const raw_limits &limits,
                       int32_t depth, uint32_t number) {
  raw_field field;
  while (*at < end) {
    if (!raw_next(bytes, end, at, limits, depth, &field)) return false;
    if (field.wiretype == WIRETYPE_END_GROUP) return number != 0 && field.number == number;
  }
  return number == 0;
}

static bool raw_next(const uint8_t *bytes, int32_t end, int32_t *at, const raw_limits &limits,
                     int32_t depth, raw_field *field) {
  uint32_t low = 0, hi = 0;
  int n = _zelV_read(bytes + *at, end - *at, &low, &hi);
  if (n == 0 || n > limits.tag_bytes) return false;
  *at += n;
  field->number = low >> 3;
  field->wiretype = low & 7;
  if (field->number == 0) return false;
  switch (field->wiretype) {
    case WIRETYPE_VARINT:
      n = _zelV_read(bytes + *at, end - *at, &low, &hi);
      if (n == 0) return false;
      *at += n;
      field->value = uint64_t{hi} << 32 | low;
      return true;
    case WIRETYPE_FIXED64:
      if (end - *at < 8) return false;
      field->value = uint64_t{_zelV_load32(bytes + *at + 4)} << 32 | _zelV_load32(bytes + *at);
      *at += 8;
      return true;
    case WIRETYPE_FIXED32:
      if (end - *at < 4) return false;
      field->value = _zelV_load32(bytes + *at);
      *at += 4;
      return true;
    case WIRETYPE_LENGTH_DELIMITED: {
      n = _zelV_read(bytes + *at, end - *at, &low, &hi);
      if (n == 0 || n > limits.size_bytes) return false;
      if (limits.size_bytes <= 5 && hi != 0) return false;
      if (static_cast<int32_t>(low) < 0) return false;
      *at += n;
      if (static_cast<int64_t>(low) > end - *at) return false;
      field->start = bytes + *at;
      field->length = static_cast<int32_t>(low);
      *at += field->length;
      return true;
    }
    case WIRETYPE_START_GROUP: {
      if (depth >= limits.group_depth) return false;
      const int32_t body = *at;
      if (!raw_fields(bytes, end, at, limits, depth + 1, field->number)) return false;
      field->start = bytes + body;
      field->length = *at - body;  // the end-group tag included
      return true;
    }
    case WIRETYPE_END_GROUP:
      return true;
    default:
      return false;
  }
}

static void print_raw_fields(const uint8_t *bytes, int32_t end, print_sink *sink, int32_t indent,
                             int32_t budget, const raw_limits &limits);

static void print_raw_field(const raw_field &field, print_sink *sink, int32_t indent,
                            int32_t budget, const raw_limits &limits) {
  _zelT_indent(sink, indent);
  _zelT_number(sink, "%u", field.number);
  switch (field.wiretype) {
    case WIRETYPE_VARINT:
      return _zelT_number(sink, ": %llu\n", static_cast<unsigned long long>(field.value));
    case WIRETYPE_FIXED64:
      return _zelT_number(sink, ": 0x%016llx\n", static_cast<unsigned long long>(field.value));
    case WIRETYPE_FIXED32:
      return _zelT_number(sink, ": 0x%08x\n", static_cast<uint32_t>(field.value));
    case WIRETYPE_START_GROUP:
      _zelT_put(sink, " {\n", 3);
      print_raw_fields(field.start, field.length, sink, indent + 1, budget - 1, limits);
      _zelT_indent(sink, indent);
      _zelT_put(sink, "}\n", 2);
      return;
    default:
      break;
  }
  // Length-delimited: a message when its content parses as one within the
  // budget, else a string.
  const raw_limits inner{10, 10, budget};
  int32_t at = 0;
  if (field.length > 0 && budget > 0 && raw_fields(field.start, field.length, &at, inner, 0, 0)) {
    _zelT_put(sink, " {\n", 3);
    print_raw_fields(field.start, field.length, sink, indent + 1, budget - 1, inner);
    _zelT_indent(sink, indent);
    _zelT_put(sink, "}\n", 2);
    return;
  }
  _zelT_put(sink, ": ", 2);
  _zelT_quoted(sink, reinterpret_cast<const char *>(field.start), field.length);
  _zelT_put(sink, "\n", 1);
}

// Prints bytes already known to be whole fields under `limits` (a group body
// ends at its end-group tag).
static void print_raw_fields(const uint8_t *bytes, int32_t end, print_sink *sink, int32_t indent,
                             int32_t budget, const raw_limits &limits) {
  int32_t at = 0;
  raw_field field;
  while (at < end && raw_next(bytes, end, &at, limits, 0, &field) &&
         field.wiretype != WIRETYPE_END_GROUP) {
    print_raw_field(field, sink, indent, budget, limits);
  }
}

// The unknown fields of a decoded message, in arrival order, as protoc
// prints the unknown fields of a message it parsed: each as --decode_raw
// prints a field, groups with their bodies.
void _zelT_unknown_fields(zel_rmessage *message, print_sink *sink, int32_t indent) {
  zel_unknown_field unknown;
  for (int32_t i = 0; zel_rmessage_unknown_at(message, i, &unknown) != 0; ++i) {
    const auto *value = reinterpret_cast<const uint8_t *>(unknown.value.buffer);
    raw_field field{static_cast<uint32_t>(unknown.number), static_cast<uint32_t>(unknown.wire_type),
                    0, value, unknown.value.len};
    uint32_t low = 0, hi = 0;
    switch (field.wiretype) {
      case WIRETYPE_VARINT:
        static_cast<void>(_zelV_read(value, unknown.value.len, &low, &hi));
        field.value = uint64_t{hi} << 32 | low;
        break;
      case WIRETYPE_FIXED64:
        field.value = uint64_t{_zelV_load32(value + 4)} << 32 | _zelV_load32(value);
        break;
      case WIRETYPE_FIXED32:
        field.value = _zelV_load32(value);
        break;
      default:
        break;  // a length-delimited field's content, a group's body
    }
    print_raw_field(field, sink, indent, RAW_BUDGET, OUTER);
  }
}

int64_t zel_print_raw(const zel_slice *bytes, char *buffer, int64_t size) {
  if (bytes == nullptr || bytes->len < 0 || (bytes->len > 0 && bytes->buffer == nullptr)) return -1;
  const auto *data = reinterpret_cast<const uint8_t *>(bytes->buffer);
  int32_t at = 0;
  if (!raw_fields(data, bytes->len, &at, OUTER, 0, 0)) return -1;
  print_sink sink{buffer, size > 0 && buffer != nullptr ? size : 0, 0};
  print_raw_fields(data, bytes->len, &sink, 0, RAW_BUDGET, OUTER);
  return _zelT_finish(&sink);
}

int64_t zel_print_raw_to(const zel_slice *bytes, zel_write_fn write, void *user) {
  if (bytes == nullptr || bytes->len < 0 || (bytes->len > 0 && bytes->buffer == nullptr) ||
      write == nullptr) {
    return -1;
  }
  const auto *data = reinterpret_cast<const uint8_t *>(bytes->buffer);
  int32_t at = 0;
  if (!raw_fields(data, bytes->len, &at, OUTER, 0, 0)) return -1;
  char block[ZEL_PRINT_PIECE];
  print_stream stream{write, user, 0, false};
  print_sink sink{block, ZEL_PRINT_PIECE, 0, &stream};
  print_raw_fields(data, bytes->len, &sink, 0, RAW_BUDGET, OUTER);
  _zelT_flush(&sink);
  return stream.failed ? -1 : sink.length;
}
