// Reading the 24-bit stereo layout of writeWav back into floats (for checks: appending
// copies a file's samples through as bytes, never through floats).
#include "offline/wav_reader.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace Tindral {

namespace {

// Turns a whole WAV file into interleaved floats, accepting one fixed header layout. readWav sizes
// the file, loads its bytes, has readWavLayout judge the first 44, then decodes the samples behind
// them. readWavLayout reads at fixed offsets without checking its pointer, so a caller must hand
// it 44 readable bytes. Fields are assembled byte by byte, low byte first, so neither alignment
// nor the host's byte order matters.
uint32_t getU16(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8);
}
uint32_t getU32(const uint8_t* at) {
  return getU16(at) | (getU16(at + 2) << 16);
}

}  // namespace

std::optional<WavLayout> readWavLayout(const uint8_t* h, uint64_t fileSize) {
  const uint32_t dataSize = getU32(h + 40);
  const uint32_t rate = getU32(h + 24);
  // The sums are done in 64 bits, so a huge dataSize cannot wrap round into a match. Ten frames
  // give dataSize 60, a RIFF size of 96 and a file of 104 bytes.
  const bool layout = std::memcmp(h, "RIFF", 4) == 0 && std::memcmp(h + 8, "WAVE", 4) == 0 &&
                      std::memcmp(h + 12, "fmt ", 4) == 0 && getU32(h + 16) == 16 && getU16(h + 20) == 1 &&
                      getU16(h + 22) == 2 && getU16(h + 32) == 6 && getU16(h + 34) == 24 &&
                      std::memcmp(h + 36, "data", 4) == 0 && getU32(h + 4) == uint64_t{dataSize} + 36 &&
                      dataSize % 6 == 0 && fileSize == uint64_t{dataSize} + 44 && rate > 0 &&
                      rate <= 0x7FFFFFFF && getU32(h + 28) == uint64_t{rate} * 6;
  if (!layout) return std::nullopt;
  return WavLayout{static_cast<int32_t>(rate), dataSize};
}

std::optional<WavContents> readWav(const std::filesystem::path& path) {
  // Sized before reading: a device or a huge file is refused instead of read without end.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  const uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size < 44 || size > uint64_t{0xFFFFFFFF} + 8) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) return std::nullopt;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The file may have shrunk since it was sized, so the bytes really read are counted again.
  if (in.bad() || bytes.size() < 44) return std::nullopt;
  const std::optional<WavLayout> layout = readWavLayout(bytes.data(), bytes.size());
  if (!layout) return std::nullopt;

  WavContents contents;
  contents.sampleRate = layout->sampleRate;
  // Counts samples, not frames: dataSize 60 gives 20 floats, 10 per channel.
  contents.frames.resize(layout->dataSize / 3);
  for (size_t i = 0; i < contents.frames.size(); ++i) {
    const uint8_t* s = bytes.data() + 44 + i * 3;
    uint32_t bits = static_cast<uint32_t>(s[0]) | (static_cast<uint32_t>(s[1]) << 8) |
                    (static_cast<uint32_t>(s[2]) << 16);
    if (bits & 0x800000u) bits |= 0xFF000000u;  // sign-extend the 24-bit value
    // 0x7FFFFF gives exactly 1; 0x800000 is -8388608 and lands just below -1.
    contents.frames[i] = static_cast<float>(static_cast<int32_t>(bits)) / 8388607.0f;
  }
  return contents;
}

}  // namespace Tindral
