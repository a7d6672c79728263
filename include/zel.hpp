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
//
// Byte views longer than INT32_MAX, more than the C API's lengths hold, fail
// before the library sees them: false, an empty handle or -1, with no error
// text in the registry (with ZEL_HPP_EXCEPTIONS, constructors and add()
// throw zel::error).
//
// A reader, and a pattern's unpacked record, point into the bytes they were
// given, so those bytes must outlive them: the calls that keep pointers
// refuse a temporary std::string at compile time. zel::reader(registry,
// type, zel::own, std::move(text)) keeps the bytes itself.
#ifndef ZEL_HPP
#define ZEL_HPP

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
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

// Whether a view's length fits a zel_slice.
inline bool fits(std::string_view bytes) noexcept { return bytes.size() <= size_t{INT32_MAX}; }

// The C API takes byte ranges as zel_slice, whose pointer is not const
// although the library never writes through it. The view fits (see fits).
inline zel_slice slice(std::string_view bytes) noexcept {
  return zel_slice{const_cast<char *>(bytes.data()), static_cast<int32_t>(bytes.size())};
}

// Throws, when exceptions are on, `what` with the pending failure's detail,
// which the exception then takes (the failure is cleared).
inline void fail([[maybe_unused]] zel_registry *registry, [[maybe_unused]] const char *what) {
#ifdef ZEL_HPP_EXCEPTIONS
  std::string text = what;
  if (registry != nullptr) {
    const char *detail = zel_error_detail(registry);
    if (detail[0] != '\0') {
      text += ": ";
      text += detail;
    }
    static_cast<void>(zel_error(registry));
  }
  throw error(text);
#endif
}

inline const char *const TOO_LONG = "zel: the bytes are longer than INT32_MAX";

// True for a std::string passed as an rvalue (a temporary, or one moved
// from): the overloads that would keep pointers into it are deleted for it.
template <class S>
inline constexpr bool is_temporary_string = std::is_same_v<std::remove_cv_t<S>, std::string>;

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
    if (!detail::fits(set)) {
      detail::fail(nullptr, detail::TOO_LONG);
      return false;
    }
    const zel_slice s = detail::slice(set);
    if (zel_register(p_, &s) == 0) return true;
    detail::fail(p_, "zel: registration failed");
    return false;
  }
  // The pending failure's text, "" when none; the call clears the failure.
  const char *error() noexcept { return zel_error(p_); }
  // The pending failure's text with its subject ("Proto not found: no
  // message type 'x'"), "" when none; the failure stays pending.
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

// Asks zel::reader to keep the bytes it decodes.
struct own_t {
  explicit own_t() = default;
};
inline constexpr own_t own{};

// Owns a message decoded from bytes, which must outlive it (strings and bytes
// point into them), as must the registry. Constructed from a temporary
// std::string it would point into freed memory, so that does not compile;
// give it zel::own to have the reader keep the string.
class reader : public message_view {
 public:
  reader() = default;
  reader(registry &r, const char *type, std::string_view bytes) { open(r, type, bytes); }
  template <class S, std::enable_if_t<detail::is_temporary_string<S>, int> = 0>
  reader(registry &r, const char *type, S &&bytes) = delete;
  // Decodes `bytes`, which the reader keeps for as long as it lives.
  reader(registry &r, const char *type, own_t, std::string bytes)
      : owned_(std::make_unique<std::string>(std::move(bytes))) {
    open(r, type, *owned_);
  }
  reader(reader &&o) noexcept : message_view(std::exchange(o.m_, nullptr)), owned_(std::move(o.owned_)) {}
  reader &operator=(reader &&o) noexcept {
    if (this != &o) {
      zel_rmessage_delete(m_);
      m_ = std::exchange(o.m_, nullptr);
      owned_ = std::move(o.owned_);
    }
    return *this;
  }
  reader(const reader &) = delete;
  reader &operator=(const reader &) = delete;
  ~reader() { zel_rmessage_delete(m_); }

 private:
  void open(registry &r, const char *type, std::string_view bytes) {
    if (!detail::fits(bytes)) return detail::fail(nullptr, detail::TOO_LONG);
    const zel_slice s = detail::slice(bytes);
    m_ = zel_rmessage_new(r.get(), type, &s);
    if (m_ != nullptr) return;
    // Say what failed: the type, or the bytes.
    if (!r.has_message(type)) return detail::fail(r.get(), "zel: no such message type");
    detail::fail(r.get(), "zel: the bytes do not decode");
  }

  std::unique_ptr<std::string> owned_;  // the bytes, when the reader keeps them
};

