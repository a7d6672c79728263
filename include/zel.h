/*
** zel.h: run-time Protocol Buffers messages without generated code.
** Register a serialized google.protobuf.FileDescriptorSet, then read, write,
** pack and unpack messages of any registered type by name.
**
** Trust. Bytes handed to zel_register, to zel_rmessage_new and to
** zel_pattern_unpack are untrusted: any input gives a result or a clear error,
** in time and memory linear in its size, never a crash. Formats, records and
** the program's own calls are trusted, yet a mistake in them (a wrong field
** name, a setter or accessor that does not fit the field's type, a null
** argument) still fails with an error text (see zel_error) rather than
** silently.
**
** Memory. The library takes every block from the system allocator through
** one counter (_g); when the system allocator fails, the library prints a
** one-line message to standard error and aborts the program.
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
** A writer or pattern object belongs to one thread at a time (it may be
** handed on, with the usual synchronisation). A decoded message, once
** zel_rmessage_new has returned it (and it has been handed over with the
** usual synchronisation), may be read by any number of threads at once:
** every zel_rmessage_* accessor, zel_rmessage_next and the printers, on it
** and its sub-messages. The one thing a read writes is the zero-terminated
** copy that the first zel_rmessage_string of a string without a final zero
** byte makes, which is made under a lock and published whole; the printers
** make none. zel_rmessage_delete needs exclusive use. Failures are kept per
** thread: each thread sees only its own. */

/* A new registry that already knows the descriptor schema
** (google.protobuf.FileDescriptorSet and the types it uses).
** Free it with zel_delete. */
ZEL_API zel_registry *zel_new(void);
/* Releases the registry and every type, name and default instance it holds.
** Patterns, readers and writers made from it must not be used afterwards.
** NULL is allowed. */
ZEL_API void zel_delete(zel_registry *registry);
/* Failures. A call that fails returns its failure value (NULL, -1, 1) and
** leaves a failure pending on its registry: a short static text, the same
** for every failure of its kind ("Proto not found"), and a detail that names
** the subject ("Proto not found: no message type 'Person' (did you mean
** 'example.Person'?)"). The failure stays pending, through any number of
** calls that succeed, until the next failure on the same registry replaces
** it or zel_error clears it. Calls that succeed never clear it; the message
** reader, which drops a field it cannot decode and goes on, leaves one
** pending with a message it returns. So after a call that failed:
**     zel_rmessage *m = zel_rmessage_new(registry, "Person", &bytes);
**     if (m == NULL) {
**       fprintf(stderr, "%s\n", zel_error_detail(registry));  text and subject
**       zel_error(registry);  clears it (and gives the text alone)
**     }
** and to check that a run of calls left nothing behind, call zel_error
** first, to clear what an earlier failure left, then test that
** zel_error(registry)[0] is 0 after them. */

/* The text of the calling thread's pending failure on this registry, or ""
** when none is pending; the call clears it, detail included. Another
** thread's failures on the same registry are never seen here, nor cleared.
** The text is static. A thread keeps the pending failures of its 8 most
** recently failing registries; beyond that the oldest is dropped. NULL gives
** "". */
ZEL_API const char *zel_error(zel_registry *registry);
/* The pending failure's text followed by its subject, "text: subject", when
** the failure has one (the file a set is missing, the type or field name not
** found, the byte offset where decoding stopped); otherwise the text alone;
** "" when none is pending. Reading it clears nothing: the failure stays
** pending until zel_error. Per thread like zel_error. The text stays valid
** until the calling thread's next zel_error_detail. NULL gives "". */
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
** the call; files registered before a failure stay registered. A file whose
** name is registered already is skipped; a type declared again keeps its
** first definition and takes only fields of new names and numbers.
**
** Before a file is registered it is checked, and the first file that fails
** ends the call with nothing of it kept (zel_error_detail names the file and
** the declaration):
**   "register file without name"     a file with no name, or a zero byte in
**                                    it (then nothing of the set registers)
**   "register invalid name"          a package, message, enum, enum value,
**                                    field or extension name that is not an
**                                    identifier (letters, digits, _; the
**                                    package such names joined by dots)
**   "register field number invalid"  a field or extension number outside
**                                    1 .. 2^29 - 1, or in 19000 .. 19999
**   "register field label invalid"   a label other than 1, 2, 3
**   "register field type invalid"    a type outside 1 .. 18
** Everything protoc writes passes. Not checked: duplicate names and numbers
** (the first declaration wins), references to types (an unregistered one
** leaves the soft error "register type not found", the field reading as
** absent), extension ranges, enums without values, and default texts, which
** read as libprotobuf reads them; a default it would refuse reads as zero
** and leaves the soft error "register default unreadable". */
ZEL_API int32_t zel_register(zel_registry *registry, const zel_slice *slice);

/* ---- message reader ---- */

/* Every reader call accepts a NULL message and then returns its failure value
** (0, 0.0, NULL with length 0); a NULL key fails the same way and sets an
** error text. An accessor whose kind does not fit the field's type (integer
** on a double, float, string, bytes or message field; real on anything but
** double and float; string on a number or message field) returns 0, 0.0 or
** NULL with length 0 and sets "rmessage_integer field type mismatch",
** "rmessage_real field type mismatch" or "rmessage_string field type
** mismatch". A key the type does not declare reads the same way with
** "rmessage_integer query key error" (and so on). Integers fit every integer
** type, bool and enum (by number); strings fit string, bytes and enum (by
** name). */

