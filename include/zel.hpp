// zel.hpp: a header-only C++17 layer over zel.h.
//
// Owning handles with move semantics (zel::registry, zel::reader,
// zel::writer, zel::pattern) that free what they hold; byte inputs as
// std::string_view (and, from C++20, std::span of bytes); typed accessors;
// ranges over a message's fields and over a type's declared fields.
//
// Failure is reported as the C API reports it: a handle that holds nothing
// (explicit operator bool), a false or negative result, and the registry's
// error text. Define ZEL_HPP_EXCEPTIONS before including this header to have
// constructors and registration throw zel::error instead.
#ifndef ZEL_HPP
#define ZEL_HPP

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "zel.h"

#if __cplusplus >= 202002L && __has_include(<span>)
#include <span>
#define ZEL_HPP_SPAN 1
#endif

#ifdef ZEL_HPP_EXCEPTIONS
#include <stdexcept>
#endif

namespace zel {

#ifdef ZEL_HPP_EXCEPTIONS
// A failed construction or registration, with the library's error detail.
class error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
#endif

namespace detail {

// The C API takes byte ranges as zel_slice, whose pointer is not const
// although the library never writes through it.
inline zel_slice slice(std::string_view bytes) noexcept {
  return zel_slice{const_cast<char *>(bytes.data()), static_cast<int32_t>(bytes.size())};
}

inline void fail([[maybe_unused]] zel_registry *registry, [[maybe_unused]] const char *what) {
#ifdef ZEL_HPP_EXCEPTIONS
  std::string text = what;
  if (registry != nullptr) {
    text += ": ";
    text += zel_error_detail(registry);
  }
  throw error(text);
#endif
}

inline uint64_t join(uint32_t low, uint32_t hi) noexcept { return uint64_t{hi} << 32 | low; }

// Prints with one of the snprintf-style printers into a string.
template <class Print>
std::string print(Print print_into) {
  std::string text;
  const int64_t n = print_into(nullptr, 0);
  if (n <= 0) return text;
  text.resize(static_cast<size_t>(n) + 1);
  print_into(text.data(), n + 1);
  text.resize(static_cast<size_t>(n));
  return text;
}

}  // namespace detail

#ifdef ZEL_HPP_SPAN
// A byte span of any of the byte types, viewed as characters.
inline std::string_view bytes(std::span<const std::byte> b) noexcept {
  return {reinterpret_cast<const char *>(b.data()), b.size()};
}
inline std::string_view bytes(std::span<const unsigned char> b) noexcept {
  return {reinterpret_cast<const char *>(b.data()), b.size()};
}
#endif

// The declared fields of a message type in number order, as a range of
// zel_field_info.
class field_range {
 public:
  class iterator {
   public:
    using value_type = zel_field_info;
    using difference_type = std::ptrdiff_t;
    using reference = const zel_field_info &;
    using pointer = const zel_field_info *;
    using iterator_category = std::input_iterator_tag;
    iterator() = default;
    iterator(zel_registry *r, const char *type, int32_t index) : r_(r), type_(type), index_(index) { load(); }
    reference operator*() const noexcept { return info_; }
    pointer operator->() const noexcept { return &info_; }
    iterator &operator++() {
      ++index_;
      load();
      return *this;
    }
    bool operator==(const iterator &o) const noexcept { return index_ == o.index_; }
    bool operator!=(const iterator &o) const noexcept { return index_ != o.index_; }

   private:
    void load() {
      if (index_ >= 0 && zel_field_at(r_, type_, index_, &info_) == 0) index_ = -1;
    }
    zel_registry *r_ = nullptr;
    const char *type_ = nullptr;
    int32_t index_ = -1;
    zel_field_info info_{};
  };
  field_range(zel_registry *r, const char *type) : r_(r), type_(type) {}
  iterator begin() const { return iterator(r_, type_, 0); }
  iterator end() const { return iterator(); }

