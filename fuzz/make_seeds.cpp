// Writes the seed corpora of the fuzz targets: zel_fuzz_seeds DIR fills
// DIR/context, DIR/rmessage, DIR/pattern and DIR/register with small inputs
// built by the test-side wire builder, and DIR/schema with choice bytes for
// the schema target (fixed patterns and seeded pseudo-random runs). The
// committed corpus was made by it (plus the inputs that libFuzzer found worth
// keeping and named regression inputs, which it does not touch):
//   cmake --build build/release --target zel_fuzz_seeds && build/release/fuzz/zel_fuzz_seeds fuzz/corpus
// and, for the schema target, from a run's corpus: merged, the inputs of at
// most 2 KiB that pass the replay, every 27th of them by name (48 files):
//   build/fuzz/fuzz/zel_fuzz_schema -merge=1 /tmp/merged build/fuzz/corpus/schema
//   for f in /tmp/merged/*; do [ $(stat -c %s $f) -le 2048 ] &&
//     build/release/fuzz/zel_replay_schema $f >/dev/null 2>&1 && cp $f /tmp/pass/; done
//   ls /tmp/pass | sort | awk 'NR % 27 == 1' | head -48   (copied into fuzz/corpus/schema)
// The text target's seeds (fuzz/corpus/text/seed-*) are written by hand;
// its other inputs come from a run's corpus, merged, every 20th of those of
// at most 2 KiB by name:
//   build/fuzz/fuzz/zel_fuzz_text -merge=1 /tmp/merged build/fuzz/corpus/text
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "fuzz_schema.h"

namespace {

void write(const std::filesystem::path &dir, const std::string &name, const std::string &bytes) {
  std::filesystem::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary) << bytes;
}

Wire scalars() {
  Wire w;
  w.dbl(1, -0.0).flt(2, 1.5f).varint(3, ~uint64_t{0}).varint(4, 1ull << 63).varint(5, ~uint64_t{0})
      .fixed64(6, 0x0102030405060708ull).fixed32(7, 0xFFFFFFFFu).varint(8, 2).bytes(9, std::string("t\0x", 3))
      .bytes(12, std::string("\0\xFF", 2)).varint(13, 0xFFFFFFFFu).varint(14, 300).fixed32(15, 0x80000000u)
      .fixed64(16, 1ull << 63).varint(17, 1).varint(18, 3).bytes(62, "text\0").varint(536870911, 7);
  return w;
}

Wire repeated() {
  Wire w;
  for (int i = 0; i < 3; ++i) w.varint(25, 150 + i).bytes(29, fuzz_schema::numbered('s', i)).fixed32(27, i);
  w.bytes(45, Wire().raw_varint(1).raw_varint(150).raw_varint(~uint64_t{0}).str());  // packed int32
  w.bytes(41, std::string(16, '\x01'));                                            // packed double
  w.bytes(57, Wire().raw_varint(3).raw_varint(4).str());                           // packed sint32
  w.bytes(54, Wire().raw_varint(300).raw_varint(~uint64_t{0}).str());              // packed enum
  w.bytes(45, "");                                                                 // empty run
  return w;
}

