/* Compiled as C99 with -pedantic: proves zel.h is a C header. */
#include "zel.h"

int zel_c_header_check(void) {
  zel_registry *registry = zel_new();
  zel_slice slice = {0, 0};
  zel_array array;
  int32_t result = zel_register(registry, &slice);
  (void)array;
  zel_delete(registry);
  return (int)result + (int)sizeof(zel_value);
}
