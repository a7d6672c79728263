// Registration of serialized FileDescriptorSets (zel_register, declared in
// zel.h), in three files: the call and its files in dependency order
// (register.cpp), each file's types and the checks that refuse a file
// (register_types.cpp), and the fields' default values
// (register_defaults.cpp). Nothing here is shared with other units.
#pragma once

#include <cstddef>
#include <cstdint>

#include "proto.h"
#include "zel.h"

struct zel_stringpool;

// A text with its length; texts read from the decoded set are zero-terminated
// and the length never counts the terminator, so text.p[text.len] == 0.
struct text {
  const char *p;
  int32_t len;
};

// The empty text that absent fields read as.
extern char _zelG_empty_text[];

// Temporary storage of a call: the caller's fixed buffer when `size` bytes
// fit in it, else a counted block. Release it with _zelG_scratch_free.
void *_zelG_scratch_alloc(void *fixed, size_t fixed_size, size_t size);
void _zelG_scratch_free(void *fixed, void *block);

// The string `key` (element `element` of a repeated one) of a decoded
// message; an absent field reads as the empty text.
text _zelG_text(zel_rmessage *message, const char *key, int32_t element = 0);
// The content of string field `key` with its exact length, which may count
// zero bytes inside it; callers copy it by length.
text _zelG_content(zel_rmessage *message, const char *key);
uint32_t _zelG_uint(zel_rmessage *message, const char *key);
zel_value _zelG_zero_value();
// A type reference as the registry names types: without a leading dot.
const char *_zelG_strip_dot(text name);
// The full name of `name` in `scope`, copied into the pool; *full_len, when
// given, receives its length.
[[nodiscard]] const char *_zelG_concat_name(zel_stringpool *pool, text scope, const char *name,
                                            int32_t len, int32_t *full_len);

// The default of a field of descriptor type `type` from its default_value
// text, its texts copied into the pool; *readable becomes false for a text
// libprotobuf refuses, which reads as zero.
zel_value _zelG_field_default(int32_t type, text t, zel_stringpool *pool, bool *readable);

// The edition a FileDescriptorProto's rules follow.
int32_t _zelG_file_edition(zel_rmessage *file);
// Register an enum, the extensions a file or message declares, and a
// message with everything nested in it, under names qualified by `scope`.
void _zelG_register_enum(zel_registry *registry, zel_stringpool *pool, zel_rmessage *en, text scope,
                         int32_t edition);
void _zelG_register_extension(zel_registry *registry, zel_stringpool *pool, text scope,
                              zel_rmessage *holder, zel_array *refs, int32_t edition);
void _zelG_register_message(zel_registry *registry, zel_stringpool *pool, zel_rmessage *message,
                            text scope, zel_array *refs, int32_t edition);
// Null when the file declares only what the wire can carry and every parser
// accepts, with *name_bytes what its full names add to the name budget;
// else the failure's text, set with its detail.
const char *_zelG_check_file(zel_registry *registry, zel_rmessage *file, text name, text package,
                             int64_t *name_bytes);