 private:
  zel_registry *r_;
  const char *type_;
};

// Owns a zel_registry: the types of the descriptor schema, and every set
// added to it.
class registry {
 public:
  registry() : p_(zel_new()) {}
  // Takes ownership of a registry made by zel_new.
  explicit registry(zel_registry *adopt) noexcept : p_(adopt) {}
  registry(registry &&o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  registry &operator=(registry &&o) noexcept {
    if (this != &o) {
      zel_delete(p_);
      p_ = std::exchange(o.p_, nullptr);
    }
    return *this;
  }
  registry(const registry &) = delete;
  registry &operator=(const registry &) = delete;
  ~registry() { zel_delete(p_); }

  zel_registry *get() const noexcept { return p_; }
  zel_registry *release() noexcept { return std::exchange(p_, nullptr); }
  explicit operator bool() const noexcept { return p_ != nullptr; }

  // Registers a serialized FileDescriptorSet; false on failure (see error()).
  bool add(std::string_view set) {
    const zel_slice s = detail::slice(set);
    if (zel_register(p_, &s) == 0) return true;
    detail::fail(p_, "zel: registration failed");
    return false;
  }
  // The pending failure text (cleared by the call), "" when none.
  const char *error() noexcept { return zel_error(p_); }
  const char *error_detail() noexcept { return zel_error_detail(p_); }

  bool has_message(const char *type) const noexcept { return zel_type(p_, type, nullptr, nullptr) == -1; }
  int32_t enum_id(const char *enum_name, const char *value) const noexcept {
    return zel_enum_id(p_, enum_name, value);
  }
  const char *enum_name(const char *enum_name, int32_t number) const noexcept {
    return zel_enum_name(p_, enum_name, number);
  }
  // The type's declared fields in number order (empty for an unknown type).
  field_range fields(const char *type) const noexcept { return field_range(p_, type); }
  bool field(const char *type, const char *name, zel_field_info *info) const noexcept {
    return zel_field_by_name(p_, type, name, info) == 1;
  }

 private:
  zel_registry *p_;
};

// A field present in a decoded message: its name and ZEL_TYPE_* code.
struct present_field {
  const char *name;
  int32_t type;
};

// The fields present in a message, in the reader's order.
class present_range {
 public:
  class iterator {
   public:
    using value_type = present_field;
    using difference_type = std::ptrdiff_t;
    using reference = const present_field &;
    using pointer = const present_field *;
    using iterator_category = std::input_iterator_tag;
    iterator() = default;
    explicit iterator(zel_rmessage *m) : m_(m) { ++*this; }
    reference operator*() const noexcept { return field_; }
    pointer operator->() const noexcept { return &field_; }
    iterator &operator++() {
      field_.type = zel_rmessage_next(m_, &field_.name);
      if (field_.name == nullptr) m_ = nullptr;
      return *this;
    }
    bool operator==(const iterator &o) const noexcept { return m_ == o.m_ && field_.name == o.field_.name; }
    bool operator!=(const iterator &o) const noexcept { return !(*this == o); }

   private:
    zel_rmessage *m_ = nullptr;
    present_field field_{nullptr, 0};
  };
  explicit present_range(zel_rmessage *m) : m_(m) {}
  iterator begin() const { return m_ != nullptr ? iterator(m_) : iterator(); }
  iterator end() const { return iterator(); }

 private:
  zel_rmessage *m_;
};

// A decoded message that something else owns: a sub-message, or a reader.
// Absent fields read as their defaults. Valid as long as the root reader.
class message_view {
 public:
  message_view() = default;
  explicit message_view(zel_rmessage *m) noexcept : m_(m) {}

  zel_rmessage *get() const noexcept { return m_; }
  explicit operator bool() const noexcept { return m_ != nullptr; }
  const char *type_name() const noexcept { return zel_rmessage_type_name(m_); }

  // Number of values present: 0 absent, 1 singular, n repeated.
  int32_t size(const char *key) const noexcept { return zel_rmessage_size(m_, key); }
  bool has(const char *key) const noexcept { return size(key) > 0; }

