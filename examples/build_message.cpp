// Builds a message field by field with the C++ header, serializes it, reads
// it back and prints it as `protoc --decode` would.
//
//   build_message person.pb
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <zel.hpp>

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: build_message SET.pb\n");
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  std::ostringstream set;
  set << file.rdbuf();

  zel::registry registry;
  if (!registry.add(set.str())) {
    std::fprintf(stderr, "build_message: %s\n", registry.error_detail());
    return 1;
  }

  zel::writer person(registry, "example.Person");
  person.set("name", "Grace");
  person.set("id", 1906);
  person.set("kind", "KIND_FRIEND");  // an enum field by value name
  person.set("height", 1.7);
  zel::writer_ref phone = person.message("phones");
  phone.set("number", "+1 555 0100");
  phone.set("mobile", true);
  for (int32_t n : {1, 2, 3}) person.set("lucky", n);
  const std::string_view bytes = person.bytes();
  std::printf("%zu bytes:", bytes.size());
  for (unsigned char c : bytes) std::printf(" %02x", c);
  std::printf("\n");

  zel::reader back(registry, "example.Person", bytes);
  std::fputs(back.text().c_str(), stdout);
  return back.string("name") == "Grace" && back.int32("id") == 1906 ? 0 : 1;
}
