// Fuzz target: a Scala scale and keyboard mapping, fed arbitrary bytes (the input up to the
// first form feed is the .scl text, the rest the .kbm text; no form feed: a scale alone).
// Besides the sanitizers: a refusal is one non-empty line and leaves the table as it was;
// an accepted tuning gives every mapped key a finite pitch within the engine's range.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "model/tuning.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Tindral;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\f');
  TuningSource source;
  source.name = "fuzz";
  source.scaleText = std::string(input.substr(0, split));
  if (split != std::string_view::npos) source.mapText = std::string(input.substr(split + 1));

  TuningTable table;
  table.pitch[0] = 1234.5;  // a mark that a refusal must leave in place
  std::string error;
  if (!buildTuning(source, table, error)) {
    if (error.empty() || error.find('\n') != std::string::npos || table.pitch[0] != 1234.5) std::abort();
    return 0;
  }
  if (!error.empty()) std::abort();
  for (int32_t key = 0; key < kTuningKeys; ++key) {
    if (!table.mapped[key]) continue;
    const double p = table.pitch[key];
    if (!std::isfinite(p) || p < kLowestTunedPitch || p > kHighestTunedPitch) std::abort();
  }
  return 0;
}
