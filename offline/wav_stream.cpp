// Streamed WAV headers, the growing take file, the layout reader and the range copy.
#include "offline/wav_stream.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace Tindral {

namespace {

// Writes and reads 24-bit stereo WAV data in bounded pieces, so memory use does not grow with the
// length of a take. Headers for growing files and for copies both come from wavHeader, which turns
// to RF64 when a size passes the limit. GrowingWavFile places samples by its own frame count and
// rewrites the header at offset 0, so the header on disk lags behind append until refreshHeader
// runs. readWavLayout walks the chunks to find where samples start, the offset copyWavFrames needs
// to move them as bytes.
constexpr size_t kConvertFrames = 8192;
constexpr size_t kCopyBytes = 1 << 20;
constexpr size_t kLayoutBytes = 4096;  // chunks before the data beyond this are not ours

void putU16(std::string& out, uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}
void putU32(std::string& out, uint32_t value) {
  putU16(out, value & 0xFFFF);
  putU16(out, value >> 16);
}
void putU64(std::string& out, uint64_t value) {
  putU32(out, static_cast<uint32_t>(value));
  putU32(out, static_cast<uint32_t>(value >> 32));
}
uint32_t getU16(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8);
}
uint32_t getU32(const uint8_t* at) {
  return getU16(at) | (getU16(at + 2) << 16);
}
uint64_t getU64(const uint8_t* at) {
  return getU32(at) | (static_cast<uint64_t>(getU32(at + 4)) << 32);
}

void putFormat(std::string& out, int32_t sampleRate) {
  const auto rate = static_cast<uint32_t>(sampleRate);
  out += "fmt ";
  putU32(out, 16);
  putU16(out, 1);  // PCM
  putU16(out, 2);
  putU32(out, rate);
  putU32(out, rate * 6);
  putU16(out, 6);
  putU16(out, 24);
}

// pwrite may take only part of the data, so the loop moves on by what was written and retries an
// interrupted call. A write of nothing becomes EIO, because errno would hold no reason for it. The
// explicit offset leaves the descriptor's position alone, so header and samples can be written in
// any order.
bool writeAllAt(int fd, const void* data, size_t size, off_t at) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t written = ::pwrite(fd, bytes, size, at);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) {
      errno = EIO;
      return false;
    }
    bytes += written;
    size -= static_cast<size_t>(written);
    at += written;
  }
  return true;
}

// Writes at the descriptor's current position, so the destination need not be seekable.
bool writeAll(int fd, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

}  // namespace

std::string wavHeader(int32_t sampleRate, uint64_t frames, WavHeaderRoom room, uint64_t sizeLimit) {
  const uint64_t dataBytes = frames * kWavFrameBytes;
  const uint64_t headerBytes = room == WavHeaderRoom::Compact ? kCompactHeaderBytes : kReservedHeaderBytes;
  // The test uses the size the plain form would have. With the default limit a compact file stays
  // RIFF up to 715827876 frames (4294967256 data bytes plus 36); one frame more makes it RF64.
  const bool rf64 = headerBytes - 8 + dataBytes > sizeLimit || dataBytes > sizeLimit;
  std::string out;
  out.reserve(kReservedHeaderBytes);
  if (!rf64) {
    out += "RIFF";
    putU32(out, static_cast<uint32_t>(headerBytes - 8 + dataBytes));
    out += "WAVE";
    if (room == WavHeaderRoom::Reserved) {
      out += "JUNK";
      // 8 bytes of chunk head and 28 of filler are the 36 bytes between the two header sizes, and
      // match the ds64 chunk below byte for byte in length.
      putU32(out, 28);
      out.append(28, '\0');
    }
    putFormat(out, sampleRate);
    out += "data";
    putU32(out, static_cast<uint32_t>(dataBytes));
    return out;
  }
  // RF64: the 32-bit sizes say "see ds64", which holds the real ones.
  out += "RF64";
  putU32(out, 0xFFFFFFFFu);
  out += "WAVE";
  out += "ds64";
  putU32(out, 28);
  // RF64 takes 80 bytes even when Compact was asked for, so the reserved size counts here, not
  // headerBytes.
  putU64(out, kReservedHeaderBytes - 8 + dataBytes);
  putU64(out, dataBytes);
  putU64(out, frames);
  putU32(out, 0);  // no table of other chunk sizes
  putFormat(out, sampleRate);
  out += "data";
  putU32(out, 0xFFFFFFFFu);
  return out;
}

