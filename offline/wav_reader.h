// Reading back the WAV files this program writes (for --append and for checks).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace Tindral {

struct WavContents {
  int32_t sampleRate = 0;
  std::vector<float> frames;  // interleaved stereo, each sample = value / 8388607
};

// Only the exact layout writeWav produces is accepted (44-byte header, PCM, 2 channels,
// 24 bits, file size 44 + data size); anything else gives nothing.
std::optional<WavContents> readWav(const std::filesystem::path& path);

}  // namespace Tindral