  int32_t int32(const char *key, int32_t element = 0) const noexcept {
    return static_cast<int32_t>(zel_rmessage_integer(m_, key, element, nullptr));
  }
  uint32_t uint32(const char *key, int32_t element = 0) const noexcept {
    return zel_rmessage_integer(m_, key, element, nullptr);
  }
  int64_t int64(const char *key, int32_t element = 0) const noexcept { return static_cast<int64_t>(uint64(key, element)); }
  uint64_t uint64(const char *key, int32_t element = 0) const noexcept {
    uint32_t hi = 0;
    const uint32_t low = zel_rmessage_integer(m_, key, element, &hi);
    return detail::join(low, hi);
  }
  bool boolean(const char *key, int32_t element = 0) const noexcept { return uint64(key, element) != 0; }
  double real(const char *key, int32_t element = 0) const noexcept { return zel_rmessage_real(m_, key, element); }
  // A string or bytes field, or an enum field's value name ("" when unnamed).
  std::string_view string(const char *key, int32_t element = 0) const noexcept {
    int32_t length = 0;
    const char *text = zel_rmessage_string(m_, key, element, &length);
    return text != nullptr ? std::string_view(text, static_cast<size_t>(length)) : std::string_view();
  }
  // A sub-message; an absent one reads as its type's default instance.
  message_view message(const char *key, int32_t element = 0) const noexcept {
    return message_view(zel_rmessage_message(m_, key, element));
  }
  // The fields present, for `for (auto field : message.fields())`.
  present_range fields() const noexcept { return present_range(m_); }
  // The message as `protoc --decode` prints it.
  std::string text() const {
    return detail::print([&](char *b, int64_t n) { return zel_rmessage_print(m_, b, n); });
  }

 protected:
  zel_rmessage *m_ = nullptr;
};

// Owns a message decoded from bytes, which must outlive it (strings and bytes
// point into them), as must the registry.
class reader : public message_view {
 public:
  reader() = default;
  reader(registry &r, const char *type, std::string_view bytes) {
    const zel_slice s = detail::slice(bytes);
    m_ = zel_rmessage_new(r.get(), type, &s);
    if (m_ == nullptr) detail::fail(r.get(), "zel: the bytes do not decode");
  }
  reader(reader &&o) noexcept : message_view(std::exchange(o.m_, nullptr)) {}
  reader &operator=(reader &&o) noexcept {
    if (this != &o) {
      zel_rmessage_delete(m_);
      m_ = std::exchange(o.m_, nullptr);
    }
    return *this;
  }
  reader(const reader &) = delete;
  reader &operator=(const reader &) = delete;
  ~reader() { zel_rmessage_delete(m_); }
};

// A writer that something else owns: a sub-message writer, or a writer.
// Setters return false when the field is unknown or the value does not fit it.
class writer_ref {
 public:
  writer_ref() = default;
  explicit writer_ref(zel_wmessage *w) noexcept : w_(w) {}
  zel_wmessage *get() const noexcept { return w_; }
  explicit operator bool() const noexcept { return w_ != nullptr; }

  // Signed values are sign-extended to 64 bits, as protobuf encodes them.
  bool set(const char *key, int64_t v) noexcept {
    const auto u = static_cast<uint64_t>(v);
    return zel_wmessage_integer(w_, key, static_cast<uint32_t>(u), static_cast<uint32_t>(u >> 32)) == 0;
  }
  bool set(const char *key, int32_t v) noexcept { return set(key, static_cast<int64_t>(v)); }
  bool set(const char *key, uint64_t v) noexcept {
    return zel_wmessage_integer(w_, key, static_cast<uint32_t>(v), static_cast<uint32_t>(v >> 32)) == 0;
  }
  bool set(const char *key, uint32_t v) noexcept { return set(key, static_cast<uint64_t>(v)); }
  bool set(const char *key, bool v) noexcept { return set(key, static_cast<uint64_t>(v ? 1 : 0)); }
  bool set(const char *key, double v) noexcept { return zel_wmessage_real(w_, key, v) == 0; }
  bool set(const char *key, float v) noexcept { return set(key, static_cast<double>(v)); }
  // A string or bytes field, or an enum field by value name. An empty text
  // is written as zero bytes.
  bool set(const char *key, std::string_view text) noexcept {
    if (text.empty()) return zel_wmessage_string(w_, key, "", 0) == 0;
    return zel_wmessage_string(w_, key, text.data(), static_cast<int32_t>(text.size())) == 0;
  }
  bool set(const char *key, const char *text) noexcept { return set(key, std::string_view(text)); }
  // Starts a sub-message (one more element of a repeated one).
  writer_ref message(const char *key) noexcept { return writer_ref(zel_wmessage_message(w_, key)); }

