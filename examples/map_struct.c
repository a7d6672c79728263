/* Maps a message to a struct of the program's own with a pattern, changes
** the struct and packs it back into a message.
**
**   map_struct person.pb person.bin
*/
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>

#include <zel.h>

struct person {
  zel_slice name;  /* points into the input bytes */
  int32_t id;
  double height;
  zel_array lucky; /* a repeated field */
};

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

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: map_struct SET.pb MESSAGE.bin\n");
    return 2;
  }
  int32_t set_size = 0, size = 0;
  char *set = read_file(argv[1], &set_size);
  char *bytes = read_file(argv[2], &size);
  if (set == NULL || bytes == NULL) return 1;
  zel_registry *registry = zel_new();
  zel_slice s = {set, set_size};
  if (zel_register(registry, &s) != 0) return 1;
  free(set);

  /* Each pair names a field and the slot's storage; one offset per pair. */
  zel_pattern *pattern = zel_pattern_new(registry, "example.Person", "name %s id %d height %F lucky %a",
                                         (int)offsetof(struct person, name), (int)offsetof(struct person, id),
                                         (int)offsetof(struct person, height),
                                         (int)offsetof(struct person, lucky));
  if (pattern == NULL) {
    fprintf(stderr, "map_struct: %s\n", zel_error_detail(registry));
    return 1;
  }
  struct person p;
  zel_pattern_set_default(pattern, &p);
  zel_slice in = {bytes, size};
  if (zel_pattern_unpack(pattern, &in, &p) != 0) {
    fprintf(stderr, "map_struct: %s\n", zel_error_detail(registry));
    return 1;
  }
  printf("name %.*s, id %d, height %g, %d lucky numbers:", (int)p.name.len, p.name.buffer, p.id, p.height,
         zel_array_size(&p.lucky));
  for (int32_t i = 0; i < zel_array_size(&p.lucky); ++i) printf(" %u", zel_array_integer(&p.lucky, i, NULL));
  printf("\n");

  /* Change the record and pack it: the message the struct now describes,
  ** into a buffer of the size pack will need. */
  p.id += 1;
  zel_array_push_integer(&p.lucky, 99, 0);
  int64_t need = zel_pattern_pack_size(pattern, &p);
  if (need < 0) {
    fprintf(stderr, "map_struct: %s\n", zel_error_detail(registry));
    return 1;
  }
  char *out = malloc(need > 0 ? (size_t)need : 1);
  zel_slice packed = {out, (int32_t)need};
  if (out == NULL || zel_pattern_pack(pattern, &p, &packed) < 0) return 1;
  zel_rmessage *m = zel_rmessage_new(registry, "example.Person", &packed);
  char text[512];
  zel_rmessage_print(m, text, sizeof text);
  printf("packed back, %d bytes:\n%s", packed.len, text);

  zel_rmessage_delete(m);
  free(out);
  zel_pattern_close_arrays(pattern, &p);
  zel_pattern_delete(pattern);
  zel_delete(registry);
  free(bytes);
  return 0;
}
