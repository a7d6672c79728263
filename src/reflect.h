// Reflection: read-only views of the registry's message and enum types for
// callers (zel_field_at, zel_enum_value_at, zel_message_types ...). Nothing
// here writes to the registry.
#pragma once

#include <cstdint>

#include "proto.h"

// The name of the first declared value of the enum numbered `number`, or
// null. Equal to the by-number lookup unless values share a number.
[[nodiscard]] const char *_zelR_enum_name(const enum_def *def, int32_t number);
