// The default values of fields, read from their default_value texts as
// libprotobuf's descriptor builder reads them.
#include "register.h"

#include <cstring>
#include <limits>

#include "number_text.h"
#include "stringpool.h"

// ---- default values ----
//
// A default text reads as libprotobuf's descriptor builder reads it, and the
// value then reads exactly as the same value sent on the wire would. A text
// that builder refuses reads as zero (default_readable says which).

// The C library's white space in the "C" locale, which strtol and strtod skip
// before a number.
static bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

static int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// An integer as strtoll (`is_signed`) or strtoull read it with base 0 in the
// "C" locale, from a zero-terminated text: white space, a sign, then "0x"
// and hexadecimal digits, "0" and octal digits, or decimal digits. A value
// beyond the type's range is clamped to it; strtoull negates a value after
// "-" in 64 bits. False when the text holds anything after the number, or no
// number.
static bool read_integer(const char *p, bool is_signed, uint64_t *out) {
  while (is_space(*p)) ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  int base = 10;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && hex_digit(p[2]) >= 0) {
    base = 16;
    p += 2;
  } else if (p[0] == '0') {
    base = 8;
  }
  const uint64_t limit = !is_signed ? ~uint64_t{0}
                         : negative ? uint64_t{1} << 63
                                    : (uint64_t{1} << 63) - 1;
  uint64_t n = 0;
  bool overflow = false;
  const char *digits = p;
  for (int d; (d = hex_digit(*p)) >= 0 && d < base; ++p) {
    const auto digit = static_cast<uint64_t>(d);
    if (n > (limit - digit) / static_cast<uint64_t>(base)) overflow = true;
    n = n * static_cast<uint64_t>(base) + digit;
  }
  if (p == digits || *p != '\0') return false;
  if (overflow) {
    *out = limit;
    if (is_signed && negative) *out = uint64_t{1} << 63;
    return true;
  }
  *out = negative ? ~n + 1 : n;
  return true;
}

static void set_u64(zel_value *v, uint64_t n) {
  v->i.low = static_cast<uint32_t>(n);
  v->i.hi = static_cast<uint32_t>(n >> 32);
}

// An integer default of a field whose type is described by `info` from a
// zero-terminated text, as libprotobuf reads it: strtol for
// the signed 32-bit types, cut to 32 bits; strtoull for the unsigned 32-bit
// ones, cut likewise; strtoll and strtoull for the 64-bit ones. The value is
// stored as the field's reader stores it from the wire: a negative int32
// travels in 64 bits, sint32 reads sign-extended, the fixed 32-bit forms and
// uint32 in 32 bits. False, with *v left zero, for a text it refuses.
static bool integer_default(const field_type_info &info, const char *t, zel_value *v) {
  const bool is_signed = info.range == RANGE_INT32 || info.range == RANGE_INT64;
  uint64_t n = 0;
  if (!read_integer(t, is_signed, &n)) return false;
  if (info.range == RANGE_INT32) {
    // Its low 32 bits as a signed number, sign-extended.
    n = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(n))));
  }
  // int32 and sint32 read sign-extended, as n already is.
  const bool wide = info.form == FORM_VARINT64 || info.form == FORM_INT32 ||
                    info.form == FORM_FIXED64 || info.form == FORM_ZIGZAG64 ||
                    info.form == FORM_ZIGZAG32;
  if (wide) {
    set_u64(v, n);
  } else {
    v->i.low = static_cast<uint32_t>(n);
  }
  return true;
}

// A real default from a zero-terminated text, as libprotobuf reads it: the C
// library's strtod in the "C" locale (so "0x1p3", "+1.5", " 2", "1e999" as
// infinity and "nan(...)" read too), with nothing after the number; a float
// is the double narrowed, an infinity beyond the float range. False, with
// *out left 0, for a text it refuses.
static bool real_default(bool is_float, const char *t, double *out) {
  const char *end = nullptr;
  const double d = _zelN_read_double(t, &end);
  if (end == t || *end != '\0') return false;
  if (!is_float) {
    *out = d;
  } else {
    constexpr auto MAX = static_cast<double>(std::numeric_limits<float>::max());
    const float f = d > MAX    ? std::numeric_limits<float>::infinity()
                    : d < -MAX ? -std::numeric_limits<float>::infinity()
                               : static_cast<float>(d);
    *out = static_cast<double>(f);
  }
  return true;
}