Wire nested(int depth) {
  Wire w = Wire().varint(5, depth).bytes(9, "level");
  if (depth > 0) w.message(11, nested(depth - 1)).message(31, nested(depth - 1));
  return w;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zel_fuzz_seeds DIR\n");
    return 2;
  }
  const std::filesystem::path root(argv[1]);
  const Wire entries = Wire()
                           .message(60, Wire().bytes(1, "k").message(2, Wire().varint(5, 1)).varint(3, 5))
                           .message(60, Wire().bytes(1, "").varint(3, 1));
  Wire deep;
  for (int i = 0; i < 150; ++i) deep = Wire().varint(1, i).message(2, deep);
  const std::string truncated = scalars().str().substr(0, 37);

  for (const char *target : {"rmessage", "pattern"}) {
    const std::filesystem::path dir = root / target;
    write(dir, "seed-scalars", scalars().str());
    write(dir, "seed-repeated", repeated().str());
    write(dir, "seed-nested", nested(3).str());
    write(dir, "seed-entries", entries.str());
    write(dir, "seed-empty", "");
    write(dir, "seed-deep-small", deep.str());
    write(dir, "seed-truncated", truncated);
    write(dir, "seed-group", Wire().varint(5, 1).raw("\x53\x08\x01\x54").str());
  }
  // One name under four numbers (fz.Dup), each with a value: the reader kept
  // one index entry per name and took the record of one field for another.
  write(root / "rmessage", "regress-duplicate-field-name",
        Wire().flt(1, 1.5f).bytes(2, std::string(64, '\0')).bytes(3, "s").message(4, Wire().flt(1, 2.5f)).str());
  write(root / "context", "seed-scalars", scalars().str());
  write(root / "context", "seed-repeated", repeated().str());
  write(root / "context", "seed-varints", Wire().raw_varint(~uint64_t{0}).raw_varint(1ull << 35).raw("\x80").str());
  write(root / "context", "seed-overlong", std::string(10, '\x80') + "\x01");
  write(root / "context", "seed-truncated", truncated);

  // The register target picks its registry by the input's length, so every
  // set also comes padded by an unknown field of three bytes.
  auto both = [&](const std::string &name, const std::string &set) {
    write(root / "register", name, set);
    write(root / "register", name + "-padded", set + std::string("\x78\x80\x00", 3));
  };
  both("seed-rich", fuzz_schema::descriptor_set());
  // Two files, the second depending on the first and listed before it.
  const std::string first = file_proto(
      "a.proto", "a", {}, {message_proto("A", {{.name = "x", .number = 1, .label = 1, .type = 5, .default_value = "7"}})});
  const std::string second = file_proto("b.proto", "", {"a.proto"}, {message_proto("B", {{"a", 1, 3, 11, ".a.A"}})});
  both("seed-two-files", set_of({second, first}));
  // Many files adding to one type: extensions from files importing its file,
  // and the type declared again with one more field.
  std::vector<std::string> adding{file_proto("h.proto", "ex", {}, {message_proto("Host", {})})};
  for (int i = 0; i < 40; ++i) {
    const std::string n = std::to_string(i);
    adding.push_back(file_proto("e" + n + ".proto", "ex", {"h.proto"}, {},
                                {{.name = "x" + n, .number = 100 + i, .label = 1, .type = 5, .extendee = ".ex.Host"}}));
    adding.push_back(file_proto("r" + n + ".proto", "ex", {}, {message_proto("Host", {{"f" + n, 200 + i, 1, 9}})}));
  }
  both("seed-many-files-one-type", set_of(adding));
  // Numbers, labels, types and names at and beyond what registration takes,
  // one file each, so that mutations find both sides of every bound.
  const auto one_field = [](const std::string &name, uint64_t number, uint64_t label, uint64_t type) {
    const std::string field = Wire().bytes(1, name).varint(3, number).varint(4, label).varint(5, type).str();
    return file_proto(name + std::to_string(number) + ".proto", "b", {}, {Wire().bytes(1, "M").bytes(2, field).str()});
  };
  both("seed-bounds", set_of({one_field("f", 1, 1, 5), one_field("f", 536870911, 3, 18), one_field("f", 18999, 2, 1),
                              one_field("f", 20000, 1, 9), one_field("f", 0, 1, 5), one_field("f", 536870912, 1, 5),
                              one_field("f", 19000, 1, 5), one_field("f", 0xFFFFFFFFu, 1, 5), one_field("g", 1, 0, 9),
                              one_field("g", 2, 4, 9), one_field("g", 3, 1, 0), one_field("g", 4, 1, 19),
                              one_field("a-b", 5, 1, 5), one_field("1a", 6, 1, 5)}));
  write(root / "register", "seed-empty", "");

  // The schema target reads its input as choices: all zero picks the
  // smallest of everything, all ones the largest, a count walks the range.
  const std::filesystem::path schema = root / "schema";
  write(schema, "seed-zeros", std::string(64, '\0'));
  write(schema, "seed-ones", std::string(256, '\xFF'));
  std::string counting;
  for (int i = 0; i < 512; ++i) counting += static_cast<char>(i * 7);
  write(schema, "seed-counting", counting);
  std::mt19937 random(20261221);
  for (int size : {48, 160, 400, 1000, 2500}) {
    std::string bytes(size, '\0');
    for (char &c : bytes) c = static_cast<char>(random());
    std::string name = "seed-random-";
    name += std::to_string(size);
    write(schema, name, bytes);
  }
  return 0;
}
