// Inputs that every reader of untrusted bytes must judge alike: the decode
// context's atom reader, the message reader (typed stores and general path),
// pattern unpack and registration. Each row says how many atoms come whole
// before the first malformed one, or that the input is well formed and how
// many atoms it holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wire_builder.h"

struct UntrustedCase {
  const char *name;
  std::string bytes;
  bool malformed;
  int32_t atoms;  // malformed: the whole atoms before the bad one; else all of them
};

inline std::vector<UntrustedCase> untrusted_cases() {
  using namespace std::string_literals;
  const std::string two = Wire().varint(1, 1).fixed32(2, 5).str();
  return {
      {"start group without its end", "\x0B", true, 0},
      {"start group with content but no end", "\x0B\x08\x01", true, 0},
      {"end group outside a group", "\x0C", true, 0},
      {"end group of another number", "\x0B\x08\x01\x14", true, 0},
      {"end group inside a group of another number", "\x0B\x13\x0C\x14", true, 0},
      {"malformed field inside a group", "\x0B\x0A\x05x\x0C", true, 0},
      {"groups nested 101 deep", std::string(101, '\x0B') + std::string(101, '\x0C'), true, 0},
      {"group without its end after two atoms", two + "\x1B\x08\x01", true, 2},
      {"wire type 6", "\x0E\x00"s, true, 0},
      {"wire type 7", "\x0F\x00"s, true, 0},
      {"fixed32 with 3 bytes after two atoms", two + "\x1D\x01\x02\x03", true, 2},
      {"fixed64 with 7 bytes", "\x09\x01\x02\x03\x04\x05\x06\x07", true, 0},
      {"key cut short", "\x80", true, 0},
      {"key cut short after an atom", "\x08\x01\x80\x80", true, 1},
      {"no value after key", "\x08", true, 0},
      {"varint value cut short", "\x08\x80", true, 0},
      {"varint value cut short at 9 bytes", "\x08"s + std::string(9, '\xFF'), true, 0},
      {"over-long varint value", "\x08"s + std::string(10, '\x80') + "\x08\x01", true, 0},
      {"over-long varint value at the very end", "\x08"s + std::string(10, '\xFF'), true, 0},
      {"over-long varint value after an atom", "\x08\x01\x08"s + std::string(10, '\x80'), true, 1},
      {"length cut short", "\x0A\x80", true, 0},
      {"length one past the end", "\x0A\x03xy", true, 0},
      {"length one past the end after atoms", two + "\x1A\x03xy", true, 2},
      {"length of 2^32", Wire().key(1, 2).raw_varint(uint64_t{1} << 32).str(), true, 0},
      {"length of 2^32 + 1 with content",
       Wire().key(1, 2).raw_varint((uint64_t{1} << 32) + 1).raw("x").str(), true, 0},
      {"length 0xFFFFFFFF", Wire().key(1, 2).raw_varint(0xFFFFFFFF).raw("xyz").str(), true, 0},
      {"length INT32_MAX", Wire().key(1, 2).raw_varint(0x7FFFFFFF).raw("xyz").str(), true, 0},
      {"length 0x80000000", Wire().key(1, 2).raw_varint(0x80000000).raw("xyz").str(), true, 0},
      {"over-long length", "\x0A"s + std::string(10, '\x80') + "xyz", true, 0},
      {"key of 2^32", Wire().raw_varint(uint64_t{1} << 32).raw("\x01").str(), true, 0},
      {"over-long key", std::string(10, '\x88') + "\x01\x01", true, 0},
      {"two-byte key cut short after an atom", "\x08\x01\x80", true, 1},
      {"two-byte key with no value", "\x80\x01", true, 0},
      {"three-byte key of a length cut short", "\x82\x80\x01\x80", true, 0},
      // A ten-byte varint whose last byte ends it, then one more byte: a
      // varint bound of eleven would take eleven bytes and read on past the
      // end from the twelfth.
      {"12 bytes: an eleven-byte varint", "\x08"s + std::string(10, '\x80') + "\x00"s, true, 0},
      {"1a: a length-delimited key alone", "\x1A", true, 0},
      {"1a 80 01: a length of 128 with no content", "\x1A\x80\x01", true, 0},
      {"0d 01 02 03: fixed32 one byte short", "\x0D\x01\x02\x03", true, 0},
      {"4a 80 80 80: a length cut short at four bytes", "\x4A\x80\x80\x80", true, 0},
      {"4a 80: a length cut short at one byte", "\x4A\x80", true, 0},
      {"31 01 .. 07: fixed64 one byte short", "\x31\x01\x02\x03\x04\x05\x06\x07", true, 0},
      {"length 128 one byte short after an atom", "\x08\x01\x1A\x80\x01"s + std::string(127, 'c'),
       true, 1},
      // Well formed.
      {"start group with content", "\x0B\x08\x01\x0C", false, 1},
      {"group after two atoms", two + "\x1B\x1C", false, 3},
      {"groups nested 100 deep", std::string(100, '\x0B') + std::string(100, '\x0C'), false, 1},
      {"group holding every wire type",
       "\x0B"s + Wire().varint(1, 1).fixed64(2, 2).bytes(3, "ab").fixed32(4, 4).str() + "\x0C",
       false, 1},
      {"4a 80 80 80 80 00: a five-byte length of 0", "\x4A\x80\x80\x80\x80\x00"s, false, 1},
      {"ten-byte varint value", "\x08"s + std::string(9, '\xFF') + "\x01", false, 1},
      {"varint value in the last nine bytes", "\x08"s + std::string(8, '\xFF') + "\x01", false, 1},
      {"key padded to 10 bytes", "\x88\x80\x80\x80\x80\x80\x80\x80\x80\x00\x01"s, false, 1},
      {"fixed32 at the very end", two + "\x0D\x01\x02\x03\x04", false, 3},
      {"fixed64 at the very end", "\x09\x01\x02\x03\x04\x05\x06\x07\x08", false, 1},
      {"length 128 with its content", "\x1A\x80\x01"s + std::string(128, 'c'), false, 1},
      {"content ending at the very end", two + "\x1A\x03xyz", false, 3},
      {"empty content at the very end", "\x1A\x00"s, false, 1},
      {"largest field number", Wire().varint(536870911, 1).str(), false, 1},
      {"field number 0", "\x00\x01"s, false, 1},
      {"two- and three-byte keys", Wire().varint(1000, 3).bytes(100000, "ab").str(), false, 2},
  };
}
