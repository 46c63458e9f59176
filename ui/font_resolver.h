// Maps asked font families to installed ones through fontconfig, once per family.
#pragma once

#include <map>
#include <mutex>
#include <string>

namespace Tindral::ui {

// Shared by every editor of the process; safe to call from any thread.
class FontResolver {
 public:
  // The family drawn when the asked one is not installed.
  static constexpr const char* kFallbackFamily = "DejaVu Sans Condensed";

  static FontResolver& instance();

  // The asked family when fontconfig has it, else kFallbackFamily. The answer is looked up
  // once and remembered; the reference stays valid for the life of the process.
  const std::string& resolve(const std::string& family);

  // Asks fontconfig directly (no memory): is a font of this family installed?
  static bool isInstalled(const std::string& family);

 private:
  FontResolver() = default;

  std::mutex mutex_;
  std::map<std::string, std::string, std::less<>> resolved_;
};

}  // namespace Tindral::ui
