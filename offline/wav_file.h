// Writing 24-bit stereo WAV files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/safe_file.h"

namespace Tindral {

// Writes a 44-byte header and 3-byte samples (clamped, times 8388607, rounded half away
// from zero) through the safe file write: a failed write leaves an existing file intact and
// says why. With ExistingFile::Keep an existing name is never replaced. Frames whose count
// or rate the header's 32-bit fields cannot describe are refused (EFBIG).
WriteResult writeWav(const std::filesystem::path& path, const std::vector<float>& frames, int32_t sampleRate,
                     ExistingFile existing = ExistingFile::Replace);

}  // namespace Tindral
