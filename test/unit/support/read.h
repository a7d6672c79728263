// Reading a decoded message's values in tests: an integer as its 64 bits, an
// int32 from the low half alone, a string or bytes value as a std::string.
// Each also checks what every read must give (both halves written, strings
// zero-terminated).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "zel.h"

// Element `element` of integer field `key` as 64 bits, high half first set to
// a value no read gives, so that a read leaving it unwritten shows.
inline uint64_t integer(zel_rmessage *message, const char *key, int32_t element = 0) {
  uint32_t hi = 0xDEADBEEF;
  const uint32_t low = zel_rmessage_integer(message, key, element, &hi);
  return uint64_t{hi} << 32 | low;
}

// An int32 field: the low half alone, read without asking for the high half
// (which depends on how the value was sent).
inline int32_t integer32(zel_rmessage *message, const char *key, int32_t element = 0) {
  return static_cast<int32_t>(zel_rmessage_integer(message, key, element, nullptr));
}

// Element `element` of text or bytes field `key`: "<null>" when there is no
// text (with a length of 0, as the reader reports it; "<null, bad length>"
// otherwise). A text is followed by its zero byte, which a text that ends in
// zero holds as its last byte.
inline std::string text(zel_rmessage *message, const char *key, int32_t element = 0) {
  int32_t length = -99;
  const char *p = zel_rmessage_string(message, key, element, &length);
  if (p == nullptr) return length == 0 ? "<null>" : "<null, bad length>";
  EXPECT_EQ(p[length > 0 && p[length - 1] == 0 ? length - 1 : length], 0) << "not zero-terminated";
  return std::string(p, static_cast<size_t>(length));
}

// Element `element` of bytes field `key`, which points into the input and so
// need not be followed by a zero: "<null>" as for text().
inline std::string bytes_text(zel_rmessage *message, const char *key, int32_t element = 0) {
  int32_t length = -99;
  const char *p = zel_rmessage_string(message, key, element, &length);
  if (p == nullptr) return length == 0 ? "<null>" : "<null, bad length>";
  return std::string(p, static_cast<size_t>(length));
}
