// Locale-independent real conversions: the C library's, run in the "C"
// locale on this thread for the length of one call.
#include "number_text.h"

#include <locale.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <atomic>

// The "C" locale, made once and kept for the process (glibc hands out a
// static object for it). Threads that race to make it keep the first one.
static constinit std::atomic<locale_t> c_locale_cache{nullptr};

static locale_t c_locale() {
  locale_t locale = c_locale_cache.load(std::memory_order_acquire);
  if (locale != nullptr) return locale;
  locale_t made = newlocale(LC_ALL_MASK, "C", nullptr);
  if (made == nullptr) return nullptr;
  if (c_locale_cache.compare_exchange_strong(locale, made, std::memory_order_acq_rel)) return made;
  freelocale(made);
  return locale;
}

// Switches this thread to the "C" locale for one scope. Where it cannot be
// made, the process's locale stays, which is "C" unless the program chose
// another.
namespace {
struct c_locale_scope {
  locale_t previous = nullptr;
  c_locale_scope() {
    const locale_t locale = c_locale();
    if (locale != nullptr) previous = uselocale(locale);
  }
  ~c_locale_scope() {
    if (previous != nullptr) uselocale(previous);
  }
  c_locale_scope(const c_locale_scope &) = delete;
  c_locale_scope &operator=(const c_locale_scope &) = delete;
};
}  // namespace

// The formats here need at most 24 bytes; should snprintf fail all the
// same, the result is the empty text, never a part of a number.
static int32_t format(char (&text)[32], const char *form, double value) {
  const int n = std::snprintf(text, sizeof text, form, value);
  if (n < 0 || n >= static_cast<int>(sizeof text)) {
    text[0] = '\0';
    return 0;
  }
  return n;
}

int32_t _zelN_format_double(char (&text)[32], double value) {
  const c_locale_scope scope;
  const int32_t n = format(text, "%.15g", value);
  if (std::strtod(text, nullptr) == value) return n;
  return format(text, "%.17g", value);
}

int32_t _zelN_format_float(char (&text)[32], float value) {
  const c_locale_scope scope;
  const int32_t n = format(text, "%.6g", static_cast<double>(value));
  // A subnormal read back reports a range error, which counts as a failed
  // try as well.
  errno = 0;
  const float back = std::strtof(text, nullptr);
  if (errno == 0 && back == value) return n;
  return format(text, "%.9g", static_cast<double>(value));
}

double _zelN_read_double(const char *text, const char **end) {
  const c_locale_scope scope;
  char *stop = nullptr;
  const double value = std::strtod(text, &stop);
  if (end != nullptr) *end = stop;
  return value;
}

float _zelN_read_float(const char *text, const char **end, bool *range_error) {
  const c_locale_scope scope;
  char *stop = nullptr;
  errno = 0;
  const float value = std::strtof(text, &stop);
  if (range_error != nullptr) *range_error = errno == ERANGE;
  if (end != nullptr) *end = stop;
  return value;
}
