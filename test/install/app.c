/* A program that uses an installed zel through its public header only. It is
** plain C: linked against a static libzel it needs no C++ runtime. */
#include <stdio.h>

#include <zel.h>

/* A descriptor set of one file "a.proto" with one message M whose double
** field x (number 1) defaults to 2.5, so that registration converts a real. */
static const unsigned char SET[] = {
    0x0a, 0x1e,                                            /* file */
    0x0a, 0x07, 'a', '.', 'p', 'r', 'o', 't', 'o',         /* name */
    0x22, 0x13,                                            /* message_type */
    0x0a, 0x01, 'M',                                       /* name */
    0x12, 0x0e,                                            /* field */
    0x0a, 0x01, 'x', 0x18, 0x01, 0x20, 0x01, 0x28, 0x01,   /* x = 1, optional double */
    0x3a, 0x03, '2', '.', '5'};                            /* default_value */

int main(void) {
  int32_t before = _g;
  zel_registry *registry = zel_new();
  if (registry == NULL) return 1;
  if (zel_error(registry)[0] != '\0') return 2;
  if (zel_type(registry, "no.such.Type", NULL, NULL) != 0) return 3;
  if (zel_enum_id(registry, "no.such.Enum", "VALUE") != -1) return 4;
  zel_slice empty = {NULL, 0};
  if (zel_register(registry, &empty) != 1) return 6;
  zel_slice set = {(char *)SET, (int32_t)sizeof SET};
  if (zel_register(registry, &set) != 0) return 7;
  zel_rmessage *m = zel_rmessage_new(registry, "M", &empty);
  if (m == NULL || zel_rmessage_real(m, "x", 0) != 2.5) return 8;
  zel_rmessage_delete(m);
  zel_delete(registry);
  if (_g != before) return 5;
  printf("zel consumer: ok\n");
  return 0;
}
