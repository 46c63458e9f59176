// A fresh folder under the system's temp folder for one test, removed afterwards.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

namespace Tindral::testing {

// Gives a test a randomly named directory that exists from construction to destruction, with free
// functions beside it that write and read whole files as raw bytes. The object owns the directory
// on disk, so it cannot be copied: the first copy destroyed would delete the folder under the
// other.
class TempFolder {
 public:
  TempFolder() {
    std::random_device random;
    std::string name("tindral-tools-");
    name += std::to_string(random());
    name += std::to_string(random());
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code error;
    // Adds owner access first, because remove_all cannot empty a folder whose permissions a test
    // has taken away.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 error);
    std::filesystem::remove_all(path_, error);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline void writeTextFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string readTextFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace Tindral::testing
