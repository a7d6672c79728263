// The main of every unit test: each test must leave the live-block counter
// _g where it found it, checked here once rather than in every test.
#include <gtest/gtest.h>

#include "zel.h"

namespace {

class LiveBlockCheck : public testing::EmptyTestEventListener {
  int32_t before_ = 0;
  void OnTestStart(const testing::TestInfo &) override { before_ = _g; }
  void OnTestEnd(const testing::TestInfo &info) override {
    EXPECT_EQ(_g, before_) << info.test_suite_name() << "." << info.name()
                           << " left blocks allocated";
  }
};

}  // namespace

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new LiveBlockCheck);
  return RUN_ALL_TESTS();
}
