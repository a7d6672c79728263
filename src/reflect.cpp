// Reflection over the type tables. Every query reads tables that registration
// built and never changes them: fields come from the sorted table kept with
// each message type, enum values from the declaration-order table kept with
// each enum, type lists are sorted into the caller's buffer.
#include "reflect.h"

#include <cstdlib>
#include <cstring>

#include "rmessage.h"

static const enum_def *find_enum(zel_registry *registry, const char *name) {
  if (registry == nullptr || name == nullptr) return nullptr;
  return _zelP_get_enum(registry, name);
}

static const message_def *find_message(zel_registry *registry, const char *name) {
  if (registry == nullptr || name == nullptr) return nullptr;
  return _zelP_get_message(registry, name);
}

// The public record of a field.
static void field_info(const field_def *field, zel_field_info *info) {
  *info = zel_field_info{};
  info->name = field->name;
  info->number = field->number;
  info->type = field->type;
  info->label = field->label == FIELD_PACKED ? ZEL_LABEL_REPEATED : field->label + 1;
  info->packed = field->label == FIELD_PACKED ? 1 : 0;
  info->oneof_index = field->oneof_index;
  info->explicit_presence = !_zelP_is_repeated(field->label) && !field->implicit_presence ? 1 : 0;
  info->is_extension = field->is_extension ? 1 : 0;
  if (field->message_type != nullptr) info->type_name = field->message_type->key;
  if (field->enum_type != nullptr) info->type_name = field->enum_type->key;
  if (field->type == TYPE_MESSAGE || (field->type == TYPE_ENUM && field->enum_type == nullptr)) {
    info->default_value = zel_value{};
  } else {
    info->default_value = field->default_value;
  }
}

int32_t zel_field_count(zel_registry *registry, const char *type_name) {
  const message_def *message = find_message(registry, type_name);
  return message != nullptr ? message->field_count : -1;
}

int32_t zel_field_at(zel_registry *registry, const char *type_name, int32_t index,
                     zel_field_info *info) {
  const message_def *message = find_message(registry, type_name);
  if (message == nullptr || info == nullptr || index < 0 || index >= message->field_count) return 0;
  field_info(static_cast<const field_def *>(message->sorted_fields[index].pointer), info);
  return 1;
}

int32_t zel_field_by_name(zel_registry *registry, const char *type_name, const char *field_name,
                          zel_field_info *info) {
  const message_def *message = find_message(registry, type_name);
  if (message == nullptr || field_name == nullptr || info == nullptr) return 0;
  const auto *field = _zelP_find_field(message, field_name);
  if (field == nullptr) return 0;
  // A file registered twice (descriptor.proto over the built-in schema) gives
  // a name two records; the one its number finds is the one listed.
  const auto *listed = _zelP_field_by_number(message, field->number);
  if (listed != nullptr && std::strcmp(listed->name, field->name) == 0) field = listed;
  field_info(field, info);
  return 1;
}

int32_t zel_field_by_number(zel_registry *registry, const char *type_name, int32_t number,
                            zel_field_info *info) {
  const message_def *message = find_message(registry, type_name);
  if (message == nullptr || info == nullptr) return 0;
  const auto *field = _zelP_field_by_number(message, number);
  if (field == nullptr) return 0;
  field_info(field, info);
  return 1;
}

int32_t zel_enum_count(zel_registry *registry, const char *enum_name) {
  const enum_def *def = find_enum(registry, enum_name);
  return def != nullptr ? def->value_count : -1;
}

int32_t zel_enum_value_at(zel_registry *registry, const char *enum_name, int32_t index,
                          const char **name, int32_t *number) {
  const enum_def *def = find_enum(registry, enum_name);
  if (def == nullptr || index < 0 || index >= def->value_count) return 0;
  if (name != nullptr) *name = static_cast<const char *>(def->values[index].pointer);
  if (number != nullptr) *number = def->values[index].id;
  return 1;
}

