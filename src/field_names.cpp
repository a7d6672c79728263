// The names a field goes by beside its proto name.
#include "field_names.h"

int32_t _zelJ_json_name(const char *name, char *out, int32_t room) {
  int32_t n = 0;
  bool raise = false;
  for (const char *c = name; *c != '\0'; ++c) {
    if (*c == '_') {
      raise = true;
      continue;
    }
    if (n + 1 >= room) return -1;
    out[n++] = raise && *c >= 'a' && *c <= 'z' ? static_cast<char>(*c - 'a' + 'A') : *c;
    raise = false;
  }
  if (room <= 0) return -1;
  out[n] = '\0';
  return n;
}
