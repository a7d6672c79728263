/* A program that uses an installed zel through its public header only. */
#include <stdio.h>

#include <zel.h>

int main(void) {
  int32_t before = _g;
  zel_registry *registry = zel_new();
  if (registry == NULL) return 1;
  if (zel_error(registry)[0] != '\0') return 2;
  if (zel_type(registry, "no.such.Type", NULL, NULL) != 0) return 3;
  if (zel_enum_id(registry, "no.such.Enum", "VALUE") != -1) return 4;
  /* Registration pulls in the text-to-number conversions of the runtime. */
  zel_slice empty = {NULL, 0};
  if (zel_register(registry, &empty) != 1) return 6;
  zel_delete(registry);
  if (_g != before) return 5;
  printf("zel consumer: ok\n");
  return 0;
}
