// Struct patterns: the pattern model and its defaults, unpack into records,
// the format compiler and pack from records. Values go through the wire
// layer's scalar codec (varint.h), packed runs through its run codec.
#include "pattern.h"

#include <bit>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "alloc.h"
#include "array.h"
#include "context.h"
#include "varint.h"

// ---- packed-run decoder ----

int32_t _zelP_unpack_packed(const uint8_t *run, int32_t size, int32_t field_type,
                            zel_array *array) {
  return _zelC_unpack_packed(run, size, field_type, array);
}

// ---- error texts ----

// Stores the static `text` in the registry's error slot together with the
// detail "text: subject", the subject made from `format`.
[[gnu::cold, gnu::format(printf, 3, 4)]] static void error_with_subject(zel_registry *registry,
                                                                        const char *text,
                                                                        const char *format, ...) {
  char subject[200];
  va_list args;
  va_start(args, format);
  std::vsnprintf(subject, sizeof subject, format, args);
  va_end(args);
  _zelP_set_error_detail(registry, text, "%s: %s", text, subject);
}

// ---- record slots ----

// Slots may sit at any offset of the caller's record (the automatic form packs
// them without alignment), so every slot is read and written bytewise, and an
// array handle is worked on in an aligned copy that is stored back
// (_zelA_load, _zelA_store).
template <class T>
static inline T load_slot(const uint8_t *slot) {
  T value;
  std::memcpy(&value, slot, sizeof value);
  return value;
}
template <class T>
static inline void store_slot(uint8_t *slot, const T &value) {
  std::memcpy(slot, &value, sizeof value);
}

static inline bool is_array_kind(int32_t ctype) {
  return ctype == CTYPE_ARRAY || ctype == CTYPE_PACKED;
}

static void open_array_slot(uint8_t *slot) {
  zel_array array;
  _zelA_open(&array);
  _zelA_store(slot, array);
}

static void close_array_slot(uint8_t *slot) {
  zel_array array = _zelA_load(slot);
  _zelA_close(&array);
  _zelA_store(slot, array);
}

static void push_array_slot(uint8_t *slot, const zel_value *value) {
  zel_array array = _zelA_load(slot);
  _zelA_push(&array, value);
  _zelA_store(slot, array);
}

// ---- pattern model and defaults ----

zel_pattern *_zelP_new(zel_registry *registry, int32_t count) {
  const size_t size = sizeof(zel_pattern) + sizeof(pattern_field) * static_cast<size_t>(count);
  auto *pattern = static_cast<zel_pattern *>(_zelM_malloc(size));
  std::memset(pattern, 0, size);
  pattern->registry = registry;
  pattern->count = count;
  return pattern;
}

void zel_pattern_delete(zel_pattern *pattern) { _zelM_free(pattern); }

