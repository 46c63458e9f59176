// 24-bit stereo WAV files and the trimming of silence around recorded sound.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/safe_file.h"

namespace Tindral {

// Frames are interleaved stereo floats (left, right, ...). A frame is sound when either
// side reaches 0.0005 in magnitude. Trailing silence is cut to rate / 20 frames after the
// last sound; with trimStart the silence before the first sound goes too.
void trimSilence(std::vector<float>& frames, int32_t sampleRate, bool trimStart);

// Writes a 44-byte header and 3-byte samples (clamped, times 8388607, rounded half away
// from zero). True only when the whole file was written. The file is written through the
// safe write, so a failed write leaves an existing file intact; with ExistingFile::Keep an
// existing file of that name is never replaced.
bool writeWav(const std::filesystem::path& path, const std::vector<float>& frames, int32_t sampleRate,
              ExistingFile existing = ExistingFile::Replace);

}  // namespace Tindral
