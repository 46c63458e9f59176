// The engine's block (two float arrays) written into a device window: interleaved, folded
// to mono for one channel, silent beyond the second, in the device's sample format.
#pragma once

#include "platform/device_format.h"

#include <cstdint>

namespace Tindral::platform {

// Integer formats clamp to -1..1 and round half away from zero; floats pass unchanged.
int16_t toInt16Sample(float sample);
int32_t toInt24Sample(float sample);  // -8388607..8388607
int32_t toInt32Sample(float sample);

// Writes `frames` frames of `channels` channels into window. A format the program does
// not write (kOther) leaves the window untouched.
void writeInterleaved(const float* left, const float* right, uint32_t frames, int32_t channels,
                      SampleFormat format, void* window);

}  // namespace Tindral::platform
