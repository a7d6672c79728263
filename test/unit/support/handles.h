// Owning handles for the library's objects in tests: each deletes its object
// with the matching zel_*_delete when it goes out of scope.
#pragma once

#include <memory>

#include "zel.h"

struct RegistryDeleter {
  void operator()(zel_registry *registry) const { zel_delete(registry); }
};
using Registry = std::unique_ptr<zel_registry, RegistryDeleter>;

struct MessageDeleter {
  void operator()(zel_rmessage *message) const { zel_rmessage_delete(message); }
};
using Message = std::unique_ptr<zel_rmessage, MessageDeleter>;

struct WriterDeleter {
  void operator()(zel_wmessage *writer) const { zel_wmessage_delete(writer); }
};
using Writer = std::unique_ptr<zel_wmessage, WriterDeleter>;

struct PatternDeleter {
  void operator()(zel_pattern *pattern) const { zel_pattern_delete(pattern); }
};
using Pattern = std::unique_ptr<zel_pattern, PatternDeleter>;
