// Counts every allocation of the process by replacing the allocator entry
// points in the executable; the dynamic linker then binds the shared libraries
// (libstdc++'s operator new, libprotobuf, protobuf-c) to these as well, so the
// count covers zel, which calls malloc, and the peers alike. Each call goes on
// to glibc's own allocator under its exported __libc_ names.
#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "bench.h"

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *block, size_t size);
void *__libc_memalign(size_t alignment, size_t size);
void __libc_free(void *block);
}

namespace {
// The benchmarks run on one thread; a plain counter keeps the shim cheap.
uint64_t g_allocations = 0;
}  // namespace

uint64_t zelbench::allocations() { return g_allocations; }

extern "C" {

void *malloc(size_t size) {
  ++g_allocations;
  return __libc_malloc(size);
}

void *calloc(size_t count, size_t size) {
  ++g_allocations;
  return __libc_calloc(count, size);
}

void *realloc(void *block, size_t size) {
  ++g_allocations;
  return __libc_realloc(block, size);
}

void free(void *block) { __libc_free(block); }

void *memalign(size_t alignment, size_t size) {
  ++g_allocations;
  return __libc_memalign(alignment, size);
}

void *aligned_alloc(size_t alignment, size_t size) {
  ++g_allocations;
  return __libc_memalign(alignment, size);
}

int posix_memalign(void **out, size_t alignment, size_t size) {
  if (alignment < sizeof(void *) || (alignment & (alignment - 1)) != 0) return EINVAL;
  ++g_allocations;
  void *block = __libc_memalign(alignment, size);
  if (block == nullptr) return ENOMEM;
  *out = block;
  return 0;
}

}  // extern "C"
