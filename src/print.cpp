// The text printers. zel_rmessage_print walks a decoded message with the
// public reader and reflection calls (so any binding can do the same), but
// reads strings as decoded, with their lengths (_zelR_text), so that
// printing copies no string into the message: it takes no memory and writes
// nothing that other threads reading the message could see. It goes in
// field-number order, and prints values the way protoc's text printer
// does. zel_print_raw reads bytes with no schema, the way protoc
// --decode_raw does. Both write into the caller's buffer and count what
// did not fit.
#include "print.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "alloc.h"
#include "rmessage.h"
#include "varint.h"

// ---- the sink and the value forms ----

static void stream_put(print_sink *sink, const char *text, int64_t n);

void _zelT_put(print_sink *sink, const char *text, int64_t n) {
  if (n <= 0) return;
  if (sink->stream != nullptr) [[unlikely]]
    return stream_put(sink, text, n);
  const int64_t room = sink->size - 1 - sink->length;
  if (room > 0)
    std::memcpy(sink->buffer + sink->length, text, static_cast<size_t>(n < room ? n : room));
  sink->length += n;
}

static void put_text(print_sink *sink, const char *text) {
  _zelT_put(sink, text, static_cast<int64_t>(std::strlen(text)));
}

void _zelT_indent(print_sink *sink, int32_t indent) {
  static const char spaces[] = "                                ";
  for (int64_t n = 2 * static_cast<int64_t>(indent); n > 0; n -= 32)
    _zelT_put(sink, spaces, n < 32 ? n : 32);
}

// Formats one number with its punctuation into `text` and returns the length.
// The formats used here need at most 24 bytes; should snprintf fail or cut
// the text short all the same, the result is the empty text, never a part of
// a number.
[[gnu::format(printf, 2, 0)]] static int32_t vformat_number(char (&text)[32], const char *format,
                                                            va_list args) {
  const int n = std::vsnprintf(text, sizeof text, format, args);
  if (n < 0 || n >= static_cast<int>(sizeof text)) {
    text[0] = '\0';
    return 0;
  }
  return n;
}

[[gnu::format(printf, 2, 3)]] static int32_t format_number(char (&text)[32], const char *format,
                                                           ...) {
  va_list args;
  va_start(args, format);
  const int32_t n = vformat_number(text, format, args);
  va_end(args);
  return n;
}

// Appends one number, formatted as format_number does.
[[gnu::format(printf, 2, 3)]] void _zelT_number(print_sink *sink, const char *format, ...) {
  char text[32];
  va_list args;
  va_start(args, format);
  const int32_t n = vformat_number(text, format, args);
  va_end(args);
  _zelT_put(sink, text, n);
}

int64_t _zelT_finish(print_sink *sink) {
  if (sink->size > 0) {
    sink->buffer[sink->length < sink->size - 1 ? sink->length : sink->size - 1] = '\0';
  }
  return sink->length;
}

// protoc prints a real with the fewest significant digits of two tries (15
// then 17 for a double, 6 then 9 for a float) that read back as the value.
void _zelT_double(print_sink *sink, double value) {
  if (std::isnan(value)) return put_text(sink, "nan");
  if (std::isinf(value)) return put_text(sink, value > 0 ? "inf" : "-inf");
  char text[32];
  int32_t n = format_number(text, "%.15g", value);
  if (std::strtod(text, nullptr) != value) n = format_number(text, "%.17g", value);
  _zelT_put(sink, text, n);
}

void _zelT_float(print_sink *sink, float value) {
  if (std::isnan(value)) return put_text(sink, "nan");
  if (std::isinf(value)) return put_text(sink, value > 0 ? "inf" : "-inf");
  char text[32];
  int32_t n = format_number(text, "%.6g", static_cast<double>(value));
  // Read back as protoc does, which also takes the range error that strtof
  // reports for a subnormal result as a failed try.
  errno = 0;
  const float back = std::strtof(text, nullptr);
  if (errno != 0 || back != value) n = format_number(text, "%.9g", static_cast<double>(value));
  _zelT_put(sink, text, n);
}

