// The C++ header with ZEL_HPP_EXCEPTIONS: failed constructions and
// registrations throw zel::error carrying the library's error detail, and
// successful ones behave as without the macro.
#define ZEL_HPP_EXCEPTIONS 1
#include "zel.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ZelHppExceptions, FailuresThrowWithTheErrorDetail) {
  zel::registry r;
  EXPECT_THROW(r.add(std::string_view("\x0a\x02\x08", 3)), zel::error);
  try {
    zel::reader m(r, "no.Such", "");
    ADD_FAILURE() << "no exception";
  } catch (const zel::error &e) {
    EXPECT_NE(std::string(e.what()).find("Proto not found"), std::string::npos) << e.what();
  }
  EXPECT_THROW(zel::writer(r, "no.Such"), zel::error);
  EXPECT_THROW(zel::pattern(r, "google.protobuf.FileDescriptorSet", "nope %d", 0), zel::error);
  EXPECT_STREQ(r.error(), "");  // the thrown text took the pending failure
}

TEST(ZelHppExceptions, SuccessThrowsNothing) {
  zel::registry r;
  zel::writer w(r, "google.protobuf.FileDescriptorSet");
  zel::writer_ref file = w.message("file");
  file.set("name", "a.proto");
  zel::reader m(r, "google.protobuf.FileDescriptorSet", w.bytes());
  EXPECT_EQ(m.message("file").string("name"), "a.proto");
}

}  // namespace
