// Reading and writing the component state stream.
#include "plugin/component_state.h"

#include <cmath>

#include "base/source/fstreamer.h"

namespace Tindral {

using namespace Steinberg;

bool writeComponentState(IBStream* stream, const std::array<double, kParamCount>& normalized) {
  IBStreamer streamer(stream, kLittleEndian);
  bool ok = streamer.writeInt32(kComponentStateVersion) && streamer.writeInt32(kParamCount);
  for (int32_t id = 0; ok && id < kParamCount; ++id)
    ok = streamer.writeInt32(id) && streamer.writeDouble(normalized[id]);
  return ok;
}

bool readComponentState(IBStream* stream, ComponentStateValues& decoded) {
  IBStreamer streamer(stream, kLittleEndian);
  int32 version = 0;
  int32 count = 0;
  if (!streamer.readInt32(version) || !streamer.readInt32(count)) return false;
  for (int32 k = 0; k < count; ++k) {
    int32 id = 0;
    double value = 0.0;
    if (!streamer.readInt32(id) || !streamer.readDouble(value)) return false;
    // Negative ids compare as large unsigned numbers and are skipped with the unknown ones.
    if (static_cast<uint32>(id) >= static_cast<uint32>(kParamCount)) continue;
    // A damaged value that is not a number sounds as 0 (what the engine makes of it) and
    // is kept as 0, so neither half hands a NaN on to the host.
    if (std::isnan(value)) value = 0.0;
    // Version 1 and below stored the seven-entry wavetable list.
    if (version <= 1) value = upgradeLegacyValue(id, value);
    decoded.values[id] = value;
    decoded.present[id] = true;
  }
  return true;
}

}  // namespace Tindral
