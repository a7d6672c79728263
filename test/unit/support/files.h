// Reading test inputs: whole files, and the files of test/data.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

// The bytes of the file at `path`; a file that cannot be opened fails the
// test and reads as empty.
inline std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

#ifdef ZEL_TEST_DATA
// The bytes of test/data/<name>.
inline std::string data(const std::string &name) {
  return read_file(std::string(ZEL_TEST_DATA) + "/" + name);
}
#endif