/* Decodes `slice` as a message of the full type name `type_name`. NULL when the
** type is unknown ("Proto not found"), when `slice` is NULL, has a negative
** length or a NULL buffer with a positive length, or when the bytes cannot be
** tokenized ("rmessage decode context error"; zel_error_detail gives the byte
** offset). Fields that cannot be decoded are dropped with an error text and
** decoding goes on; so is a key of field number 0. Fields the type does not
** declare, and values in a wire type their field does not take, are kept as
** unknown fields (zel_rmessage_unknown_at). A group field (TYPE_GROUP) reads
** as a sub-message. Values read as protobuf reads them: int32 and enum
** values cut to 32 bits and sign-extended, uint32 cut to 32 bits, bools 0
** or 1 from any varint; a singular field that occurs more than once keeps
** its last value, a singular sub-message its occurrences merged (read as
** one message, their concatenation); of a oneof only the member read last
** is present. A number that a closed (proto2) enum does not name (its low
** 32 bits, sign-extended, name no value) is no value of the field: it is
** kept as an unknown varint field of the field's number, the varint as it
** came (high bits too) written anew after a key of its own, in arrival
** order among the other unknown fields, and the field reads as if it had
** not come (a singular field keeps its earlier value, a oneof its earlier
** member); each such element of a packed run becomes an unknown field of its
** own, the others stay in the field. protobuf does the same. One
** difference: a map entry whose value is such a number stays in the map
** (its value then an unknown field of the entry, reading as the enum's
** default), where protobuf moves the whole entry to the unknown fields of
** the message. Open (proto3) enums take every number. A proto3 field without presence sent at its zero
** value counts as present here (zel_rmessage_size 1) but is neither printed
** nor encoded again. The bytes and the registry must outlive the message.
** Free it with zel_rmessage_delete. */
ZEL_API zel_rmessage *zel_rmessage_new(zel_registry *registry,
                                       const char *type_name,
                                       const zel_slice *slice);
/* zel_rmessage_new with flags: 0 decodes as zel_rmessage_new does, and
** ZEL_DECODE_STRICT makes every fault of the input fail the whole message
** (NULL), as protobuf's parsers refuse it: a field that cannot be decoded (a
** malformed packed run, a sub-message or group that does not decode, a
** message type that is not registered), a key of field number 0 ("rmessage
** field number 0"), a key longer than 5 bytes ("rmessage key too long"), a
** group without its matching end-group key and input that cannot be split
** into fields ("rmessage decode context error"), a string of a proto3 file
** that is not well-formed UTF-8 ("rmessage invalid UTF-8"). zel_error gives the first
** fault's text, zel_error_detail the field and the byte offset in `slice`.
** Fields the type does not declare, and values in a wire type their field
** does not take, are no fault: they are kept as unknown fields. */
#define ZEL_DECODE_STRICT 1u
ZEL_API zel_rmessage *zel_rmessage_new_flags(zel_registry *registry,
                                             const char *type_name,
                                             const zel_slice *slice,
                                             uint32_t flags);
/* One field a decoded message keeps as it came, because its type does not
** declare the number or because the value came in a wire type the field does
** not take: its number, its wire type (0 varint, 1 fixed64, 2
** length-delimited, 3 group, 5 fixed32), its value as on the wire (the
** varint's bytes, the 8 or 4 fixed bytes, the content of a length-delimited
** field without its length, the body of a group without its end-group key),
** and the whole field from its key on (for a group up to and with its
** end-group key), which is what encoding it again writes. Both slices point
** into the message's input, but for a closed enum's number that its enum
** does not name (see zel_rmessage_new): its key and varint are written anew
** in the message's memory. */
typedef struct zel_unknown_field {
  int32_t number;
  int32_t wire_type;
  zel_slice value;
  zel_slice field;
} zel_unknown_field;
/* The number of unknown fields of the message (not of its sub-messages);
** 0 for NULL and for a default instance. */
ZEL_API int32_t zel_rmessage_unknown_count(zel_rmessage *message);
/* Fills *field with unknown field `index` (0 to zel_rmessage_unknown_count
** - 1, in arrival order) and returns 1; 0 (and *field untouched) outside. */
ZEL_API int32_t zel_rmessage_unknown_at(zel_rmessage *message, int32_t index,
                                        zel_unknown_field *field);
/* Frees a message made by zel_rmessage_new with all its sub-messages. NULL is
** allowed. Sub-messages and default instances must not be passed here. */
ZEL_API void zel_rmessage_delete(zel_rmessage *message);
/* Low half of an integer, boolean or enum field (element `element` of a
** repeated one); `*hi` (when given) receives the high half, 0 on failure.
** Absent fields and indexes outside the field read as the field's default. */
ZEL_API uint32_t zel_rmessage_integer(zel_rmessage *message, const char *key,
                                      int32_t element, uint32_t *hi);
/* A double or float field (floats widened); absent reads as the default. */
ZEL_API double zel_rmessage_real(zel_rmessage *message, const char *key,
                                 int32_t element);
/* A string or bytes field, or an enum value's name (NULL for a number the
** enum does not name). Strings are always zero-terminated; `*length` (when
** given) receives the length. A string that arrived with a final zero byte
** (what zel_wmessage_string writes for `len` -1) points into the input and
** its length counts that zero; any other string is a zero-terminated copy
** whose length does not. Bytes always point into the input. The text lives
** as long as the message and its input bytes. */
ZEL_API const char *zel_rmessage_string(zel_rmessage *message, const char *key,
                                        int32_t element, int32_t *length);
/* A sub-message, valid as long as the root message. An absent one, and an
** `element` outside a repeated field, read as the type's default instance
** (owned by the registry, every field at its default); NULL with "Invalid key
** for sub-message" for a key that is not a message field of a registered
** type. */
ZEL_API zel_rmessage *zel_rmessage_message(zel_rmessage *message,
                                           const char *key, int32_t element);
/* Number of values present for the field: 0 absent, 1 singular, n repeated
** (0 with "rmessage_size query key error" for a key the type does not
** declare). */
ZEL_API int32_t zel_rmessage_size(zel_rmessage *message, const char *key);
/* Iterates over the fields present, in declaration order: the order in
** which the type's fields were registered (the order of the descriptor's
** fields, then its extensions in the order they were registered), whatever
** order they came in on the wire. Start with *key = NULL; each call sets
** *key to the next field's name and returns its ZEL_TYPE_* code; at the end
** *key becomes NULL and the result is 0. */
ZEL_API int32_t zel_rmessage_next(zel_rmessage *message, const char **key);

/* ---- message writer ---- */

