// Calls of zel.hpp that must not compile, one per ZEL_MISUSE value, run as
// compile-only tests that expect the compiler to name the deleted function;
// ZEL_MISUSE 0 is the same code used rightly, which must compile, so that a
// failure of the others is not a broken include path.
#include <string>

#include "zel.hpp"

std::string bytes_from_somewhere();

void misuse(zel::registry &r, const zel::pattern &p, void *record) {
  const std::string kept = bytes_from_somewhere();
#if ZEL_MISUSE == 0
  zel::reader a(r, "T", kept);
  zel::reader b(r, "T", zel::own, bytes_from_somewhere());
  static_cast<void>(p.unpack(kept, record));
#elif ZEL_MISUSE == 1
  // The reader would point into the temporary, freed at the semicolon.
  zel::reader a(r, "T", bytes_from_somewhere());
#elif ZEL_MISUSE == 2
  zel::reader a(r, "T", std::string(kept));
#elif ZEL_MISUSE == 3
  // The record's slices would point into the temporary.
  static_cast<void>(p.unpack(bytes_from_somewhere(), record));
#endif
}
