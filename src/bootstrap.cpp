// The built-in descriptor schema: zel_descriptor (bootstrap_blob.cpp) is read
// with two hand-built patterns and pushed into a new registry, which zel_new
// makes here.
#include "bootstrap.h"

#include <cstddef>
#include <cstring>
#include <iterator>

#include "alloc.h"
#include "array.h"
#include "pattern.h"

namespace {

// The blob's top-level message. Every array holds the unpacker's values:
// slices into the blob (texts with their terminating zero, field records)
// or integers (counts and value numbers).
struct bootstrap_file {
  zel_slice name;
  zel_array texts;  // decoded and not used
  zel_array message_names;
  zel_array message_field_counts;
  zel_array message_fields;
  zel_array enum_names;
  zel_array enum_value_counts;
  zel_array value_names;
  zel_array value_numbers;
};

// One field record of the blob.
struct bootstrap_field {
  zel_slice name;
  int32_t number;
  int32_t label;
  int32_t type;
  zel_slice type_name;
  int32_t default_integer;
  zel_slice default_text;
  double default_real;
};

struct entry_spec {
  int32_t number;
  size_t offset;
  int32_t field_type;
  int32_t ctype;
};

// Both tables are sorted by number, as the unpacker's bisection needs.
constexpr entry_spec FILE_ENTRIES[] = {
    {1, offsetof(bootstrap_file, name), TYPE_STRING, CTYPE_SLICE},
    {2, offsetof(bootstrap_file, texts), TYPE_STRING, CTYPE_ARRAY},
    {3, offsetof(bootstrap_file, message_names), TYPE_STRING, CTYPE_ARRAY},
    {4, offsetof(bootstrap_file, message_field_counts), TYPE_INT32, CTYPE_ARRAY},
    {5, offsetof(bootstrap_file, message_fields), TYPE_MESSAGE, CTYPE_ARRAY},
    {6, offsetof(bootstrap_file, enum_names), TYPE_STRING, CTYPE_ARRAY},
    {7, offsetof(bootstrap_file, enum_value_counts), TYPE_INT32, CTYPE_ARRAY},
    {8, offsetof(bootstrap_file, value_names), TYPE_STRING, CTYPE_ARRAY},
    {9, offsetof(bootstrap_file, value_numbers), TYPE_INT32, CTYPE_ARRAY},
};

constexpr entry_spec FIELD_ENTRIES[] = {
    {1, offsetof(bootstrap_field, name), TYPE_STRING, CTYPE_SLICE},
    {2, offsetof(bootstrap_field, number), TYPE_INT32, CTYPE_INT32},
    {3, offsetof(bootstrap_field, label), TYPE_INT32, CTYPE_INT32},
    {4, offsetof(bootstrap_field, type), TYPE_INT32, CTYPE_INT32},
    {5, offsetof(bootstrap_field, type_name), TYPE_STRING, CTYPE_SLICE},
    {6, offsetof(bootstrap_field, default_integer), TYPE_INT32, CTYPE_INT32},
    {7, offsetof(bootstrap_field, default_text), TYPE_STRING, CTYPE_SLICE},
    {8, offsetof(bootstrap_field, default_real), TYPE_DOUBLE, CTYPE_DOUBLE},
};

constexpr bool sorted_by_number(const entry_spec *entries, size_t count) {
  for (size_t i = 1; i < count; ++i)
    if (entries[i - 1].number >= entries[i].number) return false;
  return true;
}
static_assert(sorted_by_number(FILE_ENTRIES, std::size(FILE_ENTRIES)));
static_assert(sorted_by_number(FIELD_ENTRIES, std::size(FIELD_ENTRIES)));

// Absent texts read as this empty text, never as a null pointer.
char EMPTY_TEXT[] = "";

}  // namespace

static zel_value zero_value() {
  zel_value v;
  std::memset(&v, 0, sizeof v);
  return v;
}

template <size_t N>
[[nodiscard]] static zel_pattern *make_pattern(zel_registry *registry,
                                               const entry_spec (&entries)[N]) {
  zel_pattern *pattern = _zelP_new(registry, static_cast<int32_t>(N));
  for (size_t i = 0; i < N; ++i) {
    pattern_field *f = &pattern->fields[i];
    f->number = entries[i].number;
    f->offset = static_cast<int32_t>(entries[i].offset);
    f->field_type = entries[i].field_type;
    f->ctype = entries[i].ctype;
    f->label = FIELD_OPTIONAL;
    f->default_value = zero_value();
    if (f->ctype == CTYPE_SLICE) f->default_value.s = zel_slice{EMPTY_TEXT, 0};
  }
  return pattern;
}

// Integer element `index` of an array of counts or numbers.
static int32_t int_at(const zel_array *array, int32_t index) {
  zel_value v;
  _zelA_index(array, index, &v);
  return static_cast<int32_t>(v.i.low);
}

