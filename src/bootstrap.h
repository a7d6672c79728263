// The built-in descriptor schema, loaded into every new registry, and type
// resolution of the field references that registration collects.
#pragma once

#include <cstdint>

#include "proto.h"

// The built-in schema blob (generated data, see tools/).
extern const uint8_t zel_descriptor[];
extern const int32_t zel_descriptor_size;

// Loads zel_descriptor into a new registry. Called once, by zel_new.
void _zelB_init(zel_registry *registry);
// Resolves every pending reference of `refs` (a field_def in each value's
// first pointer) to its message_def or enum_def, or null when unregistered;
// enum fields also get their default as {number, name}. When `first` is
// given, it receives the first reference that names no registered type (its
// `field` stays null when every one resolves). The caller closes refs.
struct zel_unresolved {
  const field_def *field = nullptr;
  const char *owner = nullptr;      // full name of the field's message type
  const char *type_name = nullptr;  // the name that was not found
};
void _zelB_register_fields(zel_registry *registry, zel_array *refs, zel_unresolved *first = nullptr);