 protected:
  zel_wmessage *w_ = nullptr;
};

// Owns a message writer and its output.
class writer : public writer_ref {
 public:
  writer() = default;
  writer(registry &r, const char *type) {
    w_ = zel_wmessage_new(r.get(), type);
    if (w_ == nullptr) detail::fail(r.get(), "zel: no such message type");
  }
  writer(writer &&o) noexcept : writer_ref(std::exchange(o.w_, nullptr)), out_(o.out_), done_(o.done_) {}
  writer &operator=(writer &&o) noexcept {
    if (this != &o) {
      zel_wmessage_delete(w_);
      w_ = std::exchange(o.w_, nullptr);
      out_ = o.out_;
      done_ = o.done_;
    }
    return *this;
  }
  writer(const writer &) = delete;
  writer &operator=(const writer &) = delete;
  ~writer() { zel_wmessage_delete(w_); }

  // The encoded message, valid while the writer lives. Set nothing after
  // the first call.
  std::string_view bytes() noexcept {
    if (!done_ && w_ != nullptr) {
      zel_wmessage_buffer(w_, &out_);
      done_ = true;
    }
    return std::string_view(out_.buffer, static_cast<size_t>(out_.len > 0 ? out_.len : 0));
  }

 private:
  zel_slice out_{nullptr, 0};
  bool done_ = false;
};

// Owns a compiled pattern: fields of a message type mapped to slots of a
// record of the caller's.
class pattern {
 public:
  pattern() = default;
  // zel_pattern_new with one offset per pair (or none for an "@" format).
  template <class... Offsets>
  pattern(registry &r, const char *type, const char *format, Offsets... offsets)
      : p_(zel_pattern_new(r.get(), type, format, static_cast<int>(offsets)...)) {
    if (p_ == nullptr) detail::fail(r.get(), "zel: the pattern does not compile");
  }
  pattern(pattern &&o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  pattern &operator=(pattern &&o) noexcept {
    if (this != &o) {
      zel_pattern_delete(p_);
      p_ = std::exchange(o.p_, nullptr);
    }
    return *this;
  }
  pattern(const pattern &) = delete;
  pattern &operator=(const pattern &) = delete;
  ~pattern() { zel_pattern_delete(p_); }

  zel_pattern *get() const noexcept { return p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }

  void set_default(void *record) const noexcept { zel_pattern_set_default(p_, record); }
  void close_arrays(void *record) const noexcept { zel_pattern_close_arrays(p_, record); }
  // 0 on success, -(k + 1) when atom k fails. The record's slices point into
  // the bytes, which must outlive them.
  int32_t unpack(std::string_view bytes, void *record) const noexcept {
    const zel_slice s = detail::slice(bytes);
    return zel_pattern_unpack(p_, &s, record);
  }
  // Encodes the record into out[0, capacity): the byte count, or -1 when it
  // does not fit.
  int32_t pack(const void *record, char *out, int32_t capacity) const noexcept {
    zel_slice s{out, capacity};
    return zel_pattern_pack(p_, record, &s) < 0 ? -1 : s.len;
  }

 private:
  zel_pattern *p_ = nullptr;
};

// Bytes with no schema, as `protoc --decode_raw` prints them; "" when they
// are not a message.
inline std::string raw_text(std::string_view bytes) {
  const zel_slice s = detail::slice(bytes);
  return detail::print([&](char *b, int64_t n) { return zel_print_raw(&s, b, n); });
}

// ---- text format ----

// A writer holding a message read from protobuf's text format
// (zel_text_parse): bytes() gives its encoding, and setters append after it.
// It holds nothing (or, with ZEL_HPP_EXCEPTIONS, throws) when the text does
// not parse; the registry's error detail says where and why.
class text_writer : public writer {
 public:
  text_writer(registry &r, const char *type, std::string_view text) {
    const zel_slice s = detail::slice(text);
    w_ = zel_text_parse(r.get(), type, &s, 0);
    if (w_ == nullptr) detail::fail(r.get(), "zel: the text does not parse");
  }
};

// A writer of the message written in text format, as text_writer makes it;
// it holds nothing when the text does not parse.
inline writer parse_text(registry &r, const char *type, std::string_view text) {
  return text_writer(r, type, text);
}

}  // namespace zel

#endif
