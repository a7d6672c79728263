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
    // What failed is the type, not the bytes.
    EXPECT_STREQ(e.what(), "zel: no such message type: Proto not found: no message type 'no.Such'");
  }
  try {
    zel::reader m(r, "google.protobuf.FileDescriptorSet", std::string_view("\x0e", 1));
    ADD_FAILURE() << "no exception";
  } catch (const zel::error &e) {
    EXPECT_EQ(std::string(e.what()).rfind("zel: the bytes do not decode: rmessage decode context error", 0), 0u)
        << e.what();
  }
  EXPECT_THROW(zel::reader(r, "google.protobuf.FileDescriptorSet", std::string_view("", size_t{1} << 32)),
               zel::error);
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