// A writer that something else owns: a sub-message writer, or a writer.
// Setters return false when the field is unknown or the value does not fit it.
class writer_ref {
 public:
  writer_ref() = default;
  explicit writer_ref(zel_wmessage *w) noexcept : w_(w) {}
  zel_wmessage *get() const noexcept { return w_; }
  explicit operator bool() const noexcept { return w_ != nullptr; }

  // An integer of any width (int, long long, int64_t, uint32_t, ...) for an
  // integer, bool or enum field. Signed values are sign-extended to 64 bits,
  // as protobuf encodes them; unsigned ones zero-extended.
  template <class Integer, std::enable_if_t<std::is_integral_v<Integer> && !std::is_same_v<Integer, bool>, int> = 0>
  bool set(const char *key, Integer v) noexcept {
    uint64_t u;
    if constexpr (std::is_signed_v<Integer>) {
      u = static_cast<uint64_t>(static_cast<int64_t>(v));
    } else {
      u = static_cast<uint64_t>(v);
    }
    return zel_wmessage_integer(w_, key, static_cast<uint32_t>(u), static_cast<uint32_t>(u >> 32)) == 0;
  }
  bool set(const char *key, bool v) noexcept { return zel_wmessage_integer(w_, key, v ? 1 : 0, 0) == 0; }
  bool set(const char *key, double v) noexcept { return zel_wmessage_real(w_, key, v) == 0; }
  bool set(const char *key, float v) noexcept { return set(key, static_cast<double>(v)); }
  // A string or bytes field, or an enum field by value name; the writer
  // copies the bytes. An empty text is written as zero bytes; a text longer
  // than INT32_MAX fails.
  bool set(const char *key, std::string_view text) noexcept {
    if (!detail::fits(text)) return false;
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

  // The encoded message, valid while the writer lives. It makes the message
  // final: setters afterwards return false ("wmessage set after buffer").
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
  // 0 on success, -(k + 1) when atom k fails (-1 for bytes longer than
  // INT32_MAX). The record's slices point into the bytes, which must outlive
  // them: a temporary std::string does not compile.
  int32_t unpack(std::string_view bytes, void *record) const noexcept {
    if (!detail::fits(bytes)) return -1;
    const zel_slice s = detail::slice(bytes);
    return zel_pattern_unpack(p_, &s, record);
  }
  template <class S, std::enable_if_t<detail::is_temporary_string<S>, int> = 0>
  int32_t unpack(S &&bytes, void *record) const = delete;
  // Encodes the record into out[0, capacity): the byte count, or -1 when it
  // does not fit.
  int32_t pack(const void *record, char *out, int32_t capacity) const noexcept {
    zel_slice s{out, capacity};
    return zel_pattern_pack(p_, record, &s) < 0 ? -1 : s.len;
  }
  // The byte count pack writes for the record, or -1 when pack refuses it
  // (see zel_pattern_pack_size).
  int64_t pack_size(const void *record) const noexcept { return zel_pattern_pack_size(p_, record); }
  // The record encoded into a string of its size; "" when pack refuses it.
  std::string pack(const void *record) const {
    const int64_t size = pack_size(record);
    if (size <= 0 || size > INT32_MAX) return std::string();
    std::string bytes(static_cast<size_t>(size), '\0');
    return pack(record, bytes.data(), static_cast<int32_t>(size)) == size ? bytes : std::string();
  }

 private:
  zel_pattern *p_ = nullptr;
};

// Bytes with no schema, as `protoc --decode_raw` prints them; "" when they
// are not a message.
inline std::string raw_text(std::string_view bytes) {
  if (!detail::fits(bytes)) return std::string();
  const zel_slice s = detail::slice(bytes);
  return detail::print([&](char *b, int64_t n) { return zel_print_raw(&s, b, n); });
}

// ---- JSON ----

// The message as proto3 JSON (see zel_rmessage_json for `options`); "" when
// the mapping cannot express it (with ZEL_HPP_EXCEPTIONS, a zel::error that
// names the field).
inline std::string to_json(const message_view &m, uint32_t options = 0) {
  const int64_t n = zel_rmessage_json(m.get(), options, nullptr, 0);
  if (n < 0) {
    detail::fail(zel_rmessage_registry(m.get()), "zel: the message has no JSON form");
    return std::string();
  }
  return detail::print([&](char *b, int64_t size) { return zel_rmessage_json(m.get(), options, b, size); });
}

// Parses proto3 JSON into the writer (a root writer of `r`'s type, or a
// sub-message writer): true on success; false when the JSON is refused
// (with ZEL_HPP_EXCEPTIONS, a zel::error with the line, column and field).
inline bool from_json(registry &r, writer_ref w, std::string_view json, uint32_t options = 0) {
  const zel_slice s = detail::slice(json);
  if (zel_wmessage_json(w.get(), &s, options) == 0) return true;
  detail::fail(r.get(), "zel: the JSON does not parse");
  return false;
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