// 0 when a slot of kind `ctype` may hold a field of that type and label.
static int _check_ctype(int32_t field_type, int32_t label, int32_t ctype) {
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

// Writes a default `value` into a slot of kind `ctype`, in the slot's width.
static void set_default_v(uint8_t *slot, int32_t ctype, const zel_value &value) {
  switch (ctype) {
    case CTYPE_INT32:
      store_slot(slot, value.i.low);
      break;
    case CTYPE_INT64:
      store_slot(slot, uint64_t{value.i.hi} << 32 | value.i.low);
      break;
    case CTYPE_DOUBLE:
      store_slot(slot, value.real);
      break;
    case CTYPE_FLOAT:
      store_slot(slot, static_cast<float>(value.real));
      break;
    case CTYPE_BOOL:
      *slot = value.i.low != 0 ? 1 : 0;
      break;
    case CTYPE_INT8:
      *slot = static_cast<uint8_t>(value.i.low);
      break;
    case CTYPE_INT16:
      store_slot(slot, static_cast<uint16_t>(value.i.low));
      break;
    case CTYPE_SLICE:
      store_slot(slot, value.s);
      break;
    default:
      break;  // arrays are opened by the caller; kinds 0 and 5 hold nothing
  }
}

static void _pattern_set_default(const pattern_field *entry, uint8_t *record) {
  uint8_t *slot = record + entry->offset;
  if (is_array_kind(entry->ctype)) {
    open_array_slot(slot);
  } else if (entry->field_type == TYPE_ENUM) {
    // Only the enum's number counts; its name pointer may be null when the
    // enum type was never registered.
    zel_value number{};
    number.i.low = static_cast<uint32_t>(entry->default_value.e.id);
    set_default_v(slot, entry->ctype, number);
  } else {
    set_default_v(slot, entry->ctype, entry->default_value);
  }
}

// Orders entries by field number (compared, so no difference can overflow).
static int _comp_field(const void *a, const void *b) {
  const int32_t x = static_cast<const pattern_field *>(a)->number;
  const int32_t y = static_cast<const pattern_field *>(b)->number;
  return (x > y) - (x < y);
}

// Stores a misuse text in the pattern's registry, when it has one (a pattern
// built by hand may have none).
static void pattern_error(const zel_pattern *pattern, const char *text) {
  if (pattern->registry != nullptr) _zelP_set_error(pattern->registry, text);
}

void zel_pattern_set_default(const zel_pattern *pattern, void *record) {
  if (pattern == nullptr) return;
  if (record == nullptr) return pattern_error(pattern, "Pattern set_default null record");
  for (int32_t i = 0; i < pattern->count; ++i) {
    _pattern_set_default(&pattern->fields[i], static_cast<uint8_t *>(record));
  }
}

void zel_pattern_close_arrays(const zel_pattern *pattern, void *record) {
  if (pattern == nullptr) return;
  if (record == nullptr) return pattern_error(pattern, "Pattern close_arrays null record");
  for (int32_t i = 0; i < pattern->count; ++i) {
    const pattern_field &entry = pattern->fields[i];
    if (is_array_kind(entry.ctype)) close_array_slot(static_cast<uint8_t *>(record) + entry.offset);
  }
}

// ---- pattern unpack ----

// The value form of an atom for a field of `field_type`: integer view (after
// zigzag decoding for the sint types), real view, or a slice of the input.
// False when the field type has no value form, a slice's atom is not
// length-delimited, or a number's atom is (its words would be offsets, not a
// value; array slots take such an atom as a packed run before coming here).
[[nodiscard, gnu::always_inline]] static inline bool atom_value(int32_t field_type,
                                                              const uint8_t *input,
                                                              const wire_atom &atom,
                                                              zel_value *out) {
  *out = zel_value{};
  if (!_zelV_is_delimited(field_type)) {
    return _zelV_atom_value(field_type, _zelC_wiretype(atom), atom.low, atom.hi, out);
  }
  if (_zelC_wiretype(atom) != WIRETYPE_LENGTH_DELIMITED) return false;
  out->s.buffer = const_cast<char *>(reinterpret_cast<const char *>(input)) + _zelC_start(atom);
  out->s.len = _zelC_end(atom) - _zelC_start(atom);
  return true;
}

// Stores a value of the integer view into a scalar slot, cut to the slot's width.
[[nodiscard]] static int store_integer(uint8_t *slot, int32_t ctype, const zel_value &value) {
  switch (ctype) {
    case CTYPE_INT32:
    case CTYPE_INT64:
    case CTYPE_BOOL:
    case CTYPE_INT8:
    case CTYPE_INT16:
      set_default_v(slot, ctype, value);
      return 0;
    default:
      return -1;
  }
}

// A length-delimited atom's content decoded as a packed run into the array
// slot; the array is worked on in an aligned copy.
[[nodiscard]] static int unpack_run_into(uint8_t *slot, int32_t field_type, const uint8_t *input,
                           const wire_atom &atom) {
  zel_array array = _zelA_load(slot);
  const int32_t n = _zelC_unpack_packed(input + _zelC_start(atom),
                                        _zelC_end(atom) - _zelC_start(atom), field_type, &array);
  _zelA_store(slot, array);
  return n < 0 ? -1 : 0;
}

// Stores one atom into its slot: 0 on success, -1 when it cannot be stored.
[[nodiscard]] static int unpack_field(int32_t ctype, int32_t field_type, const uint8_t *input,
                        const wire_atom &atom, uint8_t *slot) {
  const bool delimited = _zelC_wiretype(atom) == WIRETYPE_LENGTH_DELIMITED;
  zel_value value;
  switch (ctype) {
    case CTYPE_ARRAY:
    case CTYPE_PACKED:
      // Both kinds take either form: a scalar field sent as a packed run (as
      // proto3 writers do) gives the run's elements, not its offsets as one
      // value, and a packed field sent as single values gives each of them.
      // A string, bytes or message field has no packed form, so its
      // length-delimited atom is always one element, even in a packed slot.
      if (delimited && !_zelV_is_delimited(field_type)) {
        return unpack_run_into(slot, field_type, input, atom);
      }
      if (!atom_value(field_type, input, atom, &value)) return -1;
      push_array_slot(slot, &value);
      return 0;
    case CTYPE_SLICE:
      if (!atom_value(field_type, input, atom, &value)) return -1;
      if (_zelV_is_delimited(field_type)) {
        store_slot(slot, value.s);
      } else {
        std::memcpy(slot, &value, 8);  // the integer or real view
      }
      return 0;
    default:
      break;
  }
  if (!atom_value(field_type, input, atom, &value)) return -1;
  switch (_zelV_type_info(field_type).view) {
    case VIEW_REAL:
      if (ctype == CTYPE_DOUBLE) {
        store_slot(slot, value.real);
      } else if (ctype != CTYPE_FLOAT) {
        return -1;
      } else if (field_type == TYPE_FLOAT) {
        store_slot(slot, atom.low);  // the single's own bits
      } else {
        store_slot(slot, static_cast<float>(value.real));
      }
      return 0;
    case VIEW_INTEGER:
      return store_integer(slot, ctype, value);
    default:
      store_slot(slot, value.s);
      return 0;
  }
}

// Entry whose number is `number` by bisection over the sorted entries.
static const pattern_field *find_entry(const zel_pattern *pattern, int32_t number) {
  int32_t lo = 0;
  int32_t hi = pattern->count;
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    const int32_t at = pattern->fields[mid].number;
    if (at == number) return &pattern->fields[mid];
    if (number > at) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return nullptr;
}

// The byte offset at which atom `k` of the input begins, for error details.
// The atoms before it tokenized, so each read succeeds; the walk is linear.
[[gnu::cold]] static int32_t atom_offset(const uint8_t *bytes, int32_t size, int32_t k) {
  int32_t at = 0;
  for (int32_t i = 0; i < k && at < size; ++i) {
    uint32_t key = 0, low = 0, hi = 0;
    const int n = _zelV_read(bytes + at, size - at, &key, &hi);
    if (n == 0) break;
    at += n;
    switch (key & 7) {
      case WIRETYPE_VARINT:
        at += _zelV_read(bytes + at, size - at, &low, &hi);
        break;
      case WIRETYPE_FIXED64:
        at += 8;
        break;
      case WIRETYPE_FIXED32:
        at += 4;
        break;
      default:  // length-delimited: the length, then the content
        at += _zelV_read(bytes + at, size - at, &low, &hi);
        at += static_cast<int32_t>(low);
        break;
    }
  }
  return at;
}

// Seen flags up to this many entries live on the stack; larger patterns take
// one counted block for the call.
constexpr int32_t SEEN_INLINE = 256;

// The text of an unpack refused before it began: a null pattern, input or
// record.
[[gnu::cold]] static int32_t unpack_misuse(const zel_pattern *pattern, const zel_slice *input) {
  if (pattern == nullptr) return -1;
  if (input == nullptr) return _zelP_error(pattern->registry, "Pattern unpack null input", -1);
  return _zelP_error(pattern->registry, "Pattern unpack null record", -1);
}

int32_t zel_pattern_unpack(const zel_pattern *pattern, const zel_slice *input, void *record) {
  if (pattern == nullptr || input == nullptr || record == nullptr) [[unlikely]] {
    return unpack_misuse(pattern, input);
  }
  auto *base = static_cast<uint8_t *>(record);
  if (input->len == 0) {
    zel_pattern_set_default(pattern, record);
    return 0;
  }
  if (input->len < 0) return _zelP_error(pattern->registry, "Pattern unpack open context error", -1);
  decode_context context;
  const int32_t opened = _zelC_open(&context, input->buffer, input->len);
  const auto *bytes = reinterpret_cast<const uint8_t *>(input->buffer);
  if (opened <= 0) {
    _zelC_close(&context);
    if (bytes == nullptr) {
      return _zelP_error(pattern->registry, "Pattern unpack open context error", -1);
    }
    error_with_subject(pattern->registry, "Pattern unpack open context error",
                       "atom %d at byte %d cannot be decoded", -opened,
                       atom_offset(bytes, input->len, -opened));
    return opened - 1;
  }
  uint8_t seen_inline[SEEN_INLINE];
  uint8_t *seen = pattern->count <= SEEN_INLINE
                      ? seen_inline
                      : static_cast<uint8_t *>(_zelM_malloc(static_cast<size_t>(pattern->count)));
  std::memset(seen, 0, static_cast<size_t>(pattern->count));
  int32_t seen_count = 0;
  int32_t result = 0;
  for (int32_t i = 0; i < context.number; ++i) {
    const wire_atom &atom = context.atoms[i];
    const pattern_field *entry = find_entry(pattern, _zelC_number(atom));
    if (entry == nullptr) continue;  // a field the record does not hold
    const int32_t k = static_cast<int32_t>(entry - pattern->fields);
    uint8_t *slot = base + entry->offset;
    if (!seen[k]) {
      seen[k] = 1;
      ++seen_count;
      if (is_array_kind(entry->ctype)) open_array_slot(slot);
    }
    if (unpack_field(entry->ctype, entry->field_type, bytes, atom, slot) < 0) {
      // Release what this call opened, so a failed record needs no closing.
      for (int32_t j = 0; j < pattern->count; ++j) {
        if (seen[j] && is_array_kind(pattern->fields[j].ctype)) {
          close_array_slot(base + pattern->fields[j].offset);
        }
      }
      error_with_subject(pattern->registry, "Pattern unpack field error",
                         "field %d (wire type %d) at byte %d cannot be stored", entry->number,
                         _zelC_wiretype(atom), atom_offset(bytes, input->len, i));
      result = -(i + 1);
      break;
    }
  }
  _zelC_close(&context);
  if (result == 0 && seen_count < pattern->count) {
    // Defaults go in after decoding, and only where no atom arrived.
    for (int32_t j = 0; j < pattern->count; ++j) {
      if (!seen[j]) _pattern_set_default(&pattern->fields[j], base);
    }
  }
  if (seen != seen_inline) _zelM_free(seen);
  return result;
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
};
constexpr compile_texts PLAIN_TEXTS = {"Pattern new query none exist field",
                                       "Pattern new use an invalid ctype",
                                       "Pattern new ctype check error",
                                       "Pattern new format has no pair"};
constexpr compile_texts AUTO_TEXTS = {"Pattern @new query none exist field",
                                      "Pattern @new use an invalid ctype",
                                      "Pattern @new ctype check error",
                                      "Pattern @new format has no pair"};

}  // namespace