// C-style escapes for quote, apostrophe, backslash and \n \r \t; every other
// byte outside printable ASCII as three octal digits.
void _zelT_escaped(print_sink *sink, const char *text, int64_t n) {
  int64_t run = 0;  // start of the pending run of bytes printed as they are
  for (int64_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    char escape[5];
    int32_t length = 2;
    escape[0] = '\\';
    switch (c) {
      case '\n':
        escape[1] = 'n';
        break;
      case '\r':
        escape[1] = 'r';
        break;
      case '\t':
        escape[1] = 't';
        break;
      case '"':
        escape[1] = '"';
        break;
      case '\'':
        escape[1] = '\'';
        break;
      case '\\':
        escape[1] = '\\';
        break;
      default:
        if (c >= 0x20 && c < 0x7F) continue;
        escape[1] = static_cast<char>('0' + (c >> 6));
        escape[2] = static_cast<char>('0' + ((c >> 3) & 7));
        escape[3] = static_cast<char>('0' + (c & 7));
        length = 4;
    }
    _zelT_put(sink, text + run, i - run);
    _zelT_put(sink, escape, length);
    run = i + 1;
  }
  _zelT_put(sink, text + run, n - run);
}

void _zelT_quoted(print_sink *sink, const char *text, int64_t n) {
  _zelT_put(sink, "\"", 1);
  _zelT_escaped(sink, text, n);
  _zelT_put(sink, "\"", 1);
}

// ---- messages ----

static void print_message(zel_registry *registry, const char *type, zel_rmessage *message,
                          print_sink *sink, int32_t indent);

// Value `element` of the field as protoc prints it after "name: ". Integers
// are cut to their declared width first, as protoc's parser does. Messages
// are printed by print_field; groups have no value form and print nothing.
static void print_value(zel_registry *registry, zel_rmessage *message, const zel_field_info &field,
                        int32_t element, print_sink *sink) {
  const field_type_info &info = _zelV_type_info(field.type);
  if (info.view == VIEW_REAL) {
    const double real = zel_rmessage_real(message, field.name, element);
    // The reader widened a float: narrowing it back is exact.
    if (info.form == FORM_FLOAT) return _zelT_float(sink, static_cast<float>(real));
    return _zelT_double(sink, real);
  }
  if (info.view == VIEW_STRING || info.view == VIEW_BYTES) {
    int32_t length = 0;
    const char *bytes = _zelR_text(message, field.name, element, &length);
    return _zelT_quoted(sink, bytes, bytes != nullptr ? length : 0);
  }
  if (info.view != VIEW_INTEGER) return;
  uint32_t hi = 0;
  const uint32_t low = zel_rmessage_integer(message, field.name, element, &hi);
  if (info.api_type == ZEL_TYPE_ENUM && field.type_name != nullptr) {
    const char *name = zel_enum_name(registry, field.type_name, static_cast<int32_t>(low));
    if (name != nullptr) return put_text(sink, name);
  }
  const uint64_t u64 = uint64_t{hi} << 32 | low;
  switch (info.range) {
    case RANGE_INT32:
      return _zelT_number(sink, "%d", static_cast<int32_t>(low));
    case RANGE_UINT32:
      return _zelT_number(sink, "%u", low);
    case RANGE_INT64:
      return _zelT_number(sink, "%lld", static_cast<long long>(u64));
    case RANGE_BOOL:
      return put_text(sink, (low | hi) != 0 ? "true" : "false");
    default:
      return _zelT_number(sink, "%llu", static_cast<unsigned long long>(u64));
  }
}

// The name protoc prints for a group field: its type's short name.
static const char *group_name(const zel_field_info &field) {
  if (field.type_name == nullptr) return field.name;
  const char *dot = std::strrchr(field.type_name, '.');
  return dot != nullptr ? dot + 1 : field.type_name;
}

// One value of the field on its own line(s), at `indent`.
static void print_field(zel_registry *registry, zel_rmessage *message, const zel_field_info &field,
                        int32_t element, print_sink *sink, int32_t indent) {
  _zelT_indent(sink, indent);
  if (field.is_extension) {
    _zelT_put(sink, "[", 1);
    // An extension registered under its fully qualified ".name" prints as
    // protoc names it, without the dot.
    put_text(sink, field.name[0] == '.' ? field.name + 1 : field.name);
    _zelT_put(sink, "]", 1);
  } else {
    put_text(sink, field.type == ZEL_DESC_GROUP ? group_name(field) : field.name);
  }
  if (field.type == ZEL_DESC_MESSAGE || field.type == ZEL_DESC_GROUP) {
    _zelT_put(sink, " {\n", 3);
    zel_rmessage *sub = zel_rmessage_message(message, field.name, element);
    if (sub != nullptr && field.type_name != nullptr) {
      print_message(registry, field.type_name, sub, sink, indent + 1);
    }
    _zelT_indent(sink, indent);
    _zelT_put(sink, "}\n", 2);
    return;
  }
  _zelT_put(sink, ": ", 2);
  print_value(registry, message, field, element, sink);
  _zelT_put(sink, "\n", 1);
}

