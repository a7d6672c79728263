// Struct patterns: the compiler of format strings into patterns.
#include <cstdarg>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "array.h"
#include "pattern.h"
#include "varint.h"

// 0 when a slot of kind `ctype` may hold a field of that type and label.
static int check_ctype(int32_t field_type, int32_t label, int32_t ctype) {
  if (field_type == TYPE_GROUP) return 1;  // no slot holds a group
  if (label == FIELD_REPEATED) return ctype != CTYPE_ARRAY;
  if (label == FIELD_PACKED) return ctype != CTYPE_PACKED;
  switch (_zelV_type_info(field_type).view) {
    case VIEW_STRING:
    case VIEW_BYTES:
    case VIEW_MESSAGE:
      return ctype != CTYPE_SLICE;
    case VIEW_REAL:
      return ctype != CTYPE_DOUBLE && ctype != CTYPE_FLOAT;
    default:
      if (field_type == TYPE_ENUM) {
        return ctype != CTYPE_INT32 && ctype != CTYPE_INT64 && ctype != CTYPE_INT8 &&
               ctype != CTYPE_INT16;
      }
      return ctype == CTYPE_DOUBLE || ctype == CTYPE_FLOAT || ctype == CTYPE_ARRAY ||
             ctype == CTYPE_SLICE || ctype == CTYPE_PACKED;
  }
}

// Orders entries by field number (compared, so no difference can overflow).
static int compile_field(const void *a, const void *b) {
  const int32_t x = static_cast<const pattern_field *>(a)->number;
  const int32_t y = static_cast<const pattern_field *>(b)->number;
  return (x > y) - (x < y);
}

// ---- pattern compiler ----

namespace {

// The storage kind and room of each token letter, indexed by letter - 'D'
// over the 48 characters 'D' to 's'; kind 0 marks a letter that is no token.
struct ctype_token {
  int32_t ctype;
  int32_t room;
};
constexpr int32_t TOKEN_FIRST = 'D';
constexpr int32_t TOKEN_COUNT = 's' - 'D' + 1;
static_assert(TOKEN_COUNT == 48);

constexpr auto CTYPE_TOKENS = [] {
  struct table {
    ctype_token at[TOKEN_COUNT];
  } t{};
  t.at['d' - TOKEN_FIRST] = {CTYPE_INT32, 4};
  t.at['D' - TOKEN_FIRST] = {CTYPE_INT64, 8};
  t.at['F' - TOKEN_FIRST] = {CTYPE_DOUBLE, 8};
  t.at['f' - TOKEN_FIRST] = {CTYPE_FLOAT, 4};
  t.at['b' - TOKEN_FIRST] = {CTYPE_BOOL, 1};
  t.at['c' - TOKEN_FIRST] = {CTYPE_INT8, 1};
  t.at['h' - TOKEN_FIRST] = {CTYPE_INT16, 2};
  t.at['a' - TOKEN_FIRST] = {CTYPE_ARRAY, static_cast<int32_t>(sizeof(zel_array))};
  t.at['s' - TOKEN_FIRST] = {CTYPE_SLICE, static_cast<int32_t>(sizeof(zel_slice))};
  return t;
}();

// The texts of one form of the compiler.
struct compile_texts {
  const char *no_field;
  const char *bad_ctype;
  const char *mismatch;
  const char *no_pair;
  const char *long_token;
};
constexpr compile_texts PLAIN_TEXTS = {
    "Pattern new query none exist field", "Pattern new use an invalid ctype",
    "Pattern new ctype check error", "Pattern new format has no pair",
    "Pattern new token too long"};
constexpr compile_texts AUTO_TEXTS = {
    "Pattern @new query none exist field", "Pattern @new use an invalid ctype",
    "Pattern @new ctype check error", "Pattern @new format has no pair",
    "Pattern @new token too long"};

}  // namespace

static inline bool is_separator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Copies the token at `text` and a zero byte to *cursor, advancing it past
// the zero. Returns the character that ended the token: a separator or the
// format's terminating zero.
static const char *copy_string(const char *text, char **cursor) {
  char *out = *cursor;
  while (*text != '\0' && !is_separator(*text)) *out++ = *text++;
  *out++ = '\0';
  *cursor = out;
  return text;
}

// Copies the tokens of `format` into `scratch` (room for strlen + 2 bytes),
// each followed by a zero byte, and returns the number of pairs. Separators
// before, between and after the tokens are dropped, so a format may span
// lines and end in a line feed. A last name without its storage token still
// makes a pair, with an empty token that the compiler rejects.
static int32_t scan_pattern(const char *format, char *scratch) {
  int32_t tokens = 0;
  char *cursor = scratch;
  for (const char *at = format;;) {
    while (is_separator(*at)) ++at;
    if (*at == '\0') break;
    at = copy_string(at, &cursor);
    ++tokens;
  }
  if (tokens % 2 != 0) *cursor = '\0';
  return (tokens + 1) / 2;
}

// The storage kind a token selects, or CTYPE_NONE when it is not one of the nine.
static int32_t token_ctype(const char *token, int32_t *room) {
  if (token[0] != '%') return 0;
  const uint32_t index = static_cast<uint32_t>(static_cast<unsigned char>(token[1])) - TOKEN_FIRST;
  if (index >= static_cast<uint32_t>(TOKEN_COUNT)) return 0;
  *room = CTYPE_TOKENS.at[index].room;
  return CTYPE_TOKENS.at[index].ctype;
}

