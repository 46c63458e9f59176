// 24-bit stereo WAV writing.
#include "offline/wav_file.h"

#include "offline/wav_stream.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace Tindral {

namespace {

constexpr size_t kHeaderSize = 44;

void putU16(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value & 0xFF);
  at[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

void putU32(uint8_t* at, uint32_t value) {
  putU16(at, value & 0xFFFF);
  putU16(at + 2, value >> 16);
}

}  // namespace

WriteResult writeWav(const std::filesystem::path& path, const std::vector<float>& frames, int32_t sampleRate,
                     ExistingFile existing) {
  // Whole frames only: a trailing lone float would make the data disagree with its size.
  const uint64_t frameCount = frames.size() / 2;
  const uint64_t dataSize = frameCount * 6;
  if (sampleRate <= 0 || dataSize + 36 > std::numeric_limits<uint32_t>::max() ||
      static_cast<uint64_t>(sampleRate) * 6 > std::numeric_limits<uint32_t>::max()) {
    // The header's 32-bit fields cannot describe this file.
    return WriteResult{false, path.string() + ": " + std::strerror(sampleRate <= 0 ? EINVAL : EFBIG)};
  }
  const auto rate = static_cast<uint32_t>(sampleRate);

  uint8_t header[kHeaderSize];
  std::memcpy(header + 0, "RIFF", 4);
  putU32(header + 4, static_cast<uint32_t>(dataSize + 36));
  std::memcpy(header + 8, "WAVE", 4);
  std::memcpy(header + 12, "fmt ", 4);
  putU32(header + 16, 16);
  putU16(header + 20, 1);
  putU16(header + 22, 2);
  putU32(header + 24, rate);
  putU32(header + 28, rate * 6);
  putU16(header + 32, 6);
  putU16(header + 34, 24);
  std::memcpy(header + 36, "data", 4);
  putU32(header + 40, static_cast<uint32_t>(dataSize));

  std::string samples(static_cast<size_t>(dataSize), '\0');
  auto* bytes = reinterpret_cast<uint8_t*>(samples.data());
  encodeSamples24(frames.data(), static_cast<size_t>(frameCount * 2), bytes);

  const std::string_view parts[] = {std::string_view(reinterpret_cast<const char*>(header), kHeaderSize),
                                    samples};
  return writeFileSafely(path, parts, existing);
}

}  // namespace Tindral
