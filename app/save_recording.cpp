// Saving a take from its file: trimmed, named, copied into a new sample, then the take's
// file removed; and the recovery of takes cut short.
#include "app/save_recording.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <system_error>

#include "app/sample_files.h"
#include "offline/silence_trim.h"
#include "platform/folders.h"
#include "platform/new_file.h"

namespace Tindral {

namespace fs = std::filesystem;

namespace {

constexpr size_t kScanBytes = 1 << 20;

// Closes on every path out.
struct Fd {
  explicit Fd(int value) : fd(value) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int fd;
};

// The take's file and the part of it that is kept.
struct TakeRange {
  int fd = -1;
  uint64_t dataOffset = 0;
  int32_t sampleRate = 0;
  uint64_t first = 0;
  uint64_t count = 0;
};

// The frames from the first sound to 50 ms after the last (as the silence trim cuts).
TakeRange keptRange(uint64_t frames, uint64_t firstSound, uint64_t endSound, int32_t sampleRate) {
  TakeRange range;
  range.sampleRate = sampleRate;
  if (endSound <= firstSound) return range;
  const uint64_t end = std::min<uint64_t>(endSound + static_cast<uint64_t>(sampleRate / 20), frames);
  range.first = firstSound;
  range.count = end > firstSound ? end - firstSound : 0;
  return range;
}

std::string reason(int error) {
  return std::strerror(error != 0 ? error : EIO);
}

// Writes the range as a new sample in the folder under the first free name for the base.
std::optional<fs::path> writeSample(const TakeRange& range, const fs::path& folder, std::string_view base,
                                    std::string& error) {
  if (folder.empty()) {
    error = "there is no documents folder";
    return std::nullopt;
  }
  std::error_code ignored;  // a folder that cannot be made shows when the file cannot
  fs::create_directories(folder, ignored);
  int failure = 0;
  std::unique_ptr<platform::NewFile> file = platform::NewFile::create(folder, failure);
  if (!file) {
    error = reason(failure);
    return std::nullopt;
  }
  if (!copyWavFrames(range.fd, range.dataOffset, range.first, range.count, range.sampleRate, file->fd()) ||
      !file->finish()) {
    error = reason(errno);
    return std::nullopt;
  }
  // Each refused name was taken meanwhile, so the next search finds a later one.
  for (int32_t attempt = 0; attempt < kHighestSampleNumber; ++attempt) {
    const std::optional<fs::path> path = uniqueWavPath(folder, base);
    if (!path) break;
    if (file->placeAt(*path)) return path;
    if (errno != EEXIST) {
      error = reason(errno);
      return std::nullopt;
    }
  }
  error = "every name for it is taken";
  return std::nullopt;
}

std::string seconds(uint64_t frames, int32_t sampleRate) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(frames) / std::max(1, sampleRate));
  return text;
}

std::string clockTime(uint64_t frames, int32_t sampleRate) {
  const uint64_t total = frames / static_cast<uint64_t>(std::max(1, sampleRate));
  char text[32];
  std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(total / 60),
                static_cast<unsigned long long>(total % 60));
  return text;
}

struct SaveResult {
  bool kept = false;  // saved nowhere: the take's file stays
  // The file name saved under, and where it went when not into the samples folder; or,
  // when kept, why and where it is.
  std::string name;
  std::string detail;
};

// The common part of STOP and the recovery: the range saved into the samples folder, else
// the fallback folder, else the take's file kept.
SaveResult saveRange(const TakeRange& range, const fs::path& takeFile, std::string_view base,
                     const SampleFolders& folders) {
  SaveResult result;
  std::string samplesError;
  std::optional<fs::path> saved = writeSample(range, folders.samples, base, samplesError);
  if (!saved) {
    std::string fallbackError;
    if (!folders.fallback.empty() && folders.fallback != folders.samples)
      saved = writeSample(range, folders.fallback, base, fallbackError);
    if (!saved) {
      result.kept = true;
      result.detail = " (" + samplesError + "); it is kept in " + folderForMessage(takeFile.parent_path()) +
                      " and saved at the next start";
      return result;
    }
    result.detail = " in " + folderForMessage(folders.fallback) +
                    ", as the samples folder can't be written (" + samplesError + ")";
  }
  result.name = saved->filename().string();
  std::error_code ignored;
  fs::remove(takeFile, ignored);
  return result;
}

// Where the sound of a take's file lies, read from its samples (for a take whose writer
// did not live to say). end == first when there is none.
bool scanSound(int fd, uint64_t dataOffset, uint64_t frames, uint64_t& first, uint64_t& end) {
  std::vector<uint8_t> buffer(kScanBytes - kScanBytes % kWavFrameBytes);
  bool heard = false;
  first = end = 0;
  for (uint64_t at = 0; at < frames;) {
    const uint64_t want = std::min<uint64_t>(frames - at, buffer.size() / kWavFrameBytes);
    const ssize_t got = ::pread(fd, buffer.data(), want * kWavFrameBytes,
                                static_cast<off_t>(dataOffset + at * kWavFrameBytes));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    const uint64_t whole = static_cast<uint64_t>(got) / kWavFrameBytes;
    for (uint64_t i = 0; i < whole; ++i) {
      const uint8_t* frame = buffer.data() + i * kWavFrameBytes;
      if (std::fabs(decodeSample24(frame)) < kSilenceThreshold &&
          std::fabs(decodeSample24(frame + 3)) < kSilenceThreshold)
        continue;
      if (!heard) first = at + i;
      heard = true;
      end = at + i + 1;
    }
    if (whole == 0) return false;
    at += whole;
  }
  return true;
}

