// What the reference library offers the other cases as an oracle: decoding
// bytes they produced and walking the descriptor set they parsed.
#pragma once

#include <string>

#include "bench.h"

namespace zelbench {

// "" when `bytes` decode as zelbench.Record to exactly record_values(),
// otherwise what differs.
std::string check_record_bytes(const std::string &bytes);
// "" when `bytes` decode as `at` to aa 123, bb 456, cc "test string!" (with
// its final zero byte when `final_zero`).
std::string check_at_bytes(const std::string &bytes, bool final_zero = true);

// The walk of descriptor_set_bytes() parsed by the generated code. When
// `keep` is given, a field counts only when keep(full type name, field name)
// says so (with everything beneath it).
using FieldFilter = bool (*)(const std::string &type_name, const std::string &field_name,
                             void *context);
WalkSum reference_descriptor_walk(FieldFilter keep, void *context);

}  // namespace zelbench
