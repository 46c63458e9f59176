// The test process as a host process: HOME and the XDG configuration folder point at an
// empty temporary folder, so the controller's preset scan sees no user presets of the
// machine; and FFTW stays loaded across the module's unloads, as it does in a host where
// anything else uses it. (FFTW keeps its planner's memory until fftw_cleanup, which a
// plug-in must never call since others in the process may hold plans; without this,
// unloading the module takes the library along and LeakSanitizer reports that memory.)
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class IsolatedHome : public ::testing::Environment {
 public:
  void SetUp() override {
    dlopen("libfftw3.so.3", RTLD_NOW | RTLD_NODELETE);
    std::string pattern = (std::filesystem::temp_directory_path() / "tindral-host-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    folder_ = pattern;
    setenv("HOME", folder_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder_ + "/.config").c_str(), 1);
  }
  void TearDown() override {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }

 private:
  std::string folder_;
};

const auto* const kIsolatedHome = ::testing::AddGlobalTestEnvironment(new IsolatedHome);

}  // namespace
