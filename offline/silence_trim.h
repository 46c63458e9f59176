// Cutting the silence around recorded or rendered sound.
#pragma once

#include <cstdint>
#include <vector>

namespace Tindral {

// A sample is sound from this magnitude on.
inline constexpr float kSilenceThreshold = 0.0005f;

// Frames are interleaved stereo floats (left, right, ...). A frame is sound when either
// side reaches 0.0005 in magnitude. Trailing silence is cut to rate / 20 frames after the
// last sound; with trimStart the silence before the first sound goes too.
void trimSilence(std::vector<float>& frames, int32_t sampleRate, bool trimStart);

}  // namespace Tindral
