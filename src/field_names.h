// The names a field goes by beside its proto name: the JSON name that the
// registry, the JSON printer and the JSON parser derive from it.
#pragma once

#include <cstdint>

// The JSON name of a field: the name with each "_" dropped and the letter
// after it raised to upper case ("a_b_c" -> "aBC"), at most `room` - 1 bytes
// and a zero into `out`. Returns the length, or -1 when it does not fit.
[[nodiscard]] int32_t _zelJ_json_name(const char *name, char *out, int32_t room);
