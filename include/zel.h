/*
** zel.h: run-time Protocol Buffers messages without generated code.
** Register a serialized google.protobuf.FileDescriptorSet, then read, write,
** pack and unpack messages of any registered type by name.
*/
#ifndef ZEL_H
#define ZEL_H

#include <stdint.h>

#if defined(ZEL_BUILDING) && defined(__GNUC__)
#define ZEL_API __attribute__((visibility("default")))
#else
#define ZEL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- shared value types ---- */

/* A byte span. `len` is signed; texts handed to the library with a
** negative or zero length are taken as zero-terminated (see each call). */
typedef struct zel_slice {
  char *buffer;
  int32_t len;
} zel_slice;

/* The 16-byte value slot. Which view is valid follows from the field type:
** `i` for integers, booleans and fixed-width types (a 64-bit value travels as
** its low and high 32-bit halves), `real` for double and float (floats are
** widened), `s` for strings, bytes and undecoded sub-messages, `e` for
** decoded enum values. */
typedef union zel_value {
  struct { uint32_t low; uint32_t hi; } i;
  double real;
  zel_slice s;
  struct { int32_t id; const char *name; } e;
  struct { void *first; void *second; } p;
} zel_value;

struct zel_heap;

/* A growable array of values; the 64-byte handle is held by the caller and
** keeps its first two values inside itself. Treat the members as private. */
typedef struct zel_array {
  int32_t count;
  struct zel_heap *heap;
  zel_value *items;
  zel_value inline_slots[2];
  char reserved[8];
} zel_array;

typedef struct zel_registry zel_registry;
typedef struct zel_rmessage zel_rmessage;
typedef struct zel_wmessage zel_wmessage;
typedef struct zel_pattern zel_pattern;

/* API type codes returned by zel_type and zel_rmessage_next. */
#define ZEL_TYPE_INT 1
#define ZEL_TYPE_REAL 2
#define ZEL_TYPE_BOOL 3
#define ZEL_TYPE_ENUM 4
#define ZEL_TYPE_STRING 5
#define ZEL_TYPE_MESSAGE 6
#define ZEL_TYPE_FIXED64 7
#define ZEL_TYPE_FIXED32 8
#define ZEL_TYPE_BYTES 9
#define ZEL_TYPE_INT64 10
#define ZEL_TYPE_UINT 11
#define ZEL_TYPE_REPEATED 128

/* ---- diagnostics ---- */

/* Number of blocks the library holds from the system allocator. A program
** that released everything it made sees it back where it started. The
** library changes it only by atomic read-modify-writes, so it stays exact
** when many threads allocate at once; read it plainly once those threads
** have been joined. */
ZEL_API extern int32_t _g;
/* Prints _g to standard output as "%d\n". The library never calls it. */
ZEL_API void _zelM_memory(void);

/* ---- registry ---- */

/* Threads. zel_new, zel_register and zel_delete need exclusive use of their
** registry. Once registration is done, any number of threads may at the same
** time make and use their own readers, writers and patterns on that one
** registry and call zel_type, zel_enum_id, zel_error and zel_error_detail.
** A reader, writer or pattern object belongs to one thread at a time (it
** may be handed on, with the usual synchronisation). Failures are kept per
** thread: each thread sees only its own. */