/* Every writer call accepts a NULL writer and returns its failure value (-1
** or NULL); a NULL key or text fails with an error text. A failed call leaves
** the writer unchanged. A setter that does not fit the field's type fails
** with -1 and "wmessage_integer field type mismatch", "wmessage_real field
** type mismatch" or "wmessage_string field type mismatch": integers fit every
** integer type, bool and enum (by number); reals fit double and float; texts
** fit string, bytes and enum (by name).
**
** What is written. The writer follows protobuf's rules, so that its bytes
** are what protobuf's own serializer writes for the same message: fields
** come out in field-number order whatever the order of the calls (each
** sub-message and packed field at its place among them); a singular field
** set again keeps only its last value; setting a member of a oneof clears
** the others (the member set last stays); zel_wmessage_message on a
** singular field started before gives that same sub-message again (on a
** repeated one, one more element). Values go out as protobuf writes them:
** int32 and enum values from `low`, sign-extended (a negative one takes 10
** bytes), uint32, sint32, fixed32 and sfixed32 from `low`, bools as 0 or 1
** (true when either half is not zero), repeated numbers packed when the
** field is (declared [packed = true], or a proto3 field not declared
** [packed = false]). Calls in field-number order (a repeated field may
** follow itself) are written at once; any other order costs one sorting
** pass in zel_wmessage_buffer.
**
** Defaults, where the writer cannot know presence from the call alone:
** - A field without presence (a singular field of a proto3 file outside a
**   oneof, not a message) given its zero value (0, false, enum number 0,
**   +0.0 but not -0.0, an empty text) is left out, as protobuf leaves it.
** - A plain optional field of a proto2 file (not in a oneof) set to its
**   default is left out when it is an enum (by number or name), a double or
**   float (compared as doubles: -0.0 equals 0.0, NaN never does), or bytes
**   equal to the declared default (the same bytes; "" without a declared
**   default); other types are always written.
** - A field that tracks presence (a oneof member, a proto3 `optional`) and
**   required and repeated fields are written whenever they are set.
** A writer copied from a decoded message (zel_wmessage_from_rmessage) holds
** exactly the fields the message holds, with their presence. */

/* A new writer for the full type name, or NULL with "wmessage_new type not
** found" when it is not registered. Free the root writer with
** zel_wmessage_delete. */
ZEL_API zel_wmessage *zel_wmessage_new(zel_registry *registry,
                                       const char *type_name);
/* Frees the writer, its children and its output. NULL is allowed. */
ZEL_API void zel_wmessage_delete(zel_wmessage *writer);
/* Sets an integer, boolean or enum field from its two 32-bit halves.
** 0 on success, -1 when the field is unknown or not of such a type. */
ZEL_API int32_t zel_wmessage_integer(zel_wmessage *writer, const char *key,
                                     uint32_t low, uint32_t hi);
/* Sets a double or float field. 0 on success, -1 when the field is unknown or
** not a double or float. */
ZEL_API int32_t zel_wmessage_real(zel_wmessage *writer, const char *key,
                                  double value);
/* Sets a string or bytes field, or an enum field by value name. `len` > 0 is
** the byte count (zero bytes included); `len` 0 takes the zero-terminated
** text without its terminator: give a text this way, or with its length.
** `len` -1 takes it with its terminator (strlen + 1 bytes), which then goes
** on the wire: other parsers read "text\0", while this library's reader gives
** the text back in place, its length counting the zero. Any `len`
** below -1 fails with "wmessage_string invalid length". 0 on success, -1 on
** failure (unknown field, type mismatch, unknown enum name, NULL text). */
ZEL_API int32_t zel_wmessage_string(zel_wmessage *writer, const char *key,
                                    const char *text, int32_t len);
/* Writer options (zel_wmessage_options). ZEL_WMESSAGE_MARK_PRESENT: every
** setter marks its field present, as protobuf's own setters do, so a plain
** optional field of a proto2 file set to its default (an enum, a real, bytes)
** is written too; a field without presence still leaves out its zero value,
** having no presence to mark. */
#define ZEL_WMESSAGE_MARK_PRESENT 1
/* Sets the options of the writer's root, which hold for every writer of its
** tree (sub-messages started before and after alike) from this call on, and
** returns the options the root had, so that a caller can put them back. -1
** for a NULL writer, and for bits that are not ZEL_WMESSAGE_* options
** ("wmessage_options unknown option", nothing changed). */
ZEL_API int32_t zel_wmessage_options(zel_wmessage *writer, int32_t options);
/* Starts a sub-message of a message or group field; returns its writer
** (owned by the root) or NULL with an error text. For a singular field
** started before (and not cleared by another member of its oneof since) it
** returns that same sub-message. A group's fields go out between its
** start-group and end-group keys. */
ZEL_API zel_wmessage *zel_wmessage_message(zel_wmessage *writer,
                                           const char *key);
/* Writes the unknown fields of the decoded `message` (see
** zel_rmessage_unknown_at) after every other field of this writer, as they
** came; zel_wmessage_from_rmessage keeps them so for every sub-message too.
** Their bytes are copied. 0 on success; -1 for a NULL message
** ("wmessage_unknown null message") or after zel_wmessage_buffer. */
ZEL_API int32_t zel_wmessage_unknown(zel_wmessage *writer, zel_rmessage *message);
/* Puts the writer's fields, packed fields and sub-messages in field-number
** order (see above) and sets `*out` to the encoded bytes, which live until
** the root writer is deleted. It makes the bytes of the writer and of every
** writer under it final: a setter or zel_wmessage_message on one of them
** afterwards fails (-1 or NULL, "wmessage set after buffer") and changes
** nothing, and calling zel_wmessage_buffer again gives the same bytes.
** Called on a sub-message's writer, it gives that sub-message alone, which
** its root's zel_wmessage_buffer then includes as it is; the root itself
** stays open. A NULL writer gives {NULL, 0}. */
ZEL_API void zel_wmessage_buffer(zel_wmessage *writer, zel_slice *out);

/* ---- decode, edit, re-encode ---- */

