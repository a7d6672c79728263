/* Reads a message and walks its fields: every field the type declares, in
** number order, with the values the message holds.
**
**   read_fields person.pb example.Person person.bin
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

static void print_value(zel_rmessage *m, const zel_field_info *f, int32_t i) {
  uint32_t hi = 0, low;
  int32_t len = 0;
  const char *text;
  switch (f->type) {
    case ZEL_DESC_DOUBLE:
    case ZEL_DESC_FLOAT:
      printf("%g", zel_rmessage_real(m, f->name, i));
      break;
    case ZEL_DESC_STRING:
    case ZEL_DESC_BYTES:
      text = zel_rmessage_string(m, f->name, i, &len);
      printf("\"%.*s\"", (int)len, text);
      break;
    case ZEL_DESC_ENUM:
      text = zel_rmessage_string(m, f->name, i, &len);
      printf("%s", text != NULL ? text : "?");
      break;
    case ZEL_DESC_MESSAGE:
      printf("{ %s }", f->type_name);
      break;
    case ZEL_DESC_BOOL:
      printf("%s", zel_rmessage_integer(m, f->name, i, NULL) ? "true" : "false");
      break;
    default:
      low = zel_rmessage_integer(m, f->name, i, &hi);
      printf("%lld", (long long)((uint64_t)hi << 32 | low));
  }
}

/* One line per field, sub-messages indented below their field. */
static void walk(zel_registry *registry, const char *type, zel_rmessage *m, int depth) {
  zel_field_info f;
  for (int32_t k = 0; zel_field_at(registry, type, k, &f); ++k) {
    int32_t n = zel_rmessage_size(m, f.name);
    for (int32_t i = 0; i < n; ++i) {
      printf("%*s%s (#%d) = ", 2 * depth, "", f.name, f.number);
      print_value(m, &f, i);
      printf("\n");
      if (f.type == ZEL_DESC_MESSAGE) walk(registry, f.type_name, zel_rmessage_message(m, f.name, i), depth + 1);
    }
    if (n == 0) printf("%*s%s (#%d) absent\n", 2 * depth, "", f.name, f.number);
  }
}

int main(int argc, char **argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: read_fields SET.pb TYPE MESSAGE.bin\n");
    return 2;
  }
  int32_t set_size = 0, size = 0;
  char *set = read_file(argv[1], &set_size);
  char *bytes = read_file(argv[3], &size);
  if (set == NULL || bytes == NULL) {
    fprintf(stderr, "read_fields: cannot read %s\n", set == NULL ? argv[1] : argv[3]);
    return 1;
  }
  zel_registry *registry = zel_new();
  zel_slice s = {set, set_size};
  if (zel_register(registry, &s) != 0) {
    fprintf(stderr, "read_fields: %s\n", zel_error_detail(registry));
    return 1;
  }
  free(set); /* registration copies what it keeps */

  zel_slice in = {bytes, size};
  zel_rmessage *m = zel_rmessage_new(registry, argv[2], &in);
  if (m == NULL) {
    fprintf(stderr, "read_fields: %s\n", zel_error_detail(registry));
    return 1;
  }
  walk(registry, argv[2], m, 0);
  zel_rmessage_delete(m);
  zel_delete(registry);
  free(bytes);
  return 0;
}