/* A new registry that already knows the descriptor schema
** (google.protobuf.FileDescriptorSet and the types it uses).
** Free it with zel_delete. */
ZEL_API zel_registry *zel_new(void);
/* Releases the registry and every type, name and default instance it holds.
** Patterns, readers and writers made from it must not be used afterwards.
** NULL is allowed. */
ZEL_API void zel_delete(zel_registry *registry);
/* The text of the calling thread's latest failure on this registry, or ""
** when none is pending; the call clears it. Another thread's failures on the
** same registry are never seen here, nor cleared. The text is static. A
** thread keeps the pending failures of its 8 most recently failing
** registries; beyond that the oldest is dropped. NULL gives "". */
ZEL_API const char *zel_error(zel_registry *registry);
/* The same pending failure as zel_error, with its subject when the failure
** has one (the file a set is missing, the type or field name not found, the
** byte offset where decoding stopped); otherwise the text zel_error would
** give. Per thread like zel_error, and it clears the failure like zel_error.
** The text stays valid until the calling thread's next zel_error_detail.
** NULL gives "". */
ZEL_API const char *zel_error_detail(zel_registry *registry);
/* 0 when `type_name` is not a registered message type; -1 when it is and
** `field_name` is NULL; otherwise the ZEL_TYPE_* code of the field (0 when the
** type has no such field), with ZEL_TYPE_REPEATED set for repeated fields.
** For message and enum fields `*ref_name` (when given) receives the full name
** of the referenced type. */
ZEL_API int32_t zel_type(zel_registry *registry, const char *type_name,
                         const char *field_name, const char **ref_name);
/* The number of the enum value, or -1 when the enum or the value is unknown. */
ZEL_API int32_t zel_enum_id(zel_registry *registry, const char *enum_name,
                            const char *value_name);
/* Registers the files of a serialized FileDescriptorSet in dependency order.
** 0 on success, 1 on failure (see zel_error). The bytes are not needed after
** the call; files registered before a failure stay registered. */
ZEL_API int32_t zel_register(zel_registry *registry, const zel_slice *slice);

/* ---- message reader ---- */

/* Decodes `slice` as a message of the full type name `type_name`. NULL when the
** type is unknown or the bytes cannot be tokenized. Fields that cannot be
** decoded are dropped with an error text and decoding goes on. The bytes and
** the registry must outlive the message. Free it with zel_rmessage_delete. */
ZEL_API zel_rmessage *zel_rmessage_new(zel_registry *registry,
                                       const char *type_name,
                                       const zel_slice *slice);
/* Frees a message made by zel_rmessage_new with all its sub-messages. NULL is
** allowed. Sub-messages and default instances must not be passed here. */
ZEL_API void zel_rmessage_delete(zel_rmessage *message);
/* Low half of an integer, boolean or enum field (element `element` of a
** repeated one); `*hi` receives the high half. Absent fields and indexes
** outside the field read as the field's default. */
ZEL_API uint32_t zel_rmessage_integer(zel_rmessage *message, const char *key,
                                      int32_t element, uint32_t *hi);
/* A double or float field (floats widened); absent reads as the default. */
ZEL_API double zel_rmessage_real(zel_rmessage *message, const char *key,
                                 int32_t element);
/* A string or bytes field, or an enum value's name. Strings are always
** zero-terminated; `*length` receives the length. The text lives as long as
** the message (or points into its input bytes). */
ZEL_API const char *zel_rmessage_string(zel_rmessage *message, const char *key,
                                        int32_t element, int32_t *length);
/* A sub-message, valid as long as the root message. An absent one reads as
** the type's default instance; NULL for a key that is not a message field. */
ZEL_API zel_rmessage *zel_rmessage_message(zel_rmessage *message,
                                           const char *key, int32_t element);
/* Number of values present for the field: 0 absent, 1 singular, n repeated. */
ZEL_API int32_t zel_rmessage_size(zel_rmessage *message, const char *key);
/* Iterates over the fields present. Start with *key = NULL; each call sets
** *key to the next field's name and returns its ZEL_TYPE_* code; at the end
** *key becomes NULL and the result is 0. */
ZEL_API int32_t zel_rmessage_next(zel_rmessage *message, const char **key);

/* ---- message writer ---- */

/* A new writer for the full type name, or NULL when it is not registered.
** Free the root writer with zel_wmessage_delete. */
ZEL_API zel_wmessage *zel_wmessage_new(zel_registry *registry,
                                       const char *type_name);