void encodeSamples24(const float* samples, size_t count, uint8_t* out) {
  for (size_t i = 0; i < count; ++i, out += 3) {
    const float value = samples[i];
    // clamp would let NaN through, and converting NaN to an integer is undefined.
    const float clamped = std::isnan(value) ? 0.0f : std::clamp(value, -1.0f, 1.0f);
    // The value goes through a signed integer first, since converting a negative float straight to
    // unsigned is undefined. -1 becomes -8388607, masked to 0x800001 and stored as 01 00 80.
    const auto bits =
        static_cast<uint32_t>(static_cast<int32_t>(std::round(clamped * 8388607.0f))) & 0xFFFFFFu;
    out[0] = static_cast<uint8_t>(bits & 0xFF);
    out[1] = static_cast<uint8_t>((bits >> 8) & 0xFF);
    out[2] = static_cast<uint8_t>((bits >> 16) & 0xFF);
  }
}

float decodeSample24(const uint8_t* in) {
  uint32_t bits = static_cast<uint32_t>(in[0]) | (static_cast<uint32_t>(in[1]) << 8) |
                  (static_cast<uint32_t>(in[2]) << 16);
  // Bit 23 is the sign and is copied into the top byte: 0x800001 becomes 0xFF800001, which is
  // -8388607 and decodes to -1.
  if (bits & 0x800000u) bits |= 0xFF000000u;
  return static_cast<float>(static_cast<int32_t>(bits)) / 8388607.0f;
}

std::optional<WavLayout> readWavLayout(int fd) {
  uint8_t head[kLayoutBytes];
  size_t size = 0;
  while (size < sizeof head) {
    const ssize_t got = ::pread(fd, head + size, sizeof head - size, static_cast<off_t>(size));
    if (got < 0 && errno == EINTR) continue;
    // End of file and a read error both just end the filling; the checks below judge whatever
    // arrived.
    if (got <= 0) break;
    size += static_cast<size_t>(got);
  }
  if (size < 12 || std::memcmp(head + 8, "WAVE", 4) != 0) return std::nullopt;
  WavLayout layout;
  layout.rf64 = std::memcmp(head, "RF64", 4) == 0;
  if (!layout.rf64 && std::memcmp(head, "RIFF", 4) != 0) return std::nullopt;
  bool format = false;
  uint64_t ds64Data = 0;
  for (size_t at = 12; at + 8 <= size;) {
    const uint8_t* chunk = head + at;
    const uint32_t chunkSize = getU32(chunk + 4);
    if (std::memcmp(chunk, "data", 4) == 0) {
      // The format must come before the data, or there would be no sample rate to return.
      if (!format) return std::nullopt;
      layout.dataOffset = at + 8;
      // In RF64 the all-ones size points to ds64; if no usable ds64 chunk came first, the count is
      // 0. The division below drops a partial last frame.
      const uint64_t bytes = layout.rf64 && chunkSize == 0xFFFFFFFFu ? ds64Data : chunkSize;
      layout.declaredFrames = bytes / kWavFrameBytes;
      return layout;
    }
    // Data is handled before this check because its samples may run far past the buffer. Other
    // chunks must lie wholly inside it, which keeps the field reads below in bounds.
    if (at + 8 + chunkSize > size) return std::nullopt;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (chunkSize < 16 || getU16(chunk + 8) != 1 || getU16(chunk + 10) != 2 || getU16(chunk + 20) != 6 ||
          getU16(chunk + 22) != 24)
        return std::nullopt;
      const uint32_t rate = getU32(chunk + 12);
      // A rate whose byte rate no header can hold was never written here.
      if (rate == 0 || uint64_t{rate} * kWavFrameBytes > 0xFFFFFFFFu) return std::nullopt;
      layout.sampleRate = static_cast<int32_t>(rate);
      format = true;
    } else if (std::memcmp(chunk, "ds64", 4) == 0 && chunkSize >= 24) {
      // Skips the 8-byte chunk head and the 8-byte RIFF size to reach the data size.
      ds64Data = getU64(chunk + 16);
    }
    at += 8 + chunkSize + (chunkSize & 1);  // chunks are padded to even sizes
  }
  return std::nullopt;
}

GrowingWavFile::GrowingWavFile(int fd, std::filesystem::path path, int32_t sampleRate, uint64_t sizeLimit)
    : fd_(fd),
      path_(std::move(path)),
      sampleRate_(sampleRate),
      sizeLimit_(sizeLimit),
      bytes_(kConvertFrames * kWavFrameBytes) {}