bool _zelT_map_entry_name(const char *outer, const char *field_name, const char *entry) {
  const size_t n = std::strlen(outer);
  if (std::strncmp(entry, outer, n) != 0 || entry[n] != '.') return false;
  entry += n + 1;
  bool cap = true;
  for (const char *c = field_name; *c != '\0'; ++c) {
    if (*c == '_') {
      cap = true;
      continue;
    }
    const char want = cap && *c >= 'a' && *c <= 'z' ? static_cast<char>(*c - 'a' + 'A') : *c;
    if (*entry++ != want) return false;
    cap = false;
  }
  return std::strcmp(entry, "Entry") == 0;
}

// A map field is a repeated field of an entry type named after it
// ("m_si" -> "<Outer>.MSiEntry") whose only fields are key 1 and value 2.
static bool is_map(zel_registry *registry, const char *type, const zel_field_info &field,
                   zel_field_info *key, zel_field_info *value) {
  if (field.type != ZEL_DESC_MESSAGE || field.label != ZEL_LABEL_REPEATED || field.is_extension ||
      field.type_name == nullptr || !_zelT_map_entry_name(type, field.name, field.type_name)) {
    return false;
  }
  return zel_field_count(registry, field.type_name) == 2 &&
         zel_field_by_number(registry, field.type_name, 1, key) &&
         std::strcmp(key->name, "key") == 0 &&
         zel_field_by_number(registry, field.type_name, 2, value) &&
         std::strcmp(value->name, "value") == 0;
}

int _zelT_by_key(const void *a, const void *b) {
  const auto *x = static_cast<const map_key *>(a);
  const auto *y = static_cast<const map_key *>(b);
  if (x->text != nullptr) {
    const int32_t n = x->length < y->length ? x->length : y->length;
    const int c = std::memcmp(x->text, y->text, static_cast<size_t>(n));
    if (c != 0) return c;
    if (x->length != y->length) return x->length < y->length ? -1 : 1;
  } else if (x->number != y->number) {
    return x->number < y->number ? -1 : 1;
  }
  return x->index < y->index ? -1 : x->index > y->index;
}

static map_key key_of(zel_rmessage *entry, const zel_field_info &key, int32_t index) {
  map_key k{0, nullptr, 0, index};
  const field_type_info &info = _zelV_type_info(key.type);
  if (info.view == VIEW_STRING || info.view == VIEW_BYTES) {
    k.text = _zelR_text(entry, "key", 0, &k.length);
    if (k.text == nullptr) k = map_key{0, "", 0, index};
    return k;
  }
  uint32_t hi = 0;
  const uint32_t low = zel_rmessage_integer(entry, "key", 0, &hi);
  constexpr uint64_t SIGN = uint64_t{1} << 63;
  switch (info.range) {
    case RANGE_INT32:
      k.number = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(low))) ^ SIGN;
      break;
    case RANGE_INT64:
      k.number = (uint64_t{hi} << 32 | low) ^ SIGN;
      break;
    case RANGE_UINT32:
      k.number = low;
      break;
    case RANGE_BOOL:
      k.number = (low | hi) != 0;
      break;
    default:
      k.number = uint64_t{hi} << 32 | low;
  }
  return k;
}

// Map entries in key order (equal keys in wire order), each with its key and
// value printed even when absent, as protoc prints the entries it makes.
static void print_map(zel_registry *registry, zel_rmessage *message, const zel_field_info &field,
                      const zel_field_info &key, const zel_field_info &value, int32_t count,
                      print_sink *sink, int32_t indent) {
  map_key fixed[64];
  map_key *keys = fixed;
  if (count > 64)
    keys = static_cast<map_key *>(_zelM_malloc(sizeof(map_key) * static_cast<size_t>(count)));
  for (int32_t i = 0; i < count; ++i) {
    keys[i] = key_of(zel_rmessage_message(message, field.name, i), key, i);
  }
  std::qsort(keys, static_cast<size_t>(count), sizeof(map_key), _zelT_by_key);
  for (int32_t i = 0; i < count; ++i) {
    zel_rmessage *entry = zel_rmessage_message(message, field.name, keys[i].index);
    _zelT_indent(sink, indent);
    put_text(sink, field.name);
    _zelT_put(sink, " {\n", 3);
    if (entry != nullptr) {
      print_field(registry, entry, key, 0, sink, indent + 1);
      print_field(registry, entry, value, 0, sink, indent + 1);
    }
    _zelT_indent(sink, indent);
    _zelT_put(sink, "}\n", 2);
  }
  if (keys != fixed) _zelM_free(keys);
}

