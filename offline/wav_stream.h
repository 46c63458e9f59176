// WAV files written and read in pieces, for takes of any length: 24-bit stereo headers in
// the compact 44-byte form, the 80-byte form with room reserved for growing past 4 GB, and
// RF64 beyond it; a file that grows as frames arrive; and the layout of a file found on disk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "offline/wav_file.h"  // kWavFrameBytes

namespace Tindral {

// The largest RIFF size field: a plain WAV file ends 4 GB + 8 bytes in.
inline constexpr uint64_t kWavSizeLimit = 0xFFFFFFFFu;
inline constexpr uint64_t kCompactHeaderBytes = 44;
inline constexpr uint64_t kReservedHeaderBytes = 80;

enum class WavHeaderRoom {
  // 44 bytes (RIFF, fmt, data) while the RIFF size fits the limit, else 80 bytes of RF64.
  Compact,
  // Always 80 bytes: RIFF with a 28-byte JUNK chunk that becomes RF64's ds64 chunk in place
  // once the RIFF size passes the limit, so a growing file never moves its samples.
  Reserved,
};

// The header of a 24-bit stereo PCM file holding `frames` frames. `sizeLimit` stands for
// the 32-bit limit (tests pass a small one to see the switch to RF64).
std::string wavHeader(int32_t sampleRate, uint64_t frames, WavHeaderRoom room,
                      uint64_t sizeLimit = kWavSizeLimit);

// Floats as 24-bit samples: clamped to -1..1, times 8388607, rounded half away from zero,
// low byte first; NaN becomes 0. `out` holds 3 bytes per float.
void encodeSamples24(const float* samples, size_t count, uint8_t* out);
float decodeSample24(const uint8_t* in);

// Where a 24-bit stereo PCM file keeps its samples, read from its chunks (RIFF or RF64).
struct WavLayout {
  int32_t sampleRate = 0;
  uint64_t dataOffset = 0;
  uint64_t declaredFrames = 0;  // what the header says, which a cut file may not hold
  bool rf64 = false;
};
// Nothing when the file is not this program's format (PCM, 2 channels, 24 bits).
std::optional<WavLayout> readWavLayout(int fd);

// A WAV file that grows as frames are appended, with the reserved header, refreshed on
// request, so that the file on disk is a valid WAV of what it holds at every refresh.
// Created exclusively and locked (flock) while open, so another process can tell a take in
// progress from a leftover one. One thread uses it.
class GrowingWavFile {
 public:
  // Null with `error` (an errno value) when the file cannot be made; an existing name is
  // refused.
  static std::unique_ptr<GrowingWavFile> create(const std::filesystem::path& path, int32_t sampleRate,
                                                int& error, uint64_t sizeLimit = kWavSizeLimit);
  ~GrowingWavFile();  // refreshes the header and closes
  GrowingWavFile(const GrowingWavFile&) = delete;
  GrowingWavFile& operator=(const GrowingWavFile&) = delete;

  // Appends whole frames (interleaved); after a failure nothing more is written and the
  // file ends at the last frame written whole. False once failed.
  bool append(const float* interleaved, size_t frames);
  // Writes the header for the frames held; it becomes RF64 once the size passes the limit.
  bool refreshHeader();
  // Makes what was written durable (fdatasync).
  void sync();

  uint64_t frames() const { return frames_; }
  bool isRf64() const { return rf64_; }
  int error() const { return error_; }  // errno of the first failure, or 0
  int fd() const { return fd_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  GrowingWavFile(int fd, std::filesystem::path path, int32_t sampleRate, uint64_t sizeLimit);
  void fail(int error);

  int fd_;
  std::filesystem::path path_;
  int32_t sampleRate_;
  uint64_t sizeLimit_;
  uint64_t frames_ = 0;
  bool rf64_ = false;
  int error_ = 0;
  std::vector<uint8_t> bytes_;  // conversion buffer, fixed size
};

// Writes `frames` frames of the samples that start `firstFrame` frames into the data of
// `source` (at `dataOffset`) to `destination`, after a compact header: the bytes are copied,
// so the samples stay bit for bit. False with errno on a read or write failure, or EIO when
// the source holds fewer frames.
bool copyWavFrames(int source, uint64_t dataOffset, uint64_t firstFrame, uint64_t frames, int32_t sampleRate,
                   int destination, uint64_t sizeLimit = kWavSizeLimit);

}  // namespace Tindral
