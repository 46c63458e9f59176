// What a sound device that is written to takes: its rate, its channel count and the
// sample format of its frames.
#pragma once

#include <cstdint>

namespace Tindral::platform {

// The sample formats a device may ask for. kOther is a format the program does not write
// (its windows are handed over unfilled).
enum class SampleFormat { kFloat32, kInt32, kInt24Packed, kInt16, kOther };

// Bytes per sample of the format (0 for kOther).
int bytesPerSample(SampleFormat format);

struct StreamFormat {
  int32_t sampleRate = 48000;  // Hz
  int32_t channels = 2;
  SampleFormat sample = SampleFormat::kFloat32;
};

}  // namespace Tindral::platform
