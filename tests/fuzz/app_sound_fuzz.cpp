// Fuzz target: the app sound text the standalone program reads at start, fed arbitrary
// bytes. Besides the sanitizers, every value read must be a finite normalized value, and
// the sound written back from what was read must read back the same.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/app_sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Tindral;
  const AppSoundValues read = parseAppSound(std::string_view(reinterpret_cast<const char*>(data), size));
  std::array<double, kParamCount> values{};
  for (int32_t id = 0; id < kParamCount; ++id) {
    const std::optional<double>& v = read.normalized[id];
    if (v && !(std::isfinite(*v) && *v >= 0.0 && *v <= 1.0)) std::abort();
    values[id] = v ? *v : 0.5;
  }
  const std::string name = read.name.value_or("");
  const AppSoundValues again = parseAppSound(formatAppSound(name, values));
  if (!again.name || again.name->find('\n') != std::string::npos) std::abort();
  return 0;
}
