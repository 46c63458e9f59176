// The engine's meters as the processor reports them and the controller holds them: three
// read-only output parameters (sounding voices, audio load, voice steals). Hosts carry them
// from the processor to the controller like any parameter, but they are not automatable,
// and neither states, presets nor the standalone program's sound file store them. Their
// ids lie apart from the sound table (0 ..), so sound parameters appended to the table
// never meet them. Pure constants and functions: safe on any thread.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/voice.h"

namespace Tindral {

namespace MeterId {
enum : int32_t { Voices = 200, Load = 201, Steals = 202 };
}  // namespace MeterId

inline constexpr int32_t kFirstMeterId = MeterId::Voices;
inline constexpr int32_t kMeterCount = 3;
// Steals travel as a count that wraps here; the reader only looks for a change.
inline constexpr uint32_t kStealsWrap = 4096;

inline bool isMeterId(int32_t id) {
  return id >= kFirstMeterId && id < kFirstMeterId + kMeterCount;
}

// Normalized forms (0..1) of each meter, and back.
inline double voicesToNormalized(int32_t voices) {
  return std::clamp(voices, 0, kVoiceCount) / static_cast<double>(kVoiceCount);
}
inline int32_t voicesFromNormalized(double normalized) {
  return static_cast<int32_t>(std::lround(std::clamp(normalized, 0.0, 1.0) * kVoiceCount));
}
// The load is the share of the blocks' real time spent rendering; a block that takes
// longer than it plays is shown as full.
inline double loadToNormalized(double load) {
  return std::isfinite(load) ? std::clamp(load, 0.0, 1.0) : 1.0;
}
inline double stealsToNormalized(uint32_t steals) {
  return static_cast<double>(steals % kStealsWrap) / (kStealsWrap - 1);
}
inline uint32_t stealsFromNormalized(double normalized) {
  return static_cast<uint32_t>(std::lround(std::clamp(normalized, 0.0, 1.0) * (kStealsWrap - 1)));
}

}  // namespace Tindral