// One escape of a bytes default, the one whose letter is at `p` (after the
// backslash), as libprotobuf undoes it: \n \r \t \a \b \f \v \\ \? \' \",
// one to three octal digits, \x or \X and any number of hex digits (the low
// 8 bits kept). An unknown escape, and \x without a hex digit, stand for
// nothing. Appends what it stands for to out[*n]; returns the escape's last
// byte.
static const char *unescape_one(const char *p, const char *end, char *out, int32_t *n) {
  const char c = *p;
  if (c >= '0' && c <= '7') {
    int value = c - '0';
    for (int k = 0; k < 2 && p + 1 < end && p[1] >= '0' && p[1] <= '7'; ++k)
      value = value * 8 + (*++p - '0');
    out[(*n)++] = static_cast<char>(value);
    return p;
  }
  if (c == 'x' || c == 'X') {
    if (p + 1 >= end || hex_digit(p[1]) < 0) return p;
    unsigned value = 0;
    while (p + 1 < end && hex_digit(p[1]) >= 0)
      value = value << 4 | static_cast<unsigned>(hex_digit(*++p));
    out[(*n)++] = static_cast<char>(value & 0xFF);
    return p;
  }
  static constexpr char FROM[] = "abfnrtv\\?'\"";
  static constexpr char TO[] = "\a\b\f\n\r\t\v\\?'\"";
  if (const char *at = std::strchr(FROM, c)) out[(*n)++] = TO[at - FROM];
  return p;
}

// Undoes the C escapes of a bytes default into `out` (room for t.len bytes)
// as libprotobuf does, reading the text up to its first zero byte (see
// unescape_one); a backslash at the end ends the text. Returns the byte
// count.
static int32_t unescape(text t, char *out) {
  int32_t n = 0;
  const char *end = t.p + t.len;
  for (const char *p = t.p; p < end && *p != '\0'; ++p) {
    if (*p != '\\') {
      out[n++] = *p;
    } else if (++p == end || *p == '\0') {
      break;
    } else {
      p = unescape_one(p, end, out, &n);
    }
  }
  return n;
}

// A copy of the text in the pool, as a slice: as it is, or for a bytes
// default with its escapes undone (which only shortens it). The byte after
// a text read from the set need not be its terminator, so the text goes
// through a terminated copy first.
static zel_slice pooled(zel_stringpool *pool, text t, bool escaped) {
  char fixed[256];
  auto *copy =
      static_cast<char *>(_zelG_scratch_alloc(fixed, sizeof fixed, static_cast<size_t>(t.len) + 1));
  int32_t n = t.len;
  if (escaped) {
    n = unescape(t, copy);
  } else {
    std::memcpy(copy, t.p, static_cast<size_t>(t.len));
  }
  copy[n] = '\0';
  const zel_slice slice{const_cast<char *>(_zelS_build(pool, copy, n)), n};
  _zelG_scratch_free(fixed, copy);
  return slice;
}

// Reads a number or bool default of descriptor type `type` from `t` into *v
// (left zero on failure); false when libprotobuf would refuse the text. The
// number readers take the text up to its first zero byte, as that builder
// does.
static bool number_default(int32_t type, text t, zel_value *v) {
  if (type == TYPE_BOOL) {
    v->i.low = std::strcmp(t.p, "true") == 0 ? 1 : 0;
    return v->i.low == 1 || std::strcmp(t.p, "false") == 0;
  }
  const field_type_info &info = _zelV_type_info(type);
  if (info.view == VIEW_REAL) return real_default(info.form == FORM_FLOAT, t.p, &v->real);
  return integer_default(info, t.p, v);
}

// The default of a field of descriptor type `type` from its default_value
// text. Every default starts as 16 zero bytes and reads exactly as the same
// value sent on the wire would. Texts are copied into the pool. *readable
// becomes false for a text libprotobuf refuses, which reads as zero.
zel_value _zelG_field_default(int32_t type, text t, zel_stringpool *pool, bool *readable) {
  zel_value v = _zelG_zero_value();
  const field_type_info &info = _zelV_type_info(type);
  if (t.len == 0) {
    if (info.view == VIEW_STRING || info.view == VIEW_BYTES) v.s = zel_slice{_zelG_empty_text, 0};
    return v;
  }
  if (type == TYPE_ENUM) {
    // The value's name, which may be an alias the enum's by-number map does
    // not give back; type resolution turns it into the pair.
    v.s = pooled(pool, t, false);
  } else if (info.view == VIEW_INTEGER || info.view == VIEW_REAL) {
    *readable = number_default(type, t, &v);
  } else if (info.view == VIEW_STRING || info.view == VIEW_BYTES) {
    v.s = pooled(pool, t, info.view == VIEW_BYTES);  // strings keep their zero bytes
  }
  // Messages, groups and unknown types have no default.
  return v;
}
