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

struct WavLayout {
  int32_t sampleRate = 0;
  uint32_t dataSize = 0;  // bytes of samples after the 44-byte header, whole frames
};

// The layout of a file of `fileSize` bytes starting with these 44 bytes, when it is the
// exact layout writeWav produces (PCM, 2 channels, 24 bits, file size 44 + data size).
std::optional<WavLayout> readWavLayout(const uint8_t* header, uint64_t fileSize);

// Only the exact layout writeWav produces is accepted; anything else gives nothing.
std::optional<WavContents> readWav(const std::filesystem::path& path);

}  // namespace Tindral
