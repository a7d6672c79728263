// The test driver's own code (test/test.cpp, without its main and with a
// shorter loop): its input reading, its schema check and its loop, which must
// give back every block it takes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <string>

#define ZEL_DRIVER_NO_MAIN
#define ZEL_DRIVER_ITERATIONS 3000
#include "../test.cpp"
#include "wire.h"

namespace {

// Runs `body` with the working directory at test/, where test.pb lives.
template <class F>
void in_test_directory(F body) {
  char saved[PATH_MAX];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir(ZEL_TEST_DATA "/.."), 0);
  body();
  ASSERT_EQ(chdir(saved), 0);
}

}  // namespace

TEST(Driver, LoopOverShippedSchemaGivesBackEveryBlock) {
  in_test_directory([] {
    const int32_t before = _g;
    zel_registry *registry = zel_new();
    zel_slice slice = read_input();
    ASSERT_GT(slice.len, 0);
    ASSERT_EQ(zel_register(registry, &slice), 0);
    ASSERT_TRUE(has_at(registry));
    const int32_t registered = _g;
    test(registry);
    // The writer's and the reader's first pages stay with the registry as
    // spares until zel_delete (a build of general paths only keeps none); a
    // second run takes no block more.
    const int32_t spares = ZEL_FAST_PATHS ? 2 : 0;
    EXPECT_EQ(_g, registered + spares);
    test(registry);
    EXPECT_EQ(_g, registered + spares);
    EXPECT_STREQ(zel_error(registry), "");
    zel_delete(registry);
    std::free(slice.buffer);
    EXPECT_EQ(_g, before);
  });
}

TEST(Driver, SchemaWithoutAtIsRefused) {
  zel_registry *registry = zel_new();
  EXPECT_FALSE(has_at(registry));
  zel_delete(registry);
}
