// A private temporary folder for a fuzz target's files, made at the first call and removed
// when the process exits.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace Tindral::fuzz {

// The folder, in memory where the system has it (/dev/shm), named after `prefix`. Never
// destroyed itself, so the exit handler can still name it; later calls return the first
// call's folder.
inline const std::filesystem::path& fuzzFolder(const char* prefix) {
  static const std::filesystem::path* path = [prefix] {
    std::string pattern = (access("/dev/shm", W_OK) == 0 ? std::string("/dev/shm")
                                                         : std::filesystem::temp_directory_path().string()) +
                          "/" + prefix + "-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    return new std::filesystem::path(pattern);
  }();
  static const int removeAtExit = std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(*path, ignored);
  });
  (void)removeAtExit;
  return *path;
}

}  // namespace Tindral::fuzz
