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

// Writes the low byte first by shifting, so the file is little-endian whatever the machine's byte
// order.
void putU16(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value & 0xFF);
  at[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

void putU32(uint8_t* at, uint32_t value) {
  putU16(at, value & 0xFFFF);
  putU16(at + 2, value >> 16);
}

}  // namespace

// Sets `error` only when it returns nothing; on success the caller's value stays as it was.
std::optional<std::string> wavHeader(uint64_t frameCount, int32_t sampleRate, int& error) {
  const uint64_t dataSize = frameCount * kWavFrameBytes;
  if (sampleRate <= 0) {
    error = EINVAL;
    return std::nullopt;
  }
  // The frame count is tested first because the product above could wrap for a huge one. The 36 is
  // the header after its first 8 bytes, which the RIFF size also counts, so the largest count
  // accepted is 715827876 frames.
  if (frameCount > std::numeric_limits<uint32_t>::max() ||
      dataSize + 36 > std::numeric_limits<uint32_t>::max() ||
      static_cast<uint64_t>(sampleRate) * kWavFrameBytes > std::numeric_limits<uint32_t>::max()) {
    error = EFBIG;
    return std::nullopt;
  }
  const auto rate = static_cast<uint32_t>(sampleRate);
  std::string text(kWavHeaderSize, '\0');
  auto* header = reinterpret_cast<uint8_t*>(text.data());
  std::memcpy(header + 0, "RIFF", 4);
  putU32(header + 4, static_cast<uint32_t>(dataSize + 36));
  std::memcpy(header + 8, "WAVE", 4);
  std::memcpy(header + 12, "fmt ", 4);
  putU32(header + 16, 16);
  putU16(header + 20, 1);
  putU16(header + 22, 2);
  putU32(header + 24, rate);
  // Bytes per second: 288000 at 48000 Hz. The limit checked above keeps this product within 32
  // bits.
  putU32(header + 28, rate * kWavFrameBytes);
  putU16(header + 32, kWavFrameBytes);
  putU16(header + 34, 24);
  std::memcpy(header + 36, "data", 4);
  putU32(header + 40, static_cast<uint32_t>(dataSize));
  return text;
}

std::string wavSamples(const std::vector<float>& frames) {
  // Rounds down to an even number of samples, matching the size / 2 frames that writeWav declares
  // in the header.
  const size_t samples = frames.size() / 2 * 2;
  std::string bytes(samples * 3, '\0');
  encodeSamples24(frames.data(), samples, reinterpret_cast<uint8_t*>(bytes.data()));
  return bytes;
}

platform::WriteResult writeWav(const std::filesystem::path& path, const std::vector<float>& frames,
                               int32_t sampleRate, platform::ExistingFile existing) {
  int error = 0;
  const std::optional<std::string> header = wavHeader(frames.size() / 2, sampleRate, error);
  // The header's 32-bit fields cannot describe this file.
  if (!header) return platform::WriteResult{false, path.string() + ": " + std::strerror(error)};
  const std::string samples = wavSamples(frames);
  // These are views into `header` and `samples`, so both must stay alive until the write returns.
  const std::string_view parts[] = {*header, samples};
  return platform::writeFileSafely(path, parts, existing);
}

}  // namespace Tindral