/* A new root writer of the message's type holding a copy of every field the
** decoded message holds, with its presence, so that setters can then change
** it: each field as protobuf writes it (int32 and enum values
** sign-extended, bools 0 or 1, a proto3 field without presence left out at
** its zero value, repeated numbers packed when the field is), its texts and
** sub-messages copied (each sub-message a child writer, which
** zel_wmessage_message on that field returns again for a singular one).
** Fields the message's type does not declare (its unknown fields, and
** every sub-message's) are kept and written last, as they came. The writer
** needs neither the message nor its input afterwards. NULL for NULL. Free it with
** zel_wmessage_delete. */
ZEL_API zel_wmessage *zel_wmessage_from_rmessage(zel_rmessage *message);
/* Encodes the decoded message again (what zel_wmessage_buffer gives for
** zel_wmessage_from_rmessage of it): the bytes protobuf's own serializer
** writes for the same message, fields in number order. Returns the length
** and writes the bytes into `buffer` only when they fit in `size` (a first
** call with size 0, and `buffer` NULL, gives the length to allocate); -1 for
** a NULL message. The temporary writer is released before the call returns. */
ZEL_API int64_t zel_rmessage_encode(zel_rmessage *message, char *buffer, int64_t size);

/* ---- field handles ----
** A field resolved once, then read or written with no lookup by name. A
** handle is the registry's own record of the field: it needs no freeing and
** stays valid as long as the registry. The calls below behave as the
** by-name calls above with the handle's field name as the key (same
** results, same defaults, same error texts), except that a handle must
** belong to the message's type: a NULL handle fails with "null field
** handle", a handle of another type of the same registry with "field handle
** of another message type", and one taken from another registry with "field
** handle of another registry" (each call returns its failure value). */
typedef struct zel_field zel_field;

/* The field `field_name` (an extension by its qualified name) of the message
** type `type_name`, or NULL (no error text) when either is unknown. */
ZEL_API const zel_field *zel_field_handle(zel_registry *registry, const char *type_name,
                                          const char *field_name);
/* The field numbered `number` of the message type, or NULL. */
ZEL_API const zel_field *zel_field_handle_number(zel_registry *registry,
                                                 const char *type_name, int32_t number);
/* The handle's field name (the key the by-name calls take), number and
** ZEL_TYPE_* code (as zel_type gives it); NULL, 0 and 0 for NULL. */
ZEL_API const char *zel_field_name(const zel_field *field);
ZEL_API int32_t zel_field_number(const zel_field *field);
ZEL_API int32_t zel_field_type(const zel_field *field);

ZEL_API uint32_t zel_rmessage_field_integer(zel_rmessage *message, const zel_field *field,
                                            int32_t element, uint32_t *hi);
ZEL_API double zel_rmessage_field_real(zel_rmessage *message, const zel_field *field,
                                       int32_t element);
ZEL_API const char *zel_rmessage_field_string(zel_rmessage *message, const zel_field *field,
                                              int32_t element, int32_t *length);
ZEL_API zel_rmessage *zel_rmessage_field_message(zel_rmessage *message,
                                                 const zel_field *field, int32_t element);
ZEL_API int32_t zel_rmessage_field_size(zel_rmessage *message, const zel_field *field);
/* Walks the fields present in the order zel_rmessage_next takes. Start with
** *position = 0; each call returns the next present field's handle and moves
** *position past it; at the end it returns NULL and leaves *position at
** the end. NULL (with "rmessage_field_next null position") for a NULL
** position; NULL for a NULL message. */
ZEL_API const zel_field *zel_rmessage_field_next(zel_rmessage *message, int32_t *position);

/* Bulk values of a repeated number field. The reads copy up to `n` values
** from element `from` on into `out` and return how many they copied (0 for an
** absent field or a `from` past its end): integers as the 64 bits hi:low
** that zel_rmessage_field_integer gives (int32 values sign-extended, an enum
** number in the low half alone), reals as doubles (floats widened). A singular field, a type that does not
** fit (as for the single reads), `from` or `n` below 0 or a NULL `out` with
** `n` above 0 give -1 with "rmessage_field_integers field not repeated",
** "rmessage_field_integers field type mismatch", "rmessage_field_integers
** invalid range" (and the same with rmessage_field_reals). */
ZEL_API int32_t zel_rmessage_field_integers(zel_rmessage *message, const zel_field *field,
                                            int32_t from, int64_t *out, int32_t n);
ZEL_API int32_t zel_rmessage_field_reals(zel_rmessage *message, const zel_field *field,
                                         int32_t from, double *out, int32_t n);

ZEL_API int32_t zel_wmessage_field_integer(zel_wmessage *writer, const zel_field *field,
                                           uint32_t low, uint32_t hi);
ZEL_API int32_t zel_wmessage_field_real(zel_wmessage *writer, const zel_field *field,
                                        double value);
ZEL_API int32_t zel_wmessage_field_string(zel_wmessage *writer, const zel_field *field,
                                          const char *text, int32_t len);
ZEL_API zel_wmessage *zel_wmessage_field_message(zel_wmessage *writer,
                                                 const zel_field *field);
/* Appends `n` values to a repeated number field, as `n` calls of
** zel_wmessage_field_integer (each value's low and high halves) or
** zel_wmessage_field_real would; 0 on success, -1 with the setter's error
** text when it fails (then nothing was appended), or with "wmessage bulk
** values not repeated" for a singular field and "wmessage bulk values invalid
** count" for `n` below 0 or NULL values with `n` above 0. */
ZEL_API int32_t zel_wmessage_field_integers(zel_wmessage *writer, const zel_field *field,
                                            const int64_t *values, int32_t n);
ZEL_API int32_t zel_wmessage_field_reals(zel_wmessage *writer, const zel_field *field,
                                         const double *values, int32_t n);

/* ---- value arrays (pattern record slots) ---- */

/* A NULL array reads as empty and ignores pushes; an index outside the array
** reads as a zero value (NULL for zel_array_slice). */

ZEL_API int32_t zel_array_size(const zel_array *array);
ZEL_API uint32_t zel_array_integer(const zel_array *array, int32_t index,
                                   uint32_t *hi);
ZEL_API double zel_array_real(const zel_array *array, int32_t index);
/* Slot `index` viewed as a slice, or NULL for an index outside the array.
** Valid until the next push or close. While the array holds at most two
** values the slot lies inside the handle, so it is aligned only when the
** handle is (copy it out with memcpy from a handle at an unaligned offset). */
ZEL_API zel_slice *zel_array_slice(zel_array *array, int32_t index);
ZEL_API void zel_array_push_integer(zel_array *array, uint32_t low,
                                    uint32_t hi);
