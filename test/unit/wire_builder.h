// Test-side builder of wire bytes, independent of the library's encoders, so
// reader tests do not rely on the writer under test and malformed input is
// easy to write: Wire().varint(1, 150).bytes(2, "hi").str()
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "zel.h"

class Wire {
 public:
  Wire &raw(const std::string &bytes) { out_ += bytes; return *this; }
  Wire &raw_varint(uint64_t v) {
    while (v > 0x7F) { out_ += static_cast<char>((v & 0x7F) | 0x80); v >>= 7; }
    out_ += static_cast<char>(v);
    return *this;
  }
  Wire &key(uint32_t field, uint32_t wire_type) { return raw_varint((uint64_t{field} << 3) | wire_type); }
  Wire &varint(uint32_t field, uint64_t v) { return key(field, 0).raw_varint(v); }
  Wire &fixed64(uint32_t field, uint64_t v) {
    key(field, 1);
    for (int i = 0; i < 8; ++i) out_ += static_cast<char>(v >> (8 * i));
    return *this;
  }
  Wire &fixed32(uint32_t field, uint32_t v) {
    key(field, 5);
    for (int i = 0; i < 4; ++i) out_ += static_cast<char>(v >> (8 * i));
    return *this;
  }
  Wire &dbl(uint32_t field, double d) { uint64_t v; std::memcpy(&v, &d, 8); return fixed64(field, v); }
  Wire &flt(uint32_t field, float f) { uint32_t v; std::memcpy(&v, &f, 4); return fixed32(field, v); }
  Wire &bytes(uint32_t field, const std::string &content) {
    key(field, 2).raw_varint(content.size());
    out_ += content;
    return *this;
  }
  Wire &message(uint32_t field, const Wire &inner) { return bytes(field, inner.str()); }
  // A group: its start-group key, the fields, its end-group key.
  Wire &group(uint32_t field, const Wire &inner) { return key(field, 3).raw(inner.str()).key(field, 4); }

  const std::string &str() const { return out_; }
  size_t size() const { return out_.size(); }

 private:
  std::string out_;
};

// A slice over a std::string the caller keeps alive.
inline zel_slice slice_of(const std::string &bytes) {
  return zel_slice{const_cast<char *>(bytes.data()), static_cast<int32_t>(bytes.size())};
}

// Hex text of bytes, "22 03 01", for readable expectations.
inline std::string hex(const void *data, size_t size) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  const auto *p = static_cast<const unsigned char *>(data);
  for (size_t i = 0; i < size; ++i) {
    if (i) text += ' ';
    text += digits[p[i] >> 4];
    text += digits[p[i] & 15];
  }
  return text;
}
inline std::string hex(const std::string &bytes) { return hex(bytes.data(), bytes.size()); }