// True for a field without presence (a proto3 singular field) that holds
// its zero value, which protoc neither writes nor prints.
static bool implicit_zero(zel_rmessage *message, const zel_field_info &field) {
  if (field.explicit_presence != 0 || field.label == ZEL_LABEL_REPEATED) return false;
  const uint8_t view = _zelV_type_info(field.type).view;
  if (view == VIEW_REAL) {
    const double real = zel_rmessage_real(message, field.name, 0);
    return real == 0 && !std::signbit(real);
  }
  if (view == VIEW_STRING || view == VIEW_BYTES) {
    int32_t length = 0;
    (void)zel_rmessage_string(message, field.name, 0, &length);
    return length == 0;
  }
  uint32_t hi = 0;
  return view == VIEW_INTEGER && (zel_rmessage_integer(message, field.name, 0, &hi) | hi) == 0;
}

static void print_message(zel_registry *registry, const char *type, zel_rmessage *message,
                          print_sink *sink, int32_t indent) {
  zel_field_info field;
  for (int32_t i = 0; zel_field_at(registry, type, i, &field); ++i) {
    const int32_t count = zel_rmessage_size(message, field.name);
    if (count == 0 || implicit_zero(message, field)) continue;
    zel_field_info key, value;
    if (is_map(registry, type, field, &key, &value)) {
      print_map(registry, message, field, key, value, count, sink, indent);
      continue;
    }
    for (int32_t element = 0; element < count; ++element) {
      print_field(registry, message, field, element, sink, indent);
    }
  }
  if ((sink->options & ZEL_PRINT_SKIP_UNKNOWN) == 0) _zelT_unknown_fields(message, sink, indent);
}

int64_t zel_rmessage_print_with(zel_rmessage *message, uint32_t options, char *buffer,
                                int64_t size) {
  zel_registry *registry = zel_rmessage_registry(message);
  const char *type = zel_rmessage_type_name(message);
  if (registry == nullptr || type == nullptr) return -1;
  if ((options & ~ZEL_PRINT_SKIP_UNKNOWN) != 0)
    return _zelP_error(registry, "print bad option", int64_t{-1});
  print_sink sink{buffer, size > 0 && buffer != nullptr ? size : 0, 0};
  sink.options = options;
  print_message(registry, type, message, &sink, 0);
  return _zelT_finish(&sink);
}

int64_t zel_rmessage_print(zel_rmessage *message, char *buffer, int64_t size) {
  return zel_rmessage_print_with(message, 0, buffer, size);
}

// ---- printing as it goes ----

void _zelT_flush(print_sink *sink) {
  print_stream *stream = sink->stream;
  if (stream->filled > 0 && !stream->failed)
    stream->failed = stream->write(stream->user, sink->buffer, stream->filled) != 0;
  stream->filled = 0;
}

static void stream_put(print_sink *sink, const char *text, int64_t n) {
  print_stream *stream = sink->stream;
  sink->length += n;
  while (n > 0 && !stream->failed) {
    const int64_t room = sink->size - stream->filled;
    const int64_t piece = n < room ? n : room;
    std::memcpy(sink->buffer + stream->filled, text, static_cast<size_t>(piece));
    stream->filled += piece;
    text += piece;
    n -= piece;
    if (stream->filled == sink->size) _zelT_flush(sink);
  }
}

int64_t zel_rmessage_print_to_with(zel_rmessage *message, uint32_t options, zel_write_fn write,
                                   void *user) {
  zel_registry *registry = zel_rmessage_registry(message);
  const char *type = zel_rmessage_type_name(message);
  if (registry == nullptr || type == nullptr || write == nullptr) return -1;
  if ((options & ~ZEL_PRINT_SKIP_UNKNOWN) != 0)
    return _zelP_error(registry, "print bad option", int64_t{-1});
  char block[ZEL_PRINT_PIECE];
  print_stream stream{write, user, 0, false};
  print_sink sink{block, ZEL_PRINT_PIECE, 0, &stream, options};
  print_message(registry, type, message, &sink, 0);
  _zelT_flush(&sink);
  return stream.failed ? -1 : sink.length;
}

int64_t zel_rmessage_print_to(zel_rmessage *message, zel_write_fn write, void *user) {
  return zel_rmessage_print_to_with(message, 0, write, user);
}
