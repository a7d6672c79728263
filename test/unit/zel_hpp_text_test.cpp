// zel.hpp's text format block: text_writer and parse_text own the writer
// that zel_text_parse makes, give its bytes and take more fields after them.
#include <gtest/gtest.h>

#include <string>

#include "zel.hpp"

namespace {

TEST(ZelHppText, ParseTextGivesTheBytesAndTakesMoreFields) {
  zel::registry r;
  zel::writer w = zel::parse_text(r, "google.protobuf.FileDescriptorProto",
                                  "name: 'a.proto' package: \"p\"");
  ASSERT_TRUE(w);
  EXPECT_TRUE(w.set("dependency", "d.proto"));
  EXPECT_EQ(w.bytes(), std::string("\x0a\x07" "a.proto" "\x12\x01p" "\x1a\x07" "d.proto"));

  zel::text_writer t(r, "google.protobuf.FileDescriptorSet", "file { name: 'b' } file <>");
  ASSERT_TRUE(t);
  EXPECT_EQ(t.bytes(), std::string("\x0a\x03\x0a\x01" "b" "\x0a\x00", 7));
}

TEST(ZelHppText, TextThatDoesNotParseHoldsNothing) {
  zel::registry r;
  zel::writer w = zel::parse_text(r, "google.protobuf.FileDescriptorProto", "nmae: 'a'");
  EXPECT_FALSE(w);
  EXPECT_STREQ(r.error(), "text_parse unknown field");
  EXPECT_TRUE(w.bytes().empty());
  EXPECT_FALSE(zel::text_writer(r, "no.Such", ""));
  EXPECT_STREQ(r.error(), "text_parse type not found");
}

}  // namespace