/* Copies the span descriptor, not the bytes. A NULL slice is ignored. */
ZEL_API void zel_array_push_slice(zel_array *array, const zel_slice *slice);
ZEL_API void zel_array_push_real(zel_array *array, double real);

/* ---- patterns ---- */

/* A pattern binds fields of one message type to slots of the caller's own
** record (a struct or a block of bytes), so that a message decodes straight
** into the record (zel_pattern_unpack) and the record encodes back into a
** message (zel_pattern_pack), with no message object in between.
**
** The format is a list of pairs "name %k": a field name exactly as declared
** in the type, then a storage token, "%" and one letter and nothing else
** ("%dx" and "%d," fail). Spaces, tabs, line feeds and
** carriage returns separate the tokens; leading and trailing ones are
** ignored, so a format may be written over several lines. The letters, the
** slot each one selects, the room the slot takes and the fields it fits:
**
**   %d  int32_t                    4 bytes  integer types, bool, enum
**   %D  int64_t                    8 bytes  integer types, bool, enum
**   %h  int16_t                    2 bytes  integer types, bool, enum
**   %c  int8_t                     1 byte   integer types, bool, enum
**   %b  uint8_t, 1 true, 0 false   1 byte   integer types, bool
**   %F  double                     8 bytes  double, float
**   %f  float                      4 bytes  double, float
**   %s  zel_slice                 16 bytes  string, bytes, message
**   %a  zel_array                 64 bytes  every repeated field
**
** A repeated field takes "%a" only, every other field one of the others. An
** enum slot holds the value's number. A "%s" slot of a message field holds
** the sub-message still encoded (unpack it with a pattern of its type). The
** elements of a "%a" array are zel_value: the `i` view for integers, bools
** and enum numbers (sint types already zigzag-decoded), `real` for doubles
** and floats (widened), `s` for strings, bytes and sub-messages.
**
** Offsets. In the plain form one `int` argument follows the format for each
** pair, in the order of the pairs: the slot's byte offset in the record, for
** example (int)offsetof(struct rec, count). A format whose very first
** character is "@" reads no offset: the slots follow one another in format
** order, each at the previous one's offset plus its room, with no padding,
** so "@a %c b %d c %s" puts a at 0, b at 1 and c at 5. Declare such a
** record packed, for example
**     #pragma pack(push, 1)
**     struct rec { int8_t a; int32_t b; zel_slice c; };
**     #pragma pack(pop)
** or with __attribute__((packed)) (GCC, Clang). The library reads and writes
** every slot bytewise, so a slot needs no alignment.
**
** Values too wide for their slot. Unpack keeps the low bits: "%d" the low 32
** bits of a 64-bit value, "%h" the low 16, "%c" the low 8; "%b" is 1 when the
** low 32 bits are not zero (so 2^32 reads as 0); "%f" rounds a double to
** float. Pack widens a narrow slot with zeros, never with its sign: "%d"
** holding -1 goes out as 4294967295, which an int32, sint32, sfixed32 or enum
** field reads back as -1, but an int64, sint64 or sfixed64 field as
** 4294967295 ("%h" and "%c" holding -1 go out as 65535 and 255 for every
** type). Give 64-bit fields "%D" when they may be negative. A "%D" slot
** of a 32-bit field loses its high half on the way (in pack, or in the
** reader of an int32 field).
**
** Trust. The bytes given to zel_pattern_unpack are untrusted: any input gives
** 0 or a negative result with an error text, in time and memory linear in
** its size. Formats and records come from the program; a mistake in them
** (an unknown field, a bad token, a null pointer, a bad slice length) still
** fails with an error text rather than silently. */

/* Compiles `format` against the message type `type_name` (a full name). In
** the plain form one int offset argument follows per pair; a format starting
** with "@" lays the slots out back to back and reads no offset (see above).
** The empty format "" (and "@") gives a pattern without entries. NULL on
** failure, with one of these texts (zel_error; zel_error_detail names the
** field or token): "Pattern new can't find proto" (unknown or NULL type),
** "Pattern new null format", "Pattern new query none exist field", "Pattern
** new use an invalid ctype" (a token that is not "%" and one of the nine
** letters, or a last name without its token), "Pattern new token too long"
** (more after the letter: "%dx", "%d,"), "Pattern new ctype check error" (a
** letter that does not fit the field), "Pattern new format has no pair"
** (separators only); the automatic form says "Pattern @new ..." in the last
** five. NULL without a text when `registry` is NULL. Free with
** zel_pattern_delete; the pattern borrows default texts from the registry,
** which must outlive it. */
ZEL_API zel_pattern *zel_pattern_new(zel_registry *registry,
                                     const char *type_name,
                                     const char *format, ...);
/* Frees the pattern. The records it filled are not touched. NULL is allowed. */
ZEL_API void zel_pattern_delete(zel_pattern *pattern);
/* Writes every field's default into the record: the declared default or
** zero, an empty text (not NULL) for strings and bytes, a NULL slice for
** sub-messages, and every array slot opened empty. Like unpack, this opens
** the record's arrays: close them before the record is reused. Does nothing
** for a NULL pattern; a NULL record sets "Pattern set_default null
** record". */
ZEL_API void zel_pattern_set_default(const zel_pattern *pattern, void *record);
/* Releases the storage of every array slot of the record; the arrays are
** then empty. Must run before a record that set_default or a successful
** unpack filled is discarded, unpacked into again or given its defaults
** again, or the storage of arrays beyond two values is lost. Safe to repeat;
** a slot that was never opened must not be closed. Does nothing for a NULL
** pattern; a NULL record sets "Pattern close_arrays null record". */
ZEL_API void zel_pattern_close_arrays(const zel_pattern *pattern, void *record);
/* Decodes `input` into the record. Fields the input lacks get their
** defaults, the last occurrence of a singular field wins, fields outside the
** pattern are skipped, and a repeated number field is read in packed and in
** unpacked form. Strings, bytes and sub-messages become slices of the input,
** which must outlive them; they are not zero-terminated. Every array slot is
** opened (see zel_pattern_close_arrays). 0 on success; -(k + 1) when atom k
** of the input cannot be decoded ("Pattern unpack open context error") or
** stored in its slot ("Pattern unpack field error"); zel_error_detail gives
** the byte offset. -1 for a NULL pattern, and with "Pattern unpack null
** input" or "Pattern unpack null record". Every failure leaves the record
** untouched: the whole input is checked before anything is stored, so a
** failed unpack writes no slot and no default and opens no array. Enum
** values are taken as numbers, also those a closed enum does not name
** (which the message reader keeps as unknown fields). */
ZEL_API int32_t zel_pattern_unpack(const zel_pattern *pattern,
                                   const zel_slice *input, void *record);
