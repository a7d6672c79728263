// The test driver: registers the descriptor set in ./test.pb and encodes and
// decodes one message of its type "at" a million times. Silent on success.
#include <cstdio>
#include <cstdlib>

#include "zel.h"

#ifndef ZEL_DRIVER_ITERATIONS
#define ZEL_DRIVER_ITERATIONS 1000000
#endif

// assert() vanishes from optimised builds; this check stays, and says where.
#define DRIVER_CHECK(cond)                                                                      \
  ((cond) ? (void)0                                                                             \
          : (std::fprintf(stderr, "test: ../test/test.cpp:%d: %s: Assertion '%s' failed.\n",   \
                          __LINE__, __func__, #cond), std::abort()))

// The benchmark loop. The registry must know "at" with fields aa, bb and cc.
void test(zel_registry *registry);

// The whole of ./test.pb in one block of the plain allocator; the empty slice
// when the file does not open. An empty file or a failed read ends the
// program with status 1.
static zel_slice read_input(void);

// A schema without "at", aa, bb or cc would make the loop's first writer null.
static bool has_at(zel_registry *registry) {
  return zel_type(registry, "at", "aa", nullptr) > 0 && zel_type(registry, "at", "bb", nullptr) > 0 &&
         zel_type(registry, "at", "cc", nullptr) > 0;
}

#ifndef ZEL_DRIVER_NO_MAIN
int main() {
  zel_registry *registry = zel_new();
  zel_slice slice = read_input();
  int ret = zel_register(registry, &slice);
  // The registration must succeed; nothing runs otherwise.
  DRIVER_CHECK(ret == 0);
  if (!has_at(registry)) {
    std::fprintf(stderr, "test: test.pb defines no message \"at\" with fields aa, bb and cc\n");
    zel_delete(registry);
    std::free(slice.buffer);
    return 2;
  }
  test(registry);
  zel_delete(registry);
  std::free(slice.buffer);
  return 0;
}
#endif

void test(zel_registry *registry) {
  for (int i = 0; i < ZEL_DRIVER_ITERATIONS; ++i) {
    zel_wmessage *writer = zel_wmessage_new(registry, "at");
    zel_wmessage_integer(writer, "aa", 123, 0);
    zel_wmessage_integer(writer, "bb", 456, 0);
    zel_wmessage_string(writer, "cc", "test string!", -1);
    zel_slice out;
    zel_wmessage_buffer(writer, &out);
    // The reader borrows the writer's bytes: it goes first.
    zel_rmessage_delete(zel_rmessage_new(registry, "at", &out));
    zel_wmessage_delete(writer);
  }
}

static zel_slice read_input(void) {
  zel_slice slice = {nullptr, 0};
  FILE *file = std::fopen("test.pb", "rb");
  if (file == nullptr) return slice;
  std::fseek(file, 0, SEEK_END);
  long size = std::ftell(file);
  std::fseek(file, 0, SEEK_SET);
  if (size <= 0) std::exit(1);
  slice.buffer = static_cast<char *>(std::malloc(static_cast<size_t>(size)));
  slice.len = static_cast<int32_t>(size);
  if (slice.buffer == nullptr || std::fread(slice.buffer, 1, static_cast<size_t>(size), file) == 0)
    std::exit(1);
  std::fclose(file);
  return slice;
}