/* Frees the writer, its children and its output. NULL is allowed. */
ZEL_API void zel_wmessage_delete(zel_wmessage *writer);
/* Sets an integer, boolean or enum field from its two 32-bit halves.
** 0 on success, -1 when the field is unknown. */
ZEL_API int32_t zel_wmessage_integer(zel_wmessage *writer, const char *key,
                                     uint32_t low, uint32_t hi);
/* Sets a double or float field. 0 on success, -1 when the field is unknown. */
ZEL_API int32_t zel_wmessage_real(zel_wmessage *writer, const char *key,
                                  double value);
/* Sets a string or bytes field, or an enum field by value name. `len` > 0 is
** the byte count; `len` <= 0 takes a zero-terminated text of strlen - len
** bytes (so -1 includes the terminator). 0 on success, -1 on failure. */
ZEL_API int32_t zel_wmessage_string(zel_wmessage *writer, const char *key,
                                    const char *text, int32_t len);
/* Starts a sub-message; returns its writer (owned by the root) or NULL. */
ZEL_API zel_wmessage *zel_wmessage_message(zel_wmessage *writer,
                                           const char *key);
/* Appends the pending packed fields and sub-messages and sets `*out` to the
** encoded bytes, which live until the root writer is deleted. Call once,
** after the last setter. */
ZEL_API void zel_wmessage_buffer(zel_wmessage *writer, zel_slice *out);

/* ---- value arrays (pattern record slots) ---- */

ZEL_API int32_t zel_array_size(const zel_array *array);
/* `index` must lie in 0 .. size - 1. */
ZEL_API uint32_t zel_array_integer(const zel_array *array, int32_t index,
                                   uint32_t *hi);
/* `index` must lie in 0 .. size - 1. */
ZEL_API double zel_array_real(const zel_array *array, int32_t index);
/* Slot `index` viewed as a slice, or NULL for an index outside the array.
** Valid until the next push or close. While the array holds at most two
** values the slot lies inside the handle, so it is aligned only when the
** handle is (copy it out with memcpy from a handle at an unaligned offset). */
ZEL_API zel_slice *zel_array_slice(zel_array *array, int32_t index);
ZEL_API void zel_array_push_integer(zel_array *array, uint32_t low,
                                    uint32_t hi);
/* Copies the span descriptor, not the bytes. */
ZEL_API void zel_array_push_slice(zel_array *array, const zel_slice *slice);
ZEL_API void zel_array_push_real(zel_array *array, double real);

/* ---- patterns ---- */

/* Compiles `format` ("name %k name %k ...") against a message type. In the
** plain form one int offset argument follows per pair; a format starting with
** "@" lays the slots out back to back with no alignment and reads no offset.
** NULL on failure (see zel_error). Free with zel_pattern_delete; the registry
** must outlive the pattern. */
ZEL_API zel_pattern *zel_pattern_new(zel_registry *registry,
                                     const char *type_name,
                                     const char *format, ...);
/* Frees the pattern. NULL is allowed. */
ZEL_API void zel_pattern_delete(zel_pattern *pattern);
/* Writes every field's default into the record (arrays are opened empty). */
ZEL_API void zel_pattern_set_default(const zel_pattern *pattern, void *record);
/* Releases the storage of every array slot of the record. Safe to repeat. */
ZEL_API void zel_pattern_close_arrays(const zel_pattern *pattern, void *record);
/* Decodes `input` into the record. 0 on success; -(k + 1) when atom k cannot
** be decoded or stored (see zel_error). Slices in the record point into the
** input, which must outlive them. Close the arrays before the record goes. */
ZEL_API int32_t zel_pattern_unpack(const zel_pattern *pattern,
                                   const zel_slice *input, void *record);
/* Encodes the record into out->buffer, never beyond out->len bytes. Returns
** the room left and sets out->len to the bytes written, or -1 (out unchanged)
** when the buffer is too small. */
ZEL_API int32_t zel_pattern_pack(const zel_pattern *pattern,
                                 const void *record, zel_slice *out);

#ifdef __cplusplus
}
#endif

#endif