// Text element `index`: a slice into the blob that includes the zero byte.
static const char *text_at(const zel_array *array, int32_t index) {
  zel_value v;
  _zelA_index(array, index, &v);
  return v.s.buffer;
}

static void load_enums(zel_registry *registry, const bootstrap_file *file) {
  const int32_t types = file->enum_names.count < file->enum_value_counts.count
                            ? file->enum_names.count
                            : file->enum_value_counts.count;
  const int32_t values = file->value_names.count < file->value_numbers.count
                             ? file->value_names.count
                             : file->value_numbers.count;
  int32_t start = 0;
  for (int32_t i = 0; i < types; ++i) {
    const int32_t count = int_at(&file->enum_value_counts, i);
    // The blob is trusted, but counts that overrun the value lists end the
    // walk instead of reading past them.
    if (count < 0 || count > values - start) break;
    auto *items =
        static_cast<map_item *>(_zelM_malloc(sizeof(map_item) * static_cast<size_t>(count)));
    for (int32_t j = 0; j < count; ++j) {
      items[j].id = int_at(&file->value_numbers, start + j);
      items[j].pointer = text_at(&file->value_names, start + j);
    }
    _zelP_push_enum(registry, text_at(&file->enum_names, i), items, count);
    _zelM_free(items);
    start += count;
  }
}

static void load_messages(zel_registry *registry, const bootstrap_file *file,
                          const zel_pattern *field_pattern, zel_array *refs) {
  const int32_t types = file->message_names.count < file->message_field_counts.count
                            ? file->message_names.count
                            : file->message_field_counts.count;
  int32_t start = 0;
  for (int32_t i = 0; i < types; ++i) {
    const char *type_name = text_at(&file->message_names, i);
    const int32_t count = int_at(&file->message_field_counts, i);
    if (count < 0 || count > file->message_fields.count - start) break;
    for (int32_t j = 0; j < count; ++j) {
      zel_value record;
      _zelA_index(&file->message_fields, start + j, &record);
      bootstrap_field r;
      if (zel_pattern_unpack(field_pattern, &record.s, &r) != 0) continue;

      field_def field{};
      field.number = r.number;
      field.name = r.name.buffer;
      field.type = r.type;
      field.label = r.label;
      field.default_value = zero_value();
      if (r.type == TYPE_STRING || r.type == TYPE_ENUM) {
        field.default_value.s = r.default_text;
      } else if (r.type == TYPE_DOUBLE || r.type == TYPE_FLOAT) {
        field.default_value.real = r.default_real;
      } else {
        field.default_value.i.low = static_cast<uint32_t>(r.default_integer);
        field.default_value.i.hi = r.default_integer < 0 ? 0xFFFFFFFFu : 0;
      }
      // Only message and enum fields refer to a type; the others get none.
      field.type_name =
          r.type == TYPE_MESSAGE || r.type == TYPE_ENUM ? r.type_name.buffer : nullptr;
      field.message_type = nullptr;
      field.enum_type = nullptr;
      _zelP_push_message(registry, type_name, &field, refs);
    }
    _zelP_init_message(registry, type_name);
    start += count;
  }
}

// Loads the schema in `blob` into the registry. 1 when the blob as a whole
// cannot be unpacked (nothing is registered then), else 0. Every text handed
// to the registry points into the blob, which must live as long as it.
[[nodiscard]] static int register_internal(zel_registry *registry, const zel_slice *blob) {
  zel_pattern *field_pattern = make_pattern(registry, FIELD_ENTRIES);
  zel_pattern *file_pattern = make_pattern(registry, FILE_ENTRIES);
  bootstrap_file file;
  if (zel_pattern_unpack(file_pattern, blob, &file) != 0) {
    zel_pattern_delete(file_pattern);
    zel_pattern_delete(field_pattern);
    return 1;
  }
  // The built-in file has no string pool: its names live in the blob.
  registry->builtin_file = file.name.buffer;

  zel_array refs;
  _zelA_open(&refs);
  load_enums(registry, &file);
  load_messages(registry, &file, field_pattern, &refs);
  _zelB_register_fields(registry, &refs);
  _zelA_close(&refs);

  zel_pattern_close_arrays(file_pattern, &file);
  zel_pattern_delete(file_pattern);
  zel_pattern_delete(field_pattern);
  return 0;
}

zel_registry *zel_new(void) {
  zel_registry *registry = _zelP_new_registry();
  _zelB_init(registry);
  return registry;
}

void _zelB_init(zel_registry *registry) {
  // The unpacker only reads through the slice; the blob stays constant.
  const zel_slice blob{reinterpret_cast<char *>(const_cast<uint8_t *>(zel_descriptor)),
                       zel_descriptor_size};
  // A registry whose built-in schema failed to load still works; it just
  // cannot register descriptor sets, which report that themselves.
  (void)register_internal(registry, &blob);
}
