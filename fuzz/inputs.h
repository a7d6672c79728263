// The input list of the corpus drivers (replay and slow-input check): every
// regular file named, and every regular file inside each folder named, sorted.
#pragma once

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

// False (after a message naming `tool`) when an argument is neither a file nor
// a folder.
inline bool list_inputs(const char *tool, int argc, char **argv,
                        std::vector<std::filesystem::path> *inputs) {
  for (int i = 1; i < argc; ++i) {
    std::filesystem::path path(argv[i]);
    if (std::filesystem::is_directory(path)) {
      for (const auto &entry : std::filesystem::directory_iterator(path))
        if (entry.is_regular_file()) inputs->push_back(entry.path());
    } else if (std::filesystem::is_regular_file(path)) {
      inputs->push_back(path);
    } else {
      std::fprintf(stderr, "%s: no such file or directory: %s\n", tool, argv[i]);
      return false;
    }
  }
  std::sort(inputs->begin(), inputs->end());
  return true;
}