/* Encodes the record into out->buffer, never beyond out->len bytes, fields in
** ascending number. An optional field equal to its default is not written:
** a string or bytes slot of length 0 (or NULL) equals an empty default, and
** against a non-empty one is written as an explicit empty value; a
** sub-message slot is written unless its pointer is NULL, so that an empty
** sub-message the input carried stays present. Required fields are always
** written, repeated ones element by element, packed ones as one run.
** A "%s" slot's length: above 0 the byte count, 0 an empty value, -1 (string
** fields only) a zero-terminated text together with its terminator (it
** equals a default of the same text); any
** other negative length fails with "Pattern pack slice length error". A NULL
** pointer is zero bytes. Returns the room left and sets out->len to the bytes
** written; -1 with out unchanged (bytes of the buffer may have been written)
** when the buffer is too small ("Pattern pack buffer too small"), on a bad
** slice length, for a NULL record ("Pattern pack null record"), or for a NULL
** `out`, a NULL out->buffer or a negative out->len ("Pattern pack invalid
** output"); -1 without a text for a NULL pattern. */
ZEL_API int32_t zel_pattern_pack(const zel_pattern *pattern,
                                 const void *record, zel_slice *out);
/* The number of bytes zel_pattern_pack writes for the record, so that the
** buffer can be sized before packing: a buffer of exactly this size takes
** the whole message (the result of pack is then 0), one byte less fails.
** -1 when pack would refuse the record for another reason than its room:
** a bad slice length ("Pattern pack slice length error"), a NULL record
** ("Pattern pack null record"), or a NULL pattern (no text). For example:
**     int64_t n = zel_pattern_pack_size(pattern, &rec);
**     zel_slice out = {malloc(n > 0 ? n : 1), (int32_t)n};
**     zel_pattern_pack(pattern, &rec, &out);   (out.len is then n) */
ZEL_API int64_t zel_pattern_pack_size(const zel_pattern *pattern, const void *record);

/* ---- reflection ----
** Read-only views of the registered types. They write nothing to the
** registry, so threads sharing a registry after registration may call them
** together. Texts live as long as the registry. */

/* Field labels, numbered as FieldDescriptorProto.Label. */
#define ZEL_LABEL_OPTIONAL 1
#define ZEL_LABEL_REQUIRED 2
#define ZEL_LABEL_REPEATED 3

/* Descriptor field types, numbered as FieldDescriptorProto.Type. */
#define ZEL_DESC_DOUBLE 1
#define ZEL_DESC_FLOAT 2
#define ZEL_DESC_INT64 3
#define ZEL_DESC_UINT64 4
#define ZEL_DESC_INT32 5
#define ZEL_DESC_FIXED64 6
#define ZEL_DESC_FIXED32 7
#define ZEL_DESC_BOOL 8
#define ZEL_DESC_STRING 9
#define ZEL_DESC_GROUP 10
#define ZEL_DESC_MESSAGE 11
#define ZEL_DESC_BYTES 12
#define ZEL_DESC_UINT32 13
#define ZEL_DESC_ENUM 14
#define ZEL_DESC_SFIXED32 15
#define ZEL_DESC_SFIXED64 16
#define ZEL_DESC_SINT32 17
#define ZEL_DESC_SINT64 18

/* One declared field of a message type. */
typedef struct zel_field_info {
  /* The name the reader and writer take: the short name, or for an
  ** extension its scope-qualified full name ("pkg.ext"; "ext" in a file
  ** without a package, or ".ext" when the extended type has a field named
  ** "ext" too). */
  const char *name;
  int32_t number;
  int32_t type;        /* ZEL_DESC_* (1 to 18) */
  int32_t label;       /* ZEL_LABEL_* */
  /* 1: the field is written packed: declared [packed = true], or a repeated
  ** number, bool or enum of a proto3 (or editions) file not declared
  ** [packed = false]. */
  int32_t packed;
  int32_t oneof_index; /* index of its oneof in the message, -1 for none */
  /* 1: the field tracks presence: every singular field of a proto2 file,
  ** every sub-message and extension, oneof members and proto3 `optional`
  ** fields. 0 for repeated fields and for the other singular fields of a
  ** proto3 file, whose zero value is neither written nor printed. */
  int32_t explicit_presence;
  int32_t is_extension; /* 1: an extension declared for this type */
  /* Message and enum fields: the full name of the referenced type (NULL
  ** when it is not registered); NULL for other fields. */
  const char *type_name;
  /* What an absent field reads as: view `i` for integers, booleans and
  ** fixed-width types, `real` for double and float, `s` for string and
  ** bytes, `e` for enums ({0, NULL} when the enum is not registered); all
  ** zero for messages. */
  zel_value default_value;
} zel_field_info;

/* The full type name of a decoded message (a sub-message or a default
** instance too), or NULL for NULL. */
ZEL_API const char *zel_rmessage_type_name(zel_rmessage *message);
/* The registry a decoded message was read with, or NULL for NULL. */
ZEL_API zel_registry *zel_rmessage_registry(zel_rmessage *message);

/* Number of fields declared for the message type (extensions included), or
** -1 when `type_name` is not a registered message type. */
ZEL_API int32_t zel_field_count(zel_registry *registry, const char *type_name);
/* Fills *info with field `index` of the type in field-number order (0 to
** zel_field_count - 1) and returns 1; 0 (and *info untouched) past the end
** or for an unknown type. Fields sharing a number appear once. */
ZEL_API int32_t zel_field_at(zel_registry *registry, const char *type_name,
                             int32_t index, zel_field_info *info);