std::unique_ptr<GrowingWavFile> GrowingWavFile::create(const std::filesystem::path& path, int32_t sampleRate,
                                                       int& error, uint64_t sizeLimit) {
  // The byte rate, six times the sample rate, must fit its 32-bit header field, so 715827882 is
  // the highest rate accepted.
  if (sampleRate <= 0 || static_cast<uint64_t>(sampleRate) * 6 > 0xFFFFFFFFu) {
    error = EINVAL;
    return nullptr;
  }
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = errno;
    return nullptr;
  }
  // Held until the file closes; the system drops it when the process dies, however it dies.
  ::flock(fd, LOCK_EX | LOCK_NB);
  std::unique_ptr<GrowingWavFile> file(new GrowingWavFile(fd, path, sampleRate, sizeLimit));
  // Writing the header at once makes even an empty take a valid file.
  if (!file->refreshHeader()) {
    error = file->error();
    ::close(fd);
    // The destructor runs on return and must find -1, or it would write to and close a descriptor
    // already given back.
    file->fd_ = -1;
    ::unlink(path.c_str());
    return nullptr;
  }
  return file;
}

GrowingWavFile::~GrowingWavFile() {
  if (fd_ < 0) return;
  refreshHeader();
  ::close(fd_);
}

void GrowingWavFile::fail(int error) {
  // The first failure is kept. Zero means healthy, so an unknown reason is stored as EIO.
  if (error_ == 0) error_ = error != 0 ? error : EIO;
  // A short write leaves part of a frame: the file ends at the last whole one. Should the
  // cut fail too, the reader counts whole frames only.
  const int ignored = ::ftruncate(fd_, static_cast<off_t>(kReservedHeaderBytes + frames_ * kWavFrameBytes));
  (void)ignored;
}

bool GrowingWavFile::append(const float* interleaved, size_t frames) {
  while (frames > 0 && error_ == 0) {
    const size_t count = std::min(frames, kConvertFrames);
    encodeSamples24(interleaved, count * 2, bytes_.data());
    // The offset follows from frames_, which grows only after a block is written whole, so a
    // failed block is never counted. 10000 frames go out as 8192 at offset 80, then 1808 at offset
    // 49232.
    const off_t at = static_cast<off_t>(kReservedHeaderBytes + frames_ * kWavFrameBytes);
    if (!writeAllAt(fd_, bytes_.data(), count * kWavFrameBytes, at)) {
      fail(errno);
      break;
    }
    frames_ += count;
    interleaved += count * 2;
    frames -= count;
  }
  return error_ == 0;
}

bool GrowingWavFile::refreshHeader() {
  // The reserved form is 80 bytes in both RIFF and RF64, so rewriting it never touches the first
  // sample. A failure here also sets error_, which stops later appends.
  const std::string header = wavHeader(sampleRate_, frames_, WavHeaderRoom::Reserved, sizeLimit_);
  rf64_ = header.compare(0, 4, "RF64") == 0;
  if (writeAllAt(fd_, header.data(), header.size(), 0)) return true;
  if (error_ == 0) error_ = errno;
  return false;
}

void GrowingWavFile::sync() {
  if (fd_ >= 0) ::fdatasync(fd_);
}

bool copyWavFrames(int source, uint64_t dataOffset, uint64_t firstFrame, uint64_t frames, int32_t sampleRate,
                   int destination, uint64_t sizeLimit) {
  const std::string header = wavHeader(sampleRate, frames, WavHeaderRoom::Compact, sizeLimit);
  if (!writeAll(destination, header.data(), header.size())) return false;
  std::vector<uint8_t> buffer(kCopyBytes);
  uint64_t remaining = frames * kWavFrameBytes;
  // With data at 80 and firstFrame 100, reading starts at byte 680.
  auto at = static_cast<off_t>(dataOffset + firstFrame * kWavFrameBytes);
  while (remaining > 0) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(remaining, buffer.size()));
    const ssize_t got = ::pread(source, buffer.data(), want, at);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) {
      // The source ended early, which sets no errno of its own. The header already written and the
      // bytes copied so far stay in the destination.
      errno = EIO;
      return false;
    }
    if (!writeAll(destination, buffer.data(), static_cast<size_t>(got))) return false;
    remaining -= static_cast<uint64_t>(got);
    at += got;
  }
  return true;
}

}  // namespace Tindral