// The label a pattern works with: strings, bytes and messages have no packed
// encoding, so a packed label on them (which a hand-made set may carry) means
// a plain repeated field.
static int32_t pattern_label(int32_t field_type, int32_t label) {
  return label == FIELD_PACKED && _zelV_type_info(field_type).packed_width < 0 ? FIELD_REPEATED
                                                                               : label;
}

// Fills the entries of a new pattern from the scanned tokens. Offsets come
// from `offsets` (one int per pair) or, when it is null, follow one another
// with no alignment. Null with the error text set on failure.
[[nodiscard]] static zel_pattern *compile(const message_def *message, const char *scratch,
                                          int32_t count, va_list *offsets,
                                          const compile_texts &texts) {
  zel_registry *registry = message->registry;
  zel_pattern *pattern = _zelP_new_indexed(registry, count);
  int32_t running = 0;
  const char *token = scratch;
  for (int32_t i = 0; i < count; ++i) {
    const char *name = token;
    const char *kind = name + std::strlen(name) + 1;
    token = kind + std::strlen(kind) + 1;
    const auto *field = _zelP_find_field(message, name);
    if (field == nullptr) {
      zel_pattern_delete(pattern);
      _zelP_error_subject(registry, texts.no_field, "%s has no field \"%s\"", message->key, name);
      return nullptr;
    }
    pattern_field &entry = pattern->fields[i];
    const int32_t label = pattern_label(field->type, field->label);
    entry.number = field->number;
    entry.field_type = field->type;
    entry.label = label;
    entry.default_value = field->default_value;
    entry.offset = offsets != nullptr ? va_arg(*offsets, int) : running;
    int32_t room = 0;
    int32_t ctype = token_ctype(kind, &room);
    if (ctype == CTYPE_NONE) {
      zel_pattern_delete(pattern);
      if (kind[0] == '\0') {
        _zelP_error_subject(registry, texts.bad_ctype, "field \"%s\" lacks its storage token",
                            name);
      } else {
        _zelP_error_subject(registry, texts.bad_ctype,
                            "field \"%s\": \"%s\" is not a storage token", name, kind);
      }
      return nullptr;
    }
    if (kind[2] != '\0') {
      // "%sx" or "%d,": a typo or a missing separator, not a token of two
      // characters with something to ignore after it.
      zel_pattern_delete(pattern);
      _zelP_error_subject(registry, texts.long_token,
                          "field \"%s\": \"%s\" has \"%s\" after \"%.2s\"", name, kind, kind + 2,
                          kind);
      return nullptr;
    }
    if (ctype == CTYPE_ARRAY && label == FIELD_PACKED) ctype = CTYPE_PACKED;
    entry.ctype = ctype;
    if (check_ctype(field->type, label, ctype) != 0) {
      zel_pattern_delete(pattern);
      if (field->type == TYPE_GROUP) {
        _zelP_error_subject(registry, texts.mismatch,
                            "field \"%s\" is a group, which patterns do not hold", name);
      } else {
        _zelP_error_subject(registry, texts.mismatch, "field \"%s\" cannot be held by \"%.2s\"",
                            name, kind);
      }
      return nullptr;
    }
    _zelP_plan_pack(&entry);
    _zelP_plan_unpack(&entry);
    running += room;
  }
  // The unpacker bisects on the numbers.
  std::qsort(pattern->fields, static_cast<size_t>(count), sizeof(pattern_field), compile_field);
  _zelP_index(pattern);
  return pattern;
}

// The token scratch of formats up to this length lives on the stack; longer
// ones take one counted block for the call.
constexpr size_t SCRATCH_INLINE = 256;

[[nodiscard]] static zel_pattern *compile_format(const message_def *message, const char *format,
                                                 va_list *offsets, const compile_texts &texts) {
  char scratch_inline[SCRATCH_INLINE];
  // One more than the format's own size: a last name without its storage
  // token gets an empty one appended.
  const size_t need = std::strlen(format) + 2;
  char *scratch = need <= SCRATCH_INLINE ? scratch_inline : static_cast<char *>(_zelM_malloc(need));
  const int32_t count = scan_pattern(format, scratch);
  zel_pattern *pattern = nullptr;
  if (count == 0 && format[0] != '\0') {
    // Only the empty format stands for a pattern without entries; one of
    // separators alone is more likely a format that lost its pairs.
    _zelP_error_subject(message->registry, texts.no_pair, "the format for %s holds only separators",
                        message->key);
  } else {
    pattern = compile(message, scratch, count, offsets, texts);
  }
  if (scratch != scratch_inline) _zelM_free(scratch);
  return pattern;
}

// The automatic form for a type already looked up; `format` is the text
// after the "@". Errors go to the type's registry.
[[nodiscard]] static zel_pattern *compile_pattern(const message_def *message, const char *format) {
  return compile_format(message, format, nullptr, AUTO_TEXTS);
}

zel_pattern *zel_pattern_new(zel_registry *registry, const char *type_name, const char *format,
                             ...) {
  if (registry == nullptr) return nullptr;
  if (type_name == nullptr) {
    _zelP_error_subject(registry, "Pattern new can't find proto", "no type name given");
    return nullptr;
  }
  const message_def *message = _zelP_get_message(registry, type_name);
  if (message == nullptr) {
    _zelP_type_not_found(registry, "Pattern new can't find proto", type_name);
    return nullptr;
  }
  if (format == nullptr) {
    return _zelP_error(registry, "Pattern new null format", static_cast<zel_pattern *>(nullptr));
  }
  if (format[0] == '@') return compile_pattern(message, format + 1);
  va_list offsets;
  va_start(offsets, format);
  zel_pattern *pattern = compile_format(message, format, &offsets, PLAIN_TEXTS);
  va_end(offsets);
  return pattern;
}
