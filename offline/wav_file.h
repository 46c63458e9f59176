// Writing 24-bit stereo WAV files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/safe_file.h"

namespace Tindral {

inline constexpr size_t kWavHeaderSize = 44;
inline constexpr size_t kWavFrameBytes = 6;  // two 3-byte samples

// The 44-byte header of a file of `frameCount` frames, or nothing when its 32-bit fields
// cannot describe them; `error` then says why (EINVAL for a rate of 0 or less, EFBIG).
std::optional<std::string> wavHeader(uint64_t frameCount, int32_t sampleRate, int& error);

// The whole frames' samples as writeWav writes them (a trailing lone float is left out).
std::string wavSamples(const std::vector<float>& frames);

// Writes a 44-byte header and 3-byte samples (clamped, times 8388607, rounded half away
// from zero) through the safe file write: a failed write leaves an existing file intact and
// says why. With ExistingFile::Keep an existing name is never replaced. Frames whose count
// or rate the header's 32-bit fields cannot describe are refused (EFBIG).
platform::WriteResult writeWav(const std::filesystem::path& path, const std::vector<float>& frames,
                               int32_t sampleRate,
                               platform::ExistingFile existing = platform::ExistingFile::Replace);

}  // namespace Tindral
