// A C++ program that uses an installed zel through zel.hpp only.
#include <zel.hpp>

#include <cstdio>
#include <string>

int main() {
  const int32_t before = _g;
  {
    zel::registry registry;
    if (!registry) return 1;
    // A set is itself a message of the built-in schema: build one, read it.
    zel::writer set(registry, "google.protobuf.FileDescriptorSet");
    zel::writer_ref file = set.message("file");
    file.set("name", "consumer.proto");
    file.set("package", "consumer");
    zel::reader back(registry, "google.protobuf.FileDescriptorSet", set.bytes());
    if (back.message("file").string("name") != "consumer.proto") return 2;
    if (back.text() != "file {\n  name: \"consumer.proto\"\n  package: \"consumer\"\n}\n") return 3;
    if (!registry.add(set.bytes())) return 4;
    if (std::string(zel_version()) != std::to_string(ZEL_VERSION_MAJOR) + "." + std::to_string(ZEL_VERSION_MINOR) +
                                          "." + std::to_string(ZEL_VERSION_PATCH))
      return 5;
  }
  if (_g != before) return 6;
  std::printf("zel C++ consumer: ok\n");
  return 0;
}
