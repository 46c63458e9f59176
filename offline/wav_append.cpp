// The append: the old file is mapped read-only and handed to the safe write as one part,
// so its samples go from the page cache to the new file without a copy in the heap.
#include "offline/wav_append.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

#include "offline/wav_file.h"
#include "offline/wav_reader.h"

namespace Tindral {

namespace {

// Reads exactly `size` bytes at `offset`; false on an error or an early end.
bool readAt(int fd, uint8_t* to, size_t size, off_t offset) {
  while (size > 0) {
    const ssize_t count = ::pread(fd, to, size, offset);
    if (count < 0 && errno == EINTR) continue;
    if (count == 0) errno = 0;  // cut short: no system error to report
    if (count <= 0) return false;
    to += count;
    size -= static_cast<size_t>(count);
    offset += count;
  }
  return true;
}

platform::WriteResult failed(const std::filesystem::path& path, int error) {
  return platform::WriteResult{false, path.string() + ": " + std::strerror(error)};
}

}  // namespace

ExistingWav::~ExistingWav() {
  if (fd_ >= 0) ::close(fd_);
}

ExistingWav::Status ExistingWav::open(const std::filesystem::path& path, std::string& problem) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return Status::Missing;
    problem = std::strerror(errno);
    return Status::Refused;
  }
  struct stat info {};
  uint8_t header[kWavHeaderSize];
  std::optional<WavLayout> layout;
  if (::fstat(fd, &info) != 0) {
    problem = std::strerror(errno);
  } else if (S_ISDIR(info.st_mode)) {
    problem = "it is a folder";
  } else if (!S_ISREG(info.st_mode)) {
    problem = "it is not a regular file";
  } else if (info.st_size >= static_cast<off_t>(kWavHeaderSize) && !readAt(fd, header, sizeof header, 0)) {
    problem = errno != 0 ? std::strerror(errno) : "not a WAV file of this tool";
  } else if (info.st_size < static_cast<off_t>(kWavHeaderSize) ||
             !(layout = readWavLayout(header, static_cast<uint64_t>(info.st_size)))) {
    problem = "not a WAV file of this tool";
  }
  if (!layout) {
    ::close(fd);
    return Status::Refused;
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  sampleRate_ = layout->sampleRate;
  dataSize_ = layout->dataSize;
  return Status::Opened;
}

float ExistingWav::peak() const {
  constexpr size_t kChunk = size_t{1} << 20;  // whole frames: a multiple of 6 bytes
  constexpr size_t kChunkBytes = kChunk / kWavFrameBytes * kWavFrameBytes;
  std::vector<uint8_t> chunk(kChunkBytes);
  int32_t largest = 0;
  for (uint64_t done = 0; fd_ >= 0 && done < dataSize_;) {
    const size_t size = static_cast<size_t>(std::min<uint64_t>(kChunkBytes, dataSize_ - done));
    if (!readAt(fd_, chunk.data(), size, static_cast<off_t>(kWavHeaderSize + done))) return 0.0f;
    for (size_t i = 0; i < size; i += 3) {
      uint32_t bits =
          chunk[i] | (static_cast<uint32_t>(chunk[i + 1]) << 8) | (static_cast<uint32_t>(chunk[i + 2]) << 16);
      if (bits & 0x800000u) bits |= 0xFF000000u;  // sign-extend the 24-bit value
      const auto value = static_cast<int32_t>(bits);
      largest = std::max(largest, value < 0 ? -value : value);
    }
    done += size;
  }
  return static_cast<float>(largest) / 8388607.0f;
}

bool ExistingWav::canTake(uint64_t frames) const {
  int error = 0;
  return wavHeader(frameCount() + frames, sampleRate_, error).has_value();
}

platform::WriteResult ExistingWav::writeAppended(const std::filesystem::path& path,
                                                 const std::vector<float>& frames) const {
  if (fd_ < 0) return failed(path, EBADF);
  int error = 0;
  const std::optional<std::string> header = wavHeader(frameCount() + frames.size() / 2, sampleRate_, error);
  if (!header) return failed(path, error);

  // The old samples are copied through in pieces, never decoded, so every bit survives
  // and memory stays the same whatever the file's size. The old file stays open, so
  // replacing its name (appending to the file itself) leaves what is read untouched.
  const std::string samples = wavSamples(frames);
  const int fd = fd_;
  const uint64_t oldBytes = dataSize_;
  return platform::writeFileSafely(path, [&](const platform::ContentSink& put) {
    if (!put(*header)) return true;
    constexpr size_t kPieceBytes = size_t{1} << 20;
    std::string piece(static_cast<size_t>(std::min<uint64_t>(kPieceBytes, oldBytes)), '\0');
    for (uint64_t done = 0; done < oldBytes;) {
      const size_t size = static_cast<size_t>(std::min<uint64_t>(piece.size(), oldBytes - done));
      if (!readAt(fd, reinterpret_cast<uint8_t*>(piece.data()), size,
                  static_cast<off_t>(kWavHeaderSize + done))) {
        if (errno == 0) errno = EIO;  // cut short since it was opened
        return false;
      }
      if (!put(std::string_view(piece.data(), size))) return true;
      done += size;
    }
    put(samples);
    return true;
  });
}

}  // namespace Tindral