enum class Recovery { None, Saved, Kept };

// One leftover take file: repaired, trimmed, saved. The message goes to `message`.
Recovery recoverTake(const fs::path& path, const SampleFolders& folders, std::string& message) {
  const Fd file(::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (file.fd < 0) return Recovery::None;
  struct stat info;
  if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return Recovery::None;
  // A take being written holds its lock: left alone.
  if (::flock(file.fd, LOCK_EX | LOCK_NB) != 0) return Recovery::None;
  std::error_code ignored;
  const std::optional<WavLayout> layout = readWavLayout(file.fd);
  if (!layout) {
    // Cut before its header was complete, so it holds no frames; anything else of this
    // name is not ours to judge.
    if (static_cast<uint64_t>(info.st_size) < kReservedHeaderBytes) fs::remove(path, ignored);
    return Recovery::None;
  }
  const uint64_t size = static_cast<uint64_t>(info.st_size);
  const uint64_t frames = size > layout->dataOffset ? (size - layout->dataOffset) / kWavFrameBytes : 0;
  // The header describes the whole frames on disk; a frame cut in half goes.
  if (layout->dataOffset == kReservedHeaderBytes) {
    const std::string header = wavHeader(layout->sampleRate, frames, WavHeaderRoom::Reserved);
    if (::ftruncate(file.fd, static_cast<off_t>(layout->dataOffset + frames * kWavFrameBytes)) != 0 ||
        ::pwrite(file.fd, header.data(), header.size(), 0) != static_cast<ssize_t>(header.size()))
      return Recovery::None;
  }
  uint64_t first = 0, end = 0;
  if (!scanSound(file.fd, layout->dataOffset, frames, first, end)) return Recovery::None;
  TakeRange range = keptRange(frames, first, end, layout->sampleRate);
  if (range.count < 2) {
    fs::remove(path, ignored);
    return Recovery::None;
  }
  range.fd = file.fd;
  range.dataOffset = layout->dataOffset;
  std::string stem = path.stem().string();
  stem.erase(0, std::string_view(kTakeInProgressPrefix).size());
  const SaveResult result = saveRange(range, path, stem + kRecoveredSuffix, folders);
  message = result.kept ? std::string(kRecordingFailedMessage, std::strlen(kRecordingFailedMessage) - 1) +
                              result.detail
                        : result.name + result.detail;
  return result.kept ? Recovery::Kept : Recovery::Saved;
}

}  // namespace

std::string folderForMessage(const fs::path& folder) {
  const std::string text = folder.string();
  const std::string home = platform::homeFolder();
  if (home.empty() || home == "/") return text;
  if (text == home) return "~";
  if (text.size() > home.size() && text.compare(0, home.size(), home) == 0 && text[home.size()] == '/')
    return std::string("~").append(text, home.size(), std::string::npos);
  return text;
}

std::string saveTake(const FinishedTake& take, std::string_view soundName, const SampleFolders& folders,
                     std::time_t when) {
  std::error_code ignored;
  TakeRange range = keptRange(take.frames, take.firstSound, take.endSound, take.sampleRate);
  if (range.count < 2) {
    fs::remove(take.file, ignored);
    if (take.writeError != 0)
      return std::string("Couldn't save the recording (") + reason(take.writeError) + ")";
    return kNothingRecordedMessage;
  }
  const Fd file(::open(take.file.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.fd < 0) return std::string("Couldn't save the recording (") + reason(errno) + ")";
  range.fd = file.fd;
  range.dataOffset = kReservedHeaderBytes;
  std::string base = kSampleNamePrefix;
  base += soundName;
  base += ' ';
  base += sampleTimeStamp(when);
  const SaveResult result = saveRange(range, take.file, base, folders);
  // "Couldn't save the recording (why); it is kept in FOLDER and saved at the next start".
  std::string message = result.kept
                            ? std::string(kRecordingFailedMessage, std::strlen(kRecordingFailedMessage) - 1)
                            : "Saved " + result.name;
  message += result.detail;
  if (take.writeError != 0)
    message.append("; it ends at ")
        .append(clockTime(take.frames, take.sampleRate))
        .append(" (")
        .append(reason(take.writeError))
        .append(")");
  if (take.droppedFrames > 0)
    message.append("; ")
        .append(seconds(take.droppedFrames, take.sampleRate))
        .append(" s were lost (the disk was too slow)");
  return message;
}

std::string recoverTakes(const std::vector<fs::path>& takeFolders, const SampleFolders& folders) {
  int saved = 0;
  std::string last;
  std::string kept;
  for (const fs::path& folder : takeFolders) {
    if (folder.empty()) continue;
    std::error_code error;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      const std::string name = it->path().filename().string();
      if (name.starts_with(kTakeInProgressPrefix) && name.ends_with(".wav")) files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      std::string message;
      switch (recoverTake(file, folders, message)) {
        case Recovery::Saved:
          ++saved;
          last = message;
          break;
        case Recovery::Kept:
          kept = message;
          break;
        case Recovery::None:
          break;
      }
    }
  }
  if (!kept.empty()) return kept;
  if (saved == 1) return "Recovered a recording cut short: " + last;
  if (saved > 1)
    return std::string("Recovered ")
               .append(std::to_string(saved))
               .append(" recordings cut short; the last: ") +
           last;
  return {};
}

}  // namespace Tindral