/* The field named `field_name` (an extension by its qualified name): 1 and
** *info filled, or 0. */
ZEL_API int32_t zel_field_by_name(zel_registry *registry, const char *type_name,
                                  const char *field_name, zel_field_info *info);
/* The field numbered `number`: 1 and *info filled, or 0. */
ZEL_API int32_t zel_field_by_number(zel_registry *registry, const char *type_name,
                                    int32_t number, zel_field_info *info);

/* Number of values of the enum type, or -1 when it is not registered. */
ZEL_API int32_t zel_enum_count(zel_registry *registry, const char *enum_name);
/* Value `index` of the enum in declaration order: 1 with *name and *number
** set (either may be NULL), or 0 past the end or for an unknown enum. */
ZEL_API int32_t zel_enum_value_at(zel_registry *registry, const char *enum_name,
                                  int32_t index, const char **name,
                                  int32_t *number);
/* 1 when the enum is closed (declared in a proto2 file: a number it does
** not name is no value of it), 0 when it is open (proto3, editions), -1 when
** it is not registered. The reader keeps a closed enum's unnamed numbers as
** unknown fields (see zel_rmessage_new); pattern unpack keeps them as the
** field's value, as it keeps every number raw. */
ZEL_API int32_t zel_enum_closed(zel_registry *registry, const char *enum_name);
/* The name of the first declared value numbered `number`, or NULL. */
ZEL_API const char *zel_enum_name(zel_registry *registry, const char *enum_name,
                                  int32_t number);

/* The full names of every registered message type (zel_message_types) or
** enum type (zel_enum_types), sorted by name (byte order). Returns the number
** of types; `names` receives them only when `capacity` is at least that
** number, so a first call with capacity 0 gives the size to allocate. */
ZEL_API int32_t zel_message_types(zel_registry *registry, const char **names,
                                  int32_t capacity);
ZEL_API int32_t zel_enum_types(zel_registry *registry, const char **names,
                               int32_t capacity);

/* ---- text printer ----
** Both printers write into the caller's buffer like snprintf: at most
** size - 1 bytes and a terminating zero (nothing when size is 0, and
** `buffer` may then be NULL), and return the length of the whole text,
** whether or not it fitted. They take no memory behind the caller's back,
** except one temporary block, released before they return, while sorting a
** map field of more than 64 entries, and they write nothing to the message
** (strings are printed as decoded, never copied). The message printer reads
** what the reader's accessors and the reflection calls give. */

/* The message in the protobuf text format, as `protoc --decode` prints it:
** fields in number order, two spaces of indent per level, extensions as
** [full.name], groups under their type's name, map entries sorted by key,
** then the unknown fields of each message by number as protoc prints them.
** Fields the reader dropped as undecodable are not printed. -1 for a NULL
** message. */
ZEL_API int64_t zel_rmessage_print(zel_rmessage *message, char *buffer,
                                   int64_t size);
/* Receives printed text: `n` bytes at `text`, not zero-terminated and valid
** only during the call. Returns 0 to go on, anything else to stop. */
typedef int32_t (*zel_write_fn)(void *user, const char *text, int64_t n);
/* The longest piece zel_rmessage_print_to hands to its writer at once. */
#define ZEL_PRINT_PIECE 4096
/* Prints the message as zel_rmessage_print does, handing the text to `write`
** (with `user`) as it goes, in pieces of at most ZEL_PRINT_PIECE bytes, so
** that the whole text is never held in memory: a program prints a message of
** any size to a file this way. Returns the length of the whole text; -1 for
** a NULL message or writer, or when `write` returned non-zero (it is not
** called again then). For example, to standard output:
**     static int32_t to_file(void *file, const char *text, int64_t n) {
**       return fwrite(text, 1, (size_t)n, (FILE *)file) == (size_t)n ? 0 : 1;
**     }
**     zel_rmessage_print_to(message, to_file, stdout); */
ZEL_API int64_t zel_rmessage_print_to(zel_rmessage *message, zel_write_fn write, void *user);
/* Options of zel_rmessage_print_with and zel_rmessage_print_to_with. */
#define ZEL_PRINT_SKIP_UNKNOWN 1u /* leave out the unknown fields of every message */
/* zel_rmessage_print with `options`, ZEL_PRINT_* bits (0 prints as
** zel_rmessage_print does). -1 also for an option bit that is not one of
** them, with the error "print bad option" (nothing is written then). */
ZEL_API int64_t zel_rmessage_print_with(zel_rmessage *message, uint32_t options,
                                        char *buffer, int64_t size);
/* zel_rmessage_print_to with `options`, as zel_rmessage_print_with takes
** them. */
ZEL_API int64_t zel_rmessage_print_to_with(zel_rmessage *message, uint32_t options,
                                           zel_write_fn write, void *user);
/* Bytes with no schema, as `protoc --decode_raw` prints them: every field by
** number, length-delimited fields as nested messages when they parse as one
** and as escaped strings otherwise. -1 when the bytes are not a message
** (nothing is written then). */
ZEL_API int64_t zel_print_raw(const zel_slice *bytes, char *buffer, int64_t size);
/* zel_print_raw handing its text to `write` as it goes, as
** zel_rmessage_print_to does; -1 also when the bytes are not a message
** (`write` is not called then). */
ZEL_API int64_t zel_print_raw_to(const zel_slice *bytes, zel_write_fn write, void *user);

/* ---- JSON ----
** The proto3 JSON mapping, both ways. Keys are the fields' lowerCamel JSON
** names (the proto name with each "_" dropped and the next letter raised),
** extensions "[full.name]"; 64-bit integers are strings, enums their value
** names, bytes standard base64, reals the shortest text that reads back
** ("NaN", "Infinity" and "-Infinity" as strings); maps are objects, and the
** well-known types (Any, Timestamp, Duration, FieldMask, Struct, Value,
** ListValue, the wrappers, Empty) take their own JSON forms. An Any's type
** is found in the registry by the name after the last "/" of its URL. A
** field's JSON name is made from its name; a json_name option in the schema
** is not read. The printer takes memory only to decode an Any's message and
** to find repeated keys in a map of more than 64 entries; the parser takes
** a scratch block for escaped strings and a cache of the keys it has met,
** released before it returns. */