const char *_zelR_enum_name(const enum_def *def, int32_t number) {
  const auto *name = _zelP_enum_value_name(def, number);
  if (name == nullptr || !def->has_aliases) return name;
  // The map keeps one name per number, not always the first declared: with
  // aliases the first is found by a scan.
  for (int32_t i = 0; i < def->value_count; ++i) {
    if (def->values[i].id == number) return static_cast<const char *>(def->values[i].pointer);
  }
  return name;
}

int32_t zel_enum_closed(zel_registry *registry, const char *enum_name) {
  const enum_def *def = find_enum(registry, enum_name);
  return def == nullptr ? -1 : def->closed ? 1 : 0;
}

const char *zel_enum_name(zel_registry *registry, const char *enum_name, int32_t number) {
  const enum_def *def = find_enum(registry, enum_name);
  return def != nullptr ? _zelR_enum_name(def, number) : nullptr;
}

static int by_text(const void *a, const void *b) {
  return std::strcmp(*static_cast<const char *const *>(a), *static_cast<const char *const *>(b));
}

// The keys of a type map, sorted into `names` when `capacity` holds them all.
static int32_t sorted_keys(const map_sp *map, const char **names, int32_t capacity) {
  int32_t count = 0;
  for (uint64_t i = 0; i < map->size; ++i) {
    if (map->slots[i].key != nullptr && map->slots[i].value != nullptr) ++count;
  }
  if (names == nullptr || capacity < count) return count;
  int32_t n = 0;
  for (uint64_t i = 0; i < map->size; ++i) {
    if (map->slots[i].key != nullptr && map->slots[i].value != nullptr)
      names[n++] = map->slots[i].key;
  }
  std::qsort(names, static_cast<size_t>(n), sizeof *names, by_text);
  return count;
}

int32_t zel_message_types(zel_registry *registry, const char **names, int32_t capacity) {
  return registry != nullptr ? sorted_keys(registry->messages, names, capacity) : 0;
}

int32_t zel_enum_types(zel_registry *registry, const char **names, int32_t capacity) {
  return registry != nullptr ? sorted_keys(registry->enums, names, capacity) : 0;
}

const char *zel_rmessage_type_name(zel_rmessage *message) {
  return message != nullptr && message->type != nullptr ? message->type->key : nullptr;
}

zel_registry *zel_rmessage_registry(zel_rmessage *message) {
  return message != nullptr && message->type != nullptr ? message->type->registry : nullptr;
}

const char *zel_version(void) {
#define ZEL_TEXT_(x) #x
#define ZEL_TEXT(x) ZEL_TEXT_(x)
  return ZEL_TEXT(ZEL_VERSION_MAJOR) "." ZEL_TEXT(ZEL_VERSION_MINOR) "." ZEL_TEXT(
      ZEL_VERSION_PATCH);
#undef ZEL_TEXT
#undef ZEL_TEXT_
}

const zel_field *zel_field_handle(zel_registry *registry, const char *type_name,
                                  const char *field_name) {
  const message_def *message = find_message(registry, type_name);
  if (message == nullptr || field_name == nullptr) return nullptr;
  // The field the by-name calls find under this name.
  return _zelP_field_handle(_zelP_find_field(message, field_name));
}

const zel_field *zel_field_handle_number(zel_registry *registry, const char *type_name,
                                         int32_t number) {
  const message_def *message = find_message(registry, type_name);
  if (message == nullptr) return nullptr;
  return _zelP_field_handle(_zelP_field_by_number(message, number));
}

const char *zel_field_name(const zel_field *field) {
  return field != nullptr ? _zelP_handle_field(field)->name : nullptr;
}

int32_t zel_field_number(const zel_field *field) {
  return field != nullptr ? _zelP_handle_field(field)->number : 0;
}

int32_t zel_field_type(const zel_field *field) {
  return _zelP_type(_zelP_handle_field(field), nullptr);
}
