// ALSA configurations written by a test: the system's own, with "default" pointed where
// the test wants it (a null device, a conversion plug-in, a file), through
// ALSA_CONFIG_PATH for as long as the object lives.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace Tindral::test {

class AlsaTestConfig {
 public:
  explicit AlsaTestConfig(const std::string& defaultPcm) {
    char pattern[] = "/tmp/tindral-alsa-XXXXXX";
    folder_ = mkdtemp(pattern) ? pattern : "/tmp";
    path_ = folder_ + "/asound.conf";
    std::ofstream out(path_);
    if (std::filesystem::exists("/usr/share/alsa/alsa.conf")) out << "</usr/share/alsa/alsa.conf>\n";
    out << "pcm.!default " << defaultPcm << "\n";
    out.close();
    if (const char* old = std::getenv("ALSA_CONFIG_PATH")) {
      hadOld_ = true;
      old_ = old;
    }
    setenv("ALSA_CONFIG_PATH", path_.c_str(), 1);
  }
  ~AlsaTestConfig() {
    if (hadOld_)
      setenv("ALSA_CONFIG_PATH", old_.c_str(), 1);
    else
      unsetenv("ALSA_CONFIG_PATH");
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
  std::string path_;
  std::string old_;
  bool hadOld_ = false;
};

}  // namespace Tindral::test