/* Options, OR-ed together. */
#define ZEL_JSON_PROTO_NAMES 1u      /* print: keys are the proto field names */
#define ZEL_JSON_ENUMS_AS_NUMBERS 2u /* print: enums as their numbers */
/* print: fields that do not track presence (repeated fields, maps, and the
** singular fields of proto3 files that are neither messages nor oneof
** members nor `optional`) are printed even when absent, at their defaults;
** without it such a field at its zero value is left out, as protobuf does. */
#define ZEL_JSON_PRINT_DEFAULTS 4u
#define ZEL_JSON_IGNORE_UNKNOWN 8u /* parse: skip keys the type does not declare */

/* The message as compact JSON (no spaces or line breaks), fields in number
** order, map entries in the order they came; the same message always gives
** the same bytes. Writes like snprintf, as zel_rmessage_print does, and
** returns the length of the whole text. -1 for a NULL message, an unknown
** option ("json print bad option"), or a message the mapping cannot express:
** a Timestamp or Duration out of range, an Any whose type is not registered,
** a Value without a kind or with a number that is not finite, a FieldMask
** path that is not snake_case, messages nested more than 100 deep
** (zel_error names it, zel_error_detail the field path); nothing is written
** then but the terminating zero. Strings that are not well-formed UTF-8 are
** printed without the bytes that are not. */
ZEL_API int64_t zel_rmessage_json(zel_rmessage *message, uint32_t options, char *buffer,
                                  int64_t size);
/* Parses `json` (untrusted, any bytes) as a message of the writer's type and
** sets its fields on the writer, as the setters would with
** ZEL_WMESSAGE_MARK_PRESENT (a field the JSON gives is present, even at its
** default; the writer's own options are as before afterwards). Keys may be JSON
** names or proto names; numbers may come as JSON numbers or strings; null
** leaves a field unset. 0 on success; -1 on failure with an error text
** (zel_error) and, from zel_error_detail, the line, column and byte offset
** where the input went wrong and the path of fields it was in. On failure
** the writer holds part of the input: delete it. Duplicate keys, unknown
** keys (unless ZEL_JSON_IGNORE_UNKNOWN), values of the wrong kind, invalid
** UTF-8 or escapes, and nesting deeper than 100 are refused. Time and memory
** are linear in the input. */
ZEL_API int32_t zel_wmessage_json(zel_wmessage *writer, const zel_slice *json,
                                  uint32_t options);

/* ---- text format parser ---- */

/* zel_text_parse flag: a message may lack required fields. */
#define ZEL_TEXT_PARTIAL 1

/* Parses `text` (its len bytes, not necessarily zero-terminated) as a
** message of the full type name `type_name` in protobuf's text format, the
** form zel_rmessage_print and `protoc --decode` print, and returns a new
** writer whose buffer holds the message encoded: zel_wmessage_buffer gives
** the bytes libprotobuf serializes for what its TextFormat parser reads
** (fields in number order, repeated values in text order, packed fields as
** one run each, sub-messages and google.protobuf.Any values encoded in
** place; a proto3 field without presence given its zero value is left out).
** Setters called on it afterwards change the message as on any writer (a
** singular field set again is replaced, the output stays in number order).
** Free it with zel_wmessage_delete.
**
** The text is untrusted: any input gives a writer or NULL with an error, in
** time and memory linear in its length. What it takes: fields by name (a
** group by its type's name or its field's) and extensions as [full.name]; ":" before every scalar value, optional before
** a message; messages in {} or <>; a repeated field as often as wanted or as
** a list [a, b]; ";" or "," after a field; # comments; integers in decimal,
** hex (0x) or octal (leading 0), in the range of the field's type; reals as
** decimals with an optional f suffix, inf, infinity or nan in any case;
** bools as true, True, t, false, False, f, 0 or 1; enums by value name or
** number (a closed, proto2 enum only by a number it declares); strings (in
** proto3, UTF-8 only) and bytes in single or double quotes, adjacent ones
** joined, with the escapes \a \b \f \n \r \t \v \\ \? \' \", \ooo octal, \xhh
** hex, \uhhhh and \Uhhhhhhhh (a Unicode character, written as UTF-8; no
** surrogates); an Any as [prefix/full.Name] { ... } with a registered type
** after the last "/" (blanks and comments inside the brackets are left
** out). Messages nest 100 deep at most. A message that lacks a required
** field is refused unless `flags` is ZEL_TEXT_PARTIAL (`protoc --encode`
** writes such a message, with a warning); `flags` is 0 or ZEL_TEXT_PARTIAL.
**
** NULL on failure, with "text_parse type not found", "text_parse invalid
** text" (a NULL slice, a negative length, a NULL buffer with a positive
** length), "text_parse invalid flags", "text_parse syntax error", "text_parse
** unknown field", "text_parse unknown extension", "text_parse invalid
** value", "text_parse value out of range", "text_parse field given twice" (a
** field that is not repeated), "text_parse oneof given twice", "text_parse
** required field missing", "text_parse Any type not found", "text_parse
** too deep" or "text_parse message too long" (over 2 GiB); zel_error_detail says "TEXT: line L column C: ..."
** with the field and its message type. NULL without a text when `registry`
** is NULL. */
ZEL_API zel_wmessage *zel_text_parse(zel_registry *registry, const char *type_name,
                                     const zel_slice *text, int32_t flags);

/* ---- version ---- */

#define ZEL_VERSION_MAJOR 0
#define ZEL_VERSION_MINOR 1
#define ZEL_VERSION_PATCH 0
/* The version as one number, major * 10000 + minor * 100 + patch. */
#define ZEL_VERSION (ZEL_VERSION_MAJOR * 10000 + ZEL_VERSION_MINOR * 100 + ZEL_VERSION_PATCH)
/* The version of the library linked, as "major.minor.patch". */
ZEL_API const char *zel_version(void);

#ifdef __cplusplus
}
#endif

#endif
