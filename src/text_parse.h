// The text format parser: a message written in protobuf's text format,
// encoded as the wire bytes libprotobuf gives for what its TextFormat parser
// reads (fields in number order, packed fields in one run), into a writer.
#pragma once

#include <cstddef>

#include "wmessage.h"

// The deepest nesting of messages the parser takes: the top-level message
// is at depth 0, its sub-messages at 1, and so on.
constexpr int ZEL_TEXT_MAX_DEPTH = 100;

// Parses the `n` bytes at `text` (untrusted; not zero-terminated) as a
// message of the writer's type and makes its encoding the own bytes of the
// writer, on which nothing may have been set yet. False on any failure,
// with the registry's error set and its detail naming the line, the column
// and the field; the writer is then unchanged. Time and memory are linear
// in n. With `partial`, a message may lack required fields.
[[nodiscard]] bool _zelX_parse(zel_wmessage *writer, const char *text, size_t n, bool partial);
