/* Builds a message field by field with the writer, serializes it, reads it
** back with the reader and prints it: the C API's round trip.
**
**   write_read person.pb
*/
#include <stdio.h>
#include <stdlib.h>

#include <zel.h>

/* The whole file in a malloc'd block; NULL when it cannot be read. */
static char *read_file(const char *path, int32_t *size) {
  FILE *in = fopen(path, "rb");
  if (in == NULL) return NULL;
  fseek(in, 0, SEEK_END);
  long n = ftell(in);
  fseek(in, 0, SEEK_SET);
  char *bytes = malloc(n > 0 ? (size_t)n : 1);
  if (bytes != NULL && fread(bytes, 1, (size_t)n, in) != (size_t)n) {
    free(bytes);
    bytes = NULL;
  }
  fclose(in);
  *size = (int32_t)n;
  return bytes;
}

/* Hands printed text to a FILE; non-zero stops the printer. */
static int32_t to_file(void *file, const char *text, int64_t n) {
  return fwrite(text, 1, (size_t)n, (FILE *)file) == (size_t)n ? 0 : 1;
}

static int run(char *bytes, int32_t length) {
  /* From here to the end of the function is the README's example. */
  zel_registry *registry = zel_new();
  zel_slice set = {bytes, length};  /* a serialized FileDescriptorSet */
  if (zel_register(registry, &set) != 0) {
    fprintf(stderr, "%s\n", zel_error_detail(registry));
    zel_delete(registry);
    return 1;
  }

  zel_wmessage *writer = zel_wmessage_new(registry, "example.Person");
  zel_wmessage_string(writer, "name", "Grace", 0);   /* len 0: the text up to its zero */
  zel_wmessage_integer(writer, "id", 1906, 0);       /* low and high 32 bits */
  zel_wmessage_string(writer, "email", "g@x.y", 5);  /* or its byte count */
  zel_slice encoded;
  zel_wmessage_buffer(writer, &encoded);             /* the bytes; the writer is done */
  printf("%d bytes:", encoded.len);
  for (int32_t i = 0; i < encoded.len; ++i) printf(" %02x", (unsigned char)encoded.buffer[i]);
  printf("\n");

  zel_rmessage *person = zel_rmessage_new(registry, "example.Person", &encoded);
  if (person == NULL) {
    fprintf(stderr, "%s\n", zel_error_detail(registry));
    zel_wmessage_delete(writer);
    zel_delete(registry);
    return 1;
  }
  zel_rmessage_print_to(person, to_file, stdout);  /* as protoc --decode prints it */
  const char *name = zel_rmessage_string(person, "name", 0, NULL);
  uint32_t id = zel_rmessage_integer(person, "id", 0, NULL);
  printf("read back: %s, %u\n", name, id);

  zel_rmessage_delete(person);  /* first: it points into the writer's bytes */
  zel_wmessage_delete(writer);
  zel_delete(registry);
  return 0;
}

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: write_read SET.pb\n");
    return 2;
  }
  int32_t length = 0;
  char *bytes = read_file(argv[1], &length);
  if (bytes == NULL) {
    fprintf(stderr, "write_read: cannot read %s\n", argv[1]);
    return 1;
  }
  int status = run(bytes, length);
  free(bytes);
  return status;
}