static inline bool is_separator(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Copies the token at `text` and a zero byte to *cursor, advancing it past
// the zero. Returns the character that ended the token: a separator or the
// format's terminating zero.
static const char *_copy_string(const char *text, char **cursor) {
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
static int32_t _scan_pattern(const char *format, char *scratch) {
  int32_t tokens = 0;
  char *cursor = scratch;
  for (const char *at = format;;) {
    while (is_separator(*at)) ++at;
    if (*at == '\0') break;
    at = _copy_string(at, &cursor);
    ++tokens;
  }
  if (tokens % 2 != 0) *cursor = '\0';
  return (tokens + 1) / 2;
}

// The storage kind a token selects, or 0 when it is not one of the nine.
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
  return label == FIELD_PACKED && _zelV_type_info(field_type).packed_width < 0 ? FIELD_REPEATED : label;
}

// Fills the entries of a new pattern from the scanned tokens. Offsets come
// from `offsets` (one int per pair) or, when it is null, follow one another
// with no alignment. Null with the error text set on failure.
[[nodiscard]] static zel_pattern *compile(const message_def *message, const char *scratch, int32_t count,
                            va_list *offsets, const compile_texts &texts) {
  zel_registry *registry = message->registry;
  zel_pattern *pattern = _zelP_new(registry, count);
  int32_t running = 0;
  const char *token = scratch;
  for (int32_t i = 0; i < count; ++i) {
    const char *name = token;
    const char *kind = name + std::strlen(name) + 1;
    token = kind + std::strlen(kind) + 1;
    const auto *field = _zelP_find_field(message, name);
    if (field == nullptr) {
      zel_pattern_delete(pattern);
      error_with_subject(registry, texts.no_field, "%s has no field \"%s\"", message->key, name);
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
    if (ctype == 0) {
      zel_pattern_delete(pattern);
      if (kind[0] == '\0') {
        error_with_subject(registry, texts.bad_ctype, "field \"%s\" lacks its storage token", name);
      } else {
        error_with_subject(registry, texts.bad_ctype, "field \"%s\": \"%s\" is not a storage token",
                           name, kind);
      }
      return nullptr;
    }
    if (ctype == CTYPE_ARRAY && label == FIELD_PACKED) ctype = CTYPE_PACKED;
    entry.ctype = ctype;
    if (_check_ctype(field->type, label, ctype) != 0) {
      zel_pattern_delete(pattern);
      error_with_subject(registry, texts.mismatch, "field \"%s\" cannot be held by \"%.2s\"", name,
                         kind);
      return nullptr;
    }
    running += room;
  }
  // The unpacker bisects on the numbers.
  std::qsort(pattern->fields, static_cast<size_t>(count), sizeof(pattern_field), _comp_field);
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
  char *scratch =
      need <= SCRATCH_INLINE ? scratch_inline : static_cast<char *>(_zelM_malloc(need));
  const int32_t count = _scan_pattern(format, scratch);
  zel_pattern *pattern = nullptr;
  if (count == 0 && format[0] != '\0') {
    // Only the empty format stands for a pattern without entries; one of
    // separators alone is more likely a format that lost its pairs.
    error_with_subject(message->registry, texts.no_pair, "the format for %s holds only separators",
                       message->key);
  } else {
    pattern = compile(message, scratch, count, offsets, texts);
  }
  if (scratch != scratch_inline) _zelM_free(scratch);
  return pattern;
}

// The automatic form for a type already looked up; `format` is the text
// after the "@". Errors go to the type's registry.
[[nodiscard]] static zel_pattern *_pattern_new(const message_def *message, const char *format) {
  return compile_format(message, format, nullptr, AUTO_TEXTS);
}

zel_pattern *zel_pattern_new(zel_registry *registry, const char *type_name, const char *format,
                             ...) {
  if (registry == nullptr) return nullptr;
  if (type_name == nullptr) {
    error_with_subject(registry, "Pattern new can't find proto", "no type name given");
    return nullptr;
  }
  const message_def *message = _zelP_get_message(registry, type_name);
  if (message == nullptr) {
    error_with_subject(registry, "Pattern new can't find proto", "no message type %s", type_name);
    return nullptr;
  }
  if (format == nullptr) {
    return _zelP_error(registry, "Pattern new null format", static_cast<zel_pattern *>(nullptr));
  }
  if (format[0] == '@') return _pattern_new(message, format + 1);
  va_list offsets;
  va_start(offsets, format);
  zel_pattern *pattern = compile_format(message, format, &offsets, PLAIN_TEXTS);
  va_end(offsets);
  return pattern;
}

// ---- pattern pack ----

namespace {

// The result of a piece whose slice length pack refuses; -1 is a piece that
// does not fit in the room left.
constexpr int32_t PACK_BAD_LENGTH = -2;

}  // namespace

// A slot's number as 64 bits: narrower integer slots zero-extended, a float
// widened to double; CTYPE_SLICE stands for an array element's first 8 bytes.
static uint64_t slot_number(int32_t ctype, const uint8_t *source) {
  switch (ctype) {
    case CTYPE_INT32:
      return load_slot<uint32_t>(source);
    case CTYPE_INT64:
    case CTYPE_DOUBLE:
    case CTYPE_SLICE:
      return load_slot<uint64_t>(source);
    case CTYPE_FLOAT:
      return std::bit_cast<uint64_t>(static_cast<double>(load_slot<float>(source)));
    case CTYPE_BOOL:
    case CTYPE_INT8:
      return *source;
    case CTYPE_INT16:
      return load_slot<uint16_t>(source);
    default:
      return 0;
  }
}

// The byte count of a slice with a negative length, or -1 when pack cannot
// take it: -1 on a string is a zero-terminated text and its terminator
// (strlen + 1 bytes). Below -1 the writer refuses a text too, so a record
// holding one is a mistake; bytes and sub-messages have no terminator.
[[gnu::noinline]] static int32_t negative_slice_length(int32_t field_type, const zel_slice &s) {
  if (s.len != -1 || field_type != TYPE_STRING) return -1;
  if (s.buffer == nullptr) return 0;
  const size_t n = std::strlen(s.buffer);
  return n < static_cast<size_t>(INT32_MAX) ? static_cast<int32_t>(n) + 1 : -1;
}

// One occurrence, key and value, of a slot or an array element.
[[nodiscard]] static int32_t _pack_field(int32_t number, const pattern_field &entry, int32_t ctype,
                                         wire_sink *out, const uint8_t *source) {
  const field_type_info &info = _zelV_type_info(entry.field_type);
  if (_zelV_is_number(info.view)) {
    const int32_t key = _zelV_sink_varint32(out, _zelV_make_key(number, info.wire_type));
    if (key < 0) return -1;
    const int32_t value = _zelV_sink_value(out, entry.field_type, slot_number(ctype, source));
    return value < 0 ? -1 : key + value;
  }
  if (info.wire_type != WIRETYPE_LENGTH_DELIMITED) return 0;  // groups and unknown types
  // A length of 0 and above is the byte count (0 is an empty value, never
  // strlen: the unpacker leaves empty slices pointing into its input, which
  // is not zero-terminated there); null is zero bytes.
  const zel_slice s = load_slot<zel_slice>(source);
  int32_t n = s.buffer != nullptr ? s.len : 0;
  if (s.len < 0) [[unlikely]] {
    n = negative_slice_length(entry.field_type, s);
    if (n < 0) return PACK_BAD_LENGTH;
  }
  const int32_t key = _zelV_sink_varint32(out, _zelV_make_key(number, WIRETYPE_LENGTH_DELIMITED));
  if (key < 0) return -1;
  const int32_t prefix = _zelV_sink_varint32(out, static_cast<uint32_t>(n));
  if (prefix < 0 || _zelV_sink_bytes(out, s.buffer, n) < 0) return -1;
  return key + prefix + n;
}

// Every element as its own occurrence, in array order.
[[nodiscard]] static int32_t pack_elements(const pattern_field &entry, wire_sink *out, const zel_array &array) {
  const zel_value *items = _zelA_slots(&array);
  for (int32_t i = 0; i < array.count; ++i) {
    const int32_t n = _pack_field(entry.number, entry, CTYPE_SLICE, out,
                                  reinterpret_cast<const uint8_t *>(&items[i]));
    if (n < 0) return n;
  }
  return 0;
}

// One packed run for a non-empty array. Types without a packed encoding
// (strings, bytes, messages) go out as one occurrence per element instead.
[[nodiscard]] static int32_t pack_packed(const pattern_field &entry, wire_sink *out,
                                         const zel_array &array) {
  if (_zelV_type_info(entry.field_type).packed_width < 0) return pack_elements(entry, out, array);
  const int32_t key =
      _zelV_sink_varint32(out, _zelV_make_key(entry.number, WIRETYPE_LENGTH_DELIMITED));
  if (key < 0) return -1;
  return _zelV_put_packed(out, entry.field_type, _zelA_slots(&array), array.count);
}

// The default's integer as the default writer stores it: for an enum its
// number with a zero high half.
static uint64_t default_integer(const pattern_field &entry) {
  const zel_value &d = entry.default_value;
  if (entry.field_type == TYPE_ENUM) return static_cast<uint32_t>(d.e.id);
  return uint64_t{d.i.hi} << 32 | d.i.low;
}

// Whether an optional slot holds its default and so is left out.
// Equal values, or the same bits: a NaN default is met by the NaN that
// set_default and unpack of an absent field leave, though NaN != NaN.
template <class Real>
static bool same_real(Real value, Real fallback) {
  return value == fallback || std::memcmp(&value, &fallback, sizeof value) == 0;
}

static bool equals_default(const pattern_field &entry, const uint8_t *slot) {
  const uint64_t d = default_integer(entry);
  switch (entry.ctype) {
    case CTYPE_INT32:
      return load_slot<uint32_t>(slot) == static_cast<uint32_t>(d);
    case CTYPE_INT64:
      return load_slot<uint64_t>(slot) == d;
    case CTYPE_DOUBLE:
      return same_real(load_slot<double>(slot), entry.default_value.real);
    case CTYPE_FLOAT:
      return same_real(load_slot<float>(slot), static_cast<float>(entry.default_value.real));
    case CTYPE_BOOL:
      // A false default is met by any byte but 1, a true one by any but 0.
      return static_cast<uint32_t>(d) != 0 ? *slot != 0 : *slot != 1;
    case CTYPE_INT8:
      return *slot == static_cast<uint8_t>(d);
    case CTYPE_INT16:
      return load_slot<uint16_t>(slot) == static_cast<uint16_t>(d);
    case CTYPE_SLICE:
      break;
    default:
      return false;
  }
  const zel_slice s = load_slot<zel_slice>(slot);
  if (entry.field_type != TYPE_STRING && entry.field_type != TYPE_BYTES) {
    // A sub-message slot is absent when null, what the default writer
    // leaves; a non-null one, even empty, is a sub-message the input carried
    // or the caller set, which the reader of the output must see present. A
    // hand-built slot of another type holds a number and is always written.
    return entry.field_type == TYPE_MESSAGE && s.buffer == nullptr;
  }
  // Strings and bytes: an empty slot (null, or length 0) equals an empty
  // default, as the default writer leaves an empty text; against a
  // non-empty default it is an explicit empty value and written.
  const zel_slice &def = entry.default_value.s;
  const int32_t def_len = def.buffer != nullptr && def.len > 0 ? def.len : 0;
  size_t len = static_cast<size_t>(s.len);
  if (s.len < 0) [[unlikely]] {
    // A zero-terminated string compares by its text, without the
    // terminator; other negative lengths are refused when written.
    if (s.len != -1 || entry.field_type != TYPE_STRING) return false;
    len = s.buffer != nullptr ? std::strlen(s.buffer) : 0;
  }
  if (s.buffer == nullptr || len == 0) return def_len == 0;
  return len == static_cast<size_t>(def_len) && std::memcmp(s.buffer, def.buffer, len) == 0;
}

// Writes one entry's slot: 0 or more on success, -1 when it does not fit,
// PACK_BAD_LENGTH for a slice length pack refuses.
[[nodiscard]] static int32_t pack_entry(const pattern_field &entry, wire_sink *out, const uint8_t *record) {
  const uint8_t *slot = record + entry.offset;
  if (is_array_kind(entry.ctype)) {
    const zel_array array = _zelA_load(slot);
    if (array.count == 0) return 0;
    if (entry.label == FIELD_PACKED) return pack_packed(entry, out, array);
    // Repeated, and arrays of hand-built optional entries: one per element.
    return pack_elements(entry, out, array);
  }
  switch (entry.label) {
    case FIELD_OPTIONAL:
      if (entry.ctype == 0 || entry.ctype == 5 || equals_default(entry, slot)) return 0;
      return _pack_field(entry.number, entry, entry.ctype, out, slot);
    case FIELD_REQUIRED:
      if (entry.ctype == 0 || entry.ctype == 5) return 0;
      return _pack_field(entry.number, entry, entry.ctype, out, slot);
    default:
      return 0;  // a repeated label on a scalar slot holds nothing to write
  }
}

// The length of the entry's first slice that pack refused: its slot's, or
// that of the first such element of its array.
[[gnu::cold]] static int32_t refused_length(const pattern_field &entry, const uint8_t *record) {
  const uint8_t *slot = record + entry.offset;
  if (!is_array_kind(entry.ctype)) return load_slot<zel_slice>(slot).len;
  const zel_array array = _zelA_load(slot);
  const zel_value *items = _zelA_slots(&array);
  for (int32_t i = 0; i < array.count; ++i) {
    const zel_slice &s = items[i].s;
    if (s.len < 0 && negative_slice_length(entry.field_type, s) < 0) return s.len;
  }
  return 0;
}

// Stores the text of a failed pack, with the field it stopped at.
[[gnu::cold]] static int32_t pack_failure(const zel_pattern *pattern, const pattern_field &entry,
                                          int32_t why, const uint8_t *record, int32_t room) {
  if (pattern->registry == nullptr) return -1;
  if (why == PACK_BAD_LENGTH) {
    error_with_subject(pattern->registry, "Pattern pack slice length error",
                       "field %d holds a slice of length %d", entry.number,
                       refused_length(entry, record));
  } else {
    error_with_subject(pattern->registry, "Pattern pack buffer too small",
                       "field %d does not fit in %d bytes", entry.number, room);
  }
  return -1;
}

// The text of a pack refused before it began: a null pattern, record,
// output or output buffer, or a negative room.
[[gnu::cold]] static int32_t pack_misuse(const zel_pattern *pattern, const void *record) {
  if (pattern == nullptr) return -1;
  if (record == nullptr) return _zelP_error(pattern->registry, "Pattern pack null record", -1);
  return _zelP_error(pattern->registry, "Pattern pack invalid output", -1);
}

int32_t zel_pattern_pack(const zel_pattern *pattern, const void *record, zel_slice *out) {
  if (pattern == nullptr || record == nullptr || out == nullptr) [[unlikely]] {
    return pack_misuse(pattern, record);
  }
  if (out->len < 0 || out->buffer == nullptr) [[unlikely]] return pack_misuse(pattern, record);
  auto *buffer = reinterpret_cast<uint8_t *>(out->buffer);
  wire_sink cursor{buffer, buffer, buffer + out->len, nullptr, nullptr};
  const auto *base = static_cast<const uint8_t *>(record);
  const pattern_field *entry = pattern->fields;
  const pattern_field *const end = entry + pattern->count;
  for (; entry != end; ++entry) {
    const int32_t n = pack_entry(*entry, &cursor, base);
    if (n < 0) [[unlikely]] return pack_failure(pattern, *entry, n, base, out->len);
  }
  const auto room = static_cast<int32_t>(cursor.end - cursor.at);
  out->len -= room;
  return room;
}
