// The text printers: a decoded message in the protobuf text format and raw
// bytes field by field, both into a caller's buffer with snprintf semantics.
// The message printer reads the public reader and reflection calls, and
// strings through _zelR_text, which copies nothing.
#pragma once

#include <cstdint>

#include "zel.h"

// A sink's writer, and how much of its block is filled.
struct print_stream {
  zel_write_fn write;
  void *user;
  int64_t filled;
  bool failed;  // the writer refused a piece: nothing more is handed to it
};

// Where printed text goes: at most size - 1 bytes into `buffer`, while `length`
// counts everything, fitted or not. With a `stream`, `buffer` is a block of
// `size` bytes that is handed to the stream's writer each time it fills.
struct print_sink {
  char *buffer;
  int64_t size;
  int64_t length;
  print_stream *stream = nullptr;
  uint32_t options = 0;  // the text printer's ZEL_PRINT_* bits
};

// A map key in a form that compares alike for every key type: numbers as
// unsigned 64-bit (signed ones with the sign bit flipped), texts by bytes.
// The text and the JSON printers sort map entries by it.
struct map_key {
  uint64_t number;
  const char *text;
  int32_t length;
  int32_t index;  // the entry's position on the wire; keeps the sort stable
};
// qsort's comparison of two map_key: by key, then by index.
int _zelT_by_key(const void *a, const void *b);

// Appends n bytes to the sink.
void _zelT_put(print_sink *sink, const char *text, int64_t n);
// Appends the shortest text that protoc's printer gives for a double or a
// float ("0.1", "1e+100", "inf", "nan").
void _zelT_double(print_sink *sink, double value);
void _zelT_float(print_sink *sink, float value);
// Appends bytes escaped as protoc escapes strings and bytes, without quotes.
void _zelT_escaped(print_sink *sink, const char *text, int64_t n);
// Appends two blanks per level of `indent`.
void _zelT_indent(print_sink *sink, int32_t indent);
// Appends one number formatted by `format` (at most 24 bytes of text).
[[gnu::format(printf, 2, 3)]] void _zelT_number(print_sink *sink, const char *format, ...);
// Appends bytes escaped as _zelT_escaped does, between double quotes.
void _zelT_quoted(print_sink *sink, const char *text, int64_t n);
// Hands what a streaming sink holds to its writer.
void _zelT_flush(print_sink *sink);
// Appends the unknown fields of a decoded message at `indent`, in arrival
// order, as protoc prints the unknown fields of a message it parsed.
void _zelT_unknown_fields(zel_rmessage *message, print_sink *sink, int32_t indent);
// Ends the text with its terminating zero and returns its length.
int64_t _zelT_finish(print_sink *sink);
// True when `entry` is the full name of the map entry type that protoc makes
// for the field `field_name` of the message type `outer` ("m_si" ->
// "<outer>.MSiEntry"). The printer and the text parser tell map fields by it.
[[nodiscard]] bool _zelT_map_entry_name(const char *outer, const char *field_name,
                                        const char *entry);
